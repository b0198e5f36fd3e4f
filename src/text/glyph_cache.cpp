// Building glyph outlines from the font parser and the shared outline cache.
#include "text/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

#include "base/utf8.h"
#include "text/font_catalog.h"
#include "text/ft_face.h"
#include "text/unicode.h"

namespace quodra::text {
namespace {

constexpr std::size_t kMaxGlyphPoints = 65536;

// The outline walker ends every contour with a line back to its start point. That line
// only closes the contour, which the pen does itself: it is held back and dropped when the
// contour ends, so that it is not counted as a point of its own (a two-point contour
// would otherwise pass as a triangle).
struct Decompose {
  OutlinePen* pen;
  double k;  // font units to 1000 per em
  geom::Vec2 start{};
  std::optional<geom::Vec2> held;  // a line to the start point, not yet known to be the last

  void flush() {
    if (held) pen->line_to(*held);
    held.reset();
  }
};

geom::Vec2 to_vec(const FT_Vector* v, double k) { return {v->x * k, v->y * k}; }

int on_move(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->held.reset();
  d->start = to_vec(to, d->k);
  d->pen->move_to(d->start);
  return 0;
}
int on_line(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->flush();
  const geom::Vec2 p = to_vec(to, d->k);
  if (p == d->start)
    d->held = p;
  else
    d->pen->line_to(p);
  return 0;
}
int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->flush();
  d->pen->quad_to(to_vec(c, d->k), to_vec(to, d->k));
  return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->flush();
  d->pen->cubic_to(to_vec(c1, d->k), to_vec(c2, d->k), to_vec(to, d->k));
  return 0;
}

GlyphOutlinePtr empty_outline() { return std::make_shared<const GlyphOutline>(); }

}  // namespace

// --- OutlinePen -------------------------------------------------------------------------

bool OutlinePen::add(geom::Vec2 p) {
  if (overflowed_) return false;
  if (points_ + 1 > kMaxGlyphPoints) {
    overflowed_ = true;
    contours_.clear();
    current_.clear();
    return false;
  }
  ++points_;
  current_.push_back(p);
  return true;
}

void OutlinePen::finish() {
  if (overflowed_) return;
  if (current_.size() < 3) {
    current_.clear();
    return;
  }
  const geom::Vec2 a = current_.front();
  const geom::Vec2 b = current_.back();
  const bool nan = std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y);
  if (nan || !(a == b)) {
    if (!add(a)) return;
  }
  contours_.push_back(std::move(current_));
  current_.clear();
}

void OutlinePen::move_to(geom::Vec2 p) {
  if (overflowed_) return;
  finish();
  add(p);
}

void OutlinePen::line_to(geom::Vec2 p) { add(p); }

void OutlinePen::quad_to(geom::Vec2 c, geom::Vec2 p) {
  if (overflowed_) return;
  const geom::Vec2 s = current_.empty() ? geom::Vec2{} : current_.back();
  for (int i = 1; i <= 6; ++i) {
    if (i == 6) {
      add(p);
      break;
    }
    const double t = i / 6.0;
    const double u = 1.0 - t;
    if (!add(u * u * s + 2.0 * t * u * c + t * t * p)) return;
  }
}

void OutlinePen::cubic_to(geom::Vec2 c1, geom::Vec2 c2, geom::Vec2 p) {
  if (overflowed_) return;
  const geom::Vec2 s = current_.empty() ? geom::Vec2{} : current_.back();
  for (int i = 1; i <= 8; ++i) {
    if (i == 8) {
      add(p);
      break;
    }
    const double t = i / 8.0;
    const double u = 1.0 - t;
    if (!add(u * u * u * s + 3.0 * t * u * u * c1 + 3.0 * t * t * u * c2 + t * t * t * p)) return;
  }
}

void OutlinePen::close() { finish(); }

std::vector<Contour> OutlinePen::take() {
  finish();
  if (overflowed_) return {};
  return std::move(contours_);
}

// --- GlyphOutlineCache ------------------------------------------------------------------

std::size_t GlyphOutlineCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>{}(k.data);
  h ^= (std::size_t(k.index) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
  h ^= (std::size_t(k.code) * 0xC2B2AE3D27D4EB4Full + (k.by_glyph_id ? 1 : 0)) + (h << 6) + (h >> 2);
  return h;
}

