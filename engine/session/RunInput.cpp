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

bool CRunInput::Grew(FILE* pFile) const
{
    struct stat info {};
    return m_nSize >= 0 && pFile && ::fstat(::fileno(pFile), &info) == 0 &&
           CImportStart::SizeOf(pFile, info.st_size) > m_nSize;
}

void CRunInput::Fail(const std::string& strReason)
{
    if (m_strFault.empty())
        m_strFault = strReason;
}
