/*
 * Tests the plotter manager through the structured call and through typed answers, against a
 * settings folder and a faked printer list. The fixture writes configuration files into that
 * folder, and the helpers either expect a call to succeed and return its answer or expect a
 * refusal and return its text. Names are compared in two spellings: the devices store "Vantel PDF"
 * while messages show "Quodra PDF", and a lookup takes both. Several tests build on their own
 * earlier calls, so the order of statements within a test matters.
 */
#include "engine/cmd/plot/plotter_manager.h"

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/plot/plot_test_support.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/plotting/page_setup_args.h"
#include "engine/plotting/plot_devices.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Each test gets its own session and settings folder. Configurations live in the `plotters` folder
// below it, which exists only once a file or a call has made it.
struct Plotters : testing::SessionFixture {
  testing::PlotSettingsFolder folder;
  fs::path plotters() { return folder.dir.path / "plotters"; }
  // Puts a file there behind the manager's back, so tests can use file names and contents that the
  // manager would not write itself.
  void file(const std::string& name, const std::string& text) {
    fs::create_directories(plotters());
    std::ofstream(plotters() / name) << text;
  }
  // The smallest usable configuration, with one paper `P` of 100 x 200 mm. The doubled braces are
  // fmt's escape for single ones.
  std::string config_text(const std::string& name, std::string_view output = "pdf") {
    return fmt::format(R"({{"vantelPlotter": 1, "name": "{}", "output": "{}", "papers": [{{"name": "P", "width": 100, "height": 200}}]}})",
                       name, output);
  }
  // Expects success. A refusal is reported with its text and the test goes on with a null answer.
  Json manage(const Json& args) {
    auto r = call("plottermanager", args);
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    return r ? *r : Json();
  }
  // The counterpart of manage: expects a refusal and gives its full text, or an empty string when
  // the call went through.
  std::string refusal(const Json& args) {
    auto r = call("plottermanager", args);
    EXPECT_FALSE(r) << args.dump();
    return r ? "" : r.error().text();
  }
  // Gives the stored names in list order, not the canonical names that messages show.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const doc::PlotterConfig& c : list_plot_devices()) out.push_back(c.name);
    return out;
  }
};

// Six devices are left of all those offered: the three built-in ones, the printer Hall, one Draft
// and the configured Office. A built-in name beats a file or printer that uses it, and a file that
// is not JSON is passed over.
TEST_F(Plotters, DevicesInTheirOrderAndShadows) {
  file("b.plotter.json", config_text("Draft"));
  file("a.plotter.json", config_text("draft"));
  file("c.plotter.json", config_text("Quodra SVG"));
  file("d.plotter.json", "not json");
  file("e.plotter.json", config_text("Office"));
  // Only Hall survives from this list. Office is shadowed by its configuration, "hall" repeats
  // Hall, "Quodra PNG" is a built-in name, and "none" and a name with a tab are not taken.
  testing::fake_printers().printers = {{"Office", "port ipp://x", true, false},
                                       {"Hall", "", false, true},
                                       {"hall", "", false, false},
                                       {"none", "", false, false},
                                       {"bad\tname", "", false, false},
                                       {"Quodra PNG", "", false, false}};
  const auto listed = names();
  // An assertion, not an expectation, because the lines below index up to 5.
  ASSERT_EQ(listed.size(), 6u);
  EXPECT_EQ(listed[0], "Vantel PDF");
  EXPECT_EQ(listed[3], "Hall");
  // One of the two spellings of Draft, whichever the folder listed first.
  EXPECT_TRUE(listed[4] == "Draft" || listed[4] == "draft");
  EXPECT_EQ(listed[5], "Office");
  // A device can also be found by the name of its file, here Office by "e.plotter.json".
  EXPECT_EQ(find_plot_device("e.plotter.json")->output, doc::PlotOutput::Pdf);  // the configuration wins
  // Lookup ignores case and outer blanks and accepts the shown name, yet returns the stored one.
  EXPECT_EQ(find_plot_device(" quodra pdf ")->name, "Vantel PDF");
  EXPECT_EQ(find_plot_device("NONE"), std::nullopt);
  const doc::PlotterConfig hall = *find_plot_device("HALL");
  EXPECT_EQ(hall.description, "System printer (writes a file)");
  EXPECT_EQ(printer_plotter_config({"Office", " port ipp://x ", true, false}).description,
            "System printer: port ipp://x (default)");

  // When the printers cannot be listed, the rest still can: Hall disappears from the error's
  // device list, and Office stays because it has a configuration.
  testing::fake_printers().list_error = "lpstat: gone";
  EXPECT_EQ(unknown_plotter_error("plot", "Draft2").text(),
            "invalid parameters for `plot`: unknown plotter `Draft2` (devices: Quodra PDF, Quodra PNG, Quodra SVG, " +
                listed[4] + ", Office)");
}

