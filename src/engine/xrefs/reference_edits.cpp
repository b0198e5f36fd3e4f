// Opening, changing and closing an in-place reference edit, and its guard.
#include "engine/xrefs/reference_edits.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_references.h"
#include "engine/pick/hit_geometry.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Runs an in-place edit of a block through its whole life: the reference is resolved to a block
// and a transform, the block's objects are placed in the drawing as copies, and closing either
// writes them back or drops them. The record kept in the drawing ties these steps together by
// pairing each copy's handle with its source in the block. Each change is built on a copy of the
// drawing that replaces the current one at the end, so an early error leaves the document as it
// was. After other commands a guard undoes edits outside the working set.
constexpr std::size_t kMaxPath = 16;

const doc::Entity* find_in_store(const doc::EntityStore& store, doc::Handle h) {
  const doc::SharedEntity* e = doc::store_entity_by_handle(store, h);
  return e ? e->get() : nullptr;
}

const doc::Entity* find_anywhere(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? e->get() : nullptr;
}

// The clone gets its new handle before it is placed, so it never stands in a store under the
// handle of its source.
doc::Entity transformed_copy(const doc::Entity& e, const geom::Affine2& t, doc::Handle h) {
  doc::Entity copy = doc::clone_entity(e);
  copy.handle = h;
  doc::transform_entity(copy.kind, t);
  return copy;
}

// The space that holds the edited reference; none when the reference is gone.
doc::EntityStore* reference_space(doc::Drawing& d, doc::Handle reference) {
  // Found by the reference's handle, so copies land in model space or on the layout where the
  // reference itself lies.
  const std::optional<doc::Space> space = doc::space_of_entity(d, reference);
  return space ? doc::space_entities_mut(d, *space) : nullptr;
}

std::expected<void, CommandError> add_to_reference_space(doc::Drawing& d, doc::Handle reference, doc::Entity e,
                                                         std::string_view id) {
  doc::EntityStore* store = reference_space(d, reference);
  if (!store) return std::unexpected(invalid_params(id, "the space of the reference is gone"));
  doc::ensure_layer(d, e.common.layer);
  // Looked up a second time because ensure_layer works on the same drawing, and the earlier
  // pointer should not be relied on after that. The first lookup makes sure that no layer is added
  // when the space is gone.
  store = reference_space(d, reference);
  doc::store_upsert_entity(*store, std::move(e));
  return {};
}

// Turns an exhausted handle range into an error, so callers can give up their unpublished copy of
// the drawing.
std::expected<doc::Handle, CommandError> next_handle(doc::Drawing& d) {
  auto h = doc::take_handle(d);
  if (!h) return std::unexpected(CommandError::message(doc::kHandlesExhausted));
  return *h;
}

bool is_working(const doc::ReferenceEdit& r, doc::Handle h) {
  return std::find(r.working_set.begin(), r.working_set.end(), h) != r.working_set.end();
}

void append_working(doc::ReferenceEdit& r, std::optional<doc::Handle> source, doc::Handle h, bool drawn = false) {
  // A source always means a copy, whatever `drawn` says. The entry is {kind, source, own handle}:
  // a copy 2F of block object 1A is {kPlacedCopy, 1A, 2F}, and an object without a source has 0 in
  // the middle.
  const std::uint64_t flag = source ? doc::kPlacedCopy : drawn ? doc::kPlacedDrawn : doc::kPlacedJoined;
  r.placed.push_back({flag, source ? source->value : 0u, h.value});
  r.working_set.push_back(h);
}

// The source of a working object, none for one that joined from the drawing.
std::optional<doc::Handle> working_source(const doc::ReferenceEdit& r, doc::Handle h) {
  // The kind has to be tested, because the 0 stored for joined and drawn objects would otherwise
  // be taken for a handle.
  for (const auto& p : r.placed)
    if (p[2] == h.value) return p[0] == doc::kPlacedCopy ? std::optional<doc::Handle>(doc::Handle{p[1]}) : std::nullopt;
  return std::nullopt;
}

