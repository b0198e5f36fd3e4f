#include "ui/statusbar/status_bar.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/session/operations.h"
#include "ui/bars/viewport_controls.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

std::vector<std::string> observed_labels(const AppState& app, std::string_view role) {
  std::vector<std::string> out;
  for (const ObservedElement& e : app.control.observed)
    if (e.role == role) out.push_back(e.label);
  return out;
}

bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(StatusBar, DrawsTabsReadoutAndTogglesForItsWidth) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
  // The current layout is always among the tabs drawn, however many come before it.
  ASSERT_TRUE(run_command_from_ui(*app, "layout.set", nlohmann::json{{"name", "Sheet A"}}));
  set_status_message(*app, "Saved plan.dxf");
  for (float width : {759.0f, 760.0f}) {
    testing::HeadlessFrame frame;
    observe_frame_start(app->control);
    EXPECT_EQ(show_status_bar(*app, 0, 800, width), kStatusBarHeight);
    const std::vector<std::string> buttons = observed_labels(*app, "button"), tabs = observed_labels(*app, "tab");
    EXPECT_TRUE(has(tabs, "Model") && has(tabs, "Sheet A")) << width;
    EXPECT_EQ(observed_labels(*app, "status"), std::vector<std::string>{"Saved plan.dxf"});
    EXPECT_TRUE(has(buttons, "Grid (F7)") && has(buttons, "Drafting Settings"));
    EXPECT_TRUE(has(buttons, "PAPER")) << "the model/paper switch of a paper layout";
    EXPECT_EQ(has(buttons, "More status bar buttons"), width < 760) << width;
    EXPECT_EQ(has(buttons, "Isometric Drafting"), width >= 760) << width;
  }
  // The tool-sets interface makes layouts from the left end and after "Model" as well.
  app->flags.ribbon_workspace = false;
  {
    testing::HeadlessFrame frame;
    observe_frame_start(app->control);
    show_status_bar(*app, 0, 800, 1000);
    const std::vector<std::string> buttons = observed_labels(*app, "button");
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "New layout"), 2);
    EXPECT_TRUE(has(buttons, "Layout list"));
  }
  app->flags.show_status_bar = false;
  testing::HeadlessFrame frame;
  EXPECT_EQ(show_status_bar(*app, 0, 800, 900), 0);
}

TEST(StatusBar, WithNoDrawingTheReadoutShowsTheLastCursorPointInFourDecimals) {
  auto app = new_app_state(engine::new_session());
  command_line_state(*app).cursor_world = std::pair{1.5, -2.0};
  testing::HeadlessFrame frame;
  observe_frame_start(app->control);
  show_status_bar(*app, 0, 800, 1000);
  EXPECT_TRUE(has(observed_labels(*app, "text"), "1.5000, -2.0000, 0.0000"));
}

// A layout tab's right-click menu is that layout's; its entry runs once the bar is drawn,
// as the typed LAYOUT command it answers. The model tab has no layout to rename.
TEST(StatusBar, LayoutTabMenus) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { show_status_bar(*app, 0, kStatusBarHeight, 1000); };
  f.build();
  ASSERT_TRUE(f.find("Sheet A", "tab"));
  f.right_click(testing::element_centre(*f.find("Sheet A", "tab")));
  ASSERT_TRUE(f.find("Rename Layout", "menuitem"));
  EXPECT_TRUE(f.find("Print...", "menuitem"));
  f.click(testing::element_centre(*f.find("Rename Layout", "menuitem")));
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(engine::active_prompt(app->session)->text, "Enter new layout name");
  ASSERT_TRUE(submit_command_line(*app, "Plan"));
  f.build();
  EXPECT_TRUE(f.find("Plan", "tab"));
  EXPECT_FALSE(f.find("Sheet A", "tab"));

  f.right_click(testing::element_centre(*f.find("Model", "tab")));
  EXPECT_FALSE(f.find("Rename Layout", "menuitem"));
  ASSERT_TRUE(f.find("New Layout", "menuitem"));
  const std::size_t layouts = app->session.current_document()->drawing->layouts.size();
  f.click(testing::element_centre(*f.find("New Layout", "menuitem")));
  const engine::DocumentSlot* slot = app->session.current_document();
  ASSERT_EQ(slot->drawing->layouts.size(), layouts + 1);
  EXPECT_EQ(slot->current_layout, slot->drawing->layouts.back().name) << "the new layout is made current";
}

