// What MLINE and the mline call share: the drawing's multiline settings, the
// justification words and the look-up of a multiline style by name.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "doc/entity/entity.h"
#include "doc/mline_style.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// The most vertices one multiline is drawn with.
inline constexpr std::size_t kMaxMLineVertices = 20000;

struct MLineSettings {
  double scale = 1.0;
  doc::MLineJustification justification = doc::MLineJustification::Top;
};

/// CMLSCALE (a number or a text that reads as one; else 20 in a metric drawing, 1
/// otherwise) and CMLJUST (1 Zero, 2 Bottom, anything else Top); (1, Top) without a
/// drawing.
MLineSettings mline_settings(const Session& session);

/// "top"/"t", "zero"/"z", "bottom"/"b" in any case, blanks around ignored.
std::optional<doc::MLineJustification> parse_mline_justification(std::string_view text);

/// "Top", "Zero" or "Bottom".
std::string_view mline_justification_display(doc::MLineJustification j);

/// A copy of the drawing's style of that (trimmed, case-blind) name, or "Cannot find
/// multiline style "{name}".", or no active document.
std::expected<doc::MLineStyle, CommandError> find_mline_style(const Session& session, std::string_view name);

}  // namespace quodra::engine
