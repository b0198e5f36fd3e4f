// Filled glyphs of outline fonts, triangulated once per glyph and detail level and kept
// in one bounded process-wide cache that every render thread shares.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geom/types.h"
#include "text/font_face.h"

namespace quodra::render {

struct GlyphRecord;
struct DisplayList;

/// How finely a glyph is kept: its exact outline, an outline simplified by 2^level
/// outline units, or its bounding box (a glyph too small to show its shape).
struct GlyphDetail {
  enum class Kind : std::uint8_t { Exact, Simplified, Box } kind = Kind::Exact;
  std::int16_t level = 0;
  friend bool operator==(const GlyphDetail&, const GlyphDetail&) = default;
};

/// A glyph's fill in outline units (1000 per em): triangles, three points each, the
/// rings they fill, the corners of the rings' convex hull (whose image under any affine
/// map has the extents of the glyph's), the box of that hull, and the two triangles of
/// the box (empty when it has no area). Never changes once built.
struct GlyphGeometry {
  std::vector<geom::Vec2> triangles;
  std::vector<std::vector<geom::Vec2>> rings;
  std::vector<geom::Vec2> hull;
  geom::Extents hull_box;
  std::vector<geom::Vec2> box_triangles;
};

/// Most entries, and most estimated bytes, the cache holds; passing either empties it.
inline constexpr std::size_t kMaxGlyphGeometries = 8192;
inline constexpr std::uint64_t kMaxGlyphGeometryBytes = 0x4000000;

/// The detail at which a glyph mapped to the output by `m` (2 × 2, column-major: m[0],
/// m[1] the image of the outline's x axis) shows under the output tolerance.
GlyphDetail glyph_detail(const std::array<double, 4>& m, double tolerance);

/// The glyph's fill at the detail its size asks for, from the cache or built and stored.
/// A glyph whose outline is unusable (over 16384 points, not finite, or beyond a million
/// units) gives an empty geometry that is not kept.
std::shared_ptr<const GlyphGeometry> glyph_geometry_cached(const text::FontData& font, std::uint32_t face_index,
                                                           std::uint16_t glyph_id, const std::array<double, 4>& m,
                                                           double tolerance);

/// The same without taking a share of it: valid until the calling thread's next look-up
/// (for drawing that uses the glyph at once, millions of times from every thread). With
/// `detail`, it is told the detail it looked up.
const GlyphGeometry& glyph_geometry_here(const text::FontData& font, std::uint32_t face_index, std::uint16_t glyph_id,
                                         const std::array<double, 4>& m, double tolerance,
                                         GlyphDetail* detail = nullptr);

/// A detail in the byte a glyph record keeps it in, and back.
std::uint8_t pack_glyph_detail(GlyphDetail d);
GlyphDetail unpack_glyph_detail(std::uint8_t packed);

/// The share of the face bytes a record names, from the list among `lists` that holds
/// it; none when none does. The readers below take the record's lists for it.
text::FontData glyph_font(std::span<const DisplayList> lists, const GlyphRecord& g);

/// The two triangles of a stand-in's box where its record places it, the points its
/// fill would have held (all zero for a glyph that has no box).
std::array<geom::Vec2, 6> stand_in_triangles(std::span<const DisplayList> lists, const GlyphRecord& g);
/// Whether every point of the stand-in's box is finite; quick for all but records near
/// the doubles' limits.
bool stand_in_finite(std::span<const DisplayList> lists, const GlyphRecord& g);

/// The ring without the points that stand out from it by no more than the tolerance
/// (kept ends, closed); the ring as given when that would leave fewer than four points or
/// when the work passes a million distance checks.
std::vector<geom::Vec2> simplify_ring(const std::vector<geom::Vec2>& ring, double tolerance);
/// Each ring simplified with the tolerance 2^level.
std::vector<std::vector<geom::Vec2>> simplify_rings(const std::vector<std::vector<geom::Vec2>>& rings, int level);

/// The exact triangles of a recorded glyph where the record places it (in the list's
/// coordinates); empty when the glyph has none.
std::vector<geom::Vec2> placed_glyph_triangles(std::span<const DisplayList> lists, const GlyphRecord& g);

/// Entries the cache holds now (for tests).
std::size_t glyph_geometry_cache_size();

}  // namespace quodra::render
