// The engine's log: records with a level, a target and a text, handed to one
// process-wide sink that the program installs (none by default: nothing is logged).
#pragma once

#include <functional>
#include <string_view>

namespace quodra::engine {

enum class LogLevel { Error, Warning, Info, Debug };

struct LogSink {
  LogLevel max_level = LogLevel::Info;  ///< records above this level are not made
  std::function<void(LogLevel, std::string_view target, std::string_view text)> write;
};

/// Replaces the sink; safe to call from any thread.
void set_log_sink(LogSink sink);
/// True when a sink is installed and takes records of this level.
bool log_enabled(LogLevel level);
void log_record(LogLevel level, std::string_view target, std::string_view text);

}  // namespace quodra::engine
