#pragma once

#include <string>

// Names the output document and guards the import file against being written over.
class COutputName {
public:
    // The Export To text when it has 3 characters or more. Otherwise a name derived from the
    // import path: its file name cut at the first dot (or kept whole when it has none) with
    // ".qf" added, then ".qf0", ".qf1", ... while anything exists under the name.
    static std::string Choose(const std::string& strExportText, const std::string& strImportPath);

    // The derived name without the counter: "/home/a.b/list.txt" gives "/home/a.b/list.qf".
    static std::string DeriveBase(const std::string& strImportPath);

    // True when anything exists under the path: a file of any kind, readable or not, or a link
    // (a dangling one included).
    static bool IsTaken(const std::string& strPath);

    // True when both paths lead to the same existing file (same device and inode), whatever
    // links or ".." lead there.
    static bool IsSameFile(const std::string& strPathA, const std::string& strPathB);
};
