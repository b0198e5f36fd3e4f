// The entity store: chunks in draw order, the sharded handle index, copy on write.
#include "doc/entity_store.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/release_in_order.h"
#include "doc/cow.h"

namespace quodra::doc {

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
constexpr std::size_t kFirstChunkRoom = 64;
constexpr std::size_t kFirstShardCap = 8;
constexpr std::uint32_t kNoChunk = 0xFFFFFFFFu;

}  // namespace

// ---- HandleShard -------------------------------------------------------------------

HandleShard::Page::Page(std::size_t count)
    : n(count),
      slots(std::make_unique_for_overwrite<Slot[]>(count)),
      hints(std::make_unique_for_overwrite<std::uint16_t[]>(count)) {}

HandleShard::Page::Page(const Page& other) : Page(other.n) {
  std::memcpy(static_cast<void*>(slots.get()), other.slots.get(), n * sizeof(Slot));
  std::memcpy(hints.get(), other.hints.get(), n * sizeof(std::uint16_t));
}

HandleShard::Page& HandleShard::page_mut(std::size_t i) {
  return cow_make_mut(pages_[i >> kPageShift]);
}

void HandleShard::set(std::size_t i, Slot s, std::uint16_t h) {
  Page& page = page_mut(i);
  page.slots[i & (kPageSlots - 1)] = s;
  page.hints[i & (kPageSlots - 1)] = h;
}

void HandleShard::clear(std::size_t i) { page_mut(i).slots[i & (kPageSlots - 1)].chunk = kEmpty; }

// The shard took the top six bits of handle × golden; the next bits are just as well
// mixed, and multiply-shift maps them onto a capacity that need not be a power of two
// (tables grow by half, which keeps the load, and so the bytes per entry, in range).
std::size_t HandleShard::home(Handle h) const {
  std::uint64_t mixed = (h.value * kGolden) << 6;
  return std::size_t((static_cast<unsigned __int128>(mixed) * cap_) >> 64);
}

// The load stays at most 0.8, so a free slot always ends the probe.
std::size_t HandleShard::probe(Handle h) const {
  std::size_t i = home(h);
  while (slot(i).chunk != kEmpty && slot(i).key != h.value)
    if (++i == cap_) i = 0;
  return i;
}

std::optional<HandleSlot> HandleShard::find(Handle h) const {
  if (size_ == 0) return std::nullopt;
  std::size_t i = probe(h);
  if (slot(i).chunk == kEmpty) return std::nullopt;
  return HandleSlot{slot(i).chunk, hint(i)};
}

void HandleShard::rehash(std::size_t new_cap) {
  std::vector<std::shared_ptr<const Page>> old_pages = std::move(pages_);
  pages_.clear();
  cap_ = new_cap;
  pages_.reserve((cap_ + kPageSlots - 1) >> kPageShift);
  for (std::size_t first = 0; first < cap_; first += kPageSlots) {
    auto page = std::make_shared<Page>(std::min(kPageSlots, cap_ - first));
    for (std::size_t k = 0; k < page->n; ++k) page->slots[k].chunk = kEmpty;
    pages_.push_back(std::move(page));
  }
  // The new pages are ours alone: they are filled in place.
  for (const std::shared_ptr<const Page>& old : old_pages)
    for (std::size_t j = 0; j < old->n; ++j) {
      if (old->slots[j].chunk == kEmpty) continue;
      std::size_t i = home(Handle{old->slots[j].key});
      while (slot(i).chunk != kEmpty)
        if (++i == cap_) i = 0;
      Page& page = const_cast<Page&>(*pages_[i >> kPageShift]);
      page.slots[i & (kPageSlots - 1)] = old->slots[j];
      page.hints[i & (kPageSlots - 1)] = old->hints[j];
    }
}

void HandleShard::grow_for_one_more() {
  if (cap_ == 0)
    rehash(kFirstShardCap);
  else if ((size_ + 1) * 5 > cap_ * 4)  // keep the load at most 0.8
    rehash(cap_ + cap_ / 2);
}

void HandleShard::reserve(std::size_t n) {
  // The load stays at most 0.8 with n entries.
  if (n > size_ && n * 5 > cap_ * 4) rehash(n * 5 / 4 + 1);
}

void HandleShard::put(Handle h, HandleSlot s) {
  // Chunk ids are never kEmpty (new_chunk skips it), so the marker stays unambiguous.
  grow_for_one_more();
  std::size_t i = probe(h);
  if (slot(i).chunk == kEmpty) ++size_;
  set(i, Slot{h.value, s.chunk_id}, s.slot_hint);
}

