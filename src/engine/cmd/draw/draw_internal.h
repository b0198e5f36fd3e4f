// What the drawing commands share: the degree, the four-decimal form of a default and
// the bound on a spline's control vertices.
#pragma once

#include <cstddef>
#include <numbers>
#include <string>

#include <fmt/format.h>

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::draw_detail {

inline constexpr double kDeg = std::numbers::pi / 180;

inline constexpr std::size_t kMaxControl = 20000;

inline std::string four(double v) { return fmt::format("{:.4f}", v); }

}  // namespace quodra::engine::draw_detail
