/*
 * Turns raw cell values into text. A format code, given directly or looked up by built-in id, is
 * first reduced to a CELL_FORMAT by FromCode. Number then uses that to pick fixed digits, a date
 * and clock, or the shortest decimal form, which is also the fallback for serials outside the date
 * range. Fixed rounds on decimal digit strings, not in binary arithmetic. ISO texts take a
 * separate path that needs no format but ends in the same Clock. Nothing is kept between calls.
 */
#include "SheetCell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr double LAST_SERIAL = 2958466;     // 10000-01-01 in the 1900 system
constexpr int64_t UNIX_1899_12_30 = -25569;  // days from 1970-01-01
constexpr int64_t UNIX_1904_01_01 = -24107;
constexpr std::size_t LONGEST_FIXED = 21;   // longer positional texts keep their exponent

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first section of a format code with its literals, escapes, paddings and bracketed parts
// taken out; bLiteral tells whether it had text of its own, bElapsed whether it counts [h].
std::string Stripped(std::string_view code, bool& bLiteral, bool& bElapsed)
{
    std::string strOut;
    for (std::size_t i = 0; i < code.size() && code[i] != ';'; ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t nEnd = code.find('"', i + 1);
            // Quoted text is jumped over whole, so a ';' in it does not end the section; an
            // unclosed quote swallows the rest of the code.
            i = nEnd == std::string_view::npos ? code.size() : nEnd;
            bLiteral = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after any of these three belongs to it and is skipped, but only a
            // backslash makes it visible text: "0_)" still counts as a plain number code.
            ++i;
            bLiteral = bLiteral || c == '\\';
        } else if (c == '[') {
            const std::size_t nEnd = std::min(code.find(']', i), code.size());
            const std::string_view inner = code.substr(i + 1, nEnd - i - 1);
            const char cFirst = inner.empty() ? '\0' : Lower(inner[0]);
            // [h], [mm] or [ss] leave one letter behind, so that "[h]:mm" is still seen as a
            // clock; a part such as [Red] leaves nothing.
            if ((cFirst == 'h' || cFirst == 'm' || cFirst == 's') &&
                std::all_of(inner.begin(), inner.end(), [&](char x) { return Lower(x) == cFirst; })) {
                bElapsed = true;
                strOut += cFirst;
            }
            i = nEnd;
        } else {
            strOut += c;
        }
    }
    return strOut;
}

// A plain fixed or percentage code ("0", "0.00", "#,##0.0#", "00000", "0.0%"), grouping
// dropped; false for any other.
bool PlainFixed(std::string strCode, CELL_FORMAT& format)
{
    while (!strCode.empty() && strCode.back() == ' ')
        strCode.pop_back();
    // This is written even when the code then proves not to be plain, so the caller must discard
    // format on false, as FromCode does.
    format.bPercent = !strCode.empty() && strCode.back() == '%';
    if (format.bPercent)
        strCode.pop_back();
    const std::size_t nPoint = strCode.find('.');
    const std::string strInt = strCode.substr(0, nPoint);
    const std::string strDec = nPoint == std::string::npos ? "" : strCode.substr(nPoint + 1);
    const auto only = [](const std::string& s, const char* pszAllowed) {
        return s.find_first_not_of(pszAllowed) == std::string::npos;
    };
    // A comma at the end scales by thousands: not plain.
    if (strCode.empty() || !only(strInt, "#0,") || !only(strDec, "#0") || (!strInt.empty() && strInt.back() == ','))
        return false;
    if (strInt.find_first_of("#0") == std::string::npos && strDec.empty())
        return false;
    format.kind = CELL_FORMAT::FIXED;
    // For "#,##0.0#" this gives 1 integer digit, 2 decimals at most and 1 at least, since the
    // first '#' after the point ends the compulsory places.
    format.nIntegerDigits = static_cast<int>(std::count(strInt.begin(), strInt.end(), '0'));
    format.nDecimals = static_cast<int>(strDec.size());
    format.nMinDecimals = static_cast<int>(strDec.find('#') == std::string::npos ? strDec.size() : strDec.find('#'));
    return true;
}

