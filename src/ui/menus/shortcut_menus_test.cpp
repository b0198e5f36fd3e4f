#include "ui/menus/shortcut_menus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::ui {
namespace {

using Groups = std::vector<std::vector<std::string>>;

// An entry as "label=action", with "(off)" after a disabled one; a sub-menu as its title
// and its entries in brackets.
std::string described_entry(const MenuEntry& e) {
  if (const SubMenu* sub = std::get_if<SubMenu>(&e.v)) {
    std::string out = sub->title + "[";
    for (const MenuEntry& child : sub->entries) out += (out.back() == '[' ? "" : " ") + described_entry(child);
    return out + "]";
  }
  const MenuItem& it = std::get<MenuItem>(e.v);
  return it.label + "=" + it.id + (it.enabled ? "" : "(off)");
}

// Each group's entries as described_entry gives them.
Groups described(const Menu& menu) {
  Groups out;
  for (const MenuGroup& g : menu) {
    out.emplace_back();
    for (const MenuEntry& e : g) out.back().push_back(described_entry(e));
  }
  return out;
}

const doc::Layer& layer_named(const AppState& app, std::string_view name) {
  for (const doc::Layer& l : app.session.current_document()->drawing->layers)
    if (l.name == name) return l;
  throw std::runtime_error("no layer " + std::string(name));
}

std::vector<std::string> layout_names(const AppState& app) {
  std::vector<std::string> names;
  for (const doc::DrawingLayout& l : app.session.current_document()->drawing->layouts) names.push_back(l.name);
  return names;
}

bool has_layout(const AppState& app, std::string_view name) {
  const std::vector<std::string> names = layout_names(app);
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ShortcutMenus, LayoutTabMenuOffersTheLayoutCommandsThatExist) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const std::vector<std::string> output = {"Page Setup Manager...=layout:pagesetup:{}", "Print...=layout:plot:{}"};
  auto with = [](std::vector<std::string> entries, std::string_view name) {
    for (std::string& e : entries) e.replace(e.find("{}"), 2, name);
    return entries;
  };
  // Only "Model" exactly is the model tab: a layout may be called "model".
  EXPECT_EQ(described(layout_tab_menu(*app, "Model")),
            (Groups{with({"New Layout=layout:new:{}", "From Template...=layout:template:{}"}, "Model"), with(output, "Model")}));
  for (std::string_view name : {"model", "Sheet:A"})
    EXPECT_EQ(described(layout_tab_menu(*app, name)),
              (Groups{with({"New Layout=layout:new:{}", "From Template...=layout:template:{}",
                            "Delete Layout=layout:delete:{}", "Rename Layout=layout:rename:{}",
                            "Copy Layout=layout:copy:{}"},
                           name),
                      with(output, name)}))
        << name;

  // A catalog without the layout command keeps only what its own commands offer.
  engine::Catalog without_layout = *app->session.catalog;
  std::erase_if(without_layout.entries, [](const engine::CommandSpec& c) { return c.id == "layout"; });
  app->session.catalog = &without_layout;
  EXPECT_EQ(described(layout_tab_menu(*app, "Layout1")),
            (Groups{{"New Layout=layout:new:Layout1"}, with(output, "Layout1")}));
}

