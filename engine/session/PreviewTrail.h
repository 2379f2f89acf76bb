#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Constants.h"
#include "FieldMap.h"
#include "RunPort.h"

class CConvertWindow;
class CExportPlan;

// Follows, without reading the import file, what the step-by-step export does to the window:
// the counters, the number labels, name cells and scroll bar that its scans and refreshes
// leave behind. At the end it puts that state into the window and runs the last scan or
// refresh for real, so the window ends exactly as after the step-by-step run.
// Valid while the record shapes it is given are those of the file the window's scan reads.
// For a window that keeps no preview after an export it follows nothing and changes nothing.
class CPreviewTrail {
public:
    using SHAPE = CRunPort::SHAPE;  // what the scan of a record depends on, beyond the counters
    using SCAN = CRunPort::SCAN;    // how the scan before a record's body went

    // Starts from the window as the run's opening refresh left it.
    CPreviewTrail(const CConvertWindow& window, const CExportPlan& plan);

    // Record k (from 1) was written up to, not including, group nGroups of the plan.
    void Record(int64_t k, const SHAPE& shape, std::size_t nGroups)
    {
        if (m_bFollows)
            Record(k, shape, nGroups, {k, k, false, m_nRecordCount, m_nRecordCount});
    }
    // The same with the scan's own course; the plain form stands for {k, k, false, N, N}.
    void Record(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan);
    // The run went past its last record: the closing scan of the record after it. nCount
    // (when above 0) is the number of records the run found, for a run that counted them
    // itself; the last record written starts at nLastStart (-1: not known).
    void Close(int64_t nCount, int64_t nLastStart);

    // Runs the last scan, where record nRecord is known to start at byte nOffset outside quotes
    // (0 and 1: nothing is known), as CDelimitedConverter::LoadPreviewFrom does.
    using RESCAN = std::function<void(int64_t nOffset, int64_t nRecord)>;
    // Puts the state into the window and runs the last scan (through rescan) or refresh.
    void Apply(CConvertWindow& window, const RESCAN& rescan) const;

private:
    enum class NAME { ORIGINAL, EMPTY, MAPPED };
    struct ROW {
        int64_t nLabel = 0;
        bool bLabelSet = false;  // false: the window's own label text stands
        bool bNameEnabled = true;
        NAME name = NAME::ORIGINAL;
        const std::string* pName = nullptr;
        bool operator==(const ROW&) const = default;
    };
    struct STATE {
        std::array<ROW, PREVIEW_ROWS> rows;
        int64_t nFieldCount = 0;
        bool bScrollEnabled = false;
        int64_t nScrollMax = 0;
        int64_t nScrollPos = 0;
        bool operator==(const STATE&) const = default;
    };
    enum class OP { NONE, SCAN, REFRESH };
    struct STEP {
        OP op = OP::NONE;
        int64_t nCur = 0;
        int64_t nFirst = 0;  // as set before the scan's clamp
        int64_t nCount = 0;  // the record count before the step
    };

    // One scan or refresh of record nCur from field nFirst; returns the first field after it.
    int64_t Step(OP op, int64_t nCur, int64_t nFirst, const SHAPE& shape, int64_t nCount,
                 bool bRescan = false);
    void Steps(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan);
    // The steps of a whole record after the first, taken from a record that went from the same
    // state with the same shape and count where there was one.
    void StepsRemembered(const SHAPE& shape, const SCAN& scan);
    void Scan(int64_t nFirst, const SHAPE& shape);
    void ShowMappings();
    void ApplyState(CConvertWindow& window, const STATE& before, const STEP& last) const;

    const CExportPlan& m_plan;
    const CMapList& m_list;
    bool m_bFollows;
    STATE m_state;
    STATE m_before;              // the state before m_last, kept only while m_bTrackBefore
    bool m_bTrackBefore = false;
    STEP m_last;
    // The last record whose steps were taken, and the state before them: Apply takes its
    // steps again to find the state before the last one.
    STATE m_recordStart;
    int64_t m_nLastRecord = 0;
    SHAPE m_lastShape;
    SCAN m_lastScan;
    std::size_t m_nLastGroups = 0;
    bool m_bClosed = false;
    int64_t m_nLastStart = -1;
    int64_t m_nRecordCount;
    // Identical records repeat identical steps: from the third of a run on, they change nothing.
    SHAPE m_runShape;
    int64_t m_nRunLength = 0;
    // Whole records followed: from which state, in which shape and count, to which state. States
    // are named by number (m_nStateId: m_state's, -1 when unnamed), so records in a few shapes
    // repeat what was followed before without comparing states.
    struct MEMO {
        int nFrom;
        SHAPE shape;
        int64_t nCount;
        int nTo;
        STATE to;
        STEP last;
    };
    static constexpr std::size_t MEMO_LIMIT = 16;
    std::vector<MEMO> m_memos;
    int m_nStateId = 0;  // the state the trail starts from is state 0
    int m_nNextStateId = 1;
};
