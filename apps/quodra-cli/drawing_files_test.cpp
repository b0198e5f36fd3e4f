// Output formatting and the framing of image outputs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "drawing_files.h"
#include "engine/session/operations.h"

namespace quodra::cli {
namespace {

// Checks JSON printing, the one-time handling of a failing standard output, and the window chosen
// for image outputs. The printing tests send both streams into StringWriter, which still counts a
// write that is told to fail but stores no text. The framing test changes one session step by
// step, so its expectations depend on the call order.
struct StringWriter : Writer {
  std::string text;
  std::error_code fail;
  int writes = 0;
  std::error_code write(std::string_view t) override {
    ++writes;
    if (fail) return fail;
    text += t;
    return {};
  }
  std::error_code flush() override { return {}; }
};

TEST(Output, JsonCompactAndPretty) {
  StringWriter out, err;
  OutputContext ctx{&out, &err};
  nlohmann::json v = {{"a", {1, 2}}};
  print_json(ctx, v, true);
  print_json(ctx, v, false);
  EXPECT_EQ(out.text, "{\"a\":[1,2]}\n{\n  \"a\": [\n    1,\n    2\n  ]\n}\n");
}

TEST(Output, OnlyTheFirstStdoutFailureIsReported) {
  for (auto [code, reported] : {std::pair{std::errc::broken_pipe, false}, {std::errc::no_space_on_device, true}}) {
    StringWriter out, err;
    out.fail = std::make_error_code(code);
    OutputContext ctx{&out, &err};
    print_line(ctx, "a");
    print_line(ctx, "b");
    // The first failure sets stdout_failed, so the second line never reaches the writer.
    EXPECT_EQ(out.writes, 1);
    EXPECT_TRUE(ctx.stdout_failed);
    EXPECT_EQ(ctx.failure_reported, reported);
    EXPECT_EQ(err.text.empty(), !reported) << err.text;
  }
}

TEST(ExportFraming, ViewWindowAndRecords) {
  engine::Session s = engine::new_session();
  auto no_doc = export_framing(s, FramingMode::Current, std::nullopt, nullptr);
  ASSERT_FALSE(no_doc);
  EXPECT_EQ(no_doc.error().text(), "--view current: the drawing has no model-space view");
  engine::add_document(s, std::make_shared<doc::Drawing>(doc::new_drawing()), "A", std::nullopt);
  engine::store_layout_view(*s.current_document(), {0, 0}, 10);
  auto w = export_framing(s, FramingMode::Current, std::nullopt, nullptr);
  ASSERT_TRUE(w && *w);
  // A view of height 10 around the origin spans -5 to 5 in y; the expected width is 1.5 times
  // that, 15 units.
  EXPECT_DOUBLE_EQ((*w)->x0, -7.5);
  EXPECT_DOUBLE_EQ((*w)->y0, -5);
  EXPECT_DOUBLE_EQ((*w)->x1, 7.5);
  EXPECT_DOUBLE_EQ((*w)->y1, 5);
  auto records = record_model_views(s);
  // The view still matches its record, so default framing gives no window.
  EXPECT_FALSE(*export_framing(s, FramingMode::Default, std::nullopt, &records));
  // Moving the centre makes the view differ from its record: default framing now gives a window,
  // FitExtents still none.
  engine::store_layout_view(*s.current_document(), {1, 0}, 10);
  EXPECT_TRUE(*export_framing(s, FramingMode::Default, std::nullopt, &records));
  EXPECT_FALSE(*export_framing(s, FramingMode::FitExtents, std::nullopt, &records));
}

}  // namespace
}  // namespace quodra::cli
