#include "viewercontrol/BodyBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace viewer {

namespace {

// The first mapping; each growth at least doubles it, so a body of any size is mapped in a few
// steps, and moved (not copied) each time.
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

} // namespace

bool IsTextType(std::string_view contentType) {
    const auto start = contentType.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    const std::string_view type = contentType.substr(start);
    constexpr std::string_view kText = "text/";
    return type.size() >= kText.size() &&
           std::equal(kText.begin(), kText.end(), type.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

BodyBuffer::~BodyBuffer() {
    Release();
}

void BodyBuffer::Begin(const http::Transfer& transfer, bool textPage, std::uint64_t textLimit) {
    m_transfer = &transfer;
    m_textPage = textPage;
    m_textLimit = textLimit;
    Restart();
}

bool BodyBuffer::Restart() {
    // Only the last response's body counts: what an earlier one wrote goes, memory and all.
    Release();
    m_typeRead = false;
    m_limit = m_textPage ? m_textLimit : std::numeric_limits<std::uint64_t>::max();
    return true;
}

bool BodyBuffer::Write(const char* data, std::size_t size) {
    if (!m_typeRead) {
        // The headers are all in before the first byte of the body.
        m_typeRead = true;
        if (m_transfer && IsTextType(m_transfer->ContentType()))
            m_limit = std::min(m_limit, m_textLimit);
    }
    if (size > m_limit - m_size || !Reserve(m_size + size))
        return false;
    if (size > 0)
        std::memcpy(m_data + m_size, data, size);
    m_size += size;
    return true;
}

bool BodyBuffer::Reserve(std::size_t size) {
    if (size <= m_capacity)
        return true;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t capacity =
        std::max({size, kFirstCapacity, m_capacity < SIZE_MAX / 2 ? 2 * m_capacity : size});
    if (capacity > SIZE_MAX - page)
        return false;
    capacity = (capacity + page - 1) / page * page;
    void* mapped =
        m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
               : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    m_data = static_cast<char*>(mapped);
    m_capacity = capacity;
    return true;
}

std::span<const std::uint8_t> BodyBuffer::Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(m_data), m_size};
}

std::string_view BodyBuffer::Text() const {
    return {m_data, m_size};
}

void BodyBuffer::Release() {
    if (m_data)
        ::munmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

} // namespace viewer
