// Dimension layout: extension lines, the dimension line, arrowheads and the text.
#include "render/dimension_graphics.h"

#include <cmath>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "render/arrowheads.h"
#include "doc/header_vars.h"

namespace quodra::render {

namespace {

using geom::Vec2;

struct DimParams {
  double scale = 1.0, arrow = 0.18, text_height = 0.18, gap = 0.09, ext_offset = 0.0625, ext_extend = 0.18;
  int decimals = 4;
  ArrowKind arrow1 = ArrowKind::ClosedFilled, arrow2 = ArrowKind::ClosedFilled;
};

double field(const doc::DimStyle* style, const doc::Dimension& dim, const char* key, double fallback);

DimParams params_for(const doc::Drawing& d, const doc::Dimension& dim) {
  DimParams p;
  const doc::DimStyle* style = doc::dim_style_by_name(d, dim.style);
  if (!style) style = doc::dim_style_by_name(d, "Standard");
  double scale = field(style, dim, "scale", 0.0);
  if (!(scale > 0) || !std::isfinite(scale)) scale = doc::header_real_or(d.header, "DIMSCALE", 1.0);
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
  p.scale = scale;
  p.arrow = field(style, dim, "arrowSize", 0.18) * scale;
  p.text_height = field(style, dim, "textHeight", 0.18) * scale;
  p.gap = std::abs(field(style, dim, "textGap", 0.09)) * scale;
  p.ext_offset = field(style, dim, "extOffset", 0.0625) * scale;
  p.ext_extend = field(style, dim, "extExtend", 0.18) * scale;
  p.decimals = static_cast<int>(field(style, dim, "decimals", 4));
  if (style) {
    const std::string& a1 = style->arrow_block1.empty() ? style->arrow_block : style->arrow_block1;
    const std::string& a2 = style->arrow_block2.empty() ? style->arrow_block : style->arrow_block2;
    p.arrow1 = arrow_kind_from_name(a1);
    p.arrow2 = arrow_kind_from_name(a2);
  }
  if (p.decimals < 0 || p.decimals > 8) p.decimals = 4;
  return p;
}

double field(const doc::DimStyle* style, const doc::Dimension& dim, const char* key, double fallback) {
  if (dim.overrides) {
    auto it = dim.overrides->find(key);
    if (it != dim.overrides->end() && it->second.get().is_number()) return it->second.get().get<double>();
  }
  if (!style) return fallback;
  std::string_view k = key;
  if (k == "scale") return style->scale;
  if (k == "arrowSize") return style->arrow_size;
  if (k == "textHeight") return style->text_height;
  if (k == "textGap") return style->text_gap;
  if (k == "extOffset") return style->ext_offset;
  if (k == "extExtend") return style->ext_extend;
  if (k == "decimals") return style->decimals;
  return fallback;
}

std::optional<std::vector<Vec2>> extension(Vec2 s, Vec2 e, const DimParams& p) {
  Vec2 v = e - s;
  double len = geom::length(v);
  if (len < 1e-12) return std::nullopt;
  Vec2 d = v / len;
  return std::vector<Vec2>{s + d * p.ext_offset, e + d * p.ext_extend};
}

void arrow(DimensionGraphics& g, ArrowKind kind, Vec2 tip, Vec2 dir, double size) {
  ArrowGeometry a = arrowhead_geometry(kind, tip, geom::unit_or_zero(dir), size);
  for (auto& s : a.strokes) {
    g.lines.push_back(std::move(s));
    g.line_classes.push_back(0);
  }
  for (std::size_t i = 0; i + 2 < a.fill_triangles.size(); i += 3)
    g.fills.push_back({a.fill_triangles[i], a.fill_triangles[i + 1], a.fill_triangles[i + 2]});
}

std::string measurement_text(double value, const doc::Dimension& dim, int decimals) {
  std::string m = fmt::format("{:.{}f}", value, decimals);
  if (m.find('.') != std::string::npos) {
    while (!m.empty() && m.back() == '0') m.pop_back();
    if (!m.empty() && m.back() == '.') m.pop_back();
  }
  if (dim.text.empty() || dim.text == "<>") return m;
  if (dim.text == " ") return {};
  std::string out = dim.text;
  if (auto at = out.find("<>"); at != std::string::npos) out.replace(at, 2, m);
  return out;
}

}  // namespace

DimensionGraphics build_dimension_graphics(const doc::Drawing& drawing, const doc::Dimension& dim) {
  DimensionGraphics g;
  DimParams p = params_for(drawing, dim);
  g.text_height = p.text_height;
  Vec2 p13 = dim.p13.xy(), p14 = dim.p14.xy(), def = dim.defpt.xy();
  const bool linear = std::holds_alternative<doc::DimKind::Linear>(dim.kind.v);
  const bool aligned = std::holds_alternative<doc::DimKind::Aligned>(dim.kind.v);
  if (linear || aligned) {
    Vec2 dir = linear ? Vec2{std::cos(std::get<doc::DimKind::Linear>(dim.kind.v).rotation),
                             std::sin(std::get<doc::DimKind::Linear>(dim.kind.v).rotation)}
                      : geom::unit_or_zero(p14 - p13);
    if (dir == Vec2{}) dir = {1, 0};
    // The dimension line passes through the definition point along dir; the feet are
    // the extension points projected onto it.
    Vec2 foot1 = def + dir * geom::dot(p13 - def, dir);
    Vec2 foot2 = def + dir * geom::dot(p14 - def, dir);
    if (auto e = extension(p13, foot1, p)) { g.lines.push_back(*e); g.line_classes.push_back(1); }
    if (auto e = extension(p14, foot2, p)) { g.lines.push_back(*e); g.line_classes.push_back(1); }
    g.lines.push_back({foot1, foot2});
    g.line_classes.push_back(0);
    Vec2 along = geom::unit_or_zero(foot2 - foot1);
    arrow(g, p.arrow1, foot1, -along, p.arrow);
    arrow(g, p.arrow2, foot2, along, p.arrow);
    double measured = geom::length(foot2 - foot1);
    g.text = measurement_text(measured, dim, p.decimals);
    double angle = std::atan2(along.y, along.x);
    if (along == Vec2{}) angle = std::atan2(dir.y, dir.x);
    if (angle > geom::kPi / 2 + 1e-9 && angle <= 3 * geom::kPi / 2 + 1e-9) angle -= geom::kPi;
    if (angle < -geom::kPi / 2 - 1e-9) angle += geom::kPi;
    g.text_rotation = angle;
    Vec2 up{-std::sin(angle), std::cos(angle)};
    g.text_position = dim.user_text_pos ? dim.text_mid.xy() : (foot1 + foot2) * 0.5 + up * (p.gap + p.text_height / 2);
    return g;
  }
  // Other kinds: the definition points joined, with the stored measurement.
  std::vector<Vec2> pts;
  for (Vec2 q : {p13, p14, def, dim.p15.xy()})
    if (geom::is_finite(q) && (pts.empty() || !(pts.back() == q))) pts.push_back(q);
  if (pts.size() >= 2) { g.lines.push_back(pts); g.line_classes.push_back(0); }
  g.text = measurement_text(dim.measurement, dim, p.decimals);
  g.text_position = dim.text_mid.xy();
  g.text_rotation = dim.text_rotation;
  return g;
}

}  // namespace quodra::render
