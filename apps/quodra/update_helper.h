// The desktop program's updater description, and the self-update helper start that the
// program's start-up offers its command line to before any window opens.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "update/app_descriptor.h"

namespace quodra::app {

/// The updater's view of this program, built once from the start-up resources.
const update::AppDescriptor& desktop_update_app();

/// None when the command line is no helper start; else the process's exit status, after
/// a failure was written to standard error as "Quodra update helper failed: …".
std::optional<int> finish_update_if_asked(std::span<const std::string> args);

}  // namespace quodra::app
