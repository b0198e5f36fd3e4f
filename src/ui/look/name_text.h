// Text rules that panels and dialogs share for names: the caption an internal camel-case
// identifier is shown by, and the wildcard match of name filters.
#pragma once

#include <string>
#include <string_view>

namespace quodra::ui {

/// The display caption of an identifier: the first character upper-cased (the full
/// Unicode mapping, so "ß" gives "SS"), one blank before every later upper-case character
/// ("plotStyle" gives "Plot Style", "ABC" gives "A B C"), everything else as it stands.
std::string humanize_identifier(std::string_view identifier);

/// On bytes, case-sensitive. A pattern holding neither '*' nor '?' matches every text that
/// contains it (the empty pattern matches all); otherwise the whole text must match, '*'
/// standing for any run of bytes and '?' for exactly one byte.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace quodra::ui
