#include "CatalogueName.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "Commands.h"
#include "FieldType.h"

namespace {

constexpr std::size_t NEAREST_SHOWN = 3;

std::string Lower(std::string strText)
{
    for (char& c : strText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
std::size_t Distance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + nCost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string CCatalogueName::Find(const std::string& strName, std::string& strError)
{
    const std::string strLower = Lower(strName);
    std::vector<std::string> sameButCase;
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const FIELDTYPE* pType = g_fieldTypes; pType->pszName; ++pType) {
        if (strName == pType->pszName)
            return strName;
        const std::string strEntry = Lower(pType->pszName);
        if (strLower == strEntry)
            sameButCase.emplace_back(pType->pszName);
        const std::size_t nDistance = Distance(strLower, strEntry);
        if (nDistance <= std::max<std::size_t>(2, strEntry.size() / 3))
            near.emplace_back(nDistance, pType->pszName);
    }
    if (sameButCase.size() == 1)
        return sameButCase[0];
    strError = Quoted(strName) + " is not a catalogue name";
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < near.size() && i < NEAREST_SHOWN; ++i)
        strError += (i ? ", " : "; nearest: ") + Quoted(near[i].second);
    strError += "; 'qfconvert-cli catalogue' lists all names";
    return "";
}
