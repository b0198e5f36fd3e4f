// The DONUT command and the `donut` structured call.
#include "engine/cmd/draw/donut_command.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/input_point.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// The stored diameter, or the fixed default when it is missing, not a number or not finite.
double stored_diameter(const Session& s, std::string_view name, double fallback) {
  // Both pointers are tested before the header is read, so a session without a document or drawing
  // gets the default instead of a null dereference.
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return fallback;
  return doc::header_real_or(slot->drawing->header, name, fallback);
}

// The structured call uses these for an omitted argument, and the prompts use them when the
// drawing's header gives no usable number.
constexpr double kInsideDefault = 0.5, kOutsideDefault = 1.0;

// Diameters near the largest real overflow into a band no drawing can hold.
bool fits(const doc::LwPolyline& p) {
  // The vertices need their own test because the width can stay finite while they overflow. With
  // 1e308 and 1.7e308 the width is 3.5e307, but the sum of the diameters is infinite, and so are
  // both x values.
  return std::isfinite(p.const_width) && geom::is_finite(p.vertices[0].p) && geom::is_finite(p.vertices[1].p);
}

}  // namespace

doc::LwPolyline donut_polyline(geom::Vec2 c, double inside, double outside) {
  const double di = std::fabs(inside), dout = std::fabs(outside);
  // The middle circle's radius is the mean of the two radii, (di/2 + dout/2) / 2. Diameters 0.5
  // and 1 give 0.375.
  const double r = (di + dout) / 4;
  doc::LwPolyline p;
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 makes each segment a half
  // circle. The second one exists only because the polyline is closed.
  p.vertices = {{{c.x - r, c.y}, 1.0, 0, 0}, {{c.x + r, c.y}, 1.0, 0, 0}};
  p.closed = true;
  // The band's width is the difference of the radii, and half of it lies on each side of the
  // middle circle. For 0.5 and 1 it is 0.25, covering radii 0.25 to 0.5. Equal diameters give
  // width 0, and an inside of 0 fills the disc.
  p.const_width = std::fabs(dout - di) / 2;
  return p;
}

HandlerResult donut_api(Session& session, const Json& args) {
  auto center = require_point_arg(args, "center", "donut");
  if (!center) return std::unexpected(center.error());
  // The last argument lets zero through: an inside of 0 is a filled dot, while an outside of 0 is
  // refused below.
  auto inside = require_positive_number_arg(args, "inside", "donut", true);
  if (!inside) return std::unexpected(inside.error());
  auto outside = require_positive_number_arg(args, "outside", "donut", false);
  if (!outside) return std::unexpected(outside.error());
  const double di = inside->value_or(kInsideDefault), dout = outside->value_or(kOutsideDefault);
  // Tested after the defaults are filled in, so an inside of 2 with no outside is refused against
  // 1.0. Typed input has no such test and draws the same ring for swapped diameters.
  if (di > dout) return std::unexpected(invalid_params("donut", "`inside` must not be larger than `outside`"));
  doc::LwPolyline donut = donut_polyline(*center, di, dout);
  if (!fits(donut)) return std::unexpected(invalid_params("donut", "the donut is too large"));
  auto h = add_entity_to_current_space(session, std::move(donut));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

Prompt DonutCommand::donut_prompt(Session& session) {
  // Four decimals are for display only. Enter makes donut_input read the stored value again, so no
  // digits are lost to the printed text.
  auto value = [](const char* text, double v) {
    return prompt_with_default_string(new_prompt(text, false, true, false, false, true), fmt::format("{:.4f}", v));
  };
  if (!inside_) return value("Specify inside diameter of donut", stored_diameter(session, "DONUTID", kInsideDefault));
  if (!outside_) return value("Specify outside diameter of donut", stored_diameter(session, "DONUTOD", kOutsideDefault));
  return new_prompt("Specify center of donut", true, false, false, false, true);
}

StepResult DonutCommand::donut_input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (!inside_ || !outside_) {
    // Inside is filled first, then outside, in the order donut_prompt asks for them.
    std::optional<double>& slot = inside_ ? outside_ : inside_;
    if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
      std::optional<double> d = parse_distance(tx->text);
      if (!d || !std::isfinite(*d)) return step_error(std::string(distance_required()));
      slot = std::fabs(*d);
    } else if (enter) {
      // The slot is still empty here, so inside_ tells which of the two prompts Enter is
      // answering.
      slot = inside_ ? stored_diameter(session, "DONUTOD", kOutsideDefault)
                     : stored_diameter(session, "DONUTID", kInsideDefault);
    }
    // Input that is neither text nor Enter, such as a picked point, leaves the slot empty and the
    // same prompt is asked again.
    return Step::Continue;
  }
  if (enter) return Step::Done;
  const std::optional<geom::Vec2> p = input_point(in);
  if (!p) return Step::Continue;
  doc::LwPolyline donut = donut_polyline(*p, *inside_, *outside_);
  // Refused before anything is added; the diameters stay set and another center can be given.
  if (!fits(donut)) return step_error("The donut is too large.");
  auto h = add_entity_to_current_space(session, std::move(donut));
  if (!h) return std::unexpected(h.error());
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The sizes are stored only after a donut has been added, so leaving the command before that
  // keeps the old defaults.
  doc::HeaderMap& header = doc::drawing_make_mut(slot->drawing).header;
  doc::set_header_var(header, "DONUTID", *inside_);
  doc::set_header_var(header, "DONUTOD", *outside_);
  // The diameters are kept, so each further center places another donut of the same size until
  // Enter or Cancel.
  return Step::Continue;
}

std::vector<doc::EntityKind> DonutCommand::donut_preview(Session&, geom::Vec2 c) {
  // There is no shape to show under the cursor until both diameters are known.
  if (!inside_ || !outside_) return {};
  return {donut_polyline(c, *inside_, *outside_)};
}

}  // namespace quodra::engine
