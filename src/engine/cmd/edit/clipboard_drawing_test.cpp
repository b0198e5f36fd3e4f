// What copied objects carry into another drawing (records, nested blocks, renamed
// anonymous blocks), and the clipboard's DXF exchange text.
#include <cstdlib>
#include <fstream>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/clipboard/clipboard_snapshot.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine::testing {
namespace {

// Runs copy and paste commands across two drawings and checks that the pasted objects still have
// the layers, linetypes and blocks they refer to. The fixture builds a source drawing with nested
// blocks, a test copies from it, makes a new document current in the same session and pastes
// there, so the clipboard is the only link between the two. The last two tests go through the
// clipboard's DXF text instead, once back into the clipboard and once into an outside reader. The
// clipboard is shared by the whole program run, so it is emptied before and after each test.
struct ClipboardDrawing : SessionFixture {
  static void SetUpTestSuite() { install_drawing_hooks(); }
  void SetUp() override {
    SessionFixture::SetUp();
    clear_clipboard();
  }
  void TearDown() override { clear_clipboard(); }

  // Puts an entity into a named block, creating the definition on first use. The handle comes from
  // the drawing's own counter, so block contents and model objects share one handle range, which
  // the collision check relies on. Definitions are held as shared const objects, so the block is
  // made unique before its entity store is written.
  doc::Handle in_block(doc::Drawing& d, const std::string& block, doc::Common c, doc::EntityKind k) {
    auto& holder = d.blocks[block];
    if (!holder) holder = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition(block));
    const doc::Handle h = *doc::take_handle(d);
    doc::store_upsert_entity(doc::make_block_unique(holder).entities, doc::Entity{h, std::move(c), std::move(k)});
    return h;
  }
  // A reference of DOOR (which holds a reference of HINGE on layer Hardware, drawn
  // DASHED) and a dimension drawn by the anonymous block *D1.
  std::vector<doc::Handle> source_objects() {
    doc::Drawing& d = edit();
    d.linetypes.push_back(doc::simple_linetype("DASHED", "dashes", {0.5, -0.25}));
    doc::Layer hardware = doc::new_layer("Hardware");
    // The linetype is reachable only through a layer, which itself is used only inside HINGE,
    // which is placed only inside DOOR. A copy that stops at any link of that chain loses DASHED.
    hardware.linetype = "DASHED";
    d.layers.push_back(hardware);
    doc::Common on_hardware = doc::default_common();
    on_hardware.layer = "Hardware";
    in_block(d, "HINGE", on_hardware, doc::Line{{0, 0, 0}, {0, 1, 0}});
    in_block(d, "DOOR", doc::default_common(), doc::Insert{.block = "HINGE"});
    in_block(d, "*D1", doc::default_common(), doc::Line{{0, 0, 0}, {5, 0, 0}});
    doc::Dimension dim;
    dim.block = "*D1";
    // One association entry is enough to show later that the pasted dimension arrives without any.
    dim.assoc.resize(1);
    // The order matters to callers: the reference comes first and the dimension second, and the
    // paste test reads the dimension as handle 1.
    return {add(doc::Insert{.block = "DOOR", .insert = {1, 1, 0}}), add(dim)};
  }
  std::string hex_list_json(const std::vector<doc::Handle>& hs) {
    Json a = Json::array();
    for (doc::Handle h : hs) a.push_back(hex(h));
    return a.dump();
  }
};

