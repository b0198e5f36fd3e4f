// Plots and exports that name a plot device: the device's output options, and a plot
// handed to a system printer.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/cmd/plot/plot_test_support.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Every test starts with a line in model space, so there is something to plot, and two printers:
// Office, the default, which prints, and Disk, which writes to a file.
struct PrinterPlots : testing::SessionFixture {
  testing::PlotSettingsFolder folder;
  void SetUp() override {
    // The base class sets up first, since drawing the line needs its session.
    testing::SessionFixture::SetUp();
    line(0, 0, 100, 50);
    testing::fake_printers().printers = {{"Office", "port ipp://x", true, false}, {"Disk", "", false, true}};
  }
  std::string refusal(std::string_view id, const Json& args) {
    auto r = call(id, args);
    EXPECT_FALSE(r) << args.dump();
    return r ? "" : r.error().text();
  }
};

TEST_F(PrinterPlots, APlotGoesToThePrinter) {
  auto r = call("plot", {{"device", " office "}, {"title", "Plan"}});
  ASSERT_TRUE(r) << r.error().text();
  // Compares the whole answer, so a print that also returned file data or a path would fail.
  EXPECT_EQ(*r, (Json{{"printer", "Office"}, {"layout", "Model"}, {"pages", 1}, {"message", "request id is Office-1 (1 file(s))"}}));
  ASSERT_EQ(testing::fake_printers().printed.size(), 1u);
  const Json& request = testing::fake_printers().printed[0];
  EXPECT_EQ(request["device"], "Office");
  EXPECT_EQ(request["title"], "Plan");
  // The request that reaches the printer has its device name resolved from " office " to "Office"
  // and carries no output kind.
  EXPECT_FALSE(request.contains("output"));
  // No layout name stands for model space.
  EXPECT_EQ(testing::fake_printers().printed_layouts[0], std::nullopt);
  // A printer that writes a file needs a path and reports it back in its answer.
  auto to_file = call("plot", {{"device", "Disk"}, {"path", "/tmp/x.pdf"}});
  ASSERT_TRUE(to_file) << to_file.error().text();
  EXPECT_EQ((*to_file)["path"], "/tmp/x.pdf");
  // A printed sheet reports a plot style table it can't find as a plot to a file does.
  auto warned = call("plot", {{"device", "Office"}, {"plotStyleTable", "gone.ctb"}});
  ASSERT_TRUE(warned) << warned.error().text();
  const std::string warning =
      "Plot style table `gone.ctb` was not found: the sheet plots with the objects' own colours and lineweights";
  EXPECT_EQ((*warned)["warnings"], Json::array({warning}));
  // The warning is both part of the answer and echoed to the user.
  EXPECT_EQ(last_echo(), warning);
}

TEST_F(PrinterPlots, RefusedPrints) {
  struct Case {
    Json args;
    std::string message;
  };
  // Disk without a path is refused before printing, and an unknown name is answered with the
  // devices there are.
  for (const Case& c : {Case{{{"device", "Disk"}}, "printer `Disk` writes a file: give its `path`"},
                        {{{"device", "Nowhere"}},
                         "unknown plotter `Nowhere` (devices: Quodra PDF, Quodra PNG, Quodra SVG, Office, Disk)"}})
    EXPECT_EQ(refusal("plot", c.args), "invalid parameters for `plot`: " + c.message);
  // The spooler's own message is passed on as the reason, and nothing counts as printed.
  testing::fake_printers().print_error = "lp: The printer or class does not exist.";
  EXPECT_EQ(refusal("plot", {{"device", "Office"}}), "invalid parameters for `plot`: lp: The printer or class does not exist.");
  EXPECT_TRUE(testing::fake_printers().printed.empty());
  {
    // The print is refused for as long as this scope marks the caller as the assistant, whichever
    // printer it names.
    AssistantScope assistant(true);
    EXPECT_NE(refusal("plot", {{"device", "Office"}}).find("Scrivel can't do that; ask the user."), std::string::npos);
  }
}

TEST_F(PrinterPlots, AConfigurationGivesItsOutputAndPaper) {
  // Creates a png plotter at 100 dpi whose default is its own small paper. "strip" finds that
  // paper in another letter case.
  ASSERT_TRUE(call("plottermanager", {{"action", "new"}, {"name", "Strip"}, {"output", "png"}, {"resolution", 100},
                                      {"paper", {{"name", "Strip", }, {"width", 50}, {"height", 100}}}, {"defaultPaper", "strip"}}));
  auto png = call("plot", {{"device", "strip"}});
  ASSERT_TRUE(png) << png.error().text();
  // 100 x 50 mm (landscape) at 100 dpi.
  const std::string data = (*png)["data"];
  EXPECT_EQ(data.substr(0, 4), "iVBO");
  // The device also serves an export, and a paper named in the call is used in place of its
  // default.
  auto pdf = call("exportpdf", {{"device", "strip"}, {"paper", "a4"}});
  ASSERT_TRUE(pdf) << pdf.error().text();
  const std::string napkin = refusal("plot", {{"device", "Strip"}, {"paper", "Napkin"}});
  // Only the start and the end of the paper list are checked. The built-in papers come first and
  // the added Strip last, so the long middle need not be spelled out.
  EXPECT_EQ(napkin.substr(0, 92), "invalid parameters for `plot`: plotter `Strip` has no paper `Napkin` (papers: ISO A0 (841.00");
  EXPECT_TRUE(napkin.ends_with(", Strip)")) << napkin;
  // A printer's page setup alone does not send the sheet to it.
  ASSERT_TRUE(call("pagesetup", {{"layout", "Model"}, {"device", "Office"}}));
  auto plain = call("plot", Json::object());
  ASSERT_TRUE(plain) << plain.error().text();
  EXPECT_TRUE(plain->contains("data"));
  EXPECT_TRUE(testing::fake_printers().printed.empty());
}

TEST_F(PrinterPlots, TypedPlotAsksForSheetDeviceAndFile) {
  type("-plot");
  enter();  // the current space
  // A printer needs no file name, so the command finishes with this answer.
  type("office");
  ASSERT_EQ(testing::fake_printers().printed.size(), 1u);
  EXPECT_EQ(last_echo(), "Office: request id is Office-1 (1 file(s))");
  const std::string file = (folder.dir.path / "sheet.svg").string();
  type("-plot");
  type("model");
  // A file device leads to one more question, for the path.
  type("Quodra SVG");
  type(file);
  EXPECT_EQ(last_echo(), "Plot written to " + file);
  EXPECT_TRUE(std::filesystem::exists(file));
  type("-plot");
  // The first question is for the sheet, so this is looked up as a layout and not as a device.
  type("Nowhere");
  EXPECT_NE(last_echo().find("No layout \"Nowhere\"."), std::string::npos) << last_echo();
}

}  // namespace
}  // namespace quodra::engine
