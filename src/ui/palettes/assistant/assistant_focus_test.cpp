// The command line takes the keys that nothing else wants. A text field of the assistant
// panel, its chats or the Routines page keeps them from it, from the frame it asks for
// the focus on, and lets go two frames after it lost the focus.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/cmdline/command_line.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/palettes/assistant/assistant_pictures.h"
#include "ui/palettes/assistant/panel_widgets.h"
#include "ui/palettes/assistant/turned_on_panel_for_tests.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/shell/text_focus.h"

namespace quodra::ui {
namespace {

struct PanelFocus : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  AssistantPanelState state;
  CanvasPlace place;
  std::optional<testing::HeadlessFrame> toolkit;

  PanelFocus() {
    engine::new_drawing_document(app->session, true);
    app->session.routines = {engine::RoutineFile{"SEVEN", "", {}}};
    app->services.keys_elsewhere = [this](const AppState& a) {
      return assistant_focus_test(a, state) || assistant_menu_open(a, state);
    };
    place.canvas = {0, 0, 1200, 800};
    toolkit.emplace();
    ImGui::EndFrame();  // each step below is a whole frame
  }

  // One frame in which `c` is typed: the field and the command line both see the key.
  void frame(char c = 0) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    if (c) {
      io.AddInputCharacter(static_cast<unsigned>(c));
      command_line_state(*app).frame_events.push_back(TextEvent{static_cast<char32_t>(c)});
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("assistant");
    kept_routines_list(*app, state.kept);
    ImGui::End();
    command_line_panel(*app, place);
    ImGui::EndFrame();
    ++app->frames_shown;
    run_routine_requests(*app, state.kept, false);
  }
  std::string line() { return command_line_state(*app).line; }
};

TEST_F(PanelFocus, TheRenameFieldKeepsEveryKeyFromTheCommandLine) {
  frame();
  ASSERT_EQ(state.kept.routines.size(), 1u);
  state.kept.requests = {routine_request::Rename{state.kept.routines[0]}};
  run_routine_requests(*app, state.kept, false);
  // The field asks for the focus and gets it a frame or two later; what is typed
  // meanwhile is not the command line's.
  for (int i = 0; i < 4 && ImGui::GetActiveID() == 0; ++i) frame('x');
  ASSERT_NE(ImGui::GetActiveID(), 0u);
  for (char c : std::string("LUCKY")) frame(c);
  EXPECT_EQ(line(), "") << "no key went to the command line";
  ASSERT_TRUE(state.kept.rename);
  EXPECT_TRUE(state.kept.rename->text.ends_with("LUCKY")) << state.kept.rename->text;

  state.kept.rename.reset();  // the field goes: the next frame still counts it
  frame('a');
  frame('b');
  EXPECT_EQ(line(), "b");
}

TEST_F(PanelFocus, TheFieldsOfTheChatsAndTheBoxCount) {
  const std::uint64_t at = app->frames_shown;
  DrawingChat& chat = state.chat.chats[1];
  chat.items.push_back(chat::Instruction{"draw", {}});
  chat::Activity step;
  step.routine = RecordedRoutine{};
  step.routine->focus_mark = {at, true};
  chat.items.push_back(std::move(step));
  EXPECT_TRUE(any_recent_text_focus(state.chat.chats, at + 1));
  EXPECT_FALSE(any_recent_text_focus(state.chat.chats, at + 2));
  EXPECT_TRUE(assistant_focus_test(*app, state));

  state.chat.chats.clear();
  EXPECT_FALSE(assistant_focus_test(*app, state));
  state.box_focus = {at, true};
  EXPECT_TRUE(assistant_focus_test(*app, state));
  state.box_focus = {at, false};
  EXPECT_FALSE(assistant_focus_test(*app, state)) << "typed while the window was in the background";
}

TEST_F(PanelFocus, AnOpenMenuOfThePanelKeepsTheKeys) {
  state.input_menu.frame = app->frames_shown;
  frame('x');
  frame('y');  // closed in the previous frame
  frame('z');
  EXPECT_EQ(line(), "z");
}

TEST(PanelTexts, SmallTextsAreDrawnAtTheSmallSizeAndTheWindowKeepsItsOwn) {
  testing::HeadlessFrame toolkit;
  ImGui::SetNextWindowSize({400, 200});
  ImGui::Begin("texts");
  const float body = ImGui::GetFontSize();
  panel_small_text("Working", 0xFFFFFFFF);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, 11.5f);
  panel_text("Drew a line.", 0xFFFFFFFF);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, body);
  ImGui::End();
}

