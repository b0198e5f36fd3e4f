// Named page setups: made from a source, renamed and deleted with the sheets that carry
// them following, edited, and made current for sheets.
#include <gtest/gtest.h>

#include <limits>

#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

using testing::error_of;

// make() runs `pagesetup.new` as a client would and hands back its result. A refused call is
// recorded as a failure with its arguments and error text, and make() then returns a null Json.
// Indexing that null gives further nulls, so the checks after it fail instead of crashing the test
// run.
struct NamedPageSetups : testing::SessionFixture {
  Json make(Json args) {
    auto r = call("pagesetup.new", args);
    EXPECT_TRUE(r) << args.dump() << ": " << error_of(r);
    return r ? *r : Json();
  }
  // The look-up result is dereferenced unchecked, so the name has to be one the drawing holds.
  const doc::DrawingLayout& layout(std::string_view name) { return *doc::layout_by_name(drawing(), name); }
};

TEST_F(NamedPageSetups, NewTakesItsSourceAndKind) {
  // In model space without `from`: the model page setup, a model space setup.
  Json m = make({{"name", "M1"}});
  EXPECT_EQ(m["model"], true);
  EXPECT_EQ(m["page"]["plotArea"], "extents");

  // With a sheet current and no `from`, that sheet is the source. Its landscape flag is turned off
  // as a marker, because the built-in default used further down has it on.
  doc().current_layout = "Layout1";
  edit().layouts[0].plot_settings.landscape = false;
  // The padding around the name shows that the trimmed name is what gets stored and reported.
  Json l = make({{"name", " L1 "}});
  EXPECT_EQ(l["name"], "L1");
  EXPECT_EQ(l["model"], false);
  EXPECT_EQ(l["page"]["landscape"], false);

  // Layout1 is still current with landscape off, so the true here can only come from the default
  // page. `<NONE>` is recognised padded and in any letter case.
  EXPECT_EQ(make({{"name", "D"}, {"from", " <NONE> "}})["page"]["landscape"], true);
  EXPECT_EQ(make({{"name", "FromModel"}, {"from", "MODEL"}})["model"], true);
  // A setup sharing a layout's name: `from` takes the layout unless `fromSetup`.
  make({{"name", "Layout2"}, {"from", "M1"}});
  // By now Layout2 is both a sheet and a model space setup, so the model flag tells which was
  // taken: false for the sheet, true for the setup.
  EXPECT_EQ(make({{"name", "A"}, {"from", "layout2"}})["model"], false);
  EXPECT_EQ(make({{"name", "B"}, {"from", "layout2"}, {"fromSetup", true}})["model"], true);
  // Changing the kind settles the plot area for it.
  EXPECT_EQ(make({{"name", "C"}, {"from", "Layout1"}, {"model", true}})["page"]["plotArea"], "extents");
  // M1 plots its extents as a model space setup; turned into a layout setup, it plots the layout.
  EXPECT_EQ(make({{"name", "E"}, {"from", "M1"}, {"model", false}})["page"]["plotArea"], "layout");
  // The plot area is read in any letter case and reported in lower case.
  EXPECT_EQ(make({{"name", "F"}, {"from", "M1"}, {"plotArea", "Window"}})["page"]["plotArea"], "window");

  // The drawing is held by pointer, so comparing this pointer after the loop shows that no refused
  // call stored a new drawing, not even one with equal contents.
  const auto before = doc().drawing;
  struct Bad {
    Json args;
    std::string message;
  } bad[] = {
      {{{"from", "M1"}}, "`name` is required"},
      {{{"name", "m1"}}, "page setup `m1` already exists"},
      {{{"name", "  "}}, "page setup name is empty"},
      {{{"name", "a/b"}}, "invalid page setup name `a/b`"},
      {{{"name", "tab\there"}}, "invalid page setup name `tab\there`"},
      {{{"name", std::string(256, 'n')}}, "page setup name is longer than 255 characters"},
      {{{"name", "X"}, {"from", 3}}, "`from` must be a layout or page setup name"},
      {{{"name", "X"}, {"from", " nope "}}, "no layout or page setup `nope`"},
      {{{"name", "X"}, {"from", "Layout1"}, {"fromSetup", true}}, "no page setup `Layout1`"},
      {{{"name", "X"}, {"fromSetup", "yes"}}, "`fromSetup` must be true or false"},
      {{{"name", "X"}, {"model", 1}}, "`model` must be true or false"},
      {{{"name", "X"}, {"from", "M1"}, {"plotArea", "layout"}},
       "a model space page setup's `plotArea` must be extents, display, limits or window"},
      {{{"name", "X"}, {"paper", "A9"}}, "unknown paper size `A9`"},
  };
  for (const Bad& b : bad) {
    std::string e = error_of(call("pagesetup.new", b.args));
    // The expected text is searched for inside the error instead of being compared whole, so the
    // rows leave out the shared prefix and text may follow the message.
    EXPECT_NE(e.find("invalid parameters for `pagesetup.new`: " + b.message), std::string::npos) << b.args.dump() << ": " << e;
  }
  EXPECT_EQ(doc().drawing, before);
  // A name of 255 characters that takes more than 255 bytes is fine.
  std::string wide;
  // Each turn adds one two-byte character: 255 characters in 510 bytes. Together with the refused
  // name of 256 letters, this pins the limit to characters, not bytes.
  for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";
  make({{"name", wide}});
}

