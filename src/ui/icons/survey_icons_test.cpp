/*
 * Checks the survey pictures by painting them into a recorder and examining the shapes that come
 * out, so no window or toolkit frame is needed. The tests go through paint_survey, which builds a
 * canvas with known colours and returns the answer together with the recorded shapes. They cover
 * the id range, the exact shapes of one pair of icons, scaling, tints and one geometric fit.
 * Several tests index shapes by position, so changing an icon's drawing order can fail them even
 * when the picture looks the same.
 */
#include "ui/icons/survey_icons.h"

#include <gtest/gtest.h>

#include "ui/icons/testing/recording_painter.h"

namespace quodra::ui {
namespace {

// The three colours differ so that a recorded shape shows which canvas colour it was drawn with.
constexpr Rgba kSurveyStroke{200, 200, 200, 255}, kSurveyAccent{100, 160, 130, 255}, kSurveyDots{240, 120, 60, 255};

struct SurveyDrawn {
  bool drew = false;
  std::vector<RecordedShape> shapes;
};

// At the default side of 24 one grid unit equals one output unit, so expected points can be
// written as grid coordinates. The stroke width stays 1.5 at any side.
SurveyDrawn paint_survey(std::uint16_t id, float side = 24) {
  RecordingPainter p;
  IconCanvas c;
  c.painter = &p;
  c.rect = {0, 0, side, side};
  c.stroke_width = 1.5f;
  c.stroke = kSurveyStroke;
  c.accent = kSurveyAccent;
  c.accent2 = kSurveyDots;
  const bool drew = paint_survey_icon(c, id);
  return {drew, std::move(p.shapes)};
}

using K = RecordedShape::Kind;

TEST(SurveyIcons, TheFourteenDrawAndOtherIdsDoNot) {
  for (int id = 295; id <= 308; ++id) {
    const SurveyDrawn d = paint_survey(static_cast<std::uint16_t>(id));
    EXPECT_TRUE(d.drew) << id;
    EXPECT_GE(d.shapes.size(), 3u) << id;
  }
  // 294 and 309 are the neighbours just outside the range, and 65535 is the largest value the id
  // type holds.
  for (const std::uint16_t id : {0, 1, 294, 309, 65535}) {
    const SurveyDrawn d = paint_survey(id);
    EXPECT_FALSE(d.drew) << id;
    EXPECT_TRUE(d.shapes.empty()) << id;
  }
}

TEST(SurveyIcons, ExportDrawsThePageTheReturningArrowAndThePoints) {
  const std::vector<RecordedShape> want = {
      {K::Stroke, {{2, 6}, {7.5f, 6}, {10, 8.5f}, {10, 19}, {2, 19}, {2, 6}}, kSurveyStroke, 1.5f},
      {K::Stroke, {{7.5f, 6}, {7.5f, 8.5f}, {10, 8.5f}}, kSurveyStroke, 1.5f},
      {K::Stroke, {{4, 12}, {8, 12}}, kSurveyStroke, 1.5f},
      {K::Stroke, {{4, 15}, {8, 15}}, kSurveyStroke, 1.5f},
      {K::Stroke, {{14, 12.5f}, {17, 12.5f}}, kSurveyAccent, 1.5f},
      {K::Fill, {{11.5f, 12.5f}, {14.5f, 11.1f}, {14.5f, 13.9f}}, kSurveyAccent},
      {K::Disc, {{14.5f, 5}}, kSurveyAccent, 0, 1.8f},
      {K::Disc, {{21, 6.5f}}, kSurveyAccent, 0, 1.8f},
      {K::Disc, {{21.5f, 16.5f}}, kSurveyAccent, 0, 1.8f},
      {K::Disc, {{15.5f, 20}}, kSurveyAccent, 0, 1.8f},
  };
  // The comparison is exact and includes the order of shapes; entries 4 and 5 are the arrow's
  // shaft and head.
  EXPECT_EQ(paint_survey(296).shapes, want);
  // Import turns the arrow round and keeps the rest.
  std::vector<RecordedShape> import = paint_survey(295).shapes;
  // Stops the test before the indexing below if the count differs.
  ASSERT_EQ(import.size(), want.size());
  // Import's arrow covers the same span from x 11.5 to 17 with its tip at the right end. Once both
  // entries are checked they are replaced by export's, so the final comparison covers the
  // remaining shapes.
  EXPECT_EQ(import[4].points, (std::vector<IconPoint>{{11.5f, 12.5f}, {14.5f, 12.5f}}));
  EXPECT_EQ(import[5].points, (std::vector<IconPoint>{{17, 12.5f}, {14, 11.1f}, {14, 13.9f}}));
  import[4] = want[4], import[5] = want[5];
  EXPECT_EQ(import, want);
}

// Stroke widths are left out of the comparison because the helper gives both sizes the same one.
TEST(SurveyIcons, ADoubleSquareDoublesEveryDistanceAndRadius) {
  for (int id = 295; id <= 308; ++id) {
    const std::vector<RecordedShape> small = paint_survey(static_cast<std::uint16_t>(id)).shapes;
    std::vector<RecordedShape> large = paint_survey(static_cast<std::uint16_t>(id), 48).shapes;
    ASSERT_EQ(small.size(), large.size()) << id;
    for (std::size_t k = 0; k < small.size(); ++k) {
      ASSERT_EQ(small[k].points.size(), large[k].points.size()) << id;
      for (std::size_t i = 0; i < small[k].points.size(); ++i) {
        EXPECT_NEAR(large[k].points[i].x, 2 * small[k].points[i].x, 1e-4f) << id;
        EXPECT_NEAR(large[k].points[i].y, 2 * small[k].points[i].y, 1e-4f) << id;
      }
      EXPECT_FLOAT_EQ(large[k].radius, 2 * small[k].radius) << id;
    }
  }
}

TEST(SurveyIcons, VolumeShadesCutAndFillInTheirOwnTints) {
  std::vector<Rgba> fills;
  for (const RecordedShape& s : paint_survey(305).shapes)
    if (s.kind == K::Fill) fills.push_back(s.colour);
  // Exactly two fills are expected, the accent tint first.
  EXPECT_EQ(fills, (std::vector<Rgba>{icon_tint(kSurveyAccent, 0.45f), icon_tint(kSurveyDots, 0.4f)}));
}

TEST(SurveyIcons, LongSectionTicksReachTheProfile) {
  const std::vector<RecordedShape> shapes = paint_survey(302).shapes;
  const std::vector<IconPoint>& profile = shapes.back().points;
  // Seventeen samples make 16 steps of 1.25, covering x 2 to 22. The profile must be the last
  // shape drawn and the ticks shapes 1 to 3.
  ASSERT_EQ(profile.size(), 17u);
  // The profile's x runs evenly, 1.25 units a step: x 9, 14 and 19 fall between samples,
  // so compare with the line between the two samples around each tick's top.
  for (std::size_t k = 1; k <= 3; ++k) {
    const IconPoint top = shapes[k].points[1];
    EXPECT_FLOAT_EQ(shapes[k].points[0].y, 20);
    // For a tick at x = 9, 7 / 1.25 = 5.6 gives sample 5 at x = 8.25, and f becomes 0.6. A top at
    // x = 22 or beyond would make i + 1 run past the profile.
    const auto i = static_cast<std::size_t>((top.x - 2) / 1.25f);
    const float f = (top.x - profile[i].x) / (profile[i + 1].x - profile[i].x);
    EXPECT_NEAR(top.y, profile[i].y + f * (profile[i + 1].y - profile[i].y), 0.15f) << top.x;
  }
}

}  // namespace
}  // namespace quodra::ui
