#include "OdsReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "SheetCell.h"
#include "SheetXml.h"
#include "SheetZip.h"

namespace {

const char* const CONTENT = "content.xml";
const char* const SPREADSHEET_TYPE = "application/vnd.oasis.opendocument.spreadsheet";
const char* const OUT_OF_BOUNDS = "has cells past the last row or column a sheet can have";

std::string Attr(const char** attrs, std::string_view strName)
{
    const char* pszValue = CSheetXml::Attribute(attrs, strName);
    return pszValue ? pszValue : "";
}

int64_t Count(const char** attrs, std::string_view strName)
{
    const long long nCount = std::atoll(Attr(attrs, strName).c_str());
    return nCount >= 1 ? nCount : 1;
}

// Whether strShown, a plain decimal ("-1234.50", "01234"), shows v at its own digits.
bool ShowsPlainly(const std::string& strShown, double v)
{
    const std::size_t nDigits = strShown.find_first_not_of("-0123456789.");
    const std::size_t nPoint = strShown.find('.');
    if (strShown.empty() || nDigits != std::string::npos || strShown.find('-', 1) != std::string::npos ||
        (nPoint != std::string::npos && strShown.find('.', nPoint + 1) != std::string::npos))
        return false;
    double dShown = 0;
    const auto result = std::from_chars(strShown.data(), strShown.data() + strShown.size(), dShown);
    if (result.ec != std::errc() || result.ptr != strShown.data() + strShown.size())
        return false;
    const int nDecimals = nPoint == std::string::npos ? 0 : static_cast<int>(strShown.size() - nPoint - 1);
    return std::fabs(dShown - v) <= 0.5 * std::pow(10.0, -nDecimals) * (1 + 1e-9) + std::fabs(v) * 1e-15;
}

class CNamesHandler : public CSheetXml::HANDLER {
public:
    void OnStart(std::string_view name, const char** attrs) override
    {
        if (name == "table" && m_nDepth++ == 0)
            m_names.push_back(Attr(attrs, "name"));
    }
    void OnEnd(std::string_view name) override
    {
        if (name == "table")
            --m_nDepth;
    }
    void OnText(std::string_view) override {}

    std::vector<std::string> m_names;

private:
    int m_nDepth = 0;
};

// Reads the rows of one table into a row sink.
class CTableHandler : public CSheetXml::HANDLER {
public:
    CTableHandler(std::size_t nSheet, CSheetRows& rows, SHEET_NOTICES& notices)
        : m_nSheet(nSheet), m_rows(rows), m_notices(notices)
    {
    }

    void OnStart(std::string_view name, const char** attrs) override
    {
        if (name == "table" && m_nDepth++ == 0)
            m_bTarget = m_nTable++ == static_cast<int64_t>(m_nSheet);
        if (!m_bTarget || m_nDepth != 1 || !m_strReason.empty())
            return;
        if (name == "table-row") {
            m_nRowRepeat = Count(attrs, "number-rows-repeated");
            m_cells.clear();
            m_nColumn = 0;
        } else if (name == "table-cell" || name == "covered-table-cell") {
            StartCell(name == "covered-table-cell", attrs);
        } else if (m_bInCell) {
            StartInCell(name, attrs);
        }
    }
    void OnEnd(std::string_view name) override
    {
        if (name == "table" && m_nDepth-- == 1 && m_bTarget) {
            m_bDone = true;
            m_bTarget = false;
        }
        if (!m_bTarget || m_nDepth != 1 || !m_strReason.empty())
            return;
        if (name == "table-row")
            EndRow();
        else if (name == "table-cell" || name == "covered-table-cell")
            EndCell();
        else if (name == "annotation")
            --m_nSkip;
        else if ((name == "p" || name == "h") && m_nSkip == 0)
            --m_nParagraph;
    }
    void OnText(std::string_view text) override
    {
        if (m_bInCell && m_nParagraph > 0 && m_nSkip == 0)
            m_strText.append(text);
    }
    bool Done() const override { return m_bDone || !m_strReason.empty(); }

