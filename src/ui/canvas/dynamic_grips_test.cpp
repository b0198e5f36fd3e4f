// Dynamic block grips on the canvas over the small hand-made door block: which grips a
// selection gets, their shapes and hits in plain and twisted views, what a press does,
// the value list, and one U undoing each change.
#include "ui/canvas/dynamic_grips.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_block_fixture.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/canvas/edit_filters.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

constexpr doc::Handle kDoor{0x60};

struct DoorApp {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  // The door reference at (100, 0) in the middle of a 1000 x 800 canvas, 20 points a unit.
  CanvasTransform view{0, 0, 1000, 800, 100, 0, 20, 0};

  explicit DoorApp(doc::Drawing d = doc::testing::door_drawing()) {
    engine::add_document(app->session, std::make_shared<const doc::Drawing>(std::move(d)), "Door", std::nullopt);
    engine::set_selection(app->session, {kDoor});
  }
  engine::DocumentSlot& slot() { return *app->session.current_document(); }
  std::string property(std::string_view name) {
    // Held in a local: a range over a member of the temporary would outlive it.
    const auto found = doc::dynamic_block_properties(*slot().drawing, kDoor);
    for (const doc::DynamicBlockProperty& p : found->properties)
      if (p.name == name) return p.value;
    return "?";
  }
  // Puts the door on a new locked layer "Locked", named on the door as `written`.
  void lock_door_layer(std::string written) {
    doc::Drawing& d = doc::drawing_make_mut(slot().drawing);
    doc::Layer l;
    l.name = "Locked";
    l.locked = true;
    d.layers.push_back(l);
    d.model.edit(kDoor)->common.layer = std::move(written);
  }
  const CanvasDynamicGrip& grip(std::uint8_t kind) {
    for (const CanvasDynamicGrip& g : *dynamic_grips(*app))
      if (g.kind == kind) return g;
    throw std::runtime_error("no grip of that kind");
  }
};

TEST(EditFilters, ParameterRowsByGroupAndLowerCasedName) {
  const engine_records::Row width{.name = "Width1", .kind = "user"};
  const engine_records::Row d1{.name = "d1", .kind = "dimensional"};
  struct Case {
    const char *group, *filter;
    const engine_records::Row& row;
    bool matches;
  };
  const Case cases[] = {
      {"user", "width", width, true},   {"user", "Width", width, false}, {"user", "", width, true},
      {"dimensional", "", width, false}, {"dimensional", "w", width, false}, {"Dimensional", "", d1, false},
      {"dimensional", "d1", d1, true},  {"user", "th1", width, true},  {"user", "x", width, false},
  };
  for (const Case& c : cases) EXPECT_EQ(parameter_row_matches(c.group, c.filter, c.row), c.matches) << c.group << "/" << c.filter;
}

TEST(EditFilters, LockedLayersMatchIgnoringCaseAndMissingOnesCountAsUnlocked) {
  doc::Drawing d = doc::testing::door_drawing();
  doc::Layer walls;
  walls.name = "Walls";
  walls.locked = true;
  d.layers.push_back(walls);
  auto on = [&](std::string layer) {
    d.model.edit(kDoor)->common.layer = std::move(layer);
    return handle_on_unlocked_layer(d, kDoor);
  };
  EXPECT_FALSE(on("walls"));
  EXPECT_TRUE(on("0"));
  EXPECT_TRUE(on("nowhere"));
  EXPECT_FALSE(handle_on_unlocked_layer(d, doc::Handle{0x999}));  // no space holds it
  (void)doc::remove_entity_by_handle(d, kDoor);
  EXPECT_FALSE(handle_on_unlocked_layer(d, kDoor));
}

