// HATCHPICK, structured and prompt-driven.
#include "engine/cmd/hatch/hatch_pick.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_internal.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {

namespace {

using hatch_detail::is_selection;
using hatch_detail::objects_of;
using hatch_detail::present;

using Mode = HatchDialogPick::Mode;

// Gathers internal points, closed objects, a pattern origin or existing hatches and leaves the
// result in session.hatch_dialog_pick. hatch_pick_api does so in one call, storing only after its
// checks pass. HatchPickCommand works in steps: the first answer sets the mode, then points and
// objects collect in picks until Enter, while an origin or hatch selection is stored at once.
// Picks keep their computed loops, which the duplicate check and the preview reuse. A failed point
// search leaves open ends in gaps_, drawn by preview_entities until a point pick succeeds.
CommandError pick_error(std::string message) { return CommandError::invalid_params("hatchpick", std::move(message)); }

}  // namespace

std::expected<nlohmann::json, CommandError> hatch_pick_api(Session& session, const nlohmann::json& args) {
  if (!args.is_object() || (!present(args, "points") && !present(args, "handles")))
    return std::unexpected(pick_error("give internal `points` or boundary `handles`"));
  std::vector<geom::Vec2> points;
  if (present(args, "points")) {
    const nlohmann::json& pts = args["points"];
    if (!pts.is_array()) return std::unexpected(pick_error("`points` is an array of [x, y]"));
    // Checked before any point is converted or searched, so an oversized request is refused
    // cheaply.
    if (pts.size() > kMaxHatchPicks) return std::unexpected(pick_error("at most 1000 points"));
    for (const nlohmann::json& v : pts) {
      auto p = json_point2(v);
      if (!p) return std::unexpected(pick_error("`points` is an array of [x, y]"));
      points.push_back(*p);
    }
    // Starts only after the whole array has been read, so a malformed last point is reported
    // before any boundary search runs. The loops found are not kept; the search only proves that
    // the point is enclosed.
    for (geom::Vec2 p : points)
      if (!hatch_boundaries_at_point(session, p))
        return std::unexpected(pick_error(
            fmt::format("no closed boundary around [{}, {}]", p.x, p.y)));
  }
  std::vector<doc::Handle> handles;
  if (present(args, "handles")) {
    auto read = args_handles(session, args);
    if (!read) return std::unexpected(read.error());
    handles = std::move(*read);
    if (handles.size() > kMaxHatchPicks) return std::unexpected(pick_error("at most 1000 objects"));
    const DocumentSlot* slot = session.current_document();
    // The slot and drawing are tested before the drawing is read, so without an open drawing the
    // first handle is refused.
    for (doc::Handle h : handles)
      if (!slot || !slot->drawing || !is_closed_loop_object(*slot->drawing, h))
        return std::unexpected(pick_error(fmt::format("{} is not a closed object", doc::handle_hex(h))));
  }
  // The only write to the session, so a call that fails leaves the previous pick as it was. When
  // both points and handles are given, both are stored and the mode is Points.
  session.hatch_dialog_pick = HatchDialogPick{std::nullopt, points, handles, points.empty() ? Mode::Objects : Mode::Points};
  nlohmann::json pts = nlohmann::json::array();
  for (geom::Vec2 p : points) pts.push_back({p.x, p.y});
  nlohmann::json hs = nlohmann::json::array();
  for (doc::Handle h : handles) hs.push_back(doc::handle_hex(h));
  return nlohmann::json{{"points", std::move(pts)}, {"handles", std::move(hs)}};
}

// Counts objects, not entries: two point picks and one selection of three objects make 5. The pick
// limit is measured against this number.
std::size_t HatchPickCommand::pick_count() const {
  std::size_t n = 0;
  for (const HatchPick& p : picks) n += std::holds_alternative<PointPick>(p) ? 1 : std::get<ObjectPick>(p).handles.size();
  return n;
}

Prompt HatchPickCommand::prompt(Session&) {
  if (!mode) return prompt_with_keywords(new_prompt("Enter what to pick", false, false, true, false, true),
                                          {"Points", "Objects", "oRigin", "Hatch"});
  switch (*mode) {
    case Mode::Points:
      return prompt_with_keywords(prompt_as_clicked(new_prompt("Pick internal point", true, false, false, false, true)),
                                  {"Undo"});
    case Mode::Objects:
      return prompt_with_keywords(new_prompt("Select objects", true, false, false, true, true), {"Undo"});
    case Mode::Origin:
      return new_prompt("Specify the pattern origin", true, false, false, false, true);
    case Mode::Hatch:
      return new_prompt("Select hatch object", true, false, false, true, true);
  }
  // Reached only if the mode holds a value outside the cases above.
  return new_prompt("", false, false, false, false, true);
}

