// The mline call.
#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/entity/mline_geometry.h"
#include "engine/args/call_args.h"
#include "engine/cmd/mline/mline_calls.h"
#include "engine/cmd/mline/mline_settings.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Draws one multiline from a JSON argument object and answers with the handle of the new entity.
// The points are read and deduplicated first; then the session's multiline settings are loaded,
// and a justification, scale or style in the arguments overrides them for this call alone. Each
// check returns its error before the entity is added, so a refused call creates nothing. When no
// style is named, the drawing's current one is used, which needs an open document.
HandlerResult mline_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "mline";
  const std::optional<std::vector<geom::Vec2>> given = arg_points(args, "points");
  if (!given) return std::unexpected(invalid_params(kName, "`points` (2 or more) is required"));
  // The count below is taken after this step, so two given points that collapse into one are
  // refused.
  const std::vector<geom::Vec2> points = dedupe_points(*given);
  if (points.size() < 2 || points.size() > kMaxMLineVertices)
    return std::unexpected(invalid_params(kName, "need 2 or more distinct points"));
  MLineSettings settings = mline_settings(session);
  if (const std::optional<std::string_view> j = arg_str(args, "justification")) {
    const std::optional<doc::MLineJustification> parsed = parse_mline_justification(*j);
    if (!parsed) return std::unexpected(invalid_params(kName, "justification must be top, zero or bottom"));
    settings.justification = *parsed;
  }
  // A scale that is absent, not a number or not finite is passed over and the setting stands,
  // whereas a justification that does not parse ends the call.
  if (args.is_object())
    if (auto it = args.find("scale"); it != args.end() && it->is_number())
      if (const double v = it->get<double>(); std::isfinite(v)) settings.scale = v;
  // Checked whatever gave the scale: the drawing's own setting may be out of range too.
  if (!(std::fabs(settings.scale) <= 1e12)) return std::unexpected(invalid_params(kName, "scale is out of range"));
  doc::MLineStyle style;
  if (const std::optional<std::string_view> name = arg_str(args, "style")) {
    std::expected<doc::MLineStyle, CommandError> found = find_mline_style(session, *name);
    if (!found) return std::unexpected(found.error());
    style = std::move(*found);
  } else {
    const DocumentSlot* slot = session.current_document();
    if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
    style = doc::current_mline_style(*slot->drawing);
  }
  // Closing needs three points left after deduplication; with two, the flag is dropped and an open
  // multiline is drawn.
  const bool closed = arg_bool(args, "closed", false) && points.size() > 2;
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(
      session, doc::new_mline(style, points, closed, settings.justification, settings.scale));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

}  // namespace quodra::engine
