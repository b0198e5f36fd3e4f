// Text rules that panels and dialogs share for names: the caption an internal key is
// shown by, and the wildcard match of name filters.
#pragma once

#include <string>
#include <string_view>

namespace quodra::ui {

/// The key with its first character upper-cased (the full Unicode mapping, so "ß" gives
/// "SS") and the rest as it stands: "plotStyle" gives "PlotStyle", "aX" gives "AX".
std::string upper_first(std::string_view key);

/// On bytes, case-sensitive. A pattern holding neither '*' nor '?' matches every text that
/// contains it (the empty pattern matches all); otherwise the whole text must match, '*'
/// standing for any run of bytes and '?' for exactly one byte.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace quodra::ui
