// Entity outlines as chains and pick distances, kind by kind.
#include "engine/pick/hit_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "base/ascii.h"
#include "doc/entity/array_copies.h"
#include "doc/entity/region_measures.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/detail/numbers.h"
#include "engine/spatial/shown.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/curve_geometry.h"
#include "render/dimension_graphics.h"
#include "render/entity_extents.h"
#include "render/hatch/hatch_pattern_lines.h"
#include "render/near/block_geometry.h"
#include "render/near/block_margins.h"
#include "render/near/near_context.h"
#include "render/text_geometry.h"

namespace quodra::engine::pick {

namespace {

using geom::Vec2;
// Nesting level at which block content is no longer followed, so a block that contains itself,
// directly or through others, ends here instead of recursing on.
constexpr int kMaxDepth = 16;

// A query that only needs what lies within a window (drawing coordinates): block
// content whose sure box misses the window is passed over.
struct Near {
  const doc::Drawing& d;
  // Owned by the caller and only referenced, so it must outlive this object; what is cached in it
  // serves later queries too.
  NearLookup& lookup;
  geom::Extents window;
  // Made on first use and kept in the lookup, so a query that never meets a block does not pay for
  // it.
  render::NearContext& context() {
    if (!lookup.context) lookup.context = render::near_context_cached(d);
    return *lookup.context;
  }
  // The block's boxes and the window in its coordinates, when they can be used.
  struct Local {
    std::shared_ptr<const render::BlockNearGeometry> geometry;
    // Empty when the boxes cannot be used; both tests below then answer false and everything is
    // looked at.
    std::optional<geom::Extents> window;
    // Incomplete geometry cannot rule out the block as a whole, because its extents may not cover
    // all content; single members can still be ruled out by their own boxes.
    bool skips_all() const { return window && !geometry->incomplete && render::boxes_disjoint(geometry->extents, *window); }
    // The index is the member's position among all entities of the block, undrawn ones included.
    bool skips(std::size_t i) const { return window && render::boxes_disjoint(geometry->boxes[i], *window); }
  };
  // The boxes of a block whose content lies one level below `depth`.
  std::shared_ptr<const render::BlockNearGeometry> geometry(const doc::BlockDefinition& block, int depth) {
    return render::block_geometry_cached(context(), d, block, static_cast<std::uint64_t>(depth) + 1);
  }
  Local local(std::shared_ptr<const render::BlockNearGeometry> g, const doc::BlockDefinition& block,
              const geom::Affine2& t) const {
    Local out{std::move(g), std::nullopt};
    // The boxes are matched to members by position alone, so a differing count makes them unusable
    // and the window is left empty.
    if (out.geometry->boxes.size() == block.entities.count()) out.window = render::window_in_block_space(window, t);
    return out;
  }
};

// Block members that are drawn: not invisible, and on layer "0" (which takes the
// reference's) or a layer that is on and thawed.
bool member_drawn(const doc::Drawing& d, const doc::Entity& m) {
  if (!m.common.visible) return false;
  // Answered before the layer lookup, so the on and frozen state of layer "0" itself plays no part
  // here.
  if (m.common.layer == "0") return true;
  const doc::Layer* l = doc::layer_by_name(d, m.common.layer);
  // A layer name the drawing does not know counts as shown.
  return !l || (l->on && !l->frozen);
}

Chain box_chain(const geom::Extents& e) {
  // The first corner is repeated at the end, so that walking consecutive pairs gives all four
  // sides.
  return {{e.min.x, e.min.y}, {e.max.x, e.min.y}, {e.max.x, e.max.y}, {e.min.x, e.max.y}, {e.min.x, e.min.y}};
}

bool box_ok(const geom::Extents& e) {
  // The sum is NaN not only for a NaN bound but also when opposite infinities meet, so a box
  // unbounded on both sides is refused although it passes the comparisons.
  return e.min.x <= e.max.x && e.min.y <= e.max.y && !std::isnan(e.min.x + e.min.y + e.max.x + e.max.y);
}

// The curve flattened into `ch` (empty on entry), and what it outlines.
RangeKind flatten_curve(const Curve& c, double tol, Chain& ch) {
  RangeKind kind = RangeKind::Curve;
  std::visit(
      [&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          geom::segment_points(g, tol, ch);
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          // Equal angles mean a full turn, and a negative radius is taken by its size.
          geom::arc_points(geom::ArcGeom{g.center, std::fabs(g.radius), 0.0, 0.0}, tol, ch);
          // The last computed point may differ from the first by rounding, so the chain is closed
          // with the exact first point.
          if (!ch.empty() && !(ch.back() == ch.front())) ch.push_back(ch.front());
          kind = RangeKind::Outline;
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          ch = geom::ellipse_points(g, tol);
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          ch = geom::spline_to_points(g, tol);
        } else if constexpr (std::is_same_v<T, PointCurve>) {
          // The point is doubled to make one segment of no length, which loops over consecutive
          // pairs still measure; one-point chains are what pattern dots become.
          ch = {g.p, g.p};
          kind = RangeKind::Marker;
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // A ray starts at its base and runs one way, a construction line runs both ways. With
          // base (2, 0) and direction (1, 0) the ray begins at x = 2 and the line at 2 - 1e9.
          ch = {g.one_sided ? g.base : g.base - g.direction * 1e9, g.base + g.direction * 1e9};
        } else {
          ch = g.points;
          // The polygon does not store its closing side, so the first vertex is added again; an
          // empty one has no front to read.
          if (!ch.empty()) ch.push_back(ch.front());
          kind = RangeKind::Outline;
        }
      },
      c);
  return kind;
}

// Exactly one chain is added for the curve, even when flattening gives no points.
void curve_chains(const Curve& c, double tol, std::vector<Chain>& out) {
  Chain ch;
  flatten_curve(c, tol, ch);
  out.push_back(std::move(ch));
}

// A gradient or the pattern name SOLID, in upper or lower case, counts as solid even when the flag
// is off, and then no pattern lines are generated.
bool solid_fill(const doc::Hatch& h) { return h.solid || h.gradient.has_value() || base::ascii_iequal(h.pattern, "SOLID"); }

// The entity's curves, then the pattern lines of a hatch as the renderer draws them
// (dashes with their gaps, dots as one-point chains, so a pick in a gap measures to the
// nearest dash end), one chain each.
std::vector<Chain> curve_and_pattern_chains(const doc::Drawing& d, const doc::Entity& e, double tol) {
  // Outline points and pattern points go to separate buffers, and the kind of a range tells
  // point_chains which of the two its offset refers to.
  std::vector<Vec2> outlines, patterns;
  std::vector<PointRange> ranges;
  Chain ch;
  for (const Curve& c : entity_curves(d, e)) {
    ch.clear();
    const RangeKind kind = flatten_curve(c, tol, ch);
    // Recorded before the points are appended, so the buffer's size is still the start of this
    // curve: curves of 3 and 5 points give the ranges 0 + 3 and 3 + 5.
    ranges.push_back({outlines.size(), ch.size(), kind});
    outlines.insert(outlines.end(), ch.begin(), ch.end());
  }
  if (const auto* h = e.kind.get_if<doc::Hatch>(); h && !solid_fill(*h))
    for (const render::HatchPiece& piece : render::hatch_pattern_pieces(d, *h, tol)) {
      // Offsets start from 0 again because pattern points have their own buffer; a piece of a
      // single point is a dot.
      ranges.push_back({patterns.size(), piece.size(), piece.size() == 1 ? RangeKind::PatternDot : RangeKind::PatternDash});
      patterns.insert(patterns.end(), piece.begin(), piece.end());
    }
  return point_chains(ranges, outlines, patterns);
}

geom::Affine2 then(const geom::Affine2& outer, const geom::Affine2& inner) { return geom::affine2_compose(outer, inner); }

// Declared ahead because the functions call each other in a circle: block_chains draws its members
// through drawn_chains, which returns to block_chains for a nested reference and to polylines_at
// for other kinds.
void drawn_chains(const doc::Drawing& d, const doc::Entity& e, double tol, const geom::Affine2& t, int depth,
                  std::size_t& budget, std::vector<Chain>& out, Near* near);
std::vector<Chain> polylines_at(const doc::Drawing& d, const doc::Entity& e, double tol, bool with_box, int depth,
                                std::size_t& budget, Near* near);

// Adds the chains of each instance of a block reference to `out`. `parent` takes the coordinates
// the reference stands in to those of the result, and `budget` is shared by the whole query, so
// deep or wide nesting uses up one common allowance.
void block_chains(const doc::Drawing& d, const doc::Insert& ins, double tol, const geom::Affine2& parent, int depth,
                  std::size_t& budget, std::vector<Chain>& out, Near* near) {
  if (depth >= kMaxDepth) return;
  doc::SharedBlock block = doc::block_by_name(d, ins.block);
  if (!block) return;
  // Fetched once for all instances, since the boxes are in block coordinates; only the window has
  // to be converted per instance.
  const auto boxes = near ? near->geometry(*block, depth) : nullptr;
  for_each_insert_transform(d, ins, [&](const geom::Affine2& inst) {
    if (budget == 0) return false;
    --budget;  // each instance costs at least one unit, so empty blocks stay bounded
    // The instance transform takes block coordinates to the reference's surroundings and `parent`
    // takes those on to the result. As t covers the whole way, the one window in drawing
    // coordinates can be used at any depth.
    const geom::Affine2 t = then(parent, inst);
    std::optional<Near::Local> local;
    if (near) {
      local = near->local(boxes, *block, t);
      // Returning true goes on to the next instance of the array; false would end the whole
      // reference.
      if (local->skips_all()) return true;
    }
    bool stop = false;
    std::size_t i = 0;
    block->entities.for_each([&](const doc::Entity& inner) {
      // Counted before any member is passed over, so the number keeps matching the member's box.
      const std::size_t at = i++;
      // The loop over the members cannot be left early from here, so once the budget is gone the
      // flag makes the remaining visits return at once and then ends the instance loop.
      if (stop || budget == 0) return void(stop = true);
      // Attribute definitions are not part of what a reference shows; its attributes are added
      // separately in entity_drawn_chains.
      if (!member_drawn(d, inner) || inner.kind.is<doc::AttDef>()) return;
      if (local && local->skips(at)) return;
      drawn_chains(d, inner, tol, t, depth + 1, budget, out, near);
    });
    return !stop;
  });
}

void drawn_chains(const doc::Drawing& d, const doc::Entity& e, double tol, const geom::Affine2& t, int depth,
                  std::size_t& budget, std::vector<Chain>& out, Near* near) {
  // A nested reference gets the transform passed on and tests the depth itself, so its points
  // arrive in `out` already converted and must not go through the loop below.
  if (const auto* ins = e.kind.get_if<doc::Insert>()) {
    block_chains(d, *ins, tol, t, depth, budget, out, near);
    return;
  }
  if (depth >= kMaxDepth) return;
  const std::size_t first = out.size();
  // Below the first level the window no longer holds in this entity's coordinates.
  for (Chain& c : polylines_at(d, e, tol, false, depth, budget, nullptr)) out.push_back(std::move(c));
  // Only the chains from `first` on are still in the entity's own coordinates; earlier ones belong
  // to other members and were transformed before.
  for (std::size_t i = first; i < out.size(); ++i) {
    for (Vec2& p : out[i]) p = t.apply(p);
    // An empty chain still costs one unit, and the charge is capped at what is left because the
    // unsigned budget would otherwise wrap to a huge value: with 5 left, a chain of 8 points
    // leaves 0.
    budget -= std::min(budget, std::max<std::size_t>(out[i].size(), 1));
  }
}

void add_text_box(const doc::Drawing& d, const doc::EntityKind& kind, std::vector<Chain>& out) {
  // Attribute, leader and dimension texts are not entities of their own, so a temporary one
  // carries the text to the box function. A text without a box adds nothing.
  doc::Entity te;
  te.kind = kind;
  if (auto box = text_box_corners_at_scale(d, te)) out.push_back({(*box)[0], (*box)[1], (*box)[2], (*box)[3], (*box)[0]});
}

// Whether the point lies in the box of a text's glyphs taken in the text's own direction:
// the glyph points and the pick turned by minus the rotation, the pick within the
// points' range on both axes. A text with no finite point has no box.
bool inside_turned_text_geometry(const render::TextGeometry& g, double rotation, Vec2 p) {
  // A rotation that is not finite counts as none. For a text turned by a quarter, c is 0 and s is
  // -1, so a glyph point (0, 5) becomes (5, 0), along the x axis.
  const double turn = std::isfinite(rotation) ? -rotation : 0.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const auto turned = [&](Vec2 q) { return Vec2{q.x * c - q.y * s, q.x * s + q.y * c}; };
  geom::Extents range;
  FinitePointsIter it{&g};
  while (const std::optional<Vec2> q = finite_points_iter_next(it)) range.add(turned(*q));
  const Vec2 at = turned(p);
  // The check of the range comes first because without finite points there is no box to compare
  // with; points on the border count as inside.
  return box_ok(range) && at.x >= range.min.x && at.x <= range.max.x && at.y >= range.min.y && at.y <= range.max.y;
}

bool inside_mtext_geometry(const doc::Drawing& d, const doc::MText& m, Vec2 p) {
  return inside_turned_text_geometry(render::mtext_geometry(d, m), m.rotation, p);
}

// The text a dimension without its graphics block shows, as its graphics place it.
bool inside_unblocked_dimension_text(const doc::Drawing& d, const doc::Dimension& dim, Vec2 p) {
  // The glyphs are laid out here because their outlines are what is tested; entity_drawn_chains
  // skips them and uses the text's box.
  const render::DimGraphics g = render::dimension_graphics(d, dim, nullptr, render::DimTextGeometry::Laid);
  return inside_turned_text_geometry(render::text_geometry_of(g.text_outlines), g.text_angle, p);
}

// The entity's drawn content for the kinds represented by what they draw; nested
// content shares the budget and the depth limit.
std::vector<Chain> entity_drawn_chains(const doc::Drawing& d, const doc::Entity& e, double tol, int depth,
                                 std::size_t& budget, Near* near) {
  std::vector<Chain> out;
  e.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, doc::Insert>) {
      // The reference's own placement is applied per instance inside, so the outer transform
      // starts as the identity.
      block_chains(d, r, tol, geom::Affine2::identity(), depth, budget, out, near);
      // Attribute texts are taken where they are stored, without the reference's transform, and
      // once rather than per array instance.
      for (const doc::Attrib& a : r.attribs)
        if (!a.invisible) add_text_box(d, a.text, out);
    } else if constexpr (std::is_same_v<T, doc::Dimension>) {
      doc::SharedBlock block = r.block ? doc::block_by_name(d, *r.block) : nullptr;
      if (block) {
        // The content of a dimension's block is used as it stands, without any placement. Only the
        // visible flag is tested on these members, not their layer.
        block->entities.for_each([&](const doc::Entity& inner) {
          if (budget > 0 && inner.common.visible)
            drawn_chains(d, inner, tol, geom::Affine2::identity(), depth + 1, budget, out, near);
        });
      } else {
        // Without its graphics block (a dimension made or changed in this session): what
        // it draws, not the lines between its definition points, which run along the
        // measured objects and would take their picks.
        doc::DimStyle style;
        const render::DimGraphics g = render::dimension_graphics(d, r, &style, render::DimTextGeometry::Skipped);
        for (const std::vector<Vec2>& line : g.polylines) out.push_back(line);
        // Each fill is copied because its first point is appended to close the outline.
        for (std::vector<Vec2> fill : g.fills)
          if (!fill.empty()) fill.push_back(fill.front()), out.push_back(std::move(fill));
        if (!g.text.empty()) add_text_box(d, render::dimension_text_mtext(g, style), out);
      }
    } else if constexpr (std::is_same_v<T, doc::MLeader>) {
      for (const Curve& c : entity_curves(d, e)) curve_chains(c, tol, out);
      if (r.text) add_text_box(d, *r.text, out);
      // The block belongs to the leader and counts as one level further down, unlike a plain
      // reference, which passes its own depth on.
      if (r.block) block_chains(d, *r.block, tol, geom::Affine2::identity(), depth + 1, budget, out, near);
    }
  });
  return out;
}