bool HandleShard::insert_new(Handle h, HandleSlot s) {
  if (cap_ != 0) {
    std::size_t i = probe(h);
    if (slot(i).chunk != kEmpty) return false;
    if ((size_ + 1) * 5 <= cap_ * 4) {
      set(i, Slot{h.value, s.chunk_id}, s.slot_hint);
      ++size_;
      return true;
    }
  }
  put(h, s);
  return true;
}

bool HandleShard::erase(Handle h) {
  if (size_ == 0) return false;
  std::size_t i = probe(h);
  if (slot(i).chunk == kEmpty) return false;
  // Backward-shift removal: pull later entries of the probe run into the hole when
  // their home lies cyclically at or before it, so no tombstones are needed.
  std::size_t hole = i;
  std::size_t j = i;
  while (true) {
    if (++j == cap_) j = 0;
    if (slot(j).chunk == kEmpty) break;
    std::size_t k = home(Handle{slot(j).key});
    bool movable = (hole <= j) ? (k <= hole || k > j) : (k <= hole && k > j);
    if (movable) {
      set(hole, slot(j), hint(j));
      hole = j;
    }
  }
  clear(hole);
  --size_;
  return true;
}

// ---- Doors ---------------------------------------------------------------------------

EntityChunk& make_chunk_unique(SharedChunk& holder) { return cow_make_mut(holder); }
HandleShard& make_shard_unique(SharedShard& holder) { return cow_make_mut(holder); }
Entity& make_entity_unique(SharedEntity& holder) { return entity_make_mut(holder); }

Entity take_entity_out(SharedEntity holder) {
  if (holder.use_count() == 1) {
    std::atomic_thread_fence(std::memory_order_acquire);
    return std::move(const_cast<Entity&>(*holder));
  }
  return clone_entity(*holder);
}

// ---- EntityStore ---------------------------------------------------------------------

namespace {
const SharedShard& empty_shard() {
  // All stores start out sharing one empty shard; the first write copies it.
  static const SharedShard shard = std::make_shared<HandleShard>();
  return shard;
}
}  // namespace

EntityStore::EntityStore() { shards_.fill(empty_shard()); }

EntityStore::~EntityStore() { base::release_in_order(chunks_, chunk_ids_, shards_); }

HandleShard& EntityStore::shard_mut(unsigned i) { return make_shard_unique(shards_[i]); }

bool EntityStore::indexes(Handle h) const { return shards_[shard_of_handle(h)]->contains(h); }

std::optional<std::size_t> EntityStore::chunk_position(std::uint32_t chunk_id) const {
  // Stores built by appends have ids equal to positions; try that first.
  if (chunk_id < chunk_ids_.size() && chunk_ids_[chunk_id] == chunk_id) return chunk_id;
  const std::uint32_t* ids = chunk_ids_.data();
  for (std::size_t i = 0, n = chunk_ids_.size(); i < n; ++i)
    if (ids[i] == chunk_id) return i;
  return std::nullopt;
}

std::optional<EntityStore::Found> EntityStore::locate(Handle h) const {
  std::optional<HandleSlot> slot = shards_[shard_of_handle(h)]->find(h);
  if (!slot) return std::nullopt;
  std::optional<std::size_t> pos = chunk_position(slot->chunk_id);
  if (!pos) return std::nullopt;
  const std::vector<SharedEntity>& list = chunks_[*pos]->entities;
  if (slot->slot_hint < list.size() && list[slot->slot_hint]->handle == h) return Found{*pos, slot->slot_hint};
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->handle == h) return Found{*pos, i};
  return std::nullopt;
}

std::optional<EntityStore::Found> EntityStore::locate_mut(Handle h) {
  std::optional<Found> f = locate(h);
  if (f) make_chunk_unique(chunks_[f->chunk_pos]);
  return f;
}

const SharedEntity* EntityStore::find(Handle h) const {
  std::optional<Found> f = locate(h);
  return f ? &chunks_[f->chunk_pos]->entities[f->slot] : nullptr;
}

EntityChunk& EntityStore::chunk_mut(std::size_t position) { return make_chunk_unique(chunks_.at(position)); }

Entity* EntityStore::edit(Handle h) {
  std::optional<Found> f = locate_mut(h);
  if (!f) return nullptr;
  EntityChunk& chunk = const_cast<EntityChunk&>(*chunks_[f->chunk_pos]);
  return &make_entity_unique(chunk.entities[f->slot]);
}

