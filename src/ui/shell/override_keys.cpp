#include "ui/shell/override_keys.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "base/utf8.h"
#include "engine/session/operations.h"
#include "engine/session/temp_override_keys.h"
#include "engine/snap/osnap_modes.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/window_keys.h"

namespace quodra::ui {

namespace {

constexpr char32_t kNoKeyChar = U'\uFFFD';
constexpr std::size_t kMostHeldKeys = 8;

// Whether the prompt asks for a point the drafting aids act on.
bool point_prompt(const engine::Prompt& p) {
  if (!p.point || p.select) return false;
  if (p.request) return !(p.accepts_pick || p.single_object);  // a routine's object pick
  return !(p.text.size() >= 6 && p.text.starts_with("Select"));
}

engine::TempOverride override_for(AppState& app, const HeldKeys& held) {
  if (app.assistant_turn && !nested_command_flag()) return {};
  const std::optional<engine::Prompt> prompt = engine::active_prompt(app.session);
  if (!prompt || !point_prompt(*prompt)) return {};
  if (!app.session.settings.tempoverrides || held.widget_focus) return {};
  const Modifiers& m = held.modifiers;
  if (!m.shift || m.alt || m.ctrl || m.super) return {};
  std::u32string chars;
  for (int key : held.keys) {
    if (chars.size() == kMostHeldKeys) break;
    chars.push_back(key_char(key));
  }
  engine::TempOverride o = engine::classify_temp_override(true, chars);
  // A letter typed into the command line is text, not an override.
  if (o.kind >= engine::TempOverride::SnapOff && app.command_line && !app.command_line->line.empty()) return {};
  return o;
}

// What the status bar says while an override key is held: what it does to the pick, and
// that letting go without a pick types its letter.
std::string override_notice(const engine::TempOverride& o, char32_t key, char32_t letter, bool used) {
  std::string what;
  switch (o.kind) {
    case engine::TempOverride::SnapOff: what = "running object snaps toggled"; break;
    case engine::TempOverride::Tracking: what = "object snap tracking toggled"; break;
    case engine::TempOverride::Polar: what = "polar tracking toggled"; break;
    case engine::TempOverride::OneSnap: what = std::string(engine::osnap_mode_name(o.snap_mode)) + " snap only"; break;
    default: what = "object snaps, grid snap and tracking off"; break;
  }
  std::string k, l;
  base::append_utf8(k, key);
  base::append_utf8(l, letter);
  if (used) return fmt::format("Shift+{}: {} for this pick", k, what);
  return fmt::format("Shift+{} held: {} for a pick; let go without one to type {}", k, what, l);
}

// The override key came up (or stopped counting): its letter reaches the command line
// ahead of this frame's typing, unless a pick used the override meanwhile.
void give_back_letter(AppState& app, std::vector<RawEvent>& events) {
  AppState::HeldOverrideLetter& h = app.held_override_letter;
  if (!h.used && h.letter) events.insert(events.begin(), TextEvent{*h.letter});
  if (!h.notice.empty() && app.status_notice.text == h.notice) app.status_notice.text.reset();
  h = {};
}

}  // namespace

char32_t key_char(int key) {
  if (key >= kKeyA && key <= kKeyZ) return U'A' + char32_t(key - kKeyA);
  if (key >= kKey0 && key <= kKey9) return U'0' + char32_t(key - kKey0);
  switch (key) {
    case kKeyDown: return U'\u23F7';
    case kKeyLeft: return U'\u23F4';
    case kKeyRight: return U'\u23F5';
    case kKeyUp: return U'\u23F6';
    case kKeyApostrophe: return U'\'';
    case kKeyComma: return U',';
    case kKeyMinus: return U'\u2212';
    case kKeyPeriod: return U'.';
    case kKeySlash: return U'/';
    case kKeySemicolon: return U';';
    case kKeyEqual: return U'=';
    case kKeyLeftBracket: return U'[';
    case kKeyBackslash: return U'\\';
    case kKeyRightBracket: return U']';
    case kKeyGraveAccent: return U'`';
    case kKeyKpDecimal: return U'.';
    case kKeyKpDivide: return U'/';
    case kKeyKpAdd: return U'+';
    case kKeyKpEqual: return U'=';
    default: return kNoKeyChar;
  }
}

// The command line gets a whole batch of typed keys in one frame while the toolkit shows
// one change of each key a frame: when the frame's events go on past the override key
// (it came up, another key went down, other text was typed), the user is typing, whatever
// the toolkit still shows as held.
bool typing_past(const std::vector<RawEvent>& events, const HeldKeys& held, const engine::TempOverride& o) {
  return std::ranges::any_of(events, [&](const RawEvent& e) {
    if (const auto* t = std::get_if<TextEvent>(&e)) {
      const engine::TempOverride typed = engine::classify_temp_override(true, std::u32string(1, t->code_point));
      return typed.kind != o.kind || typed.snap_mode != o.snap_mode;
    }
    const auto* k = std::get_if<KeyEvent>(&e);
    if (!k || k->repeat || (k->key >= kKeyLeftShift && k->key <= kKeyMenu)) return false;
    return !k->pressed || std::ranges::find(held.keys, k->key) == held.keys.end();
  });
}

// The characters the held override key types by repeating itself are part of the hold,
// also when they come late (held input let go after the key came up): never typed.
void drop_repeated_letters(std::vector<RawEvent>& events, const AppState::HeldOverrideLetter& h) {
  if (h.kind < engine::TempOverride::SnapOff) return;
  bool after_repeat = false;
  std::erase_if(events, [&](const RawEvent& e) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      const engine::TempOverride of_key = engine::classify_temp_override(true, std::u32string(1, key_char(k->key)));
      after_repeat = k->pressed && k->repeat && of_key.kind == h.kind && of_key.snap_mode == h.snap_mode;
      return false;
    }
    const auto* t = std::get_if<TextEvent>(&e);
    if (!t || !after_repeat) return false;
    after_repeat = false;
    const engine::TempOverride typed = engine::classify_temp_override(true, std::u32string(1, t->code_point));
    return typed.kind == h.kind && typed.snap_mode == h.snap_mode;
  });
}

