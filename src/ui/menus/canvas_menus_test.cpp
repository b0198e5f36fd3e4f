// The canvas's right click and popups, frame by frame on a window-less canvas: the menu
// with nothing selected and its Escape, the command's menu on a long press with its
// access keys, and the selection-cycling list choosing one of two overlapping lines.
#include "ui/menus/canvas_menus.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/shell/run_commands.h"
#include "ui/testing/test_canvas.h"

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
  c.key(GLFW_KEY_ESCAPE);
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
  for (const ObservedElement& e : c.app->control.observed)
    if (e.role == "menuitem") rows.push_back(ScreenPoint{e.left + e.width / 2, e.top + e.height / 2});
  ASSERT_EQ(rows.size(), 2u);
  const doc::Handle second = c.menus().cycling[1].handle;
  EXPECT_TRUE(second == a || second == b);
  c.click(rows[1]->x, rows[1]->y);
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
  c.key(GLFW_KEY_ESCAPE);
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
  ASSERT_TRUE(c.app->session.running);
  EXPECT_EQ(c.app->session.running->name, "grip");
  ASSERT_TRUE(c.menus().menu);
  const std::optional<ScreenPoint> lengthen = c.item("Lengthen");
  ASSERT_TRUE(lengthen);
  c.click(lengthen->x, lengthen->y);
  EXPECT_FALSE(c.menus().menu);
  ASSERT_TRUE(c.app->session.running);
  EXPECT_EQ(engine::active_prompt(c.app->session)->text, "** LENGTHEN ** Specify end point or length change");
  engine::cancel_command(c.app->session);

  // Closed without a choice, the grip goes cold again; the middle grip offers nothing and
  // the canvas's own menu shows.
  c.click(420, 420, 1);
  ASSERT_TRUE(c.menus().menu);
  c.key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(c.app->session.running);
  c.click(500, 420, 1);
  EXPECT_FALSE(c.app->session.running);
  EXPECT_TRUE(c.item("Erase"));
}

}  // namespace
}  // namespace quodra::ui