TEST(ShortcutMenus, FileTabMenuWorksOnItsOwnDrawing) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const Groups one = described(file_tab_menu(*app, 0));
  ASSERT_EQ(one.size(), 4u);
  EXPECT_TRUE(one[0][0].ends_with("=new"));
  EXPECT_EQ(one[0][1], "Open...=ui.open");
  EXPECT_EQ(one[1][0], "Save=drawing:qsave:0");
  EXPECT_EQ(one[1][1], "Save As...=drawing:ui.saveas:0");
  // The tab's own Save and Save As carry no shortcut: the keys act on the current drawing.
  const Menu raw = file_tab_menu(*app, 0);
  for (std::size_t i : {0u, 1u}) EXPECT_FALSE(std::get<MenuItem>(raw[1][i].v).shortcut) << i;
  // One drawing has no other to close; a drawing never saved has no path to copy.
  EXPECT_EQ(one[2], (std::vector<std::string>{"Close=drawing:close:0",
                                              "Close All Other Drawings=drawing:closeothers:0(off)"}));
  EXPECT_EQ(one[3], (std::vector<std::string>{"Copy Full File Path=drawing:copypath:0(off)"}));

  engine::new_drawing_document(app->session, true);
  app->session.documents[1].path = "/tmp/plan.dxf";
  const Groups two = described(file_tab_menu(*app, 1));
  EXPECT_EQ(two[2][1], "Close All Other Drawings=drawing:closeothers:1");
  EXPECT_EQ(two[3][0], "Copy Full File Path=drawing:copypath:1");
  // A menu for a drawing that has gone still opens, with nothing to copy.
  EXPECT_EQ(described(file_tab_menu(*app, 5))[3][0], "Copy Full File Path=drawing:copypath:5(off)");
}

TEST(ShortcutMenus, DrawingActionsNameTheirDrawingByIndex) {
  testing::HeadlessFrame frame;  // the clipboard is the toolkit's
  auto app = new_app_state(engine::new_session());
  const engine::TempDir dir;
  for (int i = 0; i < 3; ++i) engine::new_drawing_document(app->session, true);
  app->session.documents[2].path = (dir.path / "third.dxf").string();
  ASSERT_TRUE(run_command_from_ui(*app, "line", nlohmann::json{{"points", {{0, 0}, {1, 1}}}}));
  ASSERT_TRUE(run_command_from_ui(*app, "document.switch", nlohmann::json{{"index", 0}}));
  ASSERT_TRUE(app->session.documents[2].modified());
  app->flags.start_tab = true;
  std::vector<std::uint64_t> closed;
  const CloseDrawings close = [&](std::vector<std::uint64_t> ids) { closed = std::move(ids); };

  // Malformed indexes, and an index past the drawings, neither switch nor save.
  for (std::string_view bad : {"drawing:qsave:-2", "drawing:qsave:", "drawing:qsave:+", "drawing:qsave:2x",
                               "drawing:qsave:99999999999999999999", "drawing:qsave:3", "drawing:qsave"}) {
    run_menu_action(*app, bad, close);
    EXPECT_EQ(app->session.current, 0u) << bad;
    EXPECT_TRUE(app->flags.start_tab) << bad;
  }
  // Save of a tab that is not current saves that drawing and leaves it current.
  run_menu_action(*app, "drawing:qsave:+2", close);
  EXPECT_EQ(app->session.current, 2u);
  EXPECT_FALSE(app->flags.start_tab);
  EXPECT_FALSE(app->session.documents[2].modified());
  EXPECT_TRUE(std::filesystem::exists(dir.path / "third.dxf"));

  run_menu_action(*app, "drawing:close:1", close);
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{app->session.documents[1].id}));
  run_menu_action(*app, "drawing:closeothers:1", close);
  EXPECT_EQ(closed, (std::vector<std::uint64_t>{app->session.documents[0].id, app->session.documents[2].id}));
  closed.clear();
  run_menu_action(*app, "drawing:close:3", close);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(app->session.history.back(), "Close: no drawing to close");
  EXPECT_EQ(app->session.documents.size(), 3u) << "closing is the close flow's";
  run_menu_action(*app, "drawing:closeothers:3", close);
  EXPECT_EQ(closed.size(), 3u) << "no drawing is the one named, so all three are others";

  ImGui::SetClipboardText("before");
  run_menu_action(*app, "drawing:copypath:0", close);  // never saved
  run_menu_action(*app, "drawing:copypath:5", close);
  EXPECT_STREQ(ImGui::GetClipboardText(), "before");
  run_menu_action(*app, "drawing:copypath:2", close);
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), (dir.path / "third.dxf").string());
}

