// The writer's index over a document for the codecs.
#include "dwg/codec/document_lookup.h"

#include "base/ascii.h"
#include "dwg/codec/objects/block_records.h"
#include "dwg/codec/pair_text.h"

namespace quodra::dwg {

// One pass over the document fills hash maps from owners and names to handles, and the queries
// then only look things up, giving 0 or an empty span for what is absent. object() goes through
// the document's own handle index, so reindex() has to have run. Name keys are the upper-cased
// type and name with a NUL between them, so ASCII case is ignored and "AB" with "C" stays apart
// from "A" with "BC".
std::string IndexedLookup::key(std::string_view type, std::string_view name) {
  std::string k = base::ascii_to_upper(type);
  k.push_back('\0');
  k += base::ascii_to_upper(name);
  return k;
}

IndexedLookup::IndexedLookup(const DwgDocument& doc) : doc_(doc) {
  for (const auto& o : doc.objects) {
    // The queries answer 0 for "none", so a record with handle 0 could not be told from a missing
    // one.
    if (o.handle == 0) continue;
    if (o.is_entity) {
      // The bracketing entities stay out of the owned list, so owned_entities() and neighbours()
      // deal with the content alone. The first of each kind per owner is kept.
      if (o.type == "SEQEND") seqend_.emplace(o.owner, o.handle);
      else if (o.type == "BLOCK") block_.emplace(o.owner, o.handle);
      else if (o.type == "ENDBLK") endblk_.emplace(o.owner, o.handle);
      else owned_[o.owner].push_back(o.handle);
      continue;
    }
    if (o.type == "TABLE") continue;
    // A material is named by its 1, every other record by its 2.
    const dxf::DxfPair* material_name = o.type == "MATERIAL" ? find_pair(o, 1) : nullptr;
    const std::string_view name = material_name ? pair_string_view(*material_name) : record_name(o);
    if (!name.empty()) names_.emplace(key(o.type, name), o.handle);  // the first of a name wins
    // A record without a name is still listed under its owner.
    entries_[o.owner].push_back(o.handle);
  }
  // Neighbours need the finished lists, hence a second loop. For A, B, C the pairs are {0, B}, {A,
  // C} and {B, 0}.
  for (const auto& [owner, list] : owned_)
    for (std::size_t i = 0; i < list.size(); ++i)
      neighbours_.emplace(list[i], std::pair{i > 0 ? list[i - 1] : 0, i + 1 < list.size() ? list[i + 1] : 0});
}

std::pair<std::uint64_t, std::uint64_t> IndexedLookup::neighbours(std::uint64_t entity) const {
  auto it = neighbours_.find(entity);
  return it == neighbours_.end() ? std::pair<std::uint64_t, std::uint64_t>{0, 0} : it->second;
}

std::uint64_t IndexedLookup::handle_of(std::string_view type, std::string_view name) const {
  auto it = names_.find(key(type, name));
  return it == names_.end() ? 0 : it->second;
}

// The span views a list held by this index and must not outlive it.
std::span<const std::uint64_t> IndexedLookup::owned_entities(std::uint64_t owner) const {
  auto it = owned_.find(owner);
  return it == owned_.end() ? std::span<const std::uint64_t>{} : std::span<const std::uint64_t>(it->second);
}

std::uint64_t IndexedLookup::seqend_of(std::uint64_t owner) const {
  auto it = seqend_.find(owner);
  return it == seqend_.end() ? 0 : it->second;
}

std::uint64_t IndexedLookup::block_entity_of(std::uint64_t r) const {
  auto it = block_.find(r);
  return it == block_.end() ? 0 : it->second;
}

std::uint64_t IndexedLookup::endblk_of(std::uint64_t r) const {
  auto it = endblk_.find(r);
  return it == endblk_.end() ? 0 : it->second;
}

std::span<const std::uint64_t> IndexedLookup::table_entries(std::uint64_t control) const {
  auto it = entries_.find(control);
  return it == entries_.end() ? std::span<const std::uint64_t>{} : std::span<const std::uint64_t>(it->second);
}

const DwgObject* IndexedLookup::object(std::uint64_t handle) const { return doc_.object(handle); }

bool IndexedLookup::stores_block_whole(std::uint64_t block_record) const {
  if (!blocks_stored_whole_) {
    const DwgObject* r = object(block_record);
    // The set is built from the owner of the block record asked about first and reused for later
    // calls, so it answers for the records of that one owner.
    blocks_stored_whole_ = r ? obj::blocks_stored_whole(*this, r->owner) : std::unordered_set<std::uint64_t>{};
  }
  return blocks_stored_whole_->contains(block_record);
}

}  // namespace quodra::dwg
