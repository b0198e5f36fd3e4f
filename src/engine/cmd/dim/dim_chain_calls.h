// Continued and baseline dimensions: chains and stacks of linear dimensions grown
// from the session's last linear or aligned dimension, by structured call.
#pragma once

#include <optional>

#include "doc/entity/annotation_kinds.h"
#include "engine/session/catalog.h"
#include "geom/types.h"

namespace quodra::engine {

/// The most points one call may chain.
inline constexpr std::size_t kMaxChainPoints = 100000;

/// The last dimension the session made when it is a linear or aligned dimension of the
/// current drawing (model space or a layout); none otherwise.
std::optional<doc::Dimension> chain_base_dimension(const Session& session);

/// The dimension after the base for a new second origin: continued on the base's
/// dimension line from its second origin, or (baseline) from its first origin with the
/// dimension line one baseline spacing further out on the side it already lies. Kind,
/// style, overrides and text angle follow the base; text, references and marks are
/// empty; measurement and text position are left for the commit.
doc::Dimension next_chained_dimension(const Session& session, const doc::Dimension& base, geom::Vec2 point,
                                      bool baseline);

/// {points: [[x,y]...]} → {handles: [...]}, one dimension per point.
HandlerResult dimcontinue_api(Session& session, const Json& args);
HandlerResult dimbaseline_api(Session& session, const Json& args);

}  // namespace quodra::engine
