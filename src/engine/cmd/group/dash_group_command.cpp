// -GROUP's steps. The chosen group is held by its name and found again at each later
// step, so a group renamed or deleted in between is reported, never mistaken.
#include "engine/cmd/group/dash_group_command.h"

#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/cmd/group/group_internal.h"
#include "engine/groups/drawing_groups.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using group_detail::text_prompt;

Prompt number_prompt(std::string text) { return new_prompt(text, false, true, true, false, true); }

// A typed whole number in [low, high], read as a length so that "2" and "2.0" agree.
std::optional<std::uint64_t> whole_number(std::string_view text, std::uint64_t low, std::uint64_t high) {
  std::optional<double> v = parse_distance(text);
  // The range is tested before the cast, because casting a negative or too large double to an
  // unsigned integer is undefined. For a range of 0 to 4, "3.0" gives 3, while "4.5" and "5" give
  // nothing.
  if (!v || !std::isfinite(*v) || *v != std::floor(*v) || *v < double(low) || *v > double(high)) return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

// A group the command chose earlier and can no longer find, by its stored name.
CommandError no_group_named(std::string_view name) {
  return CommandError::invalid_params("-group", fmt::format("no group named \"{}\"", name));
}

}  // namespace

// Gives an index for immediate use only. Positions can shift when groups are created or deleted
// between two prompts, so steps call this right before they act and never store the result.
std::expected<std::size_t, CommandError> DashGroupCommand::find_named(Session& session) const {
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  const std::string name = name_.value_or("");
  if (auto index = find_group_by_name(active_groups(session), name)) return *index;
  return std::unexpected(no_group_named(name));
}

// Returns 0 both for an empty group and for one that can no longer be found. Callers therefore
// have to treat 0 as "no valid position" before they subtract from it.
std::uint64_t DashGroupCommand::member_count(const Session& session) const {
  auto index = find_group_by_name(active_groups(session), name_.value_or(""));
  return index ? active_groups(session)[*index].members.size() : 0;
}

Prompt DashGroupCommand::prompt(Session& session) {
  const std::uint64_t n = member_count(session);
  // Guards the unsigned subtraction: n - 1 with n = 0 would wrap around to a huge number and show
  // up in the range of the prompt.
  const std::uint64_t last = n == 0 ? 0 : n - 1;
  switch (stage_) {
    case Stage::Option: {
      Prompt p = prompt_with_keywords(new_prompt("Enter a group option", false, false, false, false, true),
                                      {"?", "Order", "Add", "Remove", "Explode", "REName", "Selectable", "Create"});
      return prompt_with_default(std::move(p), "Create");
    }
    case Stage::List: return prompt_with_default(text_prompt("Enter group name(s) to list", {}), "*");
    case Stage::Name: {
      // Group names may hold blanks, and an unknown name is reported as it was typed.
      Prompt p = text_prompt(option_ == Option::Rename ? "Enter old group name" : "Enter a group name", {"?"});
      p.literal_text = true;
      return p;
    }
    case Stage::Description: return text_prompt("Enter a group description", {});
    case Stage::Objects: {
      Prompt p = object_selection_prompt(selection_);
      // The group wording replaces the general text only while objects are being picked. Once the
      // selection itself is switched to its remove mode, its own text stays, because the picks
      // then take objects out of the selection and not out of the group.
      if (selection_.mode != SelectionMode::Remove) {
        if (option_ == Option::Add) p.text = "Select objects to add to the group";
        if (option_ == Option::Remove) p.text = "Select objects to remove from the group";
      }
      return p;
    }
    case Stage::NewName: return text_prompt("Enter new group name", {"?"});
    case Stage::Selectable: {
      auto index = find_group_by_name(active_groups(session), name_.value_or(""));
      // A group that has disappeared reads as not selectable here. The answer is still checked in
      // the input step, where find_named reports the missing name.
      const bool on = index && active_groups(session)[*index].selectable;
      const std::string text = on ? fmt::format("Group {} is selectable. Make it unselectable?", name_.value_or(""))
                                  : fmt::format("Group {} is not selectable. Make it selectable?", name_.value_or(""));
      return prompt_with_default(
          prompt_with_keywords(new_prompt(text, false, false, false, false, true), {"Yes", "No"}), "Y");
    }
    case Stage::From:
      return number_prompt(fmt::format("Enter the position of the first object to move (0-{})", last));
    case Stage::To: return number_prompt(fmt::format("Enter the position to move it to (0-{})", last));
    case Stage::Count: return prompt_with_default(number_prompt("Number of objects to move"), "1");
  }
  return text_prompt("Enter a group option", {});
}

