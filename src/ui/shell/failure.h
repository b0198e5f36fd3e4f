// Failures inside the program (the faults that end a frame, not expected errors): what a
// failure carries, the process-wide failure hook chain (crash report, then log, then the
// standard output on standard error), and the crash report files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace quodra::ui {

/// A fault raised on purpose with a fixed text and where it was raised.
class Fault : public std::exception {
 public:
  explicit Fault(const char* text, std::source_location where = std::source_location::current())
      : text_(text), where_(where) {}
  const char* what() const noexcept override { return text_; }
  const std::source_location& where() const { return where_; }

 private:
  const char* text_;
  std::source_location where_;
};

/// The payload of a failure: a fixed text, a composed text, or something that is no text.
struct FixedText {
  std::string_view text;
};
struct OwnedText {
  std::string text;
};
struct NotText {};
using FailurePayload = std::variant<FixedText, OwnedText, NotText>;

struct FailureInfo {
  FailurePayload payload;
  std::string file = "unknown";
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

/// The payload and place of the exception being handled (call inside a catch block).
FailureInfo current_failure_info();
/// The message the fault handling shows: the text, or "panic" when it is none.
std::string failure_message(const FailurePayload& payload);

using FailureHook = std::function<void(const FailureInfo&)>;
/// Replaces the process's failure hook and returns the one it replaced (the standard
/// one, which prints the failure on standard error, when none was set).
FailureHook take_failure_hook();
void set_failure_hook(FailureHook hook);
/// Runs the installed hook on the calling thread; the guards and the terminate handler
/// call it for every failure.
void report_failure(const FailureInfo& info);
/// Makes an exception that escapes a thread go through the hook before the process ends.
void install_terminate_handler();

/// The calling thread's name for reports: its given name, "main" for the unnamed main
/// thread, else `unnamed`.
std::string thread_display_name(std::string_view unnamed);
/// Names the calling thread (also for the system, cut to 15 bytes).
void set_current_thread_name(std::string_view name);

// Crash reports.
inline constexpr int kMaxCrashReports = 20;
inline constexpr std::size_t kMaxBacktraceBytes = 16384;

/// The report text of one failure (product line, time, thread, place, message, backtrace).
std::string crash_report_text(const FailureInfo& info, std::string_view version, std::int64_t unix_seconds,
                              std::string_view thread, std::string backtrace);
/// The message line: a fixed text unchanged; a composed one cut before its first quote,
/// apostrophe or backquote (with "<cut>") and to 300 characters; else "(not text)".
std::string crash_report_message(const FailurePayload& payload);
/// The backtrace cut at a character boundary at or before the limit, with "(cut)".
std::string cut_backtrace(std::string text);
/// The file to write in the folder: the first missing "crash-NN.txt", else the oldest.
std::filesystem::path choose_crash_report_file(const std::filesystem::path& folder);
/// Writes a report now (folder 0700, file 0600); the path, or none when it was not written
/// or the run already wrote its 20 reports.
std::optional<std::filesystem::path> write_crash_report(const std::filesystem::path& folder, const FailureInfo& info);
/// Installs the crash-report hook around the current one, writing into the folder.
void install_crash_report_hook(std::filesystem::path folder);

/// The record of the last report written: cleared before each guarded frame, read after
/// a caught failure (only a report written by the calling thread is given).
void clear_crash_report_record();
std::optional<std::filesystem::path> take_crash_report_path();
/// Tests only: forget the count of reports written in this run.
void reset_crash_report_count_for_tests();

/// A time in UTC from seconds since 1970 (earlier times count as 1970-01-01 00:00:00),
/// in the proleptic Gregorian calendar.
struct UtcTime {
  std::int64_t year = 1970;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
UtcTime utc_time(std::int64_t unix_seconds);

/// The program's version text used in reports.
inline constexpr std::string_view kAppVersion = "1.0.12";

}  // namespace quodra::ui
