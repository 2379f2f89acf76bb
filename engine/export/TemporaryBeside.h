#pragma once

#include <sys/types.h>

#include <string>

// The hidden file a document is written to beside its final name (".<name>.qfconvert-XXXXXX"),
// until it is renamed to that name. A run holds an exclusive lock (flock) on its file for as
// long as the file stands, so that a file nobody holds is known to be left by a run that was
// killed.
class CTemporaryBeside {
public:
    // Creates a new file of this naming beside strBase in the folder fdFolder (mode nMode less
    // the umask), exclusively and locked. Returns the descriptor (write only, close-on-exec) with
    // strName set to the file's name in the folder; -1 with errno set on failure.
    static int Create(int fdFolder, const std::string& strBase, mode_t nMode, std::string& strName);
    // Removes the files of this naming beside strBase in fdFolder that belong to this user and
    // that no process holds. Whatever cannot be looked at is left.
    static void RemoveStale(int fdFolder, const std::string& strBase);
    // Whether strEntry is a name Create gives beside strBase.
    static bool IsOurs(const std::string& strEntry, const std::string& strBase);

private:
    static std::string Prefix(const std::string& strBase);
    static std::string RandomPart();
    // Whether the name strName in fdFolder is still the file open on fd.
    static bool Names(int fdFolder, const std::string& strName, int fd);
};
