// Rasterising through cairo: primitives grouped into batches of one style wherever the
// stacking of colours allows, everything clipped to a guard band around the image first
// so huge coordinates never reach cairo; the batches painted into bands of rows on
// several threads.
#include "render/raster_output.h"

#include <cairo.h>

#include <tbb/blocked_range.h>
#include <tbb/concurrent_unordered_map.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "base/byte_sink.h"
#include "render/glyph_geometry.h"
#include "render/raster_batches.h"
#include "render/raster_png.h"

namespace quodra::render {

namespace {

constexpr double kGuard = 4096;
// The plan's tile rectangles count tiles (16 pixels) in 16 bits.
static_assert(kMaxImageSide / 16 < 0xFFFF);
// Outlines and points of one batch before the next operation of its key opens another.
constexpr std::size_t kBatchOutlines = 128;
constexpr std::size_t kBatchPoints = 2048;
constexpr std::size_t kBatchStamps = 4096;

using Px = PixelPoint;

struct Mapper {
  const ImageView& v;
  Vec2 operator()(Vec2 p) const {
    return {(p.x - v.center_x) * v.scale + v.width / 2.0, v.height / 2.0 - (p.y - v.center_y) * v.scale};
  }
};

int outcode(Vec2 p, double w, double h) {
  int c = 0;
  if (p.x < -kGuard) c |= 1;
  if (p.x > w + kGuard) c |= 2;
  if (p.y < -kGuard) c |= 4;
  if (p.y > h + kGuard) c |= 8;
  return c;
}

// The pieces of a polyline inside the guard rectangle, in pixels: piece i runs from
// points[starts[i]] to the point before points[starts[i + 1]] (or the last point).
struct Pieces {
  std::vector<Px> points;
  std::vector<std::uint32_t> starts;
  void clear() { points.clear(), starts.clear(); }
  bool empty() const { return starts.empty(); }
  std::size_t end_of(std::size_t i) const { return i + 1 < starts.size() ? starts[i + 1] : points.size(); }
};

// Maps the polyline to pixels and keeps what lies inside the guard rectangle; a
// segment whose start is the previous kept end continues the current piece.
void clip_polyline_to_pixels(std::span<const Vec2> points, const ImageView& view, Pieces& out) {
  out.clear();
  Mapper map{view};
  const double w = view.width, h = view.height;
  // Mostly every point lies inside: then the whole polyline is one piece, every point
  // mapped, which the segment walk below would give more slowly. A point that is not
  // (NaN fails the test too) sends it the long way.
  if (points.size() >= 2) {
    out.points.resize(points.size());
    bool inside = true;
    for (std::size_t i = 0; i < points.size() && inside; ++i) {
      const Vec2 q = map(points[i]);
      inside = q.x >= -kGuard && q.x <= w + kGuard && q.y >= -kGuard && q.y <= h + kGuard;
      out.points[i] = {float(q.x), float(q.y)};
    }
    if (inside) {
      out.starts.push_back(0);
      return;
    }
    out.points.clear();
  }
  Vec2 last_end{std::numeric_limits<double>::quiet_NaN(), 0};
  Vec2 b = points.empty() ? Vec2{} : map(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 a = b;
    b = map(points[i]);
    Vec2 end = b;
    if (!geom::is_finite(a) || !geom::is_finite(end) || std::abs(a.x) > 1e15 || std::abs(a.y) > 1e15 ||
        std::abs(end.x) > 1e15 || std::abs(end.y) > 1e15)
      continue;
    bool keep = false;
    for (int iter = 0; iter < 8; ++iter) {
      int ca = outcode(a, w, h), cb = outcode(end, w, h);
      if (!(ca | cb)) { keep = true; break; }
      if (ca & cb) break;
      int c = ca ? ca : cb;
      Vec2& p = ca ? a : end;
      Vec2 q = ca ? end : a;
      if (c & 1) p = {-kGuard, p.y + (q.y - p.y) * (-kGuard - p.x) / (q.x - p.x)};
      else if (c & 2) p = {w + kGuard, p.y + (q.y - p.y) * (w + kGuard - p.x) / (q.x - p.x)};
      else if (c & 4) p = {p.x + (q.x - p.x) * (-kGuard - p.y) / (q.y - p.y), -kGuard};
      else p = {p.x + (q.x - p.x) * (h + kGuard - p.y) / (q.y - p.y), h + kGuard};
    }
    if (!keep) continue;
    if (out.empty() || !(a == last_end)) {
      out.starts.push_back(static_cast<std::uint32_t>(out.points.size()));
      out.points.push_back({float(a.x), float(a.y)});
    }
    out.points.push_back({float(end.x), float(end.y)});
    last_end = end;
  }
}

std::vector<Vec2> clip_triangle_px(std::vector<Vec2> ring, double w, double h) {
  for (int edge = 0; edge < 4 && !ring.empty(); ++edge) {
    auto d = [&](Vec2 p) {
      switch (edge) {
        case 0: return p.x + kGuard;
        case 1: return w + kGuard - p.x;
        case 2: return p.y + kGuard;
        default: return h + kGuard - p.y;
      }
    };
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      Vec2 cur = ring[i], prev = ring[(i + ring.size() - 1) % ring.size()];
      double dc = d(cur), dp = d(prev);
      if (dc >= 0) {
        if (dp < 0) out.push_back(prev + (cur - prev) * (dp / (dp - dc)));
        out.push_back(cur);
      } else if (dp >= 0) {
        out.push_back(prev + (cur - prev) * (dp / (dp - dc)));
      }
    }
    ring = std::move(out);
  }
  return ring;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// A glyph's coverage at one size and sub-pixel phase: `width` × `height` bytes of
// alpha, row after row, its top left corner `dx`, `dy` whole pixels from the pixel the
// glyph's origin falls in.
struct GlyphMask {
  int dx = 0, dy = 0, width = 0, height = 0;
  std::vector<unsigned char> alpha;
};

// One glyph painted from its mask, the mask's top left corner at pixel x, y.
struct GlyphStamp {
  const GlyphMask* mask;
  int x, y;
};

// The pixels of a plan's stroke outlines, kept where they were written: the clipped
// points as floats (half the size of doubles, for what can be millions of flattened
// curve points), in chunks that never move, so that batches only point at them.
class LineStore {
 public:
  // Takes the points over; they stay where they are.
  const Px* keep(std::vector<Px>&& points) {
    chunks_.push_back(std::move(points));
    return chunks_.back().data();
  }
  std::span<const Px> copy(std::span<const Px> piece) {
    if (open_ >= chunks_.size() || chunks_[open_].capacity() - chunks_[open_].size() < piece.size()) {
      chunks_.emplace_back().reserve(std::max<std::size_t>(piece.size(), 1 << 14));
      open_ = chunks_.size() - 1;
    }
    std::vector<Px>& chunk = chunks_[open_];
    chunk.insert(chunk.end(), piece.begin(), piece.end());  // within its room: nothing moves
    return {chunk.data() + chunk.size() - piece.size(), piece.size()};
  }

