// Entity boxes by kind; block references measure their block's content.
#include "engine/spatial/entity_extents.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

using namespace quodra::doc;
using geom::Extents;

// Turns an entity into a flat box, dropping z, by feeding the points of its kind into a Grow
// accumulator. A block reference makes this recursive: insert_extents measures the block's
// entities through measure, unites their boxes and maps the corners of that union into the space
// holding the reference. Depth and one BlockMemo travel down the whole recursion, so blocks
// already measured are reused and cycles end.
constexpr int kMaxBlockDepth = 16;

// Grows a box by points without dropping infinite coordinates (NaN is still ignored by
// fmin/fmax, which is what a box can hold at most).
struct Grow {
  Extents box;
  void operator()(geom::Vec2 p) {
    // fmin and fmax return the other operand when one is NaN, axis by axis: a point (NaN, 3) still
    // grows the box in y.
    box.min = {std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y)};
    box.max = {std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y)};
  }
  void operator()(const geom::Vec3& p) { (*this)(geom::Vec2{p.x, p.y}); }
  void operator()(const geom::PolyVertex& v) { (*this)(v.p); }
  void operator()(const HatchLoop& l) { (*this)(l.vertices); }
  // The text and block contents of a multileader: placed at their insertion points.
  void operator()(const MText& m) { around({m.insert.x, m.insert.y}, std::max(m.width, m.height)); }
  // Adds just the insertion point, since Grow has no drawing to look the block up in; Insert
  // entities go through insert_extents instead.
  void operator()(const Insert& i) { (*this)(i.insert); }
  // Lists and optionals unwrap by recursion: a list of hatch loops reaches the HatchLoop overload,
  // which passes on its vertices, down to the Vec2 overload that does the growing.
  template <class T>
  void operator()(const std::vector<T>& list) {
    for (const T& x : list) (*this)(x);
  }
  template <class T>
  void operator()(const std::optional<T>& o) {
    if (o) (*this)(*o);
  }
  void box_of(const Extents& e) {
    if (e.is_empty()) return;
    (*this)(e.min), (*this)(e.max);
  }
  // A square of half-size r around c.
  void around(geom::Vec2 c, double r) {
    // A zero r adds the centre alone, an infinite one opens the box on both axes, and a NaN one
    // adds nothing.
    r = std::fabs(r);
    (*this)(geom::Vec2{c.x - r, c.y - r}), (*this)(geom::Vec2{c.x + r, c.y + r});
  }
};

geom::Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

// The content box of each block met during one measurement, so that a block referenced
// many times (or by its own content) is measured once: without it nested references
// cost the product of their counts at every level.
struct BlockMemo {
  std::unordered_map<const BlockDefinition*, Extents> content;
  // Blocks being measured further up the call stack; a reference to one of them adds only its
  // insertion point.
  std::unordered_set<const BlockDefinition*> open;
};

Extents measure(const Drawing& d, const Entity& e, int depth, BlockMemo& memo);

// The block's content measured in the block's own coordinates, moved by its base point.
Extents insert_extents(const Drawing& d, const Insert& ins, int depth, BlockMemo& memo) {
  Grow g;
  // Goes in first, so that every early return below still yields a box holding the insertion
  // point.
  g(ins.insert);
  if (depth >= kMaxBlockDepth) return g.box;
  SharedBlock block = block_by_name(d, ins.block);
  if (!block) return g.box;
  Extents content;
  if (auto it = memo.content.find(block.get()); it != memo.content.end()) {
    content = it->second;
  } else if (memo.open.insert(block.get()).second) {  // a block inside itself adds nothing more
    block->entities.for_each([&](const Entity& inner) {
      Extents b = measure(d, inner, depth + 1, memo);
      if (!b.is_empty()) content = geom::extents_union(content, b);
    });
    memo.open.erase(block.get());
    memo.content.emplace(block.get(), content);
  }
  if (content.is_empty()) return g.box;
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
  const geom::Vec2 base = xy(block->base_point);
  // Counts of 0 become 1; otherwise the unsigned cols - 1 would wrap to 4294967295 and throw the
  // far cell away.
  const std::uint32_t cols = std::max<std::uint32_t>(ins.cols, 1), rows = std::max<std::uint32_t>(ins.rows, 1);
  // The array's far cell: the box of the first and last cells bounds every cell.
  for (std::uint32_t ci : {0u, cols - 1})
    for (std::uint32_t ri : {0u, rows - 1})
      for (geom::Vec2 corner : {content.min, content.max, geom::Vec2{content.min.x, content.max.y},
                                geom::Vec2{content.max.x, content.min.y}}) {
        // The order matters: base point off, scale, cell offset, then rotation and insertion
        // point, so spacing is turned but not scaled. Corner (3, 1), base (1, 1), scale 2, second
        // column at spacing 10 gives x = 14, y = 0; turned 90 degrees and inserted at (100, 0) it
        // lands on (100, 14).
        double x = (corner.x - base.x) * ins.scale.x + ci * ins.col_spacing;
        double y = (corner.y - base.y) * ins.scale.y + ri * ins.row_spacing;
        g(geom::Vec2{ins.insert.x + c * x - s * y, ins.insert.y + s * x + c * y});
      }
  return g.box;
}

