// The owner walk that decides which objects of a read file the drawing keeps.
#include "io/dxf_read/retained_objects.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_read/blocks.h"
#include "io/dxf_read/object_head.h"
#include "io/dxf_read/objects.h"
#include "io/dxf_read/record_extension.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

namespace {

std::optional<std::uint64_t> nonzero_handle(std::string_view text) {
  auto h = doc::parse_hex_handle(base::trim_ascii(text));
  if (!h || h->value == 0) return std::nullopt;
  return h->value;
}

struct Head {
  std::optional<std::uint64_t> handle, owner;
};

enum class Flag : std::uint8_t { Open, Retained, Dropped };

// What the walk knows of the file and the drawing read from it.
class OwnerWalk {
 public:
  OwnerWalk(const std::vector<PositionedRecord>& records, const doc::Drawing& d, const OwnerDictionaries& owners,
            const SymbolRecordIndex& symbols)
      : records_(records), owners_(owners), symbols_(symbols), flags_(records.size(), Flag::Open) {
    heads_.reserve(records.size());
    std::unordered_set<std::uint64_t> wanted;
    for (const PositionedRecord& r : records) {
      const ObjectHead head = dxf_object_head(r.pairs);
      Head h;
      if (head.handle) h.handle = nonzero_handle(*head.handle);
      if (head.owner) h.owner = nonzero_handle(*head.owner);
      if (h.handle) wanted.insert(*h.handle);
      if (h.owner) wanted.insert(*h.owner);
      heads_.push_back(h);
    }
    note_entities(d, wanted);
    // The entities' extension dictionaries come after the records' (the first wins).
    if (d.objects)
      for (const auto& [handle, tags] : d.objects->extension_data)
        if (const std::uint64_t x = record_extension_from_tags(tags).xdictionary; x != 0)
          entity_dictionaries_.try_emplace(handle, x);
    for (std::size_t i = 0; i < records.size(); ++i)
      if (const auto& h = heads_[i].handle; h && !entity_kinds_.contains(*h)) index_.try_emplace(*h, i);
    if (!records.empty() && (records.front().type == "DICTIONARY" || records.front().type == "ACDBDICTIONARYWDFLT")) {
      root_ = heads_.front().handle;
      for (auto& [name, key] : dictionary_entries(records.front().pairs))
        if (auto h = nonzero_handle(key)) root_names_.try_emplace(*h, std::move(name));
    }
    for (std::size_t i = 0; i < records.size(); ++i)
      if (is_record_xdictionary(i))
        for (const auto& [name, key] : dictionary_entries(records[i].pairs))
          if (auto h = nonzero_handle(key); h && is_regenerated_entry_name(name)) regenerated_.insert({i, *h});
  }

  std::optional<std::uint64_t> root() const { return root_; }

  /// Whether the object at i is the extension dictionary of an entity or a symbol
  /// record: its owner is no object and names it as its extension dictionary.
  bool is_record_xdictionary(std::size_t i) const {
    const Head& h = heads_[i];
    if (!h.handle || !h.owner || index_.contains(*h.owner)) return false;
    if (!entity_kinds_.contains(*h.owner) && !symbols_.contains(doc::handle_hex(doc::Handle{*h.owner}))) return false;
    if (auto it = owners_.find(*h.owner); it != owners_.end()) return it->second == *h.handle;
    auto it = entity_dictionaries_.find(*h.owner);
    return it != entity_dictionaries_.end() && it->second == *h.handle;
  }

  /// The walk up the owner chain from s; every object it passes takes its flag.
  bool retained(std::size_t s) {
    std::vector<std::size_t> visited;
    std::size_t c = s;
    Flag result = Flag::Dropped;
    while (true) {
      if (flags_[c] != Flag::Open) {
        result = flags_[c];
        break;
      }
      if (std::find(visited.begin(), visited.end(), c) != visited.end() || visited.size() >= 64) break;
      visited.push_back(c);
      const Head& h = heads_[c];
      if (!h.handle || !h.owner) break;
      auto at = index_.find(*h.handle);
      if (at == index_.end() || at->second != c) break;
      if (root_ && *h.owner == *root_) {
        auto name = root_names_.find(*h.handle);
        if (name != root_names_.end() && !is_rebuilt_dictionary_name(name->second)) result = Flag::Retained;
        break;
      }
      if (auto owner = index_.find(*h.owner); owner != index_.end()) {
        if (regenerated_.contains({owner->second, *h.handle})) break;
        c = owner->second;
        continue;
      }
      if (is_record_xdictionary(c)) result = extension_dictionary_kept(c) ? Flag::Retained : Flag::Dropped;
      else if (auto e = entity_kinds_.find(*h.owner); e != entity_kinds_.end() && e->second) result = Flag::Retained;
      break;
    }
    for (std::size_t v : visited) flags_[v] = result;
    return result == Flag::Retained;
  }

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<std::size_t, std::uint64_t>& p) const {
      return std::hash<std::uint64_t>()(p.second * 31 + p.first);
    }
  };

  // An extension dictionary is kept for the entries it holds beyond the regenerated
  // ones; a block record's empty one is kept as the record's own.
  bool extension_dictionary_kept(std::size_t i) const {
    const auto entries = dictionary_entries(records_[i].pairs);
    if (entries.empty()) {
      auto s = symbols_.find(doc::handle_hex(doc::Handle{*heads_[i].owner}));
      return s != symbols_.end() && (s->second.first == "BLOCK_RECORD" || s->second.first == "BLOCK");
    }
    return std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !is_regenerated_entry_name(e.first); });
  }

  // Whether each handle the objects name is an entity's, and whether that entity is
  // kept raw: model space and the layouts first, then the blocks.
  void note_entities(const doc::Drawing& d, const std::unordered_set<std::uint64_t>& wanted) {
    for (std::uint64_t h : wanted)
      if (const doc::SharedEntity* e = doc::entity_by_handle(d, doc::Handle{h}); e && *e)
        entity_kinds_.emplace(h, (*e)->kind.is<doc::Unknown>());
    for (const auto& [name, block] : d.blocks)
      if (block)
        block->entities.for_each([&](const doc::Entity& e) {
          if (wanted.contains(e.handle.value)) entity_kinds_.try_emplace(e.handle.value, e.kind.is<doc::Unknown>());
        });
  }

  const std::vector<PositionedRecord>& records_;
  const OwnerDictionaries& owners_;
  const SymbolRecordIndex& symbols_;
  std::vector<Head> heads_;
  std::vector<Flag> flags_;
  std::unordered_map<std::uint64_t, bool> entity_kinds_;  // entity handle -> kept raw
  std::unordered_map<std::uint64_t, std::uint64_t> entity_dictionaries_;
  std::unordered_map<std::uint64_t, std::size_t> index_;  // object handle -> its place
  std::optional<std::uint64_t> root_;
  std::unordered_map<std::uint64_t, std::string> root_names_;
  std::unordered_set<std::pair<std::size_t, std::uint64_t>, PairHash> regenerated_;
};

