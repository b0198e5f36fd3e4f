// Building the layout of unknowns and mapping references to them.
#include "constraints/layout.h"

#include <cmath>
#include <numbers>

#include "constraints/queries.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"
#include "geom/spline_fit.h"

namespace quodra::constraints {

namespace {

using geom::Vec2;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Limit on the points kept for one block reference. The walk may collect a few more before it
// stops, and the final copy cuts them off.
constexpr std::size_t kMaxInsertPoints = 256;
// Limit on entities looked at for one block reference, apart from the caller's budget, which is
// shared by all references in a call.
constexpr std::uint64_t kInsertVisitLimit = 100000;

// Everything read from one entity before the layout is touched, so a rejected entity leaves
// nothing behind. record.first stays unset until add_to_layout knows the offset.
struct Candidate {
  LayoutRecord record;
  std::vector<double> values;
  std::vector<Vec2> insert_points;
  std::optional<geom::Spline> spline;
};

// A control-mode spline whose record the solver can trust.
bool valid_control_spline(const geom::Spline& s) {
  const std::size_t n = s.control.size();
  // The knot count must be control points + degree + 1: a cubic with 4 control points needs 8
  // knots. clamped() relies on this for its indices.
  if (s.degree < 1 || s.degree > 64 || s.degree >= n || s.knots.size() != n + s.degree + 1) return false;
  if (!s.weights.empty() && s.weights.size() != n) return false;
  // Written as a negated >= so that a NaN knot fails too; a plain < would let it through.
  for (std::size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return false;
  return true;
}

// Its first degree + 1 knots equal, and its last degree + 1.
bool clamped(const geom::Spline& s) {
  // The tolerance grows with the largest knot but never drops below 1e-12: knots up to 1000 are
  // compared within 1e-9.
  double g = 1.0;
  for (double k : s.knots) g = std::max(g, std::abs(k));
  // With p < n and m = n + p + 1, m is at least 2p + 2, so m - 1 - i below can't wrap. This holds
  // only after valid_control_spline has passed.
  const std::size_t p = s.degree, m = s.knots.size();
  for (std::size_t i = 1; i <= p; ++i)
    if (std::abs(s.knots[i] - s.knots[0]) > 1e-12 * g || std::abs(s.knots[m - 1 - i] - s.knots[m - 1]) > 1e-12 * g)
      return false;
  return true;
}

void push(std::vector<double>& v, Vec2 p) {
  v.push_back(p.x);
  v.push_back(p.y);
}

// The characteristic points of a block reference in its own frame: scaled about the
// block's base point, before its rotation and insertion point.
std::vector<Vec2> insert_frame_points(const doc::Drawing& d, const doc::Insert& ins, std::uint64_t& budget) {
  std::vector<Vec2> out;
  doc::SharedBlock block = doc::block_by_name(d, ins.block);
  if (!block) return out;
  std::vector<Vec2> pts;
  std::uint64_t visited = 0;
  // Whether the walk may take one more entity.
  auto room = [&] { return pts.size() <= 255 && visited < kInsertVisitLimit && budget > 0; };
  for (const doc::SharedChunk& chunk : block->entities.chunks()) {
    for (const doc::SharedEntity& held : chunk->entities) {
      if (!room()) break;
      // Counted before the null check, so empty slots use up the budget as well.
      ++visited;
      --budget;
      if (!held) continue;
      const doc::EntityKind& k = held->kind;
      if (const auto* l = k.get_if<doc::Line>()) {
        pts.push_back(l->a.xy());
        pts.push_back(l->b.xy());
      } else if (const auto* p = k.get_if<doc::Point>()) {
        pts.push_back(p->p.xy());
      } else if (const auto* c = k.get_if<doc::Circle>()) {
        pts.push_back(c->center.xy());
      } else if (const auto* a = k.get_if<doc::Arc>()) {
        const Vec2 c = a->center.xy();
        const double r = std::abs(a->radius), s = reduce_angle(a->start), e = reduce_angle(a->end);
        pts.push_back({c.x + r * std::cos(s), c.y + r * std::sin(s)});
        pts.push_back({c.x + r * std::cos(e), c.y + r * std::sin(e)});
        pts.push_back(c);
      } else if (const auto* el = k.get_if<doc::Ellipse>()) {
        pts.push_back(el->center.xy());
      } else if (const auto* pl = k.get_if<doc::LwPolyline>()) {
        // One polyline may add up to 256 points at once, which is why the total is cut again when
        // the points are copied out.
        for (std::size_t i = 0; i < pl->vertices.size() && i < kMaxInsertPoints; ++i) pts.push_back(pl->vertices[i].p);
      } else if (const auto* in = k.get_if<doc::Insert>()) {
        // A nested reference gives only its insertion point. Its block isn't entered, so blocks
        // that refer to each other can't cause endless recursion.
        pts.push_back(in->insert.xy());
      }
    }
    // The break above leaves only the current chunk; this one ends the walk over the chunks.
    if (!room()) break;
  }
  const Vec2 base = block->base_point.xy();
  // With base point (1, 1) and scale 2 on both axes, block point (3, 1) becomes (4, 0). Rotation
  // and insertion point are left out because they are unknowns of the layout.
  for (std::size_t i = 0; i < pts.size() && i < kMaxInsertPoints; ++i)
    out.push_back({ins.scale.x * (pts[i].x - base.x), ins.scale.y * (pts[i].y - base.y)});
  return out;
}

// Turns an entity into its unknowns, or nullopt if it has no layout form, isn't finite or doesn't
// fit. `used` is the number of values already in the layout, so the size limit covers the whole
// layout. Only block references draw on `budget`.
std::optional<Candidate> candidate_of(const doc::Drawing& d, const doc::Entity& e, std::size_t used,
                                      std::uint64_t& budget) {
  Candidate c;
  c.record.handle = e.handle;
  const doc::EntityKind& k = e.kind;
  if (const auto* l = k.get_if<doc::Line>()) {
    c.record.kind = LayoutKind::Line;
    push(c.values, l->a.xy());
    push(c.values, l->b.xy());
  } else if (const auto* ci = k.get_if<doc::Circle>()) {
    c.record.kind = LayoutKind::Circle;
    c.values = {ci->center.x, ci->center.y, ci->radius};
  } else if (const auto* a = k.get_if<doc::Arc>()) {
    c.record.kind = LayoutKind::Arc;
    c.values = {a->center.x, a->center.y, a->radius, a->start, a->end};
  } else if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    if (pl->vertices.size() < 2 || used + 2 * pl->vertices.size() > kMaxLayoutValues) return std::nullopt;
    c.record.kind = LayoutKind::LwPolyline;
    // ref_unknowns reads flag_a to decide whether there is a segment from the last vertex back to
    // the first.
    c.record.flag_a = pl->closed;
    c.record.flag_b = pl->closed;
    c.record.point_count = pl->vertices.size();
    for (const auto& v : pl->vertices) push(c.values, v.p);
  } else if (const auto* p = k.get_if<doc::Point>()) {
    c.record.kind = LayoutKind::Point;
    push(c.values, p->p.xy());
  } else if (const auto* el = k.get_if<doc::Ellipse>()) {
    c.record.kind = LayoutKind::Ellipse;
    double diff = el->end - el->start;
    const double sweep = std::isfinite(diff) ? reduce_angle(diff) : 0.0;
    // True for a partial ellipse. A sweep of 0 to 2π reduces to 0 and counts as whole, as does one
    // within 1e-9 of a full turn or one that isn't finite. A whole ellipse has 5 unknowns; a
    // partial one has 7, with start and end at offsets 5 and 6.
    c.record.flag_a = sweep > 1e-14 && std::abs(sweep - kTwoPi) >= 1e-9;
    c.values = {el->center.x, el->center.y, el->major.x, el->major.y, el->ratio};
    if (c.record.flag_a) {
      c.values.push_back(el->start);
      c.values.push_back(el->end);
    }
  } else if (const auto* in = k.get_if<doc::Insert>()) {
    c.record.kind = LayoutKind::Insert;
    c.values = {in->insert.x, in->insert.y, in->rotation};
    c.insert_points = insert_frame_points(d, *in, budget);
    // Counts the frame points, not unknowns: a reference has three values however many points its
    // block gives.
    c.record.point_count = c.insert_points.size();
  } else if (const auto* sp = k.get_if<doc::Spline>()) {
    // Fit points are the unknowns only when the curve passes through them exactly. With any other
    // tolerance the control points are used.
    const bool fit = sp->fit.size() >= 2 && sp->fit_opts.tolerance == 0.0;
    const auto& pts = fit ? sp->fit : sp->control;
    if (pts.size() < 2 || pts.size() > 500 || used + 2 * pts.size() > kMaxLayoutValues) return std::nullopt;
    if (!fit && !valid_control_spline(*sp)) return std::nullopt;
    c.record.kind = LayoutKind::Spline;
    c.record.flag_a = fit;
    // Tells whether the first and last points are the ends of the curve, which Start and End
    // references need. An open control spline meets its end control points only if its knots are
    // clamped.
    c.record.flag_b = fit ? !sp->closed : !sp->closed && clamped(*sp);
    c.record.point_count = pts.size();
    const std::vector<double> flat = flatten_points(pts);
    c.values.insert(c.values.end(), flat.begin(), flat.end());
    // The unknowns hold only points; this copy keeps the degree, knots, weights and fit options
    // that spline_from_values needs to rebuild the curve.
    c.spline = *sp;
  } else {
    return std::nullopt;
  }
  // One NaN or infinite value rejects the entity, so it never enters the shared vector of
  // unknowns.
  for (double v : c.values)
    if (!std::isfinite(v)) return std::nullopt;
  if (used + c.values.size() > kMaxLayoutValues) return std::nullopt;
  c.record.count = c.values.size();
  return c;
}

}  // namespace

bool is_spline(const GeometryLayout& layout, doc::Handle h) {
  const LayoutRecord* r = layout_record(layout, h);
  return r && r->kind == LayoutKind::Spline;
}

// A relative estimate, not a time: 10 fit points cost 1000, 10 control points 100, and anything
// without a spline template 0. The fit test must agree with the one in candidate_of.
double spline_rebuild_cost(const GeometryLayout& layout, doc::Handle h) {
  auto t = layout.spline_templates.find(h);
  if (t == layout.spline_templates.end()) return 0.0;
  const geom::Spline& s = t->second;
  if (s.fit.size() >= 2 && s.fit_opts.tolerance == 0.0) {
    const double n = static_cast<double>(s.fit.size());
    return n * n * n;
  }
  const double n = static_cast<double>(s.control.size());
  return n * n;
}

// `values` is indexed like layout.values but may hold other numbers, such as a trial solution.
// Gives nullopt if the handle has no template or the vector is too short for its points.
std::optional<geom::Spline> spline_from_values(const GeometryLayout& layout, std::span<const double> values,
                                               const LayoutRecord& record) {
  auto t = layout.spline_templates.find(record.handle);
  if (t == layout.spline_templates.end() || record.first + 2 * record.point_count > values.size()) return std::nullopt;
  std::vector<Vec2> pts(record.point_count);
  for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = {values[record.first + 2 * i], values[record.first + 2 * i + 1]};
  // Moving a fit point changes the whole curve, so it is interpolated anew. A control spline keeps
  // its knots and weights and only swaps its points.
  if (record.flag_a) return geom::spline_through_points(pts, t->second.closed, t->second.fit_opts);
  geom::Spline s = t->second;
  s.control = std::move(pts);
  return s;
}

double reduce_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  // A tiny negative angle such as -1e-20 rounds to exactly 2π when the turn is added. Returning 0
  // then keeps the result in [0, 2π).
  return r < kTwoPi ? r : 0.0;
}