std::vector<Chain> polylines_at(const doc::Drawing& d, const doc::Entity& e, double tol, bool with_box, int depth,
                                std::size_t& budget, Near* near) {
  std::vector<Chain> out;
  const doc::KindTag k = e.kind.tag();
  using K = doc::KindTag;
  const bool boxed = k == K::Text || k == K::MText || k == K::AttDef || k == K::Image || k == K::Table || k == K::Tolerance;
  const bool drawn = k == K::Insert || k == K::Dimension || k == K::MLeader;
  if (boxed || drawn) {
    // An object of a box kind is the rectangle of its extents, a text too (the pick
    // distance and the area tests measure a text against its laid-out box themselves).
    // Inside what a block or a dimension draws, a text stands for its glyphs, which its
    // laid-out box holds.
    const geom::Extents box = near && drawn ? render::entity_extents(d, e, near->lookup.extents)
                              : depth > 0   ? entity_pick_box(d, e)
                                            : render::entity_extents(d, e);
    // Without usable extents the entity gives no chains at all, and what it draws is not even
    // looked at.
    if (!box_ok(box)) return out;
    if (boxed) return {box_chain(box)};
    out = entity_drawn_chains(d, e, tol, depth, budget, near);
    // The rectangle of the extents becomes one more chain, so a distance measured over the result
    // also counts its sides.
    if (with_box) out.push_back(box_chain(box));
    return out;
  }
  return curve_and_pattern_chains(d, e, tol);
}

