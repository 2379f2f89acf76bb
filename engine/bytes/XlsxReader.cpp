/*
 * Opens an .xlsx package by following its relationships from the root to the workbook, then
 * streams a chosen worksheet as rows of text. Open has to succeed before Read, because it fills
 * the tables that cells point into: sheet parts, shared strings, number formats and the date
 * system. Small handlers turn parser events into those tables, and the cells handler asks the
 * reader back for strings and formats while it builds a row. Merged ranges are remembered per
 * sheet between readings, so a first and a second Read of the same sheet can give different rows.
 */
#include "XlsxReader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "SheetXml.h"
#include "SheetZip.h"

namespace {

// Reasons are predicates without a subject, like the literal ones further down, so a new one has
// to keep that form.
const char* const DAMAGED = "is damaged or incomplete";
const char* const OUT_OF_BOUNDS = "has cells past the last row or column a sheet can have";

// A missing attribute and an empty one read alike here; code that must tell them apart calls
// CSheetXml::Attribute itself, as StartRow and StartCell do.
std::string Attr(const char** attrs, std::string_view strName)
{
    const char* pszValue = CSheetXml::Attribute(attrs, strName);
    return pszValue ? pszValue : "";
}

// The folder of a part name with its slash ("xl/" of "xl/workbook.xml").
std::string Folder(const std::string& strPart) { return strPart.substr(0, strPart.rfind('/') + 1); }

// A relationship's target as a part name: absolute targets from the package root, the others
// from the source part's folder, "." and ".." resolved.
std::string PartName(const std::string& strFolder, const std::string& strTarget)
{
    // From folder "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // "/xl/styles.xml" becomes "xl/styles.xml" and "../docs/a.xml" becomes "docs/a.xml".
    const std::string strPath = strTarget.starts_with('/') ? strTarget.substr(1) : strFolder + strTarget;
    std::vector<std::string> segments;
    for (std::size_t nStart = 0; nStart <= strPath.size();) {
        const std::size_t nEnd = std::min(strPath.find('/', nStart), strPath.size());
        const std::string strSegment = strPath.substr(nStart, nEnd - nStart);
        // A ".." with nothing left to pop falls through to the next test and is dropped, so a
        // target cannot climb above the package root.
        if (strSegment == ".." && !segments.empty())
            segments.pop_back();
        else if (!strSegment.empty() && strSegment != "." && strSegment != "..")
            segments.push_back(strSegment);
        nStart = nEnd + 1;
    }
    std::string strName;
    for (const std::string& strSegment : segments)
        strName += (strName.empty() ? "" : "/") + strSegment;
    return strName;
}

// Gives -1 for a character that is no hex digit; Unescape relies on the sign to reject an escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Replaces the workbook escapes of characters XML cannot hold ("_x000D_") by the characters.
void Unescape(std::string& strText)
{
    // An escape is 7 characters long, so once a match starts too near the end no later one can
    // fit. The search resumes one past the match, which keeps a decoded "_" from starting another
    // escape: "_x005F_x000D_" becomes the literal text "_x000D_".
    for (std::size_t n = strText.find("_x"); n != std::string::npos && n + 7 <= strText.size();
         n = strText.find("_x", n + 1)) {
        unsigned nCode = 0;
        bool bHex = strText[n + 6] == '_';
        for (std::size_t k = n + 2; bHex && k < n + 6; ++k) {
            bHex = HexValue(strText[k]) >= 0;
            nCode = nCode * 16 + static_cast<unsigned>(std::max(HexValue(strText[k]), 0));
        }
        // Surrogate codes stand for no character by themselves and have no UTF-8 form, so such an
        // escape stays as written.
        if (!bHex || (nCode >= 0xD800 && nCode < 0xE000))
            continue;
        std::string strChar;
        if (nCode < 0x80) {
            strChar = static_cast<char>(nCode);
        } else if (nCode < 0x800) {
            // UTF-8 by hand: 0xE9 gives the bytes C3 A9 here, and 0x20AC gives E2 82 AC in the
            // branch below. Four hex digits cannot exceed 0xFFFF, so three bytes are enough.
            strChar = {static_cast<char>(0xC0 | (nCode >> 6)), static_cast<char>(0x80 | (nCode & 0x3F))};
        } else {
            strChar = {static_cast<char>(0xE0 | (nCode >> 12)), static_cast<char>(0x80 | ((nCode >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (nCode & 0x3F))};
        }
        strText.replace(n, 7, strChar);
    }
}

// The text of <t> elements within a string item (shared or inline), phonetic runs left out.
class CStringText {
public:
    void Start(std::string_view name)
    {
        // A phonetic run has <t> elements of its own; the count keeps them from opening the text
        // while one is around them.
        if (name == "rPh")
            ++m_nPhonetic;
        else if (name == "t" && m_nPhonetic == 0)
            m_bInText = true;
    }
    void End(std::string_view name)
    {
        if (name == "rPh")
            --m_nPhonetic;
        else if (name == "t")
            m_bInText = false;
    }
    void Text(std::string_view text)
    {
        if (m_bInText)
            m_strText.append(text);
    }
    // The text so far, unescaped, and a fresh start.
    std::string Take()
    {
        std::string strText = std::move(m_strText);
        m_strText.clear();
        // Unescaping waits until the text is complete, so an escape split over two Text calls is
        // still found.
        Unescape(strText);
        return strText;
    }

private:
    std::string m_strText;
    int m_nPhonetic = 0;
    bool m_bInText = false;
};

class CRelationsHandler : public CSheetXml::HANDLER {
public:
    CRelationsHandler(const std::string& strFolder, std::map<std::string, std::pair<std::string, std::string>>& out)
        : m_strFolder(strFolder), m_out(out)
    {
    }
    void OnStart(std::string_view name, const char** attrs) override
    {
        // An external target lies outside the package and is no part name, so it never reaches the
        // map.
        if (name != "Relationship" || Attr(attrs, "TargetMode") == "External")
            return;
        const std::string strType = Attr(attrs, "Type");
        // Keeping just the last word of the type URI lets callers compare with "worksheet" or
        // "styles" whatever namespace precedes it. Without a slash, rfind gives npos, npos + 1
        // wraps to 0 and the whole type is kept. A repeated id overwrites the earlier entry.
        m_out[Attr(attrs, "Id")] = {strType.substr(strType.rfind('/') + 1), PartName(m_strFolder, Attr(attrs, "Target"))};
    }
    void OnEnd(std::string_view) override {}
    void OnText(std::string_view) override {}

private:
    const std::string m_strFolder;
    std::map<std::string, std::pair<std::string, std::string>>& m_out;
};

class CWorkbookHandler : public CSheetXml::HANDLER {
public:
    void OnStart(std::string_view name, const char** attrs) override
    {
        // Sheets are kept in document order, chart sheets included; ReadWorkbook sorts those out
        // once it can look up the relationship type.
        if (name == "sheet")
            m_sheets.emplace_back(Attr(attrs, "name"), Attr(attrs, "id"));
        else if (name == "workbookPr")
            m_b1904 = Attr(attrs, "date1904") == "1" || Attr(attrs, "date1904") == "true";
    }
    void OnEnd(std::string_view) override {}
    void OnText(std::string_view) override {}

    std::vector<std::pair<std::string, std::string>> m_sheets;  // name, relationship id
    bool m_b1904 = false;
};

class CStringsHandler : public CSheetXml::HANDLER {
public:
    CStringsHandler(std::string& strings, std::vector<std::size_t>& ends) : m_strings(strings), m_ends(ends) {}
    void OnStart(std::string_view name, const char**) override { m_item.Start(name); }
    void OnEnd(std::string_view name) override
    {
        m_item.End(name);
        if (name == "si") {
            m_strings += m_item.Take();
            // An empty item records an end too, since cells refer to strings by position and a
            // skipped one would shift those after it.
            m_ends.push_back(m_strings.size());
        }
    }
    void OnText(std::string_view text) override { m_item.Text(text); }

private:
    std::string& m_strings;
    std::vector<std::size_t>& m_ends;
    CStringText m_item;
};

// Gathers codes and ids separately and leaves joining them to ReadStyles, so the order of the two
// lists in the part does not matter.
class CStylesHandler : public CSheetXml::HANDLER {
public:
    void OnStart(std::string_view name, const char** attrs) override
    {
        if (name == "numFmt")
            m_codes[std::atoi(Attr(attrs, "numFmtId").c_str())] = Attr(attrs, "formatCode");
        else if (name == "cellXfs")
            m_bInCellFormats = true;
        else if (name == "xf" && m_bInCellFormats)
            m_ids.push_back(std::atoi(Attr(attrs, "numFmtId").c_str()));
    }
    void OnEnd(std::string_view name) override
    {
        if (name == "cellXfs")
            m_bInCellFormats = false;
    }
    void OnText(std::string_view) override {}

    std::map<int, std::string> m_codes;  // the workbook's own formats by id
    std::vector<int> m_ids;              // the format of each cell style
    bool m_bInCellFormats = false;
};

using MERGE = CXlsxReader::MERGE;

// Collects a sheet's merged ranges.
class CMergesHandler : public CSheetXml::HANDLER {
public:
    void OnStart(std::string_view name, const char** attrs) override
    {
        if (name != "mergeCell")
            return;
        const std::string strRef = Attr(attrs, "ref");
        const std::size_t nColon = strRef.find(':');
        // A reference without a colon is a single cell, which covers no other.
        if (nColon == std::string::npos)
            return;
        const std::string strFirst = strRef.substr(0, nColon), strLast = strRef.substr(nColon + 1);
        const MERGE merge{CSheetReader::RowOf(strFirst.c_str()), CSheetReader::ColumnOf(strFirst.c_str()),
                          CSheetReader::RowOf(strLast.c_str()), CSheetReader::ColumnOf(strLast.c_str())};
        // Drops references that did not parse or run backwards, so later code can rely on top <=
        // bottom and left <= right. "B2:C3" is kept as top 1, left 1, bottom 2, right 2.
        if (merge.nTop >= 0 && merge.nLeft >= 0 && merge.nBottom >= merge.nTop && merge.nRight >= merge.nLeft)
            m_merges.push_back(merge);
    }
    void OnEnd(std::string_view) override {}
    void OnText(std::string_view) override {}

    std::vector<MERGE> m_merges;
};

// Reads the cells of a worksheet row by row into a row sink.
class CCellsHandler : public CSheetXml::HANDLER {
public:
    CCellsHandler(const CXlsxReader& book, std::vector<MERGE> merges, CSheetRows& rows, SHEET_NOTICES& notices)
        : m_book(book), m_merges(std::move(merges)), m_rows(rows), m_notices(notices)
    {
        // StartRow walks the ranges with one index that moves forward, which needs them ordered by
        // first row.
        std::sort(m_merges.begin(), m_merges.end(), [](const MERGE& a, const MERGE& b) { return a.nTop < b.nTop; });
    }

    void OnStart(std::string_view name, const char** attrs) override
    {
        // Ranges met now are collected apart from m_merges and do not affect this reading; Read
        // stores them for the next.
        if (name == "mergeCell")
            m_found.OnStart(name, attrs);
        else if (name == "row")
            StartRow(attrs);
        else if (name == "c")
            StartCell(attrs);
        else if (name == "v")
            m_bInValue = true;
        else if (name == "is")
            m_bInInline = true;
        else if (m_bInInline)
            m_inline.Start(name);
    }
    void OnEnd(std::string_view name) override
    {
        if (name == "row")
            EndRow();
        else if (name == "c")
            EndCell();
        else if (name == "v")
            m_bInValue = false;
        else if (name == "is")
            m_bInInline = false;
        else if (m_bInInline)
            m_inline.End(name);
    }
    void OnText(std::string_view text) override
    {
        if (m_bInValue)
            m_strValue.append(text);
        else if (m_bInInline)
            m_inline.Text(text);
    }
    // Becomes true when EndCell meets text outside the sheet's limits; Read then reports that
    // reason.
    bool Done() const override { return !m_strReason.empty(); }

    std::string m_strReason;
    CMergesHandler m_found;  // the merged ranges met, after the cells

private:
    void StartRow(const char** attrs)
    {
        const char* pszRow = CSheetXml::Attribute(attrs, "r");
        // A row without a number gets -1, which the maximum below turns into the next row. After
        // index 4, a row marked "3" (index 2) becomes index 5.
        const int64_t nGiven = pszRow ? std::atoll(pszRow) - 1 : -1;
        // Rows come in order; a row out of it is read as the next.
        m_nRow = std::max(nGiven, m_nLastRow + 1);
        m_nNextColumn = 0;
        m_cells.clear();
        // Rows may be absent from the part, so a range can start between the last row and this
        // one; <= picks it up. One that also ended in the gap is added here and erased just below.
        while (m_nNextMerge < m_merges.size() && m_merges[m_nNextMerge].nTop <= m_nRow)
            m_active.push_back(m_merges[m_nNextMerge++]);
        std::erase_if(m_active, [&](const MERGE& merge) { return merge.nBottom < m_nRow; });
    }
    void StartCell(const char** attrs)
    {
        const char* pszName = CSheetXml::Attribute(attrs, "r");
        const int64_t nColumn = pszName ? CSheetReader::ColumnOf(pszName) : -1;
        // A cell without a usable reference stands right after the previous cell, or in column 0
        // at the start of a row.
        m_nColumn = nColumn >= 0 ? nColumn : m_nNextColumn;
        m_strType = Attr(attrs, "t");
        m_nStyle = static_cast<std::size_t>(std::max(std::atoll(Attr(attrs, "s").c_str()), 0LL));
        m_strValue.clear();
        // Discards inline text left by the previous cell: EndCell returns without taking it when
        // that cell was covered.
        m_inline.Take();
    }
    void EndCell()
    {
        // Set ahead of the early returns, so that covered and empty cells still move the position
        // for a following cell without a reference.
        m_nNextColumn = m_nColumn + 1;
        // Tested before Text(), so an error value hidden under a merged range is not counted in
        // the notices.
        if (Covered())
            return;
        std::string strText = Text();
        // Blank cells leave before the limits are checked, so one that merely carries a style far
        // outside does not fail the sheet.
        if (strText.empty())
            return;
        // Has to precede the resize below, which would otherwise allocate as many strings as the
        // column number asks for.
        if (m_nColumn >= CSheetReader::MAX_COLUMNS || m_nRow >= CSheetReader::MAX_ROWS) {
            m_strReason = OUT_OF_BOUNDS;
            return;
        }
        const auto nColumn = static_cast<std::size_t>(m_nColumn);
        // Columns skipped by the part become empty strings: text in A and D alone gives four
        // entries, the middle two empty. Cells may come in any column order, and a repeated column
        // keeps its last non-empty text.
        if (m_cells.size() <= nColumn)
            m_cells.resize(nColumn + 1);
        m_cells[nColumn] = std::move(strText);
    }
    void EndRow()
    {
        m_nLastRow = m_nRow;
        while (!m_cells.empty() && m_cells.back().empty())
            m_cells.pop_back();
        // Rows without text are not passed on, so the sink must go by the row number and not count
        // calls.
        if (!m_cells.empty())
            m_rows.OnRow(m_nRow, m_cells);
    }
    // Whether the cell lies in a merged range, after its first cell.
    bool Covered() const
    {
        // Checking columns is enough, as m_active holds just the ranges over the current row. For
        // B2:C3, the cell B2 is kept while C2, B3 and C3 count as covered.
        return std::any_of(m_active.begin(), m_active.end(), [&](const MERGE& merge) {
            return m_nColumn >= merge.nLeft && m_nColumn <= merge.nRight &&
                   !(m_nRow == merge.nTop && m_nColumn == merge.nLeft);
        });
    }
    // The cell's text by its type, as the sheet shows it.
    std::string Text()
    {
        if (m_strType == "s") {
            char* pEnd = nullptr;
            const unsigned long long nIndex = std::strtoull(m_strValue.c_str(), &pEnd, 10);
            // When no digit was read, strtoull leaves pEnd at the start and the cell is empty
            // rather than string 0. An index past the table also ends up empty, through
            // SharedString.
            return pEnd != m_strValue.c_str() ? m_book.SharedString(nIndex) : "";
        }
        if (m_strType == "inlineStr")
            return m_inline.Take();
        if (m_strType == "str")
            return m_strValue;
        if (m_strType == "b")
            return m_strValue.empty() ? "" : m_strValue == "1" || m_strValue == "true" ? "TRUE" : "FALSE";
        if (m_strType == "e") {
            // Errors become empty cells and are counted; the name is stored for the first one
            // while the count is still 0.
            if (m_notices.nErrorCells++ == 0)
                m_notices.strFirstError = CSheetReader::CellName(m_nRow, m_nColumn);
            return "";
        }
        if (m_strType == "d")
            return CSheetCell::IsoDateTime(m_strValue);
        double v = 0;
        const char* pEnd = m_strValue.data() + m_strValue.size();
        // from_chars ignores the locale, so the decimal point is always ".". The whole value has
        // to be consumed: "12x" is returned as the text it is, and a cell without a value comes
        // back empty.
        const auto result = std::from_chars(m_strValue.data(), pEnd, v);
        if (result.ec != std::errc() || result.ptr != pEnd)
            return m_strValue;
        return CSheetCell::Number(v, m_book.Format(m_nStyle), m_book.Date1904());
    }

    const CXlsxReader& m_book;
    std::vector<MERGE> m_merges, m_active;  // by first row; those over the current row
    std::size_t m_nNextMerge = 0;
    CSheetRows& m_rows;
    SHEET_NOTICES& m_notices;
    int64_t m_nRow = -1, m_nLastRow = -1, m_nColumn = 0, m_nNextColumn = 0;
    std::vector<std::string> m_cells;
    std::string m_strType, m_strValue;
    std::size_t m_nStyle = 0;
    bool m_bInValue = false, m_bInInline = false;
    CStringText m_inline;
};

}  // namespace

// m_zip refers to the object m_pZip owns, so pZip must not be null and m_pZip has to stay declared
// before m_zip.
CXlsxReader::CXlsxReader(std::unique_ptr<CSheetZip> pZip) : m_pZip(std::move(pZip)), m_zip(*m_pZip) {}

// Defined here because destroying the unique_ptr needs the complete CSheetZip, which the header
// only declares.
CXlsxReader::~CXlsxReader() = default;

bool CXlsxReader::Relations(const std::string& strPart, std::map<std::string, RELATION>& relations,
                            std::string& strReason) const
{
    const std::size_t nSlash = strPart.rfind('/');
    const std::string strFolder = Folder(strPart);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty part name stands for the
    // package itself and gives "_rels/.rels".
    const std::string strRels = strFolder + "_rels/" + strPart.substr(nSlash == std::string::npos ? 0 : nSlash + 1) + ".rels";
    relations.clear();
    // A part need not have relationships, so their absence is success with an empty map. Open
    // notices later that no workbook was named.
    if (!m_zip.Has(strRels))
        return true;
    // RELATION is private to the reader and cannot be named by the handler, hence the pairs that
    // are copied over afterwards.
    std::map<std::string, std::pair<std::string, std::string>> found;
    CRelationsHandler handler(strFolder, found);
    if (!CSheetXml::Parse(m_zip, strRels, CSheetZip::MAX_TABLE, handler, strReason))
        return false;
    for (const auto& [strId, relation] : found)
        relations[strId] = {relation.first, relation.second};
    return true;
}

bool CXlsxReader::Open(std::string& strReason)
{
    std::map<std::string, RELATION> package;
    if (!Relations("", package, strReason))
        return false;
    std::string strWorkbook;
    for (const auto& [strId, relation] : package)
        if (relation.strType == "officeDocument")
            strWorkbook = relation.strTarget;
    if (strWorkbook.empty() || !m_zip.Has(strWorkbook)) {
        strReason = "is not a spreadsheet";
        return false;
    }
    return ReadWorkbook(strWorkbook, strReason);
}

// Appends to the member tables without clearing them, so it is meant to run once per reader.
bool CXlsxReader::ReadWorkbook(const std::string& strWorkbook, std::string& strReason)
{
    std::map<std::string, RELATION> relations;
    CWorkbookHandler workbook;
    if (!Relations(strWorkbook, relations, strReason) ||
        !CSheetXml::Parse(m_zip, strWorkbook, CSheetZip::MAX_TABLE, workbook, strReason))
        return false;
    m_b1904 = workbook.m_b1904;
    // Worksheets only: a chart sheet holds no cells.
    for (const auto& [strName, strId] : workbook.m_sheets) {
        const auto found = relations.find(strId);
        // Name and part are added together, which keeps one index valid for both; Read takes that
        // index. A sheet whose relationship is not found is passed over.
        if (found != relations.end() && found->second.strType == "worksheet") {
            m_names.push_back(strName);
            m_parts.push_back(found->second.strTarget);
        }
    }
    // The map runs in order of id, so strings and styles may be read in either order; neither
    // needs the other.
    for (const auto& [strId, relation] : relations) {
        if (relation.strType == "sharedStrings" && !ReadStrings(relation.strTarget, strReason))
            return false;
        if (relation.strType == "styles" && !ReadStyles(relation.strTarget, strReason))
            return false;
    }
    if (m_names.empty())
        strReason = "has no sheet";
    return !m_names.empty();
}

bool CXlsxReader::ReadStrings(const std::string& strPart, std::string& strReason)
{
    CStringsHandler handler(m_strings, m_stringEnds);
    return CSheetXml::Parse(m_zip, strPart, CSheetZip::MAX_TABLE, handler, strReason);
}

bool CXlsxReader::ReadStyles(const std::string& strPart, std::string& strReason)
{
    CStylesHandler handler;
    if (!CSheetXml::Parse(m_zip, strPart, CSheetZip::MAX_TABLE, handler, strReason))
        return false;
    for (const int nId : handler.m_ids) {
        // The workbook's own code takes precedence over a built-in format with the same id. With
        // styles using ids 0 and 164 and a code for 164, m_formats[0] is built-in 0 and
        // m_formats[1] comes from that code.
        const auto code = handler.m_codes.find(nId);
        m_formats.push_back(code != handler.m_codes.end() ? CSheetCell::FromCode(code->second) : CSheetCell::Builtin(nId));
    }
    return true;
}

std::string CXlsxReader::SharedString(std::size_t k) const
{
    if (k >= m_stringEnds.size())
        return "";
    // The strings "ab", "" and "c" are stored as "abc" with ends 2, 2 and 3: string 1 starts at 2
    // with length 0, and string 2 is the one character at 2.
    const std::size_t nStart = k == 0 ? 0 : m_stringEnds[k - 1];
    return m_strings.substr(nStart, m_stringEnds[k] - nStart);
}

const CELL_FORMAT& CXlsxReader::Format(std::size_t nStyle) const
{
    // Serves styles outside the table, as in a workbook without a styles part. It is static
    // because the method returns a reference.
    static const CELL_FORMAT general;
    return nStyle < m_formats.size() ? m_formats[nStyle] : general;
}

bool CXlsxReader::Read(std::size_t nSheet, CSheetRows& rows, SHEET_NOTICES& notices, std::string& strReason)
{
    if (nSheet >= m_parts.size()) {
        strReason = DAMAGED;
        return false;
    }
    // The merged ranges follow the cells in the part: the first reading learns them.
    const bool bKnown = m_merges.count(nSheet) > 0;
    CCellsHandler cells(*this, bKnown ? m_merges[nSheet] : std::vector<MERGE>(), rows, notices);
    if (!CSheetXml::Parse(m_zip, m_parts[nSheet], CSheetZip::MAX_PART, cells, strReason))
        return false;
    // Stored even when no range was found, since the presence of the entry is what marks the sheet
    // as known. A failed parse returns earlier and leaves the sheet unknown.
    if (!bKnown)
        m_merges[nSheet] = std::move(cells.m_found.m_merges);
    // True just after a first reading that found ranges: its rows still held the text of covered
    // cells, and a second Read of the sheet leaves that out.
    m_bMergesLate = !bKnown && !m_merges[nSheet].empty();
    // Parse's result does not tell of cells out of bounds, so the handler's own reason decides; on
    // success this also empties strReason.
    strReason = cells.m_strReason;
    return strReason.empty();
}
