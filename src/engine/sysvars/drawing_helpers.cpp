// Current colour text and annotation scale of a drawing.
#include "engine/sysvars/drawing_helpers.h"

#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::engine {

std::string current_color_text(const doc::Drawing& d) {
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CECOLOR_RGB")) {
    auto rgb = doc::header_value_as_int(*v);
    if (rgb && *rgb >= 0 && *rgb <= 0xFFFFFF)
      return fmt::format("RGB:{},{},{}", (*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
  }
  std::int64_t c = doc::header_int_or(d.header, "CECOLOR", 256);
  if (c == 0) return "BYBLOCK";
  if (c >= 1 && c <= 255) return std::to_string(c);
  return "BYLAYER";
}

doc::AnnoScale current_anno_scale(const doc::Drawing& d) { return doc::current_anno_scale(d); }

}  // namespace quodra::engine