// The panel's own child window named `id`, drawn in the last frame.
const ImGuiWindow* panel_area(std::string_view id) {
  const std::string segment = "/" + std::string(id) + "_";
  for (const ImGuiWindow* w : GImGui->Windows) {
    const std::string_view name(w->Name);
    if (w->ParentWindow && w->Active && name.find("/vt-assistant-panel_") != std::string_view::npos &&
        name.substr(name.rfind('/')).starts_with(segment))
      return w;
  }
  return nullptr;
}

bool inside(const ImGuiWindow& area, const ObservedElement& e) {
  return area.Rect().Contains(ImRect(e.left, e.top, e.left + e.width, e.top + e.height));
}

// Whether a vertex of that colour was drawn inside the element in the last frame.
bool painted_in(const ImGuiWindow& area, const ObservedElement& e, ImU32 colour) {
  const ImRect r(e.left, e.top, e.left + e.width, e.top + e.height);
  for (const ImDrawVert& v : area.DrawList->VtxBuffer)
    if (v.col == colour && r.Contains(v.pos)) return true;
  return false;
}

TEST(PanelTexts, TheNoticeAndTheHeaderStandInTheirOwnAreasAtTheirSizes) {
  testing::TurnedOnPanel panel;
  auto& [app, state, prefs] = panel;
  testing::PointerFrames ui(*app);
  ui.body = [&] { show_assistant_panel(*app, state, prefs, dock::ScreenRect{0, 0, 400, 900}); };

  prefs.assistant_consent = AssistantConsent::Unasked;
  ui.build();
  ui.build();
  EXPECT_TRUE(ui.find("Scrivel", "panel"));
  const ImGuiWindow* notice = panel_area("dock-assistant-notice");
  ASSERT_TRUE(notice);
  const ObservedElement* title = ui.find("Scrivel, the drawing assistant", "text");
  const ObservedElement* not_now = ui.find("Not now", "button");
  ASSERT_TRUE(title && not_now);
  EXPECT_TRUE(inside(*notice, *title) && inside(*notice, *not_now));
  EXPECT_FLOAT_EQ(title->height, 14);
  // The notice stands 12 points in from its area's edges, wrapped texts too.
  EXPECT_FLOAT_EQ(title->left, notice->Pos.x + 12);
  EXPECT_FLOAT_EQ(title->top, notice->Pos.y + 12);
  EXPECT_FLOAT_EQ(notice->ContentRegionRect.Max.x, notice->Pos.x + notice->Size.x - 12);
  // The line after the buttons begins one vertical item spacing below them (the cursor
  // is kept to whole points).
  EXPECT_NEAR(notice->DC.CursorPos.y - (not_now->top + not_now->height), 6, 0.5);
  EXPECT_FALSE(panel_area("da-vuroradev-aro"));

  prefs.assistant_consent = AssistantConsent::On;
  ui.build();
  ui.build();
  EXPECT_TRUE(ui.find("Scrivel", "panel"));
  const ImGuiWindow* top = panel_area("da-vuroradev-aro");
  ASSERT_TRUE(top);
  EXPECT_FALSE(panel_area("dock-assistant-notice"));
  const ObservedElement* account = nullptr;
  for (const ObservedElement& e : app->control.observed)
    if (e.role == "text" && inside(*top, e)) account = &e;
  ASSERT_TRUE(account);
  EXPECT_EQ(account->label, "Scrivel arrives on 1 December 2026 in a free Quodra update.") << "no back end";
  EXPECT_FLOAT_EQ(account->height, 11.5f) << account->label;
  // The area holds the whole header, and the tiers' highlights are not cut at its foot.
  for (const char* label : {"Standard", "Precision", "New chat", "Scrivel settings"}) {
    const ObservedElement* e = ui.find(label);
    ASSERT_TRUE(e) << label;
    EXPECT_TRUE(top->Rect().Contains(testing::element_centre(*e))) << label;
  }
  const ObservedElement* tier = ui.find("Standard", "radio");
  EXPECT_LE(tier->top + tier->height, top->Rect().Max.y);
  // "New chat" is captioned in the small text style: 11.5 points within the frame padding.
  const ObservedElement* new_chat = ui.find("New chat", "button");
  ASSERT_TRUE(new_chat);
  EXPECT_FLOAT_EQ(new_chat->height, 11.5f + 2 * ImGui::GetStyle().FramePadding.y);
}

