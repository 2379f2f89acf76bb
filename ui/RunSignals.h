#pragma once

#include <signal.h>

#include <csignal>
#include <iterator>

// For the length of a Convert run: INT, TERM and HUP (Ctrl-C in the starting terminal, a request
// to end the program, the session or terminal going away) cancel the run instead of killing the
// program in the middle of a text. When the guard goes, after the run has closed its document,
// the signal that came is raised again under its former disposition, which ends the program as
// it would have. A signal the program ignores (as under nohup) stays ignored. PIPE is ignored
// for the run: a document written into a pipe whose reader has gone fails with a write error.
class CRunSignals {
public:
    CRunSignals();
    ~CRunSignals();
    CRunSignals(const CRunSignals&) = delete;
    CRunSignals& operator=(const CRunSignals&) = delete;

    // Whether INT, TERM or HUP came since the guard was made.
    static bool Pending();

private:
    static constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_former[std::size(SIGNALS)] {};
    bool m_bCaught[std::size(SIGNALS)] {};
    struct sigaction m_formerPipe {};
    bool m_bPipeSet = false;
};
