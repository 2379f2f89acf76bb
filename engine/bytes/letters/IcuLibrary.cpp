#include "IcuLibrary.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstddef>

#include <unicode/uvernum.h>

namespace {

// The name ICU's headers give an entry point (with its version suffix), as a string.
#define QF_ICU_STRING(x) #x
#define QF_ICU_NAME(x) QF_ICU_STRING(x)

// ICU's libraries by the major version this build was made with, whose entry points it names.
constexpr const char* UC_LIBRARY = "libicuuc.so." U_ICU_VERSION_SHORT;
constexpr const char* I18N_LIBRARY = "libicui18n.so." U_ICU_VERSION_SHORT;

template <typename FUNCTION>
bool Find(void* pLibrary, const char* pszName, FUNCTION& pFunction)
{
    pFunction = reinterpret_cast<FUNCTION>(::dlsym(pLibrary, pszName));
    return pFunction != nullptr;
}

// Whether the address space has room for ICU's libraries (their data is some 30 MB). The loader
// says only that it "failed to map" them when a memory limit stops it.
bool RoomForLibraries()
{
    constexpr std::size_t ROOM = std::size_t{48} << 20;
    void* p = ::mmap(nullptr, ROOM, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return false;
    ::munmap(p, ROOM);
    return true;
}

}  // namespace

const CIcuLibrary* CIcuLibrary::Get()
{
    static const CIcuLibrary* pLibrary = Load();
    return pLibrary;
}

const char* CIcuLibrary::LoadFault()
{
    return Fault().c_str();
}

std::string& CIcuLibrary::Fault()
{
    static std::string strFault;
    return strFault;
}

const CIcuLibrary* CIcuLibrary::Load()
{
    // Kept loaded until the process ends: the letters made from them may live as long.
    void* pUc = ::dlopen(UC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void* pI18n = pUc ? ::dlopen(I18N_LIBRARY, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!pI18n) {
        const char* pszError = ::dlerror();
        Fault() = pszError ? pszError : "ICU's libraries cannot be loaded";
        if (!RoomForLibraries())
            Fault() += ": out of memory";
        return nullptr;
    }
    static CIcuLibrary library;
    const bool bFound = Find(pI18n, QF_ICU_NAME(utrans_openU), library.pTransliteratorOpen) &&
                        Find(pI18n, QF_ICU_NAME(utrans_transUChars), library.pTransliterate) &&
                        Find(pI18n, QF_ICU_NAME(utrans_close), library.pTransliteratorClose) &&
                        Find(pUc, QF_ICU_NAME(ucnv_open), library.pConverterOpen) &&
                        Find(pUc, QF_ICU_NAME(ucnv_convertEx), library.pConvert) &&
                        Find(pUc, QF_ICU_NAME(ucnv_close), library.pConverterClose);
    if (!bFound)
        Fault() = std::string(I18N_LIBRARY) + ": an entry point the letters use is missing";
    return bFound ? &library : nullptr;
}
