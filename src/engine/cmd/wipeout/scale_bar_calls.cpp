// Scale bars by structured call.
#include "engine/cmd/wipeout/scale_bar_calls.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/annotation/scale_bar_width.h"
#include "engine/args/call_args.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/current_properties.h"
#include "engine/session/session.h"
#include "engine/annotation/units_note.h"

namespace quodra::engine {

namespace {

// Draws a scale bar in the current space from call arguments and reports its handles, length and
// number of divisions. scale_bar_api checks the arguments and passes them to draw_scale_bar, which
// gets the items from build_scale_bar_checked, turns them into entities on the scale bar layer and
// adds them one by one. If one can't be added, the drawing from before the call is put back.
constexpr std::string_view kCommand = "scalebar";

// Keeps six decimals, so 0.30000000000000004 is reported as 0.3.
double round6(double v) { return std::round(v * 1e6) / 1e6; }

// An absent or null value gives an empty optional, which is not an error. Whole numbers pass
// however they are written, so 4.0 gives 4, while 0, 2.5, 21 and "4" are refused. The range is
// tested before the cast, so the conversion can't overflow.
std::expected<std::optional<std::uint32_t>, CommandError> divisions_arg(const Json& args) {
  if (!args.is_object() || !args.contains("divisions") || args["divisions"].is_null()) return std::nullopt;
  const Json& v = args["divisions"];
  if (v.is_number()) {
    const double d = v.get<double>();
    if (d >= 1 && d <= 20 && std::floor(d) == d) return std::uint32_t(d);
  }
  return std::unexpected(invalid_params(kCommand, "`divisions` must be a whole number from 1 to 20"));
}

}  // namespace

// Falls back to "Standard" when there is no drawing, no such header variable, or its value is not
// a string.
std::string scale_bar_text_style(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  const doc::HeaderValue* v = slot && slot->drawing ? doc::header_var(slot->drawing->header, "TEXTSTYLE") : nullptr;
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string("Standard");
}

std::expected<std::vector<ScaleBarItem>, CommandError> build_scale_bar_checked(geom::Vec2 corner,
                                                                               const ScaleBarSettings& settings) {
  // A refused setting arrives as plain text and is returned as an invalid-parameter error of this
  // command.
  auto items = scale_bar_items(corner, settings);
  if (!items) return std::unexpected(invalid_params(kCommand, items.error()));
  return std::move(*items);
}

HandlerResult draw_scale_bar(Session& session, geom::Vec2 corner, const ScaleBarSettings& settings) {
  auto items = build_scale_bar_checked(corner, settings);
  if (!items) return std::unexpected(items.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::uint32_t blocks = 0;
  // Everything but a label counts as a division, so the result reports what was built even when
  // the caller gave no number.
  for (const ScaleBarItem& item : *items) blocks += !std::holds_alternative<ScaleBarLabel>(item);
  const double length = round6(scale_bar_width(*items, corner.x, 0));

  // Taken before the layer is ensured, so putting it back undoes a newly added layer as well as
  // the entities.
  const doc::SharedDrawing before = slot->drawing;
  std::optional<std::string> layout = current_space(session);
  const doc::Space space = layout ? doc::Space::paper(*layout) : doc::Space::model();
  const std::string style = scale_bar_text_style(session);
  doc::ensure_layer(doc::drawing_make_mut(slot->drawing), kScaleBarLayer);
  Json handles = Json::array();
  for (doc::EntityKind& geometry : scale_bar_item_geometry(*items, style)) {
    // Must run before the geometry is moved into the drawing below. The layer these properties
    // carry is then replaced, so the bar does not land on the current layer.
    std::expected<doc::Common, CommandError> common = new_entity_properties(session, geometry);
    if (!common) {
      slot->drawing = before;  // all of the bar or none of it
      return std::unexpected(common.error());
    }
    common->layer = std::string(kScaleBarLayer);
    std::expected<doc::Handle, CommandError> h = add_entity_to_space(session, space, std::move(*common), std::move(geometry));
    if (!h) {
      slot->drawing = before;
      return std::unexpected(h.error());
    }
    handles.push_back(doc::handle_hex(*h));
  }
  Json result{{"handles", std::move(handles)},
              {"length", std::isfinite(length) ? Json(length) : Json(nullptr)},
              {"divisions", blocks},
              {"message", fmt::format("Scale bar 1:{}: {} m in {} division{}", settings.scale, length, blocks,
                                      blocks == 1 ? "" : "s")}};
  return add_units_note(session, std::move(result));
}

// Checks the arguments in turn and returns the first error, before the drawing is touched.
HandlerResult scale_bar_api(Session& session, const Json& args) {
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", kCommand);
  if (!at) return std::unexpected(at.error());
  std::expected<double, CommandError> scale = drawing_scale_arg(args, "scale", kCommand);
  if (!scale) return std::unexpected(scale.error());
  std::expected<std::optional<double>, CommandError> length =
      require_positive_number_arg(args, "length", kCommand, false);
  if (!length) return std::unexpected(length.error());
  auto divisions = divisions_arg(args);
  if (!divisions) return std::unexpected(divisions.error());
  return draw_scale_bar(session, *at, ScaleBarSettings{*scale, *length, *divisions});
}

}  // namespace quodra::engine
