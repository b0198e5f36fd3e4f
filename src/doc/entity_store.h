// EntityStore: the ordered, shared, copy-on-write container of the entities of one
// space (model space, a layout's paper space, a block definition).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"

namespace quodra::doc {

/// The most entities appends and front inserts put into one chunk.
inline constexpr std::size_t kChunkFill = 1024;
/// The most entities a chunk may hold; relative moves that would exceed it split it.
inline constexpr std::size_t kChunkMax = 2048;
/// Handle-index shards per store.
inline constexpr std::size_t kShardCount = 64;

/// The shard of a handle: the top six bits of handle × 0x9E3779B97F4A7C15 (mod 2^64).
constexpr unsigned shard_of_handle(Handle h) {
  return unsigned((h.value * 0x9E3779B97F4A7C15ull) >> 58);
}

/// A run of a space's entities in draw order. `id` is fixed when the chunk is made and
/// survives copies, moves in the chunk list and splits.
struct EntityChunk {
  std::vector<SharedEntity> entities;
  std::uint32_t id = 0;
};
using SharedChunk = std::shared_ptr<const EntityChunk>;

/// Where the index last saw an entity: its chunk, and its slot in that chunk then.
/// The slot is only a hint (inserts and removals earlier in the chunk shift entities);
/// the chunk id is always exact.
struct HandleSlot {
  std::uint32_t chunk_id = 0;
  std::uint16_t slot_hint = 0;
  friend bool operator==(const HandleSlot&, const HandleSlot&) = default;
};

/// One shard of a store's handle index: handle -> chunk id, an open-addressing table
/// with linear probing and backward-shift removal. Each slot packs the key and the
/// chunk id in 12 bytes (one cache line per probe); slot hints sit in a parallel array
/// read only on a hit. With the load kept within 0.53 to 0.8 the index costs about 18
/// to 26 bytes per entity.
///
/// The table is cut into pages of 512 slots, shared between copies of the shard like
/// everything else in the store: a copy takes the page references, and a write copies
/// only the page it lands on. An edit after an undo snapshot so costs one page, not the
/// whole shard, however large the drawing.
class HandleShard {
 public:
  HandleShard() = default;
  HandleShard(const HandleShard& other) = default;
  HandleShard& operator=(const HandleShard&) = delete;

