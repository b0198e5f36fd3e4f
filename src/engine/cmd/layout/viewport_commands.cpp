// MVIEW and VPCLIP typed at the command line.
#include "engine/cmd/layout/viewport_commands.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/layout/mview_options.h"
#include "engine/cmd/layout/viewport_clip.h"
#include "engine/cmd/layout/viewport_creation.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/layouts/viewport_configurations.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

// Runs the typed dialogues that create, switch, lock, restore and clip floating viewports, as
// small state machines. Each command's start looks for a drawing and a sheet, prompt words the
// question of the current state, and input takes one answer and moves to another state, stays, or
// finishes. Answers wait in members such as the count, the first corner, the outline and the
// chosen handles until the last one arrives, and are then packed into JSON for the structured
// calls. The factories at the end pick the starting state, and send vports on the Model tab to the
// catalog's tiled command.
constexpr const char* kModelTab = "** Command not allowed in Model Tab ** (switch to a layout first)";
using Corners = std::pair<geom::Vec2, geom::Vec2>;

// Typed text and keywords alike, trimmed and lower-cased; none for other input.
std::optional<std::string> word_of(const CommandInput& input) {
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) return base::ascii_to_lower(base::trim_unicode(k->text));
  if (auto* t = std::get_if<CommandInput::Text>(&input.v)) return base::ascii_to_lower(base::trim_unicode(t->text));
  return std::nullopt;
}

std::optional<geom::Vec2> point_of(const CommandInput& input) {
  if (auto* p = std::get_if<CommandInput::Point>(&input.v)) return geom::Vec2{p->x, p->y};
  return std::nullopt;
}

// The pointer refers to the list inside the input, so it must not be kept after the answer has
// been handled. Null means another kind of input, which callers tell apart from a list with no
// handles.
const std::vector<doc::Handle>* handles_of(const CommandInput& input) {
  if (auto* h = std::get_if<CommandInput::Handles>(&input.v)) return &h->handles;
  return nullptr;
}

bool is_enter(const CommandInput& input) { return std::holds_alternative<CommandInput::Enter>(input.v); }

// Without corners the keys p1 and p2 stay absent, and for mview_api that is what selects Fit:
// create_viewports_api then falls back to the printable area of the layout.
Json corner_args(Json args, const std::optional<Corners>& corners) {
  if (corners) {
    args["p1"] = Json::array({corners->first.x, corners->first.y});
    args["p2"] = Json::array({corners->second.x, corners->second.y});
  }
  return args;
}

// The two corners may be picked in any order. Corners (5, 1) and (2, 7) give x0 = 2, y0 = 1, x1 =
// 5, y1 = 7.
PaperRect rect_of(geom::Vec2 a, geom::Vec2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Lists the corners counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1. The first corner is
// not repeated; the closed flag supplies the last edge.
doc::EntityKind outline(double x0, double y0, double x1, double y1) {
  doc::LwPolyline p;
  for (geom::Vec2 c : {geom::Vec2{x0, y0}, geom::Vec2{x1, y0}, geom::Vec2{x1, y1}, geom::Vec2{x0, y1}})
    p.vertices.push_back({c, 0, 0, 0});
  p.closed = true;
  return p;
}

// A cursor coordinate that is not a number gives way to the corner's.
geom::Vec2 usable_cursor(geom::Vec2 corner, geom::Vec2 c) {
  // Each axis is replaced on its own: with corner (3, 4) and a cursor of (NaN, 9) the result is
  // (3, 9), so the preview collapses along one axis but keeps finite numbers there.
  return {std::isnan(c.x) ? corner.x : c.x, std::isnan(c.y) ? corner.y : c.y};
}

// The selected handles that are viewports of the current space; a selected clip
// boundary is an object like any other here, not its viewport.
std::vector<doc::Handle> viewports_in_current_space(const Session& session, const std::vector<doc::Handle>& handles) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return {};
  // The optional owns the name while the call below gets a view of it, so it has to stay alive
  // until that call returns. An empty optional stands for model space.
  const std::optional<std::string> space = current_space(session);
  return viewports_among_handles(*doc->drawing, space ? std::optional<std::string_view>(*space) : std::nullopt,
                                 handles);
}

