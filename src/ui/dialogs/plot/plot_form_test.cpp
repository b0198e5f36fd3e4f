#include "ui/dialogs/plot/plot_form.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>

#include "assistant/pictures.h"
#include "doc/drawing.h"
#include "engine/cmd/plot/plot_test_support.h"
#include "engine/plotting/plot_devices.h"
#include "ui/dialogs/plot/page_setup_page.h"
#include "ui/dialogs/plot/plot_device_panel.h"
#include "ui/dialogs/plot/plot_preview.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/page_command.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

doc::PlotterConfig plot_test_device(std::string name, doc::PlotOutput output, std::vector<doc::DevicePaper> papers = {}) {
  doc::PlotterConfig c;
  c.name = std::move(name);
  c.output = output;
  c.papers = std::move(papers);
  if (!c.papers.empty()) c.default_paper = c.papers.front().name;
  return c;
}

const std::vector<doc::PlotterConfig>& plot_test_devices() {
  static const std::vector<doc::PlotterConfig> devices{
      plot_test_device("Quodra SVG", doc::PlotOutput::Svg),
      [] {
        doc::PlotterConfig office = plot_test_device(
            "Office", doc::PlotOutput::Printer, {{"Roll 610", 610, 1000, {1, 2, 3, 4}}, {"A4", 210, 297, {5, 5, 5, 5}}});
        office.landscape = false;
        return office;
      }(),
      plot_test_device("Empty", doc::PlotOutput::Pdf),
  };
  return devices;
}

doc::Drawing plot_test_drawing() {
  doc::Drawing d;
  d.layouts.push_back(doc::new_layout("Sheet B", 2));
  d.layouts.push_back(doc::new_layout("Sheet A", 1));
  d.layouts.push_back(doc::new_layout("Sheet C", 2));
  d.layouts[0].plot_settings.paper = "ISO A3 (297.00 x 420.00 MM)";
  d.layouts[0].plot_settings.plot_area = "extents";
  return d;
}

PlotFormChange form_edit(std::string key, Json value) { return {std::move(key), base::JsonValue(std::move(value))}; }

TEST(PlotForm, AreaLabels) {
  EXPECT_EQ(plot_area_label("window"), "Window");
  EXPECT_EQ(plot_area_label("Window"), "Window");
  EXPECT_EQ(plot_area_label("strange"), "strange");
}

TEST(PlotForm, TargetsAndStartingSettings) {
  doc::Drawing d = plot_test_drawing();
  // Tab order, equal orders in the drawing's order.
  EXPECT_EQ(plot_target_list(d), (std::vector<std::string>{"Model", "Sheet A", "Sheet B", "Sheet C"}));
  // A layout plots its layout; model space only what model space can plot.
  EXPECT_EQ(plot_settings_for_space(d, "Sheet B").plot_area, "layout");
  EXPECT_EQ(plot_settings_for_space(d, "Sheet B").paper, "ISO A3 (297.00 x 420.00 MM)");
  d.model_page_setup = doc::default_model_plot_settings(true);
  d.model_page_setup->plot_area = "layout";
  EXPECT_EQ(plot_settings_for_space(d, "Model").plot_area, "extents");
  EXPECT_EQ(plot_settings_for_space(d, "sheet b").plot_area, "extents") << "layout names match exactly";
  d.model_page_setup->plot_area = "limits";
  d.model_page_setup->plot_offset_mm = {3, 4};
  const PlotDialogState s = fresh_plot_state(d, "Sheet B", 7);
  EXPECT_EQ(s.window, (std::array<double, 4>{0, 0, 12, 9})) << "an empty model space";
  EXPECT_EQ(s.model_offset, (std::array<double, 2>{3, 4}));
  EXPECT_EQ(s.generation, 7u);
  PlotDialogState moved = s;
  moved.window = {1, 2, 3, 4};
  retarget_plot_state(moved, d, "Model");
  EXPECT_EQ(moved.settings.plot_area, "limits");
  EXPECT_EQ(moved.window, (std::array<double, 4>{1, 2, 3, 4})) << "the window stays";
}

