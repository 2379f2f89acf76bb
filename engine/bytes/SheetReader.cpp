/*
 * Converts between 0-based row and column numbers and cell names such as "B3", whose letters are a
 * base-26 number with digits 1 to 26 and no zero.
 */
#include "SheetReader.h"

#include <cstdlib>

std::string CSheetReader::CellName(int64_t nRow, int64_t nColumn)
{
    std::string strLetters;
    // Column 27: n = 28 gives 'B', then n = 1 puts 'A' before it: "AB".
    for (int64_t n = nColumn + 1; n > 0; n = (n - 1) / 26)
        strLetters.insert(strLetters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return strLetters + std::to_string(nRow + 1);
}

int64_t CSheetReader::ColumnOf(const char* pszName)
{
    int64_t nColumn = 0;
    const char* p = pszName;
    // The bound on nColumn ends a long run of letters before the product can overflow.
    for (; *p >= 'A' && *p <= 'Z' && nColumn <= MAX_COLUMNS; ++p)
        nColumn = nColumn * 26 + (*p - 'A' + 1);
    return p == pszName ? -1 : nColumn - 1;
}

int64_t CSheetReader::RowOf(const char* pszName)
{
    while (*pszName >= 'A' && *pszName <= 'Z')
        ++pszName;
    char* pEnd = nullptr;
    const long long nRow = std::strtoll(pszName, &pEnd, 10);
    return pEnd == pszName || nRow < 1 ? -1 : nRow - 1;
}
