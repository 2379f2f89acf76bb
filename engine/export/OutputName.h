#pragma once

#include <cstdio>
#include <string>

// Names the output document and guards the import file against being written over.
class COutputName {
public:
    // Creates the document under a name derived from the import path: its file name cut at the
    // first dot (or kept whole when it has none) with ".qf" added, then ".qf0", ".qf1", ...
    // Each name is created exclusively (never through a link, never over anything that exists),
    // moving on to the next while the name is taken, and locked as OpenTyped locks. Returns the stream ("wb") with strPath set
    // to the name; null with errno set when a name cannot be created for another reason.
    static FILE* CreateDerived(const std::string& strImportPath, std::string& strPath);

    // Opens the typed name strPath for writing ("wb": created, or cut to zero length). A regular
    // file stays locked against other runs until the stream is closed; one that another run is
    // writing is left whole and fails with EWOULDBLOCK. With bWait false the open never waits: a
    // FIFO that nothing reads fails at once with ENXIO instead of holding the caller until a
    // reader comes. With bCreate false a name with nothing under it fails (ENOENT). Returns null
    // with errno set on failure.
    static FILE* OpenTyped(const std::string& strPath, bool bWait, bool bCreate = true);

    // True when the Export To text names the document itself (3 characters or more); a shorter
    // text asks for a name derived from the import path.
    static bool IsTyped(const std::string& strExportText) { return strExportText.size() >= 3; }

    // True when anything exists under the path: a file of any kind, readable or not, or a link
    // (a dangling one included).
    static bool IsTaken(const std::string& strPath);

    // The derived name without the counter: "/home/a.b/list.txt" gives "/home/a.b/list.qf".
    static std::string DeriveBase(const std::string& strImportPath);

    // True when both paths lead to the same existing file (same device and inode), whatever
    // links or ".." lead there.
    static bool IsSameFile(const std::string& strPathA, const std::string& strPathB);
    // The same for an open stream and a path.
    static bool IsSameFile(FILE* pStream, const std::string& strPath);
};
