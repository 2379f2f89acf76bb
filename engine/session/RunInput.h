#pragma once

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The import file of the run under way: its identity and size when the run began, and the first
// fault met. The streams handed in stay the caller's.
class CRunInput {
public:
    // A run begins on pFile: its device, inode and size are taken where fstat tells them.
    void Begin(FILE* pFile);
    void End() { m_bActive = false; }
    bool Active() const { return m_bActive; }
    // The file's size when the run began; -1 when it could not be told (not a regular file).
    int64_t Size() const { return m_nSize; }

    // True when pFile reads the run's file; a stream with no file to compare is taken as its.
    bool IsRunFile(FILE* pFile) const;
    // True when the run's file changed since the run began: pFile is now longer or was written
    // (its modification time moved), or strPath now names another file (one renamed over it).
    bool Changed(FILE* pFile, const std::string& strPath) const;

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
    std::string m_strFault;
};
