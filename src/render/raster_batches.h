// Grouping the paint operations of a raster image into as few cairo paints as the
// picture allows: an operation joins an earlier batch of its own style unless an
// operation of another colour drawn in between overlaps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quodra::render {

/// A point on the image, in pixels.
struct PixelPoint {
  float x, y;
};

/// How an operation paints: its source colour (RGBA, 8 bits each), its stroke width in
/// pixels (0 for fills) and its shape kind. Operations of one colour commute under
/// OVER, which is what lets them move past each other.
struct PaintKey {
  enum class Shape : std::uint8_t { Fill, RoundStroke, ButtStroke, Glyph };
  std::uint32_t rgba = 0;
  float width = 0.0f;
  Shape shape = Shape::Fill;
  friend bool operator==(const PaintKey&, const PaintKey&) = default;
};

struct PaintKeyHash {
  std::size_t operator()(const PaintKey& k) const;
};

/// The tiles a box covers, columns c0..c1 and rows r0..r1; none (c0 > c1) when the box
/// misses the image. Worked out apart from the placing, so that it can be done side by
/// side for millions of glyphs first.
struct TileRect {
  std::uint16_t c0, r0, c1, r1;
  static constexpr TileRect none() { return {1, 0, 0, 0}; }
  bool empty() const { return c0 > c1; }
};

/// The distinct tiles of the image that boxes, segments and polylines touched one
/// after another reach, in the order first met: an operation's footprint. Boxes are in
/// pixels, already grown by the line's half width and the anti-aliasing margin, and
/// are clipped to the image. One footprint at a time: `clear` starts the next.
class TileSet {
 public:
  TileSet(std::uint32_t width, std::uint32_t height);

  void touch_box(double x0, double y0, double x1, double y1);
  /// A segment of that reach on either side.
  void touch_segment(double ax, double ay, double bx, double by, double reach);
  /// Each segment of the polyline so, or its one point as a segment of no length.
  void touch_polyline(std::span<const PixelPoint> points, double reach);
  /// Tiles by number (row · columns + column), as `tiles` gives them.
  void touch_tiles(std::span<const std::uint32_t> tiles);
  void touch_rect(const TileRect& r);

  std::span<const std::uint32_t> tiles() const { return tiles_; }
  bool empty() const { return tiles_.empty(); }
  void clear();

 private:
  void touch_ordered(double x0, double y0, double x1, double y1) {
    // The segments of a curve come in runs inside the same few tiles: a box inside the
    // tiles touched last adds none.
    if (near_ && x0 >= near_x0_ && x1 < near_x1_ && y0 >= near_y0_ && y1 < near_y1_) return;
    touch_new(x0, y0, x1, y1);
  }
  void touch_new(double x0, double y0, double x1, double y1);
  void add(std::uint32_t t) {
    if (stamp_[t] == serial_) return;
    stamp_[t] = serial_;
    tiles_.push_back(t);
  }

  std::uint32_t width_, height_, cols_, rows_;
  std::vector<std::uint32_t> stamp_;  // serial_ where a tile is in the set
  std::uint32_t serial_ = 1;
  std::vector<std::uint32_t> tiles_;
  // The pixels of the tiles the last box covered, every one of them in the set.
  bool near_ = false;
  double near_x0_ = 0, near_x1_ = 0, near_y0_ = 0, near_y1_ = 0;
};

/// Places operations, given in draw order with their pixel footprints, into batches
/// drawn in batch order. A batch holds operations of one key; an operation is moved
/// back into the last batch of its key only when no operation of another colour placed
/// after that batch touches the same tiles of the image, so the stacking of colours
/// wherever they overlap is the one of the draw order.
class PaintBatcher {
 public:
  PaintBatcher(std::uint32_t width, std::uint32_t height);

  /// The footprint of the next operation, touched as TileSet tells.
  TileSet& footprint() { return footprint_; }
  void touch_box(double x0, double y0, double x1, double y1) { footprint_.touch_box(x0, y0, x1, y1); }
  void touch_segment(double ax, double ay, double bx, double by, double reach) {
    footprint_.touch_segment(ax, ay, bx, by, reach);
  }

  /// The tiles `touch_box` would add for that box (images of at most 65536 tiles a
  /// side); safe to call from many threads at once.
  TileRect tiles_of_box(double x0, double y0, double x1, double y1) const;
  /// The same as touching the tiles of `tiles` and then `place`.
  std::optional<std::size_t> place_tiles(const TileRect& tiles, const PaintKey& key, bool thin);

  /// The batch of the operation whose footprint was touched since the last call; none
  /// when the footprint misses the image (the operation changes no pixel). A
  /// translucent operation joins an earlier batch only where it overlaps nothing,
  /// except that a thin stroke always joins a batch of its key that is the last one.
  std::optional<std::size_t> place(const PaintKey& key, bool thin);

  /// Places a run of operations of one opaque key, given by their tiles in draw order,
  /// as `place_tiles` one by one would, where each operation that joins a batch already
  /// holding `limit` operations (`held` for the batch of the key open now) is followed
  /// by `close_batch`. `batches[i]` gets the batch of operation i, or -1 for none. The
  /// work on the tiles is shared out over threads.
  void place_run(std::span<const TileRect> tiles, const PaintKey& key, std::size_t held, std::size_t limit,
                 std::span<std::int32_t> batches);
  /// The batch an operation of that key would join first, if any.
  std::optional<std::size_t> open_batch(const PaintKey& key) const {
    if (auto it = last_of_key_.find(key); it != last_of_key_.end()) return it->second;
    return std::nullopt;
  }

  /// Makes the next operation of that key open a new batch (always a valid order).
  void close_batch(const PaintKey& key) {
    last_of_key_.erase(key);
    if (memo_valid_ && memo_key_ == key) memo_valid_ = false;
    repeat_valid_ = false;
  }

  std::size_t batch_count() const { return keys_.size(); }
  const PaintKey& batch_key(std::size_t batch) const { return keys_[batch]; }

 private:
  struct Tile {
    std::int32_t top = -1;    // the highest batch that paints here
    std::uint32_t top_rgba = 0;
    std::int32_t other = -1;  // at least the highest batch here of another colour than top's
  };
  // The tile once batch b of that colour paints over it.
  static void raise(Tile& tile, std::int32_t b, std::uint32_t rgba);
  // The batch of an operation of that key over the tiles `visit` walks: visit(f) calls
  // f(tile) for each of them until f returns false.
  template <typename Visit>
  std::size_t settle(const PaintKey& key, bool thin, const Visit& visit);

  std::uint32_t width_, height_, cols_, rows_;
  std::vector<Tile> tiles_;
  TileSet footprint_;
  std::vector<PaintKey> keys_;
  std::unordered_map<PaintKey, std::size_t, PaintKeyHash> last_of_key_;
  // The last entry of last_of_key_ looked up or set: runs of operations share a key.
  PaintKey memo_key_;
  std::size_t memo_batch_ = 0;
  bool memo_valid_ = false;
  // The last `place_tiles` of an opaque key that landed, when nothing was placed since:
  // an operation of that key inside those tiles lands in the same batch and changes no
  // tile (its batch already tops them all), as runs of glyphs on one line mostly do.
  PaintKey repeat_key_;
  TileRect repeat_tiles_ = TileRect::none();
  std::size_t repeat_batch_ = 0;
  bool repeat_valid_ = false;
};

}  // namespace quodra::render