bool inside_quad(const std::array<Vec2, 4>& q, Vec2 p) { return geom::point_in_polygon({q.begin(), q.end()}, p); }

bool inside_box(const geom::Extents& e, Vec2 p) {
  return box_ok(e) && p.x >= e.min.x && p.x <= e.max.x && p.y >= e.min.y && p.y <= e.max.y;
}

// Declared ahead because inside_block_fill and this function call each other for nested content.
bool inside_filled(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double tol, int depth, std::size_t& budget,
                   NearLookup* lookup);

// The point taken back into the block's own coordinates; none for a flat transform.
std::optional<Vec2> into_block(const geom::Affine2& t, Vec2 p) {
  const double det = t.a * t.d - t.b * t.c;
  // Written as a negated comparison so that a NaN determinant is refused together with one near
  // zero.
  if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return std::nullopt;
  const double x = p.x - t.e, y = p.y - t.f;
  // The inverse of the linear part applied after removing the shift. With scale 2 and shift (10,
  // 0) the determinant is 4, and (14, 6) goes to (4, 6) and then to (2, 3).
  return Vec2{(t.d * x - t.c * y) / det, (t.a * y - t.b * x) / det};
}

// Whether the point lies inside something filled that a block reference draws: a solid,
// a solid hatch, a text's box, at any depth of nesting. Each instance and each entity
// looked at costs a unit of the budget; with a near lookup, members whose sure box does
// not hold the point are not looked at.
bool inside_block_fill(const doc::Drawing& d, const doc::Insert& ins, Vec2 p, double tol, int depth,
                       std::size_t& budget, NearLookup* lookup) {
  if (depth >= kMaxDepth) return false;
  doc::SharedBlock block = doc::block_by_name(d, ins.block);
  if (!block) return false;
  std::optional<Near> near;
  // The window is the point itself. Unlike in block_chains, a nested call gets the point already
  // converted to this block's coordinates and builds its own window from it, so each level works
  // with its own transform only.
  if (lookup) near.emplace(Near{d, *lookup, geom::Extents{p, p}});
  const auto geometry = near ? near->geometry(*block, depth) : nullptr;
  bool in = false;
  for_each_insert_transform(d, ins, [&](const geom::Affine2& t) {
    if (budget == 0) return false;
    --budget;
    const std::optional<Vec2> local = into_block(t, p);
    // A flattened instance has no area that could hold the point, so the search goes on with the
    // next one.
    if (!local) return true;
    std::optional<Near::Local> boxes;
    if (near) {
      boxes = near->local(geometry, *block, t);
      if (boxes->skips_all()) return true;
    }
    std::size_t i = 0;
    block->entities.for_each([&](const doc::Entity& inner) {
      // Advanced before the filters so that it stays in step with the boxes.
      const std::size_t at = i++;
      if (in || budget == 0 || !member_drawn(d, inner) || inner.kind.is<doc::AttDef>()) return;
      if (boxes && boxes->skips(at)) return;
      // Cannot wrap, as a budget of 0 has returned just above.
      --budget;
      // Texts inside a block are tested against their laid-out, possibly turned box; other kinds
      // go to inside_filled one level down.
      if (const auto* nested = inner.kind.get_if<doc::Insert>())
        in = inside_block_fill(d, *nested, *local, tol, depth + 1, budget, lookup);
      else if (inner.kind.is<doc::Text>() || inner.kind.is<doc::MText>())
        in = text_box_corners_at_scale(d, inner).transform([&](const auto& box) { return inside_quad(box, *local); }).value_or(false);
      else
        in = inside_filled(d, inner, *local, tol, depth + 1, budget, nullptr);
    });
    // The first hit ends the array loop.
    return !in;
  });
  return in;
}