 private:
  std::vector<std::vector<Px>> chunks_;
  std::size_t open_ = ~std::size_t{0};  // the chunk `copy` fills
};

// The outlines one batch paints: in a fill batch, subpath i runs from points[starts[i]]
// to points[starts[i + 1]]; a stroke batch's are `lines`, in the plan's LineStore.
struct BatchPath {
  std::vector<Vec2> points;
  std::vector<std::span<const Px>> lines;
  std::size_t line_points = 0;
  std::vector<std::uint32_t> starts;
  std::vector<float> top, bottom;  // per outline: rows it may touch, grown by its reach
  float min_y = std::numeric_limits<float>::max(), max_y = -std::numeric_limits<float>::max();
  std::vector<GlyphStamp> stamps;  // a glyph batch's masks, in draw order
  // A glyph batch's stamps by band of rows, once the bands are known: band i paints the
  // stamps numbered band_stamps[band_first[i] .. band_first[i + 1]), in draw order.
  std::vector<std::uint32_t> band_first, band_stamps;
  void stamp(const GlyphMask& m, int x, int y) {
    stamps.push_back({&m, x, y});
    min_y = std::min(min_y, static_cast<float>(y));
    max_y = std::max(max_y, static_cast<float>(y + m.height));
  }
  std::size_t outline_count() const { return starts.size() + lines.size(); }
  std::size_t point_count() const { return points.size() + line_points; }
  void begin() { starts.push_back(static_cast<std::uint32_t>(points.size())); }
  // Adds a stroke outline whose points' rows run from lo to hi.
  void add_line(std::span<const Px> line, double lo, double hi, double reach) {
    lines.push_back(line);
    line_points += line.size();
    rows(lo, hi, reach);
  }
  void end(double reach) {
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (std::size_t k = starts.back(); k < points.size(); ++k)
      lo = std::min(lo, points[k].y), hi = std::max(hi, points[k].y);
    rows(lo, hi, reach);
  }
  void rows(double lo, double hi, double reach) {
    top.push_back(static_cast<float>(lo - reach));
    bottom.push_back(static_cast<float>(hi + reach));
    min_y = std::min(min_y, top.back());
    max_y = std::max(max_y, bottom.back());
  }
};

// The lowest and highest row of a stroke outline's points.
std::pair<double, double> line_rows(std::span<const Px> line) {
  double lo = std::numeric_limits<double>::max(), hi = -lo;
  for (const Px& q : line) lo = std::min<double>(lo, q.y), hi = std::max<double>(hi, q.y);
  return {lo, hi};
}

std::uint32_t pack_rgba(int r, int g, int b, int a) {
  return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | std::uint32_t(a);
}

// The rows of the image one band paints: `rows` rows of `width` premultiplied pixels
// (cairo's ARGB32), the first of them image row `y0`.
struct BandPixels {
  std::uint32_t* data;
  int width, rows, y0;
  std::size_t index;  // the band's number
};

// Paints the outlines of the batch that reach rows y0..y1 of the image into a band
// surface whose first row is image row y0.
void paint_batch(cairo_t* c, const BandPixels& band, const PaintKey& key, const BatchPath& path, double y0,
                 double y1) {
  if (path.max_y < y0 || path.min_y > y1) return;
  if (key.shape == PaintKey::Shape::Glyph) {
    cairo_surface_t* surface = cairo_get_target(c);
    cairo_surface_flush(surface);
    // Millions of tiny glyphs made cairo's setup for every mask most of the painting.
    const std::uint32_t src = solid_source_pixel(key.rgba);
    if (band.index + 1 < path.band_first.size())
      for (std::uint32_t k = path.band_first[band.index]; k < path.band_first[band.index + 1]; ++k) {
        const GlyphStamp& s = path.stamps[path.band_stamps[k]];
        const GlyphMask& m = *s.mask;
        if (s.y + m.height < y0 || s.y > y1) continue;
        composite_mask_over(band.data, band.width, band.rows, src, m.alpha.data(), m.width, m.height, s.x,
                            s.y - band.y0);
      }
    cairo_surface_mark_dirty(surface);
    return;
  }
  bool any = false;
  const auto trace = [&](std::size_t i, const auto* points, std::size_t n) {
    if (path.bottom[i] < y0 || path.top[i] > y1 || n == 0) return;
    any = true;
    cairo_move_to(c, points[0].x, points[0].y - y0);
    for (std::size_t k = 1; k < n; ++k) cairo_line_to(c, points[k].x, points[k].y - y0);
    if (key.shape == PaintKey::Shape::Fill) cairo_close_path(c);
  };
  for (std::size_t i = 0; i < path.starts.size(); ++i) {
    const std::size_t from = path.starts[i];
    const std::size_t to = i + 1 < path.starts.size() ? path.starts[i + 1] : path.points.size();
    if (from < to) trace(i, path.points.data() + from, to - from);
  }
  for (std::size_t i = 0; i < path.lines.size(); ++i) trace(i, path.lines[i].data(), path.lines[i].size());
  if (!any) return;
  cairo_set_source_rgba(c, (key.rgba >> 24) / 255.0, ((key.rgba >> 16) & 0xFF) / 255.0,
                        ((key.rgba >> 8) & 0xFF) / 255.0, (key.rgba & 0xFF) / 255.0);
  if (key.shape == PaintKey::Shape::Fill) {
    cairo_fill(c);
    return;
  }
  cairo_set_line_width(c, key.width);
  const bool round = key.shape == PaintKey::Shape::RoundStroke;
  cairo_set_line_cap(c, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(c, round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  cairo_stroke(c);
}

// Masks a plan keeps at most (bytes), and the largest side of one: a glyph larger than
// that on the image is filled from its triangles.
constexpr std::size_t kMaxGlyphMaskBytes = 64u << 20;
constexpr int kMaxGlyphMaskSide = 512;
// Sub-pixel positions a mask is made for, per axis.
constexpr double kGlyphPhases = 4;

// Glyph masks by glyph, pixel size and phase, each made once from the glyph cache's
// outline and kept for the plan's life (stamps point into them). Millions of glyphs
// look up a few thousand masks: the look-ups run side by side first (`Recent::slot`), each
// distinct mask getting a number; the masks are then made (`make_all`), side by side
// but taken in the order the draw list first meets them, so that which of them fit
// the budget does not depend on the threads.
class GlyphMasks {
 public:
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

  std::uint32_t slot_count() const { return next_slot_.load(); }

 private:
  struct Key;

 public:
  // Looks masks up for one thread (one object per thread at a time), its recent
  // look-ups in front of the shared map: the glyphs of a run of text meet the same few
  // masks over and over, and the walk through the shared map was most of the planning
  // of a glyph.
  class Recent {
   public:
    explicit Recent(GlyphMasks& masks) : masks_(masks) {}
    // The number of the mask for the glyph placed at pixel position `at` by the pixel
    // matrix `m` (outline units to pixels); the same number on every thread.
    std::uint32_t slot(const GlyphRecord& g, const std::array<double, 4>& m, Vec2 at);

   private:
    // A text's characters at each of the sub-pixel phases.
    static constexpr std::size_t kEntries = 1024;
    struct Entry;
    GlyphMasks& masks_;
    std::unique_ptr<Entry[]> entries_;
  };

  // Makes the masks, `order` holding every number once in the order of their first
  // use; `placement(slot, g, m, at)` gives the record of that first use, where it lands
  // and its pixel matrix. Once a mask would pass the budget, it and every mask after it
  // are left out (their glyphs are filled from their triangles). The records are of
  // `lists`, which hold their faces.
  template <typename Placement>
  void make_all(std::span<const DisplayList> lists, std::span<const std::uint32_t> order, const Placement& placement) {
    made_.assign(slot_count(), nullptr);
    // A step of masks is made at once; past the budget at most one step is wasted.
    constexpr std::size_t kStep = 128;
    std::vector<std::unique_ptr<GlyphMask>> step(kStep);
    for (std::size_t from = 0; from < order.size() && !full_; from += kStep) {
      const std::size_t n = std::min(kStep, order.size() - from);
      tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
        const GlyphRecord* g = nullptr;
        std::array<double, 4> m;
        Vec2 at;
        placement(order[from + i], g, m, at);
        const double fx = std::floor(at.x), fy = std::floor(at.y);
        const int px = static_cast<int>(std::floor((at.x - fx) * kGlyphPhases)),
                  py = static_cast<int>(std::floor((at.y - fy) * kGlyphPhases));
        step[i] = build(glyph_font(lists, *g), *g, m, {(px + 0.5) / kGlyphPhases, (py + 0.5) / kGlyphPhases});
      });
      for (std::size_t i = 0; i < n; ++i) {
        std::unique_ptr<GlyphMask>& mask = step[i];
        if (!mask) continue;
        if (bytes_ + mask->alpha.size() > kMaxGlyphMaskBytes) {
          full_ = true;
          break;
        }
        bytes_ += mask->alpha.size();
        made_[order[from + i]] = mask.get();
        owned_.push_back(std::move(mask));
      }
      for (auto& mask : step) mask.reset();
    }
  }
  // The mask numbered `slot`; none when it is too large for a mask, has no outline, or
  // the budget ran out before it was first met. After `make_all`; safe from many threads.
  const GlyphMask* mask(std::uint32_t slot) const { return slot < made_.size() ? made_[slot] : nullptr; }

 private:
  struct Key {
    const void* data;
    std::uint32_t face;
    std::uint16_t glyph;
    std::array<double, 4> m;
    int px, py;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      std::uint64_t h = std::hash<const void*>{}(k.data);
      for (std::uint64_t v : {std::uint64_t{k.face}, std::uint64_t{k.glyph}, std::bit_cast<std::uint64_t>(k.m[0]),
                              std::bit_cast<std::uint64_t>(k.m[1]), std::bit_cast<std::uint64_t>(k.m[2]),
                              std::bit_cast<std::uint64_t>(k.m[3]), std::uint64_t(k.px * 8 + k.py)})
        h = (h ^ v) * 0x100000001b3ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  std::uint32_t slot_of(const Key& key) {
    if (auto it = slots_.find(key); it != slots_.end()) return it->second;
    return slots_.emplace(key, next_slot_.fetch_add(1, std::memory_order_relaxed)).first->second;
  }
  static Key key_of(const GlyphRecord& g, const std::array<double, 4>& m, Vec2 at) {
    const double fx = std::floor(at.x), fy = std::floor(at.y);
    const int px = static_cast<int>(std::floor((at.x - fx) * kGlyphPhases)),
              py = static_cast<int>(std::floor((at.y - fy) * kGlyphPhases));
    return Key{g.font_data, g.face_index, g.glyph_id, m, px, py};
  }

  std::unique_ptr<GlyphMask> build(const text::FontData& font, const GlyphRecord& g, const std::array<double, 4>& m,
                                   Vec2 phase) {
    const std::array<double, 4> em{g.matrix[0] / 1000, g.matrix[1] / 1000, g.matrix[2] / 1000, g.matrix[3] / 1000};
    const auto geometry = glyph_geometry_cached(font, g.face_index, g.glyph_id, em, 0.0);
    if (geometry->rings.empty()) return nullptr;
    auto at = [&](Vec2 q) { return Vec2{phase.x + m[0] * q.x + m[2] * q.y, phase.y + m[1] * q.x + m[3] * q.y}; };
    Extents box;
    for (const auto& ring : geometry->rings)
      for (const Vec2 q : ring) box.add(at(q));
    if (box.is_empty() || !geom::is_finite(box.min) || !geom::is_finite(box.max)) return nullptr;
    if (box.max.x - box.min.x > kMaxGlyphMaskSide || box.max.y - box.min.y > kMaxGlyphMaskSide) return nullptr;
    auto mask = std::make_unique<GlyphMask>();
    mask->dx = static_cast<int>(std::floor(box.min.x)) - 1;
    mask->dy = static_cast<int>(std::floor(box.min.y)) - 1;
    mask->width = static_cast<int>(std::ceil(box.max.x)) + 1 - mask->dx;
    mask->height = static_cast<int>(std::ceil(box.max.y)) + 1 - mask->dy;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask->width);
    if (stride != mask->width) {
      // Rows padded to the stride cairo wants; the stamp then reads the padded width.
      mask->width = stride;
    }
    mask->alpha.assign(std::size_t(mask->width) * mask->height, 0);
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create_for_data(mask->alpha.data(), CAIRO_FORMAT_A8, mask->width, mask->height,
                                            mask->width),
        cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_t* c = cr.get();
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    for (const auto& ring : geometry->rings) {
      if (ring.size() < 3) continue;
      for (std::size_t k = 0; k < ring.size(); ++k) {
        const Vec2 p = at(ring[k]);
        if (k == 0) cairo_move_to(c, p.x - mask->dx, p.y - mask->dy);
        else cairo_line_to(c, p.x - mask->dx, p.y - mask->dy);
      }
      cairo_close_path(c);
    }
    cairo_fill(c);
    cairo_surface_flush(surface.get());
    if (cairo_status(c) != CAIRO_STATUS_SUCCESS) return nullptr;
    return mask;
  }

  tbb::concurrent_unordered_map<Key, std::uint32_t, KeyHash> slots_;
  std::atomic<std::uint32_t> next_slot_{0};
  std::vector<const GlyphMask*> made_;
  std::vector<std::unique_ptr<GlyphMask>> owned_;
  std::size_t bytes_ = 0;
  bool full_ = false;
};

struct GlyphMasks::Recent::Entry {
  Key key;
  std::uint32_t slot = kNoSlot;
};

std::uint32_t GlyphMasks::Recent::slot(const GlyphRecord& g, const std::array<double, 4>& m, Vec2 at) {
  const Key key = key_of(g, m, at);
  // A cheap spread over the few things that tell a text's masks apart; the whole key is
  // compared on a hit.
  const std::uint64_t h = (std::uint64_t{key.glyph} * 0x9E3779B97F4A7C15ull) ^
                          (std::bit_cast<std::uint64_t>(key.m[0]) >> 17) ^
                          (std::bit_cast<std::uint64_t>(key.m[3]) >> 13) ^
                          (std::uint64_t(key.px * 8 + key.py) * 0xC2B2AE3D27D4EB4Full);
  if (!entries_) entries_ = std::make_unique<Entry[]>(kEntries);
  Entry& e = entries_[(h ^ (h >> 32)) % kEntries];
  if (e.slot != kNoSlot && e.key == key) return e.slot;
  e.key = key;
  e.slot = masks_.slot_of(key);
  return e.slot;
}

// The batches of a display list: painted in order, batch b with key keys[b].
struct PaintPlan {
  std::vector<PaintKey> keys;
  std::vector<BatchPath> paths;
  LineStore lines;  // what the stroke batches point at
  std::shared_ptr<GlyphMasks> masks;
};

// `passed(k)`, when given, is called as soon as the points of list k are no longer read.
PaintPlan plan_paint(const ListParts& parts, const ImageView& view, const RasterStyle& style,
                     const std::function<void(std::size_t)>& passed = {}) {
  const double lum = (0.2126 * style.background[0] + 0.7152 * style.background[1] + 0.0722 * style.background[2]) / 255.0;
  const double contrast = lum < 0.5 ? 1.0 : 0.0;
  // The visible world rectangle and its perimeter bound how far infinite lines reach.
  const double hw = view.width / 2.0 / view.scale, hh = view.height / 2.0 / view.scale;
  Extents visible;
  visible.add({view.center_x - hw, view.center_y - hh});
  visible.add({view.center_x + hw, view.center_y + hh});
  double vw = std::abs(2 * hw), vh = std::abs(2 * hh);
  const double big = std::numeric_limits<double>::max();
  if (!std::isfinite(vw)) vw = big;
  if (!std::isfinite(vh)) vh = big;
  const double perimeter = std::min(big, 2 * (vw + vh));

  // Every primitive becomes a paint operation placed into a batch; the batches are
  // painted in order at the end, so one cairo paint serves many entities.
  PaintBatcher batcher(view.width, view.height);
  std::vector<BatchPath> paths;
  auto into = [&](std::optional<std::size_t> b, const PaintKey& key) -> BatchPath* {
    if (!b) return nullptr;
    if (*b >= paths.size()) paths.resize(*b + 1);
    // cairo stroke and fill times grow faster than the path once a path is large
    // (every crossing inside it is tessellated), so batches are kept moderate.
    if (paths[*b].outline_count() >= kBatchOutlines || paths[*b].point_count() >= kBatchPoints ||
        paths[*b].stamps.size() >= kBatchStamps)
      batcher.close_batch(key);
    return &paths[*b];
  };
  auto path_for = [&](const PaintKey& key, bool thin) { return into(batcher.place(key, thin), key); };
  Pieces pieces;
  auto touch_pieces = [&](double reach) {
    for (std::size_t i = 0; i < pieces.starts.size(); ++i)
      batcher.footprint().touch_polyline(
          {pieces.points.data() + pieces.starts[i], pieces.end_of(i) - pieces.starts[i]}, reach);
  };
  LineStore lines;
  auto add_pieces = [&](BatchPath& path, double reach) {
    for (std::size_t i = 0; i < pieces.starts.size(); ++i) {
      const std::span<const Px> piece(pieces.points.data() + pieces.starts[i], pieces.end_of(i) - pieces.starts[i]);
      const auto [lo, hi] = line_rows(piece);
      path.add_line(lines.copy(piece), lo, hi, reach);
    }
  };
  // What anti-aliasing and rounding may reach beyond a shape's outline.
  constexpr double kMargin = 2.0;
  const std::uint32_t mask_rgba = pack_rgba(style.background[0], style.background[1], style.background[2], 255);
  // Glyphs with a record are painted from masks of their coverage, made once per size.
  // By primitive, the first record of its glyph (an array: a map of millions of glyphs
  // took longer to build than painting them).
  // Filled side by side: where records share a primitive, the earliest one wins. This
  // array and the next run to tens of megabytes: they are left unset when made and
  // first written side by side, so that their fresh pages are not met on one thread.
  const std::size_t glyph_n = parts.any_glyphs() ? parts.primitives() : 0;
  const auto glyph_of = std::make_unique_for_overwrite<const GlyphRecord*[]>(glyph_n);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, glyph_n, 1 << 14), [&](const tbb::blocked_range<std::size_t>& r) {
    std::fill(glyph_of.get() + r.begin(), glyph_of.get() + r.end(), nullptr);
  });
  // A record names a primitive of its own list, so records compared here are of one list.
  tbb::parallel_for(std::size_t{0}, parts.lists().size(), [&](std::size_t k) {
    const DisplayList& list = parts.lists()[k];
    const std::size_t base = parts.first(k);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, list.glyphs.size(), 1 << 14),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t i = r.begin(); i != r.end(); ++i) {
                          const GlyphRecord& g = list.glyphs[i];
                          if (g.glyph_id == 0 || !g.font_data || g.primitive >= list.primitives.size()) continue;
                          std::atomic_ref<const GlyphRecord*> first(glyph_of[base + g.primitive]);
                          const GlyphRecord* seen = first.load(std::memory_order_relaxed);
                          while ((!seen || seen > &g) &&
                                 !first.compare_exchange_weak(seen, &g, std::memory_order_relaxed)) {
                          }
                        }
                      });
  });
  auto masks = std::make_shared<GlyphMasks>();
  std::vector<Vec2> own_triangles;
  Mapper to_pixels{view};
  // Where a glyph lands on the image and the matrix of its outline there; false when it
  // lands too far off the image for a mask.
  const double em_px = view.scale / 1000;
  auto glyph_pixels = [&](const GlyphRecord& g, Vec2& at, std::array<double, 4>& m) {
    at = to_pixels(g.origin);
    m = {g.matrix[0] * em_px, -g.matrix[1] * em_px, g.matrix[2] * em_px, -g.matrix[3] * em_px};
    return geom::is_finite(at) && std::abs(at.x) < kGuard * 4 + view.width && std::abs(at.y) < kGuard * 4 + view.height;
  };
  // Per primitive of a glyph that lands near the image: its mask's number and the whole
  // pixel the mask is placed from; once the masks are made, the mask, its top left
  // pixel and the tiles it covers, so that the planning below reads a few bytes per
  // glyph in place of its record and has no sums left to do for it.
  struct GlyphAt {
    std::uint32_t slot;
    int x, y;
  };
  const auto glyph_at = std::make_unique_for_overwrite<GlyphAt[]>(glyph_n);
  const auto glyph_tiles = std::make_unique_for_overwrite<TileRect[]>(glyph_n);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, glyph_n, 1 << 12),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                      Vec2 at;
                      std::array<double, 4> m;
                      ListParts::Reader read(parts);
                      GlyphMasks::Recent recent(*masks);
                      for (std::size_t pi = r.begin(); pi != r.end(); ++pi)
                        if (const GlyphRecord* g = glyph_of[pi];
                            g && read.primitive(pi).kind == PrimitiveKind::Fill && glyph_pixels(*g, at, m))
                          glyph_at[pi] = {recent.slot(*g, m, at), static_cast<int>(std::floor(at.x)),
                                          static_cast<int>(std::floor(at.y))};
                        else
                          glyph_at[pi] = {GlyphMasks::kNoSlot, 0, 0};
                      std::fill(glyph_tiles.get() + r.begin(), glyph_tiles.get() + r.end(), TileRect::none());
                    });
  if (const std::uint32_t slots = masks->slot_count(); slots > 0) {
    // Each mask's first use in the draw list, where it is met and where the budget
    // decides for it.
    std::vector<std::uint32_t> first(slots, 0xFFFFFFFFu);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, glyph_n, 1 << 14),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t pi = r.begin(); pi != r.end(); ++pi) {
                          const std::uint32_t s = glyph_at[pi].slot;
                          if (s == GlyphMasks::kNoSlot) continue;
                          std::atomic_ref<std::uint32_t> at(first[s]);
                          std::uint32_t seen = at.load(std::memory_order_relaxed);
                          while (seen > pi && !at.compare_exchange_weak(seen, static_cast<std::uint32_t>(pi),
                                                                        std::memory_order_relaxed)) {
                          }
                        }
                      });
    std::vector<std::uint32_t> order(slots);
    for (std::uint32_t s = 0; s < slots; ++s) order[s] = s;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return first[a] < first[b]; });
    // A number drawn by a thread that lost the race to add the same mask is never used.
    while (!order.empty() && first[order.back()] == 0xFFFFFFFFu) order.pop_back();
    masks->make_all(parts.lists(), order, [&](std::uint32_t s, const GlyphRecord*& g, std::array<double, 4>& m, Vec2& at) {
      g = glyph_of[first[s]];
      glyph_pixels(*g, at, m);
    });
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, glyph_n, 1 << 14),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t pi = r.begin(); pi != r.end(); ++pi) {
                          GlyphAt& ga = glyph_at[pi];
                          if (ga.slot == GlyphMasks::kNoSlot) continue;
                          const GlyphMask* mask = masks->mask(ga.slot);
                          if (!mask) continue;
                          ga.x += mask->dx, ga.y += mask->dy;
                          glyph_tiles[pi] = batcher.tiles_of_box(ga.x - kMargin, ga.y - kMargin, ga.x + mask->width + kMargin,
                                                          ga.y + mask->height + kMargin);
                        }
                      });
  }

  const auto rgba_of = [&](const DisplayPrimitive& p) {
    int ri = p.red, gi = p.green, bi = p.blue;
    if (p.color_flags) ri = gi = bi = contrast > 0 ? 255 : 0;
    const int alpha_i = ((100 - std::min<int>(p.transparency, 90)) * 51 + 10) / 20;
    return pack_rgba(ri, gi, bi, alpha_i);
  };
  const auto masked_glyph = [&](std::size_t pi) {
    return pi < glyph_n && glyph_at[pi].slot != GlyphMasks::kNoSlot && masks->mask(glyph_at[pi].slot);
  };
  // A long run of glyphs painted from masks in one opaque colour (the lines of a text)
  // is placed at once, the work on the tiles and the stamps shared out over threads.
  constexpr std::size_t kLongRun = 4096;
  const auto place_long_run = [&](std::size_t from, std::size_t to, std::uint32_t rgba) {
    const PaintKey key{rgba, 0.0f, PaintKey::Shape::Glyph};
    const std::size_t n = to - from;
    const auto open = batcher.open_batch(key);
    const std::size_t held = open && *open < paths.size() ? paths[*open].stamps.size() : 0;
    // Left unset: place_run writes every entry, side by side.
    const auto batches_of = std::make_unique_for_overwrite<std::int32_t[]>(n);
    const std::span<std::int32_t> batches(batches_of.get(), n);
    batcher.place_run({glyph_tiles.get() + from, n}, key, held, kBatchStamps, batches);
    // Each batch takes a stretch of the run's operations: found per block side by side,
    // a stretch that crosses blocks then joined up.
    struct Stretch {
      std::int32_t batch;
      std::size_t from, to;
    };
    constexpr std::size_t kBlock = std::size_t{1} << 14;
    std::vector<std::vector<Stretch>> in_block((n + kBlock - 1) / kBlock);
    tbb::parallel_for(std::size_t{0}, in_block.size(), [&](std::size_t b) {
      std::vector<Stretch>& mine = in_block[b];
      for (std::size_t i = b * kBlock, e = std::min(n, i + kBlock); i < e; ++i) {
        if (batches[i] < 0) continue;
        if (mine.empty() || mine.back().batch != batches[i]) mine.push_back({batches[i], i, i});
        mine.back().to = i + 1;
      }
    });
    std::vector<Stretch> stretches;
    for (const std::vector<Stretch>& block : in_block)
      for (const Stretch& st : block) {
        if (!stretches.empty() && stretches.back().batch == st.batch) stretches.back().to = st.to;
        else stretches.push_back(st);
      }
    if (!stretches.empty() && static_cast<std::size_t>(stretches.back().batch) >= paths.size())
      paths.resize(static_cast<std::size_t>(stretches.back().batch) + 1);
    tbb::parallel_for(std::size_t{0}, stretches.size(), [&](std::size_t k) {
      const Stretch& st = stretches[k];
      BatchPath& path = paths[static_cast<std::size_t>(st.batch)];
      // Room for the whole stretch at once, not the array's doubling over thousands.
      path.stamps.reserve(path.stamps.size() + (st.to - st.from));
      for (std::size_t i = st.from; i < st.to; ++i) {
        if (batches[i] < 0) continue;
        const GlyphAt& ga = glyph_at[from + i];
        path.stamp(*masks->mask(ga.slot), ga.x, ga.y);
      }
    });
    give_back_pages(batches.data(), batches.size_bytes());
  };
  ListParts::Reader read(parts), ahead_reader(parts);
  const std::size_t count = parts.primitives();
  // Strokes are clipped and their footprints worked out ahead of the loop below, side
  // by side, a stretch of primitives at a time (bounded in points and in primitives, so
  // that what waits to be placed stays small, among millions of glyphs too): the loop
  // then only places them, in order. Their points go to the plan's LineStore as they are.
  struct StrokesAhead {
    struct Stroke {
      double width = 0;  // pixels
      std::uint32_t first_piece = 0, pieces = 0;  // none: nothing to paint
      std::uint32_t first_tile = 0, tiles = 0;
    };
    // Piece k of the block runs from points[starts[k]] to points[starts[k + 1]], its
    // rows from rows[k].first to rows[k].second.
    struct Block {
      std::vector<Stroke> strokes;
      std::vector<Px> points;
      const Px* kept = nullptr;  // the points, once in the plan's LineStore
      std::vector<std::uint32_t> starts;
      std::vector<std::pair<double, double>> rows;
      std::vector<std::uint32_t> tiles;
    };
    std::vector<Block> blocks;
  };
  constexpr std::size_t kAheadBlock = 256, kAheadPoints = std::size_t{1} << 20, kAheadPrimitives = kAheadBlock << 8;
  StrokesAhead ahead;
  std::size_t ahead_begin = 0, ahead_end = 0;
  tbb::enumerable_thread_specific<TileSet> ahead_tiles(view.width, view.height);
  const auto stroke_ahead = [&](std::size_t from) {
    ListParts::Reader scan(parts);
    std::size_t to = from, points = 0;
    while (to < count && points < kAheadPoints && to - from < kAheadPrimitives) points += scan.primitive(to++).count;
    ahead_begin = from, ahead_end = to;
    ahead.blocks.resize((to - from + kAheadBlock - 1) / kAheadBlock);
    tbb::parallel_for(std::size_t{0}, ahead.blocks.size(), [&](std::size_t b) {
      StrokesAhead::Block& block = ahead.blocks[b];
      block.points.clear(), block.starts.assign(1, 0), block.rows.clear(), block.tiles.clear();
      block.strokes.assign(kAheadBlock, {});
      ListParts::Reader mine(parts);
      TileSet& set = ahead_tiles.local();
      Pieces pieces;
      for (std::size_t i = 0, pi = from + b * kAheadBlock; i < kAheadBlock && pi < to; ++i, ++pi) {
        const DisplayPrimitive& p = mine.primitive(pi);
        if (p.kind != PrimitiveKind::Stroke) continue;
        const DisplayList& list = mine.list_of(pi);
        if (std::uint64_t{p.first} + p.count > list.vertices.size() || p.count == 0) continue;
        const std::span<const Vec2> pts(list.vertices.data() + p.first, p.count);
        Extents box;
        for (Vec2 q : pts) box.add(q);
        if (box.is_empty() || box.max.x < visible.min.x || box.min.x > visible.max.x ||
            box.max.y < visible.min.y || box.min.y > visible.max.y)
          continue;
        const double f = style.px_per_mm > 0 && p.width > 0
                             ? std::max<double>(style.min_line_px, p.width * style.px_per_mm)
                             : style.min_line_px;
        // A single point is drawn as a segment of no length: a round dot.
        const std::array<Vec2, 2> dot{pts[0], pts[0]};
        clip_polyline_to_pixels(pts.size() == 1 ? std::span<const Vec2>(dot) : pts, view, pieces);
        if (pieces.empty()) continue;
        StrokesAhead::Stroke& a = block.strokes[i];
        a.width = f;
        a.first_piece = static_cast<std::uint32_t>(block.starts.size() - 1);
        a.pieces = static_cast<std::uint32_t>(pieces.starts.size());
        for (std::size_t k = 0; k < pieces.starts.size(); ++k) {
          const std::span<const Px> piece(pieces.points.data() + pieces.starts[k], pieces.end_of(k) - pieces.starts[k]);
          set.touch_polyline(piece, f / 2 + kMargin);
          block.points.insert(block.points.end(), piece.begin(), piece.end());
          block.starts.push_back(static_cast<std::uint32_t>(block.points.size()));
          block.rows.push_back(line_rows(piece));
        }
        a.first_tile = static_cast<std::uint32_t>(block.tiles.size());
        a.tiles = static_cast<std::uint32_t>(set.tiles().size());
        block.tiles.insert(block.tiles.end(), set.tiles().begin(), set.tiles().end());
        set.clear();
      }
    });
    for (StrokesAhead::Block& block : ahead.blocks) block.kept = lines.keep(std::move(block.points));
  };
  std::size_t runs_seen = 0;  // primitives before this were already looked at for a run
  std::size_t lists_passed = 0;
  for (std::size_t pi = 0; pi < count; ++pi) {
    // The lists are planned in turn: the points of those behind are done with.
    for (; lists_passed + 1 < parts.lists().size() && parts.first(lists_passed + 1) <= pi; ++lists_passed)
      if (passed) passed(lists_passed);
    const DisplayList& list = read.list_of(pi);
    const DisplayPrimitive& p = read.primitive(pi);
    const std::uint32_t rgba = rgba_of(p);
    if (pi >= runs_seen && (rgba & 0xFFu) == 0xFFu && masked_glyph(pi)) {
      std::size_t end = pi + 1;
      while (end < count && end - pi < kLongRun && masked_glyph(end) && rgba_of(ahead_reader.primitive(end)) == rgba)
        ++end;
      if (end - pi >= kLongRun && end < count) {
        // A long run (a drawing of texts is often one run of millions of glyphs): its
        // end, the first primitive that does not join it, is looked for side by side.
        end = tbb::parallel_reduce(
            tbb::blocked_range<std::size_t>(end, count, 1 << 14), count,
            [&](const tbb::blocked_range<std::size_t>& r, std::size_t first) {
              ListParts::Reader mine(parts);
              for (std::size_t i = r.begin(); i != r.end() && i < first; ++i)
                if (!masked_glyph(i) || rgba_of(mine.primitive(i)) != rgba) return i;
              return first;
            },
            [](std::size_t a, std::size_t b) { return std::min(a, b); });
      }
      runs_seen = end;
      if (end - pi >= kLongRun) {
        place_long_run(pi, end, rgba);
        pi = end - 1;
        continue;
      }
    }
    const auto& src = uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    std::span<const Vec2> pts;
    if (std::uint64_t{p.first} + p.count <= src.size()) pts = {src.data() + p.first, p.count};
    switch (p.kind) {
      case PrimitiveKind::Stroke: {
        if (pi >= ahead_end) stroke_ahead(pi);
        const StrokesAhead::Block& block = ahead.blocks[(pi - ahead_begin) / kAheadBlock];
        const StrokesAhead::Stroke& a = block.strokes[(pi - ahead_begin) % kAheadBlock];
        if (a.pieces == 0) break;
        const double f = a.width;
        const bool thin = f == 0 || (f <= 1 && style.anti_alias);
        batcher.footprint().touch_tiles({block.tiles.data() + a.first_tile, a.tiles});
        if (BatchPath* path = path_for({rgba, static_cast<float>(f), PaintKey::Shape::RoundStroke}, thin))
          for (std::uint32_t k = a.first_piece; k < a.first_piece + a.pieces; ++k)
            path->add_line({block.kept + block.starts[k], block.kept + block.starts[k + 1]}, block.rows[k].first,
                           block.rows[k].second, f / 2 + kMargin);
        break;
      }
      case PrimitiveKind::Point: {
        if (pts.empty()) break;
        Vec2 q = Mapper{view}(pts[0]);
        if (!(q.x >= -kGuard && q.x <= view.width + kGuard && q.y >= -kGuard && q.y <= view.height + kGuard)) break;
        batcher.touch_box(q.x - 0.5 - kMargin, q.y - 0.5 - kMargin, q.x + 1 + kMargin, q.y + 1 + kMargin);
        if (BatchPath* path = path_for({rgba, 0.0f, PaintKey::Shape::Fill}, false)) {
          path->begin();
          path->points.insert(path->points.end(),
                              {{q.x - 0.5, q.y - 0.5}, {q.x + 1.0, q.y - 0.5}, {q.x + 1.0, q.y + 1.0}, {q.x - 0.5, q.y + 1.0}});
          path->end(kMargin);
        }
        break;
      }
      case PrimitiveKind::Xline:
      case PrimitiveKind::Ray: {
        if (pts.size() < 2) break;
        Vec2 base = pts[0], dir = pts[1];
        Vec2 centre{view.center_x, view.center_y};
        double reach = std::min(big, geom::length(base - centre) + perimeter);
        std::array<Vec2, 2> seg{p.kind == PrimitiveKind::Ray ? base : base - dir * reach, base + dir * reach};
        clip_polyline_to_pixels(seg, view, pieces);
        if (pieces.empty()) break;
        touch_pieces(style.min_line_px / 2.0 + kMargin);
        if (BatchPath* path = path_for({rgba, style.min_line_px, PaintKey::Shape::ButtStroke}, false))
          add_pieces(*path, style.min_line_px / 2.0 + kMargin);
        break;
      }
      case PrimitiveKind::Fill:
      case PrimitiveKind::Mask: {
        Mapper map{view};
        if (const GlyphRecord* found = p.kind == PrimitiveKind::Fill && pi < glyph_n ? glyph_of[pi] : nullptr) {
          const GlyphRecord& g = *found;
          const GlyphAt& ga = glyph_at[pi];
          if (const GlyphMask* mask = ga.slot != GlyphMasks::kNoSlot ? masks->mask(ga.slot) : nullptr) {
            const PaintKey key{rgba, 0.0f, PaintKey::Shape::Glyph};
            if (BatchPath* path = into(batcher.place_tiles(glyph_tiles[pi], key, false), key))
              path->stamp(*mask, ga.x, ga.y);
            break;
          }
          if (g.stand_in) {
            // The stand-in is not the glyph's shape: its own triangles are.
            own_triangles = placed_glyph_triangles(parts.lists(), g);
            pts = own_triangles;
          }
        }
        std::vector<std::vector<Vec2>> rings;
        for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
          std::vector<Vec2> tri{map(pts[i]), map(pts[i + 1]), map(pts[i + 2])};
          if (!geom::is_finite(tri[0]) || !geom::is_finite(tri[1]) || !geom::is_finite(tri[2])) continue;
          tri = clip_triangle_px(std::move(tri), view.width, view.height);
          if (tri.size() < 3) continue;
          // One winding for every outline, so that fills merged into one path add up
          // instead of cancelling where they overlap.
          double area2 = 0;
          for (std::size_t k = 0; k < tri.size(); ++k) area2 += geom::cross(tri[k], tri[(k + 1) % tri.size()]);
          if (area2 < 0) std::reverse(tri.begin(), tri.end());
          Extents b;
          for (Vec2 q : tri) b.add(q);
          batcher.touch_box(b.min.x - kMargin, b.min.y - kMargin, b.max.x + kMargin, b.max.y + kMargin);
          rings.push_back(std::move(tri));
        }
        if (rings.empty()) break;
        const std::uint32_t key_rgba = p.kind == PrimitiveKind::Mask ? mask_rgba : rgba;
        if (BatchPath* path = path_for({key_rgba, 0.0f, PaintKey::Shape::Fill}, false))
          for (const auto& ring : rings) {
            path->begin();
            path->points.insert(path->points.end(), ring.begin(), ring.end());
            path->end(kMargin);
          }
        break;
      }
    }
  }
  // Tens of megabytes, which a free on this thread alone took a while to unmap.
  give_back_pages(glyph_of.get(), glyph_n * sizeof(glyph_of[0]));
  give_back_pages(glyph_at.get(), glyph_n * sizeof(glyph_at[0]));
  give_back_pages(glyph_tiles.get(), glyph_n * sizeof(glyph_tiles[0]));
  PaintPlan plan;
  plan.keys.reserve(paths.size());
  for (std::size_t b = 0; b < paths.size(); ++b) plan.keys.push_back(batcher.batch_key(b));
  plan.paths = std::move(paths);
  plan.lines = std::move(lines);
  plan.masks = std::move(masks);
  return plan;
}

