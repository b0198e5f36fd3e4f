// The classic VIEW command: each step asks for one answer and hands the request to the
// named-view operations, echoing their message.
#include "engine/cmd/view/view_command.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/cmd/view/named_views.h"
#include "engine/cmd/view/view_internal.h"
#include "engine/session/operations.h"
#include "engine/state/settings.h"

namespace quodra::engine {

namespace {

using view_detail::input_text;

constexpr std::string_view kOrthographic = "Orthographic views are not available yet: Quodra views are 2D.";

// The answer that ViewCommand waits for next. SaveName and WindowName ask the same question and
// part ways after it: SaveName stores the view at once, while WindowName goes on to FirstCorner
// and OppositeCorner.
enum class ViewStep {
  Option, ListNames, DeleteNames, RestoreName, SaveName, WindowName, FirstCorner, OppositeCorner, SettingsOption,
  LayerSnapshotAnswer
};

// A keyword or text, trimmed; none for any other input.

StepResult echo_result(Session& session, const HandlerResult& r) {
  // The operation's own error goes back unchanged and nothing is echoed.
  if (!r) return std::unexpected(r.error());
  // A result that is not an object, or has no text under "message", prints nothing and still
  // finishes the command.
  if (r->is_object())
    if (auto it = r->find("message"); it != r->end() && it->is_string()) session_echo(session, it->get<std::string>());
  return Step::Done;
}

// A small state machine around step_: prompt() words the question for the current step, input()
// consumes the answer and either moves step_ on or finishes, and preview() draws during the
// window's second corner.
class ViewCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "VIEW"; }