  std::optional<HandleSlot> find(Handle h) const;
  bool contains(Handle h) const { return find(h).has_value(); }
  /// Inserts or overwrites.
  void put(Handle h, HandleSlot slot);
  /// Inserts when the handle is absent and answers true; otherwise changes nothing.
  bool insert_new(Handle h, HandleSlot slot);
  /// True when the handle was there.
  bool erase(Handle h);
  /// Room for `n` entries in all, so that filling it to that many never grows it.
  void reserve(std::size_t n);
  /// Asks the processor for the slot where h is looked for first, ahead of a look-up or
  /// an insert: in a large index that slot is a cache miss.
  void prefetch(Handle h) const {
    if (cap_ != 0) __builtin_prefetch(&slot(home(h)));
  }
  std::size_t size() const { return size_; }
  /// Heap bytes held by the table's slots and hints.
  std::size_t heap_bytes() const { return cap_ * (sizeof(Slot) + sizeof(std::uint16_t)); }
  /// The number of pages the table is cut into.
  std::size_t page_count() const { return pages_.size(); }
  /// True when the page at that place is the same object in both shards.
  bool shares_page_with(const HandleShard& other, std::size_t page) const {
    return page < pages_.size() && page < other.pages_.size() && pages_[page] == other.pages_[page];
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr unsigned kPageShift = 9;
  static constexpr std::size_t kPageSlots = std::size_t(1) << kPageShift;
#pragma pack(push, 4)
  struct Slot {
    std::uint64_t key;
    std::uint32_t chunk;  // kEmpty marks a free slot
  };
#pragma pack(pop)
  static_assert(sizeof(Slot) == 12);
  /// Slots [first, first + n) of the table; every page but the last holds 512.
  struct Page {
    explicit Page(std::size_t n);
    Page(const Page& other);
    std::size_t n;
    std::unique_ptr<Slot[]> slots;
    std::unique_ptr<std::uint16_t[]> hints;
  };
  const Slot& slot(std::size_t i) const { return pages_[i >> kPageShift]->slots[i & (kPageSlots - 1)]; }
  std::uint16_t hint(std::size_t i) const { return pages_[i >> kPageShift]->hints[i & (kPageSlots - 1)]; }
  /// The page holding slot i, made this shard's own first.
  Page& page_mut(std::size_t i);
  void set(std::size_t i, Slot s, std::uint16_t hint);
  void clear(std::size_t i);
  std::size_t home(Handle h) const;
  /// The slot holding h, or the free slot where it would go.
  std::size_t probe(Handle h) const;
  void grow_for_one_more();
  void rehash(std::size_t new_cap);

  std::vector<std::shared_ptr<const Page>> pages_;
  std::size_t cap_ = 0;
  std::size_t size_ = 0;
};
using SharedShard = std::shared_ptr<const HandleShard>;

/// Invariants: draw order is the order of `chunks()` and within each chunk the order of
/// its entities; no chunk is empty; chunk ids are distinct; each stored handle occurs
/// once and has exactly one index entry, in its shard, naming the chunk that holds it;
/// appends and front inserts keep chunks at most 1024 long, relative moves at most 2048
/// (a chunk reaching 2049 is split at once).
///
/// Copying a store copies its chunk list and its 64 shard references; chunks, shards and
/// entity records are shared until one side writes. Every write first makes the piece it
/// changes its own, through one door per type: `make_chunk_unique`, `make_shard_unique`
/// and `entity_make_mut`. One writer at a time; copies on other threads stay unchanged.
class EntityStore {
 public:
  /// An empty store: no chunks, 64 empty shards, count 0, next chunk id 0.
  EntityStore();
  EntityStore(const EntityStore&) = default;
  EntityStore(EntityStore&&) = default;
  EntityStore& operator=(const EntityStore&) = default;
  EntityStore& operator=(EntityStore&&) = default;
  /// Releases the chunks in list order, then the shards.
  ~EntityStore();

  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  const std::vector<SharedChunk>& chunks() const { return chunks_; }
  std::uint32_t next_chunk_id() const { return next_chunk_id_; }
  const SharedShard& shard(unsigned i) const { return shards_.at(i); }

  /// True when the handle has an index entry.
  bool indexes(Handle h) const;
  /// Asks the processor for the index entry of h, a few entities ahead of a bulk fill.
  void prefetch_index(Handle h) const { shards_[shard_of_handle(h)]->prefetch(h); }
  /// The stored record, or null. Valid until the store next changes; keep a copy of
  /// the shared pointer to hold on to the entity.
  const SharedEntity* find(Handle h) const;
  /// Position of a chunk in the chunk list, or none.
  std::optional<std::size_t> chunk_position(std::uint32_t chunk_id) const;

  /// Calls f(const Entity&) for every entity in draw order.
  template <class F>
  void for_each(F&& f) const {
    for (const SharedChunk& c : chunks_)
      for (const SharedEntity& e : c->entities) f(*e);
  }

  /// Room for `count` entities in all: the handle index and the chunks that appends
  /// fill up to that many are sized once instead of grown step by step.
  void reserve(std::size_t count);

  /// Writable access to one stored entity, copy on write of its chunk and record;
  /// null when the handle is not stored. Its position and index entry stay.
  Entity* edit(Handle h);

  // The operations below are the free functions of the same names.
  void upsert(Entity e);
  void upsert(SharedEntity e);
  void upsert_all(std::vector<SharedEntity> entities);
  void upsert_all(std::size_t count, const std::function<SharedEntity(std::size_t)>& take,
                  const std::function<void()>& spent);
  void insert_first(Entity e);
  bool replace(Entity e);
  bool replace(SharedEntity e);
  SharedEntity remove(Handle h);
  bool move_relative(Handle a, Handle b, bool after);
  bool send_to_back(Handle h);
  bool bring_to_front(Handle h);
  SharedChunk new_chunk();
  void index_update(Handle h, bool insert, std::uint32_t chunk_id, std::uint16_t slot_hint = 0);
  void split_chunk(std::size_t position);

