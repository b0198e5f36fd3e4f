// The structured call of angular dimensions: between two lines, over an arc, or from
// a vertex and two points.
#pragma once

#include "engine/session/catalog.h"

namespace quodra::engine {

/// {lines: [hex, hex], at} | {arc: hex, at} | {vertex, p1, p2, at} → {handle}; the
/// first form present decides.
HandlerResult dimangular_api(Session& session, const Json& args);

}  // namespace quodra::engine