// "Turn on" is the notice's accent button, in the assistant's colour with a white
// caption; "Not now" is a plain button.
TEST(PanelTexts, TurnOnIsTheNoticesAccentButton) {
  testing::TurnedOnPanel panel;
  auto& [app, state, prefs] = panel;
  prefs.assistant_consent = AssistantConsent::Unasked;
  testing::PointerFrames ui(*app);
  ui.body = [&] { show_assistant_panel(*app, state, prefs, dock::ScreenRect{0, 0, 400, 900}); };
  ui.build();
  ui.build();
  const ImGuiWindow* notice = panel_area("dock-assistant-notice");
  const ObservedElement* turn_on = ui.find("Turn on", "button");
  const ObservedElement* not_now = ui.find("Not now", "button");
  ASSERT_TRUE(notice && turn_on && not_now);
  const ImU32 accent = packed(theme_palette()[palette_index::kAssistantAccent]);
  const ImU32 plain = ImGui::GetColorU32(ImGuiCol_Button), white = IM_COL32_WHITE;
  ASSERT_NE(accent, plain);
  EXPECT_TRUE(painted_in(*notice, *turn_on, accent));
  EXPECT_TRUE(painted_in(*notice, *turn_on, white));
  EXPECT_FALSE(painted_in(*notice, *turn_on, plain));
  EXPECT_TRUE(painted_in(*notice, *not_now, plain));
  EXPECT_FALSE(painted_in(*notice, *not_now, accent));
}

// The working panel: the header strip on top, the input strip at the panel's foot and
// between them the transcript's region, at least 64 points each way, which holds the
// chat 8 points in from its sides and 4 from its top and foot.
TEST(PanelTexts, TheTranscriptStandsBetweenTheStripsWithItsMargins) {
  for (const float height : {900.0f, 200.0f}) {
    testing::TurnedOnPanel panel;
    auto& [app, state, prefs] = panel;
    testing::PointerFrames ui(*app);
    ui.body = [&] { show_assistant_panel(*app, state, prefs, dock::ScreenRect{0, 0, 400, height}); };
    ui.build();
    ui.build();
    const ImGuiWindow* top = panel_area("da-vuroradev-aro");
    const ImGuiWindow* middle = panel_area("dock-assistant");
    const ImGuiWindow* input = panel_area("re-rizevarur-ozaru");
    const ImGuiWindow* chat = panel_area("vt-assistant-chat");
    ASSERT_TRUE(top && middle && input && chat) << height;
    EXPECT_EQ(chat->ParentWindow, middle) << height;
    EXPECT_GE(middle->Size.y, 64) << height;
    EXPECT_GE(middle->Pos.y, top->Rect().Max.y) << height;
    EXPECT_GE(input->Pos.y, middle->Rect().Max.y) << height;
    const ImRect inset(middle->Pos.x + 8, middle->Pos.y + 4, middle->Rect().Max.x - 8, middle->Rect().Max.y - 4);
    EXPECT_FLOAT_EQ(chat->Pos.x, inset.Min.x) << height;
    EXPECT_FLOAT_EQ(chat->Pos.y, inset.Min.y) << height;
    EXPECT_FLOAT_EQ(chat->Rect().Max.x, inset.Max.x) << height;
    EXPECT_NEAR(chat->Rect().Max.y, inset.Max.y, 0.5) << height;
    for (const char* label : {"Tell Scrivel what to draw or change", "Send"}) {
      const ObservedElement* e = ui.find(label);
      ASSERT_TRUE(e) << label;
      EXPECT_TRUE(inside(*input, *e)) << label << " " << height;
    }
    if (height == 900.0f) {
      EXPECT_NEAR(input->Rect().Max.y, 900, 0.5) << "the input strip stands at the panel's foot";
      float lowest = 0;
      for (const ObservedElement& e : app->control.observed)
        if (inside(*input, e)) lowest = std::max(lowest, e.top + e.height);
      EXPECT_NEAR(input->Rect().Max.y, lowest, 0.5) << "as tall as what it holds";
    }
  }
}

