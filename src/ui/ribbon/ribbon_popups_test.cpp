/*
 * Runs the popup contents in a headless toolkit context, with frames and pointer moves made by
 * hand. A fixture opens one popup, draws a given body in it and lets the tests find widgets by the
 * label and role they reported in that frame. Clicks go to the centre of a reported rectangle, and
 * the tests then compare the queued actions as text and check whether the popup closed. The
 * commands are not run; the queue is the result under test.
 */
#include "ui/ribbon/ribbon_popups.h"
#include "ui/bars/title_row.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/header_write.h"
#include "engine/session/operations.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

// Frames of one toolkit context in which a window holds one popup, opened in the first
// frame, whose content is the body under test; the pointer goes where the test puts it.
struct PopupFrames {
  // Declared first, so the toolkit context exists before the app state is made and outlives it.
  testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  // Whether the popup was still open in the latest frame.
  bool open = false;
  // Set once and never cleared: a popup that has closed stays closed, which is what lets `open`
  // prove the closing.
  bool opened = false;

  // Finishes the frame left open by the call before and leaves its own open, so tests can query
  // the toolkit between draws. The default pointer position is inside the window but away from the
  // popup at (20, 20).
  void draw(const std::function<void()>& body, ImVec2 mouse = {600, 10}, bool down = false) {
    ImGui::Render();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    // The list then holds this frame's widgets alone. Pointers got from `listed` do not survive
    // the next draw.
    app->control.observed.clear();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({1200, 800});
    ImGui::Begin("ribbon", nullptr, ImGuiWindowFlags_NoDecoration);
    if (!opened) {
      // Applies to the next window begun, which is the popup below. Opening happens inside the
      // same window as BeginPopup, since the popup's id depends on it.
      ImGui::SetNextWindowPos({20, 20});
      ImGui::OpenPopup("drop");
      opened = true;
    }
    open = ImGui::BeginPopup("drop");
    // EndPopup may be called only when BeginPopup returned true.
    if (open) {
      body();
      ImGui::EndPopup();
    }
    ImGui::End();
  }
  // Opened and drawn until it has measured itself.
  void show(const std::function<void()>& body) {
    // A list region is sized from what the frame before measured, and the popup fits itself to its
    // content a frame late as well, so one frame would give places that still move.
    for (int k = 0; k < 3; ++k) draw(body);
  }
  // A press and a release over the same point, because the toolkit's buttons fire on release. The
  // point is taken by value, so a caller may compute it from an element that the first draw
  // discards.
  void click(const std::function<void()>& body, ImVec2 at) {
    draw(body, at, true);
    draw(body, at, false);
    draw(body);  // a closed popup is gone in the frame after
  }
  // Null when nothing in the latest frame has both that label and that role; the first match wins.
  const ObservedElement* listed(std::string_view label, std::string_view role) const {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && e.role == role) return &e;
    return nullptr;
  }
  std::size_t count(std::string_view role) const {
    std::size_t n = 0;
    for (const ObservedElement& e : app->control.observed) n += e.role == role;
    return n;
  }
};

ImVec2 centre_of(const ObservedElement& e) { return {e.left + e.width / 2, e.top + e.height / 2}; }

// Gives the bare id for a plain command, or the id, a space and the compact JSON of its arguments,
// such as `color {"color":3}`. An action of a third kind would make std::get throw.
std::string action_text(const MenuAction& a) {
  if (const auto* run = std::get_if<RunId>(&a)) return run->id;
  const auto& call = std::get<RunWithArguments>(a);
  return call.id + " " + call.params.get().dump();
}

std::vector<std::string> action_texts(const MenuActions& actions) {
  std::vector<std::string> out;
  for (const MenuAction& a : actions) out.push_back(action_text(a));
  return out;
}