// Feeds one answer to the outline: the finished outline, or what to answer meanwhile.
std::expected<std::vector<geom::PolyVertex>, StepResult> outline_step(PolygonBoundaryInput& outline,
                                                                      const CommandInput& input) {
  // There are three outcomes, and two of them travel on the error side: a refused answer becomes
  // an error result, and an accepted but unfinished outline becomes Continue. The value side is
  // set just when the outline is complete.
  BoundaryStep step = polygon_boundary_input(outline, input);
  if (auto* e = std::get_if<BoundaryError>(&step))
    return std::unexpected(StepResult(std::unexpected(CommandError::message(e->message))));
  if (auto* done = std::get_if<std::vector<geom::PolyVertex>>(&step)) return std::move(*done);
  return std::unexpected(StepResult(Step::Continue));
}

// The topmost floating viewport of the current sheet under the point, switched off or
// not: turning viewports on starts from ones that are off.
std::optional<doc::Handle> sheet_viewport_at(const Session& session, geom::Vec2 p) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || !doc->current_layout) return std::nullopt;
  const doc::EntityStore* store = doc::space_entities(*doc->drawing, std::string_view(*doc->current_layout));
  if (!store) return std::nullopt;
  return viewport_under_point(*doc->drawing, *store, p);
}

}  // namespace

// On the Model tab this prints the notice and ends with Done, not with an error. An error is
// returned only when there is no open drawing.
StepResult MviewCommand::start(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  if (doc->current_layout || doc->active_viewport_handle) {
    doc->active_viewport_handle.reset();  // new viewports are drawn on the sheet
    return Step::Continue;
  }
  session_echo(session, kModelTab);
  return Step::Done;
}

// The defaults offered here have to match what Enter does in input: Fit creates without corners,
// an empty arrangement ends as vertical for two and right for three in tile_viewport_rects, and
// the name step fills in *Active itself.
Prompt MviewCommand::prompt(Session&) {
  switch (state_) {
    case State::Main:
      // The long option list is offered only while the count is one. Once 2, 3 or 4 has been
      // answered the state is Main again, but this test fails and the shorter corner prompt below
      // is used. main_step tests the same pair, so the offered and the accepted words change
      // together.
      if (options_ && count_ == 1) {
        Prompt p = new_prompt("Specify corner of viewport", true, false, false, false, true);
        p = prompt_with_keywords(std::move(p), {"ON", "OFF", "Fit", "Lock", "Object", "Polygonal", "Restore", "2", "3", "4"});
        return prompt_with_default(std::move(p), "Fit");
      }
      [[fallthrough]];
    case State::RestoreFirstCorner:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Specify first corner", true, false, false, false, true), {"Fit"}), "Fit");
    case State::Arrangement: {
      Prompt p = new_prompt("Enter viewport arrangement", false, false, false, false, true);
      if (count_ == 2) return prompt_with_default(prompt_with_keywords(std::move(p), {"Horizontal", "Vertical"}), "Vertical");
      return prompt_with_default(
          prompt_with_keywords(std::move(p), {"Horizontal", "Vertical", "Above", "Below", "Left", "Right"}), "Right");
    }
    case State::OppositeCorner:
    case State::RestoreOppositeCorner: {
      Prompt p = new_prompt("Specify opposite corner", true, false, false, false, false);
      p.base_point = corner_;
      p.rectangle = true;
      return p;
    }
    case State::Polygonal: return polygon_boundary_prompt(outline_);
    case State::Object: return new_prompt("Select object to clip viewport", true, false, false, false, false);
    case State::Lock:
      return prompt_with_keywords(new_prompt("Lock the view of viewports?", false, false, false, false, false),
                                  {"ON", "OFF"});
    case State::RestoreName:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Enter viewport configuration name", false, false, true, false, true), {"?"}),
          "*Active");
    case State::SelectViewports: return new_prompt("Select viewports", true, false, false, false, true);
  }
  return new_prompt("", false, false, false, false, true);
}

