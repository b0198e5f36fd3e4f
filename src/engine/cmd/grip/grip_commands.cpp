// The structured grip command handlers and the multi-grip stretch.
#include "engine/cmd/grip/grip_commands.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/grips/grip_edit.h"
#include "doc/entity/grips.h"
#include "engine/grips/transform_entities.h"
#include "engine/args/arg_helpers.h"
#include "engine/selection/object_lookup.h"
#include "engine/grips/entity_grips.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Caps both the hot grips taken from one request and the other objects searched for coincident
// grips. Entries past the limit are ignored, not refused, which bounds the nested search in
// plan_grip_stretch.
constexpr std::size_t kMaxGripRequests = 1000;
constexpr std::string_view kLocked = "The object is on a locked layer.";

std::optional<doc::Handle> arg_handle(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end()) return std::nullopt;
  return json_value_as_handle(*it);
}

// A value of another type, such as the string "90", counts as absent, so rotate and scale then go
// on to look for `to`.
std::optional<double> arg_number(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The number is used directly as a position in the entity's grip list, so the first grip is 0. The
// range is checked later, once the entity is known.
std::expected<std::size_t, CommandError> require_index(const Json& args, std::string_view id) {
  if (auto i = arg_unsigned(args, "index")) return *i;
  return std::unexpected(invalid_params_str(id, "`index` (grip number) is required"));
}

Json handles_json(const std::vector<doc::Handle>& handles) {
  Json a = Json::array();
  for (doc::Handle h : handles) a.push_back(doc::handle_hex(h));
  return a;
}

// Returns the first grip within the tolerance, in grip order. The negated test also turns away a
// NaN tolerance, which would pass a plain `tol < 0` check.
std::optional<std::size_t> coincident_grip(const doc::EntityKind& g, geom::Vec2 old, double tol) {
  if (!(tol >= 0) || !std::isfinite(tol)) return std::nullopt;
  std::vector<geom::Vec2> grips = doc::entity_grip_points(g);
  for (std::size_t i = 0; i < grips.size(); ++i)
    if (geom::length(grips[i] - old) <= tol) return i;
  return std::nullopt;
}

// Grows with the distance from the origin, because rounding error in coordinates does too: 1e-9 at
// the origin, about 0.001 at a distance of 1,000,000.
double grip_tolerance(geom::Vec2 old) { return (geom::length(old) + 1.0) * 1e-9; }

// The edit is made through a separate pointer that replaces the slot's drawing only on success, so
// a failed edit leaves the current drawing in place.
std::expected<void, CommandError> write_geometry(Session& session, doc::Handle h, doc::EntityKind g) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  DrawingPtr working = doc->drawing;
  auto r = doc::edit_entity(doc::drawing_make_mut(working), h, doc::set_entity_geometry_cloned(std::move(g)));
  if (!r) return std::unexpected(command_error_from_display(r.error()));
  doc->drawing = std::move(working);
  return {};
}

bool non_empty_object(const Json& args) { return args.is_object() && !args.empty(); }

// The offset keeps the base fixed. With base (10, 0) and s = 2 the offset is (-10, 0), so x = 10
// maps to 20 - 10 = 10 while x = 12 maps to 14.
geom::Affine2 uniform_scale_about(geom::Vec2 base, double s) {
  return geom::Affine2{s, 0, 0, s, base.x - s * base.x, base.y - s * base.y};
}

}  // namespace

// Sources in order of precedence: an explicit `base`, then grip `index` of `baseHandle`, then grip
// `index` of the first default handle. The handlers pass the objects being edited as defaults, so
// `index` alone is enough when there are some.
std::expected<geom::Vec2, CommandError> resolve_grip_base(Session& session, std::string_view id, const Json& args,
                                                          const std::vector<doc::Handle>& default_handles) {
  constexpr std::string_view kNeedBase = "`base` or `baseHandle` + `index` is required";
  if (!non_empty_object(args))
    return std::unexpected(invalid_params_str(id, default_handles.empty() ? kNeedBase : "`index` (grip number) is required"));
  if (auto base = arg_point(args, "base")) return *base;
  std::optional<doc::Handle> h = arg_handle(args, "baseHandle");
  if (!h && !default_handles.empty()) h = default_handles.front();
  if (!h) return std::unexpected(invalid_params_str(id, kNeedBase));
  auto index = require_index(args, id);
  if (!index) return std::unexpected(index.error());
  auto grips = current_entity_grip_points(session, *h);
  if (!grips) return std::unexpected(grips.error());
  // The grip list is read from the current geometry, so an index is checked against the entity as
  // it stands now.
  if (*index >= grips->size()) return std::unexpected(invalid_params_str(id, "no such grip"));
  return (*grips)[*index];
}

