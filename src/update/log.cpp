// Named loggers for the updater's log targets.
#include "update/log.h"

#include <spdlog/spdlog.h>

#include <string>

namespace quodra::update {

std::shared_ptr<spdlog::logger> update_log(std::string_view target) {
  const std::string name(target);
  auto logger = spdlog::get(name);
  if (!logger) {
    try {
      logger = spdlog::default_logger()->clone(name);
      spdlog::register_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
      logger = spdlog::get(name);  // another thread registered it first
    }
  }
  return logger;
}

}  // namespace quodra::update
