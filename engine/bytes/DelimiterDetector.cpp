#include "DelimiterDetector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <map>
#include <vector>

#include "BlockScanner.h"
#include "ByteScan.h"
#include "DelimiterChoices.h"

namespace {

// The bytes at p before the first double quote, CR or LF (n when none), 64 at a time: a long
// first line is read on at the speed of the record count.
std::size_t QuietRun(const unsigned char* p, std::size_t n)
{
    const std::size_t nStop = ByteScan::Dispatch([&](auto scan) {
        std::size_t i = 0;
        for (; i + ByteScan::BLOCK <= n; i += ByteScan::BLOCK) {
            const CBlockScanner::MASKS block = CBlockScanner::Read<decltype(scan)>(p + i, '\r', '\n');
            if (const uint64_t hits = block.quotes | block.first | block.second)
                return i + static_cast<std::size_t>(std::countr_zero(hits));
        }
        return i;
    });
    std::size_t i = nStop;
    while (i < n && p[i] != '"' && p[i] != '\r' && p[i] != '\n')
        ++i;
    return i;
}

// The field delimiters tried, in the order a tie prefers.
constexpr std::array<char, 8> CANDIDATES = {',', ';', '\t', '|', ':', '#', '^', ' '};
// Bytes that mark a cell as split wrongly when they stand in it unquoted.
constexpr std::string_view STRONG_DELIMITERS = ",;\t|^:";

// The records judged at most: enough to tell a consistent split, few enough to stay quick.
constexpr std::size_t MAX_RECORDS = 500;

// The line ends, in the order a tie prefers.
constexpr std::array<std::string_view, 3> LINE_ENDS = {"\r\n", "\n", "\r"};
enum LINE_END { CRLF, LF, CR, NO_LINE_END };

using LINE_END_COUNTS = std::array<int, LINE_ENDS.size()>;

// The kind of line end at sample[i] (a CR LF is told at its LF), or NO_LINE_END. A CR that ends
// a sample which is not the whole file is not told: its next byte decides.
LINE_END LineEndAt(std::string_view sample, std::size_t i, bool bWhole)
{
    if (sample[i] == '\n')
        return i > 0 && sample[i - 1] == '\r' ? CRLF : LF;
    if (sample[i] != '\r')
        return NO_LINE_END;
    if (i + 1 < sample.size())
        return sample[i + 1] == '\n' ? NO_LINE_END : CR;
    return bWhole ? CR : NO_LINE_END;
}

// The most frequent line end, the tie going to the earlier; NO_LINE_END when there is none.
LINE_END MostFrequent(const LINE_END_COUNTS& counts)
{
    const auto it = std::max_element(counts.begin(), counts.end());
    return *it > 0 ? static_cast<LINE_END>(it - counts.begin()) : NO_LINE_END;
}

// The sample's line end: the most frequent outside quotes; with none there (a quote left open
// before the first one), the most frequent of all. bMixed tells that more than one kind stands
// outside quotes.
LINE_END GuessLineEnd(std::string_view sample, bool bWhole, bool& bMixed)
{
    LINE_END_COUNTS outside{}, all{};
    bool bQuoted = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (sample[i] == '"') {
            bQuoted = !bQuoted;
            continue;
        }
        const LINE_END kind = LineEndAt(sample, i, bWhole);
        if (kind == NO_LINE_END)
            continue;
        ++all[kind];
        outside[kind] += !bQuoted;
    }
    bMixed = std::count_if(outside.begin(), outside.end(), [](int n) { return n > 0; }) > 1;
    const LINE_END kind = MostFrequent(outside);
    return kind != NO_LINE_END ? kind : MostFrequent(all);
}

// The sample's records as the scan splits them: at the record delimiter outside quotes. The
// last is left out when the sample is cut from a longer file, unless it is the only one.
// Records of nothing but spaces and tabs are left out, and those after the first MAX_RECORDS.
// Without bQuotes, quotes are ignored.
std::vector<std::string_view> SplitRecords(std::string_view sample, std::string_view delim, bool bWhole, bool bQuotes)
{
    std::vector<std::string_view> records;
    const auto keep = [&records](std::string_view record) {
        if (record.find_first_not_of(" \t") != std::string_view::npos)
            records.push_back(record);
    };
    bool bQuoted = false;
    std::size_t nStart = 0;
    for (std::size_t i = 0; !delim.empty() && i < sample.size(); ++i) {
        if (records.size() == MAX_RECORDS)
            return records;
        if (sample[i] == '"')
            bQuoted = bQuotes && !bQuoted;
        else if (!bQuoted && sample.compare(i, delim.size(), delim) == 0) {
            keep(sample.substr(nStart, i - nStart));
            nStart = i + delim.size();
            i = nStart - 1;
        }
    }
    if (bWhole || records.empty())
        keep(sample.substr(nStart));
    return records;
}

