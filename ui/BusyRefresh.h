#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <cstdint>
#include <string>

class QLabel;

// Keeps the window alive through a long refresh on the one thread. A refresh that lasts longer
// than a blink shows the busy cursor; from then on, at most every turn interval, the scan's
// progress is written into a label and the user interface gets a turn that paints and runs
// timers but dispatches no user input (which waits for the refresh's end).
class CBusyRefresh {
public:
    // A refresh begins; progress goes to pLabel (may be null). Begin and End nest: only the
    // outermost pair counts.
    void Begin(QLabel* pLabel);
    // The scan read on: the record being read and the fields of the current record ended so far.
    void Progress(int64_t nRecord, int64_t nFields);
    // The refresh ended: the cursor is restored. Returns whether the label was written, so its
    // owner can put back what it shows.
    bool End();
    // Whether a turn is being given right now.
    bool Turning() const { return m_bTurning; }

    // "Counting records: 1,234,567", or "Counting fields: ..." while the current record is read.
    static std::string Text(int64_t nRecord, int64_t nFields);
    // Digits grouped by three with commas.
    static std::string Grouped(int64_t n);

    // Tests: the blink before the cursor changes and the shortest time between two turns.
    static void SetTimes(int nBlinkMs, int nTurnMs);

private:
    int m_nDepth = 0;
    bool m_bBusy = false;      // the busy cursor is shown
    bool m_bWritten = false;   // the label shows progress
    bool m_bTurning = false;
    QPointer<QLabel> m_pLabel;
    QElapsedTimer m_sinceBegin;
    QElapsedTimer m_sinceTurn;
};
