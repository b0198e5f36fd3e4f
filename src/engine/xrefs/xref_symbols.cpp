// Entity symbol visits, dependent and bound names, and binding one dependent record.
#include "engine/xrefs/xref_symbols.h"

#include <fmt/format.h>

#include <set>
#include <vector>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/text_filters.h"

namespace quodra::engine {

namespace {

// Walks the record names an entity carries and uses that one walk to collect names containing a
// bar, to rewrite them, and to find which blocks are inserted. Binding recurses between
// bind_xref_symbol, which checks a name and copies its table record, and bind_block, which binds
// what the block's entities name before it builds the copy. The drawing is the shared state: a
// record added by one step is found by the next, so a dependency met twice is copied once. The
// last function instead returns a drawing with the content of loaded references taken out.
void visit_name(std::string& field, SymbolKind kind, const SymbolNameCallback& cb) {
  if (std::optional<std::string> renamed = cb(kind, field)) field = std::move(*renamed);
}

void visit_name(doc::SharedName& field, SymbolKind kind, const SymbolNameCallback& cb) {
  if (std::optional<std::string> renamed = cb(kind, field)) field = *renamed;
}

template <class T>
bool name_in(const std::vector<T>& table, std::string_view name) {
  for (const T& r : table)
    if (base::ascii_iequal(r.name, name)) return true;
  return false;
}

// Deepest level bind_xref_symbol accepts: a call at depth 16 still runs, one at 17 fails. Each
// dependency followed adds one, so blocks that insert one another end in an error instead of
// endless recursion.
constexpr int kMaxBindDepth = 16;

}  // namespace

void rename_attribute_symbols(const SymbolNameCallback& cb, doc::Attrib& a) {
  visit_name(a.text.style, SymbolKind::TextStyle, cb);
  // An unset layer or linetype is not shown to the callback, so a visit cannot give the attribute
  // a value it lacked.
  if (a.props.layer) visit_name(*a.props.layer, SymbolKind::Layer, cb);
  if (a.props.linetype) visit_name(*a.props.linetype, SymbolKind::Linetype, cb);
}

// An entity whose kind has no branch below has just its common layer and linetype visited.
void visit_entity_symbol_names(doc::Entity& e, const SymbolNameCallback& cb) {
  visit_name(e.common.layer, SymbolKind::Layer, cb);
  visit_name(e.common.linetype, SymbolKind::Linetype, cb);
  if (auto* t = e.kind.get_if<doc::Text>()) {
    visit_name(t->style, SymbolKind::TextStyle, cb);
  } else if (auto* m = e.kind.get_if<doc::MText>()) {
    visit_name(m->style, SymbolKind::TextStyle, cb);
  } else if (auto* ad = e.kind.get_if<doc::AttDef>()) {
    rename_attribute_symbols(cb, *ad);
  } else if (auto* ins = e.kind.get_if<doc::Insert>()) {
    visit_name(ins->block, SymbolKind::Block, cb);
    for (doc::Attrib& a : ins->attribs) rename_attribute_symbols(cb, a);
  } else if (auto* dim = e.kind.get_if<doc::Dimension>()) {
    visit_name(dim->style, SymbolKind::DimStyle, cb);
    if (dim->block) visit_name(*dim->block, SymbolKind::Block, cb);
  } else if (auto* ld = e.kind.get_if<doc::Leader>()) {
    visit_name(ld->style, SymbolKind::DimStyle, cb);
  } else if (auto* ml = e.kind.get_if<doc::MLeader>()) {
    visit_name(ml->style, SymbolKind::MLeaderStyle, cb);
    // Text and block are tested separately, so a multileader holding both has both names visited.
    if (ml->text) visit_name(ml->text->style, SymbolKind::TextStyle, cb);
    if (ml->block) visit_name(ml->block->block, SymbolKind::Block, cb);
  } else if (auto* tb = e.kind.get_if<doc::Table>()) {
    visit_name(tb->style, SymbolKind::TableStyle, cb);
  }
}

std::optional<std::string> bound_name_lookup(const SymbolRenameMap& map, SymbolKind kind, std::string_view name) {
  // The map compares keys exactly, so ignoring case rests on both sides upper-casing: bind_block
  // stores its keys through the same function. The key "A|WALL" is found for the name "a|Wall".
  auto it = map.find({kind, base::ascii_to_upper(name)});
  if (it == map.end()) return std::nullopt;
  return it->second;
}

void record_xref_dependent_name(XrefDependentNames& names, SymbolKind kind, std::string_view name) {
  // Spellings that differ in case are separate entries here, yet they fall on one key once
  // bind_block upper-cases them.
  if (name.find('|') != std::string_view::npos) names.insert({kind, std::string(name)});
}

bool xref_keeps_name(SymbolKind kind, std::string_view name) {
  // Without this, prefix_with_xref_name would turn an empty field into a bare "XREF|".
  if (name.empty()) return true;
  if (kind == SymbolKind::Layer) return name == "0";
  if (kind == SymbolKind::Linetype)
    return base::ascii_iequal(name, "ByLayer") || base::ascii_iequal(name, "ByBlock") ||
           base::ascii_iequal(name, "Continuous");
  return false;
}

std::string xref_dependent_name(std::string_view xref, std::string_view name) {
  return fmt::format("{}|{}", xref, name);
}

// The result has the meaning a SymbolNameCallback gives it. For xref "A", layer "0" yields none
// and stays, while layer "Walls" yields "A|Walls".
std::optional<std::string> prefix_with_xref_name(std::string_view xref, SymbolKind kind, std::string_view name) {
  if (xref_keeps_name(kind, name)) return std::nullopt;
  return xref_dependent_name(xref, name);
}

bool symbol_name_exists(const doc::Drawing& d, SymbolKind kind, std::string_view name) {
  switch (kind) {
    case SymbolKind::Layer: return name_in(d.layers, name);
    case SymbolKind::Linetype: return name_in(d.linetypes, name);
    case SymbolKind::TextStyle: return name_in(d.text_styles, name);
    case SymbolKind::DimStyle: return name_in(d.dim_styles, name);
    case SymbolKind::Block: return doc::block_by_name(d, name) != nullptr;
    case SymbolKind::MLeaderStyle: return name_in(d.mleader_styles, name);
    case SymbolKind::TableStyle: return name_in(d.table_styles, name);
  }
  // Reached only for a value that is no enumerator, since the switch covers them all.
  return false;
}

std::string bars_bound(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '|')
      out += "$0$";
    else
      out.push_back(c);
  }
  return out;
}

