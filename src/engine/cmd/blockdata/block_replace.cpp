// Block replacement: the checks, the walk over every store, the purge and the command.
#include "engine/cmd/blockdata/block_replace.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/block_ref_edits.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_model.h"
#include "engine/args/call_args.h"
#include "engine/args/sort_orders.h"
#include "engine/blocks/block_references.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/names/purge_names.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Points references of one block at another throughout a drawing and can then drop the old
// definition. Two entry points, the JSON call and the interactive command, end in one core
// function that checks the request, edits the drawing and reports a count and whether a purge
// happened. The command collects both names through numbered steps, typed or picked from a
// reference, and changes nothing in the drawing until its last question is answered. Names are
// matched without regard to case and carried on in the spelling of the definition.
constexpr std::string_view kId = "blockreplace";

// References of a dynamic block show anonymous forms evaluated from it, which another
// block cannot stand in for.
std::optional<std::string> dynamic_block_refusal(const doc::Drawing& d, const std::string& block) {
  // Asked of the block being replaced only; a dynamic block may still serve as the replacement.
  if (!doc::read_dynamic_block(d, block)) return std::nullopt;
  return fmt::format("Block \"{}\" is a dynamic block; its references cannot be replaced.", block);
}

}  // namespace

// Returns how many entities were handed to `retarget`, over the model, the layouts and the block
// definitions. Two references in the model, one in a layout and one inside another block give 4.
// The callback does the actual change, so this function decides only which entities are reached.
std::uint64_t replace_block_references(doc::Drawing& d, std::string_view old_block,
                                       const std::function<void(doc::Entity&)>& retarget) {
  std::uint64_t count = 0;
  // Works from a list of handles gathered beforehand, so no store is edited while it is being
  // searched. A handle that yields no editable entity is skipped and not counted.
  auto retarget_in = [&](doc::EntityStore& store, const std::vector<doc::Handle>& handles) {
    for (doc::Handle h : handles)
      if (doc::Entity* e = store.edit(h)) {
        retarget(*e);
        ++count;
      }
  };
  retarget_in(d.model, block_references_named(d.model, old_block));
  for (doc::DrawingLayout& layout : d.layouts) retarget_in(layout.entities, block_references_named(layout.entities, old_block));
  for (auto& [name, holder] : d.blocks) {
    // References inside the old block itself keep pointing at it.
    if (!holder || base::ascii_iequal(name, old_block)) continue;
    // Searched through the shared definition first; only a block with a match is made unique and
    // edited.
    const std::vector<doc::Handle> handles = block_references_named(holder->entities, old_block);
    if (handles.empty()) continue;  // left shared with earlier snapshots
    retarget_in(doc::make_block_unique(holder).entities, handles);
  }
  return count;
}

// Trims the typed text and returns the name as the definition spells it: " door " gives "DOOR" if
// that is the stored name. Anonymous blocks, names starting with '*' and names containing '|' give
// nothing, just like a name that is not defined, so callers report them all as not found.
std::optional<std::string> resolve_user_block_name(const doc::Drawing& d, std::string_view typed) {
  const doc::SharedBlock block = doc::block_by_name(d, base::trim_ascii(typed));
  if (!block || block->anonymous || block->name.starts_with('*') || block->name.find('|') != std::string::npos)
    return std::nullopt;
  return block->name;
}

// Decides whether the definition must stay. It joins three answers: the names the drawing reaches,
// references in the model, the layouts and the block itself, and references held by other blocks.
// One hit is enough to keep it.
bool block_still_referenced(const doc::Drawing& d, std::string_view name) {
  const std::string_view wanted = base::trim_ascii(name);
  // What the drawing reaches, a dimension style's arrowheads included.
  if (referenced_block_names(d, std::nullopt).contains(base::ascii_to_lower(wanted))) return true;
  bool found = false;
  // Once a reference is found, the remaining stores are not walked.
  auto look = [&](const doc::EntityStore& store) {
    if (!found) store.for_each([&](const doc::Entity& e) { found = found || entity_refers_to_block(e, wanted); });
  };
  look(d.model);
  for (const doc::DrawingLayout& layout : d.layouts) look(layout.entities);
  // A block that holds a reference of itself is kept: purging it would leave that
  // reference naming nothing.
  if (const doc::SharedBlock own = doc::block_by_name(d, wanted)) look(own->entities);
  return found || referenced_by_other_block(d, wanted);
}