// Moves one grip of the main object to `to` and takes along the grips of the other listed objects
// that lie at the same point, so that joined ends stay joined. The main object must succeed; the
// others are skipped if they are locked, missing or can't be stretched.
HandlerResult stretch_single_grip(Session& session, std::string_view id, const Json& args) {
  std::optional<doc::Handle> main = arg_handle(args, "handle");
  if (!main) {
    // Without `handle` the first listed object is the main one. An error from the list is not
    // reported here; it ends in the `handle` message below.
    auto listed = args_handles(session, args);
    if (listed && !listed->empty()) main = listed->front();
  }
  if (!main) return std::unexpected(invalid_params_str(id, "`handle` is required"));
  auto index = require_index(args, id);
  if (!index) return std::unexpected(index.error());
  auto to = require_point_arg(args, "to", id);
  if (!to) return std::unexpected(to.error());
  if (entity_is_locked(session, *main)) return std::unexpected(CommandError::message(std::string(kLocked)));
  auto entity = require_current_entity(session, *main);
  if (!entity) return std::unexpected(entity.error());
  // Computed before anything is written, so a bad index or a degenerate result refuses the request
  // with the drawing unchanged.
  auto stretched = stretch_grip(*session.current_document()->drawing, entity->kind, *index, *to);
  if (!stretched) return std::unexpected(invalid_params_str(id, "no such grip, or the result would be degenerate"));

  std::vector<std::pair<doc::Handle, doc::EntityKind>> changes;
  changes.emplace_back(*main, std::move(*stretched));
  // The grip's position before the stretch, which is where the other objects still have theirs.
  const geom::Vec2 old = doc::entity_grip_points(entity->kind)[*index];
  const double tol = grip_tolerance(old);
  auto others = args_handles(session, args);
  if (!others) return std::unexpected(others.error());
  for (doc::Handle h : *others) {
    bool listed = false;
    // The main object is already in the list, so this skips it as well as repeated handles.
    for (const auto& c : changes) listed = listed || c.first == h;
    if (listed || entity_is_locked(session, h)) continue;
    auto other = require_current_entity(session, h);
    if (!other) continue;
    if (auto g = coincident_grip(other->kind, old, tol))
      if (auto s = stretch_grip(*session.current_document()->drawing, other->kind, *g, *to)) changes.emplace_back(h, std::move(*s));
  }
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> written;
  // Writing starts after all new geometry has been worked out, so the coincidence tests above saw
  // the positions from before the stretch.
  for (auto& [h, g] : changes) {
    if (auto r = write_geometry(session, h, std::move(g)); !r) return std::unexpected(r.error());
    written.push_back(h);
  }
  return Json{{"handle", doc::handle_hex(*main)}, {"handles", handles_json(written)}};
}

HandlerResult apply_grip_transform(Session& session, const std::vector<doc::Handle>& handles,
                                   const geom::Affine2& transform, bool copy) {
  auto r = copy_entities_transformed(session, handles, transform, copy);
  if (!r) return std::unexpected(r.error());
  return Json{{"handles", handles_json(*r)}};
}

namespace {

// The grips each object is to move, objects in the order first asked for; a grip
// already planned keeps its first target.
struct GripStretchPlan {
  // Index and target point of each planned move. The index occurs at most once per object.
  struct Entry {
    doc::Handle handle;
    std::vector<std::pair<std::size_t, geom::Vec2>> moves;
  };
  std::vector<Entry> entries;
  // Maps a handle to its place in `entries`. Places stay valid while the vector grows, where
  // pointers to its elements would not.
  std::unordered_map<doc::Handle, std::size_t> position;

  void add(doc::Handle h, std::size_t index, geom::Vec2 target) {
    // The size is read before the new entry is appended, so it is the place that entry will take.
    auto [it, fresh] = position.try_emplace(h, entries.size());
    if (fresh) entries.push_back(Entry{h, {}});
    Entry& entry = entries[it->second];
    for (const auto& m : entry.moves)
      if (m.first == index) return;
    entry.moves.emplace_back(index, target);
  }
};

}  // namespace