// Needs the mode to be set, which holds because input calls it only after the mode question is
// answered. With no picks it still stores an empty result that carries the mode.
StepResult HatchPickCommand::store_collected(Session& session) {
  HatchDialogPick pick;
  pick.mode = *mode;
  // These point into picks, which is not changed while the loop runs.
  std::vector<const PointPick*> areas;
  for (const HatchPick& p : picks) {
    if (const auto* pp = std::get_if<PointPick>(&p)) {
      // A second pick in an area already picked finds the same loops: one boundary.
      if (std::any_of(areas.begin(), areas.end(), [&](const PointPick* a) { return a->loops == pp->loops; }))
        continue;
      areas.push_back(pp);
      pick.points.push_back(pp->point);
    } else {
      const auto& op = std::get<ObjectPick>(p);
      pick.handles.insert(pick.handles.end(), op.handles.begin(), op.handles.end());
    }
  }
  session.hatch_dialog_pick = std::move(pick);
  return Step::Done;
}

StepResult HatchPickCommand::input(Session& session, const CommandInput& in) {
  const bool known_kind = std::holds_alternative<CommandInput::Point>(in.v) ||
                          std::holds_alternative<CommandInput::Keyword>(in.v) ||
                          std::holds_alternative<CommandInput::Text>(in.v) || is_selection(in) ||
                          std::holds_alternative<CommandInput::Points>(in.v) ||
                          std::holds_alternative<CommandInput::Enter>(in.v);
  // Any other kind of input ends the command and leaves the session's stored pick alone.
  if (!known_kind) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);

  if (!mode) {
    if (enter) return Step::Cancel;
    std::string word;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = k->text;
    else if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = t->text;
    else return Step::Continue;
    // Keywords and typed words are treated alike, in any case. The letter o means objects, so
    // origin is reached by r, as its keyword spelling shows.
    word = base::ascii_to_lower(word);
    if (word == "points" || word == "p") mode = Mode::Points;
    else if (word == "objects" || word == "o") mode = Mode::Objects;
    else if (word == "origin" || word == "r") mode = Mode::Origin;
    else if (word == "hatch" || word == "h") mode = Mode::Hatch;
    // An unknown word leaves the mode unset, so the same question is asked again.
    return Step::Continue;
  }

  if (enter) {
    // These modes store their result as soon as something valid is picked, so Enter here means
    // nothing was chosen and the earlier pick stays.
    if (*mode == Mode::Origin || *mode == Mode::Hatch) return Step::Done;
    return store_collected(session);
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
      k && k->text == "Undo" && (*mode == Mode::Points || *mode == Mode::Objects)) {
    if (picks.empty()) session_echo(session, "Nothing to undo.");
    else picks.pop_back();
    return Step::Continue;
  }

  switch (*mode) {
    case Mode::Points: {
      const auto* p = std::get_if<CommandInput::Point>(&in.v);
      if (!p) return Step::Continue;
      // Refuses the pick once the limit is reached, before the boundary search is run.
      if (pick_count() > kMaxHatchPicks - 1) {
        return std::unexpected(CommandError::message("At most 1000 picks."));
      }
      auto loops = hatch_boundaries_at_point(session, {p->x, p->y});
      if (!loops) {
        // Only a missing document is returned as an error. Any other failed search is echoed and
        // the command goes on, so the user can pick another point.
        if (std::holds_alternative<CommandError::NoActiveDocument>(loops.error().v)) return std::unexpected(loops.error());
        echo_refused_input(session, loops.error().text());
        const HatchBoundaryGaps gaps = hatch_boundary_gaps(session, {p->x, p->y});
        gaps_ = gaps.ends;
        // The ring scales with the searched space: a size of 600 gives radius 5. The lower bound
        // keeps the radius above zero when the size is zero.
        gap_mark_radius_ = std::max(gaps.space_size / 120, 1e-6);
        return Step::Continue;
      }
      // A successful pick removes the marks left by an earlier failed one.
      gaps_.clear();
      session_echo_string(session, fmt::format("Analyzing the selected data... {} loop(s)", loops->size()));
      picks.push_back(PointPick{{p->x, p->y}, std::move(*loops)});
      return Step::Continue;
    }
    case Mode::Objects: {
      if (!is_selection(in)) return Step::Continue;
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      std::vector<doc::Handle> selected = objects_of(in);
      std::size_t used = pick_count();
      // The sizes are unsigned, so the subtraction is done only when something is left. With 998
      // of 1000 used, two more objects can be taken.
      std::size_t allowance = used >= kMaxHatchPicks ? 0 : kMaxHatchPicks - used;
      std::vector<doc::Handle> taken;
      for (doc::Handle h : selected) {
        if (taken.size() >= allowance) break;
        if (is_closed_loop_object(*slot->drawing, h)) taken.push_back(h);
      }
      if (!taken.empty()) {
        auto loops = loops_from_handles(session, taken);
        if (!loops) return std::unexpected(loops.error());
        // The handles are copied, not moved, because their count is still needed for the message
        // below. Nothing is added if finding the loops failed.
        picks.push_back(ObjectPick{taken, std::move(*loops)});
      }
      if (taken.size() == selected.size()) session_echo_string(session, fmt::format("{} found", taken.size()));
      else session_echo_string(session, fmt::format("{} found, {} not closed", taken.size(), selected.size() - taken.size()));
      return Step::Continue;
    }
    case Mode::Origin: {
      const auto* p = std::get_if<CommandInput::Point>(&in.v);
      if (!p) return Step::Continue;
      // One point completes this mode, so the command ends without waiting for Enter.
      session.hatch_dialog_pick = HatchDialogPick{geom::Vec2{p->x, p->y}, {}, {}, Mode::Origin};
      return Step::Done;
    }
    case Mode::Hatch: {
      if (!is_selection(in)) return Step::Continue;
      const DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      std::vector<doc::Handle> hatches;
      for (doc::Handle h : objects_of(in)) {
        if (hatches.size() >= kMaxHatchPicks) break;
        const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
        // Objects that are not hatches, and handles that find no entity, are passed over in
        // silence; only a selection without any hatch is an error.
        if (e && (*e)->kind.is<doc::Hatch>()) hatches.push_back(h);
      }
      if (hatches.empty()) {
        return std::unexpected(CommandError::message("No hatch selected."));
      }
      session.hatch_dialog_pick = HatchDialogPick{std::nullopt, {}, std::move(hatches), Mode::Hatch};
      return Step::Done;
    }
  }
  return Step::Continue;
}

