// The usage report: one bounded pass over the entities filling tallies by name, the
// references of the tables, reachability and PURGE's candidates.
#include "engine/cmd/inquiry/usage_report.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/inquiry/entity_query.h"
#include "engine/names/purge_names.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Reports how layers, blocks, text styles and linetypes are used. scan_drawing makes one bounded
// pass that fills tallies under lower-cased names, and usage_api joins them with the named tables,
// the reachable blocks and the names PURGE would offer. The resulting items are filtered and
// paged, while the summary and the unused lists cover the four kinds whatever the filter. The
// order of UsageKind, kKinds and kAllKinds must agree, since they are matched by index.
constexpr std::string_view kUsageName = "usage";
// Counts entities of model space, layouts and block definitions together, not per space.
constexpr std::uint64_t USAGE_SCAN_LIMIT = 5'000'000;
// Shortens just the list of names for a kind; its count stays complete.
constexpr std::size_t kUnusedListCap = 5000;

// The values serve as indices into kKinds, so a new kind must take the same position in both.
enum class UsageKind { Layer, Block, TextStyle, Linetype };

// The type text marks a single item, the key names the kind in the summary and unused objects, and
// the heading starts its message line. An empty current_var means the kind has no current object.
struct KindInfo {
  UsageKind kind;
  std::string_view type, key, heading, current_var, current_default;
  PurgeKind purge;
};

// The positions 0 to 3 are also written as literals where usage_api builds its items.
constexpr std::array<KindInfo, 4> kKinds{{
    {UsageKind::Layer, "layer", "layers", "Layers", "CLAYER", "0", PurgeKind::Layers},
    {UsageKind::Block, "block", "blocks", "Blocks", "", "", PurgeKind::Blocks},
    {UsageKind::TextStyle, "textStyle", "textStyles", "Text styles", "TEXTSTYLE", "Standard", PurgeKind::TextStyles},
    {UsageKind::Linetype, "linetype", "linetypes", "Linetypes", "CELTYPE", "ByLayer", PurgeKind::Linetypes},
}};

// Saturating sum: the test subtracts from the maximum, so it can't overflow itself, and a sum past
// the maximum stays there instead of wrapping to a small number.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Uses from model space and layouts are kept apart from uses inside block definitions, which is
// what insideBlocksOnly is derived from.
struct UsageTally {
  std::uint64_t entities = 0, block_entities = 0;
};
using Tallies = std::unordered_map<std::string, UsageTally>;
using Counts = std::unordered_map<std::string, std::uint64_t>;

// Tallies, references and unused names must be stored and looked up through this one key. "Walls"
// and "WALLS" share it, but letters outside ASCII keep their case.
std::string key_of(std::string_view name) { return base::ascii_to_lower(name); }

void bump_tally(Tallies& t, std::string_view name, bool in_block) {
  UsageTally& x = t[key_of(name)];
  (in_block ? x.block_entities : x.entities) = add(in_block ? x.block_entities : x.entities, 1);
}

// The tallies count uses by entities, the two reference maps count uses by other named objects. A
// total above read means the tallies are partial.
struct Scan {
  Tallies layers, linetypes, text_styles, blocks;
  Counts style_refs, linetype_refs;
  std::uint64_t total = 0, read = 0;
};

