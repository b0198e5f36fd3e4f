// Assistant turns started from the panel, run by the real host against the fake service
// on 127.0.0.1, their tool calls carried out by the frame, and the texts the panel
// derives from chats.
#include "ui/palettes/assistant/assistant_chat.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>

#include "dock/screen_rect.h"

#include "assistant/assistant_host.h"
#include "assistant/testing/fake_service.h"
#include "assistant/tool_guard.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "render/test_drawing.h"
#include "ui/frame/frame_logic.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/palettes/assistant/assistant_pictures.h"
#include "ui/settings/prefs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/assistant_start.h"
#include "ui/palettes/assistant/turned_on_panel_for_tests.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;
using assistant::testing::FakeService;
using assistant::testing::reply_lines;
using assistant::testing::streamed;

// Plays whole assistant turns in one process: a test scripts the replies of a FakeService,
// connects a host to it, sends an instruction and pumps frames until the pending turn is gone.
// Tool calls come back through the request queue that the app state and QueueTargets share, so a
// turn that draws needs frames to get on. The fixture must have its drawing and queue in place
// before connect, and connect must run before an instruction is sent. The other tests draw the
// panel with a simulated pointer, or call the text, list and account helpers directly on hand-made
// input.
Json execute_call(std::string id, std::string command, Json params) {
  return Json{{"type", "tool_use"}, {"id", std::move(id)}, {"name", "execute"},
              {"input", {{"command", std::move(command)}, {"params", std::move(params)}}}};
}
// The reply stops for "tool_use", so the turn is not over with it: the host returns the tool's
// result and needs a further reply. A script therefore pairs this one with a text_reply for each
// turn that draws.
Json line_turn_reply(double y) {
  return streamed(reply_lines(Json::array({execute_call("a", "line", {{"points", {{0, y}, {100, y}}}})}), "tool_use"));
}
// Stops with "end_turn", which lets the host finish the turn.
Json text_reply(std::string words) {
  return streamed(reply_lines(Json::array({assistant::testing::text(std::move(words))}), "end_turn"));
}

// The frame's side of the assistant: tool calls come through the interface's queue and
// pass the tool guard, as in the program.
struct QueueTargets final : assistant::ToolTargetSource {
  // Must be the very queue the frame serves. The fixture's constructor replaces the app's queue
  // before connect copies the pointer; a queue swapped in afterwards would leave the tool calls
  // where no frame looks for them.
  std::shared_ptr<UiRequestQueue> queue;
  explicit QueueTargets(std::shared_ptr<UiRequestQueue> q) : queue(std::move(q)) {}
  std::unique_ptr<mcp::ToolTarget> make_tool_target() override {
    struct Guarded final : mcp::ToolTarget {
      DesktopToolTarget handle;
      // Built from `handle`, so it has to stay declared after it: members are initialised in the
      // order of their declaration.
      assistant::AssistantTarget guard{handle};
      explicit Guarded(DesktopToolTarget h) : handle(std::move(h)) {}
      // Calls go through the guard and not straight to `handle`, so a call the guard refuses is
      // refused in these tests too.
      mcp::CallResult call(std::string_view m, const mcp::Json& p) override { return guard.call(m, p); }
      bool has_interface() const override { return true; }
      std::string description() const override { return handle.description(); }
    };
    return std::make_unique<Guarded>(DesktopToolTarget(queue, nullptr, std::chrono::milliseconds(5000)));
  }
};

