/*
 * Runs the dialog against a real session, from command word to finished hatch. The first tests
 * drive the functions directly: open the dialog, hide it for a canvas pick, resume it and apply
 * it. The later ones draw it through `PointerFrames` and check the recorded elements, clicks and
 * layout. Between steps the dialog's state lives in `app->hatch_dialog`, while `ui.dialog` says
 * whether it is shown, so during a pick the first is set and the second is not.
 */
#include "ui/dialogs/hatch/hatch_dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session_preview.h"
#include "ui/look/translation.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;

// GoogleTest builds a new fixture for each test, so every test starts with its own session,
// application state and interface state.
struct HatchDialogFlow : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;

  void SetUp() override {
    engine::new_drawing_document(app->session, true);
    doc::Drawing& d = drawing();
    doc::LwPolyline room;
    // A closed 40 by 30 rectangle, so that a pick at 10, 10 lies inside an area that can be
    // hatched.
    room.vertices = {{{0, 0}, 0, 0, 0}, {{40, 0}, 0, 0, 0}, {{40, 30}, 0, 0, 0}, {{0, 30}, 0, 0, 0}};
    room.closed = true;
    (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), room);
  }
  doc::Drawing& drawing() { return doc::drawing_make_mut(app->session.current_document()->drawing); }
  // Counts in model space only, adding 1 for each entity that is a hatch.
  std::size_t hatches() {
    std::size_t n = 0;
    app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) { n += e.kind.is<doc::Hatch>(); });
    return n;
  }
  // The null default stands for a command word given without arguments.
  UiCommandResult dispatch(std::string_view word, json params = nullptr) {
    return hatch_dialog_command(*app, ui, word, params);
  }
  // ImGui takes the window's identity from the part from "###" on, so the title before it may
  // change without losing the window. The result is null until the dialog has been drawn once.
  static ImGuiWindow* window() { return ImGui::FindWindowByName("Hatch and Gradient###hatch_dialog"); }
  bool shown() const { return ui.dialog == std::optional<std::string>(std::string(kHatchDialogName)); }
  // The dialog opened and drawn by `f` for two frames, after which its layout has settled.
  void show_dialog(testing::PointerFrames& f, bool& keep_open) {
    open_hatch_dialog(*app, ui, false);
    // The body keeps a reference to `keep_open`, so the caller's variable must outlive the frames
    // built with `f`.
    f.body = [this, &keep_open] { show_hatch_dialog(*app, ui, keep_open); };
    f.build();
    f.build();
  }
  // A pick of internal points on the canvas, ended with Enter, and the frame after it.
  void pick_points(std::initializer_list<geom::Vec2> points) {
    start_hatch_pick(*app, ui, HatchAction::Points);
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(app->session.running.has_value());
    EXPECT_FALSE(ui.dialog) << "the dialog hides while the pick runs";
    for (geom::Vec2 p : points) (void)engine::submit_input(app->session, engine::CommandInput::point(p.x, p.y));
    (void)engine::submit_input(app->session, engine::CommandInput::enter());
    resume_hatch_dialog(*app, ui);
  }
};

TEST_F(HatchDialogFlow, CommandWordsWithoutArgumentsOpenTheDialog) {
  EXPECT_EQ(dispatch("bh").kind, UiCommandResult::Kind::Done);
  ASSERT_TRUE(app->hatch_dialog);
  EXPECT_FALSE(app->hatch_dialog->options.gradient);
  EXPECT_TRUE(shown());
  EXPECT_EQ(dispatch("gd").kind, UiCommandResult::Kind::Done);
  EXPECT_TRUE(app->hatch_dialog->options.gradient);
  // With arguments the word is left to the engine, so scripted calls never open the dialog.
  EXPECT_EQ(dispatch("hatch", json{{"points", {{1, 1}}}}).kind, UiCommandResult::Kind::NotHandled) << "arguments: the engine's";
  EXPECT_EQ(dispatch("line").kind, UiCommandResult::Kind::NotHandled);

  // Zero turns the dialog off for the words that create a fill, and all five then pass on to the
  // engine.
  doc::set_header_var(drawing().header, "HPDLGMODE", std::int64_t{0});
  for (const char* word : {"hatch", "h", "bh", "gradient", "gd"})
    EXPECT_EQ(dispatch(word).kind, UiCommandResult::Kind::NotHandled) << word;
  // Removes the dialog opened above, so that Hatch Edit starts with neither an open dialog nor a
  // selected hatch.
  app->hatch_dialog.reset();
  EXPECT_EQ(dispatch("he").kind, UiCommandResult::Kind::Done) << "Hatch Edit is not switched off";
  EXPECT_EQ(app->hatch_pick_action, static_cast<std::uint8_t>(HatchAction::Hatch)) << "no hatch selected: pick one";
}

