#include "ui/dialogs/options/options_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/frame/interface_commands.h"
#include "ui/look/translation.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/options_command.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

TEST(OptionsDialog, PageOfTheDialogName) {
  const std::pair<const char*, const char*> cases[] = {
      {"options", "display"},          {"options:selection", "selection"}, {"options:routines", "routines"},
      {"options:", "display"},         {"options:Selection", "display"},   {"options:nowhere", "display"},
      {"optionsselection", "display"},
  };
  for (const auto& [name, page] : cases) EXPECT_EQ(options_page_of(name), page) << name;
}

TEST(OptionsDialog, RefusalNamesItsKey) {
  const json changes = {{"SAVETIME", 700}, {"CURSORSIZE", 0}, {"theme", "x"}};
  const std::pair<const char*, const char*> cases[] = {
      {"SAVETIME must be from 0 to 600 minutes", "SAVETIME"},
      {"options: invalid value for CURSORSIZE: out of range", "CURSORSIZE"},
      {"theme must be text", "theme"},
      {"options: foo is not a profile setting", ""},
      {"", ""},
  };
  for (const auto& [message, key] : cases) EXPECT_EQ(refused_option_key(message, changes), key) << message;
}

TEST(OptionsDialog, PreviewSquareStaysWithinItsBox) {
  const std::pair<double, float> cases[] = {{9, 9}, {0.5, 1}, {60, 32}, {150, 32}, {-3, 1}, {NAN, 1}};
  for (const auto& [size, side] : cases) EXPECT_EQ(preview_side(size), side) << size;
}

TEST(OptionsDialog, ThemeAndAnimationChoicesReadByNumber) {
  // A number out of the table reads as the system theme, but as animations off.
  const std::tuple<int, const char*, const char*> cases[] = {
      {0, "Use System Setting", "Use System Setting"}, {1, "Light", "On"}, {2, "Dark", "Off"},
      {3, "Forest", "Off"}, {-1, "Use System Setting", "Off"}, {7, "Use System Setting", "Off"}};
  for (const auto& [choice, theme, animation] : cases) {
    EXPECT_EQ(theme_choice_label(choice), theme) << choice;
    EXPECT_EQ(animation_choice_label(choice), animation) << choice;
  }
  const ScopedInterfaceLanguage german("de");
  EXPECT_EQ(theme_choice_label(3), tr_string("Forest"));
  EXPECT_NE(theme_choice_label(0), "Use System Setting");
}

struct OptionsFrames : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  DesktopSettings settings;
  std::string typing;
  bool keep_open = true;

  void SetUp() override {
    engine::new_drawing_document(app->session, true);
    settings.ui = default_ui_state();
    settings.options = default_app_options();
    app->services.options_json = [this](const AppState& a) { return base::JsonValue(options_json(settings, a.session)); };
    app->services.ui_command = [this](AppState& a, std::string_view id, const base::JsonValue& params) {
      using K = UiCommandResult::Kind;
      auto r = options_command(settings, a.session, id, params.get());
      if (!r) return UiCommandResult{};
      if (!*r) return UiCommandResult{K::Failed, r->error(), {}};
      return UiCommandResult{K::Done, {}, base::JsonValue(**r)};
    };
  }
  void TearDown() override {
    engine::set_save_time_minutes(10);
    engine::set_isavebak(true);
  }
  json option(const char* key) { return options_json(settings, app->session).at(key); }
  void preset(const json& params) { ASSERT_TRUE(*options_command(settings, app->session, "options", params)); }
  std::optional<testing::PointerFrames> shown;
  // The dialog on a page, drawn until it settled; one at a time.
  testing::PointerFrames& frames(const char* page) {
    settings.ui.dialog = std::string("options:") + page;
    keep_open = true;
    shown.reset();
    testing::PointerFrames& f = shown.emplace(*app);
    f.body = [this] {
      ImGui::GetIO().AddInputCharactersUTF8(typing.c_str());
      typing.clear();
      show_options_dialog(*app, settings.ui, keep_open);
    };
    f.build();
    f.build();
    return f;
  }
  static void click(testing::PointerFrames& f, const char* label, const char* role) {
    const ObservedElement* e = f.find(label, role);
    ASSERT_NE(e, nullptr) << label;
    f.click(testing::element_centre(*e));
  }
  // A double click turns a number field into a text field, whose text the typing replaces.
  void type_into(testing::PointerFrames& f, const char* caption, const char* text) {
    const ObservedElement* e = f.find(caption, "field");
    ASSERT_NE(e, nullptr) << caption;
    // Clicks closer together than the double-click time would count on from earlier ones.
    for (int i = 0; i < 30; ++i) f.build();
    f.double_click(testing::element_centre(*e));
    typing = text;
    f.build();
    f.build();
    press_enter(f);  // the typing ends
  }
  static void press_enter(testing::PointerFrames& f) {
    constexpr int kEnter = 5;
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kEnter;
    io.KeysDown[kEnter] = true;
    f.build();
    io.KeysDown[kEnter] = false;
    f.build();
  }
};