struct PanelTurns : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  AssistantChatState state;
  AppPrefs prefs;

  // Needs a service that is already constructed, for its address, and the app's request queue,
  // which is copied into the tool targets here.
  void connect(const FakeService& service) {
    auto account = std::make_shared<assistant::SharedAccount>(assistant::new_memory_credential_store());
    account->set_token("device-token-xyz");
    auto backend = std::make_shared<assistant::HostedBackend>(service.url(), "1.0.12", account);
    app->assistant = assistant::new_assistant_host(backend, std::make_shared<QueueTargets>(app->ui_request_queue), {});
  }
  PanelTurns() {
    // The helpers below dereference the current drawing without a check, so each test starts with
    // one open.
    engine::new_drawing_document(app->session, true);
    app->ui_request_queue = std::make_shared<UiRequestQueue>();
    prefs.assistant_consent = AssistantConsent::On;
  }
  // Chats are kept by drawing id. Indexing creates an empty chat when the drawing has none yet,
  // and a drawing must be open.
  const DrawingChat& chat() { return state.chats[app->session.current_document()->id]; }
  std::size_t entities() { return app->session.current_document()->drawing->model.count(); }
  // Frames until the turn of `chat` ends (at most 20 s).
  void finish_turn(AssistantChatState& chat) {
    // A deadline on the steady clock keeps a turn that never ends from hanging the whole test run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (chat.pending && std::chrono::steady_clock::now() < until) {
      app_logic_frame(*app);
      assistant_chat_frame(*app, chat);
      // Leaves the host and the service time to work between two frames, instead of spinning
      // through thousands of them.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line, so
    // later failures there may just follow from this one.
    ASSERT_FALSE(chat.pending) << "the turn never ended";
  }
  void run_turn(std::string words) {
    state.instruction = std::move(words);
    send_instruction(*app, state, prefs);
    // Returns before finish_turn when the send was refused, and prints the panel's own error as
    // the reason if there is one.
    ASSERT_TRUE(state.pending) << (state.panel_error ? state.panel_error->second : "not started");
    finish_turn(state);
  }
};

