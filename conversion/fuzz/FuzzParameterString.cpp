// Feeds arbitrary bytes to the parameter-string parser and the number reader.
#include "conversion/ParameterString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input may hold zero bytes or none at the end; the view carries its own length, so
    // nothing relies on a terminator.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    raskel::ParsedJob job = raskel::ParseParameterString(
        text, [size](const std::string& path) { return static_cast<std::int32_t>(path.size() + size) - 1000; });
    double value = raskel::NumericValue(text);
    // Writing to a volatile keeps the optimizer from dropping the conversion as unused.
    volatile std::int32_t whole = raskel::WholeNumber(value);
    (void)whole;
    for (const std::string* field : {&job.sizeWidth, &job.pageFirst, &job.resolutionY, &job.cropBottom})
        (void)raskel::WholeNumber(raskel::NumericValue(*field));
    (void)raskel::SplitFields(text, 9);
    return 0;
}
