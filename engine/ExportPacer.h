#pragma once

#include <chrono>

// Says when a paced event (a user-interface turn, a progress report) is due: every time with
// a zero interval, else at most once per interval. The clock is read only every 64th ask, so
// asking costs next to nothing; the first ask is always due.
class CExportPacer {
public:
    explicit CExportPacer(std::chrono::nanoseconds interval) : m_interval(interval) {}

    bool Due()
    {
        if (m_interval.count() == 0)
            return true;
        if (--m_nCountdown > 0)
            return false;
        m_nCountdown = 64;
        const auto now = std::chrono::steady_clock::now();
        if (m_bStarted && now - m_last < m_interval)
            return false;
        m_bStarted = true;
        m_last = now;
        return true;
    }

private:
    std::chrono::nanoseconds m_interval;
    std::chrono::steady_clock::time_point m_last;
    bool m_bStarted = false;
    int m_nCountdown = 1;
};
