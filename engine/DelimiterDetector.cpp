/*
 * Guesses the record and field delimiters by counting, outside quotes, line ends and each
 * candidate byte per line. FromBytes does the counting and picks the best score; FromStream reads
 * the sample for it, and turns to FromLongFirstLine when a longer file shows no line end in the
 * sample. Each way out of FromStream after a read goes through Rewind, and failures go through
 * Failed, which gives the fallback choices with an errno.
 */
#include "DelimiterDetector.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "DelimiterChoices.h"

namespace {

struct CANDIDATE {
    const char* pszChoice;
    char cDelim;
};

// The field list's choices of one byte, in the table's order: a tie goes to the first.
constexpr bool IsCandidate(const CDelimiterChoices::CHOICE& choice)
{
    // Two-byte choices such as "\r\n" are left out because the scan compares single bytes. The
    // null test must come before the string_view, which cannot be built from null.
    return choice.nFieldItem != 0 && choice.pszField && std::string_view(choice.pszField).size() == 1;
}

// Counted apart because the array below needs its size as a constant.
constexpr std::size_t CANDIDATE_COUNT =
    std::count_if(CDelimiterChoices::CHOICES.begin(), CDelimiterChoices::CHOICES.end(), IsCandidate);

constexpr std::array<CANDIDATE, CANDIDATE_COUNT> CANDIDATES = [] {
    std::array<CANDIDATE, CANDIDATE_COUNT> candidates{};
    std::size_t n = 0;
    for (const CDelimiterChoices::CHOICE& choice : CDelimiterChoices::CHOICES)
        if (IsCandidate(choice))
            candidates[n++] = {choice.pszText, choice.pszField[0]};
    return candidates;
}();

// The record list's choice that selects the line end.
const char* RecordChoice(std::string_view lineEnd)
{
    for (const CDelimiterChoices::CHOICE& choice : CDelimiterChoices::CHOICES)
        if (choice.nRecordItem != 0 && choice.pszRecord && lineEnd == choice.pszRecord)
            return choice.pszText;
    return "";
}

// One line's count of each candidate outside quotes.
using LINE_COUNTS = std::array<int, CANDIDATES.size()>;

// How well a candidate splits the lines: how many lines agree on its most frequent count, then
// that count. A candidate that never appears scores nothing.
struct SCORE {
    int nAgreeing = 0;
    int nCount = 0;
    bool operator>(const SCORE& other) const
    {
        // Agreement outweighs the count: 2 delimiters in each of 3 lines beat 5 in a single line.
        return nAgreeing != other.nAgreeing ? nAgreeing > other.nAgreeing : nCount > other.nCount;
    }
};

SCORE Score(const std::vector<LINE_COUNTS>& lines, std::size_t nCandidate)
{
    std::map<int, int> frequency;
    // Lines without the candidate are not counted as agreeing on 0. Counts of 2, 2, 3 and 0 give 2
    // lines agreeing on 2.
    for (const LINE_COUNTS& counts : lines)
        if (counts[nCandidate] > 0)
            ++frequency[counts[nCandidate]];
    SCORE best;
    for (const auto& [nCount, nLines] : frequency)
        if (SCORE{nLines, nCount} > best)
            best = {nLines, nCount};
    return best;
}

}  // namespace

CDelimiterDetector::RESULT CDelimiterDetector::FromBytes(const char* pData, std::size_t nSize, bool bWhole)
{
    if (nSize > SAMPLE_BYTES) {
        nSize = SAMPLE_BYTES;
        // The cut sample may end inside a line, which must then not count as a complete one.
        bWhole = false;
    }
    int nCrLf = 0, nLf = 0;
    std::vector<LINE_COUNTS> lines;
    LINE_COUNTS current{};
    bool bQuoted = false;
    for (std::size_t i = 0; i < nSize; ++i) {
        const char c = pData[i];
        if (c == '"') {
            // A doubled quote inside a quoted field toggles twice and so leaves the state as it
            // was.
            bQuoted = !bQuoted;
        } else if (bQuoted) {
            continue;
        } else if (c == '\n') {
            // The conditional selects which of the two counters is incremented. Line ends are
            // still counted once SAMPLE_LINES lines are stored.
            ++(i > 0 && pData[i - 1] == '\r' ? nCrLf : nLf);
            if (static_cast<int>(lines.size()) < SAMPLE_LINES)
                lines.push_back(current);
            current = {};
        } else {
            for (std::size_t k = 0; k < CANDIDATES.size(); ++k)
                current[k] += c == CANDIDATES[k].cDelim;
        }
    }
    // Takes a last line without a line end, but only when it holds a candidate; an empty rest
    // would add nothing to a score.
    if (bWhole && static_cast<int>(lines.size()) < SAMPLE_LINES &&
        std::any_of(current.begin(), current.end(), [](int n) { return n > 0; }))
        lines.push_back(current);

    RESULT result;
    result.bRecordFound = nCrLf + nLf > 0;
    result.strRecordChoice = RecordChoice(nLf > nCrLf ? "\n" : "\r\n");
    result.strFieldChoice = CANDIDATES[0].pszChoice;
    SCORE best;
    for (std::size_t k = 0; k < CANDIDATES.size(); ++k) {
        const SCORE score = Score(lines, k);
        // Strictly greater, so a tie keeps the earlier candidate, and scores of zero leave the
        // fallback with bFieldFound false.
        if (score > best) {
            best = score;
            result.strFieldChoice = CANDIDATES[k].pszChoice;
            result.bFieldFound = true;
        }
    }
    return result;
}

