// The text of a pair seen in place, for the codecs that look at many pairs' texts
// without copying them.
#pragma once

#include <string_view>
#include <variant>

#include "dxf/pair.h"

namespace quodra::dwg {

/// The text of a text pair; empty for any other value.
inline std::string_view pair_string_view(const dxf::DxfPair& p) {
  if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) return s->view();
  return {};
}

/// The text of a text or raw pair (binary chunks are raw hexadecimal text); empty for any
/// other value.
inline std::string_view pair_text_view(const dxf::DxfPair& p) {
  if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) return s->view();
  if (const auto* r = std::get_if<dxf::DxfRaw>(&p.value)) return r->bytes.view();
  return {};
}

}  // namespace quodra::dwg
