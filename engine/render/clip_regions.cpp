#include "engine/render/clip_regions.h"

#include <algorithm>

namespace engine {
namespace {

// Cuts `area` along every mask edge into a grid, keeps the cells that are (or are not) covered,
// and merges runs of kept cells in each row. Masks per sprite are few, so the grid stays small.
std::vector<ScreenRect> cells(const ScreenRect& area, const std::vector<ScreenRect>& masks,
                              bool inside) {
    std::vector<ScreenRect> out;
    if (area.empty()) return out;
    std::vector<float> xs{area.x0, area.x1}, ys{area.y0, area.y1};
    for (const auto& m : masks) {
        for (float x : {m.x0, m.x1})
            if (x > area.x0 && x < area.x1) xs.push_back(x);
        for (float y : {m.y0, m.y1})
            if (y > area.y0 && y < area.y1) ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        const float cy = (ys[j] + ys[j + 1]) / 2;
        bool open = false;
        float start = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            const float cx = (xs[i] + xs[i + 1]) / 2;
            bool covered = false;
            for (const auto& m : masks)
                if (!m.empty() && cx > m.x0 && cx < m.x1 && cy > m.y0 && cy < m.y1) covered = true;
            const bool keep = covered == inside;
            if (keep && !open) {
                open = true;
                start = xs[i];
            }
            if (!keep && open) {
                out.push_back({start, ys[j], xs[i], ys[j + 1]});
                open = false;
            }
        }
        if (open) out.push_back({start, ys[j], xs.back(), ys[j + 1]});
    }
    return out;
}

}  // namespace

std::vector<ScreenRect> insideMasks(const ScreenRect& area, const std::vector<ScreenRect>& masks) {
    return cells(area, masks, true);
}

std::vector<ScreenRect> outsideMasks(const ScreenRect& area, const std::vector<ScreenRect>& masks) {
    return cells(area, masks, false);
}

}  // namespace engine