TEST(PlotForm, EditsLandInTheWorkingCopy) {
  // Devices and papers are read as the plot command reads them, from the plotter files.
  engine::testing::PlotSettingsFolder folder;
  ASSERT_TRUE(engine::save_plotter_config(plot_test_devices()[1]));
  PlotDialogState s;
  s.settings.paper = "Legal (8.50 x 14.00 Inches)";
  const double scale = s.settings.scale;
  for (Json bad : {Json(0), Json(-2), Json("2"), Json(std::numeric_limits<double>::infinity())})
    apply_plot_form_change(s, form_edit("scale", bad));
  EXPECT_EQ(s.settings.scale, scale);
  apply_plot_form_change(s, form_edit("plotArea", 3));
  EXPECT_EQ(s.settings.plot_area, "extents");
  apply_plot_form_change(s, form_edit("plotStyleTable", std::string(300, 'x')));
  EXPECT_EQ(s.settings.plot_style_table.size(), 260u);
  // Plotting with plot styles turns lineweights on; turning it off leaves them.
  s.settings.lineweights = false;
  apply_plot_form_change(s, form_edit("plotWithPlotStyles", true));
  EXPECT_TRUE(s.settings.lineweights);
  apply_plot_form_change(s, form_edit("plotWithPlotStyles", false));
  EXPECT_FALSE(s.plot_with_plot_styles);
  EXPECT_TRUE(s.settings.lineweights);
  // A device whose papers lack the current one brings its default paper, and its
  // orientation.
  s.settings.landscape = true;
  apply_plot_form_change(s, form_edit("device", "office"));
  EXPECT_EQ(s.settings.device, "Office");
  EXPECT_FALSE(s.settings.landscape);
  EXPECT_EQ(s.settings.paper, "Roll 610");
  EXPECT_EQ(s.settings.margins_mm, (std::array<double, 4>{1, 2, 3, 4}));
  apply_plot_form_change(s, form_edit("paper", "a4"));
  EXPECT_EQ(s.settings.width_mm, 210);
  // A paper the device does not offer is still taken when it is a standard size.
  apply_plot_form_change(s, form_edit("paper", "ISO A2 (420.00 x 594.00 MM)"));
  EXPECT_EQ(s.settings.paper, "ISO A2 (420.00 x 594.00 MM)");
  EXPECT_EQ(s.settings.height_mm, 594);
  apply_plot_form_change(s, form_edit("paper", "Napkin"));
  EXPECT_EQ(s.settings.paper, "ISO A2 (420.00 x 594.00 MM)");
  apply_plot_form_change(s, form_edit("device", "nowhere"));
  EXPECT_EQ(s.settings.device, "Office") << "an unknown device is ignored";
  EXPECT_EQ(apply_plot_form_change(s, form_edit("editPlotStyleTable", "mono.ctb")), "mono.ctb");
  EXPECT_EQ(apply_plot_form_change(s, form_edit("editPlotStyleTable", 1)), "");
}

TEST(PlotForm, ASheetOfNoDeviceStartsOnThePdfDevice) {
  std::vector<doc::PlotterConfig> devices = plot_test_devices();
  devices.push_back(engine::standard_plotter_config("Vantel PDF", doc::PlotOutput::Pdf, "Vector PDF"));
  struct Case {
    const char* device;
    bool pdf_listed;
    const char* expected;
  };
  const Case cases[] = {
      {"None", true, "Vantel PDF"},
      {" ", true, "Vantel PDF"},
      {"Office", true, "Office"},
      {"None", false, "None"},
  };
  for (const Case& c : cases) {
    PlotDialogState s;
    s.settings.device = c.device;
    s.settings.paper = "ISO A3 (297.00 x 420.00 MM)";
    start_on_pdf_device(s, c.pdf_listed ? std::span<const doc::PlotterConfig>(devices) : plot_test_devices());
    EXPECT_EQ(s.settings.device, c.expected) << c.device;
    EXPECT_EQ(s.settings.paper, "ISO A3 (297.00 x 420.00 MM)") << c.device;
  }
  // The device's paper comes with the printable area it leaves.
  PlotDialogState s;
  s.settings.device = "None";
  s.settings.paper = "ISO A3 (297.00 x 420.00 MM)";
  start_on_pdf_device(s, devices);
  EXPECT_EQ(s.settings.margins_mm, (std::array<double, 4>{5, 5, 5, 5}));
  EXPECT_EQ(plot_command_params(s, PlotMode::Plot, 0, devices)["device"], "Vantel PDF");
}

