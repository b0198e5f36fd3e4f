// Parameter values of dynamic block references and what move and stretch actions do.
#include "doc/dynamic/dynamic_values.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"

namespace quodra::doc {

namespace {

double length3(Vec3 v) { return std::hypot(std::hypot(v.x, v.y), v.z); }
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The tolerance grows with the longer of the two position vectors but never drops below 1e-6. At
// 1000 units from the origin, points up to 0.001 apart match; near the origin the limit stays
// 0.000001. A NaN coordinate matches nothing.
bool points_match(Vec3 a, Vec3 b) {
  const double scale = std::fmax(std::fmax(length3(a), length3(b)), 1.0);
  return length3(sub(a, b)) <= scale * 1e-6;
}

}  // namespace

std::optional<ParameterValue> current_parameter_value(const std::vector<DynamicParameter>& parameters,
                                                      const ParameterValues& stored, std::int32_t node) {
  const DynamicParameter* p = find_parameter(parameters, node);
  // This comes before the stored lookup, so a stored value whose id no longer belongs to a
  // parameter is not returned.
  if (!p) return std::nullopt;
  if (auto it = stored.find(node); it != stored.end()) return it->second;
  using V = ParameterValue;
  if (const auto* l = std::get_if<LinearParam>(&p->kind)) return V{V::TwoPoints{l->base, l->end}};
  if (const auto* t = std::get_if<TwoPointParam>(&p->kind)) return V{V::TwoPoints{t->base, t->end}};
  if (const auto* pt = std::get_if<PointParam>(&p->kind)) return V{V::Point{pt->at}};
  if (const auto* b = std::get_if<BasePointParam>(&p->kind)) return V{V::Point{b->at}};
  if (const auto* vis = std::get_if<VisibilityParam>(&p->kind))
    return V{V::Text{vis->states.empty() ? std::string() : vis->states.front().name}};
  return std::nullopt;
}

double constrain_to_value_set(const ValueSet& set, double d) {
  if ((set.flags & 8) && !set.list.empty()) {
    double best = set.list.front();
    for (double v : set.list)
      if (std::fabs(v - d) < std::fabs(best - d)) best = v;
    d = best;
  }
  if ((set.flags & 4) && set.increment > 0) {
    // Steps count from the minimum when there is one, otherwise from zero.
    const double origin = (set.flags & 1) ? set.minimum : 0.0;
    d = origin + std::round((d - origin) / set.increment) * set.increment;
  }
  // A NaN distance becomes the minimum here, since std::max would let it through.
  if ((set.flags & 1) && !std::isnan(set.minimum)) d = std::isnan(d) ? set.minimum : std::max(d, set.minimum);
  // A maximum of zero or less sets no limit. Where minimum and maximum conflict, the maximum wins
  // because it is applied last.
  if ((set.flags & 2) && set.maximum > 0) d = std::min(d, set.maximum);
  return d;
}

std::pair<Vec3, Vec3> place_linear_distance(Vec3 base, Vec3 end, double distance, bool from_midpoint) {
  const Vec3 d = sub(end, base);
  const double len = length3(d);
  // Coinciding points have no direction, so the X axis stands in and the division by a zero length
  // is avoided.
  const Vec3 u = len > 1e-12 ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{1, 0, 0};
  if (from_midpoint) {
    // For points at x 0 and 4 and a distance of 10, the midpoint 2 stays and the points land at -3
    // and 7.
    const Vec3 m{(base.x + end.x) / 2, (base.y + end.y) / 2, (base.z + end.z) / 2};
    const double h = distance / 2;
    return {{m.x - u.x * h, m.y - u.y * h, m.z - u.z * h}, {m.x + u.x * h, m.y + u.y * h, m.z + u.z * h}};
  }
  return {base, {base.x + u.x * distance, base.y + u.y * distance, base.z + u.z * distance}};
}

bool parameter_values_match(const ParameterValue& a, const ParameterValue& b) {
  using V = ParameterValue;
  // The std::get calls on b below rely on this check; they would throw for a different
  // alternative.
  if (a.v.index() != b.v.index()) return false;
  if (const auto* t = std::get_if<V::Text>(&a.v)) {
    std::string_view x = base::trim_unicode(t->text);
    std::string_view y = base::trim_unicode(std::get<V::Text>(b.v).text);
    return x.size() == y.size() && base::ascii_iequal(x, y);
  }
  if (const auto* p = std::get_if<V::Point>(&a.v)) return points_match(p->p, std::get<V::Point>(b.v).p);
  const auto& x = std::get<V::TwoPoints>(a.v);
  const auto& y = std::get<V::TwoPoints>(b.v);
  return points_match(x.base, y.base) && points_match(x.end, y.end);
}

std::optional<std::int64_t> read_representation_end_tag(std::span<const RawTag> tags) {
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 1001 && tags[i].value.size() == 16 && base::ascii_iequal(tags[i].value, "AcDbBlockRepETag")))
    ++i;
  // The increment steps over the marker. Without a marker, i is already at the end and the loop
  // does not run.
  for (++i; i < tags.size(); ++i) {
    // Another 1001 tag starts the data of a different application, so a 1071 after it does not
    // belong to this marker.
    if (tags[i].code == 1001) return std::nullopt;
    if (tags[i].code == 1071) return base::parse_int64(base::trim_unicode(tags[i].value));
  }
  return std::nullopt;
}