// Sends the input to the handler of the current stage. An error leaves the stage unchanged, so the
// same question stands; moving on is always done by setting stage_ and returning Continue.
StepResult DashGroupCommand::input(Session& session, const CommandInput& input) {
  switch (stage_) {
    case Stage::Option: return option_step(session, input);
    case Stage::List: {
      std::vector<std::string> patterns;
      // Input other than text leaves the pattern list empty and passes it on like that. Listing
      // ends the command whether or not a group matched.
      if (auto* t = std::get_if<CommandInput::Text>(&input.v)) patterns = split_group_patterns(t->text);
      std::vector<std::string> lines = group_line_matching(active_groups(session), patterns);
      if (lines.empty()) session_echo(session, "No matching groups found.");
      for (const std::string& line : lines) session_echo(session, line);
      return Step::Done;
    }
    case Stage::Name: return name_step(session, input);
    case Stage::Description: {
      auto* t = std::get_if<CommandInput::Text>(&input.v);
      // Any answer that isn't text, Enter included, means no description. The description is
      // optional and is never refused in this step.
      description_ = t ? std::string(base::trim_unicode(t->text)) : std::string();
      stage_ = Stage::Objects;
      // Only Create comes through here. The new selection may already be complete, and then the
      // group is made at once from those objects without asking for any.
      selection_ = new_object_selection(session);
      if (selection_.done) return apply_objects(session, selection_.selected);
      return Step::Continue;
    }
    case Stage::Objects: return objects_step(session, input);
    case Stage::NewName: {
      // The question mark only prints the list and stays on the same stage, so a name can be
      // looked up before one is typed.
      if (auto* k = std::get_if<CommandInput::Keyword>(&input.v); k && k->text == "?") {
        if (auto r = echo_group_list(session); !r) return std::unexpected(r.error());
        return Step::Continue;
      }
      if (std::holds_alternative<CommandInput::Enter>(input.v)) return Step::Done;
      auto* t = std::get_if<CommandInput::Text>(&input.v);
      if (!t) return Step::Continue;
      // The old name is looked up again only now, when the new one has arrived, since the group
      // may have changed while the prompt was open.
      auto index = find_named(session);
      if (!index) return std::unexpected(index.error());
      if (auto r = rename_group(session, *index, t->text); !r) {
        return std::unexpected(CommandError::message(r.error().text()));
      }
      // The old name can still be echoed because name_ is left untouched by the rename. That does
      // no harm to later lookups, as the command ends here.
      session_echo_string(session, fmt::format("Group {} renamed to {}.", name_.value_or(""), base::trim_unicode(t->text)));
      return Step::Done;
    }
    case Stage::Selectable: {
      auto* k = std::get_if<CommandInput::Keyword>(&input.v);
      const std::string word = k ? base::ascii_to_lower(k->text) : "";
      if (word == "no") return Step::Done;
      // Enter means yes, in line with the default shown. A keyword other than yes or no, or input
      // of another kind, changes nothing and repeats the question.
      if (word != "yes" && !std::holds_alternative<CommandInput::Enter>(input.v)) return Step::Continue;
      auto index = find_named(session);
      if (!index) return std::unexpected(index.error());
      // Flips the flag as it is at this moment instead of setting the value the prompt implied, so
      // the result follows the group's present state.
      if (auto r = set_group_selectable(session, *index, !active_groups(session)[*index].selectable); !r)
        return std::unexpected(r.error());
      return Step::Done;
    }
    case Stage::From:
    case Stage::To: return position_step(session, input);
    case Stage::Count: return count_step(session, input);
  }
  return Step::Continue;
}

