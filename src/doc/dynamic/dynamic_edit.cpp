// Changing a dynamic block reference: a property set by name, a grip dragged to a point,
// and the references brought up to date after their definition was edited.
#include <cmath>
#include <unordered_set>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/store_walks.h"
#include "fmt/format.h"

namespace quodra::doc {

namespace {

using V = ParameterValue;

// Looks the handle up and returns null with error filled in when nothing is there or the object is
// not a block reference; on success error stays untouched. The pointer leads into the drawing's
// own entity, so prepare copies the Insert before anything is changed.
const Insert* reference_or_error(const Drawing& d, Handle h, std::string& error) {
  const SharedEntity* e = entity_by_handle(d, h);
  if (!e || !*e) {
    error = "No such object.";
    return nullptr;
  }
  const Insert* ins = (*e)->kind.get_if<Insert>();
  if (!ins) error = "Not a block reference.";
  return ins;
}

std::optional<double> number_of(std::string_view text) {
  auto v = base::parse_decimal_real(base::trim_unicode(text));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v;
}

bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && base::ascii_iequal(a, b); }

// Only these four kinds can be set by name. The last branch of set_dynamic_block_property relies
// on this: what is not linear, point or visibility there must be a lookup, so a kind added here
// needs its own branch there.
bool addressable(const DynamicParameter& p) {
  return p.show_properties && (std::holds_alternative<LinearParam>(p.kind) || std::holds_alternative<PointParam>(p.kind) ||
                               std::holds_alternative<VisibilityParam>(p.kind) || std::holds_alternative<LookupParam>(p.kind));
}

// Holds the reference and its values by value, so callers can keep using them while evaluation
// replaces the block the reference shows.
struct Prepared {
  DynamicBlockSource source;
  DynamicBlockModel model;
  Insert reference;
};

std::expected<Prepared, std::string> prepare(const Drawing& d, Handle h) {
  auto source = dynamic_block_source(d, h);
  if (!source) return std::unexpected(std::string("Not a dynamic block reference."));
  auto model = read_dynamic_block(d, source->block_name);
  if (!model) return std::unexpected(std::string("Not a dynamic block reference."));
  std::string error;
  const Insert* ins = reference_or_error(d, h, error);
  if (!ins) return std::unexpected(error);
  return Prepared{std::move(*source), std::move(*model), *ins};
}

}  // namespace

// Common last step of setting a property and dragging a grip. The block is rebuilt from the one
// shown now (the final false), and the reference's data is written only once that has succeeded,
// because it needs the definition record and the values that evaluation returns.
std::expected<void, std::string> apply_dynamic_block_values(Drawing& d, Handle reference, std::string_view block_name,
                                                            const ParameterValues& stored, const ParameterValues& changed,
                                                            std::int32_t node) {
  auto model = read_dynamic_block(d, block_name);
  if (!model) return std::unexpected(std::string("Not a dynamic block reference."));
  auto result = evaluate_dynamic_block(d, reference, block_name, *model, stored, changed, false);
  if (!result) return std::unexpected(result.error());
  const std::optional<V> previous = current_parameter_value(model->parameters, stored, node);
  write_dynamic_reference_data(d, reference, result->definition_record, model->parameters, result->values, node, previous);
  return {};
}

