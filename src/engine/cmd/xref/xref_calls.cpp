// The external-reference calls.
#include "engine/cmd/xref/xref_calls.h"

#include <algorithm>
#include <iterator>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/blocks/block_references.h"
#include "engine/blocks/block_space_walks.h"
#include "engine/files/drawing_file_block.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/xrefs/xref_names.h"
#include "engine/xrefs/xref_symbols.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Carries out the commands on the external references of the current drawing. A reference is a
// block definition with an xref_path, and its symbols sit in the drawing's tables as the reference
// name, a bar and their own name, such as "site|wall". xref_command picks a handler by option, and
// the handlers that change references first turn the arguments into names with
// xref_names_from_args. Detach, unload, reload, repath and retype write straight into the slot's
// drawing. Attach, bind and xbind edit a copy and put it in the slot only once their steps
// succeed, so a refusal there changes nothing.
constexpr std::string_view kXref = "-xref";
constexpr std::string_view kAttach = "xattach";

CommandError xref_error(std::string message) { return CommandError::invalid_params(std::string(kXref), std::move(message)); }
CommandError attach_error(std::string message) {
  return CommandError::invalid_params(std::string(kAttach), std::move(message));
}

// A drawing without a path and one with an empty path both give nullopt, so file lookups see a
// single "no host" case.
std::optional<fs::path> host_file(const std::optional<std::string>& host) {
  if (!host || host->empty()) return std::nullopt;
  return fs::path(*host);
}

// Cuts the text at commas, trims each piece and drops blank ones, so " a*, ,b" gives "a*" and "b".
// Empty text gives an empty list.
std::vector<std::string> split_patterns(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The test is <= because start may equal size(), after a trailing comma or for empty text; that
  // cuts one empty piece, which is dropped. The last piece sets start to size() + 1 and ends the
  // loop.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view piece = base::trim_unicode(text.substr(start, comma - start));
    if (!piece.empty()) out.emplace_back(piece);
    start = comma + 1;
  }
  return out;
}

// Adds up the inserts of the block in the model, in the layouts and inside other block
// definitions.
std::uint64_t reference_count(const doc::Drawing& d, std::string_view name) {
  std::uint64_t n = block_references_named(d.model, name).size() + insert_handles_in_layouts(d.layouts, name).size();
  // Keys with a bar are blocks that came in with a reference, so inserts inside them don't count.
  // Two inserts in the model, one in block "door" and three in "site|door" give 3.
  for (const auto& [key, block] : d.blocks)
    if (block && key.find('|') == std::string::npos) n += block_references_named(block->entities, name).size();
  return n;
}

// The pattern an option works on: `names` text or list, else `name`, else every xref.
std::string names_pattern(const Json& args) {
  if (!args.is_object()) return "*";
  // A `names` value that is neither text nor a list is passed over, and `name` is tried next.
  if (auto it = args.find("names"); it != args.end()) {
    if (it->is_string()) return it->get<std::string>();
    // The list becomes comma text that split_patterns takes apart again, so an element holding a
    // comma counts as two patterns. Elements that aren't text are skipped: ["a", 3, "b"] gives
    // "a,b". An empty list gives empty text and doesn't fall back to `name` or "*".
    if (it->is_array()) {
      std::string joined;
      bool first = true;
      for (const Json& e : *it)
        if (e.is_string()) {
          if (!first) joined += ',';
          joined += e.get<std::string>();
          first = false;
        }
      return joined;
    }
  }
  if (auto name = arg_str(args, "name")) return std::string(*name);
  return "*";
}

// On success the list has at least one name and the session has a current document with a drawing.
// The handlers rely on this when they dereference current_document() without a test of their own.
std::expected<std::vector<std::string>, CommandError> xref_names_from_args(const Session& session, const Json& args) {
  const std::string pattern = names_pattern(args);
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<std::string> names = xref_names_matching(*slot->drawing, pattern);
  if (names.empty()) return std::unexpected(xref_error(fmt::format("no xref matches \"{}\"", pattern)));
  return names;
}