SharedChunk EntityStore::new_chunk() {
  auto chunk = std::make_shared<EntityChunk>();
  // kNoChunk marks free index slots, so that id is never handed out.
  if (next_chunk_id_ == kNoChunk) next_chunk_id_ = 0;
  chunk->id = next_chunk_id_++;
  // A chunk that appends will fill (the store was told how many come) is sized once.
  const std::uint64_t coming = reserved_ > count_ ? reserved_ - count_ : 0;
  chunk->entities.reserve(std::size_t(std::clamp<std::uint64_t>(coming, kFirstChunkRoom, kChunkFill)));
  return chunk;
}

void EntityStore::reserve(std::size_t count) {
  if (count <= count_) return;
  reserved_ = count;
  // Handles spread evenly over the shards: each gets its share and a margin of a few
  // standard deviations, so that hardly any grows while the store is filled.
  const std::size_t share = count / kShardCount;
  const std::size_t room = share + 4 * std::size_t(std::sqrt(double(share))) + 8;
  for (unsigned i = 0; i < kShardCount; ++i) shard_mut(i).reserve(room);
}

void EntityStore::index_update(Handle h, bool insert, std::uint32_t chunk_id, std::uint16_t slot_hint) {
  HandleShard& shard = shard_mut(shard_of_handle(h));
  if (insert)
    shard.put(h, HandleSlot{chunk_id, slot_hint});
  else
    shard.erase(h);
}

bool EntityStore::replace(Entity e) { return replace(make_shared_entity(std::move(e))); }

bool EntityStore::replace(SharedEntity e) {
  std::optional<Found> f = locate_mut(e->handle);
  if (!f) return false;
  EntityChunk& chunk = const_cast<EntityChunk&>(*chunks_[f->chunk_pos]);
  chunk.entities[f->slot] = std::move(e);
  return true;
}

void EntityStore::upsert(Entity e) { upsert(make_shared_entity(std::move(e))); }

void EntityStore::upsert(SharedEntity e) {
  Handle h = e->handle;
  bool needs_chunk = chunks_.empty() || chunks_.back()->entities.size() >= kChunkFill;
  std::uint16_t slot = needs_chunk ? 0 : std::uint16_t(chunks_.back()->entities.size());
  SharedShard& shard = shards_[shard_of_handle(h)];
  bool filed = false;
  if (shard.use_count() == 1) {
    // The shard is ours already: one probe both checks for the handle and files it
    // under the slot the entity is about to take (new_chunk hands out this id next).
    std::uint32_t target = needs_chunk ? (next_chunk_id_ == kNoChunk ? 0 : next_chunk_id_) : chunks_.back()->id;
    if (!make_shard_unique(shard).insert_new(h, HandleSlot{target, slot})) {
      replace(std::move(e));
      return;
    }
    filed = true;
  } else if (shard->contains(h)) {
    replace(std::move(e));  // a shared shard is not copied for a replacement
    return;
  }
  if (needs_chunk) {
    chunks_.push_back(new_chunk());
    chunk_ids_.push_back(chunks_.back()->id);
  }
  EntityChunk& last = make_chunk_unique(chunks_.back());
  last.entities.push_back(std::move(e));
  if (!filed) index_update(h, true, last.id, slot);
  ++count_;
}

void EntityStore::upsert_all(std::vector<SharedEntity> entities) {
  upsert_all(
      entities.size(), [&](std::size_t i) { return std::move(entities[i]); },
      [&] { std::vector<SharedEntity>().swap(entities); });
}

