#include "ui/control/screenshot_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/files/temp_dir_for_tests.h"
#include "ui/control/control_test_support.h"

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

TEST(AnswerScreenshots, EveryPendingShotIsAnsweredWithTheState) {
  auto app = new_app_state(engine::new_session());
  auto [request, waiter] = new_ui_request("ui.screenshot", Json::object(), false);
  app->control.screenshots.push_back({std::nullopt, 3, std::move(request.reply)});
  answer_screenshots(*app, [] { return std::optional<CapturedPicture>(); });
  EXPECT_TRUE(app->control.screenshots.empty());
  Json a = waiter.slot->try_take()->get();
  EXPECT_EQ(a["error"], "the window could not be captured");
  EXPECT_EQ(a["request"], 3);
  EXPECT_TRUE(a["state"].is_object());
}

}  // namespace
}  // namespace quodra::ui
