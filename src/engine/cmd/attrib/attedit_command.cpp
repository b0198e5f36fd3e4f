// The ATTEDIT and -ATTEDIT commands.
#include "engine/cmd/attrib/attedit_command.h"

#include <fmt/core.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/block_ref_edits.h"
#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/attrib/attrib_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using attrib_detail::fail;

// Runs two step-by-step dialogues that edit attribute values. The first picks one block reference,
// collects an answer for each editable attribute and writes them together at the end. The second
// is a state machine on step_: steps 0 to 4 gather the mode and the patterns, 5 selects objects, 6
// to 11 edit the current attribute, and 12 and 13 take the find and replace strings. prompt and
// input switch on the same step_, so a new step has to be added to both. matched_ and index_ carry
// the current attribute from one step to the next.
std::string counted(std::string_view what, std::size_t n) {
  return fmt::format("{} attribute{} {}.", n, n == 1 ? "" : "s", what);
}

// Null for Enter, picks and other input without text. The pointer reaches into `in` and is good
// only while that lives.
const std::string* typed_text(const CommandInput& in) {
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return &t->text;
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return &k->text;
  return nullptr;
}

bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }

// The keyword an answer names at a prompt with options only.
std::optional<std::string> option_of(const Prompt& prompt, const CommandInput& in) {
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  // Typed text is matched against the keywords of the prompt given, so that prompt has to be the
  // one the user is answering.
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return match_prompt_keyword(prompt, t->text);
  return std::nullopt;
}

std::vector<doc::Handle> picked_handles(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return {p->pick.handle};
  if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) return h->handles;
  return {};
}

}  // namespace

// ATTEDIT

Prompt AtteditCommand::prompt(Session&) {
  // An unset reference_ marks the selection phase; once it is set, each prompt asks for one value.
  if (!reference_) {
    Prompt p = new_prompt("Select block reference", false, false, false, true, true);
    p.single_object = true;
    return p;
  }
  // The number of answers so far is also the index of the next entry. It stays in range because
  // pick refuses a reference without entries and input goes on to apply once the last answer is
  // in.
  const Entry& e = entries_[new_values_.size()];
  Prompt p = prompt_with_default_string(
      new_prompt(fmt::format("Enter value for {}", e.tag), false, false, true, false, true), e.value);
  p.literal_text = true;
  return p;
}

StepResult AtteditCommand::pick(Session& session, const std::vector<doc::Handle>& handles) {
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  // Holds the latest reason for passing over a handle, and is shown only when none of them can be
  // used.
  std::string message = "Select a block reference.";
  for (doc::Handle h : handles) {
    auto e = require_current_entity(session, h);
    const doc::Insert* ref = e ? e->kind.get_if<doc::Insert>() : nullptr;
    if (!ref) continue;
    if (entity_is_locked(session, h)) {
      message = "The object is on a locked layer.";
      continue;
    }
    std::vector<Entry> entries;
    // The index in the full list is stored because constant attributes are left out: with a
    // constant one first, the next two become entries 0 and 1 but keep the indexes 1 and 2.
    for (std::size_t i = 0; i < ref->attribs.size(); ++i)
      if (!ref->attribs[i].constant) entries.push_back({ref->attribs[i].tag, i, ref->attribs[i].text.value});
    if (entries.empty()) {
      message = "That block reference has no editable attributes.";
      continue;
    }
    // The first usable reference wins and the remaining handles are not looked at. Both members
    // are set only now, so a failed pick leaves the command in its selection phase.
    reference_ = h;
    entries_ = std::move(entries);
    return Step::Continue;
  }
  return fail(message);
}

// Runs only when there is one answer per entry, which is what lets both lists share the index. An
// answer equal to the stored text causes no write, as edit_reference_attribute compares before
// storing.
StepResult AtteditCommand::apply(Session& session) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entity_is_locked(session, *reference_)) continue;
    const std::string& value = new_values_[i];
    auto done = edit_reference_attribute(session, {*reference_, entries_[i].index},
                                         [&](doc::Attrib& a) { doc::set_attrib_value_text(a, value); });
    if (!done) return std::unexpected(done.error());
  }
  return Step::Done;
}

