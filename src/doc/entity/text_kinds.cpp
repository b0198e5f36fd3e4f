// Attribute helpers: effective properties and the multiline text to show.
#include "doc/entity/text_kinds.h"

namespace quodra::doc {

// Works out what an attribute shows. Properties start as the owner's and yield to the overrides
// present; multiline text starts as a copy of the stored form and is rebuilt by
// plain_text_to_mtext only after an edit.
Common attrib_common(const Attrib& attrib, const Common& owner) {
  Common c = owner;
  if (attrib.props.layer) c.layer = *attrib.props.layer;
  if (attrib.props.color) c.color = *attrib.props.color;
  if (attrib.props.linetype) c.linetype = *attrib.props.linetype;
  if (attrib.props.lineweight) c.lineweight = *attrib.props.lineweight;
  return c;
}

std::string plain_text_to_mtext(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    switch (ch) {
      case '\n': out += "\\P"; break;
      // Dropped so that a CR LF pair gives one paragraph break.
      case '\r': break;
      case '\\': out += "\\\\"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      default: out += ch;
    }
  }
  return out;
}

std::optional<MText> attrib_mtext(const Attrib& attrib) {
  if (!attrib.multiline) return std::nullopt;
  MText m = clone_mtext(attrib.multiline->mtext);
  // An unedited value keeps the stored contents, because rebuilding would lose their inline
  // formatting.
  if (attrib.text.value != attrib.multiline->read_as) m.contents = plain_text_to_mtext(attrib.text.value);
  return m;
}

}  // namespace quodra::doc
