// libFuzzer harness: random bytes as the import file, random delimiter choices, "Other" texts
// and mappings (see CFuzzInput), through the preview scan and the export into memory files. The
// document and the counters are compared with the literal export model from the tests, run on
// the file's text as the engine reads it (past a UTF-8 mark, UTF-16 decoded); any difference
// aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "ImportStart.h"
#include "ImportText.h"
#include "PlainWindow.h"
#include "model/ReferenceExport.h"

namespace {

// The literal model reads the whole file once per record and per field brought into view:
// inputs with more records than this budget allows for their size are skipped, not timed out.
constexpr std::size_t MODEL_BUDGET = std::size_t{1} << 25;  // record bound times file size

// A file in memory with a path that fopen understands.
struct MEMFILE {
    int fd;
    std::string path;
    explicit MEMFILE(const std::string& bytes) : fd(memfd_create("qf", 0))
    {
        path = "/proc/self/fd/" + std::to_string(fd);
        if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    ~MEMFILE() { close(fd); }
    std::string Read() const
    {
        std::string out(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
        if (pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size()))
            std::abort();
        return out;
    }
};

void Check(bool bOk, const char* pszWhat)
{
    if (!bOk) {
        std::fprintf(stderr, "mismatch: %s\n", pszWhat);
        std::abort();
    }
}

// At least the number of records the text splits into under the case's record choice.
std::size_t RecordBound(const CFuzzInput& c, const std::string& text)
{
    const std::string& choice = c.recordChoice;
    const char cFirst = choice == "CR/LF" ? '\r' : choice == "Page Break" ? '\f'
                      : choice == "Semi-Colon" ? ';' : choice == "Tab" ? '\t'
                      : choice == "Other" && !c.recordOther.empty() ? c.recordOther[0] : '\0';
    return 1 + (cFirst ? static_cast<std::size_t>(std::count(text.begin(), text.end(), cFirst)) : 0);
}

// The text of the file at strPath as the engine reads it (CImportText): past a UTF-8 mark, or
// UTF-16 decoded into UTF-8. False when the engine cannot read it as text (UTF-16 that does not
// decode), which the model does not cover.
bool EngineText(const std::string& strPath, std::string& text)
{
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (!pFile)
        std::abort();
    long nSize = 0;
    int nError = 0;
    FILE* pText = CImportText::Open(pFile, nSize, nError);
    if (!pText)
        return false;
    text.clear();
    char buffer[65536];
    for (int64_t nAt = 0;;) {  // past the start the engine gives the stream
        const ssize_t nRead = CImportStart::ReadAt(pText, buffer, sizeof buffer, nAt);
        if (nRead < 0)
            std::abort();
        if (nRead == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(nRead));
        nAt += nRead;
    }
    CImportStart::Close(pText);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const CFuzzInput c = CFuzzInput::Decode(pData, nSize);
    if (c.file.empty())
        return 0;
    MEMFILE import(c.file), output("");
    std::string text;
    if (!EngineText(import.path, text) || text.empty() || RecordBound(c, text) * text.size() > MODEL_BUDGET)
        return 0;

    CPlainWindow window;
    window.m_strImportPath = import.path;
    window.m_strExportPath = output.path;
    window.m_strFieldDelim = c.fieldChoice;
    window.m_strFieldOther = c.fieldOther;
    window.m_strRecordDelim = c.recordChoice;
    window.m_strRecordOther = c.recordOther;
    CReferenceScan model;
    model.fieldChoice = c.fieldChoice;
    model.fieldOther = c.fieldOther;
    model.recordChoice = c.recordChoice;
    model.recordOther = c.recordOther;
    for (const auto& [nField, strName] : c.maps) {
        auto pMap = std::make_unique<CFieldMap>();
        pMap->m_nField = nField;
        pMap->m_strName = strName;
        window.m_pConverter->AddMapping(std::move(pMap));
        model.AddMapping(nField, strName);
    }
    int nTurns = 0;
    window.m_onTurn = [&] { return nTurns++ == c.nCancel; };
    window.Refresh();
    model.Refresh(text);

    const int nResult = window.m_pConverter->Export();
    const CReferenceExport::RESULT expected = CReferenceExport::Run(model, text, c.nCancel);
    Check(nResult == expected.result, "result");
    // QF_FUZZ_SHOW in the environment prints both documents when they differ.
    if (std::getenv("QF_FUZZ_SHOW") && output.Read() != expected.document)
        std::fprintf(stderr, "engine:\n%s\nmodel:\n%s\n", output.Read().c_str(), expected.document.c_str());
    Check(output.Read() == expected.document, "document");
    Check(nTurns == expected.turns, "turns");
    Check(window.m_nCurRecord == model.cur && window.m_nRecordCount == model.count &&
              window.m_nFieldCount == model.fields && window.m_nFirstField == model.first,
          "counters");
    // The grid keeps the first MAX_FIELD_TEXT bytes of a field; the model may hold it whole.
    for (int r = 0; r < PREVIEW_ROWS; ++r) {
        const PREVIEW_ROW& row = window.m_grid.m_rows[r];
        Check(row.strNumber == model.rows[r].number && row.strName == model.rows[r].name &&
                  row.strData == model.rows[r].data.substr(0, MAX_FIELD_TEXT) &&
                  row.bNameEnabled == model.rows[r].nameEnabled &&
                  row.bDataEnabled == model.rows[r].dataEnabled,
              "rows");
    }
    return 0;
}
