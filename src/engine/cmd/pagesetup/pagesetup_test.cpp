// Page setups by call: the setting arguments with their checks, the overview, named
// page setups made current for sheets, and the plot style warnings.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/plotting/viewport_scale_text.h"

namespace quodra::engine {
namespace {

using testing::error_of;
using testing::SessionFixture;

// The value is paper units per model unit: "1:50" and "1/50" both give 1 / 50 = 0.02, and "2x"
// gives 2. Refused are results that aren't positive and finite: "0:1" is zero, "1:0" divides by
// zero, and "1e400" is beyond the range of a double. Blanks are accepted around the parts of a
// ratio, but not between a number and its x.
TEST(ViewportScaleText, ReadsNumbersRatiosAndFactors) {
  struct Case {
    Json value;
    // Empty means the text must be refused.
    std::optional<double> want;
  } cases[] = {
      {0.5, 0.5},        {"1:50", 0.02},   {"1/50", 0.02},  {" 1 : 50 ", 0.02}, {"2x", 2.0},
      {"2XX", 2.0},      {"x", {}},        {"1:", {}},      {":2", {}},         {-1, {}},
      {"1e400", {}},     {"0:1", {}},      {"1:0", {}},     {"2 x", {}},        {nullptr, {}},
      {Json::array(), {}}, {"nan", {}},
  };
  for (const Case& c : cases) {
    auto got = parse_viewport_scale(c.value);
    // Stops at a mismatch so that the comparison below doesn't read a missing expected value.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.value.dump();
    if (got) { EXPECT_DOUBLE_EQ(*got, *c.want) << c.value.dump(); }
  }
}

// Reads pages back through the command itself rather than from the drawing, so a comparison covers
// both what was stored and how it is shown.
struct PageSetupCall : SessionFixture {
  // A failed call is recorded as a test failure and gives a null value, so the calling test
  // carries on and its own comparisons fail too. It passes no settings and therefore changes
  // nothing.
  Json page(std::string_view layout) {
    auto r = call("pagesetup", Json{{"layout", layout}});
    EXPECT_TRUE(r) << error_of(r);
    return r ? (*r)["page"] : Json();
  }
  // Puts the table into the drawing, where the lookup by name can find it. Tests that want a
  // missing table simply don't add it.
  void add_table(std::string name, doc::PlotStyleKind kind = doc::PlotStyleKind::ColorDependent) {
    doc::PlotStyleTable t;
    t.name = std::move(name);
    t.kind = kind;
    edit().plot_style_tables.push_back(std::move(t));
  }
};

// Runs a table of argument sets against Layout1, each starting from the default page. Accepted
// sets are checked on the returned page and on a second reading; refused ones must give the stated
// message and leave the drawing untouched.
TEST_F(PageSetupCall, SettingArgumentsAreReadAndCheckedOnALayout) {
  // The names appear in table order, and the message has to list them all, so adding a paper size
  // changes this text and the count of 25 in the overview test.
  const std::string unknown =
      "unknown paper size `A9` (known: A0, A1, A2, A3, A4, A5, A6, B0, B1, B2, B3, B4, B5, ANSI A, Legal, ANSI B, "
      "ANSI C, ANSI D, ANSI E, ARCH A, ARCH B, ARCH C, ARCH D, ARCH E1, ARCH E)";
  const std::string custom = "`width` and `height` (mm, 0-5080) are both required for a custom size";
  const std::string margins = "`margins` must be [left, bottom, right, top] in mm";
  const std::string offset = "`offset` must be [x, y] in mm, each within ±100000";
  struct Case {
    Json args;
    std::string error;  // empty: accepted
    // May be empty for an accepted set, when being accepted is all that matters.
    std::function<void(const Json&)> check;
  } cases[] = {
      {{{"paper", "a4"}}, "", [](const Json& p) {
         // The short name is matched in any letter case and stored as the full paper name.
         EXPECT_EQ(p["paper"], "ISO A4 (210.00 x 297.00 MM)");
         EXPECT_EQ(p["widthMm"], 210.0);
         EXPECT_EQ(p["marginsMm"], Json::array({6.35, 6.35, 6.35, 6.35}));
       }},
      {{{"paper", "Tabloid"}}, "", [](const Json& p) {
         // An alternative name leads to the same paper as "ANSI B"; its height is 17 inches x 25.4
         // = 431.8 mm.
         EXPECT_EQ(p["paper"], "ANSI B (11.00 x 17.00 Inches)");
         EXPECT_DOUBLE_EQ(p["heightMm"].get<double>(), 431.8);
       }},
      {{{"paper", "A9"}}, unknown, {}},
      {{{"paper", 4}}, "`paper` must be a paper name", {}},
      {{{"width", 420}, {"height", 297}, {"landscape", false}}, "", [](const Json& p) {
         // The name keeps the order given, 420 x 297, but the stored sides are turned to suit
         // `landscape` false: the shorter one, 297, becomes the width and 420 the height.
         EXPECT_EQ(p["paper"], "User (420.00 x 297.00 MM)");
         EXPECT_EQ(p["widthMm"], 297.0);
         EXPECT_EQ(p["heightMm"], 420.0);
         EXPECT_EQ(p["landscape"], false);
       }},
      {{{"width", 5080}, {"height", 5080}}, "", {}},
      {{{"width", 0}, {"height", 100}}, custom, {}},
      {{{"width", 100}}, custom, {}},
      {{{"width", 100}, {"height", nullptr}}, custom, {}},
      {{{"width", 5080.5}, {"height", 100}}, custom, {}},
      {{{"margins", Json::array({1, 2, 3})}}, margins, {}},
      {{{"margins", Json::array({1, -2, 3, 4})}}, margins, {}},
      {{{"margins", "1,2,3,4"}}, margins, {}},
      {{{"margins", Json::array({1000.01, 0, 0, 0})}}, margins, {}},
      {{{"margins", Json::array({1, "x", 2, 3, 1000})}}, "", [](const Json& p) {
         // Entries that aren't numbers are passed over before counting: [1, "x", 2, 3, 1000]
         // leaves four numbers and is accepted, while [1, 2, 3] is one short. It also shows that
         // 1000 is still allowed, against 1000.01 refused above.
         EXPECT_EQ(p["marginsMm"], Json::array({1.0, 2.0, 3.0, 1000.0}));
       }},
      {{{"landscape", "no"}}, "", [](const Json& p) { EXPECT_EQ(p["landscape"], true); }},
      {{{"plotWithPlotStyles", "no"}}, "`plotWithPlotStyles` must be true or false", {}},
      {{{"scaleLineweights", nullptr}}, "`scaleLineweights` must be true or false", {}},
      {{{"plotArea", "extents"}}, "plot area `extents` is not available yet; layouts plot the whole sheet (`layout`)", {}},
      {{{"plotArea", "sideways"}}, "`plotArea` must be layout, extents, display, window or limits", {}},
      {{{"plotArea", 3}}, "", [](const Json& p) { EXPECT_EQ(p["plotArea"], "layout"); }},
      {{{"offset", Json::array({1, 2, 3})}}, offset, {}},
      {{{"offset", Json::array({0, 100001})}}, offset, {}},
      {{{"offset", nullptr}}, offset, {}},
      {{{"offset", Json::array({-100000, 100000})}}, "", [](const Json& p) {
         // The limits themselves are accepted on both sides; 100001 in the case above is the first
         // whole number past them.
         EXPECT_EQ(p["plotOffsetMm"], Json::array({-100000.0, 100000.0}));
       }},
      {{{"scale", "1:50"}}, "", [](const Json& p) { EXPECT_DOUBLE_EQ(p["scale"].get<double>(), 0.02); }},
      {{{"scale", 0}}, "`scale` must be positive", {}},
      {{{"plotStyleTable", std::string(300, 't')}}, "", [](const Json& p) {
         // An overlong name is not refused but cut, here from 300 characters to 260.
         EXPECT_EQ(p["plotStyleTable"].get<std::string>().size(), 260u);
       }},
      {{{"device", "Nowhere"}}, "unknown plotter `Nowhere` (devices: Quodra PDF, Quodra PNG, Quodra SVG)", {}},
      {{{"device", "Quodra PDF"}, {"paper", "Postcard"}}, "plotter `Quodra PDF` has no paper `Postcard`", {}},
      {{{"device", "Vantel PNG"}, {"paper", "A3"}}, "", [](const Json& p) {
         EXPECT_EQ(p["device"], "Vantel PNG") << "kept under the name the device list gives it";
         EXPECT_EQ(p["paper"], "ISO A3 (297.00 x 420.00 MM)");
         EXPECT_EQ(p["marginsMm"], Json::array({5.0, 5.0, 5.0, 5.0})) << "the device's paper brings its margins";
       }},
      {{{"device", "quodra svg"}, {"paper", "Letter"}}, "", [](const Json& p) {
         EXPECT_EQ(p["marginsMm"], Json::array({6.35, 6.35, 6.35, 6.35}));
       }},
      {{{"device", "Vantel PDF"}, {"paper", "A3"}, {"margins", {1, 2, 3, 4}}}, "", [](const Json& p) {
         EXPECT_EQ(p["marginsMm"], Json::array({1.0, 2.0, 3.0, 4.0})) << "given margins win over the paper's";
       }},
  };
  for (const Case& c : cases) {
    // Keeps hold of the drawing so that the refused cases can compare identity: the same pointer
    // afterwards means that no new drawing was put in its place.
    const doc::SharedDrawing before = doc().drawing;
    Json args = c.args;
    args["layout"] = "Layout1";
    auto r = call("pagesetup", args);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << args.dump() << ": " << error_of(r);
      EXPECT_EQ((*r)["layout"], "Layout1");
      if (c.check) c.check((*r)["page"]);
      // Calls the command once more without settings, which catches a value that was returned but
      // not stored.
      EXPECT_EQ((*r)["page"], page("Layout1")) << "the page shown is the page stored";
    } else {
      ASSERT_FALSE(r) << args.dump();
      // Searches for the text instead of comparing the whole, so an addition after the expected
      // message doesn't fail the case.
      EXPECT_NE(error_of(r).find("invalid parameters for `pagesetup`: " + c.error), std::string::npos)
          << args.dump() << ": " << error_of(r);
      EXPECT_EQ(doc().drawing, before) << args.dump() << " changed the drawing";
    }
    // Makes the cases independent of their order. Without it, the `landscape` false of the custom
    // size would still be in force when the case with "no" expects the default true.
    edit().layouts[0].plot_settings = doc::default_plot_settings();
  }
  // A sheet whose paper is stored under a short name keeps that paper on a new device.
  edit().layouts[0].plot_settings.paper = "A3";
  auto r = call("pagesetup", {{"layout", "Layout1"}, {"device", "Vantel SVG"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["page"]["paper"], "ISO A3 (297.00 x 420.00 MM)");
}

// `landscape` and `paper` are valid and the one-number `offset` is not, so this depends on the
// command reading into a copy of the page and storing it only after everything has passed.
TEST_F(PageSetupCall, AKeyThatFailsAfterOthersWereReadChangesNothing) {
  const Json before = page("Layout1");
  auto r = call("pagesetup", Json{{"layout", "Layout1"}, {"landscape", false}, {"paper", "A3"}, {"offset", Json::array({1})}});
  ASSERT_FALSE(r);
  EXPECT_EQ(page("Layout1"), before);
  // A refused call must not leave an empty step for the user to undo; the two readings of the page
  // don't add one either.
  EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(PageSetupCall, SheetChoiceOverviewAndModelPlotArea) {
  // On the Model tab without arguments: the overview of every sheet and resource.
  auto o = call("pagesetup", Json::object());
  ASSERT_TRUE(o) << error_of(o);
  EXPECT_EQ((*o)["layouts"].size(), 2u);
  // The same sizes as in the unknown paper message: 7 of the A series, 6 of the B series, 6 from
  // ANSI A to ANSI E with Legal among them, and 6 ARCH sizes make 25.
  EXPECT_EQ((*o)["papers"].size(), 25u);
  EXPECT_EQ((*o)["papers"][0], "ISO A0 (841.00 x 1189.00 MM)");
  EXPECT_EQ((*o)["model"]["plotArea"], "extents");
  EXPECT_EQ((*o)["devices"], (Json{"Vantel PDF", "Vantel PNG", "Vantel SVG"}));

  // Naming the Model tab gives its single page instead of the overview, and the reply spells it
  // "Model" whatever the case of the request.
  auto m = call("pagesetup", Json{{"layout", "MODEL"}});
  ASSERT_TRUE(m);
  EXPECT_EQ((*m)["layout"], "Model");
  // The leading blank is not trimmed, so this is taken for a layout name and the message repeats
  // it with the blank.
  EXPECT_EQ(error_of(call("pagesetup", Json{{"layout", " model"}})), "invalid parameters for `pagesetup`: no layout ` model`");

  // The area is recognised in any letter case and reported in lower case. Known but unsupported
  // areas get this message, unlike an unknown word, which gets the list of choices.
  EXPECT_EQ(error_of(call("pagesetup", Json{{"layout", "Model"}, {"plotArea", "Display"}})),
            "invalid parameters for `pagesetup`: plot area `display` is not available yet; model space plots its "
            "extents (`extents`)");
  auto e = call("pagesetup", Json{{"layout", "Model"}, {"plotArea", "EXTENTS"}});
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)["page"]["plotArea"], "extents");

  // A null setting still counts as a change: stored again, the canvas told to redraw.
  const auto generation = doc().display_generation;
  // The key is present, which is enough for `has_setting_key`, so the counter goes up by exactly
  // one although the page keeps its values.
  ASSERT_TRUE(call("pagesetup", Json{{"layout", "Layout2"}, {"plotArea", nullptr}}));
  EXPECT_EQ(doc().display_generation, generation + 1);

  // With a layout current, no arguments show that layout.
  doc().current_layout = "Layout2";
  auto l = call("pagesetup", Json::object());
  ASSERT_TRUE(l);
  EXPECT_EQ((*l)["layout"], "Layout2");
}

TEST_F(PageSetupCall, MissingPlotStyleTablesWarnOncePerTable) {
  // The blanks around the name are there on purpose: the warning below quotes `lost.ctb`, so they
  // must have been trimmed first.
  auto r = call("pagesetup", Json{{"layout", "Layout1"}, {"plotStyleTable", " lost.ctb "}});
  ASSERT_TRUE(r) << error_of(r);
  const std::string warning =
      "Plot style table `lost.ctb` was not found: the sheet plots with the objects' own colours and lineweights";
  EXPECT_EQ((*r)["warning"], warning);
  // The warning reaches the user in two ways, in the reply and as an echoed line, with the same
  // text.
  EXPECT_EQ(last_echo(), warning);

  // Layout1 still has the missing table from the first call; the warning goes away because
  // plotting with plot styles is switched off, not because the table was found.
  auto off = call("pagesetup", Json{{"layout", "Layout1"}, {"plotWithPlotStyles", false}});
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->contains("warning"));

