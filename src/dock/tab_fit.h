// Fitting a row of tabs or buttons into the width it is given. Tab headers narrow tabs
// to a minimum first, always keep the active tab visible and hide the rest behind an
// overflow button; plain rows show the longest leading run beside a reserved overflow
// control. Pure arithmetic: drawing and input stay with the callers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quodra::dock {

inline constexpr float kOverflowButtonWidth = 22.0f;

struct FittedTab {
  std::uint64_t index = 0;
  float width = 0.0f;
  friend bool operator==(const FittedTab&, const FittedTab&) = default;
};

struct TabStripFit {
  std::vector<FittedTab> visible;
  std::vector<std::uint64_t> hidden;
  float overflow_width = 0.0f;
  float extra_width = 0.0f;
};

struct RowFit {
  std::vector<FittedTab> shown;
  std::vector<std::uint64_t> overflowed;
  float reserve = 0.0f;
};

/// The tab header's fit: `extra` is the width wanted by content placed after the tabs
/// (0 or less for none).
TabStripFit fit_tab_strip(std::span<const float> widths, std::uint64_t active, float available, float extra,
                          float min_tab_width);
TabStripFit fit_tabs(std::span<const float> widths, std::uint64_t active, float available, float min_tab_width,
                     float button_width = kOverflowButtonWidth);
std::vector<FittedTab> narrow_to_fit(std::span<const float> widths, std::span<const std::uint64_t> indices,
                                     float available, float min_tab_width);
/// None when the input is out of range or the overflow control alone does not fit.
std::optional<RowFit> fit_row_with_overflow(std::span<const float> widths, float available, float gap,
                                            float reserve);

}  // namespace quodra::dock