  /// The writable chunk at a position of the chunk list (copy on write).
  EntityChunk& chunk_mut(std::size_t position);

 private:
  struct Found {
    std::size_t chunk_pos;
    std::size_t slot;
  };
  std::optional<Found> locate(Handle h) const;
  std::optional<Found> locate_mut(Handle h);
  HandleShard& shard_mut(unsigned i);

  std::vector<SharedChunk> chunks_;
  std::vector<std::uint32_t> chunk_ids_;  // chunk_ids_[i] == chunks_[i]->id
  std::array<SharedShard, kShardCount> shards_;
  std::uint64_t count_ = 0;
  std::uint64_t reserved_ = 0;  // the count reserve() made room for
  std::uint32_t next_chunk_id_ = 0;
};

/// Copy-on-write door of a chunk: a shared chunk is replaced, in this holder only, by
/// a chunk with the same id holding the same entity references.
EntityChunk& make_chunk_unique(SharedChunk& holder);
/// Copy-on-write door of a handle-index shard: a shared shard is copied, sharing its
/// pages until each is written.
HandleShard& make_shard_unique(SharedShard& holder);
/// Copy-on-write door of a stored entity (the record is deep-copied when shared); the
/// reference must sit in a chunk the caller already made its own.
Entity& make_entity_unique(SharedEntity& holder);
/// The entity out of its record: moved when the caller holds the only reference,
/// otherwise copied. The reference is released either way.
Entity take_entity_out(SharedEntity holder);

/// An empty store.
EntityStore new_entity_store();
/// The stored record of a handle, or null (valid until the store next changes).
const SharedEntity* store_entity_by_handle(const EntityStore& store, Handle h);
/// Replaces the entity with the same handle in place, else appends it to draw order.
void store_upsert_entity(EntityStore& store, Entity e);
/// The same for a record already shared (the store keeps it, no copy is made).
void store_upsert_entity(EntityStore& store, SharedEntity e);
/// The same for each record of a list in turn. A long list put into an empty store has
/// its handle index filled on several threads, shard by shard.
void store_upsert_entities(EntityStore& store, std::vector<SharedEntity> entities);
/// The same for the records take(0) … take(count - 1), each asked for once (on several
/// threads for a long list into an empty store), without a list of them being made;
/// spent() is called once all are taken, so that their source can go before the index
/// is filled.
void store_upsert_entities(EntityStore& store, std::size_t count, const std::function<SharedEntity(std::size_t)>& take,
                           const std::function<void()>& spent);
/// Replaces the entity with the same handle in place, else puts it first in draw order.
void store_insert_entity_first(EntityStore& store, Entity e);
/// True when an entity with that handle was replaced; otherwise the entity is dropped.
bool store_replace_entity(EntityStore& store, Entity e);
/// The removed record, or null when the handle is not stored.
SharedEntity store_remove_entity(EntityStore& store, Handle h);
/// True when a now stands right before (after false) or right after (after true) b.
bool store_move_entity_relative(EntityStore& store, Handle a, Handle b, bool after);
/// True when found; the entity becomes the first drawn.
bool store_send_to_back(EntityStore& store, Handle h);
/// True when found; the entity becomes the last drawn.
bool store_bring_to_front(EntityStore& store, Handle h);
/// A new empty chunk with the store's next chunk id (not yet in the chunk list).
SharedChunk new_entity_chunk(EntityStore& store);
/// Inserts or overwrites handle -> chunk id (insert true) or removes the handle.
void store_index_update(EntityStore& store, Handle h, bool insert, std::uint32_t chunk_id);
/// Splits the chunk at a position of the chunk list in two halves (the second half
/// into a new chunk right after it); nothing for a position out of range.
void store_split_chunk(EntityStore& store, std::size_t position);
/// Inserts a reference at a position (0 to the chunk's length; beyond is clamped).
void chunk_insert_entity(EntityChunk& chunk, std::size_t position, SharedEntity e);
/// Runs an edit on the stored entity (copy on write); false when it is not stored.
bool store_edit_entity(EntityStore& store, Handle h, const std::function<void(Entity&)>& edit);

}  // namespace quodra::doc