TEST_F(OptionsFrames, SwitchesEditTheirVariablesAtOnce) {
  struct Click {
    const char* label;
    const char* role;
  };
  struct Case {
    const char* page;
    const char* before;  // options set first
    std::vector<Click> clicks;
    const char* after;  // what the clicks leave
  };
  const Case cases[] = {
      {"drafting", R"({"TRACKPATH": 0})", {{"Show polar tracking paths", "checkbox"}}, R"({"TRACKPATH": 2})"},
      {"drafting", R"({"TRACKPATH": 2})", {{"Run tracking paths across the whole screen", "checkbox"}},
       R"({"TRACKPATH": 3})"},
      // Both bits of one variable: the second starts from the first.
      {"drafting", R"({"AUTOSNAP": 5, "POLARMODE": 1})",
       {{"Show the snap marker", "checkbox"}, {"Show the tracking tooltip", "checkbox"}}, R"({"AUTOSNAP": 36})"},
      {"drafting", R"({"POLARMODE": 1})", {{"Hold Shift to acquire", "radio"}}, R"({"POLARMODE": 9})"},
      {"drafting", R"({"POLARMODE": 9})", {{"Hold Shift to acquire", "radio"}}, R"({"POLARMODE": 9})"},
      {"selection", R"({"PICKSTYLE": 3})", {{"Object grouping", "checkbox"}}, R"({"PICKSTYLE": 2})"},
      {"selection", R"({"PICKADD": 1, "PICKDRAG": 0})",
       {{"Hold Shift to add to the selection", "checkbox"}, {"Select using two clicks only", "checkbox"}},
       R"({"PICKADD": 0, "PICKDRAG": 2})"},
      {"selection", R"({"SELECTIONPREVIEW": 3})", {{"When no command is active", "checkbox"}},
       R"({"SELECTIONPREVIEW": 2})"},
      {"selection", R"({"PREVIEWFILTER": 1})",
       {{"Visual Effect Settings...", "button"}, {"Groups", "checkbox"}, {"Objects on locked layers", "checkbox"}},
       R"({"PREVIEWFILTER": 32})"},
      {"selection", R"({"SELECTIONAREAOPACITY": 25})",
       {{"Visual Effect Settings...", "button"}, {"Indicate selection area", "checkbox"}},
       R"({"SELECTIONAREA": 0, "SELECTIONAREAOPACITY": 25})"},
      {"files", R"({"saveFormat": "dwg", "MEASUREINIT": 1})",
       {{"DXF", "radio"}, {"Metric (millimetres)", "radio"}, {"Create backup copy with each save", "checkbox"}},
       R"({"saveFormat": "dxf", "MEASUREINIT": 1, "ISAVEBAK": 0})"},
      {"display", R"({"systemCursor": false})", {{"Keep the system cursor visible over the drawing area", "checkbox"}},
       R"({"systemCursor": true})"},
      // Starting Drafting Settings does not close Options by itself.
      {"drafting", "{}", {{"Drafting Settings...", "button"}}, "{}"},
  };
  for (const Case& c : cases) {
    preset(json::parse(c.before));
    testing::PointerFrames& f = frames(c.page);
    for (const Click& k : c.clicks) click(f, k.label, k.role);
    EXPECT_TRUE(keep_open) << c.page;
    const json after = json::parse(c.after);
    for (auto it = after.begin(); it != after.end(); ++it)
      EXPECT_EQ(option(it.key().c_str()), it.value()) << c.page << " " << it.key() << " after " << c.before;
  }
}

