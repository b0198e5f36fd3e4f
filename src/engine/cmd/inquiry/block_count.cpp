// Block and object counting.
#include "engine/cmd/inquiry/block_count.h"

#include <array>
#include <limits>
#include <memory>
#include <unordered_map>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/entity/transform.h"
#include "engine/args/call_args.h"
#include "engine/args/result_echo.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/compare/drawing_compare.h"
#include "engine/forms/entity_json.h"
#include "engine/inquiry/scan_summary.h"
#include "engine/layouts/layout_names.h"
#include "engine/layouts/sheet_result_rows.h"
#include "engine/forms/entity_names.h"
#include "engine/session/command_factory.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// The limits the scan's summary reports when they are reached.
constexpr int kNestedDepth = int(kCountBlockDepthCap) - 1;
// Bounds the work of one whole count, over all block names together, not that of a single block.
constexpr std::uint64_t kWorkLimit = kCountWorkCap;
// Bounds the lists of handles. References beyond it still add to the block counts and are only
// left out of the list.
constexpr std::size_t kHandleLimit = kCountHandlesCap;

// The division tests for overflow before the product is formed, and the check for 0 keeps it from
// dividing by zero. With both factors at 2^32 the quotient is 2^32 - 1, which is smaller than b,
// so the largest value is returned.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}
// Counts stick at the largest value instead of wrapping round to a small, believable number.
void bump(std::uint64_t& slot, std::uint64_t n) { slot = saturating_add(slot, n); }

// An array insert stands for columns times rows copies, and a 0 in either counts as 1: 3 columns
// and 0 rows make 3. Both are widened first, so the product of two 32-bit values fits.
std::uint64_t multiplicity(const doc::Insert& ins) {
  return std::uint64_t(std::max(ins.cols, 1u)) * std::uint64_t(std::max(ins.rows, 1u));
}
// Blocks with such names are kept out of the reported counts, but what they contain is still
// counted.
bool anonymous(std::string_view name) { return name.starts_with("*"); }

// All count maps are keyed by the name this returns, so lookups must go through it too. A name the
// drawing doesn't resolve is kept as written.
std::string stored_block_name(const doc::Drawing& d, const std::string& name) {
  return doc::block_name_of(d, name).value_or(name);
}

using NestedMap = std::map<std::string, std::uint64_t>;

// Lives for one count and is shared by all its block names, so the memo, the work and the limit
// flags build up over the whole scan. It refers to the drawing without owning it.
struct NestedCountContext {
  const doc::Drawing& drawing;
  // The depth is part of the key, because the same block searched with fewer levels left may give
  // fewer entries.
  std::map<std::pair<std::string, int>, std::shared_ptr<const NestedMap>> memo;
  std::uint64_t work = 0;
  bool work_limit_hit = false, depth_limit_hit = false;
};

// Tells how many of each block one copy of the named block contains, at all levels, without
// counting the block itself. If A holds a 2 by 3 array of B and B holds 4 of C, the result for A
// is B 6 and C 24. The depth drops by one per level, so even a block that contains itself comes to
// an end. An unknown block gives an empty map.
std::shared_ptr<const NestedMap> nested_block_counts(NestedCountContext& ctx, const std::string& name, int depth) {
  std::pair<std::string, int> key{base::ascii_to_lower(name), depth};
  if (auto it = ctx.memo.find(key); it != ctx.memo.end()) return it->second;
  auto result = std::make_shared<NestedMap>();
  doc::SharedBlock def = doc::block_by_name(ctx.drawing, name);
  // No levels are left, so nothing is counted; the flag is raised only if there was a reference to
  // leave out.
  if (def && depth == 0) {
    for (const doc::SharedChunk& chunk : def->entities.chunks())
      for (const doc::SharedEntity& e : chunk->entities)
        if (e->kind.is<doc::Insert>()) ctx.depth_limit_hit = true;
  } else if (def) {
    for (const doc::SharedChunk& chunk : def->entities.chunks()) {
      for (const doc::SharedEntity& e : chunk->entities) {
        const auto* ins = e->kind.get_if<doc::Insert>();
        if (!ins) continue;
        // Checked before each reference, so the map then holds a partial count. The jump leaves
        // both loops at once and still stores that map.
        if (ctx.work >= kWorkLimit) {
          ctx.work_limit_hit = true;
          goto done;
        }
        const std::uint64_t m = multiplicity(*ins);
        const std::string b = stored_block_name(ctx.drawing, ins->block);
        auto sub = nested_block_counts(ctx, b, depth - 1);
        // A reference costs one plus the number of entries to merge, also when the inner map comes
        // from the memo, since the merge below walks it again.
        ctx.work = saturating_add(saturating_add(ctx.work, 1), sub->size());
        bump((*result)[b], m);
        // Each copy of the inner block brings its whole contents along, hence the product.
        for (const auto& [n, c] : *sub) bump((*result)[n], saturating_mul(m, c));
      }
    }
  }
done:
  // Partial maps are kept as well. The work never goes down, so a new attempt would stop at its
  // first reference.
  ctx.memo[key] = result;
  return result;
}

}  // namespace

