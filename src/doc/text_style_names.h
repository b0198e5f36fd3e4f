// The text-style names an entity holds, walked in one place so that the in-use test and
// the rename always agree about what counts as a reference.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quodra::doc {

class EntityKind;

/// True for the dimension override key that names the text style.
bool is_text_style_key(std::string_view key);

/// Calls f on each text-style name the entity holds: texts, multiline texts, attribute
/// definitions, a reference's attributes, a multileader's text and a dimension's text
/// style override when it is text.
void visit_text_style_names(const EntityKind& kind, const std::function<void(const std::string&)>& f);
/// The same walk, where f may change each name in place.
void visit_text_style_names(EntityKind& kind, const std::function<void(std::string&)>& f);

}  // namespace quodra::doc
