// The QDIM command.
#include "engine/cmd/dim/qdim_command.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/cmd/dim/qdim_call.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Runs the typed dialogue as a small state machine: objects are selected first, then the Position
// phase waits for a point, while the other phases collect a datum, points to take out or points to
// add and lead back to it. A point given in Position packs the collected state into arguments for
// `qdim_api`, so the typed command and the structured call build alike. The preview gathers, adds,
// removes and builds by itself, without that call. This list must keep the order of `QdimMode`,
// because its indexes are cast to modes and back.
const std::vector<std::string> kModeKeywords{"Continuous", "Staggered", "Baseline", "Ordinate", "Radius", "Diameter"};

// The preview is left out for selections this large; the final call still runs.
constexpr std::size_t kPreviewObjects = 1000;
// Compared with the gathered points before the added ones join them, so a preview may build from a
// few more than this.
constexpr std::size_t kPreviewPoints = 2000;

Json point_json(Vec2 p) { return Json::array({p.x, p.y}); }

Json points_json(const std::vector<Vec2>& points) {
  Json out = Json::array();
  for (Vec2 p : points) out.push_back(point_json(p));
  return out;
}

// The pick box in drawing units, so that a point to take out may be missed by a few pixels.
double pick_box_units(const Session& session) {
  // A pick box of 3 pixels, a view 10 units high and a canvas 100 pixels high give 3 × 10 / 100 =
  // 0.3 units. The floors of 1 keep the box from vanishing and the division defined before the
  // canvas has a size.
  const DocumentSlot* slot = session.current_document();
  const double view_height = slot ? current_view(*slot).height : 10.0;
  return std::max(session.settings.pickbox, 1.0) * view_height / std::max(session.canvas_height, 1.0);
}

}  // namespace

StepResult QdimCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  // A selection already complete at the start goes straight to the position prompt; otherwise
  // `input` feeds it until it is done.
  if (selection_.done) handles_ = selection_.selected;
  return Step::Continue;
}

Prompt QdimCommand::prompt(Session&) {
  if (!selection_.done) {
    Prompt p = object_selection_prompt(selection_);
    if (selection_.mode == SelectionMode::Add) p.text = "Select geometry to dimension";
    return p;
  }
  switch (phase_) {
    case Phase::Datum:
      return new_prompt("Select new datum point", true, false, false, false, false);
    case Phase::Remove:
      return prompt_with_default(prompt_with_keywords(new_prompt("Indicate dimension point to remove", true, false,
                                                                 false, false, true),
                                                      {"Add", "eXit"}),
                                 "eXit");
    case Phase::Add:
      return prompt_with_default(prompt_with_keywords(new_prompt("Indicate dimension point to add", true, false, false,
                                                                 false, true),
                                                      {"Remove", "eXit"}),
                                 "eXit");
    case Phase::Settings:
      return prompt_with_default(prompt_with_keywords(new_prompt("Associative dimension priority", false, false, false,
                                                                 false, true),
                                                      {"Endpoint", "Intersection"}),
                                 "Endpoint");
    case Phase::Position:
      break;
  }
  // A copy, because the three extra words are not modes and must stay out of the list that is
  // indexed by mode.
  std::vector<std::string> keywords = kModeKeywords;
  keywords.insert(keywords.end(), {"datumPoint", "Edit", "seTtings"});
  return prompt_with_default(
      prompt_with_keywords(new_prompt("Specify dimension line position", true, false, false, false, true), keywords),
      kModeKeywords[static_cast<std::size_t>(mode_)]);
}