// No match is a valid answer here and gives an empty list, where the handlers that change
// references report an error.
HandlerResult list_xrefs(Session& session, const Json& args) {
  std::string pattern = "*";
  if (auto names = arg_str(args, "names")) pattern = std::string(*names);
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  Json list = Json::array();
  for (const std::string& name : xref_names_matching(*slot->drawing, pattern))
    if (const doc::SharedBlock b = doc::block_by_name(*slot->drawing, name))
      list.push_back(xref_status_json(*slot->drawing, *b, slot->path));
  return Json{{"xrefs", std::move(list)}};
}

// The width is counted in code points, not bytes, so names with multi-byte letters still line up:
// "é" is two bytes but gets 7 spaces at width 8. Longer text is kept whole.
std::string pad(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t chars = base::utf8_to_u32(text).size();
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

// Changes made through this reference land in the slot's drawing at once. There is no later
// publishing step, so callers check their arguments before they call it.
doc::Drawing& writable(DocumentSlot& slot) { return doc::drawing_make_mut(slot.drawing); }

// Removes all that ties the drawing to each reference: its content, its definition, its symbols
// and the inserts of it in the model, the layouts and other blocks.
HandlerResult detach(Session& session, const Json& args) {
  auto names = xref_names_from_args(session, args);
  if (!names) return std::unexpected(names.error());
  DocumentSlot& slot = *session.current_document();
  doc::Drawing& d = writable(slot);
  std::uint64_t erased = 0;
  for (const std::string& name : *names) {
    clear_xref_content(d, name);
    doc::remove_block_definition(d.blocks, name);
    // The bar is part of the prefix, so detaching "site" drops "site|wall" but leaves "site2|wall"
    // and a host layer called "site" alone.
    const std::string prefix = name + "|";
    auto drop = [&](auto& table) {
      std::erase_if(table, [&](const auto& r) { return base::has_prefix_ci(r.name, prefix); });
    };
    drop(d.layers);
    drop(d.linetypes);
    drop(d.text_styles);
    drop(d.dim_styles);
    drop(d.mleader_styles);
    drop(d.table_styles);
    // The handles are gathered before the first removal, so nothing is erased from a store while
    // it is being walked.
    std::vector<doc::Handle> refs = block_references_named(d.model, name);
    std::ranges::copy(insert_handles_in_layouts(d.layouts, name), std::back_inserter(refs));
    for (doc::Handle h : refs) doc::remove_entity_by_handle(d, h);
    std::uint64_t count = refs.size();
    for (auto& [key, holder] : d.blocks) {
      if (!holder) continue;
      // The holder is searched before it is made unique, so only definitions that really contain
      // the reference are copied, and the others stay shared.
      const std::vector<doc::Handle> inner = block_references_named(holder->entities, name);
      if (inner.empty()) continue;
      doc::BlockDefinition& b = doc::make_block_unique(holder);
      for (doc::Handle h : inner) b.entities.remove(h);
      count += inner.size();
    }
    erased += count;
    session_echo_string(session, fmt::format("Xref \"{}\" detached.", name));
  }
  // The selection may still hold handles of inserts that were just erased, so it is emptied.
  set_selection(session, {});
  return Json{{"detached", *names}, {"erased", erased}};
}

// Clears the content but keeps the definition and its xref_path and erases no inserts here, so a
// later reload still knows which file to read.
HandlerResult unload(Session& session, const Json& args) {
  auto names = xref_names_from_args(session, args);
  if (!names) return std::unexpected(names.error());
  doc::Drawing& d = writable(*session.current_document());
  for (const std::string& name : *names) {
    clear_xref_content(d, name);
    if (auto it = d.blocks.find(name); it != d.blocks.end())
      doc::make_block_unique(it->second).xref_status = static_cast<std::uint8_t>(XrefStatus::Unloaded);
    session_echo_string(session, fmt::format("Xref \"{}\" unloaded.", name));
  }
  return Json{{"unloaded", *names}};
}

// A reference that can't be loaded doesn't fail the call: its reason is echoed and goes into the
// returned report. Only a missing document or a pattern without a match is an error.
HandlerResult reload(Session& session, const Json& args, const std::optional<std::string>& host) {
  auto names = xref_names_from_args(session, args);
  if (!names) return std::unexpected(names.error());
  const std::vector<XrefLoadReport> reports = load_xrefs(writable(*session.current_document()), *names, host, false);
  echo_xref_load_reports(session, reports);
  return Json{{"xrefs", reload_report_json(reports)}};
}

// A blank path is refused before the drawing is touched. Without `names` or `name` the pattern is
// "*", so the path is then given to every reference.
HandlerResult repath(Session& session, const Json& args, const std::optional<std::string>& host) {
  const auto given = arg_str(args, "path");
  const std::string_view path = given ? base::trim_unicode(*given) : std::string_view();
  if (path.empty()) return std::unexpected(xref_error("`path` is required"));
  auto names = xref_names_from_args(session, args);
  if (!names) return std::unexpected(names.error());
  doc::Drawing& d = writable(*session.current_document());
  // load_xrefs is given names, not the path, so the new path has to be in the definitions before
  // the load starts.
  for (const std::string& name : *names)
    if (auto it = d.blocks.find(name); it != d.blocks.end()) doc::make_block_unique(it->second).xref_path = std::string(path);
  echo_xref_load_reports(session, load_xrefs(d, *names, host, true));
  return Json{{"xrefs", *names}, {"path", path}};
}

// A missing `overlay` counts as false, which turns the matched references into attachments.
// Nothing is loaded again.
HandlerResult retype(Session& session, const Json& args) {
  const bool overlay = arg_bool(args, "overlay", false);
  auto names = xref_names_from_args(session, args);
  if (!names) return std::unexpected(names.error());
  doc::Drawing& d = writable(*session.current_document());
  for (const std::string& name : *names)
    if (auto it = d.blocks.find(name); it != d.blocks.end()) doc::make_block_unique(it->second).overlay = overlay;
  return Json{{"xrefs", *names}, {"type", overlay ? "Overlay" : "Attach"}};
}

// Makes the host name for a bound symbol. For x "site" and rest "wall" it tries "site$0$wall",
// then "site$1$wall", until one is free. With `insert` it returns plain "wall" even if that name
// is taken; the caller then merges the two.
std::string bind_new_name(std::string_view x, std::string_view rest, bool insert,
                          const std::function<bool(std::string_view)>& exists) {
  const std::string bound_rest = bars_bound(rest);
  if (insert) return bound_rest;
  // After n = 9999 the search stops and the name without a number, "site$$wall", is returned
  // untested. Callers check for an existing record themselves.
  for (int n = 0; n < 10000; ++n) {
    std::string candidate = fmt::format("{}${}${}", x, n, bound_rest);
    if (!exists(candidate)) return candidate;
  }
  return fmt::format("{}$${}", x, bound_rest);
}

// Turns loaded references into ordinary blocks. For each one it first renames the symbols and
// notes old and new names in `map`, then rewrites the fields and entities that use the old names,
// and last clears the reference marks on the block.
HandlerResult bind(Session& session, const Json& args) {
  auto names = xref_names_from_args(session, args);
  if (!names) return std::unexpected(names.error());
  const bool insert = arg_bool(args, "insert", false);
  DocumentSlot& slot = *session.current_document();
  // All work is done on this copy. If the second of three references isn't loaded, the return
  // drops the copy and the first stays unbound as well.
  doc::Drawing work = *slot.drawing;
  for (const std::string& name : *names) {
    const doc::SharedBlock block = doc::block_by_name(work, name);
    if (!block || block->xref_status != static_cast<std::uint8_t>(XrefStatus::Loaded))
      return std::unexpected(xref_error(fmt::format("xref \"{}\" is not loaded", name)));
    const std::string x = block->name;
    const std::string prefix = x + "|";
    // The key is the kind plus the old name in upper case, so lookups ignore ASCII case and a
    // layer and a linetype with the same name stay apart.
    SymbolRenameMap map;
    std::vector<std::string> remap_blocks{x};
    auto rename_in = [&](auto& table, SymbolKind kind) {
      // Names are collected first because the loop below erases and renames records, which would
      // upset a search still running over the same table.
      std::vector<std::string> olds;
      const auto name_of = [](const auto& r) -> const std::string& { return r.name; };
      for (auto it = base::find_prefixed_ci(table.begin(), table.end(), prefix, name_of); it != table.end();
           it = base::find_prefixed_ci(std::next(it), table.end(), prefix, name_of))
        olds.push_back(it->name);
      for (const std::string& old : olds) {
        // The check runs against `work`, which already holds the names given out earlier, so a
        // numbered name isn't handed out twice.
        const std::string fresh = bind_new_name(x, std::string_view(old).substr(prefix.size()), insert,
                                                [&](std::string_view n) { return symbol_name_exists(work, kind, n); });
        // True when the new name belongs to another record. With `insert`, "site|wall" becomes
        // "wall"; if the host already has "wall", the reference's record is dropped and the host's
        // stands for both. The comparison with the old name keeps a record from being merged into
        // itself.
        const bool merge = !base::ascii_iequal(fresh, old) && symbol_name_exists(work, kind, fresh);
        if (merge) {
          std::erase_if(table, [&](const auto& r) { return base::ascii_iequal(r.name, old); });
        } else {
          for (auto& r : table)
            if (base::ascii_iequal(r.name, old)) {
              r.name = fresh;
              break;
            }
        }
        // Noted after a merge too, so entities on the dropped record move to the one that stays.
        map[{kind, base::ascii_to_upper(old)}] = fresh;
      }
    };
    rename_in(work.linetypes, SymbolKind::Linetype);
    rename_in(work.text_styles, SymbolKind::TextStyle);
    rename_in(work.layers, SymbolKind::Layer);
    rename_in(work.dim_styles, SymbolKind::DimStyle);
    rename_in(work.mleader_styles, SymbolKind::MLeaderStyle);
    rename_in(work.table_styles, SymbolKind::TableStyle);
    std::vector<std::string> old_blocks;
    const auto key_of = [](const auto& entry) -> const std::string& { return entry.first; };
    for (auto it = base::find_prefixed_ci(work.blocks.begin(), work.blocks.end(), prefix, key_of); it != work.blocks.end();
         it = base::find_prefixed_ci(std::next(it), work.blocks.end(), prefix, key_of))
      old_blocks.push_back(it->first);
    // Blocks are stored by key, so a rename means taking the definition out and putting it back
    // under the new name.
    for (const std::string& old : old_blocks) {
      const std::string fresh = bind_new_name(x, std::string_view(old).substr(prefix.size()), insert,
                                              [&](std::string_view n) { return symbol_name_exists(work, SymbolKind::Block, n); });
      const doc::SharedBlock existing = doc::block_by_name(work, fresh);
      const bool existed = existing != nullptr;
      const bool merge = !base::ascii_iequal(fresh, old) && existed;
      // This pointer keeps the definition alive after the erase, so it can still be copied below.
      // After a merge it is simply let go.
      doc::SharedBlock source = work.blocks[old];
      work.blocks.erase(old);
      if (!merge) {
        doc::BlockDefinition copy = *source;
        copy.name = fresh;
        // The mark follows the new name: "*U3" is anonymous, "site$0$*U3" is not.
        copy.anonymous = fresh.starts_with('*');
        work.blocks[fresh] = std::make_shared<const doc::BlockDefinition>(std::move(copy));
      }
      // Only definitions that came from the reference have their entities rewritten. A host block
      // that took the place of a merged one is left out.
      if (!existed) remap_blocks.push_back(fresh);
      map[{SymbolKind::Block, base::ascii_to_upper(old)}] = fresh;
    }
    // Layers and styles refer to other records by name. These loops wait until all tables are
    // renamed, so that `map` is complete.
    for (doc::Layer& l : work.layers)
      if (auto r = bound_name_lookup(map, SymbolKind::Linetype, l.linetype)) l.linetype = *r;
    for (doc::DimStyle& s : work.dim_styles)
      if (auto r = bound_name_lookup(map, SymbolKind::TextStyle, s.text_style)) s.text_style = *r;
    for (doc::MLeaderStyle& s : work.mleader_styles)
      if (auto r = bound_name_lookup(map, SymbolKind::TextStyle, s.text_style)) s.text_style = *r;
    auto rename = [&](SymbolKind k, std::string_view n) { return bound_name_lookup(map, k, n); };
    for (const std::string& bname : remap_blocks) {
      auto it = work.blocks.find(bname);
      if (it == work.blocks.end() || !it->second) continue;
      // The entities go as renamed copies into a new store, which replaces the old one only after
      // the walk over it has ended.
      doc::EntityStore store = doc::new_entity_store();
      it->second->entities.for_each([&](const doc::Entity& e) {
        doc::Entity copy = doc::clone_entity(e);
        visit_entity_symbol_names(copy, rename);
        doc::store_upsert_entity(store, std::move(copy));
      });
      doc::make_block_unique(it->second).entities = std::move(store);
    }
    // Objects the user drew in the host on a record of the reference would otherwise
    // name a record that no longer exists.
    auto remap_space = [&](doc::EntityStore& space) {
      // Changed copies are held back until for_each has finished, so the space isn't altered while
      // it is walked. Entities without a renamed symbol are left as they are.
      std::vector<doc::Entity> changed;
      space.for_each([&](const doc::Entity& e) {
        doc::Entity copy = doc::clone_entity(e);
        visit_entity_symbol_names(copy, rename);
        if (!(copy == e)) changed.push_back(std::move(copy));
      });
      for (doc::Entity& e : changed) space.replace(std::move(e));
    };
    remap_space(work.model);
    for (doc::DrawingLayout& l : work.layouts) remap_space(l.entities);
    // The block keeps its name, so inserts of it need no change. Without xref_path it is an
    // ordinary block, and attach_xref will refuse that name from now on.
    if (auto it = work.blocks.find(x); it != work.blocks.end()) {
      doc::BlockDefinition& b = doc::make_block_unique(it->second);
      b.xref_path.reset();
      b.overlay = false;
      b.xref_status = static_cast<std::uint8_t>(XrefStatus::NotLoaded);
    }
  }
  // The one point where the result reaches the slot; messages follow it, so "bound" is echoed only
  // for work that was kept.
  slot.drawing = std::make_shared<const doc::Drawing>(std::move(work));
  for (const std::string& name : *names) session_echo_string(session, fmt::format("Xref \"{}\" bound.", name));
  return Json{{"bound", *names}};
}

}  // namespace