bool inside_filled(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double tol) {
  std::size_t budget = kDrawBudget;
  return inside_filled(d, e, p, tol, 0, budget, nullptr);
}

// Decides by kind whether the point is on something filled; a kind without a case here answers
// false. The lookup is used only for a block reference, and the tolerance is for flattening hatch
// loops, not for widening the test.
bool inside_filled(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double tol, int depth, std::size_t& budget,
                   NearLookup* lookup) {
  if (const auto* ins = e.kind.get_if<doc::Insert>()) return inside_block_fill(d, *ins, p, tol, depth, budget, lookup);
  if (e.kind.is<doc::AttDef>() || e.kind.is<doc::Table>() || e.kind.is<doc::Tolerance>())
    return inside_box(entity_pick_box(d, e), p);
  // A multileader is filled only where its text is; one without text falls through to false.
  if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->text) return inside_mtext_geometry(d, *ml->text, p);
  if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
    doc::SharedBlock block = dim->block ? doc::block_by_name(d, *dim->block) : nullptr;
    // Made or changed in this session: its text is where its graphics put it.
    if (!block) return inside_unblocked_dimension_text(d, *dim, p);
    bool in = false;
    // Only texts among the block's members count, so arrowheads and lines do not make a dimension
    // filled. Single-line texts are tested by their box, multiline texts by the turned range of
    // their glyphs.
    block->entities.for_each([&](const doc::Entity& inner) {
      if (in) return;
      if (inner.kind.is<doc::Text>())
        in = inside_box(entity_pick_box(d, inner), p);
      else if (const auto* m = inner.kind.get_if<doc::MText>())
        in = inside_mtext_geometry(d, *m, p);
    });
    return in;
  }
  if (const auto* h = e.kind.get_if<doc::Hatch>(); h && h->solid) {
    bool in = false;
    // Each loop around the point flips the answer, the even-odd rule: inside the boundary alone
    // gives true, inside the boundary and an island within it gives false again.
    for (std::vector<Vec2>& pts : doc::hatch_loop_points(*h, tol)) {
      // A repeated closing vertex is dropped first, so that the test for three points counts
      // distinct corners of the loop.
      if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
      if (pts.size() >= 3 && geom::point_in_polygon(pts, p)) in = !in;
    }
    return in;
  }
  if (e.kind.is<doc::Solid>())
    for (const Curve& c : entity_curves(d, e))
      if (const auto* poly = std::get_if<PolygonCurve>(&c); poly && poly->points.size() >= 3)
        return geom::point_in_polygon(poly->points, p);
  return false;
}

