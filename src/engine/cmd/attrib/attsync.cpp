// ATTSYNC and the `attsync` call.
#include "engine/cmd/attrib/attsync.h"

#include <fmt/core.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/block_ref_edits.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/attrib/attedit_call.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Rebuilds the attributes of block references from the attribute definitions of their block, for a
// JSON call and for an interactive command that share one path. AttsyncCommand::sync_named hands
// the typed or picked name to attsync_api, which checks it and calls sync_block_attributes; that
// runs sync_in_current_drawing on the host drawing. Changes to references follow one pattern:
// matching inserts are copied during a walk, edited, and written back after it. The command keeps
// its place in step_, which prompt() reads and input() advances. Whether a block is worth offering
// depends on its having a definition that is not constant.
bool has_variable_attdefs(const doc::BlockDefinition& block) {
  bool found = false;
  block.entities.for_each([&](const doc::Entity& e) {
    if (const auto* def = e.kind.get_if<doc::AttDef>(); def && !def->constant) found = true;
  });
  return found;
}

// The references of the block in the store, rebuilt in place; their number.
std::size_t sync_store(doc::EntityStore& store, const doc::BlockDefinition& block) {
  // Edited copies wait here until the walk is over, so the store is not written to while for_each
  // is still running through it.
  std::vector<doc::Entity> rebuilt;
  // The edit is built once from the definition and then applied to each matching reference.
  const doc::EntityEdit rebuild = doc::rebuild_reference_attributes(block, doc::block_attribute_definitions(block));
  store.for_each([&](const doc::Entity& e) {
    const auto* ref = e.kind.get_if<doc::Insert>();
    // Block names compare without ASCII case, so a reference to "DOOR" belongs to the block
    // "Door".
    if (!ref || !base::ascii_iequal(ref->block, block.name)) return;
    doc::Entity copy = e;
    rebuild(copy);
    rebuilt.push_back(std::move(copy));
  });
  // The copies carry the handle of their source, so the upsert replaces the reference instead of
  // adding a second one.
  for (doc::Entity& e : rebuilt) doc::store_upsert_entity(store, std::move(e));
  // Moving the elements out does not shorten the vector, so its size is still the number of
  // references written.
  return rebuilt.size();
}

// Counts the references lying directly in this store; those nested in the definitions of other
// blocks are not followed.
std::size_t count_references(const doc::EntityStore& store, std::string_view name) {
  std::size_t n = 0;
  store.for_each([&](const doc::Entity& e) {
    if (const auto* ref = e.kind.get_if<doc::Insert>(); ref && base::ascii_iequal(ref->block, name)) ++n;
  });
  return n;
}

// A step that fails with a plain message. input() returns it with step_ unchanged, so the question
// that was open stays the current one.
StepResult step_message(std::string text) { return std::unexpected(CommandError::message(std::move(text))); }

}  // namespace

bool block_has_variable_attdefs(const Session& session, std::string_view name) {
  // A block open in the Block Editor is judged by what the editor shows, saved or not,
  // as the listing does: the sync runs on the drawing with the editor's content merged.
  const doc::SharedBlock block = current_block_definition(session, name);
  // An unknown name gives a null block, which counts as having no such definitions.
  return block && has_variable_attdefs(*block);
}

std::optional<std::string> first_reference_with_editable_attributes(const Session& session,
                                                                    std::span<const doc::Handle> handles) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  for (doc::Handle h : handles) {
    // A handle that is not in the drawing is passed over, as is an entity that is not a block
    // reference; neither ends the search.
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    const auto* ref = e ? (*e)->kind.get_if<doc::Insert>() : nullptr;
    // The name is returned as the reference spells it, which may differ in case from the block's
    // stored name.
    if (ref && block_has_variable_attdefs(session, ref->block)) return ref->block;
  }
  return std::nullopt;
}

bool attsync_block_filter(const std::pair<const std::string, doc::SharedBlock>& entry, std::string_view patterns,
                          const Session& session) {
  const auto& [name, block] = entry;
  // The null test has to stay first, since the next term reads through the pointer. The last term
  // looks the block up again by name, so the editor's content decides instead of the entry's own
  // definition.
  return block && !block->anonymous && pattern_list_match(patterns, name) && block_has_variable_attdefs(session, name);
}

std::vector<std::string> attsync_candidate_names(const doc::Drawing* drawing, std::string_view patterns,
                                                 const Session& session) {
  std::vector<std::string> out;
  if (!drawing) return out;
  for (const auto& entry : drawing->blocks)
    if (attsync_block_filter(entry, patterns, session)) out.push_back(entry.first);
  return out;
}

