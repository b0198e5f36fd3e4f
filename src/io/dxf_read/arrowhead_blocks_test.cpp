// Built-in arrowhead blocks: recognised only by name and exact content, written for
// dimension styles that name them, and not kept as user blocks when read back.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "io/dxf_read/arrowhead_blocks.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

// Checks arrowhead recognition directly, then through whole files. The first test compares names
// and entity lists in memory; the second writes a drawing and reads it back; the third reads
// hand-built DXF text, so that the dropping is tested apart from the writer's own output. This
// helper lends out pointers into the given vector, which must outlive the result and must not be
// resized while it is in use.
std::vector<const doc::Entity*> refs(const std::vector<doc::Entity>& v) {
  std::vector<const doc::Entity*> out;
  for (const auto& e : v) out.push_back(&e);
  return out;
}

TEST(ArrowheadBlocks, NamesAndExactContent) {
  EXPECT_EQ(arrowhead_block_name("_ClosedBlank"), (std::pair<std::string, int>{"_ClosedBlank", 1}));
  EXPECT_EQ(arrowhead_block_name("closedblank"), (std::pair<std::string, int>{"_ClosedBlank", 1}));
  // The underscore makes this an accepted spelling, so its lower case survives, unlike the line
  // before, where the standard name is put in.
  EXPECT_EQ(arrowhead_block_name("_closedblank"), (std::pair<std::string, int>{"_closedblank", 1}));
  EXPECT_EQ(arrowhead_block_name("filled"), (std::pair<std::string, int>{"_ClosedFilled", 0}));
  EXPECT_FALSE(arrowhead_block_name("Door"));
  // Only letters and digits name the arrowhead: blanks and punctuation between them are
  // passed over, and such a spelling is written under the standard name.
  using Named = std::pair<std::string, int>;
  const std::pair<const char*, Named> spelt[] = {
      {"dot small", {"_DotSmall", 4}}, {"_Dot!", {"_Dot", 3}}, {"Arch-Tick", {"_ArchTick", 7}},
      {" Origin 2 ", {"_Origin2", 12}}, {"closed-blank", {"_ClosedBlank", 1}}, {"closed filled", {"_ClosedFilled", 0}}};
  for (const auto& [name, want] : spelt) EXPECT_EQ(arrowhead_block_name(name), want) << name;
  // Passing over punctuation must not turn an ordinary block name into an arrowhead.
  EXPECT_FALSE(arrowhead_block_name("Door-1"));

  std::vector<doc::Entity> oblique = arrowhead_block_entities(6);
  ASSERT_FALSE(oblique.empty());
  // Built entities have no handles, whereas those read from a file do; giving these one shows that
  // a match does not depend on it.
  for (auto& e : oblique) e.handle = doc::Handle{0x2A};
  EXPECT_TRUE(is_builtin_arrowhead_block("_Oblique", refs(oblique))) << "handles are not compared";
  EXPECT_FALSE(is_builtin_arrowhead_block("Door", refs(oblique)));
  std::vector<doc::Entity> filled = arrowhead_block_entities(0);
  ASSERT_FALSE(filled.empty());
  EXPECT_TRUE(is_builtin_arrowhead_block("_ClosedFilled", refs(filled)));
  // Each change starts from a fresh copy of the matching content, so one difference at a time
  // causes the mismatch: first a colour, then a missing last entity.
  auto changed = filled;
  changed[0].common.color = doc::Color::index(1);
  EXPECT_FALSE(is_builtin_arrowhead_block("_ClosedFilled", refs(changed)));
  changed = filled;
  changed.pop_back();
  EXPECT_FALSE(is_builtin_arrowhead_block("_ClosedFilled", refs(changed)));
  EXPECT_TRUE(arrowhead_block_entities(19).empty());
  // Kind 19 has no geometry, so an empty block of this name is an exact match, not a missing one.
  EXPECT_TRUE(is_builtin_arrowhead_block("_None", {}));
}

TEST(ArrowheadBlocks, WrittenForStylesAndDroppedOnReading) {
  doc::Drawing d = sample_new_drawing();
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Arch";
  // Only the style names these two arrowheads; no block reference shows them, which is what lets
  // their blocks go on reading.
  s.arrow_block = "_ArchTick";
  s.leader_arrow_block = "_Dot";
  d.dim_styles.push_back(s);
  // A user's block of an arrowhead name, shown by a block reference, stays.
  doc::BlockDefinition dot;
  dot.name = "_Open";
  for (auto& e : arrowhead_block_entities(8)) {
    // Entities are stored by handle, so each needs its own; with the empty handle they are built
    // with, they would replace one another. The count check below guards this.
    e.handle = *doc::take_handle(d);
    doc::store_upsert_entity(dot.entities, e);
  }
  ASSERT_EQ(dot.entities.count(), arrowhead_block_entities(8).size());
  d.blocks["_Open"] = std::make_shared<doc::BlockDefinition>(std::move(dot));
  doc::Insert ins;
  // This reference is the only thing that sets "_Open" apart from the dropped blocks: its content
  // is the built-in one too.
  ins.block = "_Open";
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), ins));

  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  // The name has to reach the file first, or its absence from the blocks after reading would prove
  // little.
  EXPECT_NE(bytes->find("_ArchTick"), std::string::npos);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  const doc::DimStyle* arch = doc::dim_style_by_name(*back, "Arch");
  ASSERT_TRUE(arch);
  EXPECT_EQ(arch->arrow_block, "_ArchTick");
  EXPECT_EQ(arch->leader_arrow_block, "_Dot");
  EXPECT_FALSE(back->blocks.contains("_ArchTick"));
  EXPECT_FALSE(back->blocks.contains("_Dot"));
  EXPECT_TRUE(back->blocks.contains("_Open"));
}