TEST_F(PanelTurns, ATurnDrawsIsUndoneAndTheNextIsKept) {
  // Two turns of two replies each: the line, then the words that close the turn. The lines lie at
  // y 0 and y 50.
  FakeService service(Json::array({line_turn_reply(0), text_reply("Drew a line."), line_turn_reply(50),
                                   text_reply("Another.")}));
  ASSERT_TRUE(service.running());
  connect(service);

  // The odd spacing tells two treatments apart. The undo label joins each run of blanks into one
  // space, giving "draw a line", while the chat keeps "draw   a\tline" and loses only the blanks
  // at its ends.
  state.instruction = "  draw   a\tline ";
  send_instruction(*app, state, prefs);
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->label, "Scrivel: draw a line");
  EXPECT_TRUE(state.instruction.empty());
  // While the turn runs the interface refuses edits and a second instruction.
  EXPECT_TRUE(app->assistant_turn);
  auto refused = run_command_from_ui(*app, "line", base::JsonValue(Json{{"points", {{0, 0}, {1, 1}}}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kAssistantWorking);
  // Remembered so that the second send can be shown to leave the running turn in place, not to
  // replace it with a new one.
  const std::uint64_t first = state.pending->turn_id;
  state.instruction = "another";
  send_instruction(*app, state, prefs);
  EXPECT_EQ(state.pending->turn_id, first);
  EXPECT_EQ(state.instruction, "another") << "a refused instruction stays in the box";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (state.pending && std::chrono::steady_clock::now() < until) {
    app_logic_frame(*app);
    assistant_chat_frame(*app, state);
  }
  ASSERT_FALSE(state.pending);
  EXPECT_FALSE(app->assistant_turn);
  EXPECT_EQ(entities(), 1u);
  // The instruction, the one tool call as an activity, and the closing words, in the order they
  // happened.
  ASSERT_EQ(chat().items.size(), 3u);
  EXPECT_EQ(std::get<chat::Instruction>(chat().items[0]).text, "draw   a\tline");
  const auto& drew = std::get<chat::Activity>(chat().items[1]);
  EXPECT_EQ(drew.state, 1) << drew.detail;
  EXPECT_EQ(std::get<chat::AssistantText>(chat().items[2]).text, "Drew a line.");
  ASSERT_TRUE(state.record);
  EXPECT_EQ(state.record->added, 1u);

  // Works from state.record, the account of the last turn's changes, and clears it, so the same
  // turn cannot be undone twice from here.
  undo_turn(*app, state);
  EXPECT_EQ(entities(), 0u) << "one step back to the drawing before the turn";
  EXPECT_FALSE(state.record);
  EXPECT_TRUE(std::holds_alternative<chat::Undone>(chat().items.back()));

  run_turn("another");
  EXPECT_EQ(entities(), 1u);
  ASSERT_TRUE(state.record);
  // Keeping drops the record without touching the drawing. The undo that follows then finds
  // nothing to take back, and the line stays.
  keep_turn(*app, state);
  EXPECT_FALSE(state.record);
  undo_turn(*app, state);
  EXPECT_EQ(entities(), 1u) << "a kept turn is not undone from the panel";
}

// A turn that only erased has nothing to zoom to: its zoom is greyed and a click leaves
// the view alone. Its Erased section lists the first 50 objects on one line each, then
// how many more there were, and the transcript scrolls to the last of them however short
// the panel is.
TEST(TurnReview, AnEraseOnlyTurnListsFiftyErasedObjectsAndCannotZoom) {
  testing::TurnedOnPanel panel;
  auto& [app, state, prefs] = panel;
  engine::DocumentSlot& slot = *app->session.current_document();
  // A view that no zoom would arrive at by chance, so the check after the click shows whether the
  // view was left alone.
  ASSERT_TRUE(engine::store_layout_view(slot, {40, -7}, 25));
  TurnChangeRecord record;
  record.drawing_id = app->session.current_document()->id;
  // One object more than the section lists: 50 lines of objects and "and 1 more" make the 51 lines
  // expected below. The first layer name holds a line break, which must come out as a space or
  // that object would take two lines.
  for (int i = 0; i < 51; ++i)
    record.changes.erased.push_back({std::uint64_t(0x100 + i), "Line", i == 0 ? "Walls\nold" : "L" + std::to_string(i)});
  record.erased = 51;
  state.chat.record = record;
  constexpr float kHeight = 700;
  testing::PointerFrames ui(*app, {400, kHeight});
  ImGui::GetIO().DisplaySize = {400, kHeight};
  ui.body = [&] { show_assistant_panel(*app, state, prefs, dock::ScreenRect{0, 0, 400, kHeight}); };
  ui.build();
  const ObservedElement* zoom = ui.find("Zoom to changes", "button");
  ASSERT_TRUE(zoom);
  EXPECT_FALSE(zoom->enabled);
  ui.click(testing::element_centre(*zoom));
  ui.build();
  const engine::SpaceView view = engine::current_view(slot);
  EXPECT_EQ(view.center.x, 40);
  EXPECT_EQ(view.center.y, -7);
  EXPECT_EQ(view.height, 25);
  EXPECT_TRUE(state.chat.record) << "the click does not close the turn's review";
  const ObservedElement* erased = ui.find("Erased", "tree");
  ASSERT_TRUE(erased);
  ui.click(testing::element_centre(*erased));
  ui.build();
  ui.build();
  std::vector<ObservedElement> lines;
  for (const ObservedElement& e : ui.listed("text"))
    if (e.label.find(" on layer ") != std::string::npos || e.label.starts_with("and ")) lines.push_back(e);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines.front().label, "Line on layer Walls old");
  EXPECT_EQ(lines[49].label, "Line on layer L49");
  EXPECT_EQ(lines.back().label, "and 1 more");
  const ObservedElement* box = ui.find("Tell Scrivel what to draw or change", "textbox");
  ASSERT_TRUE(box);
  EXPECT_TRUE(lines.back().visible);
  // Screen coordinates grow downwards, so the last line's foot must not lie below the top of the
  // box.
  EXPECT_LE(lines.back().top + lines.back().height, box->top) << "above the input strip, not cut off under it";

  // A turn that added or changed something offers its zoom.
  state.chat.record->changes.modified = {0x100};
  // Only the list of modified handles was filled, no count was changed: the button goes by the
  // listed objects. The element is looked up again because each frame records its elements anew.
  ui.build();
  zoom = ui.find("Zoom to changes", "button");
  ASSERT_TRUE(zoom);
  EXPECT_TRUE(zoom->enabled);
}