StepResult mview_create_arranged(Session& session, unsigned count, const std::string& arrangement,
                                 std::optional<std::pair<geom::Vec2, geom::Vec2>> corners) {
  Json args{{"count", count}};
  // An empty arrangement is left out of the call, so the choice falls to the defaults of
  // tile_viewport_rects: side by side for two viewports, the tall one on the right for three.
  if (!arrangement.empty()) args["arrangement"] = arrangement;
  auto r = mview_api(session, corner_args(std::move(args), corners));
  if (!r) return std::unexpected(r.error());
  // This refers into the JSON held by r, so r must outlive the uses below. Should the key be
  // absent, the lookup yields a null value, whose size counts as 0 in the echo.
  const Json& made = (*r)["viewports"];
  // One viewport drawn by its corners is selected, ready for its grips.
  if (count == 1 && corners) {
    std::vector<doc::Handle> selected;
    if (made.is_array() && !made.empty() && made[0].is_string())
      if (auto h = doc::parse_hex_handle(made[0].get<std::string>())) selected.push_back(*h);
    set_selection(session, selected);
  }
  session_echo_string(session, fmt::format("{} viewport(s) created, zoomed to the model extents.", made.size()));
  return Step::Done;
}

StepResult mview_restore_named(Session& session, const std::string& name,
                               std::optional<std::pair<geom::Vec2, geom::Vec2>> corners) {
  auto r = mview_restore_api(session, corner_args(Json{{"name", name}}, corners));
  if (!r) return std::unexpected(r.error());
  session_echo_string(session, fmt::format("{} viewport(s) restored from \"{}\".", (*r)["viewports"].size(),
                                           (*r)["configuration"].get<std::string>()));
  return Step::Done;
}

// A failed call puts the dialogue back at Main but keeps the count and arrangement, so new corners
// can be tried without answering those questions again.
StepResult MviewCommand::create(Session& session, std::optional<Corners> corners) {
  StepResult r = mview_create_arranged(session, count_, arrangement_, corners);
  if (!r) state_ = State::Main;
  return r;
}

// Failure leads to Main and not to the name question, so the restore option has to be chosen again
// for another try.
StepResult MviewCommand::restore(Session& session, std::optional<Corners> corners) {
  StepResult r = mview_restore_named(session, configuration_, corners);
  if (!r) state_ = State::Main;
  return r;
}

// Takes a point, Enter or a word, tested in that order. A point is only remembered here; the
// viewports are made when the opposite corner arrives or when Fit is chosen.
StepResult MviewCommand::main_step(Session& session, const CommandInput& input) {
  if (auto p = point_of(input)) {
    corner_ = *p;
    state_ = State::OppositeCorner;
    return Step::Continue;
  }
  if (is_enter(input)) return create(session, std::nullopt);
  auto word = word_of(input);
  // Input that is neither a point, Enter nor a word, such as a list of selected objects, is
  // ignored and the same question stands.
  if (!word) return Step::Continue;
  if (*word == "f" || *word == "fit") return create(session, std::nullopt);
  // The option words count only in the full dialogue with a count of one. After answering 2, or
  // when started through vports with a fixed count, typing "lock" falls through to the error at
  // the end.
  if (options_ && count_ == 1) {
    auto select = [&](Action a) {
      action_ = a;
      // Viewports gathered for an earlier option must not carry over: after a failed call the
      // dialogue returns to Main with its old list still in place.
      chosen_.clear();
      state_ = State::SelectViewports;
      return Step::Continue;
    };
    if (*word == "2" || *word == "3") {
      count_ = unsigned(*word == "2" ? 2 : 3);
      state_ = State::Arrangement;
      return Step::Continue;
    }
    if (*word == "4") {
      // Four viewports have a single arrangement, so no question follows. The state stays Main,
      // and the next prompt asks for the first corner because the count is no longer one.
      count_ = 4;
      return Step::Continue;
    }
    if (*word == "on") return select(Action::On);
    if (*word == "off") return select(Action::Off);
    auto go = [&](State next) {
      state_ = next;
      return Step::Continue;
    };
    if (*word == "l" || *word == "lock") return go(State::Lock);
    if (*word == "o" || *word == "object") return go(State::Object);
    if (*word == "p" || *word == "polygonal") {
      // Starts from an empty outline, since points of an earlier outline whose viewport could not
      // be made may still be held.
      outline_ = {};
      return go(State::Polygonal);
    }
    if (*word == "r" || *word == "restore") return go(State::RestoreName);
  }
  return std::unexpected(CommandError::message("Requires a point or option keyword."));
}

