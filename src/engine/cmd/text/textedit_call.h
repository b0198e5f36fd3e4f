// Editing the text of one annotation object: what is offered for editing, writing new
// text back, attribute definitions with their tag rules, and the structured call.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// A Text's value, an MText's contents with each \P as a line feed, an attribute
/// definition's default, a dimension's override ("<>" when empty); none otherwise.
std::optional<std::string> editable_text(const doc::EntityKind& kind);
/// Writes the text as `editable_text` reads it back; one edit of the current drawing.
std::expected<void, CommandError> apply_entity_text(Session& session, doc::Handle handle, std::string_view text);
/// Trimmed, without inner white space, at most 255 characters, upper-cased.
std::expected<std::string, std::string> normalize_attribute_tag(std::string_view tag);
std::expected<void, CommandError> edit_attribute_definition(Session& session, doc::Handle handle,
                                                            const std::optional<std::string>& tag,
                                                            const std::optional<std::string>& prompt,
                                                            const std::optional<std::string>& value);
/// True when the in-place editor can hold the text without losing any of it.
bool text_editable_in_place(const doc::EntityKind& kind);

/// {handle, text}, or for an attribute definition {handle, tag?, prompt?, default? (or text)}.
HandlerResult textedit_api(Session& session, const Json& args);

}  // namespace quodra::engine
