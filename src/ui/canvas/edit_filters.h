// Two small predicates that narrow a list before a panel or the canvas shows it: the
// rows of the parameters table under one heading while a search text is typed, and the
// selected objects the canvas may offer for direct editing.
#pragma once

#include <string_view>

#include "doc/drawing.h"
#include "ui/look/engine_readers.h"

namespace quodra::ui {

/// True when the row belongs to the group (kinds equal byte for byte) and its name,
/// lower-cased in ASCII, contains `filter` (taken as it is; empty: every row).
bool parameter_row_matches(std::string_view group_kind, std::string_view filter, const engine_records::Row& row);

/// True when the object is in model space or a layout's paper space and its layer
/// (matched ignoring ASCII case, the first record deciding) is not locked; an object
/// whose layer has no record counts as unlocked. False for a handle no space holds.
bool handle_on_unlocked_layer(const doc::Drawing& d, doc::Handle h);

}  // namespace quodra::ui