// The positional decimal text (no exponent) of the shortest digits that read back as v.
std::string Positional(double v)
{
    // v must be finite, because the text of an infinity or NaN has no exponent to split at;
    // Shortest and Fixed both test that first.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t nE = text.find('e');
    const bool bNegative = text.starts_with('-');
    std::string strDigits;
    for (const char c : text.substr(0, nE))
        if (c >= '0' && c <= '9')
            strDigits += c;
    const int nExponent = std::atoi(std::string(text.substr(nE + 1)).c_str());
    // The point stands after nExponent + 1 of the digits.
    const int nPoint = nExponent + 1;
    // 1.25e-03 has nPoint -2 and becomes 0.00125; 1.25e+01 has nPoint 2 and becomes 12.5; 1.2e+03
    // has nPoint 4 and is padded to 1200.
    std::string strText;
    if (nPoint <= 0)
        strText = "0." + std::string(static_cast<std::size_t>(-nPoint), '0') + strDigits;
    else if (static_cast<std::size_t>(nPoint) >= strDigits.size())
        strText = strDigits + std::string(static_cast<std::size_t>(nPoint) - strDigits.size(), '0');
    else
        strText = strDigits.substr(0, static_cast<std::size_t>(nPoint)) + "." + strDigits.substr(static_cast<std::size_t>(nPoint));
    return (bNegative ? "-" : "") + strText;
}

// Increments a string of decimal digits by one in its last place.
void Increment(std::string& strDigits)
{
    for (std::size_t i = strDigits.size(); i-- > 0;) {
        if (strDigits[i] != '9') {
            ++strDigits[i];
            return;
        }
        strDigits[i] = '0';
    }
    // Reached when every digit was 9: 999 has become 000 and grows to 1000, so the length may
    // change.
    strDigits.insert(strDigits.begin(), '1');
}

}  // namespace

CELL_FORMAT CSheetCell::FromCode(std::string_view code)
{
    CELL_FORMAT format;
    bool bLiteral = false, bElapsed = false;
    std::string strCode = Stripped(code, bLiteral, bElapsed);
    std::string strLower(strCode.size(), ' ');
    std::transform(strCode.begin(), strCode.end(), strLower.begin(), Lower);
    if (strLower.starts_with("general") || strLower.find("e+") != std::string::npos ||
        strLower.find("e-") != std::string::npos)
        return format;
    const auto has = [&](char c) { return strLower.find(c) != std::string::npos; };
    const bool bDay = has('y') || has('d'), bClock = has('h') || has('s') || bElapsed;
    if (bDay || bClock || has('m')) {
        format.kind = CELL_FORMAT::DATE_TIME;
        // A lone m is a month, but beside h, s or an elapsed part it means minutes: "mmm" gives a
        // date, "mm:ss" a time without one.
        format.bDate = bDay || !bClock;
        format.bTime = bClock;
        format.bSeconds = has('s');
        format.bElapsed = bElapsed;
        return format;
    }
    // Text of its own rules out FIXED but not a date, which has already returned above. After a
    // failed parse format may be half filled, so it is started afresh.
    if (!bLiteral && !PlainFixed(strCode, format))
        format = CELL_FORMAT();
    return format;
}

CELL_FORMAT CSheetCell::Builtin(int nId)
{
    switch (nId) {
    case 1: return FromCode("0");
    case 2: return FromCode("0.00");
    case 3: case 37: case 38: return FromCode("#,##0");
    case 4: case 39: case 40: return FromCode("#,##0.00");
    case 9: return FromCode("0%");
    case 10: return FromCode("0.00%");
    case 18: case 20: return FromCode("h:mm");
    case 19: case 21: case 45: case 47: return FromCode("h:mm:ss");
    case 22: return FromCode("yyyy-mm-dd h:mm");
    case 46: return FromCode("[h]:mm:ss");
    default:
        // 14 to 17, and the dates of East Asian workbooks.
        if ((nId >= 14 && nId <= 17) || (nId >= 27 && nId <= 36) || (nId >= 50 && nId <= 58))
            return FromCode("yyyy-mm-dd");
        // Ids handled by no branch, such as 0, 11 or 49, come out as GENERAL.
        return CELL_FORMAT();
    }
}

