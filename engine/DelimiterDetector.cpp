#include "DelimiterDetector.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

struct CANDIDATE {
    const char* pszChoice;
    char cDelim;
};

constexpr std::array<CANDIDATE, 3> CANDIDATES = {{{"Comma", ','}, {"Semi-Colon", ';'}, {"Tab", '\t'}}};

// One line's count of each candidate outside quotes.
using LINE_COUNTS = std::array<int, CANDIDATES.size()>;

// How well a candidate splits the lines: how many lines agree on its most frequent count, then
// that count. A candidate that never appears scores nothing.
struct SCORE {
    int nAgreeing = 0;
    int nCount = 0;
    bool operator>(const SCORE& other) const
    {
        return nAgreeing != other.nAgreeing ? nAgreeing > other.nAgreeing : nCount > other.nCount;
    }
};

SCORE Score(const std::vector<LINE_COUNTS>& lines, std::size_t nCandidate)
{
    std::map<int, int> frequency;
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
        bWhole = false;
    }
    int nCrLf = 0, nLf = 0;
    std::vector<LINE_COUNTS> lines;
    LINE_COUNTS current{};
    bool bQuoted = false;
    for (std::size_t i = 0; i < nSize; ++i) {
        const char c = pData[i];
        if (c == '"') {
            bQuoted = !bQuoted;
        } else if (bQuoted) {
            continue;
        } else if (c == '\n') {
            ++(i > 0 && pData[i - 1] == '\r' ? nCrLf : nLf);
            if (static_cast<int>(lines.size()) < SAMPLE_LINES)
                lines.push_back(current);
            current = {};
        } else {
            for (std::size_t k = 0; k < CANDIDATES.size(); ++k)
                current[k] += c == CANDIDATES[k].cDelim;
        }
    }
    if (bWhole && static_cast<int>(lines.size()) < SAMPLE_LINES &&
        std::any_of(current.begin(), current.end(), [](int n) { return n > 0; }))
        lines.push_back(current);

    RESULT result;
    result.bRecordFound = nCrLf + nLf > 0;
    result.strRecordChoice = nLf > nCrLf ? "LF" : "CR/LF";
    result.strFieldChoice = CANDIDATES[0].pszChoice;
    SCORE best;
    for (std::size_t k = 0; k < CANDIDATES.size(); ++k) {
        const SCORE score = Score(lines, k);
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
    std::vector<char> buffer(SAMPLE_BYTES + 1);
    const long nStart = pFile ? std::ftell(pFile) : -1;
    if (nStart < 0)
        return FromBytes(nullptr, 0, true);
    const std::size_t nRead = std::fread(buffer.data(), 1, buffer.size(), pFile);
    const bool bFailed = std::ferror(pFile) != 0;
    std::clearerr(pFile);
    if (std::fseek(pFile, nStart, SEEK_SET) != 0 || bFailed)
        return FromBytes(nullptr, 0, true);
    return FromBytes(buffer.data(), nRead, nRead <= SAMPLE_BYTES);
}
