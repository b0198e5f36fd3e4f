// GROUP, UNGROUP and GROUPEDIT: prompts and steps over the drawing's group operations.
#include "engine/cmd/group/group_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/cmd/group/group_internal.h"
#include "engine/groups/drawing_groups.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using group_detail::text_prompt;

// The pointer leads into the input itself and lasts no longer than it; null stands for any other
// kind of input.
const std::string* typed_text(const CommandInput& input) {
  auto* t = std::get_if<CommandInput::Text>(&input.v);
  return t ? &t->text : nullptr;
}

// Lowercased so that callers can compare with lowercase literals. An empty optional equals no
// literal, so `word == "name"` needs no separate test.
std::optional<std::string> keyword(const CommandInput& input) {
  auto* k = std::get_if<CommandInput::Keyword>(&input.v);
  if (!k) return std::nullopt;
  return base::ascii_to_lower(k->text);
}

bool is_enter(const CommandInput& input) { return std::holds_alternative<CommandInput::Enter>(input.v); }

// The handles of a pick or a pick list; none for other inputs.
std::optional<std::vector<doc::Handle>> picked_handles(const CommandInput& input) {
  if (auto* p = std::get_if<CommandInput::Pick>(&input.v)) return std::vector<doc::Handle>{p->pick.handle};
  if (auto* h = std::get_if<CommandInput::Handles>(&input.v)) return h->handles;
  return std::nullopt;
}

// Shared by UNGROUP and GROUPEDIT. The Name keyword comes back as "name" and switches either
// command to typed names.
Prompt pick_group_prompt() {
  return prompt_with_keywords(new_prompt("Select group", true, false, false, true, true), {"Name"});
}

// The echoed names come from the result of the deletion, because the groups can no longer be
// asked. A failure is passed on and nothing is echoed.
StepResult ungroup_and_echo(Session& session, const std::vector<std::size_t>& indices) {
  auto names = delete_groups(session, indices);
  if (!names) return std::unexpected(names.error());
  for (const std::string& n : *names) session_echo_string(session, fmt::format("Group {} ungrouped.", n));
  return Step::Done;
}

// Tells an empty pick list, "0 found", from objects that were picked but belong to no group.
void echo_not_member(Session& session, const std::vector<doc::Handle>& picks) {
  session_echo(session, picks.empty() ? "0 found" : "The object is not a member of any group.");
}

}  // namespace

// An unset name goes on as an empty optional, so the group becomes an unnamed one. A refusal is
// reported through finish_refused and comes back as a Step, not as an error result.
Step finish_group(Session& session, const std::optional<std::string>& name, const std::string& description,
                  const std::vector<doc::Handle>& handles) {
  auto made = create_group(session, name ? std::optional<std::string_view>(*name) : std::nullopt, description,
                           handles, true);
  if (!made) {
    return finish_refused(session, made.error().text());
  }
  // The leading `*` marks a generated name such as *A1, which gets its own wording. The count is
  // that of the handles passed in.
  session_echo(session, made->starts_with('*')
                            ? fmt::format("Unnamed group {} created with {} object(s).", *made, handles.size())
                            : fmt::format("Group \"{}\" created with {} object(s).", *made, handles.size()));
  return Step::Done;
}

// GROUP.

StepResult GroupCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  // A selection that is complete at the start skips the prompts, so the group is made at once with
  // no name and an empty description.
  if (selection_.done) return finish_group(session, name_, description_, selection_.selected);
  return Step::Continue;
}

Prompt GroupCommand::prompt(Session&) {
  switch (mode_) {
    case Mode::Name: return text_prompt("Enter a group name", {"?"});
    case Mode::Description: return text_prompt("Enter group description", {});
    case Mode::Select: break;
  }
  Prompt p = object_selection_prompt(selection_);
  // While objects are being taken out of the selection, Name and Description are not offered.
  if (selection_.mode == SelectionMode::Remove) return p;
  return prompt_with_keywords(std::move(p), {"Name", "Description"});
}

