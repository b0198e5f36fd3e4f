#include "ui/menus/keyboard_shortcuts.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "ui/shell/command_line_state.h"
#include "ui/menus/menu_bar.h"
#include "ui/shell/app_state.h"
#include "ui/shell/clipboard_exchange.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {

// clang-format off
const std::array<KeyboardShortcut, 31> KEYBOARD_SHORTCUTS = {{
    {"Cmd+Shift+A", "pickstyle"},
    {"Cmd+Shift+Z", "redo"},
    {"Cmd+Z", "u"},
    {"Cmd+Y", "redo"},
    {"Cmd+N", "new"},
    {"Cmd+W", "close"},
    {"Cmd+O", "ui.open"},
    {"Cmd+Shift+S", "ui.saveas"},
    {"Cmd+S", "qsave"},
    {"Cmd+P", "plot"},
    {"Cmd+A", "selectall"},
    // The clipboard keys take their presses before these rows (collect_clipboard_commands),
    // giving the same commands; the rows stand for the menus and the catalog.
    {"Cmd+Shift+C", "copybase"},
    {"Cmd+C", "copyclip"},
    {"Cmd+X", "cutclip"},
    {"Cmd+Shift+V", "pasteblock"},
    {"Cmd+V", "pasteclip"},
    {"Cmd+1", "ui.panel.properties"},
    {"Cmd+3", "ui.toggle.toolsets"},
    {"Cmd+5", "ui.panel.assistant"},
    {"Cmd+9", "ui.toggle.cmdline"},
    {"F1", "ui.dialog.commands"},
    {"F2", "ui.toggle.history"},
    {"F3", "osnap"},
    {"F5", "isoplane"},
    {"Cmd+E", "isoplane"},
    {"F7", "grid"},
    {"F8", "ortho"},
    {"F9", "snap"},
    {"F10", "polar"},
    {"F11", "otrack"},
    {"F12", "dynmode"},
}};
// clang-format on

namespace {

struct ParsedShortcut {
  KeyChord chord;
  const KeyboardShortcut* row;
};

// The table's chords, read once.
const std::vector<ParsedShortcut>& parsed_shortcut_table() {
  static const std::vector<ParsedShortcut> table = [] {
    std::vector<ParsedShortcut> rows;
    for (const KeyboardShortcut& s : KEYBOARD_SHORTCUTS)
      if (std::optional<KeyChord> c = parse_key_chord(s.keys)) rows.push_back({*c, &s});
    return rows;
  }();
  return table;
}

// Takes every press of the chord out of the events, with the text that press typed (a
// digit of Ctrl+1 arrives as text as well, right after its key); true when there was one.
// With `repeats` a key repeat counts as a press too.
bool take_chord(std::vector<RawEvent>& events, const KeyChord& chord, bool apple, bool repeats = false) {
  bool taken = false, its_text = false;
  std::erase_if(events, [&](const RawEvent& e) {
    if (its_text && std::holds_alternative<TextEvent>(e)) return true;
    const auto* k = std::get_if<KeyEvent>(&e);
    if (!k) {
      its_text = false;
      return false;
    }
    KeyEvent key = *k;
    if (repeats) key.repeat = false;
    its_text = chord_pressed(chord, key, apple);
    taken = taken || its_text;
    return its_text;
  });
  return taken;
}

bool is_status_toggle(std::string_view id) {
  for (std::string_view t : {"grid", "snap", "osnap", "ortho", "polar", "otrack", "dynmode", "pickstyle"})
    if (id == t) return true;
  return false;
}

void echo_message(AppState& app, const engine::HandlerResult& r) {
  if (r && r->is_object() && r->contains("message") && (*r)["message"].is_string())
    engine::session_echo(app.session, (*r)["message"].get<std::string>());
}

void run_shortcut(AppState& app, std::string_view id) {
  // A toggle answers with what it now is ("<Ortho on>").
  if (is_status_toggle(id) || id.starts_with("ui.")) return run_structured_or_ui(app, id);
  if (id == "isoplane") {
    // A drawing that cannot change its plane now is no news worth a line.
    return echo_message(app, engine::run_command_handler(app.session, id, nlohmann::json::object()));
  }
  // As a menu pick: what was typed and not sent is dropped, and the command starts as
  // typed at the command line would, with its undo step.
  ui_run_command_id(app, id);
}

}  // namespace


std::vector<std::string_view> shortcut_commands(AppState& app, std::vector<RawEvent>& events, bool text_focus,
                                                bool apple) {
  static const KeyChord razivoduz = *parse_key_chord(kRazivoduzKeys), quit = *parse_key_chord(kQuitKeys);
  std::vector<std::string_view> ids;
  // RazivOduz's chord is taken like Escape: a held key's repeats are presses as well.
  if (take_chord(events, razivoduz, apple, true)) ids.push_back("ui.toggle.razivoduz");
  if (text_focus) return ids;
  for (std::string_view id : collect_clipboard_commands(app, events, apple)) ids.push_back(id);
  // The table's rows in table order: a Shift row takes its press before its plain twin
  // can, and presses made together run in the table's order, not the order typed.
  for (const ParsedShortcut& s : parsed_shortcut_table())
    if (take_chord(events, s.chord, apple) &&
        std::find(ids.begin(), ids.end(), s.row->id) == ids.end())
      ids.push_back(s.row->id);
  if (take_chord(events, quit, apple)) ids.push_back("ui.quit");
  // The assistant's drawing is not the user's to change while it works.
  if (app.assistant_turn && !nested_command_flag())
    std::erase_if(ids, [](std::string_view id) { return !is_ui_command_id(id); });
  return ids;
}

void handle_keyboard_shortcuts(AppState& app, bool text_focus) {
  // The closing prompts have the keyboard until the drawings are closed or kept.
  const bool closing = app.close_requested || app.close_retry || app.exit_after_close_flow ||
                       (app.services.close_flow_running && app.services.close_flow_running(app));
  if (closing) return;
  for (std::string_view id :
       shortcut_commands(app, command_line_state(app).frame_events, text_focus, kAppleKeys))
    run_shortcut(app, id);
}

}  // namespace quodra::ui