TEST(DynamicGrips, SelectionGetsItsGripsOnceAndLockedOrExtraReferencesNone) {
  DoorApp a;
  const DynamicGripList first = dynamic_grips(*a.app);
  ASSERT_EQ(first->size(), 3u);
  EXPECT_EQ((*first)[0].kind, 1);
  EXPECT_EQ((*first)[1].kind, 2);
  EXPECT_EQ((*first)[1].values, (std::vector<std::string>{"Open", "Closed"}));
  EXPECT_EQ((*first)[2].kind, 0);
  EXPECT_EQ((*first)[2].name, "Distance1");
  EXPECT_EQ(dynamic_grips(*a.app), first);  // nothing changed: the same list

  // 250 references selected: only the first 200 are looked at.
  doc::Drawing& d = doc::drawing_make_mut(a.slot().drawing);
  std::vector<doc::Handle> many;
  for (int i = 0; i < 250; ++i) {
    doc::Entity copy = **doc::entity_by_handle(d, kDoor);
    copy.handle = doc::Handle{0x1000u + std::uint64_t(i)};
    many.push_back(copy.handle);
    d.model.upsert(std::move(copy));
  }
  engine::set_selection(a.app->session, many);
  EXPECT_EQ(dynamic_grips(*a.app)->size(), 200u * 3);

  // On a locked layer: none.
  a.lock_door_layer("LOCKED");
  engine::set_selection(a.app->session, {kDoor});
  EXPECT_TRUE(dynamic_grips(*a.app)->empty());
}

TEST(DynamicGrips, ShapesFollowTheViewAndTheFirstGripTakesTheHit) {
  DoorApp a;
  CanvasDynamicGrip g{kDoor, "Distance1", {}, {100, 0}, {0, 1}, 4, 1, 0};
  // The arrow's tip lies along the direction on screen: up in a plain view (y down),
  // to the right once the view is turned by a quarter.
  std::vector<ScreenPoint> arrow = dynamic_grip_shape(g, a.view, 5);
  ASSERT_EQ(arrow.size(), 3u);
  EXPECT_NEAR(arrow[1].x, 500, 1e-3);
  EXPECT_NEAR(arrow[1].y, 400 - 6.4, 1e-3);
  CanvasTransform turned = a.view;
  turned.twist = -std::numbers::pi / 2;
  arrow = dynamic_grip_shape(g, turned, 5);
  EXPECT_NEAR(arrow[1].x - 500, 6.4, 1e-3);
  EXPECT_NEAR(arrow[1].y, 400, 1e-3);
  // A direction too short to show points right.
  g.dir = {0, 0};
  EXPECT_NEAR(dynamic_grip_shape(g, a.view, 5)[1].x, 506.4, 1e-3);
  g.kind = 2;
  const std::vector<ScreenPoint> triangle = dynamic_grip_shape(g, a.view, 5);
  EXPECT_NEAR(triangle[2].y, 400 + 0.9 * 6.5, 1e-3);  // pointing down

  // Grips on screen: Position1 at (105, 0), the list at (100, 2), Distance1's end at (102, 1).
  const std::optional<CanvasDynamicGrip> square = grip_under_pointer(*a.app, a.view, ScreenPoint{600 + 7.9f, 400});
  ASSERT_TRUE(square);
  EXPECT_EQ(square->kind, 1);
  EXPECT_FALSE(grip_under_pointer(*a.app, a.view, ScreenPoint{600 + 8.1f, 400}));  // beyond the 3-point margin
  // Over the grip limit the grips are not drawn, and so not hit; 0 means no limit.
  engine::set_selection(a.app->session, {kDoor, doc::Handle{0x999}});
  a.app->session.settings.gripobjlimit = 1;
  EXPECT_FALSE(grip_under_pointer(*a.app, a.view, ScreenPoint{600 + 7.9f, 400}));
  a.app->session.settings.gripobjlimit = 0;
  EXPECT_TRUE(grip_under_pointer(*a.app, a.view, ScreenPoint{600 + 7.9f, 400}));
  engine::set_selection(a.app->session, {kDoor});
  EXPECT_EQ(grip_under_pointer(*a.app, a.view, ScreenPoint{540, 380})->kind, 0);
  EXPECT_EQ(grip_under_pointer(*a.app, a.view, ScreenPoint{500, 360})->kind, 2);
  // The door drawn so small that all three overlap: the first in list order wins.
  CanvasTransform tiny = a.view;
  tiny.scale = 0.5;
  EXPECT_EQ(grip_under_pointer(*a.app, tiny, ScreenPoint{501, 399})->kind, 1);
  // Off the canvas: neither drawn nor hit.
  CanvasTransform away = a.view;
  away.center_x = 200;
  const ScreenPoint off = world_to_screen(away, 105, 0);
  EXPECT_LT(off.x, 0);
  EXPECT_FALSE(grip_under_pointer(*a.app, away, off));
}

