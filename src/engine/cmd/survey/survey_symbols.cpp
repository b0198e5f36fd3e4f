// Symbols by point code: planning, insertion, the remembered pairs and SURVEYSYMBOLS.
#include "engine/cmd/survey/survey_symbols.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/layer.h"
#include "engine/inquiry/scan_summary.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_references.h"
#include "engine/cmd/survey/survey_commands.h"
#include "engine/cmd/survey/survey_import.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/cmd/survey/survey_internal.h"
#include "engine/cmd/survey/survey_output.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"
#include "text/unicode.h"

namespace quodra::engine {

namespace {

using survey_detail::fail;

constexpr std::string_view kSurveySymbolsCmd = "surveysymbols";
// The limit applies to the list as given, before repeated handles are dropped.
constexpr std::size_t kMaxHandles = 500000;
// Checked against the summed counts, before any placement is built.
constexpr std::size_t kMaxReferences = 100000;
constexpr double kMaxScale = 1000000;
// A point with a coordinate beyond this, or one that is not finite, is counted as ignored; it does
// not fail the whole call.
constexpr double kMaxCoordinate = 1e9;
// Messages name this many codes, while the structured result carries up to kResultCodes unmatched
// ones and puts the number left over in more_unmatched.
constexpr std::size_t kListed = 20;
constexpr std::size_t kResultCodes = 1000;

CommandError bad(std::string text) {
  return CommandError::invalid_params(std::string(kSurveySymbolsCmd), std::move(text));
}

// The views point into text, which must outlive them. Runs of separators give no empty words: " ,,
// tree 12" yields "tree" and "12".
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0, i = 0;
  auto flush = [&](std::size_t end) {
    if (end > start) out.push_back(text.substr(start, end - start));
  };
  while (i < text.size()) {
    // next_code_point moves i past the character, so at marks the end of the word before a
    // separator and i the start of the next word. This holds for spaces of several bytes too.
    const std::size_t at = i;
    const char32_t c = base::next_code_point(text, i);
    if (c == ',' || base::is_unicode_space(c)) {
      flush(at);
      start = i;
    }
  }
  // The last word has no separator behind it to trigger the flush.
  flush(text.size());
  return out;
}

// "A 3, B 1, and 2 more": the first twenty items, then how many were left out.
template <class Range, class Write>
std::string listed(const Range& items, Write write) {
  std::string out;
  std::size_t n = 0;
  for (const auto& item : items) {
    // This is reached when a twenty-first item exists, so exactly twenty items end without the
    // and-more part and 25 items end in ", and 5 more".
    if (n == kListed) {
      out += fmt::format(", and {} more", std::size(items) - kListed);
      break;
    }
    if (n++) out += ", ";
    out += write(item);
  }
  return out;
}

// The lines of a code report joined, with the and-more item for the entries not taken.
std::string listed_lines(const std::vector<std::string>& lines, std::size_t total) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + lines[i];
  // total is the size of the whole map, while lines may stop at the caller's take: 20 lines of 25
  // codes add ", and 5 more".
  if (total > lines.size()) out += fmt::format(", and {} more", total - lines.size());
  return out;
}

}  // namespace

// The upper-casing here and in map_arg must stay the same, because codes are afterwards compared
// byte for byte. A description of blanks and commas alone has no code.
std::optional<std::string> point_code(std::string_view description) {
  const std::vector<std::string_view> w = words(description);
  if (w.empty()) return std::nullopt;
  return text::unicode_upper(w.front());
}

std::string short_code_text(std::string_view text) {
  std::size_t i = 0, count = 0;
  // Counts code points, not bytes, so the cut cannot split a character of several bytes.
  while (i < text.size() && count < 60) {
    base::next_code_point(text, i);
    ++count;
  }
  // A text of exactly 60 characters also ends here and gets no ellipsis.
  if (i >= text.size()) return std::string(text);
  return std::string(text.substr(0, i)) + "\u2026";
}

// Shortens the code but writes the block name in full. The map's order makes the lines ascend by
// code, so a cut list holds the lowest codes.
std::vector<std::string> code_block_lines(const std::map<std::string, std::pair<std::uint64_t, std::string>>& codes,
                                          std::size_t take) {
  std::vector<std::string> out;
  for (auto it = codes.begin(); it != codes.end() && out.size() < take; ++it)
    out.push_back(fmt::format("{} {} ({})", short_code_text(it->first), it->second.first, it->second.second));
  return out;
}

