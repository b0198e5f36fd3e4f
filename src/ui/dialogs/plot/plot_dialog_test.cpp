#include "ui/dialogs/plot/plot_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "doc/drawing.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/plotting/plot_call.h"
#include "engine/cmd/plot/plot_test_support.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/dialogs/plot/plot_preview.h"
#include "ui/documents/file_dialogs.h"
#include "ui/frame/interface_commands.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

struct PlotDialogFrames {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  DesktopSettings settings;  // what the interface's own commands change
  UiState& ui = settings.ui;

  explicit PlotDialogFrames(std::size_t model_lines = 0) {
    doc::Drawing d = doc::new_drawing();
    d.layouts.push_back(doc::new_layout("Sheet1", 1));
    for (std::size_t i = 0; i < model_lines; ++i) {
      const double y = double(i % 1000);
      (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Line{{0, y, 0}, {double(i / 1000), y + 1, 0}});
    }
    engine::add_document(app->session, std::make_shared<const doc::Drawing>(std::move(d)), "Sheets", std::nullopt);
  }
  bool first = true;
  void (*body)(AppState&, UiState&, bool&) = show_plot_dialog;

  // One frame of the dialog, with the pointer there; whether it stays open.
  bool draw(ImVec2 mouse = {-1, -1}, bool down = false) {
    if (!first) frame.next(mouse, down);
    first = false;
    observe_frame_start(app->control);
    bool keep_open = true;
    body(*app, ui, keep_open);
    return keep_open;
  }
  // A press and a release at the control's centre, each a frame; whether the dialog stays.
  bool click(std::string_view label) {
    draw();  // a popup shows its list a frame after it opened
    const auto& seen = app->control.observed;
    auto it = std::find_if(seen.begin(), seen.end(), [&](const ObservedElement& e) { return e.label == label && e.visible; });
    EXPECT_NE(it, seen.end()) << label;
    if (it == seen.end()) return true;
    const ImVec2 at{it->left + it->width / 2, it->top + it->height / 2};
    draw(at, false);
    draw(at, true);
    return draw(at, false);
  }
  bool shows(std::string_view label) const { return find(label) != nullptr; }
  const ObservedElement* find(std::string_view label) const {
    const auto& seen = app->control.observed;
    auto it = std::find_if(seen.begin(), seen.end(), [&](const ObservedElement& e) { return e.label == label; });
    return it == seen.end() ? nullptr : &*it;
  }
};

TEST(PlotDialog, OffersThePrintersInNameOrder) {
  // The process has one set of printer hooks, whichever test came first.
  engine::testing::PlotSettingsFolder folder;
  engine::testing::fake_printers().printers = {
      {"zeta", "", false, false}, {"Office", "", true, false}, {"alpha", "", false, false}};
  std::vector<std::string> names;
  for (const doc::PlotterConfig& c : plot_device_choices(doc::new_drawing(), 1e12).devices)
    if (c.output == doc::PlotOutput::Printer) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Office", "zeta"}));
}

TEST(PlotDialog, AWindowPickComesBackAndAnotherPlotStartsAfresh) {
  PlotDialogFrames f;
  note_plot_request();
  ASSERT_TRUE(f.draw());
  EXPECT_TRUE(f.shows("Printer/plotter"));
  EXPECT_FALSE(f.shows("Window <")) << "model space plots its extents at first";
  EXPECT_FALSE(f.shows("Apply to Layout")) << "model space has no layout to apply to";
  f.click("Plot area");
  f.click("window");
  ASSERT_TRUE(f.shows("Window <"));
  // "Window <" closes the dialog while PLOTWINDOW runs; nothing comes back before it ends.
  EXPECT_FALSE(f.click("Window <"));
  ASSERT_TRUE(f.app->session.running);
  finish_plot_window_pick(*f.app, f.ui);
  EXPECT_FALSE(f.ui.dialog);
  engine::cancel_command(f.app->session);
  f.app->session.plot_window = geom::Extents{{1, 2}, {30, 40}};
  finish_plot_window_pick(*f.app, f.ui);
  EXPECT_EQ(f.ui.dialog, "plot");
  EXPECT_FALSE(f.app->session.plot_window) << "the picked window is taken";
  f.draw();
  EXPECT_TRUE(f.shows("First corner X"));
  // A later pick that was not asked for by the dialog changes nothing.
  f.ui.dialog.reset();
  f.app->session.plot_window = geom::Extents{{0, 0}, {5, 5}};
  finish_plot_window_pick(*f.app, f.ui);
  EXPECT_FALSE(f.ui.dialog);
  // PLOT again starts from the drawing: the window plot area is gone.
  note_plot_request();
  f.draw();
  EXPECT_FALSE(f.shows("Window <"));
}

