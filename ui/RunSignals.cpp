/*
 * Holds back the signals that would end the program while a run is under way. A handler does
 * nothing but store the signal's number in a process-wide flag, which Pending reads and the
 * destructor acts on. Since each constructor clears that flag, guards must not overlap.
 */
#include "RunSignals.h"

namespace {

volatile std::sig_atomic_t g_nEndSignal = 0;

void OnEndSignal(int nSignal) { g_nEndSignal = nSignal; }

}  // namespace

CRunSignals::CRunSignals()
{
    g_nEndSignal = 0;
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    action.sa_flags = SA_RESTART;  // a read or write under way goes on
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        if (sigaction(SIGNALS[i], nullptr, &m_former[i]) != 0 || m_former[i].sa_handler == SIG_IGN)
            continue;
        m_bCaught[i] = sigaction(SIGNALS[i], &action, nullptr) == 0;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    m_bPipeSet = sigaction(SIGPIPE, &ignore, &m_formerPipe) == 0;
}

CRunSignals::~CRunSignals()
{
    // The former dispositions return before the flag is read, so the raise below meets them and
    // not OnEndSignal, which would merely store the number again.
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i)
        if (m_bCaught[i])
            sigaction(SIGNALS[i], &m_former[i], nullptr);
    if (m_bPipeSet)
        sigaction(SIGPIPE, &m_formerPipe, nullptr);
    const int nSignal = g_nEndSignal;
    g_nEndSignal = 0;
    if (nSignal != 0)
        std::raise(nSignal);
}

bool CRunSignals::Pending() { return g_nEndSignal != 0; }
