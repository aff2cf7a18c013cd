// The body of the data path's transfer, held once in memory as it arrives.
//
// The bytes lie in one buffer that is never copied as it grows: its pages come from an anonymous
// mapping, which the kernel grows in place or moves without copying (mremap). So a body costs its
// own size however it arrives, with its length announced or not, and the buffer is read where it
// is (by the progressive decoder, and when the cache file is written).
//
// As the transfer's sink it also bounds text: a body is refused once it passes the text limit
// when the transfer was begun as a text page, or when its answer names a text type (an HTML
// page answering an image request). The transfer then fails.
#pragma once

#include <http/Transfer.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace viewer {

// Whether a Content-Type names text (text/html, text/plain, ...): the answer is a text page.
bool IsTextType(std::string_view contentType);

class BodyBuffer : public http::BodySink {
public:
    BodyBuffer() = default;
    ~BodyBuffer() override;
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    // Before `transfer` starts with this sink: empties the buffer and sets the text limit of its
    // body. A text page is bounded from its first byte; any other body once its answer's
    // Content-Type (read from `transfer`, which must outlive the transfer) names text.
    void Begin(const http::Transfer& transfer, bool textPage, std::uint64_t textLimit);

    bool Restart() override;
    // False, keeping what was written, when the bytes would pass the text limit of a text body
    // or no memory is left for them.
    bool Write(const char* data, std::size_t size) override;

    // The bytes written since Begin or the last Restart, in place: valid until the next Write,
    // Restart, Begin or Release (a Write may move them).
    std::span<const std::uint8_t> Bytes() const;
    std::string_view Text() const;
    std::size_t Size() const { return m_size; }
    // Gives the memory back; the buffer is empty afterwards.
    void Release();

private:
    bool Reserve(std::size_t size);

    const http::Transfer* m_transfer = nullptr;
    bool m_textPage = false;
    bool m_typeRead = false; // the answer's type was read at its first byte
    std::uint64_t m_textLimit = 0;
    std::uint64_t m_limit = 0; // the limit in force for this body
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0; // bytes mapped
};

} // namespace viewer
