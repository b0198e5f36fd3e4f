// The area inquiry.
#include "engine/cmd/inquiry/area_inquiry.h"

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/object_area.h"
#include "engine/cmd/inquiry/point_inquiry.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/inquiry/arc_path_input.h"
#include "engine/curves/curve_helpers.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "geom/bulge.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

enum class Mode : std::uint8_t { None, Add, Subtract };

class AreaCommand final : public InteractiveCommand {
 public:
  explicit AreaCommand(bool volume) : volume_(volume) {}

  std::string_view name() const override { return volume_ ? "MEASUREGEOM" : "AREA"; }

  Prompt prompt(Session& s) override {
    if (!waiting_.empty()) {
      if (height_first_) {
        Prompt p = new_prompt("Specify second point", true, false, false, false, false);
        p.base_point = height_first_;
        return p;
      }
      return new_prompt(mode_label() + "Specify height", true, true, false, false, false);
    }
    if (object_mode_) return new_prompt(mode_label() + "Select objects", false, false, false, true, true);
    if (length_mode_) return new_prompt("Specify length of line", false, true, false, false, false);
    if (std::optional<Prompt> arc = arc_mode_prompt(path_, s, points_, bulges_, mode_label())) return *arc;
    if (points_.empty()) {
      const std::string add = volume_ ? "Add volume" : "Add area", sub = volume_ ? "Subtract volume" : "Subtract area";
      Prompt p = new_prompt("Specify first corner point", true, false, false, false, true);
      if (mode_ == Mode::None) return prompt_with_default(prompt_with_keywords(p, {"Object", add, sub}), "Object");
      return prompt_with_keywords(p, {"Object", mode_ == Mode::Add ? sub : add});
    }
    Prompt p = new_prompt(mode_label() + "Specify next point", true, false, false, false, true);
    p.base_point = points_.back();
    if (points_.size() < 2) return prompt_with_keywords(p, {"Arc", "Length", "Undo"});
    return prompt_with_default(prompt_with_keywords(p, {"Arc", "Length", "Undo", "Total"}), "Total");
  }

  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);

    if (!waiting_.empty()) {
      if (auto p = clicked_point(in)) {
        if (!height_first_) {
          height_first_ = *p;
          return Step::Continue;
        }
        const double h = geom::length(*p - *height_first_);
        height_first_.reset();
        return apply_height(s, h);
      }
      if (text) {
        if (height_first_) {
          echo_refused_input(s, "Requires a point.");
          return Step::Continue;
        }
        const std::optional<double> h = parse_distance(text->text);
        if (h && std::isfinite(*h)) return apply_height(s, *h);
        echo_refused_input(s, distance_required());
      } else if (enter) {
        echo_refused_input(s, height_first_ ? "Requires a second point." : "Requires a height.");
      }
      return Step::Continue;
    }

    if (object_mode_) {
      if (keyword || text) {
        echo_refused_input(s, "*Invalid selection*");
      } else if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) {
        for (doc::Handle handle : h->handles) {
          auto m = object_area_perimeter(s, handle);
          if (!m) {
            session_echo(s, "The selected object has no area.");
            continue;
          }
          if (account(s, m->first, m->second)) return Step::Done;
          if (volume_ && mode_ == Mode::None) break;
        }
      } else if (enter) {
        object_mode_ = false;
        if (mode_ == Mode::None) return Step::Done;
      }
      return Step::Continue;
    }

    if (length_mode_) {
      auto q = length_option_point(points_, bulges_, in);
      if (!q) return std::unexpected(q.error());
      if (*q) push_vertex_with_bulge(points_, bulges_, **q, 0.0);
      length_mode_ = false;
      return Step::Continue;
    }

    if (path_.option) {
      auto stepped = arc_option_input(path_, s, in, points_, bulges_);
      if (!stepped) return std::unexpected(stepped.error());
      return Step::Continue;
    }

    if (auto p = clicked_point(in)) {
      if (auto added = add_boundary_vertex(path_, points_, bulges_, *p); !added) return std::unexpected(added.error());
      return Step::Continue;
    }
    if (enter) {
      if (!points_.empty()) return finish_boundary(s);
      if (mode_ != Mode::None) return Step::Done;
      object_mode_ = true;
      return Step::Continue;
    }
    if (!keyword) return Step::Continue;
    const std::string& k = keyword->text;
    if (k == "Undo") {
      if (!points_.empty()) points_.pop_back();
      if (bulges_.size() > points_.size()) bulges_.resize(points_.size());
      if (!bulges_.empty()) bulges_.back() = 0;
      if (points_.empty()) path_.arc = false;
    } else if (k == "Total") {
      return finish_boundary(s);
    } else if ((k == "CLose" || k == "Close") && path_.arc) {
      if (auto closed = close_with_arc(points_, bulges_); !closed) return std::unexpected(closed.error());
      return finish_boundary(s);
    } else if (k == "Object") {
      object_mode_ = true;
    } else if (k == "Length") {
      length_mode_ = true;
    } else if (k == "Add area" || k == "Add volume") {
      mode_ = Mode::Add;
    } else if (k == "Subtract area" || k == "Subtract volume") {
      mode_ = Mode::Subtract;
    } else if (!arc_option_word(path_, k, !points_.empty())) {
      echo_refused_input(s, fmt::format("{}: not available yet", k));
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    if (points_.empty() || object_mode_ || length_mode_ || !waiting_.empty()) return {};
    return arc_mode_preview(path_, points_, bulges_, cursor, true);
  }

 private:
  std::string mode_label() const {
    return mode_ == Mode::Add ? "(ADD mode) " : mode_ == Mode::Subtract ? "(SUBTRACT mode) " : "";
  }
  double candidate(double value) const {
    return mode_ == Mode::Add ? total_ + value : mode_ == Mode::Subtract ? total_ - value : total_;
  }
  StepResult done_or_continue() const { return mode_ == Mode::None ? Step::Done : Step::Continue; }

  StepResult finish_boundary(Session& s) {
    std::vector<geom::Vec2> pts = std::move(points_);
    std::vector<double> bulges = std::move(bulges_);
    points_.clear();
    bulges_.clear();
    path_ = {};
    bool arcs = false;
    for (double b : bulges) arcs = arcs || !(b == 0);
    if (pts.size() < (arcs ? 2u : 3u)) return done_or_continue();
    double area = 0, perimeter = 0;
    if (arcs) {
      geom::BulgePolyline closed;
      closed.vertices = vertices_from_points(pts, bulges);
      closed.closed = true;
      area = std::fabs(geom::polyline_area(closed));
      perimeter = geom::polyline_length(closed);
    } else {
      std::tie(area, perimeter) = polygon_area_perimeter(pts);
    }
    return account(s, area, perimeter) ? StepResult(Step::Done) : StepResult(Step::Continue);
  }

  // Books one measured area; true when the command is finished.
  bool account(Session& s, double area, double perimeter) {
    if (volume_) {
      if (!std::isfinite(area)) {
        session_echo(s, "The area is too large.");
        return mode_ == Mode::None;
      }
      waiting_.push_back(area);
      return false;
    }
    const double next = candidate(area);
    const char* bad = !std::isfinite(area) ? "area" : !std::isfinite(perimeter) ? "perimeter"
                                                    : !std::isfinite(next)    ? "total area"
                                                                              : nullptr;
    if (bad) {
      session_echo_string(s, fmt::format("The {} is too large.", bad));
      return mode_ == Mode::None;
    }
    session_echo(s, area_message(s, area, perimeter));
    if (mode_ == Mode::None) return true;
    total_ = next;
    session_echo(s, "Total area = " + format_drawing_length(s, total_));
    return false;
  }

  StepResult apply_height(Session& s, double height) {
    const double volume = std::fabs(height) * waiting_.front();
    const double next = candidate(volume);
    if (!std::isfinite(volume) || !std::isfinite(next)) {
      session_echo(s, "The volume is too large.");
      return Step::Continue;
    }
    waiting_.pop_front();
    session_echo(s, "Volume = " + format_drawing_volume(s, volume));
    if (mode_ == Mode::None) return Step::Done;
    total_ = next;
    session_echo(s, "Total volume = " + format_drawing_volume(s, total_));
    return Step::Continue;
  }

  bool volume_;
  std::optional<geom::Vec2> height_first_;
  ArcOptionState path_;
  std::vector<geom::Vec2> points_;
  std::vector<double> bulges_;  // of the segment starting at each point
  std::deque<double> waiting_;  // base areas waiting for their height, oldest first
  double total_ = 0;
  bool object_mode_ = false, length_mode_ = false;
  Mode mode_ = Mode::None;
};

