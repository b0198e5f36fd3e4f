// Export and import through the file-format table, driven through a session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/exchange/exchange_commands.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/files/guarded_files.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Drives export and import through the command runner on a session, and the typed words through
// `start_command`. Each test begins with the drawing hooks installed, a new document and a
// temporary directory of its own, which is removed afterwards. The merge test exports from one
// document and imports into a second one, so it covers both directions. The error tests compare
// message texts, so a change of wording in the commands has to be made here as well.
struct ExchangeFixture : ::testing::Test {
  Session s = new_session();
  std::filesystem::path dir;
  void SetUp() override {
    install_drawing_hooks();
    new_drawing_document(s, false);
    // The random seed and the test's name together keep the directories of different tests apart.
    dir = std::filesystem::temp_directory_path() /
          ("quodra-exchange-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // This member does not hide the namespace `doc` in the fixture: a name followed by `::` is
  // looked up among namespaces and types, not functions.
  DocumentSlot& doc() { return *s.current_document(); }
  // Resolved anew on each call, so after another `new_drawing_document` it gives the drawing that
  // is current by then.
  doc::Drawing& drawing() { return doc::drawing_make_mut(doc().drawing); }
  Handle line(geom::Vec3 a, geom::Vec3 b, std::string layer = "0") {
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(drawing(), doc::Space::model(), c, doc::Line{a, b});
  }
  // Goes through the command runner and not straight to the handler. The merge test depends on
  // this when it looks for an undo step.
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
};

TEST_F(ExchangeFixture, ExportFormatsAndErrors) {
  line({0, 0, 0}, {1, 1, 0});
  const std::string kFormat =
      "invalid parameters for `export`: `format` must be dxf, dwg, svg, png or pdf (or give a `path` with one of "
      "those extensions)";
  struct Case {
    Json args;
    std::string error;
  };
  // No arguments at all, a path whose only dot comes first, and a `format` that is not a string:
  // none of them yields a known format.
  const Case cases[] = {
      {Json::object(), kFormat},
      {{{"path", (dir / ".dxf").string()}}, kFormat},
      {{{"format", 7}}, kFormat},
  };
  for (const Case& c : cases) EXPECT_EQ(call("export", c.args).error().text(), c.error) << c.args.dump();

  auto pdf = call("export", {{"format", " .PDF"}});
  ASSERT_TRUE(pdf) << pdf.error().text();
  EXPECT_EQ((*pdf)["format"], "pdf");
  EXPECT_TRUE(pdf->contains("data"));

  // The format comes from the upper-case extension, while the message must repeat the path exactly
  // as given.
  const std::string path = (dir / "out.DXF").string();
  auto r = call("export", {{"path", path}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["format"], "dxf");
  EXPECT_EQ((*r)["message"], "Exported to " + path);
  EXPECT_EQ((*r)["bytes"].get<std::uintmax_t>(), std::filesystem::file_size(path));
  auto data = call("export", {{"format", "dxf"}});
  ASSERT_TRUE(data);
  // The same drawing must give the same byte count whether it goes to a file or comes back as
  // data.
  EXPECT_EQ((*data)["bytes"], (*r)["bytes"]);

  // A failed write names the path and the reason, as an argument error of the call.
  const std::string nowhere = (dir / "missing" / "x.dxf").string();
  auto failed = call("export", {{"path", nowhere}});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().text().starts_with("invalid parameters for `export`: " + nowhere +
                                                ": its folder doesn't exist"))
      << failed.error().text();
  // During an assistant turn the refusal is the whole reason, with no write-failure gloss.
  {
    // The assistant turn lasts as long as this object, hence the inner block.
    AssistantScope assistant(true);
    const std::string kept = (dir / "kept.dxf").string();
    EXPECT_EQ(export_api(s, Json{{"path", kept}}).error().text(),
              "invalid parameters for `export`: " + kept + ": " + std::string(kAssistantFileRefusal));
    EXPECT_FALSE(std::filesystem::exists(kept));
  }
}

TEST_F(ExchangeFixture, ImportMergesTablesBlocksAndModelSpace) {
  // The source: a layer the target has in another case, a new layer, a block DOOR
  // (the target has "door"), an anonymous *U3 (the target has *U3 and *U1), and
  // references to both in model space.
  doc::Drawing& d = drawing();
  doc::ensure_layer(d, "WALLS");
  for (doc::Layer& l : d.layers)
    if (l.name == "WALLS") l.color = doc::Color::index(1);
  doc::ensure_layer(d, "NEW");
  d.blocks["DOOR"] = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("DOOR"));
  auto anon = doc::new_block_definition("*U3");
  anon.anonymous = true;
  d.blocks["*U3"] = std::make_shared<doc::BlockDefinition>(std::move(anon));
  // The entity names its layer in another case than the table, where it is `WALLS`. It must not
  // bring in a layer of its own.
  line({1, 0, 0}, {2, 0, 0}, "walls");
  doc::Insert door;
  door.block = "DOOR";
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), door);
  doc::Insert u;
  u.block = "*U3";
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), u);
  auto exported = call("export", {{"format", "dxf"}});
  ASSERT_TRUE(exported) << exported.error().text();

  // The target is a second document. From here on the source is used only through the exported
  // bytes.
  new_drawing_document(s, false);
  doc::Drawing& t = drawing();
  doc::ensure_layer(t, "Walls");
  t.blocks["door"] = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("door"));
  // With `*U1` and `*U3` taken, the incoming `*U3` has to become `*U2`.
  for (const char* n : {"*U3", "*U1"}) {
    auto b = doc::new_block_definition(n);
    b.anonymous = true;
    t.blocks[n] = std::make_shared<doc::BlockDefinition>(std::move(b));
  }
  // The JSON library turns the outer list of string-keyed pairs into an object, but `{10, 0}` into
  // an array, as its first element is not a string.
  auto r = call("import", {{"data", (*exported)["data"]}, {"at", {10, 0}}, {"scale", -1}});
  ASSERT_TRUE(r) << r.error().text();
  // One line and two inserts.
  EXPECT_EQ((*r)["imported"], 3);
  EXPECT_EQ((*r)["layers"], 1);  // NEW only
  EXPECT_EQ((*r)["message"], "3 objects imported from import.dxf");
  const doc::Drawing& after = *doc().drawing;
  EXPECT_TRUE(after.blocks.contains("*U2"));
  // Block names match without regard to case, so the target's `door` stays and no second
  // definition is added.
  EXPECT_FALSE(after.blocks.contains("DOOR"));
  std::vector<std::string> refs;
  for (const auto& h : (*r)["handles"]) {
    const doc::Entity& e = **doc::entity_by_handle(after, *doc::parse_hex_handle(h.get<std::string>()));
    if (const auto* ins = e.kind.get_if<doc::Insert>()) refs.push_back(ins->block);
    if (const auto* l = e.kind.get_if<doc::Line>()) {
      EXPECT_EQ(l->a, (geom::Vec3{9, 0, 0}));  // turned, then moved
    }
  }
  // The first insert keeps the spelling `DOOR`, which still means the target's `door`. The
  // anonymous reference follows its block's new name.
  EXPECT_EQ(refs, (std::vector<std::string>{"DOOR", "*U2"}));
  EXPECT_EQ(doc().selection.size(), 3u);
  // The undo step carries the command's title from the catalog.
  EXPECT_EQ(doc().undo.steps.back().label, "Import...");
}

