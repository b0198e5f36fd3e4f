// The PLINE command and the `pline` structured call.
#include "engine/cmd/draw/polyline_command.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Turns JSON vertices or typed input into one lightweight polyline. A vertex carries the bulge and
// widths of the segment that starts at it, so a segment's shape is written to the vertex before
// it, once the next vertex arrives or the polyline is closed. Apart from Cancel, typed input goes
// first to an open width question, then to an open arc step, and only then is read as a point or
// keyword; the prompt tests the same state in the same order, which keeps question and answer
// together. Changes to the vertex list pass through one sync that creates, rewrites or removes the
// entity.
double number_or_zero(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0.0;
  double v = it->get<double>();
  return std::isfinite(v) ? v : 0.0;
}

bool width_ok(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0; }

}  // namespace

std::optional<geom::PolyVertex> poly_vertex_from_json(const Json& value) {
  // A value that reads as a point by itself gets no bulge or widths; those are taken only from the
  // form with `p`.
  if (std::optional<geom::Vec2> p = json_point2(value)) return geom::PolyVertex{*p, 0, 0, 0};
  if (!value.is_object()) return std::nullopt;
  auto it = value.find("p");
  if (it == value.end()) return std::nullopt;
  std::optional<geom::Vec2> p = json_point2(*it);
  if (!p) return std::nullopt;
  return geom::PolyVertex{*p, number_or_zero(value, "bulge"), number_or_zero(value, "startWidth"),
                          number_or_zero(value, "endWidth")};
}

HandlerResult pline_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("pline", m)); };
  const Json* list = nullptr;
  if (args.is_object()) {
    // `vertices` wins whenever the key is present, even if it is no array, and `points` is then
    // not consulted.
    if (auto it = args.find("vertices"); it != args.end()) list = &*it;
    else if (auto jt = args.find("points"); jt != args.end()) list = &*jt;
  }
  std::vector<geom::PolyVertex> vertices;
  if (list && list->is_array()) {
    // Widths are checked in a pass of their own because number_or_zero would quietly turn "wide"
    // into 0 and let -1 through. A null width passes and is read as 0.
    for (const Json& e : *list) {
      if (!e.is_object()) continue;
      for (const char* key : {"startWidth", "endWidth"}) {
        auto it = e.find(key);
        if (it != e.end() && !it->is_null() && !width_ok(*it))
          return std::unexpected(invalid_params("pline", fmt::format("`{}` must be zero or positive", key)));
      }
    }
    for (const Json& e : *list)
      if (auto v = poly_vertex_from_json(e)) vertices.push_back(*v);
  }
  if (vertices.size() < 2) return fail("`vertices` needs at least 2 points");
  double width = 0.0;
  // Only an object gets this far, since other arguments leave the vertex list empty and have
  // failed above; the lookups below rely on that.
  if (auto it = args.find("width"); it != args.end() && !it->is_null()) {
    if (!width_ok(*it)) return fail("`width` must be zero or positive");
    width = it->get<double>();
  }
  bool closed = args.contains("closed") && args["closed"] == true;
  auto h = add_entity_to_current_space(session, doc::LwPolyline{std::move(vertices), closed, width, 0.0, false});
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

geom::Vec2 last_segment_tangent(const std::vector<geom::PolyVertex>& v) {
  if (v.size() < 2) return {1, 0};
  const geom::PolyVertex& prev = v[v.size() - 2];
  geom::Vec2 last = v.back().p;
  // The tangent at the end of an arc is the radius turned by 90 degrees, reversed for a clockwise
  // arc. A quarter arc from (0,0) to (1,1) around (0,1) has the radius (1,0) there, so the
  // direction is (0,1). Without an arc the chord gives the direction.
  if (auto arc = geom::arc_from_bulge(prev.p, last, prev.bulge)) {
    geom::Vec2 c = arc->arc.center;
    geom::Vec2 t = geom::unit_or_zero(geom::Vec2{-(last.y - c.y), last.x - c.x});
    return arc->ccw ? t : -t;
  }
  return geom::unit_or_zero(last - prev.p);
}

