/*
 * Turns text typed at a point prompt into a preview point or into an explicit entry string. A
 * context is taken from the session first, the text is classified against that context, and the
 * preview and command-text functions then read the parts as numbers again. The same context
 * therefore has to go through all the steps, or an angle or a reference could change between them.
 * The two functions at the end run this chain on the live command line, and an empty optional from
 * them means the text gave nothing to use.
 */
#include "ui/cmdline/point_entry.h"

#include <charconv>
#include <cmath>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/units/unit_parse.h"
#include "ui/canvas/canvas_view.h"
#include "ui/cmdline/command_line.h"
#include "ui/cmdline/dynamic_input.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
// Nearer than this the cursor gives no direction.
constexpr double kNoDirection = 1e-12;

// An empty part yields no value, which callers take as "use the cursor for this part".
std::optional<double> read_distance(std::string_view t) {
  if (t.empty()) return std::nullopt;
  return engine::parse_distance(t);
}

// How the part reads depends on the separator. After "<" it goes through the drawing's angle
// settings and comes back as a world angle in radians: with angbase at pi/2, "90" reads as pi.
std::optional<double> read_second(const PointEntry& e, const PointInputContext& c) {
  if (e.second.empty()) return std::nullopt;
  std::optional<double> v = e.polar ? engine::parse_angle_text(c.angles, e.second) : engine::parse_distance(e.second);
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

// The point relative values count from: the base point unless input is absolute.
geom::Vec2 relative_base(const PointInputContext& c) {
  return c.base_point && !c.absolute ? *c.base_point : geom::Vec2{0, 0};
}

// Tracking matters only to polar entries. An "x,y" entry is measured from the base point even
// while the cursor is tracked.
bool from_tracking(const PointEntry& e, const PointInputContext& c) { return e.polar && c.tracking_point; }

geom::Vec2 reference_of(const PointEntry& e, const PointInputContext& c) {
  return from_tracking(e, c) ? *c.tracking_point : relative_base(c);
}

geom::Vec2 direction_towards(geom::Vec2 from, geom::Vec2 to) {
  const geom::Vec2 v{to.x - from.x, to.y - from.y};
  const double len = std::hypot(v.x, v.y);
  // Written as a negated comparison so that a NaN length also lands here and falls back to the x
  // axis instead of being divided by.
  if (!(len > kNoDirection)) return {1, 0};
  return {v.x / len, v.y / len};
}

// The shortest decimal that reads back as the same double, never with an exponent.
std::optional<std::string> coordinate_text(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  // A finite double in fixed notation needs at most 309 integer digits, or about 324 decimals
  // after "0.", so 400 characters always hold it and the error code need not be looked at.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace

std::optional<PointInputContext> point_input_context(engine::Session& session) {
  if (!dynamic_input_active(session)) return std::nullopt;
  const std::optional<engine::Prompt> p = engine::active_prompt(session);
  PointInputContext c;
  c.base_point = p->base_point;
  c.cartesian = session.settings.dynpiCartesian;
  c.absolute = session.settings.dynpiAbsolute;
  // Without an open drawing the angle settings keep their defaults.
  if (const engine::DocumentSlot* doc = session.current_document(); doc && doc->drawing)
    c.angles = engine::angle_settings(doc->drawing->header);
  // One path from an acquired point: the cursor is tracked from that point.
  if (const auto& r = session.tracking.last_result;
      r && r->paths.size() == 1 && r->paths.front().kind == engine::PathKind::Tracking)
    c.tracking_point = r->paths.front().origin;
  return c;
}

std::optional<PointEntry> classify_point_entry(std::string_view text, const PointInputContext& c) {
  const std::string_view t = base::trim_unicode(text);
  if (t.starts_with('#') || t.starts_with('<') || t.starts_with('@')) return std::nullopt;
  PointEntry e;
  // The comma is looked for first, so "1,2<3" splits into "1" and "2<3", and the separator check
  // on the second part then rejects it.
  std::size_t at = t.find(',');
  if (at == std::string_view::npos) {
    at = t.find('<');
    e.polar = at != std::string_view::npos;
  }
  if (at != std::string_view::npos) {
    e.split = true;
    e.first = base::trim_unicode(t.substr(0, at));
    e.second = base::trim_unicode(t.substr(at + 1));
  } else {
    e.first = t;
    // With no separator yet, this is the one that would follow: a tracking point asks for an angle
    // even in Cartesian mode, while a base point alone does so only outside it.
    e.polar = c.tracking_point || (c.base_point && !c.cartesian);
  }
  // Empty parts pass these checks, so ",5" and "12," are valid entries with one value still open.
  if (!e.first.empty() && !engine::parse_distance(e.first)) return std::nullopt;
  if (e.second.find_first_of(",<") != std::string::npos) return std::nullopt;
  if (!e.second.empty() && !read_second(e, c)) return std::nullopt;
  return e;
}

bool point_entry_complete(std::string_view text, const PointInputContext& c) {
  const std::optional<PointEntry> e = classify_point_entry(text, c);
  return e && e->split && read_distance(e->first) && read_second(*e, c);
}

geom::Vec2 point_entry_preview(const PointEntry& e, const PointInputContext& c, geom::Vec2 cursor,
                               bool second_confirmed) {
  const std::optional<double> d = read_distance(e.first);
  if (!e.split || !d) return cursor;
  const geom::Vec2 r = reference_of(e, c);
  // From base (10,20), "12,5" confirmed gives (22,25). Unconfirmed, with the cursor at y 7, it
  // gives (22,7). A confirmed entry whose second part is empty also drops through to the one-value
  // cases.
  if (second_confirmed)
    if (const std::optional<double> s = read_second(e, c)) {
      const engine::UnitDirection u = engine::unit_direction(*s);
      const geom::Vec2 p = e.polar ? geom::Vec2{r.x + *d * u.x, r.y + *d * u.y} : geom::Vec2{r.x + *d, r.y + *s};
      if (std::isfinite(p.x) && std::isfinite(p.y)) return p;
    }
  if (!e.polar) return {r.x + *d, cursor.y};
  // "5<" from (10,20) with the cursor at (10,30) has direction (0,1) and gives (10,25).
  const geom::Vec2 u = direction_towards(r, cursor);
  return {r.x + *d * u.x, r.y + *d * u.y};
}

std::optional<std::string> point_entry_command_text(const PointEntry& e, const PointInputContext& c,
                                                    geom::Vec2 cursor, geom::Vec2 last_point) {
  if (!e.split) return std::nullopt;
  const geom::Vec2 r = reference_of(e, c);
  const bool tracked = from_tracking(e, c);
  const std::optional<double> d = read_distance(e.first);
  const std::optional<double> s = read_second(e, c);
  // Components: x and y from the reference, or a distance and a direction.
  double first = 0, second = 0;
  if (e.polar) {
    geom::Vec2 v{cursor.x - r.x, cursor.y - r.y};
    if (d) {
      const geom::Vec2 u = direction_towards(r, cursor);
      v = {*d * u.x, *d * u.y};
    }
    first = d ? *d : std::hypot(v.x, v.y);
    // atan2 gives world radians, the same measure a typed angle has been converted to, so both can
    // go on to the code below.
    second = s ? *s : std::atan2(v.y, v.x);
  } else {
    first = d ? *d : cursor.x - r.x;
    second = s ? *s : cursor.y - r.y;
  }
  // "@" counts from the last point, so it can be used only when the reference is exactly that
  // point. With base (2,3) and last point (9,9), "12,5" becomes "#14,8" instead. A tracked entry
  // also needs its tracking point to equal the base point.
  bool relative = false;
  if (c.base_point && !c.absolute) {
    const bool base_is_last = c.base_point->x == last_point.x && c.base_point->y == last_point.y;
    relative = tracked ? *c.tracking_point == *c.base_point && base_is_last : base_is_last;
  }
  if (relative) {
    const std::optional<std::string> a = coordinate_text(first);
    const std::optional<std::string> b = coordinate_text(e.polar ? second * kDegreesPerRadian : second);
    if (!a || !b) return std::nullopt;
    return "@" + *a + (e.polar ? "<<" : ",") + *b;
  }
  geom::Vec2 p{r.x + first, r.y + second};
  if (e.polar) {
    const engine::UnitDirection u = engine::unit_direction(second);
    p = {r.x + first * u.x, r.y + first * u.y};
  }
  // The sum can overflow although both terms are finite: 1e308 typed from a base x of 1e308 is
  // infinite, and no text is returned.
  const std::optional<std::string> x = coordinate_text(p.x), y = coordinate_text(p.y);
  if (!x || !y) return std::nullopt;
  return "#" + *x + "," + *y;
}

std::optional<std::string> typed_point_command_text(AppState& app, std::optional<geom::Vec2> cursor) {
  engine::Session& s = app.session;
  const std::optional<PointInputContext> c = point_input_context(s);
  if (!c) return std::nullopt;
  const std::optional<PointEntry> e = classify_point_entry(command_line_state(app).line, *c);
  if (!e) return std::nullopt;
  return point_entry_command_text(*e, *c, cursor.value_or(s.cursor_point), {s.last_point.x, s.last_point.y});
}

std::optional<geom::Vec2> typed_point_preview(AppState& app, geom::Vec2 cursor) {
  engine::Session& s = app.session;
  CommandLineState& cl = command_line_state(app);
  // Locked dynamic-input fields win over whatever is on the command line.
  if (std::optional<geom::Vec2> fixed = dynamic_input_point(s, cl, cursor)) return fixed;
  const std::optional<PointInputContext> c = point_input_context(s);
  if (!c) return std::nullopt;
  const std::optional<PointEntry> e = classify_point_entry(cl.line, *c);
  if (!e || !e->split) return std::nullopt;
  const bool confirmed = typed_text_unchanged({cl.line, cl.locked_text});
  return point_entry_preview(*e, *c, cursor, confirmed);
}

}  // namespace quodra::ui