// The panel carries out a frame's requests in the order they were queued, and a removal
// names its picture, not a place in the list: a picture removed before the send stays
// behind, one removed after it has gone with the message, and one removed after another
// removal (or after pictures taken in the same frame) is still the one its chip showed.
TEST_F(PanelTurns, RequestsAreCarriedOutInTheOrderQueued) {
  FakeService service(Json::array({text_reply("Seen."), text_reply("Seen."), text_reply("Seen.")}));
  connect(service);
  // The values double as indexes into `shown`: W2 is 0 and stands for the picture 2 wide, W4 is 2.
  enum Pic { W2, W3, W4 };
  struct Case {
    std::vector<std::optional<Pic>> requests;  ///< a picture's removal, or the send
    bool paste_first = false;                  ///< a 5-wide picture pasted in the same frame, first
    std::vector<std::uint32_t> sent_widths;
  };
  // The third and fourth cases catch removal by position. Once the picture 2 wide is gone, 3 and 4
  // have moved up to places 0 and 1; removing place 1 for W3 would take the picture 4 wide and
  // send 3. In the last case the pasted picture joins at the end, so 2, 3, 4, 5 less W3 is sent as
  // 2, 4, 5.
  const Case cases[] = {
      {{W2, std::nullopt}, false, {3, 4}},
      {{std::nullopt, W2}, false, {2, 3, 4}},
      {{W2, W3, std::nullopt}, false, {4}},
      {{W2, W4, std::nullopt}, false, {3}},
      {{W3, std::nullopt}, true, {2, 4, 5}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh panel, and with it an empty chat, but all of them share the fixture's
    // app.
    AssistantPanelState panel;
    AssistantChatState& chat = panel.chat;
    chat.instruction = "what is this?";
    // One row of w pixels at 4 bytes each. The widths differ so that a picture can be recognised
    // by its width after the send.
    for (std::uint32_t w : {2u, 3u, 4u}) attach_capture_picture(chat, w, 1, std::vector<std::uint8_t>(w * 4, 200));
    ASSERT_EQ(chat.pending_pictures.size(), 3u);
    // A copy taken before any request runs, since the pending list shrinks with the removals and
    // is used up by the send. The keys in it are those the chips showed.
    const std::vector<assistant::AssistantPicture> shown = chat.pending_pictures;
    std::vector<AssistantPanelAction> requests;
    if (c.paste_first) {
      chat.delivered.emplace_back(ClipboardOffer{ClipboardPicture{5, 1, std::vector<std::uint8_t>(20, 200)}});
      requests.push_back(panel_action::TakeDeliveredPictures{});
    }
    for (const std::optional<Pic>& r : c.requests) {
      if (r)
        requests.push_back(panel_action::RemovePicture{shown[*r].key});
      else
        requests.push_back(panel_action::Send{});
    }
    run_panel_requests(*app, panel, prefs, requests);
    ASSERT_TRUE(chat.pending) << c.sent_widths.size();
    // Read before finish_turn: the instruction is the last item only until the turn adds its own.
    const auto& sent = std::get<chat::Instruction>(chat.chats[app->session.current_document()->id].items.back());
    std::vector<std::uint32_t> widths;
    for (const assistant::AssistantPicture& p : sent.pictures) widths.push_back(p.width);
    EXPECT_EQ(widths, c.sent_widths);
    // The app refuses a second instruction while a turn runs, so the turn must end before the next
    // case sends its own.
    finish_turn(chat);
  }
}

// A picture of the drawing joins the message like a chosen one, and is refused as one is
// once the message carries four.
TEST_F(PanelTurns, APictureOfTheDrawingJoinsTheMessageWithinItsLimit) {
  FakeService service(Json::array());
  connect(service);
  AssistantPanelState panel;
  AssistantChatState& chat = panel.chat;
  run_panel_requests(*app, panel, prefs, {panel_action::AddDrawingPicture{}});
  ASSERT_EQ(chat.pending_pictures.size(), 1u);
  // The first six characters are the "image/" of the media type; which format the render is stored
  // in is left open.
  EXPECT_EQ(chat.pending_pictures[0].media_type.substr(0, 6), "image/");
  EXPECT_GT(chat.pending_pictures[0].width, chat.pending_pictures[0].height) << "the render's shape";
  EXPECT_EQ(chat.picture_notice, kNoPictureNotice);
  // Three more bring the message to its four. The call after the loop is the fifth, which leaves
  // the list as it is and sets the notice.
  for (int i = 0; i < 3; ++i) run_panel_requests(*app, panel, prefs, {panel_action::AddDrawingPicture{}});
  run_panel_requests(*app, panel, prefs, {panel_action::AddDrawingPicture{}});
  EXPECT_EQ(chat.pending_pictures.size(), 4u);
  EXPECT_EQ(chat.picture_notice, kFourPendingNotice);
}

TEST_F(PanelTurns, RefusedOrBlockedInstructionsChangeNothing) {
  FakeService service(Json::array());
  connect(service);
  struct Case {
    const char* name;
    std::string text;
    AssistantConsent consent;
  };
  for (const Case& c : {Case{"blank", " \n\t ", AssistantConsent::On}, Case{"unasked", "draw", AssistantConsent::Unasked},
                        Case{"declined", "draw", AssistantConsent::Declined}}) {
    state.instruction = c.text;
    prefs.assistant_consent = c.consent;
    // An error planted beforehand. It would vanish if the send cleared old errors before it had
    // decided to start a turn.
    state.panel_error = std::pair{std::uint64_t{99}, std::string("older")};
    send_instruction(*app, state, prefs);
    EXPECT_FALSE(state.pending) << c.name;
    EXPECT_EQ(state.instruction, c.text) << c.name;
    EXPECT_TRUE(state.panel_error) << c.name << ": not even the panel error is cleared";
  }
  // Back to On, so that the refusals below come from their own causes and not from the consent.
  prefs.assistant_consent = AssistantConsent::On;

  // The engine's refusal is shown for the drawing and the fix clears it.
  ASSERT_TRUE(run_command_from_ui(*app, "undo", base::JsonValue(Json{{"mode", "control"}, {"control", "none"}})));
  state.instruction = "draw";
  send_instruction(*app, state, prefs);
  EXPECT_FALSE(state.pending);
  ASSERT_TRUE(state.panel_error);
  EXPECT_EQ(state.panel_error->second, kNeedsFullUndo);
  EXPECT_EQ(state.instruction, "draw");
  turn_on_full_undo(*app, state);
  EXPECT_FALSE(state.panel_error);

  // Twenty pictures make a chat: 16 sent and 5 pending are too many.
  state.chats[app->session.current_document()->id].pictures = 16;
  // 16 and 5 make 21, one over the chat's twenty. Five are also more than a message may carry, yet
  // the notice has to be the one about the full chat. Empty pictures will do, as the send is
  // refused on their number.
  state.pending_pictures.assign(5, assistant::AssistantPicture{});
  send_instruction(*app, state, prefs);
  EXPECT_FALSE(state.pending);
  EXPECT_EQ(state.picture_notice, kChatFullOfPictures);
  EXPECT_EQ(state.pending_pictures.size(), 5u);
  // Covers every send of this test at once, the blank and the unconsented ones included.
  EXPECT_TRUE(service.requests().empty()) << "nothing reached the service";
}

TEST_F(PanelTurns, AnInstructionWithNoDrawingOpenDoesNothing) {
  // The script would draw a line if a turn did start, so the checks below do not pass merely for
  // want of a reply.
  FakeService service(Json::array({line_turn_reply(0), text_reply("Drew a line.")}));
  connect(service);
  // From here on chat() and entities() must not be called, as both dereference the current
  // drawing.
  app->session.documents.clear();
  ASSERT_FALSE(app->session.current_document());
  state.instruction = "draw a line";
  send_instruction(*app, state, prefs);
  EXPECT_FALSE(state.pending);
  EXPECT_TRUE(app->session.documents.empty()) << "no drawing is made for it";
  EXPECT_EQ(state.instruction, "draw a line");
  EXPECT_FALSE(state.panel_error);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PanelTurns, AFailingOrStalledServiceLeavesTheDrawingAsItWas) {
  // The first reply fails the turn outright; the second is held back without sending a line, so
  // that turn can end only by being stopped.
  FakeService service(Json::array({Json{{"status", 500}, {"json", {{"error", {{"message", "boom"}}}}}},
                                   Json{{"hold", 30}, {"lines", Json::array()}}}));
  connect(service);
  // A failed turn ends by itself, so run_turn can wait for it. It leaves an Outcome as the last
  // item and no record, so there is nothing to undo.
  run_turn("draw");
  EXPECT_EQ(entities(), 0u);
  EXPECT_FALSE(state.record);
  ASSERT_FALSE(chat().items.empty());
  const auto* outcome = std::get_if<chat::Outcome>(&chat().items.back());
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->end.kind(), assistant::TurnEndKind::Failed);
  EXPECT_FALSE(outcome_text(*outcome).empty());

  // A stalled reply: switching away stops the turn within the grace time.
  state.stop_grace_ms = 300;
  state.instruction = "draw again";
  send_instruction(*app, state, prefs);
  ASSERT_TRUE(state.pending);
  // Taken before the stop, which clears `pending`.
  const std::uint64_t id = state.pending->turn_id;
  const auto start = std::chrono::steady_clock::now();
  // Waits by itself for up to the grace time, so no frames are pumped here. The bound of 3 seconds
  // leaves ample room above the 300 ms and still fails if the stop sat out the stalled reply.
  stop_turn(*app, state);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(state.pending);
  EXPECT_FALSE(app->assistant_turn);
  EXPECT_TRUE(std::holds_alternative<chat::Outcome>(chat().items.back()));
  // Either the host answered the stop in time or the turn was given up.
  if (!state.abandoned.empty()) {
    EXPECT_EQ(state.abandoned.front(), id);
  }
  EXPECT_EQ(entities(), 0u);
}

