/*
 * Passes one job at a time to a worker thread. Under m_mutex, m_job is both the hand-over slot and
 * the busy flag, and m_changed signals that it was filled, that it was emptied, or that m_bStop
 * was set.
 */
#include "BackgroundTask.h"

CBackgroundTask::CBackgroundTask() : m_thread(&CBackgroundTask::Run, this) {}

CBackgroundTask::~CBackgroundTask()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
        m_bStop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CBackgroundTask::Start(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_job; });
    m_job = std::move(job);
    lock.unlock();
    m_changed.notify_all();
}

void CBackgroundTask::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_job; });
}

void CBackgroundTask::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_job || m_bStop; });
        if (!m_job)
            return;
        // The job runs unlocked but m_job stays set, so Start and Wait keep blocking until it is
        // cleared below.
        lock.unlock();
        m_job();
        lock.lock();
        m_job = nullptr;
        m_changed.notify_all();
    }
}
