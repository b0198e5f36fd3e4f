// Display lists as GPU vertex arrays: thin lines, filled triangles and wide strokes as
// instanced quads, with premultiplied colours, positions stored as 32-bit offsets from
// an origin near the view, and draw-order breaks only where a background fill could
// cover what came before it. Pure CPU code: safe on any thread, no GL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/types.h"
#include "render/display_list.h"

namespace quodra::ui::gpu {

inline constexpr std::size_t kLineVertexBytes = 12;   // x, y as float; r, g, b, a bytes
inline constexpr std::size_t kQuadInstanceBytes = 28;  // a.x, a.y, b.x, b.y; rgba; width; start
/// Largest buffer of one upload: both hold 4,194,300 elements, a multiple of 6, so no
/// line pair or triangle is ever split between two buffers.
inline constexpr std::size_t kMaxLineChunkBytes = 50'331'600;
inline constexpr std::size_t kMaxQuadChunkBytes = 117'440'400;
/// Window pixels per millimetre of lineweight, and the shown width's bounds.
inline constexpr double kPixelsPerMm = 3.78;
inline constexpr float kMinLineWidth = 1.0f, kMaxLineWidth = 12.0f;

using Rgba = std::array<std::uint8_t, 4>;  // premultiplied
using Rgb = std::array<std::uint8_t, 3>;

/// Where a draw-order break falls: the counts of fill vertices, line vertices and quad
/// instances at which the next segment starts. Drawing goes segment by segment, each
/// fills, then lines, then quads; the rest after the last break comes last.
struct BatchSegment {
  std::uint64_t fills = 0, lines = 0, quads = 0;
  friend bool operator==(const BatchSegment&, const BatchSegment&) = default;
};

/// The vertex arrays of one display list. Invariants: `lines` holds whole vertex pairs,
/// `fills` whole triangles, `quads` whole instances; segment counts never decrease and
/// never exceed the array sizes.
struct GpuBatches {
  std::vector<std::uint8_t> lines;
  std::vector<std::uint8_t> fills;
  std::vector<std::uint8_t> quads;
  std::vector<BatchSegment> segments;

  std::size_t line_vertices() const { return lines.size() / kLineVertexBytes; }
  std::size_t fill_vertices() const { return fills.size() / kLineVertexBytes; }
  std::size_t quad_instances() const { return quads.size() / kQuadInstanceBytes; }
};

/// One vertex as stored, for tests and tools that read the arrays back.
struct BatchVertex {
  float x = 0, y = 0;
  Rgba color{};
};
struct QuadInstance {
  float ax = 0, ay = 0, bx = 0, by = 0;
  Rgba color{};
  float width = 0, start = 0;
};
BatchVertex read_vertex(std::span<const std::uint8_t> array, std::size_t index);
QuadInstance read_quad(std::span<const std::uint8_t> quads, std::size_t index);

/// Alpha of a transparency percentage: 255 at 0, 26 from 90 up.
std::uint8_t transparency_alpha(std::uint8_t transparency);
/// White on a dark background, black on a light one.
Rgb contrast_colour(const Rgb& background);
/// The premultiplied colour a primitive is shown in over the background (contrast
/// flag and transparency applied).
Rgba primitive_display_colour(const render::DisplayPrimitive& p, const Rgb& background);
/// The same colour not premultiplied, for the interface painter (which blends by alpha
/// itself).
Rgba primitive_straight_colour(const render::DisplayPrimitive& p, const Rgb& background);
/// The width in window pixels a stroke of that lineweight (millimetres) is shown at:
/// 1 unless lineweights are shown, else width × 3.78 clamped to 1..12.
float shown_line_width(float width_mm, bool show_lineweights);

/// Builds the batches of every primitive except construction lines and rays and, with
/// `leave_out`, the primitives of that entity. Positions are relative to `origin`.
GpuBatches build_gpu_batches(const render::DisplayList& list, geom::Vec2 origin, const Rgb& background,
                             bool show_lineweights, std::optional<std::uint64_t> leave_out);

/// Appends one wide-stroke instance from a to b (width in window pixels, start 0).
void push_quad_instance(std::vector<std::uint8_t>& quads, float ax, float ay, float bx, float by, const Rgba& color,
                        float width, float start = 0.0f);

/// The origin batch vertices are stored relative to: the centre of the extents, or,
/// when the drawing is more than 2000 view heights across, the view centre snapped to
/// a lattice of 64 view heights (so far zooms into huge drawings keep their precision
/// and small moves keep the origin); (0, 0) for empty extents.
geom::Vec2 canvas_vertex_origin(const geom::Extents& extents, geom::Vec2 view_centre, double visible_height);

/// Wide outlines of chosen primitives (selection and hover highlights): strokes as
/// quads with dashes running on across vertices, fills half strength (or outlined),
/// background fills outlined, points as 3-pixel squares. No lines, no segments.
GpuBatches build_highlight_batches(const render::DisplayList& list, std::span<const std::size_t> primitives,
                                   geom::Vec2 origin, const Rgba& color, float width, bool outline_fills);


/// One buffer's worth of an array: bytes [offset, offset + bytes) holding `count`
/// elements.
struct ChunkRange {
  std::size_t offset = 0, bytes = 0;
  std::uint32_t count = 0;
  friend bool operator==(const ChunkRange&, const ChunkRange&) = default;
};
/// How an array of `total` bytes is cut into buffers of at most `max_bytes` (a piece
/// smaller than one element is left out).
std::vector<ChunkRange> plan_chunks(std::size_t total, std::size_t max_bytes, std::size_t element_bytes);

}  // namespace quodra::ui::gpu