// The caller has already cut at the first bar. For "A|B|C" it passes "A" and "B|C", and the result
// is "A$0$B$0$C".
std::string bound_symbol_name(std::string_view xref, std::string_view rest) {
  return fmt::format("{}$0${}", xref, bars_bound(rest));
}

void remove_blocks_with_prefix(doc::Drawing& d, std::string_view prefix) {
  // Whole characters only: a prefix ending inside a multi-byte character matches
  // nothing, which a byte compare of the prefix's length gives, since the prefix
  // itself is whole.
  for (auto it = d.blocks.begin(); it != d.blocks.end();) {
    if (base::has_prefix_ci(it->first, prefix))
      it = d.blocks.erase(it);
    else
      ++it;
  }
}

namespace {

// Goes over the entities twice: once to gather dependent names, once to write copies with the
// bound ones. All binding happens in between, so the second pass only looks names up.
std::expected<std::string, std::string> bind_block(doc::Drawing& d, std::string_view name, std::string_view bound,
                                                   int depth) {
  const doc::SharedBlock source = doc::block_by_name(d, name);
  if (!source) return std::unexpected(fmt::format("no block \"{}\"", name));
  XrefDependentNames references;
  source->entities.for_each([&](const doc::Entity& e) {
    // The visit needs an entity it may change and the store hands out const ones, so a clone is
    // visited and then discarded.
    doc::Entity copy = doc::clone_entity(e);
    visit_entity_symbol_names(copy, [&](SymbolKind k, std::string_view n) -> std::optional<std::string> {
      record_xref_dependent_name(references, k, n);
      return std::nullopt;
    });
  });
  SymbolRenameMap renames;
  for (const auto& [kind, ref] : references) {
    auto r = bind_xref_symbol(d, kind, ref, depth + 1);
    // A dependency that cannot be bound stops the block from being added; records bound before it
    // stay in the drawing.
    if (!r) return std::unexpected(r.error());
    renames[{kind, base::ascii_to_upper(ref)}] = *r;
  }
  // Only the fields set below and the entities are carried over; everything else keeps what
  // new_block_definition gives it.
  doc::BlockDefinition block = doc::new_block_definition(std::string(bound));
  block.description = source->description;
  block.base_point = source->base_point;
  block.explodable = source->explodable;
  block.scale_uniformly = source->scale_uniformly;
  block.units = source->units;
  std::string failure;
  source->entities.for_each([&](const doc::Entity& e) {
    // The return after a failure leaves only this callback, not the walk, so the remaining
    // entities have to be skipped here.
    if (!failure.empty()) return;
    doc::Entity copy = doc::clone_entity(e);
    // The source entity stays in the drawing, so its copy takes a handle of its own.
    auto h = doc::take_handle(d);
    if (!h) {
      failure = doc::kHandlesExhausted;
      return;
    }
    copy.handle = *h;
    visit_entity_symbol_names(copy, [&](SymbolKind k, std::string_view n) { return bound_name_lookup(renames, k, n); });
    doc::store_upsert_entity(block.entities, std::move(copy));
  });
  if (!failure.empty()) return std::unexpected(failure);
  // Stored last, so a lookup of the bound name finds either nothing from this call or the finished
  // block.
  d.blocks[std::string(bound)] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  return std::string(bound);
}

}  // namespace

