// Icons 295 to 308: the survey pictures. Outlines in the stroke colour, the subject in
// the accent colour, picked points in the second accent, translucent tints for faces.
#include "ui/icons/survey_icons.h"

#include <algorithm>
#include <cmath>

#include "ui/icons/icon_motifs.h"

namespace quodra::ui {
namespace {

constexpr IconPoint kSurveyScatter[5] = {{19, 5}, {21.5f, 9}, {18, 13}, {21, 17}, {17, 20}};

void survey_page_lines(const IconCanvas& c, float x, float w) {
  for (const float y : {8.0f, 11.0f, 14.0f}) icon_line(c, x + 2, y, x + w - 2, y);
}

// A marked point with a dark centre: the point-code symbols.
void survey_centre(const IconCanvas& c, float x, float y) { icon_disc(c, x, y, 0.9f, c.stroke); }

}  // namespace

void paint_survey_icon(const IconCanvas& c, std::uint16_t id) {
  switch (id) {
    case 295:
      icon_sheet(c, 2, 3, 10, 15, c.stroke);
      survey_page_lines(c, 2, 10);
      icon_accent_line(c, 11, 11, 13.5f, 11);
      icon_arrowhead(c, 16.5f, 11, 1, 0, c.accent);
      for (const IconPoint p : kSurveyScatter) icon_disc(c, p.x, p.y, 1.1f, c.accent);
      return;
    case 296:
      for (const IconPoint p : kSurveyScatter) icon_disc(c, 24 - p.x, p.y, 1.1f, c.accent);
      icon_accent_line(c, 7.5f, 11, 10, 11);
      icon_arrowhead(c, 13, 11, 1, 0, c.accent);
      icon_sheet(c, 13, 3, 9, 15, c.stroke);
      survey_page_lines(c, 13, 9);
      return;
    case 297:
      icon_frame(c, 3, 3, 9, 9, c.accent);
      survey_centre(c, 6, 6);
      icon_circle(c, 17, 6, 3.2f, c.accent);
      survey_centre(c, 17, 6);
      icon_polyline(c, {{12, 13}, {16, 21}, {8, 21}}, true, c.accent);
      survey_centre(c, 12, 18.3f);
      return;
    case 298:
      icon_line(c, 3, 6, 7, 6);
      icon_line(c, 5, 4, 5, 8);
      icon_line(c, 10, 3, 10, 9);
      icon_polyline(c, {{12, 4}, {14, 3}, {16, 4}, {12, 9}, {16, 9}}, false, c.stroke);
      icon_accent_line(c, 14, 11, 14, 16.5f);
      icon_arrowhead(c, 14, 19, 0, 1, c.accent);
      icon_disc(c, 14, 21, 1.3f, c.accent);
      return;
    case 299: {
      constexpr IconPoint v[6] = {{3, 18}, {8, 5}, {12, 14}, {19, 4}, {21, 17}, {11, 21}};
      constexpr int edges[10][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}, {3, 4}, {4, 2}, {2, 5}, {5, 4}, {0, 5}};
      for (const auto& e : edges) icon_accent_line(c, v[e[0]].x, v[e[0]].y, v[e[1]].x, v[e[1]].y);
      for (const IconPoint p : v) icon_disc(c, p.x, p.y, 1.2f, c.stroke);
      return;
    }
    case 300:
      icon_polyline(c, {{2, 20}, {10, 8}, {14, 18}}, true, c.stroke);
      icon_polyline(c, {{10, 8}, {22, 14}, {14, 18}}, true, c.stroke);
      icon_polyline(c, {{12, 14}, {12, 3}, {18, 5}, {12, 7}}, false, c.accent);
      icon_dot(c, 12, 14);
      return;
    case 301:
      icon_line(c, 3, 18, 21, 6);
      icon_disc(c, 3, 18, 2, c.stroke);
      icon_disc(c, 21, 6, 2, c.stroke);
      for (const IconPoint p : {IconPoint{7.5f, 15}, IconPoint{12, 12}, IconPoint{16.5f, 9}})
        icon_disc(c, p.x, p.y, 1.3f, c.accent);
      return;
    case 302:
      icon_line(c, 2, 21, 22, 21);
      for (const float x : {3.0f, 8.0f, 12.0f, 16.0f, 21.0f}) icon_line(c, x, 21, x, 16);
      icon_polyline(c, {{3, 12}, {8, 8}, {12, 14}, {16, 10}, {21, 6}}, false, c.accent);
      return;
    case 303: {
      const std::vector<IconPoint> curve = cubic_bezier_points({2, 18}, {8, 4}, {16, 20}, {22, 6}, 0, 16);
      icon_polyline(c, curve, false, c.stroke);
      for (const std::size_t k : {4u, 8u, 12u}) {
        const float dx = curve[k + 1].x - curve[k - 1].x, dy = curve[k + 1].y - curve[k - 1].y;
        const float len = std::max(std::hypot(dx, dy), 0.001f);
        const float nx = -dy / len * 4, ny = dx / len * 4;
        icon_accent_line(c, curve[k].x - nx, curve[k].y - ny, curve[k].x + nx, curve[k].y + ny);
      }
      return;
    }
    case 304: {
      IconPoint hex[6];
      for (int k = 0; k < 6; ++k) hex[k] = icon_polar(12, 12, 9, 60.0f * static_cast<float>(k));
      const Rgba tints[6] = {icon_tint(c.accent, 0.25f), icon_tint(c.accent, 0.45f), icon_tint(c.accent, 0.5f),
                             icon_tint(c.stroke, 0.3f),  icon_tint(c.accent2, 0.12f), icon_tint(c.accent2, 0.65f)};
      for (int k = 0; k < 6; ++k) icon_fill_triangle(c, {12, 12}, hex[k], hex[(k + 1) % 6], tints[k]);
      for (const IconPoint p : hex) icon_accent_line(c, 12, 12, p.x, p.y);
      icon_polyline(c, hex, true, c.stroke);
      return;
    }
    case 305:
      icon_fill_triangle(c, {3, 12}, {21, 12}, {21, 18.5f}, icon_tint(c.accent2, 0.4f));
      icon_polyline(c, {{3, 12}, {21, 18.5f}}, false, c.accent);
      icon_frame(c, 3, 5, 21, 19, c.stroke);
      icon_line(c, 3, 12, 21, 12);
      return;
    case 306:
      icon_polyline(c, {{4, 6}, {18, 3}, {21, 17}, {6, 21}}, true, c.stroke);
      icon_accent_line(c, 8, 10.5f, 16, 9);
      icon_accent_line(c, 9, 14.5f, 15, 13.5f);
      return;
    case 307:
      icon_fill_rect(c, 3, 4, 18, 4, icon_tint(c.accent, 0.45f));
      icon_frame(c, 3, 4, 21, 20, c.accent);
      for (const float y : {8.0f, 12.0f, 16.0f}) icon_accent_line(c, 3, y, 21, y);
      icon_accent_line(c, 11, 4, 11, 20);
      return;
    case 308:
      for (const float x : {3.0f, 9.0f, 15.0f, 21.0f}) icon_line(c, x, 9, x, 13);
      icon_fill_rect(c, 3, 13, 6, 4, c.accent);
      icon_fill_rect(c, 15, 13, 6, 4, c.accent);
      icon_frame(c, 3, 13, 21, 17, c.accent);
      return;
    default: return;
  }
}

}  // namespace quodra::ui
