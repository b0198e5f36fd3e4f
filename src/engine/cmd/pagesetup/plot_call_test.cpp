// Plotting sheets by call: which sheets, the checks of the plot arguments, the output
// written whole or not at all, and the plot style warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/cmd/pagesetup/pagesetup_test_support.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

using testing::error_of;

// Each test gets an empty folder of its own, which lets a test count the files left in it;
// TearDown removes it with whatever the calls wrote.
struct PlotCall : testing::SessionFixture {
  fs::path dir;
  void SetUp() override {
    SessionFixture::SetUp();
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array
    // and not a string literal.
    char pattern[] = "/tmp/quodra-plot-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PlotCall, SheetsOfAllAreModelWhenItHoldsSomethingThenTheLayoutsInTabOrder) {
  // Tab order 9 moves Layout1 behind Layout2. Model space is still empty, so the two layouts alone
  // are plotted, and the reply's `layout` names the first sheet, Layout2.
  edit().layouts[0].tab_order = 9;
  auto r = call("plot", Json{{"layouts", "ALL"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["pages"], 2);
  EXPECT_EQ((*r)["layout"], "Layout2");
  EXPECT_TRUE(r->contains("data"));
  EXPECT_FALSE(r->contains("path"));

  // One entity is enough to make Model a sheet. It goes before the layouts, which gives 1 + 2 = 3
  // pages with Model as the first.
  line(0, 0, 10, 10);
  auto with_model = call("exportpdf", Json{{"layouts", "all"}});
  ASSERT_TRUE(with_model) << error_of(with_model);
  EXPECT_EQ((*with_model)["pages"], 3);
  EXPECT_EQ((*with_model)["layout"], "Model");
}

TEST_F(PlotCall, BadArgumentsAreRefused) {
  Json many = Json::array();
  // 257 entries are one over the limit of 256. They all name the same layout, so repeats count
  // towards the limit.
  for (int i = 0; i < 257; ++i) many.push_back("Layout1");
  const std::string p = "invalid parameters for `plot`: ";
  struct Case {
    // The expected text leaves out the prefix `p` that the refusals share. Model space holds
    // nothing while these cases run.
    Json args;
    std::string error;
  } cases[] = {
      {{{"layouts", Json::array()}}, "there are no sheets to plot"},
      {{{"layouts", many}}, "at most 256 sheets fit in one PDF"},
      {{{"layouts", Json::array({"Model", 5})}}, "`layouts` must be a list of layout names or \"all\""},
      {{{"layouts", "every"}}, "`layouts` must be a list of layout names or \"all\""},
      {{{"layouts", Json::array({"nope"})}}, "no layout `nope`"},
      {{{"layout", " Model"}}, "no layout ` Model`"},
      {{{"offset", Json::array({0, 100000.5})}}, "`offset` must contain exactly two finite millimetre values within ±100000"},
      {{{"offset", Json::array({1})}}, "`offset` must contain exactly two finite millimetre values within ±100000"},
      {{{"offset", Json::array({"1", "2"})}}, "`offset` must contain exactly two finite millimetre values within ±100000"},
      {{{"output", "SVG"}, {"center", false}},
       "model-space plot offsets are not supported for SVG; choose PDF/PNG or center the plot"},
      {{{"scale", -1}}, "`scale` must be positive: paper units per drawing unit, or a ratio such as \"1:50\""},
      {{{"layout", "Layout1"}, {"plotArea", "extents"}}, "a layout plots its whole sheet: `plotArea` must be layout"},
      {{{"plotArea", "layout"}}, "`plotArea` must be extents, display, limits or window (layouts: layout)"},
      {{{"plotArea", "window"}}, "`plotArea` window needs `window`: [[x1, y1], [x2, y2]]"},
      {{{"plotArea", "Window"}, {"window", Json::array({Json::array({0, 0}), Json::array({0, 5})})}}, "the plot area is empty"},
      {{{"device", "Pen plotter"}}, "unknown plotter `Pen plotter` (devices: Quodra PDF, Quodra PNG, Quodra SVG)"},
  };
  // The whole message is compared, and the dumped arguments tell which case failed.
  for (const Case& c : cases) EXPECT_EQ(error_of(call("plot", c.args)), p + c.error) << c.args.dump();

  line(0, 0, 10, 10);
  // These are the accepted neighbours of the refusals above: an offset of exactly 100000 passes
  // where 100000.5 does not, MODEL matches without regard to case, SVG takes an uncentred layout
  // though not an uncentred model plot, and the window corners may come in either order.
  for (Json ok : {Json{{"offset", Json::array({0, 100000})}}, Json{{"layout", "MODEL"}, {"scale", "1:50"}},
                  Json{{"layout", "Layout1"}, {"output", "svg"}, {"center", false}},
                  Json{{"plotArea", "Window"}, {"window", Json::array({Json::array({10, 10}), Json::array({0, 0})})}},
                  Json{{"plotArea", "limits"}}, Json{{"plotArea", "display"}}, Json{{"device", "Quodra PNG"}}}) {
    auto r = call("plot", ok);
    EXPECT_TRUE(r) << ok.dump() << ": " << error_of(r);
  }
}

TEST_F(PlotCall, TheDeviceChoosesTheOutput) {
  line(0, 0, 10, 10);
  auto png = call("plot", Json{{"device", "Quodra PNG"}, {"resolution", 50}});
  ASSERT_TRUE(png) << error_of(png);
  // Four Base64 characters carry three bytes: the PNG signature starts with 0x89, P, N, which
  // encodes as iVBO. In the same way %PD gives the JVBE checked below.
  EXPECT_EQ((*png)["data"].get<std::string>().substr(0, 4), "iVBO") << "PNG bytes";
  edit().model_page_setup = doc::default_model_plot_settings(true);
  // An unknown device is refused when the call names it, but not when it comes from the page
  // setup, so a drawing set up for another machine's printer still plots.
  edit().model_page_setup->device = "Some office printer";
  auto foreign = call("plot", Json::object());
  EXPECT_TRUE(foreign) << "a device the page setup names but we lack: " << error_of(foreign);
  // With no device in the call, the page setup's device picks the output, and this name gives PNG.
  edit().model_page_setup->device = "Vantel PNG";
  auto bare = call("plot", Json::array());
  ASSERT_TRUE(bare) << error_of(bare);
  EXPECT_EQ((*bare)["data"].get<std::string>().substr(0, 4), "iVBO") << "arguments that are not an object count as none";
  auto pdf = call("exportpdf", Json{{"device", "Quodra PNG"}});
  ASSERT_TRUE(pdf);
  EXPECT_EQ((*pdf)["data"].get<std::string>().substr(0, 4), "JVBE") << "EXPORTPDF always writes PDF";
}

TEST_F(PlotCall, ABuiltInDeviceNamedForModelSpaceBringsItsPaper) {
  line(0, 0, 10, 10);
  // The model page setup asks for ANSI A portrait; the device named by the call sets it
  // aside for its own default, ISO A4 landscape.
  edit().model_page_setup = doc::default_model_plot_settings(false);
  edit().model_page_setup->landscape = false;
  // Plots to a file and returns the text from /MediaBox to its closing bracket, which holds the
  // paper size in points. A refused call returns its error text instead, so the failed comparison
  // shows the reason.
  const auto media_box = [&](const Json& args) {
    const fs::path out = dir / "sheet.pdf";
    Json a = args;
    a["path"] = out.string();
    auto r = call("plot", a);
    if (!r) return error_of(r);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto at = bytes.find("/MediaBox");
    return at == std::string::npos ? std::string("no page") : bytes.substr(at, bytes.find(']', at) - at + 1);
  };
  // 8.5 x 11 inches at 72 points an inch are 612 x 792, the portrait paper of the page setup.
  EXPECT_EQ(media_box(Json::object()), "/MediaBox [0 0 612 792]");
  // A4 landscape is 297 x 210 mm: 297 / 25.4 * 72 = 841.89 and 210 / 25.4 * 72 = 595.276.
  EXPECT_EQ(media_box(Json{{"device", "Quodra PDF"}}), "/MediaBox [0 0 841.89 595.276]");
  // Paper and orientation given in the call outrank the device's default: A3 upright is 297 x 420
  // mm, and 420 mm are 1190.551 points. The device name is matched without regard to case.
  EXPECT_EQ(media_box(Json{{"device", "vantel pdf"}, {"paper", "A3"}, {"landscape", false}}),
            "/MediaBox [0 0 841.89 1190.551]");
  const std::string refused = error_of(call("plot", Json{{"device", "Quodra PNG"}, {"paper", "Zed"}}));
  // The list of papers goes on after the first entry, so just the start of the message is
  // compared.
  EXPECT_EQ(refused.substr(0, 108),
            "invalid parameters for `plot`: plotter `Quodra PNG` has no paper `Zed` (papers: ISO A0 (841.00 x 1189.00 "
            "MM)");
}

TEST_F(PlotCall, TheFileIsWrittenWholeOrNotAtAll) {
  const fs::path out = dir / "sheet.pdf";
  auto r = call("plot", Json{{"layout", "Layout1"}, {"path", out.string()}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["path"], out.string());
  // A call with a path answers with the path and the byte count in place of the Base64 data.
  EXPECT_FALSE(r->contains("data"));
  EXPECT_EQ(fs::file_size(out), (*r)["bytes"].get<std::uint64_t>());
  std::ifstream in(out, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  // The parent folder is missing on purpose: the call has to report that and must not create the
  // folder.
  const fs::path nowhere = dir / "missing" / "sheet.pdf";
  auto bad = call("plot", Json{{"layout", "Layout1"}, {"path", nowhere.string()}});
  EXPECT_EQ(error_of(bad), "Couldn't write " + nowhere.string() + ": its folder doesn't exist (No such file or directory)");
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // The one entry is the sheet.pdf of the first call; a temporary file left by the refused call
  // would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no partial file left";
}

TEST_F(PlotCall, MissingPlotStyleTablesBecomeWarningsOncePerTable) {
  // The two layouts of the fixture share gone.ctb and the added third one names other.ctb, so
  // three sheets lack two tables and two warnings are due.
  for (doc::DrawingLayout& l : edit().layouts) l.plot_settings.plot_style_table = "gone.ctb";
  edit().layouts.push_back(doc::new_layout("Layout3", 3));
  edit().layouts.back().plot_settings.plot_style_table = "other.ctb";
  auto r = call("plot", Json{{"layouts", "all"}});
  ASSERT_TRUE(r) << error_of(r);
  ASSERT_EQ((*r)["warnings"].size(), 2u);
  EXPECT_EQ((*r)["warnings"][0],
            "Plot style table `gone.ctb` was not found: the sheet plots with the objects' own colours and lineweights");
  // Warnings are echoed as well as returned, in the same order, so the last echo is the second
  // warning.
  EXPECT_EQ(last_echo(), (*r)["warnings"][1]);

  // With plot styles switched off the missing tables have no effect on the plot, so nothing is
  // warned about.
  auto off = call("plot", Json{{"layouts", "all"}, {"plotWithPlotStyles", false}});
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->contains("warnings"));
}

TEST_F(PlotCall, WorkThroughAViewportPlotsModelSpace) {
  doc::Viewport v;
  v.width = 100;
  v.height = 50;
  v.view_height = 50;
  v.id = 2;
  doc::Handle h = *doc::add_entity(edit(), doc::Space::paper("Layout1"), doc::default_common(), v);
  line(0, 0, 10, 10);
  // The slot and the drawing each hold the current layout, and the test keeps the two in step.
  doc().current_layout = "Layout1";
  edit().current_layout = "Layout1";
  auto sheet = call("plot", Json::object());
  ASSERT_TRUE(sheet) << error_of(sheet);
  EXPECT_EQ((*sheet)["layout"], "Layout1");
  // The tab is still Layout1, but with a viewport active a call that names no layout plots Model.
  doc().active_viewport_handle = h;
  auto model = call("plot", Json::object());
  ASSERT_TRUE(model) << error_of(model);
  EXPECT_EQ((*model)["layout"], "Model");
}

}  // namespace
}  // namespace quodra::engine
