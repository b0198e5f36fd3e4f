// The unreferenced names of a drawing.
#include "engine/names/purge_names.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "doc/header_vars.h"
#include "doc/store_walks.h"
#include "engine/annotation/text_style_references.h"
#include "engine/names/wildcard.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Finds the named records of a drawing that nothing refers to, and the entities that have no
// length or no text. For a named kind, unreferenced_names gathers the names in use as lower-case
// keys and answers the records whose key is neither among them nor on a short list of kept names;
// purge_candidates then narrows that answer by pattern. Blocks are traced as a graph from the
// spaces and dimension styles, while a layer or linetype counts as used by an entity in any block
// definition, inserted or not. Deleting is left to the caller, except that purge_plot_style_names
// edits the drawing's list itself.
constexpr std::size_t kEntityWalkLimit = 5'000'000;
constexpr std::size_t kBlockPopLimit = 100'000;
constexpr std::size_t kMaxPatterns = 1000;

// The name sets built here hold this form, so a lookup must pass through it too: "Walls" and
// "WALLS" both become "walls".
std::string key(std::string_view name) { return base::ascii_to_lower(name); }

// Model space, then each layout's paper space, then (with blocks) every block
// definition; at most kEntityWalkLimit entities.
template <class F>
void walk_entities(const doc::Drawing& d, bool blocks, F&& f) {
  // One count runs through the spaces and the blocks together; it does not start again for each
  // store.
  std::size_t left = kEntityWalkLimit;
  auto store = [&](const doc::EntityStore& s) {
    for (const doc::SharedChunk& chunk : s.chunks())
      for (const doc::SharedEntity& e : chunk->entities) {
        // Tested before an entity is taken, so a drawing with exactly the limit still has its last
        // entity visited. The false ends the whole walk, not just this store.
        if (left == 0) return false;
        --left;
        f(*e);
      }
    return true;
  };
  if (!store(d.model)) return;
  for (const doc::DrawingLayout& l : d.layouts)
    if (!store(l.entities)) return;
  // A null definition is passed over and the walk goes on; only a spent count ends it.
  if (blocks)
    for (const auto& [name, b] : d.blocks)
      if (b && !store(b->entities)) return;
}

// The blocks one entity refers to.
template <class Push>
void push_references(const doc::Entity& e, Push&& push) {
  if (const auto* i = e.kind.get_if<doc::Insert>()) {
    push(i->block);
  } else if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
    // The dimension's own block is optional. Arrow blocks named in its overrides belong to this
    // one dimension and appear in no style, so they have to be collected here.
    if (dim->block) push(*dim->block);
    if (dim->overrides)
      for (const std::string& name : override_arrow_block_names(*dim->overrides)) push(name);
  } else if (const auto* ml = e.kind.get_if<doc::MLeader>()) {
    if (ml->block) push(ml->block->block);
  }
}

// Entities inside a block definition count even when nothing inserts that block, so a layer used
// only there becomes free once the block itself is gone.
NameSet layers_in_use(const doc::Drawing& d) {
  NameSet used;
  walk_entities(d, true, [&](const doc::Entity& e) { used.insert(key(e.common.layer)); });
  return used;
}

NameSet linetypes_in_use(const doc::Drawing& d) {
  NameSet used;
  walk_entities(d, true, [&](const doc::Entity& e) { used.insert(key(e.common.linetype)); });
  // A layer's linetype counts even if the layer is itself unreferenced, so the layer never loses
  // the linetype it names.
  for (const doc::Layer& l : d.layers) used.insert(key(l.linetype));
  // Styles draw with linetypes too; purging one of those would leave the style naming a
  // linetype the drawing no longer has.
  for (const doc::DimStyle& s : d.dim_styles)
    for (const std::string* lt : {&s.dim_linetype, &s.ext_linetype1, &s.ext_linetype2})
      if (!lt->empty()) used.insert(key(*lt));
  // Empty names are not filtered here; an empty key in the set could only match a record whose own
  // name is empty.
  for (const doc::MLineStyle& s : d.mline_styles)
    for (const doc::MLineElement& el : s.elements) used.insert(key(el.linetype));
  return used;
}

}  // namespace