// One entity can raise several tallies, and one tally more than once: an insert with three
// attributes in the same style adds one to its block and three to that style.
void scan_entity(Scan& s, const doc::Entity& e, bool in_block) {
  bump_tally(s.layers, e.common.layer, in_block);
  // ByLayer and ByBlock defer to another linetype, so they count as a use of none.
  if (!base::ascii_iequal(e.common.linetype, "ByLayer") && !base::ascii_iequal(e.common.linetype, "ByBlock"))
    bump_tally(s.linetypes, e.common.linetype, in_block);
  if (const auto* t = e.kind.get_if<doc::Text>()) {
    bump_tally(s.text_styles, t->style, in_block);
  } else if (const auto* m = e.kind.get_if<doc::MText>()) {
    bump_tally(s.text_styles, m->style, in_block);
  } else if (const auto* a = e.kind.get_if<doc::AttDef>()) {
    bump_tally(s.text_styles, a->text.style, in_block);
  } else if (const auto* i = e.kind.get_if<doc::Insert>()) {
    bump_tally(s.blocks, i->block, in_block);
    for (const doc::Attrib& at : i->attribs) bump_tally(s.text_styles, at.text.style, in_block);
  } else if (const auto* d = e.kind.get_if<doc::Dimension>()) {
    // A dimension that names a block counts as a use of it, just as an insert does.
    if (d->block) bump_tally(s.blocks, *d->block, in_block);
  } else if (const auto* ml = e.kind.get_if<doc::MLeader>()) {
    if (ml->block) bump_tally(s.blocks, ml->block->block, in_block);
    if (ml->text) bump_tally(s.text_styles, ml->text->style, in_block);
  }
}

// Sums the sizes first, so that the report can tell how much a capped scan left out. Table
// references are counted after the walks and are not subject to the limit.
Scan scan_drawing(const doc::Drawing& d) {
  Scan s;
  s.total = d.model.count();
  for (const doc::DrawingLayout& l : d.layouts) s.total = add(s.total, l.entities.count());
  for (const auto& [n, b] : d.blocks)
    if (b) s.total = add(s.total, b->entities.count());
  s.read = std::min(s.total, USAGE_SCAN_LIMIT);
  // One budget is shared by the walks, in the order model space, layouts, blocks. With 5,200,000
  // entities the last 200,000 in that order are not read, so uses inside block definitions are the
  // first to be missing.
  std::uint64_t left = s.read;
  const auto walk = [&](const doc::EntityStore& store, bool in_block) {
    for (const doc::SharedChunk& chunk : store.chunks())
      for (const doc::SharedEntity& e : chunk->entities) {
        // Leaves the current store only; later walks still start, but return at their first
        // entity.
        if (left == 0) return;
        --left;
        scan_entity(s, *e, in_block);
      }
  };
  walk(d.model, false);
  for (const doc::DrawingLayout& l : d.layouts) walk(l.entities, false);
  for (const auto& [n, b] : d.blocks)
    if (b) walk(b->entities, true);
  // Dimension styles and multileader styles refer to text styles by name, so a style can be in use
  // without any text drawn in it.
  for (const doc::DimStyle& ds : d.dim_styles) s.style_refs[key_of(ds.text_style)] = add(s.style_refs[key_of(ds.text_style)], 1);
  for (const doc::MLeaderStyle& ms : d.mleader_styles)
    s.style_refs[key_of(ms.text_style)] = add(s.style_refs[key_of(ms.text_style)], 1);
  // A layer's linetype is a reference to the linetype, with ByLayer and ByBlock left out as in
  // scan_entity.
  for (const doc::Layer& l : d.layers)
    if (!base::ascii_iequal(l.linetype, "ByLayer") && !base::ascii_iequal(l.linetype, "ByBlock"))
      s.linetype_refs[key_of(l.linetype)] = add(s.linetype_refs[key_of(l.linetype)], 1);
  return s;
}

// The kind must point into kKinds itself, because the summary loop compares addresses. The flag
// current stays unset for a kind without a current object, and the key is then missing from the
// JSON.
struct Item {
  const KindInfo* kind;
  std::string name;
  std::uint64_t entities = 0, block_entities = 0, references = 0;
  bool used = false, inside_blocks_only = false, empty = false;
  std::optional<bool> current;
};

// Names keep the spelling and order in which they were found, for output; keys are their
// lower-cased forms, for lookup.
struct UnusedNames {
  UsageKind kind;
  std::vector<std::string> names;
  std::unordered_set<std::string> keys;
};

