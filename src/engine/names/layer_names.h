// The layer-name rule, and the one way an edit makes the layer its objects name: every
// road that can bring a new layer name (typed commands, structured calls, LISP) checks
// it here.
#pragma once

#include <string_view>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// At most 255 bytes, not empty or blank, no control characters (C0, DEL, C1) and none
/// of < > / \ : ; ? * | , = " `. The name is never trimmed.
bool is_valid_layer_name(std::string_view name);
/// The rule without its length: valid UTF-8, not empty or blank, no control character
/// and no forbidden one.
bool layer_name_characters_valid(std::string_view name);
bool is_forbidden_layer_name_char(char32_t c);

/// Adds the layer `name` when the drawing has none of that name (ASCII case ignored).
/// False, and nothing added, when a new layer would need a name the rule refuses; a
/// layer the drawing already holds is taken as it is.
bool ensure_valid_layer(doc::Drawing& d, std::string_view name);
/// Whether ensure_valid_layer would take the name, without changing the drawing.
bool layer_name_usable(const doc::Drawing& d, std::string_view name);

}  // namespace quodra::engine
