// The hatch edit call: the argument checks in their order, then the edits hatch by hatch.
#include "engine/cmd/hatch/hatch_edit_call.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_loop_edit.h"
#include "engine/cmd/hatch/hatch_separate.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/entities/handle_checks.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using hatch_detail::coord_centre;
using hatch_detail::hex;
using hatch_detail::kDegToRad;

constexpr std::string_view kCmd = "hatchedit";

// Limits of one call: they bound the work and the memory one request can ask for.
constexpr std::size_t kMaxTargets = 10000;
constexpr std::size_t kMaxAddPoints = 2000;
// Tested after each traced point, because one point can give several loops; 2000 loops pass and
// 2001 are refused.
constexpr std::size_t kMaxAddedLoops = 2000;
constexpr std::size_t kMaxAddBoundary = 2000;
constexpr std::size_t kMaxRemoveLoops = 2000;
constexpr std::size_t kMaxBoundaryHandles = 10000;
constexpr std::size_t kRelinkBudget = 2000;

std::unexpected<CommandError> bad(std::string message) {
  return std::unexpected(CommandError::invalid_params(std::string(kCmd), std::move(message)));
}

// The member when it is present and not null.
const Json* given(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  // The result points into `args`, so it holds only while that object lives unmodified. Because
  // null gives no pointer, `removeLoops: null` is accepted even with two hatches.
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

std::optional<doc::Space> hatch_space(const doc::Drawing& d, doc::Handle h) { return doc::space_of_entity(d, h); }

// The space new objects and traced boundaries belong to, as a space value.
doc::Space working_space(const Session& session) {
  std::optional<std::string> layout = current_space(session);
  return layout ? doc::Space::paper(*layout) : doc::Space::model();
}

const doc::Hatch* as_hatch(const doc::SharedEntity& e) { return e ? e->kind.get_if<doc::Hatch>() : nullptr; }

// Sorts the handles in two passes: the first keeps hatches and passes over other objects, the
// second moves hatches on locked layers out into a count. Success guarantees at least one target
// and a current drawing, which the later readers dereference without testing again.
std::expected<void, CommandError> read_targets(Session& session, const Json& args, HatchEditPlan& plan) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> hatches;
  for (doc::Handle h : *handles) {
    if (hatches.size() >= kMaxTargets) break;
    if (as_hatch(session_entity_by_handle(session, h))) hatches.push_back(h);
  }
  for (doc::Handle h : hatches) {
    if (entity_is_locked(session, h)) {
      ++plan.locked_count;
    } else {
      plan.targets.push_back(h);
    }
  }
  if (plan.targets.empty()) {
    if (plan.locked_count > 0) return std::unexpected(locked_layer_message(plan.locked_count));
    return bad("select one or more hatches");
  }
  return {};
}