StepResult GroupCommand::input(Session& session, const CommandInput& input) {
  const std::optional<std::string> word = keyword(input);
  const std::string* text = typed_text(input);
  switch (mode_) {
    case Mode::Select: {
      // Both keywords are tested before the input reaches select_objects_step, which would
      // otherwise get them. The selection made so far stays in `selection_` while the name or
      // description is asked for.
      if (word == "name") {
        mode_ = Mode::Name;
        return Step::Continue;
      }
      if (word == "description") {
        mode_ = Mode::Description;
        return Step::Continue;
      }
      SelectionStep step = select_objects_step(selection_, session, input);
      // Ending with nothing selected closes the command without a group; any result other than
      // Done asks again.
      if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
      auto* done = std::get_if<SelectionStep::Done>(&step.v);
      if (!done) return Step::Continue;
      finish_group(session, name_, description_, done->handles);
      // Cleared whether the group was made or refused.
      set_selection(session, {});
      return Step::Done;
    }
    case Mode::Name: {
      if (word == "?") {
        if (auto r = echo_group_list(session); !r) return std::unexpected(r.error());
        return Step::Continue;
      }
      // Enter goes back to selecting and keeps a name given earlier, unlike Enter at the
      // description, which clears the text.
      if (is_enter(input)) {
        mode_ = Mode::Select;
        return Step::Continue;
      }
      if (!text) return Step::Continue;
      const std::string trimmed(base::trim_unicode(*text));
      // A refused name leaves the mode at Name, so the same question is asked again; an accepted
      // one is stored trimmed.
      if (!is_valid_group_name(trimmed)) {
        echo_refused_input(session, fmt::format("\"{}\" is not a valid group name.", trimmed));
      } else if (find_group_by_name(active_groups(session), trimmed)) {
        echo_refused_input(session, fmt::format("A group named \"{}\" already exists.", trimmed));
      } else {
        name_ = trimmed;
        mode_ = Mode::Select;
      }
      return Step::Continue;
    }
    case Mode::Description: {
      if (text) description_ = std::string(base::trim_unicode(*text));
      else if (is_enter(input)) description_.clear();
      else return Step::Continue;
      mode_ = Mode::Select;
      return Step::Continue;
    }
  }
  return Step::Continue;
}

// UNGROUP.

StepResult UngroupCommand::start(Session& session) {
  std::vector<doc::Handle> current = selection_handles(session);
  // Objects selected beforehand count only while the `pickfirst` setting is on; otherwise the
  // command asks.
  if (current.empty() || !session.settings.pickfirst) return Step::Continue;
  // All groups that hold one of the objects are taken, each once: {2, 0, 2} becomes {0, 2} after
  // sorting and dropping repeats.
  std::vector<std::size_t> indices = groups_containing_handles(active_groups(session), current);
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // With no group found, the selection is left alone and the prompt follows.
  if (indices.empty()) return Step::Continue;
  set_selection(session, {});
  return ungroup_and_echo(session, indices);
}

Prompt UngroupCommand::prompt(Session&) {
  return by_name_ ? text_prompt("Enter a group name", {"?"}) : pick_group_prompt();
}

StepResult UngroupCommand::input(Session& session, const CommandInput& input) {
  const std::optional<std::string> word = keyword(input);
  // Tested ahead of both modes, so Enter ends the command at either prompt.
  if (is_enter(input)) return Step::Done;
  if (!by_name_) {
    if (word == "name") {
      by_name_ = true;
      return Step::Continue;
    }
    auto picks = picked_handles(input);
    if (!picks) return Step::Continue;
    set_selection(session, {});
    // A pick dissolves the single group found here, whereas a selection made beforehand dissolves
    // every group it touches.
    if (auto index = find_group_of_objects(active_groups(session), *picks)) return ungroup_and_echo(session, {*index});
    echo_not_member(session, *picks);
    return Step::Continue;
  }
  if (word == "?") {
    if (auto r = echo_group_list(session); !r) return std::unexpected(r.error());
    return Step::Continue;
  }
  const std::string* text = typed_text(input);
  if (!text) return Step::Continue;
  if (auto index = find_group_by_name(active_groups(session), *text)) return ungroup_and_echo(session, {*index});
  // An unknown name comes back as an error, while a pick outside any group is just echoed and the
  // prompt repeated.
  return std::unexpected(CommandError::message(fmt::format("No group named \"{}\".", base::trim_unicode(*text))));
}

// GROUPEDIT.

Prompt GroupeditCommand::prompt(Session&) {
  switch (mode_) {
    case Mode::Select: return pick_group_prompt();
    case Mode::Name: return text_prompt("Enter a group name", {"?"});
    case Mode::Option:
      return prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true),
                                  {"Add objects", "Remove objects", "REName"});
    case Mode::Add: {
      Prompt p = object_selection_prompt(selection_);
      // If the selection has itself switched to removing, its own text stays, since picks then
      // leave the selection and do not join the group. The Remove case below replaces the text in
      // either state.
      if (selection_.mode != SelectionMode::Remove) p.text = "Select objects to add to the group";
      return p;
    }
    case Mode::Remove: {
      Prompt p = object_selection_prompt(selection_);
      p.text = "Select objects to remove from the group";
      return p;
    }
    case Mode::Rename: {
      Prompt p = text_prompt("Enter a new name for the group", {"?"});
      // Shows the present name as the default. Enter is caught in input() before the rename step,
      // so it ends the command and the name stays.
      if (!group_.empty()) p.default_keyword = group_;
      return p;
    }
  }
  return pick_group_prompt();
}

