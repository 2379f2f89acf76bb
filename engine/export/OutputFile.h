#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

// The document's file for one run, from its opening to the run's end. A regular file is always
// written to a new hidden file beside its final name (CTemporaryBeside) and renamed to it only
// when the run is kept: a new name by a complete or cancelled run, an existing file's name by a
// complete run only, so that a cancel or a failure leaves an existing file byte for byte. A
// typed name is opened through the kernel, which follows its links by its own rules; the
// replacement goes beside the file the kernel reached. A device, a FIFO, a descriptor's path
// under /proc or a stream handed over is written directly. The object owns what it opened.
class COutputFile {
public:
    // How the document reaches its name.
    enum class KIND {
        NONE,     // nothing opened
        NEW,      // nothing stood under the name: renamed to it when kept, never over anything
        REPLACE,  // an existing file: renamed over it when a complete run is kept
        DIRECT,   // not a regular file (or reached through /proc): written as it is
        STREAM,   // a stream the caller opened
    };

    COutputFile() = default;
    ~COutputFile();  // closes what is still open and removes a new file not kept
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens the typed name strName. With bWait a FIFO that nothing reads is waited for (until
    // cancelled() tells a cancel, ECANCELED); without, it fails at once with ENXIO.
    // EWOULDBLOCK: another run writes the file. False with errno set, or with Refusal() telling
    // why the name is not used (a link to nothing, a folder that takes no file beside it).
    bool OpenTyped(const std::string& strName, bool bWait, const std::function<bool()>& cancelled);
    // Opens a name derived from the import path (COutputName::DeriveBase, then with a counter
    // while taken); the name is taken when the run is kept. False with errno set.
    bool CreateDerived(const std::string& strImportPath);
    // Takes over a stream the caller opened, strName naming it in messages.
    void Adopt(FILE* pStream, const std::string& strName);

    FILE* Stream() const { return m_pStream; }
    KIND Kind() const { return m_kind; }
    // The document's name: as typed or given, or the derived name (which a kept run may move on).
    const std::string& Name() const { return m_strName; }
    // The message of a refused open, naming the output; empty when errno tells the reason.
    const std::string& Refusal() const { return m_strRefusal; }

    // Hands what is buffered to the file and closes the stream: 0, or the errno of the flush or
    // close that failed. A replacement takes the old file's owner, group and mode first.
    int Close();
    // After Close, for a run that is kept (a replacement: complete only): the new file is renamed
    // to its name; any other file must still stand under its name (checked for a complete run
    // only). False with the reason in strError ("output '<name>' was removed or replaced during
    // the conversion", "cannot replace '<name>': <reason>", "output '<name>' was created by
    // another program during the conversion"); the caller then calls Discard.
    bool Keep(bool bComplete, std::string& strError);
    // After Close, for a run that failed or a replacement that was cancelled: removes the file
    // the run created, never an existing file or something that took the name since. Returns
    // what the message adds: "" or "; cannot remove '<path>': <reason>".
    std::string Discard();

    // What the links of strPath's last part show, looked at without opening anything.
    struct LINKS {
        bool bUnderProc = false;  // one lies under /proc, whose links name open descriptors
                                  // rather than paths (/dev/stdout): the name is written directly
        bool bRefused = false;    // one lies in a sticky folder that all may write, and belongs
                                  // to neither this user nor the folder's owner: the kernel's
                                  // fs.protected_symlinks rule, applied also where it is off
    };
    static LINKS LookAtLinks(const std::string& strPath);

private:
    struct IDENTITY {
        bool bKnown = false;
        dev_t nDev = 0;
        ino_t nIno = 0;
    };
    enum class OPENED { DONE, FAILED, AGAIN };
    OPENED OpenName(bool bWait, const std::function<bool()>& cancelled);
    OPENED OpenNew();
    OPENED Replace(int fdOld, const struct stat& old);
    bool OpenFolder(const std::string& strPath);
    bool Beside(KIND kind, mode_t nMode);
    bool OpenDirect(bool bWait, const std::function<bool()>& cancelled);
    bool AttachDirect(int fd);
    // Renames the new file to its name, never over anything (a derived name moves on to the
    // next free one); 0 or the errno that failed.
    int Publish();
    int PublishAt(const std::string& strBase);
    // Gives the new file the old one's owner, group and mode; 0 or the errno that failed.
    int KeepMode(int fd, const struct stat* pNew) const;
    void Release();
    // Whether strName in the folder no longer names the file of identity (a lookup that fails
    // otherwise than for a missing name tells nothing).
    bool Gone(const std::string& strName, const IDENTITY& identity) const;
    std::string InFolder(const std::string& strName) const;

    FILE* m_pStream = nullptr;
    KIND m_kind = KIND::NONE;
    std::string m_strName;       // as typed or given: what messages show
    std::string m_strRefusal;
    std::string m_strFolder;     // the folder the document goes in (NEW, REPLACE), as a path
    int m_fdFolder = -1;         // and held open
    std::string m_strBase;       // the document's name in that folder
    std::string m_strTemporary;  // the new file's name there, until it is renamed or removed
    int m_fdLock = -1;           // holds the new file's lock until it is renamed or removed
    int m_fdOld = -1;            // the file replaced, held open for its lock until the run ends
    std::string m_strDeriveBase; // a derived name without its counter
    long long m_nCounter = -1;   // the derived name's counter; -1 none
    IDENTITY m_old;              // the file replaced
    IDENTITY m_written;          // the file the stream wrote, as it was at Close
    mode_t m_nOldMode = 0;
    uid_t m_nOldUid = 0;
    gid_t m_nOldGid = 0;
    int m_nModeErrno = 0;        // a replacement that could not take the old file's mode
    bool m_bRegular = false;     // the stream wrote a regular file
    bool m_bSettled = false;     // Keep succeeded or Discard ran
};
