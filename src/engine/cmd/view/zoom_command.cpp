// The typed ZOOM command. Most answers become argument objects of the structured zoom
// core, so a typed and a called zoom of the same kind behave alike.
#include "engine/cmd/view/zoom_command.h"

#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/entity/entity.h"
#include "engine/cmd/view/zoom.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {

namespace {

// Walks the user through ZOOM one answer at a time, with phase_ deciding what prompt(), input()
// and preview() do. Window corners, scales, centres and simple options end in run(), which hands a
// JSON object to zoom_with_args. Real time and Dynamic are entered only through start_realtime and
// start_dynamic, which need a current document. Real time puts the view in the history first;
// Dynamic shows a temporary overview and keeps its box in members until accept_dynamic applies it.
// The factories at the end differ only in the start mode and window flag they pass.
enum class ZoomPhase : std::uint8_t { DynamicCentre, DynamicSize, Main, CentrePoint, Magnification, ScaleFactor, Realtime };
enum class StartMode : std::uint8_t { Plain, Realtime, Dynamic };

constexpr std::string_view kDynamicNeeded = "Requires a point, or Enter to accept the view.";

/// A scale factor that can't be read, at the magnification or the scale-factor prompt.
CommandError zoom_scale_factor_error() { return command_failed("Requires a scale factor (n, nX or nXP)."); }

// Corners must come in order round the edge, or the sides cross. The polyline is closed, so the
// first corner is not repeated at the end.
doc::EntityKind outline(geom::Vec2 a, geom::Vec2 b, geom::Vec2 c, geom::Vec2 d) {
  doc::LwPolyline p;
  p.closed = true;
  for (geom::Vec2 q : {a, b, c, d}) p.vertices.push_back(geom::PolyVertex{q});
  return p;
}

doc::EntityKind box_outline(geom::Vec2 center, double w, double h) {
  return outline({center.x - w / 2, center.y - h / 2}, {center.x + w / 2, center.y - h / 2},
                 {center.x + w / 2, center.y + h / 2}, {center.x - w / 2, center.y + h / 2});
}

// phase_ starts at Main and is never set back to it. CentrePoint leads to Magnification, and the
// two Dynamic phases alternate until Enter. An answer that returns an error leaves phase_ and the
// stored points as they were.
class ZoomCommand final : public InteractiveCommand {
 public:
  ZoomCommand(StartMode mode, bool window) : start_mode_(mode), window_(window) {}

  std::string_view name() const override { return "ZOOM"; }

  // A plain start does not look for a document, so its absence only shows when a later step needs
  // one.
  StepResult start(Session& s) override {
    if (start_mode_ == StartMode::Realtime) return start_realtime(s);
    if (start_mode_ == StartMode::Dynamic) return start_dynamic(s);
    return Step::Continue;
  }

