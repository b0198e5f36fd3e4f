// Multiline text: the settings an MTEXT run works on, the geometry built from them and
// two corners, and the structured `mtext` call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/entity/text_kinds.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

struct MTextSettings {
  std::optional<double> width;  // with columns, the width of one column
  std::string style = "Standard";
  std::optional<doc::MTextColumns> columns;
  double height = 0.2;
  double line_spacing = 1.0;
  double rotation = 0.0;  // radians
  double total_width = 0.0;  // typed for static columns
  bool line_spacing_exact = false;
  std::uint8_t attach = 1;  // 1 TL ... 9 BR
};

/// The current text style and height of the drawing (Standard and 0.2 without one).
MTextSettings current_mtext_settings(const Session& session);
/// Without an opposite corner the first corner is the insertion point; with one, the
/// attachment point of the box the corners span in the text's own axes.
doc::MText build_mtext_geometry(const MTextSettings& settings, geom::Vec2 first,
                                std::optional<geom::Vec2> opposite, std::string contents);

/// The `mtext` call's refusal of a text style the drawing does not have.
CommandError mtext_unknown_style_error(std::string_view name);

/// {at, text | file, corner?, width?, height?, rotation? (degrees), justify?, style?,
/// lineSpacing?, lineSpacingExact?, columns?, list?, indent?, firstIndent?, rightIndent?, align?,
/// tabs?} -> {"handle"}.
HandlerResult mtext_api(Session& session, const Json& args);

}  // namespace quodra::engine
