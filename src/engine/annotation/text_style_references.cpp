// One walk over the text-style names an entity holds serves the in-use test and the
// rename, so the two can never disagree about what counts as a reference.
#include "engine/annotation/text_style_references.h"

#include <functional>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/linetype.h"
#include "doc/text_style_names.h"

namespace quodra::engine {

namespace {

using doc::is_text_style_key;
using doc::visit_text_style_names;

// Handles are gathered before anything is edited, so no store changes while it is being walked.
// `pred` sees a const entity and `edit` a mutable one, and `edit` runs only on entities that
// matched.
template <class Pred, class Edit>
void edit_matching(doc::Drawing& d, Pred&& pred, Edit&& edit) {
  auto in_store = [&](const doc::EntityStore& store) {
    std::vector<doc::Handle> out;
    store.for_each([&](const doc::Entity& e) {
      if (pred(e)) out.push_back(e.handle);
    });
    return out;
  };
  auto apply = [&](doc::EntityStore& store, const std::vector<doc::Handle>& handles) {
    for (doc::Handle h : handles) doc::store_edit_entity(store, h, edit);
  };
  // Model space, then paper spaces, then block definitions; each store is searched and edited
  // before the next one is looked at.
  apply(d.model, in_store(d.model));
  for (doc::DrawingLayout& l : d.layouts) apply(l.entities, in_store(l.entities));
  for (auto& [name, block] : d.blocks) {
    if (!block) continue;
    const std::vector<doc::Handle> handles = in_store(block->entities);
    // make_block_unique is called only for a block with a match, so definitions with nothing to
    // edit are left as they are.
    if (!handles.empty()) apply(doc::make_block_unique(block).entities, handles);
  }
}

// A dimension's text style: its own override, else its dimension style's.
std::string dimension_text_style(const doc::Drawing& d, const doc::Dimension& dim) {
  // The first text-style key holding a string wins, and an override of another type is passed
  // over. The name is returned even if no such style exists.
  if (dim.overrides)
    for (const auto& [key, value] : *dim.overrides)
      if (is_text_style_key(key) && value.get().is_string()) return value.get().get<std::string>();
  const doc::DimStyle* s = doc::dim_style_by_name(d, dim.style);
  // A dimension whose style is not in the drawing counts as set in "Standard".
  return s ? s->text_style : std::string("Standard");
}

}  // namespace

// Compared as the drawing looks styles up (letter case aside, nothing trimmed): a name
// with blanks around it resolves to no style, so it neither uses nor follows one.
bool entity_uses_text_style(const doc::Entity& e, std::string_view style) {
  bool found = false;
  // The visitor calls back for each name the entity holds and is not stopped early; once `found`
  // is true the remaining comparisons are skipped.
  visit_text_style_names(e.kind, [&](const std::string& name) { found = found || base::ascii_iequal(name, style); });
  return found;
}

// An entity appears once however many of its names match. Block definitions are not searched here,
// so a caller that needs them must walk d.blocks itself, as the rename does.
std::vector<doc::Handle> entities_using_text_style(const doc::Drawing& d, std::string_view style) {
  std::vector<doc::Handle> out;
  auto look = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      if (entity_uses_text_style(e, style)) out.push_back(e.handle);
    });
  };
  look(d.model);
  for (const doc::DrawingLayout& l : d.layouts) look(l.entities);
  return out;
}

// Lower-casing merges spellings: "Notes" and "NOTES" give the one entry "notes". A lookup in the
// set must therefore lower-case its name first.
std::unordered_set<std::string> text_styles_in_use(const doc::Drawing& d) {
  std::unordered_set<std::string> out;
  auto add = [&](const std::string& name) { out.insert(base::ascii_to_lower(name)); };
  for (const doc::DimStyle& s : d.dim_styles) add(s.text_style);
  for (const doc::MLeaderStyle& s : d.mleader_styles) add(s.text_style);
  for (const doc::TableStyle& s : d.table_styles)
    for (const doc::CellStyle& c : s.cell_styles) add(c.text_style);
  // A linetype's text elements are written in a text style of the drawing.
  for (const doc::Linetype& lt : d.linetypes)
    for (const doc::LinetypeElement& el : lt.elements)
      if (el.style) add(*el.style);
  auto look = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) { visit_text_style_names(e.kind, add); });
  };
  look(d.model);
  for (const doc::DrawingLayout& l : d.layouts) look(l.entities);
  // A block entry can hold a null pointer, so it is tested before its entities are read.
  for (const auto& [name, block] : d.blocks)
    if (block) look(block->entities);
  return out;
}

// Builds the whole set for a single answer. To test many styles, call text_styles_in_use once and
// look each name up in the result.
bool text_style_in_use(const doc::Drawing& d, std::string_view style) {
  return text_styles_in_use(d).contains(base::ascii_to_lower(style));
}

// Covers the same places as text_styles_in_use: style tables, linetype elements, spaces and
// blocks. A new kind of reference has to be added to both, or a style could be reported as used
// under a name the rename leaves behind. The style table itself is not touched here.
void rename_text_style_references(doc::Drawing& d, std::string_view from, const std::string& to) {
  for (doc::DimStyle& s : d.dim_styles)
    if (base::ascii_iequal(s.text_style, from)) s.text_style = to;
  for (doc::MLeaderStyle& s : d.mleader_styles)
    if (base::ascii_iequal(s.text_style, from)) s.text_style = to;
  for (doc::TableStyle& s : d.table_styles)
    for (doc::CellStyle& c : s.cell_styles)
      if (base::ascii_iequal(c.text_style, from)) c.text_style = to;
  for (doc::Linetype& lt : d.linetypes)
    for (doc::LinetypeElement& el : lt.elements)
      if (el.style && base::ascii_iequal(*el.style, from)) el.style = to;
  // One edit serves the spaces and the blocks alike, and it holds its own copy of the old name.
  const std::function<void(doc::Entity&)> rename = doc::rename_entity_text_style(std::string(from), to);
  // The list of handles is complete before the first edit, so changing entities does not disturb
  // the search.
  for (doc::Handle h : entities_using_text_style(d, from)) (void)doc::modify_entity_by_handle(d, h, rename);
  // Objects inside block definitions name styles too.
  for (auto& [name, block] : d.blocks) {
    if (!block) continue;
    // The search runs on the definition as it stands; only a block with matches goes on to
    // make_block_unique.
    std::vector<doc::Handle> handles;
    block->entities.for_each([&](const doc::Entity& e) {
      if (entity_uses_text_style(e, from)) handles.push_back(e.handle);
    });
    if (handles.empty()) continue;
    // The store is taken from the block that make_block_unique returns, so the edits land in that
    // copy.
    doc::EntityStore& store = doc::make_block_unique(block).entities;
    for (doc::Handle h : handles) doc::store_edit_entity(store, h, rename);
  }
}

// Finds dimensions that name the style by an override as well as those that get it from their
// dimension style. One that has no generated block is skipped, since there is nothing to clear.
void refresh_dimensions_of_text_style(doc::Drawing& d, std::string_view style) {
  // The predicate reads dimension styles while the drawing is being edited. That works because the
  // edit resets only a dimension's block, never a style.
  const doc::Drawing& view = d;
  edit_matching(
      d,
      [&](const doc::Entity& e) {
        const auto* dim = e.kind.get_if<doc::Dimension>();
        return dim && dim->block && base::ascii_iequal(dimension_text_style(view, *dim), style);
      },
      [](doc::Entity& e) { e.kind.get_if<doc::Dimension>()->block.reset(); });
}

}  // namespace quodra::engine