const KindInfo& kind_info(UsageKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// What PURGE would offer for each kind, in the finder's order, with a set of the same
// names for lookups.
std::vector<UnusedNames> unused_names_by_kind(const doc::Drawing& d, std::span<const UsageKind> kinds) {
  std::vector<UnusedNames> out;
  out.reserve(kinds.size());
  for (UsageKind kind : kinds) {
    UnusedNames u{kind, unreferenced_names(d, kind_info(kind).purge, std::nullopt), {}};
    for (const std::string& n : u.names) u.keys.insert(key_of(n));
    out.push_back(std::move(u));
  }
  return out;
}

// The report items of the kind, in item order: every item for all kinds, else the objects
// whose "type" is the kind's text, byte for byte.
std::vector<const Json*> usage_items_of_kind(const std::vector<Json>& items, std::optional<UsageKind> kind) {
  std::vector<const Json*> out;
  for (const Json& item : items) {
    if (kind) {
      if (!item.is_object()) continue;
      const auto type = item.find("type");
      if (type == item.end() || !type->is_string() || type->get_ref<const std::string&>() != kind_info(*kind).type)
        continue;
    }
    // Points into the caller's vector, which must not grow or be destroyed while the result is in
    // use.
    out.push_back(&item);
  }
  return out;
}

// One item of the report; it is unused when PURGE would offer its name.
Json usage_item_json(const Item& i, std::span<const UnusedNames> unused) {
  const auto of_kind =
      std::find_if(unused.begin(), unused.end(), [&](const UnusedNames& u) { return u.kind == i.kind->kind; });
  const bool is_unused = of_kind != unused.end() && of_kind->keys.contains(key_of(i.name));
  Json o{{"blockEntities", i.block_entities}, {"empty", i.empty},         {"entities", i.entities},
         {"insideBlocksOnly", i.inside_blocks_only}, {"name", i.name}, {"references", i.references},
         {"type", i.kind->type}, {"unused", is_unused},  {"used", i.used}};
  // Present for layers, text styles and linetypes, absent for blocks.
  if (i.current) o["current"] = *i.current;
  return o;
}

// An empty optional means no filter and results from a missing type, null or "all". An error is a
// separate outcome, so the caller has to test both levels.
std::expected<std::optional<UsageKind>, CommandError> read_type(const Json& args) {
  if (!args.is_object() || !args.contains("type") || args["type"].is_null()) return std::optional<UsageKind>();
  const Json& v = args["type"];
  if (!v.is_string()) return std::unexpected(invalid_params(kUsageName, "`type` must be a string, got " + v.dump()));
  const std::string& given = v.get_ref<const std::string&>();
  // " Layers " becomes "layers" here and is accepted; the error text below still quotes the input
  // as it was given.
  const std::string t = base::ascii_to_lower(base::trim_unicode(given));
  if (t == "all") return std::optional<UsageKind>();
  if (t == "layer" || t == "layers") return std::optional(UsageKind::Layer);
  if (t == "block" || t == "blocks") return std::optional(UsageKind::Block);
  for (std::string_view w : {"style", "styles", "textstyle", "textstyles", "text_style", "text_styles"})
    if (t == w) return std::optional(UsageKind::TextStyle);
  for (std::string_view w : {"ltype", "ltypes", "linetype", "linetypes"})
    if (t == w) return std::optional(UsageKind::Linetype);
  return std::unexpected(invalid_params(
      kUsageName, fmt::format("`type` must be layers, blocks, textstyles, linetypes or all, got \"{}\"", given)));
}

}  // namespace