std::vector<std::string> code_count_lines(const std::map<std::string, std::uint64_t>& codes, std::size_t take) {
  std::vector<std::string> out;
  for (auto it = codes.begin(); it != codes.end() && out.size() < take; ++it)
    out.push_back(fmt::format("{} {}", short_code_text(it->first), it->second));
  return out;
}

// Each part brings its own "; " so that it can follow any sentence; when both counts are zero the
// result is empty.
std::string leftover_counts_text(std::uint64_t no_code, std::uint64_t ignored) {
  std::string out;
  if (no_code > 0) out += fmt::format("; {} point{} with no code", no_code, plural(no_code));
  if (ignored > 0) out += fmt::format("; {} other object{} left out", ignored, plural(ignored));
  return out;
}

// Builds the one text shared by the preview, the echo before the confirmation and the final
// result, so all three report the same counts in the same form.
std::string symbol_message(const SymbolSummary& s, std::string_view layer, bool preview) {
  std::string out = preview ? fmt::format("{} block{} to insert on layer {}", s.inserted, plural(s.inserted), layer)
                            : fmt::format("Inserted {} block{} on layer {}", s.inserted, plural(s.inserted), layer);
  if (!s.by_code.empty())
    out += ": " + listed_lines(code_block_lines(s.by_code, kListed), s.by_code.size());
  if (!s.unmatched.empty()) out += "; no block for " + listed_lines(code_count_lines(s.unmatched, kListed), s.unmatched.size());
  return out + leftover_counts_text(s.no_code, s.ignored);
}

// Splits the distinct handles into coded points, points without a code, and ignored objects. The
// points keep the order in which their handles first appear, and code_counts adds up to the number
// of points.
std::expected<PointCollection, CommandError> collect_coded_points(const Session& session,
                                                                  const std::vector<doc::Handle>& handles) {
  if (handles.empty()) return std::unexpected(bad("select the survey points"));
  if (handles.size() > kMaxHandles)
    return std::unexpected(bad(fmt::format("{} objects given; the limit is {}", handles.size(), kMaxHandles)));
  if (!session.current_document() || !session.current_document()->drawing)
    return std::unexpected(CommandError::no_active_document());
  const doc::EntityStore* store = current_space_store(session);
  PointCollection out;
  std::unordered_set<doc::Handle> seen;
  seen.reserve(handles.size());
  for (doc::Handle h : handles) {
    // A repeated handle would otherwise raise the count and put two symbols on the same spot.
    if (!seen.insert(h).second) continue;
    // Without a store for the current space, each handle falls through to ignored, as does a
    // handle that the store does not hold.
    const doc::SharedEntity* e = store ? store->find(h) : nullptr;
    const doc::Point* p = e ? (*e)->kind.get_if<doc::Point>() : nullptr;
    const auto in_bounds = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxCoordinate; };
    // The bounds are tested before the code is read, so a point out of range counts as ignored
    // even when it has a code.
    if (!p || !in_bounds(p->p.x) || !in_bounds(p->p.y) || !in_bounds(p->p.z)) {
      ++out.ignored;
      continue;
    }
    const std::optional<SurveyPointData> data = survey_point_data((*e)->common);
    // A point without survey data and one whose description is blank both end up in no_code.
    std::optional<std::string> code = data ? point_code(data->description) : std::nullopt;
    if (!code) {
      ++out.no_code;
      continue;
    }
    // Must come before the push_back, which moves the string out of code.
    ++out.code_counts[*code];
    out.points.push_back({p->p.x, p->p.y, p->p.z, std::move(*code)});
  }
  return out;
}