// The angle between tangent and chord is half the arc's included angle, and a bulge is the tangent
// of a quarter of that angle, hence tan(theta / 2). From (0,0) heading along +x to (1,1), theta is
// 45 degrees and the bulge tan(22.5°), about 0.414: a quarter arc. A point to the right of the
// tangent gives a negative bulge. The list must not be empty.
double tangent_arc_bulge(const std::vector<geom::PolyVertex>& vertices, geom::Vec2 p) {
  geom::Vec2 t = last_segment_tangent(vertices);
  geom::Vec2 v = p - vertices.back().p;
  double theta = std::atan2(t.x * v.y - t.y * v.x, t.x * v.x + t.y * v.y);
  return std::tan(theta / 2);
}

StepResult PolylineCommand::sync_polyline_entity(Session& session, bool closed) {
  if (vertices.size() < 2) {
    if (entity) {
      if (auto r = remove_current_entity(session, *entity); !r) return std::unexpected(r.error());
      entity.reset();
    }
    return Step::Continue;
  }
  std::vector<geom::PolyVertex> copy = vertices;
  // Counts the vertices that start a segment. In an open polyline the last one starts none, and
  // its zero widths must not spoil the comparison.
  std::size_t starting = closed ? copy.size() : copy.size() - 1;
  double w = copy.front().start_width;
  bool constant = true;
  for (std::size_t i = 0; i < starting; ++i)
    if (copy[i].start_width != w || copy[i].end_width != w) constant = false;
  // A width shared by all segments moves to the polyline's constant width. This is done on the
  // copy, so the command's own list keeps the widths per vertex and a later taper can still be
  // compared with them.
  if (constant)
    for (geom::PolyVertex& v : copy) v.start_width = v.end_width = 0;
  doc::LwPolyline geometry{std::move(copy), closed, constant ? w : 0.0, 0.0, false};
  if (entity) {
    if (auto r = active_doc_set_entity_geometry(session, *entity, std::move(geometry)); !r)
      return std::unexpected(r.error());
    return Step::Continue;
  }
  auto h = add_entity_to_current_space(session, std::move(geometry));
  if (!h) return std::unexpected(h.error());
  entity = *h;
  return Step::Continue;
}

// Needs at least one vertex. The new segment's widths and bulge go to the present last vertex
// before push_back, which may move the elements and leave the reference dangling.
StepResult PolylineCommand::append_vertex(Session& session, geom::Vec2 p, std::optional<double> bulge) {
  geom::PolyVertex& last = vertices.back();
  last.start_width = start_width;
  last.end_width = end_width;
  if (bulge) last.bulge = *bulge;
  // After a taper from 0 to 2 the next segment runs at 2 throughout unless new widths are entered.
  start_width = end_width;
  vertices.push_back({p, 0, 0, 0});
  return sync_polyline_entity(session, false);
}

Prompt PolylineCommand::prompt(Session& session) {
  if (width_entry != WidthEntry::None) {
    bool starting = width_entry == WidthEntry::Starting;
    Prompt p = new_prompt(fmt::format("Specify {} {}", starting ? "starting" : "ending",
                                      half_width_entry ? "half-width" : "width"),
                          false, true, false, false, true);
    double w = starting ? start_width : end_width;
    if (half_width_entry) w /= 2;
    p.default_keyword = fmt::format("{:.4f}", w);
    return p;
  }
  if (vertices.empty()) return new_prompt("Specify start point", true, false, false, false, true);
  geom::Vec2 last = vertices.back().p;
  if (arc_step) return polyline_arc_prompt(*arc_step, session, last, last_segment_tangent(vertices));
  if (arc_mode) {
    Prompt p = new_prompt("Specify endpoint of arc", true, false, false, false, true);
    p.keywords = {"Angle", "CEnter", "CLose", "Direction", "Halfwidth", "Line", "Radius", "Second pt", "Undo", "Width"};
    p.base_point = last;
    return p;
  }
  Prompt p = new_prompt("Specify next point", true, false, false, false, true);
  p.keywords = vertices.size() == 1
                   ? std::vector<std::string>{"Arc", "Halfwidth", "Length", "Undo", "Width"}
                   : std::vector<std::string>{"Arc", "Close", "Halfwidth", "Length", "Undo", "Width"};
  p.base_point = last;
  return p;
}

