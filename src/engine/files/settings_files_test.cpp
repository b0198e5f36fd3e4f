// The settings-folder file tables, the routines folder and the printer query lines.
#include "engine/files/settings_files.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/files/printer_query.h"
#include "engine/files/routine_files.h"
#include "engine/files/settings_folder.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Checks the file tables, the routines folder and the printer line parsers against real files in a
// temporary folder and against fixed strings. The settings folder is process-wide state, so tests
// that use it store their own folder first and end with none stored. Files are planted directly
// with spit when a test needs content, names or sizes that don't come from the save functions, and
// AssistantScope blocks mark the parts that run as an assistant turn. Expected error texts are
// mostly compared whole, so a change of wording shows up here.
void spit(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(SettingsFiles, ReadWriteDeleteWithLimitsAndRules) {
  TempDir dir;
  store_settings_folder(dir.path);
  // The temporary folder starts without "plotters", so this first write must create it too.
  ASSERT_TRUE(write_plotter_file("A4.plotter.json", "{}").has_value());
  EXPECT_EQ(read_plotter_file("A4.plotter.json"), "{}");
  EXPECT_FALSE(fs::exists(dir.path / "plotters" / "A4.plotter.json.quodra-tmp"));
  // The limit is inclusive: 1048576 bytes are read, and one byte more is refused below.
  spit(dir.path / "plotters" / "big.plotter.json", std::string(1048576, ' '));
  EXPECT_TRUE(read_plotter_file("big.plotter.json").has_value());
  spit(dir.path / "plotters" / "big.plotter.json", std::string(1048577, ' '));
  EXPECT_EQ(read_plotter_file("big.plotter.json").error(), "big.plotter.json: the plotter configuration file is too large");
  // The byte 0xFF can't occur in UTF-8, so this file fails the text check whatever surrounds it.
  spit(dir.path / "plotters" / "bad.plotter.json", "\xff");
  EXPECT_FALSE(read_plotter_file("bad.plotter.json").has_value());
  EXPECT_EQ(read_plotter_file("x.json").error(), "`x.json` is not a plotter configuration file name");
  // One name for each reason: a separator, a leading space, and an ending with nothing before it.
  for (const char* bad : {"a/b.ctb", " mono.ctb", ".ctb"})
    EXPECT_EQ(write_plot_style_file(bad, "x").error(),
              fmt::format("`{}` is not a plot style table file name (name.ctb or name.stb)", bad));
  // The ending is matched in any case, and the explicit length 2 keeps the NUL byte in the
  // content. It must come back unchanged, since this table isn't checked as text.
  ASSERT_TRUE(write_plot_style_file("mono.CTB", std::string("\0\1", 2)).has_value());
  EXPECT_EQ(read_plot_style_file("mono.CTB"), std::string("\0\1", 2));
  ASSERT_TRUE(delete_plot_style_file("mono.CTB").has_value());
  auto gone = delete_plot_style_file("mono.CTB");
  ASSERT_FALSE(gone.has_value());
  // Only the prefix is compared, because the rest is the system's own wording.
  EXPECT_EQ(gone.error().rfind("mono.CTB: ", 0), 0u);
  {
    // The refusal must hold for reads and writes alike. The scope ends with this block, so the
    // reads after it work again.
    AssistantScope scope(true);
    EXPECT_EQ(read_plotter_file("A4.plotter.json").error(),
              "A4.plotter.json: Scrivel can't open or save files; ask the user.");
    EXPECT_EQ(write_plotter_file("A4.plotter.json", "zzz").error(),
              "A4.plotter.json: Scrivel can't open or save files; ask the user.");
    EXPECT_EQ(write_plot_style_file("new.ctb", "z").error(), "new.ctb: Scrivel can't open or save files; ask the user.");
  }
  // The refused write of "zzz" must not have reached the file, and the refused new table must not
  // exist.
  EXPECT_EQ(read_plotter_file("A4.plotter.json"), "{}");
  EXPECT_FALSE(fs::exists(dir.path / "plotstyles" / "new.ctb"));
  // An empty regular file named "blocked" serves as the settings folder, so making a subfolder in
  // it fails.
  spit(dir.path / "blocked", "");
  store_settings_folder(dir.path / "blocked");
  // A folder that cannot be made (a file stands where it would go) is the table's, not the
  // file's: its error is told without a file name.
  EXPECT_EQ(write_plotter_file("A.plotter.json", "{}").error(), "Not a directory");
  EXPECT_EQ(write_plot_style_file("a.ctb", "x").error(), "Not a directory");
  // Storing none is a setting of its own: the platform default must not step in.
  store_settings_folder(std::nullopt);
  EXPECT_EQ(read_plotter_file("A4.plotter.json").error(), "there is no settings folder for plotter configurations");
  // With both faults present the name is reported, which fixes the order of the two checks.
  EXPECT_EQ(read_plotter_file(".plotter.json").error(), "`.plotter.json` is not a plotter configuration file name");
}

// Runs the same names through both rules, then checks how listings treat limits, foreign files and
// missing folders.
TEST(SettingsFiles, FileNameRulesAndListing) {
  struct Case {
    const char* name;
    bool plotter, plot_style;
  };
  // The plotter ending is case-sensitive and the plot style ending is not, hence the different
  // results for "Office.PLOTTER.JSON" and "Office.CTB".
  for (const Case& c : {Case{"Office.plotter.json", true, false}, Case{"Office.PLOTTER.JSON", false, false},
                        Case{".plotter.json", false, false}, Case{"a/b.plotter.json", false, false},
                        Case{"Office.CTB", false, true}, Case{"x.stb", false, true}, Case{".hidden.ctb", false, false},
                        Case{"a/b.ctb", false, false}, Case{"c:x.ctb", false, false}, Case{"a\\b.ctb", false, false},
                        Case{"mono.ctb ", false, false}, Case{".ctb", false, false}}) {
    EXPECT_EQ(is_plotter_file_name(c.name), c.plotter) << c.name;
    EXPECT_EQ(is_plot_style_table_file_name(c.name), c.plot_style) << c.name;
  }
  // 252 + 4 = 256 characters is one over the limit of 255; 251 + 4 = 255 just fits.
  EXPECT_FALSE(is_plot_style_table_file_name(std::string(252, 'a') + ".ctb"));
  EXPECT_TRUE(is_plot_style_table_file_name(std::string(251, 'a') + ".ctb"));

  TempDir dir;
  store_settings_folder(dir.path);
  EXPECT_EQ(list_plot_style_files(), std::vector<std::string>{});  // no plotstyles folder yet
  fs::create_directories(dir.path / "plotstyles");
  // 1500 tables exceed the cap of 1000. Which of them are listed depends on the system's order, so
  // only the count and the ending are checked.
  for (int i = 0; i < 1500; ++i) spit(dir.path / "plotstyles" / fmt::format("t{}.ctb", i), "");
  spit(dir.path / "plotstyles" / "notes.txt", "");
  auto listed = list_plot_style_files();
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->size(), 1000u);
  EXPECT_TRUE(std::all_of(listed->begin(), listed->end(), [](const std::string& n) { return n.ends_with(".ctb"); }));
  // Names passed over do not count against the limit; the suffix is matched exactly.
  const fs::path plotters = dir.path / "plotters";
  fs::create_directories(plotters);
  for (const char* name : {"a.txt", "b.PLOTTER.JSON", "c.plotter.json", "d.plotter.json", "e.plotter.json"})
    spit(plotters / name, "");
  std::vector<std::string> two = plotter_file_names(fs::directory_iterator(plotters), 2);
  EXPECT_EQ(two.size(), 2u);
  EXPECT_TRUE(std::all_of(two.begin(), two.end(), [](const std::string& n) { return n.ends_with(".plotter.json"); }));
  // With room for 10, the three exact-case matches are all that come back.
  EXPECT_EQ(plotter_file_names(fs::directory_iterator(plotters), 10).size(), 3u);
  store_settings_folder(std::nullopt);
  EXPECT_EQ(list_plot_style_files().error(), "there is no settings folder for plot style tables");
  EXPECT_EQ(list_plotter_files().error(), "there is no settings folder for plotter configurations");
  EXPECT_EQ(plot_style_file_path("x.ctb").error(), "there is no settings folder for plot style tables");
  EXPECT_EQ(plotter_file_path("x.plotter.json").error(), "there is no settings folder for plotter configurations");
}