TEST_F(NamedPageSetups, TheLimitOfSetupsIsKept) {
  doc::Drawing& d = edit();
  // Filling the list directly avoids 4096 calls. S0 to S4095 reach the limit exactly, so the next
  // setup would be number 4097. The limit is written out as a number, so a change to
  // kMaxPageSetups shows up here.
  for (int i = 0; i < 4096; ++i) d.page_setups.push_back(doc::PageSetup{"S" + std::to_string(i), {}, false});
  EXPECT_EQ(error_of(call("pagesetup.new", Json{{"name", "One more"}})),
            "invalid parameters for `pagesetup.new`: a drawing keeps at most 4096 page setups");
}

TEST_F(NamedPageSetups, RenameAndDeleteCarryTheSheetsThatUseThem) {
  make({{"name", "Plot A"}, {"from", "Layout1"}});
  make({{"name", "Other"}, {"from", "Layout1"}});
  ASSERT_TRUE(call("pagesetup", Json{{"apply", "plot a"}, {"layouts", "all"}}));
  // The sheet records the setup's own spelling, not the one typed in `apply`.
  EXPECT_EQ(layout("Layout2").page_setup_name, "Plot A");

  // The new name differs from the old one in letter case alone. That is allowed because a setup
  // does not clash with itself.
  auto r = call("pagesetup.rename", Json{{"from", " PLOT A "}, {"to", " plot a "}});
  ASSERT_TRUE(r) << error_of(r);
  // `from` reports the stored spelling, and `to` the trimmed new name.
  EXPECT_EQ(*r, (Json{{"from", "Plot A"}, {"to", "plot a"}}));
  EXPECT_EQ(layout("Layout1").page_setup_name, "plot a");
  EXPECT_EQ(error_of(call("pagesetup.rename", Json{{"from", "plot a"}, {"to", "OTHER"}})),
            "invalid parameters for `pagesetup.rename`: page setup `OTHER` already exists");
  // The unknown name is quoted with its blanks here, whereas `pagesetup.new` quotes it trimmed.
  EXPECT_EQ(error_of(call("pagesetup.rename", Json{{"from", " nope "}, {"to", "x"}})),
            "invalid parameters for `pagesetup.rename`: no page setup ` nope `");
  EXPECT_EQ(error_of(call("pagesetup.rename", Json{{"to", "x"}})), "invalid parameters for `pagesetup.rename`: `from` is required");

  // A copy, taken before the delete, to compare with the sheet afterwards.
  const doc::PlotSettings kept = layout("Layout1").plot_settings;
  auto d = call("pagesetup.delete", Json{{"name", "PLOT A"}});
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, (Json{{"deleted", "plot a"}}));
  // Deleting a setup empties the name on the sheets that carried it, but their plot settings stay
  // as they were.
  EXPECT_EQ(layout("Layout1").page_setup_name, "");
  EXPECT_EQ(layout("Layout1").plot_settings, kept);

  auto list = call("pagesetup.list", Json::object());
  ASSERT_TRUE(list);
  ASSERT_EQ((*list)["setups"].size(), 1u);
  EXPECT_EQ((*list)["setups"][0]["name"], "Other");
  EXPECT_EQ((*list)["layouts"][0], (Json{{"name", "Layout1"}, {"pageSetup", ""}}));
}

