// The desktop program's updater description, and the self-update helper start that the
// program's start-up offers its command line to before any window opens.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "update/app_descriptor.h"

namespace quodra::app {

/// The updater's view of this program, built once from the start-up resources and the
/// release host settings of the environment.
const update::AppDescriptor& desktop_update_app();

/// Reads an environment variable; none when it is not set.
using EnvReader = std::function<std::optional<std::string>(const char*)>;

/// The release host settings: VANTEL_UPDATE_API (the REST interface) and
/// VANTEL_UPDATE_WEB (release pages and downloads) replace the built-in addresses when
/// they are https addresses, or http on this computer (127.0.0.1, localhost, [::1] with a
/// port). VANTEL_UPDATE_KEYS names a file of further minisign public keys, trusted only
/// while both addresses are on this computer, so that a release host of one's own can be
/// tried without a key from outside ever vouching for a download from the network. What
/// is not taken is named in `warnings` and leaves the built-in value.
update::AppDescriptor apply_update_host_settings(update::AppDescriptor app, const EnvReader& env,
                                                 std::vector<std::string>& warnings);

/// None when the command line is no helper start; else the process's exit status, after
/// a failure was written to standard error as "Quodra update helper failed: …".
std::optional<int> finish_update_if_asked(std::span<const std::string> args);

}  // namespace quodra::app