// Works out the new geometry without changing the session. It first gathers target points from the
// unchanged drawing, then applies them object by object. Objects that are missing, locked or can't
// be stretched are left out, so the result may be shorter than the request, or empty.
std::vector<std::pair<doc::Handle, doc::EntityKind>> plan_grip_stretch(const Session& session,
                                                                       const std::vector<GripRef>& grips,
                                                                       const std::vector<doc::Handle>& others,
                                                                       geom::Vec2 delta) {
  std::vector<std::pair<doc::Handle, doc::EntityKind>> out;
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return out;
  const doc::Drawing& d = *doc->drawing;

  GripStretchPlan plan;

  // The other objects' grips are listed once: every request walks the same list.
  struct Other {
    doc::Handle handle;
    std::vector<geom::Vec2> grips;
  };
  std::vector<Other> listed;
  const std::size_t walk = std::min(others.size(), kMaxGripRequests);
  listed.reserve(walk);
  for (std::size_t k = 0; k < walk; ++k) {
    const doc::SharedEntity* oe = stored_entity_in_spaces(d, others[k]);
    // An object that isn't found keeps an empty grip list and so matches nothing.
    listed.push_back(Other{others[k], oe && *oe ? doc::entity_grip_points((*oe)->kind) : std::vector<geom::Vec2>{}});
  }

  const std::size_t requests = std::min(grips.size(), kMaxGripRequests);
  for (std::size_t r = 0; r < requests; ++r) {
    const auto& [handle, index] = grips[r];
    const doc::SharedEntity* e = stored_entity_in_spaces(d, handle);
    if (!e || !*e) continue;
    std::vector<geom::Vec2> points = doc::entity_grip_points((*e)->kind);
    if (index >= points.size()) continue;
    const geom::Vec2 old = points[index];
    // A fixed point, computed from the original position. If two hot grips share a point, both
    // requests reach the same target, and the plan drops the second move.
    const geom::Vec2 target = old + delta;
    plan.add(handle, index, target);
    const double tol = grip_tolerance(old);
    // With coordinates so extreme that no tolerance can be formed, the grip's own move stays
    // planned but no other object is pulled along.
    if (!(tol >= 0) || !std::isfinite(tol)) continue;
    for (const Other& o : listed) {
      // Other grips of the same object move only if they are requested themselves, even when they
      // coincide with this one.
      if (o.handle == handle) continue;
      for (std::size_t g = 0; g < o.grips.size(); ++g)
        if (geom::length(o.grips[g] - old) <= tol) {
          plan.add(o.handle, g, target);
          // One grip per object and request: the first that coincides, as in coincident_grip.
          break;
        }
    }
  }
  for (const GripStretchPlan::Entry& entry : plan.entries) {
    // Checked once here for hot grips and pulled-along objects alike. Locked objects are passed
    // over without an error.
    if (entity_is_locked(session, entry.handle)) continue;
    const doc::SharedEntity* e = stored_entity_in_spaces(d, entry.handle);
    if (!e || !*e) continue;
    doc::EntityKind g = (*e)->kind;
    bool any = false;
    // Each move works on the result of the one before, so several grips of one object add up. A
    // move that fails is skipped and the geometry so far is kept for the next.
    for (const auto& [index, target] : entry.moves)
      if (auto s = stretch_grip(d, g, index, target)) {
        g = std::move(*s);
        any = true;
      }
    if (any) out.emplace_back(entry.handle, std::move(g));
  }
  return out;
}

// Without `copy` the planned objects are rewritten in place and their own handles returned. With
// it the originals stay, the stretched geometry goes into new entities, and the new handles are
// returned.
std::expected<std::vector<doc::Handle>, CommandError> stretch_grips(Session& session, const std::vector<GripRef>& grips,
                                                                    const std::vector<doc::Handle>& others,
                                                                    geom::Vec2 delta, bool copy) {
  auto plan = plan_grip_stretch(session, grips, others, delta);
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> out;
  for (auto& [h, g] : plan) {
    if (!copy) {
      if (auto r = write_geometry(session, h, std::move(g)); !r) return std::unexpected(r.error());
      out.push_back(h);
      continue;
    }
    const doc::SharedEntity* e = stored_entity_in_spaces(*doc->drawing, h);
    if (!e || !*e) continue;
    // Held by value, so it doesn't depend on the drawing's storage while a new entity is being
    // added to it.
    doc::Entity source = **e;
    DrawingPtr working = doc->drawing;
    doc::Drawing& d = doc::drawing_make_mut(working);
    auto nh = add_entity_copy(d, source, std::move(g));
    if (!nh) return std::unexpected(command_error_from_display(nh.error()));
    const std::pair<doc::Handle, doc::Handle> made{h, *nh};
    // Done before the drawing is put back in the slot, so the new entity and the copies of what
    // the source owns appear together.
    doc::copy_owned_objects(d, {&made, 1});
    doc->drawing = std::move(working);
    out.push_back(*nh);
  }
  return out;
}

