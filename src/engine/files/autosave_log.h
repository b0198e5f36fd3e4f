// Where the autosave's sources write their log records. Private to the sources of files/.
#pragma once

#include <string>
#include <string_view>

#include "engine/log/engine_log.h"

namespace quodra::engine {

inline constexpr std::string_view kAutosaveLogTarget = "vantel_engine::autosave::native";

/// A warning of the autosave in the engine log.
inline void autosave_warn(const std::string& text) {
  if (log_enabled(LogLevel::Warning)) log_record(LogLevel::Warning, kAutosaveLogTarget, text);
}

}  // namespace quodra::engine
