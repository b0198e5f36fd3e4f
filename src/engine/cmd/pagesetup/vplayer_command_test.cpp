// The typed VPLAYER: its steps, the layers its patterns find, the viewports each scope
// reaches, and the requests it sends.
#include <gtest/gtest.h>

#include "doc/entity_edits.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/prompt.h"

namespace quodra::engine {
namespace {

// Two viewports stand side by side on Layout1. The left one covers x 0 to 100 and the right one x
// 150 to 250, both y 10 to 90, and the click positions in the tests rely on these ranges.
struct Vplayer : testing::SessionFixture {
  doc::Handle left, right;
  void SetUp() override {
    SessionFixture::SetUp();
    for (const char* l : {"A1", "a2", "B1"}) doc::ensure_layer(edit(), l);
    left = viewport({50, 50});
    right = viewport({200, 50});
    doc().current_layout = "Layout1";
    edit().current_layout = "Layout1";
  }
  // View height equals sheet height, so the scale is 1. Both viewports get id 2, so the number in
  // the echoed list does not tell them apart.
  doc::Handle viewport(geom::Vec2 at) {
    doc::Viewport v;
    v.center = {at.x, at.y, 0};
    v.width = 100;
    v.height = 80;
    v.view_center = {0, 0};
    v.view_height = 80;
    v.id = 2;
    return *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), v);
  }
  const doc::Viewport& vp(doc::Handle h) { return *entity(h)->kind.get_if<doc::Viewport>(); }
  // Gives "(ended)" when no command is running, so one helper checks both the current question and
  // the end of the command.
  std::string prompt() { return s.running ? prompt_line_text(s.running->command->prompt(s)) : "(ended)"; }
  void key(std::string k) { input(CommandInput::keyword(std::move(k))); }
};

TEST_F(Vplayer, FreezesMatchedLayersInPickedViewports) {
  type("VPLAYER");
  EXPECT_EQ(prompt(), "Enter an option or [?/Color/Freeze/Thaw/Reset/Newfrz/Vpvisdflt]:");
  key("PStyle");
  EXPECT_EQ(last_echo(), "Invalid option keyword.") << "PStyle needs named plot styles";
  key("Freeze");
  EXPECT_EQ(prompt(), "Enter layer name(s) to freeze:");
  // "a*" finds A1 and a2 whatever their case, "B?" finds B1 and the blank piece is dropped. "zz"
  // is reported, yet the dialogue goes on with the three layers found.
  input(CommandInput::text("a*,B?, ,zz"));
  EXPECT_EQ(last_echo(), "Cannot find layer \"zz\".");
  EXPECT_EQ(prompt(), "Enter an option or [All/Select] <Select>:");
  // No viewport is active, so Enter takes Select and the clicks that follow are picks.
  enter();
  click(60, 60);
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.");
  click(55, 55);
  EXPECT_EQ(last_echo(), "1 viewport(s) selected.") << "a viewport picked again counts once";
  click(500, 500);
  EXPECT_EQ(last_echo(), "No viewport found there.");
  // Enter ends the picking and sends the freeze; until then no viewport has changed.
  enter();
  EXPECT_EQ(vp(left).frozen_layers, (std::vector<std::string>{"A1", "a2", "B1"}));
  EXPECT_TRUE(vp(right).frozen_layers.empty());

  key("?");
  EXPECT_EQ(prompt(), "Select a viewport:");
  click(200, 50);
  EXPECT_EQ(last_echo(), "  (none)");
  key("?");
  click(50, 50);
  // The last four history lines are compared because the list is echoed line by line, heading
  // first.
  EXPECT_EQ(std::vector<std::string>(s.history.end() - 4, s.history.end()),
            (std::vector<std::string>{"Layers currently frozen in viewport 2:", "  A1", "  a2", "  B1"}));
  enter();
  EXPECT_EQ(prompt(), "(ended)");
}

