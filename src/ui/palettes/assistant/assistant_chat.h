// The interface side of assistant turns: the chat of each open drawing, the one turn
// that may run at a time, and what the user does with a finished turn. A turn begins
// and ends through the engine's assistant commands, so the whole turn is one undo step;
// the back end's worker only reaches the drawing through the tool calls the frame runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "assistant/agent_turn.h"
#include "assistant/pictures.h"
#include "engine/state/drawing_ptr.h"
#include "engine/sysvars/turn_changes.h"
#include "ui/palettes/assistant/assistant_pictures.h"
#include "ui/palettes/assistant/routine_keep.h"

namespace quodra::ui {

struct AppState;
struct AppPrefs;

inline constexpr std::size_t kChatItemLimit = 400;
inline constexpr std::size_t kChatTextBytes = 65536;
inline constexpr std::uint64_t kChatPictureLimit = 20;
inline constexpr std::uint8_t kNoPictureNotice = 255;
inline constexpr std::uint8_t kChatFullOfPictures = 5;
inline constexpr std::string_view kNeedsFullUndo = "Scrivel needs full undo (UNDO Control All).";

namespace chat {
struct Instruction {
  std::string text;
  std::vector<assistant::AssistantPicture> pictures;
};
struct AssistantText {
  std::string text;
};
struct Activity {
  std::string tool;   ///< preview of the tool's name
  std::string input;  ///< preview of its label
  std::uint8_t state = 2;  ///< 2 running; then bit 0 set for success, 0 failed or never finished
  std::string result;
  std::string detail;
  std::optional<RecordedRoutine> routine;  ///< what a "routine" step wrote, offered for keeping
  std::optional<std::string> code;  ///< what the step ran, when it ran code (at most kChatTextBytes)
};
struct Outcome {
  assistant::TurnEnd end;
  std::uint32_t steps = 0;
};
struct Notice {
  std::string text;
};
struct Undone {};
}  // namespace chat

using ChatItem = std::variant<chat::Instruction, chat::AssistantText, chat::Activity, chat::Outcome, chat::Notice,
                              chat::Undone>;

struct DrawingChat {
  std::vector<ChatItem> items;
  std::uint64_t cost = 0;      ///< billionths of a US dollar, saturating
  std::uint64_t pictures = 0;  ///< sent in this chat, saturating
  std::string routines_text;   ///< the kept-routines text last sent in this chat
};

struct PendingTurn {
  std::string label;
  std::string progress;
  engine::DrawingPtr snapshot;
  std::uint64_t turn_id = 0;
  std::uint64_t drawing_id = 0;
  bool stop_requested = false;
};

/// What the last finished turn changed, for Keep, Undo and Zoom to changes.
struct TurnChangeRecord {
  engine::TurnChanges changes;
  std::uint64_t added = 0, modified = 0, erased = 0;
  std::uint64_t record_id = 0;
  std::uint64_t drawing_id = 0;
  std::optional<std::string> undo_refusal;
};

struct AssistantChatState {
  std::string instruction;
  std::vector<assistant::AssistantPicture> pending_pictures;
  std::uint8_t picture_notice = kNoPictureNotice;
  /// What the picture sources handed over since the panel last took it.
  std::vector<DeliveredPicture> delivered;
  std::map<std::uint64_t, DrawingChat> chats;
  std::optional<PendingTurn> pending;
  std::optional<TurnChangeRecord> record;
  std::optional<std::pair<std::uint64_t, std::string>> panel_error;
  std::vector<std::uint64_t> abandoned;
  double stop_grace_ms = 2000;
  /// The stop asked of the back end for the pending turn, so that it is asked once.
  bool stop_sent = false;
};

/// At most 1200 characters looked at, white space folded to single spaces, at most 300
/// characters kept (299 and "…" when longer).
std::string chat_preview_text(std::string_view text);
/// "Scrivel: " and the instruction's first 40 characters, white space folded.
std::string turn_undo_label(std::string_view instruction);
/// Appends the item, dropping the oldest beyond kChatItemLimit.
void push_chat_item(DrawingChat& chat, ChatItem item);

/// The six-line context of the active drawing sent with an instruction; its view has
/// the canvas's shape (1.5 wide to 1 high before the canvas was laid out).
std::string drawing_context_text(const AppState& app);
/// The kept routines of a routine listing ({"routines": [{name, does, asks}]}) as data
/// for the assistant, by name; empty without routines.
std::string kept_routines_text(const nlohmann::json& listing);
/// A number with at most four decimals, trailing zeros and point dropped; "0" for -0
/// and numbers that are not finite.
std::string context_number_text(double x);

/// Whether the back end's account state lets an instruction go (signed in with credits
/// or the developer connection).
bool account_allows_instructions(const AppState& app);

/// Starts a turn from the instruction box; a refusal becomes the panel error.
void send_instruction(AppState& app, AssistantChatState& state, const AppPrefs& prefs);
/// Applies the back end's events; true when the pending turn finished.
bool pump_assistant_events(AppState& app, AssistantChatState& state);
void finish_turn(AppState& app, AssistantChatState& state, const assistant::TurnOutcome& outcome);
/// The panel's Stop: ends the turn's LISP work and asks the back end once; the turn ends
/// with its last event.
void request_stop(AppState& app, AssistantChatState& state);
/// Stops the pending turn and ends it before returning, waiting a bounded time.
void stop_turn(AppState& app, AssistantChatState& state);
/// Keep: the changes stay and the turn can no longer be undone from the panel.
void keep_turn(AppState& app, AssistantChatState& state);
void undo_turn(AppState& app, AssistantChatState& state);
void new_chat(AppState& app, AssistantChatState& state);
void turn_on_full_undo(AppState& app, AssistantChatState& state);
void zoom_to_turn_changes(AppState& app, AssistantChatState& state);
void forget_closed_drawings(AppState& app, AssistantChatState& state);
/// Once a frame, whether or not the panel shows.
void assistant_chat_frame(AppState& app, AssistantChatState& state);

/// The text shown for a turn that did not end as asked.
std::string outcome_text(const chat::Outcome& outcome);

}  // namespace quodra::ui
