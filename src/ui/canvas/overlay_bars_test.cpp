// The canvas's editing bars frame by frame: what they show, when their buttons act and
// which command a click runs; and the small rules of their texts, tint and marker.
#include "ui/canvas/overlay_bars.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <functional>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/compare/drawing_compare.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "ui/shell/run_commands.h"
#include "ui/canvas/test_canvas_for_tests.h"
#include "ui/look/overlay_frames.h"

namespace quodra::ui {
namespace {

using testing::TestCanvas;

// Looks a button up among the observed elements by its English label. The pointer leads into that
// list, so the tests ask again after each frame instead of keeping it.
const ObservedElement* shown_button(TestCanvas& c, std::string_view label) {
  for (const ObservedElement& e : c.app->control.observed)
    if (e.label == label && e.role == "button") return &e;
  return nullptr;
}

// Clicks the middle of the button where it was last laid out, so a frame showing it has to come
// first. The tests look at the outcome straight afterwards without another frame. A missing button
// ends only this helper, not the test that called it.
void click_button(TestCanvas& c, std::string_view label) {
  const ObservedElement* e = shown_button(c, label);
  ASSERT_NE(e, nullptr) << label;
  c.click(e->left + e->width / 2, e->top + e->height / 2);
}

// A drawing with the block B1 (one line) open in the Block Editor.
void open_block_editor(TestCanvas& c) {
  // The block is made from a line added to the drawing first, since the command takes handles of
  // existing objects.
  const doc::Handle line = c.add(doc::Line{{0, 0, 0}, {10, 10, 0}});
  auto made = run_command_from_ui(*c.app, "block",
                                  nlohmann::json{{"name", "B1"}, {"base", {0, 0}}, {"handles", {doc::handle_hex(line)}}, {"keep", "retain"}});
  ASSERT_TRUE(made) << made.error();
  auto opened = run_command_from_ui(*c.app, "bedit", nlohmann::json{{"name", "B1"}});
  ASSERT_TRUE(opened) << opened.error();
  // The toolkit learns a fitted window's size from its first frame, and a centred bar then moves
  // to its final place. The second frame records the positions that clicks will use.
  c.frame();
  c.frame();
}

TEST(BlockEditorBar, SavesOnlyUnsavedChangesAndClosesTheEditor) {
  TestCanvas c;
  open_block_editor(c);
  ASSERT_NE(shown_button(c, "Save Block"), nullptr);
  // Nothing has been edited yet, so the slot still holds the very drawing the editor opened with.
  EXPECT_FALSE(shown_button(c, "Save Block")->enabled);
  EXPECT_TRUE(shown_button(c, "Save Block As")->enabled);

  // The first edit replaces the document's drawing: the block has changes to save.
  c.add(doc::Line{{0, 0, 0}, {-5, 5, 0}});
  c.frame();
  // The added line put a new drawing in the slot, which is all the bar compares.
  ASSERT_TRUE(shown_button(c, "Save Block")->enabled);
  click_button(c, "Save Block");
  const auto state = engine::block_editor_state(c.doc());
  ASSERT_TRUE(state);
  EXPECT_EQ(c.doc().drawing, state->opened) << "bsave ran";
  c.frame();
  EXPECT_FALSE(shown_button(c, "Save Block")->enabled);

  click_button(c, "Close Block Editor");
  EXPECT_FALSE(c.doc().block_editor_open);
  // Two lines: the one the block was made from and the one added in the editor. The saved edit has
  // reached the block's definition.
  EXPECT_EQ(doc::block_by_name(*c.doc().drawing, "B1")->entities.count(), 2u);
  c.frame();
  EXPECT_EQ(shown_button(c, "Close Block Editor"), nullptr) << "the bar goes with the editor";
}

// A dimmed bar stays on screen and its buttons stay listed, so the test can still find one and
// click it. The click has to leave the editor open, and the bar has to come alive again once the
// turn is gone.
TEST(BlockEditorBar, IsDimmedAndDeafWhileTheAssistantWorks) {
  TestCanvas c;
  open_block_editor(c);
  c.app->assistant_turn = AssistantTurn{c.doc().id, false};
  c.frame();
  ASSERT_NE(shown_button(c, "Close Block Editor"), nullptr);
  // This button sets no condition of its own, so the disabled state comes from the bar around it.
  EXPECT_FALSE(shown_button(c, "Close Block Editor")->enabled);
  click_button(c, "Close Block Editor");
  EXPECT_TRUE(c.doc().block_editor_open);
  c.app->assistant_turn.reset();
  c.frame();
  EXPECT_TRUE(shown_button(c, "Close Block Editor")->enabled);
}

TEST(AssistantBanner, ShowsWhileTheAssistantWorksAndItsStopAsksTheTurnToStop) {
  TestCanvas c;
  c.frame();
  EXPECT_EQ(shown_button(c, "Stop"), nullptr);
  c.app->assistant_turn = AssistantTurn{c.doc().id, false};
  c.frame();
  c.frame();  // laid out where it stays
  ASSERT_NE(shown_button(c, "Stop"), nullptr);
  EXPECT_TRUE(shown_button(c, "Stop")->enabled);
  // "Scrivel is working — Stop": the dash stands between the title and the button.
  const auto dash = std::ranges::find_if(c.app->control.observed, [](const ObservedElement& e) {
    return e.label == "\xE2\x80\x94" && e.role == "text";
  });
  ASSERT_NE(dash, c.app->control.observed.end());
  // The dash's right edge lies before the button's left edge, which proves the order on screen and
  // not just the order in the list.
  EXPECT_LT(dash->left + dash->width, shown_button(c, "Stop")->left);
  click_button(c, "Stop");
  // Stop only marks the turn. The test has to clear the turn itself before the banner goes.
  EXPECT_TRUE(c.app->assistant_turn->stop_requested);
  c.app->assistant_turn.reset();
  c.frame();
  EXPECT_EQ(shown_button(c, "Stop"), nullptr);
}

// Goes through the whole path: a block, an insert of it, a reference edit on that insert, then a
// click while LINE is waiting for input. Both the running command and the reference edit must be
// gone afterwards.
TEST(ReferenceEditBar, DiscardCancelsTheRunningCommandFirst) {
  TestCanvas c;
  const doc::Handle line = c.add(doc::Line{{0, 0, 0}, {10, 10, 0}});
  ASSERT_TRUE(run_command_from_ui(*c.app, "block",
                                  nlohmann::json{{"name", "B1"}, {"base", {0, 0}}, {"handles", {doc::handle_hex(line)}}, {"keep", "delete"}}));
  auto inserted = run_command_from_ui(*c.app, "insert", nlohmann::json{{"name", "B1"}, {"at", {50, 50}}});
  ASSERT_TRUE(inserted) << inserted.error();
  // The insert's answer carries the new object's handle, which refedit needs to know what to open.
  const std::string insert = inserted->get().at("handle").get<std::string>();
  auto opened = run_command_from_ui(*c.app, "refedit", nlohmann::json{{"handle", insert}});
  ASSERT_TRUE(opened) << opened.error();
  c.frame();
  ASSERT_NE(shown_button(c, "Add to Working Set"), nullptr);
  start_command_from_ui(*c.app, "line");
  ASSERT_TRUE(c.app->session.running);
  c.frame();
  click_button(c, "Discard Changes");
  EXPECT_FALSE(c.app->session.running);
  EXPECT_FALSE(c.doc().drawing->reference_edit);
}

// Calls the rule behind the buttons directly, without a bar or a click, and watches only the
// session's running command.
TEST(ReferenceEditBar, ButtonsStartOrRunAfterCancellingTheRunningCommand) {
  TestCanvas c;
  engine::Session& s = c.app->session;
  ASSERT_TRUE(engine::start_command(s, "line").has_value());
  carry_out_reference_edit_command(*c.app, true, {"refclose.save", BarCommand::Kind::Run});  // disabled
  carry_out_reference_edit_command(*c.app, false, {});
  // Neither of the two calls may touch LINE: the first is disabled, the second asks for nothing.
  EXPECT_TRUE(s.running.has_value());
  carry_out_reference_edit_command(*c.app, false, {"refclose.save", BarCommand::Kind::Run});
  EXPECT_FALSE(s.running.has_value()) << "cancelled before the run (which has no edit to close)";
  // With nothing left running, a Start has to leave its own command active.
  carry_out_reference_edit_command(*c.app, false, {"circle", BarCommand::Kind::Start});
  ASSERT_TRUE(s.running.has_value());
  EXPECT_EQ(s.running->name, "circle");
}

// Draws the one host in a bare ImGui frame, so no other bar or canvas work can affect the result.
TEST(ReferenceEditBar, ShowsOnlyWhileTheDrawingIsReferenceEdited) {
  testing::HeadlessImGui imgui(800, 600);
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  auto frame = [&] {
    ImGui::NewFrame();
    show_reference_edit_bar(*app, {0, 20, 800, 600, 0, 0, 1, 0});
    ImGui::Render();
    ImGuiWindow* bar = ImGui::FindWindowByName("vantel-edit-reference-bar");
    // ImGui keeps a window's record after it was last drawn, so finding it by name is not enough;
    // Active tells whether it was drawn in this frame.
    return bar != nullptr && bar->Active;
  };
  EXPECT_FALSE(frame());  // no document
  engine::new_drawing_document(app->session, false);
  EXPECT_FALSE(frame());  // not reference-edited
  // The edit is made on a copy that then takes the old drawing's place, in the same way as edits
  // elsewhere give the document a new drawing.
  auto edited = std::make_shared<doc::Drawing>(*app->session.current_document()->drawing);
  edited->reference_edit = doc::ReferenceEdit{};
  edited->reference_edit->block_name = "Door";
  app->session.current_document()->drawing = edited;
  EXPECT_TRUE(frame());
  EXPECT_TRUE(frame());
}

TEST(CompareBar, ShowsItsCountsAndRunsTheChosenStep) {
  TestCanvas c;
  c.add(doc::Line{{0, 0, 0}, {10, 10, 0}});
  engine::DrawingComparison comparison;
  comparison.document_id = c.doc().id;
  comparison.other_name = "old.dxf";
  // The drawing is compared with itself and the difference lists stay empty, so the counts are
  // zero. The two regions alone give the bar its number of changes.
  comparison.other = c.doc().drawing;
  comparison.regions = {geom::Extents{{0, 0}, {1, 1}}, geom::Extents{{5, 5}, {6, 6}}};
  engine::session_comparison(c.app->session) = comparison;
  c.frame();
  ASSERT_NE(shown_button(c, "\xC3\x97"), nullptr);
  click_button(c, "\xC3\x97");
  // The click went through the command runner and back to the session, where the comparison's
  // value is now empty.
  EXPECT_FALSE(engine::session_comparison(c.app->session)) << "compareclose ran";
}

// The gaps between a bar's frame and its content, once the toolkit has fitted the bar:
// from the frame to where the content begins, and from its last item to the frame.
struct BarMargins {
  float left, top, right, bottom;
};

// Runs the content in a real bar area inside its own ImGui context and measures it. Spacing and
// padding are set here, so the expected margins do not hang on other style settings.
BarMargins bar_margins(const std::function<void()>& content) {
  testing::HeadlessImGui imgui;
  // A font of 12.5 points, as on screen, makes the row 18.5 points high.
  ImGui::GetIO().FontGlobalScale = 12.5f / 13.0f;
  ImGui::GetStyle().ItemSpacing = {6, 4};
  ImGui::GetStyle().FramePadding = {6, 3};
  BarMargins m{};
  // The first frame cannot know the content's size yet. Each pass overwrites the result, so the
  // margins returned are those of the third, settled frame.
  for (int frame = 0; frame < 3; ++frame) {
    ImGui::NewFrame();
    ImVec2 start, end;
    const OverlayResponse r = show_overlay_bar_area({"test-bar", 500, 28, 0.5f, 0}, {1, 2, 3, 255}, {4, 5, 6, 240}, false, [&] {
      start = ImGui::GetCursorScreenPos();
      content();
      // The last item's corner stands for the end of the content, which holds only because a row
      // lays out nothing after its last item.
      end = ImGui::GetItemRectMax();
    });
    m = {start.x - r.left, start.y - r.top, r.right - end.x, r.bottom - end.y};
    ImGui::Render();
  }
  return m;
}

// With text of 12.5 points the row would be 18.5 high, and whole-point window sizes would make the
// top or bottom margin differ from 6. The equal margins depend on BarRow raising the row to 19.
TEST(OverlayBarLook, EveryBarHasSixPointsOfMarginOnEverySide) {
  const BarColours colours = bar_colours(theme_palette());
  // The contents need somewhere to put a click; nothing is clicked here and the values are not
  // read.
  BarCommand command;
  std::string_view chosen;
  bool stop = false;
  struct Case {
    std::string_view bar;
    std::function<void()> content;
  };
  const Case cases[] = {
      {"reference edit", [&] { reference_edit_bar_contents(colours, "DOOR", 3, command); }},
      {"block editor", [&] { block_editor_bar_contents(colours, "B1", true, command); }},
      {"compare", [&] { compare_bar_contents(colours, {1, 2, 3}, "old.dxf", 4, 1, chosen); }},
      {"assistant banner", [&] { assistant_banner_contents(colours, stop); }},
  };
  for (const Case& c : cases) {
    const BarMargins m = bar_margins(c.content);
    EXPECT_FLOAT_EQ(m.left, 6) << c.bar;
    EXPECT_FLOAT_EQ(m.top, 6) << c.bar;
    EXPECT_FLOAT_EQ(m.right, 6) << c.bar;
    EXPECT_FLOAT_EQ(m.bottom, 6) << c.bar;
  }
}

// Bars shown together keep their own places at the canvas's top; the banner stands in
// front, so its Stop still works over the dimmed compare bar.
TEST(CompareBar, KeepsItsPlaceWhileTheAssistantBannerShows) {
  TestCanvas c;
  engine::DrawingComparison comparison;
  comparison.document_id = c.doc().id;
  comparison.other_name = "old.dxf";
  comparison.other = c.doc().drawing;
  engine::session_comparison(c.app->session) = comparison;
  // Gives an empty rectangle for a window that was not drawn in this frame. The height check below
  // therefore also catches a missing banner.
  auto box = [](const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active ? ImRect(w->Pos, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}) : ImRect();
  };
  c.frame();
  c.frame();
  const float alone = box("vantel-compare-overlay/bar").Min.y;
  EXPECT_FLOAT_EQ(alone, 28) << "8 points below the canvas's top";

