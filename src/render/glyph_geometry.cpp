// The cache is emptied whole rather than evicted entry by entry, which keeps look-ups
// free of bookkeeping; a build runs without the lock, and the first store of a key wins.
#include "render/glyph_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "render/display_list.h"
#include "render/tessellate.h"
#include "text/glyph_cache.h"

namespace quodra::render {

using geom::Affine2;
using geom::Vec2;

namespace {

constexpr std::size_t kMaxGlyphPoints = 16384;
constexpr double kMaxGlyphCoordinate = 1000000;
constexpr std::uint64_t kMaxSimplifyChecks = 1000000;

struct GlyphKey {
  const void* data = nullptr;
  std::size_t size = 0;
  std::uint32_t face_index = 0;
  std::uint16_t glyph_id = 0;
  GlyphDetail detail;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const noexcept {
    std::size_t h = std::hash<const void*>{}(k.data);
    for (std::uint64_t v : {std::uint64_t{k.size}, std::uint64_t{k.face_index}, std::uint64_t{k.glyph_id},
                            std::uint64_t(k.detail.kind), std::uint64_t(std::uint16_t(k.detail.level))})
      h = (h ^ v) * 0x100000001b3ull;
    return h;
  }
};

struct Entry {
  std::shared_ptr<const GlyphGeometry> geometry;
  text::FontData font;  // keeps the font's bytes, and so its address, alive
};

struct Cache {
  std::shared_mutex mu;
  std::unordered_map<GlyphKey, Entry, GlyphKeyHash> map;
  std::uint64_t bytes = 0;
};

// Every render thread's glyph fills, behind one reader-writer lock.
Cache GLYPH_GEOMETRY_CACHE;

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > ~0ull / a ? ~0ull : a * b;
}

// The size the cache counts an entry at: its rings and triangles (the hull and box that
// come with them are not counted).
std::uint64_t estimate(const GlyphGeometry& g) {
  std::uint64_t points = g.triangles.size();
  for (const auto& r : g.rings) points = saturating_add(points, std::uint64_t{r.size()});
  const std::uint64_t bytes = saturating_add(saturating_mul(points, 16), saturating_mul(g.rings.size(), 24));
  return saturating_add(bytes, 96);
}

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double len2 = geom::dot(d, d);
  if (!(len2 > 0)) return geom::length(p - a);
  const double t = std::clamp(geom::projection_ratio(p - a, d), 0.0, 1.0);
  return geom::length(p - (a + d * t));
}

// The corners of the convex hull of the rings' points (monotone chain).
std::vector<Vec2> convex_hull(const std::vector<std::vector<Vec2>>& rings) {
  std::vector<Vec2> pts;
  for (const auto& r : rings) pts.insert(pts.end(), r.begin(), r.end());
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return pts;
  std::vector<Vec2> hull(2 * pts.size());
  std::size_t k = 0;
  auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return geom::cross(a - o, b - o); };
  for (const Vec2 p : pts) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

}  // namespace

GlyphDetail glyph_detail(const std::array<double, 4>& m, double t) {
  const double s = std::hypot(std::hypot(m[0], m[1]), std::hypot(m[2], m[3]));
  if (!std::isfinite(t) || !(t > 0) || !std::isfinite(s) || !(s > 0)) return {};
  if (1000 * s > 2 * t) {
    const double r = t * 0.25 / s;
    if (!std::isfinite(r) || r < 0.0625) return {};
    const double level = std::clamp(std::floor(std::log2(r)), -4.0, 16.0);
    return {GlyphDetail::Kind::Simplified, static_cast<std::int16_t>(level)};
  }
  return {GlyphDetail::Kind::Box, 0};
}

std::vector<std::vector<Vec2>> simplify_rings(const std::vector<std::vector<Vec2>>& rings, int level) {
  std::vector<std::vector<Vec2>> out;
  out.reserve(rings.size());
  for (const auto& ring : rings) out.push_back(simplify_ring(ring, std::ldexp(1.0, level)));
  return out;
}