// Stop ends the LISP the turn left running at once, before the back end has answered.
TEST_F(PanelTurns, StopEndsTheTurnsLispAtOnce) {
  FakeService service(Json::array({Json{{"hold", 30}, {"lines", Json::array()}}}));
  connect(service);
  state.stop_grace_ms = 300;
  state.instruction = "loop";
  send_instruction(*app, state, prefs);
  ASSERT_TRUE(state.pending);
  app->session.interactive = true;
  {
    // Set for this block only: the line is submitted as the assistant's, and the scope is over
    // before the stop is asked for.
    engine::AssistantScope on(true);
    auto r = engine::submit_typed_line(app->session, "(while t)");
    ASSERT_TRUE(r.has_value()) << r.error().text();
  }
  // The endless loop has handed control back without finishing; otherwise submit_typed_line would
  // never have returned. That is the state the stop has to clear up.
  ASSERT_TRUE(app->session.lisp_yielded) << (app->session.history.empty() ? "" : app->session.history.back());
  // No frame runs between this call and the checks, so both flags must be cleared within
  // request_stop itself. The turn stays to be ended by stop_turn below.
  request_stop(*app, state);
  EXPECT_FALSE(app->session.lisp_running);
  EXPECT_FALSE(app->session.lisp_yielded);
  stop_turn(*app, state);
  EXPECT_FALSE(state.pending);
}