  c.app->assistant_turn = AssistantTurn{c.doc().id, false};
  c.frame();
  c.frame();
  const ImRect banner = box("vantel-assistant-banner"), bar = box("vantel-compare-overlay/bar");
  ASSERT_GT(banner.GetHeight(), 0);
  EXPECT_FLOAT_EQ(banner.Min.y, 28);
  EXPECT_FLOAT_EQ(bar.Min.y, alone);
  // If the two did not overlap, the click on Stop would succeed in any stacking order and prove
  // nothing.
  ASSERT_TRUE(banner.Overlaps(bar)) << "the case where the banner must stand in front";
  ASSERT_NE(shown_button(c, "Stop"), nullptr);
  click_button(c, "Stop");
  EXPECT_TRUE(c.app->assistant_turn->stop_requested) << "the banner's Stop is not covered";

  c.app->assistant_turn.reset();
  c.frame();
  // The compare bar's top has to be the same before, during and after the turn.
  EXPECT_FLOAT_EQ(box("vantel-compare-overlay/bar").Min.y, alone);
}

TEST(OverlayBarTexts, ComparePositionNamesTheSelectedChange) {
  EXPECT_EQ(compare_position_text(0, std::nullopt), "");
  // Without changes the text is empty even if a selection is passed.
  EXPECT_EQ(compare_position_text(0, 0), "");
  EXPECT_EQ(compare_position_text(12, std::nullopt), "\xE2\x80\x93/12");
  EXPECT_EQ(compare_position_text(12, 2), "3/12");
}

// The comparison is exact: the same words in lower case count as an ordinary block name.
TEST(OverlayBarTexts, OnlyTheDrawingItselfCannotBeSavedAs) {
  EXPECT_FALSE(save_block_as_enabled("<Current Drawing>"));
  EXPECT_TRUE(save_block_as_enabled("<current drawing>"));
  EXPECT_TRUE(save_block_as_enabled("B1"));
}

TEST(BlockEditorLook, TintIsTwelvePercentOfThePremultipliedAccent) {
  // At full alpha premultiplying changes nothing: 47, 124, 246 and 255 times 0.12 are 5.64, 14.88,
  // 29.52 and 30.6, each rounded to the nearest.
  EXPECT_EQ(block_editor_tint_colour({0x2f, 0x7c, 0xf6, 255}), (Rgba{6, 15, 30, 31}));
  // With an alpha of 0 the premultiplied channels are 0 too, whatever the colour was.
  EXPECT_EQ(block_editor_tint_colour({200, 100, 0, 0}), (Rgba{0, 0, 0, 0}));
}

TEST(BlockEditorLook, OriginMarkerShowsUpToSixteenPointsOutside) {
  // The canvas spans 0..100 by 0..100 at one point per unit, centred on (50, 50).
  CanvasTransform view{0, 0, 100, 100, 50, 50, 1, 0};
  struct Case { double centre_x; bool shown; };
  for (const Case& c : {Case{50, true}, {66, true}, {-66, true}, {66.5, false}, {-67, false}}) {
    // The origin lands at screen x = 50 - centre_x. A centre of 66 puts it at -16 and -66 at 116,
    // both exactly on the grown edge and still shown; 66.5 and -67 give -16.5 and 117, just past
    // it.
    view.center_x = c.centre_x;
    EXPECT_EQ(origin_marker_shown(view), c.shown) << c.centre_x;
  }
}

}  // namespace
}  // namespace quodra::ui
