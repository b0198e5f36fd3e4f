/*
 * Exercises the report's text, the choice of file, the private writing and the reading of
 * exceptions, using temporary folders. The report count and the last-report record belong to the
 * whole process, so the tests that write reports reset the count first. One test forks real
 * processes, since the folder lock matters only between programs.
 */
#include "ui/shell/failure.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"

namespace quodra::ui {
namespace {

// Spells the expected names out separately from the code under test, zero-padded to two digits: 5
// gives "crash-05.txt".
std::string fmt_name(int n) { return "crash-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".txt"; }

TEST(CrashReport, MessageLine) {
  struct Case {
    FailurePayload payload;
    std::string want;
  };
  // The composed texts are cut at whichever quote sign comes first, even at the very start, where
  // only the marker remains.
  const Case cases[] = {
      {FixedText{"index `7` out of range"}, "index `7` out of range"},  // fixed texts stand as they are
      {OwnedText{"bad value `x` in file"}, "bad value <cut>"},
      {OwnedText{"'quoted"}, "<cut>"},
      {OwnedText{"say \"hi\" and 'bye'"}, "say <cut>"},
      {OwnedText{std::string(500, 'a')}, std::string(300, 'a')},
      {NotText{}, "(not text)"},
  };
  for (const Case& c : cases) EXPECT_EQ(crash_report_message(c.payload), c.want);
  EXPECT_EQ(failure_message(NotText{}), "panic");
  EXPECT_EQ(failure_message(OwnedText{"it's `x`"}), "it's `x`");  // the notice shows it whole
}

TEST(CrashReport, BacktraceCut) {
  std::string exact(kMaxBacktraceBytes, 'x');
  EXPECT_EQ(cut_backtrace(exact), exact);
  // A two-byte character straddling the limit is not split.
  std::string over = std::string(kMaxBacktraceBytes - 1, 'x') + "\xC3\xA9" + "tail";
  // The two-byte character starts at index 16383 and continues at 16384, the limit, so the cut
  // steps back one byte and drops it whole.
  EXPECT_EQ(cut_backtrace(over), std::string(kMaxBacktraceBytes - 1, 'x') + "\n(cut)");
}

TEST(CrashReport, Text) {
  FailureInfo info{FixedText{"boom"}, "src/a.cpp", 12, 5};
  // One 365-day year plus 3723 seconds is 1 h 2 min 3 s into 1971; the report drops the seconds.
  std::string text = crash_report_text(info, "1.0.12", 86400 * 365 + 3723, "main", "0: frame\n");
  EXPECT_EQ(text,
            "Quodra 1.0.12 on linux x86_64\nTime: 1971-01-01 01:02 UTC\nThread: main\nLocation: src/a.cpp:12:5\n"
            "Message: boom\n\n0: frame\n\n");
}

TEST(CrashReport, UtcTime) {
  UtcTime leap = utc_time(1709164800 + 3600 * 23 + 59 * 60 + 58);  // 2024-02-29 23:59:58
  EXPECT_EQ(leap.year, 2024);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.hour, 23);
  EXPECT_EQ(leap.second, 58);
  // Times before 1970 are clamped, not counted backwards.
  EXPECT_EQ(utc_time(-100).year, 1970);
  EXPECT_EQ(utc_time(951782400).month, 2);  // 2000-02-29, a leap century
}

TEST(CrashReport, FileChoice) {
  engine::TempDir dir;
  const auto folder = dir.path;
  // Empty files are enough, because the choice looks only at names and write times.
  for (int n = 0; n < 5; ++n) std::ofstream(folder / fmt_name(n));
  EXPECT_EQ(choose_crash_report_file(folder).filename(), "crash-05.txt");
  for (int n = 5; n < kMaxCrashReports; ++n) std::ofstream(folder / fmt_name(n));
  const auto now = std::filesystem::file_time_type::clock::now();
  // Times are set by hand because files made in quick succession can be too close to tell apart;
  // number 13 alone is 48 hours old.
  for (int n = 0; n < kMaxCrashReports; ++n)
    std::filesystem::last_write_time(folder / fmt_name(n), now - std::chrono::hours(n == 13 ? 48 : 1));
  EXPECT_EQ(choose_crash_report_file(folder).filename(), "crash-13.txt");
}

TEST(CrashReport, WrittenPrivatelyAtMostTwentyPerRun) {
  engine::TempDir dir;
  // Neither folder level exists yet, so the write has to create both.
  const auto folder = dir.path / "state" / "crash-reports";
  reset_crash_report_count_for_tests();
  clear_crash_report_record();
  auto first = write_crash_report(folder, FailureInfo{OwnedText{"first"}, "f.cpp", 1, 1});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->filename(), "crash-00.txt");
  struct stat st{};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(first->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(take_crash_report_path(), first);
  std::thread([&] { EXPECT_FALSE(take_crash_report_path()); }).join();  // another thread's report is not its own

  // Starts at 1 because the report above already used one of the twenty.
  for (int i = 1; i < kMaxCrashReports; ++i) ASSERT_TRUE(write_crash_report(folder, FailureInfo{NotText{}}));
  EXPECT_FALSE(write_crash_report(folder, FailureInfo{NotText{}}));  // the 21st of the run
  // The refused report must not have added or replaced a file name.
  std::size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
  EXPECT_EQ(files, std::size_t(kMaxCrashReports));
  reset_crash_report_count_for_tests();
}

// Programs failing at the same moment each keep their own report, none written over another.
TEST(CrashReport, ProcessesFailingTogetherEachKeepTheirReport) {
  engine::TempDir dir;
  const auto folder = dir.path / "crash-reports";
  // Fewer than the twenty names, so no process has a reason to overwrite the oldest report.
  constexpr int kProcesses = 8;
  // Works as a starting signal: a child's read returns only when no process holds the write end
  // any more, so the children start nearly together.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kProcesses; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      char c;
      (void)!::read(start[0], &c, 1);  // every child leaves at the parent's close
      // A forked child inherits the parent's count, which earlier tests may have raised.
      reset_crash_report_count_for_tests();
      // _exit runs no destructors, so the child's copy of the temporary folder object is not torn
      // down under the others.
      _exit(write_crash_report(folder, FailureInfo{OwnedText{"failure " + std::to_string(i)}, "f.cpp", 1, 1}) ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A set merges equal lines, so eight entries prove that all eight different messages survived.
  std::set<std::string> messages;
  for (auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".txt") continue;
    std::stringstream text;
    text << std::ifstream(e.path()).rdbuf();
    const std::string body = text.str();
    const std::size_t at = body.find("Message: ");
    ASSERT_NE(at, std::string::npos) << e.path();
    messages.insert(body.substr(at, body.find('\n', at) - at));
  }
  EXPECT_EQ(messages.size(), std::size_t(kProcesses));
}

TEST(FailureInfo, FromTheExceptionBeingHandled) {
  try {
    throw Fault("fixed");
  } catch (...) {
    FailureInfo info = current_failure_info();
    EXPECT_TRUE(std::holds_alternative<FixedText>(info.payload));
    // The default source_location argument is evaluated where Fault is constructed, so the place
    // is this test file.
    EXPECT_NE(info.file.find("failure_test.cpp"), std::string::npos);
    EXPECT_GT(info.line, 0u);
  }
  try {
    throw std::out_of_range("vector");
  } catch (...) {
    EXPECT_EQ(failure_message(current_failure_info().payload), "vector");
  }
  try {
    // An int matches none of the typed handlers and ends as NotText.
    throw 42;
  } catch (...) {
    EXPECT_EQ(failure_message(current_failure_info().payload), "panic");
  }
}

}  // namespace
}  // namespace quodra::ui