// Opaque pixels as cairo keeps them (0xFFrrggbb), row after row without padding.
struct Canvas {
  std::uint32_t width = 0, height = 0;
  std::unique_ptr<std::uint32_t[]> pixels;
};

// Rows y0..y1 of the canvas painted through their own cairo surface: the background,
// then every batch that reaches them, outlines moved up by y0 whole pixels so that the
// sampling of every pixel is the one of the whole image.
bool paint_band(Canvas& canvas, const PaintPlan& plan, const RasterStyle& style, std::size_t index,
                std::uint32_t y0, std::uint32_t y1) {
  const int stride = static_cast<int>(canvas.width * 4);
  auto* data = reinterpret_cast<unsigned char*>(canvas.pixels.get() + std::size_t{y0} * canvas.width);
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
      data, CAIRO_FORMAT_ARGB32, static_cast<int>(canvas.width), static_cast<int>(y1 - y0), stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
  cairo_t* c = cr.get();
  cairo_set_source_rgb(c, style.background[0] / 255.0, style.background[1] / 255.0, style.background[2] / 255.0);
  cairo_paint(c);
  cairo_set_antialias(c, style.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
  cairo_set_miter_limit(c, 4.0);
  const BandPixels band{canvas.pixels.get() + std::size_t{y0} * canvas.width, static_cast<int>(canvas.width),
                        static_cast<int>(y1 - y0), static_cast<int>(y0), index};
  for (std::size_t b = 0; b < plan.paths.size(); ++b) paint_batch(c, band, plan.keys[b], plan.paths[b], y0, y1);
  cairo_surface_flush(surface.get());
  return cairo_status(c) == CAIRO_STATUS_SUCCESS;
}

// Sorts each glyph batch's stamps into the bands of `rows` rows (the last one ending at
// `height`) that paint them, in draw order: a band then reads its own stamps, not every
// stamp of a batch that spans the image. A stamp goes to every band whose rows y0..y1 it
// reaches as paint_batch judges it.
void index_stamps_by_band(PaintPlan& plan, std::uint32_t rows, std::uint32_t bands, std::uint32_t height) {
  tbb::parallel_for(std::size_t{0}, plan.paths.size(), [&](std::size_t b) {
    BatchPath& path = plan.paths[b];
    if (plan.keys[b].shape != PaintKey::Shape::Glyph || path.stamps.empty()) return;
    const std::int64_t r = rows;
    // The bands a stamp reaches (first, last; none when first > last): those near its
    // rows, each one checked.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reach(path.stamps.size());
    path.band_first.assign(std::size_t{bands} + 1, 0);
    for (std::size_t k = 0; k < path.stamps.size(); ++k) {
      const GlyphStamp& s = path.stamps[k];
      const std::int64_t top = s.y, bottom = std::int64_t{s.y} + s.mask->height;
      const std::int64_t lo = std::max<std::int64_t>(0, (top >= 0 ? top / r : 0) - 1);
      const std::int64_t hi = std::min<std::int64_t>(std::int64_t{bands} - 1, bottom < 0 ? -1 : bottom / r + 1);
      std::int64_t first = hi + 1, last = hi;
      for (std::int64_t i = lo; i <= hi; ++i) {
        const std::int64_t y0 = i * r, y1 = std::min<std::int64_t>(height, y0 + r);
        if (bottom < y0 || top > y1) continue;
        first = std::min(first, i), last = i;
        ++path.band_first[static_cast<std::size_t>(i) + 1];
      }
      // The bands a stamp reaches are consecutive.
      reach[k] = first <= last ? std::pair{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)}
                               : std::pair{1u, 0u};
    }
    for (std::size_t i = 0; i < bands; ++i) path.band_first[i + 1] += path.band_first[i];
    path.band_stamps.resize(path.band_first[bands]);
    std::vector<std::uint32_t> at(path.band_first.begin(), path.band_first.end() - 1);
    for (std::size_t k = 0; k < path.stamps.size(); ++k)
      for (std::uint32_t i = reach[k].first; i <= reach[k].second; ++i)
        path.band_stamps[at[i]++] = static_cast<std::uint32_t>(k);
  });
}

