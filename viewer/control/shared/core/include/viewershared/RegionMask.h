// A region the viewer drew as the raster layer's region, so imaging operations, copies and
// pastes limited to it cover exactly the pixels the drawn shape holds.
#pragma once

#include "raster/Region.h"
#include "viewershared/RegionShape.h"

namespace viewer {

// The raster region holding the same pixels as shape.Contains; empty for an empty shape.
raster::Region ToRasterRegion(const RegionShape& shape);

} // namespace viewer