// Keeps `a` when `b` is NaN and takes `b` when only `a` is, so one bad distance does not spoil a
// running minimum.
double min_num(double a, double b) { return std::isnan(b) || b >= a ? a : b; }

}  // namespace

// Places one cell of a reference's array so that the block's base point lands on the insertion
// point moved by the cell's offset. The offset is turned with the reference but not scaled.
geom::Affine2 insert_cell_transform(const doc::Insert& ins, Vec2 base, std::uint32_t row, std::uint32_t column) {
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
  const double ox = column * ins.col_spacing, oy = row * ins.row_spacing;
  const Vec2 at{ins.insert.x + c * ox - s * oy, ins.insert.y + s * ox + c * oy};
  geom::Affine2 t{c * ins.scale.x, s * ins.scale.x, -s * ins.scale.y, c * ins.scale.y, 0, 0};
  // With insertion (100, 0), no rotation, scale 2, base (1, 1), column 3 and spacing 10, the cell
  // stands at (130, 0) and the base moves by (-2, -2). The shift is then (128, -2), which takes
  // (1, 1) to (130, 0).
  const Vec2 moved = t.apply_vector(-base);
  t.e = at.x + moved.x, t.f = at.y + moved.y;
  return t;
}

void for_each_insert_transform(const doc::Drawing& d, const doc::Insert& ins,
                               const std::function<bool(const geom::Affine2&)>& f) {
  doc::SharedBlock block = doc::block_by_name(d, ins.block);
  // An unknown block still has its cells visited, with the origin as base point.
  const Vec2 base = block ? block->base_point.xy() : Vec2{};
  const doc::ArrayGrid grid = doc::array_grid(ins);
  // Cells are visited row by row, and the first false from the callback leaves both loops.
  for (std::uint32_t i = 0; i < grid.rows; ++i)
    for (std::uint32_t j = 0; j < grid.cols; ++j)
      if (!f(insert_cell_transform(ins, base, i, j))) return;
}