// Both lists hold the handle and must lose it together; a leftover entry in `placed` would still
// be written to the block on saving.
void drop_working(doc::ReferenceEdit& r, doc::Handle h) {
  std::erase_if(r.placed, [&](const auto& p) { return p[2] == h.value; });
  std::erase(r.working_set, h);
}

// Collects what surrounds the edited block: the other objects of the blocks above it and the
// attribute texts along the chain of references. The results still carry the handles of their
// sources, so the caller has to assign new ones.
std::vector<doc::Entity> context_copies(const doc::Drawing& d, doc::Handle reference, const std::vector<doc::Handle>& path,
                                        const std::vector<EditLevel>& levels, bool attdefs) {
  std::vector<doc::Entity> out;
  // There is one level more than there are path handles, and the last one is the edited block,
  // whose objects are not context. With one path handle and two levels, just the outermost block
  // is copied.
  const std::size_t upper = std::min(path.size(), levels.size());
  for (std::size_t k = 0; k < upper; ++k)
    levels[k].block->entities.for_each([&](const doc::Entity& e) {
      // The reference that leads further down is left out, since its contents are placed one by
      // one. Attribute definitions are left out too; the chain below adds the texts of the
      // references.
      if (e.handle == path[k] || e.kind.get_if<doc::AttDef>()) return;
      doc::Entity copy = doc::clone_entity(e);
      doc::transform_entity(copy.kind, levels[k].transform);
      out.push_back(std::move(copy));
    });
  // The reference chain: the outermost reference, then each path handle found in the
  // block of the level before it.
  std::vector<std::pair<const doc::Entity*, geom::Affine2>> chain;
  // The outermost reference lies in the drawing's own space and needs no transform, while a nested
  // one is placed by the transform of the block that holds it.
  chain.emplace_back(find_anywhere(d, reference), geom::Affine2::identity());
  for (std::size_t k = 0; k < upper; ++k)
    chain.emplace_back(find_in_store(levels[k].block->entities, path[k]), levels[k].transform);
  // Attribute display counts as 1 when the variable is missing or is not a whole number.
  std::int64_t mode = 1;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "ATTMODE"))
    if (auto n = doc::header_value_as_int(*v)) mode = *n;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // The last link is the edited reference. When attribute definitions are edited, they are
    // placed as working objects, and its texts would lie on top of them.
    if ((attdefs && i + 1 == chain.size()) || !chain[i].first) continue;
    // Link i of the chain is a reference to the block of level i, so both lists share the index.
    const doc::BlockDefinition* shown = i < levels.size() ? levels[i].block.get() : nullptr;
    for (doc::Entity& text : attribute_texts(*chain[i].first, shown, mode)) {
      doc::transform_entity(text.kind, chain[i].second);
      out.push_back(std::move(text));
    }
  }
  return out;
}

Json handle_list(const std::vector<doc::Handle>& handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

}  // namespace

std::vector<doc::Handle> working_handles(const doc::ReferenceEdit& edit) { return edit.working_set; }

// Decides whether one reference can be edited and returns its block with the transform from block
// to drawing coordinates. The parent transform is identity for the outermost reference and the
// transform of the enclosing level for a nested one.
std::expected<EditLevel, CommandError> resolve_edit_level(const doc::Drawing& d, const doc::Insert& ref,
                                                          const geom::Affine2& parent) {
  const doc::SharedBlock block = doc::block_by_name(d, ref.block);
  if (!block) return std::unexpected(invalid_params("refedit", fmt::format("block \"{}\" not found", ref.block)));
  if (block->xref_path)
    return std::unexpected(
        invalid_params("refedit", fmt::format("\"{}\" is an external reference: editing it in place would write "
                                              "its source drawing, which is not available yet. Open it with "
                                              "XOPEN, edit and save it, then reload.",
                                              block->name)));
  // A leading asterisk marks blocks the program generates, such as those behind dimensions, as
  // opposed to blocks with a name of the user's.
  if (block->name.starts_with('*'))
    return std::unexpected(invalid_params(
        "refedit", fmt::format("\"{}\" is generated geometry and can't be edited in place", block->name)));
  const geom::Affine2 m = geom::affine2_compose(parent, doc::insert_transform(ref, {block->base_point.x, block->base_point.y}));
  // Absolute values let a mirrored reference through: scales of -2 and 2 are equal here, while 2
  // and 2.1 differ by far more than the relative tolerance of 1e-9.
  const double sx = std::fabs(ref.scale.x), sy = std::fabs(ref.scale.y);
  const bool finite = std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
                      std::isfinite(m.e) && std::isfinite(m.f);
  // The determinant must not be near zero, because saving sends the objects back through the
  // inverse of this transform.
  if (!finite || std::fabs(m.det()) < 1e-12 || std::fabs(sx - sy) > std::max(sx, sy) * 1e-9)
    return std::unexpected(invalid_params(
        "refedit", "the reference must be scaled equally in X and Y (and not flat) to be edited in place"));
  return EditLevel{block, m};
}

