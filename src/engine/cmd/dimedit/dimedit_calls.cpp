// dimedit, dimtedit, dimoverride, dimreassociate and dimdisassociate.
#include "engine/cmd/dimedit/dimedit_calls.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dimedit/dimedit_internal.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/dimensions/dimension_overrides.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using dimedit_detail::bad;

// Edits dimensions that already exist in the session's drawing, driven by JSON arguments. The
// calls resolve their handles first and keep the count of locked objects for the answer; then they
// either pass a small edit function to edit_dimensions or take the mutable drawing and change it
// themselves. Fixed-mode entries only set the mode and share the path of the general call. Angles
// arrive in degrees and are stored in radians.
constexpr double kDegree = std::numbers::pi / 180;

// Lower-casing lets `HOME` or `Rotate` match the literals the handlers compare with; the
// unknown-mode message therefore shows the lowered spelling.
std::string lower_mode(const Json& args, std::string_view fallback) {
  std::optional<std::string_view> m = arg_str(args, "mode");
  return base::ascii_to_lower(m ? *m : fallback);
}

// A finite number of degrees as radians; none for anything else.
std::optional<double> degrees_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double deg = it->get<double>();
  // Not reduced to one turn: 720 comes out as 4 pi and -30 as -pi/6. Any wrapping is left to the
  // edit that takes the value.
  return std::isfinite(deg) ? std::optional<double>(deg * kDegree) : std::nullopt;
}

}  // namespace

HandlerResult dimedit_handler(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->handles.empty()) return std::unexpected(bad("dimedit", "select dimensions"));
  const std::string mode = lower_mode(args, "home");
  std::optional<double> angle;
  // A null angle counts as not given. Any other value that is not a finite number is refused in
  // every mode, even `home`, which does not use it. `args` is const, and a const operator[] needs
  // the key to exist, so contains is asked first.
  if (args.is_object() && args.contains("angle") && !args["angle"].is_null()) {
    angle = degrees_arg(args, "angle");
    if (!angle) return std::unexpected(bad("dimedit", "`angle` must be a number (degrees)"));
  }
  DimensionEdit edit;
  if (mode == "home") {
    edit = dimension_text_home;
  } else if (mode == "new") {
    std::string text(arg_str(args, "text").value_or(""));
    // "<>" alone stands for the measurement, which the empty override shows.
    if (base::trim_ascii(text) == "<>") text.clear();
    edit = [text](doc::Dimension& d) { return replace_dimension_text(d, text); };
  } else if (mode == "rotate") {
    if (!angle) return std::unexpected(bad("dimedit", "`angle` (degrees) is required"));
    // This setter wraps the angle, unlike the angle mode of dimtedit: -90 is stored as 3 pi/2 and
    // 720 as 0.
    edit = [a = *angle](doc::Dimension& d) { return set_dimension_text_rotation(d, a); };
  } else if (mode == "oblique") {
    // A missing angle is a valid request here: the empty optional is passed on and takes the
    // oblique angle away.
    edit = [angle](doc::Dimension& d) { return set_dimension_oblique(d, angle); };
  } else {
    return std::unexpected(invalid_params("dimedit", fmt::format("unknown mode `{}` (home, new, rotate, oblique)", mode)));
  }
  // The count can be lower than the number of handles: an oblique edit of one linear and one
  // radius dimension gives 1.
  std::expected<std::uint64_t, CommandError> n = edit_dimensions(session, targets->handles, edit);
  if (!n) return std::unexpected(n.error());
  return json_set_locked_count(Json{{"changed", *n}}, targets->locked);
}

// The mode is forced, so a `mode` in the caller's arguments has no effect. Arguments that are not
// an object go on unchanged.
HandlerResult dimedit_oblique_handler(Session& session, const Json& args) {
  return dimedit_handler(session, args.is_object() ? json_with_mode(args, "oblique") : args);
}