// Content that shows for the first time is laid out in its first frame as in every frame
// after: the input strip stands at the panel's foot, as tall as what it holds, and the
// review block holds its texts 7 points in. A click aimed at what that frame showed
// lands on it.
TEST(PanelTexts, NewContentIsLaidOutRightInItsFirstFrame) {
  testing::TurnedOnPanel panel;
  auto& [app, state, prefs] = panel;
  AssistantChatState& chat = state.chat;
  const std::uint64_t drawing = app->session.current_document()->id;
  const auto picture = [&] { attach_capture_picture(chat, 40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 200)); };
  testing::PointerFrames ui(*app);
  ui.body = [&] { show_assistant_panel(*app, state, prefs, dock::ScreenRect{0, 0, 300, 900}); };
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"the working panel", [] {}},
      {"a picture", picture},
      {"four pictures in two rows", [&] { picture(), picture(), picture(); }},
      {"a refusal and a picture notice",
       [&] {
         chat.panel_error = {drawing, std::string(kNeedsFullUndo)};
         chat.picture_notice = kFourPendingNotice;
       }},
      {"a review with its erased objects listed",
       [&] {
         TurnChangeRecord record;
         record.drawing_id = drawing;
         record.erased = 2;
         record.changes.erased = {{0x100, "Line", "Walls"}, {0x101, "Circle", "0"}};
         record.undo_refusal = "The drawing changed after this instruction.";
         chat.record = record;
         state.erased_open = true;
       }},
  };
  for (const auto& [what, change] : steps) {
    change();
    ui.build();
    const std::vector<ObservedElement> first = app->control.observed;
    const ImGuiWindow* input = panel_area("re-rizevarur-ozaru");
    const ObservedElement* add = ui.find("Add a picture (uses extra tokens)", "button");
    ASSERT_TRUE(input && add) << what;
    EXPECT_NEAR(input->Rect().Max.y, 900, 0.5) << what;
    EXPECT_TRUE(inside(*input, *add)) << what;
    EXPECT_NEAR(add->top + add->height, input->Rect().Max.y, 0.5) << what << ": as tall as what it holds";
    if (const ImGuiWindow* review = panel_area("vt-assistant-review")) {
      const ObservedElement* summary = ui.find("Added 0 \xC2\xB7 changed 0 \xC2\xB7 erased 2", "text");
      const ObservedElement* last = ui.find("Circle on layer 0", "text");
      ASSERT_TRUE(summary && last) << what;
      EXPECT_FLOAT_EQ(summary->top, review->Pos.y + 7) << what;
      EXPECT_NEAR(last->top + last->height, review->Rect().Max.y - 7, 0.5) << what;
    }
    ui.build();
    ASSERT_EQ(app->control.observed.size(), first.size()) << what;
    for (std::size_t i = 0; i < first.size(); ++i) {
      const ObservedElement &was = first[i], &now = app->control.observed[i];
      EXPECT_EQ(std::tie(was.label, was.left, was.top, was.width, was.height),
                std::tie(now.label, now.left, now.top, now.width, now.height))
          << what;
    }
  }
}

// The panel drawn in `ui`, its instruction box clicked and "draw" typed into it.
::testing::AssertionResult draw_typed_in_the_box(testing::TurnedOnPanel& panel, testing::PointerFrames& ui) {
  ui.body = [&panel] { show_assistant_panel(*panel.app, panel.state, panel.prefs, dock::ScreenRect{0, 0, 400, 600}); };
  ui.build();
  ui.build();
  const ObservedElement* box = ui.find("Tell Scrivel what to draw or change", "textbox");
  if (!box) return ::testing::AssertionFailure() << "no instruction box";
  ui.click(testing::element_centre(*box));
  ui.type("draw");
  return ::testing::AssertionSuccess();
}

