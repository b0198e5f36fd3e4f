#include "ui/cmdline/point_entry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

constexpr double kPointEps = 1e-9;  // small values with a rounding or two

PointInputContext based_at(double x, double y) {
  PointInputContext c;
  c.base_point = geom::Vec2{x, y};
  c.cartesian = true;
  return c;
}

TEST(PointEntry, ExplicitEntriesAndUnreadablePartsAreNoPointEntries) {
  const PointInputContext c = based_at(0, 0);
  for (std::string_view t : {"#10,20", "@5,5", "*5,5", "<45", "1,2,3", "1,2<3", "abc,5", "5,abc", "5<abc"})
    EXPECT_FALSE(classify_point_entry(t, c)) << t;
  EXPECT_EQ(classify_point_entry(" 12 , 5 ", c), (PointEntry{"12", "5", false, true}));
  EXPECT_EQ(classify_point_entry("10<90", c), (PointEntry{"10", "90", true, true}));
  EXPECT_EQ(classify_point_entry(",5", c), (PointEntry{"", "5", false, true}));
  // Unsplit, the separator Tab would add: "<" from a base point unless Cartesian.
  EXPECT_FALSE(classify_point_entry("12", c)->polar);
  PointInputContext polar = c;
  polar.cartesian = false;
  EXPECT_TRUE(classify_point_entry("12", polar)->polar);
  EXPECT_FALSE(classify_point_entry("12", PointInputContext{})->polar);

  EXPECT_TRUE(point_entry_complete("12,5", c));
  EXPECT_FALSE(point_entry_complete(",5", c));
  EXPECT_FALSE(point_entry_complete("12,", c));
  EXPECT_FALSE(point_entry_complete("12", c));
}

TEST(PointEntry, EnterWritesTheExplicitForm) {
  const geom::Vec2 cursor{3, 4};
  struct Case {
    const char* text;
    PointInputContext context;
    geom::Vec2 last;
    const char* expected;
  };
  PointInputContext absolute = based_at(2, 3);
  absolute.absolute = true;
  const Case cases[] = {
      {"12,5", based_at(2, 3), {2, 3}, "@12,5"},      // from the last point: relative
      {"12,5", based_at(2, 3), {9, 9}, "#14,8"},      // another base point: absolute from it
      {"12,5", absolute, {2, 3}, "#12,5"},            // absolute input ignores the base point
      {"12,5", PointInputContext{}, {0, 0}, "#12,5"}, // no base point
      {"10<90", based_at(2, 3), {2, 3}, "@10<<90"},
      // The degrees are written as they come out of the radians, not rounded.
      {"10<30", based_at(2, 3), {2, 3}, "@10<<29.999999999999996"},
      {",5", based_at(0, 0), {0, 0}, "@3,5"},         // x from the cursor
      {"-0.0,1", based_at(0, 0), {0, 0}, "@-0,1"},
  };
  for (const Case& c : cases) {
    const std::optional<PointEntry> e = classify_point_entry(c.text, c.context);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(point_entry_command_text(*e, c.context, cursor, c.last), c.expected) << c.text;
  }
  // The typed angle is read in the drawing's angle settings and written as a world angle.
  PointInputContext turned = based_at(0, 0);
  turned.angles.angbase = std::numbers::pi / 2;
  const std::optional<std::string> t =
      point_entry_command_text(*classify_point_entry("10<90", turned), turned, cursor, {0, 0});
  EXPECT_EQ(t, "@10<<180");
  EXPECT_FALSE(point_entry_command_text(*classify_point_entry("12", turned), turned, cursor, {0, 0}));
  EXPECT_FALSE(point_entry_command_text(*classify_point_entry("1e308,1", based_at(1e308, 0)), based_at(1e308, 0),
                                        cursor, {0, 0}));
}

TEST(PointEntry, PreviewFollowsTheCursorUntilTheSecondValueIsConfirmed) {
  const PointInputContext c = based_at(10, 20);
  const geom::Vec2 cursor{0, 7};
  const PointEntry x_only = *classify_point_entry("12,", c);
  const geom::Vec2 a = point_entry_preview(x_only, c, cursor, false);
  EXPECT_NEAR(a.x, 22, kPointEps);
  EXPECT_NEAR(a.y, 7, kPointEps);
  const PointEntry both = *classify_point_entry("12,5", c);
  const geom::Vec2 unconfirmed = point_entry_preview(both, c, cursor, false);
  EXPECT_NEAR(unconfirmed.y, 7, kPointEps);
  const geom::Vec2 confirmed = point_entry_preview(both, c, cursor, true);
  EXPECT_NEAR(confirmed.x, 22, kPointEps);
  EXPECT_NEAR(confirmed.y, 25, kPointEps);
  // A distance alone runs toward the cursor; on the base point itself, along x.
  const PointEntry polar = *classify_point_entry("5<", c);
  const geom::Vec2 p = point_entry_preview(polar, c, {10, 30}, false);
  EXPECT_NEAR(p.x, 10, kPointEps);
  EXPECT_NEAR(p.y, 25, kPointEps);
  const geom::Vec2 q = point_entry_preview(polar, c, {10, 20}, false);
  EXPECT_NEAR(q.x, 15, kPointEps);
  EXPECT_NEAR(q.y, 20, kPointEps);
  // Unsplit text leaves the cursor alone.
  const geom::Vec2 r = point_entry_preview(*classify_point_entry("5", c), c, cursor, true);
  EXPECT_EQ(r.x, cursor.x);
}

// The command line's Enter and Tab with dynamic input on, through a real LINE.
TEST(PointEntry, TypedPointsDrawTheLineWhereTyped) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  CommandLineState& cl = command_line_state(*app);
  command_line_type(*app, "line ");
  // Tab adds the separator to a first value alone.
  command_line_type(*app, "4");
  ASSERT_TRUE(command_line_press(*app, "tab"));
  EXPECT_EQ(cl.line, "4,");
  command_line_type(*app, "3 ");
  // From the first point on, Tab confirms a whole typed point, and the preview takes it.
  command_line_type(*app, "12,5");
  ASSERT_TRUE(command_line_press(*app, "tab"));
  EXPECT_EQ(cl.locked_text, "12,5");
  const std::optional<geom::Vec2> preview = typed_point_preview(*app, {0, 0});
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->x, 16);
  EXPECT_EQ(preview->y, 8);
  command_line_type(*app, " ");  // relative to the first point
  // The history tells the point as taken.
  EXPECT_EQ(app->session.history.back(), "Specify next point or [Undo]: @12,5");
  ASSERT_TRUE(command_line_press(*app, "escape"));
  std::vector<geom::Vec2> ends;
  app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* l = e.kind.get_if<doc::Line>()) ends = {{l->a.x, l->a.y}, {l->b.x, l->b.y}};
  });
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].x, 4);
  EXPECT_EQ(ends[0].y, 3);
  EXPECT_EQ(ends[1].x, 16);
  EXPECT_EQ(ends[1].y, 8);
}

}  // namespace
}  // namespace quodra::ui