TEST_F(Vplayer, APickFindsAClippedViewportOnlyInsideItsOutline) {
  // The left viewport is clipped by a circle: a pick in a corner of its rectangle is
  // outside what it shows.
  doc::Handle outline = *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(),
                                         doc::Circle{{50, 50, 0}, 30});
  ASSERT_TRUE(doc::edit_entity(edit(), left, [&](doc::Entity& e) { e.kind.get_if<doc::Viewport>()->clip = outline; }));
  type("VPLAYER");
  key("?");
  // The point (5, 15) lies in the rectangle but about 57 units from the circle's centre, beyond
  // its radius of 30. The second click at (60, 60) is about 14 units away and therefore hits.
  click(5, 15);
  EXPECT_EQ(last_echo(), "No viewport found there.");
  key("?");
  click(60, 60);
  EXPECT_EQ(last_echo(), "  (none)");
}

TEST_F(Vplayer, ColoursResetAndScopesThroughTheActiveViewport) {
  // An active viewport adds Current and Except current to the scope question and makes Current the
  // default.
  doc().active_viewport_handle = left;
  type("VPLAYER");
  key("Color");
  // The word is refused because an override needs a colour of its own. The step stays at the
  // colour question, so Truecolor is still accepted next.
  type("bylayer");
  EXPECT_EQ(last_echo(), "Requires a color name, a number from 1 to 255 or Red,Green,Blue.");
  key("Truecolor");
  type("255,128,0");
  type("A1");
  EXPECT_EQ(prompt(), "Enter an option or [All/Select/Current/Except current] <Current>:");
  key("Except current");
  ASSERT_EQ(vp(right).layer_colors.size(), 1u);
  EXPECT_EQ(vp(right).layer_colors[0].second, doc::Color::rgb(255, 128, 0));
  EXPECT_TRUE(vp(left).layer_colors.empty());

  // Reset freezes the layers that start frozen in new viewports and thaws the others.
  for (doc::Layer& l : edit().layers)
    if (l.name == "A1") l.vp_freeze_new = true;
  key("Freeze");
  type("B1");
  enter();  // Current: the active viewport
  EXPECT_EQ(vp(left).frozen_layers, (std::vector<std::string>{"B1"}));
  key("Reset");
  // Before this the left viewport has B1 frozen and the right one nothing. A1 now starts frozen
  // and B1 does not, so both end with A1 alone.
  type("A1,B1");
  key("All");
  EXPECT_EQ(vp(left).frozen_layers, (std::vector<std::string>{"A1"}));
  EXPECT_EQ(vp(right).frozen_layers, (std::vector<std::string>{"A1"}));
}

TEST_F(Vplayer, NewFrozenLayersAndVisibilityDefaults) {
  type("VPLAYER");
  key("Newfrz");
  // The first N1 is created and the second fails because the layer exists by then. That failure is
  // the last echo, and the freeze must still reach both viewports with N1 listed once.
  input(CommandInput::text("N1, N1"));
  EXPECT_NE(last_echo().find("Layer \"N1\": "), std::string::npos) << last_echo();
  ASSERT_TRUE(doc::layer_by_name(drawing(), "N1"));
  EXPECT_TRUE(doc::layer_by_name(drawing(), "N1")->vp_freeze_new);
  EXPECT_EQ(vp(left).frozen_layers, (std::vector<std::string>{"N1"}));
  EXPECT_EQ(vp(right).frozen_layers, (std::vector<std::string>{"N1"}));

  key("Vpvisdflt");
  type("N1");
  EXPECT_EQ(prompt(), "Enter a default viewport visibility option or [Frozen/Thawed] <Thawed>:");
  // Enter takes the default Thawed, which clears the flag that Newfrz had set on the layer.
  enter();
  EXPECT_FALSE(doc::layer_by_name(drawing(), "N1")->vp_freeze_new);
  input(CommandInput::cancel());
  EXPECT_EQ(prompt(), "(ended)");

  // Without a current layout the command ends in `start()`, before it asks anything.
  doc().current_layout.reset();
  type("VPLAYER");
  EXPECT_EQ(last_echo(), "** Command not allowed in Model Tab ** (switch to a layout first)");
  EXPECT_EQ(prompt(), "(ended)");
}

}  // namespace
}  // namespace quodra::engine
