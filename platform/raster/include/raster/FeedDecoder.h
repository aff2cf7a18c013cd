// Decodes the first page of a TIFF while its bytes arrive, so a viewer can paint the rows that
// are ready and the rest as it comes.
//
// Bi-level pages stored in strips are decoded strip by strip; a strip that has only partly
// arrived is decoded as far as its data go (libtiff's codecs fill a cut strip with white and
// warn at the row where the data ran out: only the rows above that warning count as ready).
// Every other kind of page, and a file whose directory follows its image data, is decoded
// whole by Finish. The decoder keeps no copy of the file: it reads the caller's buffer, which
// holds the file once however large it grows.
#pragma once

#include "raster/Image.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace raster {

class FeedDecoder {
public:
    FeedDecoder();
    ~FeedDecoder();
    FeedDecoder(const FeedDecoder&) = delete;
    FeedDecoder& operator=(const FeedDecoder&) = delete;

    // `arrived` is every byte of the file that has arrived so far, from its first one, in the
    // caller's buffer; decodes what the bytes new since the last call complete. The buffer may
    // have moved or grown since then, but the bytes it held must be unchanged. It is read only
    // during the call: nothing of it is kept.
    void Feed(std::span<const std::uint8_t> arrived);
    // The whole file has arrived (or no more will) and is `file`, read as Feed reads: decodes
    // what is left. Returns kOk, or the status of a file that could not be read whole (the rows
    // already shown stay). Feeding after it throws std::logic_error.
    int Finish(std::span<const std::uint8_t> file);

    // The page, allocated once its size is known; rows below RowsReady() are white.
    const Image& Picture() const { return m_image; }
    bool HasPicture() const { return !m_image.Empty(); }
    // Rows from the top that hold decoded data.
    int RowsReady() const { return m_rowsReady; }
    // Rows that became ready since the last call, as [first, end); empty when none did.
    std::pair<int, int> TakeNewRows();

private:
    struct Tiff;
    void TryOpen();
    void DecodeAvailable(bool final);
    void PlaceRows(const std::uint8_t* raw, int firstRow, int rows);
    void Read(std::span<const std::uint8_t> arrived);
    void* Input(std::uint64_t offset) const;

    std::span<const std::uint8_t> m_bytes; // the caller's bytes, during a call only
    std::unique_ptr<Tiff> m_tiff;
    Image m_image;
    bool m_progressive = false;
    bool m_finished = false;
    bool m_invert = false; // MINISWHITE: a set bit is black
    int m_rowsReady = 0;
    int m_rowsTaken = 0;
    std::uint32_t m_nextStrip = 0;
    std::size_t m_partialTried = 0; // strip bytes available at the last decode of a cut strip
    std::vector<std::uint8_t> m_stripBuffer;
};

} // namespace raster