std::vector<Vec2> simplify_ring(const std::vector<Vec2>& ring, double tolerance) {
  if (ring.size() <= 4) return ring;
  std::vector<Vec2> pts = ring;
  const Vec2 first = pts.front(), last = pts.back();
  if (!(first.x == last.x && first.y == last.y)) pts.push_back(first);
  std::vector<bool> keep(pts.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, pts.size() - 1}};
  std::uint64_t checks = 0;
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    double far = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      if (++checks > kMaxSimplifyChecks) return ring;
      const double d = segment_distance(pts[i], pts[a], pts[b]);
      if (d > far) far = d, at = i;
    }
    if (at != a && far > tolerance) {
      keep[at] = true;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (keep[i]) out.push_back(pts[i]);
  return out.size() < 4 ? ring : out;
}

namespace {

// The glyph's geometry, and whether the shared map keeps it (a geometry it does not keep
// is built again on the next request).
struct SharedAnswer {
  std::shared_ptr<const GlyphGeometry> geometry;
  bool kept = false;
};

SharedAnswer shared_geometry(const text::FontData& font, std::uint32_t face_index, std::uint16_t glyph_id,
                             const GlyphKey& key) {
  const GlyphDetail detail = key.detail;
  Cache& c = GLYPH_GEOMETRY_CACHE;
  {
    std::shared_lock lock(c.mu);
    if (auto it = c.map.find(key); it != c.map.end()) return {it->second.geometry, true};
  }
  const text::GlyphOutlinePtr outline = text::glyph_outline(text::FontFace{font, face_index}, true, glyph_id);
  const SharedAnswer empty{std::make_shared<const GlyphGeometry>(), false};
  if (!outline) return empty;
  std::size_t points = 0;
  for (const auto& ring : outline->contours) {
    points += ring.size();
    for (const Vec2 p : ring)
      if (!geom::is_finite(p) || std::abs(p.x) > kMaxGlyphCoordinate || std::abs(p.y) > kMaxGlyphCoordinate)
        return empty;
  }
  if (points > kMaxGlyphPoints) return empty;

  auto built = std::make_shared<GlyphGeometry>();
  switch (detail.kind) {
    case GlyphDetail::Kind::Exact: built->rings = outline->contours; break;
    case GlyphDetail::Kind::Simplified:
      built->rings = simplify_rings(outline->contours, detail.level);
      break;
    case GlyphDetail::Kind::Box: {
      geom::Extents e;
      for (const auto& ring : outline->contours)
        for (const Vec2 p : ring) e.add(p);
      if (!e.is_empty()) built->rings.push_back({e.min, {e.max.x, e.min.y}, e.max, {e.min.x, e.max.y}, e.min});
      break;
    }
  }
  built->triangles = triangulate_polygon(built->rings, FillRule::NonZero);
  if (!built->triangles.empty()) {
    built->hull = convex_hull(built->rings);
    geom::Extents& box = built->hull_box;
    for (const Vec2 p : built->hull) box.add(p);
    if (box.max.x > box.min.x && box.max.y > box.min.y) {
      const Vec2 a = box.min, b{box.max.x, box.min.y}, c = box.max, d{box.min.x, box.max.y};
      built->box_triangles = {a, b, c, a, c, d};
    }
  }
  std::shared_ptr<const GlyphGeometry> geometry = std::move(built);
  const std::uint64_t size = estimate(*geometry);
  if (size > kMaxGlyphGeometryBytes) return {geometry, false};
  std::unique_lock lock(c.mu);
  if (c.map.size() >= kMaxGlyphGeometries) {
    c.map.clear();
    c.bytes = 0;
  } else if (saturating_add(c.bytes, size) > kMaxGlyphGeometryBytes) {
    c.map.clear();
    c.bytes = 0;
  } else if (auto it = c.map.find(key); it != c.map.end()) {
    return {geometry, true};  // another thread stored it meanwhile; its entry stays
  }
  c.bytes = saturating_add(c.bytes, size);
  c.map.emplace(key, Entry{geometry, font});
  return {geometry, true};
}

// A thread's own copies of the entries it used: every render thread asks for every glyph
// it draws, and the shared map's lock and the entry's shared count, touched by all of
// them for each glyph, cost more than the drawing. An entry keeps its font's bytes, so
// its key's address cannot come to name another font. Bounded; emptied whole.
constexpr std::size_t kThreadGeometries = 1024;
constexpr std::uint64_t kThreadGeometryBytes = 8u << 20;
// In front of the map, a slot per hash of the key for the entries asked for lately: the
// map's look-up (its hash taken modulo a prime, a walk of its bucket) came to a good part
// of drawing a glyph.
constexpr std::size_t kFrontSlots = 256;
struct FrontSlot {
  GlyphKey key;
  const std::shared_ptr<const GlyphGeometry>* geometry = nullptr;  // in `map`; none when empty
};
std::size_t front_slot(const GlyphKey& k) {
  auto h = reinterpret_cast<std::uintptr_t>(k.data) >> 4;
  h ^= (std::size_t(k.glyph_id) * 64 + std::size_t(k.detail.kind) * 32 + std::size_t(k.detail.level & 31)) *
           0x9E3779B97F4A7C15ull +
       k.face_index;
  return (h ^ (h >> 29)) & (kFrontSlots - 1);
}
struct ThreadGeometries {
  std::unordered_map<GlyphKey, Entry, GlyphKeyHash> map;
  std::array<FrontSlot, kFrontSlots> front{};
  std::uint64_t bytes = 0;
  std::shared_ptr<const GlyphGeometry> last;  // the latest answer, when it is not kept
  // The detail of the latest look-up: the glyphs of one text share their size and turn.
  std::array<double, 5> detail_of{};
  GlyphDetail detail;
  bool has_detail = false;
};

// glyph_detail(m, tolerance), remembered for the same bits of its input.
GlyphDetail detail_here(ThreadGeometries& mine, const std::array<double, 4>& m, double tolerance) {
  const std::array<double, 5> in{m[0], m[1], m[2], m[3], tolerance};
  if (!mine.has_detail || std::memcmp(in.data(), mine.detail_of.data(), sizeof in) != 0) {
    mine.detail = glyph_detail(m, tolerance);
    mine.detail_of = in;
    mine.has_detail = true;
  }
  return mine.detail;
}

ThreadGeometries& thread_geometries() {
  thread_local ThreadGeometries mine;
  return mine;
}

const std::shared_ptr<const GlyphGeometry>& thread_geometry(const text::FontData& font, std::uint32_t face_index,
                                                           std::uint16_t glyph_id, GlyphDetail detail) {
  ThreadGeometries& mine = thread_geometries();
  const GlyphKey key{font.get(), font ? font->size() : 0, face_index, glyph_id, detail};
  FrontSlot& slot = mine.front[front_slot(key)];
  if (slot.geometry && slot.key == key) return *slot.geometry;
  if (auto it = mine.map.find(key); it != mine.map.end()) {
    slot = {key, &it->second.geometry};
    return it->second.geometry;
  }
  SharedAnswer answer = shared_geometry(font, face_index, glyph_id, key);
  mine.last = std::move(answer.geometry);
  // What the shared map does not keep is built again on the next request here too.
  if (!answer.kept) return mine.last;
  const std::uint64_t size = estimate(*mine.last);
  if (size > kThreadGeometryBytes) return mine.last;
  if (mine.map.size() >= kThreadGeometries || saturating_add(mine.bytes, size) > kThreadGeometryBytes) {
    mine.map.clear();
    mine.front.fill({});
    mine.bytes = 0;
  }
  mine.bytes += size;
  const auto& kept = mine.map.emplace(key, Entry{std::move(mine.last), font}).first->second.geometry;
  mine.front[front_slot(key)] = {key, &kept};
  return kept;
}

}  // namespace

