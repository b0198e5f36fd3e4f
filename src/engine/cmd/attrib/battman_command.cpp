// The BATTMAN command.
#include "engine/cmd/attrib/battman_command.h"

#include <fmt/core.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/attrib/attrib_internal.h"
#include "engine/cmd/attrib/attsync.h"
#include "engine/cmd/attrib/battman.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"

namespace quodra::engine {

namespace {

using attrib_detail::fail;

// Gives "1 reference" but "0 references" and "2 references".
std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

// Only the first letter after trimming and lower-casing decides, so " Y" and "yes" both give true.
// Empty text or another first letter gives no value, which value_entry reports as an error instead
// of taking it for No.
std::optional<bool> parse_yes_no_answer(const std::string& text) {
  const std::string t = base::ascii_to_lower(base::trim_unicode(text));
  if (t.starts_with('y')) return true;
  if (t.starts_with('n')) return false;
  return std::nullopt;
}

// The definition of the block with that tag, as the drawing holds it now.
std::optional<doc::Entity> definition(const Session& session, std::string_view block, std::string_view tag) {
  // A missing document, block or tag all end in the same empty result.
  const DocumentSlot* slot = session.current_document();
  const doc::SharedBlock b = slot ? doc::block_by_name(*slot->drawing, block) : nullptr;
  if (!b) return std::nullopt;
  const std::vector<AttDefEntry> entries = attdef_entries(*b);
  const AttDefEntry* found = find_attdef_by_tag_ci(entries, tag);
  if (!found) return std::nullopt;
  // The handle was just read from this same block, so the result of find is dereferenced
  // unchecked. The entity is copied out because `entries` and `b` end with this function.
  return **b->entities.find(found->handle);
}

// Four decimals at most: 2.5 shows as 2.5 and 3 as 3.
std::string height_text(double height) {
  std::string t = fmt::format("{:.4f}", height);
  // Zeros go first and the point after them: 3.0000 becomes "3." and then "3". The point stops the
  // loop, so 100.0000 ends as 100 and not as 1.
  if (t.find('.') != std::string::npos) {
    while (t.ends_with('0')) t.pop_back();
    if (t.ends_with('.')) t.pop_back();
  }
  return t;
}

}  // namespace

// Reads the selection before start clears it. If no reference qualifies, state_ keeps its default,
// ChooseBlock, and the first prompt asks for a name.
BattmanCommand::BattmanCommand(const Session& session) {
  const std::vector<doc::Handle> chosen = selection_handles(session);
  if (std::optional<std::string> block = first_reference_with_editable_attributes(session, chosen)) {
    block_ = std::move(*block);
    state_ = State::BlockOptions;
  }
}

// Lists at once only a block taken from the selection; for a typed name input_step does the
// listing.
StepResult BattmanCommand::start(Session& session) {
  if (state_ != State::BlockOptions) return Step::Continue;
  set_selection(session, {});
  return on_whole_drawing(session, [&](Session& s) { return list_step(s); });
}

StepResult BattmanCommand::battman_input(Session& session, const CommandInput& in) {
  return on_whole_drawing(session, [&](Session& s) { return input_step(s, in); });
}

// In the Block Editor the manager sees the whole drawing: the references outside the
// edited block are counted and follow each change too.
StepResult BattmanCommand::on_whole_drawing(Session& session, const std::function<StepResult(Session&)>& step) {
  // The callback must return a HandlerResult, which can't carry a Step, so the step's result
  // leaves through `out`. Its error is also handed to run_on_host_drawing, which thereby learns
  // that the step failed.
  StepResult out = Step::Continue;
  HandlerResult ran = run_on_host_drawing(session, [&](Session& s) -> HandlerResult {
    out = step(s);
    if (!out) return std::unexpected(out.error());
    return Json(nullptr);
  });
  // Without this check, a run that failed before calling the step would look like Continue.
  if (!ran) return std::unexpected(ran.error());
  return out;
}

StepResult BattmanCommand::list_step(Session& session) {
  auto list = battman_list(session, block_);
  if (!list) return std::unexpected(list.error());
  const std::size_t n = (*list)["references"].get<std::size_t>();
  session_echo_string(session, fmt::format("Block {}: {} reference{} in the drawing.", block_, n, plural(n)));
  auto lines = battman_list_lines(session, block_);
  if (!lines) return std::unexpected(lines.error());
  for (const std::string& line : *lines) session_echo(session, line);
  return Step::Continue;
}

// Goes by state_, and in ValueEntry by property_ in the second switch. input_step calls this too,
// to match typed text against the keywords, so their spelling must equal the words it compares
// with.
Prompt BattmanCommand::prompt(Session& session) {
  auto options = [](std::string text, std::vector<std::string> keywords, std::string_view def) {
    return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, false, false, true), keywords), def);
  };
  auto text_prompt = [](std::string_view text, std::optional<std::string> def) {
    Prompt p = new_prompt(text, false, false, true, false, true);
    p.literal_text = true;
    // An absent `def` offers no default, while an empty string is still offered as one, as for a
    // definition whose prompt is empty.
    return def ? prompt_with_default_string(std::move(p), *def) : p;
  };
  switch (state_) {
    case State::ChooseBlock:
      return prompt_with_keywords(new_prompt("Enter name of block to manage", false, false, true, false, true), {"?"});
    case State::BlockOptions:
      return options(fmt::format("Block {}: enter an option", block_),
                     {"Edit", "Remove", "moveUp", "moveDown", "Sync", "List", "eXit"}, "eXit");
    case State::EnterTag: return text_prompt("Enter attribute tag", std::nullopt);
    case State::PropertyMenu:
      return options(fmt::format("Attribute {}: enter property to change", tag_),
                     {"Tag", "Prompt", "Default", "Invisible", "Constant", "Height", "Layer", "eXit"}, "eXit");
    case State::ValueEntry: break;
  }
  // Looked up for each value prompt, so the default shows the latest edit. `def` points into `e`,
  // which must therefore outlive the switch.
  const std::optional<doc::Entity> e = definition(session, block_, tag_);
  const doc::AttDef* def = e ? e->kind.get_if<doc::AttDef>() : nullptr;
  switch (property_) {
    case Property::Tag: return text_prompt("Enter new tag", tag_);
    case Property::Prompt: return text_prompt("Enter new prompt", def ? def->prompt : "");
    case Property::Default: return text_prompt("Enter new default value", def ? def->text.value : "");
    case Property::Invisible: return options("Invisible?", {"Yes", "No"}, def && def->invisible ? "Yes" : "No");
    case Property::Constant: return options("Constant?", {"Yes", "No"}, def && def->constant ? "Yes" : "No");
    case Property::Height:
      return prompt_with_default_string(new_prompt("Specify text height", false, true, true, false, true),
                                        height_text(def ? def->text.height : 0.0));
    case Property::Layer: return text_prompt("Enter layer name", e ? e->common.layer : "0");
  }
  return {};
}