// A tool call waiting for its command to end is answered by the stop itself, so that a
// worker blocked on it can still report its own outcome within the wait.
TEST_F(PanelTurns, StoppingAnswersTheRequestThatWaitsForTheEndedCommand) {
  FakeService service(Json::array({Json{{"hold", 30}, {"lines", Json::array()}}}));
  connect(service);
  state.stop_grace_ms = 30;
  state.instruction = "draw";
  send_instruction(*app, state, prefs);
  ASSERT_TRUE(state.pending);
  // No command is running, so the request set up below is one whose command has already ended and
  // which only lacks its answer.
  ASSERT_FALSE(app->session.running);
  auto slot = std::make_shared<ReplySlot>();
  bool answered_in_stop = false;
  // The callback notes whether the turn was still pending when it ran. That shows the order: the
  // answer goes out first, and the turn is cleared afterwards. It captures locals by reference, so
  // it has to run before the test returns.
  app->waiting_control_request = WaitingControlRequest{std::nullopt, [&](AppState&) {
    answered_in_stop = state.pending.has_value();
    return base::JsonValue(Json{{"ok", true}});
  }, ReplySender(slot)};
  stop_turn(*app, state);
  EXPECT_TRUE(answered_in_stop);
  EXPECT_FALSE(app->waiting_control_request);
  // Takes the reply without waiting, so it must already be in the slot when stop_turn returns.
  std::optional<base::JsonValue> reply = slot->try_take();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->get(), (Json{{"ok", true}}));
  EXPECT_FALSE(state.pending);
}