// Without `grips` this is the single-grip form. With it the pairs are read first, then one shared
// offset, then the objects that may be pulled along.
HandlerResult grip_stretch_handler(Session& session, const Json& args) {
  constexpr std::string_view id = "grip.stretch";
  if (!non_empty_object(args) || !args.contains("grips")) return stretch_single_grip(session, id, args);
  const Json& list = args["grips"];
  if (!list.is_array()) return std::unexpected(invalid_params_str(id, "`grips` must be an array of [handle, index] pairs"));
  std::vector<GripRef> pairs;
  for (std::size_t i = 0; i < list.size() && i < kMaxGripRequests; ++i) {
    const Json& item = list[i];
    std::optional<doc::Handle> h;
    std::optional<std::size_t> index;
    if (item.is_array() && item.size() >= 2) {
      h = json_value_as_handle(item[0]);
      // Wrapped in a small object so that the number is read by the same helper as a plain `index`
      // argument.
      index = arg_unsigned(Json{{"index", item[1]}}, "index");
    }
    // One unreadable pair refuses the whole request, before anything is changed.
    if (!h || !index)
      return std::unexpected(invalid_params_str(id, "`grips`: " + item.dump() + " is not a [handle, index] pair"));
    pairs.emplace_back(*h, *index);
  }
  if (pairs.empty()) return std::unexpected(invalid_params_str(id, "`grips` is empty"));
  geom::Vec2 delta;
  // `delta` wins over `to`. Otherwise the offset runs from `base`, or from the first pair's grip,
  // to `to`: with that grip at (2, 3) and `to` at (5, 3), all the grips shift by (3, 0).
  if (auto d = arg_point(args, "delta")) {
    delta = *d;
  } else {
    geom::Vec2 base;
    if (auto b = arg_point(args, "base")) {
      base = *b;
    } else {
      auto e = require_current_entity(session, pairs.front().first);
      if (!e) return std::unexpected(e.error());
      std::vector<geom::Vec2> grips = doc::entity_grip_points(e->kind);
      if (pairs.front().second >= grips.size()) return std::unexpected(invalid_params_str(id, "no such grip"));
      base = grips[pairs.front().second];
    }
    auto to = require_point_arg(args, "to", id);
    if (!to) return std::unexpected(to.error());
    delta = *to - base;
  }
  std::vector<doc::Handle> others;
  // A given `handles` takes the place of the current selection as the set of objects that may
  // follow.
  if (args.contains("handles")) {
    auto h = args_handles(session, args);
    if (!h) return std::unexpected(h.error());
    others = std::move(*h);
  } else {
    others = selection_handles(session);
  }
  auto r = stretch_grips(session, pairs, others, delta, arg_bool(args, "copy", false));
  if (!r) return std::unexpected(r.error());
  // Skipped objects raise no error on the way, so an empty result is the one sign that nothing
  // could be done.
  if (r->empty())
    return std::unexpected(invalid_params_str(
        id, "no grip could be stretched (locked, missing, or the result would be degenerate)"));
  return Json{{"handles", handles_json(*r)}};
}

// Serves two commands. {index, to} stretches a grip, while mode "move" in any letter case, or
// `base` without `index`, moves whole objects. If both `index` and `base` are given, the mode is
// needed to get a move.
HandlerResult grip_move_handler(Session& session, const Json& args) {
  constexpr std::string_view id = "grip.move";
  bool move_mode = false;
  if (non_empty_object(args)) {
    auto mode = arg_str(args, "mode");
    move_mode = (mode && base::ascii_iequal(*mode, "move")) || (!args.contains("index") && args.contains("base"));
  }
  if (!move_mode) return stretch_single_grip(session, id, args);
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = resolve_grip_base(session, id, args, *handles);
  if (!base) return std::unexpected(base.error());
  auto to = require_point_arg(args, "to", id);
  if (!to) return std::unexpected(to.error());
  geom::Vec2 d = *to - *base;
  return apply_grip_transform(session, *handles, geom::Affine2::translation(d.x, d.y), arg_bool(args, "copy", false));
}