// The layout entries answer the typed LAYOUT command's prompts, so they echo and undo as
// typed ones do.
TEST(ShortcutMenus, LayoutActionsAnswerTheLayoutCommand) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  for (std::string_view name : {"Sheet", "Sheet A"})
    ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", name}}));

  // The tab's name is one answer, blanks and all: "Sheet" is not "Sheet A".
  run_menu_action(*app, "layout:rename:Sheet A");
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "layout");
  EXPECT_EQ(engine::active_prompt(app->session)->text, "Enter new layout name");
  ASSERT_TRUE(submit_command_line(*app, "Plan"));
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(layout_names(*app), (std::vector<std::string>{"Layout1", "Layout2", "Sheet", "Plan"}));
  ASSERT_TRUE(submit_command_line(*app, "u"));
  EXPECT_EQ(layout_names(*app), (std::vector<std::string>{"Layout1", "Layout2", "Sheet", "Sheet A"}));

  run_menu_action(*app, "layout:copy:Sheet A");
  ASSERT_TRUE(submit_command_line(*app, "Copied"));
  EXPECT_TRUE(has_layout(*app, "Copied"));
  run_menu_action(*app, "layout:delete:Sheet A");
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(layout_names(*app), (std::vector<std::string>{"Layout1", "Layout2", "Sheet", "Copied"}));

  // New makes a layout and switches to it; the tab's name plays no part.
  const std::size_t before = layout_names(*app).size();
  run_menu_action(*app, "layout:new:Sheet");
  ASSERT_EQ(layout_names(*app).size(), before + 1);
  EXPECT_EQ(app->session.current_document()->current_layout, layout_names(*app).back());

  // The switch before a plot is tried quietly: an unknown tab still plots, where the user is.
  const std::size_t asked = app->session.history.size();
  run_menu_action(*app, "layout:plot:NoSuch");
  ASSERT_GT(app->session.history.size(), asked);
  EXPECT_EQ(app->session.history[asked], "Command: PLOT");
  engine::cancel_command(app->session);

  // Unknown verbs and actions without a name do nothing.
  const std::vector<std::string> now = layout_names(*app);
  const std::size_t lines = app->session.history.size();
  for (std::string_view bad : {"layout:bogus:Sheet", "layout:rename", "layout:"}) run_menu_action(*app, bad);
  EXPECT_EQ(layout_names(*app), now);
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(app->session.history.size(), lines);
}

TEST(ShortcutMenus, NewLayoutWithoutADrawingEndsSilently) {
  auto app = new_app_state(engine::new_session());
  run_menu_action(*app, "layout:new:Layout1");
  EXPECT_TRUE(app->session.history.empty());
}

TEST(ShortcutMenus, LayerMenuSwitchesToTheOppositeStatesOfItsLayer) {
  auto app = new_app_state(engine::new_session());
  EXPECT_TRUE(layer_menu(*app, "0").empty()) << "no drawing, no menu";
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layer.new", nlohmann::json{{"name", "WALLS"}}));
  EXPECT_TRUE(layer_menu(*app, "Roof").empty());

  // The row's text goes into the arguments as it stands, whatever the table's case.
  const Groups plain = {{R"(Set Current=run:layer.current:{"name":"walls"})"},
                        {R"(Turn Off Layer=run:layer.set:{"name":"walls","on":false})",
                         R"(Freeze Layer=run:layer.set:{"frozen":true,"name":"walls"})",
                         R"(Lock Layer=run:layer.set:{"locked":true,"name":"walls"})"},
                        {R"(Delete Layer=run:layer.delete:{"name":"walls"})"},
                        {"Layer Properties Manager=ui.dialog.layers"}};
  EXPECT_EQ(described(layer_menu(*app, "walls")), plain);
  // Each switch picked from a menu opened afresh, as three right clicks would.
  for (std::size_t entry = 0; entry < 3; ++entry)
    run_menu_action(*app, std::get<MenuItem>(layer_menu(*app, "walls")[1][entry].v).id);
  const doc::Layer& walls = layer_named(*app, "WALLS");
  EXPECT_FALSE(walls.on);
  EXPECT_TRUE(walls.frozen);
  EXPECT_TRUE(walls.locked);
  EXPECT_EQ(described(layer_menu(*app, "WALLS"))[1],
            (std::vector<std::string>{R"(Turn On Layer=run:layer.set:{"name":"WALLS","on":true})",
                                      R"(Thaw Layer=run:layer.set:{"frozen":false,"name":"WALLS"})",
                                      R"(Unlock Layer=run:layer.set:{"locked":false,"name":"WALLS"})"}));

  // A command the catalog lacks takes its entry, and a group left empty, with it.
  engine::Catalog without_delete = *app->session.catalog;
  std::erase_if(without_delete.entries, [](const engine::CommandSpec& c) { return c.id == "layer.delete"; });
  app->session.catalog = &without_delete;
  const Groups fewer = described(layer_menu(*app, "walls"));
  ASSERT_EQ(fewer.size(), 3u);
  EXPECT_EQ(fewer[2], (std::vector<std::string>{"Layer Properties Manager=ui.dialog.layers"}));
}

