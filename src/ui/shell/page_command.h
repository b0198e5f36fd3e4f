// What the manager pages share: the one command a page leaves for its host each frame,
// the texts pages keep between frames under fixed ids, the number field they edit
// values in, and the host's run of the command with the refusal kept for the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;

/// A catalog command and its JSON arguments, left by a page while it draws and run by
/// its host afterwards. A page leaves at most one a frame: a later one replaces it.
struct PageCommand {
  std::string id;
  base::JsonValue params;
  friend bool operator==(const PageCommand&, const PageCommand&) = default;
};
using PageCommandSlot = std::optional<PageCommand>;

/// A command a control asked for while a manager was drawn; the manager runs the list
/// in order once its window is drawn. `layer` and `field` name the cell that asked (both
/// empty for the toolbar), so that a refusal can be shown beside it.
struct PendingCommand {
  std::string id;
  base::JsonValue params;
  std::string layer;
  std::string field;
};

/// The text kept under `key` between frames (empty until set). Pages keep their
/// selection, new-name text and notice here, so that a page opened again later in the
/// run shows what it showed.
std::string& page_text(std::string_view key);
/// Forgets every kept text (a fresh start for tests).
void forget_page_texts();

/// A value printed with at most four decimals, trailing zeros and point removed: 1 for
/// 1.0, 0.3333 for 1/3.
std::string format_field_number(double value);

/// What a number field reports when it loses the keyboard focus.
struct NumberEntry {
  enum class Kind { None, Value, Invalid };
  Kind kind = Kind::None;
  double value = 0;
};
/// A changed text becomes a value when it reads as a finite real, else an invalid
/// entry; an unchanged or blank one reports nothing.
NumberEntry number_entry_from_text(std::string_view typed, std::string_view shown);

/// A one-line field showing `value`; while it holds the keyboard focus its edit text is
/// kept under `id`, and when it loses the focus it reports the typed entry.
NumberEntry number_field(const char* id, double value, float width);

/// Runs the command through the interface's runner. A refusal (the command's error, or
/// a result naming "ignored" keys) is kept under the command id + "_err" for the page to
/// show beside its field; a success clears it.
void run_page_command(AppState& app, const PageCommandSlot& slot);

/// The refusal kept for a command id, none when its last run succeeded.
std::optional<std::string> page_refusal(std::string_view command_id);
/// Forgets the refusal kept for a command id.
void clear_page_refusal(std::string_view command_id);

/// The refusal kept for a command id, on the current line in the error colour; nothing
/// when there is none.
void show_page_refusal(std::string_view command_id);

/// "Ignored invalid value for: " and the texts of `ignored` joined with ", " (other
/// items skipped); none for anything but a non-empty array.
std::optional<std::string> ignored_notice(const nlohmann::json& result);

}  // namespace quodra::ui