// Handles both Add and Remove: it feeds the selection until that is done, then `mode_` decides
// which change the handles are used for.
StepResult GroupeditCommand::apply_objects(Session& session, const CommandInput& input) {
  SelectionStep step = select_objects_step(selection_, session, input);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  auto* done = std::get_if<SelectionStep::Done>(&step.v);
  if (!done) return Step::Continue;
  set_selection(session, {});
  // Only the name is kept between steps, so the index is looked up afresh here and a shift in the
  // group list does no harm. If the group has gone meanwhile, the step fails.
  auto index = find_group_by_name(active_groups(session), group_);
  if (!index) return std::unexpected(CommandError::invalid_params("groupedit", fmt::format("no group named \"{}\"", group_)));
  if (mode_ == Mode::Add) {
    auto added = add_group_members(session, *index, done->handles);
    if (!added) return std::unexpected(added.error());
    session_echo_string(session, fmt::format("{} object(s) added to group {}.", *added, group_));
    return Step::Done;
  }
  auto removed = remove_group_members(session, *index, done->handles);
  if (!removed) return std::unexpected(removed.error());
  // Taking out the last member deletes the group, so the message says that in place of a count.
  session_echo(session, removed->deleted
                            ? fmt::format("Group {} has no objects left and was deleted.", group_)
                            : fmt::format("{} object(s) removed from group {}.", removed->removed, group_));
  return Step::Done;
}

StepResult GroupeditCommand::input(Session& session, const CommandInput& input) {
  const std::optional<std::string> word = keyword(input);
  const std::string* text = typed_text(input);
  // Must stay ahead of the Enter test, because Enter belongs to the object selection in these two
  // modes. In the other order it would end the command and drop the picked objects.
  if (mode_ == Mode::Add || mode_ == Mode::Remove) return apply_objects(session, input);
  if (is_enter(input)) return Step::Done;
  switch (mode_) {
    case Mode::Select: {
      if (word == "name") {
        mode_ = Mode::Name;
        return Step::Continue;
      }
      auto picks = picked_handles(input);
      if (!picks) return Step::Continue;
      set_selection(session, {});
      if (auto index = find_group_of_objects(active_groups(session), *picks)) {
        // Takes the stored name from the group, which later steps use to find it again and to echo
        // it.
        group_ = active_groups(session)[*index].name;
        mode_ = Mode::Option;
        return Step::Continue;
      }
      echo_not_member(session, *picks);
      return Step::Continue;
    }
    case Mode::Name: {
      if (word == "?") {
        if (auto r = echo_group_list(session); !r) return std::unexpected(r.error());
        return Step::Continue;
      }
      if (!text) return Step::Continue;
      if (auto index = find_group_by_name(active_groups(session), *text)) {
        group_ = active_groups(session)[*index].name;
        mode_ = Mode::Option;
        return Step::Continue;
      }
      return std::unexpected(CommandError::message(fmt::format("No group named \"{}\".", base::trim_unicode(*text))));
    }
    case Mode::Option: {
      // The words must match the keyword list in prompt(), lowercased and in full: "Add objects"
      // there is "add objects" here. Picks are ignored without a message.
      if (word == "add objects") mode_ = Mode::Add;
      else if (word == "remove objects") mode_ = Mode::Remove;
      else if (word == "rename") mode_ = Mode::Rename;
      else if (word || text) echo_refused_input(session, "Invalid option.");
      return Step::Continue;
    }
    case Mode::Rename: {
      if (word == "?") {
        if (auto r = echo_group_list(session); !r) return std::unexpected(r.error());
        return Step::Continue;
      }
      if (!text) return Step::Continue;
      auto index = find_group_by_name(active_groups(session), group_);
      if (!index)
        return std::unexpected(CommandError::invalid_params("groupedit", fmt::format("no group named \"{}\"", group_)));
      if (auto r = rename_group(session, *index, *text); !r) {
        return std::unexpected(CommandError::message(r.error().text()));
      }
      // `group_` still holds the old name, so both can be shown: typing " Wall " for G1 echoes
      // "Group G1 renamed to Wall."
      session_echo_string(session, fmt::format("Group {} renamed to {}.", group_, base::trim_unicode(*text)));
      return Step::Done;
    }
    // Add and Remove have already returned through apply_objects and do not get this far.
    default: break;
  }
  return Step::Continue;
}

}  // namespace quodra::engine
