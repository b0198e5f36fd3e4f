// The process-wide log sink, behind a lock since autosaves log from their own threads.
#include "engine/log/engine_log.h"

#include <mutex>

namespace quodra::engine {

namespace {
std::mutex g_log_mutex;
LogSink g_sink;
}  // namespace

void set_log_sink(LogSink sink) {
  std::lock_guard lock(g_log_mutex);
  g_sink = std::move(sink);
}

bool log_enabled(LogLevel level) {
  std::lock_guard lock(g_log_mutex);
  return g_sink.write && level <= g_sink.max_level;
}

void log_record(LogLevel level, std::string_view target, std::string_view text) {
  std::lock_guard lock(g_log_mutex);
  if (g_sink.write && level <= g_sink.max_level) g_sink.write(level, target, text);
}

}  // namespace quodra::engine
