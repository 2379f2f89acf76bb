/*
 * Takes zeroed memory straight from the kernel with mmap and owns it until it is destroyed or
 * moved from. The constructor maps more than it needs where large pages are wanted, then trims
 * both ends to an aligned run. Moves pass the pointer and both sizes on and leave the source
 * empty, so each mapping is unmapped once.
 */
#include "BulkBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace {

constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t LARGE_FROM = LARGE_PAGE / 2;  // smaller buffers keep small pages

std::size_t RoundUp(std::size_t n, std::size_t nTo) { return (n + nTo - 1) / nTo * nTo; }

}  // namespace

CBulkBuffer::CBulkBuffer(std::size_t nBytes, PAGES pages) : m_nSize(nBytes)
{
    if (nBytes == 0)
        return;
    const bool bLarge = pages == LARGE_PAGES && nBytes >= LARGE_FROM;
    const std::size_t nPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t nAlign = bLarge ? std::max(LARGE_PAGE, nPage) : nPage;
    // With 4 KiB pages, 3 MiB asked for as large pages gives 4 MiB mapped and 6 MiB less 4 KiB
    // requested: mmap's result is page-aligned, so the next 2 MiB boundary is at most 2 MiB less
    // one page away. For small pages the surplus is 0 and neither trim below runs.
    m_nMapped = RoundUp(nBytes, nAlign);
    // Mapped with room to cut an aligned run out of it; the rest is given back.
    const std::size_t nOver = m_nMapped + nAlign - nPage;
    void* pMap = ::mmap(nullptr, nOver, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED) {
        m_nSize = m_nMapped = 0;
        throw std::bad_alloc();
    }
    const auto nAt = reinterpret_cast<std::uintptr_t>(pMap);
    const std::uintptr_t nStart = RoundUp(nAt, nAlign);
    if (nStart > nAt)
        ::munmap(pMap, nStart - nAt);
    if (nAt + nOver > nStart + m_nMapped)
        ::munmap(reinterpret_cast<void*>(nStart + m_nMapped), nAt + nOver - (nStart + m_nMapped));
    m_p = reinterpret_cast<char*>(nStart);
#ifdef MADV_HUGEPAGE
    if (bLarge)
        ::madvise(m_p, m_nMapped, MADV_HUGEPAGE);  // only a hint: refused, small pages serve
#endif
}

CBulkBuffer::~CBulkBuffer() { Release(); }

CBulkBuffer::CBulkBuffer(CBulkBuffer&& other) noexcept
    : m_p(std::exchange(other.m_p, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
      m_nMapped(std::exchange(other.m_nMapped, 0))
{
}

CBulkBuffer& CBulkBuffer::operator=(CBulkBuffer&& other) noexcept
{
    // Without this test, a move onto itself would unmap the bytes it is meant to keep.
    if (this != &other) {
        Release();
        m_p = std::exchange(other.m_p, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nMapped = std::exchange(other.m_nMapped, 0);
    }
    return *this;
}

void CBulkBuffer::Release()
{
    // Unmaps the rounded length, not the size asked for. Clearing the fields afterwards makes a
    // second call do nothing.
    if (m_p)
        ::munmap(m_p, m_nMapped);
    m_p = nullptr;
    m_nSize = m_nMapped = 0;
}
