#include "ui/cmdline/dynamic_input.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

constexpr double kEps = 1e-9;  // exact arithmetic on small values, up to rounding

TEST(DynamicFields, ValuesReadByKind) {
  struct Case {
    std::uint8_t kind;
    std::string_view text;
    std::optional<double> value;
    engine::AngleSettings angles{};  // decimal degrees, counter-clockwise
  };
  const engine::AngleSettings bearings{4, 0.0, false};
  const engine::AngleSettings clockwise{0, 0.0, true};
  const Case cases[] = {
      {0, "10", 10.0},       {0, " 2.5 ", 2.5},     {0, "10,10", std::nullopt}, {0, "", std::nullopt},
      {1, "3", 3.0},         {2, "90", std::numbers::pi / 2}, {2, "abc", std::nullopt},
      {3, "-30", -std::numbers::pi / 6}, {4, "1e999", std::nullopt},
      {3, "45", -std::numbers::pi / 4, clockwise},
      // Bearings and compass letters count from east like any typed angle.
      {3, "N45dE", std::numbers::pi / 4, bearings}, {3, "N45dE", -std::numbers::pi / 4, clockwise},
      {3, "S45dW", 5 * std::numbers::pi / 4, bearings}, {3, "n", std::numbers::pi / 2, bearings},
      {3, "1e999", std::nullopt, clockwise},
  };
  for (const Case& c : cases) {
    std::optional<double> v = field_value(DynamicField{{0, 0}, 0, c.kind}, c.angles, c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << int(c.kind) << " " << c.text;
    if (v) {
      EXPECT_NEAR(*v, *c.value, kEps) << c.text;
    }
  }
}

TEST(DynamicFields, LockedValuesFixThePoint) {
  const std::vector<DynamicField> fields = {{{1, 1}, 0, 0}, {{1, 1}, 0, 2}, {{0, 0}, 3, 4}};
  struct Case {
    std::vector<std::pair<std::size_t, double>> pairs;
    geom::Vec2 cursor, expected;
  };
  const Case cases[] = {
      // Distance and direction: the point on the ray at that distance.
      {{{0, 10}, {1, std::numbers::pi / 2}}, {50, 50}, {1, 11}},
      // A distance alone: the cursor's direction at that distance.
      {{{0, 5}}, {1, 101}, {1, 6}},
      // A direction alone: the cursor projected onto the ray.
      {{{1, 0}}, {4, 9}, {4, 1}},
      // An arc radius is the typed radius itself, not added to the current one.
      {{{2, 5}}, {10, 0}, {5, 0}},
  };
  for (const Case& c : cases) {
    geom::Vec2 p = point_from_fields(fields, c.pairs, c.cursor);
    EXPECT_NEAR(p.x, c.expected.x, kEps);
    EXPECT_NEAR(p.y, c.expected.y, kEps);
  }
}

TEST(DynamicFields, PointPromptsOnly) {
  engine::Prompt point = engine::new_prompt("Specify next point", true, false, false, false, true);
  engine::Prompt select = engine::new_prompt("Select objects", true, false, false, true, false);
  engine::Prompt select_text = engine::new_prompt("Select a corner", true, false, false, false, false);
  engine::Prompt text = engine::new_prompt("Enter text", false, false, true, false, false);
  EXPECT_TRUE(prompt_takes_points(point));
  EXPECT_FALSE(prompt_takes_points(select));
  EXPECT_FALSE(prompt_takes_points(select_text));
  select_text.verbatim = true;
  EXPECT_TRUE(prompt_takes_points(select_text));
  EXPECT_FALSE(prompt_takes_points(text));
  EXPECT_TRUE(point_input_fields(point).empty());  // no base point, no fields
  point.base_point = geom::Vec2{2, 3};
  EXPECT_EQ(point_input_fields(point).size(), 2u);
}

TEST(DynamicFields, AngleText) {
  for (auto [radians, text] : {std::pair{std::numbers::pi / 4, "45.0\u00B0"}, {-1e-9, "0.0\u00B0"},
                               {0.12345 * std::numbers::pi / 180 * 100, "12.3\u00B0"}})
    EXPECT_EQ(dynamic_angle_text(radians), text);
}

struct DynamicInputTest : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  CommandLineState& cl = command_line_state(*app);
  DynamicInputTest() {
    engine::new_drawing_document(app->session, true);
    command_line_type(*app, "line 2,3 ");
  }
  const DynamicInputState& fields() const { return cl.dynamic_input; }
  void press(std::string_view key) { ASSERT_TRUE(command_line_press(*app, key)); }
  std::vector<geom::Vec2> line_ends() const {
    std::vector<geom::Vec2> out;
    app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
      if (const auto* l = e.kind.get_if<doc::Line>()) out = {{l->a.x, l->a.y}, {l->b.x, l->b.y}};
    });
    return out;
  }
};

