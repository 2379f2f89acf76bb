/*
 * Translates text formats and notice counts between the library's public types and the engine's,
 * and words the notice for a sheet's error cells. Both count conversions walk one shared member
 * list and differ only in which side they assign, while the text format goes through the two enum
 * mappings. Nothing here keeps state.
 */
#include "ApiValues.h"

TEXT_FORMAT CApiValues::EngineFormat(qfconvert::TextFormat format)
{
    // With no default label, an out-of-range value falls past the switch to the final return, as
    // Detect does by its break.
    switch (format) {
    case qfconvert::TextFormat::Utf8:
        return TEXT_FORMAT::UTF8;
    case qfconvert::TextFormat::Windows1252:
        return TEXT_FORMAT::WINDOWS_1252;
    case qfconvert::TextFormat::Ascii:
    case qfconvert::TextFormat::Detect:
        break;
    }
    return TEXT_FORMAT::ASCII;
}

qfconvert::TextFormat CApiValues::ApiFormat(TEXT_FORMAT format)
{
    // Detect never comes back: sent through EngineFormat and then here, it returns as Ascii.
    switch (format) {
    case TEXT_FORMAT::UTF8:
        return qfconvert::TextFormat::Utf8;
    case TEXT_FORMAT::WINDOWS_1252:
        return qfconvert::TextFormat::Windows1252;
    default:
        return qfconvert::TextFormat::Ascii;
    }
}

namespace {

// Calls link(notice, count) on each pair of members that hold the same count (the text format
// apart, whose values differ): one list serves both directions.
template <class Notices, class Counts, class Link> void EachCount(Notices& notices, Counts& counts, Link link)
{
    // A member pair missing from this list is copied in neither direction, so the target keeps its
    // initial value.
    link(notices.loss.nBytes, counts.bytesLeftOut);
    link(notices.loss.nCharacters, counts.charactersLeftOut);
    link(notices.loss.nNul, counts.nulBytesLeftOut);
    link(notices.nLossRecords, counts.recordsWithLoss);
    link(notices.nFirstLossRecord, counts.firstRecordWithLoss);
    link(notices.nOpenQuoteRecord, counts.openQuoteRecord);
    link(notices.bLooksUtf16, counts.looksUtf16);
    link(notices.bLooksUtf8, counts.looksUtf8);
    link(notices.nTagFields, counts.tagFields);
    link(notices.nFirstTagRecord, counts.firstTagRecord);
    link(notices.nFieldNoRecordHas, counts.fieldNoRecordHas);
    link(notices.nMostFields, counts.mostFields);
}

}  // namespace

qfconvert::NoticeCounts CApiValues::Counts(const IMPORT_NOTICES& notices)
{
    qfconvert::NoticeCounts counts;
    // notices is const here, so the template deduces a const side and the lambda can assign only
    // to counts.
    EachCount(notices, counts, [](const auto& notice, auto& count) { count = notice; });
    counts.keeping = ApiFormat(notices.keeping);
    return counts;
}

IMPORT_NOTICES CApiValues::Notices(const qfconvert::NoticeCounts& counts)
{
    IMPORT_NOTICES notices;
    EachCount(notices, counts, [](auto& notice, const auto& count) { notice = count; });
    notices.keeping = EngineFormat(counts.keeping);
    return notices;
}

std::string CApiValues::ErrorCellsLine(int64_t nCells, const std::string& strFirst)
{
    // With 3 cells and "B2" the line ends "(the first B2)"; with 1 it ends "(B2)".
    return nCells == 1 ? "1 cell of the sheet holds an error value, written empty (" + strFirst + ")"
                       : std::to_string(nCells) + " cells of the sheet hold an error value, written empty (the first " +
                             strFirst + ")";
}