TEST(PlotForm, PlotArgumentsForModelAndLayouts) {
  const auto& devices = plot_test_devices();
  PlotDialogState s;
  s.settings.device = "   ";
  s.settings.paper = "Custom";
  s.settings.width_mm = 100;
  s.settings.height_mm = std::nan("");
  s.settings.plot_area = "window";
  s.settings.scale_to_fit = false;
  s.settings.scale = 0.5;
  s.settings.plot_style_table = "NONE";
  s.window = {1, 2, 30, 40};
  s.model_offset = {5, 6};
  Json p = plot_command_params(s, PlotMode::Plot, 0, devices);
  EXPECT_EQ(p["device"], "None");
  EXPECT_FALSE(p.contains("paper"));
  EXPECT_EQ(p["width"], 100);
  EXPECT_TRUE(p["height"].is_null());
  EXPECT_EQ(p["plotStyleTable"], "None");
  EXPECT_EQ(p["offset"], Json::array({5, 6}));
  EXPECT_EQ(p["scale"], 0.5);
  EXPECT_EQ(p["fit"], false);
  EXPECT_EQ(p["window"], Json::parse("[[1,2],[30,40]]"));
  // Apply to Layout: only an empty device or exactly "None" sends a custom size.
  Json a = apply_to_layout_params(s);
  EXPECT_EQ(a["device"], "None");
  EXPECT_EQ(a["paper"], "Custom");
  // An SVG plot of model space has no placement; a fitted one no scale.
  s.settings.device = "Quodra SVG";
  s.settings.scale_to_fit = true;
  p = plot_command_params(s, PlotMode::Plot, 0, devices);
  EXPECT_FALSE(p.contains("center"));
  EXPECT_FALSE(p.contains("offset"));
  EXPECT_FALSE(p.contains("scale"));
  EXPECT_EQ(p["fit"], true);
  EXPECT_EQ(p["device"], "Quodra SVG");
  // Its preview shows it as it plots: no placement either.
  p = plot_command_params(s, PlotMode::Preview, 120, devices);
  EXPECT_FALSE(p.contains("center"));
  EXPECT_FALSE(p.contains("offset"));
  // A preview is a PNG of the sheet's size whatever the device.
  s.target = "Sheet A";
  p = plot_command_params(s, PlotMode::Preview, 120, devices);
  EXPECT_EQ(p["device"], "None");
  EXPECT_EQ(p["output"], "png");
  EXPECT_EQ(p["resolution"], 120);
  EXPECT_EQ(p["margins"].size(), 4u);
  EXPECT_FALSE(p.contains("plotArea")) << "layouts plot their layout";
  EXPECT_EQ(p["layout"], "Sheet A");
}

TEST(PlotForm, PreviewResolutionCaptionAndHistoryLine) {
  struct Case {
    double w, h, dpi;
    bool landscape = false;
  };
  // The sheet's long side gets about 1600 pixels, however it lies, within 50 to 300 dpi.
  for (const Case& c : {Case{210, 297, 1600 / (297 / 25.4)}, {210, 297, 1600 / (297 / 25.4), true},
                        {297, 210, 1600 / (297 / 25.4)}, {5, 5, 300}, {841, 1189, 50}, {0.5, 0.2, 300},
                        {200, std::nan(""), 1600 / (200 / 25.4)}, {std::nan(""), std::nan(""), 50}}) {
    doc::PlotSettings s;
    s.width_mm = c.w;
    s.height_mm = c.h;
    s.landscape = c.landscape;
    EXPECT_NEAR(preview_resolution(s), c.dpi, 1e-9) << c.w << " x " << c.h;
  }
  doc::PlotSettings s;
  s.paper = "A4";
  s.landscape = false;
  EXPECT_EQ(preview_caption("Model", s), "Model \u00b7 A4");
  s.landscape = true;
  EXPECT_EQ(preview_caption("Model", s), "Model \u00b7 A4 \u00b7 landscape");
  s.width_mm = 210;
  s.height_mm = 297;
  EXPECT_EQ(sheet_size_mm(s), (std::array<double, 2>{297, 210}));
  EXPECT_EQ(plotted_line("Model", Json{{"path", "/t/a.pdf"}}), "Plotted Model to /t/a.pdf");
  EXPECT_EQ(plotted_line("A", Json{{"path", "/t/a.pdf"}, {"printer", "Q"}}), "Plotted A on Q to /t/a.pdf");
  EXPECT_EQ(plotted_line("A", Json{{"printer", "Q"}}), "Sent A to Q");
  EXPECT_EQ(plotted_line("A", Json{{"bytes", 12}}), "Plotted A (12 bytes of PDF; there is no file dialog here)");
}

