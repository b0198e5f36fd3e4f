// Merging display lists in draw order.
#include "render/display_list.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include <sys/mman.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "base/huge_pages.h"

namespace quodra::render {

namespace {

// Where one list's primitives, points and glyphs start in the merged list.
struct Bases {
  std::size_t prims = 0, verts = 0, fills = 0, glyphs = 0;
};

Bases ends_of(const DisplayList& l) {
  return {l.primitives.size(), l.vertices.size(), l.fill_vertices.size(), l.glyphs.size()};
}

// Sizes the merged arrays to `n`, growing the storage at least twofold so that list
// after list appended one at a time stays linear.
template <typename V>
void grow_to(V& v, std::size_t n) {
  if (n > v.capacity()) v.reserve(std::max(n, 2 * v.capacity()));
  v.resize(n);
}

// Sizes the merged records to `n`, the new ones unset, for place_bulk to make every one
// of them; nothing may read or destroy them before.
void size_glyphs_unset(ListArray<GlyphRecord>& v, std::size_t n) {
  const ListAllocator<GlyphRecord>::Unset unset;
  v.resize(n);
}

// Asks for the merged array's reserved storage to be backed by large pages: it is
// written once from end to end, and taking it 4 KB at a time spent more in the
// kernel's page faults than in the copy.
template <typename V>
void advise_large_pages(V& v) {
  base::advise_huge_pages(v.data(), v.capacity() * sizeof(typename V::value_type));
}

// Copies the source's primitives, points and glyphs into the merged arrays, already
// sized, at `at`, re-basing their indices; touches nothing else of `dest`, so that
// sources can be placed side by side at once.
void place_bulk(DisplayList& dest, DisplayList& source, const Bases& at) {
  const auto vbase = static_cast<std::uint32_t>(at.verts);
  const auto fbase = static_cast<std::uint32_t>(at.fills);
  auto prim = dest.primitives.begin() + static_cast<std::ptrdiff_t>(at.prims);
  for (DisplayPrimitive p : source.primitives) {
    p.first += uses_fill_vertices(p.kind) ? fbase : vbase;
    *prim++ = p;
  }
  std::copy(source.vertices.begin(), source.vertices.end(),
            dest.vertices.begin() + static_cast<std::ptrdiff_t>(at.verts));
  std::copy(source.fill_vertices.begin(), source.fill_vertices.end(),
            dest.fill_vertices.begin() + static_cast<std::ptrdiff_t>(at.fills));
  // The merged records are unset storage (see size_glyphs_unset): each is written here.
  GlyphRecord* glyph = dest.glyphs.data() + at.glyphs;
  for (GlyphRecord& g : source.glyphs) {
    if (g.primitive < 0xFFFFFFFEu) g.primitive += static_cast<std::uint32_t>(at.prims);
    *glyph++ = g;
  }
}

// Everything else of the source, whose primitives start at `old_prims` in `dest`.
void append_rest(DisplayList& dest, DisplayList&& source, std::size_t old_prims) {
  if (!source.pending_styles.empty()) {
    dest.pending_styles.resize(old_prims);
    dest.pending_styles.insert(dest.pending_styles.end(), source.pending_styles.begin(), source.pending_styles.end());
  }
  if (!source.primitive_layers.empty()) {
    // Primitives drawn outside an entity (a viewport's frame) have no layer entry; pad
    // so that the appended layers stay beside their own primitives.
    dest.primitive_layers.resize(old_prims, 0xFFFFFFFFu);
    dest.primitive_layers.insert(dest.primitive_layers.end(), source.primitive_layers.begin(),
                                 source.primitive_layers.end());
  }
  keep_faces(dest, source);
  dest.text_boxes.insert(dest.text_boxes.end(), source.text_boxes.begin(), source.text_boxes.end());
  add_extents(dest.extents, source.extents);
  dest.stand_in_points = saturating_add(dest.stand_in_points, source.stand_in_points);
  dest.block_instances = saturating_add(dest.block_instances, source.block_instances);
  dest.cached_block_draws = saturating_add(dest.cached_block_draws, source.cached_block_draws);
  add_left_out(dest.left_out, source.left_out);
}

template <typename V>
void give_back_storage(V& v) {
  give_back_pages(v.data(), v.capacity() * sizeof(typename V::value_type));
}

}  // namespace

// In pieces, so that the free that follows has little left to do; only whole pages
// inside the block are given back.
void give_back_pages(void* data, std::size_t bytes) {
  constexpr std::size_t kPage = 4096, kPiece = std::size_t{4} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kPage - 1) / kPage * kPage;
  const std::uintptr_t end = (start + bytes) / kPage * kPage;
  if (end <= begin || end - begin < 4 * kPiece) return;
  const std::size_t pieces = (end - begin + kPiece - 1) / kPiece;
  tbb::parallel_for(std::size_t{0}, pieces, [&](std::size_t i) {
    const std::uintptr_t from = begin + i * kPiece, to = std::min(end, from + kPiece);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  });
}