StepResult DashGroupCommand::option_step(Session& /*session*/, const CommandInput& input) {
  // Keywords are compared in lower case, so the entries must be lower case too; the prompt's
  // spelling "REName" matches "rename". The question mark isn't in the table because it leads to
  // the list and not to a group name.
  static constexpr std::pair<std::string_view, Option> kOptions[] = {
      {"create", Option::Create}, {"order", Option::Order},     {"add", Option::Add},
      {"remove", Option::Remove}, {"explode", Option::Explode}, {"rename", Option::Rename},
      {"selectable", Option::Selectable}};
  // Enter chooses Create, the default shown by the prompt.
  if (std::holds_alternative<CommandInput::Enter>(input.v)) {
    option_ = Option::Create;
    stage_ = Stage::Name;
    return Step::Continue;
  }
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v)) {
    const std::string word = base::ascii_to_lower(k->text);
    if (word == "?") {
      stage_ = Stage::List;
      return Step::Continue;
    }
    for (const auto& [text, option] : kOptions)
      if (word == text) {
        option_ = option;
        stage_ = Stage::Name;
        return Step::Continue;
      }
  }
  return std::unexpected(CommandError::message("Invalid option keyword."));
}

// Create wants a name that doesn't exist yet, every other option one that does. The first part
// deals with Create completely, so the code after it can assume an existing group is meant.
StepResult DashGroupCommand::name_step(Session& session, const CommandInput& input) {
  if (auto* k = std::get_if<CommandInput::Keyword>(&input.v); k && k->text == "?") {
    if (auto r = echo_group_list(session); !r) return std::unexpected(r.error());
    return Step::Continue;
  }
  const bool enter = std::holds_alternative<CommandInput::Enter>(input.v);
  auto* t = std::get_if<CommandInput::Text>(&input.v);
  const std::string trimmed = t ? std::string(base::trim_unicode(t->text)) : std::string();
  if (option_ == Option::Create) {
    // An asterisk or Enter asks for a group without a given name. Clearing name_ is what tells
    // apply_objects to pass none; the name the group ends up with comes back from create_group.
    if (enter || (t && trimmed == "*")) {
      name_.reset();
      stage_ = Stage::Description;
      return Step::Continue;
    }
    if (!t) return Step::Continue;
    // The form of the name is checked before its use by another group, so a malformed name gets
    // the message about its form. Both checks run before the description and the objects are asked
    // for, which saves the user from losing that work.
    if (!is_valid_group_name(trimmed)) {
      return std::unexpected(CommandError::message(fmt::format("\"{}\" is not a valid group name.", trimmed)));
    }
    if (find_group_by_name(active_groups(session), trimmed)) {
      return std::unexpected(CommandError::message(fmt::format("A group named \"{}\" already exists.", trimmed)));
    }
    name_ = trimmed;
    stage_ = Stage::Description;
    return Step::Continue;
  }
  if (enter) return Step::Done;
  if (!t) return Step::Continue;
  auto index = find_group_by_name(active_groups(session), trimmed);
  // An unknown name is refused here for every option, so the name is asked again at once.
  if (!index) return std::unexpected(CommandError::message(fmt::format("No group named \"{}\".", trimmed)));
  // The name is taken from the group, not from the typed text, so later messages and lookups use
  // the stored spelling.
  name_ = active_groups(session)[*index].name;
  switch (option_) {
    case Option::Order: stage_ = Stage::From; break;
    case Option::Rename: stage_ = Stage::NewName; break;
    case Option::Selectable: stage_ = Stage::Selectable; break;
    case Option::Add:
    case Option::Remove:
      stage_ = Stage::Objects;
      // Add and Remove start with a blank selection and always ask for objects. Create goes
      // through new_object_selection instead, which can finish without asking.
      selection_ = ObjectSelection{};
      break;
    // Needs no further answer, so it is carried out at once and never gets a stage of its own. The
    // lines echoed come from the names delete_groups returns, not from the typed text.
    case Option::Explode: {
      auto found = find_named(session);
      if (!found) return std::unexpected(found.error());
      auto names = delete_groups(session, {*found});
      if (!names) return std::unexpected(names.error());
      for (const std::string& n : *names) session_echo_string(session, fmt::format("Group {} ungrouped.", n));
      return Step::Done;
    }
    case Option::Create: break;
  }
  return Step::Continue;
}

