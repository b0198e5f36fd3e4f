// Text backgrounds of dimensions drawn through their block.
#include "render/dim/dim_block_backgrounds.h"

#include <cmath>

#include "doc/dim_text_metrics.h"
#include "render/text_boxes.h"

namespace quodra::render {

namespace {

using geom::Vec2;

constexpr std::size_t kMaxTexts = 64;
constexpr std::size_t kMaxSolids = 256;

double cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Strictly inside the solid's quadrilateral (corners taken first, second, fourth,
// third, as solids store them): every edge that counts sees the point on one side.
bool strictly_inside(const doc::Solid& s, Vec2 p) {
  const Vec2 q[4] = {s.corners[0].xy(), s.corners[1].xy(), s.corners[3].xy(), s.corners[2].xy()};
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = cross(q[i], q[(i + 1) % 4], p);
    if (std::abs(c) <= 1e-12) continue;
    (c > 0 ? positive : negative)++;
  }
  return positive + negative >= 1 && (positive == 0 || negative == 0);
}

// Whether the solids, taken in order, cover the four corners: a corner inside the
// current solid moves on to the next corner, one outside moves on to the next solid.
bool masked(const TextQuad& box, const std::vector<const doc::Solid*>& solids) {
  std::size_t corner = 0;
  for (const doc::Solid* s : solids)
    while (corner < 4 && strictly_inside(*s, box[corner])) ++corner;
  return corner == 4;
}

}  // namespace

bool is_dimension_text_or_line(const doc::EntityKind& kind, const DimGraphics& g) {
  if (kind.get_if<doc::Text>() || kind.get_if<doc::MText>()) return true;
  const auto* line = kind.get_if<doc::Line>();
  if (!line) return false;
  // One segment, in the same direction, of a line drawn over the text.
  for (std::size_t i : g.after_text) {
    if (i >= g.polylines.size()) continue;
    const std::vector<Vec2>& pl = g.polylines[i];
    for (std::size_t k = 1; k < pl.size(); ++k)
      if (geom::length(pl[k - 1] - line->a.xy()) < 1e-6 && geom::length(pl[k] - line->b.xy()) < 1e-6) return true;
  }
  return false;
}

std::optional<TextQuad> text_box_quad(const doc::Drawing& drawing, const doc::EntityKind& kind, double margin) {
  std::optional<TextCorners> frame;  // top-left, top-right, bottom-right, bottom-left
  if (const auto* t = kind.get_if<doc::Text>()) frame = text_corners(drawing, *t);
  else if (const auto* m = kind.get_if<doc::MText>()) frame = mtext_corners(drawing, *m);
  if (!frame) return std::nullopt;
  const auto& [tl, tr, br, bl] = *frame;
  const double width = geom::length(br - bl), height = geom::length(tl - bl);
  if (!(width > 0) || !std::isfinite(width + height)) return std::nullopt;
  const Vec2 u = (br - bl) * (1 / width);
  const Vec2 v = height > 0 ? (tl - bl) * (1 / height) : Vec2{-u.y, u.x};
  const double m = std::isfinite(margin) ? margin : 0;
  return TextQuad{bl - u * m - v * m, br + u * m - v * m, tr + u * m + v * m, tl - u * m + v * m};
}

std::vector<TextQuad> dimension_text_backgrounds(const doc::Drawing& drawing, const doc::BlockDefinition& block,
                                                 double margin) {
  std::vector<const doc::Solid*> solids;
  block.entities.for_each([&](const doc::Entity& e) {
    if (const auto* s = e.kind.get_if<doc::Solid>(); s && solids.size() < kMaxSolids) solids.push_back(s);
  });
  std::vector<TextQuad> out;
  std::size_t texts = 0;
  block.entities.for_each([&](const doc::Entity& e) {
    if (texts >= kMaxTexts || !(e.kind.get_if<doc::Text>() || e.kind.get_if<doc::MText>())) return;
    ++texts;
    if (auto tight = text_box_quad(drawing, e.kind, 0); tight && masked(*tight, solids)) return;
    if (auto box = text_box_quad(drawing, e.kind, margin)) out.push_back(*box);
  });
  return out;
}

double effective_dimscale(const doc::Drawing& drawing, const doc::DimStyle& style) {
  if (std::isfinite(style.scale) && style.scale > 0) return style.scale;
  const double header = doc::header_dimscale(drawing);
  return std::isfinite(header) && header > 0 ? header : 1.0;
}

}  // namespace quodra::render
