// The variable dictionary the DWG save makes for a file alone, dropped on reading this
// program's own files so that the next save makes it again the same way and in the
// same place.
#pragma once

#include "doc/drawing.h"

namespace quodra::io {

/// The variable dictionary the DWG save adds to files up to 2013 (its seven variables,
/// in its order, the two it always sets to "0" still so) goes with its variables and
/// its entry of the named-object dictionary: the save adds it again after everything
/// else, where a kept one would take handles ahead of the rest of the file.
void drop_saved_variable_dictionary(doc::Drawing& d);

}  // namespace quodra::io
