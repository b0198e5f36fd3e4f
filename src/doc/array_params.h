// Parameters of an associative array, kept in the array's block definition and saved
// with the drawing as a JSON object (the io library reads and writes that form).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json_value.h"
#include "geom/types.h"

namespace quodra::doc {

struct RectArray {
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  double col_spacing = 1.0;
  double row_spacing = 1.0;
  double axis_angle = 0.0;  // direction of the rows' x axis, radians
  double row_elevation = 0.0;
  friend bool operator==(const RectArray&, const RectArray&) = default;
};

struct PolarArray {
  geom::Vec2 center;
  std::uint32_t items = 1;  // per row
  double fill = 360.0;      // degrees spanned; the sign gives the direction
  bool rotate = true;       // items turn with their angle
  std::uint32_t rows = 1;   // concentric rows
  double row_spacing = 1.0;
  double row_elevation = 0.0;
  friend bool operator==(const PolarArray&, const PolarArray&) = default;
};

/// An item that shows another block; of several entries for one position the last counts.
struct ReplacedItem {
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
  std::string block;
  friend bool operator==(const ReplacedItem&, const ReplacedItem&) = default;
};

/// The layout of an array: rectangular or polar.
using ArrayKind = std::variant<RectArray, PolarArray>;

struct ArrayParams {
  std::string source;
  ArrayKind kind;
  std::uint32_t levels = 1;
  double level_spacing = 0.0;
  std::vector<ReplacedItem> replaced;
  /// Derived data the array commands may keep between edits; never saved, and dropped
  /// whenever the array changes.
  std::optional<base::JsonValue> cache;
  friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

/// The most items an array may lay out, and the most replaced entries it may hold.
inline constexpr std::uint64_t kMaxArrayItems = 10'000'000;

/// True when the parameters can be laid out: non-zero counts whose product is at most
/// ten million, a source name, finite spacings and angles.
bool array_params_valid(const ArrayParams& p);

/// The block of a replaced position, or the source block when none replaces it.
const std::string& array_item_block(const ArrayParams& p, std::uint32_t i, std::uint32_t j, std::uint32_t level);

}  // namespace quodra::doc
