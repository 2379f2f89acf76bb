#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>

// The document's file for one run, from its opening to the run's end. An existing regular file
// under the name is never cut: the document is written to a new file beside it and renamed over
// it only when the run is kept (complete or cancelled); a failed run removes only what it
// created. A new name is created exclusively; a device, a FIFO, a descriptor's path under /proc
// or a stream handed over is written directly. The object owns the stream it opened or adopted.
class COutputFile {
public:
    // How the document reaches its name.
    enum class KIND {
        NONE,      // nothing opened
        NEW,       // created under the name (or where its link leads), exclusively
        REPLACE,   // written beside the existing file, renamed over it when kept
        IN_PLACE,  // the existing file cut and written: its folder allows no new file
        DIRECT,    // not a regular file (or reached through /proc): written as it is
        STREAM,    // a stream the caller opened
    };

    COutputFile() = default;
    ~COutputFile();  // closes what is still open and removes a new file not kept
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Opens the typed name strName; its symbolic links are followed. With bWait a FIFO that
    // nothing reads is waited for (until cancelled() tells a cancel, ECANCELED); without, it
    // fails at once with ENXIO. EWOULDBLOCK: another run writes the file. False with errno set.
    bool OpenTyped(const std::string& strName, bool bWait, const std::function<bool()>& cancelled);
    // Creates a name derived from the import path (COutputName::CreateDerived); false, errno set.
    bool CreateDerived(const std::string& strImportPath);
    // Takes over a stream the caller opened, strName naming it in messages.
    void Adopt(FILE* pStream, const std::string& strName);

    FILE* Stream() const { return m_pStream; }
    KIND Kind() const { return m_kind; }
    const std::string& Name() const { return m_strName; }

    // Hands what is buffered to the file and closes the stream: 0, or the errno of the flush or
    // close that failed. A replacement takes the old file's owner, group and mode first.
    int Close();
    // After Close, for a run that is kept: a replacement is renamed over the old file; any other
    // file must still stand under its name (checked for a complete run only). False with the
    // reason in strError ("output '<name>' was removed or replaced during the conversion",
    // "cannot replace '<name>': <reason>"); the caller then calls Discard.
    bool Keep(bool bComplete, std::string& strError);
    // After Close, for a run that failed: removes the file the run created (a replacement's new
    // file, or a new name), never an existing file or something that took the name since.
    // Returns what the message adds: "" or "; ..." telling a file written in place or left.
    std::string Discard();

    // The temporary file's name beside strTarget, for mkstemp.
    static std::string TemporaryPattern(const std::string& strTarget);
    // Follows the symbolic links of strPath's last part to what they lead to, which may not
    // exist. False with errno set (ELOOP after 40 links) or, with strTarget empty, when a link
    // leads under /proc, whose links name open descriptors rather than paths.
    static bool FollowLinks(const std::string& strPath, std::string& strTarget);

private:
    struct IDENTITY {
        bool bKnown = false;
        dev_t nDev = 0;
        ino_t nIno = 0;
    };
    enum class OPENED { DONE, FAILED, AGAIN };
    OPENED OpenTarget(const std::string& strTarget, bool bWait, const std::function<bool()>& cancelled);
    OPENED Replace(const std::string& strTarget);
    bool OpenDirect(bool bWait, const std::function<bool()>& cancelled);
    bool Attach(int fd, KIND kind);
    // Gives the new file the old one's owner, group and mode; 0 or the errno that failed.
    int KeepMode(int fd, const struct stat* pNew) const;
    void ReleaseOld();
    // Whether strPath no longer names the file of identity (a lookup that fails otherwise than
    // for a missing name tells nothing).
    static bool Gone(const std::string& strPath, const IDENTITY& identity);

    FILE* m_pStream = nullptr;
    KIND m_kind = KIND::NONE;
    std::string m_strName;       // as typed or given: what messages show
    std::string m_strTarget;     // the file created, replaced or written in place
    std::string m_strTemporary;  // a replacement's new file, until it is renamed or removed
    int m_fdOld = -1;            // the file replaced, held open for its lock until the run ends
    IDENTITY m_old;              // the file replaced
    IDENTITY m_written;          // the file the stream wrote, as it was at Close
    mode_t m_nOldMode = 0;
    uid_t m_nOldUid = 0;
    gid_t m_nOldGid = 0;
    int m_nModeErrno = 0;        // a replacement that could not take the old file's mode
    int m_nInPlaceErrno = 0;     // why an existing file was written in place
    bool m_bRegular = false;     // the stream wrote a regular file
    bool m_bSettled = false;     // Keep succeeded or Discard ran
};