// `planned`, when given, is called once the list is no longer read (the plan holds
// all the painting needs); `passed(k)` before that, once the points of list k are not.
std::optional<Canvas> rasterize_canvas(std::span<const DisplayList> lists, const ImageView& view, const RasterStyle& style,
                                       std::uint32_t band_rows, const std::function<void()>& planned = {},
                                       const std::function<void(std::size_t)>& passed = {}) {
  if (view.width < 1 || view.width > kMaxImageSide || view.height < 1 || view.height > kMaxImageSide)
    return std::nullopt;
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(view.width)) !=
      static_cast<int>(view.width * 4))
    return std::nullopt;
  PaintPlan plan = plan_paint(ListParts(lists), view, style, passed);
  if (planned) planned();
  Canvas canvas;
  canvas.width = view.width;
  canvas.height = view.height;
  // Left unset: each band writes its own rows first, on its own thread.
  canvas.pixels = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t{view.width} * view.height);
  const std::uint32_t rows = std::clamp<std::uint32_t>(band_rows, 1, view.height);
  const std::uint32_t bands = (view.height - 1) / rows + 1;
  index_stamps_by_band(plan, rows, bands, view.height);
  std::atomic<bool> ok{true};
  tbb::parallel_for(std::uint32_t{0}, bands, [&](std::uint32_t i) {
    const std::uint32_t y0 = i * rows, y1 = std::min(view.height, y0 + rows);
    if (!paint_band(canvas, plan, style, i, y0, y1)) ok = false;
  });
  if (!ok) return std::nullopt;
  return canvas;
}

}  // namespace