TEST(DynamicGrips, AnArrowDragIsOneUndoStepAndAListGripOnlyOpens) {
  DoorApp a;
  const std::string before = a.property("Distance1");
  const CanvasDynamicGrip list = a.grip(2);
  EXPECT_FALSE(press_dynamic_grip(*a.app, list));
  EXPECT_FALSE(a.app->session.running);
  ASSERT_TRUE(dynamic_grip_state(*a.app).open_list);
  EXPECT_EQ(dynamic_grip_state(*a.app).open_list->name, "Visibility1");

  const CanvasDynamicGrip arrow = a.grip(0);
  ASSERT_TRUE(press_dynamic_grip(*a.app, arrow));
  ASSERT_TRUE(a.app->session.running);
  EXPECT_EQ(dynamic_grip_state(*a.app).active->index, arrow.index);
  ASSERT_TRUE(engine::submit_input(a.app->session, engine::CommandInput::point(103, 1)));
  EXPECT_FALSE(a.app->session.running);
  EXPECT_EQ(a.property("Distance1"), "3.0000");
  ASSERT_TRUE(submit_command_line(*a.app, "u"));
  EXPECT_EQ(a.property("Distance1"), before);

  // A grip gone since it was listed: the engine's message, no edit.
  CanvasDynamicGrip gone = arrow;
  gone.index = 77;
  EXPECT_FALSE(press_dynamic_grip(*a.app, gone));
  EXPECT_FALSE(a.app->session.running);
  EXPECT_NE(a.app->session.history.back().find("no such grip"), std::string::npos);
}

TEST(DynamicGrips, TheValueListSetsTheChoiceAndARefusalChangesNothing) {
  DoorApp a;
  testing::PointerFrames f(*a.app, {1000, 800});
  f.body = [&] { show_dynamic_grip_list(*a.app, a.view); };
  const CanvasDynamicGrip list = a.grip(2);
  auto choose = [&](const char* label) {
    press_dynamic_grip(*a.app, list);
    f.build();
    const ObservedElement* e = f.find(label);
    ASSERT_TRUE(e) << label;
    f.click(testing::element_centre(*e));
  };
  choose("Closed");
  EXPECT_EQ(a.property("Visibility1"), "Closed");
  EXPECT_FALSE(dynamic_grip_state(*a.app).open_list);
  ASSERT_TRUE(submit_command_line(*a.app, "u"));
  EXPECT_EQ(a.property("Visibility1"), "Open");

  // A click outside closes the list.
  press_dynamic_grip(*a.app, list);
  f.build();
  f.click({900, 700});
  EXPECT_FALSE(dynamic_grip_state(*a.app).open_list);

  // Its layer locked while the list is open: the engine refuses, the drawing stays.
  a.lock_door_layer("Locked");
  const engine::DrawingPtr kept = a.slot().drawing;
  choose("Closed");
  EXPECT_EQ(a.slot().drawing, kept);
  EXPECT_NE(a.app->session.history.back().find("the reference is on a locked layer"), std::string::npos);
}

}  // namespace
}  // namespace quodra::ui
