#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "RunPort.h"

class CConvertWindow;
class CPreviewTrail;

// The run port of an export over the window that owns the converter: the counters and the
// window's services, and the trail that follows what the run does to the preview. Holds
// references to both, which must outlive it.
class CWindowRunPort final : public CRunPort {
public:
    CWindowRunPort(CConvertWindow& window, CPreviewTrail& trail) : m_window(window), m_trail(trail) {}

    int64_t RecordCount() const override;
    void SetRecordCount(int64_t nCount) override;
    void SetCurrentRecord(int64_t nRecord) override;
    void RecordWritten(int64_t k, const SHAPE& shape, std::size_t nGroups, const SCAN& scan) override;
    void RecordWritten(int64_t k, const SHAPE& shape, std::size_t nGroups) override;
    bool ShowsProgress() const override;
    void ReportProgress(int64_t nPos, const std::string& strText) override;
    bool UserInterfaceTurn() override;
    bool CancelWaiting() override;

    // The records written whole: those told written before a cancel was met.
    int64_t WholeRecords() const { return m_nWhole; }

private:
    CConvertWindow& m_window;
    CPreviewTrail& m_trail;
    int64_t m_nWhole = 0;
    bool m_bCancelMet = false;  // a record told written after a cancel has no body end
};
