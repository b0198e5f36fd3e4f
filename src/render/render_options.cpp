// Completing a render request: relative point sizes need a reference length.
#include "render/render_options.h"

#include <cmath>
#include <limits>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::render {

namespace {

void add3(geom::Extents& b, const doc::Vec3& p) { b.add(p.xy()); }

void entity_box(geom::Extents& b, const doc::Entity& e) {
  e.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, doc::Line>) { add3(b, r.a); add3(b, r.b); }
    else if constexpr (std::is_same_v<T, doc::Circle> || std::is_same_v<T, doc::Arc>) {
      b.add({r.center.x - r.radius, r.center.y - r.radius});
      b.add({r.center.x + r.radius, r.center.y + r.radius});
    } else if constexpr (std::is_same_v<T, doc::Point>) add3(b, r.p);
    else if constexpr (std::is_same_v<T, doc::LwPolyline>) { for (const auto& v : r.vertices) b.add(v.p); }
    else if constexpr (std::is_same_v<T, doc::Text> || std::is_same_v<T, doc::MText>) add3(b, r.insert);
    else if constexpr (std::is_same_v<T, doc::Insert>) add3(b, r.insert);
    else if constexpr (std::is_same_v<T, doc::Spline>) { for (auto p : r.control) b.add(p); }
    else if constexpr (std::is_same_v<T, doc::Ellipse>) {
      double m = std::hypot(r.major.x, r.major.y);
      b.add({r.center.x - m, r.center.y - m});
      b.add({r.center.x + m, r.center.y + m});
    } else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace>) {
      for (const auto& c : r.corners) add3(b, c);
    } else if constexpr (std::is_same_v<T, doc::Hatch>) {
      for (const auto& l : r.loops)
        for (const auto& v : l.vertices) b.add(v.p);
    }
  });
}

std::optional<double> lenient_real(const doc::HeaderMap& h, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(h, name);
  if (!v) return std::nullopt;
  auto r = doc::header_value_as_real(*v);
  if (!r || !std::isfinite(*r)) return std::nullopt;
  return r;
}

}  // namespace

geom::Extents space_extents(const doc::Drawing& drawing, std::optional<std::string_view> layout) {
  geom::Extents box;
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (store) store->for_each([&](const doc::Entity& e) { entity_box(box, e); });
  return box;
}

RenderOptions make_render_options(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                  const RenderOptions& request) {
  RenderOptions out = request;
  if (auto size = lenient_real(drawing.header, "PDSIZE"); size && *size > 0) return out;
  const doc::HeaderValue* mode_v = doc::header_var(drawing.header, "PDMODE");
  if (!mode_v) return out;
  std::int64_t mode = doc::header_value_as_int(*mode_v).value_or(0);
  int shape = static_cast<int>(mode & 31);
  bool needs = shape == 2 || shape == 3 || shape == 4 || (mode & 96) != 0;
  if (!needs || (std::isfinite(out.point_size_reference) && out.point_size_reference > 0)) return out;
  geom::Extents box = space_extents(drawing, layout);
  if (box.is_empty()) {
    out.point_size_reference = 0;
    return out;
  }
  const double big = std::numeric_limits<double>::max();
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  if (std::isinf(w)) w = big;
  if (std::isinf(h)) h = big;
  out.point_size_reference = std::fmax(0.001 * w, h);
  return out;
}

}  // namespace quodra::render
