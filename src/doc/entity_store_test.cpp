// Entity store: draw order, chunking, the handle index and copy-on-write sharing.
#include "doc/entity_store.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace quodra::doc {
namespace {

Entity sloped_line(std::uint64_t h, double x = 0.0) {
  Entity e;
  e.handle = Handle{h};
  e.kind = Line{{x, 0, 0}, {x + 1, 1, 0}};
  return e;
}

std::vector<std::uint64_t> order(const EntityStore& s) {
  std::vector<std::uint64_t> out;
  s.for_each([&](const Entity& e) { out.push_back(e.handle.value); });
  return out;
}

std::vector<std::size_t> chunk_sizes(const EntityStore& s) {
  std::vector<std::size_t> out;
  for (const SharedChunk& c : s.chunks()) out.push_back(c->entities.size());
  return out;
}

// Every stored handle has its index entry naming the chunk that holds it, and no
// other handle is indexed; count matches.
void expect_consistent(const EntityStore& s) {
  std::size_t n = 0, indexed = 0;
  for (const SharedChunk& c : s.chunks()) {
    EXPECT_FALSE(c->entities.empty());
    for (const SharedEntity& e : c->entities) {
      ++n;
      auto slot = s.shard(shard_of_handle(e->handle))->find(e->handle);
      ASSERT_TRUE(slot.has_value()) << e->handle.value;
      EXPECT_EQ(slot->chunk_id, c->id);
    }
  }
  for (unsigned i = 0; i < kShardCount; ++i) indexed += s.shard(i)->size();
  EXPECT_EQ(n, s.count());
  EXPECT_EQ(indexed, s.count());
}

TEST(HandleShard, SpreadsHandlesOverShards) {
  struct Case { std::uint64_t handle; unsigned shard; };
  for (const Case& c : {Case{0, 0}, {1, 39}, {2, 15}, {0x1F, 10}, {0x100, 13}, {0x101, 53}, {~0ull, 24}})
    EXPECT_EQ(shard_of_handle(Handle{c.handle}), c.shard) << std::hex << c.handle;
}

TEST(HandleShard, InsertEraseAgreeWithASetUnderChurn) {
  HandleShard shard;
  std::set<std::uint64_t> model;
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t h = rng() % 3000;
    if (rng() % 3 == 0) {
      EXPECT_EQ(shard.erase(Handle{h}), model.erase(h) == 1);
    } else {
      shard.put(Handle{h}, HandleSlot{std::uint32_t(h), 0});
      model.insert(h);
    }
  }
  EXPECT_EQ(shard.size(), model.size());
  for (std::uint64_t h = 0; h < 3000; ++h) {
    auto f = shard.find(Handle{h});
    ASSERT_EQ(f.has_value(), model.count(h) == 1) << h;
    if (f) { EXPECT_EQ(f->chunk_id, std::uint32_t(h)); }
  }
}

// Copies share the table's pages: writes to the source, backward shifts across page
// borders and regrowth included, must leave every copy as it was taken.
TEST(HandleShard, CopiesKeepTheirEntriesWhileTheSourceChurns) {
  HandleShard shard;
  std::set<std::uint64_t> model;
  std::vector<std::pair<HandleShard, std::set<std::uint64_t>>> copies;
  std::mt19937_64 rng(5);
  for (int i = 0; i < 30000; ++i) {
    std::uint64_t h = rng() % 4000;
    if (rng() % 3 == 0) {
      EXPECT_EQ(shard.erase(Handle{h}), model.erase(h) == 1);
    } else {
      shard.put(Handle{h}, HandleSlot{std::uint32_t(h), std::uint16_t(h)});
      model.insert(h);
    }
    if (i % 5000 == 4999) copies.emplace_back(shard, model);
  }
  copies.emplace_back(shard, model);
  ASSERT_GT(shard.page_count(), 1u);
  for (std::uint64_t h = 0; h < 4000; ++h) shard.erase(Handle{h});
  EXPECT_EQ(shard.size(), 0u);
  for (const auto& [copy, kept] : copies) {
    EXPECT_EQ(copy.size(), kept.size());
    for (std::uint64_t h = 0; h < 4000; ++h) {
      auto f = copy.find(Handle{h});
      ASSERT_EQ(f.has_value(), kept.count(h) == 1) << h;
      if (f) { EXPECT_EQ(*f, (HandleSlot{std::uint32_t(h), std::uint16_t(h)})); }
    }
  }
}