namespace {

// Syncs model space, the layouts and the definitions of other blocks, adding up what was rebuilt.
// Two references in model space and one inside another block give 3.
std::expected<std::pair<std::string, std::size_t>, CommandError> sync_in_current_drawing(Session& session,
                                                                                        std::string_view name) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // This shared pointer keeps the definition alive while the drawing's stores and blocks are being
  // changed below. A missing block returns before the drawing is made mutable.
  const doc::SharedBlock block = doc::block_by_name(*slot->drawing, name);
  if (!block) return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", name)));
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  std::size_t count = sync_store(d.model, *block);
  for (doc::DrawingLayout& layout : d.layouts) count += sync_store(layout.entities, *block);
  for (auto& [other, holder] : d.blocks) {
    // The block's own definition is skipped, and so are blocks without a reference to it:
    // make_block_unique is then not called for them and they stay as they were.
    if (base::ascii_iequal(other, block->name) || count_references(holder->entities, block->name) == 0) continue;
    count += sync_store(doc::make_block_unique(holder).entities, *block);
  }
  // The stored name is returned, so a sync asked for as "door" reports "Door" when that is how the
  // block is named.
  return std::pair{block->name, count};
}

}  // namespace

std::expected<std::pair<std::string, std::size_t>, CommandError> sync_block_attributes(Session& session,
                                                                                      std::string_view name) {
  // In the Block Editor the references outside the edited block are parked beside it:
  // the sync runs on the whole drawing so that they follow their block too.
  HandlerResult done = run_on_host_drawing(session, [&](Session& s) -> HandlerResult {
    // The callback has to return a HandlerResult, so the name and count travel out as JSON.
    auto synced = sync_in_current_drawing(s, name);
    if (!synced) return std::unexpected(synced.error());
    return Json{{"block", synced->first}, {"references", synced->second}};
  });
  if (!done) return std::unexpected(done.error());
  // These two keys must match the ones written in the callback above.
  return std::pair{(*done)["block"].get<std::string>(), (*done)["references"].get<std::size_t>()};
}

std::size_t count_block_references(const doc::Drawing& d, std::string_view name) {
  std::size_t n = count_references(d.model, name);
  for (const doc::DrawingLayout& layout : d.layouts) n += count_references(layout.entities, name);
  return n + references_in_other_blocks(d, name);
}

// The block itself is not looked up: when no reference carries the old tag the call still succeeds
// and no attribute changes.
std::expected<void, CommandError> rename_attribute_tag_in_references(Session& session, std::string_view block,
                                                                     std::string_view old_tag, std::string_view new_tag) {
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto rename = [&](doc::EntityStore& store) {
    std::vector<doc::Entity> renamed;
    store.for_each([&](const doc::Entity& e) {
      const auto* ref = e.kind.get_if<doc::Insert>();
      if (!ref || !base::ascii_iequal(ref->block, block)) return;
      doc::Entity copy = e;
      bool changed = false;
      // Each attribute with a matching tag is renamed, not just the first one found; its value is
      // not touched.
      for (doc::Attrib& a : copy.kind.get_if<doc::Insert>()->attribs)
        if (base::ascii_iequal(a.tag, old_tag)) {
          a.tag = std::string(new_tag);
          changed = true;
        }
      // References without the old tag are not written back.
      if (changed) renamed.push_back(std::move(copy));
    });
    for (doc::Entity& e : renamed) doc::store_upsert_entity(store, std::move(e));
  };
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  rename(d.model);
  for (doc::DrawingLayout& layout : d.layouts) rename(layout.entities);
  // References nested in the block's own definition are left alone, as the sync leaves them.
  for (auto& [other, holder] : d.blocks)
    if (!base::ascii_iequal(other, block) && count_references(holder->entities, block) > 0)
      rename(doc::make_block_unique(holder).entities);
  return {};
}

HandlerResult attsync_api(Session& session, const Json& args) {
  std::string name;
  // `name` wins when both are given; the handles are then not looked at.
  if (auto n = arg_str(args, "name")) {
    name = std::string(*n);
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty())
      return std::unexpected(invalid_params("attsync", "`name` (or `handle` of a block reference) is required"));
    // Just the first handle counts, even if several are given.
    auto e = require_current_entity(session, handles->front());
    // A plain message from the lookup falls through and becomes the "not a block reference" answer
    // below; other kinds of error are passed on as they are.
    if (!e && !std::holds_alternative<CommandError::Message>(e.error().v)) return std::unexpected(e.error());
    const auto* ref = e ? e->kind.get_if<doc::Insert>() : nullptr;
    if (!ref) return std::unexpected(invalid_params("attsync", "`handle` is not a block reference"));
    name = ref->block;
  }
  // This test must come before the lookup, which reads through the current document.
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  if (!doc::block_by_name(*session.current_document()->drawing, name))
    return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", name)));
  // A block without attribute definitions is synchronised too: its references lose the
  // attributes they still carry.
  auto done = sync_block_attributes(session, name);
  if (!done) return std::unexpected(done.error());
  return Json{{"block", done->first}, {"references", done->second}};
}