std::vector<std::string> xref_names_matching(const doc::Drawing& d, std::string_view pattern_text) {
  return matching_xref_names(d, split_patterns(pattern_text));
}

std::optional<std::string> xref_host_path(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->path || slot->path->empty()) return std::nullopt;
  return slot->path;
}

// Describes one reference for listings and attach results. "foundAt" is null when the block has no
// path or the file isn't found at the time of the call.
Json xref_status_json(const doc::Drawing& d, const doc::BlockDefinition& b, const std::optional<std::string>& host) {
  Json found = nullptr;
  if (b.xref_path)
    if (auto f = locate_xref_file(*b.xref_path, host_file(host), false)) found = base::utf8_lossy(f->string());
  const std::uint64_t refs = reference_count(d, b.name);
  const auto status = static_cast<XrefStatus>(b.xref_status);
  // "Unreferenced" replaces only the Loaded status. A reference that isn't loaded keeps its own
  // status text even with no inserts.
  return Json{{"name", b.name},
              {"path", b.xref_path ? Json(*b.xref_path) : Json(nullptr)},
              {"foundAt", found},
              {"type", b.overlay ? "Overlay" : "Attach"},
              {"status", refs == 0 && status == XrefStatus::Loaded ? std::string("Unreferenced")
                                                                   : std::string(xref_status_text(status))},
              {"references", refs},
              {"objects", b.entities.count()}};
}

