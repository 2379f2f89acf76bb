#include "RunInput.h"

#include <sys/stat.h>

#include "ImportStart.h"

void CRunInput::Begin(FILE* pFile)
{
    *this = CRunInput{};
    m_bActive = true;
    struct stat info {};
    const int fd = ::fileno(pFile);
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
        m_bKnown = true;
        m_nDev = info.st_dev;
        m_nIno = info.st_ino;
        if (S_ISREG(info.st_mode))
            m_nSize = CImportStart::SizeOf(pFile, info.st_size);
        m_modified = info.st_mtim;
    }
}

bool CRunInput::IsRunFile(FILE* pFile) const
{
    struct stat info {};
    const int fd = ::fileno(pFile);
    if (!m_bKnown || fd < 0 || ::fstat(fd, &info) != 0)
        return true;  // a stream without a file to compare is taken as the run's
    return info.st_dev == m_nDev && info.st_ino == m_nIno;
}

bool CRunInput::Changed(FILE* pFile, const std::string& strPath) const
{
    struct stat info {}, named {};
    if (m_nSize < 0 || !pFile || ::fstat(::fileno(pFile), &info) != 0)
        return false;
    if (CImportStart::SizeOf(pFile, info.st_size) > m_nSize || info.st_mtim.tv_sec != m_modified.tv_sec ||
        info.st_mtim.tv_nsec != m_modified.tv_nsec)
        return true;
    // A name that leads nowhere now (moved away) still read the file it named, unchanged.
    return ::stat(strPath.c_str(), &named) == 0 && (named.st_dev != m_nDev || named.st_ino != m_nIno);
}

void CRunInput::Fail(const std::string& strReason)
{
    if (m_strFault.empty())
        m_strFault = strReason;
}