// On a narrow bar the toggles left over are check boxes in the overflow list: a click
// runs that toggle once and closes the list, and the box always shows the setting.
TEST(StatusBar, AnOverflowToggleRunsOnceAndClosesTheList) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { show_status_bar(*app, 0, kStatusBarHeight, 700); };
  auto open_list = [&] {
    f.build();
    ASSERT_TRUE(f.find("More status bar buttons", "button"));
    f.click(testing::element_centre(*f.find("More status bar buttons", "button")));
    ASSERT_TRUE(f.find("Show/Hide Lineweight", "checkbox"));
  };
  const bool before = app->session.settings.lwdisplay;
  open_list();
  EXPECT_EQ(f.find("Show/Hide Lineweight", "checkbox")->selected, std::optional<bool>(before));
  f.click(testing::element_centre(*f.find("Show/Hide Lineweight", "checkbox")));
  EXPECT_EQ(app->session.settings.lwdisplay, !before) << "run exactly once";
  EXPECT_FALSE(f.find("Show/Hide Lineweight", "checkbox")) << "the list closes";
  open_list();
  EXPECT_EQ(f.find("Show/Hide Lineweight", "checkbox")->selected, std::optional<bool>(!before));
}

// Layouts that do not fit the bar are reached through the overflow button's list, which
// lists them all and scrolls rather than growing past its height.
TEST(StatusBar, LayoutsBehindTheOverflowButton) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  const std::size_t before = app->session.current_document()->drawing->layouts.size();
  for (int i = 1; i <= 40; ++i)
    ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet " + std::to_string(i)}}));
  const std::string long_name = "A very long layout name that runs well past two hundred points wide";
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", long_name}}));
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { show_status_bar(*app, 0, 400, 800); };
  f.build();
  ASSERT_TRUE(f.find("Model", "tab"));
  EXPECT_FALSE(f.find("Sheet 30", "tab")) << "a layout far down the list has no tab";
  const ObservedElement* more = f.find("Layout list", "button");
  ASSERT_TRUE(more);
  f.click(testing::element_centre(*more));
  const std::vector<ObservedElement> items = f.listed("listitem");
  ASSERT_EQ(items.size(), before + 42) << "Model and every layout";
  const auto long_item = std::ranges::find(items, long_name, &ObservedElement::label);
  ASSERT_NE(long_item, items.end());
  ASSERT_FALSE(GImGui->OpenPopupStack.empty());
  const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
  ASSERT_TRUE(popup);
  EXPECT_FLOAT_EQ(popup->Size.x, kLayoutListWidth) << "however long a name";
  EXPECT_LE(popup->Size.y, kLayoutListMaxHeight + 2 * ImGui::GetStyle().WindowPadding.y + 1);
  EXPECT_GT(items.back().top, items.front().top + kLayoutListMaxHeight) << "the list scrolls";

  // A layout listed but without a tab is chosen from the list.
  const ObservedElement* hidden = nullptr;
  for (const ObservedElement& e : items)
    if (!f.find(e.label, "tab") && e.top + e.height < popup->Pos.y + popup->Size.y - 8) hidden = &e;
  ASSERT_TRUE(hidden);
  const std::string name = hidden->label;
  f.click(testing::element_centre(*hidden));
  EXPECT_EQ(app->session.current_document()->current_layout, name);
  f.build();
  EXPECT_TRUE(f.find(name, "tab")) << "the current layout always has its tab";
}

// The viewport-scale list of an entered viewport is longer than the bar leaves room for:
// it scrolls within 360 points, and a scale chosen far down it sets the viewport. A
// metric drawing lists the metric scales only. (The rows must keep their width inside the
// pop-up that takes its size from them, or no click reaches them.)
TEST(StatusBar, TheViewportScaleListScrollsWithinItsMost) {
  for (const bool metric : {false, true}) {
    auto app = new_app_state(engine::new_session());
    engine::new_drawing_document(app->session, metric);
    ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
    ASSERT_TRUE(run_command_from_ui(*app, "layout.set", nlohmann::json{{"name", "Sheet A"}}));
    engine::DocumentSlot& slot = *app->session.current_document();
    const doc::EntityStore* paper = doc::space_entities(*slot.drawing, "Sheet A");
    ASSERT_TRUE(paper);
    paper->for_each([&](const doc::Entity& e) {
      if (const auto* v = e.kind.get_if<doc::Viewport>(); v && v->id != 1) slot.active_viewport_handle = e.handle;
    });
    ASSERT_TRUE(slot.active_viewport_handle);
    testing::PointerFrames f(*app, {1, 1});
    f.body = [&] { show_status_bar(*app, 0, 400, 1400); };
    f.build();
    const ObservedElement* face = f.find("Viewport scale", "button");
    ASSERT_TRUE(face);
    f.click(testing::element_centre(*face));
    const std::vector<ObservedElement> items = f.listed("listitem");
    ASSERT_EQ(items.size(), metric ? 20u : 43u);
    EXPECT_EQ(items.back().label, metric ? "100:1" : "1\" = 100'-0\"");
    ASSERT_FALSE(GImGui->OpenPopupStack.empty());
    const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
    ASSERT_TRUE(popup);
    EXPECT_LE(popup->Size.y, 360 + 2 * ImGui::GetStyle().WindowPadding.y + 1);
    if (metric) continue;
    EXPECT_GT(items.back().top, items.front().top + 360) << "the list scrolls";
    // Scrolled to its end, a scale near it is chosen: it reaches the viewport, and the list
    // opened again shows it selected.
    const ImVec2 over(popup->Pos.x + popup->Size.x / 2, popup->Pos.y + popup->Size.y / 2);
    for (int i = 0; i < 4; ++i) {
      ImGui::Render();  // a wheel step given before the frame begins, which takes it in
      ImGui::GetIO().MousePos = over;
      ImGui::GetIO().MouseWheel = -10;
      ImGui::NewFrame();
      f.draw();
    }
    const ObservedElement* late = f.find("1\" = 60'-0\"", "listitem");
    ASSERT_TRUE(late);
    f.click(testing::element_centre(*late));
    const doc::Viewport* vp = nullptr;
    doc::space_entities(*slot.drawing, "Sheet A")->for_each([&](const doc::Entity& e) {
      if (e.handle == *slot.active_viewport_handle) vp = e.kind.get_if<doc::Viewport>();
    });
    ASSERT_TRUE(vp);
    EXPECT_NEAR(vp->height / vp->view_height, 1.0 / 720, 1e-12);
    f.click(testing::element_centre(*f.find("Viewport scale", "button")));
    const ObservedElement* chosen = f.find("1\" = 60'-0\"", "listitem");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->selected, true);
  }
}

