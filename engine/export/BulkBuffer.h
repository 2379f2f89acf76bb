#pragma once

#include <cstddef>

// A fixed run of zeroed bytes for bulk reads and writes. A large one is mapped at a 2 MiB
// boundary and offered to the kernel for 2 MiB pages: on some virtual machines the fault of
// each fresh 4 KiB page costs more than filling it, and a megabyte buffer takes 256 of them.
// SMALL_PAGES keeps a buffer's memory to its size. Throws std::bad_alloc when the memory cannot
// be had. Moving hands the bytes over.
class CBulkBuffer {
public:
    enum PAGES { LARGE_PAGES, SMALL_PAGES };

    CBulkBuffer() = default;
    explicit CBulkBuffer(std::size_t nBytes, PAGES pages = LARGE_PAGES);
    ~CBulkBuffer();
    CBulkBuffer(CBulkBuffer&& other) noexcept;
    CBulkBuffer& operator=(CBulkBuffer&& other) noexcept;
    CBulkBuffer(const CBulkBuffer&) = delete;
    CBulkBuffer& operator=(const CBulkBuffer&) = delete;

    char* data() { return m_p; }
    const char* data() const { return m_p; }
    std::size_t size() const { return m_nSize; }
    char& operator[](std::size_t i) { return m_p[i]; }
    const char& operator[](std::size_t i) const { return m_p[i]; }
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(m_p); }

private:
    void Release();

    char* m_p = nullptr;
    std::size_t m_nSize = 0;    // bytes asked for
    std::size_t m_nMapped = 0;  // bytes mapped at m_p
};
