// Constraint references from picks and arguments.
#include "engine/cmd/constraint/constraint_refs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "constraints/layout.h"
#include "constraints/queries.h"
#include "constraints/entity_kinds.h"
#include "constraints/system.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/session/session.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using constraints::ConstraintKind;
using geom::Vec2;
// Caps how many vertices of one polyline are looked at, both for its chords and for its vertex
// anchors, so every index made here also fits the 32-bit index of a part.
constexpr std::size_t kMaxVertices = 100000;

// The edges a constraint can name: a line whole, a polyline's chords by segment; none for other kinds.
struct Segment {
  doc::Sub sub;
  Vec2 a, b;
};
// A chord runs straight between two vertices, whatever arc the polyline draws there. Segment i
// goes from vertex i to vertex i + 1, so a closed polyline of four vertices gives segments 0, 1
// and 2 from the loop and segment 3 back to vertex 0.
std::vector<Segment> entity_constraint_segments(const doc::Entity& e) {
  std::vector<Segment> out;
  if (const auto* l = e.kind.get_if<doc::Line>()) out.push_back({{doc::Sub::Whole{}}, l->a.xy(), l->b.xy()});
  if (const auto* p = e.kind.get_if<doc::LwPolyline>()) {
    const std::size_t n = std::min(p->vertices.size(), kMaxVertices);
    // Written as i + 1 < n because n - 1 would wrap round for a polyline without vertices.
    for (std::size_t i = 0; i + 1 < n; ++i)
      out.push_back({{doc::Sub::Segment{static_cast<std::uint32_t>(i)}}, p->vertices[i].p, p->vertices[i + 1].p});
    // A closed polyline of two vertices gets no closing segment, since that would be the same
    // chord a second time.
    if (p->closed && n > 2)
      out.push_back({{doc::Sub::Segment{static_cast<std::uint32_t>(n - 1)}}, p->vertices[n - 1].p, p->vertices[0].p});
  }
  return out;
}

// Projects the point on the line through a and b, then clamps the foot to the segment. From (13,
// 4) to the segment (0, 0)-(10, 0) the ratio 1.3 becomes 1, the foot is (10, 0) and the distance
// 5.
double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double dd = geom::dot(d, d);
  // A segment shorter than about 1e-9 has no usable direction and would divide by almost zero, so
  // it counts as its point a.
  const double t = dd > 1e-18 ? std::clamp(geom::projection_ratio(p - a, d), 0.0, 1.0) : 0.0;
  return geom::length(p - (a + d * t));
}

}  // namespace

std::optional<doc::Sub> nearest_sub_element(const doc::Entity& e, std::optional<Vec2> pick) {
  if (const auto* p = e.kind.get_if<doc::LwPolyline>()) {
    // Fewer than two vertices give no chord at all; leaving here is what makes segs.front() below
    // valid.
    if (p->vertices.size() < 2) return std::nullopt;
    const auto segs = entity_constraint_segments(e);
    if (!pick || segs.size() == 1) return segs.front().sub;
    const std::optional<std::size_t> k = least_cost_index(
        segs.size(), [&](std::size_t i) -> std::optional<double> { return segment_distance(*pick, segs[i].a, segs[i].b); });
    return k ? std::optional(segs[*k].sub) : std::nullopt;
  }
  return doc::Sub{doc::Sub::Whole{}};
}

