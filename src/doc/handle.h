// Handle: the 64-bit identifier of an object within one drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::doc {

/// Its own type, so that a handle is never passed where a count is meant.
struct Handle {
  std::uint64_t value = 0;
  friend constexpr auto operator<=>(const Handle&, const Handle&) = default;
};

/// The hexadecimal text of the input trimmed of Unicode white space (digits 0-9, A-F, a-f only, fitting in
/// 64 bits); nothing for an empty text, a sign, any other character or an overflow.
std::optional<Handle> parse_hex_handle(std::string_view text);

/// Upper-case hexadecimal without leading zeros ("0" for zero).
std::string handle_hex(Handle h);
/// Each handle as handle_hex writes it, in order: how results list the objects a command made.
std::vector<std::string> handles_as_text(std::span<const Handle> handles);

}  // namespace quodra::doc

template <>
struct std::hash<quodra::doc::Handle> {
  std::size_t operator()(quodra::doc::Handle h) const noexcept { return std::hash<std::uint64_t>{}(h.value); }
};