TEST_F(OptionsFrames, ListsChooseTheirValues) {
  preset(json{{"interfaceScale", 1.1}});
  testing::PointerFrames& f = frames("display");
  const auto choose = [&](const char* box, const char* entry) {
    click(f, box, "combobox");
    click(f, entry, "option");
  };
  choose("Interface theme", "Light");
  choose("Interface scale", "125 %");
  choose("Interface scale", "150 %");  // the later choice replaces the earlier
  ASSERT_EQ(option("workspace"), "toolsets");
  choose("Workspace", "Ribbon");
  EXPECT_EQ(option("theme"), "light");
  EXPECT_EQ(option("interfaceScale"), 1.5);
  EXPECT_EQ(option("workspace"), "ribbon");
}

// A save version stored in another spelling shows as its year, marked in the list; one
// naming no version shows as 2018. Choosing the marked year sends nothing.
TEST_F(OptionsFrames, AStoredSaveVersionShowsAsItsYear) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"AC1027", "2013"}, {"R2004", "2004"}, {"bogus", "2018"}, {"", "2018"}};
  for (const auto& c : cases) {
    settings.ui.save_version = c.stored;
    testing::PointerFrames& f = frames("files");
    click(f, "Default save version", "combobox");
    // The open box is listed by the text it shows.
    ASSERT_NE(f.find(c.shown, "combobox"), nullptr) << c.stored;
    for (const char* year : {"2000", "2004", "2007", "2010", "2013", "2018"}) {
      const ObservedElement* e = f.find(year, "option");
      ASSERT_NE(e, nullptr) << year;
      EXPECT_EQ(e->selected, std::string_view(year) == c.shown) << c.stored << " " << year;
    }
    click(f, c.shown, "option");
    EXPECT_EQ(settings.ui.save_version, c.stored);
  }
}

// A colour's Default button is listed under the caption and word the user reads.
TEST_F(OptionsFrames, DefaultButtonsAreListedInTheInterfaceLanguage) {
  ScopedInterfaceLanguage german("de");
  testing::PointerFrames& f = frames("display");
  EXPECT_TRUE(f.find("Modellhintergrund Vorgabe", "button"));
  EXPECT_FALSE(f.find("Model background Default", "button"));
}

// Each colour row's button is listed under its own caption.
TEST_F(OptionsFrames, EveryColourButtonIsListed) {
  testing::PointerFrames& f = frames("display");
  EXPECT_TRUE(f.find("Model background", "colorbutton"));
  EXPECT_TRUE(f.find("Layout paper", "colorbutton"));
}

// A pickbox of 0 still shows its smallest square: a 1-point side under a 2-point outline.
TEST_F(OptionsFrames, TheSmallestSizePreviewIsDrawn) {
  preset({{"PICKBOX", 0}});
  frames("selection");
  const ImU32 outline = IM_COL32(0xe8, 0xe8, 0xe8, 0xff);
  float lo = 1e9f, hi = -1e9f;
  for (const ImGuiWindow* w : GImGui->Windows)
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == outline) lo = std::min(lo, v.pos.x), hi = std::max(hi, v.pos.x);
  EXPECT_GE(hi - lo, 2.0f);
}

// There is nothing to confirm or drop: a change stands from the click, tabs only change the
// page, and Close (at the right of its note) closes.
TEST_F(OptionsFrames, ChangesStandAtOnceTabsChangeThePageAndCloseCloses) {
  testing::PointerFrames& f = frames("selection");
  EXPECT_FALSE(f.find("OK", "button"));
  EXPECT_FALSE(f.find("Cancel", "button"));
  EXPECT_FALSE(f.find("Apply", "button"));
  ASSERT_EQ(option("GRIPS"), 1);
  click(f, "Show grips", "checkbox");
  EXPECT_EQ(option("GRIPS"), 0);
  click(f, "Display", "tab");
  EXPECT_EQ(settings.ui.dialog, "options:display");
  EXPECT_TRUE(keep_open);
  click(f, "Display", "tab");  // the page shown: the same name again
  EXPECT_EQ(settings.ui.dialog, "options:display");
  const ObservedElement* close = f.find("Close", "button");
  const ObservedElement* window = f.find("Options", "dialog");
  ASSERT_TRUE(close && window);
  EXPECT_NEAR(close->left + close->width, window->left + ImGui::GetStyle().WindowPadding.x + 580, 1);
  click(f, "Close", "button");
  EXPECT_FALSE(keep_open);
  EXPECT_EQ(option("GRIPS"), 0);
}