namespace {

// A typical length of the entity, from which resolve_constraint_ref works out how near an anchor a
// pick must be. A kind not listed gives 0, which leaves the pick tolerance alone to decide. A
// radius is passed on with its sign, so the caller takes the absolute value.
double entity_size(const doc::Entity& e) {
  const doc::EntityKind& k = e.kind;
  if (const auto* l = k.get_if<doc::Line>()) return geom::length(l->b.xy() - l->a.xy());
  if (const auto* c = k.get_if<doc::Circle>()) return c->radius;
  if (const auto* a = k.get_if<doc::Arc>()) return a->radius;
  if (const auto* el = k.get_if<doc::Ellipse>()) return geom::length(el->major.xy());
  if (const auto* p = k.get_if<doc::LwPolyline>()) {
    // The longest chord stands for the whole polyline; with fewer than two vertices the result
    // stays 0.
    double m = 0;
    for (std::size_t i = 0; i + 1 < p->vertices.size(); ++i) m = std::max(m, geom::length(p->vertices[i + 1].p - p->vertices[i].p));
    return m;
  }
  // Measured between the first and the last control point, so a spline that ends where it begins
  // has size 0.
  if (const auto* s = k.get_if<doc::Spline>())
    return s->control.empty() ? 0.0 : geom::length(s->control.back() - s->control.front());
  return 0.0;
}

std::optional<AnchorPoint> nearest_geometry_point(const std::vector<AnchorPoint>& anchors, Vec2 p) {
  const std::optional<std::size_t> k = least_cost_index(anchors.size(), [&](std::size_t i) -> std::optional<double> {
    // An anchor with a NaN or infinite coordinate gets no cost and so takes no part in the choice.
    if (!geom::is_finite(anchors[i].p)) return std::nullopt;
    return geom::length(anchors[i].p - p);
  });
  return k ? std::optional(anchors[*k]) : std::nullopt;
}

// The prefix is compared before the text is lowered, so "gcFix" becomes "fix" but "GCFix" becomes
// "gcfix". Repeated prefixes all go. The prefix must not be empty, or the loop would not end.
std::string strip_prefix(std::string_view text, std::string_view prefix) {
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return base::ascii_to_lower(text);
}

// Lines, points and curves the constraints can use directly; the rest come from the
// solver's own layout.
std::vector<AnchorPoint> layout_anchors(const doc::Drawing& d, doc::Handle h) {
  std::vector<AnchorPoint> out;
  for (const constraints::AnchorEntry& a : constraints::entity_anchor_points(d, h)) out.push_back({a.sub, a.p});
  return out;
}

}  // namespace

// The order of the points matters. resolve_constraint_ref takes the first one when the caller
// names no point, which is the start of a line or arc, the center of a circle and vertex 0 of a
// polyline. Kinds without a branch here give an empty list, which later reads as an object that
// cannot be used.
std::vector<AnchorPoint> constraint_anchor_points(const doc::Drawing& d, const doc::Entity& e) {
  const doc::EntityKind& k = e.kind;
  std::vector<AnchorPoint> out;
  if (const auto* l = k.get_if<doc::Line>()) {
    out = {{{doc::Sub::Start{}}, l->a.xy()}, {{doc::Sub::End{}}, l->b.xy()}, {{doc::Sub::Mid{}}, geom::point_midpoint(l->a.xy(), l->b.xy())}};
  } else if (const auto* p = k.get_if<doc::Point>()) {
    out = {{{doc::Sub::Whole{}}, p->p.xy()}};
  } else if (const auto* c = k.get_if<doc::Circle>()) {
    out = {{{doc::Sub::Center{}}, c->center.xy()}};
  } else if (const auto* a = k.get_if<doc::Arc>()) {
    const Vec2 ctr = a->center.xy();
    const double r = std::abs(a->radius), a0 = constraints::reduce_angle(a->start), a1 = constraints::reduce_angle(a->end);
    // The middle lies half the sweep past the start: from 90 to 270 degrees the sweep is 180 and
    // the middle is at 180. Where start and end agree the sweep comes out as zero though the arc
    // is a full turn, so the middle is put opposite the start.
    const double s = constraints::reduce_angle(a1 - a0), m = s <= 1e-14 ? a0 + std::numbers::pi : a0 + s / 2;
    auto on = [&](double t) { return Vec2{ctr.x + r * std::cos(t), ctr.y + r * std::sin(t)}; };
    out = {{{doc::Sub::Start{}}, on(a0)}, {{doc::Sub::End{}}, on(a1)}, {{doc::Sub::Mid{}}, on(m)}, {{doc::Sub::Center{}}, ctr}};
  } else if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    for (std::size_t i = 0; i < pl->vertices.size() && i < kMaxVertices; ++i)
      out.push_back({{doc::Sub::Vertex{static_cast<std::uint32_t>(i)}}, pl->vertices[i].p});
  } else if (k.get_if<doc::Ellipse>() || k.get_if<doc::Spline>() || k.get_if<doc::Insert>()) {
    out = layout_anchors(d, e.handle);
  }
  return out;
}

