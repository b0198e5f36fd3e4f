// What a property call measures in the whole drawing before it changes anything: the
// second points of texts that become aligned or fitted, where each dimension's text is
// drawn now, and the measurement text patterns of the dimension styles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/entities/entity_places.h"

namespace quodra::engine {

struct TextPositions {
  /// Handle -> the second point of a text given an aligned or fit justification.
  std::unordered_map<std::uint64_t, geom::Vec2> text_points;
  /// Handle -> the point at which the dimension's text is drawn.
  std::unordered_map<std::uint64_t, geom::Vec2> dimension_text;
  /// Lower-case dimension style name -> its primary and alternate measurement patterns
  /// (`post`, `altPost`); present when the call changes a prefix or suffix.
  std::optional<std::unordered_map<std::string, std::pair<std::string, std::string>>> style_texts;
};

/// Measures, over the listed objects, only what the call's keys need: texts when
/// `justify` reads as aligned or fit, dimensions when `textPositionX` or
/// `textPositionY` is present, the style patterns when a prefix or suffix key is.
TextPositions prepare_text_positions(const doc::Drawing& drawing, const nlohmann::json& args,
                                     std::span<const EntityPlace> places);

/// The point a text is placed by: the insertion point of left-baseline, aligned and
/// fitted text, else the alignment point when there is one.
geom::Vec3 text_anchor(const doc::Text& text);

/// The second point of an aligned or fitted text: its anchor plus the measured width
/// (its height when the text has no width) along its rotation, each value the one the
/// call is about to give, else the text's own.
geom::Vec2 aligned_second_point(const doc::Drawing& drawing, const doc::Text& text, const nlohmann::json& args);

}  // namespace quodra::engine
