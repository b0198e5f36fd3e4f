/*
 * Turns typed distances and angles into a single point for the running command. The Tab, Enter and
 * preview-point handlers each rebuild the field list through dynamic_input_fields, which also
 * drops locks that belong to another base point. Locks are kept as text with a field index and are
 * parsed again through field_value whenever they are needed. The readable values then become
 * geometric loci, and the point is chosen from these with the cursor's help. Locks, the current
 * index and the base point they belong to live in DynamicInputState, while the text being typed
 * stays in CommandLineState.
 */
#include "ui/cmdline/dynamic_input.h"

#include <cmath>
#include <numbers>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/grips/grip_dimensions.h"
#include "engine/session/operations.h"
#include "engine/units/unit_parse.h"
#include "fmt/format.h"
#include "geom/intersect.h"
#include "ui/cmdline/command_line.h"

namespace quodra::ui {

namespace {

std::optional<std::pair<double, double>> base_of(const engine::Prompt& p) {
  if (!p.base_point) return std::nullopt;
  return std::pair{p.base_point->x, p.base_point->y};
}

// Resetting point_context along with the locks makes the next dynamic_input_fields call record the
// base point afresh.
void clear_fields(DynamicInputState& s) {
  s.locked.clear();
  s.point_context.reset();
  s.current = 0;
}

}  // namespace

bool prompt_takes_points(const engine::Prompt& p) {
  if (!p.point || p.select || p.text_input) return false;
  return p.verbatim || !base::trim_unicode(p.text).starts_with("Select");
}

std::vector<DynamicField> point_input_fields(const engine::Prompt& prompt) {
  if (!prompt.base_point) return {};
  const geom::Vec2 b = *prompt.base_point;
  return {DynamicField{b, 0.0, 0}, DynamicField{b, 0.0, 2}};
}

// The result is the typed value alone; the field's reference is not added here. With clockwise
// angles, "45" in a kind 3 field gives -pi/4.
std::optional<double> field_value(const DynamicField& field, const engine::AngleSettings& angles,
                                  std::string_view text) {
  const std::string_view t = base::trim_unicode(text);
  std::optional<double> v;
  if (field.kind == 2) {
    v = engine::parse_angle_text(angles, t);
  } else if (field.kind == 3) {
    // An angle from the reference: its sign says which way, the drawing's zero
    // direction does not apply. A bearing or compass letter counts by its angle from
    // east, turned the drawing's way like any other typed angle.
    if (std::optional<engine::AngleReading> r = engine::parse_angle(t, angles.aunits))
      v = angles.clockwise ? -r->radians : r->radians;
  } else {
    v = engine::parse_distance(t);
  }
  // A number can parse and still overflow: "1e999" must not reach the geometry as infinity.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

geom::Vec2 point_from_fields(const std::vector<DynamicField>& fields,
                             const std::vector<std::pair<std::size_t, double>>& pairs, geom::Vec2 cursor) {
  std::vector<geom::GuideReference> refs;
  // Pairs address refs by field index, so refs must keep the order of fields. The reference
  // travels along for the change kinds: a length of 5 with a typed change of 2 gives 7.
  for (const DynamicField& f : fields) refs.push_back({f.anchor, f.reference, int(f.kind)});
  std::vector<geom::DimensionLocus> guides;
  for (const auto& [index, value] : pairs)
    if (std::optional<geom::DimensionLocus> g = geom::dynamic_dimension_locus(refs, {index, value}))
      guides.push_back(*g);
  // From anchor (1,1), distance 10 and direction 90 degrees meet at (1,11). With direction 0
  // alone, a cursor at (4,9) is projected to (4,1).
  return geom::nearest_intersection_point(guides, cursor);
}

std::vector<DynamicField> grip_input_fields(engine::Session& session) {
  std::vector<DynamicField> fields;
  // A dimension's value now is the reference its change fields count from.
  for (const engine::DynamicDimension& d : engine::grip_dynamic_dimensions(session))
    fields.push_back({d.anchor, d.value, d.kind});
  return fields;
}

bool dynamic_input_active(engine::Session& session) {
  if (!session.settings.dynmode || !session.point_modifiers.empty()) return false;
  std::optional<engine::Prompt> p = engine::active_prompt(session);
  return p && prompt_takes_points(*p);
}

std::vector<DynamicField> dynamic_input_fields(engine::Session& session, DynamicInputState& state) {
  std::optional<engine::Prompt> p;
  if (dynamic_input_active(session)) p = engine::active_prompt(session);
  const auto point_context = p ? base_of(*p) : std::nullopt;
  // The comparison is exact, and an inactive prompt counts as no base point, so leaving point
  // input drops the locks too.
  if (point_context != state.point_context) {
    state.locked.clear();
    state.point_context = point_context;
  }
  if (!point_context) return {};
  std::vector<DynamicField> fields = grip_input_fields(session);
  if (fields.empty()) fields = point_input_fields(*p);
  // The list can shrink, for instance from a grip's four fields to a prompt's two, which would
  // leave the index past the end.
  if (state.current >= fields.size()) state.current = 0;
  return fields;
}

bool dynamic_input_tab(engine::Session& session, CommandLineState& cl) {
  const std::vector<DynamicField> fields = dynamic_input_fields(session, cl.dynamic_input);
  if (fields.empty()) return false;
  DynamicInputState& s = cl.dynamic_input;
  const std::string_view t = base::trim_unicode(cl.line);
  // Empty or unreadable text stays in the line and leaves an earlier lock on this field untouched;
  // only the focus moves.
  if (s.current < fields.size() && field_value(fields[s.current], engine::current_angle_settings(session), t)) {
    // Each field holds at most one lock, so a newly typed value replaces the old one.
    std::erase_if(s.locked, [&](const auto& e) { return e.first == s.current; });
    // t is a view into cl.line, so the text must be copied before the line is cleared.
    s.locked.emplace_back(s.current, std::string(t));
    cl.line.clear();
  }
  s.current = (s.current + 1) % fields.size();
  return true;
}

std::vector<std::pair<std::size_t, double>> locked_field_values(engine::Session& session, const CommandLineState& cl,
                                                                const std::vector<DynamicField>& fields) {
  const engine::AngleSettings angles = engine::current_angle_settings(session);
  const DynamicInputState& s = cl.dynamic_input;
  std::vector<std::pair<std::size_t, double>> out;
  // The current field is skipped here and added once below, since its typed text takes precedence
  // over its lock.
  for (const auto& [index, text] : s.locked)
    if (index < fields.size() && index != s.current)
      if (std::optional<double> v = field_value(fields[index], angles, text)) out.emplace_back(index, *v);
  // The current field's typed text stands in for its locked value.
  if (s.current < fields.size()) {
    std::optional<double> v = field_value(fields[s.current], angles, cl.line);
    if (!v)
      for (const auto& [index, text] : s.locked)
        if (index == s.current) v = field_value(fields[index], angles, text);
    if (v) out.emplace_back(s.current, *v);
  }
  return out;
}

// On false the line and locks are left for the caller, so "#5,5", which no field reads, can still
// go to the command as typed. A lone number is passed on only while nothing is locked: with 10
// locked and 90 typed, Enter makes a point.
bool dynamic_input_enter(engine::Session& session, CommandLineState& cl, std::optional<geom::Vec2> cursor) {
  const std::vector<DynamicField> fields = dynamic_input_fields(session, cl.dynamic_input);
  if (fields.empty()) return false;
  DynamicInputState& s = cl.dynamic_input;
  const std::string_view t = base::trim_unicode(cl.line);
  if (!t.empty() && (s.current >= fields.size() || !field_value(fields[s.current], engine::current_angle_settings(session), t)))
    return false;
  // A lone number at a prompt that takes numbers is the command's own value (a radius,
  // a height, an angle): turned into a point toward the cursor and measured back it
  // would lose its exactness, or mean something else altogether. A grip's dimensions
  // are no such prompt: their typed value places the grip.
  if (!t.empty() && s.locked.empty())
    if (std::optional<engine::Prompt> p = engine::active_prompt(session);
        p && p->number && fields == point_input_fields(*p))
      return false;
  const std::vector<std::pair<std::size_t, double>> pairs = locked_field_values(session, cl, fields);
  if (pairs.empty()) return false;
  const geom::Vec2 p = point_from_fields(fields, pairs, cursor.value_or(session.cursor_point));
  // The state is emptied before submitting, so the next prompt starts without these values. A
  // rejected point still counts as a handled Enter, with its error echoed.
  cl.line.clear();
  clear_fields(s);
  if (engine::Outcome r = engine::submit_input(session, engine::CommandInput::point(p.x, p.y)); !r)
    engine::session_echo(session, r.error().text());
  return true;
}

// Leaves the typed line and current locks in place, so it can be called repeatedly as the cursor
// moves. Without fields no index is in range, so the pairs are empty and there is no point.
std::optional<geom::Vec2> dynamic_input_point(engine::Session& session, CommandLineState& cl, geom::Vec2 cursor) {
  const std::vector<DynamicField> fields = dynamic_input_fields(session, cl.dynamic_input);
  const std::vector<std::pair<std::size_t, double>> pairs = locked_field_values(session, cl, fields);
  if (pairs.empty()) return std::nullopt;
  const geom::Vec2 p = point_from_fields(fields, pairs, cursor);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return p;
}

std::string dynamic_angle_text(double radians) {
  // Rounding happens here, before formatting: 12.345 degrees becomes 123.45 tenths, then 123,
  // shown as 12.3.
  const double tenths = std::round(radians * 180.0 / std::numbers::pi * 10.0);
  return fmt::format("{:.1f}\u00B0", tenths / 10.0 + 0.0);  // + 0.0: no "-0.0"
}

}  // namespace quodra::ui
