// The updater's log targets, one named logger each, cloned from the default logger.
#pragma once

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace quodra::update {

/// The logger of one target, such as "velder_update::http"; created on first use.
std::shared_ptr<spdlog::logger> update_log(std::string_view target);

}  // namespace quodra::update