// Routine files here are "name:{name}" on their first line.
std::expected<std::string, std::string> routine_name(std::string_view text) {
  if (!text.starts_with("name:")) return std::unexpected(std::string("not a routine file"));
  // Takes what lies between "name:" and the first line break. For "name:BIG\n;;" the break is at
  // 8, so 8 - 5 = 3 characters give "BIG"; without a break the rest of the text is the name.
  return std::string(text.substr(5, text.find('\n') == std::string_view::npos ? std::string_view::npos : text.find('\n') - 5));
}

// A kept routine runs as this user: one that others could have changed is not kept,
// and the listing says which and why.
TEST(RoutineFiles, FilesOthersCouldWriteAreNotKept) {
  TempDir dir;
  spit(dir.path / "mine.lsp", "name:MINE");
  spit(dir.path / "shared.lsp", "name:SHARED");
  // Set explicitly, because the umask normally strips the write bits for others from a new file.
  fs::permissions(dir.path / "shared.lsp", fs::perms(0666));
  KeptRoutineListing listing = list_kept_routines(dir.path, routine_name);
  ASSERT_EQ(listing.routines.size(), 1u);
  EXPECT_EQ(listing.routines[0].name, "MINE");
  EXPECT_EQ(listing.problems, std::vector<std::string>{"shared.lsp"});
  EXPECT_EQ(listing.refused, std::vector<std::string>{(dir.path / "shared.lsp").string() + " may be written by other users"});

  // A folder that others may write lets them swap any file in it.
  fs::permissions(dir.path, fs::perms(0777));
  listing = list_kept_routines(dir.path, routine_name);
  EXPECT_TRUE(listing.routines.empty());
  // Two refusals are expected, with the folder's first; the count is asserted before the element
  // is read.
  ASSERT_EQ(listing.refused.size(), 2u);
  EXPECT_EQ(listing.refused[0], "the folder " + dir.path.string() + " may be written by other users");
  // Owner-only access is put back before the temporary folder goes out of scope.
  fs::permissions(dir.path, fs::perms(0700));
}

