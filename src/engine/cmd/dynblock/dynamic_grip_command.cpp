// GRIP on a dynamic block's parameter grip: prompt, rubber band and the drag itself.
#include "engine/cmd/dynblock/dynamic_grip_command.h"

#include <cmath>

#include "base/ascii.h"
#include "base/text_trim.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "engine/blocks/dynamic_block_edits.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Runs the drag of one dynamic block grip as an interactive command. start_grip_drag finds the
// grip and activates the command, prompt asks for an answer, and input turns that answer into an
// edit of the session's drawing. While the cursor moves, preview gives a rubber band and
// preview_entities repeats the same drag on a copy of the drawing. The constructor copies what it
// needs from the grip, since the list the grip was found in is gone once start_grip_drag returns.
GripStretchCommand::GripStretchCommand(doc::Handle reference, const doc::DynamicGrip& grip)
    : parameter_(grip.property),
      reference_(reference),
      base_point_(grip.at),
      node_(grip.node),
      part_(grip.part),
      accepts_value_(dynamic_grip_kind(grip) == 0) {}

// The wording, the value flag and the direct distance switch all follow accepts_value_, as does
// the Text branch of input, so the four have to change together.
Prompt GripStretchCommand::prompt(Session&) {
  Prompt p = new_prompt(accepts_value_ ? "** STRETCH ** Specify stretch point or distance" : "** STRETCH ** Specify stretch point",
                        true, accepts_value_, false, false, false);
  // The spelling must equal the one input compares with; a typed "x" arrives there as the full
  // keyword.
  p = prompt_with_keywords(std::move(p), {"eXit"});
  p.base_point = base_point_;
  // A grip that takes no distance takes a typed number as text, to answer it, rather than
  // as a point that far from the grip.
  p.no_direct_distance = !accepts_value_;
  return p;
}

StepResult GripStretchCommand::input(Session& session, const CommandInput& in) {
  auto fail = [](std::string text) -> StepResult { return std::unexpected(CommandError::message(std::move(text))); };
  std::optional<geom::Vec2> at;
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) at = geom::Vec2{p->x, p->y};
  // A pick counts by its point alone; which object was picked plays no part.
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) at = p->pick.point;
  if (at) {
    if (auto r = drag_grip_in_drawing(session, reference_, node_, part_, at->x, at->y); !r) return fail(r.error());
    return Step::Done;
  }
  // Leaving the drag is no cancellation: the reference simply stays as it was.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v); k && k->text == "eXit") return Step::Done;
  // Text for a grip without a distance falls through to the last line, so "25" on a position grip
  // is answered with "Requires a point." and moves nothing.
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v); t && accepts_value_) {
    // A typed distance is the parameter's new value, in drawing units; the property
    // says what it cannot take.
    if (auto r = set_property_in_drawing(session, reference_, parameter_, base::trim_space_and_bom(t->text)); !r)
      return fail(r.error());
    return Step::Done;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v) || std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Done;
  return fail("Requires a point.");
}

std::vector<doc::EntityKind> GripStretchCommand::preview(Session&, geom::Vec2 cursor) {
  return {doc::Line{{base_point_.x, base_point_.y, 0}, {cursor.x, cursor.y, 0}}};
}

std::vector<doc::Entity> block_preview_entities(const doc::EntityStore& block, const geom::Affine2& place,
                                                const doc::Common& reference, std::size_t limit) {
  std::vector<doc::Entity> out;
  block.for_each([&](const doc::Entity& e) {
    // The limit counts entities taken, not visited, so skipped ones use none of it. The walk
    // itself runs on to the end, adding nothing more.
    if (out.size() >= limit || !e.common.visible || e.kind.is<doc::AttDef>() || e.kind.is<doc::Wipeout>()) return;
    doc::Entity shown{doc::Handle{}, resolve_block_content_common(e.common, reference), e.kind};
    doc::transform_entity(shown.kind, place);
    out.push_back(std::move(shown));
  });
  return out;
}

