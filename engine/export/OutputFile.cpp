#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "OutputName.h"

namespace {

constexpr int MAX_LINKS = 40;           // as the kernel follows them
constexpr int MAX_TRIES = 8;            // looks at a name that keeps changing under the open
constexpr long READER_POLL_NS = 20000000;  // a FIFO's reader is looked for every 20 ms

std::string Quoted(const std::string& strPath) { return "'" + strPath + "'"; }

std::string FolderOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// Whether the folder holding strPath is under /proc, whose links name open descriptors.
bool IsUnderProc(const std::string& strPath)
{
    char* pszReal = ::realpath(FolderOf(strPath).c_str(), nullptr);
    const bool bProc = pszReal && (std::strcmp(pszReal, "/proc") == 0 || std::strncmp(pszReal, "/proc/", 6) == 0);
    std::free(pszReal);
    return bProc;
}

// Whether a folder with the sticky bit keeps this process from renaming over strPath's file.
bool StickyForbids(const std::string& strPath, const struct stat& file)
{
    struct stat folder {};
    const uid_t nMe = ::geteuid();
    return ::stat(FolderOf(strPath).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && nMe != 0 &&
           file.st_uid != nMe && folder.st_uid != nMe;
}

}  // namespace

COutputFile::~COutputFile()
{
    Close();
    if (!m_bSettled && m_kind != KIND::NONE)
        Discard();
    ReleaseOld();
}

bool COutputFile::FollowLinks(const std::string& strPath, std::string& strTarget)
{
    strTarget = strPath;
    for (int nLinks = 0;; ++nLinks) {
        struct stat info {};
        if (::lstat(strTarget.c_str(), &info) != 0)
            return errno == ENOENT;  // nothing there (yet): the name to create
        if (!S_ISLNK(info.st_mode))
            return true;
        if (IsUnderProc(strTarget)) {
            strTarget.clear();
            return true;
        }
        if (nLinks == MAX_LINKS) {
            errno = ELOOP;
            return false;
        }
        std::string strLink(PATH_MAX, '\0');
        const ssize_t nLen = ::readlink(strTarget.c_str(), strLink.data(), strLink.size());
        if (nLen < 0)
            return false;
        strLink.resize(static_cast<std::size_t>(nLen));
        if (strLink.empty() || strLink[0] != '/')
            strLink = FolderOf(strTarget) + "/" + strLink;
        strTarget = strLink;
    }
}

std::string COutputFile::TemporaryPattern(const std::string& strTarget)
{
    const std::size_t nSlash = strTarget.rfind('/');
    const std::string strFolder = nSlash == std::string::npos ? "" : strTarget.substr(0, nSlash + 1);
    const std::string strBase = nSlash == std::string::npos ? strTarget : strTarget.substr(nSlash + 1);
    return strFolder + "." + strBase.substr(0, 200) + ".XXXXXX";  // a name's length leaves room
}

bool COutputFile::OpenTyped(const std::string& strName, bool bWait, const std::function<bool()>& cancelled)
{
    m_strName = strName;
    for (int nTry = 0; nTry < MAX_TRIES; ++nTry) {
        std::string strTarget;
        if (!FollowLinks(strName, strTarget))
            return false;
        if (strTarget.empty())
            return OpenDirect(bWait, cancelled);
        const OPENED opened = OpenTarget(strTarget, bWait, cancelled);
        if (opened != OPENED::AGAIN)
            return opened == OPENED::DONE;
    }
    errno = EAGAIN;
    return false;
}

COutputFile::OPENED COutputFile::OpenTarget(const std::string& strTarget, bool bWait,
                                            const std::function<bool()>& cancelled)
{
    struct stat info {};
    if (::lstat(strTarget.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return OPENED::AGAIN;  // a link took the name since it was followed
        if (!S_ISREG(info.st_mode))
            return OpenDirect(bWait, cancelled) ? OPENED::DONE : OPENED::FAILED;
        return Replace(strTarget);
    }
    if (errno != ENOENT)
        return OPENED::FAILED;
    const int fd = ::open(strTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? OPENED::AGAIN : OPENED::FAILED;
    m_strTarget = strTarget;
    ::flock(fd, LOCK_EX | LOCK_NB);  // new, so free: held against a typed run onto it
    return Attach(fd, KIND::NEW) ? OPENED::DONE : OPENED::FAILED;
}

COutputFile::OPENED COutputFile::Replace(const std::string& strTarget)
{
    // Opened for writing though never written: a file the user may not write is refused as before.
    const int fdOld = ::open(strTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fdOld < 0)
        return errno == ELOOP ? OPENED::AGAIN : OPENED::FAILED;
    struct stat old {};
    int nError = ::fstat(fdOld, &old) != 0 ? errno : 0;
    // Two runs onto one file at once: the second is refused. A file system without locks is
    // written as before.
    if (nError == 0 && S_ISREG(old.st_mode) && ::flock(fdOld, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        nError = EWOULDBLOCK;
    if (nError != 0 || !S_ISREG(old.st_mode)) {
        ::close(fdOld);
        errno = nError;
        return nError != 0 ? OPENED::FAILED : OPENED::AGAIN;
    }
    m_fdOld = fdOld;
    m_strTarget = strTarget;
    m_old = {true, old.st_dev, old.st_ino};
    m_nOldMode = old.st_mode;
    m_nOldUid = old.st_uid;
    m_nOldGid = old.st_gid;

    int fd = -1;
    if (StickyForbids(strTarget, old)) {
        m_nInPlaceErrno = EPERM;
    } else {
        std::string strTemporary = TemporaryPattern(strTarget);
        fd = ::mkostemp(strTemporary.data(), O_CLOEXEC);  // 0600: nobody else reads it meanwhile
        if (fd >= 0)
            m_strTemporary = strTemporary;
        else if (errno == EACCES || errno == EPERM)
            m_nInPlaceErrno = errno;
        else
            return OPENED::FAILED;
    }
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
        return Attach(fd, KIND::REPLACE) ? OPENED::DONE : OPENED::FAILED;
    }
    // The folder allows no new file: the file is cut and written where it stands.
    if (::ftruncate(m_fdOld, 0) != 0)
        return OPENED::FAILED;
    return Attach(std::exchange(m_fdOld, -1), KIND::IN_PLACE) ? OPENED::DONE : OPENED::FAILED;
}

bool COutputFile::OpenDirect(bool bWait, const std::function<bool()>& cancelled)
{
    // A FIFO's reader is waited for by looking again: a cancel then ends the wait at once.
    for (;;) {
        m_pStream = COutputName::OpenTyped(m_strName, false, false);
        if (m_pStream) {
            m_kind = KIND::DIRECT;
            m_strTarget = m_strName;
            return true;
        }
        const int nError = errno;
        struct stat info {};
        if (nError != ENXIO || !bWait || ::stat(m_strName.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
            errno = nError;
            return false;
        }
        if (cancelled && cancelled()) {
            errno = ECANCELED;
            return false;
        }
        const timespec pause{0, READER_POLL_NS};
        ::nanosleep(&pause, nullptr);
    }
}

bool COutputFile::Attach(int fd, KIND kind)
{
    m_pStream = ::fdopen(fd, "wb");
    if (m_pStream) {
        m_kind = kind;
        return true;
    }
    const int nError = errno;
    ::close(fd);
    if (kind == KIND::NEW)
        ::unlink(m_strTarget.c_str());
    if (kind == KIND::REPLACE)
        ::unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
    errno = nError;
    return false;
}

bool COutputFile::CreateDerived(const std::string& strImportPath)
{
    m_pStream = COutputName::CreateDerived(strImportPath, m_strName);
    m_strTarget = m_strName;
    if (m_pStream)
        m_kind = KIND::NEW;
    return m_pStream != nullptr;
}

void COutputFile::Adopt(FILE* pStream, const std::string& strName)
{
    m_pStream = pStream;
    m_strName = m_strTarget = strName;
    m_kind = KIND::STREAM;
}

int COutputFile::Close()
{
    if (!m_pStream)
        return 0;
    const int fd = ::fileno(m_pStream);
    struct stat written {};
    m_bRegular = ::fstat(fd, &written) == 0 && S_ISREG(written.st_mode);
    if (m_bRegular)
        m_written = {true, written.st_dev, written.st_ino};
    int nErrno = 0;
    errno = 0;
    if (std::fflush(m_pStream) != 0 || std::ferror(m_pStream))
        nErrno = errno != 0 ? errno : EIO;
    if (nErrno == 0 && m_kind == KIND::REPLACE)
        m_nModeErrno = KeepMode(fd, m_bRegular ? &written : nullptr);
    errno = 0;
    if (std::fclose(m_pStream) != 0 && nErrno == 0)
        nErrno = errno != 0 ? errno : EIO;
    m_pStream = nullptr;
    return nErrno;
}

int COutputFile::KeepMode(int fd, const struct stat* pNew) const
{
    // The owner and group where the process may set them: others than its own need privilege.
    const bool bOwners = !pNew || pNew->st_uid != m_nOldUid || pNew->st_gid != m_nOldGid;
    if (bOwners && ::fchown(fd, m_nOldUid, m_nOldGid) != 0) {
        if (errno != EPERM)
            return errno;
        if (::fchown(fd, static_cast<uid_t>(-1), m_nOldGid) != 0 && errno != EPERM)
            return errno;
    }
    // The permission bits; a set-id bit is dropped, as a write into the old file would drop it.
    return ::fchmod(fd, m_nOldMode & 0777) != 0 ? errno : 0;
}

bool COutputFile::Gone(const std::string& strPath, const IDENTITY& identity)
{
    // A name that cannot be looked up for another reason (EIO) tells nothing of the kind.
    struct stat now {};
    if (::lstat(strPath.c_str(), &now) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return identity.bKnown && (now.st_dev != identity.nDev || now.st_ino != identity.nIno);
}

bool COutputFile::Keep(bool bComplete, std::string& strError)
{
    const std::string strChanged = "output " + Quoted(m_strName) + " was removed or replaced during the conversion";
    if (m_kind == KIND::REPLACE) {
        if (m_nModeErrno != 0) {
            strError = "cannot replace " + Quoted(m_strName) + ": " + std::strerror(m_nModeErrno);
            return false;
        }
        // The file replaced must be the one found at the start, and the new file the one written.
        if (Gone(m_strTarget, m_old) || Gone(m_strTemporary, m_written)) {
            strError = strChanged;
            return false;
        }
        if (::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0) {
            strError = "cannot replace " + Quoted(m_strName) + ": " + std::strerror(errno);
            return false;
        }
        m_strTemporary.clear();
        ReleaseOld();
        m_bSettled = true;
        return true;
    }
    // A document removed or replaced under its name while it was written is not there to use.
    m_bSettled = !bComplete || !m_bRegular || m_kind == KIND::STREAM;
    if (m_bSettled)
        return true;
    struct stat named {};
    const bool bNamed = ::stat(m_strName.c_str(), &named) == 0;
    const bool bGone = bNamed ? named.st_dev != m_written.nDev || named.st_ino != m_written.nIno
                              : errno == ENOENT || errno == ENOTDIR;
    if (bGone)
        strError = strChanged;
    m_bSettled = !bGone;
    return !bGone;
}

std::string COutputFile::Discard()
{
    std::string strNote;
    if (m_kind == KIND::IN_PLACE)
        strNote = "; " + Quoted(m_strName) + " was written in place: its folder allows no new file";
    // Only what this run created goes: never the old file, a device, or whatever took the name.
    std::string strPath;
    if (m_kind == KIND::REPLACE)
        strPath = m_strTemporary;
    else if ((m_kind == KIND::NEW || m_kind == KIND::IN_PLACE) && m_bRegular)
        strPath = m_strTarget;
    int nRemoveErrno = 0;
    struct stat now {};
    if (!strPath.empty()) {
        if (::lstat(strPath.c_str(), &now) != 0)
            nRemoveErrno = errno;
        else if ((!m_written.bKnown || (now.st_dev == m_written.nDev && now.st_ino == m_written.nIno)) &&
                 ::unlink(strPath.c_str()) != 0)
            nRemoveErrno = errno;
    }
    if (nRemoveErrno != 0 && nRemoveErrno != ENOENT && nRemoveErrno != ENOTDIR)
        strNote += "; cannot remove " + Quoted(strPath) + ": " + std::strerror(nRemoveErrno);
    m_strTemporary.clear();
    ReleaseOld();
    m_bSettled = true;
    return strNote;
}

void COutputFile::ReleaseOld()
{
    if (m_fdOld >= 0)
        ::close(m_fdOld);
    m_fdOld = -1;
}
