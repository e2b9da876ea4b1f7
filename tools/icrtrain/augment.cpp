#include "augment.h"

#include <algorithm>
#include <cmath>

#include "parallel.h"
#include "render.h"

namespace icrtrain {

namespace {

struct InkBox {
    int x0, y0, x1, y1;
    bool empty() const { return x1 < x0; }
};

InkBox FindInkBox(const Bitmap& b)
{
    InkBox box{b.width, b.height, -1, -1};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y)) {
                box.x0 = std::min(box.x0, x);
                box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

// Grows ink to the left and right only, steps times.
Bitmap GrowAcross(Bitmap b, int steps)
{
    for (int s = 0; s < steps; ++s) {
        Bitmap next = b;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (!b.at(x, y) && ((x > 0 && b.at(x - 1, y)) || (x + 1 < b.width && b.at(x + 1, y))))
                    next.at(x, y) = 1;
        b = std::move(next);
    }
    return b;
}

} // namespace

Bitmap HollowGlyph(const Bitmap& cell, Rng& rng)
{
    const InkBox box = FindInkBox(cell);
    const double pen = StrokeWidth(cell);
    if (box.empty() || pen <= 0)
        return {};
    // Room around the ink bounds how far the strokes may grow.
    const int margin = std::min({box.x0, box.y0, cell.width - 1 - box.x1, cell.height - 1 - box.y1});
    // Growing too far closes the counters of a small letter.
    const int room = std::max(0, std::min(margin - 1, (box.y1 - box.y0 + 1) / 9));
    const int grow = std::clamp(static_cast<int>(std::lround(pen * rng.uniform(0.8, 1.8))), 0, room);
    const int line = std::max(1, static_cast<int>(std::lround(pen * rng.uniform(0.5, 0.85))));
    // A hollow stroke needs a contour on either side and a gap between them.
    if (pen + 2 * grow < 2 * line + 2)
        return {};
    Bitmap outer = cell;
    for (int i = 0; i < grow; ++i)
        outer = Morph(outer, true);
    Bitmap inner = outer;
    for (int i = 0; i < line; ++i)
        inner = Morph(inner, false);
    for (std::size_t i = 0; i < outer.ink.size(); ++i)
        outer.ink[i] = outer.ink[i] && !inner.ink[i];
    return outer;
}

Bitmap SqueezeGlyph(const Bitmap& cell, double factor)
{
    const InkBox box = FindInkBox(cell);
    if (box.empty() || factor <= 0 || factor >= 1)
        return cell;
    const double pen = StrokeWidth(cell);
    const double centre = (box.x0 + box.x1 + 1) / 2.0;
    Bitmap out(cell.width, cell.height);
    // Each target pixel takes the source pixel its centre maps back to.
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = 0; x < cell.width; ++x) {
            const double sx = centre + (x + 0.5 - centre) / factor;
            const int ix = static_cast<int>(std::floor(sx));
            if (ix >= box.x0 && ix <= box.x1)
                out.at(x, y) = cell.at(ix, y);
        }
    const int steps = static_cast<int>(std::lround(pen * (1.0 - factor) / 2.0));
    return GrowAcross(std::move(out), steps);
}

namespace {

// A monotone piecewise-linear map of [lo, hi] onto itself that sends mid to
// moved (strictly between lo and hi); inverse() gives the source coordinate.
struct AxisWarp {
    double lo, hi, mid, moved;
    double inverse(double t) const
    {
        if (t <= lo || t >= hi)
            return t;
        return t < moved ? lo + (t - lo) * (mid - lo) / (moved - lo) : mid + (t - moved) * (hi - mid) / (hi - moved);
    }
};

} // namespace

Bitmap WarpGlyph(const Bitmap& cell, double strength, Rng& rng)
{
    const InkBox box = FindInkBox(cell);
    if (box.empty() || strength <= 0)
        return cell;
    strength = std::min(strength, 0.45); // the middle stays inside the box
    const double w = box.x1 - box.x0 + 1, h = box.y1 - box.y0 + 1;
    const AxisWarp ax{double(box.x0), box.x1 + 1.0, box.x0 + w / 2, box.x0 + w / 2 + w * strength * rng.uniform(-1, 1)};
    const AxisWarp ay{double(box.y0), box.y1 + 1.0, box.y0 + h / 2, box.y0 + h / 2 + h * strength * rng.uniform(-1, 1)};
    // Uprights bowed: a sideways offset that is zero at top and bottom.
    const double bow = w * strength * 0.5 * rng.uniform(-1, 1);
    Bitmap out(cell.width, cell.height);
    for (int y = 0; y < cell.height; ++y) {
        const double sy = ay.inverse(y + 0.5);
        const double v = std::clamp((sy - box.y0) / h, 0.0, 1.0);
        const double shift = bow * 4 * v * (1 - v);
        for (int x = 0; x < cell.width; ++x) {
            const double sx = ax.inverse(x + 0.5 - shift);
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            if (cell.inside(ix, iy))
                out.at(x, y) = cell.at(ix, iy);
        }
    }
    return out;
}

DerivedSamples DeriveSamples(const std::vector<LabelledImage>& samples, const AugmentOptions& o)
{
    DerivedSamples out;
    if (!o.any())
        return out;
    // Each sample's copies in the order hollow, narrowed, warped.
    std::vector<std::vector<Bitmap>> copies(samples.size());
    ParallelFor(samples.size(), o.threads, [&](std::size_t i, int) {
        Rng rng = Rng::Stream(o.seed, i);
        const bool h = rng.chance(o.hollow);
        const bool s = rng.chance(o.squeeze);
        const double factor = rng.uniform(0.45, 0.8);
        if (h) {
            Bitmap b = HollowGlyph(samples[i].image, rng);
            if (!b.ink.empty())
                copies[i].push_back(std::move(b));
        }
        if (s)
            copies[i].push_back(SqueezeGlyph(samples[i].image, factor));
        // Drawn last so that the copies above stay as they were without it.
        // A share above one gives that many copies on average.
        const int warped = static_cast<int>(o.warp) + (rng.chance(o.warp - std::floor(o.warp)) ? 1 : 0);
        for (int c = 0; c < warped; ++c)
            copies[i].push_back(WarpGlyph(samples[i].image, o.warpStrength, rng));
    });
    for (std::size_t i = 0; i < samples.size(); ++i)
        for (auto& copy : copies[i]) {
            out.images.push_back(LabelledImage{samples[i].label, std::move(copy)});
            out.from.push_back(i);
        }
    return out;
}

} // namespace icrtrain
