// What the survey commands share: the failed step of a message and the length of a
// file preview.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "engine/session/command.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::survey_detail {

/// Lines of a written file echoed before the rest is summed up.
inline constexpr std::size_t kPreviewLines = 8;

inline StepResult fail(std::string_view text) { return std::unexpected(CommandError::message(std::string(text))); }

}  // namespace quodra::engine::survey_detail