GeometryLayout build_layout(const doc::Drawing& d, std::span<const doc::Handle> handles, std::uint64_t& budget) {
  GeometryLayout out;
  add_to_layout(out, d, handles, budget);
  return out;
}

// Values and records are only appended, so offsets and unknown indices taken earlier stay valid.
// Handles already present, not found or without a layout form are skipped silently.
void add_to_layout(GeometryLayout& out, const doc::Drawing& d, std::span<const doc::Handle> handles,
                   std::uint64_t& budget) {
  for (doc::Handle h : handles) {
    if (out.record_index.contains(h)) continue;
    const doc::SharedEntity* found = doc::entity_by_handle(d, h);
    if (!found || !*found) continue;
    auto c = candidate_of(d, **found, out.values.size(), budget);
    if (!c) continue;
    // The offset must be read before the values are appended, just as the record index below is
    // read before the record is pushed.
    c->record.first = out.values.size();
    out.values.insert(out.values.end(), c->values.begin(), c->values.end());
    out.record_index.emplace(h, out.records.size());
    out.records.push_back(c->record);
    if (c->record.kind == LayoutKind::Insert) out.insert_points.emplace(h, std::move(c->insert_points));
    if (c->spline) out.spline_templates.emplace(h, std::move(*c->spline));
  }
}

