// The survey scale bar's geometry.
#include "engine/annotation/scale_bar_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quodra::engine {

namespace {

// Turns the settings of a survey scale bar into drawing geometry in two steps. scale_bar_items
// checks the input, takes a round length from default_scale_bar_length where none is given, and
// lays out blocks and labels around the corner. scale_bar_item_geometry then maps each item to one
// solid, polyline or text in the same order, without further checks. No state is kept between the
// steps, and the layer is not set in either.
constexpr double kMaxScale = 1000000;
constexpr double kMaxCoordinate = 1e9;

// At most three decimals without trailing zeros: 12.5, 100, 0.333.
std::string scale_label_text(double v) {
  // The fixed form puts a point before the decimals, so stripping zeros stops there: 100.000
  // becomes "100." and then "100", not "1".
  std::string s = fmt::format("{:.3f}", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

double default_scale_bar_length(double scale) {
  const double h = scale / 10;
  const int k = int(std::clamp(std::round(std::log10(h)), -12.0, 12.0));
  double best = 0, best_gap = 0;
  bool first = true;
  // Rounding the exponent can land a decade too high, so the neighbours are tried too. At 1:500 h
  // is 50 and k is 2, yet the answer, 5 times 10, lies in decade 1.
  for (int e = k - 1; e <= k + 1; ++e)
    for (double m : {1.0, 2.0, 5.0}) {
      const double v = m * std::pow(10.0, e);
      const double gap = std::fabs(std::log(v / h));
      if (first || gap < best_gap) {
        best = v;
        best_gap = gap;
        first = false;
      }
    }
  return best;
}

std::expected<std::vector<ScaleBarItem>, std::string> scale_bar_items(geom::Vec2 corner,
                                                                      const ScaleBarSettings& settings) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too; the
  // length test below does the same.
  if (!(settings.scale >= 1 && settings.scale <= kMaxScale))
    return std::unexpected("the scale must be between 1:1 and 1:1000000");
  if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || std::fabs(corner.x) > kMaxCoordinate ||
      std::fabs(corner.y) > kMaxCoordinate)
    return std::unexpected("the scale bar's position isn't a usable coordinate");
  const std::uint32_t divisions = settings.divisions.value_or(5);
  if (divisions < 1 || divisions > 20) return std::unexpected("a scale bar has 1 to 20 divisions");
  if (settings.length && !(*settings.length > 0 && *settings.length <= kMaxCoordinate))
    return std::unexpected("the scale bar's length must be a positive distance");
  // value_or computes the default even when a length is given, so the scale must have been checked
  // by now.
  const double length = settings.length.value_or(default_scale_bar_length(settings.scale));

  // One unit is 2.5 mm on paper at the drawing scale.
  const double u = settings.scale * 2.5 / 1000;
  const double w = length / divisions;
  const double x = corner.x, y = corner.y, top = y + 0.8 * u;
  std::vector<ScaleBarItem> items;
  items.reserve(2 * divisions + 2);
  for (std::uint32_t i = 0; i < divisions; ++i) {
    // Edges are computed from the index, not summed up, so a block's right edge equals the next
    // one's left edge exactly.
    const double x0 = x + i * w, x1 = x + (i + 1) * w;
    if (i % 2 == 0)
      items.push_back(ScaleBarBlock{{geom::Vec2{x0, y}, {x1, y}, {x1, top}, {x0, top}}});
    else
      items.push_back(ScaleBarOutline{{{x0, y}, {x1, y}, {x1, top}, {x0, top}, {x0, y}}});
  }
  // One figure more than there are divisions: 50 m in 5 parts reads 0, 10, 20, 30, 40 and "50 m".
  for (std::uint32_t k = 0; k <= divisions; ++k) {
    std::string text = scale_label_text(k * w);
    if (k == divisions) text += " m";
    items.push_back(ScaleBarLabel{std::move(text), {x + k * w, y + 1.3 * u}, u});
  }
  items.push_back(ScaleBarLabel{fmt::format("SCALE 1:{}", settings.scale), {x + length / 2, y - 1.5 * u}, u});
  return items;
}

std::vector<doc::EntityKind> scale_bar_item_geometry(const std::vector<ScaleBarItem>& items, std::string_view style) {
  std::vector<doc::EntityKind> out;
  out.reserve(items.size());
  for (const ScaleBarItem& item : items) {
    if (const auto* b = std::get_if<ScaleBarBlock>(&item)) {
      // A solid's third and fourth corners run back along the far side.
      const auto& c = b->corners;
      doc::Solid s;
      // Passing the corners in ring order would draw a bow tie instead of a rectangle.
      s.corners = {geom::Vec3{c[0].x, c[0].y, 0}, {c[1].x, c[1].y, 0}, {c[3].x, c[3].y, 0}, {c[2].x, c[2].y, 0}};
      out.emplace_back(std::move(s));
    } else if (const auto* o = std::get_if<ScaleBarOutline>(&item)) {
      doc::LwPolyline p;
      for (geom::Vec2 v : o->points) p.vertices.push_back(geom::PolyVertex{v});
      out.emplace_back(std::move(p));
    } else if (const auto* l = std::get_if<ScaleBarLabel>(&item)) {
      doc::Text t;
      t.insert = {l->at.x, l->at.y, 0};
      // Centred text is placed by its alignment point, so that has to be set along with the
      // insertion point.
      t.align_pt = t.insert;
      t.height = l->height;
      t.value = l->text;
      t.style = std::string(style);
      t.halign = doc::TextHAlign::Center;
      out.emplace_back(std::move(t));
    }
  }
  return out;
}

}  // namespace quodra::engine
