#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a number format shows a cell: as a plain number, a plain fixed or percentage number, or a
// date and/or time.
struct CELL_FORMAT {
    enum KIND { GENERAL, FIXED, DATE_TIME } kind = GENERAL;
    int nIntegerDigits = 1;   // FIXED: digits before the point at least (leading zeros)
    int nDecimals = 0;        // FIXED: digits after the point at most
    int nMinDecimals = 0;     // FIXED: digits after the point at least (trailing zeros)
    bool bPercent = false;    // FIXED: the value times 100, with a percent sign
    bool bDate = false, bTime = false, bSeconds = false;  // DATE_TIME: the parts shown
    bool bElapsed = false;    // DATE_TIME: hours counted past 24 ([h])
};

// Writes cell values as a sheet shows them: numbers in their shortest exact decimal form (whole
// numbers up to 15 digits without exponent), plain fixed and percentage formats with their
// digits, dates and times as ISO 8601.
class CSheetCell {
public:
    // The format a number format code (first section) stands for; GENERAL when none above.
    static CELL_FORMAT FromCode(std::string_view code);
    // The format of a built-in number format of a workbook.
    static CELL_FORMAT Builtin(int nId);

    // v under format; a date serial (days since 1899-12-30, or 1904-01-01 when b1904) out of
    // the years 1900 to 9999 is written as a number.
    static std::string Number(double v, const CELL_FORMAT& format, bool b1904);
    // The shortest decimal text that reads back as v; "" for infinities and NaN.
    static std::string Shortest(double v);
    // v rounded half away from zero as format's FIXED kind shows it.
    static std::string Fixed(double v, const CELL_FORMAT& format);
    // An ISO 8601 date-time text ("2026-12-18", "2026-12-18T14:30:05.5") as the date
    // "2026-12-18", with the time "14:30" (seconds when not 0) when not midnight; "" when it is
    // none.
    static std::string IsoDateTime(std::string_view value);
    // An ISO 8601 duration ("PT14H30M00S") as "14:30" (seconds when not 0); "" when none.
    static std::string IsoDuration(std::string_view value);

private:
    // The date "YYYY-MM-DD" of nDays since 1970-01-01.
    static std::string CivilDate(int64_t nDays);
    // "HH:MM" or "HH:MM:SS" of nSeconds.
    static std::string Clock(int64_t nSeconds, bool bSeconds);
};
