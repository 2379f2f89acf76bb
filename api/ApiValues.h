#pragma once

#include "ImportNotices.h"
#include "TextFormat.h"
#include "qfconvert/qfconvert.h"

// The library's plain values and the engine's types, each turned into the other.
class CApiValues {
public:
    // Detect (and any value out of range) gives ASCII.
    static TEXT_FORMAT EngineFormat(qfconvert::TextFormat format);
    static qfconvert::TextFormat ApiFormat(TEXT_FORMAT format);
    static qfconvert::NoticeCounts Counts(const IMPORT_NOTICES& notices);
    static IMPORT_NOTICES Notices(const qfconvert::NoticeCounts& counts);
    // The notice of a spreadsheet's nCells error cells, the first at strFirst, written empty.
    static std::string ErrorCellsLine(int64_t nCells, const std::string& strFirst);
};