TEST_F(ClipboardDrawing, PasteIntoAnotherDrawingBringsWhatTheObjectsNeed) {
  const std::vector<doc::Handle> objects = source_objects();
  ASSERT_TRUE(call("copyclip", {{"handles", Json::parse(hex_list_json(objects))}}));
  new_drawing_document(s, false);
  doc::Drawing& target = edit();
  // The name differs from the source's Hardware only in case, so the two must count as one layer,
  // and color 5 shows which record survived.
  doc::Layer walls = doc::new_layer("HARDWARE");
  walls.color = doc::Color::index(5);
  target.layers.push_back(walls);
  // The same anonymous name with different content, a circle instead of a line, forces the
  // incoming block to take a new name. Sharing the name would make the dimension draw the target's
  // circle.
  in_block(target, "*D1", doc::default_common(), doc::Circle{});
  auto pasted = call("pasteclip", Json::object());
  ASSERT_TRUE(pasted) << pasted.error().text();
  ASSERT_EQ((*pasted)["handles"].size(), 2u);

  EXPECT_TRUE(doc::block_by_name(drawing(), "DOOR"));
  EXPECT_TRUE(doc::block_by_name(drawing(), "HINGE"));
  EXPECT_TRUE(doc::linetype_by_name(drawing(), "DASHED"));
  EXPECT_EQ(doc::layer_by_name(drawing(), "hardware")->color, doc::Color::index(5));  // the target keeps its own
  const doc::Entity* dim = entity(handle_of((*pasted)["handles"][1]));
  const auto* d = dim->kind.get_if<doc::Dimension>();
  EXPECT_EQ(*d->block, "*D2");  // *D1 was taken by another drawing of the target
  EXPECT_TRUE(d->assoc.empty());
  EXPECT_EQ(doc::block_by_name(drawing(), "*D1")->entities.count(), 1u);
  // Every copied block entity took a handle of the target: none collides with another.
  std::set<std::uint64_t> handles;
  // The set drops repeated values while the total counts each entity of the model and of the
  // blocks, so the two agree only when no handle occurs twice.
  std::size_t total = 0;
  auto note = [&](const doc::EntityStore& store) {
    store.for_each([&](const doc::Entity& e) {
      handles.insert(e.handle.value);
      ++total;
    });
  };
  note(drawing().model);
  for (const auto& [name, b] : drawing().blocks) note(b->entities);
  EXPECT_EQ(handles.size(), total);
  // The counter must lie above the largest handle in use, or the next new object would take a
  // handle that already exists.
  EXPECT_LT(*handles.rbegin(), drawing().handle_seed);
}

TEST_F(ClipboardDrawing, PasteAsBlockIsNamedAfterTheHandlesTheMergeTook) {
  const std::vector<doc::Handle> objects = source_objects();
  ASSERT_TRUE(call("copyclip", {{"handles", Json::parse(hex_list_json(objects))}}));
  // Pasted into the same drawing, the dimension's *D1 is copied under a new name first.
  const std::uint64_t seed = drawing().handle_seed;
  auto pasted = call("pasteblock", Json::object());
  ASSERT_TRUE(pasted) << pasted.error().text();
  // The merge uses up one handle for the single line in the copied *D1, so the name is built from
  // the next one. With a seed of 0x2A before the paste, the block is A$C0000002B.
  EXPECT_EQ((*pasted)["block"], fmt::format("A$C{:08X}", seed + 1));
}

// A pasted block's own objects arrive on layer 0's defaults when the target lacks their
// layer, while Paste brings the source's layer; either way the blocks' layers come along.
TEST_F(ClipboardDrawing, PastedObjectsLayerComesFromTheSourceOnlyForPaste) {
  std::vector<doc::Handle> objects = source_objects();
  {
    doc::Drawing& d = edit();
    // HIDDEN is used by the Walls layer alone, so finding it in the target shows that the source's
    // layer record came along.
    d.linetypes.push_back(doc::simple_linetype("HIDDEN", "hidden", {0.25, -0.125}));
    doc::Layer walls = doc::new_layer("Walls");
    walls.color = doc::Color::index(1);
    walls.linetype = "HIDDEN";
    d.layers.push_back(walls);
  }
  // This line lies on Walls directly, not inside a block, and that is the case where the two paste
  // commands differ.
  objects.push_back(line(0, 0, 1, 1, "Walls"));
  ASSERT_TRUE(call("copyclip", {{"handles", Json::parse(hex_list_json(objects))}}));
  const doc::Layer zero = doc::new_layer("0");
  for (auto [command, color, linetype] : {std::tuple{"pasteblock", zero.color, zero.linetype},
                                          std::tuple{"pasteclip", doc::Color::index(1), std::string("HIDDEN")}}) {
    // Each command needs its own empty drawing: the Walls layer left by the first paste would
    // otherwise be kept by the second.
    new_drawing_document(s, false);
    auto pasted = call(command, Json::object());
    ASSERT_TRUE(pasted) << command << ": " << pasted.error().text();
    const doc::Layer* walls = doc::layer_by_name(drawing(), "Walls");
    ASSERT_TRUE(walls) << command;
    EXPECT_EQ(walls->color, color) << command;
    EXPECT_EQ(walls->linetype, linetype) << command;
    EXPECT_EQ(doc::linetype_by_name(drawing(), "HIDDEN") != nullptr, linetype == "HIDDEN") << command;
    // Hardware is needed by a nested block, so it must arrive with its linetype after both
    // commands.
    const doc::Layer* hardware = doc::layer_by_name(drawing(), "Hardware");
    ASSERT_TRUE(hardware) << command;
    EXPECT_EQ(hardware->linetype, "DASHED") << command;
    EXPECT_TRUE(doc::linetype_by_name(drawing(), "DASHED")) << command;
  }
}