namespace {
// x·a / 255 rounded, as the compositor rounds it.
inline std::uint32_t mul_un8(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}
}  // namespace

// Painted once onto a pixel of its own, so that the blend below starts from exactly the
// source cairo would use.
std::uint32_t solid_source_pixel(std::uint32_t rgba) {
  std::uint32_t px = 0;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> s(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(&px), CAIRO_FORMAT_ARGB32, 1, 1, 4));
  std::unique_ptr<cairo_t, CairoDeleter> c(cairo_create(s.get()));
  cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(c.get(), (rgba >> 24) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0,
                        (rgba & 0xFF) / 255.0);
  cairo_paint(c.get());
  cairo_surface_flush(s.get());
  return px;
}

void composite_mask_over(std::uint32_t* pixels, int width, int rows, std::uint32_t src, const unsigned char* mask,
                         int mask_width, int mask_height, int x, int y) {
  const int r0 = std::max(0, -y), r1 = std::min(mask_height, rows - y);
  const int c0 = std::max(0, -x), c1 = std::min(mask_width, width - x);
  if (r0 >= r1 || c0 >= c1) return;
  const bool opaque = (src >> 24) == 0xFF;
  for (int r = r0; r < r1; ++r) {
    const unsigned char* a = mask + std::size_t(r) * mask_width;
    std::uint32_t* d = pixels + std::size_t(y + r) * width + x;
    for (int k = c0; k < c1; ++k) {
      const std::uint32_t cover = a[k];
      if (cover == 0) continue;
      if (cover == 0xFF && opaque) {
        d[k] = src;
        continue;
      }
      std::uint32_t s = src;
      if (cover != 0xFF)
        s = (mul_un8(src >> 24, cover) << 24) | (mul_un8((src >> 16) & 0xFF, cover) << 16) |
            (mul_un8((src >> 8) & 0xFF, cover) << 8) | mul_un8(src & 0xFF, cover);
      const std::uint32_t ia = 0xFF - (s >> 24), dp = d[k];
      std::uint32_t out = 0;
      for (int sh = 0; sh < 32; sh += 8)
        out |= std::min<std::uint32_t>(0xFF, ((s >> sh) & 0xFF) + mul_un8((dp >> sh) & 0xFF, ia)) << sh;
      d[k] = out;
    }
  }
}

