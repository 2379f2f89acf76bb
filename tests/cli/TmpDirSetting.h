#pragma once

#include <cstdlib>
#include <string>

// TMPDIR set to a folder while the object lives, for the programs a test runs; restored after.
class CTmpDirSetting {
public:
    explicit CTmpDirSetting(const std::string& strDir)
    {
        const char* pszOld = std::getenv("TMPDIR");
        m_bHad = pszOld != nullptr;
        m_strOld = pszOld ? pszOld : "";
        ::setenv("TMPDIR", strDir.c_str(), 1);
    }
    ~CTmpDirSetting() { m_bHad ? ::setenv("TMPDIR", m_strOld.c_str(), 1) : ::unsetenv("TMPDIR"); }

private:
    bool m_bHad = false;
    std::string m_strOld;
};