    std::string m_strReason;

private:
    void StartCell(bool bCovered, const char** attrs)
    {
        m_bInCell = true;
        m_bCovered = bCovered;
        m_nColumnRepeat = Count(attrs, "number-columns-repeated");
        m_strType = Attr(attrs, "value-type");
        // The calculation's own type tells an error; the office type says string or float.
        for (const char** p = attrs; *p; p += 2)
            if (CSheetXml::Local(p[0]) == "value-type" && std::string_view(p[1]) == "error")
                m_strType = "error";
        m_strValue = Attr(attrs, m_strType == "date" ? "date-value" : m_strType == "time" ? "time-value"
                                 : m_strType == "boolean" ? "boolean-value" : m_strType == "string" ? "string-value"
                                                                                                    : "value");
        m_bValueGiven = CSheetXml::Attribute(attrs, "string-value") != nullptr;
        m_strText.clear();
        m_nParagraphs = m_nParagraph = m_nSkip = 0;
    }
    void StartInCell(std::string_view name, const char** attrs)
    {
        if (name == "annotation") {
            ++m_nSkip;
        } else if (m_nSkip > 0) {
        } else if (name == "p" || name == "h") {
            if (m_nParagraphs++ > 0)
                m_strText += '\n';
            ++m_nParagraph;
        } else if (m_nParagraph > 0 && name == "s") {
            m_strText.append(static_cast<std::size_t>(std::min<int64_t>(Count(attrs, "c"), 1 << 16)), ' ');
        } else if (m_nParagraph > 0 && name == "tab") {
            m_strText += '\t';
        } else if (m_nParagraph > 0 && name == "line-break") {
            m_strText += '\n';
        }
    }
    void EndCell()
    {
        m_bInCell = false;
        const int64_t nFirst = m_nColumn;
        m_nColumn += m_nColumnRepeat;
        if (m_bCovered)
            return;
        const std::string strText = Text(nFirst);
        if (strText.empty())
            return;
        if (m_nColumn > CSheetReader::MAX_COLUMNS) {
            m_strReason = OUT_OF_BOUNDS;
            return;
        }
        m_cells.resize(static_cast<std::size_t>(m_nColumn));
        for (int64_t k = nFirst; k < m_nColumn; ++k)
            m_cells[static_cast<std::size_t>(k)] = strText;
    }
    void EndRow()
    {
        while (!m_cells.empty() && m_cells.back().empty())
            m_cells.pop_back();
        if (m_cells.empty()) {
            m_nRow += m_nRowRepeat;  // empty rows, however many, are only counted
            return;
        }
        if (m_nRow + m_nRowRepeat > CSheetReader::MAX_ROWS) {
            m_strReason = OUT_OF_BOUNDS;
            return;
        }
        for (int64_t k = 0; k < m_nRowRepeat; ++k)
            m_rows.OnRow(m_nRow++, m_cells);
    }
    // The cell's text by its value type, as the sheet shows it.
    std::string Text(int64_t nColumn)
    {
        if (m_strType == "error") {
            if (m_notices.nErrorCells++ == 0)
                m_notices.strFirstError = CSheetReader::CellName(m_nRow, nColumn);
            return "";
        }
        if (m_strType == "date")
            return CSheetCell::IsoDateTime(m_strValue);
        if (m_strType == "time")
            return CSheetCell::IsoDuration(m_strValue);
        if (m_strType == "boolean")
            return m_strValue == "true" ? "TRUE" : "FALSE";
        if (m_strType == "string" || m_strType.empty())
            return m_bValueGiven ? m_strValue : m_strText;
        double v = 0;
        const char* pEnd = m_strValue.data() + m_strValue.size();
        const auto result = std::from_chars(m_strValue.data(), pEnd, v);
        if (result.ec != std::errc() || result.ptr != pEnd)
            return m_strText;
        if (m_strType == "percentage") {
            const bool bPercent = m_strText.ends_with('%');
            const std::string strShown = bPercent ? m_strText.substr(0, m_strText.size() - 1) : "";
            if (bPercent && ShowsPlainly(strShown, v * 100))
                return m_strText;
            CELL_FORMAT percent;
            percent.kind = CELL_FORMAT::FIXED;
            percent.nDecimals = 17;
            percent.bPercent = true;
            return CSheetCell::Fixed(v, percent);
        }
        if (ShowsBoolean(v))
            return v == 1 ? "TRUE" : "FALSE";
        return ShowsPlainly(m_strText, v) ? m_strText : CSheetCell::Shortest(v);
    }
    // Whether a number shows as a truth value: 1 or 0 shown as a word, in the sheet's language
    // ("TRUE", "WAHR"), as a spreadsheet program writes a formula's logical result.
    bool ShowsBoolean(double v) const
    {
        const auto letter = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
        };
        return (v == 1 || v == 0) && !m_strText.empty() && std::all_of(m_strText.begin(), m_strText.end(), letter);
    }

    const std::size_t m_nSheet;
    CSheetRows& m_rows;
    SHEET_NOTICES& m_notices;
    int m_nDepth = 0;
    int64_t m_nTable = 0;
    bool m_bTarget = false, m_bDone = false;
    int64_t m_nRow = 0, m_nRowRepeat = 1, m_nColumn = 0, m_nColumnRepeat = 1;
    std::vector<std::string> m_cells;
    bool m_bInCell = false, m_bCovered = false, m_bValueGiven = false;
    std::string m_strType, m_strValue, m_strText;
    int m_nParagraphs = 0, m_nParagraph = 0, m_nSkip = 0;
};

}  // namespace

COdsReader::COdsReader(std::unique_ptr<CSheetZip> pZip) : m_pZip(std::move(pZip)), m_zip(*m_pZip) {}

COdsReader::~COdsReader() = default;

bool COdsReader::Recognise(const CSheetZip& zip)
{
    std::string strType, strReason;
    return zip.Has("mimetype") && zip.ReadAll("mimetype", strType, strReason) && strType.starts_with(SPREADSHEET_TYPE);
}

bool COdsReader::Open(std::string& strReason)
{
    // An encrypted package keeps its parts readable as zip entries, but not as XML.
    std::string strManifest;
    if (m_zip.Has("META-INF/manifest.xml") && !m_zip.ReadAll("META-INF/manifest.xml", strManifest, strReason))
        return false;
    if (strManifest.find("encryption-data") != std::string::npos) {
        strReason = "is protected by a password";
        return false;
    }
    if (!m_zip.Has(CONTENT)) {
        strReason = "is damaged or incomplete";
        return false;
    }
    CNamesHandler names;
    if (!CSheetXml::Parse(m_zip, CONTENT, CSheetZip::MAX_PART, names, strReason))
        return false;
    m_names = std::move(names.m_names);
    if (m_names.empty())
        strReason = "has no sheet";
    return !m_names.empty();
}

bool COdsReader::Read(std::size_t nSheet, CSheetRows& rows, SHEET_NOTICES& notices, std::string& strReason)
{
    CTableHandler table(nSheet, rows, notices);
    if (!CSheetXml::Parse(m_zip, CONTENT, CSheetZip::MAX_PART, table, strReason))
        return false;
    strReason = table.m_strReason;
    return strReason.empty();
}