void release_display_list(DisplayList&& list) {
  list.glyphs.clear();
  list.primitives.clear();
  list.vertices.clear();
  list.fill_vertices.clear();
  give_back_storage(list.glyphs);
  give_back_storage(list.primitives);
  give_back_storage(list.vertices);
  give_back_storage(list.fill_vertices);
  list = DisplayList{};
}

ListParts::ListParts(std::span<const DisplayList> lists) : lists_(lists), first_(lists.size() + 1, 0) {
  for (std::size_t k = 0; k < lists.size(); ++k) first_[k + 1] = first_[k] + lists[k].primitives.size();
}

bool ListParts::any_glyphs() const {
  return std::any_of(lists_.begin(), lists_.end(), [](const DisplayList& l) { return !l.glyphs.empty(); });
}

void add_extents(Extents& into, const Extents& more) {
  if (more.is_empty()) return;
  if (into.is_empty()) {
    into = more;
    return;
  }
  into.min = {std::min(into.min.x, more.min.x), std::min(into.min.y, more.min.y)};
  into.max = {std::max(into.max.x, more.max.x), std::max(into.max.y, more.max.y)};
}

void release_list_points(DisplayList& list) {
  const auto let_go = [](ListArray<Vec2>& v) {
    constexpr std::size_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(v.data());
    const std::uintptr_t begin = (start + kPage - 1) / kPage * kPage;
    const std::uintptr_t end = (start + v.capacity() * sizeof(Vec2)) / kPage * kPage;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    ListArray<Vec2>().swap(v);
  };
  let_go(list.vertices);
  let_go(list.fill_vertices);
}

void release_display_lists(std::vector<DisplayList>&& lists) {
  tbb::parallel_for(std::size_t{0}, lists.size(), [&](std::size_t k) { release_display_list(std::move(lists[k])); });
  lists.clear();
}

void append_display_list(DisplayList& dest, DisplayList&& source) {
  const Bases at = ends_of(dest);
  grow_to(dest.primitives, at.prims + source.primitives.size());
  grow_to(dest.vertices, at.verts + source.vertices.size());
  grow_to(dest.fill_vertices, at.fills + source.fill_vertices.size());
  if (at.glyphs + source.glyphs.size() > dest.glyphs.capacity())
    dest.glyphs.reserve(std::max(at.glyphs + source.glyphs.size(), 2 * dest.glyphs.capacity()));
  size_glyphs_unset(dest.glyphs, at.glyphs + source.glyphs.size());
  place_bulk(dest, source, at);
  append_rest(dest, std::move(source), at.prims);
}

void append_display_lists(DisplayList& dest, std::vector<DisplayList>&& sources) {
  std::vector<Bases> at(sources.size());
  Bases end = ends_of(dest);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    at[i] = end;
    const Bases n = ends_of(sources[i]);
    end = {end.prims + n.prims, end.verts + n.verts, end.fills + n.fills, end.glyphs + n.glyphs};
  }
  dest.primitives.reserve(end.prims);
  dest.vertices.reserve(end.verts);
  dest.fill_vertices.reserve(end.fills);
  dest.glyphs.reserve(end.glyphs);
  advise_large_pages(dest.primitives);
  advise_large_pages(dest.vertices);
  advise_large_pages(dest.fill_vertices);
  advise_large_pages(dest.glyphs);
  // The bulk of a large view lies in these arrays; each source fills its own stretch,
  // side by side. They go a batch at a time, each source's arrays let go once copied,
  // so that the merge holds the merged list and one batch, not the list twice over.
  const std::size_t batch = std::max<std::size_t>(16, 2 * std::thread::hardware_concurrency());
  for (std::size_t first = 0; first < sources.size(); first += batch) {
    const std::size_t last = std::min(sources.size(), first + batch);
    const Bases to = last < sources.size() ? at[last] : end;
    resize_for_overwrite(dest.primitives, to.prims);
    resize_for_overwrite(dest.vertices, to.verts);
    resize_for_overwrite(dest.fill_vertices, to.fills);
    size_glyphs_unset(dest.glyphs, to.glyphs);
    tbb::parallel_for(first, last, [&](std::size_t i) {
      place_bulk(dest, sources[i], at[i]);
      ListArray<DisplayPrimitive>().swap(sources[i].primitives);
      ListArray<Vec2>().swap(sources[i].vertices);
      ListArray<Vec2>().swap(sources[i].fill_vertices);
      ListArray<GlyphRecord>().swap(sources[i].glyphs);
    });
  }
  for (std::size_t i = 0; i < sources.size(); ++i) append_rest(dest, std::move(sources[i]), at[i].prims);
  tbb::parallel_for(std::size_t{0}, sources.size(), [&](std::size_t i) { sources[i] = DisplayList{}; });
}

}  // namespace quodra::render