StepResult MviewCommand::object_step(Session& session, const CommandInput& input) {
  // The state after a failure depends on how the object was named: a handle passed in goes back to
  // Main, while a pick on the sheet stays at Object so that another object can be picked.
  auto run = [&](doc::Handle h, State on_error) -> StepResult {
    auto r = mview_object_api(session, Json{{"object", doc::handle_hex(h)}});
    if (!r) {
      state_ = on_error;
      return std::unexpected(r.error());
    }
    session_echo(session, "Viewport created, zoomed to the model extents.");
    return Step::Done;
  };
  // A list is accepted only when it names exactly one object; with none or several, the input
  // changes nothing and the question stays.
  if (const auto* hs = handles_of(input); hs && hs->size() == 1) return run(hs->front(), State::Main);
  if (auto p = point_of(input)) {
    if (auto h = pick_object_at_point(session, p->x, p->y)) return run(*h, State::Object);
    session_echo(session, "No object found.");
  }
  return Step::Continue;
}

// Builds the list of viewports over several answers. Points and handle lists add to chosen_, and
// Enter hands the collected list to the lock or the on/off call, depending on the action stored
// when the option was chosen.
StepResult MviewCommand::select_step(Session& session, const CommandInput& input) {
  std::vector<doc::Handle> candidates;
  if (auto p = point_of(input)) {
    if (auto h = sheet_viewport_at(session, *p)) candidates.push_back(*h);
  } else if (const auto* hs = handles_of(input)) {
    candidates = viewports_in_current_space(session, *hs);
  } else if (is_enter(input)) {
    // Enter with nothing chosen ends the command without calling anything, so the drawing is left
    // as it was.
    if (chosen_.empty()) return Step::Done;
    Json args{{"handles", Json::array()}};
    for (doc::Handle h : chosen_) args["handles"].push_back(doc::handle_hex(h));
    HandlerResult r = action_ == Action::Lock ? mview_lock_api(session, json_object_with(args, "locked", lock_value_))
                                              : mview_on_off_api(session, args, action_ == Action::On);
    if (!r) {
      state_ = State::Main;
      return std::unexpected(r.error());
    }
    return Step::Done;
  } else {
    return Step::Continue;
  }
  const std::size_t before = chosen_.size();
  // A handle already chosen is not added again, so the call gets each viewport once. With A and B
  // chosen, a list of B and C adds only C and the echo reports 3.
  for (doc::Handle h : candidates)
    if (std::find(chosen_.begin(), chosen_.end(), h) == chosen_.end()) chosen_.push_back(h);
  session_echo(session, chosen_.size() > before ? fmt::format("{} viewport(s) selected.", chosen_.size())
                                                : std::string("No viewport found there."));
  return Step::Continue;
}

