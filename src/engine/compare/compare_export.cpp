/*
 * Turns the session's comparison into a new, unsaved drawing and adds it to the session. The
 * handler checks that the comparison belongs to the current document, then the builder clones the
 * current drawing, empties its spaces and compares the two sources again. From the outcome it
 * makes two lists of entity pointers with colours: the whole current side and just the differences
 * of the compared side. Blocks that the second list needs are planned, named and copied before any
 * entity is placed, because placing looks blocks up by their new names. The pointers lead into the
 * source drawings, which must stay unchanged meanwhile.
 */
#include "engine/compare/compare_export.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "engine/compare/compare_hash.h"
#include "engine/names/unique_block_names.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// With n groups one of the first n + 1 candidates is free.
std::string first_free_group_name(const doc::Drawing& d, std::string_view base) {
  const std::uint64_t n = d.groups.size();
  for (std::uint64_t i = 1; i <= n + 1; ++i)
    if (std::optional<std::string> name = free_group_name(d.groups, base, i)) return *std::move(name);
  // Reached only if every candidate was refused, which n groups can't do to n + 1 distinct names.
  // It gives the function a result on every path.
  return name_candidate(base, n + 2);
}

// No layout name means model space. A layout that this drawing lacks gives null, and the caller
// then leaves that side's list empty. The name must match exactly, case included.
const doc::EntityStore* compared_space(const doc::Drawing& d, const std::optional<std::string>& layout) {
  if (!layout) return &d.model;
  for (const doc::DrawingLayout& l : d.layouts)
    if (l.name == *layout) return &l.entities;
  return nullptr;
}

// Lets the builder replace only the blocks that need it and go on sharing the others. Three places
// can hold a path: the block's own xref, an image, and the data link of a table.
bool has_relative_path(const doc::BlockDefinition& b) {
  if (b.xref_path && is_relative_path(*b.xref_path)) return true;
  bool found = false;
  b.entities.for_each([&](const doc::Entity& e) {
    if (const auto* image = e.kind.get_if<doc::Image>(); image && is_relative_path(image->path)) found = true;
    if (const auto* t = e.kind.get_if<doc::Table>(); t && t->data_link && is_relative_path(t->data_link->path))
      found = true;
  });
  return found;
}

// The leading run of '*' and letters of an anonymous block's name: *U of *U12.
std::string anonymous_prefix(const std::string& name) {
  // For "*U12" the scan stops at '1' with k = 2. A name without digits or other characters comes
  // back whole, and an empty name comes back empty.
  std::size_t k = 0;
  while (k < name.size() && (name[k] == '*' || (name[k] >= 'A' && name[k] <= 'Z') || (name[k] >= 'a' && name[k] <= 'z')))
    ++k;
  return name.substr(0, k);
}

// The order of the copies matters, since clashing names are numbered in that order. The flag tells
// that a limit left out at least one block that was needed.
struct BlockPlan {
  std::vector<doc::SharedBlock> copies;
  bool skipped = false;
};