CDelimiterDetector::RESULT CDelimiterDetector::FromStream(FILE* pFile)
{
    // The extra byte tells a file longer than the sample from one that ends exactly with it.
    std::vector<char> buffer(SAMPLE_BYTES + 1);
    errno = 0;
    // A null stream is treated like a failed ftell; errno is then still 0 and Failed reports EIO.
    const long nStart = pFile ? std::ftell(pFile) : -1;
    if (nStart < 0)
        return Failed(errno);
    const std::size_t nRead = std::fread(buffer.data(), 1, buffer.size(), pFile);
    if (const int nErrno = Rewind(pFile, nStart); nErrno != 0)
        return Failed(nErrno);
    RESULT result = FromBytes(buffer.data(), nRead, nRead <= SAMPLE_BYTES);
    if (!result.bRecordFound && nRead > SAMPLE_BYTES)
        result = FromLongFirstLine(pFile, buffer, nStart);
    return result;
}

int CDelimiterDetector::Rewind(FILE* pFile, long nStart)
{
    // Must come first: clearerr wipes the error flag and the next line wipes errno. A read error
    // takes precedence over a failed seek.
    const int nReadErrno = std::ferror(pFile) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::clearerr(pFile);
    errno = 0;
    if (std::fseek(pFile, nStart, SEEK_SET) != 0 && nReadErrno == 0)
        return errno != 0 ? errno : EIO;
    return nReadErrno;
}

CDelimiterDetector::RESULT CDelimiterDetector::Failed(int nErrno)
{
    // No bytes at all give the fallback choices.
    RESULT result = FromBytes(nullptr, 0, true);
    result.nReadErrno = nErrno != 0 ? nErrno : EIO;
    return result;
}

CDelimiterDetector::RESULT CDelimiterDetector::FromLongFirstLine(FILE* pFile, std::vector<char>& buffer, long nStart)
{
    // The sample holds part of the first line: that part stands for the lines in the field
    // guess, and the line end is the first one after it outside quotes, read on to find it.
    RESULT result = FromBytes(buffer.data(), SAMPLE_BYTES, true);
    // An odd number of quotes means that the sample ends inside a quoted field, where a line end
    // does not count.
    bool bQuoted = std::count(buffer.begin(), buffer.begin() + SAMPLE_BYTES, '"') % 2 != 0;
    // Carried from byte to byte and across reads, so a '\r' that ends one buffer and a '\n' that
    // starts the next still give CR/LF.
    char cBefore = buffer[SAMPLE_BYTES - 1];
    std::size_t nHeld = 1, nAt = SAMPLE_BYTES;  // buffer[SAMPLE_BYTES] was read past the sample
    errno = 0;
    if (std::fseek(pFile, nStart + static_cast<long>(buffer.size()), SEEK_SET) != 0)
        nHeld = 0;
    for (bool bFound = false; nHeld > 0 && !bFound;) {
        // The first round looks only at the one byte held past the sample, later rounds at whole
        // buffers from index 0.
        for (const char* p = buffer.data() + nAt; p < buffer.data() + nAt + nHeld; cBefore = *p++) {
            if (*p == '"') {
                bQuoted = !bQuoted;
            } else if (*p == '\n' && !bQuoted) {
                bFound = true;
                result.bRecordFound = true;
                result.strRecordChoice = RecordChoice(cBefore == '\r' ? "\r\n" : "\n");
                break;
            }
        }
        nAt = 0;
        // Overwrites the sample, which the field guess above no longer needs. A read of 0 bytes
        // ends the loop, and Rewind then tells an error from the end of the file.
        nHeld = bFound ? 0 : std::fread(buffer.data(), 1, buffer.size(), pFile);
    }
    if (const int nErrno = Rewind(pFile, nStart); nErrno != 0)
        return Failed(nErrno);
    return result;
}
