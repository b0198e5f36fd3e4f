// Header variables of a drawing: the key rule that makes every spelling of a name one
// variable, typed reads with their conversions, and the default header maps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/header_value.h"

namespace quodra::doc {

/// The key of a variable name: every leading '$' dropped, ASCII a-z made upper case;
/// nothing else changes (no trimming, non-ASCII letters kept).
std::string header_key(std::string_view name);

/// The stored value under the name's key, or null.
const HeaderValue* header_var(const HeaderMap& header, std::string_view name);
/// Stores the value under the name's key, replacing any value there.
void set_header_var(HeaderMap& header, std::string_view name, HeaderValue value);
/// set_header_var with a Text value.
void set_header_text(HeaderMap& header, std::string_view name, std::string_view text);
/// Removes the variable; true when it was there.
bool remove_header_var(HeaderMap& header, std::string_view name);

/// Int itself; Real rounded half away from zero and saturated (none when not finite);
/// Text trimmed and read as a strict signed decimal integer; Point none.
std::optional<std::int64_t> header_value_as_int(const HeaderValue& v);
/// Int as a real; Real unchanged (NaN and infinities included); Text trimmed and read
/// as a decimal real; Point none.
std::optional<double> header_value_as_real(const HeaderValue& v);

/// header_value_as_int of the stored value, or the default.
std::int64_t header_int_or(const HeaderMap& header, std::string_view name, std::int64_t fallback);
/// The stored value as a real, or the default when missing, unreadable or not finite.
double header_real_or(const HeaderMap& header, std::string_view name, double fallback);
/// The stored text; the default when missing or not a Text (numbers are not converted).
std::string header_text_or(const HeaderMap& header, std::string_view name, std::string_view fallback);

/// The 33 variables every new drawing's header starts from.
HeaderMap base_header_vars();
/// base_header_vars plus the nine imperial settings (42 variables).
HeaderMap imperial_header_vars();
/// base_header_vars plus the seven metric settings (40 variables: no CHAMFERA, CHAMFERB).
HeaderMap metric_header_vars();

}  // namespace quodra::doc