std::optional<RgbaImage> rasterize_display_list(const DisplayList& list, const ImageView& view,
                                                const RasterStyle& style) {
  return rasterize_display_list_in_bands(list, view, style, kRasterBandRows);
}

std::optional<RgbaImage> rasterize_display_list_in_bands(const DisplayList& list, const ImageView& view,
                                                         const RasterStyle& style, std::uint32_t band_rows) {
  auto canvas = rasterize_canvas({&list, 1}, view, style, band_rows);
  if (!canvas) return std::nullopt;
  RgbaImage img;
  img.width = view.width;
  img.height = view.height;
  img.pixels.resize(std::size_t{view.width} * view.height * 4);
  const std::size_t n = std::size_t{view.width} * view.height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t px = canvas->pixels[i];  // opaque: the background was painted first
    img.pixels[4 * i] = (px >> 16) & 0xFF;
    img.pixels[4 * i + 1] = (px >> 8) & 0xFF;
    img.pixels[4 * i + 2] = px & 0xFF;
    img.pixels[4 * i + 3] = 0xFF;
  }
  return img;
}

std::optional<std::vector<std::uint8_t>> render_png(const DisplayList& list, const ImageView& view,
                                                    const RasterStyle& style) {
  base::VectorSink sink;
  if (!render_png_to(sink, list, view, style)) return std::nullopt;
  return std::move(sink.data);
}

