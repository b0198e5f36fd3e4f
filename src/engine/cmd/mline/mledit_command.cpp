// The MLEDIT command and its structured call.
#include "engine/cmd/mline/mledit_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/mline/mline_calls.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

// Runs the multiline edits from typed picks and from a structured call, with the same edit
// functions behind both. A tool takes one of three routes: a pair of multilines, one multiline
// with two points for a cut or weld, or a single pick for a vertex edit. The typed command fills
// `tool_` and then `first_`; an edit is applied at once, and the command goes back to its first
// pick until Enter. The call reads all the arguments its tool needs before it edits.
constexpr std::string_view kCodesText = "CC OC MC CT OT MT CJ AV DV CS CA WA";

// These two tools edit a vertex on a single pick; the others wait for a second one.
bool keeps_first_pick(MLineEditTool t) { return t != MLineEditTool::AV && t != MLineEditTool::DV; }

// A finished edit keeps the command running for the next pick.
StepResult result_of(const EditResult& r) {
  if (!r) return std::unexpected(r.error());
  return Step::Continue;
}

}  // namespace

Prompt MLineEditCommand::prompt(Session&) {
  if (!tool_)
    return prompt_with_keywords(new_prompt("Enter mline editing option", false, false, false, false, true),
                                {"CC", "OC", "MC", "CT", "OT", "MT", "CJ", "AV", "DV", "CS", "CA", "WA"});
  const bool two = mline_tool_takes_two(*tool_);
  if (!first_) return new_prompt(two ? "Select first mline" : "Select mline", true, false, false, false, true);
  Prompt p = prompt_with_keywords(
      new_prompt(two ? "Select second mline" : "Select second point", true, false, false, false, true), {"Undo"});
  // The base point ties the second point to the first pick on the same multiline; a second
  // multiline is picked on its own.
  if (!two) p.base_point = first_->point;
  return p;
}

StepResult MLineEditCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (!tool_) {
    const std::string* word = nullptr;
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) word = &k->text;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) word = &t->text;
    if (word) {
      tool_ = mline_edit_tool(*word);
      // `tool_` is still empty here, so the same prompt comes back.
      if (!tool_) return step_error(fmt::format("Enter one of {}.", kCodesText));
      return Step::Continue;
    }
    return enter ? Step::Cancel : Step::Continue;
  }
  if (enter) return Step::Done;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    // Forgets the remembered first pick only; edits already applied stay.
    if (k->text == "Undo") first_.reset();
    return Step::Continue;
  }
  const auto* p = std::get_if<CommandInput::Point>(&in.v);
  if (!p) return Step::Continue;
  const geom::Vec2 at{p->x, p->y};
  const MLineEditTool tool = *tool_;
  // Must come before the object pick below: the second point is only a position and may lie on no
  // object, such as beyond the multiline's end.
  if (first_ && !mline_tool_takes_two(tool)) {
    // `first_` is cleared after success alone, so a refused second point can be given again.
    if (auto r = cut_or_weld_mline(session, tool, first_->handle, first_->point, at); !r) return std::unexpected(r.error());
    first_.reset();
    return Step::Continue;
  }
  const std::optional<doc::Handle> picked = pick_object_at_point(session, at.x, at.y);
  if (!picked) return step_error("Select a multiline.");
  // Checked before the pick is remembered, so a wrong object is refused at its own click and not
  // at the next one.
  if (auto m = fetch_mline_for_edit(session, *picked); !m) return std::unexpected(m.error());
  if (first_) {
    if (auto r = edit_mline_pair(session, tool, first_->handle, first_->point, *picked, at); !r)
      return std::unexpected(r.error());
    first_.reset();
    return Step::Continue;
  }
  if (!keeps_first_pick(tool)) return result_of(edit_mline_vertex(session, tool, *picked, at));
  first_ = PickRecord{*picked, at};
  return Step::Continue;
}

HandlerResult mledit_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "mledit";
  // Anything but an object yields no code and ends in the `tool` message.
  const std::optional<std::string_view> code = args.is_object() ? arg_str(args, "tool") : std::nullopt;
  const std::optional<MLineEditTool> tool = code ? mline_edit_tool(*code) : std::nullopt;
  if (!tool) return std::unexpected(invalid_params(kName, fmt::format("`tool` must be one of {}", kCodesText)));
  auto handle = [&](std::string_view key) -> std::expected<doc::Handle, CommandError> {
    auto it = args.find(key);
    // A missing key and a value that is no handle give the same error.
    std::optional<doc::Handle> h = it == args.end() ? std::nullopt : json_value_as_handle(*it);
    if (!h) return std::unexpected(invalid_params(kName, fmt::format("`{}` (multiline handle) is required", key)));
    return *h;
  };
  auto point = [&](std::string_view key) { return require_point_arg(args, key, kName); };
  EditResult done;
  // The first argument missing in this order is the one the error names.
  if (mline_tool_takes_two(*tool)) {
    auto first = handle("first");
    if (!first) return std::unexpected(first.error());
    auto p1 = point("p1");
    if (!p1) return std::unexpected(p1.error());
    auto second = handle("second");
    if (!second) return std::unexpected(second.error());
    auto p2 = point("p2");
    if (!p2) return std::unexpected(p2.error());
    done = edit_mline_pair(session, *tool, *first, *p1, *second, *p2);
  } else {
    auto h = handle("handle");
    if (!h) return std::unexpected(h.error());
    if (!keeps_first_pick(*tool)) {
      auto at = point("point");
      if (!at) return std::unexpected(at.error());
      done = edit_mline_vertex(session, *tool, *h, *at);
    } else {
      auto p1 = point("p1");
      if (!p1) return std::unexpected(p1.error());
      auto p2 = point("p2");
      if (!p2) return std::unexpected(p2.error());
      done = cut_or_weld_mline(session, *tool, *h, *p1, *p2);
    }
  }
  if (!done) return std::unexpected(done.error());
  return Json(nullptr);
}

std::expected<CommandPtr, CommandError> new_mledit_command(Session&) {
  return CommandPtr(std::make_unique<MLineEditCommand>());
}

}  // namespace quodra::engine
