/*
 * Turns a caught or escaping exception into a FailureInfo, passes it to one process-wide hook and,
 * once the crash-report hook is installed, writes it to a file in a private folder. Hooks form a
 * chain: installing one takes the current hook and calls it after its own work. The hook cell, the
 * count of report attempts and the record of the last report are shared by all threads, each under
 * its own mutex or atomic. A guarded caller clears the record, runs its work, reports a failure
 * and then asks for the path on the same thread.
 */
#include "ui/shell/failure.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/private_folders.h"
#include "base/utf8.h"

namespace quodra::ui {

namespace {

// Writes straight to descriptor 2, without stdio buffering; the result is ignored because there is
// nowhere left to report it.
void standard_failure_output(const FailureInfo& info) {
  std::string text = fmt::format("thread '{}' failed at {}:{}:{}:\n{}\n", thread_display_name("<unnamed>"), info.file,
                                 info.line, info.column, failure_message(info.payload));
  (void)!::write(2, text.data(), text.size());
}

std::mutex& hook_mutex() {
  static std::mutex m;
  return m;
}
// An empty cell means the standard output applies. Access it only with hook_mutex held.
FailureHook& hook_cell() {
  static FailureHook hook;
  return hook;
}

thread_local std::string t_thread_name;

// On Linux the first thread's id equals the process id.
bool is_main_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

}  // namespace

FailureInfo current_failure_info() {
  FailureInfo info;
  try {
    // Rethrows the exception being handled so that the handlers below can sort it by type. With
    // none being handled, this would end the process.
    throw;
  } catch (const Fault& f) {
    info.payload = FixedText{f.what()};
    info.file = f.where().file_name();
    info.line = f.where().line();
    info.column = f.where().column();
  } catch (const std::exception& e) {
    // The text is copied because what() may point into the exception object, which can be gone
    // before the payload is read.
    info.payload = OwnedText{e.what()};
  } catch (const char* text) {
    info.payload = FixedText{text};
  } catch (const std::string& text) {
    info.payload = OwnedText{text};
  } catch (...) {
    info.payload = NotText{};
  }
  return info;
}

std::string failure_message(const FailurePayload& payload) {
  if (auto* f = std::get_if<FixedText>(&payload)) return std::string(f->text);
  if (auto* o = std::get_if<OwnedText>(&payload)) return o->text;
  return "panic";
}

FailureHook take_failure_hook() {
  std::lock_guard lock(hook_mutex());
  FailureHook previous = std::move(hook_cell());
  hook_cell() = nullptr;
  // The caller gets a callable hook even when none was set, so a wrapper can call it unchecked.
  if (!previous) previous = standard_failure_output;
  return previous;
}

void set_failure_hook(FailureHook hook) {
  std::lock_guard lock(hook_mutex());
  hook_cell() = std::move(hook);
}

void report_failure(const FailureInfo& info) {
  FailureHook hook;
  {
    std::lock_guard lock(hook_mutex());
    // The hook is copied under the lock and run outside it, so a hook may itself set or take hooks
    // without deadlocking on this mutex.
    hook = hook_cell();
  }
  if (hook)
    hook(info);
  else
    standard_failure_output(info);
}

void install_terminate_handler() {
  std::set_terminate([] {
    // std::terminate can also be called with no exception in flight; rethrowing then would only
    // terminate again.
    if (std::current_exception()) report_failure(current_failure_info());
    std::abort();
  });
}

std::string thread_display_name(std::string_view unnamed) {
  if (!t_thread_name.empty()) return t_thread_name;
  if (is_main_thread()) return "main";
  return std::string(unnamed);
}

void set_current_thread_name(std::string_view name) {
  t_thread_name = std::string(name);
  // Linux allows 16 bytes with the closing zero. The loop then steps back off UTF-8 continuation
  // bytes: 14 ASCII letters and a two-byte character give 14, not 15.
  std::size_t end = std::min<std::size_t>(name.size(), 15);
  while (end > 0 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  ::pthread_setname_np(::pthread_self(), std::string(name.substr(0, end)).c_str());
}

// Crash reports.

namespace {

std::atomic<std::uint32_t> g_failures{0};

// Where the last report went and which thread wrote it. Its users only try the mutex, so failure
// handling never waits here.
struct ReportRecord {
  std::mutex mutex;
  std::optional<std::filesystem::path> path;
  std::thread::id thread;
};
ReportRecord& report_record() {
  static ReportRecord r;
  return r;
}

std::string utc_minute_text(std::int64_t seconds) {
  UtcTime t = utc_time(seconds);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC", t.year, t.month, t.day, t.hour, t.minute);
}

std::string capture_backtrace() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  char** names = ::backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; i < n; ++i) out += fmt::format("{:>3}: {}\n", i, names ? names[i] : "?");
  // The names come in one allocated block, so only the array is freed; it may be null.
  std::free(names);
  return out;
}

// The folder's lock, shared with every other program writing reports into it: held while
// one report's file is chosen and written, so that two programs failing at the same
// moment never pick the same file. A holder keeps it for one write only; after two
// seconds of waiting the report is written without it. -1 without the lock.
int lock_crash_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  for (int tries = 0; tries < 200; ++tries) {
    // The lock belongs to this open descriptor, so closing it releases the lock. Trying without
    // blocking, 200 times 10 ms apart, gives the two-second limit.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    // Another holder or a signal is worth another try; other errors mean that waiting won't help.
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    ::usleep(10000);
  }
  ::close(fd);
  return -1;
}