// Fills only the field that property_ names, so the edit leaves the rest alone. An answer that
// fails to parse or is refused by battman_edit returns before tag_ and state_ change, so the same
// question stands.
StepResult BattmanCommand::value_entry(Session& session, const std::string& v) {
  AttributeEdit edit;
  switch (property_) {
    case Property::Tag: edit.tag = v; break;
    case Property::Prompt: edit.prompt = v; break;
    case Property::Default: edit.default_value = v; break;
    case Property::Invisible:
    case Property::Constant: {
      const std::optional<bool> yes = parse_yes_no_answer(v);
      if (!yes) return fail("Enter Yes or No.");
      (property_ == Property::Invisible ? edit.invisible : edit.constant) = *yes;
      break;
    }
    case Property::Height: {
      const std::optional<double> h = parse_distance(v);
      if (!h) return fail("Requires a positive number.");
      edit.height = *h;
      break;
    }
    case Property::Layer: edit.layer = v; break;
  }
  auto after = battman_edit(session, block_, tag_, edit);
  if (!after) return std::unexpected(after.error());
  // The sync must follow the edit, since it rebuilds the references from the changed definition.
  // Renaming ROOM to ROOM_NO passes {ROOM, ROOM_NO}, so that the references' attributes are
  // renamed too; a height change passes {ROOM, ROOM}.
  auto synced = battman_sync(session, block_, std::pair{tag_, *after});
  if (!synced) return std::unexpected(synced.error());
  // Later lookups go by tag_; with the old tag, the next value prompt would find no definition and
  // show fallback defaults.
  tag_ = *after;
  state_ = State::PropertyMenu;
  return Step::Continue;
}

