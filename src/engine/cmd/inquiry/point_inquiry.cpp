// DIST, ID and TIME.
#include "engine/cmd/inquiry/point_inquiry.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/helpers/command_factory.h"
#include "engine/helpers/curve_helpers.h"
#include "engine/helpers/point_elevation.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "engine/units/unit_parse.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

std::int64_t header_int(const Session& s, std::string_view name, std::int64_t fallback) {
  const DocumentSlot* slot = s.current_document();
  return slot && slot->drawing ? doc::header_int_or(slot->drawing->header, name, fallback) : fallback;
}

const std::string* keyword_of(const CommandInput& in) {
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  return k ? &k->text : nullptr;
}

// The z that came with the point being delivered: typed with three coordinates.
std::optional<double> delivered_z(const Session& s) {
  if (s.point_context && s.point_context->z_typed) return s.point_context->z;
  return std::nullopt;
}

void echo_lines(Session& s, std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    session_echo(s, line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

class DistCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIST"; }

  Prompt prompt(Session&) override {
    if (length_mode_) return new_prompt("Specify length of line", false, false, true, false, false);
    if (path_) {
      Prompt p = new_prompt(path_->size() < 2 ? "Specify second point" : "Specify next point", true, false, false,
                            false, true);
      p.base_point = path_->back();
      if (path_->size() < 2) {
        p.base_point = path_->front();
        return prompt_with_keywords(p, {"Arc", "Length", "Undo"});
      }
      return prompt_with_default(prompt_with_keywords(p, {"Arc", "Length", "Undo", "Total"}), "Total");
    }
    if (first_) {
      Prompt p = prompt_with_keywords(new_prompt("Specify second point", true, false, false, false, true),
                                      {"Multiple points"});
      p.base_point = first_;
      return p;
    }
    return new_prompt("Specify first point", true, false, false, false, true);
  }

  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    if (!path_ && !first_) {
      if (enter) return Step::Done;
      if (auto p = clicked_point(in)) {
        first_ = *p;
        first_z_ = delivered_z(s);
      }
      return Step::Continue;
    }
    if (!path_) {
      if (enter) return Step::Done;
      if (auto p2 = clicked_point(in)) {
        const geom::Vec3 a{first_->x, first_->y, first_z_ ? *first_z_ : elevation_at_point(s, first_->x, first_->y)};
        const std::optional<double> z2 = delivered_z(s);
        const geom::Vec3 b{p2->x, p2->y, z2 ? *z2 : elevation_at_point(s, p2->x, p2->y)};
        echo_lines(s, distance_report(s, a, b));
        return Step::Done;
      }
      if (const std::string* k = keyword_of(in); k && *k == "Multiple points") path_ = std::vector{*first_};
      return Step::Continue;
    }
    if (length_mode_) {
      auto q = length_option_point(*path_, bulges_, in);
      if (!q) return std::unexpected(q.error());
      length_mode_ = false;
      if (*q) push(s, **q);
      return Step::Continue;
    }
    if (auto p = clicked_point(in)) {
      push(s, *p);
      return Step::Continue;
    }
    if (enter) return finish(s);
    if (const std::string* k = keyword_of(in)) {
      if (*k == "Total") return finish(s);
      if (*k == "Length") {
        length_mode_ = true;
        return Step::Continue;
      }
      if (*k == "Undo" && path_->size() > 1) {
        path_->pop_back();
        if (bulges_.size() > path_->size()) bulges_.resize(path_->size());
        if (!bulges_.empty() && bulges_.size() == path_->size()) bulges_.back() = 0;
        return Step::Continue;
      }
      // Tangent arcs along the path are not offered yet; say so rather than ignore it.
      session_echo(s, fmt::format("{}: not available yet", *k));
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    std::optional<geom::Vec2> from = path_ ? std::optional(path_->back()) : first_;
    if (!from) return {};
    return {doc::Line{{from->x, from->y, 0}, {cursor.x, cursor.y, 0}}};
  }

 private:
  void push(Session& s, geom::Vec2 p) {
    path_->push_back(p);
    session_echo(s, "Distance = " + format_drawing_length(s, path_length(*path_, bulges_)));
  }
  StepResult finish(Session& s) {
    session_echo(s, "Distance = " + format_drawing_length(s, path_length(*path_, bulges_)));
    return Step::Done;
  }

  std::optional<geom::Vec2> first_;
  std::optional<double> first_z_;
  std::optional<std::vector<geom::Vec2>> path_;
  std::vector<double> bulges_;  // of the segment starting at each path point
  bool length_mode_ = false;
};

class IdCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ID"; }
  Prompt prompt(Session&) override { return new_prompt("Specify point", true, false, false, false, false); }
  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    auto p = clicked_point(in);
    if (!p) return Step::Done;
    const std::optional<double> z = delivered_z(s);
    const geom::Vec3 at{p->x, p->y, z ? *z : elevation_at_point(s, p->x, p->y)};
    s.last_point.z = at.z;
    session_echo(s, point_report(s, at));
    return Step::Done;
  }
};

}  // namespace