TEST(ShortcutMenus, RunActionsAreStructuredCalls) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layer.new", nlohmann::json{{"name", "Doors"}}));

  const std::optional<RunWithArguments> call = menu_action_call(R"(run:layer.set:{"name":"Doors","on":false})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, "layer.set");
  EXPECT_EQ(call->params.get(), (nlohmann::json{{"name", "Doors"}, {"on", false}}));
  // Arguments that are not JSON are none at all; the command refuses them once, in the
  // command history.
  EXPECT_TRUE(menu_action_call("run:layer.current:{")->params.get().is_null());
  const std::size_t lines = app->session.history.size();
  run_menu_action(*app, "run:layer.current:{");
  ASSERT_EQ(app->session.history.size(), lines + 1);
  EXPECT_NE(app->session.history.back().find("`name` is required"), std::string::npos) << app->session.history.back();
  for (std::string_view other : {"run:layer.current", "layer.current", "drawing:qsave:0"})
    EXPECT_FALSE(menu_action_call(other)) << other;

  run_menu_action(*app, R"(run:layer.set:{"name":"Doors","on":false})");
  EXPECT_FALSE(layer_named(*app, "Doors").on);
  // The arguments keep their colons: only the first one after the id ends it.
  EXPECT_EQ(menu_action_call(R"(run:layout.new:{"name":"A:B"})")->params.get(), (nlohmann::json{{"name", "A:B"}}));

  // An entry's action is the id it was given, in the caller's letters; it still runs.
  EXPECT_EQ(command_entry(*app, "LINE", "My line")->id, "LINE");
  const std::optional<MenuItem> on = command_entry_with_params(*app, "On", "LAYER.SET", {{"name", "Doors"}, {"on", true}});
  ASSERT_TRUE(on);
  EXPECT_EQ(on->id, R"(run:LAYER.SET:{"name":"Doors","on":true})");
  run_menu_action(*app, on->id);
  EXPECT_TRUE(layer_named(*app, "Doors").on);
}

TEST(ShortcutMenus, PaletteMenuRunsTheSelectionCommandsAndHidesThePalette) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "line", nlohmann::json{{"points", {{0, 0}, {1, 1}}}}));
  const Groups menu = described(palette_menu(*app));
  ASSERT_EQ(menu.size(), 2u);
  ASSERT_EQ(menu[0].size(), 3u);
  EXPECT_TRUE(menu[0][0].ends_with("=qselect"));
  EXPECT_TRUE(menu[0][1].ends_with("=selectall"));
  EXPECT_TRUE(menu[0][2].ends_with("=ai_deselect"));
  // The dock's close names its panel under "panel"; the palette is the properties one.
  EXPECT_EQ(menu[1], (std::vector<std::string>{R"(Hide Palette=run:ui.dock:{"operation":"close","panel":"properties"})"}));

  run_menu_action(*app, "selectall");
  EXPECT_EQ(engine::selection_handles(app->session).size(), 1u);
  run_menu_action(*app, "ai_deselect");
  EXPECT_TRUE(engine::selection_handles(app->session).empty());
}

