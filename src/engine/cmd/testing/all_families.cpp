// The test programs that link every family (the engine core's, the LISP host's, those of
// the libraries and programs above the families) run their commands through the catalog,
// as the programs do, so the families' lists are installed before any test makes a session.
#include "engine/cmd/families.h"

namespace {

[[maybe_unused]] const bool installed = (quodra::engine::install_command_families(), true);

}  // namespace
