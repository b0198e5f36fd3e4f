// Frames are laid out by the model; here the runs are measured in their font, and the
// symbols stay vector geometry so that they show whatever fonts the machine has.
#include "render/tolerance_frame.h"

#include <cmath>

#include "base/overloads.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing_lookup.h"
#include "geom/arc.h"
#include "render/text_boxes.h"

namespace quodra::render {

using geom::Vec2;

namespace {

// A run is plain text: its percent signs must not read as codes again.
std::string literal_text(std::string_view run) {
  std::string out;
  for (char c : run) {
    if (c == '%') out += "%%%";
    else out += c;
  }
  return out;
}

doc::Text run_text(std::string_view run, Vec2 at, double height, double rotation, const std::string& style,
                   double width_factor) {
  doc::Text t;
  t.insert = {at.x, at.y, 0};
  t.height = height;
  t.rotation = rotation;
  t.style = style;
  t.width_factor = width_factor;
  t.value = literal_text(run);
  return t;
}

// An angle in [0, 2pi); one that rounds up to 2pi, or is not finite, is 0.
double reduced_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  const double r = std::fmod(a, 2 * geom::kPi);
  const double out = r < 0 ? r + 2 * geom::kPi : r;
  return out >= 2 * geom::kPi ? 0.0 : out;
}

}  // namespace

ToleranceTextStyle tolerance_text_style(const doc::Drawing& drawing, const doc::Tolerance& t) {
  ToleranceTextStyle out;
  const doc::DimStyle* style = doc::dim_style_by_name(drawing, t.style);
  out.name = style ? style->text_style : doc::standard_dim_style().text_style;
  // The runs are measured and shown as wide as their text style sets them.
  const doc::TextStyle& ts = text_style_or_standard(drawing, out.name);
  if (std::isfinite(ts.width_factor) && ts.width_factor > 0) out.width_factor = ts.width_factor;
  if (std::isfinite(ts.oblique)) out.oblique = ts.oblique;
  return out;
}

doc::FrameLayout tolerance_frame_layout(const doc::Drawing& drawing, const doc::Tolerance& t) {
  const ToleranceTextStyle style = tolerance_text_style(drawing, t);
  const doc::DimTextMetrics m = doc::dim_text_metrics(t.style, drawing);
  // A direction that is not a number, or has no length, lays the frame out unturned.
  const Vec2 dir = t.dir.xy();
  double rotation = 0.0;
  if (geom::is_finite(dir) && geom::length(dir) > 1e-12) {
    rotation = std::atan2(dir.y, dir.x);
    if (rotation < 0) rotation += 2 * geom::kPi;
  }
  auto width = [&](std::string_view run, double h) {
    const auto corners = text_corners(drawing, run_text(run, {0, 0}, h, 0, style.name, style.width_factor));
    return corners ? geom::length((*corners)[1] - (*corners)[0]) : 0.0;
  };
  return doc::layout_tolerance_frame(t.text, t.insert.xy(), rotation, m.height, m.gap, width);
}

std::vector<Vec2> frame_shape_points(const doc::FramePrimitive& shape, double tolerance) {
  std::vector<Vec2> out;
  std::visit(base::Overloads{
                 [&](const doc::FramePolyline& l) { out = l.points; },
                 [&](const doc::FrameCircle& c) {
                   geom::arc_points({c.center, std::fabs(c.radius), 0.0, 2 * geom::kPi}, tolerance, out);
                 },
                 [&](const doc::FrameArc& a) {
                   geom::arc_points({a.center, std::fabs(a.radius), reduced_angle(a.start), reduced_angle(a.end)},
                                    tolerance, out);
                 },
                 [&](const doc::FrameTriangle& t) { out.assign(t.points.begin(), t.points.end()); },
             },
             shape);
  return out;
}

std::optional<doc::EntityKind> tolerance_frame_piece(const doc::FramePrimitive& piece) {
  auto at = [](Vec2 p) { return doc::Vec3{p.x, p.y, 0}; };
  return std::visit(
      base::Overloads{
          [&](const doc::FramePolyline& l) -> std::optional<doc::EntityKind> {
            if (l.points.size() < 2) return std::nullopt;
            if (l.points.size() == 2) return doc::Line{at(l.points[0]), at(l.points[1])};
            doc::LwPolyline p;
            for (Vec2 q : l.points) p.vertices.push_back({q});
            return p;
          },
          [&](const doc::FrameCircle& c) -> std::optional<doc::EntityKind> {
            return doc::Circle{at(c.center), std::fabs(c.radius)};
          },
          [&](const doc::FrameArc& a) -> std::optional<doc::EntityKind> {
            return doc::Arc{at(a.center), std::fabs(a.radius), reduced_angle(a.start), reduced_angle(a.end)};
          },
          [&](const doc::FrameTriangle& t) -> std::optional<doc::EntityKind> {
            return doc::Solid{{at(t.points[0]), at(t.points[1]), at(t.points[2]), at(t.points[2])}};
          },
      },
      piece);
}

std::vector<doc::Text> tolerance_frame_texts(const doc::FrameLayout& layout, const ToleranceTextStyle& style) {
  std::vector<doc::Text> out;
  for (const doc::PlacedText& p : layout.texts)
    out.push_back(run_text(p.text, {p.x, p.y}, p.height, p.rotation, style.name, style.width_factor));
  return out;
}

}  // namespace quodra::render
