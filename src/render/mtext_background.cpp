// Column boxes take the ink of the paths: a point belongs to the last column that starts
// left of it, or to the next one when that lies nearer; a stroke that crosses from one
// column into another stretches both, so no glyph is left half outside.
#include "render/mtext_background.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/text_boxes.h"
#include "text/text_shown.h"

namespace quodra::render {

using geom::Vec2;

namespace {

struct Box {
  Vec2 min, max;
  void add(Vec2 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
};

// Needs boxes sorted by their left edge for the binary search. With columns 0 to 10 and 14 to 24,
// x = 13 is 1 from the second and 3 from the first, so it goes to the second; x = 11 goes to the
// first, as does a tie.
std::size_t box_for(const std::vector<Box>& boxes, double x) {
  const auto after = std::upper_bound(boxes.begin(), boxes.end(), x, [](double v, const Box& b) { return v < b.min.x; });
  const auto k = static_cast<std::size_t>(after - boxes.begin());
  if (k == 0) return 0;
  if (k == boxes.size()) return k - 1;
  return boxes[k].min.x - x < x - boxes[k - 1].max.x ? k : k - 1;
}

}  // namespace

std::vector<BackgroundQuad> mtext_background_quads(const doc::Drawing& drawing, const doc::MText& mtext,
                                                   const text::MTextOutlines& laid_out) {
  const double turn = std::isfinite(mtext.rotation) ? mtext.rotation : 0.0;
  std::optional<text::MTextOutlines> upright;
  // Column boxes are axis-aligned, so they fit only unrotated text. Turned text is laid out again
  // upright, and the finished quads are rotated instead.
  if (turn != 0.0) {
    doc::MText copy = mtext;
    copy.rotation = 0.0;
    copy.background.reset();
    upright = text::layout_mtext_outlines(text::text_shown(copy.contents).text, mtext_layout_params(drawing, copy));
  }
  const text::MTextOutlines& layout = upright ? *upright : laid_out;

  std::vector<Box> boxes;
  for (const auto& [lo, hi] : layout.column_extents) boxes.push_back({lo, hi});
  std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.min.x < b.min.x; });
  if (!boxes.empty()) {
    for (const text::Path& path : layout.paths) {
      constexpr std::size_t kNone = static_cast<std::size_t>(-1);
      std::size_t previous = kNone;
      for (const Vec2& p : path) {
        // A non-finite point breaks the stroke: the points on either side of it are not treated as
        // joined.
        if (!geom::is_finite(p)) {
          previous = kNone;
          continue;
        }
        const std::size_t b = box_for(boxes, p.x);
        boxes[b].add(p);
        // When a stroke changes column, the point it arrives at also widens the column it left.
        if (previous != kNone && previous != b) boxes[previous].add(p);
        previous = b;
      }
    }
  }

  // A scale of 1.5 at height 2 gives a margin of 1. Scales below 1 add none, and those above 5
  // count as 5.
  double margin = std::clamp(mtext.background ? mtext.background->scale - 1.0 : 0.0, 0.0, 4.0) *
                  std::max(mtext.height, 0.0);
  if (!std::isfinite(margin)) margin = 0.0;  // a NaN scale or height adds nothing
  const Vec2 at = mtext.insert.xy();
  const double c = std::cos(turn), s = std::sin(turn);
  // Takes offsets from the insertion point and turns them about it, which is why that point is
  // subtracted from the corners below.
  auto place = [&](double x, double y) { return at + Vec2{x * c - y * s, x * s + y * c}; };
  std::vector<BackgroundQuad> quads;
  for (const Box& b : boxes) {
    // Tested before the margin is added, so an empty column does not become a patch made of margin
    // alone.
    if (!(b.max.x - b.min.x > 0) || !(b.max.y - b.min.y > 0)) continue;
    const double x0 = b.min.x - margin - at.x, x1 = b.max.x + margin - at.x;
    const double y0 = b.min.y - margin - at.y, y1 = b.max.y + margin - at.y;
    quads.push_back({place(x0, y0), place(x1, y0), place(x1, y1), place(x0, y1)});
  }
  return quads;
}

std::vector<geom::Vec2> quads_to_triangles(const std::vector<BackgroundQuad>& quads) {
  std::vector<geom::Vec2> tris;
  tris.reserve(quads.size() * 6);
  // Both triangles share the diagonal from corner 0 to corner 2, so the corners must stay in order
  // round the quad.
  for (const BackgroundQuad& q : quads) tris.insert(tris.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  return tris;
}

}  // namespace quodra::render
