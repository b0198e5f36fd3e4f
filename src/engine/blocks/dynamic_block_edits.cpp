// Guarded changes of dynamic block references in the active drawing.
#include "engine/blocks/dynamic_block_edits.h"

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/session/session.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

namespace {

// `change` receives the drawing to edit and returns an expected with a text error. It has to find
// the reference again by handle in that drawing, because `e` belongs to the one being replaced.
template <class Change>
std::expected<void, std::string> change_reference(Session& session, doc::Handle reference, Change&& change) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document().text());
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, reference);
  if (!e || !*e || !(*e)->kind.get_if<doc::Insert>()) return std::unexpected(std::string("`handle` is not a block reference"));
  // Tested after the kind, so a handle of another entity is reported as such even on a locked
  // layer.
  if (entity_is_locked(session, reference)) return std::unexpected(std::string("the reference is on a locked layer"));
  // The change runs on a copy: a refusal part way through leaves the drawing as it was.
  doc::Drawing copy = *slot->drawing;
  if (auto r = change(copy); !r) return r;
  // Reached only when the change succeeded; `e` must not be used after this.
  doc::drawing_make_mut(slot->drawing) = std::move(copy);
  return {};
}

}  // namespace

std::expected<void, std::string> drag_grip_in_drawing(Session& session, doc::Handle reference, std::int32_t node,
                                                      doc::GripPart part, double x, double y) {
  // The lambda edits its parameter `d`, the working copy, and not the session's drawing.
  return change_reference(session, reference,
                          [&](doc::Drawing& d) { return doc::drag_dynamic_block_grip(d, reference, node, part, x, y); });
}

std::expected<void, std::string> set_property_in_drawing(Session& session, doc::Handle reference, std::string_view name,
                                                         std::string_view value) {
  return change_reference(session, reference,
                          [&](doc::Drawing& d) { return doc::set_dynamic_block_property(d, reference, name, value); });
}

// Each property is settled on its own: content on layer "0" with a fixed colour, in a reference on
// layer "Walls", gets "Walls" and keeps its colour. A ByBlock value of the reference itself is
// passed on as it is, so nested references need one call per level.
doc::Common resolve_block_content_common(const doc::Common& entity, const doc::Common& reference) {
  doc::Common c = entity;
  if (c.layer == "0") c.layer = reference.layer;
  if (c.color.is_by_block()) c.color = reference.color;
  if (base::ascii_iequal(c.linetype, "ByBlock") && c.linetype.size() == 7) c.linetype = reference.linetype;
  if (std::holds_alternative<doc::Lineweight::ByBlock>(c.lineweight.v)) c.lineweight = reference.lineweight;
  if (std::holds_alternative<doc::Transparency::ByBlock>(c.transparency.v)) c.transparency = reference.transparency;
  return c;
}

}  // namespace quodra::engine