std::expected<CommandPtr, CommandError> new_area_command(Session&) { return make_area_command(false); }

}  // namespace

std::string area_message(const Session& s, double area, double perimeter) {
  return fmt::format("Area = {}, Perimeter = {}", format_drawing_length(s, area), format_drawing_length(s, perimeter));
}

HandlerResult area_api(Session& session, const Json& args) {
  std::pair<double, double> m;
  if (args.is_object() && args.contains("points") && !args["points"].is_null()) {
    auto pts = arg_points(args, "points");
    if (!pts) return std::unexpected(invalid_params("area", "`points` must be a list of [x, y] points"));
    m = polygon_area_perimeter(*pts);
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(invalid_params("area", "`points` or `handle` is required"));
    auto measured = object_area_perimeter(session, handles->front());
    if (!measured) return std::unexpected(measured.error());
    m = *measured;
  }
  if (!std::isfinite(m.first)) return std::unexpected(invalid_params("area", "the area is too large"));
  if (!std::isfinite(m.second)) return std::unexpected(invalid_params("area", "the perimeter is too large"));
  return Json{{"area", m.first}, {"message", area_message(session, m.first, m.second)}, {"perimeter", m.second}};
}

CommandPtr make_area_command(bool volume) { return std::make_unique<AreaCommand>(volume); }

QUODRA_CATALOG_LIST CommandSpec area_entry() {
  CommandSpec s;
  s.id = "area";
  s.title = "Area";
  s.menu_path = {"Tools", "Inquiry", "Area"};
  s.aliases = {"aa"};
  s.argument_text = "{points: [[x,y],...]} | {handle}";
  s.factory = &new_area_command;
  s.precondition = &require_document;
  s.handler = &area_api;
  return s;
}

}  // namespace quodra::engine
