// FILLET and CHAMFER by structured call, and the drawing's fillet and chamfer settings
// that the typed command reads.
#pragma once

#include <cstdint>
#include <expected>

#include "engine/cmd/fillet/fillet_ops.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// CHAMMODE 1: length CHAMFERC and angle CHAMFERD; otherwise distances CHAMFERA and
/// CHAMFERB. The values as stored (0 when missing, unreadable or not finite).
struct ChamferSettings {
  std::uint8_t mode = 0;
  double first = 0.0, second = 0.0;
  ChamferSpec setting() const;
};
std::expected<ChamferSettings, CommandError> chamfer_settings(const Session& session);

/// Off only when TRIMMODE is present and reads as the integer 0.
bool trim_mode(const Session& session);

/// {h1, p1, h2, p2, radius?, trim?} → {"arc"}, or {handle, polyline: true, radius?} →
/// {"filleted"}.
HandlerResult fillet_api(Session& session, const Json& args);
/// {h1, p1, h2, p2, d1?, d2? | length, angle, trim?} → {"line"}, or {handle, polyline:
/// true, …} → {"chamfered"}.
HandlerResult chamfer_api(Session& session, const Json& args);

}  // namespace quodra::engine