TEST_F(Plotters, SystemPrintersInTheSpoolersOrderFirstOfANameWins) {
  // " office " equals "Office" once blanks and case are ignored, so three names remain. Their
  // order is that of the list, not alphabetical.
  testing::fake_printers().printers = {{"zeta", "", false, false},
                                       {"Office", " port USB001 ", true, false},
                                       {"Alpha", "", false, false},
                                       {" office ", "dup", false, false}};
  std::vector<std::string> got;
  for (const doc::PrinterInfo& p : system_printers()) got.push_back(p.name);
  EXPECT_EQ(got, (std::vector<std::string>{"zeta", "Office", "Alpha"}));
  // The default printer keeps its flag and description though a later one shares its name.
  EXPECT_EQ(find_plot_device(" office ")->description, "System printer: port USB001 (default)");
  // A listed name with blanks around it is found by the bare name in another case.
  const std::vector<doc::PrinterInfo> listed{{"Hall", "", false, false}, {"  Front Desk ", "", false, false}};
  ASSERT_NE(find_printer_ci(listed, "FRONT DESK"), nullptr);
  EXPECT_EQ(find_printer_ci(listed, "FRONT DESK")->name, "  Front Desk ");
  // The whole name must match; its beginning is not enough.
  EXPECT_EQ(find_printer_ci(listed, "Front"), nullptr);

  // Of 1001 printers, the first 1000 listed are kept.
  testing::fake_printers().printers.clear();
  // Counts down from p1000 to p0000, which is 1001 names. The last one pushed, p0000, is dropped,
  // so the kept list ends with p0001.
  for (int i = 1000; i >= 0; --i) testing::fake_printers().printers.push_back({fmt::format("p{:04}", i), "", false, false});
  const auto kept = system_printers();
  ASSERT_EQ(kept.size(), 1000u);
  EXPECT_EQ(kept.front().name, "p1000");
  EXPECT_EQ(kept.back().name, "p0001");
}