std::vector<geom::Affine2> insert_transforms(const doc::Drawing& d, const doc::Insert& ins, std::size_t limit) {
  std::vector<geom::Affine2> out;
  // Needed because the count is only compared after a transform has been added; a limit of 0 would
  // otherwise return one.
  if (limit == 0) return out;
  for_each_insert_transform(d, ins, [&](const geom::Affine2& t) {
    out.push_back(t);
    return out.size() < limit;
  });
  return out;
}

double point_marker_half_size(const doc::Drawing& d) {
  // The marker as displayed: a dot (or nothing) has no size, whatever PDSIZE says.
  const double size = render::point_marker_size(d);
  return size > 0 && std::isfinite(size) ? size / 2 : 0;
}

// Hands out one finite point per call and remembers where it stopped. `list` runs on through both
// groups, first the outer lists and then the loop lists: with 2 outer lists, the value 2 is the
// first loop list.
std::optional<Vec2> finite_points_iter_next(FinitePointsIter& it) {
  if (!it.geometry) return std::nullopt;
  const render::TextGeometry& g = *it.geometry;
  for (; it.list < g.outer.size(); ++it.list, it.point = 0)
    while (it.point < g.outer[it.list].size())
      if (const Vec2 p = g.outer[it.list][it.point++]; std::isfinite(p.x) && std::isfinite(p.y)) return p;
  // The first loop is left only with `list` at or past the outer count, so the subtraction cannot
  // wrap.
  for (; it.list - g.outer.size() < g.loops.size(); ++it.list, it.loop = 0, it.point = 0) {
    const std::vector<text::Path>& loops = g.loops[it.list - g.outer.size()];
    for (; it.loop < loops.size(); ++it.loop, it.point = 0)
      while (it.point < loops[it.loop].size())
        if (const Vec2 p = loops[it.loop][it.point++]; std::isfinite(p.x) && std::isfinite(p.y)) return p;
  }
  return std::nullopt;
}

