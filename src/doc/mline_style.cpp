// Multiline style standard instance and normalisation.
#include "doc/mline_style.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra::doc {

// Supplies the standard two-line multiline style and brings other styles into range: unusable
// offsets go first, then the list is cut, filled if empty and sorted, and last the cap angles are
// limited.
MLineStyle standard_mline_style() {
  MLineStyle s;
  s.name = "STANDARD";
  s.elements = {MLineElement{0.5, Color::by_layer(), "ByLayer"}, MLineElement{-0.5, Color::by_layer(), "ByLayer"}};
  return s;
}

MLineStyle normalize_mline_style(MLineStyle style) {
  auto& el = style.elements;
  std::erase_if(el, [](const MLineElement& e) { return !std::isfinite(e.offset) || std::fabs(e.offset) >= 1e12; });
  // Limit before sorting: the first sixteen as given are kept, whatever their offsets.
  if (el.size() > 16) el.resize(16);
  if (el.empty()) el.push_back(MLineElement{});
  // Elements with equal offsets keep their given order.
  std::stable_sort(el.begin(), el.end(), [](const MLineElement& a, const MLineElement& b) {
    return std::strong_order(a.offset, b.offset) > 0;
  });
  for (MLineCaps* caps : {&style.start_caps, &style.end_caps}) {
    // Tested before the clamp because clamp would let a NaN through.
    if (!std::isfinite(caps->angle))
      caps->angle = std::numbers::pi / 2;
    else
      caps->angle = std::clamp(caps->angle, std::numbers::pi / 18, 17 * std::numbers::pi / 18);
  }
  return style;
}

}  // namespace quodra::doc