std::expected<PartOrPoint, CommandError> arg_part_or_point(const nlohmann::json& args, std::string_view key,
                                                      std::string_view command) {
  // Arguments that are no object, a missing key and a null all mean that nothing was said, which
  // is a valid answer and leaves the default part to resolve_constraint_ref.
  if (!args.is_object()) return PartOrPoint{};
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return PartOrPoint{};
  if (it->is_string()) {
    const std::string text = it->get<std::string>();
    // A part name is tried before a point, so text that names a part is not read as coordinates.
    // Text that is neither is reported with its wording.
    if (auto sub = doc::parse_sub_text(text)) return PartOrPoint{*sub};
    if (auto p = json_point2(*it)) return PartOrPoint{PartOrPoint::Pick{*p}};
    return std::unexpected(invalid_params(command, fmt::format("`{}`: unknown point `{}`", key, text)));
  }
  if (auto p = json_point2(*it)) return PartOrPoint{PartOrPoint::Pick{*p}};
  return std::unexpected(invalid_params(command, fmt::format("`{}` must be a point name or [x, y]", key)));
}

std::optional<ConstraintKind> parse_geom_constraint_type(std::string_view text) {
  const std::string t = strip_prefix(text, "gc");
  auto k = constraints::kind_from_text(t);
  // Dimensional kinds have names in the same table but are refused here; parse_dim_constraint_type
  // reads those.
  if (!k || constraints::is_dimensional(*k)) return std::nullopt;
  return k;
}

std::optional<ConstraintKind> parse_geometric_kind(std::string_view text) {
  return parse_geom_constraint_type(base::trim_unicode(text));
}

std::vector<std::string> auto_type_names(const nlohmann::json& names) {
  std::vector<std::string> out;
  if (!names.is_array()) return out;
  for (const nlohmann::json& t : names) {
    // The limit counts the names kept, not the elements read, so unknown texts and numbers in the
    // array use up none of it.
    if (out.size() >= kMaxAutoTypes) break;
    if (!t.is_string()) continue;
    if (auto k = parse_geometric_kind(t.get_ref<const std::string&>()))
      out.emplace_back(constraints::kind_display_name(*k));
  }
  return out;
}

// Elements that are not strings are dropped, so the result can be shorter than the array and its
// positions need not match.
std::vector<std::string> type_names_or_texts(const nlohmann::json& names) {
  std::vector<std::string> out;
  if (!names.is_array()) return out;
  for (const nlohmann::json& t : names) {
    if (!t.is_string()) continue;
    const std::string& text = t.get_ref<const std::string&>();
    const auto k = parse_geometric_kind(text);
    out.push_back(k ? std::string(constraints::kind_display_name(*k)) : text);
  }
  return out;
}

std::optional<std::string_view> first_enabled_kind(std::span<const ConstraintKind> kinds,
                                                   std::span<const std::string> names) {
  // The order of the kinds decides, not that of the names: with kinds Coincident, Tangent and
  // names "tangent", "coincident" the answer is Coincident.
  for (ConstraintKind k : kinds) {
    const std::string_view name = constraints::kind_display_name(k);
    for (const std::string& n : names)
      if (base::ascii_iequal(n, name)) return name;
  }
  return std::nullopt;
}

// The text is not trimmed here, so surrounding spaces make it unknown. "dcAligned", "aligned" and
// "distance" all give Aligned.
std::optional<DimConstraintType> parse_dim_constraint_type(std::string_view text) {
  const std::string t = strip_prefix(text, "dc");
  using T = DimConstraintType;
  if (t == "linear") return T::Linear;
  if (t == "aligned" || t == "distance") return T::Aligned;
  if (t == "horizontal") return T::Horizontal;
  if (t == "vertical") return T::Vertical;
  if (t == "angular" || t == "angle") return T::Angular;
  if (t == "radius" || t == "radial") return T::Radius;
  if (t == "diameter") return T::Diameter;
  return std::nullopt;
}