  Prompt prompt(Session& s) override {
    switch (phase_) {
      case ZoomPhase::Main:
        // first_corner_ is tested before window_, because once a corner is stored the question is
        // the same whether or not Window was chosen.
        if (first_corner_) {
          Prompt p = new_prompt("Specify opposite corner", true, false, false, false, true);
          p.base_point = first_corner_;
          p.rectangle = true;
          return p;
        }
        if (window_) return new_prompt("Specify first corner", true, false, false, false, true);
        // "real time" is the default shown because Enter here calls start_realtime. The keywords
        // must match the words main_option compares with.
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Specify corner of window, enter a scale factor (nX or nXP)", true, false,
                                            true, false, true),
                                 {"All", "Center", "Dynamic", "Extents", "Previous", "Scale", "Window", "Object"}),
            "real time");
      case ZoomPhase::CentrePoint:
        return new_prompt("Specify center point", true, false, false, false, true);
      case ZoomPhase::Magnification: {
        // The current view height is offered as the default; 1.0 only fills the prompt when there
        // is no document.
        double h = 1.0;
        if (const DocumentSlot* doc = s.current_document()) h = viewport_view_or_current(*doc).height;
        return prompt_with_default(new_prompt("Enter magnification or height", false, false, true, false, true),
                                   fmt::format("{:.4f}", h));
      }
      case ZoomPhase::ScaleFactor:
        return new_prompt("Enter a scale factor (nX or nXP)", false, false, true, false, true);
      case ZoomPhase::Realtime:
        // Return this shared text unchanged, since real-time zoom is recognised by it.
        return new_prompt(kRealtimeZoomPrompt, false, false, false, false, true);
      case ZoomPhase::DynamicCentre:
        return prompt_with_default(new_prompt("Specify center of view box", true, false, false, false, true), "accept");
      case ZoomPhase::DynamicSize: {
        Prompt p = prompt_with_default(new_prompt("Specify size of view box", true, false, false, false, true), "accept");
        // The middle of the box's left edge, which sized_box holds fixed. With centre (10, 5),
        // height 4 and aspect 2 the box is 8 wide, so the base point is (6, 5).
        p.base_point = geom::Vec2{box_center_.x - box_height_ * aspect_ / 2, box_center_.y};
        return p;
      }
    }
    return new_prompt("", false, false, false, false, true);
  }

  StepResult input(Session& s, const CommandInput& in) override {
    const auto* point = std::get_if<CommandInput::Point>(&in.v);
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const auto* text = std::get_if<CommandInput::Text>(&in.v);
    switch (phase_) {
      case ZoomPhase::Main: {
        if (point) {
          geom::Vec2 p{point->x, point->y};
          if (!first_corner_) {
            first_corner_ = p;
            return Step::Continue;
          }
          // The inner pairs hold only numbers, so they become JSON arrays, as in "p1": [0, 0].
          return run(s, Json{{"mode", "window"}, {"p1", {first_corner_->x, first_corner_->y}}, {"p2", {p.x, p.y}}});
        }
        if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return main_option(s, k->text);
        if (text) {
          auto scale = parse_zoom_scale(text->text);
          if (!scale) return std::unexpected(command_failed("Requires a point, scale factor or option keyword."));
          return run(s, zoom_args_with_mode(*scale, "scale"));
        }
        // Enter means real time only at the opening prompt. Once Window is chosen or a corner is
        // given, it ends the command without zooming.
        if (enter) return window_ || first_corner_ ? StepResult(Step::Done) : start_realtime(s);
        return Step::Continue;
      }
      case ZoomPhase::CentrePoint:
        if (point) {
          centre_ = {point->x, point->y};
          phase_ = ZoomPhase::Magnification;
          return Step::Continue;
        }
        if (enter) return Step::Done;
        return std::unexpected(command_failed("Requires a point."));
      case ZoomPhase::Magnification: {
        // Only the centre is passed, with neither a height nor a scale.
        if (enter) return run(s, zoom_args_with_mode(Json::object(), "center", centre_));
        if (!text) return std::unexpected(zoom_scale_factor_error());
        std::string t = base::ascii_to_lower(base::trim_ascii(text->text));
        std::optional<Json> args;
        // An x or xp suffix makes the answer a scale; a bare number is a view height in drawing
        // distance. So "2x" goes to parse_zoom_scale, while "50" becomes {"height": 50}. Zero,
        // negative or unreadable heights leave args empty and give the error below.
        if (t.ends_with("x") || (t.size() > 1 && t.ends_with("xp"))) {
          args = parse_zoom_scale(t);
        } else if (auto h = parse_distance(t); h && *h > 0) {
          args = Json{{"height", *h}};
        }
        if (!args) return std::unexpected(zoom_scale_factor_error());
        return run(s, zoom_args_with_mode(*args, "center", centre_));
      }
      case ZoomPhase::ScaleFactor: {
        if (enter) return Step::Done;
        // A bare number is a scale here, unlike at the magnification prompt, where it is a height.
        auto scale = text ? parse_zoom_scale(text->text) : std::nullopt;
        if (!scale) return std::unexpected(zoom_scale_factor_error());
        return run(s, zoom_args_with_mode(*scale, "scale"));
      }
      case ZoomPhase::Realtime:
        // Answers other than Enter are ignored, so the command stays active while the view is
        // dragged.
        return enter ? StepResult(Step::Done) : StepResult(Step::Continue);
      case ZoomPhase::DynamicCentre:
      case ZoomPhase::DynamicSize:
        // Enter accepts the stored box in either phase, not the one drawn at the cursor.
        if (enter) return accept_dynamic(s);
        if (!point) return std::unexpected(command_failed(kDynamicNeeded));
        if (phase_ == ZoomPhase::DynamicCentre) {
          box_center_ = {point->x, point->y};
          phase_ = ZoomPhase::DynamicSize;
        } else {
          // Only the point's x counts: the left edge and the centre's y stay put, and the height
          // follows the width. Going back to DynamicCentre lets the user place the resized box
          // again.
          auto [cx, h] = sized_box(point->x);
          box_center_.x = cx;
          box_height_ = h;
          phase_ = ZoomPhase::DynamicCentre;
        }
        return Step::Continue;
    }
    return Step::Continue;
  }

  std::vector<doc::EntityKind> preview(Session& s, geom::Vec2 cursor) override {
    std::vector<doc::EntityKind> out;
    if (phase_ == ZoomPhase::Main && first_corner_) {
      const DocumentSlot* doc = s.current_document();
      // A twisted view turns the drawing on the screen, so the missing corners are found in view
      // axes and turned back. With a twist of 45 degrees, corners (0, 0) and (2, 0) give (1, -1)
      // and (1, 1); in drawing axes the rectangle would collapse to a line.
      double t = doc ? current_view_twist(*doc) : 0.0;
      // The other two corners of a rectangle parallel to the screen.
      auto to_view = [&](geom::Vec2 p) {
        return geom::Vec2{p.x * std::cos(t) - p.y * std::sin(t), p.x * std::sin(t) + p.y * std::cos(t)};
      };
      // The inverse of to_view: the same angle with the sine signs swapped.
      auto from_view = [&](geom::Vec2 p) {
        return geom::Vec2{p.x * std::cos(t) + p.y * std::sin(t), p.y * std::cos(t) - p.x * std::sin(t)};
      };
      geom::Vec2 a = to_view(*first_corner_), c = to_view(cursor);
      out.push_back(outline(*first_corner_, from_view({c.x, a.y}), cursor, from_view({a.x, c.y})));
    } else if (phase_ == ZoomPhase::DynamicCentre || phase_ == ZoomPhase::DynamicSize) {
      // Three fixed outlines come first: the overview extents, the view from before Dynamic, and
      // the box as stored so far.
      out.push_back(outline(overview_.min, {overview_.max.x, overview_.min.y}, overview_.max,
                            {overview_.min.x, overview_.max.y}));
      out.push_back(box_outline(base_view_.center, base_view_.height * aspect_, base_view_.height));
      out.push_back(box_outline(box_center_, box_height_ * aspect_, box_height_));
      if (phase_ == ZoomPhase::DynamicCentre) {
        // The box that a click would place, with both diagonals to mark its centre.
        double w = box_height_ * aspect_, h = box_height_;
        out.push_back(box_outline(cursor, w, h));
        out.push_back(doc::Line{{cursor.x - w / 2, cursor.y - h / 2, 0}, {cursor.x + w / 2, cursor.y + h / 2, 0}});
        out.push_back(doc::Line{{cursor.x - w / 2, cursor.y + h / 2, 0}, {cursor.x + w / 2, cursor.y - h / 2, 0}});
      } else {
        // Uses the same sized_box as input(), so the outline drawn is the one a click would store.
        auto [cx, h] = sized_box(cursor.x);
        out.push_back(box_outline({cx, box_center_.y}, h * aspect_, h));
      }
    }
    return out;
  }

 private:
  // Ends the command only when the zoom succeeds; the core's error is passed on as it is.
  StepResult run(Session& s, const Json& args) {
    auto r = zoom_with_args(s, args);
    if (!r) return std::unexpected(r.error());
    return Step::Done;
  }

  StepResult main_option(Session& s, std::string_view option) {
    if (option == "All") return run(s, Json{{"mode", "all"}});
    if (option == "Extents") return run(s, Json{{"mode", "extents"}});
    if (option == "Object") return run(s, Json{{"mode", "object"}});
    if (option == "Previous") return run(s, Json{{"mode", "previous"}});
    if (option == "Scale") {
      phase_ = ZoomPhase::ScaleFactor;
      return Step::Continue;
    }
    // phase_ stays Main: the flag only changes the prompt and what Enter does, and the next point
    // is still the first corner.
    if (option == "Window") {
      window_ = true;
      return Step::Continue;
    }
    if (option == "Center") {
      phase_ = ZoomPhase::CentrePoint;
      return Step::Continue;
    }
    if (option == "Dynamic") return start_dynamic(s);
    return std::unexpected(command_failed("Invalid option keyword."));
  }

  // Stores the view before any dragging, then drops the oldest entry if the history has grown past
  // kMaxViewHistory.
  StepResult start_realtime(Session& s) {
    DocumentSlot* doc = s.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    auto& history = doc->view_history.views;
    history.push_back(current_working_view(*doc));
    if (history.size() > kMaxViewHistory) history.erase(history.begin());
    phase_ = ZoomPhase::Realtime;
    return Step::Continue;
  }

  // Fits the view to the drawing and the present view together, so that both can be seen while the
  // box is placed. The members and phase_ are set only after the last step that can fail, so a
  // failure does not leave a half-filled Dynamic state.
  StepResult start_dynamic(Session& s) {
    DocumentSlot* doc = s.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    // Both views must be read before zoom_to_view_box below changes what is shown.
    ViewState before = current_working_view(*doc);
    double aspect = view_aspect(*doc, canvas_aspect(s));
    ViewState base = viewport_view_or_current(*doc);
    auto shown = current_space_extents(s);
    if (!shown) return std::unexpected(shown.error());
    geom::Extents overview = *shown;
    // With no displayed extents, the drawing limits serve as the overview.
    if (overview.is_empty()) {
      auto limits = drawing_limits(s);
      if (!limits) return std::unexpected(limits.error());
      overview = *limits;
    }
    // fmax returns the other operand for a NaN, so a NaN, zero or negative aspect becomes 1e-6 and
    // the later division by aspect_ is by a positive number.
    double half_w = std::fmax(aspect, 1e-6) * base.height / 2, half_h = base.height / 2;
    geom::Extents fit = overview;
    geom::Extents view_rect{{base.center.x - half_w, base.center.y - half_h},
                            {base.center.x + half_w, base.center.y + half_h}};
    // A view rectangle with a NaN coordinate is left out of the union, so the fit then rests on
    // the overview alone.
    if (!std::isnan(view_rect.min.x) && !std::isnan(view_rect.min.y) && !std::isnan(view_rect.max.x) &&
        !std::isnan(view_rect.max.y))
      fit = overview.is_empty() ? view_rect : geom::extents_union(overview, view_rect);
    // A margin of 5% of the longer side goes on every side: a 100 by 40 fit gets 5 all round and
    // becomes 110 by 50.
    double g = std::fmax(geom::bbox_width(fit), geom::bbox_height(fit)) * 0.05;
    fit.min = {fit.min.x - g, fit.min.y - g};
    fit.max = {fit.max.x + g, fit.max.y + g};
    auto fitted = zoom_to_view_box(s, geom::rotated_extents(fit, current_view_twist(*doc)));
    if (!fitted) return std::unexpected(fitted.error());
    view_before_ = before;
    base_view_ = base;
    overview_ = overview;
    box_center_ = base.center;
    box_height_ = base.height;
    aspect_ = std::fmax(aspect, 1e-6);
    phase_ = ZoomPhase::DynamicCentre;
    return Step::Continue;
  }

  // The view box resized so that its right edge lies at x: its centre x and height.
  std::pair<double, double> sized_box(double x) const {
    double w = box_height_ * aspect_;
    double left = box_center_.x - w / 2;
    double width = x - left;
    if (!std::isnan(0.001 * w)) width = std::fmax(width, 0.001 * w);
    width = std::fmax(width, 1e-9);
    return {left + width / 2, width / aspect_};
  }

  // Puts back the view from before the overview, so that the new view is applied from there and
  // not from the temporary one. A newest history entry equal to that view is removed before the
  // request is applied.
  StepResult accept_dynamic(Session& s) {
    DocumentSlot* doc = s.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    set_view_unrecorded(*doc, view_before_);
    auto& history = doc->view_history.views;
    if (!history.empty() && history.back() == view_before_) history.pop_back();
    apply_view_request(*doc, ViewState{box_center_, box_height_});
    return Step::Done;
  }

  StartMode start_mode_;
  bool window_;
  ZoomPhase phase_ = ZoomPhase::Main;
  // First window corner in drawing coordinates; once set, the next point completes the window.
  std::optional<geom::Vec2> first_corner_;
  geom::Vec2 centre_;
  // Both are read before the overview is shown: view_before_ is put back on acceptance, base_view_
  // is only drawn in the preview.
  ViewState view_before_, base_view_;
  geom::Extents overview_;
  geom::Vec2 box_center_;
  // The width is not stored: it is always box_height_ * aspect_, so the box keeps the view's
  // proportions.
  double box_height_ = 0.0;
  double aspect_ = 1.0;
};

}  // namespace

std::expected<CommandPtr, CommandError> new_zoom_command(Session&) {
  return std::make_unique<ZoomCommand>(StartMode::Plain, false);
}
std::expected<CommandPtr, CommandError> new_zoom_realtime_command(Session&) {
  return std::make_unique<ZoomCommand>(StartMode::Realtime, false);
}
std::expected<CommandPtr, CommandError> new_zoom_dynamic_command(Session&) {
  return std::make_unique<ZoomCommand>(StartMode::Dynamic, false);
}
// A plain start with the window flag set, so it opens at the first-corner prompt and Enter there
// ends it.
std::expected<CommandPtr, CommandError> new_zoom_window_command(Session&) {
  return std::make_unique<ZoomCommand>(StartMode::Plain, true);
}

}  // namespace quodra::engine
