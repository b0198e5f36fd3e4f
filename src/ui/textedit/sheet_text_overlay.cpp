/*
 * Stateless calculations that hand plain values back to the caller and draw nothing; none calls
 * another, so their order is free. A time, height or distance that is not finite is replaced by a
 * fixed value before any arithmetic.
 */
#include "ui/textedit/sheet_text_overlay.h"

#include <algorithm>
#include <cmath>

#include "geom/box_clip.h"

namespace quodra::ui {

StripPlace place_sheet_text_strip(const std::optional<ScreenQuad>& text, ScreenBox canvas, float request_width,
                                  float strip_height) {
  std::optional<ScreenBox> box;
  if (text) {
    ScreenBox b{(*text)[0].x, (*text)[0].y, (*text)[0].x, (*text)[0].y};
    bool finite = true;
    for (const ScreenPoint& p : *text) {
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      b = {std::fmin(b.min_x, p.x), std::fmin(b.min_y, p.y), std::fmax(b.max_x, p.x), std::fmax(b.max_y, p.y)};
    }
    // std::fmin and std::fmax skip a NaN, so the box alone would not reveal a bad corner; one such
    // corner discards the whole outline.
    if (finite) box = b;
  }
  const float wanted = std::fmax(request_width, box ? box->max_x - box->min_x : 380.0f);
  float width = std::fmax(std::fmin(wanted, canvas.max_x - canvas.min_x), 1.0f);
  if (!std::isfinite(width)) width = 380.0f;
  StripPlace out{canvas.min_x, canvas.min_y, width, box.has_value()};
  if (box) {
    out.x = box->min_x;
    out.y = box->min_y - 2 - strip_height;
    if (out.y < canvas.min_y) {
      const float below = box->max_y + 2;
      out.y = below + strip_height <= canvas.max_y ? below : canvas.min_y;
    }
  }
  // The canvas minimum is applied last, so a strip larger than the canvas keeps its left and top
  // edges visible.
  out.x = std::fmax(std::fmin(out.x, canvas.max_x - width), canvas.min_x);
  out.y = std::fmax(std::fmin(out.y, canvas.max_y - strip_height), canvas.min_y);
  return out;
}

CaretBlink caret_blink(double t) {
  if (!std::isfinite(t) || t < 0) t = 0;
  const double n = std::floor(2 * t);
  // At t = 0.7, n is 1: the caret is hidden and changes in 0.3 s. The 0.01 floor keeps the delay
  // above zero.
  return {std::fmod(n, 2.0) == 0.0, std::clamp((n + 1) / 2 - t, 0.01, 0.5)};
}

float preedit_font_size(float caret_height) {
  return std::isfinite(caret_height) ? std::clamp(caret_height, 8.0f, 64.0f) : 8.0f;
}

double dash_phase(double d) {
  if (!std::isfinite(d) || d < 0) return 0;
  // For d = 9 the phase is 5; the outer fmod turns 7 into 0 when d is a multiple of 7.
  return std::fmod(7.0 - std::fmod(d, 7.0), 7.0);
}

std::optional<std::pair<ScreenPoint, ScreenPoint>> clip_segment(ScreenPoint a, ScreenPoint b, ScreenBox box) {
  const geom::Vec2 p{a.x, a.y}, v{double(b.x) - a.x, double(b.y) - a.y};
  const geom::Extents e{{box.min_x, box.min_y}, {box.max_x, box.max_y}};
  const auto range = geom::clip_parameters(p, v, e, 0.0, 1.0);
  if (!range) return std::nullopt;
  auto at = [&](double t) { return ScreenPoint{float(p.x + t * v.x), float(p.y + t * v.y)}; };
  return std::pair{at(range->first), at(range->second)};
}

Rgba selection_fill(Rgba c) {
  // Alpha shrinks with the colours: 255 becomes 89.
  auto part = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.35)); };
  return {part(c.r), part(c.g), part(c.b), part(c.a)};
}

}  // namespace quodra::ui