// Walks from the reference in the drawing down the path, looking each handle up in the block found
// just before it. The result begins with the outermost block and ends with the one to edit, and an
// error at any level ends the walk.
std::expected<std::vector<EditLevel>, CommandError> resolve_edit_levels(const doc::Drawing& d, doc::Handle reference,
                                                                        const std::vector<doc::Handle>& path) {
  const doc::Entity* e = find_anywhere(d, reference);
  const auto* ins = e ? e->kind.get_if<doc::Insert>() : nullptr;
  if (!ins) return std::unexpected(invalid_params("refedit", "select a block reference"));
  std::vector<EditLevel> levels;
  auto first = resolve_edit_level(d, *ins, geom::Affine2::identity());
  if (!first) return std::unexpected(first.error());
  levels.push_back(std::move(*first));
  for (std::size_t k = 0; k < path.size() && k < kMaxPath; ++k) {
    // This refers into the vector that push_back may move, so it is taken anew in each round and
    // not used after the level is added.
    const EditLevel& last = levels.back();
    const doc::Entity* nested = find_in_store(last.block->entities, path[k]);
    if (!nested)
      return std::unexpected(invalid_params(
          "refedit", fmt::format("block \"{}\" has no object {}", last.block->name, doc::handle_hex(path[k]))));
    const auto* nested_ins = nested->kind.get_if<doc::Insert>();
    if (!nested_ins)
      return std::unexpected(invalid_params("refedit", fmt::format("object {} of block \"{}\" is not a block reference",
                                                                   doc::handle_hex(path[k]), last.block->name)));
    auto level = resolve_edit_level(d, *nested_ins, last.transform);
    if (!level) return std::unexpected(level.error());
    levels.push_back(std::move(*level));
  }
  return levels;
}

