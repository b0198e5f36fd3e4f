// The per-chunk cache of associative objects.
#include "engine/session/associative_index.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include <tbb/parallel_for.h>

#include "doc/drawing.h"

namespace quodra::engine {

namespace {

// A cached chunk keeps its own reference: a chunk shared with the cache is copied, never
// written in place, so an entry always describes the chunk it is keyed by.
struct ChunkObjects {
  doc::SharedChunk chunk;
  std::vector<AssociativeObject> objects;
};

std::mutex g_index_mutex;
std::unordered_map<const doc::EntityChunk*, ChunkObjects> g_entries;
// The chunks of the last walk and what each held, in its order: an edit leaves nearly
// every chunk where it was, and a chunk found at the same place is taken from here by
// one comparison, so that a walk after each line of a long script does not cost a
// look-up per chunk of the drawing.
std::vector<doc::SharedChunk> g_last_chunks;
std::vector<std::vector<AssociativeObject>> g_last_found;

void for_each_space(const doc::Drawing& d, auto&& f) {
  f(d.model);
  for (const doc::DrawingLayout& l : d.layouts) f(l.entities);
}

}  // namespace

std::vector<AssociativeObject> chunk_associative_objects(const doc::EntityChunk& chunk) {
  std::vector<AssociativeObject> out;
  for (const doc::SharedEntity& e : chunk.entities) {
    if (const auto* h = e->kind.get_if<doc::Hatch>(); h && h->associative) {
      AssociativeObject& o = out.emplace_back(AssociativeObject{e->handle, true, {}});
      for (const doc::HatchLoop& loop : h->loops)
        o.sources.insert(o.sources.end(), loop.sources.begin(), loop.sources.end());
    } else if (const auto* dim = e->kind.get_if<doc::Dimension>(); dim && !dim->assoc.empty()) {
      AssociativeObject& o = out.emplace_back(AssociativeObject{e->handle, false, {}});
      for (const doc::DimAssoc& a : dim->assoc) {
        o.sources.push_back(a.handle);
        if (const auto* x = std::get_if<doc::DimSnap::Intersection>(&a.snap.v)) o.sources.push_back(x->other);
      }
    }
  }
  return out;
}

void remember_associative_objects(doc::SharedChunk chunk, std::vector<AssociativeObject> objects) {
  if (!chunk) return;
  const doc::EntityChunk* key = chunk.get();
  std::lock_guard lock(g_index_mutex);
  g_entries.insert_or_assign(key, ChunkObjects{std::move(chunk), std::move(objects)});
}

std::vector<AssociativeObject> associative_objects(const doc::Drawing& drawing) {
  std::vector<doc::SharedChunk> chunks;
  for_each_space(drawing,
                 [&](const doc::EntityStore& s) { chunks.insert(chunks.end(), s.chunks().begin(), s.chunks().end()); });

  // Known chunks are taken under the lock; the others are looked through without it: the
  // scan runs in parallel, and a worker that picked up another look-up meanwhile would
  // wait on the lock for ever.
  std::vector<std::vector<AssociativeObject>> found(chunks.size());
  std::vector<std::size_t> missing;
  {
    std::lock_guard lock(g_index_mutex);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      if (i < g_last_chunks.size() && g_last_chunks[i] == chunks[i]) {
        found[i] = g_last_found[i];
        continue;
      }
      auto it = g_entries.find(chunks[i].get());
      if (it != g_entries.end())
        found[i] = it->second.objects;
      else
        missing.push_back(i);
    }
  }
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, missing.size(), 8), [&](const auto& range) {
    for (std::size_t k = range.begin(); k != range.end(); ++k) found[missing[k]] = chunk_associative_objects(*chunks[missing[k]]);
  });

  // Each call is one edit of a drawing and adds the chunks that edit made: the entries
  // of chunks no longer in this drawing are let go only once they outnumber its own, so
  // that a call costs what changed rather than a new table of every chunk.
  std::unordered_map<const doc::EntityChunk*, ChunkObjects> released;
  {
    std::lock_guard lock(g_index_mutex);
    for (std::size_t i : missing) g_entries.insert_or_assign(chunks[i].get(), ChunkObjects{chunks[i], found[i]});
    if (g_entries.size() > 2 * chunks.size() + 64) {
      std::unordered_map<const doc::EntityChunk*, ChunkObjects> kept;
      kept.reserve(chunks.size());
      for (const doc::SharedChunk& c : chunks)
        if (auto it = g_entries.find(c.get()); it != g_entries.end()) kept.emplace(c.get(), std::move(it->second));
      g_entries.swap(kept);
      released.swap(kept);
    }
    g_last_chunks.swap(chunks);
    g_last_found = found;
  }
  std::vector<AssociativeObject> out;
  for (std::vector<AssociativeObject>& objects : found)
    out.insert(out.end(), std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end()));
  return out;  // the entries let go are released here, outside the lock
}

}  // namespace quodra::engine