// The pointer leads into the entity kind passed in, so it must not outlive that entity. Leaders
// give null here; dim_style_of adds them for the search of names in use.
const std::string* entity_dim_style_name(const doc::EntityKind& kind) {
  if (const auto* x = kind.get_if<doc::Dimension>()) return &x->style;
  if (const auto* x = kind.get_if<doc::Tolerance>()) return &x->style;
  return nullptr;
}

namespace {

using StyleOf = const std::string* (*)(const doc::EntityKind&);

// A leader takes its arrow and sizes from its dimension style, so it keeps the style in
// use beside dimensions and tolerances.
const std::string* dim_style_of(const doc::EntityKind& k) {
  if (const std::string* name = entity_dim_style_name(k)) return name;
  if (const auto* x = k.get_if<doc::Leader>()) return &x->style;
  return nullptr;
}
// A plain function and not a lambda with captures, so that it fits the StyleOf pointer. Null means
// the entity has no style of this kind and adds no name.
const std::string* mleader_style_of(const doc::EntityKind& k) {
  const auto* x = k.get_if<doc::MLeader>();
  return x ? &x->style : nullptr;
}
const std::string* mline_style_of(const doc::EntityKind& k) {
  const auto* x = k.get_if<doc::MLine>();
  return x ? &x->style : nullptr;
}
const std::string* table_style_of(const doc::EntityKind& k) {
  const auto* x = k.get_if<doc::Table>();
  return x ? &x->style : nullptr;
}

// One name per referring entity of the store, as stored; false once the budget ran out.
bool store_style_names(const doc::EntityStore& s, std::size_t& budget, StyleOf style_of,
                       std::vector<std::string>& out) {
  for (const doc::SharedChunk& chunk : s.chunks())
    for (const doc::SharedEntity& e : chunk->entities) {
      // The budget is the caller's own variable, so the next store goes on with what is left. With
      // 3 units and two stores of 2 entities, the first answers true and leaves 1; the second
      // looks at one entity and answers false. An entity without a style costs a unit too.
      if (budget == 0) return false;
      --budget;
      if (const std::string* name = style_of(e->kind)) out.push_back(*name);
    }
  return true;
}

// The block definitions by name, each in draw order, one budget unit per entity.
std::vector<std::string> block_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                           std::size_t& budget, StyleOf style_of) {
  std::vector<std::string> out;
  // When the budget ends inside a block, the names found so far stay in the result.
  for (const auto& [name, b] : blocks)
    if (b && !store_style_names(b->entities, budget, style_of, out)) break;
  return out;
}

// Model space, each layout's paper space, then the block definitions, on one budget.
std::vector<std::string> style_names_in_use(const doc::Drawing& d, std::size_t budget, StyleOf style_of,
                                            std::vector<std::string> (*in_blocks)(const std::map<std::string, doc::SharedBlock>&,
                                                                                  std::size_t&)) {
  // The budget came in by value and is passed on by reference, so the stores share it while the
  // caller's limit stays unchanged. style_of and in_blocks must be for the same kind of style, as
  // nothing here compares them.
  std::vector<std::string> out;
  bool more = store_style_names(d.model, budget, style_of, out);
  for (std::size_t i = 0; more && i < d.layouts.size(); ++i) more = store_style_names(d.layouts[i].entities, budget, style_of, out);
  if (more)
    for (std::string& name : in_blocks(d.blocks, budget)) out.push_back(std::move(name));
  return out;
}

// The lists hold one name per referring entity; here repeats and case variants fall together into
// one key.
NameSet name_set(const std::vector<std::string>& names) {
  NameSet used;
  for (const std::string& n : names) used.insert(key(n));
  return used;
}

NameSet plot_styles_in_use(const doc::Drawing& d) {
  NameSet used;
  for (const std::string& n : doc::used_plot_style_names(d)) used.insert(key(n));
  return used;
}

