/*
 * Samples the start of an import, splits it into records and fields, and judges where its table
 * begins and whether the table's first record names the columns. FromStream has LeadRecords read
 * and split the bytes and hands the records to FromRecords, where a caller with split records can
 * also start. FromRecords finds the table by its usual field count, then LooksLikeHeadings
 * compares its first record with those below, by the kind KindOf gives each field. Nothing is kept
 * between calls, and a failed read ends the work before any judging.
 */
#include "HeadingDetector.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "HeadingNames.h"
#include "ImportStart.h"

namespace {

// Only TEXT can be a heading; NUMBER and ADDRESS count as data below one. EMPTY also covers a
// field of punctuation alone, such as "--".
enum class KIND { EMPTY, NUMBER, ADDRESS, TEXT };

// A field's text without spaces around it.
std::string Trimmed(const std::string& strText)
{
    const std::size_t nBegin = strText.find_first_not_of(" \t");
    // A text of blanks alone leaves here, so the search from the back below always finds a
    // character.
    if (nBegin == std::string::npos)
        return "";
    return strText.substr(nBegin, strText.find_last_not_of(" \t") - nBegin + 1);
}

// Numbers, amounts, dates, times and phone numbers are NUMBER: digits with signs and separators.
KIND KindOf(const std::string& strText)
{
    const std::string strField = Trimmed(strText);
    if (strField.empty())
        return KIND::EMPTY;
    // Tested before the counting, so an address with many digits is still an ADDRESS.
    if (strField.find('@') != std::string::npos)
        return KIND::ADDRESS;
    std::size_t nDigits = 0, nLetters = 0;
    for (const char c : strField) {
        nDigits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
        // Each byte above 127 counts as a letter, so a UTF-8 "Ü" counts as two. The casts keep
        // such bytes from reaching isdigit and isalpha as negative values, which they do not
        // accept.
        nLetters += std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127 ? 1 : 0;
    }
    if (nLetters == 0)
        return nDigits > 0 ? KIND::NUMBER : KIND::EMPTY;
    // A tie goes to TEXT: "Q1" has one digit and one letter, while "EUR 12,50" has four digits
    // against three letters.
    return nDigits > nLetters ? KIND::NUMBER : KIND::TEXT;  // "12.03.2024", "EUR 12,50" are numbers
}

std::string Lower(std::string strText)
{
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

// The field count most records of the sample have (the later one on a tie), 0 when none has two.
std::size_t TableWidth(const std::vector<std::vector<std::string>>& records)
{
    std::map<std::size_t, std::size_t> counts;
    for (const auto& record : records)
        ++counts[record.size()];
    std::size_t nWidth = 0, nMost = 0;
    // The map runs from few fields to many, so >= lets the wider count win a tie: two records of 3
    // fields and two of 5 give 5.
    for (const auto& [nFields, nCount] : counts)
        if (nFields >= 2 && nCount >= nMost) {
            nWidth = nFields;
            nMost = nCount;
        }
    return nWidth;
}

// Judges records[nFirst] against the records after it. nFirst must be a valid index, which both
// calls in FromRecords check first.
bool LooksLikeHeadings(const std::vector<std::vector<std::string>>& records, std::size_t nFirst)
{
    const std::vector<std::string>& headings = records[nFirst];
    if (nFirst + 1 >= records.size() || headings.empty())
        return false;
    std::set<std::string> seen;
    // One unfit heading rejects the whole record. "Name" and " name " both become "name", so the
    // second insert fails and they count as a repeat.
    for (const std::string& strHeading : headings)
        if (KindOf(strHeading) != KIND::TEXT || !seen.insert(Lower(Trimmed(strHeading))).second)
            return false;
    bool bColumnUnlike = false;
    for (std::size_t nColumn = 0; nColumn < headings.size(); ++nColumn) {
        std::size_t nFilled = 0, nData = 0;
        for (std::size_t i = nFirst + 1; i < records.size(); ++i) {
            // A record too short for this column has no say in it.
            if (nColumn >= records[i].size())
                continue;
            if (Lower(Trimmed(records[i][nColumn])) == Lower(Trimmed(headings[nColumn])))
                return false;  // a heading does not stand again in its column
            const KIND kind = KindOf(records[i][nColumn]);
            nFilled += kind != KIND::EMPTY ? 1 : 0;
            nData += kind == KIND::NUMBER || kind == KIND::ADDRESS ? 1 : 0;
        }
        // Needs more than half of the filled fields: 4 numbers out of 6 are enough, 3 are not. The
        // loop goes on after a hit because a later column may still repeat its heading and reject
        // the record.
        bColumnUnlike = bColumnUnlike || (nFilled > 0 && nData * 2 > nFilled);
    }
    const std::size_t nMatched = CHeadingNames::MatchAll(headings).size();
    return bColumnUnlike || nMatched >= std::min<std::size_t>(2, headings.size());
}

}  // namespace

CHeadingDetector::RESULT CHeadingDetector::FromRecords(const std::vector<std::vector<std::string>>& records)
{
    RESULT result;
    const std::size_t nWidth = TableWidth(records);
    if (nWidth == 0) {  // one field a record: no preamble can be told from the table
        result.bHeadings = !records.empty() && LooksLikeHeadings(records, 0);
        return result;
    }
    std::size_t nFirst = 0;
    // The width was taken from these same records, so the search finds one. Field counts 1, 1, 4,
    // 4, 4 give width 4 and nFirst 2.
    while (nFirst < records.size() && records[nFirst].size() != nWidth)
        ++nFirst;
    // Past the limit the skip is dropped, not shortened: with 21 records before the table, nothing
    // is skipped and record 0 is judged for headings.
    if (nFirst > static_cast<std::size_t>(MAX_SKIP))
        nFirst = 0;
    result.nSkip = static_cast<int64_t>(nFirst);
    result.bHeadings = nFirst < records.size() && LooksLikeHeadings(records, nFirst);
    return result;
}

CHeadingDetector::RESULT CHeadingDetector::FromStream(FILE* pFile, const char* pszFieldDelim,
                                                      const char* pszRecordDelim)
{
    RESULT result;
    const auto records = LeadRecords(pFile, pszFieldDelim, pszRecordDelim, SAMPLE_RECORDS, result.nReadErrno);
    if (result.nReadErrno != 0)
        return result;
    result = FromRecords(records);
    return result;
}

std::vector<std::vector<std::string>> CHeadingDetector::LeadRecords(FILE* pFile, const char* pszFieldDelim,
                                                                    const char* pszRecordDelim, std::size_t nMax,
                                                                    int& nErrno)
{
    nErrno = 0;
    std::string sample(SAMPLE_BYTES, '\0');
    const ssize_t nRead = CImportStart::ReadAt(pFile, sample.data(), sample.size(), 0);
    if (nRead < 0) {
        nErrno = errno != 0 ? errno : EIO;
        return {};
    }
    // A full buffer may mean that the file goes on, so only a shorter read counts as having seen
    // its end.
    const bool bWhole = static_cast<std::size_t>(nRead) < sample.size();
    sample.resize(static_cast<std::size_t>(nRead));
    const std::string_view field(pszFieldDelim), record(pszRecordDelim);
    std::vector<std::vector<std::string>> records(1);
    std::string strText;
    bool bQuoted = false;
    const auto endField = [&] {
        // A field wholly in quotes loses them; "" inside stands for one quote.
        std::string strField = Trimmed(strText);
        if (strField.size() >= 2 && strField.front() == '"' && strField.back() == '"') {
            std::string strInner;
            // The loop stays between the outer quotes and steps over the second quote of a pair:
            // "a""b" in quotes becomes a"b.
            for (std::size_t i = 1; i + 1 < strField.size(); ++i) {
                strInner += strField[i];
                if (strField[i] == '"' && strField[i + 1] == '"')
                    ++i;
            }
            strField = strInner;
        }
        records.back().push_back(strField);
        strText.clear();
    };
    // Closing record nMax opens one more, empty entry, which ends this loop and is cut off by the
    // resize below.
    for (std::size_t i = 0; i < sample.size() && records.size() <= nMax;) {
        const std::string_view rest = std::string_view(sample).substr(i);
        // The quote itself stays in strText, for endField to strip. A doubled quote switches twice
        // and so leaves the state as it was.
        if (sample[i] == '"')
            bQuoted = !bQuoted;
        // The record delimiter is tried first, so one that begins with the field delimiter still
        // ends the record.
        if (!bQuoted && !record.empty() && rest.substr(0, record.size()) == record) {
            endField();
            records.emplace_back();
            i += record.size();
        } else if (!bQuoted && !field.empty() && rest.substr(0, field.size()) == field) {
            endField();
            i += field.size();
        } else {
            strText += sample[i++];
        }
    }
    if (records.size() <= nMax) {  // the sample ended: its last record is whole only at the file's end
        if (bWhole && (!strText.empty() || !records.back().empty()))
            endField();  // the file's last record, without its delimiter
        // A delimiter at the very end of the file leaves an empty entry behind, which is no
        // record.
        if (!bWhole || records.back().empty())
            records.pop_back();
    }
    if (records.size() > nMax)
        records.resize(nMax);
    return records;
}
