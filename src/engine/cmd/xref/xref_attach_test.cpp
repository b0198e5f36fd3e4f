// Attaching and loading referenced drawings: dependent names, nesting, the limits and
// every kind of bad file.
#include <sys/stat.h>

#include <numbers>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/ascii.h"

#include "engine/cmd/xref/xref_test_support.h"
#include "engine/files/xref_loader.h"
#include "engine/xrefs/xref_symbols.h"

namespace quodra::engine::testing {
namespace {

using XrefAttach = XrefFixture;

TEST_F(XrefAttach, LoadedContentTakesDependentNamesAndKeepsStandardOnes) {
  doc::Drawing plan = part();
  // The file's INSBASE and INSUNITS become the block's base point and units, checked below as (10,
  // 20) and 4.
  doc::set_header_var(plan.header, "INSBASE", geom::Vec3{10, 20, 0});
  doc::set_header_var(plan.header, "INSUNITS", std::int64_t{4});
  const std::string file = write("plan.dxf", plan);
  doc::ensure_layer(edit(), "plan|walls");  // a host record of that name survives and is reused
  // No name is given, so the xref is called "plan" after the file. The rotation is in degrees here
  // and stored in radians.
  auto r = call("xattach", Json{{"path", file}, {"at", {5, 5}}, {"rotation", 90}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["name"], "plan");
  const Json& x = (*r)["xref"];
  EXPECT_EQ(x["status"], "Loaded");
  EXPECT_EQ(x["type"], "Attach");
  EXPECT_EQ(x["references"], 1);
  EXPECT_EQ(x["objects"], 2);
  // `foundAt` is the canonical path, so the expected value is resolved in the same way in case the
  // temporary folder lies behind a link.
  EXPECT_EQ(x["foundAt"], std::filesystem::canonical(file).string());
  EXPECT_EQ(last_echo(), "\"plan\" loaded from " + std::filesystem::canonical(file).string() + ".");

  const doc::BlockDefinition* b = block("plan");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->base_point.x, 10);
  EXPECT_EQ(b->base_point.y, 20);
  EXPECT_EQ(b->units, 4);
  std::vector<std::pair<std::string, std::string>> seen;
  b->entities.for_each([&](const doc::Entity& e) {
    seen.emplace_back(e.common.layer, e.common.linetype);
    // Loaded entities need handles of their own, or a lookup by handle could mean either the
    // host's object or the xref's.
    EXPECT_FALSE(doc::store_entity_by_handle(drawing().model, e.handle)) << "handle shared with the host";
  });
  // Layer WALLS gets the "plan|" prefix, while layer "0" and the linetypes ByLayer and Continuous
  // keep their plain names.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"plan|WALLS", "ByLayer"}, {"0", "Continuous"}}));
  std::size_t dependent_layers = 0;
  for (const doc::Layer& l : drawing().layers)
    if (base::ascii_iequal(l.name, "plan|walls")) ++dependent_layers;
  // The file's WALLS matched the host's "plan|walls" regardless of case, so no second layer was
  // made.
  EXPECT_EQ(dependent_layers, 1u);
  EXPECT_TRUE(doc::linetype_by_name(drawing(), "plan|DASHED"));
  // The text style Standard does take the prefix, unlike layer "0" and Continuous.
  EXPECT_TRUE(doc::text_style_by_name(drawing(), "plan|Standard"));

  const doc::Entity* ref = entity(handle_of((*r)["handle"]));
  ASSERT_TRUE(ref);
  EXPECT_NEAR(ref->kind.get_if<doc::Insert>()->rotation, std::numbers::pi / 2, 1e-12);
}

TEST_F(XrefAttach, DwgFilesLoadAndTheAssistantReadsNoFile) {
  const std::string dwg = write("part.dwg", part());
  auto r = call("xattach", {{"path", dwg}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ((*r)["xref"]["objects"], 2);
  EXPECT_TRUE(has_layer("part|WALLS"));
  // Loading into a copy leaves the session's own drawing alone.
  doc::Drawing copy = drawing();
  // While this scope lives, the loader reports the existing file with the same status and text as
  // a missing one.
  AssistantScope assistant(true);
  const std::vector<XrefLoadReport> reports = load_xrefs(copy, {"part"}, std::nullopt, false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].status, XrefStatus::NotFound);
  EXPECT_EQ(reports[0].detail, dwg + ": file not found");
}

TEST_F(XrefAttach, ArgumentRulesAndExistingNames) {
  const std::string file = write("door.dxf", part());
  struct Case {
    Json args;
    std::string error;
  };
  // A blank path counts as none, and a zero factor on either axis is refused. A path ending in a
  // slash has no file name to derive the xref name from, and "|" is reserved for separating an
  // xref's name from its symbols.
  const std::vector<Case> cases = {
      {Json::object(), "`path` is required"},
      {{{"path", "   "}}, "`path` is required"},
      {{{"path", file}, {"scale", 0}}, "scale must be a non-zero number"},
      {{{"path", file}, {"scale", {2, 0}}}, "scale must be a non-zero number"},
      {{{"path", file}, {"scale", {2}}}, "`scale` must be a number or [x, y]"},
      {{{"path", path("dir/")}}, "\"\" is not a valid xref name"},
      {{{"path", file}, {"name", "a|b"}}, "\"a|b\" is not a valid xref name"},
  };
  for (const Case& c : cases) {
    auto r = call("xattach", c.args);
    EXPECT_EQ(error_of(r), "invalid parameters for `xattach`: " + c.error) << c.args.dump();
  }
  edit().blocks["Chair"] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition("Chair"));
  // Names are compared without regard to case, and the message shows the spelling stored in the
  // drawing.
  EXPECT_EQ(error_of(call("xattach", {{"path", file}, {"name", "chair"}})),
            "invalid parameters for `xattach`: a block named \"Chair\" already exists");

  // The blank name falls back to the file's own, "door", and a scale given as text does not stop
  // the attach.
  auto first = call("xattach", {{"path", file}, {"name", "  "}, {"type", "Overlay"}, {"scale", "big"}});
  ASSERT_TRUE(first) << error_of(first);
  EXPECT_EQ((*first)["xref"]["type"], "Overlay");
  // The same file under the same name adds a second reference to the xref already there. It stays
  // an Overlay although no type is given this time.
  auto again = call("xattach", {{"path", file}, {"name", "DOOR"}});
  ASSERT_TRUE(again) << error_of(again);
  EXPECT_EQ((*again)["name"], "door");
  EXPECT_EQ((*again)["xref"]["references"], 2);
  EXPECT_EQ((*again)["xref"]["type"], "Overlay");
  // A name stands for one file, so another path under it is refused even with the same content.
  EXPECT_EQ(error_of(call("xattach", {{"path", write("other.dxf", part())}, {"name", "door"}})),
            "invalid parameters for `xattach`: an xref named \"door\" is already attached from another file");
}

// Whatever is wrong with the file, the attach fails with the loader's reason and the
// drawing stays exactly as it was (still the same object, so still saveable as before).
TEST_F(XrefAttach, BadFilesLeaveTheDrawingUnchanged) {
  std::filesystem::create_directories(dir.path / "folder.dxf");
  // A regular file that exists but holds an opening tag and 200 bytes of junk, so the attach gets
  // past the file checks and fails on the content.
  std::ofstream(path("damaged.dxf"), std::ios::binary) << std::string("AC1032") + std::string(200, '\x07');
  // Opening a pipe for reading normally blocks until a writer appears, so it has to be refused by
  // file type before it is opened.
  ASSERT_EQ(::mkfifo(path("pipe.dxf").c_str(), 0600), 0);
  // Two links that point at each other; the expected reason is the system's own error text.
  std::filesystem::create_symlink(path("loop2.dxf"), path("loop1.dxf"));
  std::filesystem::create_symlink(path("loop1.dxf"), path("loop2.dxf"));
  struct Case {
    std::string file;
    std::string reason;  // after "{path} can't be attached: "
  };
  const std::vector<Case> cases = {
      {path("missing.dxf"), path("missing.dxf") + ": file not found"},
      {path("folder.dxf"), path("folder.dxf") + ": not a regular file"},
      {path("loop1.dxf"), path("loop1.dxf") + ": Too many levels of symbolic links"},
      {path("pipe.dxf"), path("pipe.dxf") + ": not a regular file"},
      {"/dev/null", "/dev/null: not a regular file"},
  };
  const doc::SharedDrawing before = doc().drawing;
  for (const Case& c : cases) {
    auto r = call("xattach", {{"path", c.file}});
    EXPECT_EQ(error_of(r), "invalid parameters for `xattach`: " + c.file + " can't be attached: " + c.reason);
    // Compares pointers, so even an identical rebuilt drawing would fail here.
    EXPECT_EQ(doc().drawing, before) << c.file;
  }
  // Only the start of the message is checked, because the reason for damaged content comes from
  // the reader.
  auto damaged = call("xattach", {{"path", path("damaged.dxf")}});
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(error_of(damaged).starts_with("invalid parameters for `xattach`: " + path("damaged.dxf") +
                                            " can't be attached: " + path("damaged.dxf") + ": "))
      << error_of(damaged);
  EXPECT_EQ(doc().drawing, before);
  // None of the failed attaches may leave an undo step behind.
  EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(XrefAttach, CircularReferencesAreRefusedAndReported) {
  const std::string host = path("a.dxf");
  // The two files refer to each other, and the host drawing is given the path of a.dxf, so
  // attaching b.dxf leads back to the host.
  write("b.dxf", part({{"A", host}}));
  write("a.dxf", part({{"B", path("b.dxf")}}));
  doc().path = host;
  // Attaching the host to itself fails outright. A loop one level further down only leaves a
  // message, and the outer attach stands.
  auto self = call("xattach", {{"path", host}, {"name", "SELF"}});
  EXPECT_EQ(error_of(self), "invalid parameters for `xattach`: " + host + " can't be attached: circular reference");
  auto r = call("xattach", {{"path", path("b.dxf")}});
  ASSERT_TRUE(r) << error_of(r);
  EXPECT_EQ(s.history.back(), "Xref \"\" not loaded: nested xref \"A\" not loaded: circular reference.");
  // The nested reference arrives as an empty ordinary block of the loaded one.
  const doc::BlockDefinition* nested = block("b|A");
  ASSERT_TRUE(nested);
  // Without an `xref_path` the nested block is an ordinary one.
  EXPECT_FALSE(nested->xref_path);
  EXPECT_TRUE(nested->entities.empty());
}

TEST_F(XrefAttach, NestingIsBoundedAtSixteenLevels) {
  // f1 refers to f2 ... f16 to f17; attached from the host, f1 is level 0 and f17 level 16.
  write("f17.dxf", part());
  // Each file refers to the next under a name that carries the next number, so f16 holds the
  // reference N17.
  for (int i = 16; i >= 0; --i)
    write("f" + std::to_string(i) + ".dxf", part({{"N" + std::to_string(i + 1), path("f" + std::to_string(i + 1) + ".dxf")}}));
  auto r = call("xattach", {{"path", path("f1.dxf")}});
  ASSERT_TRUE(r) << error_of(r);
  // Levels 0 to 15 load, which is sixteen in all; N17 would be level 16 and is refused.
  EXPECT_EQ(s.history.back(), "Xref \"\" not loaded: nested xref \"N17\" not loaded: xrefs are nested too deeply.");
  // Level 15 (N16, read from f16) loaded: its content reached the host.
  std::string deepest = "f1";
  // Each level adds its name to the prefix, giving "f1|N2|N3" and so on up to "|N16".
  for (int i = 2; i <= 16; ++i) deepest += "|N" + std::to_string(i);
  const doc::BlockDefinition* level15 = block(deepest);
  ASSERT_TRUE(level15) << deepest;
  // The two objects of a plain part and the reference to N17.
  EXPECT_EQ(level15->entities.count(), 3u);
  const doc::BlockDefinition* level16 = block(deepest + "|N17");
  ASSERT_TRUE(level16);
  // The refused level still gets an empty block, so the reference to it has a definition.
  EXPECT_TRUE(level16->entities.empty());
}

TEST_F(XrefAttach, RelativePathsAndTheFileBesideTheHost) {
  std::filesystem::create_directories(dir.path / "jobs" / "a");
  std::filesystem::create_directories(dir.path / "jobs" / "lib");
  write("jobs/lib/part.dxf", part());
  doc().path = path("jobs/a/main.dxf");
  // Relative paths start from the host drawing's folder, so from jobs/a this leads to
  // jobs/lib/part.dxf.
  auto r = call("xattach", {{"path", "../lib/part.dxf"}});
  ASSERT_TRUE(r) << error_of(r);
  // The path is stored as it was given; only `foundAt` holds the resolved one.
  EXPECT_EQ((*r)["xref"]["path"], "../lib/part.dxf");
  EXPECT_EQ((*r)["xref"]["foundAt"], std::filesystem::canonical(path("jobs/lib/part.dxf")).string());
  // Moved beside the host drawing: the stored path no longer exists, the bare name does.
  std::filesystem::rename(path("jobs/lib/part.dxf"), path("jobs/a/part.dxf"));
  // With no names given, the reload covers the xref that is attached, and `detail` tells where the
  // file was found this time.
  auto reloaded = call("-xref", {{"option", "reload"}});
  ASSERT_TRUE(reloaded) << error_of(reloaded);
  EXPECT_EQ((*reloaded)["xrefs"][0]["status"], "Loaded");
  EXPECT_EQ((*reloaded)["xrefs"][0]["detail"], std::filesystem::canonical(path("jobs/a/part.dxf")).string());
}

TEST(XrefLocate, Candidates) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "jobs" / "a");
  std::ofstream(dir.path / "jobs" / "a" / "part.dxf") << "x";
  const std::filesystem::path host = dir.path / "jobs" / "a" / "main.dxf";
  // The given folder does not exist, so the bare file name is tried beside the host drawing.
  auto beside = locate_xref_file("/elsewhere/lost/part.dxf", host, false);
  ASSERT_TRUE(beside);
  EXPECT_EQ(*beside, dir.path / "jobs" / "a" / "part.dxf");
  EXPECT_FALSE(locate_xref_file("   ", host, false));
  // A relative path cannot be resolved without a host drawing to start from.
  EXPECT_FALSE(locate_xref_file("sub/x.dxf", std::nullopt, true));
  auto typed = locate_xref_file("part.dxf", host, true);
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed, dir.path / "jobs" / "a" / "part.dxf");
}