// The records without comment lines (first byte '#'), unless every record is one.
std::vector<std::string_view> WithoutComments(const std::vector<std::string_view>& records)
{
    std::vector<std::string_view> kept;
    for (const std::string_view record : records)
        if (record.front() != '#')
            kept.push_back(record);
    return kept.empty() ? records : kept;
}

std::string_view Trimmed(std::string_view cell)
{
    const std::size_t nFirst = cell.find_first_not_of(' ');
    if (nFirst == std::string_view::npos)
        return {};
    return cell.substr(nFirst, cell.find_last_not_of(' ') - nFirst + 1);
}

// Digits with the signs, separators and marks of numbers, dates and times around them. A comma
// stands only in plain numbers ("1,250.00", "12,5"), never beside a date's or time's marks.
bool LooksLikeNumber(std::string_view cell)
{
    bool bDigit = false;
    for (const char c : cell) {
        if (c >= '0' && c <= '9')
            bDigit = true;
        else if (std::string_view("+-.,:/%$eE ").find(c) == std::string_view::npos)
            return false;
    }
    return bDigit && (cell.find(',') == std::string_view::npos || cell.find_first_of("-:/ ") == std::string_view::npos);
}

// Whether a strong delimiter stands in a text as no text uses it: any but a comma or colon
// with a space after it and the colon of a web address ("https://").
bool HoldsDelimiter(std::string_view cell)
{
    for (std::size_t i = cell.find_first_of(STRONG_DELIMITERS); i != std::string_view::npos;
         i = cell.find_first_of(STRONG_DELIMITERS, i + 1)) {
        const bool bSpaceAfter = i + 1 < cell.size() && cell[i + 1] == ' ';
        const bool bTextOwn = (cell[i] == ',' && bSpaceAfter) ||
                              (cell[i] == ':' && (bSpaceAfter || cell.compare(i + 1, 2, "//") == 0));
        if (!bTextOwn)
            return true;
    }
    return false;
}

// Whether a cell looks like data split at the right delimiter: empty, a number, a text wholly
// in quotes, or a text with no quote and no other common delimiter in it.
bool LooksLikeData(std::string_view cell)
{
    cell = Trimmed(cell);
    if (cell.empty() || LooksLikeNumber(cell))
        return true;
    if (cell.front() == '"')
        return cell.size() > 1 && cell.back() == '"';
    return cell.find('"') == std::string_view::npos && !HoldsDelimiter(cell);
}

// Whether the colon at record[i] belongs to a time ("9:30", "12:05:59") or a web address
// ("https://"), as a colon delimiter's do not.
bool IsTextColon(std::string_view record, std::size_t i)
{
    const auto digit = [&](std::size_t k) { return k < record.size() && record[k] >= '0' && record[k] <= '9'; };
    if (record.compare(i + 1, 2, "//") == 0)
        return true;
    return i > 0 && digit(i - 1) && digit(i + 1) && digit(i + 2) && !digit(i + 3);
}

// A record's cells split at cDelim outside quotes (anywhere without bQuotes). Space splits at
// runs of spaces and ignores those at the record's ends, as an aligned file needs.
std::vector<std::string_view> SplitCells(std::string_view record, char cDelim, bool bQuotes)
{
    if (cDelim == ' ')
        record = Trimmed(record);
    std::vector<std::string_view> cells;
    bool bQuoted = false;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i] == '"') {
            bQuoted = bQuotes && !bQuoted;
        } else if (!bQuoted && record[i] == cDelim && (cDelim != ':' || !IsTextColon(record, i))) {
            cells.push_back(record.substr(nStart, i - nStart));
            while (cDelim == ' ' && i + 1 < record.size() && record[i + 1] == ' ')
                ++i;
            nStart = i + 1;
        }
    }
    cells.push_back(record.substr(nStart));
    return cells;
}

// How well a delimiter splits the records, from 0 (never splits) up to below 1: the product of
// how concentrated the records are on few field counts, how many fields they have, and how
// much the records' cells look like data.
struct SPLIT {
    double dScore = 0;
    int nCommonFields = 0;       // the field count most records have
    double dCommonShare = 0;     // the share of the records that have it
    bool bDigitColumn = false;   // some field holds a digit in at least half the records
    bool bOnlyAtEnds = false;    // every record has two fields, the second empty
    std::size_t nRecords = 0;
};

