// TIFF fixtures of the merge tests: pages that carry a readable label, stored as group 4 or as
// 8-bit grey compressed with LZW or JPEG.
#pragma once

#include "officesim/Fixtures.h"
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace mergetest {

enum class Kind { G4, Lzw, JpegGrey };

// A TIFF with one labelled page per label, stored as `kind` (LZW and JPEG pages are 8-bit grey).
inline void MakeTiff(const std::filesystem::path& path, const std::vector<std::string>& labels, Kind kind) {
    for (const auto& label : labels) {
        const std::filesystem::path one = path.string() + ".page";
        testsupport::WriteFile(one, officesim::MakeLabelledG4Tiff(label, 640, 240));
        raster::Image bits;
        ASSERT_EQ(raster::TiffLoad(one, 0, bits), raster::kOk);
        std::filesystem::remove(one);
        raster::Image page;
        int code = raster::kTiffG4;
        if (kind == Kind::G4) {
            page = bits;
        } else {
            ASSERT_TRUE(page.Allocate(bits.Width(), bits.Height(), 8));
            ASSERT_EQ(raster::To8Bit(bits, bits.Whole(), page, page.Whole()), raster::kOk);
            code = kind == Kind::Lzw ? raster::kTiffLzw : raster::kTiffJpeg;
        }
        ASSERT_EQ(raster::TiffWritePage(path, page, page.Whole(), code, INT_MAX, {}), raster::kOk);
    }
}

inline std::vector<std::string> Labels(const std::filesystem::path& tiff) {
    const std::string bytes = testsupport::ReadFile(tiff);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < officesim::CountTiffPages(bytes); ++i)
        labels.push_back(officesim::ReadTiffLabel(bytes, static_cast<int>(i)).value_or("?"));
    return labels;
}

} // namespace mergetest