// Expects the levels that resolve_edit_levels gives for the same reference and path. Without a
// filter each ordinary object of the block becomes a working object; with one, the objects outside
// it are placed as faded originals.
std::expected<doc::ReferenceEdit, CommandError> open_reference_edit(Session& session, doc::Handle reference,
                                                                    const std::vector<doc::Handle>& path,
                                                                    const std::vector<EditLevel>& levels,
                                                                    const std::optional<std::set<std::uint64_t>>& filter,
                                                                    bool attdefs) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (levels.empty()) return std::unexpected(invalid_params("refedit", "select a block reference"));
  const EditLevel& edited = levels.back();
  const doc::Entity* ref = find_anywhere(*slot->drawing, reference);
  doc::ReferenceEdit record;
  record.block_name = edited.block->name;
  record.reference = reference;
  // Kept because the reference is hidden below, so that ending the edit can tell whether it was
  // visible before.
  record.reference_visible = ref ? ref->common.visible : false;
  record.transform = edited.transform;
  record.fade = std::min<std::uint8_t>(session.settings.xfadectl, 90);
  // Everything up to the assignment to slot->drawing touches just this copy, so handles and layers
  // added before an error vanish with it.
  doc::Drawing work = *slot->drawing;
  for (doc::Entity& c : context_copies(work, reference, path, levels, attdefs)) {
    auto h = next_handle(work);
    if (!h) return std::unexpected(h.error());
    c.handle = *h;
    if (auto added = add_to_reference_space(work, reference, std::move(c), "refedit"); !added)
      return std::unexpected(added.error());
    // A source of 0 marks a context copy, which change_working_set will not let into the working
    // set.
    record.originals.push_back({h->value, 0});
  }
  // for_each goes through the whole store, so the first error is kept here and the remaining
  // objects are skipped.
  std::optional<CommandError> failure;
  edited.block->entities.for_each([&](const doc::Entity& e) {
    if (failure) return;
    bool working;
    if (const auto* ad = e.kind.get_if<doc::AttDef>()) {
      // A definition skipped here gets no entry in the record, and saving then keeps it in the
      // block as it was.
      if (!attdefs || ad->constant) return;
      working = true;
    } else {
      // The filter holds handles of objects in the block, not those of the copies placed in the
      // drawing.
      working = !filter || filter->contains(e.handle.value);
    }
    auto h = next_handle(work);
    if (!h) {
      failure = h.error();
      return;
    }
    if (auto added = add_to_reference_space(work, reference, transformed_copy(e, edited.transform, *h), "refedit"); !added) {
      failure = added.error();
      return;
    }
    if (working)
      append_working(record, e.handle, *h);
    else
      record.originals.push_back({h->value, e.handle.value});
  });
  if (failure) return std::unexpected(*failure);
  // Looked up after the copies are in, and hidden last: the copies find their space through this
  // reference, which stays in the store while invisible.
  doc::EntityStore* space = reference_space(work, reference);
  if (!space || !doc::set_entity_visible(*space, reference, false))
    return std::unexpected(invalid_params("refedit", doc::doc_error_display(doc::DocError::no_such_entity(reference))));
  work.reference_edit = record;
  slot->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  // Comes after the new drawing is in place, because the selected handles exist only there.
  set_selection(session, record.working_set);
  return record;
}

// The test runs on the block's own objects seen through the level's transform, so the handle
// returned is the one in the block, fit for a path or a filter.
std::optional<doc::Handle> pick_in_edit_level(const doc::Drawing& d, const EditLevel& level, double x, double y,
                                              double aperture) {
  auto hit = nearest_pickable_entity(d, level.block->entities, {x, y}, aperture, level.transform);
  if (!hit) return std::nullopt;
  return hit->first;
}

