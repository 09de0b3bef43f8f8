// Splitting a rectangle into disjoint clip rectangles inside or outside a set of mask
// rectangles, so that masked sprites can be drawn with plain rectangular clipping on every
// renderer (hardware or software).
#pragma once

#include <vector>

#include "engine/render/painter.h"

namespace engine {

/// Disjoint rectangles covering the part of `area` inside the union of `masks`.
std::vector<ScreenRect> insideMasks(const ScreenRect& area, const std::vector<ScreenRect>& masks);
/// Disjoint rectangles covering the part of `area` outside every mask.
std::vector<ScreenRect> outsideMasks(const ScreenRect& area, const std::vector<ScreenRect>& masks);

}  // namespace engine
