#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs one job at a time on a thread of its own, so that the caller goes on while it runs: a
// write of the document, a read ahead of the import file. What a job touches is the job's
// until the Wait that follows its Start.
class CBackgroundTask {
public:
    CBackgroundTask();
    ~CBackgroundTask();  // waits for the job under way, then ends the thread

    CBackgroundTask(const CBackgroundTask&) = delete;
    CBackgroundTask& operator=(const CBackgroundTask&) = delete;

    // Waits for the job under way, then starts this one.
    void Start(std::function<void()> job);
    // Waits for the job under way, if any.
    void Wait();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;  // the job under way; empty when idle
    bool m_bStop = false;
    std::thread m_thread;  // last: starts once the members above exist
};
