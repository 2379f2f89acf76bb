#include "LetterModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

const CLetterModule* CLetterModule::Get()
{
    static const CLetterModule* pModule = Load();
    return pModule;
}

const std::string& CLetterModule::LoadError() { return LoadErrorText(); }

std::string& CLetterModule::LoadErrorText()
{
    static std::string strError;
    return strError;
}

const CLetterModule* CLetterModule::Load()
{
#ifdef QF_LETTERS_MODULE
    // The module's place is fixed relative to the program's own directory, in the build tree as
    // where it is installed.
    char szExe[PATH_MAX];
    const ssize_t nLen = ::readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    if (nLen <= 0) {
        LoadErrorText() = std::string("cannot find the program's own folder: ") + std::strerror(errno);
        return nullptr;
    }
    std::string strPath(szExe, static_cast<std::size_t>(nLen));
    strPath.erase(strPath.rfind('/') + 1);
    strPath += QF_LETTERS_MODULE;
    void* pLibrary = ::dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary) {
        const char* pszError = ::dlerror();
        LoadErrorText() = pszError ? pszError : strPath + ": cannot be loaded";
        return nullptr;
    }
    auto* pModule = new CLetterModule;
    pModule->m_pOpen = reinterpret_cast<decltype(m_pOpen)>(::dlsym(pLibrary, "qf_letters_open"));
    pModule->m_pClose = reinterpret_cast<decltype(m_pClose)>(::dlsym(pLibrary, "qf_letters_close"));
    pModule->m_pPlain = reinterpret_cast<decltype(m_pPlain)>(::dlsym(pLibrary, "qf_letters_plain"));
    pModule->m_pStreamOpen = reinterpret_cast<decltype(m_pStreamOpen)>(::dlsym(pLibrary, "qf_letters_stream_open"));
    pModule->m_pStreamClose = reinterpret_cast<decltype(m_pStreamClose)>(::dlsym(pLibrary, "qf_letters_stream_close"));
    pModule->m_pFeed = reinterpret_cast<decltype(m_pFeed)>(::dlsym(pLibrary, "qf_letters_feed"));
    pModule->m_pSolo = reinterpret_cast<decltype(m_pSolo)>(::dlsym(pLibrary, "qf_letters_solo"));
    pModule->m_pJoin = reinterpret_cast<decltype(m_pJoin)>(::dlsym(pLibrary, "qf_letters_join"));
    pModule->m_pCp1252 = reinterpret_cast<decltype(m_pCp1252)>(::dlsym(pLibrary, "qf_letters_cp1252"));
    pModule->m_pWideOpen = reinterpret_cast<decltype(m_pWideOpen)>(::dlsym(pLibrary, "qf_wide_open"));
    pModule->m_pWideClose = reinterpret_cast<decltype(m_pWideClose)>(::dlsym(pLibrary, "qf_wide_close"));
    pModule->m_pWideFeed = reinterpret_cast<decltype(m_pWideFeed)>(::dlsym(pLibrary, "qf_wide_feed"));
    if (pModule->m_pOpen && pModule->m_pClose && pModule->m_pPlain && pModule->m_pStreamOpen &&
        pModule->m_pStreamClose && pModule->m_pFeed && pModule->m_pSolo && pModule->m_pJoin && pModule->m_pCp1252 &&
        pModule->m_pWideOpen && pModule->m_pWideClose &&
        pModule->m_pWideFeed)
        return pModule;
    delete pModule;
    ::dlclose(pLibrary);
    LoadErrorText() = strPath + ": not a letters module";
#endif
    return nullptr;
}

namespace {

void AppendTo(void* pOut, const char* p, std::size_t n)
{
    static_cast<std::string*>(pOut)->append(p, n);
}

}  // namespace

void CLetterModule::Plain(void* pLetters, bool bUtf8, std::string_view run, std::string& out, int64_t& nBytes,
                          int64_t& nCharacters) const
{
    m_pPlain(pLetters, bUtf8 ? 1 : 0, run.data(), run.size(), AppendTo, &out, &nBytes, &nCharacters);
}

void CLetterModule::Feed(void* pLetters, void* pStream, bool bUtf8, std::string_view part, bool bEnd,
                         std::string& out, int64_t& nBytes, int64_t& nCharacters) const
{
    m_pFeed(pLetters, pStream, bUtf8 ? 1 : 0, part.data(), part.size(), bEnd ? 1 : 0, AppendTo, &out, &nBytes,
            &nCharacters);
}

bool CLetterModule::FeedWide(void* pWide, std::string_view part, bool bEnd, std::string& out) const
{
    return m_pWideFeed(pWide, part.data(), part.size(), bEnd ? 1 : 0, AppendTo, &out) == 0;
}

void CLetterModule::Solo(void* pLetters, uint32_t c, std::string& out, int64_t& nCharacters) const
{
    m_pSolo(pLetters, c, AppendTo, &out, &nCharacters);
}