std::vector<doc::Entity> GripStretchCommand::preview_entities(Session& session, geom::Vec2 cursor) {
  constexpr std::size_t kLimit = 2000;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return {};
  // The drag writes into this copy, so the session's drawing and its undo steps stay as they are.
  doc::Drawing copy = *slot->drawing;
  if (!doc::drag_dynamic_block_grip(copy, reference_, node_, part_, cursor.x, cursor.y)) return {};
  // Looked up after the drag, because an edit can switch the reference to another block.
  const doc::SharedEntity* found = doc::entity_by_handle(copy, reference_);
  const doc::Insert* ref = found && *found ? (*found)->kind.get_if<doc::Insert>() : nullptr;
  if (!ref) return {};
  const doc::SharedBlock block = doc::block_by_name(copy, ref->block);
  if (!block) return {};
  const doc::Common& outer = (*found)->common;
  const geom::Affine2 place = doc::insert_transform(*ref, {block->base_point.x, block->base_point.y});
  std::vector<doc::Entity> out = block_preview_entities(block->entities, place, outer, kLimit);
  // Parallel lists: entry i of both comes from the same attribute definition.
  std::vector<const doc::AttDef*> definitions;
  std::vector<const doc::Common*> definition_commons;
  block->entities.for_each([&](const doc::Entity& e) {
    if (const auto* a = e.kind.get_if<doc::AttDef>()) {
      definitions.push_back(a);
      definition_commons.push_back(&e.common);
    }
  });
  // Attributes follow the block's entities and do not count towards kLimit. Their text goes in as
  // it is, without `place`.
  for (const doc::Attrib& a : ref->attribs) {
    if (a.invisible) continue;
    // The reference's own properties hold unless a definition has the same tag, letter case aside;
    // the first such definition wins.
    doc::Common common = outer;
    for (std::size_t i = 0; i < definitions.size(); ++i)
      if (base::ascii_iequal(definitions[i]->tag, a.tag)) {
        common = resolve_block_content_common(*definition_commons[i], outer);
        break;
      }
    out.push_back(doc::Entity{doc::Handle{}, std::move(common), a.text});
  }
  return out;
}

std::uint8_t dynamic_grip_kind(const doc::DynamicGrip& grip) {
  switch (grip.shape) {
    case doc::GripShape::Linear: return 0;
    case doc::GripShape::Point: return 1;
    case doc::GripShape::List: return 2;
  }
  // Reached by a value outside the enumeration, which is then treated as a list and so cannot be
  // dragged.
  return 2;
}

std::uint8_t dynamic_grip_point_index(const doc::DynamicGrip& grip) { return std::uint8_t(grip.part); }

Outcome start_grip_drag(Session& session, doc::Handle reference, std::uint32_t grip_id, std::uint8_t point_index) {
  // Comes before the checks, so the running command ends even when the grip is then refused.
  if (session.running) cancel_command(session);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::vector<doc::DynamicGrip> grips = doc::dynamic_block_grips(*slot->drawing, reference);
  const doc::DynamicGrip* grip = nullptr;
  // The cast makes a negative node match its unsigned form: -1 is found by 4294967295.
  for (const doc::DynamicGrip& g : grips)
    if (std::uint32_t(g.node) == grip_id && dynamic_grip_point_index(g) == point_index) {
      grip = &g;
      break;
    }
  if (!grip) return std::unexpected(CommandError::message("no such grip"));
  if (dynamic_grip_kind(*grip) == 2) return std::unexpected(CommandError::message("a list grip is chosen from, not dragged"));
  if (auto r = activate_command(session, "grip", guard_command(std::make_unique<GripStretchCommand>(reference, *grip)), false); !r)
    return r;
  session.point_modifiers.clear();
  session.window_corner.reset();
  // The picked grip is the point a typed "@" offset counts from.
  session.last_point = {grip->at.x, grip->at.y, 0.0};
  session_echo(session, "** STRETCH **");
  return {};
}

}  // namespace quodra::engine