// Opens the report file to write: a free name is created only if it is still free (a
// program writing without the lock may have taken it since), else the next choice is
// tried; the oldest report is written over when all names are taken.
int open_crash_report_file(const std::filesystem::path& folder, std::filesystem::path& file) {
  for (int tries = 0; tries < 2 * kMaxCrashReports; ++tries) {
    file = choose_crash_report_file(folder);
    std::error_code ec;
    // Looks at the name itself, not at a link's target, so a dangling link counts as taken;
    // O_NOFOLLOW then refuses to open it.
    const bool fresh = !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (fresh ? O_EXCL : O_TRUNC);
    int fd = ::open(file.c_str(), flags, 0600);
    // Only losing a free name to another program leads to a new choice; other errors go back to
    // the caller as a negative descriptor.
    if (fd >= 0 || !fresh || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

UtcTime utc_time(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t days = seconds / 86400, rest = seconds % 86400;
  // Days since 1970-01-01 to a civil date, counting in 400-year eras from 0000-03-01.
  const std::int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  UtcTime t;
  t.day = int(doy - (153 * mp + 2) / 5 + 1);
  t.month = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next calendar year.
  t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = int(rest / 3600);
  t.minute = int(rest % 3600 / 60);
  t.second = int(rest % 60);
  return t;
}

std::string crash_report_message(const FailurePayload& payload) {
  if (auto* f = std::get_if<FixedText>(&payload)) return std::string(f->text);
  auto* o = std::get_if<OwnedText>(&payload);
  if (!o) return "(not text)";
  std::string text = o->text;
  if (auto cut = text.find_first_of("\"'`"); cut != std::string::npos) text = text.substr(0, cut) + "<cut>";
  // The limit applies after the cut, so "<cut>" counts towards the 300 characters.
  return std::string(base::first_chars(text, 300));
}

std::string cut_backtrace(std::string text) {
  if (text.size() <= kMaxBacktraceBytes) return text;
  // text[end] is the first byte to drop; while it continues a character, the cut moves back to
  // that character's first byte.
  std::size_t end = kMaxBacktraceBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text + "\n(cut)";
}

std::string crash_report_text(const FailureInfo& info, std::string_view version, std::int64_t unix_seconds,
                              std::string_view thread, std::string backtrace) {
  return fmt::format("Quodra {} on linux x86_64\nTime: {}\nThread: {}\nLocation: {}:{}:{}\nMessage: {}\n\n{}\n",
                     version, utc_minute_text(unix_seconds), thread, info.file, info.line, info.column,
                     crash_report_message(info.payload), cut_backtrace(std::move(backtrace)));
}

std::filesystem::path choose_crash_report_file(const std::filesystem::path& folder) {
  std::optional<std::pair<std::filesystem::file_time_type, std::filesystem::path>> oldest;
  for (int n = 0; n < kMaxCrashReports; ++n) {
    std::filesystem::path file = folder / fmt::format("crash-{:02}.txt", n);
    std::error_code ec;
    auto time = std::filesystem::last_write_time(file, ec);
    // A missing file has no write time, so the error marks a free name; any other error is treated
    // the same way.
    if (ec) return file;
    if (!oldest || time < oldest->first) oldest = {time, file};
  }
  return oldest->second;
}

std::optional<std::filesystem::path> write_crash_report(const std::filesystem::path& folder, const FailureInfo& info) {
  // The place is taken before writing, so a failed attempt counts too.
  if (g_failures.fetch_add(1) >= std::uint32_t(kMaxCrashReports)) return std::nullopt;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string text = crash_report_text(info, kAppVersion, std::chrono::duration_cast<std::chrono::seconds>(now).count(),
                                       thread_display_name("unnamed"), capture_backtrace());
  if (base::make_private_folders(folder)) return std::nullopt;
  ::chmod(folder.c_str(), 0700);
  // Reports of threads failing at the same moment are chosen and written one at a time;
  // those of other programs through the folder's lock.
  static std::mutex write_mutex;
  std::lock_guard write_lock(write_mutex);
  // A result of -1 does not stop the report; Unlock then has nothing to close.
  const int folder_lock = lock_crash_folder(folder);
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);
    }
  } unlock{folder_lock};
  std::filesystem::path file;
  int fd = open_crash_report_file(folder, file);
  if (fd < 0) return std::nullopt;
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  // write may take only part of the text, so the loop goes on from the bytes done.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return std::nullopt;
    }
    done += std::size_t(n);
  }
  if (::close(fd) != 0) return std::nullopt;
  ReportRecord& r = report_record();
  // Skipped when another thread holds the record; the report itself is already on disk.
  if (std::unique_lock lock(r.mutex, std::try_to_lock); lock.owns_lock()) {
    r.path = file;
    r.thread = std::this_thread::get_id();
  }
  return file;
}

void install_crash_report_hook(std::filesystem::path folder) {
  FailureHook previous = take_failure_hook();
  // The report is written first, and the previous hook runs whether or not that worked. Each
  // further install adds another report per failure.
  set_failure_hook([folder = std::move(folder), previous = std::move(previous)](const FailureInfo& info) {
    write_crash_report(folder, info);
    previous(info);
  });
}

void clear_crash_report_record() {
  ReportRecord& r = report_record();
  if (std::unique_lock lock(r.mutex, std::try_to_lock); lock.owns_lock()) r.path.reset();
}

std::optional<std::filesystem::path> take_crash_report_path() {
  ReportRecord& r = report_record();
  std::unique_lock lock(r.mutex, std::try_to_lock);
  // The thread check keeps a guard from showing a report of some other thread's failure. The path
  // stays recorded until it is cleared or replaced.
  if (!lock.owns_lock() || !r.path || r.thread != std::this_thread::get_id()) return std::nullopt;
  return r.path;
}

void reset_crash_report_count_for_tests() { g_failures = 0; }

}  // namespace quodra::ui
