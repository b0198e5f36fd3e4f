// Building a new multileader from picked points and a text under the drawing's current
// multileader style, then giving it its leader type and, when asked, block content.
// The structured `mleader` call and MLEADER share these steps; the caller adds the
// result to the drawing.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity/annotation_kinds.h"
#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "engine/state/mleader_settings.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// What a new multileader gets besides its points and text.
struct MleaderOptions {
  std::optional<std::string> block;  // block content in place of the text
  bool center_attachment = true;     // the block's extents centred on the content point
  MleaderLeaderType leader_type = MleaderLeaderType::Straight;
};

/// Points run from the arrowhead to the landing; the text is plain (line feeds become
/// paragraph breaks). Without a landing the landing line has length 0. None when there
/// are no points or no current drawing.
std::optional<doc::MLeader> build_mleader(const Session& session, const std::vector<geom::Vec2>& points,
                                          std::string_view text, bool with_landing);

/// The leader type and the block content applied; any other kind comes back as it was.
std::expected<doc::EntityKind, CommandError> apply_mleader_options(const Session& session, doc::EntityKind geometry,
                                                                   const MleaderOptions& options);

/// The block's name as the drawing spells it; "Block \"{}\" not found." for a missing
/// or anonymous block.
std::expected<std::string, CommandError> resolve_mleader_block(const Session& session, std::string_view name);

}  // namespace quodra::engine
