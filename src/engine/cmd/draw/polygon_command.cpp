// The POLYGON command, its vertex geometry and the `polygon` structured call.
#include "engine/cmd/draw/polygon_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/input_point.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

// Builds regular polygons as closed polylines, from a centre and a point or from one edge, for a
// structured call and an interactive command. Both check the side count first, compute vertices
// with the same two functions and refuse non-finite results before adding the entity. The command
// keeps its progress in its fields: the side count comes first, then either centre, mode and
// radius, or two edge points. Prompt and input test those fields in the same order, so a change to
// one needs the same change in the other. POLYSIDES in the drawing header and a program-wide flag
// carry the defaults to the next run.
constexpr std::uint64_t kMinSides = 3, kMaxSides = 1024;

std::uint64_t clamp_sides(std::uint64_t n) { return std::clamp(n, kMinSides, kMaxSides); }

// Maps an angle to the range from 0 up to but not including a full turn; non-finite input becomes
// 0. The last test is needed because a tiny negative such as -1e-20 rounds to exactly `kTau` once
// the turn is added.
double angle_in_turn(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, geom::kTau);
  if (a < 0) a += geom::kTau;
  return a < geom::kTau ? a : 0;
}

// With no angle given the polygon stands on a horizontal bottom edge.
double bottom_edge_angle(std::uint64_t sides, bool inscribed) {
  // An inscribed polygon is aimed by its first vertex, so the angle lies half a step past straight
  // down: for 4 sides 45 - 90 = -45 degrees, the lower right corner. A circumscribed one is aimed
  // by the middle of its first edge, which is straight down at -90.
  return inscribed ? geom::kPi / static_cast<double>(clamp_sides(sides)) - geom::kPi / 2 : -geom::kPi / 2;
}

doc::LwPolyline closed_polygon(std::vector<geom::PolyVertex> v) {
  doc::LwPolyline p;
  p.vertices = std::move(v);
  p.closed = true;
  return p;
}

// Sizes near the largest real overflow into vertices that no drawing can hold.
bool all_finite(const std::vector<geom::PolyVertex>& v) {
  return std::all_of(v.begin(), v.end(), [](const geom::PolyVertex& p) { return geom::is_finite(p.p); });
}

// A decimal count with an optional '+', digits only.
std::optional<std::uint64_t> parse_count(std::string_view t) {
  t = base::trim_ascii(t);
  // `from_chars` accepts no leading plus, so one is removed here; "++4" still fails.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  // For an unsigned type a minus sign is an error, so "-5" fails. "5.5" parses as 5 but leaves
  // `end` at the dot, and a count beyond 64 bits sets `ec`.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

// Returns the stored count as it is, even outside 3..1024, so a caller that uses it for geometry
// must clamp it. It is empty without a drawing or a usable POLYSIDES, and callers then fall back
// to 4.
std::optional<std::int64_t> stored_sides(const Session& s) {
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "POLYSIDES");
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

}  // namespace

std::vector<geom::PolyVertex> regular_polygon_vertices(geom::Vec2 center, std::uint64_t sides, geom::Vec2 point,
                                                       bool inscribed) {
  const std::uint64_t n = clamp_sides(sides);
  // A point on the centre gives radius 0 and puts the vertices on top of each other;
  // `polygon_input` refuses such a point before it gets here.
  double r = geom::length(point - center);
  double a0 = angle_in_turn(std::atan2(point.y - center.y, point.x - center.x));
  const double step = geom::kTau / static_cast<double>(n);
  // The edges touch the circle at their middles, so the corners lie further out and half a step
  // on. With 4 sides and the point (1, 0), the radius becomes 1 / cos 45° = 1.4142 and the first
  // angle 45°, which gives the corner (1, 1).
  if (!inscribed) {
    r /= std::cos(step / 2);
    a0 += step / 2;
  }
  std::vector<geom::PolyVertex> out;
  out.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    // Each angle is computed from `a0` rather than from the one before, so rounding errors don't
    // add up over many sides.
    const double a = a0 + static_cast<double>(i) * step;
    out.push_back({{center.x + r * std::cos(a), center.y + r * std::sin(a)}, 0, 0, 0});
  }
  return out;
}