bool render_png_to(base::ByteSink& sink, const DisplayList& list, const ImageView& view, const RasterStyle& style) {
  auto canvas = rasterize_canvas({&list, 1}, view, style, kRasterBandRows);
  return canvas && encode_png_xrgb_to(sink, canvas->pixels.get(), canvas->width, canvas->height);
}

bool render_png_to(base::ByteSink& sink, DisplayList&& list, const ImageView& view, const RasterStyle& style) {
  std::vector<DisplayList> lists(1);
  lists[0] = std::move(list);
  return render_png_to(sink, std::move(lists), view, style);
}

bool render_png_to(base::ByteSink& sink, std::vector<DisplayList>&& lists, const ImageView& view,
                   const RasterStyle& style) {
  // A text-heavy list takes a while to let go of: that runs beside the painting and
  // the encoding, once the plan no longer needs the list. The points go earlier, list
  // by list as the plan passes them, for the plan's copy of them to take their room.
  tbb::task_group releasing, releasing_points;
  bool released = false;
  auto release = [&] { release_display_lists(std::move(lists)); };
  auto canvas = rasterize_canvas(
      lists, view, style, kRasterBandRows,
      [&] {
        releasing_points.wait();
        released = true;
        releasing.run(release);
      },
      [&](std::size_t k) { releasing_points.run([&lists, k] { release_list_points(lists[k]); }); });
  releasing_points.wait();
  const bool ok = canvas && encode_png_xrgb_to(sink, canvas->pixels.get(), canvas->width, canvas->height);
  releasing.wait();
  if (!released) release();
  return ok;
}

