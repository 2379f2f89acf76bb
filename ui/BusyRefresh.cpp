/*
 * Measures a refresh from the outermost Begin and, once it outlasts g_nBlinkMs, lets Progress lend
 * the thread to the event loop. Each Begin needs its End, since only the outermost End takes the
 * override cursor off again.
 */
#include "BusyRefresh.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <cstddef>
#include <utility>

namespace {

int g_nBlinkMs = 100;  // longer than this is no longer a blink
int g_nTurnMs = 40;    // 25 turns a second keep the window painting

}  // namespace

void CBusyRefresh::SetTimes(int nBlinkMs, int nTurnMs)
{
    g_nBlinkMs = nBlinkMs;
    g_nTurnMs = nTurnMs;
}

void CBusyRefresh::Begin(QLabel* pLabel)
{
    if (m_nDepth++ > 0)
        return;
    m_pLabel = pLabel;
    m_bBusy = m_bWritten = false;
    m_sinceBegin.start();
}

void CBusyRefresh::Progress(int64_t nRecord, int64_t nFields)
{
    // A timer run by the turn below may call back into Progress; m_bTurning ends that nested call
    // here, so turns never stack.
    if (m_nDepth == 0 || m_bTurning || m_sinceBegin.elapsed() < g_nBlinkMs)
        return;
    if (!m_bBusy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_bBusy = true;
    } else if (m_sinceTurn.isValid() && m_sinceTurn.elapsed() < g_nTurnMs) {
        return;
    }
    if (m_pLabel) {
        m_pLabel->setText(QString::fromStdString(Text(nRecord, nFields)));
        m_bWritten = true;
    }
    m_bTurning = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_bTurning = false;
    m_sinceTurn.start();
}

bool CBusyRefresh::End()
{
    if (m_nDepth == 0 || --m_nDepth > 0)
        return false;
    if (m_bBusy)
        QApplication::restoreOverrideCursor();
    m_bBusy = false;
    m_sinceTurn.invalidate();
    return std::exchange(m_bWritten, false);
}

std::string CBusyRefresh::Text(int64_t nRecord, int64_t nFields)
{
    return nFields > 0 ? "Counting fields: " + Grouped(nFields) : "Counting records: " + Grouped(nRecord);
}

std::string CBusyRefresh::Grouped(int64_t n)
{
    std::string strText = std::to_string(n);
    const std::ptrdiff_t nSign = n < 0 ? 1 : 0;
    // Goes from right to left so that a comma never shifts a position still to come: 1234567 is
    // cut at 4, then at 1. nSign keeps -123 from becoming -,123.
    for (auto nAt = static_cast<std::ptrdiff_t>(strText.size()) - 3; nAt > nSign; nAt -= 3)
        strText.insert(static_cast<std::size_t>(nAt), 1, ',');
    return strText;
}