// Turns the three boundary arguments into loops to add and loop numbers to remove, without
// touching the drawing. It needs the targets already read, since it works on the single hatch at
// their front.
std::expected<void, CommandError> read_boundary_edits(Session& session, const Json& args, HatchEditPlan& plan) {
  const Json* add_points = given(args, "addPoints");
  const Json* add_boundary = given(args, "addBoundary");
  const Json* remove_loops = given(args, "removeLoops");
  // Leaving here before the count is tested lets a call without boundary edits name many hatches.
  if (!add_points && !add_boundary && !remove_loops) return {};
  if (plan.targets.size() != 1) return bad("edit the boundaries of one hatch at a time");
  const doc::Handle target = plan.targets.front();
  const doc::Drawing& d = *session.current_document()->drawing;
  const std::optional<doc::Space> space = hatch_space(d, target);

  if (add_points) {
    if (space != working_space(session)) return bad("open the hatch's space before adding points");
    std::optional<std::vector<geom::Vec2>> points = arg_points(args, "addPoints");
    if (!points) return bad("`addPoints` is an array of finite [x, y] points");
    if (points->size() > kMaxAddPoints) return bad(fmt::format("at most {} points", kMaxAddPoints));
    for (geom::Vec2 p : *points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return bad("`addPoints` must contain finite points");
      auto loops = hatch_boundaries_at_point(session, p);
      if (!loops) return std::unexpected(loops.error());
      plan.added_loops.insert(plan.added_loops.end(), std::make_move_iterator(loops->begin()),
                              std::make_move_iterator(loops->end()));
      if (plan.added_loops.size() > kMaxAddedLoops) return bad(fmt::format("at most {} added loops", kMaxAddedLoops));
    }
  }

  if (add_boundary) {
    if (!add_boundary->is_array()) return bad("`addBoundary` is an array of closed object handles");
    if (add_boundary->size() > kMaxAddBoundary) return bad(fmt::format("at most {} boundary objects", kMaxAddBoundary));
    std::vector<doc::Handle> objects;
    for (const Json& e : *add_boundary) {
      std::optional<doc::Handle> h = e.is_string() ? doc::parse_hex_handle(e.get_ref<const std::string&>()) : std::nullopt;
      if (!h) return bad("invalid `addBoundary` handle");
      const doc::SharedEntity* obj = doc::entity_by_handle(d, *h);
      if (!obj) return std::unexpected(boundary_object_not_found_error(*h));
      // Checked object by object because loops_from_handles passes over lines and unknown handles
      // without complaint; here the caller learns which handle was unfit.
      if (hatch_space(d, *h) != space || !closed_loop_of_entity((*obj)->kind))
        return bad(fmt::format("boundary object {} must be closed and in the hatch's space", hex(*h)));
      objects.push_back(*h);
    }
    if (!objects.empty()) {
      auto loops = loops_from_handles(session, objects);
      if (!loops) return std::unexpected(loops.error());
      plan.added_loops.insert(plan.added_loops.end(), std::make_move_iterator(loops->begin()),
                              std::make_move_iterator(loops->end()));
    }
  }

  if (remove_loops) {
    if (!remove_loops->is_array()) return bad("`removeLoops` is an array of zero-based loop numbers");
    if (remove_loops->size() > kMaxRemoveLoops) return bad(fmt::format("at most {} loop numbers", kMaxRemoveLoops));
    // The numbers refer to the loops the hatch has before this call, so a loop added by the same
    // call can't be named for removal. With three loops, 0 to 2 are valid and 3 is refused.
    const doc::Hatch* h = as_hatch(session_entity_by_handle(session, target));
    const std::size_t loop_count = h ? h->loops.size() : 0;
    for (const Json& e : *remove_loops) {
      // Parsed JSON stores a non-negative whole number as unsigned, while one built from a C++ int
      // is signed; both forms are accepted. A floating 1.0 and a -1 are not.
      const bool whole = e.is_number_unsigned() || (e.is_number_integer() && e.get<std::int64_t>() >= 0);
      if (!whole || e.get<std::uint64_t>() >= loop_count) return bad("`removeLoops` contains an invalid loop number");
      const auto n = static_cast<std::size_t>(e.get<std::uint64_t>());
      // Keeps the first of equal numbers: 1, 1, 0 becomes 1, 0.
      if (std::find(plan.removed_loops.begin(), plan.removed_loops.end(), n) == plan.removed_loops.end())
        plan.removed_loops.push_back(n);
    }
  }
  return {};
}

// Reads the members that are present and leaves the others unset, so that apply_hatch_gradient can
// tell a missing value from a given one. An empty object is a valid edit with nothing set.
std::expected<GradientEdit, CommandError> read_gradient(const Json& g) {
  if (!g.is_object()) return bad("`gradient` is an object {name?, color1?, color2?, angle?, centered?}");
  GradientEdit edit;
  if (const Json* name = given(g, "name")) {
    std::optional<std::string> canonical =
        name->is_string() ? parse_gradient_name(name->get_ref<const std::string&>()) : std::nullopt;
    if (!canonical)
      return bad("unknown gradient `name`; use one of LINEAR, CYLINDER, CURVED, SPHERICAL, HEMISPHERICAL, INVLINEAR, "
                 "INVCYLINDER, INVCURVED, INVSPHERICAL, INVHEMISPHERICAL");
    edit.name = std::move(*canonical);
  }
  if (const Json* angle = given(g, "angle")) {
    // NAN stands in for a non-number, so one finiteness test covers wrong types and overflow
    // alike. 30 degrees becomes about 0.5236 radians.
    const double radians = angle->is_number() ? angle->get<double>() * kDegToRad : NAN;
    if (!std::isfinite(radians)) return bad("`gradient.angle` is a number of degrees");
    edit.angle = radians;
  }
  if (const Json* centered = given(g, "centered")) {
    if (!centered->is_boolean()) return bad("`gradient.centered` is true or false");
    edit.centered = centered->get<bool>();
  }
  for (std::string_view key : {"color1", "color2"}) {
    const Json* c = given(g, key);
    if (!c) continue;
    std::optional<doc::Color> color = c->is_string() ? doc::parse_color(c->get_ref<const std::string&>()) : std::nullopt;
    if (!color) return bad(fmt::format("`gradient.{}` is a colour such as \"5\", \"red\" or \"255,128,0\"", key));
    (key == "color1" ? edit.color1 : edit.color2) = *color;
  }
  return edit;
}