StepResult MviewCommand::input(Session& session, const CommandInput& input) {
  // Cancel is handled before the state is looked at, so it ends the dialogue from any question,
  // without calling create or restore for a half-finished answer.
  if (std::holds_alternative<CommandInput::Cancel>(input.v)) return Step::Cancel;
  switch (state_) {
    case State::Main: return main_step(session, input);
    case State::Arrangement: {
      static const std::vector<std::string> two{"h", "v", "horizontal", "vertical"};
      static const std::vector<std::string> three{"h",     "v",     "a",    "b",     "l",        "r",
                                                  "above", "below", "left", "right", "vertical", "horizontal"};
      auto word = word_of(input);
      const auto& accepted = count_ == 2 ? two : three;
      // Enter and blank text both store an empty arrangement, meaning the default. One-letter
      // forms are stored as typed, in lower case, because tile_viewport_rects matches on the first
      // letter too.
      if (is_enter(input) || (word && (word->empty() || std::count(accepted.begin(), accepted.end(), *word)))) {
        arrangement_ = word ? *word : std::string();
        // Main is entered a second time, now with a count of 2 or 3, so the next question is the
        // first corner or Fit.
        state_ = State::Main;
        return Step::Continue;
      }
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    case State::OppositeCorner:
      if (auto p = point_of(input)) return create(session, Corners{corner_, *p});
      return Step::Continue;
    case State::Polygonal: {
      auto done = outline_step(outline_, input);
      // The error side already holds a whole StepResult, either Continue or an error, so it is
      // returned as it is and not wrapped in std::unexpected again.
      if (!done) return done.error();
      auto r = mview_polygonal_api(session, clip_polygon_args(*done));
      if (!r) {
        state_ = State::Main;
        return std::unexpected(r.error());
      }
      session_echo(session, "Viewport created, zoomed to the model extents.");
      return Step::Done;
    }
    case State::Object: return object_step(session, input);
    case State::Lock: {
      auto word = word_of(input);
      if (word && (*word == "on" || *word == "off")) {
        // The on or off answer is kept until the viewports have been chosen; select_step passes it
        // as "locked" when Enter closes the selection.
        lock_value_ = *word == "on";
        action_ = Action::Lock;
        chosen_.clear();
        state_ = State::SelectViewports;
        return Step::Continue;
      }
      return std::unexpected(CommandError::message("Invalid option keyword."));
    }
    case State::RestoreName: {
      // The name is trimmed but keeps its letter case, which is why word_of is not used here: it
      // would turn a typed "Plan A" into "plan a" before the lookup and the message.
      std::string name;
      if (is_enter(input)) {
        name = "*Active";
      } else if (auto* t = std::get_if<CommandInput::Text>(&input.v)) {
        name = std::string(base::trim_unicode(t->text));
      } else if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) {
        name = std::string(base::trim_unicode(k->text));
      }
      if (name.empty()) return Step::Continue;
      // The question mark lists the saved names and stays on this question, so a configuration can
      // be typed right after reading them.
      if (name == "?") {
        const std::vector<std::string> names = vports_configuration_names(session);
        std::string line;
        for (const std::string& n : names) line += (line.empty() ? "" : ", ") + n;
        session_echo(session, names.empty() ? std::string("No saved viewport configurations.") : line);
        return Step::Continue;
      }
      // The name is checked before the corners are asked for, so a misspelt one is reported at
      // once and the state stays on the name question.
      if (!viewport_configuration_by_name(session, name))
        return std::unexpected(CommandError::message(fmt::format("Could not find viewport configuration \"{}\".", name)));
      configuration_ = name;
      state_ = State::RestoreFirstCorner;
      return Step::Continue;
    }
    case State::RestoreFirstCorner: {
      if (auto p = point_of(input)) {
        corner_ = *p;
        state_ = State::RestoreOppositeCorner;
        return Step::Continue;
      }
      auto word = word_of(input);
      // Only Enter, "f" and "fit" restore without corners. Other words are refused, while input
      // that is not a word is ignored by the last return.
      if (is_enter(input) || (word && (*word == "f" || *word == "fit"))) return restore(session, std::nullopt);
      if (word) return std::unexpected(CommandError::message("Requires a point or option keyword."));
      return Step::Continue;
    }
    case State::RestoreOppositeCorner:
      if (auto p = point_of(input)) return restore(session, Corners{corner_, *p});
      return Step::Continue;
    case State::SelectViewports: return select_step(session, input);
  }
  return Step::Continue;
}

// Draws what the next answer would produce, from the stored first corner and the cursor. States
// that wait for a name, a word or a selection give an empty list.
std::vector<doc::EntityKind> MviewCommand::preview(Session& session, geom::Vec2 cursor) {
  std::vector<doc::EntityKind> out;
  if (state_ == State::OppositeCorner) {
    const std::optional<std::string_view> a =
        arrangement_.empty() ? std::nullopt : std::optional<std::string_view>(arrangement_);
    // Uses the same tiling function as create_viewports, so the outlines follow the split that
    // will be made. A count of 3 with an empty arrangement shows three rectangles, the tall one on
    // the right.
    for (const PaperRect& t : tile_viewport_rects(rect_of(corner_, usable_cursor(corner_, cursor)), count_, a))
      out.push_back(outline(t.x0, t.y0, t.x1, t.y1));
  } else if (state_ == State::Polygonal) {
    out.push_back(polygon_boundary_preview(outline_, cursor));
  } else if (state_ == State::RestoreOppositeCorner) {
    // The configuration is looked up again for each preview, and if it is no longer found nothing
    // is drawn. A tile that gives no box inside the dragged rectangle is left out.
    if (auto tiles = viewport_configuration_by_name(session, configuration_))
      for (const doc::VportTile& t : *tiles)
        if (auto box = tile_rect_in_area(t, rect_of(corner_, usable_cursor(corner_, cursor))))
          out.push_back(outline(box->min.x, box->min.y, box->max.x, box->max.y));
  }
  return out;
}