namespace {
double finite_or_max(double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::max(); }
Vec2 middle(const Extents& b) { return {b.min.x / 2 + b.max.x / 2, b.min.y / 2 + b.max.y / 2}; }
bool valid(const Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }
}  // namespace

ImageView fit_view_to_image(const Extents& box, std::uint32_t width, std::uint32_t height, double margin) {
  ImageView v;
  v.width = width;
  v.height = height;
  if (!valid(box)) return v;
  Vec2 m = middle(box);
  v.center_x = m.x;
  v.center_y = m.y;
  double bw = std::max(finite_or_max(box.max.x - box.min.x), 1e-9);
  double bh = std::max(finite_or_max(box.max.y - box.min.y), 1e-9);
  double s = (1 - margin) * std::min(width / bw, height / bh);
  v.scale = std::isfinite(s) && s > 0 ? s : 1.0;
  return v;
}

ImageView image_view_for_extents(const Extents& box, std::optional<std::uint32_t> width,
                                 std::optional<std::uint32_t> height) {
  double a = 1.0;
  if (valid(box)) {
    double bw = finite_or_max(box.max.x - box.min.x), bh = finite_or_max(box.max.y - box.min.y);
    if (bw > 1e-12 && bh > 1e-12) a = bw / bh;
  }
  auto clamp = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::round(v), 16.0, 4294967295.0));
  };
  ImageView v;
  if (width) {
    v.width = clamp(*width);
    v.height = height ? clamp(*height) : clamp(*width / a);
  } else if (height) {
    v.width = clamp(a * *height);
    v.height = clamp(*height);
  } else {
    v.width = 1600;
    v.height = clamp(1600 / a);
  }
  if (!valid(box)) return v;
  Vec2 m = middle(box);
  v.center_x = m.x;
  v.center_y = m.y;
  double bw = std::max(finite_or_max(box.max.x - box.min.x), 1e-9);
  double bh = std::max(finite_or_max(box.max.y - box.min.y), 1e-9);
  double s = std::min(v.width / bw, v.height / bh);
  v.scale = std::isfinite(s) && s > 0 ? s : 1.0;
  return v;
}

}  // namespace quodra::render