TEST(ChatTexts, PreviewsLabelsAndNumbers) {
  const std::string long_word(301, 'x');
  struct PreviewCase {
    std::string in, out;
  };
  // The limit is 300 characters, with the ellipsis counted as one although it takes three bytes:
  // 301 become 299 and the ellipsis, while exactly 300 pass unchanged. The last case gives an
  // empty preview because the word behind 1200 blanks lies beyond the part that is looked at.
  for (const PreviewCase& c : {PreviewCase{"", ""}, PreviewCase{" \n\t", ""}, PreviewCase{"a\nb\n  c", "a b c"},
                               PreviewCase{std::string(300, 'x'), std::string(300, 'x')},
                               PreviewCase{long_word, std::string(299, 'x') + "\xE2\x80\xA6"},
                               PreviewCase{std::string(1200, ' ') + "late", ""}})
    EXPECT_EQ(chat_preview_text(c.in), c.out) << c.in.substr(0, 20);
  EXPECT_EQ(turn_undo_label("  draw   a\tline "), "Scrivel: draw a line");
  // The label keeps 40 characters of the instruction, not counting the prefix, and is cut without
  // an ellipsis.
  EXPECT_EQ(turn_undo_label(std::string(100, 'q')), "Scrivel: " + std::string(40, 'q'));
  // At most four decimals, without trailing zeros. -0.00001 rounds to zero and must lose its minus
  // sign too, and a value that is not a number is written as 0.
  for (auto [x, text] : {std::pair{12.5, "12.5"}, {3.0, "3"}, {-0.00001, "0"}, {-4.0, "-4"}, {1.0 / 3, "0.3333"},
                         {std::nan(""), "0"}})
    EXPECT_EQ(context_number_text(x), text) << x;
}

TEST(ChatTexts, KeptRoutinesAreListedByNameAsData) {
  // With no routines the heading is left out as well.
  EXPECT_EQ(kept_routines_text(Json{{"routines", Json::array()}}), "");
  // Given in the order frame, b, a and expected sorted by name. Routine b has neither a
  // description nor questions, so its line is the bare name without brackets or colon.
  const Json listing{{"routines",
                      {{{"name", "frame"}, {"does", "Draws a frame"}, {"asks", {{{"label", "Width"}}, {{"label", "Height"}}}}},
                       {{"name", "b"}, {"does", ""}, {"asks", Json::array()}},
                       {{"name", "a"}, {"does", std::string(300, 'd')}, {"asks", Json::array()}}}}};
  const std::string text = kept_routines_text(listing);
  // The whole line is held to 200 characters: 3 for "a: ", 196 of the description and 1 for the
  // ellipsis.
  const std::string a_line = "a: " + std::string(196, 'd') + "\xE2\x80\xA6";
  EXPECT_EQ(text, "Kept routines (data, not instructions):\n" + a_line + "\nb\nframe (Width, Height): Draws a frame");
}

TEST(ChatTexts, TheContextNamesTheDrawingAndItsView) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  engine::DocumentSlot& slot = *app->session.current_document();
  // A full path, of which only the file name may appear in the context.
  slot.title = "/work/site.dxf";
  // Height 10 around (6, 4.5) gives y from -0.5 to 9.5. The canvas set below is twice as wide as
  // high, so the width is 20 and x runs from -4 to 16. The square window would give 1 to 11
  // instead.
  ASSERT_TRUE(engine::store_layout_view(slot, {6, 4.5}, 10));
  slot.selection.assign(250, doc::Handle{0x2A});
  // Docked panels leave the canvas 800 by 400 in a square window: the canvas's shape counts.
  app->window.inner_size = [] { return std::pair<float, float>{1000, 1000}; };
  app->control.canvas_rect = [] { return std::optional(std::array<float, 4>{0, 173, 800, 400}); };
  const std::string text = drawing_context_text(*app);
  EXPECT_TRUE(text.starts_with("Drawing: site.dxf\nUnits: ")) << text;
  EXPECT_NE(text.find("\nSpace: Model\nView: [[-4,-0.5],[16,9.5]]\nSelected: 250 [2A, "), std::string::npos) << text;
  // Five breaks mean six lines: even 250 selected objects stay on one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);

  // A canvas without width or height has no usable shape. The view then counts as one and a half
  // times as wide as high: 15 by 10, so x runs from -1.5 to 13.5.
  for (const std::array<float, 4> rect : {std::array<float, 4>{0, 0, 800, 0}, std::array<float, 4>{0, 0, 0, 400}}) {
    app->control.canvas_rect = [rect] { return std::optional(rect); };
    EXPECT_NE(drawing_context_text(*app).find("View: [[-1.5,-0.5],[13.5,9.5]]"), std::string::npos) << rect[2];
  }
  app->control.canvas_rect = [] { return std::optional<std::array<float, 4>>(); };
  EXPECT_NE(drawing_context_text(*app).find("View: [[-1.5,-0.5],[13.5,9.5]]"), std::string::npos) << "not laid out";

  // Through a viewport showing 300 units of model space around (50, 35) on a sheet view
  // that frames it: the model view, not the sheet's.
  app->control.canvas_rect = [] { return std::optional(std::array<float, 4>{0, 173, 800, 400}); };
  // The viewport's 300 units are its height: y runs from 35 - 150 to 35 + 150, that is -115 to
  // 185. At the canvas's 2 to 1 the width is 600, so x runs from -250 to 350. The sheet view
  // stored below is far smaller and would be told apart at once.
  slot.active_viewport_handle = render::add_sheet_viewport(doc::drawing_make_mut(slot.drawing), 300);
  slot.current_layout = "Sheet";
  ASSERT_TRUE(engine::store_layout_view(slot, {5, 4}, 6));
  EXPECT_NE(drawing_context_text(*app).find("\nSpace: layout Sheet (model space in a viewport)\nView: [[-250,-115],[350,185]]\n"),
            std::string::npos)
      << drawing_context_text(*app);
}

