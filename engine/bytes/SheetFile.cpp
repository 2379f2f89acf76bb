/*
 * Recognises a workbook by its name or content, picks the reader for its kind and writes one sheet
 * as delimited text. DelimitedCopy runs the whole path: Open, Find, a temporary file, then Copy.
 * Open must succeed before Names, Find or Copy, since they go through the reader it creates. Copy
 * reads the sheet at least twice, first to learn its size through CMeasure and last to write it
 * through CDelimitedWriter, both fed row by row. Failures come back as a reason string beside a
 * false or -1 result.
 */
#include "SheetFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ImportText.h"
#ifdef QF_HAVE_SHEETS
#include "OdsReader.h"
#include "SheetZip.h"
#include "XlsxReader.h"
#endif

namespace {

constexpr std::size_t WRITE_BUFFER = 1 << 20;
// This equals, for example, 1048576 rows of 256 columns; exactly that many still pass.
constexpr int64_t MAX_CELLS = int64_t(1) << 28;  // rows times columns of a copy at most
const char ZIP_MAGIC[] = "PK\x03\x04";
const char OLE_MAGIC[] = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";
const char* const TOO_LARGE = "unpacks to too much data";

// Whether strName ends in a spreadsheet's suffix, in any case.
bool NamedAsSheet(const std::string& strName)
{
    std::string strLower(strName);
    std::transform(strLower.begin(), strLower.end(), strLower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* pszSuffix : {".xlsx", ".xlsm", ".xltx", ".ods", ".ots"})
        if (strLower.ends_with(pszSuffix))
            return true;
    return false;
}

std::string Start(int fd, std::size_t nBytes)
{
    std::string strStart(nBytes, '\0');
    // pread leaves the file's position where it was. A failed read gives an empty text, which
    // matches neither magic.
    const ssize_t nRead = ::pread(fd, strStart.data(), nBytes, 0);
    strStart.resize(nRead > 0 ? static_cast<std::size_t>(nRead) : 0);
    return strStart;
}

// Whether the compound file open at fd holds an encrypted workbook's package stream: its
// directory names it in UTF-16.
bool EncryptedPackage(int fd)
{
    // The length is given because a zero byte follows each letter; without it the text would end
    // after the first.
    static const std::string strName("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    std::string buffer(WRITE_BUFFER + strName.size(), '\0');
    std::size_t nKept = 0;
    for (off_t nAt = 0;;) {
        const ssize_t nRead = ::pread(fd, buffer.data() + nKept, WRITE_BUFFER, nAt);
        if (nRead <= 0)
            return false;
        nAt += nRead;
        const std::string_view part(buffer.data(), nKept + static_cast<std::size_t>(nRead));
        if (part.find(strName) != std::string_view::npos)
            return true;
        // The last 32 bytes are kept in front of the next block, so that a name split between two
        // reads is still found whole. The ranges may overlap after a short read, hence memmove.
        nKept = std::min(part.size(), strName.size());
        std::memmove(buffer.data(), part.data() + part.size() - nKept, nKept);
    }
}

#ifdef QF_HAVE_SHEETS
// Whether zip holds a workbook of either kind.
bool Workbook(const CSheetZip& zip)
{
    std::string strTypes, strReason;
    if (COdsReader::Recognise(zip))
        return true;
    return zip.Has("[Content_Types].xml") && zip.ReadAll("[Content_Types].xml", strTypes, strReason) &&
           strTypes.find("spreadsheetml") != std::string::npos;
}
#endif

// The last filled row and the widest row of a sheet.
class CMeasure : public CSheetRows {
public:
    void OnRow(int64_t nRow, const std::vector<std::string>& cells) override
    {
        // Takes the row as it comes, without a maximum, so rows must arrive in ascending order.
        // The start of -1 makes a sheet without rows count as 0 rows in Copy.
        m_nLastRow = nRow;
        m_nWidth = std::max(m_nWidth, static_cast<int64_t>(cells.size()));
    }
    int64_t m_nLastRow = -1, m_nWidth = 0;
};

// Writes rows as delimited text, every record nWidth fields, the rows between as empty records.
class CDelimitedWriter : public CSheetRows {
public:
    CDelimitedWriter(int fd, int64_t nWidth) : m_fd(fd), m_nWidth(nWidth) { m_buffer.reserve(WRITE_BUFFER * 2); }

    void OnRow(int64_t nRow, const std::vector<std::string>& cells) override
    {
        // Skipped rows are written too, or later ones would move up: after row 0, a call for row 3
        // first writes empty records for rows 1 and 2.
        while (m_nNextRow < nRow) {
            Record({});
            ++m_nNextRow;
        }
        Record(cells);
        m_nNextRow = nRow + 1;
    }
    // Writes what is buffered; false with the reason.
    bool Flush(std::string& strReason)
    {
        // A failure met while rows came in is told here, since OnRow returns nothing.
        if (!m_strReason.empty()) {
            strReason = m_strReason;
            return false;
        }
        for (std::size_t nDone = 0; nDone < m_buffer.size();) {
            const ssize_t nWritten = ::write(m_fd, m_buffer.data() + nDone, m_buffer.size() - nDone);
            if (nWritten < 0 && errno == EINTR)
                continue;
            if (nWritten < 0) {
                strReason = std::string("cannot be copied: ") + std::strerror(errno);
                return false;
            }
            // A write may take only part of the buffer; the next one goes on from there.
            nDone += static_cast<std::size_t>(nWritten);
        }
        m_buffer.clear();
        return true;
    }

private:
    void Record(const std::vector<std::string>& cells)
    {
        // Cells missing at the end become empty fields. Cells beyond m_nWidth would be dropped, so
        // the width must come from measuring the same rows.
        for (int64_t k = 0; k < m_nWidth; ++k) {
            if (k > 0)
                m_buffer += ',';
            if (static_cast<std::size_t>(k) < cells.size())
                Field(cells[static_cast<std::size_t>(k)]);
        }
        m_buffer += "\r\n";
        // m_nBuffered is the size already counted, so only this record's bytes are added; it must
        // return to 0 whenever the buffer is emptied.
        m_nTotal += static_cast<int64_t>(m_buffer.size()) - m_nBuffered;
        m_nBuffered = static_cast<int64_t>(m_buffer.size());
        if (m_nTotal > CSheetFile::MAX_COPY && m_strReason.empty())
            m_strReason = TOO_LARGE;
        if (m_buffer.size() >= WRITE_BUFFER && m_strReason.empty()) {
            std::string strReason;
            if (!Flush(strReason))
                m_strReason = strReason;
            m_nBuffered = 0;
        }
        // After a failure rows still arrive; dropping each record keeps memory flat, and the
        // guards above keep the first reason.
        if (!m_strReason.empty()) {
            m_buffer.clear();
            m_nBuffered = 0;
        }
    }
    void Field(const std::string& strText)
    {
        if (strText.find_first_of(",\"\r\n") == std::string::npos) {
            m_buffer += strText;
            return;
        }
        // The text a"b is written as "a""b".
        m_buffer += '"';
        for (const char c : strText) {
            if (c == '"')
                m_buffer += '"';
            m_buffer += c;
        }
        m_buffer += '"';
    }

    const int m_fd;
    const int64_t m_nWidth;
    int64_t m_nNextRow = 0, m_nTotal = 0, m_nBuffered = 0;
    std::string m_buffer, m_strReason;
};

}  // namespace

bool CSheetFile::Packaged(std::string_view start)
{
    return start.starts_with(ZIP_MAGIC) || start.starts_with(std::string_view(OLE_MAGIC, 8));
}

bool CSheetFile::IsSheet(int fd, const std::string& strName)
{
    const std::string strStart = Start(fd, 8);
    // The name alone is enough: a text file with such a suffix is claimed here, and Open then
    // gives the reason for refusing it.
    if (NamedAsSheet(strName))
        return true;
    if (strStart.starts_with(std::string_view(OLE_MAGIC, 8)))
        return EncryptedPackage(fd);
    if (!strStart.starts_with(ZIP_MAGIC))
        return false;
#ifdef QF_HAVE_SHEETS
    // A zip cut short or damaged is no text either: Open tells so.
    CSheetZip zip;
    std::string strReason;
    return !zip.Open(fd, strReason) || Workbook(zip);
#else
    return false;
#endif
}

bool CSheetFile::Available()
{
#ifdef QF_HAVE_SHEETS
    return true;
#else
    return false;
#endif
}

bool CSheetFile::Open(int fd, std::string& strReason)
{
    const std::string strStart = Start(fd, 8);
    if (strStart.starts_with(std::string_view(OLE_MAGIC, 8))) {
        // A compound file is refused either way; the search only picks the reason.
        strReason = EncryptedPackage(fd) ? "is protected by a password" : "is not a spreadsheet of .xlsx or .ods form";
        return false;
    }
    if (!strStart.starts_with(ZIP_MAGIC)) {
        strReason = "is not a spreadsheet";
        return false;
    }
#ifdef QF_HAVE_SHEETS
    auto pZip = std::make_unique<CSheetZip>();
    if (!pZip->Open(fd, strReason))
        return false;
    // The zip moves into the reader, so its kind has to be settled first. Workbook repeats the
    // Recognise test, which has failed by then, so its content types test decides.
    if (COdsReader::Recognise(*pZip))
        m_pReader = std::make_unique<COdsReader>(std::move(pZip));
    else if (Workbook(*pZip))
        m_pReader = std::make_unique<CXlsxReader>(std::move(pZip));
#endif
    // Tested before the missing reader, so that in a build without readers the reason names the
    // build and not the file.
    if (!Available()) {
        strReason = "cannot be read: this build reads no spreadsheets";
        return false;
    }
    if (!m_pReader) {
        strReason = "is not a spreadsheet";
        return false;
    }
    return m_pReader->Open(strReason);
}

bool CSheetFile::Find(const std::string& strSheet, std::size_t& nSheet, std::string& strReason) const
{
    const std::vector<std::string>& names = Names();
    if (strSheet.empty()) {
        nSheet = 0;
        return true;
    }
    // A sheet's own name first: a sheet may be called "2".
    const auto found = std::find(names.begin(), names.end(), strSheet);
    if (found != names.end()) {
        nSheet = static_cast<std::size_t>(found - names.begin());
        return true;
    }
    // Nine digits at most keep stoul from overflowing; a longer number is reported as a name.
    const bool bNumber = strSheet.size() <= 9 && strSheet.find_first_not_of("0123456789") == std::string::npos;
    const std::size_t nNumber = bNumber ? std::stoul(strSheet) : 0;
    if (nNumber >= 1 && nNumber <= names.size()) {
        nSheet = nNumber - 1;
        return true;
    }
    strReason = bNumber ? "has no sheet " + strSheet + " (it has " + std::to_string(names.size()) + ")"
                        : "has no sheet '" + strSheet + "'";
    return false;
}

bool CSheetFile::Copy(std::size_t nSheet, int fdOut, SHEET_NOTICES& notices, std::string& strReason)
{
    // A first reading measures: every record gets the fields of the widest row.
    CMeasure measure;
    SHEET_NOTICES unused;
    if (!m_pReader->Read(nSheet, measure, unused, strReason))
        return false;
    // Asked only after a reading. The measure is then started over, so that nothing from the first
    // pass remains in the width or row count.
    if (m_pReader->MergesLate()) {
        measure = CMeasure();
        if (!m_pReader->Read(nSheet, measure, unused, strReason))
            return false;
    }
    // Gaps cost little in a workbook but a full record each in the copy: one cell far down and far
    // right could mean billions of commas. This is refused before anything is written.
    if ((measure.m_nLastRow + 1) * measure.m_nWidth > MAX_CELLS) {
        strReason = TOO_LARGE;
        return false;
    }
    CDelimitedWriter writer(fdOut, measure.m_nWidth);
    // Only this pass fills the caller's notices, so the measuring passes add no duplicates. The
    // final Flush writes the last partial buffer and reports any failure kept by the writer.
    return m_pReader->Read(nSheet, writer, notices, strReason) && writer.Flush(strReason);
}

int CSheetFile::DelimitedCopy(int fd, const std::string& strSheet, std::vector<std::string>& names, std::size_t& nSheet,
                              SHEET_NOTICES& notices, std::string& strReason)
{
    CSheetFile sheet;
    nSheet = 0;
    if (!sheet.Open(fd, strReason))
        return -1;
    // Filled before the search, so the caller has the names even when strSheet is not found.
    names = sheet.Names();
    if (!sheet.Find(strSheet, nSheet, strReason))
        return -1;
    const int fdCopy = CImportText::NewTemporary(strReason);
    if (fdCopy < 0)
        return -1;
    // On failure the temporary file is closed here, as the caller gets no descriptor to close; the
    // mark below is set only on a complete copy.
    if (!sheet.Copy(nSheet, fdCopy, notices, strReason)) {
        ::close(fdCopy);
        return -1;
    }
    CImportText::MarkFromUtf16(fdCopy);
    return fdCopy;
}