// The pointer goes into the records vector, so a later add_to_layout may invalidate it.
const LayoutRecord* layout_record(const GeometryLayout& layout, doc::Handle h) {
  auto it = layout.record_index.find(h);
  return it == layout.record_index.end() ? nullptr : &layout.records[it->second];
}

// Gives indices into the vector of values, x before y for each point, or nullopt when the entity
// has no such part among its unknowns. An arc's ends, for instance, follow from centre, radius and
// angles, so Start and End fail for it.
std::optional<std::vector<std::size_t>> ref_unknowns(const GeometryLayout& layout, const doc::GeomRef& ref) {
  const LayoutRecord* r = layout_record(layout, ref.handle);
  if (!r) return std::nullopt;
  const std::size_t f = r->first, n = r->point_count;
  using Out = std::optional<std::vector<std::size_t>>;
  auto pair = [](std::size_t i) { return std::vector<std::size_t>{i, i + 1}; };
  return std::visit(
      [&](const auto& s) -> Out {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, doc::Sub::Whole>) {
          std::vector<std::size_t> all(r->count);
          for (std::size_t i = 0; i < r->count; ++i) all[i] = f + i;
          return all;
        } else if constexpr (std::is_same_v<S, doc::Sub::Start>) {
          if (r->kind == LayoutKind::Line || r->kind == LayoutKind::LwPolyline || r->kind == LayoutKind::Insert ||
              (r->kind == LayoutKind::Spline && r->flag_b))
            return pair(f);
          return std::nullopt;
        } else if constexpr (std::is_same_v<S, doc::Sub::End>) {
          if (r->kind == LayoutKind::Line) return pair(f + 2);
          // The last vertex, also on a closed polyline: with first = 10 and 4 points it is the
          // pair 16, 17.
          if ((r->kind == LayoutKind::LwPolyline || (r->kind == LayoutKind::Spline && r->flag_b)) && n >= 1)
            return pair(f + 2 * (n - 1));
          return std::nullopt;
        } else if constexpr (std::is_same_v<S, doc::Sub::Center>) {
          if (r->kind == LayoutKind::Circle || r->kind == LayoutKind::Arc || r->kind == LayoutKind::Ellipse ||
              r->kind == LayoutKind::Insert)
            return pair(f);
          return std::nullopt;
        } else if constexpr (std::is_same_v<S, doc::Sub::Vertex>) {
          if ((r->kind == LayoutKind::LwPolyline || r->kind == LayoutKind::Spline) && s.index < n)
            return pair(f + 2 * s.index);
          return std::nullopt;
        } else if constexpr (std::is_same_v<S, doc::Sub::Segment>) {
          if (r->kind != LayoutKind::LwPolyline) return std::nullopt;
          const std::size_t i = s.index;
          if (i + 1 < n) return std::vector<std::size_t>{f + 2 * i, f + 2 * i + 1, f + 2 * i + 2, f + 2 * i + 3};
          // The closing side runs from the last vertex to vertex 0: for a closed triangle at first
          // = 10, segment 2 gives 14, 15, 10, 11. Two vertices have no closing side, as it would
          // repeat segment 0.
          if (r->flag_a && n > 2 && i + 1 == n) return std::vector<std::size_t>{f + 2 * i, f + 2 * i + 1, f, f + 1};
          return std::nullopt;
        } else {
          return std::nullopt;  // a midpoint has no unknowns of its own
        }
      },
      ref.sub.v);
}

