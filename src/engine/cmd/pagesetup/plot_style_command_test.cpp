// Plot style names set by call and by the typed PLOTSTYLE.
#include <gtest/gtest.h>

#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/testing/session_fixture.h"
#include "doc/entity_edits.h"
#include "engine/session/prompt.h"

namespace quodra::engine {
namespace {

using testing::error_of;

// Drives the call and the typed command on the same session. The helpers set up a named drawing
// and styled objects, and prompt_text() may be used only while a command is running, since it
// reads `s.running`.
struct PlotStyles : testing::SessionFixture {
  void named_drawing() {
    // PSTYLEMODE 0 means named plot styles and 1 colour-dependent ones.
    set_var("PSTYLEMODE", std::int64_t{0});
    doc::PlotStyleTable t;
    t.name = "office.stb";
    t.kind = doc::PlotStyleKind::Named;
    t.styles = {doc::normal_plot_style()};
    // Thick is a copy of Normal under another name, which is enough here because the tests look at
    // names and not at how the styles print.
    t.styles.push_back(doc::normal_plot_style());
    t.styles.back().name = "Thick";
    edit().plot_style_tables.push_back(t);
    // Just the first layout names the table.
    edit().layouts[0].plot_settings.plot_style_table = "office.stb";
  }
  // Sets the style on the entity directly, past the checks of the call, so that two spellings of
  // one name can be put side by side.
  doc::Handle styled_line(std::string style) {
    doc::Handle h = line(0, 0, 1, 1);
    (void)doc::edit_entity(edit(), h, [&](doc::Entity& e) { e.common.set_plot_style(style); });
    return h;
  }
  std::string prompt_text() { return prompt_line_text(s.running->command->prompt(s)); }
};

TEST_F(PlotStyles, TheCallSetsObjectsOrTheCurrentStyle) {
  named_drawing();
  doc::Handle a = line(0, 0, 1, 1), b = line(1, 1, 2, 2);
  // The spaces are dropped, but the name is not respelled after the table: its Thick stays "thick"
  // on the object.
  auto r = call("plotstyle", Json{{"name", "  thick "}, {"handles", Json::array({hex(a), hex(b)})}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, (Json{{"changed", 2}, {"plotStyle", "thick"}}));
  EXPECT_EQ(entity(a)->common.plot_style(), "thick");
  // ByLayer and ByBlock do get their fixed spelling. Without handles the call sets the style of
  // new objects.
  auto c = call("plotstyle", Json{{"name", "BYBLOCK"}});
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (Json{{"current", "ByBlock"}}));
  for (const char* refused : {"ByColor", "", "*Named", "a|b"})
    EXPECT_NE(error_of(call("plotstyle", Json{{"name", refused}})).find("invalid parameters for `plotstyle`"), std::string::npos)
        << refused;
  // Thick is a valid name, so the refusal that follows is due to the mode alone.
  set_var("PSTYLEMODE", std::int64_t{1});
  EXPECT_EQ(error_of(call("plotstyle", Json{{"name", "Thick"}})),
            "invalid parameters for `plotstyle`: this drawing uses colour-dependent plot styles, so objects print by "
            "their colour (CONVERTPSTYLES converts it to named plot styles)");
}

TEST_F(PlotStyles, TheCallWithoutANameReportsAndLockedOrMissingObjects) {
  named_drawing();
  doc().current_layout = "Layout1";
  set_var("CPLOTSTYLE", std::string("Thick"));
  auto r = call("plotstyle", Json::object());
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(*r, (Json{{"current", "Thick"}, {"mode", "named"}, {"styles", {"Normal", "Thick"}}, {"table", "office.stb"}}));
  set_var("PSTYLEMODE", std::int64_t{1});
  // Now no layout names a table, so `table` is null, yet office.stb is still stored in the drawing
  // and supplies the style names.
  edit().layouts[0].plot_settings.plot_style_table.clear();
  r = call("plotstyle", Json::object());
  ASSERT_TRUE(r) << error_of(r);
  // CPLOTSTYLE still holds Thick, but the mode decides what is reported.
  EXPECT_EQ((*r)["current"], "ByColor");
  EXPECT_EQ((*r)["mode"], "colorDependent");
  EXPECT_EQ((*r)["table"], nullptr);
  EXPECT_EQ((*r)["styles"][0], "Normal") << "no layout names a named table: every named table's styles";

  set_var("PSTYLEMODE", std::int64_t{0});
  edit().layers.push_back(doc::Layer{.name = "Shut"});
  edit().layers.back().locked = true;
  // The second line is put on "shut" while the layer is called "Shut", so the lock has to be found
  // without regard to case.
  doc::Handle open = line(0, 0, 1, 1), shut = line(1, 1, 2, 2);
  (void)doc::edit_entity(edit(), shut, [](doc::Entity& e) { e.common.layer = "shut"; });
  r = call("plotstyle", Json{{"name", "Thick"}, {"handles", {hex(open), hex(shut)}}});
  ASSERT_TRUE(r) << error_of(r);
  // The object on the locked layer is passed over without an error, which leaves one change out of
  // two handles.
  EXPECT_EQ(*r, (Json{{"changed", 1}, {"plotStyle", "Thick"}}));
  EXPECT_NE(entity(shut)->common.plot_style(), "Thick");
  // A handle may be given as a number: 47 is 2 * 16 + 15, shown in hexadecimal as 2F.
  EXPECT_EQ(error_of(call("plotstyle", Json{{"name", "Thick"}, {"handles", {47}}})),
            "invalid parameters for `plotstyle`: no object 2F");
  EXPECT_EQ(error_of(call("plotstyle", Json{{"name", nullptr}})),
            "invalid parameters for `plotstyle`: `name` must be a plot style name");
  EXPECT_EQ(error_of(call("plotstyle", Json{{"name", "a|b"}})),
            "invalid parameters for `plotstyle`: a plot style is ByLayer, ByBlock or a style name (not empty, without "
            "<>/\\\":;?*|,=` or a leading *)");
}

TEST_F(PlotStyles, TypedWithNothingSelectedSetsTheCurrentStyle) {
  type("PLOTSTYLE");
  EXPECT_EQ(last_echo(), "Current plot style is \"ByLayer\"");
  EXPECT_EQ(prompt_text(), "Enter current plot style or [?/Current] <ByLayer>:");
  type("?");
  EXPECT_EQ(last_echo(),
            "No layout uses a named plot style table yet (PAGESETUP picks one): ByLayer, ByBlock and any style name can "
            "be given.");
  // A picked point is neither a name nor a keyword. It is refused, but the command goes on, as the
  // next input shows.
  click(1, 1);
  EXPECT_EQ(last_echo(), "Requires a plot style name, ByLayer or ByBlock.");
  // The letter C stands for the keyword Current.
  type("C");
  EXPECT_EQ(prompt_text(), "Set current plot style <ByLayer>:");
  // Any valid name is accepted while no table is in use.
  type("Heavy");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc::header_text_or(drawing().header, "CPLOTSTYLE", ""), "Heavy");

