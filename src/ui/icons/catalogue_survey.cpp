// Icons 295 to 308: the survey pictures. Outlines in the stroke colour, the subject in
// the accent colour, surveyed points as dots in the second accent, translucent tints for
// faces and bands.
#include "ui/icons/survey_icons.h"

#include "ui/icons/icon_motifs.h"

namespace quodra::ui {
namespace {

// The points a survey file carries, on the right of the import and export pictures.
constexpr IconPoint kSurveyFilePoints[4] = {{14.5f, 5}, {21, 6.5f}, {21.5f, 16.5f}, {15.5f, 20}};

// The page with its folded corner and two text lines, on the left of the file pictures.
void survey_file_page(const IconCanvas& c) {
  icon_polyline(c, {{2, 6}, {7.5f, 6}, {10, 8.5f}, {10, 19}, {2, 19}}, true, c.stroke);
  icon_polyline(c, {{7.5f, 6}, {7.5f, 8.5f}, {10, 8.5f}}, false, c.stroke);
  icon_line(c, 4, 12, 8, 12);
  icon_line(c, 4, 15, 8, 15);
}

// The file page, an arrow shaft along y 12.5 from x0 to x1, its head with the tip at
// `tip` on a base 2.8 units high at `base`, and the file's points.
void survey_file_icon(const IconCanvas& c, float x0, float x1, float tip, float base) {
  survey_file_page(c);
  icon_accent_line(c, x0, 12.5f, x1, 12.5f);
  icon_fill_triangle(c, {tip, 12.5f}, {base, 11.1f}, {base, 13.9f}, c.accent);
  for (const IconPoint p : kSurveyFilePoints) icon_disc(c, p.x, p.y, 1.8f, c.accent);
}

// The ground profile of the long section: a cubic whose control points are evenly spaced
// across x, so its x grows evenly with t and a tick at any x meets it at t = (x − 2) / 20.
constexpr IconPoint kLongProfile[4] = {{2, 14}, {2 + 20.0f / 3, 5}, {2 + 40.0f / 3, 17}, {22, 8}};

float long_profile_y(float x) {
  const float t = (x - 2) / 20, s = 1 - t;
  return s * s * s * kLongProfile[0].y + 3 * s * s * t * kLongProfile[1].y + 3 * s * t * t * kLongProfile[2].y +
         t * t * t * kLongProfile[3].y;
}

}  // namespace

bool paint_survey_icon(const IconCanvas& c, std::uint16_t id) {
  switch (id) {
    case 295:  // points read in: the arrow leaves the page
      survey_file_icon(c, 11.5f, 14.5f, 17, 14);
      return true;
    case 296:  // points written out: the arrow comes back to the page
      survey_file_icon(c, 14, 17, 11.5f, 14.5f);
      return true;
    case 297:
      icon_circle(c, 6, 17, 3.6f, c.stroke);
      icon_frame(c, 8.7f, 3.2f, 15.3f, 9.8f, c.stroke);
      icon_polyline(c, {{18.5f, 12.3f}, {22.4f, 19.1f}, {14.6f, 19.1f}}, true, c.stroke);
      for (const IconPoint p : {IconPoint{6, 17}, IconPoint{12, 6.5f}, IconPoint{18.5f, 16.9f}})
        icon_disc(c, p.x, p.y, 1.5f, c.accent2);
      return true;
    case 298:
      icon_segment(c, 2.3f, 4.8f, 6.7f, 9.2f, c.accent2, c.stroke_width);
      icon_segment(c, 6.7f, 4.8f, 2.3f, 9.2f, c.accent2, c.stroke_width);
      // The level 12.5 written in strokes.
      icon_polyline(c, {{9.5f, 5.5f}, {10.5f, 4.5f}, {10.5f, 10}}, false, c.stroke);
      icon_polyline(c, {{12.5f, 5.5f}, {13.5f, 4.5f}, {15, 4.5f}, {15.5f, 5.5f}, {12.5f, 10}, {15.5f, 10}}, false,
                    c.stroke);
      icon_disc(c, 17, 9.6f, 0.7f, c.stroke);
      icon_polyline(c, {{21.5f, 4.5f}, {18.5f, 4.5f}, {18.5f, 7}, {20.5f, 7}, {21.5f, 8}, {21.5f, 9}, {20.5f, 10},
                        {18.5f, 10}},
                    false, c.stroke);
      icon_line(c, 4.5f, 12, 4.5f, 21);
      icon_fill_triangle(c, {4.5f, 12}, {10.5f, 14}, {4.5f, 16}, c.accent);
      return true;
    case 299: {
      constexpr IconPoint corners[5] = {{2.5f, 16}, {7.5f, 3.5f}, {19.5f, 4}, {21.5f, 15}, {12.5f, 21.5f}};
      for (const IconPoint p : corners) icon_accent_line(c, 11, 11.5f, p.x, p.y);
      icon_polyline(c, corners, true, c.stroke);
      for (const IconPoint p : corners) icon_disc(c, p.x, p.y, 1.6f, c.accent2);
      icon_disc(c, 11, 11.5f, 1.6f, c.accent2);
      return true;
    }
    case 300:
      icon_polyline(c, {{2, 20}, {7, 9}, {16, 14}, {21.5f, 21.5f}, {11, 22.5f}}, true, c.stroke);
      icon_line(c, 7, 9, 11, 22.5f);
      icon_line(c, 16, 14, 11, 22.5f);
      icon_accent_line(c, 8.5f, 14.5f, 12.5f, 6);
      icon_polyline(c, {{12.5f, 6}, {14.5f, 3.5f}, {22, 3.5f}, {22, 8.5f}, {14.5f, 8.5f}}, true, c.accent);
      icon_line(c, 16.5f, 6, 21, 6);
      icon_disc(c, 8.5f, 14.5f, 2, c.accent2);
      return true;
    case 301:
      icon_line(c, 3, 19, 21, 5);
      icon_disc(c, 3, 19, 2.2f, c.stroke);
      icon_disc(c, 21, 5, 2.2f, c.stroke);
      for (const IconPoint p : {IconPoint{7.5f, 15.5f}, IconPoint{12, 12}, IconPoint{16.5f, 8.5f}})
        icon_disc(c, p.x, p.y, 1.7f, c.accent2);
      return true;
    case 302:
      icon_line(c, 2, 20, 22, 20);
      for (const float x : {9.0f, 14.0f, 19.0f}) icon_line(c, x, 20, x, long_profile_y(x));
      icon_polyline(c, cubic_bezier_points(kLongProfile[0], kLongProfile[1], kLongProfile[2], kLongProfile[3], 0, 16),
                    false, c.accent);
      return true;
    case 303:
      icon_line(c, 2, 20, 22, 20);
      icon_line(c, 12, 4, 12, 20);
      icon_polyline(c, cubic_bezier_points({2, 8}, {8, 19}, {16, 19}, {22, 8}, 0, 16), false, c.accent);
      return true;
    case 304: {
      constexpr IconPoint outline[6] = {{3, 8}, {10, 3}, {20, 5}, {21.5f, 16}, {13, 21}, {3.5f, 17.5f}};
      icon_fill_polygon(c, {outline[0], outline[1], outline[2], outline[3], outline[4], outline[5]},
                        icon_tint(c.accent, 0.35f));
      for (const IconPoint p : outline) icon_accent_line(c, 11.5f, 11, p.x, p.y);
      icon_polyline(c, outline, true, c.stroke);
      return true;
    }
    case 305:
      // The ground crosses the level at x 12: cut to the left, fill to the right.
      icon_fill_triangle(c, {3, 6.5f}, {12, 12}, {3, 12}, icon_tint(c.accent, 0.45f));
      icon_fill_triangle(c, {12, 12}, {21, 17.5f}, {21, 12}, icon_tint(c.accent2, 0.4f));
      icon_frame(c, 3, 4, 21, 20, c.stroke);
      icon_line(c, 3, 12, 21, 12);
      icon_accent_line(c, 3, 6.5f, 21, 17.5f);
      return true;
    case 306:
      icon_polyline(c, {{3, 5}, {18.5f, 3}, {21, 19.5f}, {4.5f, 21}}, true, c.stroke);
      icon_accent_line(c, 8, 10.5f, 16.5f, 10.5f);
      icon_accent_line(c, 9.5f, 14.5f, 15, 14.5f);
      return true;
    case 307:
      icon_fill_rect(c, 3, 4, 18, 5.33f, icon_tint(c.accent, 0.45f));
      icon_frame(c, 3, 4, 21, 20, c.stroke);
      icon_line(c, 3, 9.33f, 21, 9.33f);
      icon_line(c, 3, 14.67f, 21, 14.67f);
      icon_line(c, 12, 9.33f, 12, 20);
      return true;
    case 308:
      icon_fill_rect(c, 2, 11, 5, 5, c.accent);
      icon_fill_rect(c, 12, 11, 5, 5, c.accent);
      icon_frame(c, 2, 11, 22, 16, c.accent);
      for (const float x : {2.0f, 7.0f, 12.0f, 17.0f, 22.0f}) icon_line(c, x, 8, x, 11);
      return true;
    default: return false;
  }
}

}  // namespace quodra::ui
