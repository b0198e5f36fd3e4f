/*
 * Exercises "ui.render" through the control fixture's call, whose last argument marks a request as
 * coming from the assistant. The tests cover the size rules, the encoding of the reply, who may
 * have a file written, and the errors for a missing drawing and for targets that cannot be
 * written.
 */
#include "ui/control/render_request.h"

#include <filesystem>

#include "engine/files/temp_dir_for_tests.h"
#include "ui/control/control_test_support.h"

namespace quodra::ui {
namespace {

using testing::ControlFixture;
using testing::Json;

TEST_F(ControlFixture, RenderSizes) {
  // Gives the drawing extents of 20 by 10, so that the cases without a window have something to
  // fit.
  call("engine.execute", {{"command", "line"}, {"params", {{"points", {{0, 0}, {20, 10}}}}}});
  struct Case {
    Json params;
    int width, height;
  };
  // Out of range sizes are clamped, missing ones take the defaults, and with a window the missing
  // side follows its proportions: 10 by 5 at width 400 gives height 200.
  const Case cases[] = {
      {Json::object(), 1600, 1000},
      {{{"width", 5}, {"height", 40}}, 16, 40},
      {{{"width", 100000}, {"height", 20}}, 8192, 20},
      {{{"width", "300"}, {"height", 20}}, 1600, 20},  // not a number: the default
      {{{"window", {{0, 0}, {10, 5}}}, {"width", 400}}, 400, 200},
      {{{"window", {{0, 0}, {10, 5}}}}, 1600, 800},
      {{{"window", {{0, 0}, {0, 5}}}, {"width", 64}, {"height", 32}}, 64, 32},  // no span: the extents
      {{{"fit", false}, {"width", 64}, {"height", 32}}, 64, 32},
  };
  for (const Case& c : cases) {
    Json r = call("ui.render", c.params);
    ASSERT_EQ(r["ok"], true) << c.params << r.dump().substr(0, 200);
    EXPECT_EQ(r["result"]["width"], c.width) << c.params;
    EXPECT_EQ(r["result"]["height"], c.height) << c.params;
    EXPECT_FALSE(r["result"].contains("path"));
  }
  Json small = call("ui.render", {{"width", 32}, {"height", 16}})["result"];
  const std::string text = small["pngBase64"];
  EXPECT_TRUE(text.starts_with("iVBORw0KGgo")) << text.substr(0, 16);  // the PNG signature
  // Base64 writes four characters for every three bytes begun, so 100 bytes give 102 / 3 * 4 = 136
  // characters.
  EXPECT_EQ(text.size(), (small["bytes"].get<std::size_t>() + 2) / 3 * 4);
}

TEST_F(ControlFixture, RenderWritesTheFileOnlyForTheUsersClients) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "quodra-render-test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "r.png").string();
  // A file left by an earlier run would make the check that the assistant's request wrote nothing
  // fail.
  std::filesystem::remove(path);
  Json from_assistant = call("ui.render", {{"path", path}, {"width", 16}, {"height", 16}}, true);
  EXPECT_EQ(from_assistant["ok"], true);
  EXPECT_FALSE(from_assistant["result"].contains("path"));
  EXPECT_FALSE(std::filesystem::exists(path));
  Json written = call("ui.render", {{"path", path}, {"width", 16}, {"height", 16}});
  EXPECT_EQ(written["result"]["path"], path);
  EXPECT_EQ(std::filesystem::file_size(path), written["result"]["bytes"].get<std::uintmax_t>());
  // The parent folders do not exist, so the write fails and the request with it.
  Json failed = call("ui.render", {{"path", (dir / "no" / "such" / "r.png").string()}});
  EXPECT_EQ(failed["ok"], false);

  app->session.documents.clear();
  EXPECT_EQ(call("ui.render")["error"], "no drawing");
}

// A target the one write road refuses is answered in its words, and left as it was.
TEST_F(ControlFixture, RenderToATargetThatIsRefusedSaysWhy) {
  engine::TempDir dir;
  const engine::RefusedTargets t = engine::make_refused_targets(dir.path, ".png");
  EXPECT_EQ(call("ui.render", {{"path", t.read_only}, {"width", 16}, {"height", 16}})["error"],
            "the file is read-only");
  EXPECT_EQ(call("ui.render", {{"path", t.fifo}, {"width", 16}, {"height", 16}})["error"], "not a regular file");
  // Neither refused target was replaced: the file keeps its four bytes and the pipe is still a
  // pipe.
  EXPECT_EQ(std::filesystem::file_size(t.read_only), 4u);
  EXPECT_TRUE(std::filesystem::is_fifo(t.fifo));
}

}  // namespace
}  // namespace quodra::ui
