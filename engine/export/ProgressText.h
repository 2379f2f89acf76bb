#pragma once

#include <cstdint>
#include <string>

// The progress text "k of N" of an export, kept in one string: for the record after the last
// one asked, with the same count, its digits are counted up in place, so a report per record
// costs next to nothing.
class CProgressText {
public:
    // The text for record k of nCount; valid until the next call.
    const std::string& For(int64_t k, int64_t nCount);

private:
    std::string m_strText;
    std::size_t m_nDigits = 0;  // the digits of k at the text's start
    int64_t m_k = 0, m_nCount = 0;
};
