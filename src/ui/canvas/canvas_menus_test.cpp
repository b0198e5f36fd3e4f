// The canvas's right click and popups, frame by frame on a window-less canvas: the menu
// with nothing selected and its Escape, the command's menu on a long press with its
// access keys, and the selection-cycling list choosing one of two overlapping lines.
#include "ui/canvas/canvas_menus.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/canvas/test_canvas_for_tests.h"

namespace quodra::ui {
namespace {

struct MenuCanvas : testing::TestCanvas {
  CanvasMenusState& menus() { return canvas_menus_state(*app); }
  doc::Handle add_line(double x0, double y0, double x1, double y1) { return add(doc::Line{{x0, y0, 0}, {x1, y1, 0}}); }
};

TEST(CanvasRightClick, MenusByStateAndEscape) {
  MenuCanvas c;
  c.click(300, 300, 1);
  ASSERT_TRUE(c.menus().menu);
  EXPECT_TRUE(c.item("Undo"));
  EXPECT_FALSE(c.item("Erase"));  // nothing is selected
  c.key(kKeyEscape);
  EXPECT_FALSE(c.menus().menu);
  EXPECT_FALSE(c.app->session.running);

  // During LINE a quick right click is Enter; a long press opens the command's menu, and
  // its access key C cancels.
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  c.click(500, 420);
  c.click(580, 340);
  c.click(600, 300, 1, 0.5f);
  ASSERT_TRUE(c.menus().menu);
  ASSERT_TRUE(c.app->session.running);
  EXPECT_TRUE(c.item("Enter") && c.item("Cancel"));
  c.key('C');
  EXPECT_FALSE(c.menus().menu);
  EXPECT_FALSE(c.app->session.running);
  EXPECT_EQ(c.app->session.history.back(), "*Cancel*");

  // A long press released 20 points from where it went down opens no menu: it is Enter.
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  c.click(500, 420);
  c.click(580, 340);
  c.move(600, 300);
  c.button(1, true);
  c.move(620, 300);
  c.button(1, false, 0.5f);
  c.frame(1.0f);
  EXPECT_FALSE(c.menus().menu);
  EXPECT_FALSE(c.app->session.running);

  // The time-sensitive right click turned off: a quick right click opens the menu of a
  // prompt without options too, and is not Enter.
  set_time_sensitive_right_click(*c.app, false);
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  ASSERT_TRUE(engine::active_prompt(c.app->session)->keywords.empty());
  c.click(600, 300, 1);
  ASSERT_TRUE(c.menus().menu);
  EXPECT_TRUE(c.app->session.running);
  c.key(kKeyEscape);
  engine::cancel_command(c.app->session);
  set_time_sensitive_right_click(*c.app, true);

  // SHORTCUTMENU without its time-sensitive bit and without the menu: any right click is
  // Enter.
  c.menus().shortcutmenu = 3;
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  c.click(500, 420);
  c.click(580, 340);
  c.click(600, 300, 1, 0.5f);
  EXPECT_FALSE(c.menus().menu);
  EXPECT_FALSE(c.app->session.running);
}

TEST(CanvasRightClick, CyclingListChoosesOneOfTheObjectsUnderThePickBox) {
  MenuCanvas c;
  const doc::Handle a = c.add_line(-10, 0, 10, 0);
  const doc::Handle b = c.add_line(-10, 0.01, 10, 0.01);
  c.app->session.settings.selectionCycling = true;
  c.click(540, 420);
  ASSERT_EQ(c.menus().cycling.size(), 2u);
  EXPECT_TRUE(c.doc().selection.empty());  // the click only offered the list
  c.frame();
  std::vector<std::optional<ScreenPoint>> rows;
  std::vector<ObservedElement> items;
  for (const ObservedElement& e : c.app->control.observed)
    if (e.role == "menuitem") {
      rows.push_back(ScreenPoint{e.left + e.width / 2, e.top + e.height / 2});
      items.push_back(e);
    }
  ASSERT_EQ(rows.size(), 2u);
  // The list stands 14 px right of and below the click; its rows lie 2 px inside it,
  // one under the other, without a heading.
  EXPECT_FLOAT_EQ(items[0].left, 540 + 14 + 2);
  EXPECT_FLOAT_EQ(items[0].top, 420 + 14 + 2);
  EXPECT_FLOAT_EQ(items[1].top, items[0].top + items[0].height);
  EXPECT_GE(items[0].height, 18);
  const doc::Handle second = c.menus().cycling[1].handle;
  EXPECT_TRUE(second == a || second == b);
  c.click(rows[1]->x, rows[1]->y);
  EXPECT_TRUE(c.menus().cycling.empty());
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{second});