namespace {

// Why the block cannot be a symbol, or none.
std::optional<std::string> symbol_block_refusal(const Session& session, const doc::BlockDefinition& b) {
  const std::string name = short_code_text(b.name);
  if (b.xref_path) return fmt::format("block {} is an external reference, not a symbol", name);
  // The '|' separates the name of the external reference from the block's own name, so such a
  // block is managed by its source drawing.
  if (b.name.find('|') != std::string::npos) return fmt::format("block {} belongs to an attached external reference", name);
  // A reference to the edited block inside itself would make a definition that contains itself
  // without end. The names are compared ignoring ASCII case.
  const std::optional<std::string> edited = block_editor_block_name(session);
  if (edited && base::ascii_iequal(*edited, b.name))
    return fmt::format("block {} is open in the Block Editor and can't be placed in itself", name);
  return std::nullopt;
}

// A leading '*' hides a block even when its anonymous flag is not set.
bool hidden_block(const doc::BlockDefinition& b) { return b.anonymous || b.name.starts_with('*'); }

// Where the point's symbol goes and its block; codes match byte for byte, and a code
// without a block places nothing.
std::optional<SymbolPlacement> symbol_block_for_point(
    const std::unordered_map<std::string, doc::SharedBlock>& map, const CodedPoint& p) {
  // With no block bound at all, the lookup per point is skipped.
  if (map.empty()) return std::nullopt;
  auto it = map.find(p.code);
  if (it == map.end()) return std::nullopt;
  return SymbolPlacement{doc::Vec3{p.x, p.y, p.z}, it->second};
}

}  // namespace

// The error is a bare text so that each caller can complete it: plan_symbols adds the code
// concerned, the typed command adds the list of usable blocks.
std::expected<doc::SharedBlock, std::string> resolve_symbol_block(const Session& session, std::string_view name) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document().text());
  doc::SharedBlock b = doc::block_by_name(*slot->drawing, name);
  // A hidden block is reported as absent, so its existence is not mentioned to the user.
  if (!b || hidden_block(*b)) return std::unexpected(fmt::format("the drawing has no block \"{}\"", short_code_text(name)));
  if (auto refusal = symbol_block_refusal(session, *b)) return std::unexpected(std::move(*refusal));
  return b;
}

// Applies the same exclusions as resolve_symbol_block, so a name offered in a list is one that can
// be placed. A new exclusion belongs in both.
std::vector<std::string> symbol_block_names(const std::map<std::string, doc::SharedBlock>& blocks,
                                            const std::optional<std::string>& excluded) {
  std::vector<std::string> out;
  for (const auto& [name, b] : blocks)
    if (b && !b->xref_path && !hidden_block(*b) && b->name.find('|') == std::string::npos &&
        !(excluded && base::ascii_iequal(*excluded, b->name)))
      out.push_back(b->name);
  return out;
}

std::vector<std::string> placeable_block_names(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return {};
  std::vector<std::pair<std::string, std::string>> keyed;
  // std::move here is just a cast; n is emptied inside emplace_back, after unicode_lower has
  // already produced the sort key from it.
  for (std::string& n : symbol_block_names(slot->drawing->blocks, block_editor_block_name(session)))
    keyed.emplace_back(text::unicode_lower(n), std::move(n));
  // Stability keeps names with equal keys, such as "A" and "a", in the order of the drawing's map.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(std::move(k.second));
  return out;
}

// Changes neither the session nor the drawing, which is why previews and real runs can share it.
// Blocks are resolved first, then the points are collected and counted per code, and the
// placements are built last, once the total is known to be within the limit.
std::expected<SymbolPlan, CommandError> plan_symbols(const Session& session, const SymbolRequest& request) {
  SymbolPlan plan;
  std::unordered_map<std::string, doc::SharedBlock> bound;
  for (const SymbolEntry& entry : request.entries) {
    // An entry without a block stays in the plan, because remember_symbol_map uses it to forget
    // the old pair of that code.
    SymbolEntry kept{entry.code, std::nullopt};
    if (entry.block) {
      auto b = resolve_symbol_block(session, *entry.block);
      if (!b) return std::unexpected(bad(fmt::format("`map`: {} (for code {})", b.error(), short_code_text(entry.code))));
      // Copies the name before the next statement moves the block pointer away.
      kept.block = (*b)->name;
      bound.emplace(entry.code, std::move(*b));
    }
    plan.entries.push_back(std::move(kept));
  }
  auto points = collect_coded_points(session, request.handles);
  if (!points) return std::unexpected(points.error());
  SymbolSummary& s = plan.summary;
  s.no_code = points->no_code;
  s.ignored = points->ignored;
  // With TREE and MH bound and counts of TREE 2, MH 1 and FENCE 1, inserted becomes 3 and FENCE 1
  // goes to unmatched.
  for (const auto& [code, count] : points->code_counts) {
    auto it = bound.find(code);
    if (it == bound.end()) {
      // A code given as null and a code absent from the request are treated alike here.
      s.unmatched.emplace(code, count);
    } else {
      s.by_code.emplace(code, std::pair{count, it->second->name});
      s.inserted += count;
    }
  }
  if (s.inserted > kMaxReferences)
    return std::unexpected(bad(fmt::format("that would insert {} blocks; the limit is {}", s.inserted, kMaxReferences)));
  plan.references.reserve(s.inserted);
  // Placements follow the order of the points, not that of the codes.
  for (const CodedPoint& p : points->points)
    if (auto placed = symbol_block_for_point(bound, p)) plan.references.push_back(std::move(*placed));
  return plan;
}

