// What the PEDIT commands share: the error of a message.
#pragma once

#include <string>
#include <string_view>

#include "engine/state/command_error.h"

// The family's own helpers, apart so that their plain names meet no other family's.
namespace quodra::engine::pedit_detail {


}  // namespace quodra::engine::pedit_detail
