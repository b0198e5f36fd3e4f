// What a user types for the assistant account, tested and cleaned before anything is
// sent: the e-mailed sign-in code, a name or short answer, an e-mail address.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::assistant {

/// Exactly 8 ASCII digits; blanks and '-' anywhere are passed over.
std::optional<std::string> parse_sign_in_code(std::string_view text);
/// Control and format characters dropped, outer blanks trimmed, inner ones kept as
/// typed; 2 to `max_chars` characters or none (never cut).
std::optional<std::string> sanitize_display_name(std::string_view text, std::size_t max_chars);
/// Trimmed and lower-cased, 3 to 254 bytes, a plain local part and a dotted domain.
std::optional<std::string> check_email_address(std::string_view text);

}  // namespace quodra::assistant
