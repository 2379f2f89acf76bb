// The tables of known cases through the library, each against the plain model: the preview of
// the case's records, and the conversion's document and record count.
#include <gtest/gtest.h>

#include <string>

#include "cases/ExportCases.h"
#include "cases/ScanCases.h"
#include "cli/CliRun.h"
#include "engine/TempFile.h"
#include "model/ReferenceExport.h"
#include "qfconvert/qfconvert.h"

namespace {

using qfconvert::Code;

// The setting as the library's options. True when the library takes it: a file with content,
// both delimiters set (the model resolves the choices), fields from 1 under catalogue names.
bool LibraryTakes(const SETUP& s, const CReferenceScan& model, qfconvert::Options& options)
{
    options.fieldDelimiter = model.fieldDelim;
    options.recordDelimiter = model.recordDelim;
    options.quotes = s.quotes == "csv" ? qfconvert::Quotes::Csv : s.quotes == "none" ? qfconvert::Quotes::None : qfconvert::Quotes::Toggle;
    options.anyLineEnd = s.recordChoice == "Any Line End";
    options.format = s.format == "utf-8"          ? qfconvert::TextFormat::Utf8
                     : s.format == "windows-1252" ? qfconvert::TextFormat::Windows1252
                                                  : qfconvert::TextFormat::Ascii;
    bool bTakes = !s.file.empty() && !model.fieldDelim.empty() && !model.recordDelim.empty();
    for (const auto& [field, name] : s.maps) {
        int nId = 0;
        std::string type;
        bTakes = bTakes && field >= 1 && CReferenceScan::Lookup(name, nId, type);
        options.mappings.push_back({field, name});
    }
    return bTakes;
}

// A row's text as the library gives it: the scan's "&amp;" for "&" undone, also where the row's
// text was cut inside it ("&am" at its end is an "&").
std::string Raw(const std::string& rendered)
{
    const std::string amp = "&amp;";
    std::string raw;
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        raw += rendered[i];
        const std::string rest = rendered.substr(i, amp.size());
        if (amp.compare(0, rest.size(), rest) == 0)
            i += rest.size() - 1;
    }
    return raw;
}

// The library's preview of record nCur: its counts are the model's, and its texts those of the
// model's rows (shown from field 1); a row past its texts is the empty end of the file.
void ExpectPreviewSameAsModel(const std::string& path, const SETUP& s, const qfconvert::Options& options, int nCur)
{
    SCOPED_TRACE("library preview of record " + std::to_string(nCur));
    const CReferenceScan model = ModelFor(s, nCur);
    const qfconvert::PreviewResult preview = qfconvert::Preview(path, options, nCur);
    ASSERT_EQ(preview.code, Code::Ok) << preview.message;
    EXPECT_EQ(preview.record, model.cur);
    EXPECT_EQ(preview.recordCount, model.count);
    EXPECT_EQ(preview.fieldCount, model.fields);
    EXPECT_GE(preview.fields.size(), static_cast<std::size_t>(model.fields));
    EXPECT_LE(preview.fields.size(), static_cast<std::size_t>(model.fields) + 1);
    std::size_t nShown = 0;
    for (std::size_t r = 0; r < model.rows.size() && model.rows[r].dataEnabled; ++r, ++nShown) {
        if (r < preview.fields.size())
            EXPECT_EQ(preview.fields[r], Raw(model.rows[r].data)) << "field " << r + 1;
        else
            EXPECT_EQ(model.rows[r].data, "") << "row " << r + 1;
        if (r < preview.shown.size()) {
            EXPECT_EQ(preview.shown[r].text, Raw(model.rows[r].data)) << "shown " << r + 1;
            EXPECT_EQ(std::to_string(preview.shown[r].field), model.rows[r].number);
        }
    }
    EXPECT_EQ(preview.shown.size(), nShown);
}

// Every library call a case can take; a case marked NO_LIBRARY must be one it refuses.
void ExpectLibrarySameAsModel(const SETUP& s, unsigned nGaps, int nCur)
{
    SCOPED_TRACE(Describe(s));
    CReferenceScan model = ModelFor(s);
    qfconvert::Options options;
    const bool bTakes = LibraryTakes(s, model, options);
    ASSERT_EQ(bTakes, (nGaps & NO_LIBRARY) == 0) << "the case's NO_LIBRARY mark";
    if (!bTakes)
        return;
    const CTempFile import(s.file), output("");
    for (const int nShown : {1, nCur, model.count})
        ExpectPreviewSameAsModel(import.Path(), s, options, nShown);
    // Where record bounds depend on the record shown, the count the run leaves (with the last
    // record current) may differ from the first preview's: the model's run leaves the same.
    const CReferenceExport::RESULT expected = CReferenceExport::Run(model, s.file);
    const qfconvert::ConvertResult result = qfconvert::Convert(import.Path(), output.Path(), options);
    ASSERT_EQ(result.code, Code::Ok) << result.message;
    EXPECT_EQ(ReadWhole(output.Path()), expected.document);
    EXPECT_EQ(result.recordCount, model.count);
}

}  // namespace

TEST(LibraryCases, ExportCases)
{
    for (const EXPORT_CASE& c : kExportCases) {
        SCOPED_TRACE(std::string(c.pszWhat) + (c.nGaps ? std::string(", not every path: ") + c.pszWhy : ""));
        ExpectLibrarySameAsModel(c.setup, c.nGaps, 1);
    }
}

TEST(LibraryCases, ScanCases)
{
    for (const SCAN_CASE& c : kScanCases) {
        SCOPED_TRACE(std::string(c.pszWhat) + (c.nGaps ? std::string(", not every path: ") + c.pszWhy : ""));
        ExpectLibrarySameAsModel(SetupOf(c), c.nGaps, c.nCur);
    }
}
