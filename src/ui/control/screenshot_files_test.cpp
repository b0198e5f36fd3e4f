#include "ui/control/screenshot_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/picture_codecs.h"
#include "engine/files/temp_dir_for_tests.h"
#include "ui/control/control_test_support.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

using testing::Json;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255,
                                          1,   2, 3, 255, 4, 5,   6, 255};  // 3 × 2

std::string png_size(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  auto be = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  return std::to_string(be(16)) + "x" + std::to_string(be(20));
}

TEST(WriteControlScreenshot, RefusedPictures) {
  const CapturedPicture huge{std::uint64_t(1) << 31, std::uint64_t(1) << 31, {}};
  EXPECT_EQ(write_control_screenshot(huge, std::nullopt, 4).get().dump(),
            R"({"error":"screenshot dimensions overflow","ok":false,"request":4})");
  EXPECT_EQ(write_control_screenshot({3, 3, kPixels}, std::nullopt, 5).get()["error"], "bad image");
  Json empty_path = write_control_screenshot({3, 2, kPixels}, std::string(), 6).get();
  EXPECT_EQ(empty_path["ok"], false);
  EXPECT_TRUE(empty_path["error"].get<std::string>().starts_with("no image format")) << empty_path;
}

TEST(WriteControlScreenshot, GivenPathAsWritten) {
  const fs::path dir = fs::path(::testing::TempDir()) / "quodra-shot-test";
  fs::create_directories(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  Json r = write_control_screenshot({3, 2, kPixels}, std::string("shot.PNG"), 1).get();
  fs::current_path(before);
  EXPECT_EQ(r.dump(), R"({"ok":true,"request":1,"result":{"height":2,"path":"shot.PNG","width":3}})");
  EXPECT_EQ(png_size(dir / "shot.PNG"), "3x2");

  // The extension chooses the format; each file reads back as the picture it was given
  // (lossless ones pixel for pixel).
  namespace codecs = assistant::codecs;
  using Decoder = std::expected<codecs::Decoded, assistant::PictureError> (*)(std::string_view);
  const std::vector<std::pair<std::string, Decoder>> formats{
      {"s.jpg", codecs::decode_jpeg}, {"s.JPEG", codecs::decode_jpeg}, {"s.gif", codecs::decode_gif},
      {"s.webp", codecs::decode_webp}, {"s.bmp", codecs::decode_bmp}};
  for (const auto& [name, decode] : formats) {
    Json w = write_control_screenshot({3, 2, kPixels}, (dir / name).string(), 2).get();
    ASSERT_EQ(w["ok"], true) << name << w;
    std::ifstream in(dir / name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = decode(bytes);
    ASSERT_TRUE(decoded.has_value()) << name;
    EXPECT_EQ(decoded->picture.width, 3u) << name;
    EXPECT_EQ(decoded->picture.height, 2u) << name;
    if (name != "s.jpg" && name != "s.JPEG" && decoded->picture.layout == assistant::PixelLayout::Rgba8) {
      EXPECT_EQ(decoded->picture.pixels, kPixels) << name;
    }
  }
  EXPECT_EQ(write_control_screenshot({3, 2, kPixels}, (dir / "s.tif").string(), 2).get()["ok"], false);
}

// A target the one write road refuses is answered in its words, and left as it was.
TEST(WriteControlScreenshot, RefusedTargetSaysWhy) {
  engine::TempDir dir;
  const engine::RefusedTargets t = engine::make_refused_targets(dir.path, ".png");
  EXPECT_EQ(write_control_screenshot({3, 2, kPixels}, t.read_only, 2).get().dump(),
            R"({"error":"the file is read-only","ok":false,"request":2})");
  EXPECT_EQ(write_control_screenshot({3, 2, kPixels}, t.fifo, 3).get()["error"], "not a regular file");
  EXPECT_EQ(fs::file_size(t.read_only), 4u);
  EXPECT_TRUE(fs::is_fifo(t.fifo));
}

// One test for the private folder: it is made once per run.
TEST(WriteControlScreenshot, PrivateFolder) {
  Json a = write_control_screenshot({3, 2, kPixels}, std::nullopt, 7).get();
  Json b = write_control_screenshot({3, 2, kPixels}, std::nullopt, 7).get();
  ASSERT_EQ(a["ok"], true) << a;
  const fs::path pa = a["result"]["path"].get<std::string>(), pb = b["result"]["path"].get<std::string>();
  EXPECT_NE(pa, pb);
  EXPECT_EQ(pa.parent_path(), pb.parent_path());
  EXPECT_TRUE(pa.filename().string().starts_with("vantel-shot-7-"));
  EXPECT_EQ(png_size(pb), "3x2");
  const fs::path dir = pa.parent_path();
  EXPECT_TRUE(dir.filename().string().starts_with("vantel-shots-" + std::to_string(::getpid()) + "-"));
  // Folder and files are numbered by one counter, so a file's number follows the folder's.
  const auto number = [](const std::string& s) { return std::stoull(s.substr(s.rfind('-') + 1)); };
  EXPECT_GT(number(pa.stem().string()), number(dir.filename().string()));
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);

  // A folder that went away is made again under its name; one replaced by a file is not used.
  const fs::path aside = dir.string() + "-aside";
  fs::rename(dir, aside);
  EXPECT_EQ(write_control_screenshot({3, 2, kPixels}, std::nullopt, 8).get()["ok"], true);
  fs::remove_all(dir);
  std::ofstream(dir) << "not a folder";
  EXPECT_EQ(write_control_screenshot({3, 2, kPixels}, std::nullopt, 9).get()["error"],
            "the screenshot directory was replaced");
  EXPECT_EQ(fs::file_size(dir), 12u);
  fs::remove(dir);
  fs::rename(aside, dir);
  fs::remove_all(dir);
}

// The queue over a headless toolkit frame of 1200 × 800 points at one pixel a point.
struct ScreenshotQueue : ::testing::Test {
  quodra::ui::testing::HeadlessFrame frame;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  std::vector<ReplyWaiter> waiters;
  int captures = 0;

  // The frame before the requests was presented and measured.
  void SetUp() override { issue_screenshots(*app, t0); }

  void ask(std::chrono::steady_clock::time_point at) {
    auto [request, waiter] = new_ui_request("ui.screenshot", Json::object(), false);
    request_screenshot(*app, std::nullopt, std::move(request.reply), at);
    waiters.push_back(std::move(waiter));
  }
  static std::shared_ptr<const dock::CaptureImage> image(std::uint64_t w, std::uint64_t h, std::size_t pixels) {
    return std::make_shared<dock::CaptureImage>(dock::CaptureImage{w, h, std::vector<std::uint8_t>(pixels * 4, 255)});
  }
  // Frames as the program runs them: the logic frame polls, the drawn frame issues, and
  // the shell fills every capture issued in it with one picture (by default the window's
  // size without pixels, as a failed read gives it).
  void frames(int n, std::chrono::steady_clock::time_point at,
              std::shared_ptr<const dock::CaptureImage> picture = image(1200, 800, 0)) {
    for (int i = 0; i < n; ++i) {
      poll_screenshots(*app, at);
      issue_screenshots(*app, at);
      if (!app->control.capture_commands.empty()) ++captures;
      for (dock::CaptureCallback& deliver : std::exchange(app->control.capture_commands, {})) deliver(picture);
      frame.next();
    }
  }
  std::optional<Json> answer(std::size_t i) {
    std::optional<base::JsonValue> a = waiters.at(i).slot->try_take();
    return a ? std::optional(a->get()) : std::nullopt;
  }
};

TEST_F(ScreenshotQueue, WaitsThreeFramesAndTheSettleTimeThenTakesTheFrame) {
  ask(t0);
  ask(t0);
  frames(5, t0 + std::chrono::milliseconds(100));
  EXPECT_EQ(captures, 0) << "not before 120 ms";
  frames(2, t0 + std::chrono::milliseconds(130));
  EXPECT_EQ(captures, 1) << "one picture for both";
  for (std::size_t i = 0; i < 2; ++i) {
    const Json a = answer(i).value();
    EXPECT_EQ(a["error"], "screenshot has 0 pixels for its 1200\xC3\x97" "800 dimensions");
    EXPECT_EQ(a["request"], i + 1);
    EXPECT_TRUE(a["state"].is_object());
  }
  EXPECT_TRUE(app->control.screenshots.empty());
  ask(t0);
  frames(2, t0 + std::chrono::seconds(1));
  EXPECT_EQ(captures, 1) << "not in the first two frames";
  frames(1, t0 + std::chrono::seconds(1));
  EXPECT_EQ(captures, 2);
  EXPECT_FALSE(answer(2)) << "the picture is read in the logic frame after it";
  frames(1, t0 + std::chrono::seconds(1));
  EXPECT_TRUE(answer(2));
}

// While the canvas draws the new view in the background the window still shows the old
// one: the screenshot waits for it, but not past six seconds after its settle time.
TEST_F(ScreenshotQueue, WaitsForTheCanvasRebuild) {
  bool rebuilding = true;
  app->control.canvas_rebuilding = [&] { return rebuilding; };
  ask(t0);
  frames(3, t0 + std::chrono::seconds(6));
  EXPECT_EQ(captures, 0) << "the old picture is still on screen";
  rebuilding = false;
  frames(1, t0 + std::chrono::seconds(6));
  EXPECT_EQ(captures, 1) << "taken once the list is in";
  rebuilding = true;
  ask(t0);
  frames(3, t0 + std::chrono::milliseconds(6130));
  EXPECT_EQ(captures, 2) << "a rebuild that never ends holds it back 6 s at most";
}

// A delivered picture is checked against what was issued: its own pixel count, the size
// expected, and a window that must not have changed since.
TEST_F(ScreenshotQueue, ADeliveredPictureThatDoesNotFitIsRefused) {
  const struct {
    std::shared_ptr<const dock::CaptureImage> picture;
    const char* error;
  } cases[] = {
      {image(1200, 800, 5), "screenshot has 5 pixels for its 1200\xC3\x97" "800 dimensions"},
      {image(3, 2, 6),
       "screenshot is 3\xC3\x97" "2 pixels, expected 1200\xC3\x97" "800: the window changed size while it was captured"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ask(t0);
    frames(4, t0 + std::chrono::seconds(1), cases[i].picture);
    EXPECT_EQ(answer(i).value()["error"], cases[i].error);
  }
  // Issued, then the window is resized before its picture is read.
  ask(t0);
  frames(3, t0 + std::chrono::seconds(1), image(1200, 800, 1200 * 800));
  ASSERT_EQ(captures, 3);
  CaptureSnapshot resized = app->control.capture_snapshot.value();
  resized.geometry.width = 1000;
  refresh_capture_state(*app, resized, false);
  poll_screenshots(*app, t0 + std::chrono::seconds(1));
  EXPECT_EQ(answer(2).value()["error"], "screenshot failed: the window geometry changed while the capture was queued");
}

// Minimised, the window shows the toolkit a size of 0 × 0: a picture asked for then is
// queued under the size the window had, and the loop keeps painting until it is taken.
TEST_F(ScreenshotQueue, AHiddenWindowKeepsItsLastSize) {
  bool hidden = false;
  app->window.minimized_or_hidden = [&] { return hidden; };
  hidden = true;
  ImGui::GetIO().DisplaySize = ImVec2(0, 0);
  refresh_capture_geometry(*app);
  ask(t0);
  EXPECT_FALSE(answer(0)) << "queued, not refused";
  app->keep_painting = false;
  keep_painting_for_captures(*app);
  EXPECT_TRUE(app->keep_painting);
  frames(4, t0 + std::chrono::seconds(1), image(1200, 800, 1200 * 800));
  const Json a = answer(0).value();
  EXPECT_EQ(a["ok"], true) << a.dump();
  EXPECT_EQ(a["result"]["width"], 1200);
  fs::remove(a["result"]["path"].get<std::string>());
  app->keep_painting = false;
  keep_painting_for_captures(*app);
  EXPECT_FALSE(app->keep_painting) << "nothing waits";
}

TEST_F(ScreenshotQueue, BudgetsNumbersAndChangesWhileQueued) {
  for (int i = 0; i < 5; ++i) ask(t0);
  EXPECT_EQ(answer(4).value()["error"], "screenshot budget exceeded: 4 requests are already outstanding");
  EXPECT_EQ(answer(4).value_or(Json())["request"], Json()) << "answered once";
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(answer(i));
  // The focus moves before the first three are taken; the fourth times out.
  app->control.focused_id = 77;
  frames(1, t0 + std::chrono::milliseconds(10));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(answer(i).value()["error"],
              "screenshot failed: the keyboard focus changed while the capture was queued");
  ask(t0);
  frames(1, t0 + std::chrono::seconds(9));
  EXPECT_EQ(answer(5).value()["error"], "no frame was presented before the screenshot timeout");
  ask(t0);
  cancel_screenshots(*app);
  const Json cancelled = answer(6).value();
  EXPECT_EQ(cancelled["error"], "screenshot cancelled: the app is closing");
  EXPECT_EQ(cancelled["request"], 7);
  EXPECT_EQ(captures, 0);
}

TEST(ScreenshotSize, PixelsOfTheWindowAndTheirBytes) {
  struct Case {
    float width, height, scale;
    std::uint64_t max_side;
    std::expected<ScreenshotSize, ScreenshotSizeError> size;
  };
  const Case cases[] = {
      {1200, 800, 1, 0, ScreenshotSize{1200, 800, 3840000}},
      {2048, 2048, 2, 0, ScreenshotSize{4096, 4096, 67108864}},
      {100.25f, 10, 2, 0, ScreenshotSize{201, 20, 16080}},  // halves away from zero
      {5000, 5000, 1, 4096, ScreenshotSize{4096, 4096, 67108864}},
      {-5, 10, 1, 0, ScreenshotSize{0, 10, 0}},
      {3e9f, 3e9f, 1, 0, std::unexpected(ScreenshotSizeError::Overflows)},
      {3e19f, 10, 1, 0, std::unexpected(ScreenshotSizeError::SideTooLong)},
  };
  for (const Case& c : cases) {
    CaptureGeometry g;
    g.size_known = true;
    g.width = c.width, g.height = c.height, g.pixels_per_point = c.scale, g.max_texture_side = c.max_side;
    EXPECT_EQ(screenshot_size(g), c.size) << c.width << " x " << c.height;
  }
}

TEST(ScreenshotRequests, TheFirstFramesUnknownGeometryIsRefusedAndNumbered) {
  auto app = new_app_state(engine::new_session());
  auto [request, waiter] = new_ui_request("ui.screenshot", Json::object(), false);
  request_screenshot(*app, std::nullopt, std::move(request.reply), std::chrono::steady_clock::now());
  const Json a = waiter.slot->try_take()->get();
  EXPECT_EQ(a["error"], "screenshot failed: the window geometry is not known yet");
  EXPECT_EQ(a["request"], 1);
}

// A window too large to count its pixels is refused before anything is queued, and says
// which way it is too large.
TEST(ScreenshotRequests, OversizedWindowsAreRefusedWithTheirReason) {
  auto app = new_app_state(engine::new_session());
  const struct {
    float width, height;
    const char* error;
  } cases[] = {
      {3e19f, 10, "screenshot failed: the window has no capturable size yet"},
      {3e9f, 3e9f, "screenshot failed: the window size overflows the screenshot budget"},
  };
  for (const auto& c : cases) {
    CaptureSnapshot s;
    s.geometry.size_known = true;
    s.geometry.width = c.width, s.geometry.height = c.height;
    refresh_capture_state(*app, s, false);
    auto [request, waiter] = new_ui_request("ui.screenshot", Json::object(), false);
    request_screenshot(*app, std::nullopt, std::move(request.reply), std::chrono::steady_clock::now());
    EXPECT_EQ(waiter.slot->try_take()->get()["error"], c.error) << c.width;
  }
  EXPECT_TRUE(app->control.screenshots.empty());
}

}  // namespace
}  // namespace quodra::ui
