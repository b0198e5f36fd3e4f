/*
 * Runs the tool runner and the CUPS printing code against shell scripts that stand in for lpstat
 * and lp. A fixture gives each test its own temporary folder; the test writes its scripts there,
 * runs the code on their paths, then checks the result and the files the scripts left behind.
 * Since the scripts find that folder through `$0`, a marker or a copied job shows whether lp was
 * run and what it received. The groups build on one another: process handling first, then the
 * parsing of tool output, then whole print jobs. Several tests measure real time, so their sleeps
 * and bounds must be changed together.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "io/export/one_line_drawing_for_tests.h"
#include "io/export/plot_progress.h"
#include "io/printing/cups_printing.h"
#include "io/printing/tool_process.h"

namespace quodra::io {
namespace {

namespace fs = std::filesystem;

// A folder of stand-in tools: shell scripts the tests write, run like the real ones.
class ToolFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string and holds the
    // real folder name only after the call.
    std::string pattern = (fs::temp_directory_path() / "quodra-tools-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Writes an executable script and gives its full path. The file name matters, as the runner puts
  // it in its error texts.
  std::string script(const std::string& name, const std::string& body) {
    fs::path p = dir_ / name;
    // The stream is a temporary, so the script is flushed and closed when this statement ends;
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }
  // A file that doesn't exist reads as an empty string, so a script that never ran shows up as a
  // failed comparison.
  std::string read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

using ToolProcess = ToolFolder;

TEST_F(ToolProcess, KeepsTheFirstMebibyteAndTheExitStatus) {
  // The script writes 3 MiB, three times the limit. If the runner stopped reading at 1 MiB, head
  // would block on the full pipe and the run would end in the time limit instead of status 3.
  auto r = run_with_time_limit({script("big", "head -c 3145728 /dev/zero; echo oops >&2; exit 3"), {}, {}}, std::nullopt, 15);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->out.size(), kToolOutputLimit);
  EXPECT_EQ(r->err, "oops\n");
  // A non-zero exit is still a result with its output, not an error; only `success` tells of it.
  EXPECT_FALSE(r->success);
}

TEST_F(ToolProcess, ArgumentsAndEnvironmentReachTheToolUnchanged) {
  // Words a shell would split or expand arrive as they are.
  auto r = run_with_time_limit(
      {script("args", "for a in \"$@\"; do echo \"[$a]\"; done; echo \"$QUODRA_X\""), {"a b", "$HOME", ";rm -rf x", "*"}, {{"QUODRA_X", "y z"}}},
      std::nullopt, 15);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->out, "[a b]\n[$HOME]\n[;rm -rf x]\n[*]\ny z\n");
  EXPECT_TRUE(r->success);
}

TEST_F(ToolProcess, FailuresNameTheTool) {
  auto missing = run_with_time_limit({(dir_ / "nope").string(), {}, {}}, std::nullopt, 15);
  ASSERT_FALSE(missing);
  // The error carries the file name alone, without the folder, followed by the system's text for
  // the failed start.
  EXPECT_EQ(missing.error(), "nope: No such file or directory");
  const auto start = std::chrono::steady_clock::now();
  // Only the tool's own process is killed. A sleep that the shell started as a child may live on
  // with the pipes open, so the time-out has to return without waiting for the streams to close.
  auto slow = run_with_time_limit({script("lp", "sleep 30"), {}, {}}, std::nullopt, 1);
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "lp did not finish within 1 s");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(ToolProcess, AStreamHeldOpenAfterTheToolEndsCountsAsEmpty) {
  // The background sleep inherits both streams and keeps them open past the tool's end:
  // each is waited for 2 s, one after the other.
  const auto start = std::chrono::steady_clock::now();
  auto r = run_with_time_limit({script("held", "echo early; echo said >&2; sleep 8 & exit 0"), {}, {}}, std::nullopt, 15);
  ASSERT_TRUE(r) << r.error();
  // "early" did arrive, but a stream that misses its end within its wait is emptied, so that
  // cut-off output is never taken for the whole.
  EXPECT_EQ(r->out, "");
  EXPECT_EQ(r->err, "");
  EXPECT_TRUE(r->success);
  // Two waits of 2 s make about 4 s. The bound of 6 s leaves slack yet stays below the 8 s sleep,
  // so waiting for the sleep itself would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

TEST_F(ToolProcess, EachStreamHasItsOwnWaitAfterTheToolEnds) {
  // Standard output closes 1.5 s after the tool ends and standard error at 3 s: its wait
  // starts when standard output's ends, so its late line still arrives.
  auto r = run_with_time_limit(
      {script("stag", "( exec 2>/dev/null; sleep 1.5 ) & ( exec 1>/dev/null; echo late >&2; sleep 3 ) & echo out; exit 0"),
       {}, {}},
      std::nullopt, 15);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->out, "out\n");
  // Standard output's wait ends at 1.5 s, so standard error may take until 3.5 s and closes at 3
  // s. With one 2 s wait shared by both, this line would be lost.
  EXPECT_EQ(r->err, "late\n");
  EXPECT_TRUE(r->success);
}

TEST_F(ToolProcess, InputIsWrittenToTheToolAndThenClosed) {
  // More than a pipe holds, so writing and reading take turns; cat ends at the input's end.
  const std::string big(3 * 1024 * 1024, 'x');
  auto echoed = run_with_time_limit({script("cat", "cat; echo done >&2"), {}, {}}, big, 15);
  ASSERT_TRUE(echoed) << echoed.error();
  EXPECT_EQ(echoed->out, big.substr(0, kToolOutputLimit));
  // cat gets past its reading only when the input pipe is closed, so this line shows that the
  // whole 3 MiB was written and the end was signalled.
  EXPECT_EQ(echoed->err, "done\n");
  EXPECT_TRUE(echoed->success);
  // A tool that never reads its input ends the writing, not the run.
  auto deaf = run_with_time_limit({script("deaf", "exec 0<&-; echo here"), {}, {}}, big, 15);
  // Writing to a pipe without a reader raises SIGPIPE, whose default action would end the test
  // program; the runner blocks the signal around its writes and ends only the feeding.
  ASSERT_TRUE(deaf) << deaf.error();
  EXPECT_EQ(deaf->out, "here\n");
  // Without input the tool reads the null device; empty input is an empty pipe.
  for (const std::optional<std::string_view> input : {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
    auto r = run_with_time_limit({script("count", "wc -c"), {}, {}}, input, 15);
    ASSERT_TRUE(r) << r.error();
    // wc prints its count only at the end of its input. Were the pipe for empty input left open,
    // it would wait until the 15 s limit.
    EXPECT_EQ(r->out, "0\n");
  }
}

TEST(ToolErrorText, JoinsTrimmedLines) {
  struct Case {
    std::string_view err, name, want;
  };
  // A line is dropped for "#<" or "<Objs" only at its start. In the last case the first and third
  // lines go, while "x <Objs" stays and is joined to "no printer" with a space.
  const Case cases[] = {
      {"  first  \r\n\r\n second\r\n", "lp", "first second"},
      {" \n\t\n", "lp", "lp failed"},
      {"#< CLIXML\r\n  <Objs Version=\"1.1.0.1\">\n", "powershell", "powershell failed"},
      {"#< CLIXML\nno printer\n<Objs/>\nx <Objs\n", "powershell", "no printer x <Objs"},
  };
  for (const Case& c : cases) EXPECT_EQ(tool_error_text(c.err, c.name), c.want) << c.err;
  EXPECT_EQ(tool_error_text(std::string(900, 'x'), "lp").size(), 500u);
}

TEST(PrintOutputLines, SplitsAtLineFeedsAndTrimsLineEnds) {
  struct Case {
    std::string_view text;
    std::vector<std::string> want;
  };
  // Blank lines in the middle are kept and indentation survives; only line ends are trimmed,
  // including the ideographic space U+3000.
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"x \t\n  y", {"x", "  y"}},
      {"no break\u3000", {"no break"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(print_output_lines(c.text), c.want) << c.text;
}

using CupsPrinters = ToolFolder;

TEST_F(CupsPrinters, ListsTheSpoolersPrinters) {
  CupsTools tools{script("lpstat",
                         "case \"$1\" in\n"
                         "-v) printf 'device for Office: ipp://10.0.0.5/ipp/print\\ndevice for Disk: FILE:/tmp/out.prn\\n"
                         "junk line\\ndevice for Bare: \\n';;\n"
                         "-d) echo 'system default destination: OFFICE';;\n"
                         "esac"),
                  "/bin/false"};
  auto list = list_cups_printers_with(tools);
  ASSERT_TRUE(list) << list.error();
  // Four lines give three printers: the junk line is skipped, while a device without a URI is
  // still listed, with an empty description.
  ASSERT_EQ(list->size(), 3u);
  // The default is reported as OFFICE and still marks Office, so the two names are matched without
  // regard to case.
  EXPECT_EQ((*list)[0], (doc::PrinterInfo{"Office", "port ipp://10.0.0.5/ipp/print", true, false}));
  EXPECT_EQ((*list)[1], (doc::PrinterInfo{"Disk", "port FILE:/tmp/out.prn", false, true}));
  EXPECT_EQ((*list)[2], (doc::PrinterInfo{"Bare", "", false, false}));
}

TEST_F(CupsPrinters, NoSpoolerMeansNoPrinters) {
  // The tool ran and answered with a failure, which counts as an empty list; below, a tool that
  // can't be started is an error.
  auto none = list_cups_printers_with({script("lpstat", "echo 'lpstat: Scheduler is not running.' >&2; exit 1"), ""});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto broken = list_cups_printers_with({(dir_ / "missing").string(), ""});
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "missing: No such file or directory");
}

TEST(PrinterDevices, LpstatLines) {
  EXPECT_EQ(parse_lpstat_device_line("device for Office: ipp://10.0.0.5/ipp/print"),
            (doc::PrinterInfo{"Office", "port ipp://10.0.0.5/ipp/print", false, false}));
  EXPECT_TRUE(parse_lpstat_device_line("device for PDF: file:///tmp/out.pdf")->writes_to_file);
  EXPECT_EQ(parse_lpstat_device_line("printer Office is idle."), std::nullopt);
  // A name made only of white space is no name, so the line is refused.
  EXPECT_EQ(parse_lpstat_device_line("device for  : ipp://x"), std::nullopt);
  EXPECT_EQ(parse_lpstat_default_line("system default destination: Office"), "Office");
  EXPECT_EQ(parse_lpstat_default_line("no system default destination"), std::nullopt);
}

TEST(PrinterDevices, FileDevicesWriteFiles) {
  EXPECT_TRUE(port_writes_to_file(" file:/tmp/x "));
  EXPECT_TRUE(port_writes_to_file("FILE:///dev/null"));
  // A bare path counts as a file device, since lpstat may show one without its scheme.
  EXPECT_TRUE(port_writes_to_file("///tmp/printed.out"));
  EXPECT_TRUE(port_writes_to_file("/dev/null"));
  EXPECT_FALSE(port_writes_to_file("FILE"));
  // "file:" counts only at the start of the URI, not somewhere in its path.
  EXPECT_FALSE(port_writes_to_file("ipp://host/file:"));
}

// Printing against a stand-in spooler with an ordinary queue and one whose device is a file.
class CupsPrint : public ToolFolder {
 protected:
  // The lpstat script answers `-v` alone; with any other option its test fails and it exits with
  // 1, so this spooler has no default printer.
  CupsTools spooler(const std::string& lp_body) {
    return {script("lpstat",
                   "[ \"$1\" = -v ] && printf 'device for Office: ipp://10.0.0.5/ipp/print\\n"
                   "device for Disk: ///tmp/out.prn\\n'"),
            script("lp", lp_body)};
  }
  // The pixel size from a PNG's header.
  static std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
    // Reads four bytes, highest first: 00 00 0D B4 gives 3508. A PNG has an 8-byte signature, then
    // the IHDR chunk's length and type, so width is at 16 and height at 20. `at` throws on a short
    // file instead of reading past it.
    auto word = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (std::size_t i = at; i < at + 4; ++i) v = v << 8 | static_cast<unsigned char>(png.at(i));
      return v;
    };
    return {word(16), word(20)};
  }
};

TEST_F(CupsPrint, SendsTheSheetAsAnImageAtItsResolutionAndRemovesTheJobFile) {
  // The stand-in keeps its arguments and a copy of the job.
  const CupsTools tools = spooler(
      "for a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
      "for a in \"$@\"; do last=\"$a\"; done; cp \"$last\" \"$(dirname \"$0\")/job.png\"\n"
      "echo 'request id is Office-7 (1 file(s))'");
  struct Case {
    nlohmann::json request;
    std::string printer;
    std::uint32_t width, height;  // A4 in pixels
    std::string orientation;
  };
  // A4 is 297 x 210 mm: 297 / 25.4 * 300 rounds to 3508 and 210 / 25.4 * 300 to 2480; at 150 dpi
  // both halve. Landscape is the default. The device name is trimmed but otherwise sent as typed.
  for (const Case& c : {Case{{{"device", " Office "}, {"title", "Plan\tA"}}, "Office", 3508, 2480, "4"},
                        {{{"device", "office"}, {"title", "Plan\tA"}, {"resolution", 150}}, "office", 1754, 1240, "4"},
                        {{{"device", "Office"}, {"title", "Plan\tA"}, {"landscape", false}},
                         "Office", 2480, 3508, "3"}}) {
    auto r = print_plot_cups_with(tools, one_line_drawing(), std::nullopt, c.request);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "request id is Office-7 (1 file(s))");
    std::string args = read(dir_ / "args");
    // The job's path is the last argument, and the text ends in a line feed. Searching from size -
    // 2 skips that one and finds the line feed before the path.
    std::string job_file = args.substr(args.rfind('\n', args.size() - 2) + 1);
    job_file.pop_back();
    // The paper stays 210x297 even for a landscape sheet; the turn is told by
    // orientation-requested, 4 for landscape and 3 for portrait. The tab in the title is left out.
    EXPECT_EQ(args, "-d\n" + c.printer + "\n-t\nPlanA\n-o\nmedia=Custom.210x297mm\n-o\nfit-to-page\n-o\n" +
                        "orientation-requested=" + c.orientation + "\n" + job_file + "\n")
        << c.request.dump();
    EXPECT_EQ(fs::path(job_file).extension(), ".png");
    // The job's folder is already gone when the call returns, which is why the script has to copy
    // the image while it runs.
    EXPECT_FALSE(fs::exists(fs::path(job_file).parent_path()));
    const std::string job = read(dir_ / "job.png");
    ASSERT_EQ(job.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png_size(job), std::make_pair(c.width, c.height)) << c.request.dump();
  }
}

TEST_F(CupsPrint, ThePrinterIsCheckedBeforeAnythingIsSentOrWritten) {
  const CupsTools tools = spooler("touch \"$(dirname \"$0\")/sent\"; echo 'request id is Disk-1 (1 file(s))'");
  const fs::path target = dir_ / "plan.png";
  struct Case {
    nlohmann::json request;
    std::string message;
  };
  // An unknown printer is refused even when a path is given and no spooler would be needed. The
  // messages quote the name trimmed, in the case the request used.
  for (const Case& c : {Case{{{"device", "NoSuch"}}, "there is no printer called 'NoSuch'"},
                        {{{"device", "NoSuch"}, {"path", target.string()}}, "there is no printer called 'NoSuch'"},
                        {{{"device", " Disk "}}, "printer 'Disk' writes a file: give the file's path"},
                        {{{"device", "disk"}}, "printer 'disk' writes a file: give the file's path"}}) {
    auto r = print_plot_cups_with(tools, one_line_drawing(), std::nullopt, c.request);
    ASSERT_FALSE(r) << c.request.dump();
    EXPECT_EQ(r.error(), c.message);
  }
  // Without a spooler there are no printers at all.
  auto none = print_plot_cups_with({script("down", "echo 'lpstat: Scheduler is not running.' >&2; exit 1"), tools.lp},
                                   one_line_drawing(), std::nullopt, {{"device", "Office"}});
  ASSERT_FALSE(none);
  // lpstat's failure reads as an empty list, so the user sees the unknown-printer message rather
  // than the scheduler's text.
  EXPECT_EQ(none.error(), "there is no printer called 'Office'");
  EXPECT_FALSE(fs::exists(dir_ / "sent"));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(CupsPrint, FailuresLeaveNoFileBehind) {
  const CupsTools tools =
      spooler("for a in \"$@\"; do last=\"$a\"; done; echo \"$last\" > \"$(dirname \"$0\")/job\"\n"
              "echo 'lp: The printer or class does not exist.' >&2; exit 1");
  const doc::Drawing d = one_line_drawing();
  auto gone = print_plot_cups_with(tools, d, std::nullopt, {{"device", "Office"}});
  ASSERT_FALSE(gone);
  // The "lp:" here comes from the script's own error output; the runner's name isn't put before
  // it.
  EXPECT_EQ(gone.error(), "lp: The printer or class does not exist.");
  std::string job = read(dir_ / "job");
  job.pop_back();
  EXPECT_FALSE(fs::exists(fs::path(job).parent_path()));

  struct Case {
    nlohmann::json request;
    std::string message;
  };
  // A blank name and one that isn't a string give the same message. The mere presence of `pages`
  // is refused, even as an empty array.
  for (const Case& c : {Case{{{"device", "  "}}, "the plot names no printer (`device`)"},
                        {{{"device", 7}}, "the plot names no printer (`device`)"},
                        {{{"device", "Office"}, {"pages", nlohmann::json::array()}},
                         "`Office` takes one sheet per plot: plot each layout on its own"}}) {
    auto r = print_plot_cups_with(tools, d, std::nullopt, c.request);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
  }

  const fs::path target = dir_ / "no-such-folder" / "plan.png";
  auto unwritable = print_plot_cups_with(tools, d, std::nullopt, {{"device", "Disk"}, {"path", target.string()}});
  ASSERT_FALSE(unwritable);
  // Only the path and the ": " after it are compared, hence the + 2; the reason that follows is
  // left open.
  EXPECT_EQ(unwritable.error().substr(0, target.string().size() + 2), target.string() + ": ");
  EXPECT_FALSE(fs::exists(target.parent_path()));
}

TEST_F(CupsPrint, AStoppedJobReachesNoSpoolerAndWritesNoFile) {
  const CupsTools tools = spooler("touch \"$(dirname \"$0\")/sent\"; echo 'request id is Office-8 (1 file(s))'");
  PlotProgress stopped;
  // Cancelled before the call, so both roads, to the spooler and to a file, have to notice the
  // flag by themselves.
  stopped.cancel();
  const fs::path target = dir_ / "plan.png";
  for (const nlohmann::json& request : {nlohmann::json{{"device", "Office"}},
                                        nlohmann::json{{"device", "Disk"}, {"path", target.string()}}}) {
    auto r = print_plot_cups_with(tools, one_line_drawing(), std::nullopt, request, &stopped);
    ASSERT_FALSE(r) << request.dump();
    EXPECT_EQ(r.error(), kPlotCancelled);
  }
  EXPECT_FALSE(fs::exists(dir_ / "sent"));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(CupsPrint, APathTakesTheJobAsAFile) {
  // Even a printer whose device is a file prints to the path it is given.
  const fs::path target = dir_ / "plan.png";
  // This lp always fails, so success below means the file was written without relying on it.
  const CupsTools tools = spooler("exit 1");
  auto r = print_plot_cups_with(tools, one_line_drawing(), std::nullopt,
                                {{"device", "Disk"}, {"path", target.string()}, {"resolution", 100}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "Disk wrote " + target.string());
  // At 100 dpi, 297 mm is 1169.3 and 210 mm is 826.8 pixels, rounded to the nearest.
  EXPECT_EQ(png_size(read(target)), std::make_pair(1169u, 827u));
  // A temporary file left beside the target would make a fourth entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);  // lpstat, lp, the file
}

TEST(PrintTitle, DefaultsToTheSheet) {
  // No layout stands for model space; a given title is used as it is, without the suffix.
  EXPECT_EQ(default_print_title(std::nullopt, std::nullopt), "Model - Quodra");
  EXPECT_EQ(default_print_title(std::nullopt, "Sheet 1"), "Sheet 1 - Quodra");
  EXPECT_EQ(default_print_title("Mine", "Sheet 1"), "Mine");
}

}  // namespace
}  // namespace quodra::io
