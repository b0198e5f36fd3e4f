// The built-in paper sizes and the measure of a layout's sheet.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/drawing.h"
#include "render/display_list.h"

namespace quodra::render {

/// One standard paper, portrait (width ≤ height).
struct PaperSize {
  std::string_view name;
  std::span<const std::string_view> aliases;
  double width_mm = 0;
  double height_mm = 0;
  bool inches = false;
};

/// The 25 built-in sizes in their fixed order.
extern const std::array<PaperSize, 25> PAPER_SIZES;

/// The comparison key: Unicode white space, '-' and '_' dropped, ASCII lower-cased.
std::string normalize_paper_name(std::string_view name);

/// The first row whose name or alias has the same key; none for an empty key.
std::optional<PaperSize> paper_size_by_name(std::string_view name);

/// The sheet of the named layout (exact name first, then ignoring ASCII case) in paper
/// units, from its page setup; none when no layout has the name.
std::optional<SheetInfo> layout_sheet_size(const doc::Drawing& drawing, std::string_view layout);

/// Millimetres per paper unit of the layout holding the entity (1 or 25.4).
double paper_mm_per_unit(const doc::Drawing& drawing, doc::Handle entity);

}  // namespace quodra::render