TEST_F(HatchDialogFlow, PickedPointsComeBackAndOkCreatesTheHatch) {
  open_hatch_dialog(*app, ui, false);
  // A name the engine refuses, used to reach the failure path before the successful one.
  app->hatch_dialog->options.pattern = "NOSUCHPATTERN";
  pick_points({{10, 10}, {10, 10}});
  ASSERT_TRUE(shown());
  // `merge_hatch_pick` keeps repeated points, so the repeat has to be dropped outside it.
  EXPECT_EQ(app->hatch_dialog->points.size(), 1u) << "one area picked twice is one boundary";

  EXPECT_FALSE(apply_hatch_dialog(*app)) << "a refused call keeps the dialog";
  ASSERT_TRUE(app->hatch_dialog);
  ASSERT_TRUE(app->hatch_dialog->error);
  EXPECT_EQ(hatches(), 0u);

  app->hatch_dialog->options.pattern = "ANSI31";
  // The count above is only an EXPECT, so this holds the rest of the test to one boundary even if
  // that check failed.
  app->hatch_dialog->points.resize(1);
  EXPECT_TRUE(apply_hatch_dialog(*app));
  EXPECT_FALSE(app->hatch_dialog);
  EXPECT_EQ(hatches(), 1u);

  // Hatch Edit of the new hatch from the selection changes its island style only.
  doc::Handle made{};
  // There is exactly one hatch at this point, so the loop's last match is the one just made.
  app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Hatch>()) made = e.handle;
  });
  // With a hatch selected, Hatch Edit opens on it at once instead of asking for a pick.
  engine::set_selection(app->session, {made});
  open_hatch_edit(*app, ui);
  ASSERT_TRUE(app->hatch_dialog);
  EXPECT_EQ(app->hatch_dialog->edit_handles, std::vector<doc::Handle>{made});
  // The only difference from `initial`, so the edit sends just the style, which the engine must
  // store as 2.
  app->hatch_dialog->options.island_style = 2;
  EXPECT_TRUE(apply_hatch_dialog(*app));
  EXPECT_EQ((*doc::entity_by_handle(*app->session.current_document()->drawing, made))->kind.get_if<doc::Hatch>()->style, 2);
}

TEST_F(HatchDialogFlow, PicksArePreviewedWithTheDialogsFill) {
  open_hatch_dialog(*app, ui, false);
  // Set on the dialog's state alone, so a preview with this name shows that the pick received the
  // dialog's settings.
  app->hatch_dialog->options.pattern = "DOTS";
  start_hatch_pick(*app, ui, HatchAction::Points);
  (void)engine::submit_input(app->session, engine::CommandInput::point(10, 10));
  // The pick is still running here: the preview exists before Enter and before any hatch is added
  // to the drawing.
  const std::vector<doc::Entity> preview = engine::session_preview(app->session, {10, 10});
  ASSERT_EQ(preview.size(), 1u);
  ASSERT_TRUE(preview[0].kind.is<doc::Hatch>());
  EXPECT_EQ(preview[0].kind.get_if<doc::Hatch>()->pattern, "DOTS");
}

TEST_F(HatchDialogFlow, AnotherDrawingDiscardsTheDialog) {
  open_hatch_dialog(*app, ui, false);
  start_hatch_pick(*app, ui, HatchAction::Points);
  (void)engine::submit_input(app->session, engine::CommandInput::cancel());
  // Makes another document current while the dialog is hidden. Its state still carries the first
  // document's id, and its points and handles would mean nothing in the new drawing, so resuming
  // must drop it.
  engine::new_drawing_document(app->session, true);
  resume_hatch_dialog(*app, ui);
  EXPECT_FALSE(app->hatch_dialog);
  EXPECT_FALSE(ui.dialog);
}

TEST_F(HatchDialogFlow, TheBodyShowsCountsAndEnablesOk) {
  testing::PointerFrames f(*app);
  bool keep_open = true;
  show_dialog(f, keep_open);
  const ObservedElement* ok = f.find("OK", "button");
  ASSERT_NE(ok, nullptr);
  EXPECT_FALSE(ok->enabled) << "nothing picked yet";
  ASSERT_NE(f.find("Boundaries picked: 0", "label"), nullptr);
  const ObservedElement* tile = f.find("BRICK", "tile");
  ASSERT_NE(tile, nullptr) << "the gallery lists the built-in patterns";
  // Clicks the middle of the tile as a user would, so the test covers the gallery's hit area as
  // well as the change of pattern.
  f.click(testing::element_centre(*tile));
  EXPECT_EQ(app->hatch_dialog->options.pattern, "BRICK");

  // Filled in directly instead of picked: one point and two objects make the 3 in the label.
  app->hatch_dialog->points = {{10, 10}};
  app->hatch_dialog->boundary_handles = {doc::Handle{0x30}, doc::Handle{0x31}};
  f.build();
  f.build();
  ASSERT_NE(f.find("Boundaries picked: 3", "label"), nullptr);
  EXPECT_TRUE(f.find("OK", "button")->enabled);
  // Cancel both asks for the window to close and discards the state.
  f.click(testing::element_centre(*f.find("Cancel", "button")));
  EXPECT_FALSE(keep_open);
  EXPECT_FALSE(app->hatch_dialog);
}

