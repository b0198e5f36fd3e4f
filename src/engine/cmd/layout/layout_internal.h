// What the layout and viewport commands share: the largest side a viewport takes.
#pragma once

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::layout_detail {

inline constexpr double kMaxSide = 1e7;

}  // namespace quodra::engine::layout_detail
