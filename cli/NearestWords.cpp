/*
 * Measures how many edits separate two words and uses that to suggest names for a mistyped one.
 * The search lowers the case of both sides, drops candidates too far off, measures the rest and
 * sorts them by distance, returning them in the list's own spelling. The hint text made from the
 * result is appended to an error message. No state is kept between calls.
 */
#include "NearestWords.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Commands.h"

namespace {

std::string Lower(std::string strText)
{
    // tolower is undefined for negative values, which a plain char may hold.
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

}  // namespace

std::size_t CNearestWords::Distance(const std::string& a, const std::string& b)
{
    // d[i][j] is the number of edits from the first i letters of a to the first j of b; the extra
    // row and column stand for the empty word.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            // Cheapest of deleting, inserting and replacing or keeping. The swap below reaches
            // back two letters: for "hlep" and "help", d[3][3] is d[1][1] + 1 = 1.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nCost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::vector<std::string> CNearestWords::Near(const std::string& strTyped, const std::vector<std::string>& candidates,
                                             std::size_t nMax)
{
    const std::string strLower = Lower(strTyped);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& strWord : candidates) {
        const std::string strEntry = Lower(strWord);
        // A word cut short ("--hel", "conv") is as near as one mistyped letter.
        const bool bStart = strLower.size() >= 2 && strEntry.rfind(strLower, 0) == 0;
        // Longer names allow more edits: 7 letters allow 2, 12 allow 4.
        const std::size_t nMost = std::max<std::size_t>(2, strEntry.size() / 3);
        // Lengths further apart than that are as many edits at least: not worth measuring.
        const std::size_t nLengths = strLower.size() > strEntry.size() ? strLower.size() - strEntry.size()
                                                                        : strEntry.size() - strLower.size();
        if (!bStart && nLengths > nMost)
            continue;
        // "conv" is 3 letters short of "convert", over its limit of 2, so a word cut short skips
        // the length test and the measuring.
        const std::size_t nDistance = bStart ? 1 : Distance(strLower, strEntry);
        if (nDistance <= nMost)
            near.emplace_back(nDistance, strWord);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> words;
    for (std::size_t i = 0; i < near.size() && i < nMax; ++i)
        words.push_back(near[i].second);
    return words;
}

std::string CNearestWords::Hint(const std::vector<std::string>& words)
{
    std::string strHint;
    for (std::size_t i = 0; i < words.size(); ++i)
        strHint += (i ? ", " : "; nearest: ") + Quoted(words[i]);
    return strHint;
}
