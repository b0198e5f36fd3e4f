// The settings of an attribute definition being made, their starting values from the
// drawing, their reading from a structured call, and the definition geometry built
// from them; shared by the `attdef` call and the ATTDEF command.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The six modes, stored in AFLAGS as the bits 1, 2, 4, 8, 16, 32 in this order.
struct AttributeModes {
  bool invisible = false;
  bool constant = false;
  bool verify = false;
  bool preset = false;
  bool lock_position = true;
  bool multiline = false;
};

std::int64_t attribute_mode_bits(const AttributeModes& modes);
AttributeModes attribute_modes_from_bits(std::int64_t bits);

struct AttdefSettings {
  std::string tag;
  std::string prompt;
  std::string default_value;  // may hold line feeds with multiple lines
  std::string style = "Standard";
  double height = 0.2;
  double rotation = 0.0;  // radians
  double width = 0.0;     // boundary width of a multiple-lines definition, 0 none
  AttributeModes modes;
  doc::TextHAlign halign = doc::TextHAlign::Left;
  doc::TextVAlign valign = doc::TextVAlign::Baseline;
};

/// The tag trimmed, checked (not blank, no white space inside, at most 255 characters)
/// and with ASCII letters upper-cased; otherwise the message to show.
std::expected<std::string, std::string> check_attribute_tag(std::string_view text);

/// TEXTSIZE read as a positive finite real; 0.2 when it cannot be.
double current_text_size(const Session& session);
/// The fixed height of the text style of that name (ASCII case ignored); none when it
/// has none or the style does not exist.
std::optional<double> style_fixed_height(const Session& session, std::string_view style);
/// The record of the attribute definition drawn last in the current space.
std::optional<doc::Attrib> last_attribute_definition(const Session& session);

AttdefSettings attdef_defaults(const Session& session);
std::expected<AttdefSettings, CommandError> attdef_settings_from_args(const Session& session, const Json& args);

/// The definition placed at `first` (the point its justification names; Align and Fit:
/// the baseline's first end, `second` its other end).
std::expected<doc::AttDef, std::string> attdef_build(const AttdefSettings& setup, geom::Vec2 first,
                                                    std::optional<geom::Vec2> second);
/// The definition one line under the previous one, with its text settings.
std::expected<doc::AttDef, std::string> attdef_below_previous(AttdefSettings setup, const doc::Attrib& previous);

/// The modes line ATTDEF shows at its start and after every mode switch.
std::string attribute_modes_line(const AttributeModes& modes);

HandlerResult attdef_handler(Session& session, const Json& args);

}  // namespace quodra::engine
