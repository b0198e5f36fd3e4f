// What the pickers' drop-downs list and what a choice hands back: the name list behind
// every picker button, the selection lists that write a property change for the selected
// objects into a slot, and the current-property lists that write a command.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;
struct CommandCall;

struct ColorChoice {
  std::string_view label;
  int value = 0;
};
/// ByLayer (256), ByBlock (0) and the standard colours 1 to 7.
extern const std::array<ColorChoice, 9> COLOR_CHOICES;

/// A lineweight entry: a named one ("ByLayer", "ByBlock", "Default") or, with an
/// empty name, a width in hundredths of a millimetre.
struct LineweightChoice {
  std::string_view name;
  std::uint16_t hundredths = 0;
};
/// "ByLayer", "ByBlock", "Default", then the 24 standard widths.
extern const std::array<LineweightChoice, 27> LINEWEIGHT_CHOICES;
/// The label of entry i: the named entries translated, widths as "0.25 mm".
std::string lineweight_choice_label(std::size_t i);
/// The value of entry i: the untranslated name, or the width in millimetres.
nlohmann::json lineweight_choice_value(std::size_t i);

struct YesNoEntry {
  std::string_view label;
  bool value = false;
};
/// "Yes" (true), then "No" (false).
extern const std::array<YesNoEntry, 2> YES_NO_CHOICES;

struct JustificationChoice {
  std::string_view label;
  std::string_view code;
};
extern const std::array<JustificationChoice, 13> JUSTIFICATION_CHOICES;

/// How a name list shows a name: exactly "ByLayer" or "ByBlock" translated, any other
/// name as it is.
std::string_view name_label(std::string_view name);
/// One entry per name; the chosen name exactly as given, or nothing.
std::optional<std::string> name_list(std::span<const std::string> names);
/// "Yes" then "No"; the chosen truth value, or nothing.
std::optional<bool> yes_no_list();

/// "ByLayer", "ByBlock", then the given names less those that are exactly one of the two.
std::vector<std::string> linetype_list_names(std::span<const std::string> names);
/// A transparency text as the slider reads it: an optional "+" and decimal digits up to
/// 255; none for anything else ("ByLayer", "*VARIES*", ""), where the slider starts at 0.
std::optional<std::uint8_t> transparency_percent_text(std::string_view text);

// Selection lists: a choice replaces `slot` with {"handles": [...], key: value}.
void linetype_list(std::span<const std::string> handles, std::span<const std::string> names,
                   std::optional<base::JsonValue>& slot);
void plot_style_list(std::span<const std::string> handles, std::span<const std::string> names,
                     std::optional<base::JsonValue>& slot);
void lineweight_list(std::span<const std::string> handles, std::optional<base::JsonValue>& slot);
/// ByLayer, ByBlock and a 0-90 "Percent" slider that writes when released away from the
/// current value; the slider does not close the drop-down.
void transparency_list(std::span<const std::string> handles, std::string_view current_text,
                       std::optional<base::JsonValue>& slot);
void justification_list(std::span<const std::string> handles, std::optional<base::JsonValue>& slot);
void flag_list(std::span<const std::string> handles, std::string_view key, std::optional<base::JsonValue>& slot);
/// The loaded hatch patterns as tiles, `current` marked; the picked name (also the
/// current one: the row writes it either way), which closes the drop-down.
std::optional<std::string> hatch_pattern_list(AppState& app, std::string_view current);

// Current-property lists: a choice replaces the command slot.
void current_color_list(std::optional<CommandCall>& slot);
void current_lineweight_list(std::optional<CommandCall>& slot);

}  // namespace quodra::ui
