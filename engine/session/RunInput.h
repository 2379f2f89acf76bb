#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The import file of the run under way: its identity and size when the run began, and the first
// fault met. The streams handed in stay the caller's.
class CRunInput {
public:
    // A run begins on pFile, read for the import path strPath (pFile may read a decoded copy of
    // it): the device, inode, size and time of both are taken where they can be told.
    void Begin(FILE* pFile, const std::string& strPath);
    void End() { m_bActive = false; }
    bool Active() const { return m_bActive; }
    // The file's size when the run began; -1 when it could not be told (not a regular file).
    int64_t Size() const { return m_nSize; }

    // True when pFile reads the run's file; a stream with no file to compare is taken as its.
    bool IsRunFile(FILE* pFile) const;
    // True when the run's file changed since the run began: pFile is now longer or was written
    // (its modification time moved), or the import path now names another file (one renamed
    // over it) or a file written since (its size or time moved). A path that names nothing now
    // (the file moved away) tells no change.
    bool Changed(FILE* pFile) const;

    // Keeps strReason when it is the run's first fault.
    void Fail(const std::string& strReason);
    // The first fault met; empty when none.
    const std::string& Fault() const { return m_strFault; }

private:
    bool m_bActive = false;
    bool m_bKnown = false;
    unsigned long long m_nDev = 0, m_nIno = 0;
    int64_t m_nSize = -1;
    struct timespec m_modified {};
    std::string m_strPath;
    bool m_bPathKnown = false;
    struct stat m_path {};  // what the import path named when the run began
    std::string m_strFault;
};