// The names of a record list that are neither used nor kept.
template <class Records, class NameOf>
std::vector<std::string> unused(const Records& records, NameOf&& name_of, const NameSet& used,
                                std::initializer_list<std::string> kept) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    const std::string& name = name_of(r);
    const std::string k = key(name);
    // The kept names are compared with the lower-case key, so they must be given in lower case:
    // "Standard" in that list would match no record.
    if (used.contains(k) || std::find(kept.begin(), kept.end(), k) != kept.end()) continue;
    out.push_back(name);
  }
  return out;
}

// The name a header variable holds as the current setting, or the fallback, lowered so that it can
// stand in a kept list.
std::string current(const doc::Drawing& d, std::string_view var, std::string_view fallback) {
  return key(doc::header_text_or(d.header, var, fallback));
}

// The comma-separated patterns, trimmed, empty ones dropped.
std::vector<std::string> split_patterns(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The limit counts the patterns that were kept, not the empty pieces between commas.
  while (start <= text.size() && out.size() < kMaxPatterns) {
    // Without a further comma, find gives npos and min turns it into the text's end, so the last
    // piece is still read and start then passes the size, which ends the loop. "A*, ,B" gives "A*"
    // and "B".
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = base::trim_unicode(text.substr(start, comma - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = comma + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> override_arrow_block_names(const doc::DimOverrides& overrides) {
  std::vector<std::string> out;
  for (const auto& [k, v] : overrides) {
    // The key is resolved to its field name first, so the test below need not know the other
    // spellings. A key that names no field is skipped.
    const std::optional<std::string_view> field = doc::dim_style_field_name(k);
    if (!field || !(field->starts_with("arrowBlock") || *field == "leaderArrowBlock")) continue;
    // A number or null is skipped, because get_ref to a string throws on a JSON value of another
    // type.
    if (!v.get().is_string()) continue;
    const std::string_view name = base::trim_unicode(v.get().get_ref<const std::string&>());
    if (!name.empty()) out.emplace_back(name);
  }
  return out;
}

std::vector<std::string> dim_style_arrow_block_names(const doc::DimStyle& style) {
  std::vector<std::string> out;
  for (const std::string* b : {&style.arrow_block, &style.arrow_block1, &style.arrow_block2, &style.leader_arrow_block})
    if (const std::string_view name = base::trim_unicode(*b); !name.empty()) out.emplace_back(name);
  return out;
}

// These four wrappers fix the style reader, which gives them the signature style_names_in_use
// expects for its in_blocks argument.
std::vector<std::string> block_dim_style_names(const std::map<std::string, doc::SharedBlock>& blocks, std::size_t& budget) {
  return block_style_names(blocks, budget, dim_style_of);
}
std::vector<std::string> block_mleader_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                                   std::size_t& budget) {
  return block_style_names(blocks, budget, mleader_style_of);
}
std::vector<std::string> block_mline_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                                 std::size_t& budget) {
  return block_style_names(blocks, budget, mline_style_of);
}
std::vector<std::string> block_table_style_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                                 std::size_t& budget) {
  return block_style_names(blocks, budget, table_style_of);
}

std::vector<std::string> dimension_style_users(const doc::Drawing& d, std::size_t limit) {
  return style_names_in_use(d, limit, dim_style_of, block_dim_style_names);
}

NameSet referenced_block_names(const doc::Drawing& d, const std::optional<std::string>& extra) {
  std::vector<std::string> stack;
  // The extra block goes on the stack like any other start, so the blocks it refers to are reached
  // as well.
  if (extra) stack.push_back(*extra);
  for (const doc::DimStyle& s : d.dim_styles)
    for (std::string& name : dim_style_arrow_block_names(s)) stack.push_back(std::move(name));
  auto push = [&](const std::string& name) { stack.push_back(name); };
  // Serves the spaces now and each reached block below; it only stacks names, so nested blocks
  // need no recursion.
  auto walk_store = [&](const doc::EntityStore& s) { s.for_each([&](const doc::Entity& e) { push_references(e, push); }); };
  walk_store(d.model);
  for (const doc::DrawingLayout& l : d.layouts) walk_store(l.entities);

  NameSet reached;
  for (std::size_t pops = 0; !stack.empty() && pops < kBlockPopLimit; ++pops) {
    const std::string name = std::move(stack.back());
    stack.pop_back();
    // A name already reached, in whatever case, is not opened again, which also ends the walk for
    // blocks that refer to each other in a circle.
    if (!reached.insert(key(name)).second) continue;
    // A name without a definition stays in the set but leads no further. If model space inserts A,
    // A holds B, and an uninserted C also holds B, then A and B are reached and C is not.
    if (const doc::SharedBlock b = doc::block_by_name(d, name)) walk_store(b->entities);
    // An anonymous block evaluated from a dynamic block keeps that block in use: the
    // references are its instances, and without it they could no longer be edited.
    if (name.starts_with('*') && doc::block_record_xdata(d, name))
      if (std::optional<std::string> dynamic = doc::represented_dynamic_block(d, name)) stack.push_back(*dynamic);
  }
  return reached;
}

std::vector<std::string> unreferenced_names(const doc::Drawing& d, PurgeKind kind,
                                            const std::optional<std::string>& extra_block) {
  // The return type is spelled out so that this gives a reference to the record's name; without it
  // the lambda would return a copy.
  const auto name = [](const auto& r) -> const std::string& { return r.name; };
  switch (kind) {
    case PurgeKind::Blocks: {
      const NameSet used = referenced_block_names(d, extra_block);
      std::vector<std::string> out;
      for (const auto& [n, b] : d.blocks)
        if (!used.contains(key(n))) out.push_back(n);
      return out;
    }
    case PurgeKind::DimStyles:
      return unused(d.dim_styles, name, name_set(dimension_style_users(d, kEntityWalkLimit)),
                    {"standard", current(d, "DIMSTYLE", "Standard")});
    case PurgeKind::Groups: {
      std::vector<std::string> out;
      for (const doc::DrawingGroup& g : d.groups) {
        // One member that still resolves to an entity keeps the group. A group whose handles all
        // lead nowhere is listed, and so is one without members.
        bool alive = false;
        for (doc::Handle h : g.members)
          if ((alive = doc::entity_by_handle(d, h) != nullptr)) break;
        if (!alive) out.push_back(g.name);
      }
      return out;
    }
    case PurgeKind::Layers:
      // Layer 0, Defpoints and the current layer are kept even when no entity is on them.
      return unused(d.layers, name, layers_in_use(d), {"0", "defpoints", current(d, "CLAYER", "0")});
    case PurgeKind::Linetypes:
      return unused(d.linetypes, name, linetypes_in_use(d),
                    {"bylayer", "byblock", "continuous", current(d, "CELTYPE", "ByLayer")});
    case PurgeKind::MLeaderStyles:
      return unused(d.mleader_styles, name,
                    name_set(style_names_in_use(d, kEntityWalkLimit, mleader_style_of, block_mleader_style_names)),
                    {"standard", current(d, "CMLEADERSTYLE", "Standard")});
    case PurgeKind::MLineStyles:
      return unused(d.mline_styles, name,
                    name_set(style_names_in_use(d, kEntityWalkLimit, mline_style_of, block_mline_style_names)),
                    {"standard", current(d, "CMLSTYLE", "STANDARD")});
    case PurgeKind::PlotStyles:
      // The records here are plain strings, so the name is the record itself.
      return unused(d.plot_style_names, [](const std::string& s) -> const std::string& { return s; },
                    plot_styles_in_use(d), {"normal"});
    case PurgeKind::TableStyles:
      return unused(d.table_styles, name,
                    name_set(style_names_in_use(d, kEntityWalkLimit, table_style_of, block_table_style_names)),
                    {"standard", current(d, "CTABLESTYLE", "Standard")});
    case PurgeKind::TextStyles: {
      const std::string cur = current(d, "TEXTSTYLE", "Standard");
      const std::unordered_set<std::string> used = text_styles_in_use(d);
      std::vector<std::string> out;
      for (const doc::TextStyle& s : d.text_styles) {
        const std::string k = key(s.name);
        // The lookup uses the lower-case key, so it relies on text_styles_in_use holding its names
        // in that form.
        if (k == "standard" || k == cur || used.contains(k)) continue;
        out.push_back(s.name);
      }
      return out;
    }
    // ZeroLength and EmptyText have no names; their entities are found through
    // is_zero_length_or_empty_text.
    default:
      return {};
  }
}

namespace {

// Blank when only white space is left once each paragraph break, the way an MText
// stores a line feed, counts as one. Other formatting codes (a font or colour change)
// count as text, and so does an escaped backslash: "\\P" shows "\P".
bool mtext_is_blank(std::string_view contents) {
  std::string shown;
  shown.reserve(contents.size());
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // A backslash is read together with the character after it, so the second half of an escaped
    // backslash cannot begin a new code. A lone backslash at the very end counts as text.
    if (contents[i] == '\\' && i + 1 < contents.size()) {
      // Only the capital letter is a paragraph break, so "\P \P" becomes three spaces and is
      // blank, while "\p" counts as text.
      if (contents[i + 1] == 'P') {
        shown += ' ';
      } else {
        shown += contents[i];
        shown += contents[i + 1];
      }
      ++i;
      continue;
    }
    shown += contents[i];
  }
  return base::trim_unicode(shown).empty();
}

}  // namespace