std::expected<void, std::string> set_dynamic_block_property(Drawing& d, Handle reference, std::string_view name,
                                                            std::string_view value) {
  auto prep = prepare(d, reference);
  if (!prep) return std::unexpected(prep.error());
  const DynamicBlockModel& model = prep->model;
  const ParameterValues& stored = prep->source.node_values;
  // Typed numbers are sizes as seen in the drawing, so they are divided by the reference's scale:
  // with an x scale of 2, a typed 10 becomes 5 in the block. The absolute value keeps a mirrored
  // reference from turning a distance negative, and the floor prevents a division by zero.
  const double sx = std::max(std::fabs(prep->reference.scale.x), 1e-12);
  const double sy = std::max(std::fabs(prep->reference.scale.y), 1e-12);
  const Vec2 origin = block_base(d, prep->source.block_name);

  const std::string_view trimmed = base::trim_unicode(name);
  std::optional<char> component;
  std::string_view base_name = trimmed;
  // A blank followed by one last letter X or Y picks a coordinate: in "Position x" the blank is at
  // 8 and the length is 10, so component is X and base_name is "Position". Any other ending leaves
  // the name whole.
  if (auto blank = trimmed.rfind(' '); blank != std::string_view::npos && blank + 2 == trimmed.size()) {
    const char c = base::ascii_upper(trimmed.back());
    if (c == 'X' || c == 'Y') {
      component = c;
      base_name = trimmed.substr(0, blank);
    }
  }
  const DynamicParameter* p = nullptr;
  // The first match in model order wins, so of two parameters with the same label only the earlier
  // one is reached.
  for (const DynamicParameter& q : model.parameters)
    if (addressable(q) && (same_name(parameter_label(q.kind), trimmed) || (component && same_name(parameter_label(q.kind), base_name)))) {
      p = &q;
      break;
    }
  if (!p) return std::unexpected(fmt::format("The reference has no property \"{}\".", name));

  ParameterValues changed;
  if (const auto* lin = std::get_if<LinearParam>(&p->kind)) {
    if (component) return std::unexpected(fmt::format("Quodra can't change {} yet.", name));
    auto number = number_of(value);
    if (!number) return std::unexpected(fmt::format("\"{}\" is not a number.", value));
    double dist = *number / sx;
    if (!(dist > 0)) return std::unexpected(fmt::format("{} must be more than 0.", name));
    dist = constrain_to_value_set(lin->values, dist);
    if (!(dist > 0)) return std::unexpected(fmt::format("{} must be more than 0.", name));
    auto now = current_parameter_value(model.parameters, stored, p->node);
    const auto* tp = now ? std::get_if<V::TwoPoints>(&now->v) : nullptr;
    if (!tp) return std::unexpected(fmt::format("{} has no points.", name));
    auto [b, e] = place_linear_distance(tp->base, tp->end, dist, lin->from_midpoint);
    changed[p->node] = V{V::TwoPoints{b, e}};
    if (auto r = update_lookups_from_parameter(changed, model, stored, p->node, "UpdatedDistance"); !r) return std::unexpected(r.error());
  } else if (std::holds_alternative<PointParam>(p->kind)) {
    if (!component) return std::unexpected(fmt::format("Quodra can't change {} yet.", name));
    auto now = current_parameter_value(model.parameters, stored, p->node);
    const auto* pt = now ? std::get_if<V::Point>(&now->v) : nullptr;
    if (!pt) return std::unexpected(fmt::format("{} has no position.", name));
    auto number = number_of(value);
    if (!number) return std::unexpected(fmt::format("\"{}\" is not a number.", value));
    Vec3 at = pt->p;
    // Coordinates count from the block's base point: base x 5, scale 2 and a typed 10 give 5 + 10
    // / 2 = 10. The other coordinates keep their current values.
    if (*component == 'X') at.x = origin.x + *number / sx;
    else at.y = origin.y + *number / sy;
    changed[p->node] = V{V::Point{at}};
  } else if (const auto* vis = std::get_if<VisibilityParam>(&p->kind)) {
    const VisibilityState* state = find_state_by_name(vis->states, base::trim_unicode(value));
    if (!state) {
      std::string names;
      for (const VisibilityState& s : vis->states) names += (names.empty() ? "" : ", ") + s.name;
      return std::unexpected(fmt::format("\"{}\" is not a state of {}: {}.", value, vis->label, names));
    }
    // Stores the state's name as the definition spells it, not as it was typed.
    changed[p->node] = V{V::Text{state->name}};
    if (auto r = update_lookups_from_parameter(changed, model, stored, p->node, "VisibilityState"); !r) return std::unexpected(r.error());
  } else {
    changed[p->node] = V{V::Text{std::string(base::trim_unicode(value))}};
    // Two failures come back differently: an error is passed on as it is, while a plain false
    // means that the text is no value of this lookup.
    auto r = apply_lookup_value(changed, model, stored, p->node, value, false, 0);
    if (!r) return std::unexpected(r.error());
    if (!*r) return std::unexpected(fmt::format("\"{}\" is not a value of {}.", value, parameter_label(p->kind)));
  }
  // Up to here the drawing has only been read, so every refusal above leaves it as it was.
  return apply_dynamic_block_values(d, reference, prep->source.block_name, stored, changed, p->node);
}

