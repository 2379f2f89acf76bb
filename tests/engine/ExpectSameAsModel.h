#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "OnePassExport.h"
#include "cases/CaseSetup.h"
#include "engine/ExportBench.h"
#include "model/ExpectWindowMatchesModel.h"
#include "model/ReferenceExport.h"

// The engine's paths for one setting, each against the plain model.

// An export run and the model's, cancelled at the same turn: the result, the document, the
// progress (when the window shows it), the turns and the window each leaves behind. A window that
// shows no progress gets no reports (and the run may count records as it goes). bOnePass false
// sends the run through the general export whatever its delimiters; skipped bytes come before the
// import's start byte and are never read.
inline void ExpectSameAsModel(const SETUP& setup, int nCancelTurn = -1, bool bShowProgress = true,
                              bool bOnePass = true, const std::string& skipped = "")
{
    SCOPED_TRACE(Describe(setup) + ", cancel at turn " + std::to_string(nCancelTurn) +
                 (bShowProgress ? "" : ", no progress shown") + (bOnePass ? "" : ", general export") +
                 (skipped.empty() ? "" : ", " + std::to_string(skipped.size()) + " bytes skipped"));
    CReferenceScan model = ModelFor(setup);
    const CReferenceExport::RESULT expected = CReferenceExport::Run(model, setup.file, nCancelTurn);

    CExportBench bench(setup, bShowProgress, skipped);
    bench.m_window.m_pConverter->AllowOnePass(bOnePass);
    if (nCancelTurn >= 0)
        bench.NewOutput();
    const int nResult = bench.Export(nCancelTurn);
    ASSERT_EQ(nResult, expected.result) << bench.m_window.m_pConverter->GetLastError();
    const std::string doc = bench.Document();
    ASSERT_EQ(doc.size(), expected.document.size());
    ASSERT_EQ(doc, expected.document);
    if (bShowProgress) {
        EXPECT_EQ(bench.m_progress, expected.progress);
    }
    EXPECT_EQ(bench.m_nTurns, expected.turns);

    ExpectWindowMatchesModel(bench.m_window, model);
}

// A run as the command line and the library make it, keeping no preview and showing no
// progress, so that it counts the records itself: its document is the model's, and its count
// and the quote it finds left open at the file's end are those of a run whose count was made
// before it (progress shown).
inline void ExpectUnshownRunSameAsModel(const SETUP& setup, bool bOnePass = true)
{
    SCOPED_TRACE(Describe(setup) + ", keeps no preview" + (bOnePass ? "" : ", general export"));
    CReferenceScan model = ModelFor(setup);
    const bool bOpenQuote = model.openQuote;
    const CReferenceExport::RESULT expected = CReferenceExport::Run(model, setup.file);
    CExportBench counted(setup), bench(setup, false);
    for (CExportBench* pBench : {&counted, &bench}) {
        pBench->m_window.m_bKeepsPreview = false;
        pBench->m_window.m_pConverter->AllowOnePass(bOnePass);
        ASSERT_EQ(pBench->Export(), EXPORT_OK) << pBench->m_window.m_pConverter->GetLastError();
    }
    EXPECT_EQ(bench.Document(), expected.document);
    EXPECT_EQ(bench.m_window.m_nRecordCount, counted.m_window.m_nRecordCount);
    const int64_t nOpenQuoteRecord = bench.m_window.m_pConverter->GetNotices().nOpenQuoteRecord;
    EXPECT_EQ(nOpenQuoteRecord, counted.m_window.m_pConverter->GetNotices().nOpenQuoteRecord);
    EXPECT_EQ(nOpenQuoteRecord != 0, bOpenQuote);
}

// The preview moved to record nCur, read nChunk bytes at a time (0: the production size).
inline void ExpectPreviewSameAsModel(const SETUP& setup, int nCur, size_t nChunk)
{
    SCOPED_TRACE("preview of record " + std::to_string(nCur) + ", chunk " + std::to_string(nChunk));
    CExportBench bench(setup, false);
    CPlainWindow& window = bench.m_window;
    window.m_pConverter->SetScanChunk(nChunk);
    window.m_nCurRecord = nCur;
    window.Refresh();
    const CReferenceScan model = ModelFor(setup, nCur);
    ExpectWindowMatchesModel(window, model);
    ExpectScanMatchesModel(window, model);
}

// Both exports, with progress shown and as the command line runs them. A run the engine sends
// to the general export whatever it is allowed must be marked NO_ONE_PASS in its table, and
// only such a run.
inline void ExpectEveryExportPath(const SETUP& setup, unsigned nGaps)
{
    for (const bool bOnePass : {true, false}) {
        ExpectSameAsModel(setup, -1, true, bOnePass);
        ExpectUnshownRunSameAsModel(setup, bOnePass);
    }
    const CExportBench bench(setup, false);
    const CDelimitedConverter& converter = *bench.m_window.m_pConverter;
    const bool bNegative = std::any_of(setup.maps.begin(), setup.maps.end(), [](const auto& map) { return map.first < 0; });
    const bool bOnePass = COnePassExport::IsExact(converter.GetFieldDelim(), converter.GetRecordDelim()) && !bNegative;
    EXPECT_EQ(bOnePass, (nGaps & NO_ONE_PASS) == 0) << "the case's NO_ONE_PASS mark";
}