  for (const char* none : {"None", "NONE", ""}) {
    // Turns plot styles on explicitly, so the lack of a warning comes from the table name and not
    // from the switch tested above.
    auto n = call("pagesetup", Json{{"layout", "Layout2"}, {"plotStyleTable", none}, {"plotWithPlotStyles", true}});
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->contains("warning")) << none;
  }
  add_table("Mono.ctb");
  // Stored as "Mono.ctb" and asked for as "mono.ctb": the lookup ignores letter case.
  auto found = call("pagesetup", Json{{"layout", "Layout2"}, {"plotStyleTable", "mono.ctb"}});
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->contains("warning"));
}

TEST_F(PageSetupCall, ATableOfTheOtherPlotStyleKindIsRefused) {
  // With 0 the drawing uses named plot styles, so a .ctb table is refused; with 1 it is
  // colour-dependent and the .stb table is refused. Both calls fail, so the sheet keeps its table
  // and the second half isn't affected by the first.
  set_var("PSTYLEMODE", std::int64_t{0});
  EXPECT_NE(error_of(call("pagesetup", Json{{"layout", "Layout1"}, {"plotStyleTable", "acad.ctb"}}))
                .find("`acad.ctb` is a colour-dependent table, but this drawing uses named plot styles"),
            std::string::npos);
  set_var("PSTYLEMODE", std::int64_t{1});
  EXPECT_NE(error_of(call("pagesetup", Json{{"layout", "Layout1"}, {"plotStyleTable", "acad.stb"}}))
                .find("`acad.stb` is a named table, but this drawing uses colour-dependent plot styles"),
            std::string::npos);
}