std::vector<doc::GeomRef> entity_point_refs(const GeometryLayout& layout, doc::Handle h) {
  const LayoutRecord* r = layout_record(layout, h);
  if (!r) return {};
  switch (r->kind) {
    case LayoutKind::Line: return {{h, {doc::Sub::Start{}}}, {h, {doc::Sub::End{}}}};
    case LayoutKind::LwPolyline:
    case LayoutKind::Spline: {
      std::vector<doc::GeomRef> out;
      for (std::uint32_t i = 0; i < r->point_count; ++i) out.push_back({h, {doc::Sub::Vertex{i}}});
      return out;
    }
    case LayoutKind::Point: return {{h, {doc::Sub::Whole{}}}};
    // Circles, arcs, ellipses and block references; for the last, Center is the insertion point.
    default: return {{h, {doc::Sub::Center{}}}};
  }
}

// Rewrites each ellipse so that its ratio is positive and, within a small margin, at most 1. Works
// on its own copy of the values and gives nullopt if an ellipse can't be put in that form.
std::optional<std::vector<double>> normalize_ellipse_values(const GeometryLayout& layout, std::vector<double> v) {
  for (const LayoutRecord& r : layout.records) {
    if (r.kind != LayoutKind::Ellipse) continue;
    const std::size_t f = r.first;
    if (f + 4 >= v.size() || (r.flag_a && f + 6 >= v.size())) return std::nullopt;
    double q = v[f + 4];
    // On a whole ellipse a negative ratio only reverses the direction of travel, so dropping the
    // sign keeps the curve. On a partial one it would pick another piece, so that case fails the
    // next test, as do zero and NaN.
    if (q < 0 && !r.flag_a) q = -q;
    if (!(q > 0)) return std::nullopt;
    // The minor axis is the longer one, so the axes swap: major (1, 0) with ratio 2 becomes major
    // (0, 2) with ratio 0.5. Both old components are read first because each new one needs the
    // other.
    if (q > 1.000000001) {
      const double ax = v[f + 2], ay = v[f + 3];
      v[f + 2] = -ay * q;
      v[f + 3] = ax * q;
      q = 1 / q;
      if (r.flag_a) {
        // The new major axis lies a quarter turn ahead, so the same point has a parameter smaller
        // by π/2. The results aren't reduced, so a start of 0 becomes -π/2.
        v[f + 5] -= std::numbers::pi / 2;
        v[f + 6] -= std::numbers::pi / 2;
      }
    }
    v[f + 4] = q;
  }
  return v;
}

// Carries a parameter through the changes normalize_ellipse_values makes, so `values` must be
// those from before it ran. The sign comes first, then the quarter turn: ratio -2 and t = 1 give
// -1 - π/2. Handles that aren't ellipses in the layout get t back unchanged.
double ellipse_param_in_entity(const GeometryLayout& layout, std::span<const double> values, doc::Handle h, double t) {
  const LayoutRecord* r = layout_record(layout, h);
  if (!r || r->kind != LayoutKind::Ellipse || r->first + 4 >= values.size()) return t;
  const double q = values[r->first + 4];
  if (q < 0) t = -t;
  if (std::abs(q) > 1.000000001) t -= std::numbers::pi / 2;
  return t;
}

}  // namespace quodra::constraints
