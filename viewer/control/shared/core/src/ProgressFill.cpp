/*
 * Turns a position within a range into a percentage and then into the filled part of a progress
 * bar in pixels. SetRange must supply the distance that Percent divides by, and FilledPart builds
 * on Percent.
 */
#include "viewershared/ProgressFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace viewer {

void ProgressState::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    // Widened first, because the distance between two ints can exceed int. An empty range counts
    // as 1 so that Percent never divides by zero.
    const std::int64_t d = std::llabs(static_cast<std::int64_t>(upper) - lower);
    m_range = d == 0 ? 1 : static_cast<int>(std::min<std::int64_t>(d, 0x7FFFFFFF));
}

int ProgressState::Percent() const {
    // For a range of -50 to 50 at position 0, this is (100 / 100) * (50 + 0) = 50. The clamp below
    // protects the cast and does not limit the result to 100.
    const double p = (100.0 / m_range) * (std::fabs(static_cast<double>(m_lower)) + m_position);
    return static_cast<int>(std::clamp(p, -1e9, 1e9));
}

ProgressState::Fill ProgressState::FilledPart(int clientWidth, int clientHeight) const {
    Fill f;
    // 0.01 is held in single precision (0.0099999998), so whole products fall just short.
    constexpr double kHundredth = static_cast<double>(0.01f);
    const double right = static_cast<double>(clientWidth) * kHundredth * Percent();
    // At 50 percent of 200 pixels the product is just under 100, so the edge is 99 and the width
    // below is 97.
    int edge = static_cast<int>(std::clamp(right, -1e9, 1e9));
    if (edge > clientWidth)
        edge = clientWidth - 1;
    f.rightEdge = edge;
    f.width = std::max(0, edge - 2);
    f.height = std::max(0, clientHeight - 2);
    // If one dimension is gone, both become zero, so callers never get a fill with only one.
    if (f.width == 0 || f.height == 0)
        f.width = f.height = 0;
    return f;
}

} // namespace viewer