// Both lists are checked against the current state before anything moves, then additions are made
// before removals. An unknown handle or a removal of something outside the set refuses the whole
// call.
std::expected<Json, CommandError> change_working_set(Session& session, const std::vector<doc::Handle>& add,
                                                     const std::vector<doc::Handle>& remove) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!slot->drawing->reference_edit)
    return std::unexpected(invalid_params("refset", "no block reference is being edited (REFEDIT)"));
  doc::ReferenceEdit r = *slot->drawing->reference_edit;
  // Needed for removals, which bring a changed copy back into block coordinates.
  const std::optional<geom::Affine2> inverse = invert_affine(r.transform);
  if (!inverse) return std::unexpected(invalid_params("refset", "the reference can't be inverted"));
  // A working copy that was deleted can still be taken out of the working set, so that
  // saving keeps its block object instead of deleting it.
  for (const auto* list : {&add, &remove})
    for (doc::Handle h : *list)
      if (!find_anywhere(*slot->drawing, h) && !(list == &remove && is_working(r, h)))
        return std::unexpected(invalid_params("refset", fmt::format("no object {}", doc::handle_hex(h))));
  for (doc::Handle h : remove)
    if (!is_working(r, h))
      return std::unexpected(
          invalid_params("refset", fmt::format("object {} is not in the working set", doc::handle_hex(h))));
  const doc::SharedBlock block = doc::block_by_name(*slot->drawing, r.block_name);
  if (!block)
    return std::unexpected(
        invalid_params("refset", fmt::format("block \"{}\" is gone; REFCLOSE Discard", r.block_name)));
  doc::Drawing work = *slot->drawing;
  std::uint64_t added = 0, removed = 0;
  for (doc::Handle h : add) {
    // The hidden reference can't join its own edit, and a handle listed twice is taken once, since
    // the first round has already put it in the set.
    if (h == r.reference || is_working(r, h)) continue;
    // An entry here is {copy, source}. Finding the handle means that it is a faded copy of a block
    // object, and not an ordinary object of the drawing.
    auto faded = std::find_if(r.originals.begin(), r.originals.end(), [&](const auto& o) { return o[0] == h.value; });
    if (faded != r.originals.end() && (*faded)[1] == 0) continue;  // a context copy
    if (faded != r.originals.end()) {
      // Read out before the erase below, which ends the life of the iterator.
      const doc::Handle source{(*faded)[1]};
      r.originals.erase(faded);
      doc::remove_entity_by_handle(work, h);
      std::optional<doc::Entity> content;
      // An object that was edited and then taken out has its changed form stored here, and that
      // form goes before the block's original. It is moved out of the list, as the working copy
      // now carries the changes.
      if (auto w = std::find_if(r.saved_entities.begin(), r.saved_entities.end(),
                                [&](const doc::Entity& e) { return e.handle == source; });
          w != r.saved_entities.end()) {
        content = std::move(*w);
        r.saved_entities.erase(w);
      } else if (const doc::Entity* original = find_in_store(block->entities, source)) {
        content = *original;
      }
      if (!content) continue;
      auto fresh = next_handle(work);
      if (!fresh) return std::unexpected(fresh.error());
      if (auto ok = add_to_reference_space(work, r.reference, transformed_copy(*content, r.transform, *fresh), "refset"); !ok)
        return std::unexpected(ok.error());
      // The object returns under a new handle but keeps its source, so saving puts it in the place
      // of the same block object.
      append_working(r, source, *fresh);
    } else {
      // An ordinary object joins where it stands under its own handle; it moves into the block
      // only on saving.
      append_working(r, std::nullopt, h);
    }
    ++added;
  }
  for (doc::Handle h : remove) {
    // A handle listed twice has already left the set in an earlier round.
    if (!is_working(r, h)) continue;
    // Asked before drop_working, which deletes the entry that holds the answer.
    const std::optional<doc::Handle> source = working_source(r, h);
    drop_working(r, h);
    ++removed;
    // An object that joined or was drawn simply stays in the drawing once it is off the list.
    if (!source) continue;
    const doc::Entity* object = find_anywhere(work, h);
    // The copy was deleted. With its entry gone, saving finds no placed copy for the source and
    // keeps the block's object.
    if (!object) continue;
    // Stored in block coordinates under the source's handle, the form in which saving writes it. A
    // reference at (10, 0) with scale 2 and base point (0, 0) turns a copy's point (14, 0) into
    // (2, 0).
    doc::Entity in_block = transformed_copy(*object, *inverse, *source);
    doc::remove_entity_by_handle(work, h);
    auto fresh = next_handle(work);
    if (!fresh) return std::unexpected(fresh.error());
    if (auto ok = add_to_reference_space(work, r.reference, transformed_copy(in_block, r.transform, *fresh), "refset"); !ok)
      return std::unexpected(ok.error());
    // From here on the object is a faded original again, though it shows its edited form.
    r.originals.push_back({fresh->value, source->value});
    // Removes an older version first, so that a source has one saved form at most.
    std::erase_if(r.saved_entities, [&](const doc::Entity& e) { return e.handle == *source; });
    r.saved_entities.push_back(std::move(in_block));
  }
  work.reference_edit = r;
  // The record goes in together with the objects it names, so no reader sees one without the
  // other.
  slot->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  return Json{{"working", handle_list(r.working_set)}, {"added", added}, {"removed", removed}};
}

// The lenient form of a removal: objects outside the set are counted and passed over, where
// change_working_set would refuse the call.
std::expected<Json, CommandError> remove_from_working_set(Session& session, const std::vector<doc::Handle>& handles) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!slot->drawing->reference_edit)
    return std::unexpected(invalid_params("refset", "no block reference is being edited (REFEDIT)"));
  std::vector<doc::Handle> in_set;
  std::uint64_t ignored = 0;
  for (doc::Handle h : handles) {
    const bool working = is_working(*slot->drawing->reference_edit, h);
    // A working copy that was deleted no longer exists in the drawing, but it may still be taken
    // out of the set.
    if (!working && !find_anywhere(*slot->drawing, h))
      return std::unexpected(invalid_params("refset", fmt::format("no object {}", doc::handle_hex(h))));
    if (working)
      in_set.push_back(h);
    else
      ++ignored;
  }
  // The list now holds just members of the set, so the strict membership check passes.
  auto r = change_working_set(session, {}, in_set);
  if (!r) return r;
  (*r)["ignored"] = ignored;
  return r;
}