// The window rows are the settings grid's last rows, their controls in its control
// column; the placement fields are the dialogs' usual 150-point text fields.
TEST(PlotDialog, WindowRowsAndPlacementFieldsSitInTheSettingsGrid) {
  PlotDialogFrames f;
  note_plot_request();
  ASSERT_TRUE(f.draw());
  f.click("Plot area");
  f.click("window");
  f.draw();
  const ObservedElement* device = f.find("Printer/plotter");
  const ObservedElement* tables = f.find("Plot style table");
  const ObservedElement* first = f.find("First corner X");
  const ObservedElement* opposite = f.find("Opposite corner X");
  const ObservedElement* pick = f.find("Window <");
  ASSERT_TRUE(device && tables && first && opposite && pick);
  EXPECT_FLOAT_EQ(pick->left, device->left);
  EXPECT_GT(first->left, device->left) << "the field follows its X in the control column";
  EXPECT_FLOAT_EQ(opposite->left, first->left);
  EXPECT_LT(tables->top, first->top);
  EXPECT_LT(first->top, opposite->top);
  EXPECT_LT(opposite->top, pick->top);
  for (const char* field : {"X offset (mm)", "Y offset (mm)", "Scale"}) {
    const ObservedElement* e = f.find(field);
    ASSERT_TRUE(e) << field;
    EXPECT_FLOAT_EQ(e->left, device->left) << field;
    EXPECT_FLOAT_EQ(e->width, 150) << field;
  }
}

// Boxes that show only their value are listed under their caption as the user reads it.
TEST(PlotDialog, ValueBoxesAreListedUnderTheirTranslatedCaptions) {
  ScopedInterfaceLanguage german("de");
  PlotDialogFrames f;
  note_plot_request();
  ASSERT_TRUE(f.draw());
  EXPECT_TRUE(f.shows("Drucker/Plotter"));
  EXPECT_TRUE(f.shows("X-Versatz (mm)"));
  EXPECT_FALSE(f.shows("Printer/plotter"));
}

// OK asks for the file; the dialog comes back with the plot running on a worker.
void plot_to(PlotDialogFrames& f, const std::filesystem::path& file) {
  std::function<void(AppState&, const std::optional<std::string>&)> then;
  f.app->services.choose_file = [&](AppState&, const FileDialogRequest&, auto answer) {
    then = std::move(answer);
    return true;
  };
  note_plot_request();
  ASSERT_TRUE(f.draw());
  EXPECT_FALSE(f.click("OK")) << "the file dialog takes over";
  ASSERT_TRUE(then);
  then(*f.app, file.string());
  EXPECT_EQ(f.ui.dialog, "plot");
  EXPECT_TRUE(f.draw());
  EXPECT_TRUE(f.shows("Plotting"));
  EXPECT_FALSE(f.shows("OK")) << "no second plot while one runs";
}