std::string CSheetCell::Number(double v, const CELL_FORMAT& format, bool b1904)
{
    if (format.kind == CELL_FORMAT::FIXED)
        return Fixed(v, format);
    // The range test is negated so that NaN, for which both comparisons are false, also goes to
    // Shortest, which gives "".
    if (format.kind != CELL_FORMAT::DATE_TIME || !(v >= 0 && v < LAST_SERIAL))
        return Shortest(v);
    int64_t nDays = static_cast<int64_t>(std::floor(v));
    int64_t nSeconds = std::llround((v - static_cast<double>(nDays)) * SECONDS_PER_DAY);
    // Rounding can reach a full day: 1.999999 leaves 86399.91 seconds, rounded to 86400, which
    // must become midnight of day 2 and not 24:00.
    if (nSeconds >= SECONDS_PER_DAY) {
        ++nDays;
        nSeconds -= SECONDS_PER_DAY;
    }
    std::string strDate;
    if (format.bDate || !format.bTime) {
        // The 1900 system counts a 29 February 1900 that never was: days before it are one less.
        const int64_t nUnix = b1904 ? nDays + UNIX_1904_01_01 : (nDays < 61 ? nDays + 1 : nDays) + UNIX_1899_12_30;
        // In the 1900 system serial 1 gives -25567, which is 1900-01-01, and 61 gives -25508,
        // which is 1900-03-01.
        strDate = CivilDate(nUnix);
    }
    if (!format.bTime)
        return strDate;
    // Elapsed hours take in the whole days: 1.5 under "[h]:mm" is 129600 seconds, shown as 36:00,
    // where "h:mm" shows 12:00.
    const std::string strClock = Clock(format.bElapsed ? nDays * SECONDS_PER_DAY + nSeconds : nSeconds, format.bSeconds);
    return strDate.empty() ? strClock : strDate + " " + strClock;
}

std::string CSheetCell::Shortest(double v)
{
    if (!std::isfinite(v))
        return "";
    // Negative zero compares equal to 0 and so loses its sign here.
    if (v == 0)
        return "0";
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    std::string strText = Positional(v);
    // 1e20 takes 21 characters and stays written out; 1e21 takes 22 and becomes 1E+21.
    if (strText.size() <= LONGEST_FIXED)
        return strText;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    strText.assign(buffer, result.ptr);
    std::replace(strText.begin(), strText.end(), 'e', 'E');
    return strText;
}

std::string CSheetCell::Fixed(double v, const CELL_FORMAT& format)
{
    if (!std::isfinite(v))
        return "";
    std::string strText = Positional(std::fabs(v));
    std::size_t nPoint = strText.find('.');
    std::string strInt = strText.substr(0, nPoint), strDec = nPoint == std::string::npos ? "" : strText.substr(nPoint + 1);
    if (format.bPercent) {
        // Moving the point on the text avoids the error of a binary multiplication: 0.125 splits
        // into 0 and 125, then into 012 and 500, and the spare zero is removed below.
        strDec.append(2, '0');
        strInt += strDec.substr(0, 2);
        strDec.erase(0, 2);
    }
    // Rounded half away from zero on the decimal digits, as a sheet shows them.
    const std::size_t nKeep = static_cast<std::size_t>(format.nDecimals);
    // Guarantees that the digit deciding the rounding exists, even for a whole number.
    strDec.resize(std::max(strDec.size(), nKeep + 1), '0');
    std::string strDigits = strInt + strDec.substr(0, nKeep);
    // 2.675 with two decimals keeps 267, sees the 5 and gives 2.68, though the stored double lies
    // slightly below 2.675.
    if (strDec[nKeep] >= '5')
        Increment(strDigits);
    // Cut from the right, because a carry may have added a digit: 9.995 goes from 999 to 1000,
    // which splits into 10 and 00.
    strInt = strDigits.substr(0, strDigits.size() - nKeep);
    strDec = strDigits.substr(strDigits.size() - nKeep);
    while (strDec.size() > static_cast<std::size_t>(format.nMinDecimals) && strDec.back() == '0')
        strDec.pop_back();
    // Leading zeros all go, even a single one, and are put back up to nIntegerDigits: 42 under
    // "00000" gives 00042, 0.5 under ".00" gives .50.
    strInt.erase(0, std::min(strInt.find_first_not_of('0'), strInt.size()));
    if (strInt.size() < static_cast<std::size_t>(format.nIntegerDigits))
        strInt.insert(0, static_cast<std::size_t>(format.nIntegerDigits) - strInt.size(), '0');
    // The sign depends on the rounded digits: -0.004 with two decimals shows 0.00, without a
    // minus.
    const bool bZero = (strInt + strDec).find_first_not_of('0') == std::string::npos;
    strText = (v < 0 && !bZero ? "-" : "") + strInt + (strDec.empty() ? "" : "." + strDec);
    return format.bPercent ? strText + "%" : strText;
}