// Emphasised text is struck twice, the second copy one point right of the first: the
// glyphs drawn over a heading split into two halves that start one point apart.
TEST_F(HatchDialogFlow, SectionHeadingsAreEmphasised) {
  testing::PointerFrames f(*app);
  bool keep_open = true;
  show_dialog(f, keep_open);
  // ImGui refills this list on each frame, so it is read straight after the last build.
  const ImDrawList& list = *window()->DrawList;
  for (const char* heading : {"Hatch origin", "Boundaries", "Options", "Island detection"}) {
    const ObservedElement* e = f.find(heading, "heading");
    ASSERT_NE(e, nullptr) << heading;
    std::vector<ImVec2> drawn;
    // The box is one point wider on the right to take in the shifted second copy of the text.
    for (const ImDrawVert& v : list.VtxBuffer)
      if (v.pos.x >= e->left && v.pos.x <= e->left + e->width + 1 && v.pos.y >= e->top && v.pos.y <= e->top + e->height)
        drawn.push_back(v.pos);
    ASSERT_FALSE(drawn.empty()) << heading;
    // Two equal copies give an even number of vertices; an odd number would mean that something
    // else was drawn in the box.
    ASSERT_EQ(drawn.size() % 2, 0u) << heading;
    // The smallest x among the vertices from `from` up to, but not including, `to`.
    const auto left = [&](std::size_t from, std::size_t to) {
      float x = drawn[from].x;
      for (std::size_t i = from; i < to; ++i) x = std::min(x, drawn[i].x);
      return x;
    };
    // Relies on drawing order: the first copy's vertices all come before the second's. The
    // distance between the two left edges is then the shift, 1.
    const std::size_t half = drawn.size() / 2;
    EXPECT_FLOAT_EQ(left(half, drawn.size()) - left(0, half), 1) << heading;
  }
}

// The dialog opens fitted to its content, both columns and its buttons in view, and keeps
// a size the user gives it.
TEST_F(HatchDialogFlow, TheWindowOpensFittedAndTakesTheUsersSize) {
  testing::PointerFrames f(*app);
  bool keep_open = true;
  show_dialog(f, keep_open);
  // The size ImGui would choose for the content by itself, so matching it means that nothing is
  // cut off and no space is spare.
  const ImVec2 fitted = ImGui::CalcWindowNextAutoFitSize(window());
  EXPECT_EQ(window()->Size.x, fitted.x);
  EXPECT_EQ(window()->Size.y, fitted.y);
  for (const char* control : {"Add: Pick points", "Ignore", "OK", "Cancel"}) {
    const ObservedElement* e = f.find(control, "");
    ASSERT_NE(e, nullptr) << control;
    EXPECT_TRUE(e->visible) << control;
  }
  // Smaller than the content on purpose. Two more frames are drawn to show that the dialog does
  // not fit itself again and undo the choice.
  ImGui::SetWindowSize(window()->Name, {300, 250});
  f.build();
  f.build();
  EXPECT_EQ(window()->Size.x, 300);
  EXPECT_EQ(window()->Size.y, 250);
  // The control is still recorded, but it now lies outside the visible part.
  EXPECT_FALSE(f.find("Ignore", "")->visible) << "beyond the size chosen";
}

// The boundary column starts 340 + 16 points right of the pattern column's left edge, in
// German too, where the labels are longer.
TEST_F(HatchDialogFlow, TheBoundaryColumnStarts356PointsRightOfThePatternColumn) {
  for (const char* language : {"en", "de"}) {
    // Stays in scope for the whole round, because both the drawing and the `tr_string` lookups
    // below must use the same language.
    const ScopedInterfaceLanguage scoped(language);
    testing::PointerFrames f(*app);
    bool keep_open = true;
    show_dialog(f, keep_open);
    const ObservedElement* pattern = f.find(tr_string("Pattern"), "selectable");
    const ObservedElement* pick = f.find(tr_string("Add: Pick points"), "button");
    const ObservedElement* ok = f.find(tr_string("OK"), "button");
    ASSERT_TRUE(pattern && pick && ok) << language;
    // The pattern column starts at the dialog's left edge, where OK sits; a choice reaches
    // half an item spacing further left, into the space before it.
    EXPECT_FLOAT_EQ(pattern->left, ok->left - std::floor(ImGui::GetStyle().ItemSpacing.x / 2)) << language;
    // OK marks the dialog's left edge, so the difference is the pattern column's width of 340 plus
    // the gap of 16. Longer German labels must not widen it.
    EXPECT_FLOAT_EQ(pick->left - ok->left, 340 + 16) << language;
    // Drops the state so that the next language opens a new dialog.
    app->hatch_dialog.reset();
  }
}

}  // namespace
}  // namespace quodra::ui
