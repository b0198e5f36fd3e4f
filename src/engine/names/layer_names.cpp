/*
 * Decides which layer names an edit may use and adds the layer when it is missing.
 * ensure_valid_layer first asks layer_name_usable, which looks through the drawing's layers before
 * it applies the rule for new names. An existing layer therefore stays usable even if its name
 * would be refused today.
 */
#include "engine/names/layer_names.h"

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"

namespace quodra::engine {

bool is_forbidden_layer_name_char(char32_t c) {
  switch (c) {
    case '<': case '>': case '/': case '\\': case ':': case ';': case '?': case '*': case '|': case ',':
    case '=': case '"': case '`':
      return true;
    default:
      return false;
  }
}

bool is_valid_layer_name(std::string_view name) { return name.size() <= 255 && layer_name_characters_valid(name); }

bool layer_name_characters_valid(std::string_view name) {
  // Checked first so that the loop below decodes well-formed text only.
  if (!base::is_valid_utf8(name)) return false;
  bool blank = true;
  for (std::size_t i = 0; i < name.size();) {
    const char32_t c = base::next_code_point(name, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || is_forbidden_layer_name_char(c)) return false;
    // One visible character is enough; spaces around it are allowed and kept.
    if (!base::is_unicode_space(c)) blank = false;
  }
  return !blank;
}

bool layer_name_usable(const doc::Drawing& d, std::string_view name) {
  for (const doc::Layer& l : d.layers)
    if (base::ascii_iequal(l.name, name)) return true;
  return is_valid_layer_name(name);
}

bool ensure_valid_layer(doc::Drawing& d, std::string_view name) {
  if (!layer_name_usable(d, name)) return false;
  doc::ensure_layer(d, name);
  return true;
}

}  // namespace quodra::engine