geom::Extents entity_pick_box(const doc::Drawing& d, const doc::Entity& e) {
  // A turned text gets the upright rectangle around its four corners, which is larger than the
  // text's own box.
  if (auto corners = text_box_corners_at_scale(d, e)) {
    geom::Extents b;
    for (Vec2 c : *corners) b.add(c);
    return b;
  }
  return render::entity_extents(d, e);
}

std::vector<Chain> point_chains(const std::vector<PointRange>& ranges, const std::vector<Vec2>& outlines,
                                const std::vector<Vec2>& patterns) {
  std::vector<Chain> out;
  out.reserve(ranges.size());
  for (const PointRange& r : ranges) {
    const bool pattern = r.kind == RangeKind::PatternDash || r.kind == RangeKind::PatternDot;
    const std::vector<Vec2>& buffer = pattern ? patterns : outlines;
    // Compared by subtraction so that first + count cannot overflow: 10 points, first 8 and count
    // 3 fail because 3 exceeds 2. An empty or unusable range still adds an empty chain, keeping
    // result and ranges in the same order and number.
    if (r.count == 0 || r.first > buffer.size() || r.count > buffer.size() - r.first)
      out.emplace_back();
    else
      out.emplace_back(buffer.begin() + std::ptrdiff_t(r.first), buffer.begin() + std::ptrdiff_t(r.first + r.count));
  }
  return out;
}

std::vector<Chain> entity_to_polylines(const doc::Drawing& d, const doc::Entity& e, double tol, bool with_box) {
  std::size_t budget = kDrawBudget;
  return polylines_at(d, e, tol, with_box, 0, budget, nullptr);
}

geom::Extents reach_box(const doc::Drawing& d, const doc::Entity& e, const geom::Extents& extents, NearLookup& lookup) {
  if (!e.kind.is<doc::Insert>() || !box_ok(extents)) return extents;
  if (!lookup.context) lookup.context = render::near_context_cached(d);
  const double m = render::insert_extents_margin(*lookup.context, d, e, extents);
  // Without a finite margin no bound is known, so the box takes in everything.
  if (!std::isfinite(m)) return {{-kInf, -kInf}, {kInf, kInf}};
  if (!(m > 0)) return extents;
  return {{extents.min.x - m, extents.min.y - m}, {extents.max.x + m, extents.max.y + m}};
}

// Like entity_to_polylines, but content of block references that misses the window may be left
// out, so the result only answers questions about what lies within the window.
std::vector<Chain> entity_to_polylines_in(const doc::Drawing& d, const doc::Entity& e, double tol, bool with_box,
                                          const geom::Extents& window, NearLookup& lookup) {
  std::size_t budget = kDrawBudget;
  Near near{d, lookup, window};
  return polylines_at(d, e, tol, with_box, 0, budget, &near);
}

double entity_pick_distance(const doc::Drawing& d, const doc::Entity& e, double x, double y, double tol) {
  const Vec2 p{x, y};
  if (e.kind.is<doc::Text>() || e.kind.is<doc::MText>()) {
    auto box = text_box_corners_at_scale(d, e);
    // A text that has no box is out of reach of any pick.
    if (!box) return kInf;
    if (inside_quad(*box, p)) return 0;
    double best = kInf;
    for (int i = 0; i < 4; ++i) best = min_num(best, geom::segment_distance((*box)[i], (*box)[(i + 1) % 4], p));
    return best;
  }
  if (const auto* pt = e.kind.get_if<doc::Point>()) {
    const double h = point_marker_half_size(d);
    // Anywhere on the square marker counts as a hit. Outside it the distance is to the point
    // itself: with a half size of 3, a pick 2 to the right gives 0 and one 5 to the right gives 5.
    if (h > 0 && std::fabs(x - pt->p.x) <= h && std::fabs(y - pt->p.y) <= h) return 0;
  }
  double best = kInf;
  for (const Chain& c : entity_to_polylines(d, e, tol, true)) {
    // A pattern dot has no segment for the next loop to measure.
    if (c.size() == 1) best = min_num(best, geom::length(c[0] - p));
    for (std::size_t i = 0; i + 1 < c.size(); ++i) best = min_num(best, geom::segment_distance(c[i], c[i + 1], p));
  }
  // A block reference's distance is to what it draws; whether its fills take a pick
  // is the picking test's own question (point_inside_fill).
  if (best > 0 && !e.kind.is<doc::Insert>() && inside_filled(d, e, p, tol)) return 0;
  return best;
}

