// PAN typed at the command line. The canvas turns a drag into the two points; typed
// words and the shortcut menu's keywords give the options.
#include "engine/cmd/view/pan_command.h"

#include <cmath>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/views/view_requests.h"

namespace quodra::engine {

namespace {

// Runs the typed PAN command and the steps it shares with callers outside. The command records the
// view it started from, then takes either two points, which shift the view once and end it, or
// words and keywords that exit, go back to the start view or show the extents. The shared
// functions return true when the command is finished and false when it goes on. The view history
// gets one entry at the start, and pan_exit takes it back if nothing moved.
constexpr std::string_view kPanTextRefused = "Drag the drawing to pan it, or press Esc or Enter to exit.";

// A NaN or infinite value is refused, as is a height that is zero, negative or almost zero, so
// such a view never reaches set_current_view from here.
bool usable_view(geom::Vec2 center, double height) {
  return std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(height) && height > 1e-12;
}

// The window of the working space: through an active viewport the viewport's model view.
ViewState view_now(const DocumentSlot& slot) { return current_working_view(slot); }

// Strips every leading character found in chars, so "'_pan" becomes "pan"; text made only of them
// gives an empty result.
std::string_view without_leading(std::string_view text, std::string_view chars) {
  const std::size_t i = text.find_first_not_of(chars);
  return i == std::string_view::npos ? std::string_view{} : text.substr(i);
}

// Has two stages, told apart by base_: while it is empty, points, keywords and words are taken;
// once it is set, the command waits for the second point.
class RealtimePanCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "PAN"; }

  StepResult start(Session& s) override {
    DocumentSlot* doc = s.current_document();
    if (!doc) return std::unexpected(CommandError::no_active_document());
    start_view_ = view_now(*doc);
    auto& history = doc->view_history.views;
    // Stored before anything moves, so the whole pan counts as one step back however many options
    // are used.
    history.push_back(start_view_);
    // Over the limit, the oldest entries go from the front and the new one stays.
    if (history.size() > kMaxViewHistory)
      history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - kMaxViewHistory));
    return Step::Continue;
  }

  Prompt prompt(Session&) override {
    if (!base_) return new_prompt(kRealtimePanPrompt, true, false, false, false, true);
    Prompt p = new_prompt("Specify second point", true, false, false, false, true);
    p.base_point = base_;
    return p;
  }

  StepResult input(Session& s, const CommandInput& in) override {
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    if (base_) {
      if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
        DocumentSlot* doc = s.current_document();
        if (!doc) return std::unexpected(CommandError::no_active_document());
        // The drawing moves with the pointer.
        const ViewState v = view_now(*doc);
        // With the centre at 50,50, a base of 10,10 and a second point of 15,10, the centre
        // becomes 45,50, so the drawing appears to move 5 to the right.
        const geom::Vec2 center = v.center - (geom::Vec2{p->x, p->y} - *base_);
        // A result that is not usable leaves the view as it was, and the command still ends.
        if (usable_view(center, v.height)) set_current_view(*doc, center, v.height);
        return exit(s);
      }
      return enter ? exit(s) : StepResult(Step::Continue);
    }
    if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
      base_ = geom::Vec2{p->x, p->y};
      return Step::Continue;
    }
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (k->text == "Exit") return exit(s);
      if (k->text == "Start") return going_on(pan_start_view(start_view_, s));
      if (k->text == "Extents") return going_on(pan_extents(s));
      return Step::Continue;
    }
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return typed(s, t->text);
    if (enter || std::holds_alternative<CommandInput::Cancel>(in.v)) return exit(s);
    return Step::Continue;
  }

 private:
  StepResult exit(Session& s) { return going_on(pan_exit(start_view_, s)); }

  static StepResult going_on(std::expected<bool, CommandError> finished) {
    if (!finished) return std::unexpected(finished.error());
    // An error ends up in the step result; otherwise true maps to Done and false to Continue.
    return *finished ? Step::Done : Step::Continue;
  }

  // PAN or its alias typed again ends it; the option words act as their keywords.
  StepResult typed(Session& s, std::string_view text) {
    const std::string word = base::ascii_to_lower(without_leading(text, "'-._"));
    // Goes through the catalog's aliases, so any alias of PAN ends the command, with or without
    // leading marks such as ' or _.
    if (s.catalog && resolve_command_alias(*s.catalog, word) == "pan") return exit(s);
    // Only one leading underscore is dropped for option words, unlike the command name above:
    // "_extents" works, "-extents" is refused.
    const std::string option = base::ascii_to_lower(text.starts_with('_') ? text.substr(1) : text);
    if (option == "extents") return going_on(pan_extents(s));
    if (option == "exit") return exit(s);
    if (option == "start") return going_on(pan_start_view(start_view_, s));
    return std::unexpected(CommandError::message(std::string(kPanTextRefused)));
  }

  // Empty until the first point is given; it also serves as the base point of the second prompt.
  std::optional<geom::Vec2> base_;
  ViewState start_view_;  // the view when the command started
};

}  // namespace

std::expected<bool, CommandError> pan_extents(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // The history is put back after the zoom, so whatever the zoom records does not add a second
  // entry to the one made when the pan started.
  ViewHistory kept = doc->view_history;
  if (Outcome zoomed = zoom_extents_view(session); !zoomed) return std::unexpected(zoomed.error());
  doc->view_history = std::move(kept);
  return false;
}

std::expected<bool, CommandError> pan_start_view(const ViewState& start_view, Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // Goes back without touching the history and returns false, so panning can carry on from there.
  if (usable_view(start_view.center, start_view.height)) set_current_view(*doc, start_view.center, start_view.height);
  return false;
}

std::expected<bool, CommandError> pan_exit(const ViewState& start_view, Session& session) {
  // A pan typed inside another command drops what that command's point was gathering.
  session.point_modifiers.clear();
  session.modifier_state.reset();
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const ViewState now = view_now(*doc);
  // The tolerance scales with the larger height: at a height of 100, differences up to 1e-7 count
  // as no movement.
  const double tol = 1e-9 * std::fmax(std::fabs(now.height), std::fabs(start_view.height));
  const bool unchanged = std::fabs(now.height - start_view.height) <= tol &&
                         std::hypot(now.center.x - start_view.center.x, now.center.y - start_view.center.y) <= tol;
  auto& history = doc->view_history.views;
  // Removes the entry added at the start, so a pan that went nowhere leaves no empty step. The
  // comparison with start_view makes sure that a different entry on top is not dropped.
  if (unchanged && !history.empty() && history.back() == start_view) history.pop_back();
  return true;
}

std::expected<CommandPtr, CommandError> new_realtime_pan_command(Session&) {
  return std::make_unique<RealtimePanCommand>();
}

}  // namespace quodra::engine