// Visual Effect Settings holds its colour fields and the opacity row, its Close at the
// right; opened, it stays so for the run: hidden on another page and while Options is
// closed, back with the Selection page, until its own Close.
TEST_F(OptionsFrames, VisualEffectSettingsStaysOpenForTheRun) {
  testing::PointerFrames& f = frames("selection");
  const auto effects = [&] {
    const ObservedElement* w = f.find("Visual Effect Settings", "dialog");
    return w ? std::optional(*w) : std::nullopt;
  };
  const auto inside = [](const ObservedElement& e, const ObservedElement& w) {
    return e.left >= w.left && e.left + e.width <= w.left + w.width && e.top >= w.top && e.top <= w.top + w.height;
  };
  const auto close_of = [&](const char* title) {
    const ObservedElement* w = f.find(title, "dialog");
    std::optional<ObservedElement> out;
    if (w)
      for (const ObservedElement& e : f.listed("button"))
        if (e.label == "Close" && inside(e, *w)) out = e;
    return out;
  };
  click(f, "Visual Effect Settings...", "button");
  const std::optional<ObservedElement> window = effects();
  const std::optional<ObservedElement> close = close_of("Visual Effect Settings");
  ASSERT_TRUE(window && close);
  EXPECT_NEAR(close->left + close->width, window->left + window->width - ImGui::GetStyle().WindowPadding.x, 1);
  std::vector<std::string> fields;
  for (const ObservedElement& e : f.listed("field"))
    if (inside(e, *window)) fields.push_back(e.label);
  EXPECT_EQ(fields,
            (std::vector<std::string>{"Window selection color", "Crossing selection color", "Selection area opacity"}));
  // The opacity's slider and drag value share one row, left to right.
  const ObservedElement* slider = f.find("Selection area opacity", "slider");
  const ObservedElement* value = f.find("Selection area opacity", "field");
  ASSERT_TRUE(slider && value);
  EXPECT_EQ(slider->top, value->top);
  EXPECT_GT(value->left, slider->left + slider->width);

  click(f, "Display", "tab");
  EXPECT_FALSE(effects());
  click(f, "Selection", "tab");
  EXPECT_TRUE(effects());

  const std::optional<ObservedElement> options_close = close_of("Options");
  ASSERT_TRUE(options_close);
  f.click(testing::element_centre(*options_close));
  ASSERT_FALSE(keep_open);
  f.body = nullptr;
  f.build();
  f.build();
  settings.ui.dialog = "options:selection";
  keep_open = true;
  f.body = [this] { show_options_dialog(*app, settings.ui, keep_open); };
  f.build();
  f.build();
  ASSERT_TRUE(effects()) << "reopened with Options";

  const std::optional<ObservedElement> own_close = close_of("Visual Effect Settings");
  ASSERT_TRUE(own_close);
  f.click(testing::element_centre(*own_close));
  EXPECT_FALSE(effects());
  EXPECT_TRUE(keep_open);
  click(f, "Display", "tab");
  click(f, "Selection", "tab");
  EXPECT_FALSE(effects());
}

// The opacity's drag value enters the variable on its own, held to 0 ... 100.
TEST_F(OptionsFrames, TheOpacityDragValueEntersTheOpacity) {
  preset(json{{"SELECTIONAREA", 1}, {"SELECTIONAREAOPACITY", 25}});
  testing::PointerFrames& f = frames("selection");
  click(f, "Visual Effect Settings...", "button");
  const auto drag = [&](float dx) {
    for (int i = 0; i < 30; ++i) f.build();  // not a double click with the drag before
    const ImVec2 at = testing::element_centre(*f.find("Selection area opacity", "field"));
    f.build(at);
    for (int step = 0; step <= 10; ++step) f.build({at.x + dx * step / 10, at.y}, true);
    f.build({at.x + dx, at.y});
    f.build();
  };
  drag(40);
  const int moved = option("SELECTIONAREAOPACITY");
  EXPECT_GT(moved, 25);
  EXPECT_LE(moved, 33);
  drag(1000);
  EXPECT_EQ(option("SELECTIONAREAOPACITY"), 100);
  drag(200);
  EXPECT_EQ(option("SELECTIONAREAOPACITY"), 100);
}