std::optional<std::string> check_replacement_cycle(const doc::Drawing& d, std::string_view block,
                                                   std::string_view replacement) {
  // If B holds a reference of A, replacing A with B would turn that reference into one of B inside
  // B, because the replacement walk skips only the old block. Note the argument order: the
  // replacement is the one searched, the old block the one looked for.
  if (!block_refers_to_block(d.blocks, replacement, block)) return std::nullopt;
  return fmt::format("Block \"{}\" references \"{}\", so it cannot replace it.", replacement, block);
}

// Every refusal is returned before the drawing is made editable, so a failed call leaves it as it
// was. The command comes here too, which means names accepted at earlier prompts are checked again
// against the drawing as it now stands.
std::expected<BlockReplaceResult, CommandError> block_replace_core(Session& session, std::string_view block,
                                                                   std::string_view with, bool purge) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  auto fail = [](std::string message) { return std::unexpected(invalid_params(kId, std::move(message))); };
  if (slot->block_editor_open) return fail("the Block Editor is open; close it with BCLOSE first");
  const doc::Drawing& d = *slot->drawing;
  if (d.reference_edit) return fail("a block is being edited in place; finish with REFCLOSE first");
  // Must come before the names are resolved: resolving rejects '|' as well, and the user would
  // then read "not found" instead of the advice to bind the xref.
  for (std::string_view name : {block, with})
    if (base::trim_ascii(name).find('|') != std::string_view::npos)
      return fail(fmt::format("Block \"{}\" comes from an xref; bind the xref first.", base::trim_ascii(name)));
  const std::optional<std::string> old_name = resolve_user_block_name(d, block);
  if (!old_name) return fail(fmt::format("Block \"{}\" not found.", base::trim_ascii(block)));
  const std::optional<std::string> new_name = resolve_user_block_name(d, with);
  if (!new_name) return fail(fmt::format("Block \"{}\" not found.", base::trim_ascii(with)));
  if (base::ascii_iequal(*old_name, *new_name)) return fail("the replacement block must be a different block");
  if (auto dynamic = dynamic_block_refusal(d, *old_name)) return fail(*dynamic);
  if (auto cycle = check_replacement_cycle(d, *old_name, *new_name)) return fail(*cycle);
  const doc::SharedBlock replacement = doc::block_by_name(d, *new_name);
  if (!replacement) return fail(fmt::format("Block \"{}\" not found.", with));

  // Nothing to point elsewhere and nothing to purge: the drawing stays the same object,
  // so no undo step records a change that did not happen.
  const bool references_left = !block_references_named(d.model, *old_name).empty() ||
                               !insert_handles_in_layouts(d.layouts, *old_name).empty() ||
                               references_in_other_blocks(d, *old_name) > 0;
  // Without references there is still work if a purge is asked and nothing else holds the block;
  // the code then goes on and replaces 0 references. A block kept in use only by a dimension
  // style's arrowhead returns here, even with `purge` set.
  if (!references_left && (!purge || block_still_referenced(d, *old_name))) return BlockReplaceResult{};

  const doc::AnnoScale scale = doc::current_anno_scale(d);
  // `d` was bound before this call, so everything below reads and writes through `edit`.
  doc::Drawing& edit = doc::drawing_make_mut(slot->drawing);
  BlockReplaceResult result;
  result.replaced = replace_block_references(edit, *old_name, [&](doc::Entity& e) {
    // Read before the retarget, so the test below judges the scales the reference had of its own.
    // An annotative replacement adds the current scale only to a reference that had none; existing
    // scales are not added to.
    const bool had_scales = !e.common.anno_scales().empty();
    doc::retarget_block_reference(*replacement, e);
    if (replacement->annotative && !had_scales) e.common.anno_scales_mut().push_back(scale);
  });
  // Checked again on the edited drawing, where the replaced references no longer count. A block
  // that is still in use is kept without an error, and `purged` tells the caller.
  if (purge && !block_still_referenced(edit, *old_name)) {
    // The map key may differ in case from the name, so the entry is searched for rather than
    // looked up. The key is copied for the removal, so the argument does not live in the entry
    // being erased.
    auto key = std::find_if(edit.blocks.begin(), edit.blocks.end(),
                            [&](const auto& entry) { return base::ascii_iequal(entry.first, *old_name); });
    if (key != edit.blocks.end()) result.purged = doc::remove_block_definition(edit.blocks, std::string(key->first));
  }
  return result;
}