// Ending the selection with nothing chosen finishes the command without touching a group. As long
// as the selection is neither finished nor empty-handed, the stage stays and more input is taken.
StepResult DashGroupCommand::objects_step(Session& session, const CommandInput& input) {
  SelectionStep step = select_objects_step(selection_, session, input);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  auto* done = std::get_if<SelectionStep::Done>(&step.v);
  if (!done) return Step::Continue;
  return apply_objects(session, done->handles);
}

// Reached from a finished selection or straight from the description step. The session's selection
// is cleared first, so it is gone whether the change succeeds or is refused. Refusals go through
// finish_refused rather than back as an error, unlike those of the naming steps.
StepResult DashGroupCommand::apply_objects(Session& session, const std::vector<doc::Handle>& handles) {
  set_selection(session, {});
  auto report = [&](const CommandError& e) {
    return finish_refused(session, e.text());
  };
  if (option_ == Option::Create) {
    auto made = create_group(session, name_ ? std::optional<std::string_view>(*name_) : std::nullopt, description_,
                             handles, true);
    if (!made) return report(made.error());
    session_echo_string(session, fmt::format("Group {} created with {} object(s).", *made, handles.size()));
    return Step::Done;
  }
  auto index = find_named(session);
  if (!index) return report(index.error());
  if (option_ == Option::Add) {
    auto added = add_group_members(session, *index, handles);
    if (!added) return report(added.error());
    session_echo_string(session, fmt::format("{} object(s) added.", *added));
    return Step::Done;
  }
  // Only Remove is left at this point: Create and Add have returned, and no other option enters
  // the Objects stage. Taking out the last members can delete the group, which gets its own
  // message instead of a count.
  auto removed = remove_group_members(session, *index, handles);
  if (!removed) return report(removed.error());
  session_echo(session, removed->deleted ? std::string("The group has no objects left and was deleted.")
                                         : fmt::format("{} object(s) removed.", removed->removed));
  return Step::Done;
}

// Shared by the two position stages, which accept the same range and differ only in where the
// number goes. Positions count from 0, so a group of 5 accepts 0 to 4. Enter gives up without
// reordering.
StepResult DashGroupCommand::position_step(Session& session, const CommandInput& input) {
  if (std::holds_alternative<CommandInput::Enter>(input.v)) return Step::Done;
  auto* t = std::get_if<CommandInput::Text>(&input.v);
  if (!t) return Step::Continue;
  const std::uint64_t n = member_count(session);
  // The size is read again for each answer, so a group that shrank since the prompt is measured as
  // it is now. With no members the subtraction is skipped and every number is refused.
  std::optional<std::uint64_t> v = n == 0 ? std::nullopt : whole_number(t->text, 0, n - 1);
  if (!v) {
    return std::unexpected(CommandError::message(fmt::format("Requires a whole number between 0 and {}.", n == 0 ? 0 : n - 1)));
  }
  if (stage_ == Stage::From) {
    from_ = *v;
    stage_ = Stage::To;
  } else {
    to_ = *v;
    stage_ = Stage::Count;
  }
  return Step::Continue;
}

StepResult DashGroupCommand::count_step(Session& session, const CommandInput& input) {
  std::uint64_t count = 1;
  if (auto* t = std::get_if<CommandInput::Text>(&input.v)) {
    const std::uint64_t n = member_count(session);
    // The run to be moved must fit between the first position and the end: with 5 members and
    // from_ = 2, at most 3 can move. If the group has become shorter than from_, the limit is 0
    // instead of a wrapped subtraction.
    const std::uint64_t most = from_ > n ? 0 : n - from_;
    std::optional<std::uint64_t> v = most == 0 ? std::nullopt : whole_number(t->text, 1, most);
    if (!v) {
      return std::unexpected(CommandError::message(fmt::format("Requires a whole number between 1 and {}.", most)));
    }
    count = *v;
  } else if (!std::holds_alternative<CommandInput::Enter>(input.v)) {
    return Step::Continue;
  }
  auto index = find_named(session);
  if (!index) return std::unexpected(index.error());
  // A count out of range is asked again, but a refusal at this point is echoed and the command
  // still ends. Whether the target position suits the count is left to reorder_group_members,
  // since the steps above check each number only against the group's size.
  if (auto r = reorder_group_members(session, *index, from_, to_, count); !r) echo_refused_input(session, r.error().text());
  else session_echo(session, "Group reordered.");
  return Step::Done;
}

}  // namespace quodra::engine
