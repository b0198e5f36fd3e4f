// Display lists to GPU vertex arrays.
#include "ui/gpu/gpu_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "render/fill_outline.h"

namespace quodra::ui::gpu {

namespace {

// Bounds the work for one mask, which compares its box with each stored one.
constexpr std::size_t kMaxThinBoxes = 64;

void put_f32(std::uint8_t* at, float v) { std::memcpy(at, &v, 4); }
float get_f32(const std::uint8_t* at) {
  float v;
  std::memcpy(&v, at, 4);
  return v;
}

// Appends x and y as floats, then four colour bytes. The origin is subtracted in double before
// narrowing: 10000000.25 as a float loses its fraction, but less an origin of 10000000 it is
// exactly 0.25.
void push_vertex(std::vector<std::uint8_t>& array, geom::Vec2 p, geom::Vec2 origin, const Rgba& c) {
  const std::size_t at = array.size();
  array.resize(at + kLineVertexBytes);
  put_f32(&array[at], static_cast<float>(p.x - origin.x));
  put_f32(&array[at + 4], static_cast<float>(p.y - origin.y));
  std::memcpy(&array[at + 8], c.data(), 4);
}

// The run's points, or an empty span when it reaches past its array, so callers need only handle
// short runs. The sum is 64-bit and cannot wrap.
std::span<const geom::Vec2> run_of(const render::DisplayList& list, const render::DisplayPrimitive& p) {
  const auto& src = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
  if (std::uint64_t{p.first} + p.count > src.size()) return {};
  return {src.data() + p.first, p.count};
}

geom::Extents box_of(std::span<const geom::Vec2> pts) {
  geom::Extents b;
  for (geom::Vec2 q : pts) b.add(q);
  return b;
}

bool boxes_meet(const geom::Extents& a, const geom::Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// Scales alpha along with the colour, so a premultiplied colour stays premultiplied. Rounds to
// nearest: 255 at 0.5 gives 128.
Rgba times(const Rgba& c, double f) {
  Rgba out;
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(std::clamp(c[i] * f + 0.5, 0.0, 255.0));
  return out;
}

}  // namespace

BatchVertex read_vertex(std::span<const std::uint8_t> array, std::size_t index) {
  const std::uint8_t* at = array.data() + index * kLineVertexBytes;
  BatchVertex v{get_f32(at), get_f32(at + 4), {}};
  std::memcpy(v.color.data(), at + 8, 4);
  return v;
}

// The offsets mirror push_quad_instance: two end points, colour at 16, width at 20, start at 24. A
// change to one needs the same change to the other. The index is not checked.
QuadInstance read_quad(std::span<const std::uint8_t> quads, std::size_t index) {
  const std::uint8_t* at = quads.data() + index * kQuadInstanceBytes;
  QuadInstance q{get_f32(at), get_f32(at + 4), get_f32(at + 8), get_f32(at + 12), {}, get_f32(at + 20),
                 get_f32(at + 24)};
  std::memcpy(q.color.data(), at + 16, 4);
  return q;
}

// Transparency is a percentage capped at 90, so nothing vanishes entirely: 0 gives 255, 50 gives
// 128, and 90 or more gives 26.
std::uint8_t transparency_alpha(std::uint8_t transparency) {
  const int t = std::min<int>(transparency, 90);
  return static_cast<std::uint8_t>(((100 - t) * 255 + 50) / 100);
}

// White on dark and black on light, by weighted brightness: grey 127 gives 0.498 and so white,
// grey 128 gives 0.502 and so black.
Rgb contrast_colour(const Rgb& bg) {
  const double lum = (0.2126 * bg[0] + 0.7152 * bg[1] + 0.0722 * bg[2]) / 255.0;
  const std::uint8_t v = lum < 0.5 ? 255 : 0;
  return {v, v, v};
}

// Premultiplied by alpha: (200, 100, 50) at transparency 50 becomes (100, 50, 25, 128). Any colour
// flag replaces the stored colour with the contrast colour.
Rgba primitive_display_colour(const render::DisplayPrimitive& p, const Rgb& background) {
  Rgb c{p.red, p.green, p.blue};
  if (p.color_flags) c = contrast_colour(background);
  const std::uint32_t a = transparency_alpha(p.transparency);
  Rgba out{0, 0, 0, static_cast<std::uint8_t>(a)};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>((c[i] * a + 127) / 255);
  return out;
}

Rgba primitive_straight_colour(const render::DisplayPrimitive& p, const Rgb& background) {
  const Rgb c = p.color_flags ? contrast_colour(background) : Rgb{p.red, p.green, p.blue};
  return {c[0], c[1], c[2], transparency_alpha(p.transparency)};
}

float shown_line_width(float width_mm, bool show_lineweights) {
  // Written as a negated comparison so that a NaN width also takes the minimum.
  if (!show_lineweights || !(width_mm > 0)) return kMinLineWidth;
  return static_cast<float>(std::clamp(width_mm * kPixelsPerMm, double{kMinLineWidth}, double{kMaxLineWidth}));
}

void push_quad_instance(std::vector<std::uint8_t>& quads, float ax, float ay, float bx, float by, const Rgba& color,
                        float width, float start) {
  const std::size_t at = quads.size();
  quads.resize(at + kQuadInstanceBytes);
  put_f32(&quads[at], ax);
  put_f32(&quads[at + 4], ay);
  put_f32(&quads[at + 8], bx);
  put_f32(&quads[at + 12], by);
  std::memcpy(&quads[at + 16], color.data(), 4);
  put_f32(&quads[at + 20], width);
  put_f32(&quads[at + 24], start);
}

// Sorts primitives into separate arrays for fills, thin lines and quads, which loses the list
// order between the arrays. The segments keep that order only where a mask must hide earlier
// strokes; a plain fill never starts one.
GpuBatches build_gpu_batches(const render::DisplayList& list, geom::Vec2 origin, const Rgb& background,
                             bool show_lineweights, std::optional<std::uint64_t> leave_out) {
  GpuBatches out;
  const Rgba mask{background[0], background[1], background[2], 255};
  std::size_t stroke_segments = 0;
  for (const render::DisplayPrimitive& p : list.primitives)
    if (p.kind == render::PrimitiveKind::Stroke && p.count > 1) stroke_segments += p.count - 1;
  // Two vertices per segment. The cap keeps a count far beyond the stored vertices from reserving
  // huge memory; it is only a reservation, and the array still grows when needed.
  out.lines.reserve(std::min(stroke_segments, list.vertices.size()) * 2 * kLineVertexBytes);
  out.fills.reserve(list.fill_vertices.size() / 3 * 3 * kLineVertexBytes);

  // Boxes of the thin strokes since the last break: a background fill breaks the draw
  // order only when it could cover one of them. Past 64 boxes the test gives up and
  // any background fill after lines breaks.
  std::vector<geom::Extents> thin_boxes;
  bool boxes_on = true;
  std::size_t lines_at_break = 0, quads_at_break = 0;
  auto offset = [&](geom::Vec2 q) { return std::pair{float(q.x - origin.x), float(q.y - origin.y)}; };

  for (const render::DisplayPrimitive& p : list.primitives) {
    if (leave_out && p.entity == *leave_out) continue;
    const std::span<const geom::Vec2> pts = run_of(list, p);
    switch (p.kind) {
      case render::PrimitiveKind::Stroke: {
        if (pts.size() < 2) break;
        const Rgba c = primitive_display_colour(p, background);
        const float w = shown_line_width(p.width, show_lineweights);
        // Strokes wider than a pixel become one quad per segment and leave no box, since a mask
        // breaks on any quad since the last break.
        if (w > 1.0f) {
          for (std::size_t i = 1; i < pts.size(); ++i) {
            auto [ax, ay] = offset(pts[i - 1]);
            auto [bx, by] = offset(pts[i]);
            push_quad_instance(out.quads, ax, ay, bx, by, c, w);
          }
          break;
        }
        if (boxes_on) {
          // The 65th thin stroke since the break switches the test off; the boxes are not
          // consulted again until a break resets them.
          if (thin_boxes.size() >= kMaxThinBoxes) boxes_on = false, thin_boxes.clear();
          else thin_boxes.push_back(box_of(pts));
        }
        for (std::size_t i = 1; i < pts.size(); ++i) {
          push_vertex(out.lines, pts[i - 1], origin, c);
          push_vertex(out.lines, pts[i], origin, c);
        }
        break;
      }
      case render::PrimitiveKind::Fill: {
        const Rgba c = primitive_display_colour(p, background);
        for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
          for (int k = 0; k < 3; ++k) push_vertex(out.fills, pts[i + k], origin, c);
        break;
      }
      case render::PrimitiveKind::Mask: {
        // Counts taken before the mask's own triangles are added, so they mark the end of what it
        // may have to cover.
        const std::size_t lines_now = out.line_vertices(), quads_now = out.quad_instances();
        const geom::Extents box = box_of(pts);
        bool covers = false;
        if (lines_now > lines_at_break) {
          if (!boxes_on) covers = true;
          else if (!box.is_empty())
            covers = std::any_of(thin_boxes.begin(), thin_boxes.end(),
                                 [&](const geom::Extents& t) { return !t.is_empty() && boxes_meet(t, box); });
        }
        if (covers || quads_now > quads_at_break) {
          // The entry holds the end positions of the three arrays. A two-point thin line followed
          // by a mask over it gives {0, 2, 0}, and the mask's triangles then open the next
          // stretch.
          out.segments.push_back({out.fill_vertices(), lines_now, quads_now});
          lines_at_break = lines_now, quads_at_break = quads_now;
          // Strokes before the break are already ordered below later masks, so their boxes must
          // not cause another one.
          thin_boxes.clear();
          boxes_on = true;
        }
        for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
          for (int k = 0; k < 3; ++k) push_vertex(out.fills, pts[i + k], origin, mask);
        break;
      }
      case render::PrimitiveKind::Point: {
        if (pts.empty()) break;
        auto [x, y] = offset(pts[0]);
        // Both ends are the same: a point is a quad of no length, and its width alone gives it
        // size.
        push_quad_instance(out.quads, x, y, x, y, primitive_display_colour(p, background), 1.5f);
        break;
      }
      case render::PrimitiveKind::Xline:
      case render::PrimitiveKind::Ray:
        break;  // drawn across the view every frame, outside the batches
    }
  }
  // The stretch after the last break gets no entry; it runs to the ends of the arrays.
  return out;
}

geom::Vec2 canvas_vertex_origin(const geom::Extents& e, geom::Vec2 centre, double visible_height) {
  // Empty or NaN extents fail these comparisons and give the zero origin.
  if (!(e.min.x <= e.max.x) || !(e.min.y <= e.max.y)) return {0, 0};
  const double w = geom::bbox_width(e), h = geom::bbox_height(e);
  const double c = visible_height;
  // Far larger drawings than the view take an origin near the view centre, where float offsets
  // stay small. Snapping to a grid of 64 view heights keeps it unchanged over small pans: at
  // height 10 the cell is 640, and centres 1000 and 1100 both give 1280.
  if (std::isfinite(centre.x) && std::isfinite(centre.y) && c > 0 && std::max(w, h) > 2000 * c) {
    const double cell = 64 * c;
    return {std::round(centre.x / cell) * cell, std::round(centre.y / cell) * cell};
  }
  return geom::point_midpoint(e.min, e.max);
}

// Builds an overlay for the chosen primitives alone, in one colour and without segments. Indices
// past the end of the list are skipped.
GpuBatches build_highlight_batches(const render::DisplayList& list, std::span<const std::size_t> primitives,
                                   geom::Vec2 origin, const Rgba& color, float width, bool outline_fills) {
  GpuBatches out;
  const Rgba half = times(color, 0.5);
  auto stroke = [&](std::span<const geom::Vec2> pts) {
    // Each segment starts at the length already covered, in drawing units, so a pattern can run on
    // across corners: (0,0), (3,4), (3,10) gives starts 0 and 5. Every outline loop begins again
    // at 0.
    double along = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      push_quad_instance(out.quads, float(pts[i - 1].x - origin.x), float(pts[i - 1].y - origin.y),
                         float(pts[i].x - origin.x), float(pts[i].y - origin.y), color, width, float(along));
      along += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    }
  };
  for (std::size_t index : primitives) {
    if (index >= list.primitives.size()) continue;
    const render::DisplayPrimitive& p = list.primitives[index];
    const std::span<const geom::Vec2> pts = run_of(list, p);
    switch (p.kind) {
      case render::PrimitiveKind::Stroke: stroke(pts); break;
      case render::PrimitiveKind::Fill:
        if (!outline_fills) {
          for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
            for (int k = 0; k < 3; ++k) push_vertex(out.fills, pts[i + k], origin, half);
          break;
        }
        // An outlined fill takes the same path as a mask, which is outlined whatever the flag
        // says.
        [[fallthrough]];
      case render::PrimitiveKind::Mask:
        for (const auto& loop : render::fill_outline_loops(pts)) stroke(loop);
        break;
      case render::PrimitiveKind::Point:
        if (!pts.empty()) {
          const float x = float(pts[0].x - origin.x), y = float(pts[0].y - origin.y);
          push_quad_instance(out.quads, x, y, x, y, color, 3.0f);
        }
        break;
      case render::PrimitiveKind::Xline:
      case render::PrimitiveKind::Ray: break;
    }
  }
  return out;
}

// Splits a byte range at multiples of max_bytes: 100 bytes in chunks of 48 with 12-byte elements
// give two chunks of four elements. A zero chunk size would never advance the loop, and a zero
// element size would divide by zero, so both return an empty plan.
std::vector<ChunkRange> plan_chunks(std::size_t total, std::size_t max_bytes, std::size_t element_bytes) {
  std::vector<ChunkRange> out;
  if (max_bytes == 0 || element_bytes == 0) return out;
  for (std::size_t at = 0; at < total; at += max_bytes) {
    const std::size_t bytes = std::min(max_bytes, total - at);
    // A remainder too short for one element gets no chunk, like the last 4 bytes of those 100.
    if (bytes < element_bytes) continue;
    const std::size_t count = bytes / element_bytes;
    out.push_back({at, bytes, count > UINT32_MAX ? 0u : static_cast<std::uint32_t>(count)});
  }
  return out;
}

}  // namespace quodra::ui::gpu
