/*
 * One forward pass sorts a record's leading pairs by the 102 group open at the time, so a 330
 * becomes the owner, a reactor or nothing purely by where it stands.
 */
#include "io/dxf_read/object_head.h"

#include "base/ascii.h"
#include "dxf/pair.h"

namespace quodra::io {

ObjectHead dxf_object_head(DxfPairs pairs) {
  enum class Group : std::uint8_t { None, Reactors, Xdictionary, Other };
  ObjectHead head;
  Group group = Group::None;
  for (const dxf::DxfPair& p : pairs) {
    if (p.code > 999) break;
    if (p.code == 102) {
      const std::string text = dxf::pair_value_to_string(p);
      const std::string_view t = base::trim_ascii(text);
      // "{NAME" opens a group (an open one is simply replaced); any other text closes it.
      if (t.empty() || t.front() != '{') {
        group = Group::None;
        continue;
      }
      // Only the brace is cut off, not a blank after it, so "{ ACAD_REACTORS" matches neither name
      // and its pairs are dropped as those of an Other group.
      const std::string_view name = t.substr(1);
      group = name == "ACAD_REACTORS" ? Group::Reactors : name == "ACAD_XDICTIONARY" ? Group::Xdictionary : Group::Other;
      // Set on opening, so a group without pairs still differs from no group.
      if (group == Group::Reactors) head.has_reactors = true;
      continue;
    }
    switch (group) {
      case Group::Reactors: head.reactors.push_back(handle_key(dxf::pair_value_to_string(p))); break;
      case Group::Xdictionary:
        if (!head.xdictionary) head.xdictionary = handle_key(dxf::pair_value_to_string(p));
        break;
      case Group::Other: break;
      case Group::None:
        if ((p.code == 5 || p.code == 105) && !head.handle) head.handle = handle_key(dxf::pair_value_to_string(p));
        else if (p.code == 330 && !head.owner) head.owner = handle_key(dxf::pair_value_to_string(p));
        break;
    }
  }
  return head;
}

}  // namespace quodra::io