HandlerResult blockreplace_api(Session& session, const Json& args) {
  // Arguments that are not an object count as a missing `block`, so the lookups further down run
  // on an object only.
  auto block = args.is_object() ? arg_str(args, "block") : std::nullopt;
  if (!block) return std::unexpected(invalid_params(kId, "`block` (the block to replace) is required"));
  auto with = arg_str(args, "with");
  if (!with) return std::unexpected(invalid_params(kId, "`with` (the replacement block) is required"));
  bool purge = false;
  // A null `purge` is the same as leaving it out. Numbers and strings are refused, not converted.
  if (auto it = args.find("purge"); it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) return std::unexpected(invalid_params(kId, "`purge` must be true or false, not " + it->dump()));
    purge = it->get<bool>();
  }
  const std::string block_text(*block);
  const std::string with_text(*with);
  auto done = block_replace_core(session, block_text, with_text, purge);
  if (!done) return std::unexpected(done.error());
  // Fetched anew, since the core may have edited the drawing.
  const doc::Drawing& d = *session.current_document()->drawing;
  // A purged block no longer resolves, so its trimmed typed text is returned instead: for DOOR
  // typed as " door " the reply says "DOOR" if it was kept and "door" if it was purged.
  auto shown = [&](const std::string& typed) {
    return resolve_user_block_name(d, typed).value_or(std::string(base::trim_ascii(typed)));
  };
  return Json{{"block", shown(block_text)}, {"with", shown(with_text)}, {"replaced", done->replaced}, {"purged", done->purged}};
}

Prompt BlockReplaceCommand::prompt(Session&) {
  // 0 asks for the old block, 1 for its replacement, 2 for a pick in place of typing either name,
  // and 3, the default branch, for the purge.
  switch (step_) {
    case 0:
      return prompt_with_keywords(new_prompt("Enter the name of the block to replace", false, false, true, false, true),
                                  {"?", "Select"});
    case 1:
      return prompt_with_keywords(new_prompt(fmt::format("Enter the name of the replacement block for {}", block_), false,
                                             false, true, false, true),
                                  {"?", "Select"});
    case 2: {
      Prompt p = object_selection_prompt(selection_);
      p.text = "Select a block reference";
      return p;
    }
    default:
      return prompt_with_default(
          prompt_with_keywords(new_prompt(fmt::format("Purge the unreferenced block definition {}?", block_), false,
                                          false, false, false, true),
                               {"Yes", "No"}),
          "Yes");
  }
}