// Lets a request for "marks" use a stored layer "MARKS" and report it by that spelling. The first
// match wins, and a name without a match comes back unchanged.
std::string existing_layer_name(const Session& session, std::string_view name) {
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing)
    for (const doc::Layer& l : slot->drawing->layers)
      if (base::ascii_iequal(l.name, name)) return l.name;
  return std::string(name);
}

namespace {

// by_code in the result holds counts alone; the block names appear just in the message.
Json result_json(const SymbolSummary& s, std::string message) {
  std::map<std::string, std::uint64_t> per_code;
  // Both maps are ordered by code, so each new key belongs at the end and the hint is exact.
  for (const auto& [code, e] : s.by_code) per_code.emplace_hint(per_code.end(), code, e.first);
  Json r{{"inserted", s.inserted},
         {"by_code", count_map_json(per_code)},
         {"unmatched", count_map_json(s.unmatched, kResultCodes)},
         {"no_code", s.no_code},   {"ignored", s.ignored},           {"message", std::move(message)}};
  // Present just when the list was cut: 1001 unmatched codes give 1000 entries and a
  // more_unmatched of 1.
  if (s.unmatched.size() > kResultCodes) r["more_unmatched"] = s.unmatched.size() - kResultCodes;
  return r;
}

// Adds every reference to the current space on the layer, or none of them.
std::expected<void, CommandError> insert_references(Session& session, const SymbolPlan& plan, const std::string& layer,
                                                    double scale) {
  // Fetched before the drawing is touched, so a failure here leaves nothing to undo.
  std::expected<doc::Common, CommandError> props = survey_entity_properties(session);
  if (!props) return std::unexpected(props.error());
  DocumentSlot* slot = session.current_document();
  // No layout name means that model space is current.
  const std::optional<std::string> layout = current_space(session);
  const doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  // Taken before the mutable access below. The rollback relies on the drawing held here staying as
  // it was while d is edited.
  const DrawingPtr before = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  // The layer may be created at this point, inside d, so a later rollback removes it together with
  // the references.
  props->layer = named_layer_or_new(d, layer, doc::new_layer("0").color);
  const doc::AnnoScale anno = doc::current_anno_scale(d);
  for (const auto& [at, block] : plan.references) {
    // The placement takes x and y alone; the point's height is applied two statements further
    // down.
    ReferencePlacement place{.at = {at.x, at.y}, .scale = {scale, scale, scale}};
    doc::EntityKind geometry = new_block_reference(*block, place, Json::object());
    // Puts the reference's geometry at the survey point's level, whatever elevation it was built
    // with.
    doc::map_entity_elevations(geometry, [z = at.z](double) { return z; });
    // A fresh copy for each reference, since add_entity is given it by move.
    doc::Common common = *props;
    if (doc::entity_is_annotative(d, geometry)) common.set_anno_scales({anno});
    auto h = doc::add_entity(d, space, std::move(common), std::move(geometry));
    if (!h) {
      // Discards the references already added in this loop, so a failure halfway leaves none of
      // them behind.
      slot->drawing = before;
      return std::unexpected(command_error_from_display(h.error()));
    }
  }
  return {};
}

}  // namespace

// The shared end of the structured call and the typed command. The order matters: a preview
// returns before the check for zero, so an empty preview is a result and not an error, and the
// pairs are remembered after a successful insertion, so a refused call leaves them alone.
HandlerResult run_survey_symbols(Session& session, const SymbolRequest& request) {
  auto plan = plan_symbols(session, request);
  if (!plan) return std::unexpected(plan.error());
  const std::string layer = existing_layer_name(session, request.layer);
  const SymbolSummary& s = plan->summary;
  if (request.preview) return result_json(s, symbol_message(s, layer, true));
  if (s.inserted == 0) {
    // Coded points were found but none is bound, so the error lists their codes to help correct
    // the map; otherwise there was no coded point to list.
    if (!s.unmatched.empty())
      return std::unexpected(bad(fmt::format(
          "no code found has a block in `map` (codes found: {})",
          listed_lines(code_count_lines(s.unmatched, kListed), s.unmatched.size()))));
    return std::unexpected(bad(
        "none of the selected objects is a survey point with a code (the first word of an imported point's "
        "description)"));
  }
  if (auto ok = insert_references(session, *plan, layer, request.scale); !ok) return std::unexpected(ok.error());
  remember_symbol_map(session, plan->entries);
  return result_json(s, symbol_message(s, layer, false));
}