// `angle`, in degrees, wins. Otherwise the angle is the direction from the base to `to`, measured
// from the x axis: base (1, 1) and `to` (1, 4) give 90 degrees.
HandlerResult grip_rotate_handler(Session& session, const Json& args) {
  constexpr std::string_view id = "grip.rotate";
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = resolve_grip_base(session, id, args, *handles);
  if (!base) return std::unexpected(base.error());
  double angle;
  if (auto a = arg_number(args, "angle"); a && std::isfinite(*a)) {
    angle = *a * 0.017453292519943295;
  } else {
    auto to = require_point_arg(args, "to", id);
    if (!to) return std::unexpected(to.error());
    geom::Vec2 d = *to - *base;
    // Two equal points have no direction, so they count as no rotation.
    angle = d == geom::Vec2{} ? 0.0 : geom::normalize_angle(std::atan2(d.y, d.x));
  }
  return apply_grip_transform(session, *handles, geom::rotation_about_point(*base, angle), arg_bool(args, "copy", false));
}

HandlerResult grip_scale_handler(Session& session, const Json& args) {
  constexpr std::string_view id = "grip.scale";
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = resolve_grip_base(session, id, args, *handles);
  if (!base) return std::unexpected(base.error());
  double factor;
  // A factor that is zero or negative is refused, not replaced by `to`. The fallback is for a
  // factor that is absent or not a finite number.
  if (auto f = arg_number(args, "factor"); f && std::isfinite(*f)) {
    if (!(*f > 0)) return std::unexpected(invalid_params_str(id, "factor must be positive"));
    factor = *f;
  } else {
    auto to = require_point_arg(args, "to", id);
    if (!to) return std::unexpected(to.error());
    // The distance itself is the factor, with no reference length: base (0, 0) and `to` (3, 4)
    // scale by 5.
    factor = geom::length(*to - *base);
    if (!(factor > 1e-9) || !std::isfinite(factor))
      return std::unexpected(invalid_params_str(id, "scale factor would be zero"));
  }
  return apply_grip_transform(session, *handles, uniform_scale_about(*base, factor), arg_bool(args, "copy", false));
}

HandlerResult grip_mirror_handler(Session& session, const Json& args) {
  constexpr std::string_view id = "grip.mirror";
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  auto base = resolve_grip_base(session, id, args, *handles);
  if (!base) return std::unexpected(base.error());
  auto to = require_point_arg(args, "to", id);
  if (!to) return std::unexpected(to.error());
  // Two points that coincide give the mirror line no direction. The negated comparison also
  // refuses a NaN distance.
  if (!(geom::length(*to - *base) > 1e-9))
    return std::unexpected(invalid_params_str(id, "the mirror line needs two distinct points"));
  return apply_grip_transform(session, *handles, geom::mirror_transform(*base, *to), arg_bool(args, "copy", false));
}

HandlerResult grip_option_handler(Session& session, const Json& args) {
  constexpr std::string_view id = "grip.option";
  auto h = arg_handle(args, "handle");
  if (!h) return std::unexpected(invalid_params_str(id, "`handle` is required"));
  auto index = require_index(args, id);
  if (!index) return std::unexpected(index.error());
  std::optional<GripAction> action;
  // `args` is known to be an object by now, since arg_handle finds a handle in nothing else.
  if (args.contains("option")) {
    const Json& o = args["option"];
    // The option may be a plain string or an object with a single null member, so "toArc" and
    // {"toArc": null} mean the same.
    if (o.is_string()) action = parse_grip_action(o.get<std::string>());
    else if (o.is_object() && o.size() == 1 && o.begin().value().is_null()) action = parse_grip_action(o.begin().key());
  }
  if (!action)
    return std::unexpected(
        invalid_params_str(id, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"));
  if (entity_is_locked(session, *h)) return std::unexpected(CommandError::message(std::string(kLocked)));
  auto entity = require_current_entity(session, *h);
  if (!entity) return std::unexpected(entity.error());
  // `to` and `value` are passed on as optional, without a check here, because which of them
  // matters depends on the action.
  auto g = apply_grip_action(entity->kind, *index, *action, arg_point(args, "to"), arg_number(args, "value"));
  if (!g)
    return std::unexpected(
        invalid_params_str(id, "that option doesn't apply to this grip, or the result would be degenerate"));
  if (auto r = write_geometry(session, *h, std::move(*g)); !r) return std::unexpected(r.error());
  return Json{{"handle", doc::handle_hex(*h)}};
}

// Gives JSON callers an error that names the commands to use. The interactive command is created
// by the catalog entry's factory and doesn't come through here.
HandlerResult grip_edit_handler(Session&, const Json&) {
  return std::unexpected(invalid_params_str(
      "grip", "GRIP is interactive; use grip.stretch, grip.move, grip.rotate, grip.scale or grip.mirror"));
}

}  // namespace quodra::engine