  // A click beside every row closes the list; neither it nor the canvas picks.
  c.click(540, 420);
  ASSERT_EQ(c.menus().cycling.size(), 2u);
  c.click(540, 420);
  EXPECT_TRUE(c.menus().cycling.empty());
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{second});

  // Cycling without its list: the click picks at once.
  c.app->session.settings.selectionCyclingDisplay = 1;
  engine::set_selection(c.app->session, {});
  c.click(540, 420);
  EXPECT_TRUE(c.menus().cycling.empty());
  EXPECT_EQ(c.doc().selection.size(), 1u);
  c.app->session.settings.selectionCyclingDisplay = 2;
  engine::set_selection(c.app->session, {second});

  // Escape closes the list and selects nothing more; with cycling off a click picks.
  c.click(540, 420);
  ASSERT_FALSE(c.menus().cycling.empty());
  c.key(kKeyEscape);
  EXPECT_TRUE(c.menus().cycling.empty());
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{second});
  c.app->session.settings.selectionCycling = false;
  engine::set_selection(c.app->session, {});
  c.click(540, 420);
  EXPECT_TRUE(c.menus().cycling.empty());
  EXPECT_EQ(c.doc().selection.size(), 1u);
}

TEST(CanvasRightClick, ShortcutMenuIsSetThroughTheInterfaceCommand) {
  MenuCanvas c;
  ASSERT_TRUE(run_command_from_ui(*c.app, "ui.shortcutmenu", base::JsonValue(nlohmann::json{{"value", 3}})));
  EXPECT_EQ(c.menus().shortcutmenu, 3);
  const auto refused = run_command_from_ui(*c.app, "ui.shortcutmenu", base::JsonValue(nlohmann::json{{"value", 32}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "SHORTCUTMENU must be a whole number from 0 to 31");
  EXPECT_EQ(c.menus().shortcutmenu, 3);
}

TEST(CanvasRightClick, AGripWithOptionsHasThemAsItsMenu) {
  MenuCanvas c;
  const doc::Handle line = c.add_line(-10, 0, 10, 0);
  engine::set_selection(c.app->session, {line});
  c.frame();
  c.click(420, 420, 1);  // on the line's start grip
  ASSERT_TRUE(c.menus().menu);
  EXPECT_FALSE(c.app->session.running) << "the grip edit waits for a choice";
  EXPECT_TRUE(c.item("Stretch"));
  const std::optional<ScreenPoint> lengthen = c.item("Lengthen");
  ASSERT_TRUE(lengthen);
  c.click(lengthen->x, lengthen->y);
  EXPECT_FALSE(c.menus().menu);
  ASSERT_TRUE(c.app->session.running);
  EXPECT_EQ(c.app->session.running->name, "grip");
  EXPECT_EQ(engine::active_prompt(c.app->session)->text, "** LENGTHEN ** Specify end point or length change");
  engine::cancel_command(c.app->session);

  // Closed without a choice, nothing starts; the middle grip offers nothing and the
  // canvas's own menu shows.
  c.click(420, 420, 1);
  ASSERT_TRUE(c.menus().menu);
  c.key(kKeyEscape);
  EXPECT_FALSE(c.menus().menu);
  EXPECT_FALSE(c.app->session.running);
  c.click(500, 420, 1);
  EXPECT_FALSE(c.app->session.running);
  EXPECT_TRUE(c.item("Erase"));
  c.key(kKeyEscape);

  // With Shift held or a command running, a grip is clicked like the bare canvas: the
  // snap menu, or Enter to the command (the grip edit moves on to its next mode).
  ImGui::GetIO().KeyShift = true;
  c.click(420, 420, 1);
  ImGui::GetIO().KeyShift = false;
  EXPECT_TRUE(c.item("Endpoint"));
  EXPECT_FALSE(c.item("Lengthen"));
  c.key(kKeyEscape);
  c.click(420, 420, 1);
  const std::optional<ScreenPoint> stretch = c.item("Stretch");
  ASSERT_TRUE(stretch);
  c.click(stretch->x, stretch->y);
  ASSERT_TRUE(c.app->session.running);
  c.click(420, 420, 1);
  EXPECT_FALSE(c.menus().menu);
  ASSERT_TRUE(c.app->session.running);
  EXPECT_TRUE(engine::active_prompt(c.app->session)->text.starts_with("** MOVE **"));
  engine::cancel_command(c.app->session);

  // The object erased while its grip's menu is open leaves only the stretch entry.
  c.click(420, 420, 1);
  ASSERT_TRUE(c.item("Lengthen"));
  ASSERT_TRUE(run_command_from_ui(*c.app, "erase",
                                  base::JsonValue(nlohmann::json{{"handles", {fmt::format("{:X}", line.value)}}})));
  c.frame();
  EXPECT_TRUE(c.item("Stretch"));
  EXPECT_FALSE(c.item("Lengthen"));
}

TEST(CanvasRightClick, GripMenusNameWhatEachGripCanDo) {
  struct Case {
    doc::EntityKind geometry;
    std::size_t grip;
    std::vector<std::string> labels;
  };
  auto polyline = [](std::vector<double> bulges) {
    doc::LwPolyline p;
    for (std::size_t i = 0; i < bulges.size(); ++i) p.vertices.push_back({{double(i) * 10, 0}, bulges[i]});
    return doc::EntityKind(p);
  };
  const Case cases[] = {
      {polyline({0, 0}), 0, {"Stretch", "Add Vertex"}},
      {polyline({0, 0, 0}), 0, {"Stretch Vertex", "Add Vertex", "Remove Vertex"}},
      {polyline({0, 0, 0}), 1, {"Stretch", "Add Vertex", "Convert to Arc"}},
      {polyline({0.5, 0, 0}), 1, {"Stretch", "Add Vertex", "Convert to Line"}},
      {doc::Arc{{0, 0, 0}, 5, 0, 1.5}, 1, {"Stretch", "Radius"}},
      {doc::Line{{0, 0, 0}, {1, 0, 0}}, 2, {"Stretch", "Lengthen"}},
  };
  for (const Case& k : cases) {
    const Menu m = grip_menu(&k.geometry, k.grip);
    ASSERT_EQ(m.size(), 1u);
    std::vector<std::string> labels;
    for (const MenuEntry& e : m[0]) labels.push_back(std::get<MenuItem>(e.v).label);
    EXPECT_EQ(labels, k.labels);
  }
  const doc::EntityKind straight = polyline({0, 0, 0});
  EXPECT_EQ(std::get<MenuItem>(grip_menu(&straight, 1)[0][2].v).id, "grip:conVert to arc");
}

TEST(CanvasRightClick, ContextMenuActions) {
  MenuCanvas c;
  engine::Session& s = c.app->session;
  // Two linear dimensions and an angular one: the precision goes to each in its own terms.
  auto dimension = [&](doc::DimKind kind) {
    doc::Dimension d;
    d.kind = kind;
    return c.add(d);
  };
  const doc::Handle a = dimension({doc::DimKind::Linear{}}), b = dimension({doc::DimKind::Aligned{}}),
                    angle = dimension({doc::DimKind::Angular{}});
  engine::set_selection(s, {a, angle, b});
  auto overrides = [&](doc::Handle h) {
    const doc::Dimension* d = (*doc::entity_by_handle(*c.doc().drawing, h))->kind.get_if<doc::Dimension>();
    return d->overrides.value_or(doc::DimOverrides{});
  };
  run_canvas_menu_item(*c.app, "dimprecision:3");
  EXPECT_EQ(overrides(a).at("decimals").get(), 3);
  EXPECT_EQ(overrides(b).at("decimals").get(), 3);
  EXPECT_FALSE(overrides(angle).contains("decimals"));
  EXPECT_EQ(overrides(angle).at("angularDecimals").get(), 3);
  run_canvas_menu_item(*c.app, "dimprecision:+12");  // more than 8 places is 8
  EXPECT_EQ(overrides(a).at("decimals").get(), 8);

  // A style for the selected dimensions; an unknown one changes nothing.
  ASSERT_TRUE(run_command_from_ui(*c.app, "dimstyle", base::JsonValue(nlohmann::json{{"name", "Arch"}})));
  engine::set_selection(s, {a, angle, b});
  run_canvas_menu_item(*c.app, "dimstyle:Arch");
  for (doc::Handle h : {a, b, angle})
    EXPECT_EQ((*doc::entity_by_handle(*c.doc().drawing, h))->kind.get_if<doc::Dimension>()->style, "Arch");

  // Repeat runs the command again; a typed answer clears what was typed, a snap keeps it.
  run_canvas_menu_item(*c.app, "repeat:line");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "line");
  command_line_state(*c.app).line = "12";
  run_canvas_menu_item(*c.app, "type:0,0");
  EXPECT_EQ(command_line_state(*c.app).line, "");
  EXPECT_EQ(engine::active_prompt(s)->text.rfind("Specify next point", 0), 0u);
  command_line_state(*c.app).line = "12";
  run_canvas_menu_item(*c.app, "snap:_endp");
  EXPECT_EQ(command_line_state(*c.app).line, "12");
  EXPECT_FALSE(s.point_modifiers.empty()) << "the override waits for the point";
  run_canvas_menu_item(*c.app, "key:cancel");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(command_line_state(*c.app).line, "");
}

}  // namespace
}  // namespace quodra::ui
