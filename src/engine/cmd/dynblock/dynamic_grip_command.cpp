// GRIP on a dynamic block's parameter grip: prompt, rubber band and the drag itself.
#include "engine/cmd/dynblock/dynamic_grip_command.h"

#include <cmath>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/text_trim.h"
#include "engine/helpers/dynamic_block_edits.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

DynamicGripCommand::DynamicGripCommand(doc::Handle reference, const doc::DynamicGrip& grip)
    : parameter_(grip.property),
      reference_(reference),
      base_point_(grip.at),
      node_(grip.node),
      part_(grip.part),
      accepts_value_(dynamic_grip_kind(grip) == 0) {}

Prompt DynamicGripCommand::prompt(Session&) {
  Prompt p = new_prompt(accepts_value_ ? "** STRETCH ** Specify stretch point or distance" : "** STRETCH ** Specify stretch point",
                        true, accepts_value_, false, false, false);
  p = prompt_with_keywords(std::move(p), {"eXit"});
  p.base_point = base_point_;
  return p;
}

StepResult DynamicGripCommand::input(Session& session, const CommandInput& in) {
  auto fail = [](std::string text) -> StepResult { return std::unexpected(CommandError::message(std::move(text))); };
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    if (auto r = drag_grip_in_drawing(session, reference_, node_, part_, p->x, p->y); !r) return fail(r.error());
    return Step::Done;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && base::ascii_iequal(k->text, "eXit")) return Step::Cancel;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v); t && accepts_value_) {
    // A typed distance is the parameter's new value, in drawing units.
    if (!base::parse_decimal_real(base::trim_space_and_bom(t->text))) return fail("Requires a distance, a point or eXit.");
    if (auto r = set_property_in_drawing(session, reference_, parameter_, t->text); !r) return fail(r.error());
    return Step::Done;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v) || std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  return fail(accepts_value_ ? "Requires a distance, a point or eXit." : "Requires a point or eXit.");
}

std::vector<doc::EntityKind> DynamicGripCommand::preview(Session&, geom::Vec2 cursor) {
  return {doc::Line{{base_point_.x, base_point_.y, 0}, {cursor.x, cursor.y, 0}}};
}

std::uint8_t dynamic_grip_kind(const doc::DynamicGrip& grip) {
  switch (grip.shape) {
    case doc::GripShape::Linear: return 0;
    case doc::GripShape::Point: return 1;
    case doc::GripShape::List: return 2;
  }
  return 2;
}

std::uint8_t dynamic_grip_point_index(const doc::DynamicGrip& grip) { return std::uint8_t(grip.part); }

Outcome start_grip_drag(Session& session, doc::Handle reference, std::uint32_t grip_id, std::uint8_t point_index) {
  if (session.running) cancel_command(session);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::vector<doc::DynamicGrip> grips = doc::dynamic_block_grips(*slot->drawing, reference);
  const doc::DynamicGrip* grip = nullptr;
  for (const doc::DynamicGrip& g : grips)
    if (std::uint32_t(g.node) == grip_id && dynamic_grip_point_index(g) == point_index) {
      grip = &g;
      break;
    }
  if (!grip) return std::unexpected(CommandError::message("no such grip"));
  if (dynamic_grip_kind(*grip) == 2) return std::unexpected(CommandError::message("a list grip is chosen from, not dragged"));
  if (auto r = activate_command(session, "grip", guard_command(std::make_unique<DynamicGripCommand>(reference, *grip)), false); !r)
    return r;
  session.point_modifiers.clear();
  session.window_corner.reset();
  session_echo(session, "** STRETCH **");
  return {};
}

}  // namespace quodra::engine
