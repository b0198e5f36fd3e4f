// The basic shapes of an SVG file as entities, and the one door every entity of an
// import goes through.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "io/svg_import/svg_import.h"
#include "io/svg_import/svg_importer.h"

namespace quodra::io {

namespace {

// Each point takes two numbers, so a points attribute is read up to 200002 numbers and whatever
// follows is ignored.
constexpr std::size_t kMaxShapePoints = 100001;

// Shapes store drawing coordinates, so each point has to go through the current matrix exactly
// once. SVG is flat, hence z is 0.
doc::Vec3 mapped(const SvgImporter& im, double x, double y) {
  const geom::Vec2 p = im.matrix().apply({x, y});
  return {p.x, p.y, 0.0};
}

// A missing attribute and an unreadable one both give 0, and a negative value comes through
// unchanged. Callers therefore check sizes themselves.
double coordinate(const SvgElement& e, std::string_view name) {
  auto text = svg_attr(e, name);
  if (!text) return 0.0;
  return parse_svg_length(*text).value_or(0.0);
}

doc::LwPolyline polyline_of(std::vector<geom::PolyVertex> vertices, bool closed) {
  doc::LwPolyline p;
  p.vertices = std::move(vertices);
  p.closed = closed;
  return p;
}

// Adds a circle when the matrix keeps the two radii equal and at right angles, otherwise a full
// ellipse. Expects radii above zero; both callers check that. A shape whose image shrinks to a
// point in the ellipse branch is dropped without an error.
SvgResult add_svg_ellipse(SvgImporter& im, double cx, double cy, double rx, double ry) {
  const geom::Affine2& m = im.matrix();
  const doc::Vec3 c = mapped(im, cx, cy);
  // The images of the two radii. They are directions, so only the linear part of the matrix
  // applies and the translation stays out.
  const geom::Vec2 o{rx * m.a, rx * m.b}, u{ry * m.c, ry * m.d};
  const double r1 = geom::length(o), r2 = geom::length(u), w = geom::dot(o, u);
  // Equal lengths and a zero dot product mean the image is still a circle. Both tolerances are
  // relative, so the test works the same for tiny and huge shapes.
  const bool round = std::fabs(r1 - r2) <= 1e-9 * (r1 + r2) && std::fabs(w) <= 1e-9 * r1 * r2;
  if (std::isfinite(r1) && std::isfinite(r2) && round) return add_svg_entity(im, doc::Circle{c, r1});
  // The image of a circle under the matrix: its semi-axes are the square roots of the
  // eigenvalues of the Gram matrix of the two axis images.
  const double p = geom::dot(o, o), q = geom::dot(u, u), t = p + q;
  // Rounding can push the discriminant slightly below zero when both axes are nearly equal; the
  // clamp keeps the root real. With radii 5 and 3 and no transform, p = 25, q = 9, t = 34 and k =
  // 16, so l1 = 25, l2 = 9, the major semi-axis is 5 and the ratio 0.6.
  const double k = std::sqrt(std::max(t * t - 4 * (p * q - w * w), 0.0));
  const double l1 = (t + k) / 2, l2 = (t - k) / 2;
  const double major = std::sqrt(std::max(l1, 0.0));
  // Written as a negated comparison so that NaN is dropped as well.
  if (!(major > std::numeric_limits<double>::epsilon())) return {};
  geom::Vec2 g;
  if (std::fabs(w) <= 1e-12 * std::max(t, 1.0)) {
    // With no cross term the eigenvectors are the axes themselves, and the general formula below
    // could yield a zero vector. The longer image becomes the major axis.
    g = q > p ? geom::Vec2{0, 1} : geom::Vec2{1, 0};
  } else {
    // The eigenvector of the Gram matrix for l1, as weights of the two radius images and not as a
    // direction in the drawing.
    const geom::Vec2 v{w, l1 - p};
    const double len = geom::length(v);
    if (!(len > std::numeric_limits<double>::epsilon())) return {};
    g = v / len;
  }
  // The weights turn back into a drawing vector here; its length is the major semi-axis.
  const geom::Vec2 axis = o * g.x + u * g.y;
  doc::Ellipse e;
  e.center = c;
  e.major = {axis.x, axis.y, 0.0};
  // A matrix that flattens the shape gives l2 = 0; the lower bound keeps the ratio above zero, the
  // upper one absorbs rounding past 1.
  e.ratio = std::clamp(std::sqrt(std::max(l2, 0.0)) / major, 1e-9, 1.0);
  e.start = 0.0;
  e.end = geom::kTau;
  return add_svg_entity(im, e);
}

SvgResult import_svg_line(SvgImporter& im, const SvgElement& e) {
  return add_svg_entity(im, doc::Line{mapped(im, coordinate(e, "x1"), coordinate(e, "y1")),
                                      mapped(im, coordinate(e, "x2"), coordinate(e, "y2"))});
}

// Polygon and polyline differ only in the closed flag. Reading stops at the first thing that is
// not a number, and the points before it are kept.
SvgResult import_svg_points(SvgImporter& im, const SvgElement& e, bool closed) {
  auto text = svg_attr(e, "points");
  if (!text) return {};
  const std::vector<double> n = svg_number_list(*text, 2 * kMaxShapePoints);
  // Fewer than two whole points make no shape, which is not an error.
  if (n.size() < 4) return {};
  std::vector<geom::PolyVertex> vertices;
  vertices.reserve(n.size() / 2);
  // The loop bound drops an unpaired last number: "0,0 10,0 5" gives two points.
  for (std::size_t i = 0; i + 1 < n.size(); i += 2) vertices.push_back({mapped(im, n[i], n[i + 1]).xy()});
  return add_svg_entity(im, polyline_of(std::move(vertices), closed));
}

// The corners are mapped one by one, so a rotated or skewed rectangle keeps its true outline as a
// closed polyline.
SvgResult import_svg_rect(SvgImporter& im, const SvgElement& e) {
  const double x = coordinate(e, "x"), y = coordinate(e, "y");
  const double w = coordinate(e, "width"), h = coordinate(e, "height");
  if (!svg_attr(e, "height") || !(w > 0) || !(h > 0)) return {};
  auto positive = [&](std::string_view name) {
    auto text = svg_attr(e, name);
    auto v = text ? parse_svg_length(*text) : std::nullopt;
    return v && *v > 0;
  };
  // Rounded corners come in as square ones; the rectangle is counted once, even with both radii
  // set.
  if (positive("rx") || positive("ry")) im.count_left_out(LeftOutKind::RoundedRect);
  return add_svg_entity(im, polyline_of({{mapped(im, x, y).xy()},
                                         {mapped(im, x + w, y).xy()},
                                         {mapped(im, x + w, y + h).xy()},
                                         {mapped(im, x, y + h).xy()}},
                                        true));
}

// A missing, unreadable, zero or negative radius draws nothing and reports nothing.
SvgResult import_svg_circle(SvgImporter& im, const SvgElement& e) {
  auto text = svg_attr(e, "r");
  auto r = text ? parse_svg_length(*text) : std::nullopt;
  if (!r || !(*r > 0)) return {};
  return add_svg_ellipse(im, coordinate(e, "cx"), coordinate(e, "cy"), *r, *r);
}

SvgResult import_svg_ellipse(SvgImporter& im, const SvgElement& e) {
  const double rx = coordinate(e, "rx");
  if (!svg_attr(e, "ry")) return {};
  const double ry = coordinate(e, "ry");
  if (!(rx > 0) || !(ry > 0)) return {};
  return add_svg_ellipse(im, coordinate(e, "cx"), coordinate(e, "cy"), rx, ry);
}

}  // namespace

// Exact, case-sensitive match against the elements that are passed over when importing.
bool svg_skipped_name(std::string_view n) {
  static constexpr std::string_view kSkipped[] = {"defs",   "mask",    "text",     "desc",     "style",
                                                  "image",  "title",   "symbol",   "marker",   "filter",
                                                  "pattern", "clipPath", "metadata", "linearGradient",
                                                  "radialGradient"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), n) != std::end(kSkipped);
}