bool is_zero_length_or_empty_text(PurgeKind kind, const doc::EntityKind& e) {
  if (kind == PurgeKind::ZeroLength) {
    if (const auto* l = e.get_if<doc::Line>()) return l->a == l->b;
    // Compared exactly, without a tolerance: a radius of 1e-9 is not zero length.
    if (const auto* c = e.get_if<doc::Circle>()) return c->radius == 0;
    if (const auto* a = e.get_if<doc::Arc>()) return a->radius == 0;
    if (const auto* p = e.get_if<doc::LwPolyline>()) {
      // Without this test a polyline with no vertices would pass the loop below and be reported as
      // zero length.
      if (p->vertices.empty()) return false;
      // Comparing with the first vertex is enough to show that they all coincide. Only x and y
      // count, and a single vertex passes.
      for (const auto& v : p->vertices)
        if (!(v.p.x == p->vertices.front().p.x && v.p.y == p->vertices.front().p.y)) return false;
      return true;
    }
    if (const auto* p = e.get_if<doc::Polyline3d>()) {
      if (p->points.empty()) return false;
      for (const auto& v : p->points)
        if (!(v == p->points.front())) return false;
      return true;
    }
    return false;
  }
  // Any kind other than ZeroLength arrives here, so a caller must not pass a named kind and expect
  // false.
  if (const auto* t = e.get_if<doc::Text>()) return base::trim_unicode(t->value).empty();
  if (const auto* m = e.get_if<doc::MText>()) return mtext_is_blank(m->contents);
  return false;
}