StepResult AtteditCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (!reference_) {
    if (is_enter(in)) return Step::Done;
    if (typed_text(in)) return fail("Select a block reference.");
    const std::vector<doc::Handle> handles = picked_handles(in);
    if (handles.empty()) return Step::Continue;
    return pick(session, handles);
  }
  const std::string* text = std::get_if<CommandInput::Text>(&in.v) ? &std::get<CommandInput::Text>(in.v).text : nullptr;
  if (!text && !is_enter(in)) return Step::Continue;
  // Enter keeps the value shown. The index is read before push_back adds to the list, so it still
  // names the entry being answered.
  new_values_.push_back(text ? *text : entries_[new_values_.size()].value);
  if (new_values_.size() < entries_.size()) return Step::Continue;
  return apply(session);
}

// -ATTEDIT

std::optional<doc::Attrib> AtteditGlobalCommand::current(const Session& session) const {
  // An index at or past the end means there is no current attribute, which also covers an empty
  // match list.
  if (index_ >= matched_.size()) return std::nullopt;
  return matched_attribute(session, matched_[index_]);
}

void AtteditGlobalCommand::echo_current(Session& session) {
  if (auto a = current(session)) session_echo_string(session, fmt::format("{} = {}", a->tag, a->text.value));
}

AtteditSpecs attedit_specs_default() { return {"*", "*", "*"}; }

Prompt AtteditGlobalCommand::prompt(Session& session) {
  auto options = [](std::string_view text, std::vector<std::string> keywords, std::string_view def) {
    return prompt_with_default(prompt_with_keywords(new_prompt(text, false, false, false, false, true), keywords), def);
  };
  auto text_prompt = [](std::string_view text) {
    Prompt p = new_prompt(text, false, false, true, false, true);
    p.literal_text = true;
    return p;
  };
  // The effective layer or colour of the current attribute: its definition's, with its
  // own overrides; layer 0 shows the reference's layer.
  auto effective = [&]() -> std::optional<doc::Common> {
    auto a = current(session);
    // Past this point the document exists and the reference is a block reference, because the
    // attribute was just found through both; the dereferences below depend on that.
    if (!a) return std::nullopt;
    auto ref = require_current_entity(session, matched_[index_].reference);
    if (!ref) return std::nullopt;
    // These defaults remain in use when the block or a definition with this tag cannot be found.
    doc::Common base = doc::default_common();
    if (const doc::SharedBlock block = doc::block_by_name(*session.current_document()->drawing,
                                                          ref->kind.get_if<doc::Insert>()->block)) {
      bool found = false;
      block->entities.for_each([&](const doc::Entity& e) {
        const auto* def = e.kind.get_if<doc::AttDef>();
        // for_each goes through all entities, so the flag is what makes the first definition with
        // the tag win over later ones.
        if (!found && def && base::ascii_iequal(def->tag, a->tag)) {
          base = e.common;
          found = true;
        }
      });
    }
    doc::Common c = doc::attrib_common(*a, base);
    // The reference's layer takes over after the overrides are applied, so an override that names
    // layer 0 is treated the same way.
    if (c.layer == "0") c.layer = ref->common.layer;
    return c;
  };
  switch (step_) {
    case 0: return options("Edit attributes one at a time?", {"Yes", "No"}, "Y");
    case 1: return options("Edit only attributes visible on screen?", {"Yes", "No"}, "Y");
    case 2: return prompt_with_default_string(text_prompt("Enter block name specification"), "*");
    case 3: return prompt_with_default_string(text_prompt("Enter attribute tag specification"), "*");
    case 4: return prompt_with_default_string(text_prompt("Enter attribute value specification"), "*");
    case 5: return new_prompt("Select attributes", false, false, false, true, true);
    case 6: return options("Enter an option", {"Value", "Layer", "Color", "Next"}, "N");
    case 7: return options("Enter type of value modification", {"Change", "Replace"}, "R");
    case 8: return text_prompt("Enter new attribute value");
    case 9: {
      Prompt p = new_prompt("Enter new layer name", false, false, true, false, true);
      if (auto c = effective()) p = prompt_with_default_string(std::move(p), c->layer);
      return p;
    }
    case 10: {
      Prompt p = prompt_with_keywords(new_prompt("Enter new color", false, true, true, false, true),
                                      {"Truecolor", "COlorbook"});
      if (auto c = effective()) p = prompt_with_default_string(std::move(p), doc::color_display_name(c->color));
      return p;
    }
    case 11: return new_prompt("Red, Green, Blue", false, true, true, false, true);
    case 12: return text_prompt("Enter string to change");
    default: return text_prompt("Enter new string");
  }
}

