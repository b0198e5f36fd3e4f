// Glyph outlines of outline fonts, flattened once at 1000 units per em and kept in one
// bounded process-wide cache shared by every thread that draws text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "geom/types.h"
#include "text/font_face.h"

namespace quodra::text {

using Contour = std::vector<geom::Vec2>;

/// One glyph's closed contours (each explicitly closed, at least 3 points) in units of
/// 1000 per em, y up, with its advance and its face's cap height. Immutable once built.
struct GlyphOutline {
  std::vector<Contour> contours;
  std::size_t contour_count = 0;
  std::size_t point_count = 0;
  double advance = 0.0;
  double cap_height = 1.0;
  FontData face;  // absent for the empty outline of a face that cannot be opened
  std::uint32_t face_index = 0;
  std::uint32_t glyph_id = 0;
  bool has_glyph = false;  // false: the character map had no glyph (this is glyph 0)
};
using GlyphOutlinePtr = std::shared_ptr<const GlyphOutline>;

/// Collects a glyph's outline commands as flattened closed contours. A glyph of more than
/// 65536 points overflows and keeps no outline at all.
class OutlinePen {
 public:
  void move_to(geom::Vec2 p);
  void line_to(geom::Vec2 p);
  void quad_to(geom::Vec2 c, geom::Vec2 p);
  void cubic_to(geom::Vec2 c1, geom::Vec2 c2, geom::Vec2 p);
  void close();
  /// Finishes the last contour and hands over the contours (none after an overflow).
  std::vector<Contour> take();
  bool overflowed() const { return overflowed_; }

 private:
  bool add(geom::Vec2 p);
  void finish();
  std::vector<Contour> contours_;
  Contour current_;
  std::size_t points_ = 0;
  bool overflowed_ = false;
};

/// A bounded map of outlines behind a reader-writer lock: look-ups share the lock, an
/// insert that would pass either bound empties the cache first. Outlines handed out stay
/// valid after a clear. `glyph_outline` asks a small map of each thread's own first and
/// this cache only on a miss there; `clear` empties those maps too.
class GlyphOutlineCache {
 public:
  struct Key {
    const void* data = nullptr;
    std::uint32_t index = 0;
    bool by_glyph_id = false;
    std::uint32_t code = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Stats {
    std::size_t entries = 0;
    std::size_t points = 0;
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t clears = 0;
  };

  explicit GlyphOutlineCache(std::size_t max_entries = 40000, std::size_t max_points = 8000000)
      : max_entries_(max_entries), max_points_(max_points) {}

  GlyphOutlinePtr find(const Key& key) const;
  /// Stores the outline (replacing one another thread stored meanwhile) and returns it.
  GlyphOutlinePtr insert(const Key& key, GlyphOutlinePtr outline);
  /// Hits include those a thread's own map answered.
  Stats stats() const;
  void clear();
  /// The count of hits of the calling thread's own map (its own cache line, so that
  /// counting takes no shared lock or line).
  std::atomic<std::uint64_t>& thread_hits() const;
  /// Changes on every clear: a thread's own map older than it is emptied.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  std::size_t max_entries_;
  std::size_t max_points_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<Key, GlyphOutlinePtr, KeyHash> map_;
  std::size_t points_ = 0;
  mutable std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> generation_{0};
  std::uint64_t misses_ = 0;
  std::uint64_t clears_ = 0;
};

/// The process-wide cache used by `glyph_outline`.
GlyphOutlineCache& glyph_cache();

/// The outline of a glyph (by id) or of a character (through the character map) in a
/// face; never fails: a face that cannot be opened gives an empty outline (not cached).
GlyphOutlinePtr glyph_outline(const FontFace& face, bool by_glyph_id, std::uint32_t code);
/// The face's glyph, else (unless white space) a fallback face's glyph, else the face's
/// missing glyph.
GlyphOutlinePtr glyph_for_char(const FontFace& face, char32_t c);
/// The same without taking a share of it: valid until the calling thread's next look-up
/// (for layouts that read a glyph's metrics at once, for every character).
const GlyphOutline& glyph_for_char_here(const FontFace& face, char32_t c);
/// The glyph of the character in its fallback face; null when there is none.
GlyphOutlinePtr fallback_glyph_for_char(char32_t c);
/// The face's cap height in units of 1000 per em, at least 1.
double face_cap_height(const FontFace& face);

}  // namespace quodra::text