// "10" agrees with "10.0" because both parse as numbers; if only one side parses, the texts
// themselves must be equal.
bool lookup_texts_agree(std::string_view cell, std::string_view value) {
  cell = base::trim_unicode(cell);
  value = base::trim_unicode(value);
  // Words such as inf or NaN are texts: a state named NaN finds the row that names it.
  auto a = base::parse_decimal_real(cell), b = base::parse_decimal_real(value);
  // The relative tolerance of an infinity would be infinite.
  if (a && b)
    return std::isfinite(*a) && std::isfinite(*b) && std::fabs(*a - *b) <= std::fmax(std::fmax(std::fabs(*a), std::fabs(*b)), 1.0) * 1e-6;
  return cell.size() == value.size() && base::ascii_iequal(cell, value);
}

std::string plain_real_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Fixed notation of a double needs at most about 330 characters, at the extremes of its range,
  // so the conversion cannot run out of room.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

namespace {

// The change of one driving property between the stored and the explicit value.
double connection_delta(const ActionConnection& c, const ParameterValues& explicit_values,
                        const std::vector<DynamicParameter>& parameters, const ParameterValues& stored) {
  using V = ParameterValue;
  auto nit = explicit_values.find(c.node);
  // A driving parameter without an explicit value contributes no change, even if it has a stored
  // one.
  if (nit == explicit_values.end()) return 0.0;
  std::optional<V> old = current_parameter_value(parameters, stored, c.node);
  if (!old) return 0.0;
  const std::string p = base::ascii_to_lower(c.property);
  // The property name selects the axis: an x anywhere in it means X, anything else Y.
  const bool x = p.find('x') != std::string::npos;
  const V& now = nit->second;
  if (const auto* n = std::get_if<V::Point>(&now.v))
    if (const auto* o = std::get_if<V::Point>(&old->v)) return x ? n->p.x - o->p.x : n->p.y - o->p.y;
  if (const auto* n = std::get_if<V::TwoPoints>(&now.v))
    if (const auto* o = std::get_if<V::TwoPoints>(&old->v)) {
      const bool base_point = p.starts_with("base") || p.starts_with("updatedbase");
      const Vec3 a = base_point ? n->base : n->end;
      const Vec3 b = base_point ? o->base : o->end;
      return x ? a.x - b.x : a.y - b.y;
    }
  return 0.0;
}

bool inside_frame(const std::vector<Vec2>& frame, Vec2 p) {
  // An empty frame encloses everything, which is how move actions share the code path of stretch
  // actions.
  if (frame.size() < 2) return true;
  // Two points are opposite corners in either order, with the edges counted as inside.
  if (frame.size() == 2)
    return std::min(frame[0].x, frame[1].x) <= p.x && p.x <= std::max(frame[0].x, frame[1].x) &&
           std::min(frame[0].y, frame[1].y) <= p.y && p.y <= std::max(frame[0].y, frame[1].y);
  bool inside = false;
  for (std::size_t i = 0, j = frame.size() - 1; i < frame.size(); j = i++) {
    const Vec2 a = frame[i], b = frame[j];
    // Even-odd rule: each edge crossed to the right of p flips the result. The first test also
    // rules out horizontal edges, so the division never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

void move_point(Vec3& v, Vec2 d) {
  v.x += d.x;
  v.y += d.y;
}

}  // namespace

// Each action driven by an explicit value turns its connections into one planar displacement, then
// applies it to its selection. Selected parameters get new values in the result, and other handles
// get a recorded move. Values changed here do not drive further actions, since only the explicit
// ones are consulted.
MoveStretchResult apply_move_stretch_actions(const DynamicBlockModel& model, const ParameterValues& stored,
                                             const ParameterValues& explicit_values) {
  using V = ParameterValue;
  MoveStretchResult out{explicit_values, {}};
  std::unordered_map<Handle, std::int32_t> parameter_nodes;
  for (const DynamicParameter& p : model.parameters) parameter_nodes.insert_or_assign(p.handle, p.node);
  for (const DynamicAction& a : model.actions) {
    bool driven = false;
    for (const ActionConnection& c : a.connections) driven = driven || explicit_values.contains(c.node);
    if (!driven) continue;
    const auto* move = std::get_if<MoveAction>(&a.kind);
    const auto* stretch = std::get_if<StretchAction>(&a.kind);
    if (!move && !stretch) continue;
    // The first connection supplies the X change and the second the Y change, so their order
    // matters.
    const double dx0 = a.connections.size() > 0 ? connection_delta(a.connections[0], explicit_values, model.parameters, stored) : 0.0;
    const double dy0 = a.connections.size() > 1 ? connection_delta(a.connections[1], explicit_values, model.parameters, stored) : 0.0;
    const double mult0 = move ? move->multiplier : stretch->multiplier;
    // A multiplier of zero counts as 1.
    const double m = mult0 == 0.0 ? 1.0 : mult0;
    const double th = move ? move->angle_offset : stretch->angle_offset;
    // The change is turned by the angle offset and scaled: a change of 2 along X with an offset of
    // a quarter turn moves the selection by 2 along Y.
    const Vec2 d{m * (dx0 * std::cos(th) - dy0 * std::sin(th)), m * (dx0 * std::sin(th) + dy0 * std::cos(th))};
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || (d.x == 0.0 && d.y == 0.0)) continue;
    static const std::vector<Vec2> kNoFrame;
    const std::vector<Vec2>& frame = stretch ? stretch->frame : kNoFrame;
    // The map points into the model's index lists, and for a repeated handle the first entry
    // holds.
    std::unordered_map<Handle, const std::vector<std::int32_t>*> vertex_map;
    if (stretch)
      for (const StretchVertices& sv : stretch->vertices) vertex_map.emplace(sv.handle, &sv.indices);
    std::unordered_set<Handle> met;
    for (Handle h : a.selection) {
      // A handle listed twice in one selection moves once per action.
      if (!met.insert(h).second) continue;
      if (auto pn = parameter_nodes.find(h); pn != parameter_nodes.end()) {
        const std::int32_t n = pn->second;
        // A value the caller set explicitly is final, so no action shifts it.
        if (explicit_values.contains(n)) continue;
        std::optional<V> value;
        // Starting from the value left by earlier actions lets several displacements add up on one
        // parameter.
        if (auto w = out.values.find(n); w != out.values.end()) value = w->second;
        else value = current_parameter_value(model.parameters, stored, n);
        if (!value) continue;
        // Passing no stored values yields the definition position. The frame is tested against
        // that, so which points move does not depend on how far the reference has already been
        // changed.
        const std::optional<V> def = current_parameter_value(model.parameters, {}, n);
        if (auto* tp = std::get_if<V::TwoPoints>(&value->v)) {
          const auto* dt = def ? std::get_if<V::TwoPoints>(&def->v) : nullptr;
          const Vec3 tb = dt ? dt->base : tp->base, te = dt ? dt->end : tp->end;
          // The ends are tested separately; with only one inside the frame, the distance between
          // them changes.
          const bool base_in = inside_frame(frame, tb.xy()), end_in = inside_frame(frame, te.xy());
          if (base_in) move_point(tp->base, d);
          if (end_in) move_point(tp->end, d);
        } else if (auto* pt = std::get_if<V::Point>(&value->v)) {
          const auto* dp = def ? std::get_if<V::Point>(&def->v) : nullptr;
          if (inside_frame(frame, (dp ? dp->p : pt->p).xy())) move_point(pt->p, d);
        }
        out.values.insert_or_assign(n, *value);
        continue;
      }
      EntityMove em;
      // Only an entity with listed vertices gets indices; without them the move applies to it
      // whole.
      if (auto vm = vertex_map.find(h); vm != vertex_map.end()) em.indices = *vm->second;
      em.dx = d.x;
      em.dy = d.y;
      out.moves[h].push_back(std::move(em));
    }
  }
  return out;
}

}  // namespace quodra::doc