bool point_inside_fill(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double tol) {
  return inside_filled(d, e, p, tol);
}

// Same answer by way of the lookup, which lets members of a block reference be ruled out by their
// boxes; the budget starts afresh for each call.
bool point_inside_fill(const doc::Drawing& d, const doc::Entity& e, Vec2 p, double tol, NearLookup& lookup) {
  std::size_t budget = kDrawBudget;
  return inside_filled(d, e, p, tol, 0, budget, &lookup);
}

// Measures to the curves rather than to what is drawn, so a block reference counts as its one
// point. An entity without curves is infinitely far, and a NaN distance is passed over by the
// comparison.
double entity_distance_to_point(const doc::Drawing& d, const doc::Entity& e, Vec2 p) {
  double best = std::numeric_limits<double>::infinity();
  for (const Curve& c : entity_curves(d, e))
    if (const double dist = distance_to_geometry(c, p.x, p.y); dist < best) best = dist;
  return best;
}

double distance_to_geometry(const Curve& curve, double x, double y) {
  const Vec2 p{x, y};
  return std::visit(
      [&](const auto& g) -> double {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          if (const auto* l = std::get_if<geom::LineGeom>(&g)) return geom::segment_distance(l->start, l->end, p);
          return geom::length(geom::arc_closest_point(std::get<geom::ArcSegment>(g).arc, p) - p);
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          const Vec2 v = p - g.center;
          const double len = geom::length(v);
          // At the centre there is no direction to scale, and any point of the circle is equally
          // near, so the one on the +x side is taken.
          if (len < 1e-9) return geom::length(g.center + Vec2{g.radius, 0} - p);
          return geom::length(g.center + v * (g.radius / len) - p);
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          return geom::length(geom::ellipse_closest_point(g, p, geom::length(g.major_axis) * 1e-3) - p);
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          std::vector<Vec2> pts = geom::spline_to_points(g, 0.001);
          double best = kInf;
          // A flattening of fewer than two points leaves the starting value.
          for (std::size_t i = 0; i + 1 < pts.size(); ++i) best = min_num(best, geom::segment_distance(pts[i], pts[i + 1], p));
          return best;
        } else if constexpr (std::is_same_v<T, PointCurve>) {
          return geom::length(g.p - p);
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          // A direction of no length would divide by zero below; such a line is only its base
          // point.
          if (geom::dot(g.direction, g.direction) <= 1e-18) return geom::length(g.base - p);
          // Dividing by the squared length gives the foot of the perpendicular for a direction of
          // any length: base (0, 0), direction (2, 0) and point (6, 4) give t = 12 / 4 = 3, the
          // foot (6, 0) and the distance 4.
          const double t = geom::dot(p - g.base, g.direction) / geom::dot(g.direction, g.direction);
          return geom::length(g.base + g.direction * t - p);
        } else {
          double best = kInf;
          const std::size_t n = g.points.size();
          // The modulo includes the closing side; a single vertex is measured as a segment to
          // itself.
          for (std::size_t i = 0; i < n; ++i) best = min_num(best, geom::segment_distance(g.points[i], g.points[(i + 1) % n], p));
          return best;
        }
      },
      curve);
}

// The bulge is the tangent of a quarter of the swept angle, positive when the arc runs
// counter-clockwise from start to end: a half circle gives tan(pi / 4) = 1. Points without a
// common circle give 0, a straight segment.
double bulge_through_point(Vec2 start, Vec2 through, Vec2 end) {
  std::optional<geom::ArcGeom> arc = geom::arc_from_three_points(start, through, end);
  if (!arc) return 0;
  double sweep = arc->end_angle - arc->start_angle;
  if (!std::isfinite(sweep)) sweep = 0;
  // Brings the sweep into one positive turn: from 3 to 1 the difference is -2, which becomes about
  // 4.28.
  if (sweep < 0) sweep += geom::kTau;
  if (sweep <= 1e-14) sweep = geom::kTau;
  const Vec2 s = arc->center + Vec2{std::cos(arc->start_angle), std::sin(arc->start_angle)} * arc->radius;
  // The arc found runs counter-clockwise and may begin at either end of the segment. If it begins
  // at `start` the bulge is positive, otherwise the segment runs against it and the sign turns.
  // The allowance grows with the radius, as rounding does, but does not fall below 1e-6.
  if (geom::length(s - start) <= std::max(arc->radius, 1.0) * 1e-6) return std::tan(sweep / 4);
  return std::tan(-sweep / 4);
}

}  // namespace quodra::engine::pick