// Folders and links are passed over (a link is not followed); the first plain entry wins,
// and while an assistant turn runs nothing is found.
TEST(XrefLocate, FirstExistingFileSkipsFoldersAndLinks) {
  TempDir dir;
  const std::filesystem::path folder = dir.path / "folder.dxf", file = dir.path / "part.dxf",
                              other = dir.path / "other.dxf", link = dir.path / "link.dxf";
  std::filesystem::create_directories(folder);
  std::ofstream(file) << "x";
  std::ofstream(other) << "y";
  std::filesystem::create_symlink(file, link);
  // The missing path, the folder and the link are passed over, and `other` wins because it stands
  // before `file` in the list.
  EXPECT_EQ(first_existing_file({dir.path / "missing.dxf", folder, link, other, file}), other);
  EXPECT_EQ(first_existing_file({link, folder}), std::nullopt);
  EXPECT_EQ(first_existing_file({}), std::nullopt);
  // The link leads to a good file, but it is judged as a link and refused as not regular.
  auto linked = locate_xref_file(link.string(), std::nullopt, true);
  ASSERT_FALSE(linked);
  EXPECT_EQ(xref_locate_failure_text("L", linked.error()), "L: not a regular file");
  AssistantScope assistant(true);
  // The same file was a valid candidate a moment ago; only the scope has changed.
  EXPECT_EQ(first_existing_file({file}), std::nullopt);
}

