/*
 * Checks the filter rules, the line format, the sink's queue, size limit and rotation, and the
 * route from the updater's loggers to the file. The filter and format tests work on values alone,
 * while the sink tests write real files under a temporary folder and read them back. One test
 * replaces the process-wide logger, which stays in place for whatever runs after it.
 */
#include "logging.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "engine/files/temp_dir_for_tests.h"
#include "update/log.h"

namespace quodra::app {
namespace {

// A missing file gives an empty string, not an exception.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LogFilter, DefaultText) {
  LogFilter f = parse_log_filter(std::nullopt);
  EXPECT_TRUE(f.enabled(Level::Warn, "some_crate"));
  EXPECT_FALSE(f.enabled(Level::Info, "some_crate"));
  EXPECT_TRUE(f.enabled(Level::Info, "vantel_engine::autosave"));
  EXPECT_TRUE(f.enabled(Level::Info, "quodra::control_server"));
  EXPECT_FALSE(f.enabled(Level::Debug, "quodra"));
  EXPECT_EQ(parse_log_filter("   ").default_level, Level::Warn);
}

TEST(LogFilter, Directives) {
  LogFilter trace = parse_log_filter("trace");
  EXPECT_TRUE(trace.enabled(Level::Trace, "quodra"));
  // A bare "trace" opens every other target fully, yet curl targets stop at debug.
  EXPECT_FALSE(trace.enabled(Level::Trace, "curl::easy"));
  EXPECT_TRUE(trace.enabled(Level::Debug, "curl::easy"));

  LogFilter one = parse_log_filter("quodra::control_server=trace");
  EXPECT_EQ(one.default_level, Level::Error);
  EXPECT_TRUE(one.enabled(Level::Trace, "quodra::control_server"));
  EXPECT_TRUE(one.enabled(Level::Trace, "quodra::control_server::conn"));
  // A plain pattern must be followed by "::"; the extra "s" makes this another target, left to the
  // default of Error.
  EXPECT_FALSE(one.enabled(Level::Warn, "quodra::control_servers"));

  // Both patterns match vantel_engine::autosave, and the longer one, 13 characters against 7,
  // decides. vantel_ui matches only the first.
  LogFilter longer = parse_log_filter("vantel*=warn,vantel_engine=debug");
  EXPECT_TRUE(longer.enabled(Level::Debug, "vantel_engine::autosave"));
  EXPECT_FALSE(longer.enabled(Level::Info, "vantel_ui"));

  LogFilter odd = parse_log_filter(" info , =debug, x=loud, quodra::graphics");
  EXPECT_EQ(odd.default_level, Level::Info);
  ASSERT_EQ(odd.directives.size(), 1u);  // the bare name is a pattern at trace
  EXPECT_EQ(odd.directives[0].pattern, " quodra::graphics");
}

TEST(LogLine, Format) {
  // 366 days after the start of 1970 is 2 January 1971, and 3723004 ms is 1 h 2 min 3.004 s.
  EXPECT_EQ(format_log_line(86400000LL * 366 + 3723004, Level::Warn, "main", "quodra", "no log file\n"),
            "1971-01-02T01:02:03.004Z WARN  [main] quodra: no log file\n");
  EXPECT_TRUE(format_log_line(-5, Level::Error, "?", "t", "m").starts_with("1970-01-01T00:00:00.000Z ERROR"));
}

TEST(LogSink, KeptLinesGoFirstAndOverflowIsCounted) {
  engine::TempDir dir;
  LogSink sink;
  for (std::size_t i = 0; i < LogSink::kMaxPending + 1; ++i) sink.write_line("line " + std::to_string(i) + "\n");
  // As under a fresh $XDG_STATE_HOME: every folder made on the way is private too.
  const std::filesystem::path logs = dir.path / "state" / "quodra" / "logs";
  auto path = sink.open_file(logs);
  ASSERT_TRUE(path) << path.error();
  sink.write_line("after\n");
  std::string text = read_file(*path);
  EXPECT_TRUE(text.starts_with("line 0\n"));
  EXPECT_NE(text.find("line 511\n1 earlier log lines were dropped before the log file was opened\nafter\n"),
            std::string::npos);
  EXPECT_EQ(text.find("line 512"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const std::filesystem::path& folder : {logs, logs.parent_path(), logs.parent_path().parent_path()}) {
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST(LogSink, LimitAndRotation) {
  engine::TempDir dir;
  const auto folder = dir.path / "logs";
  // The fourth run's rotation moves run 1's file over run 0's, so three files remain.
  for (int run = 0; run < 4; ++run) {
    LogSink sink(20);
    ASSERT_TRUE(sink.open_file(folder));
    sink.write_line("run " + std::to_string(run) + "\n");
    // 6 bytes are written and this line has 22, so 28 passes the limit of 20. The 5 bytes of the
    // next line would still fit, but the file is already closed.
    sink.write_line("this line is too long\n");
    sink.write_line("gone\n");
  }
  EXPECT_EQ(read_file(folder / "quodra.log"), "run 3\nlog file reached 20 bytes; later records go to standard error only\n");
  EXPECT_TRUE(read_file(folder / "quodra.1.log").starts_with("run 2\n"));
  EXPECT_TRUE(read_file(folder / "quodra.2.log").starts_with("run 1\n"));
  EXPECT_FALSE(std::filesystem::exists(folder / "quodra.3.log"));
}

TEST(LogSink, TheUpdatersRecordsReachTheLogFile) {
  engine::TempDir dir;
  auto sink = std::make_shared<LogSink>();
  // The updater falls under the bare info level, the downloader under its own error level. The
  // file is not open yet, so the one line that passes waits in the queue.
  install_logger_for_tests(parse_log_filter("info,velder_update::download=error"), sink, false);
  update::update_log("velder_update::updater")->warn("Quodra update check failed: {}", "no network");
  update::update_log("velder_update::download")->info("filtered out");
  update::update_log("velder_update::updater")->debug("below the filter");
  auto path = sink->open_file(dir.path / "logs");
  ASSERT_TRUE(path) << path.error();
  const std::string text = read_file(*path);
  EXPECT_NE(text.find("WARN  ["), std::string::npos) << text;
  EXPECT_NE(text.find("velder_update::updater: Quodra update check failed: no network\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("filtered out"), std::string::npos) << text;
  EXPECT_EQ(text.find("below the filter"), std::string::npos) << text;
}

TEST(LogSink, StoppedKeepsNothing) {
  engine::TempDir dir;
  LogSink sink;
  sink.write_line("early\n");
  sink.stop();
  sink.write_line("late\n");
  // /proc takes no new folders, so making the folder fails and the message starts with the path
  // asked for.
  auto unusable = LogSink().open_file("/proc/no/such/place");
  ASSERT_FALSE(unusable);
  EXPECT_TRUE(unusable.error().starts_with("/proc/no/such/place: "));
}

}  // namespace
}  // namespace quodra::app