TEST_F(NamedPageSetups, ApplyAndEditThroughPageSetup) {
  make({{"name", "Sheet A3"}, {"from", "Layout1"}, {"paper", "A3"}});
  make({{"name", "Model fit"}});
  edit().layouts[0].tab_order = 5;  // Layout2 comes first now

  auto all = call("pagesetup", Json{{"apply", "sheet a3"}, {"layouts", "ALL"}, {"landscape", false}});
  ASSERT_TRUE(all) << error_of(all);
  // The result names the first sheet in tab order. Layout1 is stored first but now has tab order
  // 5, so Layout2 leads here and in the list below.
  EXPECT_EQ((*all)["layout"], "Layout2");
  EXPECT_EQ((*all)["layouts"], Json::array({"Layout2", "Layout1"}));
  EXPECT_EQ((*all)["pageSetup"], "Sheet A3");
  EXPECT_EQ((*all)["page"]["paper"], "ISO A3 (297.00 x 420.00 MM)");
  EXPECT_EQ((*all)["page"]["landscape"], false);
  EXPECT_EQ(drawing().model_page_setup_name, "") << "`all` leaves the Model tab alone";

  // Applying what the sheets already carry stores nothing.
  const auto generation = doc().display_generation;
  const auto same = doc().drawing;
  ASSERT_TRUE(call("pagesetup", Json{{"apply", "Sheet A3"}, {"layouts", "all"}, {"landscape", false}}));
  // The same pointer and the same generation: a call whose outcome equals what is stored leaves
  // the drawing alone, even with a setting argument given.
  EXPECT_EQ(doc().drawing, same);
  EXPECT_EQ(doc().display_generation, generation);

  // A model space setup applied to a layout fails, and the Model tab applied before stays.
  auto mixed = call("pagesetup", Json{{"apply", "Model fit"}, {"layouts", Json::array({"model", "Layout1"})}});
  EXPECT_EQ(error_of(mixed),
            "invalid parameters for `pagesetup`: `Model fit` is a model space page setup; layouts take layout page "
            "setups");
  // Model comes first in the list and could take the setup, so the unchanged pointer shows that
  // all the targets succeed or none is stored.
  EXPECT_EQ(doc().drawing, same);

  EXPECT_EQ(error_of(call("pagesetup", Json{{"apply", "Sheet A3"}, {"setup", "Sheet A3"}})),
            "invalid parameters for `pagesetup`: give `setup` (edit a named page setup) or `apply` (set one current "
            "for layouts or Model), not both");
  // An empty list gets its own message, apart from the one for a value of the wrong type below.
  EXPECT_EQ(error_of(call("pagesetup", Json{{"apply", "Sheet A3"}, {"layouts", Json::array()}})),
            "invalid parameters for `pagesetup`: there are no layouts to set the page setup current for");
  EXPECT_EQ(error_of(call("pagesetup", Json{{"apply", "Sheet A3"}, {"layouts", 7}})),
            "invalid parameters for `pagesetup`: `layouts` must be a list of layout names or \"all\"");

  // Editing the named setup leaves the sheets that carry it as they are.
  auto e = call("pagesetup", Json{{"setup", "sheet a3"}, {"paper", "A1"}, {"apply", nullptr}});
  // A null `apply` counts as not given; otherwise this call would be refused for having both
  // `setup` and `apply`.
  ASSERT_TRUE(e) << error_of(e);
  EXPECT_EQ((*e)["page"]["paper"], "ISO A1 (594.00 x 841.00 MM)");
  // A sheet holds its own copy of the settings: the setup is on A1 now, the sheet still on A3.
  EXPECT_EQ(layout("Layout1").plot_settings.paper, "ISO A3 (297.00 x 420.00 MM)");
  EXPECT_EQ(error_of(call("pagesetup", Json{{"setup", 1}})), "invalid parameters for `pagesetup`: `setup` must be a page setup name");
}

// A model space setup keeps the window it plots; a layout setup has none to take.
TEST_F(NamedPageSetups, AModelSpaceSetupTakesItsPlotWindow) {
  // Made without `from` while model space is current, so this is a model space setup.
  make({{"name", "Win"}, {"plotArea", "window"}});
  make({{"name", "Sheet"}, {"from", "Layout1"}});
  auto e = call("pagesetup", Json{{"setup", "Win"}, {"plotWindow", Json::array({1, 2.5, -30, 40})}});
  ASSERT_TRUE(e) << error_of(e);
  EXPECT_EQ((*e)["page"]["plotWindow"], Json::array({1, 2.5, -30, 40}));
  EXPECT_EQ((*e)["page"]["plotArea"], "window");
  const auto kept = doc().drawing;
  // Too few numbers, a string among the numbers, no array at all, and a number that is not finite.
  for (const Json& bad : {Json::array({1, 2, 3}), Json::array({1, 2, 3, "4"}), Json(5),
                          Json::array({1, 2, 3, std::numeric_limits<double>::infinity()})}) {
    // The valid `landscape` goes along with the bad window, so the unchanged drawing below proves
    // that the good half of a refused call is not stored either.
    EXPECT_EQ(error_of(call("pagesetup", Json{{"setup", "Win"}, {"landscape", false}, {"plotWindow", bad}})),
              "invalid parameters for `pagesetup`: `plotWindow` must be [x1, y1, x2, y2] in drawing units")
        << bad.dump();
    EXPECT_EQ(doc().drawing, kept) << bad.dump();
  }
  auto sheet = call("pagesetup", Json{{"setup", "Sheet"}, {"plotWindow", Json::array({1, 2, 3, 4})}});
  ASSERT_TRUE(sheet) << error_of(sheet);
  // For a layout setup the window is accepted without an error and left out, so its four numbers
  // stay zero.
  EXPECT_EQ((*sheet)["page"]["plotWindow"], Json::array({0, 0, 0, 0}));
}

}  // namespace
}  // namespace quodra::engine
