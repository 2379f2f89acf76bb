/*
 * Wraps a libzip archive opened read-only and unpacks its parts through one loop with a fixed
 * buffer. Open must have succeeded before the other methods are called, since they pass the
 * archive handle on unchecked. Read refuses a part by its directory entry first, then counts what
 * really comes out; ReadAll is Read with a chunk that collects the pieces.
 */
#include "SheetZip.h"

#include <unistd.h>
#include <zip.h>

namespace {

constexpr std::size_t READ_CHUNK = 1 << 16;

const char* const DAMAGED = "is damaged or incomplete";
const char* const TOO_LARGE = "unpacks to too much data";
const char* const PASSWORD = "is protected by a password";

}  // namespace

CSheetZip::~CSheetZip()
{
    if (m_pZip)
        zip_discard(m_pZip);
}

bool CSheetZip::Open(int fd, std::string& strReason)
{
    // libzip closes the descriptor it is given: it gets a copy of its own.
    const int fdOwn = ::dup(fd);
    int nError = 0;
    m_pZip = fdOwn >= 0 ? zip_fdopen(fdOwn, ZIP_RDONLY | ZIP_CHECKCONS, &nError) : nullptr;
    if (!m_pZip) {
        // libzip takes over the descriptor only when it succeeds, so after a failure the copy is
        // still ours to close.
        if (fdOwn >= 0)
            ::close(fdOwn);
        strReason = DAMAGED;  // the file starts as a zip: one without its directory is cut short
    }
    return m_pZip != nullptr;
}

bool CSheetZip::Has(const std::string& strName) const { return zip_name_locate(m_pZip, strName.c_str(), 0) >= 0; }

bool CSheetZip::Read(const std::string& strName, int64_t nLimit, const std::function<bool(std::string_view)>& chunk,
                     std::string& strReason) const
{
    const zip_int64_t nIndex = zip_name_locate(m_pZip, strName.c_str(), 0);
    zip_stat_t info;
    if (nIndex < 0 || zip_stat_index(m_pZip, static_cast<zip_uint64_t>(nIndex), 0, &info) != 0) {
        strReason = DAMAGED;
        return false;
    }
    if ((info.valid & ZIP_STAT_ENCRYPTION_METHOD) && info.encryption_method != ZIP_EM_NONE) {
        strReason = PASSWORD;
        return false;
    }
    // Refuses early by the declared size, before anything is unpacked; the entry may lack or
    // misstate it, so the loop below counts again.
    if ((info.valid & ZIP_STAT_SIZE) && info.size > static_cast<zip_uint64_t>(nLimit)) {
        strReason = TOO_LARGE;
        return false;
    }
    zip_file_t* pPart = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(nIndex), 0);
    if (!pPart) {
        strReason = DAMAGED;
        return false;
    }
    std::string buffer(READ_CHUNK, '\0');
    int64_t nTotal = 0;
    bool bOk = true;
    for (;;) {
        const zip_int64_t nRead = zip_fread(pPart, buffer.data(), buffer.size());
        if (nRead < 0) {
            strReason = DAMAGED;  // a bad checksum or packed data cut short
            bOk = false;
            break;
        }
        nTotal += nRead;
        // Checked before the piece is handed on, so chunk gets at most nLimit bytes in all; the
        // pieces before it have already been delivered when this fails.
        if (nTotal > nLimit) {
            strReason = TOO_LARGE;
            bOk = false;
            break;
        }
        // The last call has an empty piece: the part ends there.
        const bool bMore = chunk(std::string_view(buffer.data(), static_cast<std::size_t>(nRead)));
        // Tested after the call, so that chunk sees the empty piece. A chunk that stops early
        // leaves bOk true, and the rest of the part, with its checksum, is not looked at.
        if (nRead == 0 || !bMore)
            break;
    }
    zip_fclose(pPart);
    return bOk;
}

bool CSheetZip::ReadAll(const std::string& strName, std::string& strText, std::string& strReason) const
{
    // On a failure midway strText keeps the pieces unpacked so far.
    strText.clear();
    return Read(
        strName, MAX_TABLE,
        [&](std::string_view part) {
            strText.append(part);
            return true;
        },
        strReason);
}