// Tries to skip the first question: a viewport in the current selection is taken, or else the
// active one. If neither exists, the state stays at ChooseViewport and the prompt asks for one.
StepResult VpclipCommand::start(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || !doc->current_layout) {
    session_echo(session, kModelTab);
    return Step::Done;
  }
  std::vector<doc::Handle> kept =
      viewports_among_handles(*doc->drawing, std::string_view(*doc->current_layout), doc->selection);
  if (kept.empty())
    if (auto active = active_viewport(*doc)) kept.push_back(active->first);
  if (!kept.empty()) {
    // With several viewports selected, only the first in the list is clipped.
    viewport_ = kept.front();
    state_ = State::ClipObject;
    doc->active_viewport_handle.reset();
  }
  return Step::Continue;
}

Prompt VpclipCommand::prompt(Session& session) {
  if (state_ == State::ChooseViewport) return new_prompt("Select viewport to clip", true, false, false, false, true);
  if (state_ == State::Polygonal) return polygon_boundary_prompt(outline_);
  // Delete is offered only when the viewport has a clip at this moment. The flag is read from the
  // drawing at each prompt, and stays false if the handle no longer leads to a viewport.
  bool clipped = false;
  if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing)
    if (const doc::SharedEntity* e = doc::entity_by_handle(*doc->drawing, viewport_))
      if (const doc::Viewport* v = (*e)->kind.get_if<doc::Viewport>()) clipped = v->clip.has_value();
  Prompt p = new_prompt("Select clipping object", true, false, false, false, true);
  p = prompt_with_keywords(std::move(p), clipped ? std::vector<std::string>{"Polygonal", "Delete"}
                                                 : std::vector<std::string>{"Polygonal"});
  return prompt_with_default(std::move(p), "Polygonal");
}

// The state is left alone on failure, so it is still ClipObject and the next answer can name
// another boundary for the same viewport.
StepResult VpclipCommand::clip_by(Session& session, doc::Handle object) {
  auto r = vpclip_api(session, Json{{"handle", doc::handle_hex(viewport_)}, {"object", doc::handle_hex(object)}});
  if (!r) return std::unexpected(r.error());
  return Step::Done;
}

