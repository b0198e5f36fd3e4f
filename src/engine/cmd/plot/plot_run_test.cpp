// A plot run on a worker thread: the same answer and bytes as the one-shot call, and a
// stopped run that writes no file and sends nothing to the spooler.
#include "engine/cmd/plot/plot_run.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/cmd/plot/plot_test_support.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/plotting/plot_call.h"
#include "engine/state/settings.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a drawing with one line, an empty place for its files and two fake printers.
// "Office" plots without a path, while "Disk" is refused without one, as the cases below show.
struct PlotRuns : testing::SessionFixture {
  testing::PlotSettingsFolder folder;
  TempDir dir;
  void SetUp() override {
    testing::SessionFixture::SetUp();
    line(0, 0, 100, 50);
    testing::fake_printers().printers = {{"Office", "port ipp://x", true, false}, {"Disk", "", false, true}};
  }
  // Polls as a window would, about once a millisecond, and gives up after 60000 rounds, at least a
  // minute, so that a stuck worker fails the test instead of hanging it. The answer is returned as
  // a copy because the run owns the original.
  HandlerResult run_to_end(PlotRun& run) {
    for (int frame = 0; run.step(s); ++frame) {
      if (frame > 60000) return std::unexpected(CommandError::message("the run did not end"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return *run.result();
  }
  std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Makes each call twice, once through the command and once through start_plot, and expects equal
// answers.
TEST_F(PlotRuns, AnswerAndBytesAreTheCallsOwn) {
  const std::string file = (dir.path / "plot.out").string();
  for (const Json& args : {Json::object(), Json{{"layout", "Layout1"}}, Json{{"layouts", "all"}},
                           Json{{"device", "Quodra PNG"}, {"resolution", 50}}, Json{{"output", "svg"}},
                           Json{{"layout", "Layout1"}, {"path", file}}, Json{{"device", "Office"}},
                           Json{{"pages", Json::parse(R"([{"window":[[0,0],[5,5]]},{"window":[[5,5],[9,9]]}])")}}}) {
    auto called = call("plot", args);
    ASSERT_TRUE(called) << args.dump() << ": " << called.error().text();
    // The first plot's bytes are read before its file is removed, so the comparison further down
    // can only succeed if the run writes the file anew. For calls without a path the remove finds
    // nothing, which is no error.
    const std::string written = args.contains("path") ? bytes_of(file) : "";
    fs::remove(file);
    auto run = start_plot(s, args);
    ASSERT_TRUE(run) << args.dump() << ": " << run.error().text();
    // Checked before the first step(): the total has to be known as soon as the run has started.
    EXPECT_EQ((*run)->total(), std::size_t((*called)["pages"])) << args.dump();
    if (args.contains("pages")) {
      EXPECT_EQ((*called)["pages"], 2);
    }
    auto stepped = run_to_end(**run);
    ASSERT_TRUE(stepped) << args.dump() << ": " << stepped.error().text();
    EXPECT_EQ(*stepped, *called) << args.dump();
    if (args.contains("path")) {
      EXPECT_EQ(bytes_of(file), written);
    }
  }
  // One of the cases names "Office", and it is plotted twice, by the call and by the run, hence
  // two prints.
  EXPECT_EQ(testing::fake_printers().printed.size(), 2u);
  // Its refusals are the call's.
  for (const Json& args : {Json{{"layout", "Nope"}}, Json{{"device", "Nowhere"}}, Json{{"device", "Disk"}}}) {
    // These are refused before any worker starts, so the error comes from start_plot itself and
    // not from a run's result.
    auto run = start_plot(s, args);
    ASSERT_FALSE(run) << args.dump();
    EXPECT_EQ(run.error().text(), call("plot", args).error().text());
  }
}

// Covers plots to a file, of all layouts, to an image and to both printers.
TEST_F(PlotRuns, AStoppedRunWritesNoFileAndSendsNothing) {
  const DrawingPtr before = doc().drawing;
  const std::size_t steps = undo_steps();
  const std::string pdf = (dir.path / "plan.pdf").string();
  for (const Json& args : {Json{{"path", pdf}}, Json{{"layouts", "all"}, {"path", pdf}},
                           Json{{"device", "Quodra PNG"}, {"path", (dir.path / "plan.png").string()}},
                           Json{{"device", "Office"}}, Json{{"device", "Disk"}, {"path", pdf}}}) {
    // The job has to read without error, which shows that the later failure comes from the stop
    // and not from the arguments.
    auto job = read_plot_job(s, args);
    ASSERT_TRUE(job) << job.error().text();
    // The flag is set before the start, so the outcome doesn't depend on how fast the worker is.
    auto stop = std::make_shared<std::atomic<bool>>(true);
    auto run = start_plot_job(*job, stop);
    ASSERT_TRUE(run);
    auto r = run_to_end(**run);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), kPlotCancelledMessage);
    // The whole folder is checked, so a partly written or temporary file left there would fail the
    // test too.
    EXPECT_TRUE(fs::is_empty(dir.path)) << args.dump();
  }
  EXPECT_TRUE(testing::fake_printers().printed.empty());
  // The drawing is still the same object and the undo count has not moved: a stopped plot leaves
  // no trace in the document.
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ(undo_steps(), steps);
}

TEST_F(PlotRuns, TheJobIsTheDrawingAsItWasRead) {
  // An edit made while the plot renders is not in it.
  auto job = read_plot_job(s, Json::object());
  ASSERT_TRUE(job);
  const Json before = *render_plot_job(**job, nullptr);
  // The same job must render as before although the drawing has gained a line. The fresh call
  // after it must differ, which proves that the new line would have shown.
  line(0, 0, 300, 300);
  EXPECT_EQ(*render_plot_job(**job, nullptr), before);
  EXPECT_NE((*call("plot", Json::object()))["data"], before["data"]);
}

// With an override of 0 the answer is false though the call says true, and with 2 it is true
// though the call says false or is no object at all. With 1 the call's own boolean is passed on,
// and a missing key, the text "yes" or an array gives no answer.
TEST(PlotTransparency, TheOverrideBeatsTheCallAndOneOnlyPassesABoolean) {
  struct Case {
    std::uint8_t override_value;
    const char* args;
    std::optional<bool> answer;
  };
  const Case cases[] = {
      {0, R"({"plotTransparency": true})", false}, {2, R"({"plotTransparency": false})", true},
      {2, R"([])", true},                          {1, R"({"plotTransparency": false})", false},
      {1, R"({})", std::nullopt},                  {1, R"({"plotTransparency": "yes"})", std::nullopt},
      {7, R"({"plotTransparency": true})", true},  {1, R"([true])", std::nullopt},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.plotTransparencyOverride = c.override_value;
    EXPECT_EQ(effective_plot_transparency(settings, Json::parse(c.args)), c.answer) << int(c.override_value) << c.args;
  }
}

}  // namespace
}  // namespace quodra::engine