// The blocks of the compared drawing that its placed objects need, through nested
// references, except those that the new drawing already holds with the same content.
BlockPlan plan_block_copies(const doc::Drawing& d, const doc::Drawing& compared,
                            std::span<const std::pair<const doc::Entity*, doc::Color>> placed,
                            const std::optional<std::string>& compared_folder) {
  BlockPlan plan;
  std::vector<std::string> stack;
  // A stack: the names of the placed objects in list order, taken from the end, so the
  // last object's blocks (and the last nested name pushed) are planned first.
  for (const auto& [e, colour] : placed)
    for (std::string& n : entity_block_names(e->kind)) stack.push_back(std::move(n));
  std::set<std::string> visited;
  std::uint64_t copied = 0;
  CompareHashContext here{.drawing = &d, .deep = true};
  // Only the compared side gets a folder. The blocks of d had their relative paths made absolute
  // before this call, where the current folder is known.
  CompareHashContext there{.drawing = &compared, .deep = true, .folder = compared_folder};
  auto same_as_ours = [&](const doc::BlockDefinition& b) {
    // An anonymous block is never taken as the same, even with equal content, so it is copied and
    // renumbered if its name is taken.
    if (b.anonymous || !doc::block_by_name(d, b.name)) return false;
    const bool equal = block_compare_hash(here, b.name, 0) == block_compare_hash(there, b.name, 0);
    // A hash that reached the entity limit may not cover the whole block. Equal values then prove
    // nothing, and the block is treated as different.
    return equal && here.entities_hashed < kCompareHashedEntityLimit && there.entities_hashed < kCompareHashedEntityLimit;
  };
  while (!stack.empty()) {
    const std::string name = std::move(stack.back());
    stack.pop_back();
    // Upper case makes "Door" and "DOOR" one entry. The visited set also ends the walk when blocks
    // refer to each other in a circle.
    const std::string key = base::ascii_to_upper(name);
    if (visited.contains(key)) continue;
    const doc::SharedBlock block = doc::block_by_name(compared, name);
    if (visited.size() >= kCompareBlockNameLimit) {
      // Past the name limit nothing more is copied, but the block is still compared: one that the
      // new drawing already holds is no loss and must not raise the flag.
      if (block && !same_as_ours(*block)) plan.skipped = true;
      continue;
    }
    visited.insert(key);
    // The nested blocks of an equal block are not walked from here, because the new drawing's own
    // block already serves with all it refers to.
    if (!block || same_as_ours(*block)) continue;
    // A block is taken whole or not at all. With 999,990 entities copied, a block of 20 is
    // skipped, while a later one of 10 still fits, reaching exactly 1,000,000. The names nested in
    // a skipped block are not pushed from it.
    if (copied + block->entities.count() > kCompareCopiedEntityLimit) {
      plan.skipped = true;
      continue;
    }
    copied += block->entities.count();
    block->entities.for_each([&](const doc::Entity& e) {
      for (std::string& n : entity_block_names(e.kind)) stack.push_back(std::move(n));
    });
    plan.copies.push_back(block);
  }
  return plan;
}

// Names for the copied blocks: their own where the new drawing has no such block, else
// the next free numbered form.
BlockRenameMap name_block_copies(const doc::Drawing& d, const std::vector<doc::SharedBlock>& copies) {
  TakenBlockNames taken;
  uppercase_name_set(d.blocks, taken);
  BlockRenameMap renames;
  BlockNameCounters counters;
  // The first pass reserves the names that copies keep, before any number is given out. If the
  // compared drawing brings DOOR and DOOR_2 and only DOOR clashes, DOOR can't be renamed to
  // DOOR_2, whatever the order of the copies.
  for (const doc::SharedBlock& b : copies)
    if (!doc::block_by_name(d, b->name)) {
      add_upper_name(taken, b->name);
      renames[base::ascii_to_upper(b->name)] = b->name;
    }
  for (const doc::SharedBlock& b : copies) {
    if (!doc::block_by_name(d, b->name)) continue;
    std::string name;
    if (b->anonymous || b->name.starts_with('*')) {
      // Anonymous blocks are renumbered under their own prefix (*U12 may become *U3).
      name = unique_anonymous_block_name(counters, anonymous_prefix(b->name), taken.size(), taken);
    } else {
      name = unique_block_name(counters, b->name, taken.size(), taken);
    }
    // Each new name is taken at once, so the next clashing block can't receive it too.
    add_upper_name(taken, name);
    // The keys are upper case because block references may spell the name differently. Every
    // copied block gets an entry, also one that keeps its name, and the builder's lookup with at()
    // depends on that.
    renames[base::ascii_to_upper(b->name)] = name;
  }
  return renames;
}

using MarkedSet = std::unordered_set<std::uint64_t>;

// Every entity of the space but viewports, in draw order and at most `limit`, with its
// highlight: the marked ones in the changed colour, the others in the common grey.
std::vector<std::pair<const doc::Entity*, doc::Color>> compare_overlay_entities(const doc::EntityStore& space,
                                                                                const MarkedSet& marked,
                                                                                std::size_t limit) {
  std::vector<std::pair<const doc::Entity*, doc::Color>> out;
  space.for_each([&](const doc::Entity& e) {
    // The visit can't be stopped early, so entities past the limit are passed over one by one.
    // Viewports don't use up the limit.
    if (e.kind.is<doc::Viewport>() || out.size() >= limit) return;
    out.emplace_back(&e, marked.contains(e.handle.value) ? kCompareCurrentColor : kCompareCommonColor);
  });
  return out;
}