std::string CSheetCell::IsoDateTime(std::string_view value)
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0;
    double dSecond = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string strValue(value);
    const int nGot = std::sscanf(strValue.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &nYear, &nMonth, &nDay, &nHour, &nMinute,
                                 &dSecond);
    // nGot counts the leading fields read: 3 is a date alone, 5 a time without seconds. Text after
    // the seconds is ignored.
    if (nGot < 3 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31)
        return "";
    char szDate[16];
    std::snprintf(szDate, sizeof szDate, "%04d-%02d-%02d", nYear, nMonth, nDay);
    // The cap keeps the time on its own date: 23:59:59.7 rounds to 86400 seconds and is written as
    // 23:59:59.
    const int64_t nSeconds = std::min<int64_t>(nHour * 3600 + nMinute * 60 + std::llround(dSecond), SECONDS_PER_DAY - 1);
    if (nGot < 5 || nSeconds <= 0)
        return szDate;
    return std::string(szDate) + " " + Clock(nSeconds, nSeconds % 60 != 0);
}

std::string CSheetCell::IsoDuration(std::string_view value)
{
    const bool bNegative = value.starts_with('-');
    value.remove_prefix(bNegative ? 1 : 0);
    if (!value.starts_with('P'))
        return "";
    double dTotal = 0, dNumber = 0;
    bool bNumber = false;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == 'T')
            continue;
        // When no number starts here, from_chars leaves dNumber alone, so the value read before is
        // still there when its unit letter comes.
        const auto result = std::from_chars(value.data() + i, value.data() + value.size(), dNumber);
        if (result.ec == std::errc()) {
            i = static_cast<std::size_t>(result.ptr - value.data()) - 1;
            bNumber = true;
            continue;
        }
        const double dUnit = c == 'D' ? SECONDS_PER_DAY : c == 'H' ? 3600 : c == 'M' ? 60 : c == 'S' ? 1 : -1;
        if (dUnit < 0 || !bNumber)
            return "";
        // Days are folded into hours: P1DT2H adds up to 93600 seconds, written as 26:00.
        dTotal += dNumber * dUnit;
        bNumber = false;
    }
    const int64_t nSeconds = std::llround(dTotal);
    return (bNegative && nSeconds > 0 ? "-" : "") + Clock(nSeconds, nSeconds % 60 != 0);
}

std::string CSheetCell::CivilDate(int64_t nDays)
{
    // Days to the proleptic Gregorian calendar, by eras of 400 years from 0000-03-01.
    const int64_t z = nDays + 719468;
    // Taking off 146096 first makes the division round down for a negative z too.
    const int64_t nEra = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t nDayOfEra = z - nEra * 146097;
    const int64_t nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    // Counted from March, each run of five months has 153 days, and the leap day falls at the
    // year's end, where it shifts no month.
    const int64_t nMonthPart = (5 * nDayOfYear + 2) / 153;
    const int64_t nDay = nDayOfYear - (153 * nMonthPart + 2) / 5 + 1;
    const int64_t nMonth = nMonthPart < 10 ? nMonthPart + 3 : nMonthPart - 9;
    // January and February belong to the March-based year before, hence the 1. Day 19431 gives era
    // 5, year 23, day of year 14, and so 2023-03-15.
    const int64_t nYear = nYearOfEra + nEra * 400 + (nMonth <= 2 ? 1 : 0);
    char szDate[96];
    std::snprintf(szDate, sizeof szDate, "%04lld-%02lld-%02lld", static_cast<long long>(nYear),
                  static_cast<long long>(nMonth), static_cast<long long>(nDay));
    return szDate;
}

std::string CSheetCell::Clock(int64_t nSeconds, bool bSeconds)
{
    // Hours are not wrapped at 24, and seconds that are not shown are cut, not rounded: 52259
    // gives 14:30.
    char szClock[96];
    if (bSeconds)
        std::snprintf(szClock, sizeof szClock, "%02lld:%02lld:%02lld", static_cast<long long>(nSeconds / 3600),
                      static_cast<long long>(nSeconds / 60 % 60), static_cast<long long>(nSeconds % 60));
    else
        std::snprintf(szClock, sizeof szClock, "%02lld:%02lld", static_cast<long long>(nSeconds / 3600),
                      static_cast<long long>(nSeconds / 60 % 60));
    return szClock;
}