// Checks the arguments in a fixed order, and the first failure is the one reported: a bad scale
// wins over a bad handle. Nothing here edits the drawing, so an error at this stage needs no
// rollback.
std::expected<HatchEditPlan, CommandError> plan_hatch_edit(Session& session, const Json& args) {
  HatchEditPlan plan;
  // Scale and angle are checked but have no field in the plan; the arguments themselves are handed
  // on to apply_hatch_pattern_args.
  if (auto scale = require_positive_number_arg(args, "scale", kCmd, false); !scale) return std::unexpected(scale.error());
  if (const Json* angle = given(args, "angle"); angle && !(angle->is_number() && std::isfinite(angle->get<double>())))
    return bad("`angle` must be a number of degrees");
  if (auto t = read_targets(session, args, plan); !t) return std::unexpected(t.error());
  if (auto b = read_boundary_edits(session, args, plan); !b) return std::unexpected(b.error());

  if (std::optional<std::string_view> style = arg_str(args, "style")) {
    plan.style = parse_hatch_style(*style);
    if (!plan.style) return bad("`style` is \"normal\", \"outer\" or \"ignore\"");
  }
  plan.origin = arg_point(args, "origin");
  if (std::optional<std::string_view> mode = arg_str(args, "originMode")) {
    plan.origin_mode = parse_hatch_origin_mode(*mode);
    if (!plan.origin_mode) return bad("unknown `originMode`");
  }
  if (const Json* recreate = given(args, "recreate")) {
    if (recreate->is_boolean()) {
      plan.recreate = recreate->get<bool>();
    } else if (recreate->is_string() && base::ascii_iequal(recreate->get_ref<const std::string&>(), "polyline")) {
      plan.recreate = true;
    } else if (recreate->is_string() && base::ascii_iequal(recreate->get_ref<const std::string&>(), "region")) {
      return bad("region boundaries are not available yet; use \"polyline\"");
    } else {
      return bad("`recreate` is \"polyline\"");
    }
  }
  if (const Json* g = given(args, "gradient")) {
    auto edit = read_gradient(*g);
    if (!edit) return std::unexpected(edit.error());
    plan.gradient = std::move(*edit);
  }
  const std::optional<std::string_view> pattern_text = arg_str(args, "pattern");
  const std::string pattern = pattern_text ? base::ascii_to_upper(base::trim_ascii(*pattern_text)) : std::string();
  // `gradient: {}` already counts as a gradient, so it is refused beside ANSI31. SOLID or a blank
  // pattern may go with it.
  if (plan.gradient && pattern_text && pattern_conflicts_with_gradient(pattern))
    return bad("give `pattern` or `gradient`, not both");
  // A name outside the known patterns is still accepted when the target hatches already carry it,
  // so a hatch with a pattern of its own can be rescaled under that name.
  if (!pattern.empty() && !hatch_pattern_known(pattern) &&
      !all_hatches_with_pattern(*session.current_document()->drawing, plan.targets, pattern))
    return bad(fmt::format("unknown pattern {}", pattern));
  if (const Json* boundary = given(args, "boundary")) {
    if (!boundary->is_array()) return bad("`boundary` is an array of object handles");
    // Set before the entries are read, so a list with no usable handle stays an empty list and
    // isn't mistaken for no list.
    plan.boundary.emplace();
    for (const Json& e : *boundary) {
      if (plan.boundary->size() >= kMaxBoundaryHandles) break;
      if (!e.is_string()) continue;
      if (std::optional<doc::Handle> h = doc::parse_hex_handle(e.get_ref<const std::string&>())) plan.boundary->push_back(*h);
    }
  }
  plan.associate = arg_bool(args, "associate", false);
  plan.relink_budget = kRelinkBudget;
  return plan;
}

