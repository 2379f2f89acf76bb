/*
 * Guesses delimiters from a sample of a file's start. ReadSample gives the sample and whether it
 * was cut, RecordChoice picks the more frequent line end, and FieldChoice splits the sample into
 * lines and compares candidates on them. The class keeps no state between these calls: the caller
 * passes the sample and bCut on, with the record delimiter as its bytes and not as a choice text.
 */
#include "DelimiterGuess.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The lines of the sample split at recordDelim outside quotes, at most nMax of them.
std::vector<std::string_view> SplitLines(std::string_view sample, std::string_view recordDelim,
                                         bool bCut, std::size_t nMax)
{
    // The views point into the sample, which must outlive them.
    std::vector<std::string_view> lines;
    bool bQuoted = false;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i < sample.size() && lines.size() < nMax;) {
        if (sample[i] == '"') {
            // An empty recordDelim would match everywhere without moving i, so it is ruled out
            // below and the whole sample is one line.
            bQuoted = !bQuoted;
        } else if (!bQuoted && !recordDelim.empty() && sample.compare(i, recordDelim.size(), recordDelim) == 0) {
            lines.push_back(sample.substr(nStart, i - nStart));
            i += recordDelim.size();
            nStart = i;
            continue;
        }
        ++i;
    }
    // The rest after the last delimiter is a line only if the sample was not cut, as a cut line
    // would give a wrong count.
    if (!bCut && nStart < sample.size() && lines.size() < nMax)
        lines.push_back(sample.substr(nStart));
    return lines;
}

// Starts outside quotes on each line, which holds because SplitLines cuts only there.
std::size_t CountOutsideQuotes(std::string_view line, char cDelim)
{
    std::size_t nCount = 0;
    bool bQuoted = false;
    for (const char c : line) {
        if (c == '"')
            bQuoted = !bQuoted;
        else if (c == cDelim && !bQuoted)
            ++nCount;
    }
    return nCount;
}

struct CANDIDATE {
    const char* pszChoice;
    char cDelim;
};

}  // namespace

const char* CDelimiterGuess::RecordChoice(std::string_view sample)
{
    std::size_t nCrLf = 0, nLf = 0;
    bool bQuoted = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (sample[i] == '"')
            bQuoted = !bQuoted;
        else if (sample[i] == '\n' && !bQuoted)
            ++(i > 0 && sample[i - 1] == '\r' ? nCrLf : nLf);
    }
    // A tie, and a sample without line ends, give CR/LF.
    return nLf > nCrLf ? "LF" : "CR/LF";
}

const char* CDelimiterGuess::FieldChoice(std::string_view sample, std::string_view recordDelim, bool bCut)
{
    static const CANDIDATE candidates[] = {{"Comma", ','}, {"Semi-Colon", ';'}, {"Tab", '\t'}};
    const std::vector<std::string_view> lines = SplitLines(sample, recordDelim, bCut, SAMPLE_LINES);
    const char* pszBest = "Comma";
    std::size_t nBestLines = 0, nBestFields = 0;
    for (const CANDIDATE& candidate : candidates) {
        std::map<std::size_t, std::size_t> linesByCount;  // delimiters in a line -> such lines
        for (const std::string_view line : lines)
            if (const std::size_t nCount = CountOutsideQuotes(line, candidate.cDelim))
                ++linesByCount[nCount];
        for (const auto& [nCount, nLines] : linesByCount) {
            // More agreeing lines win, then more delimiters in a line; a full tie keeps the
            // earlier candidate.
            if (nLines > nBestLines || (nLines == nBestLines && nCount > nBestFields)) {
                pszBest = candidate.pszChoice;
                nBestLines = nLines;
                nBestFields = nCount;
            }
        }
    }
    return pszBest;
}

std::string CDelimiterGuess::ReadSample(FILE* pFile, bool& bCut)
{
    // The extra byte only shows whether the file goes on past the sample, and is dropped again
    // below.
    std::string sample(SAMPLE_BYTES + 1, '\0');
    std::fseek(pFile, 0, SEEK_SET);
    const std::size_t nRead = std::fread(sample.data(), 1, sample.size(), pFile);
    std::fseek(pFile, 0, SEEK_SET);
    bCut = nRead > SAMPLE_BYTES;
    sample.resize(std::min(nRead, SAMPLE_BYTES));
    return sample;
}
