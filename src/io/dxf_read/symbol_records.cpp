/*
 * Turns the records of a file into a map from handle to record type and name, then uses it to note
 * which handles in kept data point at such records. SymbolRecordSections gathers the records by
 * section, and read_symbol_record_index goes through them as tables, blocks, then objects, an
 * order that matters because the first record to claim a handle keeps it. keep_symbol_record_refs
 * needs the finished index and a drawing whose kept objects and entities are already in place. It
 * scans their tags and stores the matches in the drawing's record_keys.
 */
#include "io/dxf_read/symbol_records.h"

#include <unordered_set>

#include "base/ascii.h"
#include "doc/handle.h"
#include "dxf/pair.h"
#include "io/dxf_read/object_head.h"
#include "io/dxf_read/objects.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {

// Gives nothing for text that is not a hexadecimal handle. Zero does come through, and the caller
// has to drop it.
std::optional<std::uint64_t> symbol_handle_value(std::string_view text) {
  auto h = doc::parse_hex_handle(base::trim_ascii(text));
  if (!h) return std::nullopt;
  return h->value;
}

// The first 2 pair before the extended data, trimmed and in upper case.
std::string symbol_record_name(DxfPairs pairs) {
  for (const auto& p : pairs) {
    if (p.code > 999) break;
    if (p.code == 2) return base::ascii_to_upper(base::trim_ascii(dxf::pair_value_to_string(p)));
  }
  return {};
}

bool nod_dictionary_type(std::string_view type) { return type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT"; }

}  // namespace

void SymbolRecordSections::add(std::string_view section, DxfPairs pairs) {
  std::vector<PositionedRecord>* to = section == "TABLES"    ? &tables
                                : section == "BLOCKS"  ? &blocks
                                : section == "OBJECTS" ? &objects
                                                       : nullptr;
  // Records of any other section are ignored.
  if (!to) return;
  std::vector<PositionedRecord> records = split_records_with_positions(pairs);
  to->insert(to->end(), records.begin(), records.end());
}

SymbolRecordIndex read_symbol_record_index(std::span<const PositionedRecord> tables,
                                           std::span<const PositionedRecord> blocks,
                                           std::span<const PositionedRecord> objects) {
  SymbolRecordIndex index;
  // A record without a handle is left out, and try_emplace leaves an entry already present as it
  // is.
  auto insert_first = [&](std::optional<std::string> key, std::string type, std::string name) {
    if (key) index.try_emplace(std::move(*key), std::move(type), std::move(name));
  };
  for (const PositionedRecord& r : tables) {
    std::string name = symbol_record_name(r.pairs);
    // A nameless record is of no use as a stable key and is dropped, except a TABLE head, which is
    // kept even with an empty name.
    if (!name.empty() || r.type == "TABLE") insert_first(dxf_object_head(r.pairs).handle, std::string(r.type), std::move(name));
  }
  // Holds the name of the latest BLOCK, since an ENDBLK is filed under the name of the block it
  // closes.
  std::string block;
  for (const PositionedRecord& r : blocks) {
    if (r.type == "BLOCK") {
      block = symbol_record_name(r.pairs);
      insert_first(dxf_object_head(r.pairs).handle, "BLOCK", block);
    } else if (r.type == "ENDBLK") {
      insert_first(dxf_object_head(r.pairs).handle, "ENDBLK", block);
    }
  }
  // The named-object dictionary is taken to be the first object. If that is no dictionary, the
  // index holds tables and blocks only.
  if (objects.empty() || !nod_dictionary_type(objects.front().type)) return index;
  insert_first(dxf_object_head(objects.front().pairs).handle, "NOD", "");
  std::unordered_map<std::string, const PositionedRecord*> by_handle;
  for (const PositionedRecord& r : objects)
    if (std::optional<std::string> h = dxf_object_head(r.pairs).handle) by_handle.try_emplace(std::move(*h), &r);
  // Goes down two levels and no further. A root entry "Acad_Group" is filed as ("NOD",
  // "ACAD_GROUP"), and if its handle leads to a dictionary, an entry "Doors" in there becomes
  // ("NOD/ACAD_GROUP", "DOORS").
  for (const auto& [entry, key] : dictionary_entries(objects.front().pairs)) {
    const std::string parent = base::ascii_to_upper(base::trim_ascii(entry));
    insert_first(key, "NOD", parent);
    auto child = by_handle.find(key);
    if (child == by_handle.end() || !nod_dictionary_type(child->second->type)) continue;
    for (const auto& [name, sub] : dictionary_entries(child->second->pairs))
      insert_first(sub, "NOD/" + parent, base::ascii_to_upper(base::trim_ascii(name)));
  }
  return index;
}

void keep_symbol_record_refs(doc::Drawing& d, const SymbolRecordIndex& index) {
  if (index.empty() || !d.objects) return;
  const doc::DrawingObjects& kept = *d.objects;
  // Handles of objects the drawing keeps itself. A reference to one of these is not recorded, even
  // if the index knows the same handle.
  std::unordered_set<std::uint64_t> retained;
  for (const auto* list : {&kept.dictionaries, &kept.xrecords, &kept.objects, &kept.proxies})
    for (const doc::StoredObject& o : *list)
      if (o.handle.value != 0) retained.insert(o.handle.value);
  std::map<std::uint64_t, std::pair<std::string, std::string>> refs;
  auto scan = [&](std::span<const doc::RawTag> tags) {
    for (const doc::RawTag& t : tags) {
      if (!is_reference_code(t.code)) continue;
      // Handles are compared as numbers, so the same handle written with other padding is recorded
      // once. Zero refers to nothing and is skipped.
      const std::optional<std::uint64_t> h = symbol_handle_value(t.value);
      if (!h || *h == 0 || retained.contains(*h) || refs.contains(*h)) continue;
      if (auto it = index.find(doc::handle_hex(doc::Handle{*h})); it != index.end()) refs.emplace(*h, it->second);
    }
  };
  for (const auto* list : {&kept.dictionaries, &kept.xrecords, &kept.objects, &kept.proxies})
    for (const doc::StoredObject& o : *list) scan(o.tags);
  for (const auto& [handle, tags] : kept.extension_data) scan(tags);
  for (const auto& [key, tags] : kept.context_data)
    if (key != "ACDSDATA") scan(tags);
  auto entities = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      scan({e.common.xdata().begin(), e.common.xdata().end()});
      // Entities kept raw hold references in their own tags as well as in their extended data, so
      // both are scanned.
      if (const auto* u = e.kind.get_if<doc::Unknown>()) scan(u->tags);
    });
  };
  entities(d.model);
  for (const doc::DrawingLayout& l : d.layouts) entities(l.entities);
  for (const auto& [name, b] : d.blocks)
    if (b) entities(b->entities);
  // With nothing found, the drawing's objects are left untouched and are not asked for in writable
  // form.
  if (refs.empty()) return;
  doc::drawing_objects_make_mut(d.objects).record_keys = std::move(refs);
}

}  // namespace quodra::io
