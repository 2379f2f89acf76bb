/*
 * Makes and clears the hidden work files that stand beside an output. The lock on the open
 * descriptor is the sign that a run still uses its file: Create takes it without waiting, then
 * checks that the name still leads to the same inode, and RemoveStale takes the same lock and
 * makes the same check before it unlinks. Whichever side finds the lock held or the name gone
 * leaves that file alone.
 */
#include "TemporaryBeside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {

constexpr const char* TAG = ".qfconvert-";
constexpr std::size_t RANDOM_LEN = 6;
constexpr std::size_t BASE_KEPT = 200;  // of the name, leaving room within a name's 255 bytes
constexpr int MAX_TRIES = 100;

}  // namespace

// At most 1 + 200 + 11 bytes, so 218 with the random part. Long names that share their first 200
// bytes share the prefix too.
std::string CTemporaryBeside::Prefix(const std::string& strBase) { return "." + strBase.substr(0, BASE_KEPT) + TAG; }

std::string CTemporaryBeside::RandomPart()
{
    // These 62 characters must stay within the ranges IsOurs accepts, or RemoveStale would pass
    // over the files left behind.
    static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string strPart;
    for (std::size_t i = 0; i < RANDOM_LEN; ++i)
        strPart += LETTERS[device() % (sizeof LETTERS - 1)];
    return strPart;
}

bool CTemporaryBeside::IsOurs(const std::string& strEntry, const std::string& strBase)
{
    const std::string strPrefix = Prefix(strBase);
    if (strEntry.size() != strPrefix.size() + RANDOM_LEN || strEntry.compare(0, strPrefix.size(), strPrefix) != 0)
        return false;
    for (std::size_t i = strPrefix.size(); i < strEntry.size(); ++i) {
        const char c = strEntry[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool CTemporaryBeside::Names(int fdFolder, const std::string& strName, int fd)
{
    struct stat named {}, open {};
    // Without following links, a symbolic link put under the name is compared as itself and does
    // not pass for the file it points to.
    return ::fstatat(fdFolder, strName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

int CTemporaryBeside::Create(int fdFolder, const std::string& strBase, mode_t nMode, std::string& strName)
{
    for (int nTry = 0; nTry < MAX_TRIES; ++nTry) {
        strName = Prefix(strBase) + RandomPart();
        const int fd = ::openat(fdFolder, strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, nMode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Locked, then looked at again: another run may have taken the new file for a dead
        // run's and removed it before the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        if (Names(fdFolder, strName, fd))
            return fd;
        ::close(fd);
    }
    // The tries may have ended on a lock or a lost name, with some other errno.
    errno = EEXIST;
    return -1;
}

void CTemporaryBeside::RemoveStale(int fdFolder, const std::string& strBase)
{
    // A descriptor of its own, since closedir closes it; fdFolder stays the caller's.
    const int fdList = ::openat(fdFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdList < 0)
        return;
    DIR* pDir = ::fdopendir(fdList);
    if (!pDir) {
        ::close(fdList);
        return;
    }
    const uid_t nMe = ::geteuid();
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string strEntry = pEntry->d_name;
        if (!IsOurs(strEntry, strBase))
            continue;
        // O_NONBLOCK keeps a pipe of such a name from blocking the open; S_ISREG then rules it
        // out.
        const int fd = ::openat(fdFolder, strEntry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A file another run writes is locked by it; only one of this user's, held by nobody, goes.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == nMe &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && Names(fdFolder, strEntry, fd))
            ::unlinkat(fdFolder, strEntry.c_str(), 0);
        ::close(fd);
    }
    ::closedir(pDir);
}