// Cancel ends the command from any state. Enter goes back one level: from a value to the property
// menu, from there or from the tag question to the block options, and from those out of the
// command.
StepResult BattmanCommand::input_step(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  std::optional<std::string> option = kw ? std::optional(kw->text) : std::nullopt;
  // Must run before state_ changes, because prompt offers the keywords of the present state. Text
  // that matches none leaves `option` empty, and an empty optional equals no word in the
  // comparisons below.
  if (!option && text) option = match_prompt_keyword(prompt(session), text->text);
  switch (state_) {
    case State::ChooseBlock: {
      if (enter) return Step::Done;
      if (option == "?") {
        const DocumentSlot* slot = session.current_document();
        const std::vector<std::string> names =
            attsync_candidate_names(slot ? slot->drawing.get() : nullptr, "*", session);
        session_echo(session, names.empty() ? std::string("No blocks with attributes.")
                                            : fmt::format("Blocks with attributes: {}", fmt::join(names, ", ")));
        return Step::Continue;
      }
      if (!text) return Step::Continue;
      const std::string_view name = base::trim_unicode(text->text);
      if (name.empty()) return Step::Continue;
      const DocumentSlot* slot = session.current_document();
      if (!slot) return std::unexpected(CommandError::no_active_document());
      const doc::SharedBlock block = doc::block_by_name(*slot->drawing, name);
      if (!block) return fail(fmt::format("Block \"{}\" not found.", name));
      bool any = false;
      block->entities.for_each([&](const doc::Entity& e) { any = any || e.kind.is<doc::AttDef>(); });
      if (!any) return fail(fmt::format("Block \"{}\" has no attribute definitions.", block->name));
      // Takes the name from the block itself and not from the typed text. It is set before
      // list_step, which reads block_.
      block_ = block->name;
      state_ = State::BlockOptions;
      return list_step(session);
    }
    case State::BlockOptions:
      if (option == "Edit" || option == "Remove" || option == "moveUp" || option == "moveDown") {
        // The action waits in action_ until EnterTag has a tag; the block is not changed yet.
        action_ = option == "Edit" ? Action::Edit : option == "Remove" ? Action::Remove : option == "moveUp" ? Action::Up : Action::Down;
        state_ = State::EnterTag;
        return Step::Continue;
      }
      if (option == "Sync") {
        auto n = battman_sync(session, block_, std::nullopt);
        if (!n) return std::unexpected(n.error());
        session_echo_string(session, fmt::format("ATTSYNC block {}: {} reference{} synchronized.", block_, *n, plural(*n)));
        return Step::Continue;
      }
      if (option == "List") return list_step(session);
      // The other keywords have returned by now, so an option here means eXit.
      if (enter || option) return Step::Done;
      return fail("Invalid option keyword.");
    case State::EnterTag: {
      if (enter) {
        state_ = State::BlockOptions;
        return Step::Continue;
      }
      if (!text) return Step::Continue;
      const std::string_view typed = base::trim_unicode(text->text);
      if (typed.empty()) return Step::Continue;
      // `definition` can't tell a missing block from a missing tag, so the block is checked first
      // to give the right message.
      if (!session.has_document() || !doc::block_by_name(*session.current_document()->drawing, block_))
        return fail(fmt::format("Block \"{}\" not found.", block_));
      const std::optional<doc::Entity> e = definition(session, block_, typed);
      if (!e) return fail(fmt::format("Block \"{}\" has no attribute tagged \"{}\".", block_, typed));
      // The tag as the definition spells it: typing room for ROOM passes on ROOM.
      const std::string tag = e->kind.get_if<doc::AttDef>()->tag;
      if (action_ == Action::Edit) {
        tag_ = tag;
        state_ = State::PropertyMenu;
        return Step::Continue;
      }
      auto done = action_ == Action::Remove ? battman_remove(session, block_, tag)
                                            : battman_move(session, block_, tag, action_ == Action::Up ? -1 : 1);
      if (!done) return std::unexpected(done.error());
      // Removing or moving renames nothing, so no pair is passed. state_ changes only after both
      // calls succeed; until then the command keeps asking for a tag.
      auto synced = battman_sync(session, block_, std::nullopt);
      if (!synced) return std::unexpected(synced.error());
      state_ = State::BlockOptions;
      return Step::Continue;
    }
    case State::PropertyMenu: {
      // These words must match the PropertyMenu keywords in prompt. One offered there but absent
      // here would be taken for eXit below.
      static constexpr std::pair<std::string_view, Property> properties[] = {
          {"Tag", Property::Tag},           {"Prompt", Property::Prompt}, {"Default", Property::Default},
          {"Invisible", Property::Invisible}, {"Constant", Property::Constant}, {"Height", Property::Height},
          {"Layer", Property::Layer}};
      for (const auto& [word, property] : properties)
        if (option == word) {
          property_ = property;
          state_ = State::ValueEntry;
          return Step::Continue;
        }
      if (enter || option) {
        state_ = State::BlockOptions;
        return Step::Continue;
      }
      return fail("Invalid option keyword.");
    }
    case State::ValueEntry:
      if (enter) {
        state_ = State::PropertyMenu;
        return Step::Continue;
      }
      // Passes the answer as given and not `option`, so a value that happens to match a keyword is
      // not replaced by it.
      if (kw) return value_entry(session, kw->text);
      if (text) return value_entry(session, text->text);
      return Step::Continue;
  }
  return Step::Continue;
}

}  // namespace quodra::engine
