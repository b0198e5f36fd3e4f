/*
 * Turns log calls into text lines for standard error and a rotating file. log() checks the
 * process-wide level ceiling, then the filter, formats the line, writes it to descriptor 2 and
 * hands it to the sink. Engine and spdlog records enter through adapters that call the same log().
 * The sink queues lines until open_file() gives it a descriptor; stop(), a failed open or write,
 * or the size limit turns its file output off. The logger is read without a lock, while the sink's
 * state is guarded by its mutex.
 */
#include "logging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "base/ascii.h"
#include "base/private_folders.h"
#include "base/utf8.h"
#include "engine/log/engine_log.h"
#include "ui/shell/failure.h"

namespace quodra::app {

namespace {

std::optional<Level> level_name(std::string_view name) {
  static constexpr std::pair<std::string_view, Level> kNames[] = {{"off", Level::Off},     {"error", Level::Error},
                                                                 {"warn", Level::Warn},   {"info", Level::Info},
                                                                 {"debug", Level::Debug}, {"trace", Level::Trace}};
  for (auto [n, l] : kNames)
    if (base::ascii_iequal(name, n)) return l;
  return std::nullopt;
}

// A plain pattern covers the target itself and its "::" children: "quodra" takes "quodra::logging"
// but not "quodra_x". With a trailing star it is a bare prefix, so "quodra*" takes both.
bool pattern_matches(std::string_view pattern, std::string_view target) {
  if (pattern.ends_with('*')) return target.starts_with(pattern.substr(0, pattern.size() - 1));
  return target == pattern || (target.starts_with(pattern) && target.substr(pattern.size()).starts_with("::"));
}

std::string_view trim(std::string_view s) { return base::trim_unicode(s); }

}  // namespace

bool LogFilter::enabled(Level level, std::string_view target) const {
  const LogDirective* best = nullptr;
  // The longest matching pattern decides, not the first or the most verbose. The star counts
  // towards the length, and of equal lengths the later directive wins.
  for (const LogDirective& d : directives)
    if (pattern_matches(d.pattern, target) && (!best || d.pattern.size() >= best->pattern.size())) best = &d;
  Level limit = best ? best->level : default_level;
  // The HTTP client's and the TLS layer's trace records are never written.
  if ((target.starts_with("curl") || target.starts_with("tls")) && limit > Level::Debug) limit = Level::Debug;
  return level != Level::Off && std::uint8_t(level) <= std::uint8_t(limit);
}

// An upper bound for the cheap check in log_enabled(): a level above it cannot pass for any
// target, but one within it may still be refused by enabled().
Level LogFilter::max_level() const {
  Level m = default_level;
  for (const LogDirective& d : directives) m = std::max(m, d.level);
  return m;
}

LogFilter parse_log_filter(std::optional<std::string_view> text) {
  std::string_view t = text && !trim(*text).empty() ? *text : kDefaultLogFilter;
  LogFilter f;
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t comma = t.find(',', start);
    std::string_view piece = t.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (std::size_t eq = piece.find('='); eq != std::string_view::npos) {
      std::string_view pattern = trim(piece.substr(0, eq));
      std::optional<Level> level = level_name(trim(piece.substr(eq + 1)));
      // A piece with an empty pattern or an unknown level, such as "x=loud", is skipped without an
      // error and the rest of the text still counts.
      if (!pattern.empty() && level) f.directives.push_back({std::string(pattern), *level});
    } else if (std::optional<Level> level = level_name(trim(piece))) {
      // The last bare level wins. Text without one leaves the default at Error, not at the warn of
      // the default text.
      f.default_level = *level;
    } else if (!trim(piece).empty()) {
      f.directives.push_back({std::string(piece), Level::Trace});
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return f;
}

// The sink.

struct LogSink::State {
  std::mutex mutex;
  // Together with off this gives three states: -1 and not off queues lines, an open descriptor
  // writes them, and off discards them.
  int fd = -1;
  std::vector<std::string> pending;
  std::uint64_t dropped = 0;
  std::uint64_t written = 0;
  bool off = false;
};

LogSink::LogSink(std::uint64_t limit) : state_(std::make_unique<State>()), limit_(limit) {}

LogSink::~LogSink() {
  if (state_->fd >= 0) ::close(state_->fd);
}

// The caller must hold the mutex, as write_line() and open_file() do; std::mutex cannot be locked
// a second time by the same thread.
void LogSink::write_to_file(std::string_view line) {
  State& s = *state_;
  if (s.off || s.fd < 0) return;
  std::string text(line);
  // The line that would cross the limit is replaced whole by a notice, so no record is cut short.
  // With a limit of 20 and 6 bytes written, a 22-byte line makes 28 and ends the file. The notice
  // is not counted and may itself go past the limit.
  if (s.written + line.size() > limit_) {
    s.off = true;
    text = fmt::format("log file reached {} bytes; later records go to standard error only\n", limit_);
  } else {
    s.written += line.size();
  }
  std::size_t done = 0;
  // write() may take only part of the text, so the loop continues after the bytes already taken.
  while (done < text.size()) {
    ssize_t n = ::write(s.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(s.fd);
      s.fd = -1;
      s.off = true;
      return;
    }
    done += std::size_t(n);
  }
  if (s.off) {
    ::close(s.fd);
    s.fd = -1;
  }
}

void LogSink::write_line(std::string_view line) {
  std::lock_guard lock(state_->mutex);
  if (state_->fd >= 0) {
    write_to_file(line);
  } else if (!state_->off) {
    // When the queue is full the newest lines are lost and counted, so the earliest start-up lines
    // survive.
    if (state_->pending.size() < kMaxPending)
      state_->pending.emplace_back(line);
    else if (state_->dropped < UINT64_MAX)
      ++state_->dropped;
  }
}

void LogSink::stop() {
  std::lock_guard lock(state_->mutex);
  if (state_->fd >= 0) ::close(state_->fd);
  state_->fd = -1;
  state_->pending.clear();
  state_->off = true;
}

std::expected<std::filesystem::path, std::string> LogSink::open_file(const std::filesystem::path& folder) {
  // Each failure goes through stop(), so lines are not held for a file that will not come. stop()
  // takes the mutex, so fail must not be called once the lock below is held.
  auto fail = [&](const std::error_code& ec) -> std::expected<std::filesystem::path, std::string> {
    stop();
    return std::unexpected(fmt::format("{}: {}", folder.string(), ec.message()));
  };
  if (std::error_code ec = base::make_private_folders(folder)) return fail(ec);
  ::chmod(folder.c_str(), 0700);
  // The older file moves first: starting with quodra.log would overwrite quodra.1.log before it
  // became quodra.2.log. A missing file is normal in the first runs and is passed over.
  for (auto [from, to] : {std::pair{"quodra.1.log", "quodra.2.log"}, std::pair{"quodra.log", "quodra.1.log"}}) {
    if (::rename((folder / from).c_str(), (folder / to).c_str()) != 0 && errno != ENOENT)
      return fail(std::error_code(errno, std::generic_category()));
  }
  const std::filesystem::path file = folder / "quodra.log";
  // O_NOFOLLOW makes the open fail if the name is a symbolic link, and O_CLOEXEC keeps the
  // descriptor out of programs started with exec.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(std::error_code(errno, std::generic_category()));
  ::fchmod(fd, 0600);
  // Other threads keep queueing lines during the file work above. From here they wait until the
  // queue is written out, which keeps their lines after the older ones.
  std::lock_guard lock(state_->mutex);
  if (state_->fd >= 0) ::close(state_->fd);
  state_->fd = fd;
  state_->off = false;
  std::vector<std::string> pending = std::move(state_->pending);
  state_->pending.clear();
  for (const std::string& line : pending) write_to_file(line);
  if (state_->dropped != 0) {
    write_to_file(fmt::format("{} earlier log lines were dropped before the log file was opened\n", state_->dropped));
    state_->dropped = 0;
  }
  std::error_code abs_ec;
  std::filesystem::path full = std::filesystem::absolute(file, abs_ec);
  return abs_ec ? file : full;
}

// The process's logger.

namespace {

struct Logger {
  LogFilter filter;
  std::shared_ptr<LogSink> sink;
  bool to_stderr = true;
};

// Null until a logger is installed, and log() does nothing until then. An installed Logger is
// never freed, so readers may use the pointer without a lock.
std::atomic<Logger*> g_logger{nullptr};
std::atomic<std::uint8_t> g_max_level{0};

const char* level_text(Level l) {
  switch (l) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    default: return "OFF";
  }
}

Level from_engine(engine::LogLevel l) {
  switch (l) {
    case engine::LogLevel::Error: return Level::Error;
    case engine::LogLevel::Warning: return Level::Warn;
    case engine::LogLevel::Info: return Level::Info;
    default: return Level::Debug;
  }
}

// The updater and a few interface parts write through the logging library's default
// logger, whose loggers per target are its clones: it gets one sink that hands every
// record to this logger, so those lines reach the log file and follow QUODRA_LOG.
class LibraryRecords final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    Level level = Level::Trace;
    switch (msg.level) {
      case spdlog::level::critical:
      case spdlog::level::err: level = Level::Error; break;
      case spdlog::level::warn: level = Level::Warn; break;
      case spdlog::level::info: level = Level::Info; break;
      case spdlog::level::debug: level = Level::Debug; break;
      case spdlog::level::off: return;
      default: break;
    }
    app::log(level, std::string_view(msg.logger_name.data(), msg.logger_name.size()),
        std::string_view(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}
};

void route_library_records() {
  auto logger = std::make_shared<spdlog::logger>("", std::make_shared<LibraryRecords>());
  logger->set_level(spdlog::level::trace);  // the filter here decides
  spdlog::set_default_logger(std::move(logger));
}

void route_engine_records(Level max) {
  engine::LogSink sink;
  // Trace asks the engine for Debug, and Off still asks for Error; log() then refuses those
  // records by the filter.
  sink.max_level = max >= Level::Debug ? engine::LogLevel::Debug
                   : max == Level::Info ? engine::LogLevel::Info
                   : max == Level::Warn ? engine::LogLevel::Warning
                                        : engine::LogLevel::Error;
  sink.write = [](engine::LogLevel level, std::string_view target, std::string_view text) {
    log(from_engine(level), target, text);
  };
  engine::set_log_sink(std::move(sink));
}

}  // namespace

std::string format_log_line(std::int64_t unix_ms, Level level, std::string_view thread, std::string_view target,
                            std::string_view message) {
  if (unix_ms < 0) unix_ms = 0;
  const ui::UtcTime t = ui::utc_time(unix_ms / 1000);
  if (message.ends_with('\n')) message.remove_suffix(1);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z {:<5} [{}] {}: {}\n", t.year, t.month, t.day, t.hour,
                     t.minute, t.second, unix_ms % 1000, level_text(level), thread, target, message);
}