// The marked entities of the space but viewports, in draw order.
std::vector<const doc::Entity*> compare_marked_entities(const doc::EntityStore& space, const MarkedSet& marked) {
  // No limit is passed here, since the marked handles already bound the result.
  std::vector<const doc::Entity*> out;
  space.for_each([&](const doc::Entity& e) {
    if (!e.kind.is<doc::Viewport>() && marked.contains(e.handle.value)) out.push_back(&e);
  });
  return out;
}

}  // namespace

// The entities must not lie in the target's own model space: the loop adds to that store while it
// still reads through the source pointers.
std::string copy_entities_as_group(doc::Drawing& target, std::string_view base_name,
                                   std::span<const std::pair<const doc::Entity*, doc::Color>> entities,
                                   const BlockRenameMap& renames, const std::optional<std::string>& folder,
                                   RecolorContext& recolor) {
  doc::DrawingGroup group{first_free_group_name(target, base_name), "", {}, true};
  for (const auto& [source, colour] : entities) {
    doc::ensure_layer(target, source->common.layer);
    doc::Entity copy = *source;
    // The two drawings may use the same handle for different objects. Kept handles would let one
    // copy replace another in the store, so each copy gets a new one.
    copy.handle = next_copy_handle(target);
    detach_from_sources(copy.kind);
    resolve_entity_paths(copy.kind, folder);
    // Renaming comes before recolouring, which looks the block up in the target by name. DOOR
    // becomes DOOR_2 first and then the coloured COMPARE_COMPARED_DOOR_2; the other way round, the
    // current drawing's DOOR would be coloured instead.
    rename_entity_block(copy.kind, renames);
    recolor_entity(target, copy, colour, recolor, 0);
    // The handle is noted before the copy is moved into the store.
    group.members.push_back(copy.handle);
    doc::store_upsert_entity(target.model, std::move(copy));
  }
  // Taken before the group is moved away, and returned also when no group is added.
  std::string name = group.name;
  if (!group.members.empty()) target.groups.push_back(std::move(group));
  return name;
}

ComparisonDrawing build_comparison_drawing(const doc::Drawing& current, const DrawingComparison& comparison,
                                           const CompareFolders& folders) {
  const doc::Drawing& compared = *comparison.other;
  ComparisonDrawing out{.drawing = doc::clone_document(current)};
  doc::Drawing& d = out.drawing;
  // Blocks are held by shared pointers, so a block with relative paths is replaced by a new
  // object, and the current drawing keeps its own untouched.
  if (folders.current)
    for (auto& [name, block] : d.blocks)
      if (has_relative_path(*block))
        block = std::make_shared<doc::BlockDefinition>(absolutize_block_paths(*block, folders.current));

  // Nothing that belongs to the current drawing's objects stays behind them.
  d.model = doc::EntityStore{};
  for (doc::DrawingLayout& l : d.layouts) l.entities = doc::EntityStore{};
  d.groups.clear();
  d.constraints.clear();
  d.parametric.parameters.clear();
  d.parametric.settings.bar_exceptions.clear();
  d.parametric.settings.dim_exceptions.clear();
  d.objects = std::make_shared<doc::DrawingObjects>();
  d.hidden_handles.clear();
  d.reference_edit.reset();
  d.block_editor_saved.reset();
  // New handles start past those of both drawings: seeds 300 and 500 give 500. This has to come
  // before the first copy takes a handle.
  d.handle_seed = std::max(d.handle_seed, compared.handle_seed);

  // Done before anything is copied, so that layers and other records named by the compared
  // entities are there with their own properties.
  doc::add_missing_table_records(d, compared);

  // Compares the two sources and not d, whose spaces were emptied above.
  const CompareOutcome outcome = compare_drawings(current, compared, comparison.layout);
  out.truncated = outcome.truncated;
  MarkedSet current_diff, compared_diff;
  for (doc::Handle h : outcome.added) current_diff.insert(h.value);
  for (doc::Handle h : outcome.removed) compared_diff.insert(h.value);
  // A changed pair has one handle in each drawing. Both are marked, so the object is placed twice,
  // once in each category's colour.
  for (const ChangedPair& p : outcome.changed) current_diff.insert(p.handle.value), compared_diff.insert(p.other.value);

  std::vector<std::pair<const doc::Entity*, doc::Color>> list_a, list_b;
  // The current side contributes all its objects, the common ones in grey. The compared side adds
  // only its differences, or common objects would lie there twice.
  if (const doc::EntityStore* space = compared_space(current, comparison.layout))
    list_a = compare_overlay_entities(*space, current_diff, kCompareEntityLimit);
  if (const doc::EntityStore* space = compared_space(compared, comparison.layout))
    for (const doc::Entity* e : compare_marked_entities(*space, compared_diff)) list_b.emplace_back(e, kCompareComparedColor);

  const BlockPlan plan = plan_block_copies(d, compared, list_b, folders.compared);
  out.blocks_skipped = plan.skipped;
  const BlockRenameMap renames = name_block_copies(d, plan.copies);
  for (const doc::SharedBlock& source : plan.copies) {
    doc::BlockDefinition copy = *source;
    copy.name = renames.at(base::ascii_to_upper(source->name));
    // The copied store is emptied and refilled from the source, so that each entity enters under a
    // new handle and not beside its old one.
    copy.entities = doc::EntityStore{};
    source->entities.for_each([&](const doc::Entity& e) {
      doc::Entity item = e;
      item.handle = next_copy_handle(d);
      detach_from_sources(item.kind);
      // References between copied blocks must follow the new names too, or a nested insert would
      // show the current drawing's block of the same name.
      rename_entity_block(item.kind, renames);
      copy.entities.upsert(std::move(item));
    });
    // Kept apart because the copy is moved from in the next statement, which leaves its own name
    // unspecified.
    const std::string name = copy.name;
    d.blocks[name] = std::make_shared<doc::BlockDefinition>(absolutize_block_paths(std::move(copy), folders.compared));
  }

  // Both groups share one context, so the flag about own colours covers the blocks of both sides.
  RecolorContext recolor;
  out.compared_group = copy_entities_as_group(d, "COMPARE_COMPARED", list_b, renames, folders.compared, recolor);
  // The current side passes no renames: its blocks kept their names in the clone.
  out.current_group = copy_entities_as_group(d, "COMPARE_CURRENT", list_a, {}, folders.current, recolor);
  out.current_count = list_a.size();
  out.compared_count = list_b.size();
  out.own_colours = recolor.own_colours;
  return out;
}