std::expected<std::string, std::string> bind_xref_symbol(doc::Drawing& d, SymbolKind kind, std::string_view name,
                                                         int depth) {
  if (depth > kMaxBindDepth) return std::unexpected(std::string("blocks are nested too deeply"));
  const std::size_t bar = name.find('|');
  // Refuses "|X" and "A|" as well as a name with no bar, so both parts are non-empty from here on.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 >= name.size())
    return std::unexpected(fmt::format("\"{}\" is not an xref-dependent name", name));
  const std::string xref = doc::text_before_bar(name);
  const doc::SharedBlock xref_block = doc::block_by_name(d, xref);
  if (!xref_block || !xref_block->xref_path || xref_block->xref_status != 1)
    return std::unexpected(fmt::format("xref \"{}\" is not loaded", xref));
  if (!symbol_name_exists(d, kind, name)) return std::unexpected(fmt::format("no symbol \"{}\"", name));
  const std::string bound = bound_symbol_name(xref, name.substr(bar + 1));
  // A record already under the bound name is reused unchanged. This keeps repeated binds from
  // adding duplicates and lets several dependents share one copy.
  if (symbol_name_exists(d, kind, bound)) return bound;
  switch (kind) {
    case SymbolKind::Layer: {
      const doc::Layer* found = doc::layer_by_name(d, name);
      if (!found) return std::unexpected(fmt::format("no layer \"{}\"", name));
      // The pointer leads into the vector that push_back may reallocate, so the work is done on a
      // copy.
      doc::Layer copy = *found;
      // A linetype without a bar, such as "Continuous", is already a host name and is kept.
      if (copy.linetype.find('|') != std::string::npos) {
        // Bound before the layer is added: on failure no layer appears, and on success the new one
        // never names a dependent linetype.
        auto lt = bind_xref_symbol(d, SymbolKind::Linetype, copy.linetype, depth + 1);
        if (!lt) return std::unexpected(lt.error());
        copy.linetype = *lt;
      }
      copy.name = bound;
      d.layers.push_back(std::move(copy));
      return bound;
    }
    case SymbolKind::Linetype: {
      const doc::Linetype* found = doc::linetype_by_name(d, name);
      if (!found) return std::unexpected(fmt::format("no linetype \"{}\"", name));
      doc::Linetype copy = *found;
      copy.name = bound;
      d.linetypes.push_back(std::move(copy));
      return bound;
    }
    case SymbolKind::TextStyle: {
      const doc::TextStyle* found = doc::text_style_by_name(d, name);
      if (!found) return std::unexpected(fmt::format("no text style \"{}\"", name));
      doc::TextStyle copy = *found;
      copy.name = bound;
      d.text_styles.push_back(std::move(copy));
      return bound;
    }
    case SymbolKind::DimStyle: {
      const doc::DimStyle* found = doc::dim_style_by_name(d, name);
      if (!found) return std::unexpected(fmt::format("no dimension style \"{}\"", name));
      doc::DimStyle copy = *found;
      if (copy.text_style.find('|') != std::string::npos) {
        // Same order as for layers: "A|Dim" using text style "A|Notes" adds "A$0$Notes" first,
        // then "A$0$Dim".
        auto ts = bind_xref_symbol(d, SymbolKind::TextStyle, copy.text_style, depth + 1);
        if (!ts) return std::unexpected(ts.error());
        copy.text_style = *ts;
      }
      copy.name = bound;
      d.dim_styles.push_back(std::move(copy));
      return bound;
    }
    case SymbolKind::Block: return bind_block(d, name, bound, depth);
    case SymbolKind::MLeaderStyle:
    // A block holding a multileader or table whose style name has a bar fails here too, unless a
    // record with the bound name already exists.
    case SymbolKind::TableStyle: break;
  }
  return std::unexpected(std::string("only blocks, dimension styles, layers, linetypes and text styles can be bound"));
}