// In a file of any program, a block of a built-in arrowhead name holding just its
// built-in content is dropped unless a block reference shows it; a dimension style that
// names it by its record's handle keeps the arrowhead, and a save writes the block again.
TEST(ArrowheadBlocks, UnshownBuiltInBlocksOfAnyFileAreDropped) {
  // Writes kind 10 as a BLOCK record. Layer "0" and colour 62 = 0 (by block) repeat the common
  // properties of the built-in entities, as a difference there would also prevent a match. The
  // nudge moves only the first line's starting x. Each entity is taken as a line without a check,
  // so another kind used here must have no fill.
  auto block = [](const std::string& name, double nudge) {
    std::string s = dxf({{0, "BLOCK"}, {5, "71"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
    bool first = true;
    for (const doc::Entity& e : arrowhead_block_entities(10)) {
      const auto& l = *e.kind.get_if<doc::Line>();
      const double x = l.a.x + (first ? nudge : 0.0);
      first = false;
      // Seventeen significant digits bring a double back unchanged; fewer could alter a coordinate
      // and make the exact comparison fail without any nudge.
      s += dxf({{0, "LINE"}, {8, "0"}, {62, "0"}, {10, fmt::format("{:.17g}", x)}, {20, fmt::format("{:.17g}", l.a.y)},
                {30, "0"}, {11, fmt::format("{:.17g}", l.b.x)}, {21, fmt::format("{:.17g}", l.b.y)}, {31, "0"}});
    }
    return s + dxf({{0, "ENDBLK"}});
  };
  // The style's 342 names the arrowhead by handle 70, that of the block record, so the reader has
  // to resolve it to a name before the block is dropped. The BLOCK itself carries 71.
  auto file = [&](const std::string& name, double nudge, const std::string& entities) {
    return dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "70"},
                {2, name}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {105, "80"},
                {2, "Arch"}, {70, "0"}, {342, "70"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) +
           block(name, nudge) + dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + entities +
           dxf({{0, "ENDSEC"}, {0, "EOF"}});
  };
  struct Case {
    const char* what;
    std::string name;
    double nudge;
    std::string entities;
    bool kept;
  };
  // The cases vary one condition at a time from the first. The reference in lower case checks that
  // names are matched ignoring case, and 1e-9 that even a tiny shift counts as the user's own
  // content.
  const Case cases[] = {
      {"nothing shows it", "_Open30", 0, "", false},
      {"the name in another case", "_OPEN30", 0, "", false},
      {"a block reference shows it", "_Open30", 0, dxf({{0, "INSERT"}, {5, "90"}, {8, "0"}, {2, "_open30"}}), true},
      {"its content differs", "_Open30", 1e-9, "", true},
      {"a name that is no built-in one", "Open30", 0, "", true},
  };
  for (const Case& c : cases) {
    auto d = read_dxf_document(file(c.name, c.nudge, c.entities));
    ASSERT_TRUE(d) << c.what << ": " << d.error().message;
    EXPECT_EQ(d->blocks.contains(c.name), c.kept) << c.what;
    const doc::DimStyle* arch = doc::dim_style_by_name(*d, "Arch");
    ASSERT_TRUE(arch) << c.what;
    // The style must hold the name as the file spells it, whether or not the block was kept.
    EXPECT_EQ(arch->arrow_block, c.name) << c.what;
    // Only a dropped block has to be made again on saving, so the second round trip is for those
    // cases.
    if (c.kept) continue;
    auto bytes = write_dxf(*d, {dxf::DrawingVersion::R2018, false});
    ASSERT_TRUE(bytes) << c.what;
    auto back = read_dxf_document(*bytes);
    ASSERT_TRUE(back) << c.what;
    arch = doc::dim_style_by_name(*back, "Arch");
    ASSERT_TRUE(arch) << c.what;
    // Letter case is left open here: for "_OPEN30" either that spelling or the standard one will
    // do after the save.
    EXPECT_TRUE(base::ascii_iequal(arch->arrow_block, c.name)) << c.what << ": the saved style names its block";
  }
}

}  // namespace
}  // namespace quodra::io