// Saving rebuilds the block from three sources: working copies, saved forms of objects taken out,
// and originals left untouched. Joined and drawn objects are then added. Without saving, the
// copies are dropped and the object count stays 0.
std::expected<Json, CommandError> close_reference_edit(Session& session, bool save) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (!slot->drawing->reference_edit)
    return std::unexpected(invalid_params("refclose", "no block reference is being edited (REFEDIT)"));
  // A copy, because the record is still needed after it has been removed from the drawing.
  const doc::ReferenceEdit r = *slot->drawing->reference_edit;
  doc::Drawing work = *slot->drawing;
  std::uint64_t objects = 0;
  if (save) {
    const doc::SharedBlock block = doc::block_by_name(work, r.block_name);
    if (!block)
      return std::unexpected(
          invalid_params("refclose", fmt::format("block \"{}\" is gone; use REFCLOSE Discard", r.block_name)));
    const std::optional<geom::Affine2> inverse = invert_affine(r.transform);
    if (!inverse)
      return std::unexpected(invalid_params("refclose", "the reference can't be inverted; use REFCLOSE Discard"));
    std::vector<doc::Entity> contents;
    block->entities.for_each([&](const doc::Entity& e) {
      // Going through the old block keeps its order and its handles. A source with a placed copy
      // takes the copy's present form; if that copy is gone, the user deleted it and the object is
      // left out.
      auto p = std::find_if(r.placed.begin(), r.placed.end(), [&](const auto& w) { return w[0] == doc::kPlacedCopy && w[1] == e.handle.value; });
      if (p != r.placed.end()) {
        if (const doc::Entity* working = find_anywhere(work, doc::Handle{(*p)[2]}))
          contents.push_back(transformed_copy(*working, *inverse, e.handle));
        return;
      }
      auto w = std::find_if(r.saved_entities.begin(), r.saved_entities.end(),
                            [&](const doc::Entity& s) { return s.handle == e.handle; });
      // Without a placed copy, the form saved on removal is used if there is one, otherwise the
      // block's object as it is.
      contents.push_back(w != r.saved_entities.end() ? *w : e);
    });
    std::vector<doc::Handle> moved;
    // Second pass, for objects that had no place in the block. Each gets a new handle, while the
    // one it has in the drawing is noted in `moved` for removal later.
    for (const auto& p : r.placed) {
      if (p[0] == doc::kPlacedCopy) continue;
      const doc::Entity* joined = find_anywhere(work, doc::Handle{p[2]});
      if (!joined) continue;
      auto h = next_handle(work);
      if (!h) return std::unexpected(h.error());
      contents.push_back(transformed_copy(*joined, *inverse, *h));
      moved.push_back(doc::Handle{p[2]});
    }
    // Checked on the finished list and before the block is replaced: an inserted reference to the
    // same block, direct or through another block, would make it contain itself.
    if (block_contains_block(work.blocks, contents, r.block_name))
      return std::unexpected(
          invalid_params("refclose", fmt::format("Block \"{}\" would reference itself; remove that reference or use "
                                                 "REFCLOSE Discard.",
                                                 r.block_name)));
    doc::BlockDefinition updated = *block;
    // Starts from an empty store, as putting the contents into the old one would leave deleted
    // objects behind.
    updated.entities = doc::new_entity_store();
    for (doc::Entity& e : contents) doc::store_upsert_entity(updated.entities, std::move(e));
    objects = updated.entities.count();
    // The table may spell the name in another letter case. Writing under the recorded spelling
    // could then add a second entry instead of replacing the block.
    std::string key = r.block_name;
    for (const auto& [name, b] : work.blocks)
      if (base::ascii_iequal(name, r.block_name)) {
        key = name;
        break;
      }
    work.blocks[key] = std::make_shared<const doc::BlockDefinition>(std::move(updated));
    // Waits until the block has its copies, because these are taken from the objects being removed
    // here.
    for (doc::Handle h : moved) doc::remove_entity_by_handle(work, h);
  }
  // The copies go; what joined or was drawn stays as ordinary objects, unless a save
  // has just moved it into the block.
  doc::end_reference_edit(work, r);
  slot->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  set_selection(session, {});
  return Json{{"block", r.block_name}, {"saved", save}, {"objects", objects}};
}