TEST(PlotDevicePanel, PaperChoicesFollowTheDevice) {
  const auto& devices = plot_test_devices();
  doc::PlotSettings s;
  s.device = "none";
  EXPECT_EQ(paper_choices(s, devices).size(), 25u);
  s.device = "Empty";
  EXPECT_TRUE(paper_choices(s, devices).empty()) << "a configuration without papers offers none";
  s.device = "Office";
  EXPECT_EQ(paper_choices(s, devices), (std::vector<std::string>{"Roll 610", "A4"}));
}

// Only a blank name or "none" in any case means no table; any other name, another letter
// case or surrounding blanks included, is a table of its own that the list marks only where
// it is spelled the same, and picking another spelling stores that one.
TEST(PlotDevicePanel, TheTableListMarksNoneOrTheExactName) {
  struct Case {
    const char* name;
    bool is_table;  // shown as itself, None unmarked, Edit... enabled
    bool listed_marked;
  };
  const Case cases[] = {
      {"", false, false},       {" \t ", false, false},         {"none", false, false},
      {"NONE", false, false},   {" none ", true, false},         {"\tNoNe ", true, false},
      {"monochrome.ctb", true, true}, {"MONOCHROME.CTB", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = new_app_state(engine::new_session());
    doc::PlotSettings s;
    s.plot_style_table = c.name;
    const std::vector<std::string> tables{"office.ctb", "monochrome.ctb"};
    std::optional<PlotFormChange> change;
    testing::PointerFrames f(*app);
    f.body = [&] {
      plot_settings_grid("test_grid", [&] {
        plot_device_panel(*app, "test", s, PlotPanelOptions{{"extents"}}, PlotPanelSources{tables, plot_test_devices()},
                          std::nullopt, change);
      });
    };
    f.build();
    f.build();  // the grid measures its label column in the first frame
    EXPECT_EQ(plot_style_table_chosen(c.name), c.is_table);
    const ObservedElement* edit = f.find("Edit...", "button");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->enabled, c.is_table);
    const ObservedElement* box = f.find("Plot style table", "combo");
    ASSERT_TRUE(box);
    f.click(testing::element_centre(*box));
    const ObservedElement* none = f.find("None", "item");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->selected, !c.is_table);
    const ObservedElement* listed = f.find("monochrome.ctb", "item");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->selected, c.listed_marked);
    f.click(testing::element_centre(*listed));
    if (c.listed_marked) {
      EXPECT_FALSE(change);
    } else {
      ASSERT_TRUE(change);
      EXPECT_EQ(change->key, "plotStyleTable");
      EXPECT_EQ(change->value.get(), "monochrome.ctb");
    }
  }
}

