// Text height and gap of a dimension style, and the dimension line under moved text.
#include "doc/dim_text_metrics.h"

#include <cmath>

#include "base/utf8.h"
#include "doc/dim_overrides.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::doc {

namespace {

// Works out a style's text height and gap, and shifts a dimension line to suit text the user has
// placed. Both jobs choose the scale alike: the style's own if positive and finite, else the
// fallback, else 1. dim_line_follow_text gathers style, overrides and drawing scale, then leaves
// the geometry to dim_line_from_text_position.
bool positive(double v) { return v > 0 && std::isfinite(v); }

}  // namespace

double header_dimscale(const Drawing& d) {
  const HeaderValue* v = header_var(d.header, "DIMSCALE");
  if (!v || std::holds_alternative<geom::Vec3>(*v)) return 1;
  const std::optional<double> r = header_value_as_real(*v);
  // Zero and negative values pass through; the callers reject them with positive().
  return r && std::isfinite(*r) ? *r : 1;
}

DimTextMetrics dim_text_metrics(std::string_view style_name, const Drawing& drawing) {
  const DimStyle* found = dim_style_by_name(drawing, style_name);
  const DimStyle style = found ? clone_dim_style(*found) : standard_dim_style();
  const double header = header_dimscale(drawing);
  // With a style scale of 0 and DIMSCALE 25, s is 25 and a text height of 0.18 becomes 4.5.
  const double s = positive(style.scale) ? style.scale : positive(header) ? header : 1.0;
  DimTextMetrics m;
  m.height = style.text_height * s;
  if (const TextStyle* ts = text_style_by_name(drawing, style.text_style); ts && positive(ts->height)) m.height = ts->height;
  if (!positive(m.height)) m.height = 0.18;
  m.gap = style.text_gap * s;
  return m;
}

void dim_line_from_text_position(const DimStyle& style, Dimension& dim, double fallback_scale) {
  if (style.text_move != 0 || !dim.user_text_pos) return;
  double dx = 0, dy = 0;
  if (const auto* lin = std::get_if<DimKind::Linear>(&dim.kind.v)) {
    dx = std::cos(lin->rotation);
    dy = std::sin(lin->rotation);
  } else if (std::holds_alternative<DimKind::Aligned>(dim.kind.v)) {
    const double vx = dim.p14.x - dim.p13.x, vy = dim.p14.y - dim.p13.y, len = std::hypot(vx, vy);
    // Coinciding points give no direction; dx and dy stay 0 and the check below returns.
    if (len > 1e-9) {
      dx = vx / len;
      dy = vy / len;
    }
  } else {
    return;
  }
  if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  const double s = positive(style.scale) ? style.scale : positive(fallback_scale) ? fallback_scale : 1.0;
  // "Up" is the left normal of a direction pointing right (or, when vertical, up), so
  // that a line drawn either way round has its text on the same side.
  const bool left_normal = std::abs(dx) > 1e-9 ? dx > 0 : dy > 0;
  // Directions (1, 0) and (-1, 0) both give the normal (0, 1).
  const double nx = left_normal ? -dy : dy, ny = left_normal ? dx : -dx;
  double rx = 0, ry = 0;
  if (style.text_above == 0) {
    const double t = style.text_height * s * style.text_vertical_pos;
    rx = nx * t;
    ry = ny * t;
  } else {
    // Half the text height plus the gap, from line to text middle: height 2.5, gap 0.625 and scale
    // 1 give 1.875.
    const double t = style.text_height * s * 0.5 + s * std::abs(style.text_gap);
    if (style.text_above == 2) {
      // Outside: away from the measured point, on the side where the line lies.
      const double c = dx * (dim.defpt.y - dim.p13.y) - dy * (dim.defpt.x - dim.p13.x);
      rx = (c >= 0 ? -dy : dy) * t;
      ry = (c >= 0 ? dx : -dx) * t;
    } else if (style.text_above == 4) {
      rx = -nx * t;
      ry = -ny * t;
    } else {
      rx = nx * t;
      ry = ny * t;
    }
  }
  const double qx = dim.text_mid.x - rx - dim.defpt.x, qy = dim.text_mid.y - ry - dim.defpt.y;
  // Signed distance from the line to the wanted point, along the left normal. For direction (1,
  // 0), defpt (0, 0), text at (5, 10) and offset (0, 1.875), delta is 8.125 and defpt moves to (0,
  // 8.125); the shift along the line is dropped.
  const double delta = dx * qy - dy * qx;
  const double mx = delta * -dy, my = delta * dx;
  // Both parts are checked before either is added, so defpt is never half moved.
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  dim.defpt.x += mx;
  dim.defpt.y += my;
}


void dim_line_follow_text(const Drawing& drawing, Dimension& dim) {
  const DimStyle* stored = dim_style_by_name(drawing, dim.style);
  const DimStyle& style = stored ? *stored : standard_dim_style();
  // Overrides are merged first, so an overridden text_move decides whether the line moves.
  if (dim.overrides) dim_line_from_text_position(dim_style_with_overrides(style, *dim.overrides), dim, header_dimscale(drawing));
  else dim_line_from_text_position(style, dim, header_dimscale(drawing));
}

}  // namespace quodra::doc