TEST(EntityStore, EmptyStoreFindsNothing) {
  EntityStore s = new_entity_store();
  EXPECT_EQ(store_entity_by_handle(s, Handle{1}), nullptr);
  EXPECT_EQ(store_remove_entity(s, Handle{1}), nullptr);
  EXPECT_EQ(s.count(), 0u);
  EXPECT_EQ(s.next_chunk_id(), 0u);
  EXPECT_FALSE(store_move_entity_relative(s, Handle{1}, Handle{2}, true));
}

TEST(EntityStore, AppendsFillChunksOf1024) {
  EntityStore s;
  for (std::uint64_t h = 1; h <= 1025; ++h) store_upsert_entity(s, sloped_line(h));
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1}));
  EXPECT_EQ(s.chunks()[1]->id, 1u);
  // Upsert of a stored handle replaces in place.
  store_upsert_entity(s, sloped_line(5, 99.0));
  EXPECT_EQ(s.count(), 1025u);
  EXPECT_EQ(order(s)[4], 5u);
  EXPECT_EQ((*store_entity_by_handle(s, Handle{5}))->kind.get_if<Line>()->a.x, 99.0);
  expect_consistent(s);
}

TEST(EntityStore, InsertFirstOpensAChunkInFrontOfAFullOne) {
  EntityStore s;
  for (std::uint64_t h = 1; h <= 1024; ++h) store_upsert_entity(s, sloped_line(h));
  store_insert_entity_first(s, sloped_line(5000));
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1, 1024}));
  EXPECT_EQ(order(s).front(), 5000u);
  store_insert_entity_first(s, sloped_line(5001));
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{2, 1024}));
  expect_consistent(s);
}

TEST(EntityStore, RemovingTheLastOfAChunkDropsIt) {
  EntityStore s;
  for (std::uint64_t h = 1; h <= 2049; ++h) store_upsert_entity(s, sloped_line(h));
  SharedEntity gone = store_remove_entity(s, Handle{2049});
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->handle.value, 2049u);
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1024}));
  EXPECT_EQ(s.chunks()[0]->id, 0u);
  EXPECT_EQ(s.chunks()[1]->id, 1u);
  EXPECT_FALSE(store_replace_entity(s, sloped_line(2049)));
  EXPECT_EQ(s.count(), 2048u);
  expect_consistent(s);
}

TEST(EntityStore, RelativeMoves) {
  EntityStore s;
  for (std::uint64_t h = 1; h <= 1030; ++h) store_upsert_entity(s, sloped_line(h));
  // After the last entity of the first chunk: stays in that chunk, at its end.
  ASSERT_TRUE(store_move_entity_relative(s, Handle{1030}, Handle{1024}, true));
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1025, 5}));
  EXPECT_EQ(s.chunks()[0]->entities.back()->handle.value, 1030u);
  ASSERT_TRUE(store_move_entity_relative(s, Handle{3}, Handle{1}, false));
  std::vector<std::uint64_t> now = order(s);
  EXPECT_EQ((std::vector<std::uint64_t>(now.begin(), now.begin() + 3)), (std::vector<std::uint64_t>{3, 1, 2}));
  std::vector<std::uint64_t> before = order(s);
  EXPECT_FALSE(store_move_entity_relative(s, Handle{2}, Handle{2}, true));
  EXPECT_FALSE(store_move_entity_relative(s, Handle{2}, Handle{9999}, true));
  EXPECT_FALSE(store_move_entity_relative(s, Handle{9999}, Handle{2}, true));
  EXPECT_EQ(order(s), before);
  EXPECT_EQ(s.count(), 1030u);
  ASSERT_TRUE(store_send_to_back(s, Handle{500}));
  ASSERT_TRUE(store_bring_to_front(s, Handle{2}));
  EXPECT_EQ(order(s).front(), 500u);
  EXPECT_EQ(order(s).back(), 2u);
  EXPECT_FALSE(store_send_to_back(s, Handle{9999}));
  expect_consistent(s);
}