// Compares the drawing from before a command with the present one. A change to an object outside
// the working set brings the old drawing back and returns the message to show; otherwise new
// objects join the set and nothing is returned.
std::optional<std::string> check_reference_edit_after_command(Session& session, const std::shared_ptr<const doc::Drawing>& before,
                                                              std::string_view id) {
  // For refset.add this is refset; an id without a dot is taken whole. The commands of the edit
  // itself are let through, as they replace faded copies on purpose.
  const std::string_view family = id.substr(0, id.find('.'));
  if (family == "refedit" || family == "refset" || family == "refclose") return std::nullopt;
  if (!before || !before->reference_edit) return std::nullopt;
  const CommandSpec* entry = session.catalog ? find_command(*session.catalog, id) : nullptr;
  // Commands that are unknown or not marked as editing the drawing are not checked.
  if (!entry || !entry->edits_drawing) return std::nullopt;
  DocumentSlot* slot = session.current_document();
  // An equal pointer means that nothing changed. Without a record the edit has ended, for instance
  // because an undo went back past its start.
  if (!slot || !slot->drawing || slot->drawing == before || !slot->drawing->reference_edit) return std::nullopt;
  const doc::ReferenceEdit& was = *before->reference_edit;
  // Another reference means another edit, for which the old working set says nothing.
  if (slot->drawing->reference_edit->reference != was.reference) return std::nullopt;
  const doc::Drawing& now = *slot->drawing;
  // Uses the set from before the command, so an object can't become allowed through the command
  // that changed it.
  auto allowed = [&](doc::Handle h) { return h == was.reference || is_working(was, h); };
  bool broken = false;
  auto compare = [&](const doc::EntityStore& store) {
    if (broken) return;
    for (const doc::SharedChunk& chunk : store.chunks())
      for (const doc::SharedEntity& e : chunk->entities) {
        if (!e || allowed(e->handle)) continue;
        // Compares addresses, not contents: versions of a drawing share the objects they leave
        // alone, so another address means that the object was replaced. This stays quick in large
        // drawings.
        const doc::SharedEntity* current = doc::entity_by_handle(now, e->handle);
        if (!current || current->get() != e.get()) {
          broken = true;
          return;
        }
      }
  };
  compare(before->model);
  for (const doc::DrawingLayout& l : before->layouts) compare(l.entities);
  if (broken) {
    // Takes back the whole command, including its changes to working objects.
    slot->drawing = before;
    return std::string("Only the working set can be edited during REFEDIT (REFSET adds objects, REFCLOSE ends the edit).");
  }
  // The old handle seed separates objects made by this command from those already there. The list
  // is complete before the drawing is opened for writing, since `now` refers to the drawing held
  // by the slot.
  std::vector<doc::Handle> fresh = new_working_set_handles(now.model, before->handle_seed, *now.reference_edit);
  for (const doc::DrawingLayout& l : now.layouts)
    for (doc::Handle h : new_working_set_handles(l.entities, before->handle_seed, *now.reference_edit)) fresh.push_back(h);
  if (!fresh.empty()) {
    doc::ReferenceEdit& edit = *doc::drawing_make_mut(slot->drawing).reference_edit;
    // Marked as drawn and without a source, so saving gives the object a place of its own in the
    // block.
    for (doc::Handle h : fresh) append_working(edit, std::nullopt, h, true);
  }
  return std::nullopt;
}

}  // namespace quodra::engine