// The field count of each record split at cDelim.
std::vector<std::size_t> FieldCounts(const std::vector<std::string_view>& records, char cDelim, bool bQuotes);

// Where the table begins among the records split at cDelim: past a few lines of another shape
// before it (a title, "Key: value" lines, a note), at the first record with the field count
// most records have. 0 when that count is 1 or the lines before are more than a few.
std::size_t TableStart(const std::vector<std::string_view>& records, char cDelim, bool bQuotes)
{
    constexpr std::size_t MAX_PREAMBLE = 20;
    const std::vector<std::size_t> counts = FieldCounts(records, cDelim, bQuotes);
    std::map<std::size_t, std::size_t> frequency;
    for (const std::size_t nCount : counts)
        ++frequency[nCount];
    std::size_t nMode = 0, nMost = 0;
    for (const auto& [nCount, nWith] : frequency)
        if (nWith >= nMost) {
            nMode = nCount;
            nMost = nWith;
        }
    if (nMode <= 1)
        return 0;
    const std::size_t nFirst = static_cast<std::size_t>(std::find(counts.begin(), counts.end(), nMode) - counts.begin());
    return nFirst <= MAX_PREAMBLE && nFirst < records.size() / 2 + 1 ? nFirst : 0;
}

std::vector<std::size_t> FieldCounts(const std::vector<std::string_view>& records, char cDelim, bool bQuotes)
{
    std::vector<std::size_t> counts;
    counts.reserve(records.size());
    for (const std::string_view record : records)
        counts.push_back(SplitCells(record, cDelim, bQuotes).size());
    return counts;
}

SPLIT JudgeSplit(const std::vector<std::string_view>& allRecords, char cDelim, bool bQuotes)
{
    SPLIT split;
    // Lines before the table do not vote.
    const std::vector<std::string_view> records(allRecords.begin() + static_cast<std::ptrdiff_t>(TableStart(allRecords, cDelim, bQuotes)),
                                                allRecords.end());
    split.nRecords = records.size();
    if (records.empty())
        return split;
    split.bOnlyAtEnds = std::all_of(records.begin(), records.end(), [&](std::string_view record) {
        const std::vector<std::string_view> cells = SplitCells(record, cDelim, bQuotes);
        return cells.size() == 2 && cells[1].empty();
    });
    std::map<std::size_t, int> patterns;  // field count -> records with it
    std::vector<int> digits;              // per field number: records where it holds a digit
    double dData = 0;
    for (const std::string_view record : records) {
        const std::vector<std::string_view> cells = SplitCells(record, cDelim, bQuotes);
        ++patterns[cells.size()];
        digits.resize(std::max(digits.size(), cells.size()));
        int nData = 0;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            nData += LooksLikeData(cells[k]);
            digits[k] += cells[k].find_first_of("0123456789") != std::string_view::npos;
        }
        const double dShare = static_cast<double>(nData) / static_cast<double>(cells.size());
        dData += dShare * dShare;  // a record with a cell split wrongly is likely split wrongly
    }
    const auto nRecords = static_cast<double>(records.size());
    double dConcentration = 0, dFields = 0;
    for (const auto& [nFields, nWith] : patterns) {
        const double dShare = nWith / nRecords;
        dConcentration += dShare * dShare;
        dFields += dShare * (static_cast<double>(nFields) - 1) / static_cast<double>(nFields);
        if (dShare > split.dCommonShare) {
            split.dCommonShare = dShare;
            split.nCommonFields = static_cast<int>(nFields);
        }
    }
    split.dScore = dConcentration * dFields * std::max(dData / nRecords, 0.01);
    split.bDigitColumn = std::any_of(digits.begin(), digits.end(), [&](int n) { return 2.0 * n >= nRecords; });
    return split;
}

// Space splits prose and single columns of names too: it needs two records or more, three in
// four of them agreeing, and three fields, or two with a column of figures. Colon, hash and
// caret stand in texts, times and notes: they need nine records in ten agreeing on two fields
// or more. A delimiter that only ends each record is no field delimiter.
bool Plausible(const SPLIT& split, char cDelim)
{
    if (split.bOnlyAtEnds)
        return false;
    if (cDelim == ':' || cDelim == '#' || cDelim == '^')
        return split.nCommonFields >= 2 && split.dCommonShare >= 0.75;
    return cDelim != ' ' ||
           (split.nRecords >= 2 && split.dCommonShare >= 0.75 &&
            (split.nCommonFields >= 3 || (split.nCommonFields == 2 && split.bDigitColumn)));
}