TEST(RoutineFiles, IndexByNameKeepsTheLastFileOfAName) {
  RoutineIndex index;
  routine_index_by_name({}, index);
  EXPECT_TRUE(index.empty());
  // TICK comes twice and the later file, /r/c.lsp, must win.
  routine_index_by_name({{"TICK", "", "/r/a.lsp"}, {"MARK", "", "/r/b.lsp"}, {"TICK", "", "/r/c.lsp"}}, index);
  EXPECT_EQ(index, (RoutineIndex{{"MARK", "/r/b.lsp"}, {"TICK", "/r/c.lsp"}}));
}

// Plants 205 good files, r1000 to r1204, among several bad ones. a_twin.lsp takes R1000 first,
// then r1001 to r1199 add 199 for a total of 200, and r1200 to r1204 are the 5 skipped.
TEST(RoutineFiles, ListingLimitsProblemsAndSaving) {
  TempDir dir;
  for (int i = 0; i < 205; ++i) spit(dir.path / ("r" + std::to_string(1000 + i) + ".lsp"), "name:R" + std::to_string(1000 + i));
  // The 9 bytes of "name:BIG\n" bring this file to 262153 bytes, so it is listed as a problem
  // despite its valid first line.
  spit(dir.path / "a_big.lsp", "name:BIG\n" + std::string(262144, ';'));
  spit(dir.path / "a_junk.lsp", "hello");
  spit(dir.path / "a_twin.lsp", "name:R1000");
  // Without the .lsp ending this file is neither a routine nor a problem, while the folder named
  // a_folder.lsp is a problem.
  spit(dir.path / "notes.txt", "name:TXT");
  fs::create_directories(dir.path / "a_folder.lsp");
  // The 74-character name must appear in the problems as its first 64 characters and "...". It
  // sorts after the 200th routine, so problems are still gathered once the limit is reached.
  const std::string long_name = std::string(70, 'x') + ".lsp";
  spit(dir.path / long_name, "junk");
  KeptRoutineListing listing = list_kept_routines(dir.path, routine_name);
  EXPECT_EQ(listing.routines.size(), 200u);
  EXPECT_EQ(listing.skipped, 5u);
  EXPECT_EQ(listing.routines.front().name, "R1000");
  // a_twin.lsp sorts first, so its R1000 is taken and r1000.lsp is the twin.
  EXPECT_EQ(listing.problems, (std::vector<std::string>{"a_big.lsp", "a_folder.lsp", "a_junk.lsp", "r1000.lsp",
                                                        std::string(64, 'x') + "..."}));
  {
    // A refusal shows as an empty listing, not as an error.
    AssistantScope scope(true);
    EXPECT_TRUE(list_kept_routines(dir.path, routine_name).routines.empty());
  }
  // This folder doesn't exist yet, so saving has to create it.
  const fs::path routines = dir.path / "new";
  auto saved = save_routine_file(routines, "DOIT", "name:DOIT");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, routines / "DOIT.lsp");
  // The second save has other text under the same name; it must fail and leave the first text in
  // place.
  auto again = save_routine_file(routines, "DOIT", "other");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "a file named DOIT.lsp is already in the routines folder");
  std::ifstream in(routines / "DOIT.lsp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "name:DOIT");
  EXPECT_FALSE(fs::exists(routines / "DOIT.lsp.tmp"));

  EXPECT_EQ(no_kept_routine_error("MyRoutine").text(), "No kept routine is called MYROUTINE.");
  // The name is cut to 24 characters and "..." is added; the fourth dot ends the sentence.
  EXPECT_EQ(no_kept_routine_error(std::string(30, 'a')).text(),
            "No kept routine is called " + std::string(24, 'A') + "....");
}