// Joins the loops of all picks into one group and builds a single hatch from it, so the preview
// shows the result as one object. With no loops there is nothing to show.
std::vector<doc::EntityKind> HatchPickCommand::preview(Session& session, geom::Vec2) {
  HatchGroup all;
  for (const HatchPick& p : picks) {
    const auto& loops = std::holds_alternative<PointPick>(p) ? std::get<PointPick>(p).loops : std::get<ObjectPick>(p).loops;
    all.insert(all.end(), loops.begin(), loops.end());
  }
  if (all.empty()) return {};
  // Settings that are not an object count as an empty one. The conditional yields a temporary
  // value, which the const reference keeps alive until the function returns.
  const nlohmann::json& settings = preview_settings_.get().is_object() ? preview_settings_.get() : nlohmann::json::object();
  return {build_hatch_entity(hatch_settings_from_args(session, settings, preview_gradient_), std::move(all))};
}

std::vector<doc::Entity> HatchPickCommand::preview_entities(Session&, geom::Vec2) {
  std::vector<doc::Entity> marks;
  const auto mark = [&](doc::EntityKind kind) {
    doc::Entity e;
    e.common.color = doc::Color::index(1);
    e.kind = std::move(kind);
    marks.push_back(std::move(e));
  };
  // A ring on each open end, and a line across each opening to the nearest other end.
  std::vector<bool> bridged(gaps_.size(), false);
  // Pairs the ends greedily in list order. Ends at x = 0, 1, 5 and 6 give four rings and two
  // lines, 0 to 1 and 5 to 6. The ring is drawn before the pairing test, so an end that is already
  // paired still gets one.
  for (std::size_t i = 0; i < gaps_.size(); ++i) {
    const geom::Vec2 end = gaps_[i];
    mark(doc::Circle{{end.x, end.y, 0}, gap_mark_radius_});
    if (bridged[i]) continue;
    std::optional<std::size_t> nearest;
    // Searching only later ends is enough, since each earlier one has had its turn. Paired ends
    // are skipped, so no end gets two lines.
    for (std::size_t j = i + 1; j < gaps_.size(); ++j)
      if (!bridged[j] && (!nearest || geom::length(gaps_[j] - end) < geom::length(gaps_[*nearest] - end))) nearest = j;
    // With an odd number of ends, one is left with a ring but no line.
    if (!nearest) continue;
    bridged[i] = bridged[*nearest] = true;
    mark(doc::Line{{end.x, end.y, 0}, {gaps_[*nearest].x, gaps_[*nearest].y, 0}});
  }
  return marks;
}

}  // namespace quodra::engine