TEST(EntityStore, ChunkReaching2049IsSplit) {
  EntityStore s;
  for (std::uint64_t h = 1; h <= 3072; ++h) store_upsert_entity(s, sloped_line(h));
  // Move the 1024 entities of the third chunk, one by one, behind handle 1024.
  for (std::uint64_t h = 2049; h <= 3072; ++h)
    ASSERT_TRUE(store_move_entity_relative(s, Handle{h}, Handle{h == 2049 ? 1024 : h - 1}, true));
  // The first chunk grew to 2048; one more makes 2049 and splits it into 1024 + 1025.
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{2048, 1024}));
  std::uint32_t id_before = s.chunks()[0]->id;
  ASSERT_TRUE(store_move_entity_relative(s, Handle{2048}, Handle{3072}, true));
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1025, 1023}));
  EXPECT_EQ(s.chunks()[0]->id, id_before);
  std::vector<std::uint64_t> expected;
  for (std::uint64_t h = 1; h <= 1024; ++h) expected.push_back(h);
  for (std::uint64_t h = 2049; h <= 3072; ++h) expected.push_back(h);
  expected.push_back(2048);
  for (std::uint64_t h = 1025; h <= 2047; ++h) expected.push_back(h);
  EXPECT_EQ(order(s), expected);
  expect_consistent(s);
  for (std::uint64_t h = 1; h <= 3072; ++h) ASSERT_NE(store_entity_by_handle(s, Handle{h}), nullptr) << h;
}

TEST(EntityStore, CopiesShareUntilOneSideWrites) {
  EntityStore a;
  for (std::uint64_t h = 1; h <= 3000; ++h) store_upsert_entity(a, sloped_line(h, double(h)));
  EntityStore b = a;
  EXPECT_EQ(a.chunks()[0].get(), b.chunks()[0].get());
  const Entity* rec = store_entity_by_handle(a, Handle{10})->get();

  Entity* e = b.edit(Handle{10});
  ASSERT_NE(e, nullptr);
  e->common.layer = "Walls";
  store_upsert_entity(b, sloped_line(11, -11.0));  // a replacement by upsert leaves the index shared
  EXPECT_EQ((*store_entity_by_handle(b, Handle{11}))->kind.get_if<Line>()->a.x, -11.0);
  EXPECT_EQ((*store_entity_by_handle(a, Handle{11}))->kind.get_if<Line>()->a.x, 11.0);
  // The copy changed one chunk, one shard and one record; the source is untouched.
  EXPECT_EQ(store_entity_by_handle(a, Handle{10})->get(), rec);
  EXPECT_EQ(rec->common.layer, "0");
  EXPECT_NE(a.chunks()[0].get(), b.chunks()[0].get());
  EXPECT_EQ(a.chunks()[1].get(), b.chunks()[1].get());
  int shared_shards = 0;
  for (unsigned i = 0; i < kShardCount; ++i) shared_shards += a.shard(i).get() == b.shard(i).get();
  EXPECT_EQ(shared_shards, 64);  // an edit in place does not touch the index

  store_remove_entity(b, Handle{20});
  store_move_entity_relative(b, Handle{30}, Handle{2999}, true);
  store_replace_entity(b, sloped_line(40, -1.0));
  EXPECT_EQ(a.count(), 3000u);
  EXPECT_EQ(b.count(), 2999u);
  std::vector<std::uint64_t> expect_a;
  for (std::uint64_t h = 1; h <= 3000; ++h) expect_a.push_back(h);
  EXPECT_EQ(order(a), expect_a);
  EXPECT_EQ((*store_entity_by_handle(a, Handle{40}))->kind.get_if<Line>()->a.x, 40.0);
  expect_consistent(a);
  expect_consistent(b);

  // And the other way round: writes to the source leave the copy alone.
  store_remove_entity(a, Handle{1});
  EXPECT_NE(store_entity_by_handle(b, Handle{1}), nullptr);
}

// An undo snapshot is a copy of the store: the next edit must cost what it changed,
// not what the store holds, or a script of many lines slows down line by line.
TEST(EntityStore, AnAppendToACopyCopiesOneChunkAndOnePageOfTheIndex) {
  EntityStore a;
  for (std::uint64_t h = 1; h <= 200000; ++h) store_upsert_entity(a, sloped_line(h));
  EntityStore b = a;
  store_upsert_entity(b, sloped_line(300000));
  unsigned changed_shards = 0;
  for (unsigned i = 0; i < kShardCount; ++i) {
    if (a.shard(i) == b.shard(i)) continue;
    ++changed_shards;
    ASSERT_EQ(a.shard(i)->page_count(), b.shard(i)->page_count());
    std::size_t own_pages = 0;
    for (std::size_t p = 0; p < b.shard(i)->page_count(); ++p) own_pages += !b.shard(i)->shares_page_with(*a.shard(i), p);
    EXPECT_EQ(own_pages, 1u);
  }
  EXPECT_EQ(changed_shards, 1u);
  std::size_t own_chunks = 0;
  for (std::size_t c = 0; c < a.chunks().size(); ++c) own_chunks += a.chunks()[c] != b.chunks()[c];
  EXPECT_EQ(own_chunks, 1u);
  EXPECT_FALSE(a.indexes(Handle{300000}));
  EXPECT_TRUE(b.indexes(Handle{300000}));
}