StepResult PolylineCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (width_entry != WidthEntry::None) {
    bool advance = std::holds_alternative<CommandInput::Enter>(in.v);
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      std::optional<double> d = parse_distance(t->text);
      if (!d || !std::isfinite(*d)) return step_error(std::string(distance_required()));
      // A negative width counts as 0. Widths are stored in full, so a half-width of 0.5 becomes 1,
      // and the prompt halves it again for display.
      double w = std::max(*d, 0.0);
      if (half_width_entry) w *= 2;
      (width_entry == WidthEntry::Starting ? start_width : end_width) = w;
      advance = true;
    }
    if (advance) {
      if (width_entry == WidthEntry::Starting) {
        // The starting width becomes the default for the ending width, so accepting that default
        // gives a segment without taper.
        end_width = start_width;
        width_entry = WidthEntry::Ending;
      } else {
        width_entry = WidthEntry::None;
      }
    }
    return Step::Continue;
  }
  if (arc_step && !vertices.empty()) {
    geom::Vec2 s = vertices.back().p;
    ArcStepResult r = polyline_arc_input(*arc_step, session, in, s, last_segment_tangent(vertices));
    // An error leaves the arc step as it is, so the same question can be answered again.
    if (auto* msg = std::get_if<std::string>(&r)) return step_error(*msg);
    if (auto* next = std::get_if<PolylineArcStep>(&r)) {
      arc_step = *next;
      return Step::Continue;
    }
    // The step is over, with or without a segment, and has to be cleared before the next input,
    // which would otherwise go to it again.
    arc_step.reset();
    if (auto* v = std::get_if<ArcSegmentVertex>(&r)) return append_vertex(session, v->end, v->bulge);
    return Step::Continue;
  }
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    geom::Vec2 p{pt->x, pt->y};
    if (vertices.empty()) {
      session_echo_string(session, fmt::format("Current line-width is {:.4f}", start_width));
      vertices.push_back({p, 0, 0, 0});
      return sync_polyline_entity(session, false);
    }
    std::optional<double> bulge;
    if (arc_mode) bulge = tangent_arc_bulge(vertices, p);
    return append_vertex(session, p, bulge);
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string& k = kw->text;
    if (k == "Arc") {
      arc_mode = true;
      return Step::Continue;
    }
    if (k == "Line") {
      arc_mode = false;
      return Step::Continue;
    }
    if (k == "Undo") {
      if (!vertices.empty()) {
        vertices.pop_back();
        if (!vertices.empty()) {
          geom::PolyVertex& last = vertices.back();
          // The segment that started here is gone. append_vertex sets a bulge only for arcs, so an
          // old one left here would bend a following straight segment.
          last.bulge = last.start_width = last.end_width = 0;
        }
      }
      return sync_polyline_entity(session, false);
    }
    if (k == "Close" || k == "CLose") {
      if (!vertices.empty()) {
        geom::PolyVertex& last = vertices.back();
        // The last vertex starts the closing segment, so it takes the bulge back to the first
        // vertex and the current widths. This must precede the sync, which counts this vertex too
        // when closed.
        if (arc_mode) last.bulge = tangent_arc_bulge(vertices, vertices.front().p);
        last.start_width = start_width;
        last.end_width = end_width;
        start_width = end_width;
      }
      StepResult r = sync_polyline_entity(session, true);
      if (!r) return r;
      return Step::Done;
    }
    if (k == "Width" || k == "Halfwidth") {
      half_width_entry = k == "Halfwidth";
      width_entry = WidthEntry::Starting;
      return Step::Continue;
    }
    // Arc steps start from the last vertex, so without one the keyword is refused below.
    if (auto step = arc_mode_keyword(k, arc_mode); step && !vertices.empty()) {
      arc_step = *step;
      return Step::Continue;
    }
    return step_error("Point or option keyword required.");
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  return step_error("Point or option keyword required.");
}

std::vector<doc::EntityKind> PolylineCommand::preview(Session&, geom::Vec2 c) {
  if (vertices.empty()) return {};
  geom::Vec2 last = vertices.back().p;
  // A two-vertex polyline can show an arc through its bulge; its widths are left at 0.
  auto two = [&](double bulge, geom::Vec2 e) -> doc::EntityKind {
    return doc::LwPolyline{{{last, bulge, 0, 0}, {e, 0, 0, 0}}, false, 0.0, 0.0, false};
  };
  if (arc_step) {
    if (auto v = polyline_arc_preview(*arc_step, last, last_segment_tangent(vertices), c)) return {two(v->bulge, v->end)};
    return {};
  }
  if (arc_mode) return {two(tangent_arc_bulge(vertices, c), c)};
  return {doc::Line{{last.x, last.y, 0.0}, {c.x, c.y, 0.0}}};
}

}  // namespace quodra::engine