TEST_F(ClipboardDrawing, ExchangeTextRoundTripsAndRefusesOtherText) {
  const std::vector<doc::Handle> objects = source_objects();
  ASSERT_TRUE(call("copybase", {{"handles", Json::parse(hex_list_json(objects))}, {"base", {1, 1}}}));
  EXPECT_EQ(session_clipboard().generation, 1u);
  const std::optional<std::string> text = clipboard_to_dxf();
  ASSERT_TRUE(text);
  // None of these texts is a drawing. The count staying at 1 afterwards shows that a refused text
  // does not count as a filling.
  for (std::string_view refused : {std::string_view("0\nHEADER\n"), std::string_view("0\nsection\n"),
                                   std::string_view("\n0\nSECTION\n"), std::string_view("")})
    EXPECT_FALSE(clipboard_from_dxf(refused)) << refused;
  EXPECT_EQ(session_clipboard().generation, 1u);
  // Emptying first makes sure that the objects and the base point found below can come only from
  // the text.
  clear_clipboard();
  ASSERT_TRUE(clipboard_from_dxf(*text));
  EXPECT_EQ(session_clipboard().objects.size(), 2u);
  EXPECT_EQ(session_clipboard().base_point, (geom::Vec2{1, 1}));
  // Text names no source document, so the clipboard must not go on claiming one.
  EXPECT_FALSE(session_clipboard().source_document);
  new_drawing_document(s, false);
  auto pasted = call("pasteorig", Json::object());
  ASSERT_TRUE(pasted) << pasted.error().text();
  EXPECT_TRUE(doc::block_by_name(drawing(), "HINGE"));
  EXPECT_TRUE(doc::layer_by_name(drawing(), "Hardware"));
}

// The exchange text is a drawing other programs open: an independent reader loads and
// audits it (run under the interop label).
TEST_F(ClipboardDrawing, ExchangeTextOpensInAnIndependentReader) {
  if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "independent reader checks run under the interop label";
  const std::vector<doc::Handle> objects = source_objects();
  ASSERT_TRUE(call("copybase", {{"handles", Json::parse(hex_list_json(objects))}, {"base", {1, 1}}}));
  const std::optional<std::string> text = clipboard_to_dxf();
  ASSERT_TRUE(text);
  TempDir dir;
  const std::string file = (dir.path / "clipboard.dxf").string();
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the reader starts. Binary mode keeps the line ends as they were written.
  std::ofstream(file, std::ios::binary) << *text;
  // A failed assertion or an exception ends Python with a nonzero status, which is all the test
  // looks at. The model-space query expects DOOR alone, because HINGE is placed only inside DOOR's
  // definition.
  const std::string check =
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "a = doc.audit()\n"
      "assert not a.has_errors, [str(e) for e in a.errors]\n"
      "names = sorted(e.dxf.name for e in doc.modelspace().query('INSERT'))\n"
      "assert names == ['DOOR'], names\n"
      "assert 'HINGE' in doc.blocks and 'Hardware' in doc.layers\n"
      "assert tuple(doc.header['$INSBASE'])[:2] == (1.0, 1.0), doc.header['$INSBASE']\n";
  std::ofstream(dir.path / "check.py") << check;
  const std::string command = "/usr/bin/python3 " + (dir.path / "check.py").string() + " " + file;
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace quodra::engine::testing