  type("PLOTSTYLE");
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc::header_text_or(drawing().header, "CPLOTSTYLE", ""), "Heavy") << "Enter applies nothing";
}

TEST_F(PlotStyles, TypedOnSelectedObjects) {
  named_drawing();
  doc().current_layout = "Layout1";
  // These differ only in case, so they count as one common style, shown as the first object spells
  // it.
  doc::Handle a = styled_line("Thick"), b = styled_line("thick");
  doc().selection = {a, b};
  type("PLOTSTYLE");
  EXPECT_EQ(prompt_text(), "Enter plot style for the selected objects or [?] <Thick>:");
  type("?");
  const auto n = s.history.size();
  // The last five lines of the history are the heading, the two built-in names and the two styles
  // of the table.
  EXPECT_EQ(std::vector<std::string>(s.history.end() - 5, s.history.end()),
            (std::vector<std::string>{"Plot styles in office.stb:", "  ByLayer", "  ByBlock", "  Normal", "  Thick"}));
  // Thin is not in office.stb: the objects get it all the same, and a note says how they will
  // print.
  type("Thin");
  EXPECT_EQ(s.history.back(), "Plot style \"Thin\" is not in office.stb: objects with it print as Normal.");
  EXPECT_GT(s.history.size(), n);
  EXPECT_EQ(entity(a)->common.plot_style(), "Thin");

  doc::Handle c = styled_line("Thick");
  // `a` has been Thin since the step above and `c` is Thick, so they have no common style.
  doc().selection = {a, c};
  type("PLOTSTYLE");
  EXPECT_EQ(prompt_text(), "Enter plot style for the selected objects or [?] <*VARIES*>:");
  type("ByLayer");
  EXPECT_EQ(entity(c)->common.plot_style(), "ByLayer");

  set_var("PSTYLEMODE", std::int64_t{1});
  type("PLOTSTYLE");
  // In this mode the command ends in its start, before it asks for anything.
  EXPECT_FALSE(s.running);
  EXPECT_EQ(last_echo(), "No named plot styles: this drawing uses colour-dependent plot styles, so objects print by "
                         "their colour (CONVERTPSTYLES converts it to named plot styles).");
}

}  // namespace
}  // namespace quodra::engine
