// The class tables behind command_class; kept apart because they are long.
#pragma once

#include <array>
#include <string_view>

namespace quodra::engine::detail {

extern const std::array<std::string_view, 402> kOrdinaryIds;
extern const std::array<std::string_view, 41> kFileAccessIds;
extern const std::array<std::string_view, 43> kSessionControlIds;
extern const std::array<std::string_view, 4> kUndoRedoIds;

}  // namespace quodra::engine::detail
