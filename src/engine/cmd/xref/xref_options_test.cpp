// The -xref options, binding whole references and single dependent symbols, the
// listing and XOPEN.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/ascii.h"
#include "engine/cmd/xref/xref_calls.h"
#include "engine/cmd/xref/xref_test_support.h"

namespace quodra::engine::testing {
namespace {

// Exercises the reference commands on a session whose host drawing has one reference, "A",
// attached from a freshly written plan.dxf. The tests send JSON arguments to the commands and then
// check the result, the echoed line and the active drawing. Many expected values rest on what
// part() puts in that file: two objects, one on layer WALLS and one on layer 0, and a linetype
// DASHED used by WALLS. Changing it means revisiting the counts and names throughout.
struct XrefOptions : XrefFixture {
  std::string plan;
  void SetUp() override {
    // The base fixture comes first, since write() and call() below rely on what it prepares.
    XrefFixture::SetUp();
    plan = write("plan.dxf", part());
    auto r = call("xattach", {{"path", plan}, {"name", "A"}});
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // reference.
    ASSERT_TRUE(r) << error_of(r);
  }
  // Uses EXPECT because the ASSERT macros return without a value and need a void function. A
  // failed call or an empty listing gives a null Json, on which the caller's own comparison then
  // fails.
  Json listed(const std::string& name) {
    auto r = call("-xref", {{"option", "?"}, {"names", name}});
    EXPECT_TRUE(r) << error_of(r);
    return r && !(*r)["xrefs"].empty() ? (*r)["xrefs"][0] : Json();
  }
  std::vector<std::string> layers_on(std::string_view block_name) {
    std::vector<std::string> out;
    if (const doc::BlockDefinition* b = block(block_name))
      b->entities.for_each([&](const doc::Entity& e) { out.push_back(e.common.layer); });
    return out;
  }
};

TEST_F(XrefOptions, DispatchAndListing) {
  // The option is trimmed and lowered before it is looked up, so "L" is reported as "l" and blanks
  // as an empty name.
  EXPECT_EQ(error_of(call("-xref", {{"option", "L"}})), "invalid parameters for `-xref`: unknown option \"l\"");
  EXPECT_EQ(error_of(call("-xref", {{"option", "  "}})), "invalid parameters for `-xref`: unknown option \"\"");
  // Names that hold only commas match nothing and are refused, while names left out altogether
  // stand for all xrefs.
  EXPECT_EQ(error_of(call("-xref", {{"option", "reload"}, {"names", ",,"}})),
            "invalid parameters for `-xref`: no xref matches \",,\"");
  // An option that is not a string is answered with the listing instead of an error.
  auto numeric = call("-xref", {{"option", 5}});
  ASSERT_TRUE(numeric);
  EXPECT_EQ((*numeric)["xrefs"].size(), 1u);
  // Padding and letter case in the option are ignored, "a" finds "A", and the number in the array
  // is passed over.
  auto reloaded = call("-xref", {{"option", "  Reload "}, {"names", Json::array({"a", 5})}});
  ASSERT_TRUE(reloaded) << error_of(reloaded);
  EXPECT_EQ((*reloaded)["xrefs"][0]["name"], "A");

  auto listing = call("xref", Json::object());
  ASSERT_TRUE(listing);
  print_xref_listing(s, *listing);
  EXPECT_EQ(s.history.back(), "Total xref(s): 1");
  // The table ends with header, row and total, so the header is third from the end. The columns
  // are 24, 8 and 12 wide with a space between: "Xref name" takes 9 and 15 blanks, "A" takes 1 and
  // 23.
  EXPECT_EQ(s.history[s.history.size() - 3],
            "Xref name" + std::string(15, ' ') + " Type" + std::string(4, ' ') + " Status" + std::string(6, ' ') + " Path");
  EXPECT_EQ(s.history[s.history.size() - 2], "A" + std::string(23, ' ') + " Attach   Loaded       " + plan);
}

TEST_F(XrefOptions, UnloadReloadTypeAndPath) {
  // No names are given, so the single letter unloads every xref.
  auto unloaded = call("-xref", {{"option", "u"}});
  ASSERT_TRUE(unloaded) << error_of(unloaded);
  Json x = listed("A");
  EXPECT_EQ(x["status"], "Unloaded");
  // Unloading empties the block's content, but the insert that refers to it stays in the drawing
  // and is still counted.
  EXPECT_EQ(x["objects"], 0);
  EXPECT_EQ(x["references"], 1);
  EXPECT_TRUE(has_layer("A|WALLS"));  // the other dependent records stay
  ASSERT_TRUE(call("-xref", {{"option", "r"}}));
  EXPECT_EQ(listed("A")["objects"], 2);

  // The string "true" is not a boolean, so the type stays Attach; only the JSON value true in the
  // next call turns it into an overlay.
  auto typed = call("-xref", {{"option", "type"}, {"overlay", "true"}});
  ASSERT_TRUE(typed);
  EXPECT_EQ((*typed)["type"], "Attach");
  ASSERT_TRUE(call("-xref", {{"option", "type"}, {"overlay", true}}));
  EXPECT_EQ(listed("A")["type"], "Overlay");

  // Both arguments are bad, and the error names the path: it is checked before the names are
  // matched, and a blank one counts as missing.
  EXPECT_EQ(error_of(call("-xref", {{"option", "p"}, {"names", "nothing"}, {"path", " "}})),
            "invalid parameters for `-xref`: `path` is required");
  // Changing the path succeeds as a call even when the file is not there; the failed load shows in
  // the status and in the echoed line.
  auto moved = call("-xref", {{"option", "p"}, {"path", path("gone.dxf")}});
  ASSERT_TRUE(moved) << error_of(moved);
  x = listed("A");
  EXPECT_EQ(x["path"], path("gone.dxf"));  // kept although the load failed
  EXPECT_EQ(x["status"], "Not Found");
  EXPECT_EQ(x["foundAt"], nullptr);
  EXPECT_EQ(x["objects"], 0);
  EXPECT_EQ(s.history.back(), "Xref \"A\" not loaded: " + path("gone.dxf") + ": file not found.");
}

TEST_F(XrefOptions, DetachRemovesReferencesEverywhereAndDependentRecords) {
  // A second reference is put inside a block of the host, spelled "a", to show that detach
  // searches block definitions as well as model space and ignores case.
  doc::Drawing& d = edit();
  doc::BlockDefinition holder = doc::new_block_definition("HOLDER");
  doc::store_upsert_entity(holder.entities, doc::Entity{*doc::take_handle(d), doc::default_common(), doc::Insert{.block = "a"}});
  d.blocks["HOLDER"] = std::make_shared<const doc::BlockDefinition>(std::move(holder));
  // Something is selected beforehand so that the check for an empty selection after the detach
  // means something.
  set_selection(s, {doc::Handle{0x100}});
  auto r = call("-xref", {{"option", "detach"}});
  ASSERT_TRUE(r) << error_of(r);
  // One insert from model space and one from HOLDER.
  EXPECT_EQ((*r)["erased"], 2);
  EXPECT_FALSE(block("A"));
  EXPECT_TRUE(block("HOLDER")->entities.empty());
  EXPECT_FALSE(has_layer("a|walls"));
  EXPECT_FALSE(doc::linetype_by_name(drawing(), "A|DASHED"));
  EXPECT_EQ(model_count(), 0u);
  EXPECT_TRUE(doc().selection.empty());
  EXPECT_EQ(last_echo(), "Xref \"A\" detached.");
}

TEST_F(XrefOptions, BindRenamesDependentRecordsToFreeNumbers) {
  // Takes the first name the bind would choose, so WALLS has to move on to A$1$WALLS. The number
  // is found for each record separately: DASHED meets no clash and becomes A$0$DASHED.
  edit().layers.push_back(doc::new_layer("A$0$WALLS"));
  auto r = call("-xref", {{"option", "bind"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["bound"], Json::array({"A"}));
  const doc::BlockDefinition* a = block("A");
  ASSERT_TRUE(a);
  // Without a path the block is an ordinary one and no longer an xref.
  EXPECT_FALSE(a->xref_path);
  EXPECT_EQ(layers_on("A"), (std::vector<std::string>{"A$1$WALLS", "0"}));
  const doc::Layer* bound = doc::layer_by_name(drawing(), "A$1$WALLS");
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->linetype, "A$0$DASHED");
  EXPECT_FALSE(has_layer("A|WALLS"));
  EXPECT_EQ(last_echo(), "Xref \"A\" bound.");
}

TEST_F(XrefOptions, InsertBindMergesIntoTheHostsRecords) {
  // The insert form drops the prefix instead of numbering it, so A|WALLS becomes WALLS and meets
  // this record of the host, which is kept under its own spelling.
  edit().layers.push_back(doc::new_layer("walls"));
  const doc::Handle mine = add(doc::Line{{0, 0, 0}, {1, 1, 0}}, "A|WALLS");  // drawn by the user on the xref's layer
  ASSERT_TRUE(call("-xref", {{"option", "b"}, {"insert", true}}));
  // The entities take the name the bind gives, which finds the host's record whatever its letter case.
  EXPECT_EQ(layers_on("A"), (std::vector<std::string>{"WALLS", "0"}));
  EXPECT_FALSE(has_layer("A|WALLS"));
  EXPECT_TRUE(has_layer("walls"));
  // Entities outside the reference that use its layer have to follow the rename too, or they would
  // name a layer that is gone.
  EXPECT_EQ(entity(mine)->common.layer, "WALLS");
  EXPECT_TRUE(doc::linetype_by_name(drawing(), "DASHED"));
}

TEST_F(XrefOptions, BindRefusesUnloadedXrefsAndChangesNothing) {
  // A stays loaded and could be bound by itself; the unloaded Z has to stop the whole call before
  // A is changed.
  ASSERT_TRUE(call("xattach", {{"path", write("z.dxf", part())}, {"name", "Z"}}));
  ASSERT_TRUE(call("-xref", {{"option", "unload"}, {"names", "Z"}}));
  // Holding the shared pointer lets the last check compare identity: even an equal copy put in its
  // place would fail.
  const doc::SharedDrawing before = doc().drawing;
  EXPECT_EQ(error_of(call("-xref", {{"option", "bind"}})), "invalid parameters for `-xref`: xref \"Z\" is not loaded");
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(XrefOptions, XbindCopiesSymbolsWithWhatTheyNeed) {
  // The pattern and the full name both select WALLS, yet it is bound once; the number in the array
  // is passed over and the type is trimmed and lowered.
  auto r = call("xbind", {{"type", " Layer "}, {"names", Json::array({"A|W*", 5, "A|WALLS"})}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["bound"], Json::array({"A$0$WALLS"}));
  // The linetype that the layer uses is bound along with it, so the copy does not depend on the
  // reference.
  EXPECT_EQ(doc::layer_by_name(drawing(), "A$0$WALLS")->linetype, "A$0$DASHED");
  EXPECT_TRUE(has_layer("A|WALLS"));  // the dependent record stays with the reference
  EXPECT_EQ(last_echo(), "1 symbol(s) bound.");
  const std::size_t layers = drawing().layers.size();
  // Binding the same layer a second time adds no further layer.
  ASSERT_TRUE(call("xbind", {{"type", "la"}, {"names", "a|walls"}}));
  EXPECT_EQ(drawing().layers.size(), layers);

  struct Case {
    Json args;
    std::string error;
  };
  // "lay" is refused although "la" was accepted above, so short forms are fixed words and not
  // prefixes. Leaving names out and giving an empty array are different errors.
  const std::vector<Case> cases = {
      {{{"type", "lay"}, {"names", "*"}}, "`type` must be block, dimstyle, layer, linetype or style"},
      {{{"type", "block"}}, "`names` is required"},
      {{{"type", "block"}, {"names", Json::array()}}, "no xref-dependent symbol matches \"\""},
      {{{"type", "lt"}, {"names", "NOPE|*"}}, "no xref-dependent symbol matches \"NOPE|*\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(call("xbind", c.args)), "invalid parameters for `xbind`: " + c.error) << c.args.dump();
}

TEST_F(XrefOptions, XbindBlockBindsItsReferencesFirstAndIsAllOrNothing) {
  // This reference is used only up to the xbind call; the later changes ask edit() again, because
  // a command may put another drawing in place.
  doc::Drawing& d = edit();
  doc::BlockDefinition inner = doc::new_block_definition("A|INNER");
  doc::Common on_walls = doc::default_common();
  on_walls.layer = "A|WALLS";
  doc::store_upsert_entity(inner.entities, doc::Entity{*doc::take_handle(d), on_walls, doc::Line{{0, 0, 0}, {1, 0, 0}}});
  d.blocks["A|INNER"] = std::make_shared<const doc::BlockDefinition>(std::move(inner));
  // OUTER holds nothing but an insert of INNER, so binding OUTER alone has to bring in INNER and,
  // through the entities' layer, WALLS.
  doc::BlockDefinition outer = doc::new_block_definition("A|OUTER");
  doc::store_upsert_entity(outer.entities, doc::Entity{*doc::take_handle(d), on_walls, doc::Insert{.block = "A|INNER"}});
  d.blocks["A|OUTER"] = std::make_shared<const doc::BlockDefinition>(std::move(outer));
  // Not used by the first bind; the A|BAD block further down needs it.
  d.mleader_styles.push_back(doc::MLeaderStyle{.name = "A|ML"});

  auto r = call("xbind", {{"type", "b"}, {"names", "A|OUTER"}});
  ASSERT_TRUE(r) << error_of(r);
  const doc::BlockDefinition* bound = block("A$0$OUTER");
  ASSERT_TRUE(bound);
  bound->entities.for_each([&](const doc::Entity& e) {
    EXPECT_EQ(e.common.layer, "A$0$WALLS");
    EXPECT_EQ(e.kind.get_if<doc::Insert>()->block, "A$0$INNER");
    // The bound block is a copy whose entities have handles of their own, so none of them may be
    // found in the dependent block.
    EXPECT_FALSE(doc::store_entity_by_handle(block("A|OUTER")->entities, e.handle));
  });
  EXPECT_TRUE(block("A$0$INNER"));

  // A block whose entities use a multileader style of the reference cannot be bound:
  // nothing of the call stays, not even the symbols bound before the failure.
  doc::BlockDefinition bad = doc::new_block_definition("A|BAD");
  doc::store_upsert_entity(bad.entities, doc::Entity{*doc::take_handle(edit()), doc::default_common(),
                                                     doc::MLeader{.style = "A|ML"}});
  edit().blocks["A|BAD"] = std::make_shared<const doc::BlockDefinition>(std::move(bad));
  const doc::SharedDrawing before = doc().drawing;
  EXPECT_EQ(error_of(call("xbind", {{"type", "block"}, {"names", "A|B*"}})),
            "invalid parameters for `xbind`: only blocks, dimension styles, layers, linetypes and text styles can be "
            "bound");
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(XrefOptions, XopenOpensTheReferencedFile) {
  // An object that is not a reference has to be refused by handle, just as an unknown name is.
  const doc::Handle plain = line(0, 0, 1, 1);
  EXPECT_EQ(error_of(call("xopen", {{"handles", Json::array({hex(plain)})}})),
            "invalid parameters for `xopen`: the selected object is not an xref");
  EXPECT_EQ(error_of(call("xopen", {{"name", "nope"}})), "invalid parameters for `xopen`: no xref \"nope\"");
  const std::size_t documents = s.documents.size();
  auto r = call("xopen", {{"name", "a"}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(s.documents.size(), documents + 1);
  // The opened file becomes the active document. Canonical paths are compared because one file can
  // be spelled in several ways.
  EXPECT_EQ(std::filesystem::canonical(*doc().path), std::filesystem::canonical(plan));
}

TEST_F(XrefOptions, OpeningADrawingLoadsItsXrefsAgain) {
  // Gives the unsaved host a folder, against which the relative path "plan.dxf" in the next call
  // is resolved.
  doc().path = path("host.dxf");
  ASSERT_TRUE(call("-xref", {{"option", "p"}, {"path", "plan.dxf"}}));
  // The drawing is written directly, not through a save command, and is then opened like any other
  // file.
  write("host.dxf", drawing());
  auto r = call("open", {{"path", path("host.dxf")}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(last_echo(), "\"A\" loaded from " + std::filesystem::canonical(plan).string() + ".");
  Json x = listed("A");
  EXPECT_EQ(x["status"], "Loaded");
  // The path stays relative as it was typed, although the file was found through its full path.
  EXPECT_EQ(x["path"], "plan.dxf");
  EXPECT_EQ(x["objects"], 2);
  // Loading references while opening is not an edit, so the document does not ask to be saved.
  EXPECT_FALSE(doc().modified());
}

TEST_F(XrefOptions, SavedFilesLeaveOutTheLoadedContent) {
  // A referenced drawing with a block of its own, inserted there; the host inserts that
  // block too in the second case, which keeps it in the file.
  doc::Drawing part_with_door = part();
  doc::BlockDefinition door = doc::new_block_definition("DOOR");
  doc::store_upsert_entity(door.entities, doc::Entity{doc::Handle{0x9000}, doc::default_common(),
                                                     doc::Line{{0, 0, 0}, {1, 0, 0}}});
  part_with_door.blocks["DOOR"] = std::make_shared<const doc::BlockDefinition>(std::move(door));
  (void)doc::add_entity(part_with_door, doc::Space::model(), doc::default_common(), doc::Insert{.block = "DOOR"});
  write("door.dxf", part_with_door);
  ASSERT_TRUE(call("xattach", {{"path", path("door.dxf")}, {"name", "D"}}));
  // A block nested in the referenced file arrives under the reference's prefix; the rest of the
  // test depends on it being there.
  ASSERT_TRUE(block("D|DOOR"));
  ASSERT_FALSE(block("D")->entities.empty());

  auto saved = [&](const std::string& name) {
    auto r = call("saveas", {{"path", path(name)}});
    EXPECT_TRUE(r) << error_of(r);
    std::ifstream in(path(name), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto read = file_hooks()->read_drawing(bytes, path(name));  // the file alone: no reference loaded
    EXPECT_TRUE(read) << (read ? "" : read.error());
    return read ? *read : doc::new_drawing();
  };
  doc::Drawing first = saved("host1.dxf");
  for (const char* xref : {"A", "D"}) {
    const doc::SharedBlock b = doc::block_by_name(first, xref);
    ASSERT_TRUE(b && b->xref_path) << xref;
    // In the file an xref is its name and path with an empty block.
    EXPECT_TRUE(b->entities.empty()) << xref;
  }
  // Only the reference's own content inserted this block, so it is left out and comes back when
  // the reference is loaded.
  EXPECT_FALSE(doc::block_by_name(first, "D|DOOR"));
  EXPECT_TRUE(doc::layer_by_name(first, "A|WALLS"));  // the host's settings of the layer stay
  EXPECT_FALSE(block("D")->entities.empty());          // the open drawing keeps its content

  // Now the host itself inserts the nested block, and without its definition that insert would
  // point at nothing in the saved file.
  add(doc::Insert{.block = "D|DOOR"});
  doc::Drawing second = saved("host2.dxf");
  const doc::SharedBlock kept = doc::block_by_name(second, "D|DOOR");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->entities.count(), 1u);
  // Keeping the nested block does not bring back the content of the reference around it.
  EXPECT_TRUE(doc::block_by_name(second, "D")->entities.empty());

  auto r = call("open", {{"path", path("host2.dxf")}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(listed("D")["status"], "Loaded");
  EXPECT_FALSE(block("D")->entities.empty());
}

// A drawing with an external reference, a dimension and a table made without their
// blocks (as the commands make them), saved as DXF and as DWG of every version: each
// file opened (its reference loaded again) and saved gives its bytes again, and so does
// that save.
TEST_F(XrefOptions, ADrawingWithAReferenceDimensionsAndATableSettlesAtItsFirstResave) {
  line(0, 0, 100, 0);
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {100, 0, 0};
  dim.defpt = {100, 20, 0};
  dim.text_mid = {50, 20, 0};
  add(dim);
  doc::Table table;
  table.insert = {0, 100, 0};
  table.col_widths = {2.5, 2.5};
  table.row_heights = {0.5, 0.5, 0.5};
  table.cells = {{{.text = "Doors"}, {}}, {{.text = "Mark"}, {.text = "Size"}}, {{.text = "D1"}, {.text = "36"}}};
  add(table);
  // Reads in binary mode, since a translated line ending would hide or invent a difference.
  auto slurped = [&](const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<std::pair<std::string, Json>> saves = {
      {"dxf", Json::object()}, {"dwg", {{"version", 2000}}}, {"dwg", {{"version", 2004}}}, {"dwg", {{"version", 2007}}},
      {"dwg", {{"version", 2010}}}, {"dwg", {{"version", 2013}}}, {"dwg", {{"version", 2018}}}};
  for (std::size_t k = 0; k < saves.size(); ++k) {
    const auto& [ext, options] = saves[k];
    SCOPED_TRACE(options.dump());
    std::vector<std::string> files;
    // Round 0 saves the drawing built above; rounds 1 and 2 each open the previous file and save
    // it anew. For DXF these are host0_0.dxf, host0_1.dxf and host0_2.dxf.
    for (int round = 0; round < 3; ++round) {
      if (round > 0) {
        auto opened = call("open", {{"path", path(files.back())}});
        ASSERT_TRUE(opened) << error_of(opened);
        // A reference that failed to load would leave the comparison without the loaded content it
        // is meant to cover.
        ASSERT_EQ(listed("A")["status"], "Loaded");
      } else {
        // The rounds of the previous format left an opened file active, so each format goes back
        // to the first document.
        s.current = 0;
      }
      files.push_back("host" + std::to_string(k) + "_" + std::to_string(round) + "." + ext);
      Json args = options;
      args["path"] = path(files.back());
      auto r = call("saveas", args);
      ASSERT_TRUE(r) << error_of(r);
      EXPECT_FALSE(r->contains("notSaved"));
    }
    // Comparing neighbours is enough: if 1 equals 0 and 2 equals 1, all three files are the same.
    EXPECT_EQ(slurped(files[1]), slurped(files[0]));
    EXPECT_EQ(slurped(files[2]), slurped(files[1]));
  }
}

}  // namespace
}  // namespace quodra::engine::testing
