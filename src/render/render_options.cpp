// Completing a render request: relative point sizes need a reference length.
#include "render/render_options.h"

#include <cmath>
#include <limits>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "render/entity_extents.h"

namespace quodra::render {

namespace {

// Supplies a reference length for point symbols when the header makes their size relative and the
// request brings no usable one. Header reals that are missing, unreadable or not finite count as
// absent.
std::optional<double> lenient_real(const doc::HeaderMap& h, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(h, name);
  if (!v) return std::nullopt;
  auto r = doc::header_value_as_real(*v);
  if (!r || !std::isfinite(*r)) return std::nullopt;
  return r;
}

}  // namespace

RenderOptions make_render_options(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                  const RenderOptions& request) {
  RenderOptions out = request;
  if (auto size = lenient_real(drawing.header, "PDSIZE"); size && *size > 0) return out;
  const doc::HeaderValue* mode_v = doc::header_var(drawing.header, "PDMODE");
  if (!mode_v) return out;
  std::int64_t mode = doc::header_value_as_int(*mode_v).value_or(0);
  int shape = static_cast<int>(mode & 31);
  // A mode of 33 has shape 1 but bit 32 set, so it needs a size; plain 0 or 1 does not.
  bool needs = shape == 2 || shape == 3 || shape == 4 || (mode & 96) != 0;
  if (!needs || (std::isfinite(out.point_size_reference) && out.point_size_reference > 0)) return out;
  geom::Extents box = space_extents(drawing, layout);
  // An empty space has no extents to measure, so zero also replaces a negative or non-finite
  // request value.
  if (box.is_empty()) {
    out.point_size_reference = 0;
    return out;
  }
  const double big = std::numeric_limits<double>::max();
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  // Subtracting huge finite coordinates can overflow to infinity; the largest double stands in.
  if (std::isinf(w)) w = big;
  if (std::isinf(h)) h = big;
  out.point_size_reference = std::fmax(0.001 * w, h);
  return out;
}

}  // namespace quodra::render