// The tags of an extension dictionary without its regenerated entries.
void drop_regenerated_entries(std::vector<doc::RawTag>& tags) {
  std::vector<doc::RawTag> out;
  out.reserve(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 3 && i + 1 < tags.size() && (tags[i + 1].code == 350 || tags[i + 1].code == 360) &&
        is_regenerated_entry_name(tags[i].value)) {
      ++i;
      continue;
    }
    out.push_back(std::move(tags[i]));
  }
  tags = std::move(out);
}

}  // namespace

bool is_regenerated_entry_name(std::string_view name) {
  const std::string up = base::ascii_to_upper(base::trim_ascii(name));
  return up == "ACDBCONTEXTDATAMANAGER" || up == "ACAD_DIMASSOC" || up == "ACAD_SORTENTS";
}

bool is_rebuilt_dictionary_name(std::string_view name) {
  static const char* const kRebuilt[] = {"ACAD_GROUP",       "ACAD_LAYOUT",        "ACAD_MLEADERSTYLE", "ACAD_MLINESTYLE",
                                         "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME", "ACAD_SCALELIST",    "ACAD_TABLESTYLE",
                                         "ACAD_IMAGE_DICT",   "ACAD_IMAGE_VARS"};
  const std::string up = base::ascii_to_upper(base::trim_ascii(name));
  if (up.starts_with("VANTEL")) return true;
  return std::any_of(std::begin(kRebuilt), std::end(kRebuilt), [&](const char* n) { return up == n; });
}

OwnerDictionaries read_owner_dictionaries(const SymbolRecordSections& records) {
  OwnerDictionaries out;
  for (const auto* list : {&records.tables, &records.blocks})
    for (const PositionedRecord& r : *list) {
      if (r.type == "ENDBLK") continue;
      const ObjectHead head = dxf_object_head(r.pairs);
      if (!head.handle || !head.xdictionary) continue;
      const std::optional<doc::Handle> h = doc::parse_hex_handle(*head.handle);
      if (auto dictionary = nonzero_handle(*head.xdictionary); h && dictionary) out.try_emplace(h->value, *dictionary);
    }
  return out;
}

void retain_read_objects(DxfPairs objects_pairs, doc::Drawing& d, const OwnerDictionaries& owners,
                         const SymbolRecordIndex& symbols) {
  if (!d.objects) return;
  const std::vector<PositionedRecord> records = split_records_with_positions(objects_pairs);
  OwnerWalk walk(records, d, owners, symbols);
  // Retained handle -> the place of its object (handles of retained objects are unique).
  std::unordered_map<std::uint64_t, std::size_t> retained;
  for (std::size_t i = 0; i < records.size() && retained.size() < kRetainedObjectCap; ++i)
    if (walk.retained(i))
      if (const auto key = dxf_object_head(records[i].pairs).handle)
        if (auto h = nonzero_handle(*key)) retained.emplace(*h, i);

  doc::DrawingObjects& kept = doc::drawing_objects_make_mut(d.objects);
  std::unordered_set<std::uint64_t> taken;
  const std::optional<std::uint64_t> root = walk.root();
  for (auto* list : {&kept.dictionaries, &kept.objects, &kept.xrecords, &kept.proxies})
    std::erase_if(*list, [&](doc::StoredObject& o) {
      const std::uint64_t h = o.handle.value;
      if (root && h == *root) return !taken.insert(h).second;
      auto at = retained.find(h);
      // The first kept object of a handle is the one the walk looked at, when it is of
      // that record's type.
      if (at == retained.end() || records[at->second].type != o.type || !taken.insert(h).second) return true;
      if (walk.is_record_xdictionary(at->second)) drop_regenerated_entries(o.tags);
      return false;
    });
}

}  // namespace quodra::io
