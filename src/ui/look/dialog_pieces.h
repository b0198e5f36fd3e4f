// Small pieces that dialogs share: the window frame of a translated dialog, the plot style
// editor's screening field, the parameters manager's search field, and the test by which
// the Block Definition dialog knows that the pick it started has finished.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

/// Begins a dialog window titled with `title` translated into the interface language. Its
/// identity is the untranslated title, so the place, size and collapsed state the toolkit
/// keeps for it survive a change of language. Otherwise it is an ordinary window: movable,
/// collapsible and resizable, `first_size` until the user sizes it (an axis of 0 fits the
/// content), never smaller than 96 by 32. True when its body is to be drawn; the caller
/// ends the window either way.
struct FirstWindowSize {
  float width = 340, height = 420;
};
bool translated_window(std::string_view title, bool* open, FirstWindowSize first_size = {});

/// Called before the dialog window `label` begins. When the content it laid out in its last
/// frame grew past its height (a message after a refused OK, a row an option shows), the
/// window grows to show all of it, within the display; it never shrinks, so a size the user
/// gave stays at least as large. A translated window with a fitted height does this itself.
void grow_to_content(const char* label);

/// A drag field on a percentage, kept within 0 to 100 and shown with " %"; true when changed.
bool screening_percent_field(std::uint8_t& value);

/// The printf form a drag field shows `value` with: as few decimals as it needs, `most` at
/// most, so 2.5 reads "2.5" and 1 reads "1" ("%.6g" would drop decimals from large values
/// and write huge ones in exponent form).
std::string at_most_decimals_format(double value, int most);

/// The search text field, 170 points wide, with the hint "Search for parameter"; true
/// when the text changed.
bool parameter_search_field(std::string& text);

/// The command that ended last, as the application remembers it.
struct EndedCommand {
  std::string name;
  bool flag = false;
};
/// What the dialog asked the user to pick.
enum class PickKind : std::uint8_t { BasePoint = 0, Objects = 1 };
/// True when the last ended command is exactly the pick's command ("id" for a base
/// point, "select" for objects) and its flag is clear.
bool pick_finished(PickKind kind, const std::optional<EndedCommand>& last);

}  // namespace quodra::ui