std::expected<void, std::string> drag_dynamic_block_grip(Drawing& d, Handle reference, std::int32_t node, GripPart part,
                                                         double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(std::string("Invalid point."));
  auto prep = prepare(d, reference);
  if (!prep) return std::unexpected(prep.error());
  const Insert& ins = prep->reference;
  const DynamicBlockModel& model = prep->model;
  const ParameterValues& stored = prep->source.node_values;
  const double det = ins.scale.x * ins.scale.y;
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::unexpected(std::string("The reference has a zero scale."));
  // The target in block coordinates: undo the offset, the rotation, then the scale.
  const Vec2 base = block_base(d, prep->source.block_name);
  const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
  const double rx = x - ins.insert.x, ry = y - ins.insert.y;
  // With the insertion at (10, 0), a quarter turn, scale 2 and base (0, 0), a drag to (10, 6)
  // gives rx 0 and ry 6, so q is (3, 0). The scales keep their sign here, which carries a point on
  // a mirrored reference back to the right side of the block.
  const Vec2 q{(c * rx + s * ry) / ins.scale.x + base.x, (-s * rx + c * ry) / ins.scale.y + base.y};

  const DynamicParameter* p = find_parameter(model.parameters, node);
  if (!p) return std::unexpected(std::string("The reference has no such parameter."));
  const std::string label(parameter_label(p->kind));
  ParameterValues changed;
  if (std::holds_alternative<PointParam>(p->kind) && part == GripPart::At) {
    auto now = current_parameter_value(model.parameters, stored, node);
    const auto* pt = now ? std::get_if<V::Point>(&now->v) : nullptr;
    if (!pt) return std::unexpected(fmt::format("{} has no position.", label));
    changed[node] = V{V::Point{{q.x, q.y, pt->p.z}}};
  } else if (const auto* lin = std::get_if<LinearParam>(&p->kind); lin && part != GripPart::At) {
    auto now = current_parameter_value(model.parameters, stored, node);
    const auto* tp = now ? std::get_if<V::TwoPoints>(&now->v) : nullptr;
    if (!tp) return std::unexpected(fmt::format("{} has no points.", label));
    const Vec3 dv{tp->end.x - tp->base.x, tp->end.y - tp->base.y, tp->end.z - tp->base.z};
    const double len = std::hypot(std::hypot(dv.x, dv.y), dv.z);
    if (len < 1e-12) return std::unexpected(fmt::format("{} has no direction.", label));
    const Vec3 u{dv.x / len, dv.y / len, dv.z / len};
    const Vec3 pp{q.x, q.y, tp->base.z};
    // Length of a - b along the parameter's direction; a sideways part of the drag is ignored.
    // With points (0, 0) and (10, 0), dragging the end to (14, 3) measures 14.
    auto dot = [&](Vec3 a, Vec3 b) { return (a.x - b.x) * u.x + (a.y - b.y) * u.y + (a.z - b.z) * u.z; };
    double g;
    if (lin->from_midpoint) {
      const Vec3 m{(tp->base.x + tp->end.x) / 2, (tp->base.y + tp->end.y) / 2, (tp->base.z + tp->end.z) / 2};
      // Both ends move about the midpoint, so the distance is twice that from the middle: for (0,
      // 0) to (10, 0), a drag to (8, 0) gives 2 * 3 = 6. The absolute value lets either end grip
      // work.
      g = 2 * std::fabs(dot(pp, m));
    } else {
      // Measured from the end that stays: the start grip dragged to (2, 0) with the end at (10, 0)
      // gives 8. Dragging past the fixed end turns it negative.
      g = part == GripPart::End ? dot(pp, tp->base) : dot(tp->end, pp);
    }
    const double cv = constrain_to_value_set(lin->values, g);
    // g is tested besides the constrained value, so a drag past the fixed end is refused even if
    // the value set would turn it into a positive distance.
    if (!(g > 0) || !(cv > 0) || !std::isfinite(cv)) return std::unexpected(fmt::format("{} must be more than 0.", label));
    Vec3 b = tp->base, e = tp->end;
    if (lin->from_midpoint) std::tie(b, e) = place_linear_distance(tp->base, tp->end, cv, true);
    else if (part == GripPart::End) e = {b.x + u.x * cv, b.y + u.y * cv, b.z + u.z * cv};
    else b = {e.x - u.x * cv, e.y - u.y * cv, e.z - u.z * cv};
    changed[node] = V{V::TwoPoints{b, e}};
    if (auto r = update_lookups_from_parameter(changed, model, stored, node, "UpdatedDistance"); !r) return std::unexpected(r.error());
  } else {
    return std::unexpected(std::string("That grip can't be dragged."));
  }
  return apply_dynamic_block_values(d, reference, prep->source.block_name, stored, changed, node);
}

namespace {

// Whether the block's record links it to the named dynamic block as one of its
// evaluated representations.
bool represents(const Drawing& d, const std::string& block, const std::string& key) {
  // The comparison is exact, so key has to be trimmed and in ASCII upper case, the form in which
  // represented_dynamic_block gives names.
  const std::optional<std::string> name = represented_dynamic_block(d, block);
  return name && *name == key;
}

}  // namespace