  Prompt prompt(Session& session) override {
    // The cases cover every ViewStep, so the empty prompt after the switch is there for a value
    // outside the enumeration.
    switch (step_) {
      case ViewStep::Option:
        return prompt_with_keywords(new_prompt("Enter an option", false, false, true, false, true),
                                    {"?", "Delete", "Orthographic", "Restore", "Save", "sEttings", "Window"});
      case ViewStep::ListNames:
        return prompt_with_default(new_prompt("Enter view name(s) to list", false, false, true, false, true), "*");
      case ViewStep::DeleteNames: return new_prompt("Enter view name(s) to delete", false, false, true, false, true);
      case ViewStep::RestoreName: return new_prompt("Enter view name to restore", false, false, true, false, true);
      case ViewStep::SaveName:
      case ViewStep::WindowName: return new_prompt("Enter view name to save", false, false, true, false, true);
      case ViewStep::FirstCorner: return new_prompt("Specify first corner", true, false, false, false, true);
      case ViewStep::OppositeCorner: {
        Prompt p = new_prompt("Specify opposite corner", true, false, false, false, true);
        // The corner stored by the FirstCorner answer anchors this prompt, so that step has to run
        // first.
        p.base_point = corner_;
        p.rectangle = true;
        return p;
      }
      case ViewStep::SettingsOption:
        return prompt_with_keywords(new_prompt("Enter an option", false, false, true, false, true), {"Layer snapshot"});
      case ViewStep::LayerSnapshotAnswer:
        // The offered default is the setting's present value. Enter in input() therefore finishes
        // without writing anything.
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Save layer settings with views?", false, false, true, false, true),
                                 {"Yes", "No"}),
            session.settings.viewLayerSnapshot ? "Yes" : "No");
    }
    return new_prompt("", false, false, false, false, true);
  }

  StepResult input(Session& session, const CommandInput& in) override {
    // Cancel is handled before the step is looked at, so it ends the command the same way from
    // each question.
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
    const std::optional<std::string> text = input_text(in);
    // Blank covers Enter, an input that carries no text such as a point, and text that is empty.
    // Listing then falls back to "*", while the delete, restore and save steps finish without
    // doing anything.
    const bool blank = !text || text->empty();
    switch (step_) {
      case ViewStep::Option: return option(session, text, enter);
      case ViewStep::ListNames:
        return echo_result(session, list_named_views(session, parse_view_names(Json{{"names", blank ? "*" : *text}})));
      case ViewStep::DeleteNames:
        if (blank) return Step::Done;
        return echo_result(session, delete_named_views(session, parse_view_names(Json{{"names", *text}})));
      case ViewStep::RestoreName:
        if (blank) return Step::Done;
        return echo_result(session, restore_named_view(session, *text));
      case ViewStep::SaveName:
      case ViewStep::WindowName:
        if (blank) return Step::Done;
        // The name is checked before step_ moves, so after a refusal the command still expects a
        // name and no corner has been asked for.
        if (!is_valid_view_name(*text))
          return std::unexpected(CommandError::message("\"" + *text + "\" is not a valid view name."));
        if (step_ == ViewStep::SaveName)
          return echo_result(session, save_named_view(session, *text, std::nullopt, session.settings.viewLayerSnapshot));
        // The name is held back until both corners are known; nothing is saved at this step.
        pending_name_ = *text;
        step_ = ViewStep::FirstCorner;
        return Step::Continue;
      case ViewStep::FirstCorner:
      case ViewStep::OppositeCorner: {
        // Enter at either corner finishes without saving, and the pending name goes away with the
        // command.
        if (enter) return Step::Done;
        auto* p = std::get_if<CommandInput::Point>(&in.v);
        if (!p) return std::unexpected(CommandError::message("Requires a point."));
        if (step_ == ViewStep::FirstCorner) {
          corner_ = {p->x, p->y};
          step_ = ViewStep::OppositeCorner;
          return Step::Continue;
        }
        // A coordinate that arrives as NaN takes the first corner's value. With the first corner
        // at (2, 3), an answer of (NaN, 8) is read as (2, 8).
        const double x = std::isnan(p->x) ? corner_.x : p->x, y = std::isnan(p->y) ? corner_.y : p->y;
        // Sorting each axis lets the corners be picked in any order: (10, 5) and then (2, 8) give
        // the window (2, 5) to (10, 8).
        const geom::Extents window{{std::min(corner_.x, x), std::min(corner_.y, y)},
                                   {std::max(corner_.x, x), std::max(corner_.y, y)}};
        const std::string name = std::exchange(pending_name_, std::string());
        return echo_result(session, save_named_view(session, name, window, session.settings.viewLayerSnapshot));
      }
      case ViewStep::SettingsOption: {
        if (!text) {
          if (enter) return Step::Done;
          return std::unexpected(CommandError::message("Invalid option keyword."));
        }
        const std::string w = base::ascii_to_lower(*text);
        // Any beginning of "layer snapshot" is accepted, so "lay" works and "snap" does not. The
        // empty check is needed because every string starts with the empty one; 14 is the length
        // of the full phrase.
        if (w == "l" || (!w.empty() && w.size() <= 14 && std::string_view("layer snapshot").starts_with(w))) {
          step_ = ViewStep::LayerSnapshotAnswer;
          return Step::Continue;
        }
        return std::unexpected(CommandError::message("Invalid option keyword."));
      }
      case ViewStep::LayerSnapshotAnswer: {
        if (enter) return Step::Done;
        // An input without text becomes "?", which matches none of the answers and so ends in the
        // error below.
        const std::string w = text ? base::ascii_to_lower(*text) : std::string("?");
        if (w == "y" || w == "yes" || w == "n" || w == "no") {
          // Only the four accepted words get here, so the first letter decides. Later saves pass
          // this setting on to save_named_view.
          session.settings.viewLayerSnapshot = w.front() == 'y';
          return Step::Done;
        }
        return std::unexpected(CommandError::message("Requires Yes or No."));
      }
    }
    return Step::Done;
  }

  // The rubber-band rectangle between the stored corner and the cursor; the other steps draw
  // nothing.
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    if (step_ != ViewStep::OppositeCorner) return {};
    doc::LwPolyline frame;
    frame.closed = true;
    // The corners are listed going round, so the closed outline does not cross itself: from (0, 0)
    // to a cursor at (4, 3) they are (0, 0), (4, 0), (4, 3) and (0, 3).
    for (geom::Vec2 p : {corner_, geom::Vec2{cursor.x, corner_.y}, cursor, geom::Vec2{corner_.x, cursor.y}})
      frame.vertices.push_back(geom::PolyVertex{p});
    return {doc::EntityKind(std::move(frame))};
  }

 private:
  // Turns the option word into the next step. Continue makes the command ask that step's question,
  // and an unknown word leaves step_ as it was.
  StepResult option(Session& session, const std::optional<std::string>& text, bool enter) {
    if (!text) {
      if (enter) return Step::Done;
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    const std::string w = base::ascii_to_lower(*text);
    // Each option takes its single letter or the whole word, so "del" is refused. Settings answers
    // to "e" because "s" already means Save, which is why its keyword is spelled "sEttings".
    if (w == "?") step_ = ViewStep::ListNames;
    else if (w == "d" || w == "delete") step_ = ViewStep::DeleteNames;
    else if (w == "r" || w == "restore") step_ = ViewStep::RestoreName;
    else if (w == "s" || w == "save") step_ = ViewStep::SaveName;
    else if (w == "w" || w == "window") step_ = ViewStep::WindowName;
    else if (w == "e" || w == "settings") step_ = ViewStep::SettingsOption;
    else if (w == "o" || w == "orthographic") {
      // The notice is echoed and the command finishes normally, not as an error that would leave
      // the option question open.
      session_echo(session, kOrthographic);
      return Step::Done;
    } else {
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    return Step::Continue;
  }

  ViewStep step_ = ViewStep::Option;
  // Holds a real point only once FirstCorner has been answered; prompt(), input() and preview()
  // read it during OppositeCorner.
  geom::Vec2 corner_;
  std::string pending_name_;
};

}  // namespace

std::expected<CommandPtr, CommandError> new_view_command(Session&) { return std::make_unique<ViewCommand>(); }

}  // namespace quodra::engine