void EntityStore::upsert_all(std::size_t n, const std::function<SharedEntity(std::size_t)>& take,
                             const std::function<void()>& spent) {
  // Below this many the threads cost more than they save.
  constexpr std::size_t kParallelFill = 20'000;
  if (n < kParallelFill || count_ != 0 || !chunks_.empty()) {
    reserve(count_ + n);
    for (std::size_t i = 0; i < n; ++i) upsert(take(i));
    spent();
    return;
  }
  // The chunks are the ones appends would make, kChunkFill entities each, with the ids
  // new_chunk hands out; they are filled on several threads, which also gather the
  // handles (the records lie scattered, each a cache miss). Then each of eight threads
  // sizes and fills the index shards of its eighth, taking the handles in list order as
  // one-by-one upserts would, so every shard ends up the same.
  constexpr unsigned kGroups = 8;
  constexpr std::size_t kShardsPerGroup = kShardCount / kGroups;
  static tbb::task_arena arena(std::min<int>(int(kGroups), tbb::this_task_arena::max_concurrency()));
  reserved_ = std::max<std::uint64_t>(reserved_, n);
  const std::uint32_t first_id = next_chunk_id_;
  const std::size_t chunk_count = (n + kChunkFill - 1) / kChunkFill;
  std::vector<EntityChunk*> filled(chunk_count);
  for (std::size_t k = 0; k < chunk_count; ++k) {
    count_ = k * kChunkFill;
    chunks_.push_back(new_chunk());
    chunk_ids_.push_back(chunks_.back()->id);
    filled[k] = &make_chunk_unique(chunks_.back());
  }
  count_ = n;
  std::vector<std::uint64_t> handles(n);
  std::array<HandleShard*, kShardCount> shard;
  for (unsigned i = 0; i < kShardCount; ++i) shard[i] = &shard_mut(i);
  const std::size_t share = n / kShardCount;
  const std::size_t room = share + 4 * std::size_t(std::sqrt(double(share))) + 8;
  std::atomic<bool> repeated{false};
  arena.execute([&] {
    tbb::parallel_for(std::size_t(0), chunk_count, [&](std::size_t k) {
      const std::size_t from = k * kChunkFill, to = std::min(n, from + kChunkFill);
      std::vector<SharedEntity>& slots = filled[k]->entities;
      slots.reserve(to - from);
      for (std::size_t i = from; i < to; ++i) {
        slots.push_back(take(i));
        handles[i] = slots.back()->handle.value;
      }
    });
    // Every record has moved into its chunk: the source's memory goes before the index's.
    spent();
    tbb::parallel_for(0u, kGroups, [&](unsigned g) {
      for (std::size_t s = g * kShardsPerGroup; s < (g + 1) * kShardsPerGroup; ++s) shard[s]->reserve(room);
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned s = shard_of_handle(Handle{handles[i]});
        if (s / kShardsPerGroup != g) continue;
        if (!shard[s]->insert_new(Handle{handles[i]}, HandleSlot{filled[i / kChunkFill]->id, std::uint16_t(i % kChunkFill)})) {
          repeated.store(true, std::memory_order_relaxed);
          return;
        }
      }
    });
  });
  if (!repeated.load()) return;
  // A handle repeats: the store goes back to empty and takes the records one by one,
  // where a later record replaces the earlier one in its place.
  std::vector<SharedEntity> again;
  again.reserve(n);
  for (SharedChunk& c : chunks_)
    for (const SharedEntity& e : c->entities) again.push_back(e);
  chunks_.clear();
  chunk_ids_.clear();
  count_ = 0;
  shards_.fill(empty_shard());
  const std::uint64_t r = reserved_;
  reserved_ = 0;
  reserve(std::size_t(r));
  next_chunk_id_ = first_id;
  for (auto& e : again) upsert(std::move(e));
}

void EntityStore::insert_first(Entity e) {
  if (indexes(e.handle)) {
    replace(std::move(e));
    return;
  }
  if (chunks_.empty() || chunks_.front()->entities.size() >= kChunkFill) {
    chunks_.insert(chunks_.begin(), new_chunk());
    chunk_ids_.insert(chunk_ids_.begin(), chunks_.front()->id);
  }
  EntityChunk& first = make_chunk_unique(chunks_.front());
  Handle h = e.handle;
  first.entities.insert(first.entities.begin(), make_shared_entity(std::move(e)));
  index_update(h, true, first.id, 0);
  ++count_;
}

SharedEntity EntityStore::remove(Handle h) {
  std::optional<Found> f = locate_mut(h);
  if (!f) return nullptr;
  EntityChunk& chunk = const_cast<EntityChunk&>(*chunks_[f->chunk_pos]);
  SharedEntity removed = std::move(chunk.entities[f->slot]);
  chunk.entities.erase(chunk.entities.begin() + std::ptrdiff_t(f->slot));
  if (chunk.entities.empty()) {
    chunks_.erase(chunks_.begin() + std::ptrdiff_t(f->chunk_pos));
    chunk_ids_.erase(chunk_ids_.begin() + std::ptrdiff_t(f->chunk_pos));
  }
  index_update(h, false, 0);
  if (count_ > 0) --count_;
  return removed;
}