TEST_F(PageSetupCall, WithoutAPlotStyleModeTheOtherSheetsAndNamedStylesDecide) {
  // With the variable gone, the mode has to be worked out from the drawing's contents, which the
  // steps below change one at a time. Their order matters, as each builds on the tables the
  // previous calls stored.
  doc::remove_header_var(edit().header, "PSTYLEMODE");
  const std::string named_drawing = "`acad.ctb` is a colour-dependent table, but this drawing uses named plot styles";
  auto set_table = [&](const char* layout, const char* table) {
    return call("pagesetup", Json{{"layout", layout}, {"plotStyleTable", table}});
  };
  // The only sheet with a named table may leave it for a colour-dependent one: its own
  // table is what changes.
  ASSERT_TRUE(set_table("Layout1", "acad.stb"));
  // Works only because the check is told which sheet is changing and leaves that sheet's old table
  // out of the decision.
  auto own = set_table("Layout1", "acad.ctb");
  EXPECT_TRUE(own) << error_of(own);
  // Another sheet's named table decides.
  ASSERT_TRUE(set_table("Layout1", "None"));
  // Layout1 was cleared just before, so Layout2 is now the only sheet with a named table and the
  // refusal below can only come from it.
  ASSERT_TRUE(set_table("Layout2", "acad.stb"));
  EXPECT_NE(error_of(set_table("Layout1", "monochrome.ctb")).find("`monochrome.ctb` is a colour-dependent table"),
            std::string::npos);
  // Without named tables elsewhere, a layer's named plot style still makes the drawing named.
  ASSERT_TRUE(set_table("Layout2", "None"));
  // Both sheets are without a named table by now, which leaves the layer as the sole sign of a
  // named drawing.
  edit().layers.front().plot_style = "Thick";
  EXPECT_NE(error_of(set_table("Layout1", "acad.ctb")).find(named_drawing), std::string::npos);
  // "Normal" doesn't count as a named style of its own, so the call refused a moment ago is
  // accepted.
  edit().layers.front().plot_style = "Normal";
  EXPECT_TRUE(set_table("Layout1", "acad.ctb"));
}

}  // namespace
}  // namespace quodra::engine
