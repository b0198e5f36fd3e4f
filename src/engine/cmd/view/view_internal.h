// What the view commands share: the typed answer of an input and numbers for JSON.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "base/utf8.h"
#include "engine/session/command.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::view_detail {

/// A keyword or typed text without its surrounding blanks; none for other input.
inline std::optional<std::string> input_text(const CommandInput& in) {
  if (auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return std::string(base::trim_unicode(k->text));
  if (auto* t = std::get_if<CommandInput::Text>(&in.v)) return std::string(base::trim_unicode(t->text));
  return std::nullopt;
}

/// The number, or null when it is not finite.
nlohmann::json finite_or_null(double v);

}  // namespace quodra::engine::view_detail