const std::map<std::string, std::string>& survey_symbol_map(const Session& session) {
  return session.survey_symbol_blocks;
}

// Merges the entries into the session's pairs: a block sets or replaces the pair, no block erases
// it, and codes not mentioned keep theirs.
void remember_symbol_map(Session& session, const std::vector<SymbolEntry>& entries) {
  std::map<std::string, std::string>& map = session.survey_symbol_blocks;
  // Holds views into entries, which outlives the set. The trimming below skips these codes: with
  // C0000 to C0999 stored and A newly given, A stays although it sorts first, and C0000 is
  // dropped.
  std::unordered_set<std::string_view> named;
  for (const SymbolEntry& e : entries) {
    named.insert(e.code);
    if (e.block) {
      map[e.code] = *e.block;
    } else {
      map.erase(e.code);
    }
  }
  // Over the bound, the lowest codes not just given make room.
  for (auto it = map.begin(); map.size() > kMaxSymbolCodes && it != map.end();)
    it = named.contains(it->first) ? std::next(it) : map.erase(it);
}

std::optional<std::string> remembered_symbol_block(const Session& session, std::string_view code) {
  const auto& map = survey_symbol_map(session);
  auto it = map.find(std::string(code));
  if (it == map.end()) return std::nullopt;
  // Looked up again on each call, since the block may have been removed or opened in the editor
  // since. A pair that cannot be placed is passed over but stays in the map.
  auto b = resolve_symbol_block(session, it->second);
  if (!b) return std::nullopt;
  return (*b)->name;
}

namespace {

std::expected<std::vector<SymbolEntry>, CommandError> map_arg(const Json& args) {
  auto it = args.find("map");
  if (it == args.end() || it->is_null()) return std::unexpected(bad("`map` (point code → block name) is required"));
  if (!it->is_object())
    return std::unexpected(bad("`map` must be an object of point code → block name, such as {\"TREE\": \"TREE1\"}"));
  if (it->size() > kMaxSymbolCodes)
    return std::unexpected(bad(fmt::format("`map` has {} codes; the limit is {}", it->size(), kMaxSymbolCodes)));
  // Keying by the upper-cased code provides both things SymbolRequest demands of its entries,
  // ascending order and unique codes.
  std::map<std::string, std::optional<std::string>> entries;
  for (const auto& [key, value] : it->items()) {
    const std::vector<std::string_view> w = words(key);
    // An empty key has no words and "big tree" has two, so both are refused.
    if (w.size() != 1) return std::unexpected(bad(fmt::format("`map`: \"{}\" is not a point code (one word)", short_code_text(key))));
    std::string code = text::unicode_upper(w.front());
    std::optional<std::string> block;
    if (!value.is_null()) {
      // A value that is not a string becomes an empty name and so shares the error for a blank
      // one. Null was dealt with before and means no block.
      const std::string_view name = value.is_string() ? base::trim_unicode(value.get_ref<const std::string&>()) : "";
      if (name.empty())
        return std::unexpected(
            bad(fmt::format("`map`: the block for code {} must be a block name, or null for none", short_code_text(code))));
      block = std::string(name);
    }
    // "tree" and "TREE" are different JSON keys but the same code, so the parser cannot catch this
    // repetition.
    if (entries.contains(code))
      return std::unexpected(bad(fmt::format("`map` gives code {} more than once", short_code_text(code))));
    entries.emplace(std::move(code), std::move(block));
  }
  std::vector<SymbolEntry> out;
  out.reserve(entries.size());
  // The map's key is const and gets copied; the block can be moved.
  for (auto& [code, block] : entries) out.push_back({code, std::move(block)});
  return out;
}

}  // namespace

