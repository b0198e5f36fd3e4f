// The docked assistant panel: the first-use privacy notice, the account line with the
// tier choice and New chat, the active drawing's chat, the review of the last turn
// (Keep, Undo, Zoom to changes) and the instruction area with Send or Stop. What the
// user asks for is collected as requests while the panel draws and carried out after.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assistant/account_service.h"
#include "dock/screen_rect.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/palettes/assistant/assistant_pictures.h"
#include "ui/palettes/assistant/assistant_menus.h"
#include "ui/palettes/assistant/kept_routines_list.h"
#include "ui/palettes/assistant/message_text.h"
#include "ui/palettes/assistant/panel_requests.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/window_drop.h"

namespace quodra::ui {

struct AppState;
struct AppPrefs;

/// The chat list's measured item heights, so that items out of view cost nothing.
struct ChatListLayout {
  std::vector<float> heights;
  float width = 0;
  std::uint64_t drawing = 0;
  bool follow_end = true;
};

/// A selection of a text field and its caret, in the field's own character positions.
struct BoxRange {
  int start = 0, end = 0, cursor = 0;
  bool empty() const { return start == end; }
};

struct AssistantPanelState {
  AssistantChatState chat;
  ChatListLayout list;
  bool box_emptied = false;  ///< the instruction was sent: the field lets go of its copy
  /// The box's selection (and caret) in the field's own character positions, stored in
  /// each frame the box has the focus: what its edit menu acts on.
  BoxRange menu_range;
  std::optional<std::string> menu_item;  ///< the edit menu's chosen id, applied once the box has the focus again
  bool menu_focus = false;               ///< the box is to take the focus back for `menu_item`
  std::string email, code;   ///< typed into the sign-in rows
  PictureTextures textures;
  std::optional<PictureDropZone> picture_drop_zone;  ///< refreshed each frame the panel shows
  KeptRoutinesListState kept;
  TextFocusMarker box_focus;  ///< the instruction box's
  unsigned box_id = 0;        ///< the instruction box's toolkit id when it was last drawn
  MenuOpenMark input_menu;    ///< the instruction box's edit menu
  bool erased_open = false;   ///< the turn review's list of erased objects is open
};

/// Whether pictures may be attached now: the assistant turned on, an account state that
/// lets instructions go, and a drawing open.
bool assistant_takes_pictures(const AppState& app, const AppPrefs& prefs);

/// Once a frame, before dropped files are opened: the pictures dropped onto the chat go
/// with the next instruction (not while a turn runs); gives back the files left to be
/// opened as usual, in order. A drop onto a floating panel window comes with its site;
/// without one it is the main window's, as its frame now stands.
std::vector<std::string> take_dropped_pictures(AppState& app, AssistantPanelState& state, const AppPrefs& prefs,
                                               std::vector<std::string> dropped,
                                               const std::optional<DropSite>& site);

/// Whether a routine offer's name field in any drawing's chat held the keyboard focus in
/// `frame` or the one before.
bool any_recent_text_focus(const std::map<std::uint64_t, DrawingChat>& chats, std::uint64_t frame);
/// Whether a text field of the panel, of its chats or of the Routines page holds the
/// keyboard focus, or did in the previous frame: the command line then leaves the keys
/// to it.
bool assistant_focus_test(const AppState& app, const AssistantPanelState& state);
/// Whether one of the assistant's menus is open, or closed in the previous frame: the
/// frame's keys are the menu's.
bool assistant_menu_open(const AppState& app, const AssistantPanelState& state);

/// The account request of the sign-in rows: a code for a well-formed address, the
/// sign-in for an eight-digit code; none for input that does not pass its check.
std::optional<assistant::AccountRequest> sign_in_request(std::string_view email, std::optional<std::string_view> code);

/// The hover text of a tier: what it is for and its usual credits an instruction.
std::string tier_hover_text(bool precision);

/// What the account line at the top of the panel shows for an account state: its text
/// (translated), the caption of the button that leads to the account page, whether the
/// free-credits prompt also gets an "Apply" button, and whether the text is a warning.
struct AccountLine {
  std::string text;
  std::optional<std::string> button;
  bool apply = false;
  bool warning = false;
};
/// `chat_cost` is the active chat's cost in billionths of a US dollar.
AccountLine account_line(const assistant::CreditsLine& line, std::uint64_t chat_cost);

/// The tier the selector shows as chosen, and whether Precision can be chosen: it needs
/// 18 bought credits unless the account state cannot tell (a notice, the developer
/// connection, signed out); out of credits it is never offered.
struct TierChoices {
  bool precision_shown = false;
  bool precision_enabled = false;
};
TierChoices tier_choices(const assistant::CreditsLine& line, bool stored_precision);

/// The items' indices to draw for a list scrolled to `scroll` in a view `view_height`
/// tall: first and one past the last; items without a measured height count as visible.
std::pair<std::size_t, std::size_t> visible_chat_range(const std::vector<float>& heights, float scroll,
                                                       float view_height);

/// Carries out the requests of a frame in the order they were queued.
void run_panel_requests(AppState& app, AssistantPanelState& state, AppPrefs& prefs,
                        std::vector<AssistantPanelAction> requests);

/// One frame of the panel in `region` (screen points).
void show_assistant_panel(AppState& app, AssistantPanelState& state, AppPrefs& prefs, const dock::ScreenRect& region);

/// The chat list alone, for the list's own measurements; `after_items` draws what
/// follows the items inside the list's scrolling.
void chat_list(AppState& app, AssistantPanelState& state, DrawingChat& chat, float height,
               std::vector<AssistantPanelAction>& requests, const std::function<void()>& after_items = {});

}  // namespace quodra::ui