// Flattens a scope into entities, each paired with the name of its space. Model space comes first
// and layouts follow in drawing order, so the entities of one space stand together; a selection
// keeps the order of its handles.
std::vector<std::pair<std::string, doc::SharedEntity>> count_scan_items(const CountScope& scope, const doc::Drawing& d) {
  std::vector<std::pair<std::string, doc::SharedEntity>> items;
  auto walk = [&](const std::optional<std::string>& layout, const doc::EntityStore& store) {
    std::vector<std::pair<std::string, doc::SharedEntity>> space = space_entity_pairs(layout, store);
    // The first space is swapped in whole, so a scan of a single space moves no entities one by
    // one.
    if (items.empty()) return items.swap(space);
    items.insert(items.end(), std::make_move_iterator(space.begin()), std::make_move_iterator(space.end()));
  };
  if (const auto* s = std::get_if<CountScope::Space>(&scope.v)) {
    if (!s->layout) {
      walk(std::nullopt, d.model);
    } else {
      // The name is compared exactly, which works because count_scope_from_args stores the
      // layout's own spelling. An unknown name gives an empty list.
      for (const doc::DrawingLayout& l : d.layouts)
        if (l.name == *s->layout) {
          walk(l.name, l.entities);
          break;
        }
    }
  } else if (std::holds_alternative<CountScope::All>(scope.v)) {
    walk(std::nullopt, d.model);
    for (const doc::DrawingLayout& l : d.layouts) walk(l.name, l.entities);
  } else {
    // Handles that match no entity are left out, and one listed twice is counted twice.
    for (doc::Handle h : std::get<CountScope::Selection>(scope.v).handles)
      if (auto found = space_entity_by_handle(d, h)) items.push_back(std::move(*found));
  }
  return items;
}

