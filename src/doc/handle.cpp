// Handle text forms.
#include "doc/handle.h"
#include "doc/handle_text.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace quodra::doc {

// Reads and writes handles as hexadecimal text. The signed form only strips one '+' and leaves the
// digits to parse_hex_handle, so a second sign is refused there as a character that is no digit.
std::optional<Handle> parse_hex_handle(std::string_view text) {
  std::string_view s = base::trim_unicode(text);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = unsigned(c - 'A' + 10);
    else
      return std::nullopt;
    // Tested before the shift, which would otherwise push the top digit out unnoticed. Leading
    // zeros never trip it, so more than sixteen digits can still fit.
    if (v > (UINT64_MAX >> 4)) return std::nullopt;
    v = (v << 4) | digit;
  }
  return Handle{v};
}

std::optional<Handle> parse_hex_handle_plus(std::string_view text) {
  text = base::trim_unicode(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  return parse_hex_handle(text);
}

std::string handle_hex(Handle h) { return fmt::format("{:X}", h.value); }

std::vector<std::string> handles_as_text(std::span<const Handle> handles) {
  std::vector<std::string> out;
  out.reserve(handles.size());
  for (Handle h : handles) out.push_back(handle_hex(h));
  return out;
}

}  // namespace quodra::doc
