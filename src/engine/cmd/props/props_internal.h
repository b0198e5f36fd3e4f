// What the property commands share: the degree and the full turn, the standard
// lineweights, the members a call gives and the text alignments that fit between two
// points.
#pragma once

#include <array>
#include <numbers>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/text_kinds.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::props_detail {

inline constexpr double kDegToRad = std::numbers::pi / 180;
inline constexpr double kTurn = 2.0 * std::numbers::pi;

/// In hundredths of a millimetre.
inline constexpr std::array<int, 24> kStandardLineweights = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,
                                                             53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

/// The member of an object argument; null when absent or when the argument is no object.
const nlohmann::json* member(const nlohmann::json& args, std::string_view key);

inline bool aligned_or_fit(doc::TextHAlign h) { return h == doc::TextHAlign::Aligned || h == doc::TextHAlign::Fit; }

}  // namespace quodra::engine::props_detail
