// What the docking library asks the application about its panels: how small and large
// each may be laid out, and five behaviour flags whose effects the renderer fixes.
#pragma once

#include <array>
#include <optional>

#include "dock/panel.h"

namespace quodra::dock {

struct SizeLimits {
  float min_width = 0, min_height = 0, max_width = 1'000'000.0f, max_height = 1'000'000.0f;
  friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

/// Flags 1 to 5 at indices 0 to 4.
struct PanelFlags {
  std::array<bool, 5> flag{};
  bool operator[](int n) const { return flag[static_cast<std::size_t>(n - 1)]; }  ///< n from 1 to 5
  friend bool operator==(const PanelFlags&, const PanelFlags&) = default;
};

class PanelHost {
 public:
  virtual ~PanelHost() = default;
  virtual SizeLimits panel_size_limits(Panel p) const = 0;
  virtual PanelFlags panel_flags(Panel p) const = 0;
  /// The content height a panel would like in a column group, as three values: what it
  /// prefers, the least it keeps before the others give way, and what it takes when it
  /// fills (0: it does not ask to fill). None: it has no wish.
  virtual std::optional<std::array<float, 3>> panel_height_hint(Panel) const { return std::nullopt; }
};

/// This program's panels: the canvas has flags 1 to 4 off, every other panel on; flag 5
/// is on for all.
class AppPanelHost final : public PanelHost {
 public:
  SizeLimits panel_size_limits(Panel p) const override;
  PanelFlags panel_flags(Panel p) const override;
  std::optional<std::array<float, 3>> panel_height_hint(Panel p) const override;
};

/// Flag 4 alone takes the value when `fourth_only`, else flags 1 to 4; flag 5 is on.
PanelFlags panel_flags_from(bool fourth_only, bool value);

}  // namespace quodra::dock