std::vector<geom::PolyVertex> regular_polygon_from_edge(geom::Vec2 first, geom::Vec2 second, std::uint64_t sides) {
  const std::uint64_t n = clamp_sides(sides);
  const double s = geom::length(second - first);
  double a = angle_in_turn(std::atan2(second.y - first.y, second.x - first.x));
  const double step = geom::kTau / static_cast<double>(n);
  std::vector<geom::PolyVertex> out{{first, 0, 0, 0}, {second, 0, 0, 0}};
  out.reserve(n);
  // Walks on from the second vertex, turning by one step before each edge of length `s`. From (0,
  // 0) to (1, 0) with 4 sides, the turn to 90° gives (1, 1) and the turn to 180° gives (0, 1). The
  // last edge back to `first` comes from the closed flag.
  for (std::uint64_t i = 2; i < n; ++i) {
    a += step;
    out.push_back({out.back().p + geom::Vec2{std::cos(a), std::sin(a)} * s, 0, 0, 0});
  }
  return out;
}

bool& polygon_circumscribed() {
  static bool circumscribed = false;
  return circumscribed;
}

HandlerResult polygon_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("polygon", m)); };
  std::uint64_t sides = 4;
  if (args.is_object())
    if (auto it = args.find("sides"); it != args.end() && !it->is_null()) {
      // The type test turns away 5.0 and "6", which are not JSON integers. A missing or null
      // `sides` keeps the default of 4.
      std::optional<std::uint64_t> n = it->is_number_integer() ? arg_unsigned(args, "sides") : std::nullopt;
      if (!n || *n < kMinSides || *n > kMaxSides) return fail("sides must be 3..1024");
      sides = *n;
    }
  std::vector<geom::PolyVertex> vertices;
  // The edge form wins over the centre form. Points after the first two are ignored.
  if (auto edge = arg_points(args, "edge")) {
    if (edge->size() < 2) return fail("edge needs 2 points");
    if (geom::length((*edge)[1] - (*edge)[0]) <= 1e-12) return fail("edge endpoints must differ");
    vertices = regular_polygon_from_edge((*edge)[0], (*edge)[1], sides);
  } else {
    auto center = require_point_arg(args, "center", "polygon");
    if (!center) return std::unexpected(center.error());
    auto radius = require_positive_number_arg(args, "radius", "polygon", false);
    if (!radius) return std::unexpected(radius.error());
    // The helper's result can succeed and still hold no number, which is how an absent radius
    // arrives here; hence also the double dereference below.
    if (!*radius) return fail("`radius` (number) is required");
    const bool inscribed = arg_bool(args, "inscribed", true);
    // The angle runs from the centre to the first vertex, or to the middle of the first edge when
    // circumscribed. `angle` is in degrees and replaces the default only if it is a finite number.
    double a = bottom_edge_angle(sides, inscribed);
    if (auto it = args.find("angle"); it != args.end() && it->is_number() && std::isfinite(it->get<double>()))
      a = it->get<double>() * geom::kPi / 180;
    vertices = regular_polygon_vertices(*center, sides, *center + geom::Vec2{std::cos(a), std::sin(a)} * **radius,
                                        inscribed);
  }
  if (!all_finite(vertices)) return fail("the polygon is too large");
  auto h = add_entity_to_current_space(session, closed_polygon(std::move(vertices)));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

Prompt PolygonCommand::polygon_prompt(Session& session) {
  if (!sides_) {
    Prompt p = new_prompt("Enter number of sides", false, true, false, false, true);
    p.default_keyword = std::to_string(stored_sides(session).value_or(4));
    return p;
  }
  auto pts = [](const char* text) { return new_prompt(text, true, false, false, false, true); };
  if (edge_mode_) {
    if (edge_points_.empty()) return pts("Specify first endpoint of edge");
    Prompt p = pts("Specify second endpoint of edge");
    p.base_point = edge_points_.front();
    return p;
  }
  if (!center_) {
    Prompt p = pts("Specify center of polygon");
    p.keywords = {"Edge"};
    return p;
  }
  if (mode_ == Mode::NotChosen) {
    Prompt p = new_prompt("Enter an option", false, false, true, false, true);
    p.keywords = {"Inscribed in circle", "Circumscribed about circle"};
    p.default_keyword = std::string(1, polygon_circumscribed() ? 'C' : 'I');
    return p;
  }
  Prompt p = new_prompt("Specify radius of circle", true, true, false, false, true);
  p.base_point = center_;
  return p;
}

// Keeps the count for this run and writes it to the drawing, where the next run finds it as its
// default.
StepResult PolygonCommand::settle_sides(Session& session, std::uint64_t sides) {
  sides_ = sides;
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  doc::set_drawing_header_var(slot->drawing, "POLYSIDES", static_cast<std::int64_t>(sides));
  return Step::Continue;
}