// A kind without a branch here gets an empty box without any error, so a new kind with an extent
// needs its own branch.
Extents measure(const Drawing& d, const Entity& e, int depth, BlockMemo& memo) {
  Grow g;
  e.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, Line>) {
      g(r.a), g(r.b);
    } else if constexpr (std::is_same_v<T, Point>) {
      g(r.p);
    } else if constexpr (std::is_same_v<T, Circle>) {
      g.around(xy(r.center), r.radius);
    } else if constexpr (std::is_same_v<T, Arc>) {
      g.box_of(geom::arc_bounds(geom::ArcGeom{xy(r.center), r.radius, r.start, r.end}));
      // The centre counts too, even when a short arc's bounds lie well away from it.
      g.around(xy(r.center), 0);
      // Adds an infinite radius directly, so the box shows it whatever arc_bounds makes of it.
      if (!std::isfinite(r.radius)) g.around(xy(r.center), r.radius);
    } else if constexpr (std::is_same_v<T, Ellipse>) {
      // Ignores ratio, turn and angular range: a major vector (3, 4) gives a square of half-size
      // 5, for a partial ellipse as well.
      g.around(xy(r.center), std::hypot(r.major.x, r.major.y));
    } else if constexpr (std::is_same_v<T, LwPolyline>) {
      g.box_of(geom::polyline_bounds(geom::BulgePolyline{r.vertices, r.closed}));
      g(r.vertices);
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      g(r.points);
    } else if constexpr (std::is_same_v<T, Spline>) {
      // The curve is not evaluated: with positive weights a B-spline stays within the hull of its
      // control points.
      g(r.control), g(r.fit);
    } else if constexpr (std::is_same_v<T, Helix>) {
      g.around(xy(r.center), std::max(std::fabs(r.base_radius), std::fabs(r.top_radius)));
    } else if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, XLine>) {
      // Unbounded curves count by their base point alone, so the box does not tell where they run.
      g(r.base);
    } else if constexpr (std::is_same_v<T, Text>) {
      g(r.insert), g(r.align_pt);
      // Estimates the length at one text height per stored character, at least one: height 2.5
      // with "ABCD" reaches 10 in every direction, so rotation need not be considered.
      const double len = r.height * static_cast<double>(std::max<std::size_t>(r.value.size(), 1));
      g.around(xy(r.insert), len);
    } else if constexpr (std::is_same_v<T, AttDef>) {
      g(r.text.insert), g(r.text.align_pt);
      g.around(xy(r.text.insert), r.text.height * static_cast<double>(std::max<std::size_t>(r.text.value.size(), 1)));
    } else if constexpr (std::is_same_v<T, MText>) {
      g(r);
    } else if constexpr (std::is_same_v<T, Insert>) {
      g.box_of(insert_extents(d, r, depth, memo));
    } else if constexpr (std::is_same_v<T, Dimension>) {
      g(r.defpt), g(r.text_mid), g(r.p13), g(r.p14), g(r.p15), g(r.p16);
    } else if constexpr (std::is_same_v<T, MLine>) {
      for (const MLineVertex& v : r.vertices) g(v.p);
    } else if constexpr (std::is_same_v<T, Leader>) {
      g(r.vertices);
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (const auto& l : r.leaders) g(l);
      g(r.landing), g(r.text), g(r.block);
    } else if constexpr (std::is_same_v<T, Hatch> || std::is_same_v<T, Region>) {
      g(r.loops);
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace> || std::is_same_v<T, Face3d>) {
      for (const geom::Vec3& c : r.corners) g(c);
    } else if constexpr (std::is_same_v<T, Viewport>) {
      g(geom::Vec2{r.center.x - r.width / 2, r.center.y - r.height / 2});
      g(geom::Vec2{r.center.x + r.width / 2, r.center.y + r.height / 2});
    } else if constexpr (std::is_same_v<T, Image>) {
      // Multiplying u and v by the size gives the full edges; all four corners are added because
      // the image may be turned or skewed.
      const geom::Vec2 o = xy(r.insert), u{r.u.x * r.size.x, r.u.y * r.size.x}, v{r.v.x * r.size.y, r.v.y * r.size.y};
      g(o), g(geom::Vec2{o.x + u.x, o.y + u.y}), g(geom::Vec2{o.x + v.x, o.y + v.y});
      g(geom::Vec2{o.x + u.x + v.x, o.y + u.y + v.y});
    } else if constexpr (std::is_same_v<T, Wipeout>) {
      g(r.boundary);
    } else if constexpr (std::is_same_v<T, Table>) {
      double w = 0, h = 0;
      for (double x : r.col_widths) w += x;
      for (double x : r.row_heights) h += x;
      // A table grows right and down from its insertion point: widths 20 and 30 with heights 5 and
      // 5 at (0, 0) span (0, -10) to (50, 0).
      g(r.insert), g(geom::Vec2{r.insert.x + w, r.insert.y - h});
    } else if constexpr (std::is_same_v<T, Tolerance>) {
      g(r.insert);
    }
  });
  return g.box;
}

}  // namespace

Extents entity_extents(const Drawing& drawing, const Entity& entity) {
  // A fresh memo per call keeps cached boxes from outliving an edit to the drawing.
  BlockMemo memo;
  return measure(drawing, entity, 0, memo);
}

}  // namespace quodra::engine