TEST_F(DynamicInputTest, TabLocksAndEnterCommitsThePoint) {
  command_line_type(*app, "10");
  press("tab");
  EXPECT_EQ(cl.line, "");
  ASSERT_EQ(fields().locked.size(), 1u);
  EXPECT_EQ(fields().current, 1u);
  command_line_type(*app, "90");
  press("enter");
  std::vector<geom::Vec2> ends = line_ends();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[1].x, 2, kEps);
  EXPECT_NEAR(ends[1].y, 13, kEps);
  // The next point has a new base point: nothing stays locked.
  EXPECT_TRUE(fields().locked.empty());
  dynamic_input_fields(app->session, cl.dynamic_input);
  EXPECT_TRUE(fields().locked.empty());
}

TEST_F(DynamicInputTest, TabWithUnreadableTextMovesOnAndWraps) {
  command_line_type(*app, "abc");
  press("tab");
  EXPECT_EQ(cl.line, "abc");
  EXPECT_TRUE(fields().locked.empty());
  EXPECT_EQ(fields().current, 1u);
  press("tab");
  EXPECT_EQ(fields().current, 0u);
  // Text no field reads goes to the command as typed: here an absolute coordinate.
  cl.line = "#5,5";
  press("enter");
  std::vector<geom::Vec2> ends = line_ends();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[1].x, 5, kEps);
  // An empty Enter with nothing locked ends the command.
  press("enter");
  EXPECT_FALSE(app->session.running);
}

// Stretching a line's end grip: the typed value goes to the dimension in focus.
TEST(GripDynamicInput, TypedValueAppliesToTheFocusedDimension) {
  struct Case {
    std::vector<std::string_view> keys;  // typed texts, and "tab"
    geom::Vec2 end;
  };
  const Case cases[] = {
      {{"15"}, {9, 12}},                            // resulting length, towards the cursor
      {{"tab", "2"}, {4.2, 5.6}},                   // length change: 5 + 2
      {{"5", "tab", "tab", "tab", "90"}, {-4, 3}},  // length 5, the angle turned by 90 degrees
  };
  for (const Case& c : cases) {
    std::unique_ptr<AppState> app = new_app_state(engine::new_session());
    engine::Session& s = app->session;
    engine::new_drawing_document(s, true);
    s.settings.dyndivis = 2;
    s.settings.dyndigrip = 31;
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    const doc::Handle l = *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {3, 4, 0}});
    ASSERT_TRUE(engine::start_hot_grip_editing(s, {{l, 2}}));
    CommandLineState& cl = command_line_state(*app);
    cl.cursor_world = std::pair{6.0, 8.0};
    ASSERT_EQ(dynamic_input_fields(s, cl.dynamic_input).size(), 4u);
    for (std::string_view k : c.keys) {
      if (k == "tab") {
        ASSERT_TRUE(command_line_press(*app, "tab"));
      } else {
        command_line_type(*app, k);
      }
    }
    ASSERT_TRUE(command_line_press(*app, "enter"));
    EXPECT_FALSE(s.running);
    const auto* line = (*doc::entity_by_handle(*s.current_document()->drawing, l))->kind.get_if<doc::Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->b.x, c.end.x, kEps) << c.keys.size();
    EXPECT_NEAR(line->b.y, c.end.y, kEps) << c.keys.size();
    EXPECT_EQ(line->a, (doc::Vec3{0, 0, 0}));
  }
}

TEST(DynamicInputNumbers, ALoneNumberGoesToTheCommandAsTyped) {
  // The cursor lies off every axis, so a number taken as a point toward it would come
  // back measured with rounding (or, for a rotation, as the cursor's direction).
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->session.cursor_point = {3, 7};
  command_line_type(*app, "circle 1,1 ");
  command_line_type(*app, "20");
  ASSERT_TRUE(command_line_press(*app, "enter"));
  command_line_type(*app, "text 1,1 ");
  for (const char* answer : {"6", "30"}) {
    command_line_type(*app, answer);
    ASSERT_TRUE(command_line_press(*app, "enter"));
  }
  double radius = 0, height = 0, rotation = 0;
  app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* c = e.kind.get_if<doc::Circle>()) radius = c->radius;
  });
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(radius, 20.0);
  command_line_type(*app, "Hello");
  ASSERT_TRUE(command_line_press(*app, "enter"));
  ASSERT_TRUE(command_line_press(*app, "enter"));
  app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (const auto* t = e.kind.get_if<doc::Text>()) {
      height = t->height;
      rotation = t->rotation;
    }
  });
  EXPECT_EQ(height, 6.0);
  EXPECT_NEAR(rotation, std::numbers::pi / 6, 1e-15);
}

}  // namespace
}  // namespace quodra::ui
