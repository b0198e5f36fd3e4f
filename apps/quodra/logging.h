// The desktop program's logger: every record to standard error at once, and to the log
// file in the settings folder once it is open (records made before are kept, up to 512
// lines, and written first). A target filter from QUODRA_LOG decides which records are
// made; the file is capped at 16 MiB and the two previous runs' files are kept.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::app {

/// 0 off, 1 error, 2 warn, 3 info, 4 debug, 5 trace.
enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

struct LogDirective {
  std::string pattern;
  Level level = Level::Trace;
};

struct LogFilter {
  Level default_level = Level::Error;
  std::vector<LogDirective> directives;

  bool enabled(Level level, std::string_view target) const;
  Level max_level() const;
};

/// The target of the program's own records.
inline constexpr std::string_view kAppLogTarget = "quodra";
inline constexpr std::string_view kDefaultLogFilter = "warn,vantel*=info,quodra*=info";
inline constexpr std::string_view kLogFilterVariable = "QUODRA_LOG";

/// The filter of a text (the default text when it is none or blank).
LogFilter parse_log_filter(std::optional<std::string_view> text);

/// The file half of the logger, under one lock.
class LogSink {
 public:
  static constexpr std::size_t kMaxPending = 512;
  static constexpr std::uint64_t kLimit = 16777216;

  explicit LogSink(std::uint64_t limit = kLimit);
  ~LogSink();
  void write_line(std::string_view line);
  /// Rotates quodra.log → quodra.1.log → quodra.2.log in the folder and opens a new
  /// quodra.log (folder 0700, file 0600), writing the kept lines first.
  std::expected<std::filesystem::path, std::string> open_file(const std::filesystem::path& folder);
  /// No file for this run: kept lines are dropped, nothing more is kept.
  void stop();

 private:
  void write_to_file(std::string_view line);
  struct State;
  std::unique_ptr<State> state_;
  std::uint64_t limit_;
};

/// Installs the process's logger (the filter from QUODRA_LOG) and routes the engine's
/// records to it. The sink, or none when a logger was installed before.
std::shared_ptr<LogSink> init_logging();
/// Tests: a logger of their own.
void install_logger_for_tests(LogFilter filter, std::shared_ptr<LogSink> sink, bool to_stderr);

bool log_enabled(Level level, std::string_view target);
void log(Level level, std::string_view target, std::string_view message);
/// "{time} {level} [{thread}] {target}: {message}" and a line feed.
std::string format_log_line(std::int64_t unix_ms, Level level, std::string_view thread, std::string_view target,
                            std::string_view message);

/// Logs every failure (under quodra::logging) before the hook it replaces runs.
void install_panic_hook();

}  // namespace quodra::app