TEST(RibbonListFooter, EachListEndsInItsManagerEntry) {
  using L = RibbonListKind;
  struct Case {
    L kind;
    std::string_view label, command;
  } cases[] = {
      {L::Layers, "Layer Properties Manager", "ui.dialog.layers"},
      {L::Linetypes, "Linetype...", "linetype"},
      {L::TextStyles, "Text Style...", "style"},
      {L::DimensionStyles, "Dimension Style...", "dimstyle"},
      {L::MultileaderStyles, "Multileader Style...", "mleaderstyle"},
      {L::TableStyles, "Table Style...", "tablestyle"},
  };
  // Each case has its own fixture, since picking the entry closes the popup for good.
  for (const Case& c : cases) {
    PopupFrames f;
    MenuActions actions;
    bool more = false;
    // The 7 is the combo's id; it plays no part here, as only the colour picker uses it.
    const RibbonListLoan loan{c.kind, [&] { ImGui::Selectable("Standard"); }, &actions, &more, 7, {}};
    auto body = [&] { ribbon_list_footer(*f.app, loan); };
    f.show(body);
    const ObservedElement* entry = f.listed(c.label, "menuitem");
    ASSERT_TRUE(entry) << c.label;
    // Drawing the entry for three frames must queue nothing; the pick alone does.
    EXPECT_TRUE(actions.empty());
    f.click(body, centre_of(*entry));
    // Comparing the whole list also catches an action queued twice, for instance on both press and
    // release.
    EXPECT_EQ(action_texts(actions), std::vector<std::string>{std::string(c.command)}) << c.label;
    EXPECT_FALSE(f.open) << c.label;
  }
  // The lineweight list has neither a separator nor an entry below it.
  PopupFrames f;
  MenuActions actions;
  bool more = false;
  const RibbonListLoan loan{L::Lineweights, [&] { ImGui::Selectable("ByLayer"); }, &actions, &more, 7, {}};
  f.show([&] { ribbon_list_footer(*f.app, loan); });
  EXPECT_TRUE(f.open);
  // Checked while the popup is known to be open; a closed one would have no entries either.
  EXPECT_EQ(f.count("menuitem"), 0u);
  // The popup ends with the list's one row: no separator below it.
  EXPECT_FLOAT_EQ(GImGui->OpenPopupStack[0].Window->ContentSize.y, ImGui::GetTextLineHeight());
  // Both kinds return none, though the colour list still has a footer of its own.
  EXPECT_FALSE(ribbon_footer_entry(L::Lineweights));
  EXPECT_FALSE(ribbon_footer_entry(L::Colours));
}

TEST(RibbonListFooter, TheColourPickerStartsOnTheDrawingsColour) {
  // An empty optional leaves the variable out of the header, which is a different case from one
  // that holds a value of the wrong type.
  struct Case {
    std::optional<doc::HeaderValue> rgb, index;
    doc::Color want;
  } cases[] = {
      {std::int64_t{16711680}, std::int64_t{7}, doc::Color::rgb(255, 0, 0)},
      {std::int64_t{0x102030}, std::nullopt, doc::Color::rgb(0x10, 0x20, 0x30)},
      {std::nullopt, std::int64_t{7}, doc::Color::index(7)},
      {std::nullopt, std::int64_t{256}, doc::Color::by_layer()},
      {std::nullopt, std::nullopt, doc::Color::by_layer()},
      {std::nullopt, std::int64_t{0}, doc::Color::by_block()},
      {std::nullopt, std::int64_t{-3}, doc::Color::by_block()},
      {std::nullopt, std::string("red"), doc::Color::by_layer()},
      // A CECOLOR_RGB outside 0 to 2^32 − 1, or not a number, leaves CECOLOR to say.
      {std::int64_t{-1}, std::int64_t{3}, doc::Color::index(3)},
      {std::int64_t{0x100000000}, std::int64_t{3}, doc::Color::index(3)},
      {std::string("x"), std::int64_t{3}, doc::Color::index(3)},
  };
  // 16711680 is 0xFF0000, so it reads as red 255 with green and blue 0, and the CECOLOR of 7
  // beside it is ignored.
  for (const Case& c : cases) {
    doc::HeaderMap header;
    if (c.rgb) header["CECOLOR_RGB"] = *c.rgb;
    if (c.index) header["CECOLOR"] = *c.index;
    EXPECT_EQ(ribbon_current_colour(header), c.want) << doc::color_display_name(c.want);
  }
}