namespace {

Json counts_json(const std::map<std::string, std::uint64_t>& m) {
  // Created as an object so that an empty map is written as {} and not as null.
  Json out = Json::object();
  for (const auto& [k, v] : m) out[k] = v;
  return out;
}

// The count includes the nested references and the nested value is the part of it found inside
// other blocks. The handles are those of references in the scope that are this block or contain
// it, so their number can differ from the count.
Json count_named_block(const doc::Drawing& d, const CountScope& scope, bool nested, const std::string& name) {
  BlockCountResult r = count_block_references(d, scope, nested, name);
  const std::string block = stored_block_name(d, name);
  // A block without references is missing from the maps and is reported as 0, not as an error.
  const std::uint64_t c = r.counts.contains(block) ? r.counts.at(block) : 0;
  const std::uint64_t k = r.nested.contains(block) ? r.nested.at(block) : 0;
  const std::string label = count_scope_label(scope);
  return {{"block", block},
          {"count", c},
          {"handles", handles_as_hex_json(r.handles)},
          {"message", k ? fmt::format("Block {}: {} in {} ({} nested).", block, c, label, k)
                        : fmt::format("Block {}: {} in {}.", block, c, label)},
          {"nested", k},
          {"selfCheck", count_self_check(r)},
          {"truncated", r.work_limit_hit}};
}

Json block_report(const doc::Drawing& d, const CountScope& scope, bool nested) {
  BlockCountResult r = count_block_references(d, scope, nested, std::nullopt);
  const std::string label = count_scope_label(scope);
  std::uint64_t total = 0;
  // Adds direct and nested references together, because the counts already hold both.
  for (const auto& [n, c] : r.counts) bump(total, c);
  std::string message;
  if (r.counts.empty()) {
    message = fmt::format("No block references in {}.", label);
  } else {
    message = fmt::format("Block references in {}:", label);
    for (const auto& [n, c] : r.counts) {
      // The nested part is shown only where there is one, so plain blocks keep a short line.
      auto k = r.nested.find(n);
      message += k != r.nested.end() && k->second ? fmt::format("\n  {}: {} ({} nested)", n, c, k->second)
                                                  : fmt::format("\n  {}: {}", n, c);
    }
    message += fmt::format("\n\n  Total: {}", total);
    if (r.work_limit_hit) message += "\n  (nesting too large: counts are partial)";
  }
  Json spaces = Json::object();
  for (const auto& [space, m] : r.per_space) spaces[space] = counts_json(m);
  return {{"blocks", counts_json(r.counts)}, {"message", message},   {"nested", counts_json(r.nested)},
          {"selfCheck", count_self_check(r)}, {"spaces", spaces},    {"total", total},
          {"truncated", r.work_limit_hit}};
}

std::expected<Json, CommandError> count_like_object(const doc::Drawing& d, const CountScope& scope, bool nested,
                                                    doc::Handle handle) {
  const doc::Entity* found = entity_in_any_space(d, handle);
  if (!found) return std::unexpected(invalid_params("count", "no object with handle " + doc::handle_hex(handle)));
  const doc::Entity& target = *found;
  // A block reference is counted by its block's name; its shape is never compared.
  if (const auto* ins = target.kind.get_if<doc::Insert>()) return count_named_block(d, scope, nested, ins->block);
  const std::string_view kind = entity_display_name(target.kind);
  // Worked out once for the chosen object and then compared with each candidate. Without it there
  // is nothing to compare, so the call fails here before the scan.
  const std::optional<std::string> signature = shape_signature(target.kind);
  if (!signature) return std::unexpected(invalid_params("count", fmt::format("a {} can't be counted by shape", kind)));
  ScanSummary summary;
  std::vector<doc::Handle> matches;
  bool capped = false;
  for (const auto& scanned : count_scan_items(scope, d)) {
    const doc::Entity& e = *scanned.second;
    // Every scanned object counts as found, but only those of the target's type as analyzed; the
    // others are recorded as skipped with a reason.
    summary.found = saturating_add(summary.found, 1);
    if (e.kind.tag() != target.kind.tag()) {
      record_skip(summary, entity_display_name(e.kind), "a different type");
      continue;
    }
    summary.analyzed = saturating_add(summary.analyzed, 1);
    // The target has a signature at this point, so an object without one can never match it.
    if (shape_signature(e.kind) != signature) continue;
    if (matches.size() < kHandleLimit)
      matches.push_back(e.handle);
    else
      capped = true;
  }
  // The reported count is the length of the list, so the summary has to say when the list was
  // full.
  if (capped) record_cap(summary, "handles", kHandleLimit);
  return Json{{"count", matches.size()},
              {"handles", handles_as_hex_json(matches)},
              {"message", fmt::format("{}: {} like the selected one in {}.", kind, matches.size(), count_scope_label(scope))},
              {"object", std::string(kind)},
              {"selfCheck", scan_summary_json(summary)}};
}

// Guards the key lookups below, so absent arguments and an empty object both mean the defaults.
bool non_empty_object(const Json& args) { return args.is_object() && !args.empty(); }

// Shared by both calls and the interactive command. A `block` name wins over an `object`, and with
// neither the report lists all blocks in the scope. The scope is settled first, so its errors come
// before those about the object.
HandlerResult run_count(Session& session, std::string_view command, const Json& args, bool default_all) {
  auto scope = count_scope_from_args(session, command, args, default_all);
  if (!scope) return std::unexpected(scope.error());
  bool nested = true;
  // A value that isn't a boolean is ignored and the default of true stays.
  if (non_empty_object(args) && args.contains("nested") && args["nested"].is_boolean()) nested = args["nested"].get<bool>();
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  Json result;
  if (non_empty_object(args) && args.contains("block") && args["block"].is_string()) {
    result = count_named_block(d, *scope, nested, args["block"].get<std::string>());
  } else if (non_empty_object(args) && args.contains("object") && !args["object"].is_null()) {
    const Json& o = args["object"];
    std::optional<doc::Handle> h;
    // A string is read as a hex handle, while a JSON number is taken as its plain value. A
    // negative number matches no branch and ends in the error below.
    if (o.is_string()) h = doc::parse_hex_handle(o.get<std::string>());
    else if (o.is_number_unsigned()) h = doc::Handle{o.get<std::uint64_t>()};
    else if (o.is_number_integer() && o.get<std::int64_t>() >= 0) h = doc::Handle{std::uint64_t(o.get<std::int64_t>())};
    if (!h) return std::unexpected(invalid_params(command, fmt::format("`object`: {} is not an object handle", o.dump())));
    auto liked = count_like_object(d, *scope, nested, *h);
    if (!liked) return std::unexpected(liked.error());
    result = std::move(*liked);
  } else {
    result = block_report(d, *scope, nested);
  }
  // Works only for results that list handles, so the report over all blocks leaves the selection
  // alone. The value must be exactly true.
  if (args.is_object() && args.contains("highlight") && args["highlight"] == true && result.contains("handles")) {
    std::vector<doc::Handle> picked;
    for (const Json& h : result["handles"])
      if (h.is_string())
        if (auto parsed = doc::parse_hex_handle(h.get<std::string>())) picked.push_back(*parsed);
    set_selection(session, std::move(picked));
  }
  return result;
}

// Takes one answer, turns it into the arguments a direct call would use and hands them to
// run_count, so both give the same result. The command ends after that answer unless it is empty
// or of a kind it doesn't use.
class CountCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "COUNT"; }
  Prompt prompt(Session&) override {
    return prompt_with_default(
        prompt_with_keywords(new_prompt("Select object to count or", false, false, false, true, true), {"List", "Spaces"}),
        "List");
  }
  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
    // Left empty for Enter and for List, which gives the report for the current space.
    Json args = Json::object();
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (k->text == "Spaces") args = {{"space", "all"}};
    } else if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) {
      if (h->handles.empty()) return Step::Continue;
      // One object means counting the objects like it, which are then selected; several mean a
      // block report within just those objects.
      if (h->handles.size() == 1)
        args = {{"highlight", true}, {"object", doc::handle_hex(h->handles.front())}};
      else
        args = {{"handles", handles_as_hex_json(h->handles)}};
    } else if (!std::holds_alternative<CommandInput::Enter>(in.v)) {
      return Step::Continue;
    }
    auto r = run_count(s, "count", args, false);
    if (!r) return std::unexpected(r.error());
    echo_result_message(s, *r);
    return Step::Done;
  }
};

}  // namespace