TEST(EntityStore, RandomOperationsKeepTheInvariants) {
  EntityStore s;
  std::vector<std::uint64_t> model;  // draw order
  std::mt19937_64 rng(11);
  std::uint64_t next = 1;
  for (int step = 0; step < 6000; ++step) {
    int op = int(rng() % 10);
    if (op < 5 || model.empty()) {
      if (rng() % 4 == 0) {
        store_insert_entity_first(s, sloped_line(next));
        model.insert(model.begin(), next++);
      } else {
        store_upsert_entity(s, sloped_line(next));
        model.push_back(next++);
      }
    } else if (op < 7) {
      std::size_t i = rng() % model.size();
      ASSERT_NE(store_remove_entity(s, Handle{model[i]}), nullptr);
      model.erase(model.begin() + std::ptrdiff_t(i));
    } else if (model.size() >= 2) {
      std::size_t i = rng() % model.size(), j = rng() % model.size();
      if (i == j) continue;
      std::uint64_t a = model[i], b = model[j];
      bool after = rng() % 2;
      ASSERT_TRUE(store_move_entity_relative(s, Handle{a}, Handle{b}, after));
      model.erase(model.begin() + std::ptrdiff_t(i));
      auto it = std::find(model.begin(), model.end(), b);
      model.insert(after ? it + 1 : it, a);
    }
  }
  EXPECT_EQ(order(s), model);
  expect_consistent(s);
}

// A snapshot handed to another thread never sees the owner's later edits.
TEST(EntityStore, SnapshotOnAnotherThreadIsStable) {
  EntityStore owner;
  for (std::uint64_t h = 1; h <= 5000; ++h) store_upsert_entity(owner, sloped_line(h, double(h)));
  EntityStore snapshot = owner;
  std::atomic<bool> done{false};
  std::atomic<int> faults{0};
  std::thread reader([&] {
    while (!done.load()) {
      std::size_t n = 0;
      double sum = 0;
      snapshot.for_each([&](const Entity& e) {
        ++n;
        sum += e.kind.get_if<Line>()->a.x;
        if (e.common.layer != "0") faults.fetch_add(1);
      });
      if (n != 5000 || sum != 5000.0 * 5001.0 / 2.0) faults.fetch_add(1);
      const SharedEntity* e = store_entity_by_handle(snapshot, Handle{77});
      if (!e || (*e)->kind.get_if<Line>()->a.x != 77.0) faults.fetch_add(1);
    }
  });
  for (std::uint64_t h = 1; h <= 5000; h += 3) {
    owner.edit(Handle{h})->common.layer = "Edited";
    if (h % 7 == 0) store_remove_entity(owner, Handle{h});
    store_upsert_entity(owner, sloped_line(100000 + h));
  }
  store_replace_entity(owner, sloped_line(77, -5.0));
  done = true;
  reader.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(snapshot.count(), 5000u);
}

}  // namespace
}  // namespace quodra::doc