TEST(RibbonListFooter, MoreColorsOpensThePickerInPlaceAndAChoiceQueuesTheColour) {
  struct Case {
    doc::Color chosen;
    std::string_view queued;
  } cases[] = {
      {doc::Color::index(3), R"(color {"color":3})"},
      {doc::Color::rgb(10, 20, 30), R"(color {"color":"10,20,30"})"},
      {doc::Color::by_block(), R"(color {"color":"ByBlock"})"},
      {doc::Color::by_layer(), R"(color {"color":"ByLayer"})"},
  };
  for (const Case& c : cases) {
    PopupFrames f;
    // The picker's starting colour is read from the current drawing; without one it would be
    // ByLayer and the check for index 5 below would fail.
    engine::new_drawing_document(f.app->session, true);
    doc::set_drawing_header_var(f.app->session.current_document()->drawing, "CECOLOR", std::int64_t{5});
    MenuActions actions;
    // `more` plays the flag the combo keeps between frames; `pick` tells the fake picker when to
    // return its colour.
    bool more = false, pick = false;
    // Records the id and starting colour of each call, so that the test can also tell that the
    // picker was not called.
    std::vector<std::pair<std::uint32_t, doc::Color>> shown;
    RibbonColourPicker picker = [&](std::uint32_t id, const doc::Color& initial) -> std::optional<doc::Color> {
      shown.emplace_back(id, initial);
      ImGui::Button("swatch");
      return pick ? std::optional(c.chosen) : std::nullopt;
    };
    // The loan copies the picker, but the lambda holds references, so setting `pick` later still
    // reaches it.
    const RibbonListLoan loan{
        RibbonListKind::Colours, [] { ImGui::Selectable("ByLayer"); }, &actions, &more, 77, picker};
    auto body = [&] { ribbon_list_footer(*f.app, loan); };
    f.show(body);
    const ObservedElement* entry = f.listed("More Colors...", "button");
    ASSERT_TRUE(entry);
    // While the button is shown the picker must not be called.
    EXPECT_TRUE(shown.empty());
    // The release sets the flag, and the third frame of the click is the first to show the picker,
    // so the checks below already see it.
    f.click(body, centre_of(*entry));
    EXPECT_TRUE(more);
    EXPECT_TRUE(f.open) << "the popup stays open on the picker";
    EXPECT_TRUE(actions.empty());
    // The picker takes the button's place and is not shown beside it.
    EXPECT_FALSE(f.listed("More Colors...", "button"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, ImHashStr("palette", 0, 77));
    EXPECT_EQ(shown.back().second, doc::Color::index(5));
    // The first draw queues the colour and closes the popup; the second finds it closed and skips
    // the body. Since `pick` stays set, a popup that remained open would queue the colour twice
    // and fail the comparison.
    pick = true;
    f.draw(body);
    f.draw(body);
    EXPECT_EQ(action_texts(actions), std::vector<std::string>{std::string(c.queued)});
    EXPECT_FALSE(more);
    EXPECT_FALSE(f.open);
  }
}

// The footer's place below a list of `rows` rows, each listed as "row i".
struct ListedFooter {
  // Copies, not pointers, because the fixture that owns the reported elements ends with
  // `footer_below`.
  std::optional<ObservedElement> first, last, footer;
  float width = 0, later_width = 0;  ///< the popup's, when shown and five frames on
};
// Needs at least one row; with none, `first` and `last` stay empty.
ListedFooter footer_below(int rows) {
  PopupFrames f;
  MenuActions actions;
  bool more = false;
  auto list = [&] {
    for (int i = 0; i < rows; ++i) {
      // The rows share the label "Layer", so the index keeps their ids apart, and the reported
      // name carries the number for the lookup.
      ImGui::PushID(i);
      ImGui::Selectable("Layer");
      observe_last_item(f.app->control, "row " + std::to_string(i), "listitem");
      ImGui::PopID();
    }
  };
  const RibbonListLoan loan{RibbonListKind::Layers, list, &actions, &more, 7, {}};
  auto body = [&] { ribbon_list_footer(*f.app, loan); };
  f.show(body);
  ListedFooter out;
  out.width = GImGui->OpenPopupStack[0].Window->Size.x;
  // Five more frames give a width that feeds back into itself time to show as growth.
  for (int k = 0; k < 5; ++k) f.draw(body);
  out.later_width = GImGui->OpenPopupStack[0].Window->Size.x;
  if (const ObservedElement* e = f.listed("row 0", "listitem")) out.first = *e;
  if (const ObservedElement* e = f.listed("row " + std::to_string(rows - 1), "listitem")) out.last = *e;
  if (const ObservedElement* e = f.listed("Layer Properties Manager", "menuitem")) out.footer = *e;
  return out;
}

TEST(RibbonListFooter, ALongListScrollsAboveTheFooter) {
  // Forty rows exceed 360 points, so the region scrolls. The footer must then start between 360
  // and 400 points below the first row: under the full region, with under 40 left for the
  // separator and spacing.
  const ListedFooter tall = footer_below(40);
  ASSERT_TRUE(tall.first && tall.last && tall.footer);
  EXPECT_TRUE(tall.first->visible);
  EXPECT_FALSE(tall.last->visible) << "the end of the list is scrolled out of sight";
  EXPECT_TRUE(tall.footer->visible);
  EXPECT_GE(tall.footer->top, tall.first->top + 360);
  EXPECT_LT(tall.footer->top, tall.first->top + 400);
  EXPECT_FLOAT_EQ(tall.later_width, tall.width) << "the popup keeps its width";
  // A short list takes only its own height.
  const ListedFooter short_list = footer_below(2);
  // Two rows do not reach the limit, so the footer follows within 40 points of the last row
  // instead of standing below an empty region.
  ASSERT_TRUE(short_list.first && short_list.last && short_list.footer);
  EXPECT_TRUE(short_list.last->visible);
  EXPECT_GT(short_list.footer->top, short_list.last->top);
  EXPECT_LT(short_list.footer->top, short_list.last->top + 40);
}

TEST(RibbonSplitList, WidthFollowsTheWidestCaption) {
  // The width is measured with the toolkit's font, so a context is needed although nothing is
  // drawn.
  testing::HeadlessFrame frame;
  const RibbonToolEntry short_ones[] = {{"line", "Line", 3}, {"circle", "Circle", 7}};
  EXPECT_FLOAT_EQ(ribbon_split_list_width(short_ones), 140);
  // No entries at all still give the minimum.
  EXPECT_FLOAT_EQ(ribbon_split_list_width({}), 140);
  const char* caption = "Circle by Tangent, Tangent, Radius and a little more";
  const float measured = ImGui::GetFont()->CalcTextSizeA(11.5f, FLT_MAX, 0, caption).x;
  // At 100 points or less the minimum of 140 would hide the sum, and the comparison below would
  // not test it.
  ASSERT_GT(measured, 100);
  const RibbonToolEntry long_one[] = {{"line", "Line", 3}, {"circle", caption, 7}};
  EXPECT_FLOAT_EQ(ribbon_split_list_width(long_one), 40 + measured);
}

TEST(RibbonSplitList, RowsShowTheSessionsStatesAndQueueTheirTool) {
  PopupFrames f;
  engine::new_drawing_document(f.app->session, true);
  // Makes the menu bar toggle read as on, so its row is expected checked and a click must turn it
  // off.
  f.app->flags.in_window_menu = true;
  // One plain command, one toggle and one id that no command has, which must come out disabled.
  const RibbonToolEntry entries[] = {{"circle", "Circle", 7}, {"menubar", "Menu Bar", 1}, {"nosuchtool", "Nowhere", 2}};
  MenuActions actions;
  auto body = [&] { ribbon_split_list(*f.app, entries, actions); };
  f.show(body);
  const ObservedElement* circle = f.listed("Circle", "button");
  const ObservedElement* menubar = f.listed("Menu Bar", "button");
  const ObservedElement* nowhere = f.listed("Nowhere", "button");
  ASSERT_TRUE(circle && menubar && nowhere);
  EXPECT_FLOAT_EQ(circle->width, 140);
  EXPECT_FLOAT_EQ(circle->height, 24);
  // Exactly one row height further down, so there is no gap between the rows.
  EXPECT_FLOAT_EQ(menubar->top, circle->top + 24);
  EXPECT_TRUE(circle->enabled);
  // No value for a plain command, as opposed to false for a toggle that is off.
  EXPECT_EQ(circle->selected, std::nullopt);
  EXPECT_EQ(menubar->selected, std::optional<bool>(true));
  EXPECT_FALSE(nowhere->enabled);

  // A disabled row ignores the click and the popup stays.
  f.click(body, centre_of(*nowhere));
  EXPECT_TRUE(actions.empty());
  EXPECT_TRUE(f.open);
  // A toggle queues what its ribbon button would: the menu bar flipped by value.
  f.show(body);
  // Looked up again, since the pointers above ended with the first draw of the previous click. The
  // toggle is on, so the queued value is 0.
  f.click(body, centre_of(*f.listed("Menu Bar", "button")));
  EXPECT_EQ(action_texts(actions), std::vector<std::string>{R"(menubar {"value":0})"});
  EXPECT_FALSE(f.open);
}

// A panel of one tool button at its left end, over an empty rest; it notes the id scope
// it was drawn in.
RibbonPanelLoan tool_panel(AppState& app, std::string_view tool, float width, ImGuiID* scope) {
  return {width, [&app, tool, scope](MenuActions& actions) {
            // The top of the id stack is what the popup pushed around the panel, as nothing has
            // been pushed inside it yet.
            if (scope) *scope = GImGui->CurrentWindow->IDStack.back();
            if (ImGui::Button(std::string(tool).c_str(), {40, 40})) actions.push_back(RunId{std::string(tool)});
            observe_last_item(app.control, std::string(tool), "button");
            // Reports the window being drawn in, which is the panel's region, so its size can be
            // checked.
            observe_current_window(app.control, "panel " + std::string(tool), "panel");
          }};
}

TEST(RibbonPanelPopups, ACollapsedPanelRunsOneToolAndClosesEmptySpaceKeepsIt) {
  PopupFrames f;
  ImGuiID scope = 0;
  const RibbonPanelLoan panel = tool_panel(*f.app, "line", 150, &scope);
  MenuActions actions;
  auto body = [&] { ribbon_collapsed_panel_popup(panel, 4242, Rgba{40, 40, 40, 255}, actions); };
  f.show(body);
  // The scope is the hash of "popup" seeded with the parent's id, with nothing of the surrounding
  // popup mixed in.
  EXPECT_EQ(scope, ImHashStr("popup", 0, 4242));
  const ObservedElement* region = f.listed("panel line", "panel");
  ASSERT_TRUE(region);
  EXPECT_FLOAT_EQ(region->width, 150);
  EXPECT_FLOAT_EQ(region->height, 90);
  // The point (120, 60) lies inside the 150 by 90 region but beyond the 40-point button, so the
  // click lands on empty panel and must neither queue nor close.
  f.click(body, {region->left + 120, region->top + 60});
  EXPECT_TRUE(actions.empty());
  EXPECT_TRUE(f.open);
  f.click(body, centre_of(*f.listed("line", "button")));
  EXPECT_EQ(action_texts(actions), std::vector<std::string>{"line"});
  EXPECT_FALSE(f.open);
}

TEST(RibbonPanelPopups, TheOverflowClosesAfterAnActionInAnyPanel) {
  PopupFrames f;
  // Different widths, so a region that took its neighbour's width would be noticed.
  const RibbonPanelLoan panels[] = {tool_panel(*f.app, "line", 100, nullptr), tool_panel(*f.app, "arc", 120, nullptr)};
  MenuActions actions;
  auto body = [&] { ribbon_overflow_popup(panels, Rgba{40, 40, 40, 255}, actions); };
  f.show(body);
  const ObservedElement* first = f.listed("panel line", "panel");
  const ObservedElement* second = f.listed("panel arc", "panel");
  ASSERT_TRUE(first && second);
  EXPECT_FLOAT_EQ(second->width, 120);
  EXPECT_FLOAT_EQ(second->height, 90);
  // The second panel stands to the right of the first and does not overlap its 100 points.
  EXPECT_GE(second->left, first->left + 100);
  // The click goes to the last panel, and the popup must close although the first one queued
  // nothing.
  f.click(body, centre_of(*f.listed("arc", "button")));
  EXPECT_EQ(action_texts(actions), std::vector<std::string>{"arc"});
  EXPECT_FALSE(f.open);
}

TEST(RibbonHelpMenu, AboutQueuesOneMenuPickAndCloses) {
  PopupFrames f;
  MenuActions actions;
  auto body = [&] { ribbon_help_menu(*f.app, actions); };
  f.show(body);
  const ObservedElement* help = f.listed("Quodra Help", "menuitem");
  const ObservedElement* about = f.listed("About Quodra", "menuitem");
  ASSERT_TRUE(help && about);
  // The help entry stands above the about entry.
  EXPECT_LT(help->top, about->top);
  f.click(body, centre_of(*about));
  // One pick gives exactly one action, a plain command without arguments.
  EXPECT_EQ(action_texts(actions), std::vector<std::string>{"ui.dialog.about"});
  EXPECT_FALSE(f.open);
}

}  // namespace
}  // namespace quodra::ui
