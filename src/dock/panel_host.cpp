/*
 * Answers the docking library's questions about this program's panels from fixed values chosen by
 * the panel alone, with no stored state, so the same panel gets the same answer on each call.
 */
#include "dock/panel_host.h"

namespace quodra::dock {

SizeLimits AppPanelHost::panel_size_limits(Panel p) const {
  constexpr float U = 1'000'000.0f;
  switch (p) {
    case Panel::canvas: return {300, 180, U, U};
    case Panel::toolSets: return {220, 150, 480, U};
    case Panel::razivOduz: return {240, 160, 600, U};
    case Panel::layers:
    case Panel::properties:
    case Panel::externalReferences: return {220, 100, 720, U};
    case Panel::assistant: return {260, 240, 640, U};
  }
  // Reached only by a value outside the enumeration, which gets the default limits of 0 to
  // 1,000,000.
  return {};
}

// Only the layers list asks for a height of its own, enough for a handful of layers.
std::optional<std::array<float, 3>> AppPanelHost::panel_height_hint(Panel p) const {
  if (p == Panel::layers) return std::array<float, 3>{280, 280, 0};
  return std::nullopt;
}

PanelFlags AppPanelHost::panel_flags(Panel p) const { return panel_flags_from(false, p != Panel::canvas); }

PanelFlags panel_flags_from(bool fourth_only, bool value) {
  PanelFlags f;
  // With fourth_only and value both true the five flags come out off, off, off, on, on.
  for (std::size_t i = 0; i < 4; ++i) f.flag[i] = fourth_only ? (i == 3 && value) : value;
  f.flag[4] = true;
  return f;
}

}  // namespace quodra::dock