void apply_override_keys(AppState& app, const HeldKeys& held, std::vector<RawEvent>& events) {
  drop_repeated_letters(events, app.held_override_letter);
  engine::TempOverride o = override_for(app, held);
  if (o.kind >= engine::TempOverride::SnapOff && typing_past(events, held, o)) o = {};
  AppState::HeldOverrideLetter& h = app.held_override_letter;
  const bool takes_letter = o.kind >= engine::TempOverride::SnapOff;
  if (!(takes_letter && h.kind == o.kind && h.snap_mode == o.snap_mode)) give_back_letter(app, events);
  app.session.temporary_override = o;
  if (!takes_letter) return;
  // The key is down: its letter waits until it is known whether a pick uses it.
  h.kind = o.kind;
  h.snap_mode = o.snap_mode;
  std::erase_if(events, [&](const RawEvent& e) {
    const auto* t = std::get_if<TextEvent>(&e);
    if (!t) return false;
    const engine::TempOverride typed = engine::classify_temp_override(true, std::u32string(1, t->code_point));
    if (typed.kind != o.kind || typed.snap_mode != o.snap_mode) return false;
    if (!h.letter) h.letter = t->code_point;  // the key's repeats type nothing more
    return true;
  });
  if (held.pointer_down) h.used = true;
  const char32_t key = held.keys.empty() ? kNoKeyChar : key_char(held.keys.front());
  h.notice = override_notice(o, key, h.letter.value_or(key), h.used);
  set_status_message(app, h.notice);
}

void read_override_keys(AppState& app) {
  const ImGuiIO& io = ImGui::GetIO();
  HeldKeys held;
  held.modifiers = Modifiers{io.KeyCtrl, io.KeyShift, io.KeyAlt, io.KeySuper, false};
  held.widget_focus = toolkit_text_edit_active();
  const int last = std::min<int>(kScancodeCount, IM_ARRAYSIZE(io.KeysDown)) - 1;
  for (int button = 0; button < 3; ++button) held.pointer_down = held.pointer_down || io.MouseDown[button];
  // The toolkit holds the keys by the window system's numbers.
  for (int scancode = 0; scancode <= last; ++scancode) {
    if (!io.KeysDown[scancode]) continue;
    const int key = key_of_scancode(scancode);
    // The modifier keys themselves are read as the modifiers.
    if (key != 0 && !is_modifier_key(key)) held.keys.push_back(key);
  }
  // The frame's events wait in the command line's state, made once the first event came.
  std::vector<RawEvent> none;
  apply_override_keys(app, held, app.command_line ? app.command_line->frame_events : none);
}

}  // namespace quodra::ui
