// What the Block Editor commands share: typed names without their surrounding blanks.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::bedit_detail {

// Any Unicode white space: a name pasted with a no-break space still names its block.
inline std::string trimmed(std::string_view s) { return std::string(base::trim_unicode(s)); }

}  // namespace quodra::engine::bedit_detail