TEST_F(ExchangeFixture, ImportsAnSvgFileWithItsLayers) {
  const std::filesystem::path svg = dir / "plan.svg";
  std::ofstream(svg) << "<svg viewBox='0 0 100 100' width='100mm'><g inkscape:groupmode='layer' "
                        "inkscape:label='Walls'><line x2='10'/><circle r='5'/></g></svg>";
  auto r = call("import", {{"path", svg.string()}, {"at", {1, 0}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["imported"], 2);
  EXPECT_EQ((*r)["layers"], 1);
  const doc::Entity& first =
      **doc::entity_by_handle(*doc().drawing, *doc::parse_hex_handle((*r)["handles"][0].get<std::string>()));
  EXPECT_EQ(first.common.layer, "Walls");
  // The line ends at (10, 0) in the SVG. The view box is 100 units wide and drawn 100 mm wide, so
  // one unit stays one. SVG's y axis points down, so y = 0 is the top edge and becomes 100. Moving
  // by `at` then turns x = 10 into 11.
  EXPECT_EQ(first.kind.get_if<doc::Line>()->b, (geom::Vec3{11, 100, 0}));
  // The content is plain text despite the `.svgz` name, and the expected message shows that it is
  // still parsed as SVG. `Q` needs two points, four numbers, and gets only one number.
  std::ofstream(dir / "bad.svgz") << "<svg><path d='M0 0 Q1'/></svg>";
  EXPECT_EQ(call("import", {{"path", (dir / "bad.svgz").string()}}).error().text(),
            "invalid parameters for `import`: SVG: path command is missing coordinates");
}

TEST_F(ExchangeFixture, ImportArgumentErrors) {
  struct Case {
    Json args;
    std::string message;
  };
  // JSON null is not an object and gets the same answer as an empty object. The `at` and `scale`
  // cases fail before `data` is decoded. 1e-10 lies below the lower limit of 1e-9, 2e9 above the
  // upper one of 1e9, and "2" is a string, not a number.
  const Case cases[] = {
      {nullptr, "`path` or `data` (base64) is required"},
      {Json::object(), "`path` or `data` (base64) is required"},
      {{{"data", "!!"}}, "invalid base64"},
      {{{"data", ""}, {"at", "x"}}, "`at` must be a point [x, y]"},
      {{{"data", ""}, {"scale", 0}}, "`scale` must be a non-zero number"},
      {{{"data", ""}, {"scale", 1e-10}}, "`scale` must be a non-zero number"},
      {{{"data", ""}, {"scale", 2e9}}, "`scale` must be a non-zero number"},
      {{{"data", ""}, {"scale", "2"}}, "`scale` must be a non-zero number"},
  };
  for (const Case& c : cases) {
    auto r = call("import", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), "invalid parameters for `import`: " + c.message) << c.args.dump();
  }
  const std::string missing = (dir / "none.dxf").string();
  // `rfind` from position 0 can match only at the start, so this checks the prefix and leaves the
  // reason after the path open.
  EXPECT_EQ(call("import", {{"path", missing}}).error().text().rfind("invalid parameters for `import`: " + missing + ": ", 0),
            0u);
}

// IMPORT and EXPORT have no command-line form: the typed word is the structured call
// without arguments, so it answers with that call's message and leaves nothing running.
TEST_F(ExchangeFixture, TypedWordsAreTheStructuredCalls) {
  line({0, 0, 0}, {1, 1, 0});
  struct Case {
    const char* typed;
    const char* error;
  };
  // `imp` comes from the catalog's aliases, and the upper-case words show that the lookup ignores
  // case.
  for (const Case& c : {Case{"IMPORT", "invalid parameters for `import`: `path` or `data` (base64) is required"},
                        Case{"imp", "invalid parameters for `import`: `path` or `data` (base64) is required"},
                        Case{"EXPORT", "invalid parameters for `export`: `format` must be dxf, dwg, svg, png or pdf "
                                       "(or give a `path` with one of those extensions)"}}) {
    auto r = start_command(s, c.typed);
    ASSERT_FALSE(r) << c.typed;
    EXPECT_EQ(r.error().text(), c.error) << c.typed;
    EXPECT_FALSE(s.running) << c.typed;
  }
}

}  // namespace
}  // namespace quodra::engine
