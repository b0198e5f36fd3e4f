// WBLOCK written through the installed drawing writer, and drawing files brought back
// in as blocks by INSERT.
#include <fstream>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/block/block_calls.h"
#include "engine/cmd/block/block_test_support.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/files/drawing_file_block.h"
#include "engine/files/guarded_files.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine {
namespace {

struct WriteBlocks : testing::BlockFixture {
  TempDir dir;
  static void SetUpTestSuite() { install_drawing_hooks(); }
  std::string path(std::string name) { return (dir.path / name).string(); }
  doc::Drawing read_back(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto d = read_drawing_file(bytes, p);
    EXPECT_TRUE(d) << p;
    return d ? std::move(*d) : doc::new_drawing();
  }
};

TEST(DrawingFileStem, LastComponentBeforeItsLastDot) {
  EXPECT_EQ(path_file_stem("C:\\parts\\door"), "door");
  EXPECT_EQ(path_file_stem("C:\\a.b\\door"), "door");
  EXPECT_EQ(path_file_stem("/x/.hidden"), ".hidden");
  EXPECT_EQ(path_file_stem("/x/door.v2.dxf"), "door.v2");
}

// The file's handles mean other objects in the drawing it joins: a dimension brought in
// keeps its measurement but follows nothing.
TEST(DrawingFileBlock, DimensionsComeWithoutTheirAssociations) {
  doc::Drawing source = doc::new_drawing();
  const doc::Handle wall =
      *doc::add_entity(source, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  doc::Dimension dim;
  dim.assoc = {doc::DimAssoc{.point = "p13", .handle = wall}};
  ASSERT_TRUE(doc::add_entity(source, doc::Space::model(), doc::default_common(), dim));
  doc::Drawing target = doc::new_drawing();
  ASSERT_TRUE(merge_drawing_as_block(target, source, "part"));
  std::size_t dims = 0;
  doc::block_by_name(target, "part")->entities.for_each([&](const doc::Entity& e) {
    if (const auto* d = e.kind.get_if<doc::Dimension>()) {
      ++dims;
      EXPECT_TRUE(d->assoc.empty());
    }
  });
  EXPECT_EQ(dims, 1u);
}

TEST_F(WriteBlocks, BlockWrittenAboutItsBasePointWithItsUnits) {
  doc::make_block_unique(edit().blocks["DOOR"]).units = 4;
  for (const char* name : {"door.dxf", "door.dwg"}) {
    auto r = call("wblock", Json{{"path", path(name)}, {"name", "door"}, {"handles", {"1"}}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["entities"], 2);
    const doc::Drawing d = read_back(path(name));
    EXPECT_EQ(d.model.count(), 2u) << name;
    EXPECT_EQ(doc::header_int_or(d.header, "INSUNITS", -1), 4) << name;
    EXPECT_TRUE(doc::block_by_name(d, "DOOR")) << name;
    bool moved = false;
    d.model.for_each([&](const doc::Entity& e) {
      if (const auto* l = e.kind.get_if<doc::Line>()) moved = l->a.x == 0 && l->b.x == 2;
    });
    EXPECT_TRUE(moved) << name;
  }
  EXPECT_EQ(model_count(), 0u);  // the current drawing is not changed
}

TEST_F(WriteBlocks, ObjectsAndEmptySelection) {
  const doc::Handle a = line(5, 5, 6, 5);
  auto r = call("wblock", Json{{"path", path("sel.dxf")}, {"handles", {hex(a), "FFFF"}}, {"base", {5, 5}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["entities"], 1);
  auto empty = call("wblock", Json{{"path", path("none.dxf")}});
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)["entities"], 0);
  expect_refused("wblock", Json{{"name", "DOOR"}}, "invalid parameters for `wblock`: `path` is required");
  expect_refused("wblock", Json{{"path", path("x.dxf")}, {"name", "NONE"}},
                 "invalid parameters for `wblock`: no block `NONE`");
  const std::string bad = path("missing/x.dxf");
  auto r2 = call("wblock", Json{{"path", bad}, {"name", "DOOR"}});
  ASSERT_FALSE(r2);
  EXPECT_EQ(r2.error().text(), "Couldn't write " + bad + ": its folder doesn't exist (No such file or directory)");
}

TEST_F(WriteBlocks, InsertedFileBecomesBlockWithItsRecords) {
  // A source drawing with a layer Walls, a reference of an anonymous block *U2 and one
  // of the named block DOOR.
  doc::Drawing& d = edit();
  d.blocks["*U2"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("*U2"));
  doc::ensure_layer(d, "Walls");
  (void)line(0, 0, 4, 0, "Walls");
  set_var("INSBASE", geom::Vec3{1, 1, 0});
  set_var("INSUNITS", std::int64_t{4});
  (void)add(doc::Insert{.block = "*U2"});
  (void)add(doc::Insert{.block = "DOOR"});
  auto bytes = write_drawing_file(drawing(), path("src.dxf"), {});
  ASSERT_TRUE(bytes);
  std::ofstream(path("src.dxf"), std::ios::binary) << *bytes;

  // A fresh drawing with a blue WALLS, its own *U1 and *U2 and an empty door.
  new_drawing_document(s, false);
  doc::Drawing& t = edit();
  t.blocks["door"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("door"));
  doc::ensure_layer(t, "WALLS");
  t.layers.back().color = doc::Color::index(5);
  for (const char* n : {"*U1", "*U2"})
    t.blocks[n] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition(n));
  auto r = call("insert", Json{{"file", path("src.dxf")}, {"at", {10, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::SharedBlock b = doc::block_by_name(drawing(), "src");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->entities.count(), 3u);  // the line and the two references
  EXPECT_EQ(b->units, 4);
  EXPECT_EQ(b->base_point, (geom::Vec3{1, 1, 0}));
  EXPECT_TRUE(doc::block_by_name(drawing(), "*U3"));
  // The drawing's own door serves the content; the file's DOOR stays behind.
  EXPECT_EQ(doc::block_by_name(drawing(), "DOOR")->entities.count(), 0u);
  EXPECT_FALSE(drawing().blocks.contains("DOOR"));
  std::size_t walls = 0;
  for (const doc::Layer& l : drawing().layers) walls += base::ascii_iequal(l.name, "walls");
  EXPECT_EQ(walls, 1u);
  EXPECT_EQ(doc::layer_by_name(drawing(), "WALLS")->color, doc::Color::index(5));
  std::vector<std::string> named;
  b->entities.for_each([&](const doc::Entity& e) {
    if (const auto* ref = e.kind.get_if<doc::Insert>()) named.push_back(ref->block);
  });
  EXPECT_EQ(named, (std::vector<std::string>{"*U3", "DOOR"}));
  EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(WriteBlocks, TypedFileNameAsksBeforeRedefining) {
  const doc::Handle a = line(0, 0, 7, 0);
  ASSERT_TRUE(call("wblock", Json{{"path", path("door.dxf")}, {"handles", {hex(a)}}}));
  auto content = [&] { return doc::block_by_name(drawing(), "DOOR")->entities.count(); };
  struct Case {
    std::string typed;
    std::string answer;  // empty: no question expected
    std::size_t entities;
  };
  const Case cases[] = {{path("door.dxf"), "", 2}, {path("door.dxf"), "yes", 1},
                        {"door=" + path("door.dxf"), "", 1}};
  for (const Case& c : cases) {
    define_door();  // two entities again
    type("insert");
    type(c.typed);
    if (!c.answer.empty() || c.typed.find('=') == std::string::npos) {
      EXPECT_EQ(s.running->command->prompt(s).text, "Block \"door\" already exists. Redefine it?") << c.typed;
      if (c.answer.empty()) enter();
      else type(c.answer);
    }
    EXPECT_EQ(content(), c.entities) << c.typed << " " << c.answer;
    input(CommandInput::cancel());
  }
}

TEST_F(WriteBlocks, FileInsertRefusals) {
  const std::string missing = path("nothing");
  expect_refused("insert", Json{{"file", missing}, {"at", {0, 0}}},
                 "invalid parameters for `insert`: " + missing + ".dxf: " +
                     "No such file or directory");
  {
    std::ofstream(path("broken.dxf"), std::ios::binary) << std::string("AC1015\0\0\0\x01garbage", 17);
  }
  auto r = call("insert", Json{{"file", path("broken.dxf")}, {"at", {0, 0}}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().text().starts_with("invalid parameters for `insert`: " + path("broken.dxf") + ": "))
      << r.error().text();
  EXPECT_EQ(model_count(), 0u);
  // A file whose content refers to the block it is to define.
  auto door = call("insert", Json{{"name", "DOOR"}, {"at", {0, 0}}});
  ASSERT_TRUE(call("wblock", Json{{"path", path("holds_door.dxf")}, {"handles", {(*door)["handle"]}}}));
  expect_refused("insert", Json{{"file", path("holds_door.dxf")}, {"name", "door"}, {"at", {0, 0}}},
                 "invalid parameters for `insert`: Block \"DOOR\" references itself.");
  ASSERT_TRUE(call("wblock", Json{{"path", path("ok.dxf")}, {"name", "DOOR"}}));
  expect_refused("insert", Json{{"file", path("ok.dxf")}, {"name", "a|b"}, {"at", {0, 0}}},
                 "invalid parameters for `insert`: \"a|b\" is not a valid block name");
}

// Refusals of file access keep their call's full text, at the command line too, and
// nothing is written while the assistant drives the session.
TEST_F(WriteBlocks, FileRefusalTextsAndTheAssistant) {
  const std::string missing = path("nothing.dxf");
  type("insert");
  type(missing);
  EXPECT_EQ(last_echo(), "invalid parameters for `insert`: " + missing + ": No such file or directory");
  EXPECT_TRUE(s.running.has_value());  // still asking for the name
  // Without a name before the '=' the text is a block name, not a file to load.
  ASSERT_TRUE(call("wblock", Json{{"path", path("ok.dxf")}, {"handles", {hex(line(0, 0, 1, 0))}}}));
  type("=" + path("ok.dxf"));
  EXPECT_EQ(last_echo(), "Block \"=" + path("ok.dxf") + "\" not found.");
  input(CommandInput::cancel());
  {
    AssistantScope assistant(true);
    auto r = wblock_api(s, Json{{"path", path("kept.dxf")}, {"name", "DOOR"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "invalid parameters for `wblock`: " + path("kept.dxf") + ": " +
                                    std::string(kAssistantFileRefusal));
  }
  EXPECT_FALSE(std::filesystem::exists(path("kept.dxf")));
}

// A file the reader takes with a warning (here cut off after its entities) becomes the
// block it holds, and the warning is said with the file's path.
TEST_F(WriteBlocks, FileInsertSaysWhatTheReaderWarnedOf) {
  ASSERT_TRUE(call("wblock", Json{{"path", path("whole.dxf")}, {"name", "DOOR"}}));
  std::ifstream in(path("whole.dxf"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::size_t end = bytes.rfind("EOF");
  ASSERT_NE(end, std::string::npos);
  bytes.resize(bytes.rfind('\n', end - 2) + 1);  // the group code of EOF goes too
  std::ofstream(path("cut.dxf"), std::ios::binary) << bytes;
  auto r = call("insert", Json{{"file", path("cut.dxf")}, {"at", {0, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_TRUE(last_echo().starts_with(path("cut.dxf") + ": DXF: the file ends without its end mark")) << last_echo();
  EXPECT_TRUE(doc::block_by_name(drawing(), "cut"));
}

}  // namespace
}  // namespace quodra::engine