TEST_F(Plotters, BuiltInDevicesReadAndCopiedOnly) {
  // The action is also read without regard to case or outer blanks.
  Json pdf = manage({{"action", " GET "}, {"name", "vantel pdf"}});
  EXPECT_EQ(pdf["builtin"], true);
  EXPECT_EQ(pdf["system"], false);
  EXPECT_EQ(pdf["papers"].size(), 25u);
  EXPECT_EQ(pdf["resolution"], 300);
  EXPECT_EQ(pdf["defaultPaper"], "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(pdf["papers"][0]["margins"], Json::array({5, 5, 5, 5}));
  EXPECT_EQ(refusal({{"action", "set"}, {"name", "Vantel PDF"}, {"resolution", 600}}),
            "invalid parameters for `plottermanager`: `Quodra PDF` is built in: make a copy with action new, from `Quodra PDF`");
  EXPECT_EQ(refusal({{"action", "delete"}, {"name", "vantel pdf"}}),
            "invalid parameters for `plottermanager`: `Quodra PDF` is built in and can't be deleted");
  // A round trip: the text saved from a built-in device loads as a user's plotter, provided the
  // call passes another name, since the text carries the built-in one.
  Json text = manage({{"action", "save"}, {"name", "Quodra SVG"}});
  Json loaded = manage({{"action", "load"}, {"name", "My SVG"}, {"text", text["text"]}});
  EXPECT_EQ(loaded["output"], "svg");
  EXPECT_TRUE(fs::exists(plotters() / "My SVG.plotter.json"));
  // The three built-in devices and the one just loaded. A call without an action lists.
  EXPECT_EQ(manage(Json::object())["devices"].size(), 4u);
}

// Follows one plotter from creation to deletion, addressing it in a different letter case nearly
// every time.
TEST_F(Plotters, NewSetDelete) {
  Json made = manage({{"action", "new"}, {"name", "Office A3"}, {"output", "png"}, {"resolution", 600}});
  EXPECT_EQ(made["output"], "png");
  EXPECT_TRUE(fs::exists(plotters() / "Office A3.plotter.json"));
  Json set = manage({{"action", "set"}, {"name", "office a3"}, {"paper", {{"name", "A4 wide"}, {"width", 297}, {"height", 210}}}});
  // A new plotter starts with the 25 built-in papers, and the added one makes 26.
  EXPECT_EQ(set["papers"].size(), 26u);
  // "a4 WIDE" matches the existing "A4 wide", so that paper is changed and respelled instead of a
  // 27th being added. Its size is left out and need not be given again.
  set = manage({{"action", "set"}, {"name", "Office A3"},
                {"paper", {{"name", "a4 WIDE"}, {"margins", {1, "x", 2, 3, 4}}}}, {"defaultPaper", "a4 wide"}});
  ASSERT_EQ(set["papers"].size(), 26u);
  // The "x" among the margins is skipped, which leaves the four numbers 1, 2, 3 and 4.
  EXPECT_EQ(set["papers"][25]["margins"], Json::array({1, 2, 3, 4}));
  // The default takes the spelling of the paper it names, not that of the call.
  EXPECT_EQ(set["defaultPaper"], "a4 WIDE");
  EXPECT_EQ(manage({{"action", "delete"}, {"name", "OFFICE A3"}})["deleted"], "Office A3");
  EXPECT_FALSE(fs::exists(plotters() / "Office A3.plotter.json"));
}

TEST_F(Plotters, RefusalsLeaveTheFolderAsItWas) {
  // Pen, Strip and Office are here so that the unknown-plotter message has user plotters and a
  // printer to list.
  manage({{"action", "new"}, {"name", "Pen"}});
  file("Strip.plotter.json", config_text("Strip"));
  testing::fake_printers().printers = {{"Office", "", false, false}};
  const std::string before = config_text("Strip");
  struct Case {
    Json args;
    std::string message;
  };
  // Some values sit right at a limit. Resolution 49 is one below the range, and 300.0 is refused
  // for not being an integer. Left and right margins of 10 on a paper 20 wide add up to 20 and
  // leave nothing to print on.
  const Case cases[] = {
      {{{"action", "fly"}}, "unknown action `fly` (list, get, new, set, delete, load, save)"},
      {{{"action", "get"}, {"name", " "}}, "`name` (a plotter name) is required"},
      {{{"action", "new"}, {"name", "quodra png"}}, "plotter `quodra png` already exists"},
      {{{"action", "new"}, {"name", "Other"}, {"output", "printer"}}, "`output` must be pdf, png or svg"},
      {{{"action", "new"}, {"name", "Other"}, {"from", "Nowhere"}},
       "unknown plotter `Nowhere` (devices: Quodra PDF, Quodra PNG, Quodra SVG, Office, Pen, Strip)"},
      {{{"action", "set"}, {"name", "Strip"}, {"resolution", 49}}, "`resolution` must be 50-2400 dpi"},
      {{{"action", "set"}, {"name", "Strip"}, {"resolution", 300.0}}, "`resolution` must be 50-2400 dpi"},
      {{{"action", "set"}, {"name", "Strip"}, {"paper", {{"name", "N"}, {"width", 0}, {"height", 10}}}},
       "`width` must be a size in mm, up to 5080"},
      {{{"action", "set"}, {"name", "Strip"}, {"paper", {{"name", "N"}, {"height", 10}}}},
       "`paper.width` and `paper.height` (mm) are both required"},
      {{{"action", "set"}, {"name", "Strip"}, {"paper", {{"name", "N"}, {"width", 20}, {"height", 30}, {"margins", {10, 1, 10, 1}}}}},
       "`paper.margins` must be [left, bottom, right, top] in mm, leaving a printable area"},
      {{{"action", "set"}, {"name", "Strip"}, {"paper", {{"name", "N"}, {"width", 20}, {"height", 30}, {"margins", {1, 1, 1}}}}},
       "`paper.margins` must be [left, bottom, right, top] in mm, leaving a printable area"},
      {{{"action", "set"}, {"name", "Strip"}, {"removePaper", "P"}}, "a plotter needs at least one paper"},
      {{{"action", "set"}, {"name", "Strip"}, {"defaultPaper", "Q"}}, "`Strip` has no paper `Q`"},
      {{{"action", "set"}, {"name", "Office"}}, "`Office` is a system printer: make a copy with action new, from `Office`"},
      {{{"action", "delete"}, {"name", "office"}}, "`Office` is a system printer and can't be deleted here"},
      {{{"action", "load"}, {"text", R"({"vantelPlotter": 1, "name": "Z", "output": "pdf"})"}},
       "the plotter configuration has no papers"},
      {{{"action", "load"}, {"name", "Vantel PNG"}, {"text", config_text("Z")}},
       "`Quodra PNG` is a built-in plotter's name: pass another `name`"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(c.args), "invalid parameters for `plottermanager`: " + c.message) << c.args.dump();
  std::ifstream in(plotters() / "Strip.plotter.json");
  // Compares the text byte for byte, so even a harmless rewrite of the file by a refused call
  // would show.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  // A file taken in another letter case is named as the new configuration would name it.
  file("draft.plotter.json", config_text("Other"));
  // No plotter is called Draft, as the file holds one named Other. The file name alone causes the
  // refusal.
  EXPECT_EQ(refusal({{"action", "new"}, {"name", "Draft"}}),
            "invalid parameters for `plottermanager`: a plotter file `Draft.plotter.json` already exists");
  Json copy = manage({{"action", "new"}, {"name", "Office copy"}, {"from", "Office"}});
  // A copy of a printer becomes an ordinary pdf plotter and does not take over the printer's
  // description.
  EXPECT_EQ(copy["output"], "pdf");
  EXPECT_EQ(copy["description"], "");
  EXPECT_EQ(copy["papers"], 25);
}

TEST_F(Plotters, TooManyPapers) {
  Json big{{"vantelPlotter", 1}, {"name", "Big"}, {"output", "pdf"}, {"papers", Json::array()}};
  // Fills the plotter exactly to the limit of 512 papers, P0 to P511.
  for (int i = 0; i < 512; ++i) big["papers"].push_back({{"name", fmt::format("P{}", i)}, {"width", 10}, {"height", 10}});
  file("Big.plotter.json", big.dump());
  // Still allowed when full, because "p7" changes P7 and the count stays at 512. The next call
  // would make 513 and is refused.
  manage({{"action", "set"}, {"name", "Big"}, {"paper", {{"name", "p7"}, {"width", 20}, {"height", 10}}}});
  EXPECT_EQ(refusal({{"action", "set"}, {"name", "Big"}, {"paper", {{"name", "One more"}, {"width", 10}, {"height", 10}}}}),
            "invalid parameters for `plottermanager`: the plotter has too many papers");
}

TEST_F(Plotters, NoSettingsFolder) {
  store_settings_folder(std::nullopt);
  // Without a folder the built-in devices remain, and only saving a configuration is refused.
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(refusal({{"action", "new"}, {"name", "Pen"}}),
            "invalid parameters for `plottermanager`: there is no settings folder for plotter configurations");
}

TEST_F(Plotters, TypedManager) {
  type("-plottermanager");
  type("New");
  // Blanks are no name. The command refuses them and keeps asking, so "Pen" below still answers
  // the name question.
  type("   ");
  EXPECT_EQ(last_echo().find("Requires a name.") != std::string::npos, true) << last_echo();
  type("Pen");
  // Enter at the output question takes the default, pdf.
  enter();
  EXPECT_EQ(last_echo(), "Plotter \"Pen\" created.");
  EXPECT_EQ(find_plot_device("Pen")->output, doc::PlotOutput::Pdf);
  type("-plottermanager");
  type("Paper");
  // Refused without leaving the question, so "pen" can follow straight away.
  type("vantel pdf");
  EXPECT_NE(last_echo().find("\"Quodra PDF\" is built in; create a new plotter first."), std::string::npos) << last_echo();
  type("pen");
  type("Wide");
  // One number is no size. The paper's name is kept, and the corrected answer on its own completes
  // the step.
  type("210");
  EXPECT_NE(last_echo().find("Enter width,height in mm."), std::string::npos) << last_echo();
  type("210,297");
  EXPECT_EQ(last_echo(), "Paper \"Wide\" added to \"Pen\".");
  EXPECT_EQ(doc::find_device_paper(*find_plot_device("Pen"), "wide")->width, 210);
  type("-plottermanager");
  // Enter at the menu lists the devices. The last line is Pen's, with 25 papers from its creation
  // and the one added above.
  enter();
  EXPECT_EQ(last_echo(), "Pen (pdf, user, 26 paper sizes)");
  type("-plottermanager");
  type("Delete");
  type("Quodra PDF");
  EXPECT_NE(last_echo().find("`Quodra PDF` is built in and can't be deleted"), std::string::npos) << last_echo();
  // The typed command must show the bare message, without the structured call's prefix that names
  // the command.
  EXPECT_EQ(last_echo().find("plottermanager"), std::string::npos) << last_echo();
}

}  // namespace
}  // namespace quodra::engine
