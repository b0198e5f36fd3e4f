// The draw commands' shared helpers: results, long texts, point Z, repeated points,
// messages and the two geometric helpers; and the factory templates.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/command_factory.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

TEST(DrawCallHelpers, ResultsMessagesAndGeometry) {
  // 255 is FF in hexadecimal, so this also checks the upper case.
  EXPECT_EQ(created_handle_json(doc::Handle{255}), json({{"handle", "FF"}}));
  // The larger handle comes first, so the expected array holds only if the given order is kept
  // rather than sorted.
  std::vector<doc::Handle> hs{doc::Handle{0x1A3}, doc::Handle{1}};
  EXPECT_EQ(created_handles_json(hs), json::parse(R"({"handles": ["1A3", "1"]})"));
  EXPECT_EQ(locked_layer_message(1).text(), "The object is on a locked layer.");
  EXPECT_EQ(locked_layer_message(3).text(), "All 3 objects are on a locked layer.");

  // {1, 1e-13} lies 1e-13 from the kept {1, 0}, under the 1e-12 limit, so it goes. The final {0,
  // 0} equals the first point but not the last one kept, so it stays.
  std::vector<geom::Vec2> pts{{0, 0}, {0, 0}, {1, 0}, {1, 1e-13}, {0, 0}};
  EXPECT_EQ(dedupe_points(pts), (std::vector<geom::Vec2>{{0, 0}, {1, 0}, {0, 0}}));
  EXPECT_TRUE(dedupe_points({}).empty());

  // Coincident points give no direction to project along, so the first one is the answer.
  EXPECT_EQ(closest_point_on_line({2, 2}, {2, 2}, {5, 3}), (geom::Vec2{2, 2}));
  // The foot at x = 5 lies past the second point at x = 1: the result is not clamped to the
  // stretch between the points.
  EXPECT_EQ(closest_point_on_line({0, 0}, {1, 0}, {5, 3}), (geom::Vec2{5, 0}));

  // The point with a NaN x must be dropped whole. If its y of 0 were counted, the box would start
  // at y = 0 instead of 3.
  std::vector<geom::Vec2> a{{1, 5}, {std::nan(""), 0}}, b{{-2, 3}};
  // The spans only view a and b, so both vectors must outlive this list and keep their size.
  std::vector<std::span<const geom::Vec2>> sources{a, b};
  geom::Extents box = points_bbox(sources);
  EXPECT_EQ(box.min, (geom::Vec2{-2, 3}));
  EXPECT_EQ(box.max, (geom::Vec2{1, 5}));
  EXPECT_TRUE(points_bbox({}).is_empty());
}

