#include "ImportStart.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace {

// The streams with a start other than 0; few at a time (one per open import).
struct STARTS {
    std::mutex lock;
    std::unordered_map<FILE*, int64_t> byStream;
};

STARTS& Starts()
{
    static STARTS starts;
    return starts;
}

}  // namespace

void CImportStart::Set(FILE* pFile, int64_t nStart)
{
    STARTS& starts = Starts();
    const std::lock_guard<std::mutex> hold(starts.lock);
    if (nStart > 0)
        starts.byStream[pFile] = nStart;
    else
        starts.byStream.erase(pFile);
}

int64_t CImportStart::Of(FILE* pFile)
{
    STARTS& starts = Starts();
    const std::lock_guard<std::mutex> hold(starts.lock);
    const auto found = starts.byStream.find(pFile);
    return found == starts.byStream.end() ? 0 : found->second;
}

int CImportStart::Seek(FILE* pFile, int64_t nOffset)
{
    return ::fseeko(pFile, static_cast<off_t>(Of(pFile) + nOffset), SEEK_SET);
}

ssize_t CImportStart::ReadAt(FILE* pFile, void* p, std::size_t n, int64_t nOffset)
{
    const off_t nAt = static_cast<off_t>(Of(pFile) + nOffset);
    for (;;) {
        const ssize_t nGot = ::pread(::fileno(pFile), p, n, nAt);
        if (nGot >= 0 || errno != EINTR)
            return nGot;
    }
}

int64_t CImportStart::SizeOf(FILE* pFile, int64_t nFileSize)
{
    return std::max<int64_t>(nFileSize - Of(pFile), 0);
}

int CImportStart::Close(FILE* pFile)
{
    Set(pFile, 0);
    return std::fclose(pFile);
}