// Words the question for the current step: 0 the option, 1 the pattern to list, 2 the block name,
// 3 picking a reference, 4 the confirmation. A new step needs a case here and in input().
Prompt AttsyncCommand::prompt(Session&) {
  switch (step_) {
    case 0:
      return prompt_with_default(prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true),
                                                      {"?", "Name", "Select"}),
                                 "Select");
    case 1: return prompt_with_default_string(new_prompt("Enter block(s) to list", false, false, true, false, true), "*");
    case 2: return prompt_with_keywords(new_prompt("Enter name of block to sync", false, false, true, false, true), {"?"});
    case 3: {
      // The prompt comes from the running selection; its text alone is replaced.
      Prompt p = object_selection_prompt(selection_);
      p.text = "Select a block";
      return p;
    }
    // Step 4 is entered from the pick in step 3, which sets block_ first, so the name is there to
    // show.
    default:
      return prompt_with_default(prompt_with_keywords(new_prompt(fmt::format("ATTSYNC block {}?", block_), false, false,
                                                                 false, false, true),
                                                      {"Yes", "No"}),
                                 "Yes");
  }
}

// Runs the sync for a typed or confirmed name. Without a document, or with an unknown block, the
// first test is passed by and attsync_api reports the error.
StepResult AttsyncCommand::sync_named(Session& session, std::string_view typed) {
  // The typed command refuses a block it could only strip of attributes; the call does not.
  if (session.has_document() && doc::block_by_name(*session.current_document()->drawing, typed) &&
      !block_has_variable_attdefs(session, typed))
    return std::unexpected(CommandError::message(fmt::format("Block \"{}\" has no attribute definitions.", typed)));
  auto result = attsync_api(session, Json{{"name", std::string(typed)}});
  if (!result) return std::unexpected(result.error());
  const std::size_t n = (*result)["references"].get<std::size_t>();
  // The plural follows the count: 1 gives "1 reference synchronized", 0 and 2 give "references".
  session_echo_string(session, fmt::format("ATTSYNC block {}: {} reference{} synchronized.",
                                           (*result)["block"].get<std::string>(), n, n == 1 ? "" : "s"));
  return Step::Done;
}

StepResult AttsyncCommand::input(Session& session, const CommandInput& in) {
  const auto* kw = std::get_if<CommandInput::Keyword>(&in.v);
  const auto* text = std::get_if<CommandInput::Text>(&in.v);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  // Cancel is handled ahead of the switch, so it ends the command from any step.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  switch (step_) {
    case 0:
      if (kw && kw->text == "Name") {
        step_ = 2;
      } else if (kw && kw->text == "?") {
        step_ = 1;
        // Remembers where the listing was asked for; step 1 goes back there, to 0 from the option
        // question or to 2 from the name question.
        return_step_ = 0;
      } else if (enter || (kw && kw->text == "Select")) {
        selection_ = ObjectSelection{};
        step_ = 3;
      } else {
        return step_message("Invalid option keyword.");
      }
      return Step::Continue;
    case 1: {
      if (!text && !enter) return Step::Continue;
      std::string patterns = text ? std::string(base::trim_ascii(text->text)) : std::string();
      // Enter and blank text both list with the default pattern.
      if (patterns.empty()) patterns = "*";
      const DocumentSlot* slot = session.current_document();
      const std::vector<std::string> names =
          attsync_candidate_names(slot ? slot->drawing.get() : nullptr, patterns, session);
      session_echo(session, names.empty() ? std::string("No blocks with attributes match.")
                                          : "Blocks with attributes: " + fmt::format("{}", fmt::join(names, ", ")));
      step_ = return_step_;
      return Step::Continue;
    }
    case 2:
      if (kw && kw->text == "?") {
        step_ = 1;
        return_step_ = 2;
        return Step::Continue;
      }
      // Enter without a name ends the command with nothing synchronised, while blank text falls
      // through and leaves the question open.
      if (enter) return Step::Done;
      if (text && !base::trim_ascii(text->text).empty()) return sync_named(session, base::trim_ascii(text->text));
      return Step::Continue;
    case 3: {
      SelectionStep s = select_objects_step(selection_, session, in);
      if (std::holds_alternative<SelectionStep::Pending>(s.v)) return Step::Continue;
      if (std::holds_alternative<SelectionStep::Nothing>(s.v)) return Step::Done;
      std::optional<std::string> found;
      // The first block reference among the picked handles decides. Picking a line, then a
      // reference to "Door", then one to "Window" gives "Door".
      for (doc::Handle h : std::get<SelectionStep::Done>(s.v).handles) {
        auto e = require_current_entity(session, h);
        if (e && e->kind.is<doc::Insert>()) {
          found = e->kind.get_if<doc::Insert>()->block;
          break;
        }
      }
      // The selection is cleared before the checks below, so after a refused pick step 3 starts
      // again with nothing selected.
      set_selection(session, {});
      selection_ = ObjectSelection{};
      if (!found) return step_message("That object is not a block reference.");
      if (!block_has_variable_attdefs(session, *found))
        return step_message(fmt::format("Block \"{}\" has no attribute definitions.", *found));
      block_ = *found;
      step_ = 4;
      return Step::Continue;
    }
    default:
      // "No" ends the command without touching the drawing; it does not go back to the pick.
      if (kw && kw->text == "No") return Step::Done;
      if (enter || (kw && kw->text == "Yes")) return sync_named(session, block_);
      return step_message("Invalid option keyword.");
  }
}

}  // namespace quodra::engine
