// Multileader records: the nested blocks as other programs write them, and a
// multileader with text or block content through a saved file and back.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/mleader_record.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;

TEST(MultileaderRecord, NestedBlocksAndLimits) {
  // "CONTEXT_DAT" is one letter short, so the walk stays in Top and 173 is read there. The handle
  // "0" counts as none, which drops "lost", and "a2" replaces "A1" before "kept" arrives.
  std::vector<DxfPair> p = {
      DxfPair::text(100, "AcDbEntity"), DxfPair::text(300, "CONTEXT_DAT"), DxfPair::integer(173, 2),
      DxfPair::text(330, "0"), DxfPair::text(302, "lost"), DxfPair::text(330, "A1"), DxfPair::text(330, "a2"),
      DxfPair::text(302, "kept"), DxfPair::text(300, "  CONTEXT_DATA{"), DxfPair::integer(174, 1),
      DxfPair::text(302, "LEADER{"), DxfPair::real(10, 5), DxfPair::real(20, 5), DxfPair::text(304, "LEADER_LINE{"),
      DxfPair::real(20, 9), DxfPair::real(10, 1), DxfPair::real(20, 2), DxfPair::real(10, 3), DxfPair::real(30, 4),
      DxfPair::text(305, "}"), DxfPair::text(303, "}"), DxfPair::text(340, "1F")};
  MultileaderData m = multileader_data_from_pairs(p);
  EXPECT_EQ(m.text_left_attachment, 1) << "the context value wins over the top-level one";
  ASSERT_EQ(m.attributes.size(), 1u);
  EXPECT_EQ(m.attributes[0], (std::pair<std::string, std::string>{"A2", "kept"}));
  ASSERT_EQ(m.leaders.size(), 1u);
  // The 20 of value 9 comes before any 10 and is ignored. Then 10 = 1 and 20 = 2 give (1, 2, 0),
  // and 10 = 3 with 30 = 4 gives (3, 0, 4).
  EXPECT_EQ(m.leaders[0].lines.at(0), (std::vector<doc::Vec3>{{1, 2, 0}, {3, 0, 4}}));
  EXPECT_EQ(m.context_text_style_handle, "1F") << "an unclosed context runs to the end";
  // The 303 closes only the leader, so the 340 after it is still the context's and must not become
  // the style.
  EXPECT_FALSE(m.style_handle);

  std::vector<DxfPair> many = {DxfPair::text(100, "AcDbMLeader"), DxfPair::text(300, "CONTEXT_DATA{")};
  // Each leader's x is its index, so the last one kept shows which was dropped.
  for (int i = 0; i < 257; ++i)
    many.insert(many.end(), {DxfPair::text(302, "LEADER{"), DxfPair::real(10, i), DxfPair::text(303, "}")});
  MultileaderData lots = multileader_data_from_pairs(many);
  ASSERT_EQ(lots.leaders.size(), 256u);
  // Index 256 is past the limit; its 10 must not overwrite the x of the last leader kept.
  EXPECT_EQ(lots.leaders.back().point.x, 255.0);
}