StepResult QdimCommand::input(Session& session, const CommandInput& in) {
  // Until the selection is done, all input belongs to it, Cancel and Enter included; the phases
  // below are not consulted.
  if (!selection_.done) {
    SelectionStep step = select_objects_step(selection_, session, in);
    // Ending with nothing selected finishes the command quietly instead of reporting a cancel.
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (const auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
      handles_ = done->handles;
      selection_.done = true;
    }
    return Step::Continue;
  }
  const bool cancel = std::holds_alternative<CommandInput::Cancel>(in.v);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
  // Handled ahead of the phases, so Cancel in a side phase ends the whole command and does not
  // just step back to Position.
  if (cancel) return Step::Cancel;
  switch (phase_) {
    case Phase::Position:
      return position_input(session, in);
    case Phase::Datum:
      // This prompt has no default to accept, so Enter ends the command here, whereas in Remove,
      // Add and Settings it returns to Position.
      if (enter) return Step::Cancel;
      if (point) {
        datum_ = Vec2{point->x, point->y};
        phase_ = Phase::Position;
      }
      return Step::Continue;
    case Phase::Remove:
      if (point) {
        remove_.push_back({point->x, point->y});
        // The tolerance only grows: it starts at 1e-6 and keeps the widest pick box used so far.
        // One value serves all removed points, so zooming in for a later pick does not make an
        // earlier near miss fail.
        tolerance_ = std::max(tolerance_, pick_box_units(session));
      } else if (keyword && keyword->text == "Add") {
        phase_ = Phase::Add;
      } else if (keyword || enter) {
        phase_ = Phase::Position;
      }
      return Step::Continue;
    case Phase::Add:
      if (point) add_.push_back({point->x, point->y});
      else if (keyword && keyword->text == "Remove") phase_ = Phase::Remove;
      else if (keyword || enter) phase_ = Phase::Position;
      return Step::Continue;
    case Phase::Settings:
      // The answer is asked for and not kept: references always follow the measured points.
      if (keyword || enter || std::holds_alternative<CommandInput::Text>(in.v)) phase_ = Phase::Position;
      return Step::Continue;
  }
  return Step::Continue;
}

StepResult QdimCommand::position_input(Session& session, const CommandInput& in) {
  // Enter makes no dimensions, even though the prompt shows a mode as its default; only a point
  // completes the run.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    // A word that is none of these three is looked up among the modes, and its index becomes the
    // mode: "Baseline" at index 2 gives `QdimMode::Baseline`. The phase stays Position, so the
    // next preview already uses the new mode.
    if (k->text == "datumPoint") phase_ = Phase::Datum;
    else if (k->text == "Edit") phase_ = Phase::Remove;
    else if (k->text == "seTtings") phase_ = Phase::Settings;
    else if (auto it = std::find(kModeKeywords.begin(), kModeKeywords.end(), k->text); it != kModeKeywords.end())
      mode_ = static_cast<QdimMode>(it - kModeKeywords.begin());
    return Step::Continue;
  }
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  if (!point) return Step::Continue;
  Json handles = Json::array();
  for (doc::Handle h : handles_) handles.push_back(doc::handle_hex(h));
  Json args{{"handles", handles},
            {"at", point_json({point->x, point->y})},
            {"mode", std::string(qdim_mode_name(mode_))},
            {"add", points_json(add_)},
            {"remove", points_json(remove_)},
            {"tolerance", tolerance_}};
  // Sent only when one was picked, so that the choice of a default origin or base is left to the
  // builder.
  if (datum_) args["datum"] = point_json(*datum_);
  HandlerResult r = qdim_api(session, args);
  // Nothing collected has been changed by now, so after a failure the user can choose another mode
  // or position and try again.
  if (!r) return std::unexpected(r.error());
  session_echo(session, std::to_string((*r)["handles"].size()) + " dimension(s) created.");
  set_selection(session, {});
  return Step::Done;
}

std::vector<doc::EntityKind> QdimCommand::preview(Session& session, Vec2 cursor) {
  if (!selection_.done || phase_ != Phase::Position || handles_.size() > kPreviewObjects) return {};
  // Gathered afresh on each call, since nothing is cached between cursor moves; a failure here or
  // in the build just shows no preview.
  std::expected<QdimGeometry, CommandError> g = collect_qdim_geometry(session, handles_);
  if (!g || g->points.size() > kPreviewPoints) return {};
  // Added points go in before the removal, so a removal can also take out a point that was added
  // by hand.
  g->points.insert(g->points.end(), add_.begin(), add_.end());
  qdim_remove_points(g->points, remove_, tolerance_);
  std::expected<std::vector<doc::Dimension>, CommandError> run =
      build_qdim_dimensions(session, g->points, g->circles, mode_, cursor, std::nullopt, datum_);
  if (!run) return {};
  std::vector<doc::EntityKind> out;
  out.reserve(run->size());
  for (doc::Dimension& d : *run) out.emplace_back(std::move(d));
  return out;
}

}  // namespace quodra::engine
