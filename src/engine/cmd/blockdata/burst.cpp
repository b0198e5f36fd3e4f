// BURST over the renderer's explosion of block references.
#include "engine/cmd/blockdata/burst.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/blocks/explode_walk.h"
#include "engine/session/session.h"
#include "render/explode.h"

namespace quodra::engine {

namespace {

// What an attribute's text is drawn with: its definition's properties (the reference's
// layer and colour where they are "0" and ByBlock) under the attribute's own overrides.
doc::Common attribute_text_common(const doc::BlockDefinition* block, const doc::Attrib& a, const doc::Common& owner) {
  // Stays empty until a definition with the attribute's tag is found, which keeps "no definition"
  // apart from a definition with default properties.
  std::optional<doc::Common> base;
  if (block)
    block->entities.for_each([&](const doc::Entity& e) {
      // Once a match is stored the remaining entities are passed over, so the first definition
      // wins when a block repeats a tag.
      if (base) return;
      if (const doc::AttDef* def = e.kind.get_if<doc::AttDef>(); def && base::ascii_iequal(def->tag, a.tag)) base = e.common;
    });
  // Without a definition the colour starts as ByBlock, so unless the attribute overrides it, the
  // last step gives the text the reference's colour.
  if (!base) {
    base = doc::default_common();
    base->color = doc::Color::by_block();
  }
  // The overrides are applied before "0" and ByBlock are resolved, so an override that is itself
  // "0" or ByBlock also ends up with the reference's value. Resolving is needed because the
  // finished text stands alone, with no reference left to inherit from.
  doc::Common c = doc::attrib_common(a, *base);
  if (c.layer == "0") c.layer = owner.layer;
  if (c.color.is_by_block()) c.color = owner.color;
  return c;
}

}  // namespace

std::expected<std::vector<doc::Handle>, CommandError> burst_references(Session& session,
                                                                       const std::vector<doc::Handle>& handles) {
  // The callback decides the fate of each object: nullopt means it is not replaced, while a list,
  // even an empty one, takes its place. A reference whose block holds only attribute definitions
  // and whose attributes are all invisible gives an empty list and so disappears.
  return replace_by_pieces(
      session, handles, [](const doc::Drawing& d, const doc::Entity& source) -> std::optional<std::vector<doc::Entity>> {
        const doc::Insert* ref = source.kind.get_if<doc::Insert>();
        if (!ref) return std::nullopt;
        std::optional<std::vector<doc::Entity>> parts = render::explode_entity(d, source);
        if (!parts) return std::nullopt;
        // The definitions go; the visible attribute values stay as plain text.
        std::erase_if(*parts, [](const doc::Entity& e) { return e.kind.get_if<doc::AttDef>() != nullptr; });
        // Held as a shared pointer for the whole loop, since attribute_text_common gets only the
        // raw pointer; that function accepts null and then uses its defaults.
        const doc::SharedBlock block = doc::block_by_name(d, ref->block);
        for (const doc::Attrib& a : ref->attribs) {
          if (a.invisible) continue;
          doc::Entity part;
          part.common = attribute_text_common(block.get(), a, source.common);
          // The attribute's text is taken over with its own position, height and rotation, without
          // applying the reference's insertion: an attribute at (2, 2) of a reference inserted at
          // (100, 0) becomes a text at (2, 2).
          if (std::optional<doc::MText> m = doc::attrib_mtext(a))
            part.kind = doc::EntityKind(std::move(*m));
          else
            part.kind = doc::EntityKind(a.text);
          // Appending keeps the block's content ahead of the texts, which follow in the order of
          // the attributes.
          parts->push_back(std::move(part));
        }
        return parts;
      });
}

// An empty handle list in the answer is a success: the objects given had nothing to burst or left
// nothing behind.
HandlerResult burst_api(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::expected<std::vector<doc::Handle>, CommandError> created = burst_references(session, *handles);
  if (!created) return std::unexpected(created.error());
  Json list = Json::array();
  for (doc::Handle h : *created) list.push_back(doc::handle_hex(h));
  return Json{{"handles", std::move(list)}};
}

// The new handles are dropped here; the command line needs only success or the error.
StepResult BurstCommand::burst(Session& session, const std::vector<doc::Handle>& handles) {
  auto created = burst_references(session, handles);
  if (!created) return std::unexpected(created.error());
  return Step::Done;
}

StepResult BurstCommand::start(Session& session) {
  // Objects chosen before the command started are burst at once.
  if (selection_.done && !selection_.selected.empty()) return burst(session, selection_.selected);
  return Step::Continue;
}

// Ending the selection with nothing chosen finishes the command without an edit, and input that
// leaves the selection open keeps it asking.
StepResult BurstCommand::input(Session& session, const CommandInput& input) {
  SelectionStep picked = select_objects_step(selection_, session, input);
  if (const auto* done = std::get_if<SelectionStep::Done>(&picked.v)) return burst(session, done->handles);
  if (std::holds_alternative<SelectionStep::Nothing>(picked.v)) return Step::Done;
  return Step::Continue;
}

}  // namespace quodra::engine