// Each offset field keeps its own typed text: a value typed in one and left with Tab, past
// the next field too, lands on its own axis and leaves the other one as it was.
TEST(PlotDevicePanel, EachOffsetFieldKeepsWhatIsTypedInIt) {
  struct Case {
    const char* field;
    const char* typed;
    std::array<double, 2> after;
  };
  const Case cases[] = {
      {"Y offset (mm)", "99", {55, 99}},
      {"X offset (mm)", "200000", {200000, 77}},  // out of range, still kept
      {"X offset (mm)", "abc", {55, 77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto app = new_app_state(engine::new_session());
    doc::PlotSettings s;
    bool center = false;
    std::array<double, 2> offset{55, 77};
    std::optional<PlotFormChange> change;
    testing::PointerFrames f(*app);
    f.body = [&] {
      plot_settings_grid("test_grid", [&] {
        plot_device_panel(*app, "test", s, PlotPanelOptions{{"extents"}}, PlotPanelSources{{}, plot_test_devices()},
                          PlotOffsetBinding{&center, &offset}, change);
      });
    };
    f.build();
    f.build();
    const ObservedElement* field = f.find(c.field, "field");
    ASSERT_TRUE(field);
    f.overwrite(*field, c.typed);
    for (int press = 0; press < 2; ++press) f.press(ImGuiKey_Tab, f.kTab);
    f.build();
    EXPECT_EQ(offset, c.after);
  }
}

// The Scale field shows only where the scale is offered (a sheet plots at its own scale);
// "Scale lineweights" shows either way.
TEST(PlotDevicePanel, TheScaleFieldShowsOnlyWhereTheScaleIsOffered) {
  for (const bool show_scale : {true, false}) {
    auto app = new_app_state(engine::new_session());
    doc::PlotSettings s;
    PlotPanelOptions options{{"layout"}};
    options.show_scale = show_scale;
    std::optional<PlotFormChange> change;
    testing::PointerFrames f(*app);
    f.body = [&] {
      plot_settings_grid("test_grid", [&] {
        plot_device_panel(*app, "test", s, options, PlotPanelSources{{}, plot_test_devices()}, std::nullopt, change);
      });
    };
    f.build();
    f.build();
    EXPECT_EQ(f.find("Scale", "field") != nullptr, show_scale);
    const ObservedElement* box = f.find("Scale lineweights", "checkbox");
    ASSERT_TRUE(box);
    f.click(testing::element_centre(*box));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->key, "scaleLineweights");
  }
}

TEST(PageSetupManager, ListingImportAndEdits) {
  const Json listing = Json::parse(R"({"setups": [{"name": "A"}, {"name": 3}, "B", {"name": "M", "model": true}]})");
  std::vector<ImportableSetup> setups = importable_setups(listing);
  ASSERT_EQ(setups.size(), 2u);
  EXPECT_TRUE(setups[1].model);
  EXPECT_TRUE(importable_setups(Json::parse(R"({"setups": [{"title": "A"}]})")).empty());
  PageSetupImport import{"/d/src.dxf", "src.dxf", setups, true};
  EXPECT_EQ(*page_setup_import_params(import),
            Json::parse(R"({"path": "/d/src.dxf", "names": ["A", "M"], "exact": true, "replace": true})"));
  for (ImportableSetup& s : import.setups) s.ticked = false;
  EXPECT_FALSE(page_setup_import_params(import));

  doc::Drawing d = plot_test_drawing();
  d.page_setups.push_back({"Draft", {}, false});
  d.layouts[2].page_setup_name = "DRAFT";
  d.model_page_setup_name = "draft";
  EXPECT_EQ(page_setup_current_for(d, "Draft"), (std::vector<std::string>{"Model", "Sheet C"}));
  EXPECT_FALSE(acceptable_new_setup_name(d, " draft "));
  EXPECT_FALSE(acceptable_new_setup_name(d, "  "));
  EXPECT_EQ(acceptable_new_setup_name(d, " Final "), "Final");
  EXPECT_EQ(page_setup_edit_params(true, "Draft", form_edit("plotWithPlotStyles", true)),
            Json::parse(R"({"setup": "Draft", "plotWithPlotStyles": true, "lineweights": true})"));
  EXPECT_EQ(page_setup_edit_params(false, "Sheet A", form_edit("paper", "A3")), Json::parse(R"({"layout": "Sheet A", "paper": "A3"})"));
}

// A model space setup that plots a window shows its corners; what is typed there is a
// `pagesetup` edit of that setup, and a text that is no number changes nothing.
TEST(PageSetupManager, TheCornersOfAWindowSetupAreEditedThere) {
  auto app = new_app_state(engine::new_session());
  UiState ui;
  doc::Drawing d = plot_test_drawing();
  doc::PlotSettings window_setup = doc::default_model_plot_settings(true);
  window_setup.plot_area = "window";
  window_setup.plot_window = {0, 0, 10, 10};
  d.page_setups.push_back({"Win", window_setup, true});
  d.page_setups.push_back({"Fit", doc::default_model_plot_settings(true), true});
  engine::add_document(app->session, std::make_shared<doc::Drawing>(std::move(d)), "A", std::nullopt);
  auto win = [&] { return app->session.current_document()->drawing->page_setups[0].settings.plot_window; };
  forget_page_texts();
  page_text("pagesetup_sel") = "setup:Fit";
  bool keep_open = true;
  testing::PointerFrames f(*app);
  f.body = [&] {
    ImGui::SetWindowSize("###Page Setup Manager", {1100, 780});
    show_page_setup_manager(*app, ui, keep_open);
  };
  f.build();
  f.build();
  EXPECT_FALSE(f.find("First corner X", "field")) << "a setup plotting its extents has no window";
  page_text("pagesetup_sel") = "setup:Win";
  f.build();
  f.build();
  for (const char* corner : {"First corner X", "First corner Y", "Opposite corner X", "Opposite corner Y"})
    EXPECT_TRUE(f.find(corner, "field")) << corner;
  const ObservedElement* far_y = f.find("Opposite corner Y", "field");
  ASSERT_TRUE(far_y);
  f.replace_text(*far_y, "1e2");
  EXPECT_EQ(win(), (std::array<double, 4>{0, 0, 10, 100}));
  const ObservedElement* near_x = f.find("First corner X", "field");
  ASSERT_TRUE(near_x);
  f.replace_text(*near_x, "abc");
  EXPECT_EQ(win(), (std::array<double, 4>{0, 0, 10, 100}));
  forget_page_texts();
}

// The import offered in the Page Setup Manager goes when the window is closed, also
// while it is collapsed and draws nothing; a new listing replaces it whole.
TEST(PageSetupManager, ClosingTheWindowDropsThePendingImport) {
  testing::HeadlessFrame frame;
  AppState app;
  UiState ui;
  engine::add_document(app.session, std::make_shared<doc::Drawing>(plot_test_drawing()), "A", std::nullopt);
  begin_page_setup_import("/d/a.dxf", "a.dxf", {{"Old", false, false}});
  begin_page_setup_import("/d/b.dxf", "b.dxf", {{"New", true, true}});
  ASSERT_TRUE(pending_page_setup_import());
  EXPECT_EQ(pending_page_setup_import()->file, "b.dxf");
  ASSERT_EQ(pending_page_setup_import()->setups.size(), 1u);
  EXPECT_FALSE(pending_page_setup_import()->redefine);
  // A copy edited and written back replaces the slot; writing nothing empties it.
  std::optional<PageSetupImport> copy = pending_page_setup_import();
  copy->redefine = true;
  EXPECT_FALSE(pending_page_setup_import()->redefine) << "a copy, the slot unchanged";
  set_pending_page_setup_import(std::nullopt);
  EXPECT_FALSE(pending_page_setup_import());
  set_pending_page_setup_import(std::nullopt);
  EXPECT_FALSE(pending_page_setup_import());
  set_pending_page_setup_import(std::move(copy));
  EXPECT_TRUE(pending_page_setup_import()->redefine);

  bool keep_open = true;
  show_page_setup_manager(app, ui, keep_open);
  EXPECT_TRUE(pending_page_setup_import()) << "shown and left open: the import waits";
  frame.next();
  ImGui::SetNextWindowCollapsed(true);
  show_page_setup_manager(app, ui, keep_open);
  frame.next();
  keep_open = false;  // closed (Escape) while collapsed
  show_page_setup_manager(app, ui, keep_open);
  EXPECT_FALSE(pending_page_setup_import());
}

TEST(PlotPreviewView, FitsThePictureWithoutEnlargingIt) {
  EXPECT_EQ(preview_image_rect(760, 540, 1520, 540), (std::array<float, 4>{0, 135, 760, 405}));
  EXPECT_EQ(preview_image_rect(760, 540, 760, 2160), (std::array<float, 4>{285, 0, 475, 540}));
  EXPECT_EQ(preview_image_rect(760, 540, 100, 50), (std::array<float, 4>{330, 245, 430, 295}));
  EXPECT_EQ(preview_image_rect(760, 540, 0, 50), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(PlotPreviewView, ResultsWithoutAPictureSayWhy) {
  const std::string no_image = "the preview has no image";
  const std::string not_decoded(assistant::picture_error_text(assistant::PictureError::NotAPicture));
  struct Case {
    nlohmann::json result;
    std::string failure;
  } cases[] = {
      {nlohmann::json::array(), no_image},
      {{{"data", 5}}, no_image},
      {{{"data", ""}}, no_image},
      {{{"data", "QUJD"}}, not_decoded},   // standard Base64 of bytes that are no picture
      {{{"data", "QUI="}}, not_decoded},
      {{{"data", "QUJD\n"}}, no_image},   // line breaks, blanks and the URL-safe alphabet are not standard
      {{{"data", "QU JD"}}, no_image},
      {{{"data", "a-b_"}}, no_image},
      {{{"data", "QUI"}}, not_decoded},    // unpadded is still the standard alphabet
      {{{"data", "QUI=="}}, no_image},     // padding past a multiple of four
      {{{"data", "Q=UI"}}, no_image},      // padding inside the text
      {{{"data", "QUJDR"}}, no_image},     // a sixth of a byte left over
  };
  for (const Case& c : cases) {
    const auto picture = sheet_picture(c.result);
    ASSERT_FALSE(picture) << c.result.dump();
    EXPECT_EQ(picture.error(), c.failure) << c.result.dump();
  }
}

}  // namespace
}  // namespace quodra::ui