// Arguments are checked in the order preview, scale, layer, map, handles, and the first failure is
// the one returned. Anything but an object is read as an object without members.
HandlerResult surveysymbols_api(Session& session, const Json& raw) {
  const Json args = raw.is_object() ? raw : Json::object();
  SymbolRequest request;
  auto preview = arg_optional_bool(kSurveySymbolsCmd, args, "preview", false);
  if (!preview) return std::unexpected(preview.error());
  request.preview = *preview;
  auto scale = require_positive_number_arg(args, "scale", kSurveySymbolsCmd, false);
  if (!scale) return std::unexpected(scale.error());
  request.scale = scale->value_or(1.0);
  // The text spells out the value of kMaxScale, so the two must be changed together.
  if (request.scale > kMaxScale) return std::unexpected(bad("`scale` must be at most 1000000"));
  auto layer = layer_from_args(kSurveySymbolsCmd, args, kSurveySymbolsLayer);
  if (!layer) return std::unexpected(layer.error());
  request.layer = std::move(*layer);
  auto entries = map_arg(args);
  if (!entries) return std::unexpected(entries.error());
  request.entries = std::move(*entries);
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  request.handles = std::move(*handles);
  return run_survey_symbols(session, request);
}

// SURVEYSYMBOLS at the command line.

namespace {

// Works on the first code point, so a letter of several bytes is raised whole.
std::string upper_first(std::string_view text) {
  std::size_t i = 0;
  base::next_code_point(text, i);
  return text::unicode_upper(text.substr(0, i)) + std::string(text.substr(i));
}

// Takes off one quote at either end and then trims again, so a name typed with quotes and outer
// blanks becomes the bare name. The result is a view into the argument.
std::string_view unquoted(std::string_view text) {
  text = base::trim_unicode(text);
  if (text.starts_with('"')) text.remove_prefix(1);
  if (text.ends_with('"')) text.remove_suffix(1);
  return base::trim_unicode(text);
}

}  // namespace

// Puts the command back to selecting objects: an empty codes_ is what prompt and input take as
// that stage.
void SurveySymbolsCommand::clear() {
  selection_ = ObjectSelection{};
  confirming_ = false;
  to_insert_ = 0;
  handles_.clear();
  codes_.clear();
  answers_.clear();
}

// Layer and scale keep the defaults of SymbolRequest, as the typed command does not ask for them.
SymbolRequest SurveySymbolsCommand::symbols_args_from_answers(bool preview) const {
  SymbolRequest r;
  r.handles = handles_;
  r.entries = answers_;
  r.preview = preview;
  return r;
}

// The stage follows from the members: confirming_ means the final question, an empty codes_ means
// selecting, and otherwise the next unanswered code is asked for.
Prompt SurveySymbolsCommand::prompt(Session& session) {
  // Only the answers asked for count: a short form or a beginning of a word is no answer
  // here, and at the block question "N" may be the name of a block.
  if (confirming_) {
    Prompt p = prompt_with_keywords(
        new_prompt(fmt::format("Insert {} block{}?", to_insert_, plural(to_insert_)), false, false, true, false, true),
        {"Yes", "No"});
    p.spelled_keywords = true;
    return prompt_with_default(std::move(p), "Yes");
  }
  if (codes_.empty()) return object_selection_prompt(selection_);
  // The number of answers is the index of the next code. It stays in range because answer stops
  // asking once the last code has its entry.
  const std::string& code = codes_[answers_.size()].first;
  Prompt p = new_prompt(fmt::format("Block for code {}", short_code_text(code)), false, false, true, false, true);
  p.literal_text = true;  // block names may hold blanks
  p.spelled_keywords = true;
  // With a remembered block, Enter takes that block and None has to be offered as a keyword;
  // without one, none is itself the default.
  if (auto remembered = remembered_symbol_block(session, code))
    return prompt_with_default(prompt_with_keywords(std::move(p), {"None"}), *remembered);
  return prompt_with_default(std::move(p), "none");
}

StepResult SurveySymbolsCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  // Objects selected before the command started skip the selection prompt.
  if (selection_.done && !selection_.selected.empty()) return report_codes_found(session, selection_.selected);
  return Step::Continue;
}