// Recasts the tallies of a count as a scan summary: block references are the analyzed part, other
// entity types are listed as not counted, and each limit that was hit is carried over.
Json count_self_check(const BlockCountResult& r) {
  BlockCountScan scan;
  scan.found = r.examined;
  scan.analyzed = r.block_refs;
  scan.not_counted.insert(r.other_kinds.begin(), r.other_kinds.end());
  scan.work_cap = r.work_limit_hit;
  scan.handles_cap = r.handles_capped;
  scan.block_depth_cap = r.depth_limit_hit;
  return count_scan_summary(scan);
}

// Handles win over `space`, and without either the caller's default applies: all spaces or the
// current one.
std::expected<CountScope, CommandError> count_scope_from_args(const Session& session, std::string_view command,
                                                              const Json& args, bool default_all) {
  const DocumentSlot* slot = session.current_document();
  auto current = [&]() -> CountScope {
    // Without a document this gives model space; run_count reports the lack of a document
    // afterwards.
    if (!slot || in_model_space(*slot)) return {CountScope::Space{}};
    return {CountScope::Space{*slot->current_layout}};
  };
  if (!non_empty_object(args)) return default_all ? CountScope{CountScope::All{}} : current();
  // A null value is treated like a missing key.
  auto given = [&](std::string_view key) { return args.contains(key) && !args[key].is_null(); };
  if (given("handles") || given("handle")) {
    auto hs = args_handles(session, args);
    if (!hs) return std::unexpected(hs.error());
    return CountScope{CountScope::Selection{std::move(*hs)}};
  }
  if (!given("space")) return default_all ? CountScope{CountScope::All{}} : current();
  const Json& space = args["space"];
  if (!space.is_string())
    return std::unexpected(invalid_params(
        command, fmt::format("`space` must be current, model, all or a layout name, got {}", space.dump())));
  const std::string text(base::trim_unicode(space.get_ref<const std::string&>()));
  const std::string lower = base::ascii_to_lower(text);
  // The three fixed words are tested before the layout names and so take precedence over them.
  if (lower == "all") return CountScope{CountScope::All{}};
  if (lower == "model") return CountScope{CountScope::Space{}};
  if (lower == "current") return current();
  // Needed only from here on, as the fixed words can be settled without a drawing.
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // Matched without regard to ASCII case, but the layout's own spelling goes into the scope,
  // because count_scan_items compares it exactly.
  for (const doc::DrawingLayout& l : slot->drawing->layouts)
    if (base::ascii_to_lower(l.name) == lower) return CountScope{CountScope::Space{l.name}};
  return std::unexpected(invalid_params(command, fmt::format("no layout named \"{}\"", text)));
}