// Whether cDelim stands outside quotes (anywhere without bQuotes) in the records, each time
// with a space after it.
bool AlwaysFollowedBySpace(const std::vector<std::string_view>& records, char cDelim, bool bQuotes)
{
    bool bSeen = false;
    for (const std::string_view record : records) {
        bool bQuoted = false;
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (record[i] == '"') {
                bQuoted = bQuotes && !bQuoted;
            } else if (!bQuoted && record[i] == cDelim) {
                if (i + 1 == record.size() || record[i + 1] != ' ')
                    return false;
                bSeen = true;
            }
        }
    }
    return bSeen;
}

// Whether a quote stands inside a tab-separated field rather than around it ('12" long').
bool QuotesInsideFields(const std::vector<std::string_view>& records)
{
    for (const std::string_view record : records)
        for (const std::string_view cell : SplitCells(record, '\t', true)) {
            const std::size_t nQuote = cell.find('"');
            if (nQuote != std::string_view::npos && (nQuote != 0 || cell.size() < 2 || cell.back() != '"'))
                return true;
        }
    return false;
}

// The list's text that selects these bytes; "" when none does.
std::string ChoiceFor(std::string_view bytes, bool bField)
{
    for (const CDelimiterChoices::CHOICE& choice : CDelimiterChoices::CHOICES) {
        const char* pszBytes = bField ? choice.pszField : choice.pszRecord;
        if ((bField ? choice.nFieldItem : choice.nRecordItem) != 0 && pszBytes && bytes == pszBytes)
            return choice.pszText;
    }
    return "";
}

}  // namespace

void CDelimiterDetector::SetRecord(RESULT& result, std::string_view lineEnd)
{
    result.strRecord = lineEnd;
    result.strRecordChoice = ChoiceFor(lineEnd, false);
}

void CDelimiterDetector::GuessField(std::string_view sample, bool bWhole, RESULT& result)
{
    const std::string_view recordDelim = result.bRecordFound ? std::string_view(result.strRecord) : "";
    const std::vector<std::string_view> records = WithoutComments(SplitRecords(sample, recordDelim, bWhole, true));
    // A quote left open (a stray one turns every later quote about) may hide the file's
    // shape: then each candidate is judged with quotes ignored as well, and the better counts.
    const bool bQuoteOpen = std::count(sample.begin(), sample.end(), '"') % 2 != 0;
    // A spreadsheet's "sep=X" first line names the field delimiter.
    if (!records.empty() && records.front().size() == 5 && records.front().starts_with("sep=") &&
        std::find(CANDIDATES.begin(), CANDIDATES.end(), records.front()[4]) != CANDIDATES.end()) {
        result.bFieldFound = true;
        result.strField.assign(1, records.front()[4]);
        result.strFieldChoice = ChoiceFor(result.strField, true);
        result.strFieldOther.clear();
        if (result.strFieldChoice.empty()) {
            result.strFieldChoice = CDelimiterChoices::OTHER;
            result.strFieldOther = result.strField;
        }
        return;
    }
    std::vector<std::string_view> blind;
    if (bQuoteOpen)
        blind = WithoutComments(SplitRecords(sample, recordDelim, bWhole, false));
    char cBest = 0;
    double dBest = 0;
    bool bBestBlind = false;
    for (const char cDelim : CANDIDATES) {
        SPLIT split = JudgeSplit(records, cDelim, true);
        bool bBlind = false;
        if (bQuoteOpen)
            if (const SPLIT other = JudgeSplit(blind, cDelim, false); other.dScore > split.dScore) {
                split = other;
                bBlind = true;
            }
        if (split.dScore > dBest && Plausible(split, cDelim)) {
            dBest = split.dScore;
            cBest = cDelim;
            bBestBlind = bBlind;
        }
    }
    result.bFieldFound = cBest != 0;
    result.strField = result.bFieldFound ? std::string(1, cBest) : ",";
    if ((cBest == ',' || cBest == ';') &&
        AlwaysFollowedBySpace(bBestBlind ? blind : records, cBest, !bBestBlind))
        result.strField += ' ';
    if (cBest == '\t')
        result.bLooseQuotes = bQuoteOpen || QuotesInsideFields(records);
    result.strFieldChoice = ChoiceFor(result.strField, true);
    result.strFieldOther.clear();
    if (result.strFieldChoice.empty()) {
        result.strFieldChoice = CDelimiterChoices::OTHER;
        result.strFieldOther = result.strField;
    }
}