std::shared_ptr<const GlyphGeometry> glyph_geometry_cached(const text::FontData& font, std::uint32_t face_index,
                                                           std::uint16_t glyph_id, const std::array<double, 4>& m,
                                                           double tolerance) {
  return thread_geometry(font, face_index, glyph_id, detail_here(thread_geometries(), m, tolerance));
}

const GlyphGeometry& glyph_geometry_here(const text::FontData& font, std::uint32_t face_index, std::uint16_t glyph_id,
                                         const std::array<double, 4>& m, double tolerance, GlyphDetail* detail) {
  const GlyphDetail at = detail_here(thread_geometries(), m, tolerance);
  if (detail) *detail = at;
  return *thread_geometry(font, face_index, glyph_id, at);
}

std::uint8_t pack_glyph_detail(GlyphDetail d) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(d.kind) << 5 | (static_cast<unsigned>(d.level + 4) & 31u));
}

GlyphDetail unpack_glyph_detail(std::uint8_t packed) {
  return {static_cast<GlyphDetail::Kind>(packed >> 5), static_cast<std::int16_t>((packed & 31) - 4)};
}

text::FontData glyph_font(std::span<const DisplayList> lists, const GlyphRecord& g) {
  for (const DisplayList& l : lists)
    // The renderer keeps a text::FontData (shared bytes) for the faces of its records.
    if (const std::shared_ptr<const void>* held = held_face(l, g.font_data))
      return std::static_pointer_cast<const std::vector<std::uint8_t>>(*held);
  return nullptr;
}