std::string count_scope_label(const CountScope& scope) {
  if (const auto* s = std::get_if<CountScope::Space>(&scope.v))
    return s->layout ? "layout " + *s->layout : std::string("model space");
  return std::holds_alternative<CountScope::All>(scope.v) ? "all spaces" : "the selection";
}

// Works in two passes: the scan only sums multiplicities per block name and space, then the nested
// contents are multiplied in once per name. Handles are gathered during the scan, and only when a
// block is asked for.
BlockCountResult count_block_references(const doc::Drawing& d, const CountScope& scope, bool nested,
                                        const std::optional<std::string>& block) {
  BlockCountResult r;
  NestedCountContext ctx{d, {}, 0, false, false};
  std::array<std::uint64_t, doc::kKindCount> kinds{};
  // What each written block name resolves to, worked out once per distinct name: a
  // drawing of a million references usually names only a few blocks. The references
  // only add up their multiplicities per space here; the counts are made from those
  // sums at the end.
  struct Resolved {
    std::string name;
    std::shared_ptr<const NestedMap> inner;
    bool matched = false;
    std::vector<std::uint64_t> per_space;  // summed multiplicity, by space index
  };
  std::unordered_map<std::string_view, Resolved> resolved;
  std::vector<std::string> spaces;  // the space of each run of references, in scan order
  // Stays empty when no block is asked for; nothing is then marked as matched, so no handles are
  // collected.
  const std::string wanted = block ? base::ascii_to_lower(*block) : std::string();
  for (const auto& [space, item] : count_scan_items(scope, d)) {
    const doc::Entity& e = *item;
    ++r.examined;
    const auto* ins = e.kind.get_if<doc::Insert>();
    if (!ins) {
      // Tallied by type number here and given names only at the end, which avoids a string lookup
      // per entity.
      ++kinds[static_cast<std::size_t>(e.kind.tag())];
      continue;
    }
    ++r.block_refs;
    // A new entry starts whenever the space changes. A selection may return to an earlier space
    // and get a second entry for it; both add to the same named map in the end.
    if (spaces.empty() || spaces.back() != space) {
      spaces.push_back(space);
      r.per_space[space];
    }
    auto it = resolved.find(ins->block);
    if (it == resolved.end()) {
      Resolved res{stored_block_name(d, ins->block), nullptr, false, {}};
      if (nested) res.inner = nested_block_counts(ctx, res.name, kNestedDepth);
      if (block) {
        // A reference also matches when the wanted block lies inside it at any counted level, so
        // the handles show where nested copies are.
        res.matched = base::ascii_to_lower(res.name) == wanted;
        if (res.inner)
          for (const auto& [n, c] : *res.inner)
            res.matched = res.matched || (!anonymous(n) && base::ascii_to_lower(n) == wanted);
      }
      // The key views the reference's own name, which outlives the count.
      it = resolved.emplace(std::string_view(ins->block), std::move(res)).first;
    }
    Resolved& res = it->second;
    // Grown on demand, so a block first met in the third space gets 0 for the two before it.
    if (res.per_space.size() < spaces.size()) res.per_space.resize(spaces.size());
    bump(res.per_space[spaces.size() - 1], multiplicity(*ins));
    if (res.matched) {
      if (r.handles.size() < kHandleLimit)
        r.handles.push_back(e.handle);
      else
        r.handles_capped = true;
    }
  }
  for (const auto& [written, res] : resolved)
    for (std::size_t i = 0; i < res.per_space.size(); ++i) {
      const std::uint64_t m = res.per_space[i];
      // Spaces in which this name doesn't occur are passed over, so they gain no entries with a
      // count of 0.
      if (m == 0) continue;
      auto& here = r.per_space[spaces[i]];
      // An unnamed block is left out itself, yet the loop below still counts what it contains.
      if (!anonymous(res.name)) {
        bump(r.counts[res.name], m);
        bump(here[res.name], m);
      }
      if (res.inner)
        for (const auto& [n, c] : *res.inner) {
          if (anonymous(n)) continue;
          // Three references to a block that holds two of C add 6 to C, both in the counts and in
          // the nested part.
          const std::uint64_t k = saturating_mul(m, c);
          bump(r.counts[n], k);
          bump(r.nested[n], k);
          bump(here[n], k);
        }
    }
  for (std::size_t k = 0; k < kinds.size(); ++k)
    if (kinds[k]) r.other_kinds[std::string(ENTITY_TYPE_NAMES[k])] += kinds[k];
  // Spaces holding only unnamed blocks without named contents would otherwise be listed as empty.
  std::erase_if(r.per_space, [](const auto& entry) { return entry.second.empty(); });
  r.work_limit_hit = ctx.work_limit_hit;
  r.depth_limit_hit = ctx.depth_limit_hit;
  return r;
}