HandlerResult export_comparison(Session& session, const Json&) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const std::optional<DrawingComparison>& c = session_comparison(session);
  // A comparison made for another document counts as none, since its outcome would not describe
  // the current drawing.
  if (!c || c->document_id != doc->id)
    return std::unexpected(CommandError::invalid_params("compareexport", "no comparison: run COMPARE first"));
  // For plan.dwg and plan-b.dwg the title is "compare_plan vs plan-b.dwg": both extensions are
  // dropped and one is added at the end.
  const std::string title =
      "compare_" + file_stem_or_text(doc->title) + " vs " + file_stem_or_text(c->other_name) + ".dwg";
  const CompareFolders folders{absolute_folder_of(doc->path), absolute_folder_of(c->other_path)};
  ComparisonDrawing built = build_comparison_drawing(*doc->drawing, *c, folders);

  auto drawing = std::make_shared<doc::Drawing>(std::move(built.drawing));
  // The slot pointer is not read after this call, which changes the document list it points into.
  // The new document has no path, as nothing is written to disk.
  const std::size_t index = add_document(session, drawing, title, std::nullopt);
  // A separate copy as the saved state: the new drawing counts as changed until saved.
  session.documents[index].saved_drawing = std::make_shared<doc::Drawing>(*drawing);

  std::vector<std::string> notes;
  if (built.truncated)
    notes.push_back(fmt::format("only the first {} objects of each drawing were compared", kCompareEntityLimit));
  if (built.blocks_skipped) notes.push_back("some blocks of the other drawing were too many or too large to copy");
  if (built.own_colours) notes.push_back("some blocks keep their own colors");
  const std::string suffix = notes.empty() ? "" : " (" + fmt::format("{}", fmt::join(notes, "; ")) + ")";
  // Here "truncated" is wider than in the built drawing: it is true as soon as one of the three
  // notes applies.
  return Json{{"index", index},
              {"title", title},
              {"current", built.current_group},
              {"compared", built.compared_group},
              {"counts", {{"current", built.current_count}, {"compared", built.compared_count}}},
              {"truncated", built.truncated || built.blocks_skipped || built.own_colours},
              {"message", "The comparison was exported to the new drawing " + title + suffix + "."}};
}

}  // namespace quodra::engine