TEST(PlotDialog, ProposedFileNameFollowsTheDrawingFileElseDrawing) {
  struct Case {
    std::optional<std::string> path;
    std::string target, extension, expected;
  };
  const Case cases[] = {
      {std::nullopt, "Model", "pdf", "Drawing-Model.pdf"},  // a new drawing: not its title "Drawing1"
      {"/plans/site.v2.dwg", "Sheet1", "png", "site.v2-Sheet1.png"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AppState> app = new_app_state(engine::new_session());
    engine::add_document(app->session, std::make_shared<const doc::Drawing>(doc::new_drawing()), "Drawing1", c.path);
    EXPECT_EQ(plot_file_suggestion(*app, c.target, c.extension), c.expected);
  }
  EXPECT_EQ(plot_file_suggestion(*new_app_state(engine::new_session()), "Model", "pdf"), "Drawing-Model.pdf");
}

TEST(PlotDialog, APlotRunsOnAWorkerAndClosesTheDialogWhenWritten) {
  PlotDialogFrames f;
  engine::TempDir dir;
  const std::filesystem::path file = dir.path / "Sheets-Model.pdf";
  plot_to(f, file);
  int frames = 0;
  while (f.draw() && ++frames < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_LT(frames, 20000);
  std::ifstream in(file, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

TEST(PlotDialog, CancelClosingOrAnotherDrawingStopsThePlotAndLeavesNoFile) {
  // Large enough that its sheet is still rendering a few frames after it started.
  for (const char* how : {"Cancel", "closed", "another drawing"}) {
    PlotDialogFrames f(100000);
    const engine::DrawingPtr before = f.app->session.current_document()->drawing;
    engine::TempDir dir;
    const std::filesystem::path file = dir.path / "Sheets-Model.pdf";
    plot_to(f, file);
    if (std::string_view(how) == "Cancel") {
      EXPECT_TRUE(f.click("Cancel")) << "Cancel stops the plot, not the dialog";
      for (int frames = 0; f.shows("Plotting") && frames < 20000; ++frames) f.draw();
      EXPECT_TRUE(f.shows(engine::kPlotCancelledMessage));
    } else if (std::string_view(how) == "closed") {
      f.ui.dialog.reset();
      finish_plot_window_pick(*f.app, f.ui);
    } else {
      engine::add_document(f.app->session, std::make_shared<const doc::Drawing>(doc::new_drawing()), "Other",
                           std::nullopt);
      f.draw();
      EXPECT_FALSE(f.shows("Plotting")) << how;
    }
    EXPECT_EQ(f.app->status_notice.text, std::string(engine::kPlotCancelledMessage)) << how;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << how;
    EXPECT_EQ(f.app->session.documents[0].drawing, before) << how;
    EXPECT_TRUE(f.app->session.documents[0].undo.steps.empty()) << how;
  }
}

TEST(PlotPreview, ClosingHandsBackToThePlotDialog) {
  struct Case {
    const char* what;
    nlohmann::json args;
    const char* button;
    bool plot_now;
  };
  const Case cases[] = {
      {"Print... plots at once", {{"layout", "Model"}, {"device", "None"}, {"output", "png"}, {"resolution", 50}},
       "Print...", true},
      // A failing render shows the engine's message and still closes.
      {"a refused plot", {{"layout", "Nowhere"}}, "Close", false},
  };
  for (const Case& c : cases) {
    PlotDialogFrames f;
    f.body = show_plot_preview;
    preview_from_plot(f.ui, c.args, "Model \u00b7 A4");
    ASSERT_EQ(f.ui.dialog, "preview") << c.what;
    f.draw();
    EXPECT_EQ(f.shows("Preview sheet"), c.plot_now) << c.what;
    EXPECT_FALSE(f.click(c.button)) << c.what;
    EXPECT_EQ(f.ui.dialog, "plot") << c.what;
    EXPECT_EQ(take_plot_now(), c.plot_now) << c.what;
    EXPECT_FALSE(take_plot_now()) << "reading clears it";
  }
  // The two buttons keep their labels whatever the interface language.
  ScopedInterfaceLanguage german("de");
  PlotDialogFrames f;
  f.body = show_plot_preview;
  preview_from_plot(f.ui, {{"layout", "Nowhere"}}, "Model");
  f.draw();
  EXPECT_TRUE(f.shows("Print..."));
  EXPECT_FALSE(f.shows("Drucken..."));
  EXPECT_FALSE(f.click("Close"));
  EXPECT_EQ(f.ui.dialog, "plot");
}

// PREVIEW typed over the Plot dialog's preview renders that dialog's plot again and still
// hands back to it. Typed after another dialog took the preview's place, it shows the
// sheet itself and hands back to nothing (the dialog host then closes the window).
TEST(PlotPreview, PreviewTypedOverThePlotDialogsPreviewKeepsItsPlot) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "another dialog between" : "over the preview");
    PlotDialogFrames f;
    InterfaceCommandState commands;
    f.app->services.ui_command = [&](AppState& a, std::string_view id, const base::JsonValue& p) {
      return interface_command(a, f.settings, commands, id, p);
    };
    f.body = show_plot_preview;
    // A plot the engine refuses: its message, not a picture, tells it from the sheet's preview.
    preview_from_plot(f.ui, {{"layout", "Nowhere"}}, "Model");
    f.draw();
    ASSERT_FALSE(f.shows("Preview sheet"));
    if (replaced) f.ui.dialog = "layers";
    ASSERT_EQ(handle_ui_command(*f.app, "preview", base::JsonValue()).kind, UiCommandResult::Kind::Done);
    ASSERT_EQ(f.ui.dialog, "preview");
    f.draw();
    EXPECT_EQ(f.shows("Preview sheet"), replaced);
    bool open = false;  // closed by its title bar's button
    show_plot_preview(*f.app, f.ui, open);
    EXPECT_EQ(f.ui.dialog, std::optional<std::string>(replaced ? "preview" : "plot"));
    EXPECT_FALSE(take_plot_now());
  }
}

}  // namespace
}  // namespace quodra::ui
