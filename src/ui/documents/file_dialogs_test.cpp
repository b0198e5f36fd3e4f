// The file dialogs' filters, the argument vector of the dialog program, and the
// answer taken by a poll from the program or from the in-window dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/prompt.h"
#include "ui/documents/file_dialogs.h"

namespace quodra::ui {
namespace {

// Reduces a request to its labels, so that one comparison checks the order of the whole filter
// list.
std::vector<std::string> request_labels(const FileDialogRequest& r) {
  std::vector<std::string> out;
  for (const FileFilter& f : r.filters) out.push_back(f.label);
  return out;
}

// Each case gives a suggested path, the labels expected in the first two places, and the name and
// folder the path is split into. Matching ignores case while the name keeps its own:
// "/work/Plan.PDF" brings PDF to the front and still proposes "Plan.PDF". An extension no filter
// has, such as txt, leaves DXF and DWG leading. A bare name gives an empty folder, which means the
// system's default place.
TEST(FileDialogFilters, SaveAsPutsTheSuggestedKindFirst) {
  struct Case {
    std::string suggested, first, second, name, folder;
  };
  for (const Case& c : {Case{"/work/Plan.PDF", "PDF", "Drawing (DXF)", "Plan.PDF", "/work"},
                        Case{"Drawing1.dxf", "Drawing (DXF)", "Drawing (DWG)", "Drawing1.dxf", ""},
                        Case{"/a/b/x.DWG", "Drawing (DWG)", "Drawing (DXF)", "x.DWG", "/a/b"},
                        Case{"/a/notes.txt", "Drawing (DXF)", "Drawing (DWG)", "notes.txt", "/a"},
                        Case{"map.svgz", "SVG", "Drawing (DXF)", "map.svgz", ""}}) {
    const FileDialogRequest r = save_file_dialog(c.suggested);
    EXPECT_EQ(r.kind, FileDialogKind::Save);
    // Stops the test here on a wrong count, since the next lines index the first two filters.
    ASSERT_EQ(r.filters.size(), 8u);
    EXPECT_EQ(r.filters[0].label, c.first) << c.suggested;
    EXPECT_EQ(r.filters[1].label, c.second) << c.suggested;
    EXPECT_EQ(r.file_name, c.name);
    EXPECT_EQ(r.folder, c.folder);
  }
  // Only the matching filter moves; the other seven keep their usual order behind it.
  EXPECT_EQ(request_labels(save_file_dialog("/work/Plan.PDF")),
            (std::vector<std::string>{"PDF", "Drawing (DXF)", "Drawing (DWG)", "Drawing Template (DWT)", "SVG", "PNG",
                                      "Plot style table (CTB)", "Plot style table (STB)"}));
}

// The translator wraps its input in brackets, so an expected text with brackets went through it
// and one without did not. Extensions must come out bare, because they become file patterns.
TEST(FileDialogFilters, LabelsAreTranslatedAndExtensionsAreNot) {
  const Translate tr = [](std::string_view s) { return "[" + std::string(s) + "]"; };
  const FileDialogRequest open = open_drawing_dialog(tr);
  ASSERT_EQ(open.filters.size(), 3u);
  EXPECT_EQ(open.filters[0], (FileFilter{"[Drawings (DWG, DXF)]", {"dwg", "dxf", "dwt"}}));
  EXPECT_EQ(open.filters[2], (FileFilter{"[All files]", {"*"}}));
  EXPECT_TRUE(open.folder.empty());
  // An empty start folder is passed on as empty and not replaced by some other folder.
  EXPECT_TRUE(open_routine_dialog("").folder.empty());
  EXPECT_EQ(open_routine_dialog("/r").folder, "/r");
  EXPECT_EQ(open_survey_points_dialog(tr).filters[0], (FileFilter{"[Survey points (TXT, CSV)]", {"txt", "csv"}}));
  // The suggested path is split at its last separator: "/out/points.csv" gives the folder "/out"
  // and the name "points.csv". Title and label are translated, the path is not.
  const FileDialogRequest one = save_one_kind_dialog(SaveRequest{"/out/points.csv", "Export points", "CSV", {"csv"}}, tr);
  EXPECT_EQ(one.title, "[Export points]");
  EXPECT_EQ(one.filters, (std::vector<FileFilter>{{"[CSV]", {"csv"}}}));
  EXPECT_EQ(one.file_name, "points.csv");
  EXPECT_EQ(one.folder, "/out");
}

// Runs prompts through the dialog builder and compares every part of the request except
// `multiple`. In these cases the fourth value of the file request decides the kind: true gives a
// save dialog, false an open dialog.
TEST(FileDialogFilters, APromptsFileRequestNamesItsTypeAndStartsInTheDrawingsFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path();
  // The drawing itself is never created. Only its folder has to exist for the dialog to start
  // there.
  const std::string drawing = (folder / "site.dxf").string();
  struct Case {
    engine::FileRequest file;
    const char* command;
    std::optional<std::string> drawing;
    FileDialogKind kind;
    std::string title, name, folder;
    std::vector<FileFilter> filters;
  };
  // The command can override what the prompt asks for. "surveyexport" replaces both title and
  // filter, so "Points" becomes "Export Survey Points" with txt and csv; "surveyvolume" replaces
  // the filter but keeps the title "Volume". "surveyimport" asked for txt still gets the plain
  // "TXT files" filter, as "script" would.
  const Case cases[] = {
      {{"Pick", "", "dxf", false}, "script", std::nullopt, FileDialogKind::Open, "Pick", "", "", {{"DXF files", {"dxf"}}}},
      {{"Out", "rows.csv", "csv", true}, "dataextraction", drawing, FileDialogKind::Save, "Out", "rows.csv",
       folder.string(), {{"CSV files", {"csv"}}}},
      {{"Out", "rows.csv", "csv", true}, "dataextraction", (folder / "gone" / "a.dxf").string(), FileDialogKind::Save,
       "Out", "rows.csv", "", {{"CSV files", {"csv"}}}},  // the drawing's folder is no longer there
      {{"Read", "", "scr", false}, "script", drawing, FileDialogKind::Open, "Read", "", folder.string(),
       {{"SCR files", {"scr"}}}},
      {{"Points", "p.csv", "csv", true}, "surveyexport", std::nullopt, FileDialogKind::Save, "Export Survey Points",
       "p.csv", "", {{"Survey points (TXT, CSV)", {"txt", "csv"}}}},
      {{"Import", "", "txt", false}, "surveyimport", std::nullopt, FileDialogKind::Open, "Import", "", "",
       {{"TXT files", {"txt"}}}},
      {{"Select Template", "", "dwt", false}, "layout", drawing, FileDialogKind::Open, "Select Template", "",
       folder.string(), {{"DWT files", {"dwt"}}}},
      {{"Volume", "v.csv", "csv", true}, "surveyvolume", std::nullopt, FileDialogKind::Save, "Volume", "v.csv", "",
       {{"Volume report (CSV)", {"csv"}}}},
  };
  for (const Case& c : cases) {
    const FileDialogRequest r = file_prompt_dialog(c.file, c.command, c.drawing);
    EXPECT_EQ(r.kind, c.kind) << c.command;
    EXPECT_EQ(r.title, c.title) << c.command;
    EXPECT_EQ(r.file_name, c.name) << c.command;
    EXPECT_EQ(r.folder, c.folder) << c.command << " " << c.drawing.value_or("-");
    EXPECT_EQ(r.filters, c.filters) << c.command;
  }
}

// The folder is judged by what stands at its own path, without following links. "to_real" leads to
// a genuine directory and is still refused, which a check that follows links would accept.
TEST(FileDialogFilters, TheSuggestionGoesOnlyInAPlainFolder) {
  namespace fs = std::filesystem;
  const engine::TempDir dir;
  fs::create_directory(dir.path / "real");
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // link to it is made.
  std::ofstream(dir.path / "plain.txt") << "x";
  fs::create_directory_symlink(dir.path / "real", dir.path / "to_real");
  fs::create_symlink(dir.path / "plain.txt", dir.path / "to_file");
  // The link's target is never created, so this covers a link that leads nowhere.
  fs::create_symlink(dir.path / "missing", dir.path / "dangling");
  const std::string real = (dir.path / "real").string();
  EXPECT_EQ(suggest_path_in_drawing_folder(real + "/y.dxf", "y-volume.csv"), real + "/y-volume.csv");
  // For each of these the suggestion falls back to the bare name, with no folder before it. "gone"
  // is never created and stands for a folder deleted since the drawing was opened.
  for (const char* folder : {"to_real", "to_file", "dangling", "gone"})
    EXPECT_EQ(suggest_path_in_drawing_folder((dir.path / folder / "y.dxf").string(), "y-volume.csv"), "y-volume.csv")
        << folder;
}

// Each extension appears in lower and upper case, because the patterns are given to the dialog
// program as they stand; "*" appears once. A request without title, name or folder adds no option
// for them.
TEST(FileDialogFilters, ZenityArguments) {
  EXPECT_EQ(zenity_arguments(open_drawing_dialog()),
            (std::vector<std::string>{"--file-selection", "--file-filter=Drawings (DWG, DXF) | *.dwg *.DWG *.dxf *.DXF *.dwt *.DWT",
                                      "--file-filter=SVG drawings (SVG, SVGZ) | *.svg *.SVG *.svgz *.SVGZ",
                                      "--file-filter=All files | *"}));
  // Folder and name are joined again into one --filename argument. The "$(id)" and the space stay
  // inside that single argument, unquoted and unchanged.
  const auto save = zenity_arguments(save_one_kind_dialog(SaveRequest{"/out/$(id) x.csv", "Export", "CSV", {"csv"}}));
  EXPECT_EQ(save, (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--title=Export",
                                            "--filename=/out/$(id) x.csv", "--file-filter=CSV | *.csv *.CSV"}));
}

// The newline given as separator and the splitting in `chosen_paths` belong together: changing one
// without the other would break answers with several files.
TEST(FileDialogFilters, PicturesForTheAssistantSeveralAtOnce) {
  const FileDialogRequest pictures = open_pictures_dialog([](std::string_view t) { return "[" + std::string(t) + "]"; });
  const std::vector<std::string> args = zenity_arguments(pictures);
  EXPECT_EQ(args, (std::vector<std::string>{
                      "--file-selection", "--multiple", "--separator=\n", "--title=[Add a picture]",
                      "--file-filter=[Pictures (PNG, JPEG, GIF, WebP, BMP)] | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.jpe "
                      "*.JPE *.jfif *.JFIF *.gif *.GIF *.webp *.WEBP *.bmp *.BMP",
                      "--file-filter=[All files] | *"}));
  // Only the newline separates paths, so the space in "b c.gif" stays part of the name.
  EXPECT_EQ(chosen_paths(pictures, std::string("/p/a.png\n/p/b c.gif")),
            (std::vector<std::string>{"/p/a.png", "/p/b c.gif"}));
  EXPECT_TRUE(chosen_paths(pictures, std::nullopt).empty());  // cancelled
  // A one-file dialog's answer is one path, whatever it holds.
  EXPECT_EQ(chosen_paths(open_drawing_dialog(), std::string("/p/x\ny.dxf")), std::vector<std::string>{"/p/x\ny.dxf"});
}

// Polls up to 2000 times with 5 ms between tries, so it gives up after about ten seconds. An empty
// outer optional then means that no answer came, which differs from a cancelled dialog.
std::optional<std::optional<std::string>> wait_answer(FileDialogs& dialogs) {
  for (int i = 0; i < 2000; ++i) {
    // Tests the outer optional only, so a cancelled dialog, whose inner optional is empty, is
    // returned as an answer too.
    if (auto a = dialogs.poll()) return a;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(FileDialogs, TheProgramGetsAnArgumentVectorAndItsAnswerComesByPoll) {
  // echo prints its arguments as they came: no shell saw them.
  FileDialogs echo(std::string("/bin/echo"));
  ASSERT_TRUE(echo.start(save_one_kind_dialog(SaveRequest{"/out/$(id) x.csv", "T", "CSV", {"csv"}})));
  EXPECT_FALSE(echo.start(open_drawing_dialog()));  // one dialog at a time
  EXPECT_FALSE(echo.in_window());
  auto answer = wait_answer(echo);
  // Checks both levels before the double dereference below: that an answer came and that it holds
  // a path.
  ASSERT_TRUE(answer && *answer);
  // echo joins its arguments with spaces and ends with a newline; the newline is not part of the
  // answer.
  EXPECT_EQ(**answer,
            "--file-selection --save --confirm-overwrite --title=T --filename=/out/$(id) x.csv --file-filter=CSV | *.csv *.CSV");
  EXPECT_FALSE(echo.open());

  // This program prints nothing and exits with a failure status, which has to arrive as a
  // cancelled dialog and not as an empty path.
  FileDialogs refuses(std::string("/bin/false"));
  ASSERT_TRUE(refuses.start(open_drawing_dialog()));
  answer = wait_answer(refuses);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);  // cancelled
}

// Covers both ways into the in-window dialog: no program given, and a program that can't be
// started. In the second case the fallback has already happened when `start` returns, so the
// caller sees no difference.
TEST(FileDialogs, WithoutAProgramTheDialogIsDrawnInTheWindow) {
  for (std::optional<std::string> program : {std::optional<std::string>(), std::optional<std::string>("/no/such/zenity")}) {
    FileDialogs dialogs(program);
    ASSERT_TRUE(dialogs.start(save_file_dialog("/work/Plan.dxf")));
    ASSERT_TRUE(dialogs.in_window());
    EXPECT_EQ(dialogs.in_window_request()->file_name, "Plan.dxf");
    // The dialog is still waiting for the user, so there is no answer yet, not even a cancelled
    // one.
    EXPECT_FALSE(dialogs.poll());
    dialogs.choose("/work/Other.dxf");
    auto answer = dialogs.poll();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, "/work/Other.dxf");
    // An answer is handed out once; the next poll finds nothing.
    EXPECT_FALSE(dialogs.poll());
    // The same object can show another dialog once the previous answer has been taken.
    ASSERT_TRUE(dialogs.start(open_drawing_dialog()));
    dialogs.cancel();
    answer = dialogs.poll();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
  }
}

}  // namespace
}  // namespace quodra::ui
