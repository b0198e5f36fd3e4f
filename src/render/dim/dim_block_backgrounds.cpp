// Text backgrounds of dimensions drawn through their block.
#include "render/dim/dim_block_backgrounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/dim_text_metrics.h"
#include "render/style_font.h"
#include "render/text_boxes.h"
#include "text/mtext_outlines.h"
#include "text/text_placement.h"
#include "text/text_shown.h"

namespace quodra::render {

namespace {

using geom::Vec2;

// Finds which texts in a dimension's block need a background and where it goes. The block's solids
// are gathered first, then each text's tight ink box is tested against them, and an unmasked text
// gives a box widened by the margin. text_box_quad serves both steps, with margin 0 for the test.
// The remaining functions recognise the entities a background must come before and choose the
// overall dimension scale.
constexpr std::size_t kMaxTexts = 64;
constexpr std::size_t kMaxSolids = 256;

// Positive when p lies left of the line from a to b, negative on its right, and zero on the line.
double cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Strictly inside the solid's quadrilateral (corners taken first, second, fourth,
// third, as solids store them): every edge that counts sees the point on one side.
bool strictly_inside(const doc::Solid& s, Vec2 p) {
  // Taking the corners as 0, 1, 3, 2 walks around the outline. Stored order would cross over
  // itself like a bow tie.
  const Vec2 q[4] = {s.corners[0].xy(), s.corners[1].xy(), s.corners[3].xy(), s.corners[2].xy()};
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = cross(q[i], q[(i + 1) % 4], p);
    // A repeated corner gives an edge of no length and a zero product, so skipping it lets
    // triangular solids work too.
    if (std::abs(c) <= 1e-12) continue;
    (c > 0 ? positive : negative)++;
  }
  // Either sign will do as long as the signs agree, so the solid may run clockwise or
  // counter-clockwise. A solid collapsed to one point has no edge that counts and holds nothing.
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
    // Indices beyond the polylines are skipped, so a stale entry cannot read out of range.
    if (i >= g.polylines.size()) continue;
    const std::vector<Vec2>& pl = g.polylines[i];
    for (std::size_t k = 1; k < pl.size(); ++k)
      if (geom::length(pl[k - 1] - line->a.xy()) < 1e-6 && geom::length(pl[k] - line->b.xy()) < 1e-6) return true;
  }
  return false;
}

