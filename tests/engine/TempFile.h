/*
 * Creates a uniquely named file, fills it through Write, which replaces earlier contents, and
 * gives its name to code that opens files by path.
 */
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

// A file under the temporary directory holding the given bytes; removed when destroyed.
class CTempFile {
public:
    explicit CTempFile(const std::string& bytes = "")
    {
        const char* pszDir = std::getenv("TMPDIR");
        std::string pattern = std::string(pszDir && *pszDir ? pszDir : "/tmp") + "/qfscanXXXXXX";
        // mkstemp writes the chosen name into pattern in place, so pattern is a real path only
        // after this call.
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            throw std::runtime_error("cannot create a temporary file");
        close(fd);
        m_strPath = pattern;
        Write(bytes);
    }
    ~CTempFile() { std::remove(m_strPath.c_str()); }
    // A copy would hold the same path, and whichever object went first would remove the file for
    // both.
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    void Write(const std::string& bytes) const
    {
        FILE* pFile = std::fopen(m_strPath.c_str(), "wb");
        if (!pFile || std::fwrite(bytes.data(), 1, bytes.size(), pFile) != bytes.size())
            throw std::runtime_error("cannot write " + m_strPath);
        std::fclose(pFile);
    }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};
