/*
 * Remembers which file a run reads, by its open stream and by its path, so that later calls can
 * tell whether a stream is that file and whether it changed meanwhile. Begin must come first, as
 * it takes the snapshot that IsRunFile and Changed compare with. Fail keeps only the first reason
 * it is given.
 */
#include "RunInput.h"

#include <sys/stat.h>

#include "ImportStart.h"

void CRunInput::Begin(FILE* pFile, const std::string& strPath)
{
    *this = CRunInput{};
    m_bActive = true;
    m_strPath = strPath;
    m_bPathKnown = ::stat(strPath.c_str(), &m_path) == 0;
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
    // Inode numbers repeat across file systems, so the device must match too.
    return info.st_dev == m_nDev && info.st_ino == m_nIno;
}

bool CRunInput::Changed(FILE* pFile) const
{
    struct stat info {}, named {};
    // Without a known size or stream status there is nothing to compare, and no change is
    // reported.
    if (m_nSize < 0 || !pFile || ::fstat(::fileno(pFile), &info) != 0)
        return false;
    if (CImportStart::SizeOf(pFile, info.st_size) > m_nSize || info.st_mtim.tv_sec != m_modified.tv_sec ||
        info.st_mtim.tv_nsec != m_modified.tv_nsec)
        return true;
    // A name that leads nowhere now (moved away) still read the file it named, unchanged.
    return m_bPathKnown && ::stat(m_strPath.c_str(), &named) == 0 &&
           (named.st_dev != m_path.st_dev || named.st_ino != m_path.st_ino || named.st_size != m_path.st_size ||
            named.st_mtim.tv_sec != m_path.st_mtim.tv_sec || named.st_mtim.tv_nsec != m_path.st_mtim.tv_nsec);
}

void CRunInput::Fail(const std::string& strReason)
{
    if (m_strFault.empty())
        m_strFault = strReason;
}
