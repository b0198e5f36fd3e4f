/*
 * Builds the dialog's state as a plain value and later turns that value into at most one command
 * call. A state starts from the drawing's header variables; for existing hatches the first hatch's
 * own values then replace most of them. Both ways end by copying `options` into `initial`, the
 * baseline an edit is compared with. Canvas picks are merged in between, and `build_hatch_command`
 * takes the new-fill or the edit path by whether `edit_handles` is empty. The functions share no
 * state beyond what is passed to them.
 */
#include "ui/dialogs/hatch/hatch_dialog_state.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/drawing.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/json_values.h"

namespace quodra::ui {

namespace {

using nlohmann::json;

// 180/π: hatch angles are read in radians, while the state and the command arguments use degrees.
constexpr double kHatchDegreesPerRadian = 57.29577951308232;
// HPORIGINMODE 1 to 5, in that order.
constexpr std::string_view kHatchOriginModes[] = {"bottomLeft", "bottomRight", "topRight", "topLeft", "center"};

std::optional<double> hatch_header_real(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  if (!v) return std::nullopt;
  return doc::header_value_as_real(*v);
}

std::optional<std::int64_t> hatch_header_int(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  if (!v) return std::nullopt;
  return doc::header_value_as_int(*v);
}

// The check is on the product, not the input, so it also catches finite radians that overflow:
// 1e307 becomes infinity here and gives 0.
double hatch_degrees_or_zero(double radians) {
  const double d = radians * kHatchDegreesPerRadian;
  return std::isfinite(d) ? d : 0.0;
}

// The search ends at the first space that holds the handle. An entity found there that is not a
// hatch gives null, just as an unknown handle does.
const doc::Hatch* hatch_anywhere(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h);
  for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = doc::store_entity_by_handle(d.layouts[i].entities, h);
  return e && *e ? (*e)->kind.get_if<doc::Hatch>() : nullptr;
}

json hatch_points_json(const std::vector<geom::Vec2>& points) {
  json out = json::array();
  for (geom::Vec2 p : points) out.push_back(vec2_to_json_array(p.x, p.y));
  return out;
}

const char* island_style_name(std::uint8_t style) {
  switch (style) {
    case 1: return "outer";
    case 2: return "ignore";
    default: return "normal";
  }
}

// Puts back the prefix that `hatch_edit_state` strips: an inverted CYLINDER is sent as
// INVCYLINDER.
std::string gradient_json_name(const HatchFillOptions& o) {
  return o.inverted ? "INV" + o.gradient_name : o.gradient_name;
}

// A NaN on either side counts as a change.
bool hatch_real_changed(double a, double b) { return !(a == b); }

}  // namespace

HatchDialogState new_hatch_dialog_state(const doc::Drawing& d, std::uint64_t document, bool gradient_page) {
  HatchDialogState s;
  HatchFillOptions& o = s.options;
  // A zero, negative, infinite or NaN scale leaves the default of 1.
  if (std::optional<double> scale = hatch_header_real(d, "HPSCALE"); scale && std::isfinite(*scale) && *scale > 0)
    o.scale = *scale;
  if (std::optional<double> angle = hatch_header_real(d, "HPANG"); angle && std::isfinite(*angle))
    o.angle = hatch_degrees_or_zero(*angle);
  // The range check also guards the array index below: mode 3 reads index 2, topRight. Outside 1
  // to 5 the origin stays unspecified and the corner keeps its default.
  if (std::optional<std::int64_t> mode = hatch_header_int(d, "HPORIGINMODE"); mode && *mode >= 1 && *mode <= 5) {
    o.specified_origin = true;
    o.origin_corner = std::string(kHatchOriginModes[*mode - 1]);
  }
  const doc::HeaderValue* name = doc::header_var(d.header, "HPNAME");
  const std::string* text = name ? std::get_if<std::string>(name) : nullptr;
  // Only a missing or non-text HPNAME falls back to ANSI31; an empty text is kept as the pattern
  // name.
  o.pattern = text ? *text : "ANSI31";
  // Compares optionals: a missing variable is not equal to 0 and so counts as associative.
  o.associative = hatch_header_int(d, "HPASSOC") != std::optional<std::int64_t>(0);
  // Clamped as a 64-bit value before narrowing, so -1 becomes 0 instead of wrapping to 255, and 5
  // becomes 2.
  o.island_style = static_cast<std::uint8_t>(std::clamp<std::int64_t>(
      hatch_header_int(d, "HPISLANDDETECTION").value_or(0), 0, 2));
  const std::optional<std::int64_t> separate = hatch_header_int(d, "HPSEPARATE");
  s.separate = separate && *separate != 0;
  o.gradient = gradient_page;
  s.initial = o;
  s.document = document;
  return s;
}

