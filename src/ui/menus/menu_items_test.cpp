// The shortcut menus' item lists, access keys and the right click's choice.
#include "ui/menus/menu_items.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quodra::ui {
namespace {

// Items only for the commands this test's "catalog" knows.
MenuContext context(std::vector<std::string_view> known) {
  MenuContext c;
  c.item_for = [known](std::string_view id, std::optional<std::string_view> label) -> std::optional<MenuItem> {
    if (std::ranges::find(known, id) == known.end()) return std::nullopt;
    return MenuItem{std::string(label.value_or(id)), std::string(id), id == "u" ? "Ctrl+Z" : std::optional<std::string>{},
                    id != "redo"};
  };
  return c;
}

std::vector<std::string> ids(const Menu& m) {
  std::vector<std::string> out;
  for (const MenuGroup& g : m)
    for (const MenuEntry& e : g)
      if (const MenuItem* it = std::get_if<MenuItem>(&e.v))
        out.push_back(it->id);
      else
        out.push_back("[" + std::get<SubMenu>(e.v).title + "]");
  return out;
}

TEST(CanvasMenus, ListsHoldWhatTheProgramHas) {
  MenuContext c = context({"u", "redo", "pan", "erase", "move", "properties"});
  EXPECT_EQ(ids(default_menu(c)), (std::vector<std::string>{"u", "redo", "pan"}));
  c.repeat_title = "LINE";
  c.recent = {"10,10", "@5<45"};
  const Menu idle = default_menu(c);
  EXPECT_EQ(ids(idle), (std::vector<std::string>{"repeat", "[Recent Input]", "u", "redo", "pan"}));
  EXPECT_EQ(std::get<MenuItem>(idle[0][0].v).label, "Repeat LINE");
  // Newest input first.
  EXPECT_EQ(std::get<MenuItem>(std::get<SubMenu>(idle[0][1].v).entries[0].v).id, "recent:@5<45");
  EXPECT_EQ(ids(edit_menu(c)),
            (std::vector<std::string>{"repeat", "[Recent Input]", "erase", "move", "ai_deselect", "properties"}));

  c.keywords = {"Close", "Undo"};
  const Menu during = command_menu(c);
  EXPECT_EQ(ids(during), (std::vector<std::string>{"key:enter", "key:cancel", "[Recent Input]", "keyword:Close",
                                                   "keyword:Undo", "[Snap Overrides]", "type:'pan", "type:'zoom"}));
  c.recent.clear();
  c.keywords.clear();
  // Without recent input or options their groups are left out, not left empty.
  EXPECT_EQ(command_menu(c).size(), 2u);
  // PAN's drag step offers its three options alone, under names that say what they do.
  c.realtime_pan = true;
  const Menu pan = command_menu(c);
  ASSERT_EQ(pan.size(), 1u);
  EXPECT_EQ(ids(pan), (std::vector<std::string>{"keyword:Exit", "keyword:Extents", "keyword:Start"}));
  std::vector<std::string> labels;
  for (const MenuEntry& e : pan[0]) labels.push_back(std::get<MenuItem>(e.v).label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Exit", "Zoom Extents", "Back to Start View"}));
  c.realtime_pan = false;
  const Menu snaps = snap_menu(c);
  EXPECT_EQ(ids(snaps).front(), "snap:tt");
  EXPECT_EQ(ids(snaps).back(), "snap:non");  // no settings command in this catalog
}

TEST(CanvasMenus, AccessKeys) {
  struct Case {
    const char* label;
    char letter;
    const char* shown;
    std::size_t marked;
  };
  for (const Case& c : {Case{"Erase", 'E', "Erase", 0}, Case{"Copy Selection", 'y', "Copy Selection", 3},
                        Case{"Pan", 'A', "Pan", 1}, Case{"Quick Select...", 'x', "Quick Select (X)...", 14},
                        Case{"Zoom\u2026", 'q', "Zoom (Q)\u2026", 6}, Case{"Exit", 'b', "Exit (B)", 6}}) {
    const auto [shown, marked] = access_key_label(c.label, c.letter);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(marked, c.marked) << c.label;
  }
  EXPECT_EQ(menu_access_key("keyword:Exit"), 'X');
  EXPECT_EQ(menu_access_key("Erase"), std::nullopt);  // ids compare exactly

  Menu m = command_menu(context({}));
  m[0].push_back({MenuItem{"Exit", "keyword:Exit", {}, true}});
  m[0].push_back({MenuItem{"Undo", "u", {}, false}});  // disabled: no key
  using Pairs = std::vector<std::pair<char, std::string>>;
  EXPECT_EQ(access_key_entries(m, false), (Pairs{{'E', "key:enter"}, {'C', "key:cancel"}, {'A', "type:'pan"}}));
  EXPECT_EQ(access_key_entries(m, true),
            (Pairs{{'E', "key:enter"}, {'C', "key:cancel"}, {'X', "keyword:Exit"}, {'A', "type:'pan"}}));
}

TEST(CanvasMenus, AccessKeyPressesChooseTheFirstItemOfTheirLetter) {
  const std::vector<std::pair<char, std::string>> pairs{{'E', "key:enter"}, {'E', "erase"}, {'C', "key:cancel"}};
  auto key = [](int code, bool pressed, Modifiers m = {}) { return RawEvent{KeyEvent{code, 0, KeyRole::Other, pressed, false, m}}; };
  std::vector<RawEvent> events{key('E', true, {.ctrl = true}), key('Q', true), key('E', true, {.shift = true}),
                               RawEvent{TextEvent{U'E'}}, key('E', false), key('C', true)};
  EXPECT_EQ(take_access_key_press(events, pairs), "key:enter");
  // Every event of that key and the letter it typed are gone; the others stay.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).key, 'Q');
  EXPECT_EQ(take_access_key_press(events, pairs), "key:cancel");
  std::vector<RawEvent> none{key('E', true, {.alt = true}), key('E', false)};
  EXPECT_EQ(take_access_key_press(none, pairs), std::nullopt);
  EXPECT_EQ(none.size(), 2u);
}

TEST(CanvasMenus, RightClickFollowsShortcutMenu) {
  struct Case {
    int bits;
    RightClickFacts facts;
    RightClick expected;
  };
  const Case cases[] = {
      {kDefaultShortcutMenu, {.busy = true}, RightClick::Enter},
      {kDefaultShortcutMenu, {.busy = true, .long_press = true}, RightClick::CommandMenu},
      {kDefaultShortcutMenu, {.busy = true, .snap_modifier = true}, RightClick::SnapMenu},
      {kDefaultShortcutMenu, {.busy = true, .snap_modifier = true, .realtime_pan = true}, RightClick::CommandMenu},
      {kDefaultShortcutMenu, {}, RightClick::DefaultMenu},
      {kDefaultShortcutMenu, {.selection = true}, RightClick::EditMenu},
      {kDefaultShortcutMenu, {.snap_modifier = true}, RightClick::SnapMenu},
      {0, {}, RightClick::Enter},
      {1, {.selection = true}, RightClick::Enter},
      {8, {.busy = true}, RightClick::Enter},
      {8, {.busy = true, .options = true}, RightClick::CommandMenu},
      {4, {.busy = true}, RightClick::CommandMenu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(right_click_action(c.bits, c.facts), c.expected) << c.bits << " " << c.facts.busy << c.facts.long_press;
}

}  // namespace
}  // namespace quodra::ui