std::expected<std::vector<std::string>, CommandError> purge_candidates(const Session& session, PurgeKind kind,
                                                                        std::string_view patterns) {
  const std::vector<std::string> pats = split_patterns(patterns);
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<std::string> out;
  // The list is a temporary that lives as long as the loop, so its names can be moved out.
  for (std::string& name : unreferenced_names(*slot->drawing, kind, block_editor_block_name(session)))
    if (std::any_of(pats.begin(), pats.end(), [&](const std::string& p) { return wildcard_match(p, name); }))
      out.push_back(std::move(name));
  return out;
}

std::vector<doc::Handle> purgeable_geometry_handles(const doc::Drawing& d, PurgeKind kind) {
  std::vector<doc::Handle> found;
  const auto scan = [&](const doc::EntityStore& s) {
    s.for_each([&](const doc::Entity& e) {
      if (is_zero_length_or_empty_text(kind, e.kind)) found.push_back(e.handle);
    });
  };
  scan(d.model);
  for (const doc::DrawingLayout& l : d.layouts) scan(l.entities);
  return found;
}

std::vector<std::string> purge_plot_style_names(doc::Drawing& d, const std::unordered_set<std::string>& names) {
  std::vector<std::string> removed;
  // Names are compared as written and not through key, so the set must hold the exact spelling
  // that unreferenced_names answered.
  std::erase_if(d.plot_style_names, [&](const std::string& n) {
    if (!names.contains(n)) return false;
    removed.push_back(n);
    return true;
  });
  return removed;
}

}  // namespace quodra::engine