GlyphOutlinePtr GlyphOutlineCache::find(const Key& key) const {
  std::shared_lock lock(mutex_);
  const auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  hits_.fetch_add(1, std::memory_order_relaxed);
  return it->second;
}

GlyphOutlinePtr GlyphOutlineCache::insert(const Key& key, GlyphOutlinePtr outline) {
  std::unique_lock lock(mutex_);
  ++misses_;
  if (map_.size() >= max_entries_ || points_ + outline->point_count > max_points_) {
    map_.clear();
    points_ = 0;
    ++clears_;
  }
  auto [it, inserted] = map_.try_emplace(key, outline);
  if (!inserted) {
    points_ -= std::min(points_, it->second->point_count);
    it->second = outline;
  }
  points_ += outline->point_count;
  return outline;
}

namespace {
// Every thread's hit counter, each in a line of its own; never freed, as a thread may
// end before the counts are read.
struct alignas(64) HitCounter {
  const GlyphOutlineCache* cache = nullptr;
  std::atomic<std::uint64_t> hits{0};
};
std::mutex& counters_mutex() {
  static std::mutex m;
  return m;
}
std::deque<HitCounter>& counters() {
  static std::deque<HitCounter> c;
  return c;
}
}  // namespace

std::atomic<std::uint64_t>& GlyphOutlineCache::thread_hits() const {
  thread_local std::vector<std::pair<const GlyphOutlineCache*, std::atomic<std::uint64_t>*>> mine;
  for (auto& [cache, hits] : mine)
    if (cache == this) return *hits;
  std::lock_guard lock(counters_mutex());
  HitCounter& c = counters().emplace_back();
  c.cache = this;
  mine.emplace_back(this, &c.hits);
  return c.hits;
}

GlyphOutlineCache::Stats GlyphOutlineCache::stats() const {
  std::uint64_t hits = hits_.load(std::memory_order_relaxed);
  {
    std::lock_guard lock(counters_mutex());
    for (const HitCounter& c : counters())
      if (c.cache == this) hits += c.hits.load(std::memory_order_relaxed);
  }
  std::shared_lock lock(mutex_);
  return {map_.size(), points_, hits, misses_, clears_};
}

