#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Constants.h"
#include "FieldMap.h"

class CConvertWindow;
class CDelimitedConverter;
class CExportPlan;

// Follows, without reading the import file, what the step-by-step export does to the window:
// the counters, the number labels, name cells and scroll bar that its scans and refreshes
// leave behind. At the end it puts that state into the window and runs the last scan or
// refresh for real, so the window ends exactly as after the step-by-step run.
// Valid while the record shapes it is given are those of the file the window's scan reads.
class CPreviewTrail {
public:
    // What the scan of a record depends on, beyond the counters.
    struct SHAPE {
        int64_t nFields = 0;        // fields ended by a delimiter
        bool bLast = false;         // the record is the last one of the file
        bool bRecordEnded = false;  // its last ended field was ended by the record delimiter
        bool operator==(const SHAPE&) const = default;
    };

    // Starts from the window as the run's opening refresh left it.
    CPreviewTrail(const CConvertWindow& window, const CExportPlan& plan);

    // Record k (from 1) was written up to, not including, group nGroups of the plan.
    void Record(int64_t k, const SHAPE& shape, std::size_t nGroups);
    // The run went past its last record: the closing scan of the record after it.
    void Close();

    // Puts the state into the window and runs the last scan or refresh through them.
    void Apply(CConvertWindow& window, CDelimitedConverter& converter) const;

private:
    enum class NAME { ORIGINAL, EMPTY, MAPPED };
    struct ROW {
        int64_t nLabel = 0;
        bool bLabelSet = false;  // false: the window's own label text stands
        bool bNameEnabled = true;
        NAME name = NAME::ORIGINAL;
        const std::string* pName = nullptr;
    };
    struct STATE {
        std::array<ROW, PREVIEW_ROWS> rows;
        int64_t nFieldCount = 0;
        bool bScrollEnabled = false;
        int64_t nScrollMax = 0;
        int64_t nScrollPos = 0;
    };
    enum class OP { NONE, SCAN, REFRESH };
    struct STEP {
        OP op = OP::NONE;
        int64_t nCur = 0;
        int64_t nFirst = 0;  // as set before the scan's clamp
    };

    // One scan or refresh of record nCur from field nFirst; returns the first field after it.
    int64_t Step(OP op, int64_t nCur, int64_t nFirst, const SHAPE& shape);
    void Steps(int64_t k, const SHAPE& shape, std::size_t nGroups);
    void Scan(int64_t nFirst, const SHAPE& shape);
    void ShowMappings();
    void ApplyState(CConvertWindow& window, const STATE& before, const STEP& last) const;

    const CExportPlan& m_plan;
    const CMapList& m_list;
    STATE m_state;
    STATE m_before;              // the state before m_last, kept only while m_bTrackBefore
    bool m_bTrackBefore = false;
    STEP m_last;
    // The last record whose steps were taken, and the state before them: Apply takes its
    // steps again to find the state before the last one.
    STATE m_recordStart;
    int64_t m_nLastRecord = 0;
    SHAPE m_lastShape;
    std::size_t m_nLastGroups = 0;
    bool m_bClosed = false;
    int64_t m_nRecordCount;
    // Identical records repeat identical steps: from the third of a run on, they change nothing.
    SHAPE m_runShape;
    int64_t m_nRunLength = 0;
};