// Clears the flag and the source lists together, so that no loop of a non-associative hatch still
// names an object. The loops' shapes stay.
void clear_sources(doc::Hatch& h) {
  h.associative = false;
  for (doc::HatchLoop& l : h.loops) l.sources.clear();
}

}  // namespace

CommandError boundary_object_not_found_error(doc::Handle handle) {
  return CommandError::invalid_params(std::string(kCmd), fmt::format("boundary object {} not found", hex(handle)));
}

doc::SharedEntity session_entity_by_handle(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  return e ? *e : nullptr;
}

bool pattern_conflicts_with_gradient(std::string_view upper_pattern) {
  return !upper_pattern.empty() && upper_pattern != "SOLID";
}

geom::Vec2 hatch_origin_for_mode(std::uint8_t mode, std::span<const doc::HatchLoop> loops, geom::Vec2 point) {
  if (mode < 1 || mode > 5) return point;
  // Only vertices enter the box, not the bulge of the arcs between them: a circle of radius 3 at
  // (1,2), stored as the vertices (-2,2) and (4,2), gives a box along y = 2.
  std::vector<geom::Vec2> points;
  for (const doc::HatchLoop& l : loops)
    for (const geom::PolyVertex& v : l.vertices) points.push_back(v.p);
  const std::span<const geom::Vec2> sources[] = {points};
  const geom::Extents box = points_bbox(sources);
  if (box.is_empty()) return point;
  // For vertices (-10,0), (30,0) and (30,4), mode 2 gives (30,0), mode 4 gives (-10,4) and mode 5
  // gives (10,2). The guard at the top leaves 5 as the one value reaching the default branch.
  switch (mode) {
    case 1: return box.min;
    case 2: return {box.max.x, box.min.y};
    case 3: return box.max;
    case 4: return {box.min.x, box.max.y};
    default: return {coord_centre(box.min.x, box.max.x), coord_centre(box.min.y, box.max.y)};
  }
}