// The input strip takes another id when its pictures or their notice change. A picture
// pasted into the box, or refused, leaves the keyboard in the box with its caret.
TEST(AssistantPanel, APictureArrivingWhileTypingLeavesTheKeysInTheBox) {
  const std::pair<const char*, std::vector<std::uint8_t>> arrivals[] = {
      {"a picture", std::vector<std::uint8_t>(40 * 30 * 4, 200)}, {"a refused picture", {}}};
  for (const auto& [what, pixels] : arrivals) {
    testing::TurnedOnPanel panel;
    auto& state = panel.state;
    testing::PointerFrames ui(*panel.app);
    ASSERT_TRUE(draw_typed_in_the_box(panel, ui)) << what;
    attach_capture_picture(state.chat, 40, 30, pixels);
    ASSERT_EQ(state.chat.pending_pictures.size() == 1, state.chat.picture_notice == kNoPictureNotice) << what;
    for (int i = 0; i < 3; ++i) ui.build();
    ui.type(" here");
    EXPECT_EQ(state.chat.instruction, "draw here") << what;
  }
}

// Enter with a modifier other than Shift (Alt, Super) also reaches the box as a line
// break; only a bare Enter sends.
TEST(AssistantPanel, EnterWithAModifierBreaksTheLine) {
  testing::TurnedOnPanel panel;
  testing::PointerFrames ui(*panel.app);
  ASSERT_TRUE(draw_typed_in_the_box(panel, ui));
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = testing::PointerFrames::kEnter;
  io.KeyAlt = true, io.KeyMods = ImGuiKeyModFlags_Alt;
  io.KeysDown[testing::PointerFrames::kEnter] = true;
  ui.build();
  io.KeysDown[testing::PointerFrames::kEnter] = false;
  io.KeyAlt = false, io.KeyMods = ImGuiKeyModFlags_None;
  ui.build();
  EXPECT_EQ(panel.state.chat.instruction, "draw\n");
}

// `key` (or no key, -1) held in one frame, with Alt when `alt`, and let go in the next;
// the keys change between frames, and the keyboard navigation is set up before each frame
// as the program's window does.
void press_between_frames(testing::PointerFrames& ui, int key, bool alt) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Space] = 9;  // the navigation asks for it
  for (const bool down : {true, false, false}) {
    ImGui::Render();
    if (key >= 0) io.KeysDown[key] = down;
    io.KeyAlt = alt && down;
    io.DeltaTime = 1.0f / 60;
    prepare_keyboard_navigation(false);
    ImGui::NewFrame();
    ui.draw();
  }
}

// Escape leaves what was typed in the box, and while a turn runs it stops the turn.
TEST(AssistantPanel, EscapeKeepsTheTypedInstruction) {
  constexpr int kEscape = 8;
  for (const bool running : {false, true}) {
    testing::TurnedOnPanel panel;
    auto& state = panel.state;
    testing::PointerFrames ui(*panel.app);
    ASSERT_TRUE(draw_typed_in_the_box(panel, ui)) << running;
    if (running) state.chat.pending = PendingTurn{};
    ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscape;
    press_between_frames(ui, kEscape, false);
    EXPECT_EQ(state.chat.instruction, "draw") << running;
    EXPECT_EQ(running, state.chat.pending && state.chat.pending->stop_requested) << running;
  }
}

// Alt let go, alone or after Alt+Enter, leaves the keyboard in the box.
TEST(AssistantPanel, AltLetGoLeavesTheKeysInTheBox) {
  for (const int key : {-1, int{testing::PointerFrames::kEnter}}) {
    testing::TurnedOnPanel panel;
    testing::PointerFrames ui(*panel.app);
    ASSERT_TRUE(draw_typed_in_the_box(panel, ui)) << key;
    ImGui::GetIO().KeyMap[ImGuiKey_Enter] = testing::PointerFrames::kEnter;
    press_between_frames(ui, key, true);
    ui.type("ing");
    EXPECT_EQ(panel.state.chat.instruction, key < 0 ? "drawing" : "draw\ning") << key;
  }
}

}  // namespace
}  // namespace quodra::ui