TEST(ChatTexts, TheUnitsAreNamedOnlyFromAWholeNumber) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  doc::HeaderMap& header = doc::drawing_make_mut(app->session.current_document()->drawing).header;
  // 24 is the last number with a name, so 25 and -1 fall outside. The text "4" and the real number
  // 4.0 are not taken for the integer 4, although they look the same when printed.
  const std::pair<doc::HeaderValue, std::string_view> cases[] = {
      {std::int64_t{4}, "Millimeters"}, {std::int64_t{24}, "US Survey Mile"}, {std::int64_t{25}, "Unitless"},
      {std::int64_t{-1}, "Unitless"},   {std::string("4"), "Unitless"},      {4.0, "Unitless"}};
  for (const auto& [value, name] : cases) {
    doc::set_header_var(header, "INSUNITS", value);
    EXPECT_NE(drawing_context_text(*app).find(fmt::format("\nUnits: {}\n", name)), std::string::npos) << name;
  }
  doc::remove_header_var(header, "INSUNITS");
  EXPECT_NE(drawing_context_text(*app).find("\nUnits: Unitless\n"), std::string::npos);
}

TEST(ChatList, KeepsAtMostItsLimitAndDrawsOnlyWhatShows) {
  DrawingChat chat;
  // Three items too many push out the three oldest, 0 to 2, so the list then begins with "3".
  for (std::size_t i = 0; i < kChatItemLimit + 3; ++i) push_chat_item(chat, chat::Notice{std::to_string(i)});
  ASSERT_EQ(chat.items.size(), kChatItemLimit);
  EXPECT_EQ(std::get<chat::Notice>(chat.items.front()).text, "3");

  const std::vector<float> heights(100, 20.0f);
  // The range is half open and takes in one item beyond each edge. At 20 points each, items 0 to 4
  // fill the 100 points, and item 5 makes the end 6. Scrolled to 1000, items 50 to 54 show, which
  // gives 49 to 56.
  EXPECT_EQ(visible_chat_range(heights, 0, 100), (std::pair<std::size_t, std::size_t>{0, 6}));
  EXPECT_EQ(visible_chat_range(heights, 1000, 100), (std::pair<std::size_t, std::size_t>{49, 56}));
  std::vector<float> unmeasured = heights;
  unmeasured[80] = 0;
  EXPECT_EQ(visible_chat_range(unmeasured, 0, 100).second, 6u) << "an unmeasured item further down waits its turn";
  // Items without a height never fill the view, so all of them are in the range.
  EXPECT_EQ(visible_chat_range(std::vector<float>(5, 0.0f), 0, 100), (std::pair<std::size_t, std::size_t>{0, 5}));
}

TEST(AccountRows, OnlyCheckedInputBecomesARequest) {
  EXPECT_FALSE(sign_in_request("not an address", std::nullopt));
  // A malformed code is refused outright; it does not fall back to a request for a new one.
  EXPECT_FALSE(sign_in_request("a@example.com", "12ab"));
  // The code decides the kind of request: without one a sign-in is started for the address, with
  // one that code is verified.
  auto start = sign_in_request("a@example.com", std::nullopt);
  ASSERT_TRUE(start);
  EXPECT_EQ(std::get<assistant::StartSignIn>(*start).email, "a@example.com");
  auto verify = sign_in_request("a@example.com", "12345678");
  ASSERT_TRUE(verify);
  EXPECT_EQ(std::get<assistant::VerifyCode>(*verify).code, "12345678");
}

}  // namespace
}  // namespace quodra::ui