// `detail` has two uses: the file a reference was loaded from, or the reason it wasn't.
void echo_xref_load_reports(Session& session, const std::vector<XrefLoadReport>& reports) {
  for (const XrefLoadReport& r : reports) {
    if (r.status == XrefStatus::Loaded)
      session_echo_string(session, fmt::format("\"{}\" loaded from {}.", r.name, r.detail));
    else
      session_echo_string(session, fmt::format("Xref \"{}\" not loaded: {}.", r.name, r.detail));
  }
}

// Prints the JSON that list_xrefs returns as a table. The total is printed even when there are no
// rows.
void print_xref_listing(Session& session, const Json& result) {
  // A missing key or a value that isn't text, such as a null path, becomes an empty column.
  auto field = [](const Json& e, const char* key) {
    auto it = e.is_object() ? e.find(key) : e.end();
    return e.is_object() && it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto row = [&](std::string_view a, std::string_view b, std::string_view c, std::string_view p) {
    session_echo_string(session, fmt::format("{} {} {} {}", pad(a, 24), pad(b, 8), pad(c, 12), p));
  };
  row("Xref name", "Type", "Status", "Path");
  std::size_t count = 0;
  if (auto it = result.find("xrefs"); it != result.end() && it->is_array()) {
    for (const Json& e : *it) row(field(e, "name"), field(e, "type"), field(e, "status"), field(e, "path"));
    count = it->size();
  }
  session_echo_string(session, fmt::format("Total xref(s): {}", count));
}

std::expected<std::string, CommandError> attach_xref(Session& session, std::string_view name, std::string_view path_in,
                                                     bool overlay) {
  const std::string path(base::trim_unicode(path_in));
  if (path.empty()) return std::unexpected(attach_error("`path` is required"));
  if (!is_valid_symbol_name(name)) return std::unexpected(attach_error(fmt::format("\"{}\" is not a valid xref name", name)));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (const doc::SharedBlock existing = doc::block_by_name(*slot->drawing, name)) {
    if (!existing->xref_path)
      return std::unexpected(attach_error(fmt::format("a block named \"{}\" already exists", existing->name)));
    // Attaching the same path under the same name again succeeds without a load, and the existing
    // type stays whatever `overlay` says. Only the text is compared, ignoring ASCII case, so
    // "a.dwg" and "./a.dwg" count as different files.
    if (base::ascii_iequal(*existing->xref_path, path)) return existing->name;
    return std::unexpected(
        attach_error(fmt::format("an xref named \"{}\" is already attached from another file", existing->name)));
  }
  const std::optional<std::string> host = xref_host_path(session);
  // load_xref finds the reference by name in the drawing, so the definition must be there first.
  // Doing this in a copy keeps a failed attach from leaving an empty block behind.
  doc::Drawing work = *slot->drawing;
  doc::BlockDefinition block = doc::new_block_definition(std::string(name));
  block.xref_path = path;
  block.overlay = overlay;
  work.blocks[std::string(name)] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  std::vector<XrefLoadReport> reports = load_xref(work, name, host);
  if (reports.empty()) return std::unexpected(attach_error(fmt::format("{} can't be attached", path)));
  // The first report decides whether the attach counts as done; further reports are only echoed.
  if (reports.front().status != XrefStatus::Loaded)
    return std::unexpected(attach_error(fmt::format("{} can't be attached: {}", path, reports.front().detail)));
  slot->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  echo_xref_load_reports(session, reports);
  return std::string(name);
}

// Checks path, scale and rotation first, then attaches the reference and places one insert of it.
HandlerResult xattach_command(Session& session, const Json& args) {
  const auto path = arg_str(args, "path");
  if (!path) return std::unexpected(attach_error("`path` is required"));
  std::string name;
  if (auto given = arg_str(args, "name")) name = std::string(base::trim_unicode(*given));
  if (name.empty()) name = path_file_stem(*path);
  bool overlay = arg_bool(args, "overlay", false);
  // `type` is read only if `overlay` isn't true, so either argument alone can ask for an overlay.
  if (!overlay)
    if (auto type = arg_str(args, "type")) overlay = base::ascii_iequal(*type, "overlay");
  geom::Vec2 at{0, 0};
  if (args.contains("at"))
    if (auto p = json_point2(args["at"])) at = *p;
  double sx = 1, sy = 1;
  // A list must be a readable point or the call is refused. A single number serves both axes, with
  // 1 in place of a value that isn't finite, and other kinds of value leave the scale at 1.
  if (auto it = args.find("scale"); it != args.end()) {
    if (it->is_array()) {
      auto p = json_point2(*it);
      if (!p) return std::unexpected(attach_error("`scale` must be a number or [x, y]"));
      sx = p->x;
      sy = p->y;
    } else if (it->is_number()) {
      const double v = it->get<double>();
      sx = sy = std::isfinite(v) ? v : 1.0;
    }
  }
  if (sx == 0 || sy == 0) return std::unexpected(attach_error("scale must be a non-zero number"));
  double rotation = 0;
  if (auto it = args.find("rotation"); it != args.end() && it->is_number()) {
    const double v = it->get<double>();
    // The argument is in degrees and the placement in radians: 90 becomes about 1.5708.
    if (std::isfinite(v)) rotation = v * 0.017453292519943295;
  }
  auto attached = attach_xref(session, name, *path, overlay);
  if (!attached) return std::unexpected(attached.error());
  ReferencePlacement place;
  place.at = at;
  // The z factor repeats the x factor, so [2, 3] gives 2, 3, 2.
  place.scale = {sx, sy, sx};
  place.rotation = rotation;
  // Uses the name attach_xref returned, since an existing reference may be spelled with other
  // letter case than the argument.
  auto handle = insert_block(session, *attached, place, Json::object());
  if (!handle) return std::unexpected(handle.error());
  // Attach and insert both change the drawing, so it is read here, after them, to include the new
  // insert in the count.
  const DocumentSlot& slot = *session.current_document();
  const doc::SharedBlock block = doc::block_by_name(*slot.drawing, *attached);
  return Json{{"name", *attached},
              {"handle", doc::handle_hex(*handle)},
              {"xref", block ? xref_status_json(*slot.drawing, *block, slot.path) : Json(nullptr)}};
}

HandlerResult xref_command(Session& session, const Json& args) {
  std::string option = "?";
  if (auto o = arg_str(args, "option")) option = base::ascii_to_lower(base::trim_unicode(*o));
  const std::optional<std::string> host = xref_host_path(session);
  if (option == "?" || option == "list") return list_xrefs(session, args);
  if (option == "a" || option == "attach" || option == "o" || option == "overlay") {
    Json copy = args.is_object() ? args : Json::object();
    // The option decides the type and overwrites any `overlay` argument: "o" and "overlay" give
    // true, "a" and "attach" give false.
    copy["overlay"] = option[0] == 'o';
    return xattach_command(session, copy);
  }
  if (option == "b" || option == "bind") return bind(session, args);
  if (option == "d" || option == "detach") return detach(session, args);
  if (option == "p" || option == "path") return repath(session, args, host);
  if (option == "r" || option == "reload") return reload(session, args, host);
  if (option == "u" || option == "unload") return unload(session, args);
  if (option == "type") return retype(session, args);
  return std::unexpected(xref_error(fmt::format("unknown option \"{}\"", option)));
}

HandlerResult xref_list_command(Session& session, const Json&) {
  HandlerResult r = xref_command(session, Json{{"option", "?"}});
  if (r && r->contains("xrefs") && (*r)["xrefs"].empty()) session_echo(session, "No xrefs are attached.");
  return r;
}

// Has three outcomes: the result on success, an empty optional when the input was refused and the
// message already echoed, and an error for any other failure.
std::expected<std::optional<Json>, CommandError> run_xref_option(Session& session, const Json& args) {
  HandlerResult r = xref_command(session, args);
  if (r) return std::optional<Json>(std::move(*r));
  if (const auto* bad = std::get_if<CommandError::InvalidParams>(&r.error().v)) {
    // Refused input: a script that asked for it fails at that line instead of going on.
    echo_refused_input(session, bad->message);
    return std::optional<Json>();
  }
  return std::unexpected(r.error());
}

HandlerResult xbind_command(Session& session, const Json& args) {
  auto bad = [](std::string m) { return std::unexpected(CommandError::invalid_params("xbind", std::move(m))); };
  std::optional<SymbolKind> kind;
  if (auto t = arg_str(args, "type")) {
    const std::string v = base::ascii_to_lower(base::trim_unicode(*t));
    if (v == "layer" || v == "la") kind = SymbolKind::Layer;
    else if (v == "linetype" || v == "ltype" || v == "lt") kind = SymbolKind::Linetype;
    else if (v == "style" || v == "s") kind = SymbolKind::TextStyle;
    else if (v == "dimstyle" || v == "d") kind = SymbolKind::DimStyle;
    else if (v == "block" || v == "b") kind = SymbolKind::Block;
  }
  if (!kind) return bad("`type` must be block, dimstyle, layer, linetype or style");
  std::string names;
  auto it = args.is_object() ? args.find("names") : args.end();
  // Checked here because names_pattern would answer "*" for missing names, and the command would
  // then bind every symbol of that type.
  if (!args.is_object() || it == args.end() || !(it->is_string() || it->is_array())) return bad("`names` is required");
  names = names_pattern(Json{{"names", *it}});
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::vector<std::string> patterns = split_patterns(names);
  const doc::Drawing& d = *slot->drawing;
  std::vector<std::string> selected;
  auto consider = [&](const std::string& name) {
    if (xbind_name_matches(name, patterns)) selected.push_back(name);
  };
  auto scan = [&](const auto& table) {
    for (const auto& r : table) consider(r.name);
  };
  switch (*kind) {
    case SymbolKind::Layer: scan(d.layers); break;
    case SymbolKind::Linetype: scan(d.linetypes); break;
    case SymbolKind::TextStyle: scan(d.text_styles); break;
    case SymbolKind::DimStyle: scan(d.dim_styles); break;
    // Only Block gets here, as the type check above lets through no other kind.
    default:
      for (const auto& [key, b] : d.blocks) consider(key);
  }
  if (selected.empty()) return bad(fmt::format("no xref-dependent symbol matches \"{}\"", names));
  // Symbols are bound one after another in this copy. If one fails, the return drops the copy and
  // the earlier ones stay unbound too.
  doc::Drawing work = d;
  std::vector<std::string> bound;
  for (const std::string& name : selected) {
    auto r = bind_xref_symbol(work, *kind, name, 0);
    if (!r) return bad(r.error());
    bound.push_back(*r);
  }
  session.current_document()->drawing = std::make_shared<const doc::Drawing>(std::move(work));
  session_echo_string(session, fmt::format("{} symbol(s) bound.", bound.size()));
  return Json{{"bound", bound}};
}

HandlerResult xopen_command(Session& session, const Json& args) {
  auto bad = [](std::string m) { return std::unexpected(CommandError::invalid_params("xopen", std::move(m))); };
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  std::string name;
  if (auto n = arg_str(args, "name")) {
    name = std::string(*n);
  } else {
    // Without a name the given objects decide: the first insert whose block has an xref_path is
    // used. Handles without an entity, and other kinds of object, are passed over.
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    bool found = false;
    for (doc::Handle h : *handles) {
      const doc::SharedEntity* e = doc::entity_by_handle(d, h);
      const auto* ins = e ? (*e)->kind.get_if<doc::Insert>() : nullptr;
      if (!ins) continue;
      if (const doc::SharedBlock b = doc::block_by_name(d, ins->block); b && b->xref_path) {
        name = ins->block;
        found = true;
        break;
      }
    }
    if (!found) return bad("the selected object is not an xref");
  }
  const doc::SharedBlock block = doc::block_by_name(d, name);
  if (!block) return bad(fmt::format("no xref \"{}\"", name));
  if (!block->xref_path) return bad(fmt::format("\"{}\" is not an xref", name));
  // The stored path is looked up against the host drawing's own path, as in xref_status_json.
  auto file = locate_xref_file(*block->xref_path, host_file(slot->path), false);
  if (!file) return bad(xref_locate_failure_text(*block->xref_path, file.error()));
  // Hands the found file to the "open" command, whose result or error becomes the result here.
  return run_command_handler(session, "open", Json{{"path", base::utf8_lossy(file->string())}});
}

}  // namespace quodra::engine
