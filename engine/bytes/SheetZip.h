#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct zip;

// The zip package of a spreadsheet, read part by part with bounded work: a part may unpack to at
// most MAX_PART bytes, whatever its header claims, so that a small file cannot make the reader
// unpack without end. Reasons are short phrases that follow the file's name ("is damaged or
// incomplete").
class CSheetZip {
public:
    static constexpr int64_t MAX_PART = int64_t(4) << 30;   // unpacked bytes of one part
    static constexpr int64_t MAX_TABLE = int64_t(1) << 30;  // a part held in memory whole

    CSheetZip() = default;
    ~CSheetZip();
    CSheetZip(const CSheetZip&) = delete;
    CSheetZip& operator=(const CSheetZip&) = delete;

    // Opens the package in the file open at fd (the descriptor stays the caller's); false with
    // the reason in strReason when it is no zip or a damaged one.
    bool Open(int fd, std::string& strReason);
    // Whether the package holds the part strName.
    bool Has(const std::string& strName) const;
    // Feeds part strName to chunk in pieces, unpacking at most nLimit bytes; chunk returns false
    // to stop early (not a failure); the last piece is empty. False with the reason (missing,
    // protected by a password, damaged, too large).
    bool Read(const std::string& strName, int64_t nLimit, const std::function<bool(std::string_view)>& chunk,
              std::string& strReason) const;
    // The whole part strName, at most MAX_TABLE bytes; false with the reason.
    bool ReadAll(const std::string& strName, std::string& strText, std::string& strReason) const;

private:
    zip* m_pZip = nullptr;
};