TEST(ShortcutMenus, CommandLineMenuOffersRecentCommandsAndTheHistory) {
  testing::HeadlessFrame frame;  // the clipboard is the toolkit's
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  (void)command_line_state(*app);  // its commands, as the program has them from the start
  app->session.history.clear();
  const Groups quiet = described(command_line_menu(*app));
  ASSERT_EQ(quiet.size(), 3u) << "no recent commands yet";
  EXPECT_EQ(quiet[1][0], R"(Lines of Command History[0=run:ui.cmdline.lines:{"lines":0} 1=run:ui.cmdline.lines:{"lines":1} )"
                         R"(3=run:ui.cmdline.lines:{"lines":3} 5=run:ui.cmdline.lines:{"lines":5} )"
                         R"(8=run:ui.cmdline.lines:{"lines":8} 12=run:ui.cmdline.lines:{"lines":12}])");
  EXPECT_EQ(quiet[2][0], "Copy History=cmdline:copy(off)");
  EXPECT_EQ(quiet[2][1], "Clear Command History=ui.cmdline.clear");
  ImGui::SetClipboardText("before");
  run_menu_action(*app, "cmdline:copy");
  EXPECT_STREQ(ImGui::GetClipboardText(), "");

  // Each command once, newest first; a word the catalog does not know is none.
  app->session.history = {"Command: LINE", "Specify first point:", "Command: CIRCLE", "Command: line",
                          "Command: BOGUS"};
  const Groups busy = described(command_line_menu(*app));
  ASSERT_EQ(busy.size(), 4u);
  EXPECT_EQ(busy[0], (std::vector<std::string>{"Recent Commands[LINE=line CIRCLE=circle]"}));
  EXPECT_TRUE(busy[1][0].starts_with("Dynamic Input=dynmode")) << busy[1][0];
  EXPECT_EQ(busy[1][1], "Command History=ui.toggle.history");
  EXPECT_EQ(busy[3][0], "Copy History=cmdline:copy");
  run_menu_action(*app, "cmdline:copy");
  EXPECT_STREQ(ImGui::GetClipboardText(),
               "Command: LINE\nSpecify first point:\nCommand: CIRCLE\nCommand: line\nCommand: BOGUS");

  run_menu_action(*app, R"(run:ui.cmdline.lines:{"lines":8})");
  EXPECT_EQ(command_line_state(*app).history_rows, 8u);
}

// A window with a child window over its top half, whose right click opens a menu of one
// entry and one greyed entry.
struct WindowMenuFrames {
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  std::optional<std::string> picked;
  Menu menu = {{MenuEntry{MenuItem{"First", "first", std::nullopt, true}},
                MenuEntry{MenuItem{"Greyed", "greyed", std::nullopt, false}}}};

  void draw(ImVec2 at, bool left = false, bool right = false) {
    ImGui::GetIO().MouseDown[1] = right;
    frame.next(at, left);
    app->control.observed.clear();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 400});
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::BeginChild("inner", {400, 200});
    ImGui::EndChild();
    if (auto p = show_window_shortcut_menu(*app, "menu", [this] { return menu; })) picked = p;
    ImGui::End();
  }
  void right_click(ImVec2 at) {
    draw(at);
    draw(at, false, true);
    draw(at);
    draw(at);  // a popup is laid out hidden in its first frame
  }
  const ObservedElement* item(std::string_view label) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && e.role == "menuitem") return &e;
    return nullptr;
  }
  const ObservedElement* shortcut(std::string_view text) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == text && e.role == "shortcut") return &e;
    return nullptr;
  }
  void click(const ObservedElement* e) {
    ASSERT_TRUE(e);
    const ImVec2 at{e->left + e->width / 2, e->top + e->height / 2};
    draw(at);
    draw(at, true);
    draw(at);
  }
};