StepResult VpclipCommand::input(Session& session, const CommandInput& input) {
  if (std::holds_alternative<CommandInput::Cancel>(input.v)) return Step::Cancel;
  switch (state_) {
    case State::ChooseViewport: {
      if (is_enter(input)) return Step::Done;
      std::optional<doc::Handle> found;
      if (auto p = point_of(input)) {
        found = viewport_at_point(session, *p);
      } else if (const auto* hs = handles_of(input)) {
        const DocumentSlot* doc = session.current_document();
        if (doc && doc->drawing && doc->current_layout) {
          auto kept = viewports_among_handles(*doc->drawing, std::string_view(*doc->current_layout), *hs);
          if (!kept.empty()) found = kept.front();
        }
      } else {
        return Step::Continue;
      }
      // Reached by points and handle lists alike. A list without a viewport of the current layout
      // gives the same message as a point on empty paper.
      if (!found) {
        session_echo(session, "No viewport found there.");
        return Step::Continue;
      }
      viewport_ = *found;
      state_ = State::ClipObject;
      return Step::Continue;
    }
    case State::ClipObject: {
      if (auto p = point_of(input)) {
        if (auto h = pick_object_at_point(session, p->x, p->y)) return clip_by(session, *h);
        session_echo(session, "No object found.");
        return Step::Continue;
      }
      if (const auto* hs = handles_of(input)) {
        // One viewport takes one boundary, so a list of two or more objects is ignored instead of
        // picking one of them.
        if (hs->size() == 1) return clip_by(session, hs->front());
        return Step::Continue;
      }
      auto word = word_of(input);
      if (word && (*word == "d" || *word == "delete")) {
        auto r = vpclip_api(session, Json{{"handle", doc::handle_hex(viewport_)}, {"delete", true}});
        if (!r) {
          // Unlike a refused object, a failed delete goes back to choosing the viewport.
          state_ = State::ChooseViewport;
          return std::unexpected(r.error());
        }
        session_echo(session, "Clipping boundary deleted.");
        return Step::Done;
      }
      // Enter means Polygonal, the default shown in the prompt. The outline is emptied first so
      // that points of an earlier attempt are not joined to the new one.
      if (is_enter(input) || (word && (*word == "p" || *word == "polygonal"))) {
        outline_ = {};
        state_ = State::Polygonal;
        return Step::Continue;
      }
      if (word) return std::unexpected(CommandError::message("Requires a point or option keyword."));
      return Step::Continue;
    }
    case State::Polygonal: {
      auto done = outline_step(outline_, input);
      if (!done) return done.error();
      // The finished outline goes in as points and bulges, with the viewport's handle added.
      // vpclip_api thus serves all three ways of this dialogue: an object, a deletion and an
      // outline.
      auto r = vpclip_api(session, json_object_with(clip_polygon_args(*done), "handle", doc::handle_hex(viewport_)));
      if (!r) {
        state_ = State::ChooseViewport;
        return std::unexpected(r.error());
      }
      return Step::Done;
    }
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> VpclipCommand::preview(Session&, geom::Vec2 cursor) {
  if (state_ != State::Polygonal) return {};
  return {polygon_boundary_preview(outline_, cursor)};
}

std::expected<CommandPtr, CommandError> mview_factory(Session&) {
  return CommandPtr(std::make_unique<MviewCommand>(MviewCommand::State::Main, 1, true));
}
std::expected<CommandPtr, CommandError> mview_polygonal_factory(Session&) {
  return CommandPtr(std::make_unique<MviewCommand>(MviewCommand::State::Polygonal, 1, true));
}
std::expected<CommandPtr, CommandError> mview_object_factory(Session&) {
  return CommandPtr(std::make_unique<MviewCommand>(MviewCommand::State::Object, 1, true));
}
std::expected<CommandPtr, CommandError> vpclip_factory(Session&) { return CommandPtr(std::make_unique<VpclipCommand>()); }

namespace {

// The Model tab's tiled-viewport command with its count already answered.
class TiledCountCommand : public InteractiveCommand {
 public:
  TiledCountCommand(CommandPtr inner, unsigned count) : inner_(std::move(inner)), count_(count) {}
  std::string_view name() const override { return inner_->name(); }
  Prompt prompt(Session& session) override { return inner_->prompt(session); }
  StepResult input(Session& session, const CommandInput& in) override { return inner_->input(session, in); }
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override {
    return inner_->preview(session, cursor);
  }
  StepResult start(Session& session) override {
    // The inner command must have started and be waiting for input before the count is fed to it.
    // An error, or a start that has already finished, is passed on unchanged.
    StepResult started = inner_->start(session);
    if (!started || *started != Step::Continue) return started;
    // The count is answered as a keyword, as if typed: 1 becomes "SIngle" and 3 becomes "3". The
    // result of that answer is then the result of start.
    return inner_->input(session, CommandInput::keyword(count_ <= 1 ? "SIngle" : std::to_string(count_)));
  }

 private:
  CommandPtr inner_;
  unsigned count_;
};

}  // namespace

// Decides by the current tab when the command is created. Without a layout the catalog's tiled
// command is used, wrapped only if a count is given; on a layout the same entry becomes MVIEW.
std::expected<CommandPtr, CommandError> vports_factory_for(Session& session, unsigned count) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || !doc->current_layout) {
    const CommandSpec* tiled = find_command(*session.catalog, "-vports");
    if (!tiled || !tiled->factory) return std::unexpected(CommandError::unknown_command("-vports"));
    auto command = tiled->factory(session);
    if (!command || count == 0) return command;
    return CommandPtr(std::make_unique<TiledCountCommand>(std::move(*command), count));
  }
  if (count == 0) return mview_factory(session);
  // With a fixed count the options are switched off, so a count of 1 asks only for a corner or
  // Fit, and counts of 2 and 3 use their default arrangement without asking.
  return CommandPtr(std::make_unique<MviewCommand>(MviewCommand::State::Main, count, false));
}

}  // namespace quodra::engine
