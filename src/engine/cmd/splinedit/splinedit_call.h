// The structured "splinedit" call: one spline of the current drawing edited by an
// option, or other objects joined onto it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// An object a join absorbed, with its space (none for model space, else the layout).
struct AbsorbedEntity {
  std::optional<std::string> layout;
  doc::Entity entity;
};

/// Of the objects taken before a join, in order, those whose handle is in no space of
/// the drawing after it: the ones the join removed.
std::vector<AbsorbedEntity> consumed_by_join(const doc::Drawing& after, std::vector<AbsorbedEntity> taken);

/// Joins the other objects onto an open spline; the objects the join absorbed.
std::expected<std::vector<AbsorbedEntity>, CommandError> splinedit_join(Session& session, doc::Handle spline,
                                                                        bool closed,
                                                                        const std::vector<doc::Handle>& others);

/// {handles | handle (default: the selection; the first is edited), option, ...} →
/// {handle} or, for "join", {handle, joined}.
HandlerResult splinedit_api(Session& session, const Json& args);

}  // namespace quodra::engine
