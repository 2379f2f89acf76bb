#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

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

    // Takes n asks at once when none of them can be due (the clock is not read for any of
    // them); false, with nothing taken, when one might be.
    bool SkipNotDue(int64_t n)
    {
        if (m_interval.count() == 0 || m_nCountdown <= n)
            return false;
        m_nCountdown -= static_cast<int>(n);
        return true;
    }

    // Asks from nTaken up to nUpTo, advancing nTaken, and calls turn() at each ask that is due;
    // stops with true at the first turn() that returns true (it met a cancel request).
    template <class Turn> bool TakeTurns(std::size_t& nTaken, std::size_t nUpTo, Turn turn)
    {
        if (nUpTo > nTaken && SkipNotDue(static_cast<int64_t>(nUpTo - nTaken)))
            nTaken = nUpTo;
        for (; nTaken < nUpTo; ++nTaken)
            if (Due() && turn())
                return true;
        return false;
    }

private:
    std::chrono::nanoseconds m_interval;
    std::chrono::steady_clock::time_point m_last;
    bool m_bStarted = false;
    int m_nCountdown = 1;
};
