// What the modify commands share: the degree and how many objects a preview shows.
#pragma once

#include <cstddef>
#include <numbers>

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::modify_detail {

inline constexpr double kDegree = std::numbers::pi / 180;

/// A transform preview draws at most this many of the selected objects.
inline constexpr std::size_t kPreviewLimit = 500;

}  // namespace quodra::engine::modify_detail
