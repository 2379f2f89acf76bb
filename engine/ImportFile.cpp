/*
 * Opens the import file and finds its size by seeking to the end and back. The caller gets an open
 * stream, and must close it, only for a size of at least 1. An empty file gives 0 with nError 0, a
 * failure gives a negative size with the reason in nError.
 */
#include "ImportFile.h"

#include <sys/stat.h>

#include <cerrno>

long CImportFile::Open(const std::string& strPath, FILE*& pFile, int& nError, const TraceFn& trace)
{
    pFile = std::fopen(strPath.c_str(), "rb");
    struct stat info {};
    if (pFile && fstat(fileno(pFile), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(pFile);  // opens on Linux, but holds no bytes to read
        pFile = nullptr;
        // Set after fclose, which may change errno itself.
        errno = EISDIR;
    }
    if (!pFile) {
        nError = errno;
        trace("Import File not found");
        return -1;
    }
    nError = 0;
    trace("File Opened For Read");
    std::fseek(pFile, 0, SEEK_END);
    const long nSize = std::ftell(pFile);
    if (nSize < 0)
        nError = errno;  // a pipe or device: its size cannot be told
    std::fseek(pFile, 0, SEEK_SET);
    if (nSize < 1) {
        std::fclose(pFile);
        pFile = nullptr;
    }
    return nSize;
}

long CImportFile::Measure(const std::string& strPath, int& nError)
{
    FILE* pFile = nullptr;
    const long nSize = Open(strPath, pFile, nError, [](const char*) {});
    if (pFile)
        std::fclose(pFile);
    return nSize;
}