HandlerResult usage_api(Session& session, const Json& args) {
  auto filter = read_type(args);
  if (!filter) return std::unexpected(filter.error());
  auto limit = read_count_arg(args, "limit", 200, kUsageName);
  if (!limit) return std::unexpected(limit.error());
  auto offset = read_count_arg(args, "offset", 0, kUsageName);
  if (!offset) return std::unexpected(offset.error());
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;

  const Scan scan = scan_drawing(d);
  // Reachability decides whether a block is used. The tallies alone can't, since an insert inside
  // a block that nothing reaches is counted as well.
  const NameSet reachable = referenced_block_names(d, std::nullopt);
  // What PURGE would offer for the drawing itself: a block open in the Block Editor is not
  // kept off the list, as PURGE run there would keep it.
  constexpr std::array<UsageKind, 4> kAllKinds{UsageKind::Layer, UsageKind::Block, UsageKind::TextStyle,
                                               UsageKind::Linetype};
  const std::vector<UnusedNames> unused = unused_names_by_kind(d, kAllKinds);

  std::vector<Item> items;
  // Returns zeros for a name the scan never met, without adding an entry to the map.
  const auto tally = [](const Tallies& t, const std::string& k) {
    const auto it = t.find(k);
    return it == t.end() ? UsageTally{} : it->second;
  };
  const auto refs = [](const Counts& c, const std::string& k) {
    const auto it = c.find(k);
    return it == c.end() ? std::uint64_t{0} : it->second;
  };
  // Builds an item for kind number k. A layer with no direct entities, no references and four
  // entities in blocks is used inside blocks only; one entity in model space clears that flag.
  const auto push = [&](std::size_t k, const std::string& name, const UsageTally& t, std::uint64_t references,
                        bool used, bool empty) {
    Item i{&kKinds[k], name, t.entities, t.block_entities, references};
    i.used = used;
    i.empty = empty;
    i.inside_blocks_only = used && t.entities == 0 && references == 0 && t.block_entities > 0;
    // The header variable is compared without regard to ASCII case, and the table's default stands
    // in when the header has none.
    if (!kKinds[k].current_var.empty())
      i.current = base::ascii_iequal(name, doc::header_text_or(d.header, kKinds[k].current_var, kKinds[k].current_default));
    items.push_back(std::move(i));
  };
  // For layers, text styles and linetypes, a single use or reference makes the object used, and
  // empty is the exact opposite.
  const auto named = [&](std::size_t k, const std::string& name, const Tallies& t, const Counts* c) {
    const UsageTally x = tally(t, key_of(name));
    const std::uint64_t r = c ? refs(*c, key_of(name)) : 0;
    const bool used = add(add(x.entities, x.block_entities), r) != 0;
    push(k, name, x, r, used, !used);
  };
  for (const doc::Layer& l : d.layers) named(0, l.name, scan.layers, nullptr);
  for (const auto& [name, b] : d.blocks) {
    const UsageTally x = tally(scan.blocks, key_of(name));
    // For blocks, used and empty come from different sources, so both can be false: a block
    // inserted only in a block that nothing reaches is not empty, yet not used.
    push(1, name, x, 0, reachable.contains(key_of(name)), x.entities == 0 && x.block_entities == 0);
  }
  for (const doc::TextStyle& t : d.text_styles) named(2, t.name, scan.text_styles, &scan.style_refs);
  for (const doc::Linetype& l : d.linetypes) named(3, l.name, scan.linetypes, &scan.linetype_refs);

  // The vector is complete before pointers into it are taken, so they stay valid until the page
  // has been copied out.
  std::vector<Json> item_texts;
  item_texts.reserve(items.size());
  for (const Item& i : items) item_texts.push_back(usage_item_json(i, unused));
  const std::vector<const Json*> of_kind = usage_items_of_kind(item_texts, *filter);
  Json page = Json::array();
  const std::uint64_t count = of_kind.size();
  for (std::uint64_t j = *offset; j < count && page.size() < *limit; ++j) page.push_back(*of_kind[j]);
  // The guard stops the unsigned subtraction from wrapping when the offset lies past the end. With
  // 350 items, offset 100 and limit 200, 250 remain and 200 are returned, so the page is
  // truncated.
  const std::uint64_t after = count > *offset ? count - *offset : 0;

  Json summary = Json::object(), unused_json = Json::object();
  std::vector<std::string> lines;
  // Goes over the unfiltered items, so the totals do not depend on the requested type or page.
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    std::uint64_t total = 0, used = 0, inside = 0, empty = 0;
    for (const Item& i : items) {
      if (i.kind != &kKinds[k]) continue;
      ++total;
      // The flags are added as 0 or 1.
      used += i.used;
      inside += i.inside_blocks_only;
      empty += i.empty;
    }
    // Counts the names PURGE would offer, which is a separate finding from the empty count taken
    // from the tallies.
    const std::uint64_t n_unused = unused[k].names.size();
    summary[std::string(kKinds[k].key)] = {
        {"empty", empty}, {"insideBlocksOnly", inside}, {"total", total}, {"unused", n_unused}, {"used", used}};
    Json names = Json::array();
    for (std::size_t j = 0; j < unused[k].names.size() && j < kUnusedListCap; ++j) names.push_back(unused[k].names[j]);
    const std::size_t returned = names.size();
    unused_json[std::string(kKinds[k].key)] = {
        {"count", n_unused}, {"names", std::move(names)}, {"returned", returned}, {"truncated", returned < n_unused}};
    lines.push_back(fmt::format("{}: {} total, {} used, {} inside blocks only, {} empty, {} unused.", kKinds[k].heading,
                                total, used, inside, empty, n_unused));
  }
  // Refers to the filtered count before paging, so an offset past the end does not trigger it.
  if (count == 0) lines.emplace_back("There are no named objects of this type.");
  // A drawing with exactly the limit is still read in full, hence the strict comparison.
  const bool incomplete = scan.total > USAGE_SCAN_LIMIT;
  if (incomplete)
    lines.push_back(fmt::format("Scan incomplete: read the first {} of {} objects; the counts above are partial.",
                                scan.read, scan.total));
  std::string message;
  for (const std::string& l : lines) message += (message.empty() ? "" : "\n") + l;

  // Taken before the page is moved into the result, which would leave nothing to count.
  const std::size_t returned = page.size();
  Json result{{"count", count},        {"incomplete", incomplete}, {"items", std::move(page)},
              {"message", message},    {"offset", *offset},        {"returned", returned},
              {"schema", 1},           {"summary", std::move(summary)},
              {"truncated", returned < after}, {"unused", std::move(unused_json)}};
  // The key is added for a partial scan alone, so its presence agrees with the incomplete flag.
  if (incomplete)
    result["incompleteReason"] = fmt::format(
        "USAGE read the first {} of {} objects (model space, layouts and block definitions); references after the "
        "limit are missing, so counts, statuses and summaries are partial",
        scan.read, scan.total);
  return result;
}