// Unticked, "Indicate selection area" leaves the block faded, swatches too, reported
// disabled and still under the pointer.
TEST_F(OptionsFrames, TheSelectionAreaBlockIsDisabledWhileUnticked) {
  for (const int area : {1, 0}) {
    preset(json{{"SELECTIONAREA", area}, {"WINDOWAREACOLOR", 1}, {"SELECTIONAREAOPACITY", 25}});
    testing::PointerFrames& f = frames("selection");
    click(f, "Visual Effect Settings...", "button");
    for (const auto& [caption, role] : {std::pair{"Window selection color", "field"},
                                        {"Crossing selection color", "field"},
                                        {"Selection area opacity", "slider"},
                                        {"Selection area opacity", "field"}}) {
      const ObservedElement* e = f.find(caption, role);
      ASSERT_NE(e, nullptr) << caption;
      EXPECT_EQ(e->enabled, area == 1) << caption << " " << role << " with SELECTIONAREA " << area;
    }
    // The swatch of colour 1, pure red, left of its field.
    const ObservedElement* field = f.find("Window selection color", "field");
    const ImDrawList* list = ImGui::FindWindowByName("###cc_visual_effects")->DrawList;
    unsigned alpha = 0;
    for (const ImDrawVert& v : list->VtxBuffer)
      if (v.pos.x < field->left && v.pos.y >= field->top - 1 && v.pos.y <= field->top + 17 &&
          (v.col & ~IM_COL32_A_MASK) == IM_COL32(255, 0, 0, 0))
        alpha = std::max(alpha, (v.col & IM_COL32_A_MASK) >> IM_COL32_A_SHIFT);
    EXPECT_EQ(alpha, area == 1 ? 255u : unsigned(255 * ImGui::GetStyle().DisabledAlpha)) << area;

    const ImVec2 at = testing::element_centre(*f.find("Selection area opacity", "field"));
    f.build(at);
    for (int step = 0; step <= 10; ++step) f.build({at.x + 8.0f * step, at.y}, true);
    f.build();
    EXPECT_EQ(option("SELECTIONAREAOPACITY") != 25, area == 1) << area;
  }
}

TEST_F(OptionsFrames, TheAccountAndRoutinesAreasReachDownTheScreenButTakeOnlyTheirContent) {
  testing::PointerFrames& f = frames("routines");
  f.build();  // the area starts at the most and takes its content's height from then on
  f.build();
  const ObservedElement* window = f.find("Options", "dialog");
  ASSERT_TRUE(window);
  EXPECT_LT(window->height, 800 - 113 - 50) << "a short list is not padded out to the most";
  std::vector<float> heights;
  f.body = [&] { heights = {options_scroll_height(50), options_scroll_height(-5), options_scroll_height(700)}; };
  f.build();
  EXPECT_EQ(heights, (std::vector<float>{800 - 113 - 50, 800 - 113, 160}));
}

TEST_F(OptionsFrames, TypedNumbersAreSentAsTheirFieldsTakeThem) {
  struct Case {
    const char* page;
    const char* caption;
    const char* text;
    const char* key;
    double value;
  };
  const Case cases[] = {
      {"display", "Command line history", "6", "historyLines", 6},
      {"selection", "Pickbox size", "9", "PICKBOX", 9},
      {"selection", "Object selection limit for display of grips", "250", "GRIPOBJLIMIT", 250},
      {"preferences", "Largest array", "5000", "MAXARRAY", 5000},
      {"files", "Automatic save every", "0", "SAVETIME", 0},
      // Beyond a field's range the nearest end of it is taken, and the dialog stays.
      {"files", "Automatic save every", "700", "SAVETIME", 600},
      {"selection", "Object selection limit for display of grips", "40000", "GRIPOBJLIMIT", 32767},
      {"selection", "Grip size", "0", "GRIPSIZE", 1},
      // Sizes in pixels keep their fractions.
      {"selection", "Pickbox size", "2.5", "PICKBOX", 2.5},
      {"selection", "Grip size", "4.5", "GRIPSIZE", 4.5},
  };
  for (const Case& c : cases) {
    testing::PointerFrames& f = frames(c.page);
    type_into(f, c.caption, c.text);
    EXPECT_TRUE(keep_open) << c.caption;
    EXPECT_EQ(option(c.key), c.value) << c.caption;
  }
}