// Works in three steps: find the entity and check that its kind can be constrained, settle which
// part is meant, then check that this part fits the requirement. The error is a text ready to show
// to the user.
std::expected<doc::GeomRef, std::string> resolve_constraint_ref(const doc::Drawing& d, doc::Handle h,
                                                                const PartOrPoint& given, RefRequirement req,
                                                                double tolerance) {
  const doc::SharedEntity* found = doc::entity_by_handle(d, h);
  if (!found || !*found) return std::unexpected("no such object " + doc::handle_hex(h));
  const doc::Entity& e = **found;
  const doc::KindTag tag = e.kind.tag();
  const std::string type = constraints::entity_type_name(tag);
  if (!constraints::is_constrainable(tag)) return std::unexpected(type + " objects cannot be constrained");
  std::optional<doc::Sub> part;
  if (const auto* s = std::get_if<doc::Sub>(&given.v)) {
    part = *s;
  } else if (std::holds_alternative<PartOrPoint::None>(given.v)) {
    // Without a point to go by, a requirement for a point takes the first anchor, and the others
    // take the first segment of a polyline or the whole of another object.
    if (req == RefRequirement::AnyPoint) {
      auto anchors = constraint_anchor_points(d, e);
      if (!anchors.empty()) part = anchors.front().sub;
    } else {
      part = nearest_sub_element(e, std::nullopt);
    }
  } else {
    const Vec2 p = std::get<PartOrPoint::Pick>(given.v).p;
    if (req == RefRequirement::AnyPoint) {
      if (auto a = nearest_geometry_point(constraint_anchor_points(d, e), p)) part = a->sub;
    } else if (req == RefRequirement::PointOrObject) {
      // A pick means an anchor when it lies within 15 percent of the entity's size or twice the
      // tolerance, whichever is more; otherwise it means the object. On a line from (0, 0) to
      // (100, 0) with tolerance 1 the limit is 15: a pick at (10, 0) gives the start, while (30,
      // 0) is 20 away from the middle and gives the whole line.
      const double size = 0.15 * std::abs(entity_size(e));
      // std::max would hand back a NaN first argument, and no distance compares as within NaN, so
      // a size that is not a number falls back to the tolerance.
      const double threshold = std::isnan(size) ? 2 * tolerance : std::max(size, 2 * tolerance);
      auto a = nearest_geometry_point(constraint_anchor_points(d, e), p);
      part = a && geom::length(a->p - p) <= threshold ? std::optional(a->sub) : nearest_sub_element(e, p);
    } else {
      part = nearest_sub_element(e, p);
    }
  }
  // Reached without a part when the entity has no usable anchor or is a polyline with fewer than
  // two vertices.
  if (!part) return std::unexpected("cannot use this " + type + " here");
  const bool curve = tag == doc::KindTag::Circle || tag == doc::KindTag::Arc || tag == doc::KindTag::Ellipse;
  // Both the entity and the part must be straight: a line named by its start or middle is refused
  // where a line is needed, because that reference is a point.
  const bool straight = !entity_constraint_segments(e).empty() &&
                        (std::holds_alternative<doc::Sub::Whole>(part->v) || std::holds_alternative<doc::Sub::Segment>(part->v));
  switch (req) {
    case RefRequirement::Curve:
      if (!curve) return std::unexpected(std::string("Select an arc, circle or ellipse"));
      break;
    case RefRequirement::Line:
      if (!straight) return std::unexpected(std::string("Select a line or polyline segment"));
      break;
    case RefRequirement::LineOrEllipse:
      // An ellipse qualifies by its whole, not by its center or another point on it.
      if (!straight && !(tag == doc::KindTag::Ellipse && std::holds_alternative<doc::Sub::Whole>(part->v)))
        return std::unexpected(std::string("Select a line, polyline segment or ellipse"));
      break;
    // The requirements left, AnyPoint, AnyPart and PointOrObject, accept whatever part was settled
    // above.
    default: break;
  }
  return doc::GeomRef{h, *part};
}

ConstraintKind dim_constraint_kind(const doc::Drawing& d, DimConstraintType type, const std::vector<doc::GeomRef>& refs) {
  using T = DimConstraintType;
  using D = doc::DistanceDirection;
  switch (type) {
    case T::Aligned: return ConstraintKind::distance(D::Aligned);
    case T::Horizontal: return ConstraintKind::distance(D::Horizontal);
    case T::Vertical: return ConstraintKind::distance(D::Vertical);
    case T::Angular: return ConstraintKind::Angular;
    case T::Radius: return ConstraintKind::Radius;
    case T::Diameter: return ConstraintKind::Diameter;
    case T::Linear: break;
  }
  // A linear dimension takes the direction with the larger measure: 30 across and 40 up gives
  // vertical. Equal measures give horizontal. A measure that fails counts as 0, so the other
  // direction wins, and horizontal is chosen if both fail.
  const ConstraintKind horizontal = ConstraintKind::distance(D::Horizontal), vertical = ConstraintKind::distance(D::Vertical);
  const double h = constraints::measure_dimension(d, horizontal, refs).value_or(0.0);
  const double v = constraints::measure_dimension(d, vertical, refs).value_or(0.0);
  return h >= v ? horizontal : vertical;
}

