#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

// Writes buffers to a C stream on a thread of its own, one at a time, in the order given, so
// that the caller fills the next buffer while the last one is written. The stream stays owned
// by the caller, who must not touch it between Start and the Wait that follows. After a write
// fails, nothing more is written.
class CBackgroundWrite {
public:
    explicit CBackgroundWrite(FILE* pOut);
    ~CBackgroundWrite();  // waits for the write under way, then ends the thread

    CBackgroundWrite(const CBackgroundWrite&) = delete;
    CBackgroundWrite& operator=(const CBackgroundWrite&) = delete;

    // Waits for the write under way, then starts writing the first nUsed bytes of buffer, which
    // is exchanged for a buffer of the same size. Returns the errno of the first failed write
    // so far (0: none).
    int Start(std::string& buffer, std::size_t nUsed);
    // Waits for the write under way; returns as Start does.
    int Wait();

private:
    void Run();
    int WaitLocked(std::unique_lock<std::mutex>& lock);

    FILE* m_pOut;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_pending;       // the buffer being written
    std::size_t m_nPending = 0;  // its bytes to write; 0 when idle
    int m_nErrno = 0;
    bool m_bStop = false;
    std::thread m_thread;  // last: starts once the members above exist
};