StepResult AtteditGlobalCommand::select_matches(Session& session, const std::vector<doc::Handle>& handles) {
  auto matched = collect_matching_attributes(session, handles, specs_.block, specs_.tag, specs_.value,
                                             !one_at_a_time_ && !visible_only_);
  if (!matched) return std::unexpected(matched.error());
  matched_ = std::move(*matched);
  set_selection(session, {});
  session_echo(session, counted("selected", matched_.size()));
  // Ending on an empty list guarantees that matched_[index_] exists in the steps that follow.
  if (matched_.empty()) return Step::Done;
  if (one_at_a_time_) {
    index_ = 0;
    echo_current(session);
    step_ = 6;
  } else {
    step_ = 12;
  }
  return Step::Continue;
}

StepResult AtteditGlobalCommand::next_attribute(Session& session) {
  ++index_;
  // Moving past the last match ends the command.
  if (index_ >= matched_.size()) return Step::Done;
  echo_current(session);
  return Step::Continue;
}

StepResult AtteditGlobalCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = is_enter(in);
  const std::string* typed = typed_text(in);
  // Taken before the switch changes step_, so the answer is matched against the keywords the user
  // was shown.
  const std::optional<std::string> option = option_of(prompt(session), in);
  switch (step_) {
    case 0:
    case 1: {
      // Enter stands for the default, Yes, at both questions.
      const bool yes = enter || option == "Yes";
      if (!yes && option != "No") return fail("Invalid option keyword.");
      if (step_ == 0) {
        one_at_a_time_ = yes;
        if (!yes) session_echo(session, "Performing global editing of attribute values.");
        // Editing one at a time skips the question about visible attributes and goes straight to
        // the patterns.
        step_ = yes ? 2 : 1;
      } else {
        visible_only_ = yes;
        step_ = 2;
      }
      return Step::Continue;
    }
    case 2:
    case 3:
    case 4: {
      if (!typed && !enter) return Step::Continue;
      std::string pattern(base::trim_unicode(typed ? *typed : std::string()));
      // A blank answer means the default, so it matches everything instead of becoming an empty
      // pattern.
      if (pattern.empty()) pattern = "*";
      (step_ == 2 ? specs_.block : step_ == 3 ? specs_.tag : specs_.value) = std::move(pattern);
      if (step_ < 4) {
        ++step_;
        return Step::Continue;
      }
      // Only a global edit that is not limited to visible attributes skips the selection and takes
      // the whole current space.
      if (one_at_a_time_ || visible_only_) {
        selection_ = ObjectSelection{};
        step_ = 5;
        return Step::Continue;
      }
      auto all = current_space_entity_handles(session);
      if (!all) return std::unexpected(all.error());
      return select_matches(session, *all);
    }
    case 5: {
      SelectionStep s = select_objects_step(selection_, session, in);
      if (std::holds_alternative<SelectionStep::Pending>(s.v)) return Step::Continue;
      if (const auto* done = std::get_if<SelectionStep::Done>(&s.v)) return select_matches(session, done->handles);
      // Any other end of the selection is treated as an empty one: it reports "0 attributes
      // selected." and finishes.
      return select_matches(session, {});
    }
    case 6: {
      if (option == "Value") step_ = 7;
      else if (option == "Layer") step_ = 9;
      else if (option == "Color") step_ = 10;
      else if (enter || option == "Next") return next_attribute(session);
      else if (typed) {
        // Reached only when the text named none of the offered options. An abbreviation is enough:
        // "he" becomes HE, which starts HEIGHT, and gets the message for Height. The check for an
        // empty word is needed because every name starts with the empty string.
        const std::string word = base::ascii_to_upper(base::trim_unicode(*typed));
        for (std::string_view name : {"Position", "Height", "Angle", "Style"})
          if (!word.empty() && base::ascii_to_upper(name).starts_with(word))
            return fail(fmt::format("{} is not available yet.", name));
        return fail("Invalid option keyword.");
      }
      return Step::Continue;
    }
    case 7:
      // Change replaces a part of the value and goes through steps 12 and 13; Replace asks for a
      // whole new value in step 8.
      if (option == "Change") step_ = 12;
      else if (enter || option == "Replace") step_ = 8;
      else return fail("Invalid option keyword.");
      return Step::Continue;
    case 8: {
      if (!typed && !enter) return Step::Continue;
      // Enter gives an empty value here, which clears the attribute; this prompt offers no
      // default.
      const std::string value = typed ? *typed : std::string();
      if (!entity_is_locked(session, matched_[index_].reference)) {
        auto done = edit_reference_attribute(session, matched_[index_],
                                             [&](doc::Attrib& a) { doc::set_attrib_value_text(a, value); });
        if (!done) return std::unexpected(done.error());
      }
      echo_current(session);
      step_ = 6;
      return Step::Continue;
    }
    case 9: {
      if (!typed && !enter) return Step::Continue;
      const std::string name(base::trim_unicode(typed ? *typed : std::string()));
      // An empty answer keeps the layer and returns to the options.
      if (name.empty()) {
        step_ = 6;
        return Step::Continue;
      }
      const DocumentSlot* slot = session.current_document();
      if (!slot) return std::unexpected(CommandError::no_active_document());
      const doc::Layer* layer = doc::layer_by_name(*slot->drawing, name);
      if (!layer) return fail(fmt::format("Cannot find layer \"{}\".", name));
      // The name is copied because `layer` points into the drawing that the edit is about to
      // change. The attribute gets the name as the layer spells it, not as it was typed.
      const std::string stored = layer->name;
      auto done = edit_reference_attribute(session, matched_[index_], [&](doc::Attrib& a) { a.props.layer = stored; });
      if (!done) return std::unexpected(done.error());
      step_ = 6;
      return Step::Continue;
    }
    case 10:
    case 11: {
      if (step_ == 10 && option == "Truecolor") {
        step_ = 11;
        return Step::Continue;
      }
      if (step_ == 10 && option == "COlorbook") return fail("Color books are not available yet.");
      if (!typed && !enter) return Step::Continue;
      const std::string text(base::trim_unicode(typed ? *typed : std::string()));
      if (text.empty()) {
        step_ = 6;
        return Step::Continue;
      }
      std::optional<doc::Color> color = doc::parse_color(text);
      // Both colour steps share one parser, so step 11 has to turn down results other than a true
      // colour, such as a colour name that step 10 would accept.
      if (step_ == 11 && !(color && std::holds_alternative<doc::Color::True>(color->v)))
        return fail("Enter three values from 0 to 255, separated by commas.");
      if (!color) return fail("Enter a color name or a number from 0 to 256.");
      auto done = edit_reference_attribute(session, matched_[index_], [&](doc::Attrib& a) { a.props.color = *color; });
      if (!done) return std::unexpected(done.error());
      step_ = 6;
      return Step::Continue;
    }
    case 12:
      if (!typed && !enter) return Step::Continue;
      // An empty search string is refused here because replace_all_bounded finds nothing for one,
      // and the command would go on without any effect.
      if (!typed || typed->empty()) return fail("Requires the string to change.");
      string_to_change_ = *typed;
      step_ = 13;
      return Step::Continue;
    default: {
      if (!typed && !enter) return Step::Continue;
      const std::string replacement = typed ? *typed : std::string();
      // Taking the string out leaves the member empty for the next round of Change.
      const std::string find = std::exchange(string_to_change_, {});
      if (one_at_a_time_) {
        // Passes a list of one and leaves index_ alone, so the option prompt returns to the same
        // attribute and more edits can follow.
        auto changed = replace_in_attributes(session, {matched_[index_]}, find, replacement);
        if (!changed) return std::unexpected(changed.error());
        echo_current(session);
        step_ = 6;
        return Step::Continue;
      }
      auto changed = replace_in_attributes(session, matched_, find, replacement);
      if (!changed) return std::unexpected(changed.error());
      // The number reported is that of the values that really changed, which can be lower than the
      // number selected.
      session_echo(session, counted("changed", *changed));
      return Step::Done;
    }
  }
}

}  // namespace quodra::engine