double constraint_pick_tolerance(const Session& s) { return pick_aperture(s).first; }

std::expected<std::vector<doc::GeomRef>, std::string> geom_constraint_refs_from_picks(
    const Session& s, ConstraintKind kind, const std::vector<ConstraintPick>& picks) {
  const DocumentSlot* slot = s.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document().text());
  const doc::Drawing& d = *slot->drawing;
  using R = RefRequirement;
  // One requirement for each pick, in the order of the picks; its length is also the number of
  // picks the kind needs.
  std::vector<R> reqs;
  switch (kind.type()) {
    case ConstraintKind::Coincident: reqs = {R::PointOrObject, R::PointOrObject}; break;
    case ConstraintKind::Collinear:
    case ConstraintKind::Parallel:
    case ConstraintKind::Perpendicular: reqs = {R::Line, R::Line}; break;
    case ConstraintKind::Concentric: reqs = {R::Curve, R::Curve}; break;
    case ConstraintKind::Fix: reqs = {R::PointOrObject}; break;
    case ConstraintKind::Horizontal:
    case ConstraintKind::Vertical:
      // One pick levels a single line or ellipse, two picks line up two points, so the number of
      // picks changes what each may be.
      reqs = picks.size() < 2 ? std::vector<R>{R::LineOrEllipse} : std::vector<R>{R::AnyPoint, R::AnyPoint};
      break;
    // The third pick is the axis and so has to be straight.
    case ConstraintKind::Symmetric: reqs = {R::AnyPart, R::AnyPart, R::Line}; break;
    default: reqs = {R::AnyPart, R::AnyPart}; break;
  }
  // Makes picks[i] valid in the loop below. Picks beyond the needed number are left unread.
  if (picks.size() < reqs.size())
    return std::unexpected(fmt::format("{} needs {} object(s)", constraints::kind_display_name(kind), reqs.size()));
  // Applies when neither pick says where on the object it lies. As soon as one names a part or a
  // point, both go through the general loop below.
  if (kind == ConstraintKind::Coincident && picks.size() == 2 &&
      std::holds_alternative<PartOrPoint::None>(picks[0].given.v) && std::holds_alternative<PartOrPoint::None>(picks[1].given.v)) {
    // Two whole objects meet at their nearest pair of anchor points (mid points never).
    const doc::SharedEntity* a = doc::entity_by_handle(d, picks[0].handle);
    const doc::SharedEntity* b = doc::entity_by_handle(d, picks[1].handle);
    if (!a || !*a || !b || !*b) return std::unexpected(std::string(two_points_prompt()));
    auto drop_mid = [](std::vector<AnchorPoint> v) {
      std::erase_if(v, [](const AnchorPoint& p) { return std::holds_alternative<doc::Sub::Mid>(p.sub.v); });
      // Keeps the pair search below at no more than 1000 by 1000 distances; anchors after the
      // first thousand do not take part.
      if (v.size() > 1000) v.resize(1000);
      return v;
    };
    const auto aa = drop_mid(constraint_anchor_points(d, **a)), bb = drop_mid(constraint_anchor_points(d, **b));
    std::optional<std::pair<doc::Sub, doc::Sub>> best;
    double bd = std::numeric_limits<double>::infinity();
    // The strict comparison keeps the first of equally near pairs. For lines (0, 0)-(10, 0) and
    // (12, 0)-(20, 0) the distances are 12, 20, 2 and 10, so the end of the first is joined to the
    // start of the second.
    for (const AnchorPoint& p : aa)
      for (const AnchorPoint& q : bb)
        if (const double dist = geom::length(p.p - q.p); std::isfinite(dist) && dist < bd) bd = dist, best = {p.sub, q.sub};
    if (!best) return std::unexpected(std::string(two_points_prompt()));
    return std::vector<doc::GeomRef>{{picks[0].handle, best->first}, {picks[1].handle, best->second}};
  }
  const double tol = constraint_pick_tolerance(s);
  std::vector<doc::GeomRef> refs;
  // The first pick that fails ends the call with its message, so the caller gets a full list of
  // references or none.
  for (std::size_t i = 0; i < reqs.size(); ++i) {
    auto r = resolve_constraint_ref(d, picks[i].handle, picks[i].given, reqs[i], tol);
    if (!r) return std::unexpected(r.error());
    refs.push_back(*r);
  }
  return refs;
}

}  // namespace quodra::engine