QUODRA_CATALOG_LIST CommandSpec usage_entry() {
  CommandSpec s;
  s.id = "usage";
  s.title = "Analyze Usage";
  // The default limit of 200 is repeated here as text and has to follow the value passed to
  // read_count_arg.
  s.argument_text =
      "{type?: layers|blocks|textstyles|linetypes|all (default all), limit? (default 200), offset?} \u2192 {schema: 1, "
      "count (all items of the type), returned, offset, truncated, incomplete (true when the drawing has more objects "
      "than one scan reads, so every count, status and summary is partial), incompleteReason? (why), items: [{type: "
      "layer|block|textStyle|linetype, name, entities (objects in model space and layouts that use it), blockEntities "
      "(objects in block definitions that use it), references (named objects that use it: a layer's linetype, a text "
      "style's dimension and multileader styles), used (for a block: reachable from model space, a layout or a "
      "dimension), insideBlocksOnly (used, but by block definitions only), empty (nothing refers to it), unused (PURGE "
      "would offer it), current? (the current layer, text style or linetype)}], summary: {<kind>: {total, used, "
      "insideBlocksOnly, empty, unused}}, unused: {<kind>: {count, returned, truncated, names}} (PURGE's scan, in table "
      "order)}";
  s.precondition = &require_document;
  s.handler = &usage_api;
  return s;
}

}  // namespace quodra::engine