TEST(DrawCallHelpers, PointZ) {
  struct Case { const char* point; std::optional<double> z; bool fails; };
  // A null Z counts as absent, while a string or an array in its place is an error. A point given
  // as a string has no place for a Z, so it yields none and does not fail.
  const Case cases[] = {
      {"[1, 2]", std::nullopt, false},       {"[1, 2, null]", std::nullopt, false},
      {"[1, 2, 3]", 3.0, false},             {R"({"x": 1, "y": 2, "z": -4.5})", -4.5, false},
      {R"({"x": 1, "y": 2, "z": "3"})", std::nullopt, true}, {"[1, 2, [3]]", std::nullopt, true},
      {R"("1,2")", std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto r = json_point_z("pline", "at", json::parse(c.point));
    ASSERT_EQ(r.has_value(), !c.fails) << c.point;
    // The result has two layers: the outer one tells whether the argument was acceptable, the
    // inner one whether a Z was given.
    if (r) EXPECT_EQ(*r, c.z) << c.point;
    else EXPECT_EQ(r.error().text(), "invalid parameters for `pline`: `at`: its Z must be a number");
  }
}

TEST(DrawCallHelpers, TextInlineOrFromAFile) {
  // Inline text wins over a path, which is then never opened.
  auto inline_text = text_arg_or_file("mtext", json{{"text", "abc"}, {"file", "/no/such/file"}}, "text", "file");
  ASSERT_TRUE(inline_text.has_value());
  EXPECT_EQ((*inline_text)->text, "abc");
  EXPECT_EQ((*inline_text)->label, "the given text");
  // The arrow reaches through the expected to the optional inside: giving neither key is a success
  // without text, not an error.
  EXPECT_FALSE(text_arg_or_file("mtext", json::object(), "text", "file")->has_value());
  EXPECT_EQ(text_arg_or_file("mtext", json{{"file", 3}}, "text", "file").error().text(),
            "invalid parameters for `mtext`: `file` must be a file path");
  // The limit is inclusive: exactly 8388608 bytes pass and one more is refused.
  EXPECT_TRUE(text_arg_or_file("mtext", json{{"text", std::string(kMaxTextArgBytes, 'a')}}, "text", "file"));
  EXPECT_EQ(text_arg_or_file("mtext", json{{"text", std::string(kMaxTextArgBytes + 1, 'a')}}, "text", "file")
                .error()
                .text(),
            "invalid parameters for `mtext`: `text` is larger than 8 MB");

  // mkdtemp writes the generated name over the X's, so this must be a writable array.
  char dir[] = "/tmp/quodra-text-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/t.txt";
  {
    std::ofstream out(path, std::ios::binary);
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the \xff escape.
    out << "a\xff" "b\xe2\x82";  // an invalid byte, then a truncated sequence
  }
  auto read = text_arg_or_file("mtext", json{{"file", path}}, "text", "file");
  ASSERT_TRUE(read.has_value());
  // The stray byte and the two-byte truncated sequence each become one U+FFFD, which is EF BF BD
  // in UTF-8.
  EXPECT_EQ((*read)->text, "a\xef\xbf\xbd" "b\xef\xbf\xbd");
  EXPECT_EQ((*read)->label, path);
  {
    // The braces close the stream, so that every byte is on disk before the file is read.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << std::string(kMaxTextArgBytes, 'x');
  }
  EXPECT_TRUE(text_arg_or_file("mtext", json{{"file", path}}, "text", "file").has_value());
  {
    // Appending one byte takes the file from exactly the limit to just over it.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << 'x';
  }
  EXPECT_EQ(text_arg_or_file("mtext", json{{"file", path}}, "text", "file").error().text(),
            "invalid parameters for `mtext`: " + path + ": larger than 8 MB");
  {
    // The file is still over the limit here, so the expected message also shows that the
    // assistant's refusal comes ahead of the size error.
    AssistantScope assistant(true);
    EXPECT_EQ(text_arg_or_file("mtext", json{{"file", path}}, "text", "file").error().text(),
              "invalid parameters for `mtext`: " + path + ": Scrivel can't open or save files; ask the user.");
  }
  std::remove(path.c_str());
  // A pipe is refused at once instead of blocking the command until someone writes.
  const std::string fifo = std::string(dir) + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(text_arg_or_file("mtext", json{{"file", fifo}}, "text", "file").error().text(),
            "invalid parameters for `mtext`: " + fifo + ": not a regular file");
  std::remove(fifo.c_str());
  // rmdir removes only an empty directory, so the text file and the pipe have to go first.
  rmdir(dir);
  auto missing = text_arg_or_file("mtext", json{{"file", path}}, "text", "file");
  ASSERT_FALSE(missing.has_value());
  // Only the path prefix is checked, leaving the wording of the reason open.
  EXPECT_NE(missing.error().text().find(path + ": "), std::string::npos);
}

TEST(DrawCallHelpers, SelectionPreconditionAndCurrentSpaceEdits) {
  Session s = new_session();
  EXPECT_EQ(require_selection(s), "no drawing open");
  EXPECT_EQ(add_entity_to_current_space(s, doc::Line{}).error(), CommandError::no_active_document());
  new_drawing_document(s, false);
  EXPECT_EQ(require_selection(s), "nothing selected");
  auto h = add_entity_to_current_space(s, doc::Circle{{1, 2, 0}, 3});
  ASSERT_TRUE(h.has_value());
  set_selection(s, {*h});
  EXPECT_EQ(require_selection(s), std::nullopt);
  ASSERT_TRUE(active_doc_set_entity_geometry(s, *h, doc::Circle{{1, 2, 0}, 4}).has_value());
  // Removing an entity that is already gone is not an error: the second call succeeds with false.
  // Changing its geometry afterwards does fail.
  EXPECT_EQ(*remove_current_entity(s, *h), true);
  EXPECT_EQ(*remove_current_entity(s, *h), false);
  EXPECT_FALSE(active_doc_set_entity_geometry(s, *h, doc::Line{}).has_value());
}

// A minimal command whose name reveals the flag it was built with, so the test can tell which
// template argument reached the constructor.
struct Flagged : InteractiveCommand {
  explicit Flagged(bool f) : flag(f) {}
  std::string_view name() const override { return flag ? "ON" : "OFF"; }
  Prompt prompt(Session&) override { return {}; }
  StepResult input(Session&, const CommandInput&) override { return Step::Done; }
  bool flag;
};

TEST(CommandFactories, EachCallMakesAFreshCommandInItsStartingState) {
  Session s = new_session();
  CommandFactory on = &new_command_with<Flagged, true>;
  CommandFactory off = &new_command_with<Flagged, false>;
  // Both commands stay alive together, so differing addresses prove separate objects and not
  // reused memory.
  auto a = on(s), b = on(s);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->get(), b->get());
  EXPECT_EQ((*a)->name(), "ON");
  EXPECT_EQ((*off(s))->name(), "OFF");
}

}  // namespace
}  // namespace quodra::engine
