// Batch planning of raster paint operations over a grid of image tiles.
#include "render/raster_batches.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

namespace quodra::render {

namespace {

constexpr double kTile = 16.0;

}  // namespace

std::size_t PaintKeyHash::operator()(const PaintKey& k) const {
  std::uint64_t h = k.rgba;
  h = h * 0x9e3779b97f4a7c15ull ^ std::bit_cast<std::uint32_t>(k.width);
  h = h * 0x9e3779b97f4a7c15ull ^ static_cast<std::uint64_t>(k.shape);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

TileSet::TileSet(std::uint32_t width, std::uint32_t height)
    : width_(width),
      height_(height),
      cols_(static_cast<std::uint32_t>(std::ceil(width / kTile))),
      rows_(static_cast<std::uint32_t>(std::ceil(height / kTile))),
      stamp_(std::size_t{cols_} * rows_, 0) {}

void TileSet::clear() {
  if (++serial_ == 0) {  // the stamps wrapped: start them afresh
    std::fill(stamp_.begin(), stamp_.end(), 0);
    serial_ = 1;
  }
  tiles_.clear();
  near_ = false;
}

PaintBatcher::PaintBatcher(std::uint32_t width, std::uint32_t height)
    : width_(width),
      height_(height),
      cols_(static_cast<std::uint32_t>(std::ceil(width / kTile))),
      rows_(static_cast<std::uint32_t>(std::ceil(height / kTile))),
      tiles_(std::size_t{cols_} * rows_),
      footprint_(width, height) {}

TileRect PaintBatcher::tiles_of_box(double x0, double y0, double x1, double y1) const {
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return TileRect::none();
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // Boxes are clipped to the image: what lies outside it is never seen.
  if (!(x1 >= 0 && y1 >= 0 && x0 <= width_ && y0 <= height_)) return TileRect::none();
  const auto col = [&](double x) {
    return static_cast<std::uint16_t>(std::clamp(std::floor(x / kTile), 0.0, double(cols_ - 1)));
  };
  const auto row = [&](double y) {
    return static_cast<std::uint16_t>(std::clamp(std::floor(y / kTile), 0.0, double(rows_ - 1)));
  };
  return {col(x0), row(y0), col(x1), row(y1)};
}

void TileSet::touch_new(double x0, double y0, double x1, double y1) {
  // Boxes are clipped to the image: what lies outside it is never seen.
  if (!(x1 >= 0 && y1 >= 0 && x0 <= width_ && y0 <= height_)) return;
  const auto col = [&](double x) {
    return static_cast<std::uint32_t>(std::clamp(std::floor(x / kTile), 0.0, double(cols_ - 1)));
  };
  const auto row = [&](double y) {
    return static_cast<std::uint32_t>(std::clamp(std::floor(y / kTile), 0.0, double(rows_ - 1)));
  };
  const std::uint32_t c0 = col(x0), c1 = col(x1), r0 = row(y0), r1 = row(y1);
  for (std::uint32_t r = r0; r <= r1; ++r)
    for (std::uint32_t c = c0; c <= c1; ++c) add(r * cols_ + c);
  near_ = true;
  near_x0_ = c0 * kTile, near_x1_ = (c1 + 1) * kTile, near_y0_ = r0 * kTile, near_y1_ = (r1 + 1) * kTile;
}

void TileSet::touch_box(double x0, double y0, double x1, double y1) {
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
  touch_ordered(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void TileSet::touch_segment(double ax, double ay, double bx, double by, double reach) {
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
  // Long segments are walked in tile-sized pieces so that a diagonal does not claim
  // its whole bounding box.
  // Coordinates here are pixels near the image, so the plain root cannot overflow.
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // No root for the many short ones: the root of len2 is at most kTile just when len2
  // is at most kTile².
  const int pieces = len2 <= kTile * kTile
                         ? 1
                         : static_cast<int>(std::clamp(std::ceil(std::sqrt(len2) / kTile), 1.0, 1e6));
  double px = ax, py = ay;
  for (int i = 1; i <= pieces; ++i) {
    const double f = double(i) / pieces;
    const double qx = ax + (bx - ax) * f, qy = ay + (by - ay) * f;
    touch_ordered(std::min(px, qx) - reach, std::min(py, qy) - reach, std::max(px, qx) + reach,
                  std::max(py, qy) + reach);
    px = qx, py = qy;
  }
}

void TileSet::touch_polyline(std::span<const PixelPoint> q, double reach) {
  if (q.size() == 1) touch_segment(q[0].x, q[0].y, q[0].x, q[0].y, reach);
  for (std::size_t k = 1; k < q.size(); ++k) touch_segment(q[k - 1].x, q[k - 1].y, q[k].x, q[k].y, reach);
}

void TileSet::touch_tiles(std::span<const std::uint32_t> tiles) {
  for (std::uint32_t t : tiles) add(t);
}

void TileSet::touch_rect(const TileRect& r) {
  for (std::uint32_t row = r.r0; row <= r.r1 && !r.empty(); ++row)
    for (std::uint32_t c = r.c0; c <= r.c1; ++c) add(row * cols_ + c);
}

void PaintBatcher::raise(Tile& tile, std::int32_t b, std::uint32_t rgba) {
  if (tile.top < 0) {
    tile = {b, rgba, -1};
  } else if (tile.top_rgba == rgba) {
    tile.top = std::max(tile.top, b);
  } else if (b > tile.top) {
    tile.other = std::max(tile.other, tile.top);
    tile.top = b;
    tile.top_rgba = rgba;
  } else {
    tile.other = std::max(tile.other, b);
  }
}

template <typename Visit>
std::size_t PaintBatcher::settle(const PaintKey& key, bool thin, const Visit& visit) {
  const bool translucent = (key.rgba & 0xFFu) != 0xFFu;
  std::optional<std::size_t> target;
  std::optional<std::size_t> of_key;
  if (memo_valid_ && memo_key_ == key) {
    of_key = memo_batch_;
  } else if (auto it = last_of_key_.find(key); it != last_of_key_.end()) {
    of_key = it->second;
    memo_key_ = key, memo_batch_ = it->second, memo_valid_ = true;
  }
  if (of_key) {
    const auto j = static_cast<std::int32_t>(*of_key);
    const bool last = thin && *of_key + 1 == keys_.size();
    bool free = true;
    visit([&](const Tile& tile) {
      // A translucent paint blended twice differs from one paint of the union, so it
      // joins only a batch it does not overlap, as consecutive strokes always did.
      const std::int32_t blocking = translucent && !last ? tile.top : tile.top_rgba != key.rgba ? tile.top : tile.other;
      if (blocking > j || (translucent && !last && blocking == j)) free = false;
      return free;
    });
    if (free) target = *of_key;
  }
  if (!target) {
    target = keys_.size();
    keys_.push_back(key);
    last_of_key_[key] = *target;
    memo_key_ = key, memo_batch_ = *target, memo_valid_ = true;
  }
  const auto b = static_cast<std::int32_t>(*target);
  visit([&](Tile& tile) {
    raise(tile, b, key.rgba);
    return true;
  });
  return *target;
}

std::optional<std::size_t> PaintBatcher::place(const PaintKey& key, bool thin) {
  if (footprint_.empty()) {
    footprint_.clear();
    return std::nullopt;
  }
  repeat_valid_ = false;
  const std::size_t target = settle(key, thin, [&](const auto& f) {
    for (std::uint32_t t : footprint_.tiles())
      if (!f(tiles_[t])) return;
  });
  footprint_.clear();
  return target;
}

std::optional<std::size_t> PaintBatcher::place_tiles(const TileRect& r, const PaintKey& key, bool thin) {
  if (!footprint_.empty()) {  // other tiles wait to be placed with these: no shortcut
    footprint_.touch_rect(r);
    return place(key, thin);
  }
  if (r.empty()) return std::nullopt;
  const TileRect& q = repeat_tiles_;
  if (repeat_valid_ && key == repeat_key_ && r.c0 >= q.c0 && r.c1 <= q.c1 && r.r0 >= q.r0 && r.r1 <= q.r1)
    return repeat_batch_;
  // The tiles of one box are distinct, so they need no stamps.
  const std::size_t target = settle(key, thin, [&](const auto& f) {
    for (std::uint32_t row = r.r0; row <= r.r1; ++row) {
      Tile* line = tiles_.data() + std::size_t{row} * cols_;
      for (std::uint32_t c = r.c0; c <= r.c1; ++c)
        if (!f(line[c])) return;
    }
  });
  repeat_valid_ = (key.rgba & 0xFFu) == 0xFFu;
  if (repeat_valid_) repeat_key_ = key, repeat_tiles_ = r, repeat_batch_ = target;
  return target;
}

void PaintBatcher::place_run(std::span<const TileRect> tiles, const PaintKey& key, std::size_t held,
                             std::size_t limit, std::span<std::int32_t> batches) {
  const std::size_t n = tiles.size();
  if (!footprint_.empty() || (key.rgba & 0xFFu) != 0xFFu) {  // one by one
    std::optional<std::size_t> current = open_batch(key);
    std::size_t count = held;
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = place_tiles(tiles[i], key, false);
      batches[i] = b ? static_cast<std::int32_t>(*b) : -1;
      if (!b) continue;
      if (b != current) current = b, count = 0;  // a batch of its own
      if (count >= limit) close_batch(key), current.reset();
      ++count;
    }
    return;
  }
  const auto walk = [&](const TileRect& r, const auto& f) {
    for (std::uint32_t row = r.r0; row <= r.r1; ++row)
      for (std::uint32_t c = r.c0; c <= r.c1; ++c) f(std::size_t{row} * cols_ + c);
  };
  // An opaque paint of one colour only ever raises its own batches over the tiles it
  // touches, so whether an operation fits the batch open at the start depends on the
  // tiles as they were then: the first one that does not is found side by side. From
  // there on each operation joins the newest batch, which tops every tile it reaches,
  // until the batch is full.
  const std::optional<std::size_t> open = open_batch(key);
  std::size_t misfit = 0;
  if (open) {
    const auto j = static_cast<std::int32_t>(*open);
    misfit = tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, n, 1 << 12), n,
        [&](const tbb::blocked_range<std::size_t>& r, std::size_t first) {
          for (std::size_t i = r.begin(); i != r.end() && i < first; ++i) {
            if (tiles[i].empty()) continue;
            bool fits = true;
            walk(tiles[i], [&](std::size_t t) {
              const Tile& tile = tiles_[t];
              if ((tile.top_rgba != key.rgba ? tile.top : tile.other) > j) fits = false;
            });
            if (!fits) return i;
          }
          return first;
        },
        [](std::size_t a, std::size_t b) { return std::min(a, b); });
  }
  // Which batch an operation joins follows from how many operations that reach the
  // image come before it (its rank): the open batch takes the first ones while it has
  // room and they fit it, then new batches take limit + 1 each. The ranks are counted
  // per block side by side, so that millions of operations are not walked on one thread.
  constexpr std::size_t kBlock = std::size_t{1} << 12;
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<std::size_t> rank_at(blocks + 1, 0);  // operations on the image before each block
  tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
    std::size_t c = 0;
    for (std::size_t i = b * kBlock, e = std::min(n, i + kBlock); i < e; ++i) c += !tiles[i].empty();
    rank_at[b + 1] = c;
  });
  for (std::size_t b = 0; b < blocks; ++b) rank_at[b + 1] += rank_at[b];
  const std::size_t on_image = rank_at[blocks];
  std::size_t in_open = 0;  // operations the open batch takes
  if (open) {
    std::size_t before_misfit = misfit >= n ? on_image : rank_at[misfit / kBlock];
    for (std::size_t i = misfit / kBlock * kBlock; i < misfit && misfit < n; ++i) before_misfit += !tiles[i].empty();
    in_open = std::min(held <= limit ? limit - held + 1 : 1, before_misfit);
  }
  const std::size_t first_new = keys_.size(), per_new = limit + 1;
  const auto batch_of_rank = [&](std::size_t r) {
    return r < in_open ? *open : first_new + (r - in_open) / per_new;
  };
  tbb::parallel_for(std::size_t{0}, blocks, [&](std::size_t b) {
    std::size_t r = rank_at[b];
    for (std::size_t i = b * kBlock, e = std::min(n, i + kBlock); i < e; ++i)
      batches[i] = tiles[i].empty() ? -1 : static_cast<std::int32_t>(batch_of_rank(r++));
  });
  const std::size_t made = on_image > in_open ? (on_image - in_open + per_new - 1) / per_new : 0;
  keys_.insert(keys_.end(), made, key);
  // The batch left open: the last operation's, unless it filled it.
  std::optional<std::size_t> current = open;
  if (on_image > in_open) {
    const std::size_t last = on_image - 1 - in_open;
    if (last % per_new != limit) current = first_new + last / per_new;
    else current.reset();
  } else if (on_image > 0 && held + on_image - 1 >= limit) {
    current.reset();
  }
  // The tiles end as if each had been painted by the highest batch that reached it.
  std::vector<std::atomic<std::int32_t>> highest(tiles_.size());
  tbb::parallel_for(std::size_t{0}, tiles_.size(), [&](std::size_t t) { highest[t].store(-1, std::memory_order_relaxed); });
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1 << 12), [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t i = r.begin(); i != r.end(); ++i) {
      if (batches[i] < 0) continue;
      walk(tiles[i], [&](std::size_t t) {
        std::int32_t seen = highest[t].load(std::memory_order_relaxed);
        while (seen < batches[i] && !highest[t].compare_exchange_weak(seen, batches[i], std::memory_order_relaxed)) {
        }
      });
    }
  });
  tbb::parallel_for(std::size_t{0}, tiles_.size(), [&](std::size_t t) {
    const std::int32_t b = highest[t].load(std::memory_order_relaxed);
    if (b >= 0) raise(tiles_[t], b, key.rgba);
  });
  if (current) last_of_key_[key] = *current;
  else last_of_key_.erase(key);
  memo_valid_ = false;
  repeat_valid_ = false;
}

}  // namespace quodra::render
