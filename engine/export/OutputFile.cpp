#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OutputName.h"
#include "TemporaryBeside.h"

namespace {

constexpr int MAX_LINKS = 40;              // as the kernel follows them
constexpr int MAX_TRIES = 8;               // looks at a name that keeps changing under the open
constexpr long READER_POLL_NS = 20000000;  // a FIFO's reader is looked for every 20 ms
constexpr mode_t NEW_MODE = 0666;          // a new document's mode, less the umask
constexpr mode_t PRIVATE_MODE = 0600;      // a replacement's, until it takes the old file's

std::string Quoted(const std::string& strPath) { return "'" + strPath + "'"; }

std::string FolderOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string BaseOf(const std::string& strPath) { return strPath.substr(strPath.rfind('/') + 1); }

// Whether the folder holding strPath is under /proc, whose links name open descriptors.
bool IsUnderProc(const std::string& strPath)
{
    char* pszReal = ::realpath(FolderOf(strPath).c_str(), nullptr);
    const bool bProc = pszReal && (std::strcmp(pszReal, "/proc") == 0 || std::strncmp(pszReal, "/proc/", 6) == 0);
    std::free(pszReal);
    return bProc;
}

// The path of the file open on fd, as the kernel reached it; without /proc, strName with its
// links resolved. The caller checks that the path still names that file.
bool ReachedPath(int fd, const std::string& strName, std::string& strPath)
{
    std::string strLink(PATH_MAX, '\0');
    const ssize_t nLen = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), strLink.data(), strLink.size());
    if (nLen > 0 && static_cast<std::size_t>(nLen) < strLink.size() && strLink[0] == '/') {
        strLink.resize(static_cast<std::size_t>(nLen));
        strPath = strLink;
        return true;
    }
    char* pszReal = ::realpath(strName.c_str(), nullptr);
    if (!pszReal)
        return false;
    strPath = pszReal;
    std::free(pszReal);
    return true;
}

}  // namespace

COutputFile::~COutputFile()
{
    Close();
    if (!m_bSettled && m_kind != KIND::NONE)
        Discard();
    Release();
}