std::expected<geom::Vec3, CommandError> point3_arg(const Session& session, std::string_view command, const Json& args,
                                                   std::string_view key) {
  auto xy = require_point_arg(args, key, command);
  if (!xy) return std::unexpected(xy.error());
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end() && it->is_array() && it->size() >= 3 && (*it)[2].is_number()) {
      const double z = (*it)[2].get<double>();
      if (std::isfinite(z)) return geom::Vec3{xy->x, xy->y, z};
    }
  }
  return geom::Vec3{xy->x, xy->y, elevation_at_point(session, xy->x, xy->y)};
}

std::string format_drawing_length(const Session& s, double length) {
  auto [lu, lp] = drawing_length_units(s);
  return format_distance(length, lu, lp);
}

std::string distance_report(const Session& s, const geom::Vec3& p1, const geom::Vec3& p2) {
  const auto [lu, lp] = drawing_length_units(s);
  const std::int64_t au = header_int(s, "AUNITS", 0), ap = header_int(s, "AUPREC", 0);
  const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
  const double plan = std::hypot(dx, dy);
  return fmt::format(
      "Distance = {},  Angle in XY Plane = {},  Angle from XY Plane = {}\nDelta X = {},  Delta Y = {},   Delta Z = {}",
      format_distance(std::hypot(plan, dz), lu, lp), format_angle(plane_angle(dy, dx), au, ap),
      format_angle(std::atan2(dz, plan), au, ap), format_distance(dx, lu, lp), format_distance(dy, lu, lp),
      format_distance(dz, lu, lp));
}

std::string point_report(const Session& s, const geom::Vec3& p) {
  return fmt::format("X = {}     Y = {}     Z = {}", format_drawing_length(s, p.x), format_drawing_length(s, p.y),
                     format_drawing_length(s, p.z));
}

double path_length(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges) {
  bool arcs = false;
  for (double b : bulges) arcs = arcs || b != 0;
  if (arcs) {
    geom::BulgePolyline p;
    for (std::size_t i = 0; i < points.size(); ++i) p.vertices.push_back({points[i], i < bulges.size() ? bulges[i] : 0});
    return geom::polyline_length(p);
  }
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += geom::length(points[i] - points[i - 1]);
  return total;
}

std::expected<std::optional<geom::Vec2>, CommandError> length_option_point(const std::vector<geom::Vec2>& points,
                                                                           const std::vector<double>& bulges,
                                                                           const CommandInput& input) {
  const auto* t = std::get_if<CommandInput::Text>(&input.v);
  if (!t) return std::optional<geom::Vec2>();
  const std::optional<double> len = parse_distance(t->text);
  if (!len || !std::isfinite(*len)) return std::unexpected(CommandError::message("Requires a distance."));
  if (points.empty()) return std::optional<geom::Vec2>();
  const geom::Vec2 q = points.back() + pline_end_tangent(points, bulges) * *len;
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::optional<geom::Vec2>();
  return std::optional(q);
}

CommandPtr make_dist_command() { return std::make_unique<DistCommand>(); }

HandlerResult dist_api(Session& session, const Json& args) {
  auto p1 = point3_arg(session, "dist", args, "p1");
  if (!p1) return std::unexpected(p1.error());
  auto p2 = point3_arg(session, "dist", args, "p2");
  if (!p2) return std::unexpected(p2.error());
  const double dx = p2->x - p1->x, dy = p2->y - p1->y, dz = p2->z - p1->z;
  const double plan = std::hypot(dx, dy);
  return Json{{"angle", finite_or_null(plane_angle(dy, dx) * kDegreesPerRadian)},
              {"angleFromXY", finite_or_null(std::atan2(dz, plan) * kDegreesPerRadian)},
              {"distance", finite_or_null(std::hypot(plan, dz))},
              {"dx", finite_or_null(dx)},
              {"dy", finite_or_null(dy)},
              {"dz", finite_or_null(dz)},
              {"message", distance_report(session, *p1, *p2)}};
}

HandlerResult id_api(Session& session, const Json& args) {
  auto p = point3_arg(session, "id", args, "at");
  if (!p) return std::unexpected(p.error());
  session.last_point = *p;
  return Json{{"message", point_report(session, *p)}, {"x", finite_or_null(p->x)}, {"y", finite_or_null(p->y)}, {"z", finite_or_null(p->z)}};
}

HandlerResult time_api(Session& session, const Json&) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  return Json{{"message", fmt::format("Drawing revision: {}\nEdits recorded: {}", slot->change_counter,
                                      slot->undo.steps.size())}};
}

CommandSpec dist_entry() {
  CommandSpec s;
  s.id = "dist";
  s.title = "Distance";
  s.menu_path = {"Tools", "Inquiry", "Distance"};
  s.aliases = {"di"};
  s.argument_text = "{p1, p2}";
  s.factory = &new_command<DistCommand>;
  s.handler = &dist_api;
  s.transparent = true;
  return s;
}

CommandSpec id_entry() {
  CommandSpec s;
  s.id = "id";
  s.title = "ID Point";
  s.menu_path = {"Tools", "Inquiry", "ID Point"};
  s.argument_text = "{at}";
  s.factory = &new_command<IdCommand>;
  s.handler = &id_api;
  s.transparent = true;
  return s;
}

CommandSpec time_entry() {
  CommandSpec s;
  s.id = "time";
  s.title = "Time";
  s.menu_path = {"Tools", "Inquiry", "Time"};
  s.precondition = &require_document;
  s.handler = &time_api;
  return s;
}

}  // namespace quodra::engine