namespace quodra::doc {
namespace {

// The memory budget of a plain line on layer "0": at most 320 heap bytes in a store,
// everything included (record, counts, malloc overhead, chunk slot, handle index).
TEST(EntityStore, LineCostsAtMost320Bytes) {
  const std::size_t n = 300000;
  std::size_t before = mallinfo2().uordblks;
  {
    EntityStore s;
    for (std::uint64_t i = 0; i < n; ++i) store_upsert_entity(s, sloped_line(0x100 + i, double(i)));
    std::size_t after = mallinfo2().uordblks;
    double per_line = double(after - before) / double(n);
    EXPECT_LE(per_line, 320.0);
    std::size_t index = 0;
    for (unsigned i = 0; i < kShardCount; ++i) index += s.shard(i)->heap_bytes();
    EXPECT_LE(double(index) / double(n), 30.0);
  }
}

// A store told how many entities come is sized once: filling it grows no shard and
// leaves no chunk with room it will not use; past the reserve it grows as usual.
// A list put in at once (an empty store's index filled on threads) must leave the store
// exactly as upserting its records one by one: order, chunks, index entries and hints,
// and a repeated handle replacing the earlier record in its place.
TEST(EntityStore, UpsertingAListIsUpsertingEachInTurn) {
  struct Case {
    const char* name;
    std::size_t n;
    std::size_t repeat_at;  // the record there takes the handle of record 3; 0: none
    std::size_t already;    // records in the store before
    bool from_source = false;  // taken one by one by the store rather than handed as a list
  };
  for (const Case& c : {Case{"scattered handles", 50'000, 0, 0}, Case{"a repeated handle", 50'000, 41'000, 0},
                        Case{"store not empty", 30'000, 0, 5}, Case{"short list", 500, 300, 0},
                        Case{"from a source", 50'000, 0, 0, true}, Case{"from a source, repeated", 50'000, 41'000, 0, true},
                        Case{"short source", 500, 300, 0, true}}) {
    std::vector<std::uint64_t> handles;
    std::mt19937_64 rng(7);
    std::set<std::uint64_t> used;
    while (handles.size() < c.n)
      if (std::uint64_t h = 0x20 + rng() % 10'000'000; used.insert(h).second) handles.push_back(h);
    if (c.repeat_at) handles[c.repeat_at] = handles[3];
    EntityStore at_once, one_by_one;
    for (std::uint64_t i = 0; i < c.already; ++i) {
      store_upsert_entity(at_once, sloped_line(0x10 + i));
      store_upsert_entity(one_by_one, sloped_line(0x10 + i));
    }
    std::vector<SharedEntity> list;
    for (std::size_t i = 0; i < c.n; ++i) {
      list.push_back(make_shared_entity(sloped_line(handles[i], double(i))));
      store_upsert_entity(one_by_one, sloped_line(handles[i], double(i)));
    }
    SCOPED_TRACE(c.name);
    if (c.from_source) {
      // Each record is asked for once, and the source is let go only after the last.
      std::vector<int> asked(c.n, 0);
      int spent = 0;
      bool all_asked_when_spent = false;
      store_upsert_entities(
          at_once, c.n, [&](std::size_t i) { ++asked[i]; return std::move(list[i]); },
          [&] {
            ++spent;
            all_asked_when_spent = std::all_of(asked.begin(), asked.end(), [](int k) { return k == 1; });
          });
      EXPECT_EQ(spent, 1);
      EXPECT_TRUE(all_asked_when_spent);
    } else {
      store_upsert_entities(at_once, std::move(list));
    }
    expect_consistent(at_once);
    EXPECT_EQ(order(at_once), order(one_by_one));
    EXPECT_EQ(chunk_sizes(at_once), chunk_sizes(one_by_one));
    EXPECT_EQ(at_once.next_chunk_id(), one_by_one.next_chunk_id());
    for (std::size_t k = 0; k < at_once.chunks().size(); ++k)
      EXPECT_EQ(at_once.chunks()[k]->id, one_by_one.chunks()[k]->id);
    for (unsigned i = 0; i < kShardCount; ++i) EXPECT_EQ(at_once.shard(i)->size(), one_by_one.shard(i)->size());
    for (std::uint64_t h : handles) ASSERT_EQ(at_once.shard(shard_of_handle(Handle{h}))->find(Handle{h}),
                                              one_by_one.shard(shard_of_handle(Handle{h}))->find(Handle{h}));
    if (c.repeat_at) {
      const SharedEntity* kept = at_once.find(Handle{handles[3]});
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ((*kept)->kind.get_if<Line>()->a.x, double(c.repeat_at));
    }
  }
}

TEST(EntityStore, ReservedStoreIsFilledWithoutGrowing) {
  for (std::size_t n : {1u, 100u, 3000u, 100000u}) {
    EntityStore s;
    s.reserve(n);
    std::vector<std::size_t> reserved(kShardCount);
    for (unsigned i = 0; i < kShardCount; ++i) reserved[i] = s.shard(i)->heap_bytes();
    for (std::uint64_t i = 0; i < n; ++i) store_upsert_entity(s, sloped_line(0x100 + i * 7, double(i)));
    for (unsigned i = 0; i < kShardCount; ++i) EXPECT_EQ(s.shard(i)->heap_bytes(), reserved[i]) << n << " shard " << i;
    for (const SharedChunk& c : s.chunks()) {
      if (c->entities.size() > 64) { EXPECT_EQ(c->entities.capacity(), c->entities.size()) << n; }
    }
    expect_consistent(s);
    store_upsert_entity(s, sloped_line(0x100 + n * 7));
    s.reserve(n / 2);  // no room is taken back
    for (std::uint64_t i = 0; i <= n; ++i) ASSERT_TRUE(s.indexes(Handle{0x100 + i * 7})) << n << " " << i;
    expect_consistent(s);
  }
}

}  // namespace
}  // namespace quodra::doc
