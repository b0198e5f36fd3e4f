// Stored-object look-ups shared by the dynamic-block reader, evaluation and writer.
#include "doc/dynamic/dynamic_kept.h"

#include <iterator>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"

namespace quodra::doc {

namespace {

// Visits all four lists of stored objects, in this order. Objects may be const, so read-only and
// changing callers share it. Where a handle is listed twice, the order decides which object a
// look-up settles on.
template <class Objects, class F>
void for_each_stored(Objects& o, F&& f) {
  for (auto* list : {&o.dictionaries, &o.objects, &o.xrecords, &o.proxies})
    for (auto& s : *list) f(s);
}

// Makes " Door " and "door" the same key, "DOOR". A table entry written under another form would
// not be found by the look-ups below.
std::string block_key(std::string_view name) { return base::ascii_to_upper(base::trim_unicode(name)); }

// copy_owned_objects rewrites handles under these codes only; a value that merely reads like one,
// such as "2F" under code 1, is copied as text.
bool is_handle_code(std::int32_t c) {
  return c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

}  // namespace

// The index points into the lists themselves, so it must not outlive a change to them. If a handle
// occurs twice, the last one visited is kept.
ObjectIndex index_objects_by_handle(const DrawingObjects& objects) {
  ObjectIndex index;
  index.reserve(objects.dictionaries.size() + objects.objects.size() + objects.xrecords.size());
  for_each_stored(objects, [&](const StoredObject& s) { index.insert_or_assign(s.handle.value, &s); });
  return index;
}

StoredObject* stored_object_mut(DrawingObjects& objects, Handle h) {
  StoredObject* found = nullptr;
  for_each_stored(objects, [&](StoredObject& s) {
    if (!found && s.handle == h) found = &s;
  });
  return found;
}

std::optional<Handle> stored_dictionary_entry(const ObjectIndex& index, Handle dictionary, std::string_view name) {
  auto it = index.find(dictionary.value);
  if (it == index.end()) return std::nullopt;
  const std::vector<RawTag>& tags = it->second->tags;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 3 || !base::ascii_iequal(tags[i].value, name)) continue;
    // The handle must be the very next tag after the name. The first entry whose name matches
    // settles the answer, even when it has no usable handle.
    if (i + 1 >= tags.size() || (tags[i + 1].code != 350 && tags[i + 1].code != 360)) return std::nullopt;
    return parse_hex_handle(tags[i + 1].value);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, Handle>> stored_dictionary_entries(const ObjectIndex& index, Handle dictionary) {
  std::vector<std::pair<std::string, Handle>> out;
  auto it = index.find(dictionary.value);
  if (it == index.end()) return out;
  std::optional<std::string> pending;
  // Unlike the single look-up, a name waits here past other tags for its handle, and a new name
  // replaces one still waiting: 3 "A", 3 "B", 350 "1F" gives only B with 1F. The reset keeps a
  // second handle from reusing the name.
  for (const RawTag& t : it->second->tags) {
    if (t.code == 3) {
      pending = t.value;
    } else if (t.code == 350 || t.code == 360) {
      auto h = parse_hex_handle(t.value);
      if (pending && h) out.emplace_back(std::move(*pending), *h);
      pending.reset();
    }
  }
  return out;
}

std::optional<Handle> block_record_xdictionary(const Drawing& d, std::string_view block_name) {
  if (!d.objects) return std::nullopt;
  auto it = d.objects->block_xdictionaries.find(block_key(block_name));
  if (it == d.objects->block_xdictionaries.end()) return std::nullopt;
  return it->second;
}

geom::Vec2 block_base(const Drawing& d, std::string_view block_name) {
  SharedBlock b = block_by_name(d, block_name);
  return b ? b->base_point.xy() : geom::Vec2{};
}

std::optional<Handle> block_record_handle(const Drawing& d, std::string_view block_name) {
  if (!d.objects) return std::nullopt;
  // The owner of the block's extension dictionary is its record. Without such an owner the handle
  // noted in record_keys serves, found by a scan because that table is keyed by handle.
  if (auto x = block_record_xdictionary(d, block_name)) {
    ObjectIndex index = index_objects_by_handle(*d.objects);
    if (auto it = index.find(x->value); it != index.end() && it->second->owner.value != 0) return it->second->owner;
  }
  const std::pair<std::string, std::string> key{std::string(kBlockRecordType), block_key(block_name)};
  for (const auto& [h, k] : d.objects->record_keys)
    if (k == key) return Handle{h};
  return std::nullopt;
}

void note_block_record_handle(DrawingObjects& objects, std::string_view block_name, Handle record) {
  objects.record_keys.insert_or_assign(record.value,
                                       std::pair<std::string, std::string>{kBlockRecordType, block_key(block_name)});
}

// Reverse of block_record_handle, with the same preference for the dictionary's owner. The name
// comes back in its key form, not as the block spells it. Handle 0 is turned away because it would
// match dictionaries without an owner.
std::optional<std::string> block_record_name(const Drawing& d, Handle record) {
  if (!d.objects || record.value == 0) return std::nullopt;
  ObjectIndex index = index_objects_by_handle(*d.objects);
  for (const auto& [name, x] : d.objects->block_xdictionaries) {
    auto it = index.find(x.value);
    if (it != index.end() && it->second->owner == record) return name;
  }
  if (auto it = d.objects->record_keys.find(record.value);
      it != d.objects->record_keys.end() && it->second.first == kBlockRecordType)
    return it->second.second;
  return std::nullopt;
}

std::string block_record_xdata_key(std::string_view block_name) {
  return std::string(kBlockRecordXdataPrefix) + block_key(block_name);
}

const std::vector<RawTag>* block_record_xdata(const Drawing& d, std::string_view block_name) {
  if (!d.objects) return nullptr;
  auto it = d.objects->context_data.find(block_record_xdata_key(block_name));
  return it == d.objects->context_data.end() ? nullptr : &it->second;
}

void set_block_record_xdata(DrawingObjects& objects, std::string_view block_name, std::vector<RawTag> tags) {
  objects.context_data.insert_or_assign(block_record_xdata_key(block_name), std::move(tags));
}

bool is_dynamic_block(const Drawing& d, std::string_view block_name) {
  const std::optional<Handle> xdict = block_record_xdictionary(d, block_name);
  if (!xdict) return false;
  bool found = false;
  // A dictionary handle can only come from d.objects, so that is not null here. Just the entry's
  // name is looked for; what it leads to is not read.
  for_each_stored(*d.objects, [&](const StoredObject& s) {
    if (found || s.handle != *xdict) return;
    for (const RawTag& t : s.tags)
      if (t.code == 3 && base::ascii_iequal(t.value, "ACAD_ENHANCEDBLOCK")) found = true;
  });
  return found;
}

std::optional<std::string> represented_dynamic_block(const Drawing& d, std::string_view block_name) {
  const std::vector<RawTag>* xd = block_record_xdata(d, block_name);
  if (!xd) return std::nullopt;
  std::size_t i = 0;
  while (i < xd->size() && !((*xd)[i].code == 1001 && (*xd)[i].value == "AcDbBlockRepBTag")) ++i;
  // Steps past the heading and reads up to the next 1001, so a handle kept by another application
  // is not taken. For 1001, 1070 "1", 1005 "2F" the result is the name of record 2F. If no heading
  // was found, i is past the end and the loop does not run.
  for (++i; i < xd->size() && (*xd)[i].code != 1001; ++i)
    if ((*xd)[i].code == 1005) {
      const std::optional<Handle> h = parse_hex_handle((*xd)[i].value);
      return h ? block_record_name(d, *h) : std::nullopt;
    }
  return std::nullopt;
}

std::optional<Handle> entity_xdictionary(const DrawingObjects& objects, Handle entity) {
  // An entity without a handle would otherwise match any dictionary without an owner.
  if (entity.value == 0) return std::nullopt;
  for (const StoredObject& s : objects.dictionaries)
    if (s.owner == entity) return s.handle;
  return std::nullopt;
}

// Gives each copied entity its own copies of the objects owned by the source, directly or through
// other objects. Each pair gets a tree of its own, so one source may have several copies.
void copy_owned_objects(Drawing& d, std::span<const std::pair<Handle, Handle>> copies) {
  if (copies.empty() || !d.objects) return;
  std::unordered_set<std::uint64_t> sources;
  for (const auto& [source, copy] : copies) sources.insert(source.value);
  bool any = false;
  for_each_stored(*d.objects, [&](const StoredObject& o) { any = any || (o.owner.value != 0 && sources.contains(o.owner.value)); });
  if (!any) return;

  DrawingObjects& k = drawing_objects_make_mut(d.objects);
  using List = std::vector<StoredObject>;
  List* lists[] = {&k.dictionaries, &k.objects, &k.xrecords, &k.proxies};
  struct Slot {
    std::size_t list;
    std::size_t index;
  };
  std::unordered_map<std::uint64_t, std::vector<Slot>> children;  // owner -> owned objects
  for (std::size_t l = 0; l < std::size(lists); ++l)
    for (std::size_t i = 0; i < lists[l]->size(); ++i)
      if (const Handle owner = (*lists[l])[i].owner; owner.value != 0) children[owner.value].push_back({l, i});

  // Made apart and appended at the end, so the slots above stay valid.
  List made;
  for (const auto& [source, copy] : copies) {
    if (!children.contains(source.value)) continue;
    std::vector<Slot> tree;
    // Starting with the entity pair sends the owner of the topmost objects to the copy and keeps
    // the source from being collected as its own child.
    std::unordered_map<std::uint64_t, std::uint64_t> renamed{{source.value, copy.value}};
    std::vector<std::uint64_t> owners{source.value};
    while (!owners.empty()) {
      const std::uint64_t owner = owners.back();
      owners.pop_back();
      auto it = children.find(owner);
      if (it == children.end()) continue;
      for (const Slot& s : it->second) {
        const Handle h = (*lists[s.list])[s.index].handle;
        // An object listed twice, or one that owns its own owner, is copied once.
        if (h.value == 0 || !renamed.try_emplace(h.value, 0).second) continue;
        tree.push_back(s);
        owners.push_back(h.value);
      }
    }
    // The copy gets the whole tree or none of it: a half tree would name objects it lacks.
    if (UINT64_MAX - d.handle_seed < tree.size()) break;
    // All new handles are known before any object is written, so tags can point forwards as well
    // as back. For source 10 with copy 50, dictionary 20 and its entry 21 may become 60 and 61;
    // the entry's owner is then 60, while a tag naming an object outside the tree keeps its
    // handle.
    for (const Slot& s : tree) renamed[(*lists[s.list])[s.index].handle.value] = take_handle(d)->value;
    for (const Slot& s : tree) {
      StoredObject o = (*lists[s.list])[s.index];
      o.handle = Handle{renamed.at(o.handle.value)};
      o.owner = Handle{renamed.at(o.owner.value)};
      for (RawTag& t : o.tags) {
        if (!is_handle_code(t.code)) continue;
        const std::optional<Handle> h = parse_hex_handle(t.value);
        if (auto r = h ? renamed.find(h->value) : renamed.end(); r != renamed.end()) t.value = handle_hex(Handle{r->second});
      }
      made.push_back(std::move(o));
    }
  }
  append_new_objects(k, std::move(made));
}

// Does not check whether the block is still shown; purge_stale_representations, for one, looks for
// uses first. The name must be the exact key in d.blocks, and false means there was none.
bool remove_block_with_records(Drawing& d, const std::string& name) {
  auto it = d.blocks.find(name);
  if (it == d.blocks.end()) return false;
  // Keeps the block alive past the erase, as its entities are needed to find what they own.
  SharedBlock removed = it->second;
  d.blocks.erase(it);
  if (!d.objects) return true;
  DrawingObjects& k = drawing_objects_make_mut(d.objects);
  const std::string key = base::ascii_to_upper(name);
  k.block_xdictionaries.erase(key);
  k.context_data.erase(block_record_xdata_key(name));
  std::unordered_set<std::uint64_t> owners;
  removed->entities.for_each([&](const Entity& e) { owners.insert(e.handle.value); });
  std::erase_if(k.dictionaries, [&](const StoredObject& s) { return owners.contains(s.owner.value); });
  for (std::uint64_t h : owners) k.extension_data.erase(h);
  return true;
}

std::vector<RawTag> copied_entity_record(std::span<const RawTag> tags, Handle source, Handle copy,
                                         const std::unordered_map<std::uint64_t, std::uint64_t>& new_handles) {
  std::vector<RawTag> out;
  out.reserve(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const RawTag& t = tags[i];
    // Extended data passes through, except that a handle naming the source entity itself now names
    // the copy.
    if (t.code >= 1000) {
      out.push_back(t);
      if (t.code == 1005 && parse_hex_handle(t.value) == source) out.back().value = handle_hex(copy);
      continue;
    }
    if (t.code != 102 || !t.value.starts_with("{")) {
      out.push_back(t);
      continue;
    }
    // Ends at the closing brace, or at the end of the tags when the group is not closed, which is
    // why the range copied below is capped.
    std::size_t end = i + 1;
    while (end < tags.size() && !(tags[end].code == 102 && tags[end].value == "}")) ++end;
    // The copy owns no dictionary; of its reactors, only the entities copied with it stay.
    if (t.value == "{ACAD_REACTORS") {
      // With only A copied, as 5A, reactors A and B shrink to the single 5A; with none copied the
      // group is left out altogether.
      std::vector<RawTag> kept;
      for (std::size_t j = i + 1; j < end; ++j)
        if (auto h = parse_hex_handle(tags[j].value); tags[j].code == 330 && h)
          if (auto n = new_handles.find(h->value); n != new_handles.end())
            kept.push_back({330, handle_hex(Handle{n->second})});
      if (!kept.empty()) {
        out.push_back(t);
        out.insert(out.end(), kept.begin(), kept.end());
        out.push_back({102, "}"});
      }
    } else if (t.value != "{ACAD_XDICTIONARY") {
      out.insert(out.end(), tags.begin() + std::ptrdiff_t(i), tags.begin() + std::ptrdiff_t(std::min(end + 1, tags.size())));
    }
    i = end;
  }
  return out;
}

}  // namespace quodra::doc