namespace {

bool finite3(const geom::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Transforms that scale beyond the range of doubles can map a shape to infinity; the
// drawing must never hold such a coordinate.
bool finite_shape(const doc::EntityKind& kind) {
  if (const auto* l = kind.get_if<doc::Line>()) return finite3(l->a) && finite3(l->b);
  if (const auto* c = kind.get_if<doc::Circle>()) return finite3(c->center) && std::isfinite(c->radius);
  if (const auto* e = kind.get_if<doc::Ellipse>()) return finite3(e->center) && finite3(e->major) && std::isfinite(e->ratio);
  if (const auto* p = kind.get_if<doc::LwPolyline>())
    return std::all_of(p->vertices.begin(), p->vertices.end(),
                       [](const geom::PolyVertex& v) { return geom::is_finite(v.p) && std::isfinite(v.bulge); });
  if (const auto* s = kind.get_if<doc::Spline>())
    return std::all_of(s->control.begin(), s->control.end(), [](geom::Vec2 v) { return geom::is_finite(v); }) &&
           std::all_of(s->knots.begin(), s->knots.end(), [](double k) { return std::isfinite(k); });
  // Kinds not listed above pass unchecked, so a new kind of shape needs its own test here.
  return true;
}

}  // namespace

// Checks come before the drawing is touched: finite coordinates, then the element count, then the
// geometry budget. The first failure is returned as a message and nothing is added.
SvgResult add_svg_entity(SvgImporter& im, doc::EntityKind kind) {
  if (!finite_shape(kind)) return std::unexpected(std::string("SVG: a shape lies beyond the coordinates a drawing can hold"));
  if (++im.element_count > kSvgElementLimit)
    return std::unexpected(fmt::format("SVG: more than {} elements", kSvgElementLimit));
  // A polyline costs its vertices and a spline its control points, anything else 1. The cost has
  // to be read before the kind is moved into the drawing.
  std::uint64_t cost = 1;
  if (const auto* p = kind.get_if<doc::LwPolyline>()) cost = p->vertices.size();
  else if (const auto* s = kind.get_if<doc::Spline>()) cost = s->control.size();
  // Compared before subtracting, so the budget never drops below zero.
  if (im.geometry_budget < cost) return std::unexpected(std::string("SVG: too much generated geometry"));
  im.geometry_budget -= cost;
  doc::Common common = doc::default_common();
  common.layer = im.current_layer;
  auto added = doc::add_entity(im.drawing, doc::Space::model(), std::move(common), std::move(kind));
  if (!added) return std::unexpected("SVG: " + doc::doc_error_display(added.error()));
  return {};
}

// Dispatches one element by name. Names it does not know, groups included, give success without an
// entity.
SvgResult import_svg_element(SvgImporter& im, const SvgElement& e) {
  // Inside a skipped element nothing is drawn or counted, whatever its name.
  if (im.skip_depth > 0) return {};
  if (svg_skipped_name(e.name)) {
    // Only visible text and images count as left out; a hidden one is no loss to the drawing.
    if (!svg_element_hidden(e)) {
      if (e.name == "text") im.count_left_out(LeftOutKind::Text);
      if (e.name == "image") im.count_left_out(LeftOutKind::RasterImage);
    }
    return {};
  }
  if (svg_element_hidden(e)) return {};
  const std::string_view n = e.name;
  if (n == "use") im.count_left_out(LeftOutKind::UseCopy);
  else if (n == "path") return import_svg_path(im, e);
  else if (n == "rect") return import_svg_rect(im, e);
  else if (n == "line") return import_svg_line(im, e);
  else if (n == "circle") return import_svg_circle(im, e);
  else if (n == "polygon") return import_svg_points(im, e, true);
  else if (n == "ellipse") return import_svg_ellipse(im, e);
  else if (n == "polyline") return import_svg_points(im, e, false);
  return {};
}

}  // namespace quodra::io