// Takes handles by value because clear resets selection_, from which start passes them.
StepResult SurveySymbolsCommand::report_codes_found(Session& session, std::vector<doc::Handle> handles) {
  set_selection(session, {});
  auto points = collect_coded_points(session, handles);
  clear();
  if (!points) return std::unexpected(points.error());
  if (points->code_counts.empty())
    return fail(
        "None of the selected objects is a survey point with a code (the first word of an imported point's "
        "description).");
  // The bound equals that of the remembered pairs, so the answers of one run fit in the map
  // together.
  if (points->code_counts.size() > kMaxSymbolCodes)
    return fail(fmt::format("{} codes found; Symbols by Code takes at most {} at a time.", points->code_counts.size(),
                            kMaxSymbolCodes));
  session_echo_string(session, fmt::format("Codes found: {}{}",
                                           listed_lines(code_count_lines(points->code_counts, kListed),
                                                        points->code_counts.size()),
                                           leftover_counts_text(points->no_code, points->ignored)));
  handles_ = std::move(handles);
  // The codes come from an ordered map, so the answers given one by one are already in the
  // ascending order that SymbolRequest asks for.
  codes_.assign(points->code_counts.begin(), points->code_counts.end());
  return Step::Continue;
}

StepResult SurveySymbolsCommand::answer(Session& session, std::optional<std::string> block) {
  answers_.push_back({codes_[answers_.size()].first, std::move(block)});
  if (answers_.size() < codes_.size()) return Step::Continue;
  // The pairs are stored before the confirmation, so they are kept when the user then answers No.
  remember_symbol_map(session, answers_);
  // A preview plan supplies the counts for the question; the real run plans again from the same
  // handles and answers.
  auto plan = plan_symbols(session, symbols_args_from_answers(true));
  if (!plan) {
    clear();
    return std::unexpected(plan.error());
  }
  session_echo(session, symbol_message(plan->summary, existing_layer_name(session, kSurveySymbolsLayer), true));
  if (plan->summary.inserted == 0) {
    return finish_refused(session, "Nothing to insert: no code was given a block.");
  }
  confirming_ = true;
  to_insert_ = plan->summary.inserted;
  return Step::Continue;
}

// Handles the three stages in order, each returning before the next: selecting while codes_ is
// empty, then confirming, then naming a block for the current code.
StepResult SurveySymbolsCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  const std::optional<std::string_view> typed = typed_text(in);
  if (codes_.empty()) {
    SelectionStep step = select_objects_step(selection_, session, in);
    if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
    if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) return report_codes_found(session, std::move(done->handles));
    return Step::Continue;
  }
  if (confirming_) {
    // Input that is neither Enter nor text, such as a picked point, is ignored and the question
    // stays open.
    if (!enter && !typed) return Step::Continue;
    // Enter stands for the default, Yes. One-letter replies are accepted as well, but other
    // beginnings such as "ye" are not.
    const std::string reply = enter ? "yes" : base::ascii_to_lower(base::trim_ascii(*typed));
    if (reply == "y" || reply == "yes") {
      auto r = run_survey_symbols(session, symbols_args_from_answers(false));
      if (!r) {
        clear();
        return std::unexpected(r.error());
      }
      session_echo(session, (*r)["message"].get<std::string>());
      return Step::Done;
    }
    if (reply == "n" || reply == "no") {
      session_echo(session, "Nothing inserted.");
      return Step::Done;
    }
    return fail("Enter Yes or No.");
  }
  const std::string& code = codes_[answers_.size()].first;
  if (!enter && !typed) return Step::Continue;
  const std::string_view name = typed ? unquoted(*typed) : std::string_view{};
  // An empty answer takes the default that the prompt showed: the remembered block, or no block
  // when there is none.
  if (name.empty()) return answer(session, remembered_symbol_block(session, code));
  // As a keyword, None means no block even if the drawing has a block of that name. As plain text
  // the block is looked up first, and "none" is the fallback further down.
  if (std::holds_alternative<CommandInput::Keyword>(in.v) && base::ascii_iequal(name, "none"))
    return answer(session, std::nullopt);
  auto b = resolve_symbol_block(session, name);
  if (b) return answer(session, (*b)->name);
  if (base::ascii_iequal(name, "none")) return answer(session, std::nullopt);
  // The answer matched nothing, so the error names the blocks that could be given and the same
  // code is asked for again.
  const std::vector<std::string> names = placeable_block_names(session);
  const std::string blocks =
      names.empty() ? std::string("the drawing has no blocks to place (make one with BLOCK)")
                    : "the blocks in this drawing are " + listed(names, [](const std::string& n) { return short_code_text(n); });
  return fail(fmt::format("{}; {}.", upper_first(b.error()), blocks));
}

}  // namespace quodra::engine