void EntityStore::split_chunk(std::size_t position) {
  SharedChunk fresh = new_chunk();
  if (position >= chunks_.size()) return;
  EntityChunk& old_chunk = make_chunk_unique(chunks_[position]);
  EntityChunk& moved = const_cast<EntityChunk&>(*fresh);
  std::size_t n = old_chunk.entities.size();
  std::size_t keep = n / 2;
  moved.entities.assign(std::make_move_iterator(old_chunk.entities.begin() + std::ptrdiff_t(keep)),
                        std::make_move_iterator(old_chunk.entities.end()));
  old_chunk.entities.resize(keep);
  chunks_.insert(chunks_.begin() + std::ptrdiff_t(position + 1), fresh);
  chunk_ids_.insert(chunk_ids_.begin() + std::ptrdiff_t(position + 1), fresh->id);
  for (std::size_t i = 0; i < moved.entities.size(); ++i)
    index_update(moved.entities[i]->handle, true, moved.id, std::uint16_t(i));
}

bool EntityStore::move_relative(Handle a, Handle b, bool after) {
  if (a == b) return false;
  if (!indexes(b)) return false;
  SharedEntity rec = remove(a);
  if (!rec) return false;
  std::optional<HandleSlot> bslot = shards_[shard_of_handle(b)]->find(b);
  std::optional<std::size_t> pos = bslot ? chunk_position(bslot->chunk_id) : std::nullopt;
  if (!pos) {
    // b's chunk went away (it can only be the chunk that lost a): a goes to the end.
    upsert(take_entity_out(std::move(rec)));
    return false;
  }
  EntityChunk& chunk = make_chunk_unique(chunks_[*pos]);
  std::size_t p = chunk.entities.size();
  for (std::size_t i = 0; i < chunk.entities.size(); ++i)
    if (chunk.entities[i]->handle == b) {
      p = i;
      break;
    }
  std::size_t at = after ? std::min(p + 1, chunk.entities.size()) : p;
  chunk_insert_entity(chunk, at, std::move(rec));
  index_update(a, true, chunk.id, std::uint16_t(at));
  ++count_;
  if (chunk.entities.size() > kChunkMax) split_chunk(*pos);
  return true;
}

bool EntityStore::send_to_back(Handle h) {
  SharedEntity rec = remove(h);
  if (!rec) return false;
  insert_first(take_entity_out(std::move(rec)));
  return true;
}

bool EntityStore::bring_to_front(Handle h) {
  SharedEntity rec = remove(h);
  if (!rec) return false;
  upsert(take_entity_out(std::move(rec)));
  return true;
}

// ---- Free functions ------------------------------------------------------------------

void chunk_insert_entity(EntityChunk& chunk, std::size_t position, SharedEntity e) {
  position = std::min(position, chunk.entities.size());
  chunk.entities.insert(chunk.entities.begin() + std::ptrdiff_t(position), std::move(e));
}

EntityStore new_entity_store() { return EntityStore{}; }
const SharedEntity* store_entity_by_handle(const EntityStore& store, Handle h) { return store.find(h); }
void store_upsert_entity(EntityStore& store, Entity e) { store.upsert(std::move(e)); }
void store_upsert_entity(EntityStore& store, SharedEntity e) { store.upsert(std::move(e)); }
void store_upsert_entities(EntityStore& store, std::vector<SharedEntity> entities) {
  store.upsert_all(std::move(entities));
}
void store_upsert_entities(EntityStore& store, std::size_t count, const std::function<SharedEntity(std::size_t)>& take,
                           const std::function<void()>& spent) {
  store.upsert_all(count, take, spent);
}
void store_insert_entity_first(EntityStore& store, Entity e) { store.insert_first(std::move(e)); }
bool store_replace_entity(EntityStore& store, Entity e) { return store.replace(std::move(e)); }
SharedEntity store_remove_entity(EntityStore& store, Handle h) { return store.remove(h); }
bool store_move_entity_relative(EntityStore& store, Handle a, Handle b, bool after) {
  return store.move_relative(a, b, after);
}
bool store_send_to_back(EntityStore& store, Handle h) { return store.send_to_back(h); }
bool store_bring_to_front(EntityStore& store, Handle h) { return store.bring_to_front(h); }
SharedChunk new_entity_chunk(EntityStore& store) { return store.new_chunk(); }
void store_index_update(EntityStore& store, Handle h, bool insert, std::uint32_t chunk_id) {
  store.index_update(h, insert, chunk_id);
}
void store_split_chunk(EntityStore& store, std::size_t position) { store.split_chunk(position); }

bool store_edit_entity(EntityStore& store, Handle h, const std::function<void(Entity&)>& edit) {
  Entity* e = store.edit(h);
  if (!e) return false;
  edit(*e);
  e->handle = h;  // the index is keyed by the handle: an edit cannot move it
  return true;
}

}  // namespace quodra::doc