TEST(MultileaderRecord, GeometryFromTheData) {
  MultileaderData m;
  m.leaders.resize(2);
  m.leaders[0].point.x = 5;
  m.leaders[0].point.y = 5;
  m.leaders[0].lines = {{{0, 0, 0}, {1, 1, 0}}, {{0, 1, 0}, {1, 2, 0}}};
  m.leaders[1].point.x = 9;
  m.leaders[1].point.y = 1;
  m.leaders[1].lines = {{{0, 0, 0}, {2, 0, 0}}};
  m.dogleg_length = 2.5;
  m.arrow_size = 0.5;
  m.context_arrow_size = 0.25;
  m.content_type = 2;
  m.text_direction.x = 0;
  m.text_direction.y = 1;
  m.text_location.x = 8;
  m.text_alignment = 2;
  m.text_left_attachment = 1;
  doc::MLeader g = mleader_from_data(m);
  // Two lines from the first leader and one from the second, which alone has its leader's point
  // (9, 1, 0) appended.
  ASSERT_EQ(g.leaders.size(), 3u);
  EXPECT_EQ(g.leaders[2].back(), (doc::Vec3{9, 1, 0}));
  EXPECT_EQ(g.landing, (doc::Vec3{5, 5, 0}));
  // Neither leader has a length of its own, so the record's applies.
  EXPECT_EQ(g.dogleg, 2.5);
  EXPECT_EQ(g.arrow_size, 0.25);
  ASSERT_TRUE(g.text);
  // Direction (0, 1) with no stored rotation goes through atan2.
  EXPECT_NEAR(g.text->rotation, M_PI / 2, 1e-12);
  // The landing at x = 5 lies left of the text at x = 8, so the left attachment 1 is used: row 0
  // plus column 2 gives 2.
  EXPECT_EQ(g.text->attach, 2);
  // The same data is changed and built again. Either of these first two changes would bring the
  // dogleg to 0 by itself.
  m.dogleg_enabled = false;
  m.leader_line_type = 0;
  m.context_arrow_size = 0;
  m.has_block = false;
  m.content_type = 1;
  g = mleader_from_data(m);
  EXPECT_TRUE(g.leaders.empty());
  EXPECT_EQ(g.dogleg, 0);
  // A context size of 0 is not taken, so the record's 0.5 shows through.
  EXPECT_EQ(g.arrow_size, 0.5);
  EXPECT_FALSE(g.block) << "has_block false overrides the content type";
  // Type 1 is not text, and no has_text flag says otherwise.
  EXPECT_FALSE(g.text);
}

TEST(MultileaderRecord, TextAndBlockContentComeBack) {
  doc::Drawing d = sample_new_drawing();
  doc::MLeaderStyle notes = doc::standard_mleader_style();
  // A name other than "Standard" is needed, since the reader falls back to that one and a failed
  // lookup would go unnoticed.
  notes.name = "Notes";
  d.mleader_styles.push_back(notes);
  doc::BlockDefinition tag;
  tag.name = "Tag";
  // The block has to be in the drawing, because content whose block cannot be named is dropped on
  // reading.
  d.blocks["Tag"] = std::make_shared<doc::BlockDefinition>(tag);

  doc::MLeader t;
  t.leaders = {{{0, 0, 0}, {4, 3, 0}}, {{0, 6, 0}, {4, 3, 0}}};
  t.landing = {4, 3, 0};
  t.dogleg = 0.5;
  t.arrow_size = 0.2;
  t.spline = true;
  t.style = "Notes";
  doc::MText text;
  text.insert = {5, 3, 0};
  text.height = 0.25;
  text.attach = 4;
  text.contents = "Beam";
  t.text = text;
  doc::MLeader b = t;
  // The reader builds either text or block content, never both, so the text goes before the block
  // is set.
  b.text.reset();
  b.spline = false;
  doc::Insert content;
  content.block = "Tag";
  content.insert = {6, 3, 0};
  content.scale = {2, 2, 1};
  content.rotation = 0.5;
  b.block = content;
  // The handles are kept to find the same two entities in the drawing read back.
  doc::Handle ht = *doc::add_entity(d, doc::Space::model(), doc::default_common(), t);
  doc::Handle hb = *doc::add_entity(d, doc::Space::model(), doc::default_common(), b);

  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back);
  const auto* rt = (*back->model.find(ht))->kind.get_if<doc::MLeader>();
  const auto* rb = (*back->model.find(hb))->kind.get_if<doc::MLeader>();
  ASSERT_TRUE(rt && rb);
  // Compares the whole multileader, so the text's fields and the style name must all come back
  // exactly.
  EXPECT_EQ(*rt, t);
  EXPECT_EQ(rb->leaders, b.leaders);
  EXPECT_EQ(rb->landing, b.landing);
  EXPECT_EQ(rb->dogleg, b.dogleg);
  EXPECT_EQ(rb->arrow_size, b.arrow_size);
  EXPECT_EQ(rb->style, b.style);
  EXPECT_EQ(rb->spline, b.spline);
  ASSERT_TRUE(rb->block);
  EXPECT_EQ(rb->block->block, "Tag");
  EXPECT_EQ(rb->block->insert, content.insert);
  EXPECT_EQ(rb->block->scale, content.scale);
  EXPECT_EQ(rb->block->rotation, content.rotation);
  EXPECT_FALSE(rb->text);
}

}  // namespace
}  // namespace quodra::io