CDelimiterDetector::RESULT CDelimiterDetector::FromBytes(const char* pData, std::size_t nSize, bool bWhole)
{
    if (nSize > SAMPLE_BYTES) {
        nSize = SAMPLE_BYTES;
        bWhole = false;
    }
    const std::string_view sample(pData, nSize);
    RESULT result;
    const LINE_END kind = nSize > 0 ? GuessLineEnd(sample, bWhole, result.bMixedLineEnds) : NO_LINE_END;
    result.bRecordFound = kind != NO_LINE_END;
    SetRecord(result, LINE_ENDS[result.bRecordFound ? kind : CRLF]);
    GuessField(sample, bWhole, result);
    return result;
}

CDelimiterDetector::RESULT CDelimiterDetector::FromStream(FILE* pFile)
{
    std::string buffer(SAMPLE_BYTES + 1, '\0');
    errno = 0;
    const long nStart = pFile ? std::ftell(pFile) : -1;
    if (nStart < 0)
        return Failed(errno);
    const std::size_t nRead = std::fread(buffer.data(), 1, buffer.size(), pFile);
    if (const int nErrno = Rewind(pFile, nStart); nErrno != 0)
        return Failed(nErrno);
    RESULT result = FromBytes(buffer.data(), nRead, nRead <= SAMPLE_BYTES);
    if (!result.bRecordFound && nRead > SAMPLE_BYTES)
        result = FromLongFirstLine(pFile, std::string_view(buffer).substr(0, SAMPLE_BYTES), nStart);
    return result;
}

int CDelimiterDetector::Rewind(FILE* pFile, long nStart)
{
    const int nReadErrno = std::ferror(pFile) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::clearerr(pFile);
    errno = 0;
    if (std::fseek(pFile, nStart, SEEK_SET) != 0 && nReadErrno == 0)
        return errno != 0 ? errno : EIO;
    return nReadErrno;
}

CDelimiterDetector::RESULT CDelimiterDetector::Failed(int nErrno)
{
    RESULT result = FromBytes(nullptr, 0, true);
    result.nReadErrno = nErrno != 0 ? nErrno : EIO;
    return result;
}

CDelimiterDetector::RESULT CDelimiterDetector::FromLongFirstLine(FILE* pFile, std::string_view sample, long nStart)
{
    // The sample holds part of the first line: that part stands for the records in the field
    // guess. The line end is the first one outside quotes; when a quote stays open to the end
    // of what is read, the first one inside quotes.
    RESULT result = FromBytes(sample.data(), sample.size(), true);
    LINE_END found = NO_LINE_END, firstQuoted = NO_LINE_END;
    bool bQuoted = false, bPendingCr = false, bCrQuoted = false;
    const auto seen = [&](LINE_END kind, bool bInQuotes) {
        if (!bInQuotes)
            found = kind;
        else if (firstQuoted == NO_LINE_END)
            firstQuoted = kind;
    };
    std::vector<char> buffer(SAMPLE_BYTES);
    while (found == NO_LINE_END) {
        const std::size_t nHeld = std::fread(buffer.data(), 1, buffer.size(), pFile);
        if (nHeld == 0)
            break;
        const auto* pHeld = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t i = 0; i < nHeld && found == NO_LINE_END; ++i) {
            if (!bPendingCr && (i += QuietRun(pHeld + i, nHeld - i)) == nHeld)
                break;
            const char c = buffer[i];
            if (bPendingCr) {
                bPendingCr = false;
                seen(c == '\n' ? CRLF : CR, bCrQuoted);
                if (c == '\n' || found != NO_LINE_END)
                    continue;
            }
            if (c == '"')
                bQuoted = !bQuoted;
            else if (c == '\r') {
                bPendingCr = true;
                bCrQuoted = bQuoted;
            } else if (c == '\n')
                seen(LF, bQuoted);
        }
    }
    if (bPendingCr && found == NO_LINE_END)
        seen(CR, bCrQuoted);
    if (found == NO_LINE_END)
        found = firstQuoted;
    if (const int nErrno = Rewind(pFile, nStart); nErrno != 0)
        return Failed(nErrno);
    if (found != NO_LINE_END) {
        result.bRecordFound = true;
        SetRecord(result, LINE_ENDS[found]);
    }
    return result;
}
