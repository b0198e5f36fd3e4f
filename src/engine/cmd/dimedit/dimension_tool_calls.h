// Dimension tools beside the edits: spacing parallel dimensions from a base one, the
// break-line symbol, and geometric tolerance frames.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/tolerance_text.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// {base: hex, handles: [hex], spacing?: number} → {spaced, locked?}.
HandlerResult dimspace_api(Session& session, const Json& args);

/// The current drawing's DIMSCALE when it is a positive finite number, else 1.
double session_dimscale(const Session& session);

/// The symbol outline of a break line: the built-in zigzag without a name, else the
/// lines of the block joined from one of its two Defpoints points to the other.
std::expected<std::vector<geom::PolyVertex>, CommandError> breakline_symbol(const Session& session,
                                                                            std::optional<std::string_view> block);
/// How far the first vertex lies from the last; 0 for no vertices. A break symbol's
/// width at scale 1.
double vertex_list_span(const std::vector<geom::PolyVertex>& vertices);
/// The break line from p1 past p2 with the symbol scaled by `size` and centred at the
/// location's projection (the midpoint without one), held clear of both ends.
std::expected<std::vector<geom::PolyVertex>, CommandError> breakline_vertices(
    const std::vector<geom::PolyVertex>& symbol, geom::Vec2 p1, geom::Vec2 p2, std::optional<geom::Vec2> at,
    double size, double extension);
/// {p1, p2, at?, size?, extension?, block?} → {handle}.
HandlerResult breakline_api(Session& session, const Json& args);

/// One row of a feature control frame from {symbol?, tol1?, tol2?, datums?}: an empty
/// row for any other value; fails only for a symbol that names no characteristic.
std::expected<doc::FrameLine, CommandError> parse_frame_line_json(const Json& line);
/// The frame text of a structured call: `text` (its first 4096 characters) or the rows,
/// height, projected zone and datum identifier.
std::expected<std::string, CommandError> tolerance_frame_text_arg(const Json& args);
/// {at, text? | symbol?, tol1?, tol2?, datums?, line2?, height?, projected?, datumId?,
/// rotation?, style?} → {handle, text}.
HandlerResult tolerance_api(Session& session, const Json& args);

}  // namespace quodra::engine