TEST(XrefSymbols, VisitOrderAndRenames) {
  doc::Insert ins{.block = "DOOR"};
  // Only the second attribute sets a layer of its own, so the first adds just its text style to
  // the visit.
  ins.attribs.resize(2);
  ins.attribs[1].props.layer = "TAGS";
  doc::Entity e{doc::Handle{1}, doc::default_common(), ins};
  std::vector<std::pair<SymbolKind, std::string>> seen;
  // A returned name replaces the one visited, and nullopt leaves it as it is. Here every layer is
  // renamed and everything else is kept.
  visit_entity_symbol_names(e, [&](SymbolKind k, std::string_view n) -> std::optional<std::string> {
    seen.emplace_back(k, std::string(n));
    if (k == SymbolKind::Layer) return "L2";
    return std::nullopt;
  });
  // The entity's own names come first, then the block, then each attribute in turn. Built-in names
  // such as ByLayer and Standard are visited too, so a caller that wants to spare them has to do
  // so itself.
  const std::vector<std::pair<SymbolKind, std::string>> expected = {
      {SymbolKind::Layer, "0"},         {SymbolKind::Linetype, "ByLayer"},  {SymbolKind::Block, "DOOR"},
      {SymbolKind::TextStyle, "Standard"}, {SymbolKind::TextStyle, "Standard"}, {SymbolKind::Layer, "TAGS"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(e.common.layer, "L2");
  // The rename reaches the layer set on the attribute as well as the entity's own.
  EXPECT_EQ(*e.kind.get_if<doc::Insert>()->attribs[1].props.layer, "L2");
  EXPECT_EQ(e.kind.get_if<doc::Insert>()->block, "DOOR");
}

TEST(XrefSymbols, BoundNamesAndPrefixRemoval) {
  // Both the joint between xref and symbol and the "|" already inside the symbol name turn into
  // "$0$".
  EXPECT_EQ(bound_symbol_name("A", "B|L"), "A$0$B$0$L");
  doc::Drawing d = doc::new_drawing();
  for (const char* name : {"SITE|Wall", "site|Door", "Site", "Sitework"})
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(doc::new_block_definition(name));
  // The separator is part of the prefix, so "Site" and "Sitework" stay, while both dependent
  // blocks go whatever their case.
  remove_blocks_with_prefix(d, "Site|");
  EXPECT_TRUE(d.blocks.contains("Site"));
  EXPECT_TRUE(d.blocks.contains("Sitework"));
  EXPECT_FALSE(d.blocks.contains("SITE|Wall"));
  EXPECT_FALSE(d.blocks.contains("site|Door"));
  // A dependent name needs text on both sides of "|"; these lack the separator, the xref name or
  // the symbol name.
  for (std::string_view bad : {"L", "|L", "A|"})
    EXPECT_EQ(bind_xref_symbol(d, SymbolKind::Layer, bad, 0).error(), fmt::format("\"{}\" is not an xref-dependent name", bad));
  // "Site" is still there as a plain block, but that does not count as a loaded xref.
  EXPECT_EQ(bind_xref_symbol(d, SymbolKind::Layer, "Site|L", 0).error(), "xref \"Site\" is not loaded");
}

}  // namespace
}  // namespace quodra::engine::testing