// The box and the interface's switch turn the one system-cursor setting that the interface
// state keeps.
TEST_F(OptionsFrames, TheSystemCursorBoxAndItsSwitchShareOneSetting) {
  const char* box = "Keep the system cursor visible over the drawing area";
  testing::PointerFrames& f = frames("display");
  click(f, box, "checkbox");
  EXPECT_TRUE(settings.ui.system_cursor);
  InterfaceCommandState commands;
  interface_command(*app, settings, commands, "ui.toggle.systemcursor", base::JsonValue());
  EXPECT_EQ(option("systemCursor"), false);
  f.build();
  ASSERT_NE(f.find(box, "checkbox"), nullptr);
  EXPECT_EQ(f.find(box, "checkbox")->selected, false);
}

// A typed number takes effect in the frame each keystroke is typed, Enter or not.
TEST_F(OptionsFrames, ATypedNumberTakesEffectAsItIsTyped) {
  testing::PointerFrames& f = frames("files");
  const ObservedElement* e = f.find("Automatic save every", "field");
  ASSERT_NE(e, nullptr);
  f.double_click(testing::element_centre(*e));
  for (const auto& [c, minutes] : {std::pair{"4", 4}, std::pair{"5", 45}}) {
    typing = c;
    f.build();
    EXPECT_EQ(option("SAVETIME"), minutes) << "after " << c;
  }
  EXPECT_TRUE(keep_open);
}

// The folder is sent once, when its field is left with a changed text; a dialog closed
// under the field sends nothing and shows the typed text again when it is next opened.
TEST_F(OptionsFrames, TheFolderIsSentWhenItsFieldIsLeft) {
  const auto edit = [&](testing::PointerFrames& f, const std::string& text) {
    f.click(testing::element_centre(*f.find("Automatic save file location", "textbox")));
    typing = text;
    f.build();
    f.build();
  };
  const char* other = option("saveFormat") == "dwg" ? "DWG" : "DXF";  // leaves the field, changes nothing
  testing::PointerFrames* f = &frames("files");
  edit(*f, "/tmp/kept");
  EXPECT_EQ(option("SAVEFILEPATH"), "");
  f->body = nullptr;  // the dialog closed while the field is being edited
  f->build();
  f->build();
  EXPECT_EQ(option("SAVEFILEPATH"), "");
  f = &frames("files");
  click(*f, other, "radio");
  EXPECT_EQ(option("SAVEFILEPATH"), "");
  f->click(testing::element_centre(*f->find("Automatic save file location", "textbox")));
  click(*f, other, "radio");
  EXPECT_EQ(option("SAVEFILEPATH"), "/tmp/kept");
  preset(json{{"SAVEFILEPATH", ""}});
}

// Escape with a delete waiting on a routine's row takes back the question, as Keep does,
// and the Options dialog stays open; the next Escape closes it.
TEST_F(OptionsFrames, EscapeDropsADeleteQuestionAndNotTheDialog) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("quodra_options_escape_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  app->session.routines_folder = folder;
  const json mark{{"name", "mark"}, {"does", "draws a point"}, {"code", "(defun mark () (princ))"}};
  ASSERT_TRUE(run_command_from_ui(*app, "routine.keep", base::JsonValue(mark)));
  settings.ui.dialog = "options:routines";
  testing::PointerFrames f(*app);
  f.body = [this] {
    show_dialogs_from(*app, settings.ui, {}, dialog_table());
    ++app->frames_shown;
  };
  f.build();
  f.build();
  const char* question = "Delete this routine? This cannot be undone.";
  click(f, "Delete", "button");
  ASSERT_TRUE(f.find(question));
  constexpr int kEscapeKey = 3;
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Escape] = kEscapeKey;
  const auto escape = [&] {
    io.KeysDown[kEscapeKey] = true;
    f.frame.next();
    std::vector<RawEvent> keys{KeyEvent{kKeyEscape, 0, KeyRole::Escape, true}};
    take_dialog_escape(*app, keys);
    EXPECT_TRUE(keys.empty());  // the command line never sees it
    f.draw();
    io.KeysDown[kEscapeKey] = false;
    f.build();
  };
  escape();
  EXPECT_EQ(settings.ui.dialog, "options:routines");
  EXPECT_FALSE(f.find(question));
  EXPECT_FALSE(f.find("Keep", "button"));
  EXPECT_TRUE(f.find("Rename", "button"));
  ASSERT_EQ(app->session.routines.size(), 1u);
  EXPECT_EQ(app->session.routines[0].name, "MARK");
  escape();
  EXPECT_FALSE(settings.ui.dialog);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quodra::ui
