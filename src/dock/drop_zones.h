// Which zone of a drop rectangle the pointer is over while a panel is dragged (the centre
// joins as a tab, a side splits beside), and the rectangles and outlines that show it.
// A header strip at the top (the tab bar) always counts as centre.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "dock/dock_model.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

/// A DockZone as a number, or this for no zone.
inline constexpr std::uint8_t NO_ZONE = 255;

/// Finite, 0 < width <= 1,000,000 and 0 < height <= 1,000,000.
bool usable_rect(const ScreenRect& r);

struct AllowedSides {
  bool left = true, right = true, top = true, bottom = true;
};

/// Side bands of a fixed width in points.
std::uint8_t drop_zone_by_band(const ScreenRect& rect, float header, float band, ScreenPoint pointer);
/// Side bands as a fraction of the rectangle. A target that refuses centre drops always
/// offers its nearest allowed side.
std::uint8_t drop_zone_by_fraction(const ScreenRect& rect, float header, float fraction, bool centre_allowed,
                                   AllowedSides sides, ScreenPoint pointer);

/// A strip along the zone's side; none for the centre or an unusable rectangle.
std::optional<ScreenRect> zone_strip_preview(const ScreenRect& rect, DockZone zone, float thickness);
/// The whole rectangle for the centre, else the half on the zone's side.
std::optional<ScreenRect> zone_half_preview(const ScreenRect& rect, DockZone zone);
/// The zone's highlight as four points: a side's trapezoid of a frame of width `inset`
/// around the body, or the inner rectangle for the centre.
std::optional<std::array<ScreenPoint, 4>> drop_zone_outline(const ScreenRect& rect, float header, float inset,
                                                           DockZone zone);

}  // namespace quodra::dock
