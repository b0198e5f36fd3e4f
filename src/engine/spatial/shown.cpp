// Shown entities and estimated text boxes.
#include "engine/spatial/shown.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

constexpr double kCharWidth = 0.6;

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Corners of the box [x0, x1] × [y0, y1] of the text frame, placed at `at` with `angle`.
std::array<Vec2, 4> place(Vec2 at, double angle, double x0, double y0, double x1, double y1) {
  const double c = std::cos(angle), s = std::sin(angle);
  const auto map = [&](double x, double y) { return Vec2{at.x + c * x - s * y, at.y + s * x + c * y}; };
  return {map(x0, y0), map(x1, y0), map(x1, y1), map(x0, y1)};
}

std::optional<std::array<Vec2, 4>> single_line_box(const doc::Text& t) {
  const std::size_t n = code_points(t.value);
  const double h = t.height, wf = std::isfinite(t.width_factor) && t.width_factor > 0 ? t.width_factor : 1.0;
  if (n == 0 || !(h > 0) || !std::isfinite(h)) return std::nullopt;
  double w = h * kCharWidth * wf * static_cast<double>(n);
  Vec2 at = t.insert.xy();
  double angle = t.rotation;
  const bool use_align = t.halign != doc::TextHAlign::Left || t.valign != doc::TextVAlign::Baseline;
  const Vec2 align = t.align_pt && use_align ? t.align_pt->xy() : at;
  double x0 = 0, y0 = 0;
  if (t.halign == doc::TextHAlign::Aligned || t.halign == doc::TextHAlign::Fit) {
    const Vec2 d = align - at;
    if (geom::length(d) > 1e-12) w = geom::length(d), angle = std::atan2(d.y, d.x);
  } else {
    at = align;
    switch (t.halign) {
      case doc::TextHAlign::Center: case doc::TextHAlign::Middle: x0 = -w / 2; break;
      case doc::TextHAlign::Right: x0 = -w; break;
      default: break;
    }
    if (t.halign == doc::TextHAlign::Middle) y0 = -h / 2;
    else switch (t.valign) {
      case doc::TextVAlign::Bottom: y0 = 0; break;
      case doc::TextVAlign::Middle: y0 = -h / 2; break;
      case doc::TextVAlign::Top: y0 = -h; break;
      default: break;
    }
  }
  auto box = place(at, angle, x0, y0, x0 + w, y0 + h);
  for (Vec2 p : box)
    if (!geom::is_finite(p)) return std::nullopt;
  return box;
}

std::optional<std::array<Vec2, 4>> mtext_box(const doc::MText& m) {
  const double h = m.height;
  if (!(h > 0) || !std::isfinite(h) || m.contents.empty()) return std::nullopt;
  std::size_t lines = 1, longest = 0, run = 0;
  for (std::size_t i = 0; i < m.contents.size(); ++i) {
    const bool br = m.contents.compare(i, 2, "\\P") == 0;
    if (m.contents[i] == '\n' || br) {
      ++lines, longest = std::max(longest, run), run = 0;
      if (br) ++i;
    } else if ((static_cast<unsigned char>(m.contents[i]) & 0xC0) != 0x80) {
      ++run;
    }
  }
  longest = std::max(longest, run);
  const double spacing = std::isfinite(m.line_spacing) && m.line_spacing > 0 ? m.line_spacing : 1.0;
  const double w = m.width > 0 && std::isfinite(m.width) ? m.width : h * kCharWidth * static_cast<double>(longest);
  const double total = h + (static_cast<double>(lines) - 1) * h * 5.0 / 3.0 * spacing;
  const int attach = std::clamp<int>(m.attach, 1, 9) - 1;
  const double x0 = attach % 3 == 0 ? 0 : attach % 3 == 1 ? -w / 2 : -w;
  const double y1 = attach / 3 == 0 ? 0 : attach / 3 == 1 ? total / 2 : total;
  auto box = place(m.insert.xy(), m.rotation, x0, y1 - total, x0 + w, y1);
  for (Vec2 p : box)
    if (!geom::is_finite(p)) return std::nullopt;
  return box;
}

}  // namespace

bool entity_is_shown(const doc::Drawing& drawing, const doc::Entity& entity) {
  if (!entity.common.visible) return false;
  if (const doc::Layer* layer = doc::layer_by_name(drawing, entity.common.layer); layer && (!layer->on || layer->frozen))
    return false;
  return drawing.hidden_handles.empty() || !drawing.hidden_handles.contains(entity.handle.value);
}

std::optional<std::array<Vec2, 4>> text_box_corners(const doc::Drawing&, const doc::Entity& entity) {
  if (const auto* t = entity.kind.get_if<doc::Text>()) return single_line_box(*t);
  if (const auto* m = entity.kind.get_if<doc::MText>()) return mtext_box(*m);
  return std::nullopt;
}

}  // namespace quodra::engine