// Builds a text that is equal for equal shapes wherever they lie: the first grip point is moved to
// the origin and the rounded geometry is written out as JSON. Two circles of radius 1 thus match,
// while one of radius 2 does not.
std::optional<std::string> shape_signature(const doc::EntityKind& geometry) {
  const std::vector<geom::Vec2> grips = doc::entity_grip_points(geometry);
  // Without a finite first grip there is no point to move to the origin, so the object gets no
  // signature.
  if (grips.empty() || !std::isfinite(grips[0].x) || !std::isfinite(grips[0].y)) return std::nullopt;
  // The move is done on a copy, so the drawing's own entity is untouched.
  doc::EntityKind moved = doc::clone_entity_geometry(geometry);
  doc::transform_entity(moved, geom::Affine2::translation(-grips[0].x, -grips[0].y));
  auto json = entity_kind_to_json_value(moved);
  if (!json) return std::nullopt;
  Json value = json->get();
  // Moving shapes from different places leaves small rounding differences in the coordinates;
  // without this step they would make equal shapes differ.
  round_json_floats(value, 0);
  return value.dump();
}

// Without a `space` or handles this counts in the current space, whereas `countlist` covers all
// spaces.
HandlerResult count_api(Session& session, const Json& args) { return run_count(session, "count", args, false); }
HandlerResult countlist_api(Session& session, const Json& args) { return run_count(session, "countlist", args, true); }

QUODRA_CATALOG_LIST CommandSpec count_entry() {
  CommandSpec s;
  s.id = "count";
  s.title = "Count";
  s.menu_path = {"Tools", "Count"};
  s.argument_text =
      "{block?, object?: handle (count objects like this one), space?: current|model|all|<layout> (default current), "
      "handles?: [...] (count in these objects), nested?: bool (default true), highlight?: bool} \u2192 {blocks: "
      "{name: n}, nested: {name: n}, spaces: {space: {name: n}}, total} | {block, count, nested, handles}, plus "
      "`message` and `selfCheck` (found/analyzed/skipped counts with reasons, and the caps hit: work, handles, "
      "blockDepth)";
  s.factory = &new_command<CountCommand>;
  s.precondition = &require_document;
  s.handler = &count_api;
  return s;
}

// Sets a handler but no factory, as the list is produced by a direct call and has no prompts of
// its own.
QUODRA_CATALOG_LIST CommandSpec countlist_entry() {
  CommandSpec s;
  s.id = "countlist";
  s.title = "Count List";
  s.argument_text = "{space?: all (default)|current|model|<layout>, nested?: bool} \u2192 per-block counts, as COUNT";
  s.precondition = &require_document;
  s.handler = &countlist_api;
  return s;
}

}  // namespace quodra::engine