// Rebuilds references from the edited definition and returns how many were rebuilt. Values that
// merely follow from others are separated first; a reference whose remaining values can't be
// replayed by moves is then left as it is.
std::size_t reevaluate_dynamic_references(Drawing& d, std::string_view block_name) {
  auto model = read_dynamic_block(d, block_name);
  SharedBlock definition = block_by_name(d, block_name);
  if (!model || !definition) return 0;
  const std::string def_name = definition->name;
  const std::vector<Handle> candidates = anonymous_insert_handles(d);
  std::unordered_set<Handle> selected;
  // What an action selects can be moved by it, a parameter included; such a parameter may hold a
  // value that is only the effect of another.
  for (const DynamicAction& a : model->actions) selected.insert(a.selection.begin(), a.selection.end());
  std::size_t count = 0;
  for (Handle h : candidates) {
    auto source = dynamic_block_source(d, h);
    if (!source || !same_name(source->block_name, def_name)) continue;
    ParameterValues explicit_values;
    for (const auto& [id, v] : source->node_values)
      if (find_parameter(model->parameters, id)) explicit_values.emplace(id, v);
    std::vector<std::int32_t> dependents;
    // The limit bounds the work, as each dependent costs a copy of the values and a run of the
    // actions; those beyond it simply stay explicit.
    for (const DynamicParameter& p : model->parameters)
      if (dependents.size() < 256 && explicit_values.contains(p.node) && selected.contains(p.handle)) dependents.push_back(p.node);
    ParameterValues derived;
    for (std::int32_t id : dependents) {
      auto it = explicit_values.find(id);
      if (it == explicit_values.end()) continue;
      const V old = it->second;
      // Runs the actions without this value to see what the others make of it. Earlier turns have
      // already shrunk explicit_values, so two values that follow from each other can't both be
      // dropped on each other's evidence.
      ParameterValues rest = explicit_values;
      rest.erase(id);
      MoveStretchResult r = apply_move_stretch_actions(*model, {}, rest);
      auto got = r.values.find(id);
      if (got == r.values.end()) continue;
      // If a distance carries a point to x 15 and the stored x is 15, the value is redundant and
      // goes. If the point was set to 18 instead, 18 stays explicit and 15 goes into derived,
      // which evaluation receives as the stored values.
      if (parameter_values_match(got->second, old)) explicit_values.erase(id);
      else if (!std::holds_alternative<V::Text>(got->second.v)) derived[id] = got->second;
    }
    bool refused = false;
    for (const auto& [id, v] : explicit_values) {
      const DynamicParameter* p = find_parameter(model->parameters, id);
      const bool flip = p && std::holds_alternative<TwoPointParam>(p->kind) && std::get<TwoPointParam>(p->kind).type == TwoPointParam::Type::Flip;
      // Tested ahead of the exemptions below, so one flip or OtherParam among the explicit values
      // is enough to refuse the reference.
      if (p && (flip || std::holds_alternative<OtherParam>(p->kind))) {
        refused = true;
        break;
      }
      if (std::holds_alternative<V::Text>(v.v)) continue;
      if (auto cur = current_parameter_value(model->parameters, derived, id); cur && parameter_values_match(*cur, v)) continue;
      const bool movable = p && (std::holds_alternative<PointParam>(p->kind) || std::holds_alternative<LinearParam>(p->kind));
      bool blocked = !movable;
      for (const DynamicAction& a : model->actions) {
        const auto* plain = std::get_if<PlainAction>(&a.kind);
        const bool shaping = (plain && (plain->type == PlainAction::Type::Scale || plain->type == PlainAction::Type::Array)) ||
                             std::holds_alternative<OtherAction>(a.kind);
        if (!shaping) continue;
        // An action without connections is taken to touch every parameter, which errs on the side
        // of refusing.
        bool touches = a.connections.empty();
        for (const ActionConnection& c : a.connections) touches = touches || c.node == id;
        blocked = blocked || touches;
      }
      if (blocked) {
        refused = true;
        break;
      }
    }
    if (refused) continue;
    // Only successful rebuilds count. The true makes evaluation copy the definition's entities
    // instead of those of the block shown, which predate the edit.
    if (evaluate_dynamic_block(d, h, def_name, *model, derived, explicit_values, true)) ++count;
  }
  return count;
}

std::size_t purge_stale_representations(Drawing& d, std::string_view block_name) {
  const std::string key = base::ascii_to_upper(base::trim_unicode(block_name));
  std::vector<std::string> candidates;
  for (const auto& [name, b] : d.blocks)
    if ((b->anonymous || name.starts_with('*')) && represents(d, name, key)) candidates.push_back(name);
  // Uses are gathered once, before any removal, so a representation shown only inside another one
  // removed here still counts as used.
  std::unordered_set<std::string> used;
  add_referenced_block_names(used, WalkScope::of(d.model));
  add_referenced_block_names(used, WalkScope::layouts(d));
  add_referenced_block_names(used, WalkScope::blocks(d));
  std::size_t count = 0;
  for (const std::string& name : candidates) {
    const std::string up = base::ascii_to_upper(name);
    if (!used.contains(up) && remove_block_with_records(d, name)) ++count;
  }
  return count;
}

}  // namespace quodra::doc