TEST(RoutineFiles, SpecialLispNamesIgnoreUnicodeWhiteSpaceAround) {
  // White space counts only around the name: the ideographic space, no-break space and line
  // separator are dropped at the ends, but one inside "c:" makes the name ordinary. "c:" alone is
  // special, and "startup" without "s::" is not.
  const struct {
    const char* name;
    bool special;
  } cases[] = {
      {"c:go", true},          {" C:GO ", true},       {"c:", true},
      {"s::startup", true},    {"*ERROR* \r\n", true}, {" \u3000c:x\t", true},
      {"\u00a0*Error*", true}, {"S::STARTUP\u2028", true},
      {"startup", false},      {"error", false},       {"go", false},
      {"c\u3000:go", false},   {"*ERROR*x", false},     {"\u3000", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_special_lisp_name(c.name), c.special) << c.name;
}

TEST(PrinterQuery, Lines) {
  // Fields are parted by four spaces, so the single space in "My Printer" stays in the name.
  EXPECT_EQ(parse_reg_query_line("    My Printer    REG_SZ    winspool,Ne00:"),
            (RegistryValue{"My Printer", "winspool,Ne00:"}));
  // A value with no data gives an empty string, while the next line, indented by three spaces, is
  // no value line at all.
  EXPECT_EQ(parse_reg_query_line("    Empty    REG_SZ"), (RegistryValue{"Empty", ""}));
  EXPECT_EQ(parse_reg_query_line("   Three    REG_SZ    x"), std::nullopt);
  const PrinterEntry office{"Office", "port IP_10.0.0.5", true, false};
  // Blanks around the flag and a trailing line break make no difference to the entry.
  EXPECT_EQ(parse_printer_list_line("Office\tIP_10.0.0.5\t 1 \r\n"), office);
  EXPECT_EQ(parse_printer_list_line("Office\tIP_10.0.0.5\t 1 "), office);
  EXPECT_EQ(parse_printer_list_line("Solo"), (PrinterEntry{"Solo", "", false, false}));
  // Only "1" marks the default printer; "01" here and "true" below don't.
  EXPECT_FALSE(parse_printer_list_line("P\tx\t01")->is_default);
  // Blank lines and the CLIXML marker and markup are dropped, outer spaces are trimmed, and the
  // last line counts without a line break.
  EXPECT_EQ(printer_list_lines("Office Printer\r\n\n#< CLIXML\n<Objs Version=\"1.1\">\n  Plotter 2  \nX"),
            (std::vector<std::string>{"Office Printer", "Plotter 2", "X"}));
  EXPECT_FALSE(parse_printer_list_line("P\tx\ttrue")->is_default);
  // The port "FILE:" is what marks printing to a file.
  EXPECT_TRUE(parse_printer_list_line("P\tFILE:\t0")->prints_to_file);
  EXPECT_EQ(parse_printer_list_line("   "), std::nullopt);
  // A line without a printer name gives no entry, even with a port and flag.
  EXPECT_EQ(parse_printer_list_line("\tport\t1"), std::nullopt);
}

}  // namespace
}  // namespace quodra::engine