std::optional<HatchDialogState> hatch_edit_state(const doc::Drawing& d, std::uint64_t document,
                                                 const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> kept;
  const doc::Hatch* source = nullptr;
  for (doc::Handle h : handles)
    if (const doc::Hatch* hatch = hatch_anywhere(d, h)) {
      // Points into the drawing, so it is used only within this call; the state gets copies.
      if (!source) source = hatch;
      kept.push_back(h);
    }
  if (!source) return std::nullopt;

  // Starting from the drawing's defaults fills what the hatch cannot supply: a gradient hatch
  // keeps the HPNAME pattern for a switch to the Pattern page, and a pattern hatch keeps the
  // default gradient.
  HatchDialogState s = new_hatch_dialog_state(d, document, source->gradient.has_value());
  HatchFillOptions& o = s.options;
  if (!source->gradient) o.pattern = source->pattern;
  o.scale = std::isfinite(source->scale) && source->scale > 0 ? source->scale : 1.0;
  o.angle = hatch_degrees_or_zero(source->angle);
  o.associative = source->associative;
  o.island_style = std::min<std::uint8_t>(source->style, 2);
  // Undoes what HPORIGINMODE may have set. `build_hatch_command` sends an origin whenever this
  // flag is on, without comparing it with `initial`, so an untouched edit would otherwise move the
  // origin.
  o.specified_origin = false;
  o.origin_point.reset();
  if (const std::optional<doc::Gradient>& g = source->gradient) {
    // Upper case comes first so that "invcylinder" matches the prefix: it becomes inverted plus
    // CYLINDER. A bare "INV" leaves an empty shape, which ends as an inverted LINEAR.
    std::string shape = base::ascii_to_upper(g->name);
    if (shape.starts_with("INV")) {
      o.inverted = true;
      shape.erase(0, 3);
    }
    const bool known = std::find(GRADIENT_SHAPES.begin(), GRADIENT_SHAPES.end(), shape) != GRADIENT_SHAPES.end();
    o.gradient_name = known ? shape : "LINEAR";
    o.color1 = g->color1;
    o.color2 = g->color2;
    // Replaces the pattern angle set above, as one field serves both pages.
    o.angle = hatch_degrees_or_zero(g->angle);
    o.centered = g->centered;
  }
  // Taken again because the copy made by `new_hatch_dialog_state` holds the drawing's defaults;
  // against that one, the hatch's own values would be sent as changes.
  s.initial = o;
  s.edit_handles = std::move(kept);
  if (s.edit_handles.size() == 1)
    for (const doc::HatchLoop& loop : source->loops) s.loop_kinds.push_back(loop.outer ? 1 : 0);
  s.separate = false;
  return s;
}

void merge_hatch_pick(HatchDialogState& state, const engine::HatchDialogPick& pick) {
  using Mode = engine::HatchDialogPick::Mode;
  if (pick.mode == Mode::Origin) {
    if (pick.origin) {
      state.options.origin_point = pick.origin;
      state.options.specified_origin = true;
    }
  } else if (pick.mode == Mode::Points || pick.mode == Mode::Objects) {
    state.points.insert(state.points.end(), pick.points.begin(), pick.points.end());
    // Each handle is checked against the growing list, so a repeat within one pick is dropped as
    // well as one from an earlier pick.
    for (doc::Handle h : pick.handles)
      if (std::find(state.boundary_handles.begin(), state.boundary_handles.end(), h) == state.boundary_handles.end())
        state.boundary_handles.push_back(h);
  }
  state.error.reset();
}