void GlyphOutlineCache::clear() {
  std::unique_lock lock(mutex_);
  map_.clear();
  points_ = 0;
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

GlyphOutlineCache& glyph_cache() {
  static GlyphOutlineCache GLYPH_CACHE;
  return GLYPH_CACHE;
}

// --- outlines ---------------------------------------------------------------------------

double face_cap_height(const FontFace& face) {
  detail::FtFace ft = detail::open_ft_face(face);
  return ft ? ft.info().cap_height : 1.0;
}

namespace {
// A thread's own copies of the entries it used: every render thread asks for every glyph
// it draws, and the shared map's lock (however briefly read) then costs more than the
// layout. An entry keeps its outline, and so its face's bytes, alive: its key's address
// cannot come to name another face. Bounded; emptied whole, and when the shared cache is
// cleared.
constexpr std::size_t kThreadGlyphs = 1024;
// In front of the map, a slot per hash of the key for the entries asked for lately: the
// map's look-up (its hash taken modulo a prime, a walk of its bucket) was a good part of
// a text's layout, which asks for every character's glyph twice.
constexpr std::size_t kFrontSlots = 256;
struct FrontSlot {
  GlyphOutlineCache::Key key;
  const GlyphOutlinePtr* entry = nullptr;  // in `map`; none when empty
};
struct ThreadGlyphs {
  std::uint64_t generation = 0;
  std::unordered_map<GlyphOutlineCache::Key, GlyphOutlinePtr, GlyphOutlineCache::KeyHash> map;
  std::array<FrontSlot, kFrontSlots> front{};
  std::atomic<std::uint64_t>* hits = nullptr;
  GlyphOutlinePtr last;  // the latest answer, when it is not kept
  void clear() {
    map.clear();
    front.fill({});
  }
};

std::size_t front_slot(const GlyphOutlineCache::Key& k) {
  auto h = reinterpret_cast<std::uintptr_t>(k.data) >> 4;
  h ^= (std::size_t(k.code) * 2 + (k.by_glyph_id ? 1 : 0)) * 0x9E3779B97F4A7C15ull + k.index;
  return (h ^ (h >> 29)) & (kFrontSlots - 1);
}

// The outline for the key from the calling thread's own entries (found or made): valid
// until the thread's next look-up.
const GlyphOutlinePtr& thread_glyph(const FontFace& face, bool by_glyph_id, std::uint32_t code) {
  const GlyphOutlineCache::Key key{face.data.get(), face.index, by_glyph_id, code};
  GlyphOutlineCache& shared = glyph_cache();
  thread_local ThreadGlyphs mine;
  if (!mine.hits) mine.hits = &shared.thread_hits();
  if (const std::uint64_t g = shared.generation(); g != mine.generation) {
    mine.clear();
    mine.generation = g;
  }
  // Only this thread writes its count: no read-modify-write needed.
  auto count_hit = [&] { mine.hits->store(mine.hits->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); };
  FrontSlot& slot = mine.front[front_slot(key)];
  if (slot.entry && slot.key == key) {
    count_hit();
    return *slot.entry;
  }
  if (auto it = mine.map.find(key); it != mine.map.end()) {
    count_hit();
    slot = {key, &it->second};
    return it->second;
  }
  // Kept as a share counted on this thread (holding one of the shared entry's), for
  // the same reason as thread_font_share.
  auto keep = [&](GlyphOutlinePtr g) -> const GlyphOutlinePtr& {
    if (mine.map.size() >= kThreadGlyphs) mine.clear();
    const GlyphOutline* raw = g.get();
    GlyphOutlinePtr own(raw, [held = std::move(g)](const GlyphOutline*) {});
    const GlyphOutlinePtr& kept = mine.map.emplace(key, std::move(own)).first->second;
    mine.front[front_slot(key)] = {key, &kept};
    return kept;
  };
  if (auto hit = shared.find(key)) return keep(std::move(hit));

  detail::FtFace ft = detail::open_ft_face(face);
  if (!ft) return mine.last = empty_outline();
  auto out = std::make_shared<GlyphOutline>();
  out->face = face.data;
  out->face_index = face.index;
  if (by_glyph_id) {
    out->glyph_id = code;
    out->has_glyph = true;
  } else {
    out->glyph_id = detail::ft_char_index(ft, code);
    out->has_glyph = out->glyph_id != 0;
  }
  out->cap_height = ft.info().cap_height;
  out->advance = 500.0;
  FT_Face f = ft.get();
  const double k = 1000.0 / ft.info().units_per_em;
  if (FT_Load_Glyph(f, out->glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                          FT_LOAD_IGNORE_TRANSFORM) == 0) {
    out->advance = f->glyph->metrics.horiAdvance * k;
    if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      OutlinePen pen;
      Decompose d{&pen, k};
      FT_Outline_Funcs funcs{on_move, on_line, on_conic, on_cubic, 0, 0};
      FT_Outline_Decompose(&f->glyph->outline, &funcs, &d);
      out->contours = pen.take();
    }
  }
  out->contour_count = out->contours.size();
  for (const Contour& c : out->contours) out->point_count += c.size();
  return keep(shared.insert(key, std::move(out)));
}

}  // namespace

GlyphOutlinePtr glyph_outline(const FontFace& face, bool by_glyph_id, std::uint32_t code) {
  return thread_glyph(face, by_glyph_id, code);
}

GlyphOutlinePtr fallback_glyph_for_char(char32_t c) {
  const auto face = fallback_face_for_char(c);
  if (!face) return nullptr;
  auto g = glyph_outline(*face, false, c);
  return g->has_glyph ? g : nullptr;
}

GlyphOutlinePtr glyph_for_char(const FontFace& face, char32_t c) {
  auto g = glyph_outline(face, false, c);
  if (g->has_glyph || base::is_unicode_space(c)) return g;
  if (auto fb = fallback_glyph_for_char(c)) return fb;
  return g;
}

const GlyphOutline& glyph_for_char_here(const FontFace& face, char32_t c) {
  const GlyphOutlinePtr& g = thread_glyph(face, false, c);
  if (g->has_glyph || base::is_unicode_space(c)) return *g;
  // A character the face lacks looks further, which may empty the thread's entries.
  thread_local GlyphOutlinePtr kept;
  kept = glyph_for_char(face, c);
  return *kept;
}

}  // namespace quodra::text
