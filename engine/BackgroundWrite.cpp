/*
 * Swaps a filled buffer into m_pending and lets a worker thread write it. A nonzero m_nPending
 * marks a write under way; the worker sets it back to 0 under m_mutex together with the write's
 * result in m_nErrno.
 */
#include "BackgroundWrite.h"

#include <cerrno>

CBackgroundWrite::CBackgroundWrite(FILE* pOut) : m_pOut(pOut), m_thread(&CBackgroundWrite::Run, this) {}

CBackgroundWrite::~CBackgroundWrite()
{
    {
        std::unique_lock lock(m_mutex);
        WaitLocked(lock);
        m_bStop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

int CBackgroundWrite::Start(std::string& buffer, std::size_t nUsed)
{
    std::unique_lock lock(m_mutex);
    const int nErrno = WaitLocked(lock);
    // A past error stops new writes here, so m_nErrno keeps the first failure.
    if (nErrno != 0 || nUsed == 0)
        return nErrno;
    // Sized before the swap so that the caller gets back as many bytes as it gave.
    m_pending.resize(buffer.size());
    m_pending.swap(buffer);
    m_nPending = nUsed;
    lock.unlock();
    m_changed.notify_all();
    return 0;
}

int CBackgroundWrite::Wait()
{
    std::unique_lock lock(m_mutex);
    return WaitLocked(lock);
}

int CBackgroundWrite::WaitLocked(std::unique_lock<std::mutex>& lock)
{
    m_changed.wait(lock, [this] { return m_nPending == 0; });
    return m_nErrno;
}

void CBackgroundWrite::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_nPending != 0 || m_bStop; });
        if (m_nPending == 0)
            return;
        const std::size_t n = m_nPending;
        lock.unlock();
        errno = 0;
        const bool bWritten = std::fwrite(m_pending.data(), 1, n, m_pOut) == n;
        // A short write may leave errno at 0, and EIO then keeps the failure from reading as
        // success.
        const int nErrno = bWritten ? 0 : errno != 0 ? errno : EIO;
        lock.lock();
        m_nErrno = nErrno;
        m_nPending = 0;
        m_changed.notify_all();
    }
}
