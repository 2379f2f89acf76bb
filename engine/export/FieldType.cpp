/*
 * Holds the field-type catalogue as a constant table and searches it from the front, entry by
 * entry. Each walk ends at the entry whose pszName is null, so that entry must stay last and no
 * other may have a null name. The id cannot mark the end, because the terminator shares id 0 with
 * "Ignore". Results point into the table itself, so they stay valid for the whole run and are not
 * to be freed.
 */
#include "FieldType.h"

// The field-type catalogue in its fixed order; names and type words exactly as the import
// document expects them, odd spellings included.
const FIELDTYPE g_fieldTypes[] = {
    {0, "Ignore", "ignore"},
    {1, "Date", "date"},
    {2, "Time", "time"},
    {3, "Text", "multi"},
    {4, "Subject", "single"},
    {5, "To:Name", "single"},
    {6, "To:Title", "single"},
    {7, "To:Company", "single"},
    {8, "To:AddressLn1", "single"},
    {9, "To:AddressLn2", "single"},
    {10, "To:City", "single"},
    {11, "To:State", "single"},
    {12, "To:ZIP", "single"},
    {13, "Salutation", "single"},
    {14, "Sincerely", "single"},
    {15, "From:Name", "single"},
    {16, "From:Title", "single"},
    {17, "PS", "single"},
    {18, "From:Company", "single"},
    {19, "From:AddressLn1", "single"},
    {20, "From:AddressLn2", "single"},
    {21, "From:City", "single"},
    {22, "From:State", "single"},
    {23, "From:ZIP", "single"},
    {24, "To:Email", "single"},
    {25, "From:Email", "single"},
    {26, "CC", "single"},
    {27, "BCC", "single"},
    {28, "Mr./Mrs.", "single"},
    {29, "Dear", "single"},
    {30, "Home:AddressLn1", "single"},
    {31, "Home:AddressLn2", "single"},
    {32, "Home:City", "single"},
    {33, "Home:State", "single"},
    {34, "Home:ZIP", "single"},
    {35, "Work:Fax", "single"},
    {36, "Home:Fax", "single"},
    {37, "Kid1Name", "single"},
    {38, "Kid2Name", "single"},
    {39, "Kid3Name", "single"},
    {40, "Kid4Name", "single"},
    {41, "Kid5Name", "single"},
    {42, "Kid6Name", "single"},
    {43, "Kid7Name", "single"},
    {44, "Kid8Name", "single"},
    {45, "Kid9Name", "single"},
    {46, "Kid10Name", "single"},
    {47, "Kid11Name", "single"},
    {48, "Kid12Name", "single"},
    {49, "Kid1BDay", "date"},
    {50, "Kid2BDay", "date"},
    {51, "Kid3BDay", "date"},
    {52, "Kid4BDay", "date"},
    {53, "Kid5BDay", "date"},
    {54, "Kid6BDay", "date"},
    {55, "Kid7BDay", "date"},
    {56, "Kid8BDay", "date"},
    {57, "Kid9BDay", "date"},
    {58, "Kid10BDay", "date"},
    {59, "Kid11BDay", "date"},
    {60, "Kid12BDay", "date"},
    {61, "To:BirthDay", "date"},
    {63, "Home:Phone", "single"},
    {64, "Home:Phone2", "single"},
    {67, "Cell Phone", "single"},
    {68, "Pager", "single"},
    {69, "Assitant", "single"},
    {70, "Spouse", "single"},
    {71, "SpouseBDay", "date"},
    {72, "Anniversary", "date"},
    {73, "To:Country", "single"},
    {74, "From:Country", "single"},
    {75, "Home:Country", "single"},
    {76, "To:Phone", "single"},
    {77, "To:Ext", "single"},
    {78, "From:Phone", "single"},
    {79, "Addrs:Notes", "multi"},
    {80, "DateDue", "date"},
    {81, "Teacher", "single"},
    {82, "ClassPeriod", "single"},
    {83, "Assignment", "single"},
    {84, "Author", "single"},
    {85, "BookType", "single"},
    {87, "Signature", "single"},
    {88, "Priority", "single"},
    {0, nullptr, nullptr},
};

// Compares length and bytes, so case and spelling count: "Assitant" is found, "assitant" is not.
// An empty name matches no entry and gives null.
const FIELDTYPE* FIELDTYPE::ByName(std::string_view strName)
{
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
        if (strName == p->pszName)
            return p;
    return nullptr;
}

// Ids have gaps (62, 65, 66 and 86 are absent), so an id is no table index: id 63 stands at index
// 62, and ById(62) gives null.
const FIELDTYPE* FIELDTYPE::ById(int64_t nId)
{
    for (const FIELDTYPE* p = g_fieldTypes; p->pszName; ++p)
        if (p->nId == nId)
            return p;
    return nullptr;
}

// Walks the table at each call, so an added entry is counted without another change. The result is
// also the terminator's index and bounds table positions, not ids: it is 85, while the highest id
// is 88.
std::size_t FIELDTYPE::Count()
{
    std::size_t n = 0;
    while (g_fieldTypes[n].pszName)
        ++n;
    return n;
}