std::array<Vec2, 6> stand_in_triangles(std::span<const DisplayList> lists, const GlyphRecord& g) {
  const text::FontData font = glyph_font(lists, g);
  const GlyphGeometry& geometry = *thread_geometry(font, g.face_index, g.glyph_id, unpack_glyph_detail(g.box_detail));
  // The same transform, to the bit, as the box was drawn with.
  const Affine2 at{g.matrix[0] / 1000, g.matrix[1] / 1000, g.matrix[2] / 1000, g.matrix[3] / 1000, g.origin.x,
                   g.origin.y};
  std::array<Vec2, 6> out{};
  if (geometry.box_triangles.size() != out.size()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = at.apply(geometry.box_triangles[i]);
  return out;
}

bool stand_in_finite(std::span<const DisplayList> lists, const GlyphRecord& g) {
  // Box corners lie within kMaxGlyphCoordinate of the outline's origin, so a record far
  // from overflowing places them at finite points; only the rest are worked out.
  double reach = std::abs(g.origin.x) + std::abs(g.origin.y);
  for (const double m : g.matrix) reach += std::abs(m) * (kMaxGlyphCoordinate / 1000);
  if (reach < 1e300) return true;
  for (const Vec2 p : stand_in_triangles(lists, g))
    if (!geom::is_finite(p)) return false;
  return true;
}

std::vector<Vec2> placed_glyph_triangles(std::span<const DisplayList> lists, const GlyphRecord& g) {
  const text::FontData font = glyph_font(lists, g);
  const std::array<double, 4> m{g.matrix[0] / 1000, g.matrix[1] / 1000, g.matrix[2] / 1000, g.matrix[3] / 1000};
  const auto geometry = glyph_geometry_cached(font, g.face_index, g.glyph_id, m, 0.0);
  std::vector<Vec2> out;
  out.reserve(geometry->triangles.size());
  for (const Vec2 p : geometry->triangles) out.push_back(g.origin + Vec2{m[0] * p.x + m[2] * p.y, m[1] * p.x + m[3] * p.y});
  return out;
}

std::size_t glyph_geometry_cache_size() {
  Cache& c = GLYPH_GEOMETRY_CACHE;
  std::shared_lock lock(c.mu);
  return c.map.size();
}

}  // namespace quodra::render