// The box of the ink a text draws, squared to the text's direction and widened by the
// margin: a background covers the characters, not the space their font reserves.
std::optional<TextQuad> text_box_quad(const doc::Drawing& drawing, const doc::EntityKind& kind, double margin) {
  const double m = std::isfinite(margin) ? margin : 0;
  if (const auto* t = kind.get_if<doc::Text>()) {
    double phi = t->rotation;
    // Aligned and fitted texts take their direction from their two points, not the stored
    // rotation: from (0,0) to (0,5) the angle is π/2. Points that coincide give no direction, so
    // the rotation stays.
    if (t->align_pt && (t->halign == doc::TextHAlign::Aligned || t->halign == doc::TextHAlign::Fit)) {
      const Vec2 d = t->align_pt->xy() - t->insert.xy();
      if (geom::length(d) > 1e-12) {
        phi = std::atan2(d.y, d.x);
        if (phi < 0) phi += 2 * geom::kPi;
      }
    }
    const text::PlacedText placed = text::text_outlines_with_box(
        style_font(drawing, t->style), text::text_shown(t->value).text, text_layout_params(drawing, *t));
    const double c = std::cos(phi), s = std::sin(phi);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The limits start reversed, so a text without ink leaves u0 above u1 and is turned away
    // below.
    double u0 = kInf, u1 = -kInf, v0 = kInf, v1 = -kInf;
    auto take = [&](const text::Path& path) {
      for (const Vec2 p : path) {
        // Measures the point along the text direction (u) and across it (v). At an angle of π/2
        // the point (0,3) becomes u = 3, v = 0.
        const double u = p.x * c + p.y * s, v = p.y * c - p.x * s;
        if (!std::isnan(u)) u0 = std::min(u0, u), u1 = std::max(u1, u);
        if (!std::isnan(v)) v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
    };
    for (const text::Path& path : placed.outlines.strokes) take(path);
    for (const std::vector<text::Path>& glyph : placed.outlines.fills)
      for (const text::Path& path : glyph) take(path);
    // Ink needs some width, but its height may be zero, as for a single flat stroke. An infinite
    // limit makes the sum non-finite and is refused here too.
    if (!(u0 < u1) || !std::isfinite(u0 + u1 + v0 + v1)) return std::nullopt;
    auto back = [&](double u, double v) { return Vec2{u * c - v * s, u * s + v * c}; };
    return TextQuad{back(u0 - m, v0 - m), back(u1 + m, v0 - m), back(u1 + m, v1 + m), back(u0 - m, v1 + m)};
  }
  if (const auto* mt = kind.get_if<doc::MText>()) {
    // Laying out an unrotated copy gives an upright box that fits the text. The turn is applied to
    // its corners afterwards.
    doc::MText upright = *mt;
    upright.rotation = 0;
    const text::MTextOutlines laid_out = text::layout_mtext_outlines(text::text_shown(upright.contents).text,
                                                                     mtext_layout_params(drawing, upright));
    const geom::Extents& e = laid_out.extents;
    if (!(e.min.x <= e.max.x && e.min.y <= e.max.y && e.max.x - e.min.x > 0)) return std::nullopt;
    const double turn = std::isfinite(mt->rotation) ? mt->rotation : 0.0;
    const double c = std::cos(turn), s = std::sin(turn);
    const Vec2 at = mt->insert.xy();
    auto place = [&](double x, double y) {
      // Turns about the insertion point: with the insertion at (1,1) and a quarter turn, (3,1)
      // moves to (1,3).
      const Vec2 q{x - at.x, y - at.y};
      return at + Vec2{q.x * c - q.y * s, q.x * s + q.y * c};
    };
    return TextQuad{place(e.min.x - m, e.min.y - m), place(e.max.x + m, e.min.y - m), place(e.max.x + m, e.max.y + m),
                    place(e.min.x - m, e.max.y + m)};
  }
  return std::nullopt;
}

std::vector<TextQuad> dimension_text_backgrounds(const doc::Drawing& drawing, const doc::BlockDefinition& block,
                                                 double margin) {
  // Solids are collected in a pass of their own, so one stored after a text in the block can still
  // mask it.
  std::vector<const doc::Solid*> solids;
  block.entities.for_each([&](const doc::Entity& e) {
    if (const auto* s = e.kind.get_if<doc::Solid>(); s && solids.size() < kMaxSolids) solids.push_back(s);
  });
  std::vector<TextQuad> out;
  std::size_t texts = 0;
  block.entities.for_each([&](const doc::Entity& e) {
    if (texts >= kMaxTexts || !(e.kind.get_if<doc::Text>() || e.kind.get_if<doc::MText>())) return;
    // Counted before the box is worked out, so blank and masked texts use up the limit as well.
    ++texts;
    // The test uses the box without margin: a solid that covers the characters is enough, even if
    // it stops short of the widened box.
    if (auto tight = text_box_quad(drawing, e.kind, 0); tight && masked(*tight, solids)) return;
    if (auto box = text_box_quad(drawing, e.kind, margin)) out.push_back(*box);
  });
  return out;
}

double effective_dimscale(const doc::Drawing& drawing, const doc::DimStyle& style) {
  // A style scale of 0 falls through to the drawing's value: a header of 2.5 then gives 2.5, and a
  // NaN header gives 1.
  if (std::isfinite(style.scale) && style.scale > 0) return style.scale;
  const double header = doc::header_dimscale(drawing);
  return std::isfinite(header) && header > 0 ? header : 1.0;
}

}  // namespace quodra::render