std::shared_ptr<LogSink> init_logging() {
  const char* text = std::getenv(std::string(kLogFilterVariable).c_str());
  std::optional<std::string_view> filter_text;
  if (text && base::is_valid_utf8(text)) filter_text = text;
  auto* logger = new Logger{parse_log_filter(filter_text), std::make_shared<LogSink>(), true};
  Logger* expected = nullptr;
  // Only the first call installs its logger; a later one finds a pointer already set, deletes its
  // own and leaves the routing alone.
  if (!g_logger.compare_exchange_strong(expected, logger)) {
    delete logger;
    return nullptr;
  }
  g_max_level = std::uint8_t(logger->filter.max_level());
  route_engine_records(logger->filter.max_level());
  route_library_records();
  return logger->sink;
}

void install_logger_for_tests(LogFilter filter, std::shared_ptr<LogSink> sink, bool to_stderr) {
  // Kept for the rest of the run: records of other threads may still read the old one.
  g_max_level = std::uint8_t(filter.max_level());
  g_logger = new Logger{std::move(filter), std::move(sink), to_stderr};
  route_library_records();
}

bool log_enabled(Level level, std::string_view target) {
  Logger* l = g_logger.load();
  return l && std::uint8_t(level) <= g_max_level.load() && l->filter.enabled(level, target);
}

void log(Level level, std::string_view target, std::string_view message) {
  if (!log_enabled(level, target)) return;
  // This second load cannot give null: log_enabled() saw a logger, and one is only ever replaced
  // by another.
  Logger* l = g_logger.load();
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string line = format_log_line(now.count(), level, ui::thread_display_name("?"), target, message);
  if (l->to_stderr) (void)!::write(2, line.data(), line.size());
  if (l->sink) l->sink->write_line(line);
}

void install_panic_hook() {
  ui::FailureHook previous = ui::take_failure_hook();
  ui::set_failure_hook([previous = std::move(previous)](const ui::FailureInfo& info) {
    // A ceiling of 0 means no logger or everything off, so the message is not built; the previous
    // hook runs either way.
    if (g_max_level.load() != 0)
      log(Level::Error, "quodra::logging",
          fmt::format("panic in thread {}: {}:{}:{}: {}", ui::thread_display_name("unnamed"), info.file, info.line,
                      info.column, ui::failure_message(info.payload)));
    previous(info);
  });
}

}  // namespace quodra::app
