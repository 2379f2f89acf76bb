#pragma once

#include <string>
#include <vector>

#include "MappingFile.h"

// The mappings the window remembers, one for each set of headings it has converted: a mapping
// file (see CMappingFile) named after the headings in the user's configuration folder
// (QStandardPaths), holding headings and catalogue names only, never a field's data.
class CMappingStore {
public:
    // Keeps strText as the mapping of headings; false when it cannot be written (nothing is
    // said: a mapping not kept costs the user no document).
    static bool Remember(const std::vector<std::string>& headings, const std::string& strText);
    // The entries kept for headings; false when none are kept (or they cannot be read).
    static bool Recall(const std::vector<std::string>& headings, std::vector<CMappingFile::ENTRY>& entries);
    // The folder the mappings are kept in: "mappings" under the application's configuration folder.
    static std::string Folder();
    // Tests keep the mappings elsewhere; empty goes back to the configuration folder.
    static void SetFolder(const std::string& strFolder);

private:
    static std::string PathFor(const std::vector<std::string>& headings);
    static std::string& FolderOverride();
};
