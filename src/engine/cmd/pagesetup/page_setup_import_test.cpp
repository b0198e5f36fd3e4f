// PSETUPIN: named page setups taken from another drawing file, with their tables and
// the clash and plot style kind rules, by call and typed.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

using testing::error_of;

doc::PageSetup setup(std::string name, std::string table = "", bool model = false) {
  doc::PageSetup s{std::move(name), doc::default_plot_settings(), model};
  s.settings.plot_style_table = std::move(table);
  return s;
}

// Gives each test a temporary folder with source.dxf and a current drawing without setups or
// tables. Plan and Elev share site.ctb, which the file holds. Site names site.stb, which it does
// not, so the extension has to tell that table's kind. Model A3 has no table and carries the model
// space flag.
struct PageSetupImport : testing::SessionFixture {
  static void SetUpTestSuite() { install_drawing_hooks(); }
  fs::path dir, file;
  void SetUp() override {
    SessionFixture::SetUp();
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/quodra-psetupin-XXXXXX";
    dir = mkdtemp(pattern);
    file = dir / "source.dxf";
    // The source is this drawing saved with its setups and tables, which are then
    // taken out again.
    doc::Drawing& d = edit();
    // A second setup named PLAN would not come back: a file's page setup names are read
    // once in any letter case.
    d.page_setups = {setup("Plan", "site.ctb"), setup("Site", "site.stb"), setup("Elev", "site.ctb"),
                     setup("Model A3", "", true)};
    doc::PlotStyleTable t;
    t.name = "site.ctb";
    // One style for each colour number from 1 to 255, so index 0 holds Color_1.
    t.styles.resize(255);
    for (std::size_t i = 0; i < t.styles.size(); ++i) t.styles[i].name = "Color_" + std::to_string(i + 1);
    d.plot_style_tables = {t};
    auto saved = call("saveas", Json{{"path", file.string()}});
    ASSERT_TRUE(saved) << error_of(saved);
    // Emptied after the save, so the file keeps them and what a test finds later came from an
    // import.
    edit().page_setups.clear();
    edit().plot_style_tables.clear();
  }
  void TearDown() override { fs::remove_all(dir); }
  // The names in stored order, so comparing them also checks where a setup ended up.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const doc::PageSetup& s : drawing().page_setups) out.push_back(s.name);
    return out;
  }
};

// The steps build on each other: the later ones work on the three setups that the "P*,Site,Elev"
// call brings in.
TEST_F(PageSetupImport, ByCall) {
  auto list = call("psetupin", Json{{"path", file.string()}, {"list", true}});
  ASSERT_TRUE(list) << error_of(list);
  EXPECT_EQ((*list)["file"], "source.dxf");
  EXPECT_EQ((*list)["setups"].size(), 4u);

  EXPECT_EQ(error_of(call("psetupin", Json{{"path", file.string()}, {"names", " zz , ,y"}})),
            "invalid parameters for `psetupin`: no page setup in source.dxf matches `zz,y`");
  EXPECT_EQ(error_of(call("psetupin", Json{{"path", file.string()}, {"names", 3}})),
            "invalid parameters for `psetupin`: `names` must be a page setup name or a list of them");
  // Plan alone would match, but one element that is not a string refuses the whole list.
  EXPECT_EQ(error_of(call("psetupin", Json{{"path", file.string()}, {"names", Json::array({"Plan", 1})}})),
            "invalid parameters for `psetupin`: `names` must be page setup names");
  // With `exact` the star is an ordinary character, and no setup in the file has that name.
  EXPECT_FALSE(call("psetupin", Json{{"path", file.string()}, {"names", "*"}, {"exact", true}}));

  // Colour-dependent drawing: Site's named table is dropped by its extension; the
  // table Plan needs comes along once.
  set_var("PSTYLEMODE", std::int64_t{1});
  // "P*" finds Plan alone; Model A3 is left out because no pattern matches it.
  auto r = call("psetupin", Json{{"path", file.string()}, {"names", "P*,Site,Elev"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["imported"], Json::array({"Plan", "Site", "Elev"}));
  EXPECT_EQ((*r)["skipped"], Json::array());
  EXPECT_EQ((*r)["tables"], Json::array({"site.ctb"}));
  EXPECT_EQ((*r)["cleared"], Json::array({"Site"}));
  EXPECT_EQ((*r)["message"],
            "3 page setup(s) imported from source.dxf; this drawing uses colour-dependent plot "
            "styles, so these came without their plot style table: Site");
  // Plan and Elev both need site.ctb, yet one table is stored.
  EXPECT_EQ(drawing().plot_style_tables.size(), 1u);
  EXPECT_EQ(drawing().page_setups[1].settings.plot_style_table, "");

  // Everything skipped leaves the drawing as it was.
  const auto before = doc().drawing;
  // The drawing holds Plan by now and `replace` is not given, so the call succeeds with nothing
  // taken.
  auto again = call("psetupin", Json{{"path", file.string()}, {"names", "Plan"}});
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["message"], "0 page setup(s) imported from source.dxf; kept this drawing's Plan");
  // Compares pointers: no new drawing was stored at all, not merely an equal one.
  EXPECT_EQ(doc().drawing, before);
  auto redefine = call("psetupin", Json{{"path", file.string()}, {"names", "plan"}, {"replace", true}});
  ASSERT_TRUE(redefine);
  EXPECT_EQ((*redefine)["replaced"], Json::array({"Plan"}));
  // Replacing works in place: Plan keeps its position and no second entry appears.
  EXPECT_EQ(names(), (std::vector<std::string>{"Plan", "Site", "Elev"}));
}

TEST_F(PageSetupImport, Typed) {
  // Lower case on purpose: it clashes with the file's Site and shows later whose spelling
  // survives.
  edit().page_setups = {setup("site")};
  type("PSETUPIN");
  input(CommandInput::text("\"" + file.string() + "\""));
  type("?");
  EXPECT_EQ(last_echo(), "Page setup: Model A3 (model space)") << "the model flag survives the file";
  type("Site,Elev");
  // Elev is settled, but Site clashes, so the command stays open to ask about it.
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->command->prompt(s).text, "Page setup \"Site\" already exists. Redefine?");
  type("maybe");
  EXPECT_EQ(last_echo(), "invalid parameters for `psetupin`: answer Yes or No");
  // A wrong answer did not use up the question: this "y" is still taken for Site, and a shortened
  // keyword is enough.
  type("y");
  EXPECT_FALSE(s.running);
  // The count adds one new setup, Elev, and one replaced, Site.
  EXPECT_EQ(last_echo(), "2 page setup(s) imported from source.dxf");
  // The redefined setup keeps the drawing's spelling and its place in front of the new one.
  EXPECT_EQ(names(), (std::vector<std::string>{"site", "Elev"}));
  EXPECT_EQ(drawing().page_setups[0].settings.plot_style_table, "site.stb") << "redefined from the file";

  type("PSETUPIN");
  // Trimming the blanks leaves two quotes, and stripping those leaves an empty path.
  input(CommandInput::text(" \"\" "));
  EXPECT_FALSE(s.running) << "a file name of only quotes ends the command";
}

}  // namespace
}  // namespace quodra::engine