base::JsonValue handles_to_json(const std::vector<doc::Handle>& handles) {
  json out = json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

base::JsonValue hatch_fill_settings(const HatchDialogState& s) {
  const HatchFillOptions& o = s.options;
  json args = json::object();
  if (o.gradient) {
    args["name"] = gradient_json_name(o);
    args["color1"] = doc::color_display_name(o.color1);
    args["color2"] = doc::color_display_name(o.color2);
    args["centered"] = o.centered;
  } else {
    args["pattern"] = o.pattern;
    args["scale"] = finite_or_null(o.scale);
  }
  args["angle"] = finite_or_null(o.angle);
  args["associative"] = o.associative;
  args["separate"] = s.separate;
  args["style"] = island_style_name(o.island_style);
  // An unspecified origin ignores any stored point or corner; once specified, a picked point
  // outranks the corner.
  if (!o.specified_origin) args["originMode"] = "current";
  else if (o.origin_point) args["origin"] = hatch_points_json({*o.origin_point})[0];
  else args["originMode"] = o.origin_corner;
  return args;
}

std::optional<HatchCommandCall> build_hatch_command(const HatchDialogState& s) {
  const HatchFillOptions& o = s.options;
  const HatchFillOptions& was = s.initial;
  json args = json::object();
  if (s.edit_handles.empty()) {
    if (s.points.empty() && s.boundary_handles.empty()) return std::nullopt;
    if (!s.points.empty()) args["points"] = hatch_points_json(s.points);
    if (!s.boundary_handles.empty()) args["handles"] = handles_to_json(s.boundary_handles).get();
    args.update(hatch_fill_settings(s).get());
    return HatchCommandCall{o.gradient ? "gradient" : "hatch", std::move(args)};
  }

  if (!s.points.empty()) args["addPoints"] = hatch_points_json(s.points);
  // In an edit "handles" names the hatches being edited, so new boundary objects need a key of
  // their own.
  if (!s.boundary_handles.empty()) args["addBoundary"] = handles_to_json(s.boundary_handles).get();
  if (!s.remove_loops.empty()) args["removeLoops"] = s.remove_loops;
  if (!o.gradient) {
    // The name goes out after a switch from the Gradient page even if it is unchanged, since
    // otherwise the switch itself could leave nothing to send.
    if (was.gradient || o.pattern != was.pattern) args["pattern"] = o.pattern;
    if (hatch_real_changed(o.scale, was.scale)) args["scale"] = finite_or_null(o.scale);
    if (hatch_real_changed(o.angle, was.angle)) args["angle"] = finite_or_null(o.angle);
  } else if (!was.gradient || o.gradient_name != was.gradient_name || o.inverted != was.inverted ||
             !doc::color_equals(o.color1, was.color1) || !doc::color_equals(o.color2, was.color2) ||
             hatch_real_changed(o.angle, was.angle) || o.centered != was.centered) {
    // One changed part sends the whole gradient, its angle included.
    args["gradient"] = json{{"name", gradient_json_name(o)},
                            {"color1", doc::color_display_name(o.color1)},
                            {"color2", doc::color_display_name(o.color2)},
                            {"angle", finite_or_null(o.angle)},
                            {"centered", o.centered}};
  }
  if (o.associative != was.associative) args["associative"] = o.associative;
  if (o.island_style != was.island_style) args["style"] = island_style_name(o.island_style);
  if (o.specified_origin) {
    if (o.origin_point) args["origin"] = hatch_points_json({*o.origin_point})[0];
    else args["originMode"] = o.origin_corner;
  }
  // Must come before the handles are added, or an edit without changes would never look empty.
  if (args.empty()) return std::nullopt;
  args["handles"] = handles_to_json(s.edit_handles).get();
  return HatchCommandCall{"hatchedit", std::move(args)};
}

std::string format_coordinate(double x) {
  std::string text = fmt::format("{:.4f}", x);
  // Infinities and NaN print without a point and are returned as they are. For finite values the
  // point stops the stripping: "1000.0000" becomes "1000." and then "1000", keeping the zeros in
  // front.
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace quodra::ui