HandlerResult dimtedit_apply(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->handles.empty()) return std::unexpected(bad("dimtedit", "select dimensions"));
  // No mode is valid here and leaves just the move given by `at`.
  const std::string mode = lower_mode(args, "");
  const std::optional<geom::Vec2> at = arg_point(args, "at");
  const std::optional<double> angle = degrees_arg(args, "angle");
  if (mode == "angle" && !angle) return std::unexpected(bad("dimtedit", "`angle` (degrees) is required"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Reached after the argument checks, so a call they refuse leaves the slot's drawing untouched.
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  const double dimscale = dimension_scale_factor(d);
  for (doc::Handle h : targets->handles) {
    const doc::Dimension* found = find_dimension(d, h);
    if (!found) continue;
    // A copy taken before the edits: a `textJust` stored further down in this pass does not
    // influence where `at` puts the dimension line.
    const doc::DimStyle style = dimension_effective_style(d, *found);
    std::expected<doc::Entity*, doc::DocError> e = doc::entity_for_edit(d, h);
    if (!e) return std::unexpected(command_error_from_display(e.error()));
    // find_dimension already found a dimension under this handle, so get_if is dereferenced
    // without a test.
    doc::Dimension& dim = *(*e)->kind.get_if<doc::Dimension>();
    // Dropping the block makes the dimension be drawn again. It happens before `at` and the mode
    // are looked at, so for every dimension found.
    dim.block.reset();
    // The move comes before the mode, so with both given, left, center and right clear
    // user_text_pos again while the dimension line keeps its new place.
    if (at) {
      dim.text_mid = doc::Vec3{at->x, at->y, 0};
      dim.user_text_pos = true;
      // Needs text_mid to be set already, since the line is placed from it.
      doc::dim_line_from_text_position(style, dim, dimscale);
    }
    if (mode == "home") {
      dimension_text_home(dim);
    } else if (mode == "left" || mode == "center" || mode == "right") {
      dim.user_text_pos = false;
      if (!dim.overrides) dim.overrides.emplace();
      // Left is 1, right 2 and center 0. Center is stored as an explicit 0 rather than removed, so
      // it also wins over a style that justifies otherwise.
      dim.overrides->insert_or_assign("textJust", base::JsonValue(Json(mode == "left" ? 1 : mode == "right" ? 2 : 0)));
    } else if (mode == "angle") {
      // Stored as given: a text turned to -30 degrees keeps -30, not 330.
      dim.text_rotation = *angle;
    }
  }
  // Counts the targets, whether or not a value really differed.
  return json_set_locked_count(Json{{"changed", targets->handles.size()}}, targets->locked);
}

HandlerResult dimtedit_home_handler(Session& s, const Json& a) { return dimtedit_apply(s, json_with_mode(a, "home")); }
HandlerResult dimtedit_angle_handler(Session& s, const Json& a) { return dimtedit_apply(s, json_with_mode(a, "angle")); }
HandlerResult dimtedit_left_handler(Session& s, const Json& a) { return dimtedit_apply(s, json_with_mode(a, "left")); }
HandlerResult dimtedit_center_handler(Session& s, const Json& a) {
  return dimtedit_apply(s, json_with_mode(a, "center"));
}
HandlerResult dimtedit_right_handler(Session& s, const Json& a) { return dimtedit_apply(s, json_with_mode(a, "right")); }

std::expected<void, CommandError> dimtedit_one(doc::Handle handle, Session& session, const Json& args) {
  Json call = args;
  // Replaces any `handles` list in the copied arguments, so the caller's own object stays as it
  // was.
  if (call.is_object()) call["handles"] = Json::array({doc::handle_hex(handle)});
  HandlerResult r = dimtedit_apply(session, call);
  if (!r) return std::unexpected(r.error());
  return {};
}

HandlerResult dimoverride_api(Session& session, const Json& args) {
  if (!args.is_object() || !args.contains("text")) return dimoverride_apply(session, args);
  // Resolved once and used for both the style pass and the text pass, so the two cover the same
  // dimensions.
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  const std::string text = args["text"].is_string() ? args["text"].get<std::string>() : std::string();
  Json rest = args;
  // What remains should be style names and `clear`. With nothing left the style pass is skipped,
  // because dimoverride_apply refuses a call without a valid variable.
  rest.erase("handles"), rest.erase("handle"), rest.erase("text");
  Json ignored;
  if (!rest.empty()) {
    rest["handles"] = handles_json(targets->handles);
    // Runs before the text is written: {text: "A", DIMNOPE: 1} fails here and the text stays as it
    // was.
    HandlerResult styled = dimoverride_apply(session, rest);
    if (!styled) return std::unexpected(styled.error());
    if (styled->is_object() && styled->contains("ignored") && !(*styled)["ignored"].is_null())
      ignored = (*styled)["ignored"];
  }
  if (!targets->handles.empty()) {
    std::expected<std::uint64_t, CommandError> n = edit_dimensions(
        session, targets->handles, [&](doc::Dimension& d) { return replace_dimension_text(d, text); });
    if (!n) return std::unexpected(n.error());
  } else if (!session.current_document()) {
    return std::unexpected(CommandError::no_active_document());
  }
  Json out{{"changed", targets->handles.size()}};
  // The key appears only if the style pass ran and reported it; a call with just `text` answers
  // without it.
  if (!ignored.is_null()) out["ignored"] = ignored;
  return json_set_locked_count(std::move(out), targets->locked);
}

HandlerResult dimreassociate_api(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::string> layout = current_space(session);
  // References are sought only among the entities of the current space, model or layout.
  const doc::EntityStore* space = doc::space_entities(*slot->drawing, layout);
  // Every reference is found before anything changes.
  std::vector<std::pair<doc::Handle, std::vector<doc::DimAssoc>>> found;
  std::optional<DimensionSnapIndex> index;
  if (space && !targets->handles.empty()) index.emplace(*space);
  for (doc::Handle h : targets->handles)
    if (const doc::Dimension* dim = find_dimension(*slot->drawing, h))
      found.emplace_back(h, index ? index->associate(*dim) : std::vector<doc::DimAssoc>{});
  std::uint64_t associated = 0, points = 0;
  if (!found.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    for (auto& [h, refs] : found) {
      // Counted before refs is moved from. One dimension with two references and one with none
      // give associated 1 and points 2.
      associated += refs.empty() ? 0 : 1;
      points += refs.size();
      // Empty lists are written too, so a dimension whose points lie on nothing loses its old
      // references.
      if (auto r = doc::set_dimension_assoc(d, h, std::move(refs)); !r)
        return std::unexpected(command_error_from_display(r.error()));
    }
  }
  const std::size_t n = targets->handles.size();
  return json_set_locked_count(Json{{"dimensions", n},
                                    {"associated", associated},
                                    {"points", points},
                                    {"message", fmt::format("{} of {} dimension(s) associated.", associated, n)}},
                               targets->locked);
}

HandlerResult dimdisassociate_api(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  std::expected<std::uint64_t, CommandError> n = edit_dimensions(session, targets->handles, [](doc::Dimension& d) {
    // Returning false keeps a dimension without references out of the count.
    if (d.assoc.empty()) return false;
    d.assoc.clear();
    return true;
  });
  if (!n) return std::unexpected(n.error());
  return json_set_locked_count(Json{{"disassociated", *n}, {"message", fmt::format("{} disassociated.", *n)}},
                               targets->locked);
}

}  // namespace quodra::engine