TEST(ShortcutMenus, AWindowsMenuOpensOnARightClickAnywhereInIt) {
  WindowMenuFrames f;
  f.right_click({600, 600});  // beside the window
  EXPECT_FALSE(f.item("First"));
  f.right_click({100, 100});  // over the child window
  ASSERT_TRUE(f.item("First"));
  f.click(f.item("Greyed"));
  EXPECT_FALSE(f.picked);
  f.right_click({100, 300});
  f.click(f.item("First"));
  EXPECT_EQ(f.picked, "first");
  f.draw({100, 300});
  EXPECT_FALSE(f.item("First")) << "the menu closes on a choice";

  // While the assistant works on the drawing the menu stays shut.
  f.app->assistant_turn = AssistantTurn{};
  f.right_click({100, 300});
  EXPECT_FALSE(f.item("First"));
}

// The vertices the open menu drew in this frame within a row's band, in one colour.
std::vector<ImVec2> drawn_in_row(const ObservedElement& row, ImU32 colour) {
  std::vector<ImVec2> out;
  for (const ImGuiWindow* w : GImGui->Windows) {
    if (!(w->Flags & ImGuiWindowFlags_Popup) || !w->Active) continue;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.col == colour && v.pos.y >= row.top && v.pos.y <= row.top + row.height) out.push_back(v.pos);
  }
  return out;
}

TEST(ShortcutMenus, AccessKeyLabelsAreLargerAndShortcutsEndWhereTheirEntryEnds) {
  WindowMenuFrames f;
  f.menu = {{MenuEntry{MenuItem{"Undo", "u", "Ctrl+Z", true}},
             MenuEntry{MenuItem{"Redo", "redo", "Ctrl+Shift+Z", false}},
             MenuEntry{MenuItem{"First", "first", "Ctrl+1", true}}}};
  f.right_click({100, 100});
  const ImGuiStyle& style = ImGui::GetStyle();
  const float pad = style.ItemSpacing.x / 2, body = ImGui::GetFontSize();
  // The colours the menu draws in: a greyed entry's at the disabled alpha.
  const auto ink = [&](ImGuiCol colour, bool greyed) {
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, greyed ? style.Alpha * style.DisabledAlpha : style.Alpha);
    const ImU32 packed = ImGui::GetColorU32(colour);
    ImGui::PopStyleVar();
    return packed;
  };

  struct Case { const char* label; const char* shortcut; float text_size; };
  for (const Case& c : {Case{"Undo", "Ctrl+Z", 14}, Case{"Redo", "Ctrl+Shift+Z", 14}, Case{"First", "Ctrl+1", body}}) {
    SCOPED_TRACE(c.label);
    const ObservedElement* row = f.item(c.label);
    const ObservedElement* keys = f.shortcut(c.shortcut);
    ASSERT_TRUE(row && keys);
    EXPECT_FLOAT_EQ(row->height, c.text_size + style.ItemSpacing.y);
    // Reported where it is drawn: ending at the entry's right end, less the padding.
    const float end = row->left + row->width - pad;
    EXPECT_FLOAT_EQ(keys->left + keys->width, end);
    float ink_right = 0;
    for (const ImVec2& at : drawn_in_row(*row, ink(ImGuiCol_TextDisabled, !row->enabled)))
      ink_right = std::max(ink_right, at.x);
    EXPECT_NEAR(ink_right, end, 2.0f);
    // The access key's underline: a line in the label's colour along the foot of its text,
    // kept on a greyed entry.
    const float foot = row->top + std::floor(style.ItemSpacing.y / 2) + c.text_size;
    const std::vector<ImVec2> label_ink = drawn_in_row(*row, ink(ImGuiCol_Text, !row->enabled));
    EXPECT_FALSE(label_ink.empty());
    const bool underlined =
        std::ranges::any_of(label_ink, [&](const ImVec2& at) { return std::abs(at.y - foot) <= 1.0f; });
    EXPECT_EQ(underlined, c.text_size == 14);
  }
}

}  // namespace
}  // namespace quodra::ui
