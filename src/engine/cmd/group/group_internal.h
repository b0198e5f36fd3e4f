// What the group commands share: the prompt for a typed text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/session/prompt.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::group_detail {

/// Asks for a text, the keywords or Enter.
inline Prompt text_prompt(std::string_view text, std::vector<std::string> keywords) {
  return prompt_with_keywords(new_prompt(text, false, false, true, false, true), keywords);
}

}  // namespace quodra::engine::group_detail