StepResult PolygonCommand::add(Session& session, std::vector<geom::PolyVertex> vertices) {
  if (!all_finite(vertices)) return step_error("The polygon is too large.");
  auto h = add_entity_to_current_space(session, closed_polygon(std::move(vertices)));
  if (!h) return std::unexpected(h.error());
  return Step::Done;
}

StepResult PolygonCommand::polygon_input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const auto* tx = std::get_if<CommandInput::Text>(&in.v);
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const std::optional<geom::Vec2> p = input_point(in);

  if (!sides_) {
    if (tx) {
      std::optional<std::uint64_t> n = parse_count(tx->text);
      if (!n || *n < kMinSides || *n > kMaxSides) return step_error("Requires an integer between 3 and 1024.");
      return settle_sides(session, *n);
    }
    if (enter) {
      if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
      const std::int64_t stored = stored_sides(session).value_or(4);
      // The clamp runs on the signed value: a stored -5 becomes 3, whereas converting first would
      // wrap it to a huge count and give 1024.
      return settle_sides(session, static_cast<std::uint64_t>(std::clamp<std::int64_t>(stored, kMinSides, kMaxSides)));
    }
    return Step::Continue;
  }
  // This must come before the centre test, because edge mode leaves `center_` empty and an
  // endpoint would otherwise be taken as the centre.
  if (edge_mode_) {
    if (!p) return Step::Continue;
    if (edge_points_.empty()) {
      edge_points_.push_back(*p);
      return Step::Continue;
    }
    // The first endpoint is kept on this error, so only the second has to be given again.
    if (geom::length(*p - edge_points_.front()) <= 1e-12) return step_error("Edge endpoints must differ.");
    return add(session, regular_polygon_from_edge(edge_points_.front(), *p, *sides_));
  }
  if (!center_) {
    if (p) center_ = *p;
    else if (kw && kw->text == "Edge") edge_mode_ = true;
    return Step::Continue;
  }
  if (mode_ == Mode::NotChosen) {
    // Enter keeps the remembered choice. A keyword means circumscribed unless it starts with 'I',
    // while typed text means inscribed unless it starts with 'c' in either case.
    bool circumscribed = polygon_circumscribed();
    if (kw) {
      circumscribed = kw->text.empty() || kw->text.front() != 'I';
    } else if (tx) {
      const std::string_view t = base::trim_ascii(tx->text);
      circumscribed = !t.empty() && base::ascii_lower(t.front()) == 'c';
    } else if (!enter) {
      return Step::Continue;
    }
    mode_ = circumscribed ? Mode::Circumscribed : Mode::Inscribed;
    polygon_circumscribed() = circumscribed;
    return Step::Continue;
  }
  const bool inscribed = mode_ == Mode::Inscribed;
  // A point sets both the size and the rotation. A typed distance sets just the size, and the
  // polygon then stands on its bottom edge.
  if (p) {
    if (geom::length(*p - *center_) <= 1e-12) return step_error("Value must be positive and nonzero.");
    return add(session, regular_polygon_vertices(*center_, *sides_, *p, inscribed));
  }
  if (tx) {
    std::optional<double> r = parse_distance(tx->text);
    if (!r) return step_error("Requires numeric distance or point.");
    if (!std::isfinite(*r) || !(*r > 0)) return step_error("Value must be positive and nonzero.");
    const double a = bottom_edge_angle(*sides_, inscribed);
    return add(session, regular_polygon_vertices(*center_, *sides_, *center_ + geom::Vec2{std::cos(a), std::sin(a)} * *r,
                                                 inscribed));
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> PolygonCommand::polygon_preview(Session&, geom::Vec2 c) {
  // `sides_` is settled before a centre or an edge point can be, so the shapes below use the real
  // count. The cursor stands in for the point still to be given, so the preview has the vertices
  // that picking there would add.
  const std::uint64_t sides = sides_.value_or(4);
  if (!edge_mode_ && center_ && mode_ != Mode::NotChosen)
    return {closed_polygon(regular_polygon_vertices(*center_, sides, c, mode_ == Mode::Inscribed))};
  if (edge_mode_ && !edge_points_.empty()) return {closed_polygon(regular_polygon_from_edge(edge_points_.front(), c, sides))};
  return {};
}

}  // namespace quodra::engine