// Takes a name for question 0 or 1, whether typed or read from a picked reference. `step_` moves
// on only when the name is accepted, so after a refusal the same question stands.
StepResult BlockReplaceCommand::name_step(Session& session, int step, std::string_view typed) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::string> name = resolve_user_block_name(*slot->drawing, typed);
  if (!name) return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", base::trim_ascii(typed))));
  if (step == 1) {
    if (base::ascii_iequal(*name, block_))
      return std::unexpected(CommandError::message("The replacement block must be a different block."));
    if (auto cycle = check_replacement_cycle(*slot->drawing, block_, *name))
      return std::unexpected(CommandError::message(*cycle));
    with_ = *name;
    step_ = 3;
  } else {
    if (auto dynamic = dynamic_block_refusal(*slot->drawing, *name)) return std::unexpected(CommandError::message(*dynamic));
    block_ = *name;
    step_ = 1;
  }
  return Step::Continue;
}

// On an error `step_` stays at the purge question.
StepResult BlockReplaceCommand::finish(Session& session, bool purge) {
  auto done = block_replace_core(session, block_, with_, purge);
  if (!done) return std::unexpected(done.error());
  session_echo_string(session, fmt::format("{} reference{} of block {} replaced with {}.{}", done->replaced,
                                           done->replaced == 1 ? "" : "s", block_, with_,
                                           done->purged ? fmt::format(" Block {} purged.", block_) : ""));
  return Step::Done;
}

StepResult BlockReplaceCommand::input(Session& session, const CommandInput& in) {
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const auto* keyword = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  if (step_ == 0 || step_ == 1) {
    // Leaving at either name question is free of effects, as editing happens only in `finish`.
    if (enter) return Step::Done;
    if (keyword && keyword->text == "?") {
      std::vector<std::string> names;
      // Lists only names that could be typed as an answer, and only entries whose key is spelled
      // exactly like the definition's name.
      if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
        for (const auto& [key, block] : slot->drawing->blocks)
          if (auto n = resolve_user_block_name(*slot->drawing, key); n && *n == key) names.push_back(*n);
      std::stable_sort(names.begin(), names.end(), ascii_lowercase_less);
      session_echo(session, names.empty() ? std::string("No blocks defined.") : "Blocks: " + fmt::format("{}", fmt::join(names, ", ")));
      return Step::Continue;
    }
    if (keyword && keyword->text == "Select") {
      // Remembers which of the two questions the pick is to answer.
      return_step_ = step_;
      selection_ = new_single_object_selection();
      step_ = 2;
      return Step::Continue;
    }
    if (text && !base::trim_ascii(text->text).empty()) return name_step(session, step_, text->text);
    return Step::Continue;
  }
  if (step_ == 2) {
    SelectionStep picked = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Pending>(picked.v)) return Step::Continue;
    // Emptied whether the pick succeeded or was given up, so the next one starts from nothing.
    selection_ = new_single_object_selection();
    const auto* done = std::get_if<SelectionStep::Done>(&picked.v);
    if (!done) {
      step_ = return_step_;
      return Step::Continue;
    }
    // The pick serves only to read a block name, so nothing is left selected.
    set_selection(session, {});
    const DocumentSlot* slot = session.current_document();
    for (doc::Handle h : done->handles) {
      const doc::SharedEntity* e = slot && slot->drawing ? doc::entity_by_handle(*slot->drawing, h) : nullptr;
      if (e && *e && (*e)->kind.get_if<doc::Insert>()) {
        const std::string block = (*e)->kind.get_if<doc::Insert>()->block;
        // Set back before the name is judged: if `name_step` refuses it, the command is at the
        // name question again and not still picking.
        step_ = return_step_;
        return name_step(session, return_step_, block);
      }
    }
    // `step_` is still 2 here, so another object can be picked.
    return std::unexpected(CommandError::message("That object is not a block reference."));
  }
  // "No" has to be tested first, because any other keyword, like Enter, purges.
  if (keyword && keyword->text == "No") return finish(session, false);
  if (keyword || enter) return finish(session, true);
  return std::unexpected(CommandError::message("Invalid option keyword."));
}

}  // namespace quodra::engine