// Plans first, then takes each target through the same steps on a copy: loop edits, relinking,
// pattern, gradient, style, origin, associativity, outlines, one write back, and separation. Later
// steps rely on earlier ones, so the origin is measured on the edited loops and separation reads
// the written hatch.
HandlerResult hatch_edit_api(Session& session, const Json& args) {
  auto planned = plan_hatch_edit(session, args);
  if (!planned) return std::unexpected(planned.error());
  HatchEditPlan& plan = *planned;

  const Json* associative_arg = given(args, "associative");
  // Only the JSON booleans act; any other value counts as not given.
  const bool link = associative_arg && associative_arg->is_boolean() && associative_arg->get<bool>();
  // `link` and `unlink` are both false when the argument is missing or isn't a boolean; neither
  // the linking nor the clearing branch below then runs.
  const bool unlink = associative_arg && associative_arg->is_boolean() && !associative_arg->get<bool>();
  const bool separate = arg_bool(args, "separate", false);

  // A call that fails part way leaves the drawing as it found it: its caller is told
  // the edit failed, so no hatch may keep half of it.
  DocumentSlot* slot = session.current_document();
  const doc::SharedDrawing before = slot->drawing;
  auto fail = [&](CommandError error) -> HandlerResult {
    if (DocumentSlot* now = session.current_document()) now->drawing = before;
    return std::unexpected(std::move(error));
  };

  std::vector<std::string> notices;
  Json created = Json::array();
  for (doc::Handle handle : plan.targets) {
    // Looked up in the drawing as it is now, after the earlier targets' edits. Holding `entity`
    // keeps `current` valid.
    const doc::SharedEntity entity = session_entity_by_handle(session, handle);
    const doc::Hatch* current = as_hatch(entity);
    if (!current) continue;
    doc::Hatch h = *current;
    const doc::Drawing& d = *session.current_document()->drawing;

    if (auto edited = edit_hatch_loops(h, plan.added_loops, plan.removed_loops); !edited)
      return fail(edited.error());

    const bool unsourced = std::any_of(h.loops.begin(), h.loops.end(), [](const doc::HatchLoop& l) { return l.sources.empty(); });
    // Runs when an associative hatch has a loop without a source, whether just added or left so by
    // an earlier edit. It is skipped on unlinking, which clears the sources anyway.
    if (h.associative && !h.loops.empty() && unsourced && !unlink) {
      const std::size_t n = link_hatch_loops(d, handle, h, std::nullopt, plan.relink_budget);
      // One loop that can't be linked costs the whole hatch its associativity: the sources of the
      // other loops are cleared too. The call still goes on and says so in a notice.
      if (n > 0) {
        clear_sources(h);
        notices.push_back(fmt::format(
            "Hatch {}: {} new boundary loop(s) could not be linked; it is now non-associative.", hex(handle), n));
      }
    }

    // The pattern goes before the gradient because setting a pattern removes an existing gradient.
    // With SOLID and a new gradient, the old gradient is dropped first and the new one starts from
    // the defaults.
    apply_hatch_pattern_args(h, args);
    if (plan.gradient) apply_hatch_gradient(*plan.gradient, h);
    if (plan.style) h.style = *plan.style;
    // With a point but no mode, mode 0 returns the point. With a mode but no point, the present
    // origin is the fallback should the box be empty.
    if (plan.origin_mode || plan.origin)
      h.origin = hatch_origin_for_mode(plan.origin_mode.value_or(0), h.loops, plan.origin.value_or(h.origin));

    if (link) {
      // Linking is tried on a second copy, so when a loop finds no object the partial links are
      // thrown away and `h` keeps its earlier sources.
      doc::Hatch linked = h;
      const std::size_t n = link_hatch_loops(d, handle, linked, plan.boundary, plan.relink_budget);
      if (n > 0) {
        notices.push_back(
            fmt::format("Hatch {}: no boundary object found for {} loop(s); it stays non-associative.", hex(handle), n));
      } else {
        h = std::move(linked);
      }
    } else if (unlink) {
      clear_sources(h);
    }

    if (plan.recreate) {
      std::vector<doc::Handle> outlines;
      for (const doc::HatchLoop& loop : h.loops) {
        doc::LwPolyline pl;
        pl.vertices = loop.vertices;
        pl.closed = true;
        pl.const_width = 0.0;
        pl.elevation = 0.0;
        pl.plinegen = false;
        auto made = add_entity_to_current_space(session, std::move(pl));
        if (!made) return fail(made.error());
        outlines.push_back(*made);
        created.push_back(hex(*made));
      }
      if (plan.associate) {
        // Outlines were added in loop order, so equal indices belong together. Each loop now
        // follows its new outline alone, replacing any earlier sources; `associate` has no effect
        // without `recreate`.
        for (std::size_t i = 0; i < std::min(h.loops.size(), outlines.size()); ++i) h.loops[i].sources = {outlines[i]};
        h.associative = true;
      }
    }

    doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
    if (auto written = doc::edit_entity(w, handle, doc::set_entity_hatch(std::move(h))); !written)
      return fail(command_error_from_display(written.error()));

    if (separate) {
      // Needs the write above, because separate_hatch is given just the session and the handle.
      // The new hatches' handles follow the outlines' in `created`.
      auto split = separate_hatch(session, handle);
      if (!split) return fail(split.error());
      for (doc::Handle s : *split) created.push_back(hex(s));
    }
  }

  Json messages = Json::array();
  for (const std::string& n : notices) {
    // Notices are printed once the loop over the hatches is done, so a call that fails and is
    // rolled back prints none.
    session_echo(session, n);
    messages.push_back(n);
  }
  Json result = Json::object();
  result["changed"] = plan.targets.size();
  result["handles"] = std::move(created);
  result["messages"] = std::move(messages);
  return json_set_locked_count(std::move(result), plan.locked_count);
}

StepResult run_hatch_edit_for_tool(std::span<const doc::Handle> hatches, Session& session, Json args) {
  // Writing a named member into an array or a number would throw, so anything but an object is
  // replaced by an empty one.
  if (!args.is_object()) args = Json::object();
  Json handles = Json::array();
  for (doc::Handle h : hatches) handles.push_back(hex(h));
  args["handles"] = std::move(handles);
  HandlerResult result = hatch_edit_api(session, args);
  if (!result) {
    echo_refused_input(session, result.error().text());
  } else if (const Json* made = given(*result, "handles"); made && made->is_array() && !made->empty()) {
    session_echo_string(session, fmt::format("{} object(s) created.", made->size()));
  }
  return Step::Done;
}

}  // namespace quodra::engine
