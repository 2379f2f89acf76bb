#include "ApiValues.h"

TEXT_FORMAT CApiValues::EngineFormat(qfconvert::TextFormat format)
{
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
    switch (format) {
    case TEXT_FORMAT::UTF8:
        return qfconvert::TextFormat::Utf8;
    case TEXT_FORMAT::WINDOWS_1252:
        return qfconvert::TextFormat::Windows1252;
    default:
        return qfconvert::TextFormat::Ascii;
    }
}

qfconvert::NoticeCounts CApiValues::Counts(const IMPORT_NOTICES& notices)
{
    qfconvert::NoticeCounts counts;
    counts.bytesLeftOut = notices.loss.nBytes;
    counts.charactersLeftOut = notices.loss.nCharacters;
    counts.nulBytesLeftOut = notices.loss.nNul;
    counts.recordsWithLoss = notices.nLossRecords;
    counts.firstRecordWithLoss = notices.nFirstLossRecord;
    counts.openQuoteRecord = notices.nOpenQuoteRecord;
    counts.looksUtf16 = notices.bLooksUtf16;
    counts.looksUtf8 = notices.bLooksUtf8;
    counts.keeping = ApiFormat(notices.keeping);
    counts.tagFields = notices.nTagFields;
    counts.firstTagRecord = notices.nFirstTagRecord;
    return counts;
}

IMPORT_NOTICES CApiValues::Notices(const qfconvert::NoticeCounts& counts)
{
    IMPORT_NOTICES notices;
    notices.loss.nBytes = counts.bytesLeftOut;
    notices.loss.nCharacters = counts.charactersLeftOut;
    notices.loss.nNul = counts.nulBytesLeftOut;
    notices.nLossRecords = counts.recordsWithLoss;
    notices.nFirstLossRecord = counts.firstRecordWithLoss;
    notices.nOpenQuoteRecord = counts.openQuoteRecord;
    notices.bLooksUtf16 = counts.looksUtf16;
    notices.bLooksUtf8 = counts.looksUtf8;
    notices.keeping = EngineFormat(counts.keeping);
    notices.nTagFields = counts.tagFields;
    notices.nFirstTagRecord = counts.firstTagRecord;
    return notices;
}