// Outside an entered viewport the controls follow the one selected viewport of the
// layout, never its overall one nor a selection of two.
TEST(StatusBar, ViewportControlsFollowTheOneSelectedViewport) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "layout.new", nlohmann::json{{"name", "Sheet A"}}));
  ASSERT_TRUE(run_command_from_ui(*app, "layout.set", nlohmann::json{{"name", "Sheet A"}}));
  engine::DocumentSlot& slot = *app->session.current_document();
  std::optional<doc::Handle> overall, floating;
  doc::space_entities(*slot.drawing, "Sheet A")->for_each([&](const doc::Entity& e) {
    if (const auto* v = e.kind.get_if<doc::Viewport>()) (v->id == 1 ? overall : floating) = e.handle;
  });
  ASSERT_TRUE(floating);
  if (!overall) {  // the sheet's own viewport, as a drawing read from a file holds it
    doc::EntityStore& store = *doc::space_entities_mut(doc::drawing_make_mut(slot.drawing), doc::Space::paper("Sheet A"));
    doc::Entity sheet = **doc::store_entity_by_handle(store, *floating);
    sheet.handle = doc::Handle{floating->value + 0x1000};
    sheet.kind.get_if<doc::Viewport>()->id = 1;
    overall = sheet.handle;
    store.upsert(std::move(sheet));
  }
  slot.active_viewport_handle.reset();
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { show_status_bar(*app, 0, 400, 1400); };
  struct Case {
    const char* name;
    std::vector<doc::Handle> selection;
    bool shown;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"the layout's viewport", {*floating}, true},
      {"the overall viewport", {*overall}, false},
      {"two viewports", {*floating, *overall}, false},
  };
  for (const Case& c : cases) {
    slot.selection = c.selection;
    f.build();
    EXPECT_EQ(f.find("Viewport scale", "button") != nullptr, c.shown) << c.name;
    EXPECT_EQ(f.find("Viewport locked", "button") != nullptr, c.shown) << c.name;
    EXPECT_EQ(status_viewport(*app).has_value(), c.shown) << c.name;
  }
  slot.selection = {*floating};
  f.build();
  f.click(testing::element_centre(*f.find("Viewport locked", "button")));
  const auto shown = status_viewport(*app);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->handle, *floating);
  EXPECT_TRUE(shown->locked);
}

// Model space's annotation scale list marks the current scale and ends with
// "Scale List...", which opens the scale list editor.
TEST(StatusBar, TheAnnotationScaleListEndsWithTheScaleListEditor) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(run_command_from_ui(*app, "setvar", nlohmann::json{{"name", "CANNOSCALE"}, {"value", "1:1"}}));
  testing::PointerFrames f(*app, {1, 1});
  f.body = [&] { show_status_bar(*app, 0, 400, 1400); };
  f.build();
  const ObservedElement* face = f.find("Annotation scale", "button");
  ASSERT_TRUE(face);
  f.click(testing::element_centre(*face));
  const std::vector<ObservedElement> items = f.listed("listitem");
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items.back().label, "Scale List...");
  const ObservedElement* one = f.find("1:1", "listitem");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->selected, true);
  f.click(testing::element_centre(items.back()));
  ASSERT_TRUE(app->session.running);
  EXPECT_EQ(app->session.running->name, "scalelistedit");
}

}  // namespace
}  // namespace quodra::ui