COutputFile::LINKS COutputFile::LookAtLinks(const std::string& strPath)
{
    LINKS links;
    std::string strAt = strPath;
    for (int nLinks = 0; nLinks < MAX_LINKS; ++nLinks) {
        struct stat info {}, folder {};
        if (::lstat(strAt.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (IsUnderProc(strAt)) {
            links.bUnderProc = true;
            break;
        }
        if (::stat(FolderOf(strAt).c_str(), &folder) == 0 && (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
            info.st_uid != ::geteuid() && info.st_uid != folder.st_uid) {
            links.bRefused = true;
            break;
        }
        std::string strLink(PATH_MAX, '\0');
        const ssize_t nLen = ::readlink(strAt.c_str(), strLink.data(), strLink.size());
        if (nLen < 0)
            break;
        strLink.resize(static_cast<std::size_t>(nLen));
        strAt = !strLink.empty() && strLink[0] == '/' ? strLink : FolderOf(strAt) + "/" + strLink;
    }
    return links;
}

bool COutputFile::OpenTyped(const std::string& strName, bool bWait, const std::function<bool()>& cancelled)
{
    m_strName = strName;
    m_strRefusal.clear();
    for (int nTry = 0; nTry < MAX_TRIES; ++nTry) {
        const LINKS links = LookAtLinks(strName);
        if (links.bRefused) {
            errno = EACCES;  // as the kernel refuses it
            return false;
        }
        if (links.bUnderProc)
            return OpenDirect(bWait, cancelled);
        const OPENED opened = OpenName(bWait, cancelled);
        if (opened != OPENED::AGAIN)
            return opened == OPENED::DONE;
    }
    errno = EAGAIN;
    return false;
}

COutputFile::OPENED COutputFile::OpenName(bool bWait, const std::function<bool()>& cancelled)
{
    // Through the kernel, which follows the links by its rules (fs.protected_symlinks refuses a
    // link in a sticky world-writable folder that belongs to neither this user nor the folder's
    // owner). Opened for writing though never written: a file the user may not write is refused.
    const int fd = ::open(m_strName.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return OpenNew();
        if (errno == ENXIO)
            return OpenDirect(bWait, cancelled) ? OPENED::DONE : OPENED::FAILED;  // a FIFO nothing reads
        return OPENED::FAILED;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int nError = errno;
        ::close(fd);
        errno = nError;
        return OPENED::FAILED;
    }
    if (!S_ISREG(info.st_mode))
        return AttachDirect(fd) ? OPENED::DONE : OPENED::FAILED;
    return Replace(fd, info);
}

COutputFile::OPENED COutputFile::OpenNew()
{
    struct stat info {};
    if (::lstat(m_strName.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode))
            return OPENED::AGAIN;  // a file took the name since the open
        // Never created through a link: where it leads is someone else's choice.
        m_strRefusal = "output " + Quoted(m_strName) + " is a link to a missing file";
        return OPENED::FAILED;
    }
    if (errno != ENOENT && errno != ENOTDIR)
        return OPENED::FAILED;
    return OpenFolder(m_strName) && Beside(KIND::NEW, NEW_MODE) ? OPENED::DONE : OPENED::FAILED;
}

COutputFile::OPENED COutputFile::Replace(int fdOld, const struct stat& old)
{
    // Two runs onto one file at once: the second is refused. A file system without locks is
    // written as before.
    if (::flock(fdOld, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fdOld);
        errno = EWOULDBLOCK;
        return OPENED::FAILED;
    }
    m_fdOld = fdOld;
    m_old = {true, old.st_dev, old.st_ino};
    m_nOldMode = old.st_mode;
    m_nOldUid = old.st_uid;
    m_nOldGid = old.st_gid;
    // The replacement goes beside the file the kernel reached, which must still stand there.
    std::string strReached;
    struct stat named {};
    if (!ReachedPath(fdOld, m_strName, strReached) || !OpenFolder(strReached)) {
        const int nError = errno;
        Release();
        errno = nError;
        return OPENED::FAILED;
    }
    if (::fstatat(m_fdFolder, m_strBase.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != old.st_dev ||
        named.st_ino != old.st_ino) {
        Release();
        return OPENED::AGAIN;
    }
    // A sticky folder lets only the file's or the folder's owner rename over another's file.
    struct stat folder {};
    const uid_t nMe = ::geteuid();
    if (::fstat(m_fdFolder, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && nMe != 0 && old.st_uid != nMe &&
        folder.st_uid != nMe) {
        m_strRefusal = "cannot replace " + Quoted(m_strName) + ": " + std::strerror(EPERM);
        Release();
        return OPENED::FAILED;
    }
    // A folder that takes no new file: refused before the old file is touched.
    if (!Beside(KIND::REPLACE, PRIVATE_MODE)) {
        m_strRefusal = "cannot write beside " + Quoted(m_strName) + ": " + std::strerror(errno);
        Release();
        return OPENED::FAILED;
    }
    return OPENED::DONE;
}

bool COutputFile::OpenFolder(const std::string& strPath)
{
    m_strFolder = FolderOf(strPath);
    m_strBase = BaseOf(strPath);
    if (m_strBase.empty() || m_strBase == "." || m_strBase == "..") {
        errno = EISDIR;
        return false;
    }
    m_fdFolder = ::open(m_strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return m_fdFolder >= 0;
}

bool COutputFile::Beside(KIND kind, mode_t nMode)
{
    // Files left beside this name by a run that was killed go first.
    CTemporaryBeside::RemoveStale(m_fdFolder, m_strBase);
    const int fd = CTemporaryBeside::Create(m_fdFolder, m_strBase, nMode, m_strTemporary);
    if (fd < 0) {
        m_strTemporary.clear();
        return false;
    }
    // A second descriptor keeps the lock from the stream's close to the rename.
    m_fdLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m_pStream = m_fdLock >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!m_pStream) {
        const int nError = errno;
        ::close(fd);
        ::unlinkat(m_fdFolder, m_strTemporary.c_str(), 0);
        m_strTemporary.clear();
        errno = nError;
        return false;
    }
    m_kind = kind;
    return true;
}

bool COutputFile::OpenDirect(bool bWait, const std::function<bool()>& cancelled)
{
    // A FIFO's reader is waited for by looking again: a cancel then ends the wait at once.
    for (;;) {
        m_pStream = COutputName::OpenTyped(m_strName, false, false);
        if (m_pStream) {
            m_kind = KIND::DIRECT;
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

bool COutputFile::AttachDirect(int fd)
{
    const int nFlags = ::fcntl(fd, F_GETFL);
    m_pStream = nFlags >= 0 && ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!m_pStream) {
        const int nError = errno;
        ::close(fd);
        errno = nError;
        return false;
    }
    m_kind = KIND::DIRECT;
    return true;
}

bool COutputFile::CreateDerived(const std::string& strImportPath)
{
    m_strDeriveBase = COutputName::DeriveBase(strImportPath);
    m_nCounter = -1;
    m_strName = m_strDeriveBase;
    while (COutputName::IsTaken(m_strName))
        m_strName = m_strDeriveBase + std::to_string(++m_nCounter);
    if (OpenFolder(m_strName) && Beside(KIND::NEW, NEW_MODE))
        return true;
    const int nError = errno;
    Release();
    errno = nError;
    return false;
}

void COutputFile::Adopt(FILE* pStream, const std::string& strName)
{
    m_pStream = pStream;
    m_strName = strName;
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

bool COutputFile::Gone(const std::string& strName, const IDENTITY& identity) const
{
    // A name that cannot be looked up for another reason (EIO) tells nothing of the kind.
    struct stat now {};
    if (::fstatat(m_fdFolder, strName.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return identity.bKnown && (now.st_dev != identity.nDev || now.st_ino != identity.nIno);
}

std::string COutputFile::InFolder(const std::string& strName) const
{
    return m_strFolder == "." ? strName : m_strFolder == "/" ? "/" + strName : m_strFolder + "/" + strName;
}

int COutputFile::PublishAt(const std::string& strBase)
{
    if (::renameat2(m_fdFolder, m_strTemporary.c_str(), m_fdFolder, strBase.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a second name, then the first goes.
    if (::linkat(m_fdFolder, m_strTemporary.c_str(), m_fdFolder, strBase.c_str(), 0) == 0) {
        ::unlinkat(m_fdFolder, m_strTemporary.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP)
        return errno;
    // Nor hard links: renamed when the name is still free.
    struct stat info {};
    if (::fstatat(m_fdFolder, strBase.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(m_fdFolder, m_strTemporary.c_str(), m_fdFolder, strBase.c_str()) == 0 ? 0 : errno;
}

int COutputFile::Publish()
{
    for (;;) {
        const int nError = PublishAt(m_strBase);
        if (nError != EEXIST || m_strDeriveBase.empty())
            return nError;
        // A derived name taken since the run began: the next free one.
        do
            m_strName = m_strDeriveBase + std::to_string(++m_nCounter);
        while (COutputName::IsTaken(m_strName));
        m_strBase = BaseOf(m_strName);
    }
}

bool COutputFile::Keep(bool bComplete, std::string& strError)
{
    const std::string strChanged = "output " + Quoted(m_strName) + " was removed or replaced during the conversion";
    if (m_kind == KIND::REPLACE || m_kind == KIND::NEW) {
        if (m_nModeErrno != 0) {
            strError = "cannot replace " + Quoted(m_strName) + ": " + std::strerror(m_nModeErrno);
            return false;
        }
        // The file replaced must be the one found at the start, and the new file the one written.
        if ((m_kind == KIND::REPLACE && Gone(m_strBase, m_old)) || Gone(m_strTemporary, m_written)) {
            strError = strChanged;
            return false;
        }
        const bool bReplace = m_kind == KIND::REPLACE;
        const int nError = bReplace ? (::renameat(m_fdFolder, m_strTemporary.c_str(), m_fdFolder, m_strBase.c_str()) == 0
                                           ? 0
                                           : errno)
                                    : Publish();
        if (nError == EEXIST)
            strError = "output " + Quoted(m_strName) + " was created by another program during the conversion";
        else if (nError != 0)
            strError = std::string(bReplace ? "cannot replace " : "cannot create ") + Quoted(m_strName) + ": " +
                       std::strerror(nError);
        if (nError != 0)
            return false;
        m_strTemporary.clear();
        Release();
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
    // Only what this run created goes: never the old file, a device, or whatever took the name.
    std::string strNote;
    if (!m_strTemporary.empty() && !Gone(m_strTemporary, m_written) &&
        ::unlinkat(m_fdFolder, m_strTemporary.c_str(), 0) != 0 && errno != ENOENT && errno != ENOTDIR)
        strNote = "; cannot remove " + Quoted(InFolder(m_strTemporary)) + ": " + std::strerror(errno);
    m_strTemporary.clear();
    Release();
    m_bSettled = true;
    return strNote;
}

void COutputFile::Release()
{
    for (int* pFd : {&m_fdOld, &m_fdLock, &m_fdFolder}) {
        if (*pFd >= 0)
            ::close(*pFd);
        *pFd = -1;
    }
}
