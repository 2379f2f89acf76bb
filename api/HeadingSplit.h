#pragma once

#include <string>
#include <vector>

// An import file whose first record holds headings, split in two unlinked temporary files: the
// heading record (with its delimiter) and the records after it, which the engine then reads as
// the whole file. The temporary files vanish with the object.
class CHeadingSplit {
public:
    CHeadingSplit() = default;
    ~CHeadingSplit();
    CHeadingSplit(const CHeadingSplit&) = delete;
    CHeadingSplit& operator=(const CHeadingSplit&) = delete;

    // Splits the file at strPath (named strName in messages) after its first record, which ends
    // at the first record delimiter outside double quotes. False with a one-line reason in
    // strError when the file cannot be read or copied, or no record follows the headings.
    bool Split(const std::string& strPath, const std::string& strName, const char* pszRecordDelim,
               std::string& strError);

    const std::string& HeadingPath() const { return m_strHeadingPath; }
    const std::string& RestPath() const { return m_strRestPath; }

private:
    // A new unlinked temporary file open for reading and writing; -1 with the reason in strError.
    int NewTemporary(std::string& strError);

    std::vector<int> m_temporaries;
    std::string m_strHeadingPath, m_strRestPath;
};