std::shared_ptr<const doc::Drawing> drawing_without_xref_content(std::shared_ptr<const doc::Drawing> d) {
  if (!d) return d;
  constexpr std::uint8_t kLoaded = 1;
  std::vector<std::string> loaded;  // prefixes "XREF|"
  std::vector<std::string> emptied;  // xref block keys with content
  for (const auto& [key, b] : d->blocks)
    if (b && b->xref_path && b->xref_status == kLoaded) {
      // The bar belongs to the prefix, so reference "A" does not claim a block named "AB|Door".
      loaded.push_back(key + "|");
      if (!b->entities.empty()) emptied.push_back(key);
    }
  if (loaded.empty()) return d;
  auto came_with_xref = [&](std::string_view name) {
    for (const std::string& p : loaded)
      if (base::has_prefix_ci(name, p)) return true;
    return false;
  };
  std::set<std::string> dropped;
  for (const auto& [key, b] : d->blocks)
    if (came_with_xref(key)) dropped.insert(key);
  // Returning the same pointer spares copying the drawing when there is nothing to take out.
  if (dropped.empty() && emptied.empty()) return d;

  // What the drawing's own objects insert stays, with what those blocks insert in turn.
  std::vector<std::string> kept_names;
  auto note_blocks = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      // Only these kinds name a block; the visit below needs a copy, so the rest (the
      // bulk of a large drawing) is passed over.
      if (!e.kind.get_if<doc::Insert>() && !e.kind.get_if<doc::Dimension>() && !e.kind.get_if<doc::MLeader>()) return;
      doc::Entity copy = e;
      visit_entity_symbol_names(copy, [&](SymbolKind k, std::string_view n) -> std::optional<std::string> {
        if (k == SymbolKind::Block && came_with_xref(n)) kept_names.emplace_back(n);
        return std::nullopt;
      });
    });
  };
  note_blocks(d->model);
  for (const doc::DrawingLayout& l : d->layouts) note_blocks(l.entities);
  // A loaded reference's block is no starting point: its entities insert the very blocks to be
  // dropped, and counting them would keep them all.
  for (const auto& [key, b] : d->blocks)
    if (b && !came_with_xref(key) && !(b->xref_path && b->xref_status == kLoaded)) note_blocks(b->entities);
  // Works through the names until none is left. If the host inserts "A|Door" and that inserts
  // "A|Knob", handling the first takes it off the dropped list and queues the second. A repeated
  // or circular name is no longer in the list, so it adds nothing and the loop ends.
  while (!kept_names.empty()) {
    const std::string name = std::move(kept_names.back());
    kept_names.pop_back();
    for (auto it = dropped.begin(); it != dropped.end(); ++it)
      if (base::ascii_iequal(*it, name)) {
        // Fetched before the erase, which destroys the key that the iterator refers to.
        const doc::SharedBlock b = d->blocks.at(*it);
        dropped.erase(it);
        if (b) note_blocks(b->entities);
        break;
      }
  }

  auto out = std::make_shared<doc::Drawing>(*d);
  for (const std::string& key : dropped) out->blocks.erase(key);
  for (const std::string& key : emptied)
    if (auto it = out->blocks.find(key); it != out->blocks.end())
      doc::make_block_unique(it->second).entities = doc::new_entity_store();
  return out;
}

}  // namespace quodra::engine
