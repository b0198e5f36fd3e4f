// The entity-section walk over long runs of records, whose self-contained records are made
// on several threads: the drawing must be the one a record-by-record walk gives.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "io/dxf_read/dxf_reader.h"

namespace quodra::io {
namespace {

// Records of every path through the walk, in an order that matters: handles of their
// own, none (taken from the seed in file order) and repeated ones (renumbered), plot
// styles by block, other applications' data, a region part that makes no entity,
// mirrored text, and between them records read in sequence (polylines with vertices,
// block references with attributes, unknown types, stray vertices).
std::string mixed_entities(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    const std::string layer = fmt::format("L{}", i % 7);
    switch (i % 10) {
      case 0: s += fmt::format("0\nLINE\n5\n{:X}\n8\n{}\n10\n{}\n20\n1\n11\n2\n21\n3\n", 0x1000 + i, layer, i); break;
      case 1: s += fmt::format("0\nCIRCLE\n8\n{}\n10\n{}\n20\n0\n40\n2.5\n", layer, i); break;
      case 2:
        s += fmt::format("0\nLWPOLYLINE\n5\n{:X}\n8\n{}\n380\n1\n90\n3\n10\n0\n20\n0\n10\n{}\n20\n1\n42\n0.5\n10\n2\n20\n2\n",
                         0x1000 + i, layer, i);
        break;
      case 3: s += fmt::format("0\nTEXT\n5\n1000\n8\n{}\n10\n{}\n20\n1\n40\n2\n1\nT{}\n", layer, i, i); break;
      case 4: s += "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n2\n20\n3\n0\nSEQEND\n"; break;
      case 5:
        s += fmt::format("0\nINSERT\n5\n{:X}\n8\n{}\n2\nBLK\n66\n1\n10\n{}\n20\n0\n0\nATTRIB\n2\nTAG\n1\nV{}\n0\nSEQEND\n",
                         0x1000 + i, layer, i, i);
        break;
      case 6: s += fmt::format("0\nMTEXT\n8\n{}\n10\n{}\n20\n0\n40\n1\n1\nM{}\n230\n-1\n", layer, i, i); break;
      case 7: s += fmt::format("0\nARC\n8\n{}\n10\n{}\n20\n0\n40\n1\n50\n10\n51\n80\n1001\nOTHER\n1000\nx{}\n", layer, i, i); break;
      case 8: s += fmt::format("0\nFOO_ENTITY\n8\n{}\n10\n{}\n20\n0\n", layer, i); break;
      case 9:
        s += "0\nVERTEX\n10\n1\n";
        s += "0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n0\n10\n1\n20\n1\n1001\nVANTEL\n1000\nREGIONPART\n";
        break;
    }
  }
  return s;
}

std::vector<doc::Entity> entities_of(const doc::EntityStore& store) {
  std::vector<doc::Entity> out;
  store.for_each([&](const doc::Entity& e) { out.push_back(e); });
  return out;
}

TEST(EntityWalk, RecordsMadeOnThreadsGiveTheDrawingOfOneWalk) {
  const std::string file = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                           mixed_entities(3000) + "0\nENDSEC\n0\nEOF\n";
  // One chunk holds the whole section (made on threads); chunks of a few pairs hold a
  // record or two each (made one by one).
  auto whole = read_dxf_document(file, std::size_t(-1));
  auto by_record = read_dxf_document(file, 5);
  ASSERT_TRUE(whole && by_record);
  const auto a = entities_of(whole->model), b = entities_of(by_record->model);
  // Per ten records: eight entities and a polyline (the region part and the stray vertex make none).
  EXPECT_EQ(a.size(), 300u * 9);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(whole->handle_seed, by_record->handle_seed);
  EXPECT_EQ(whole->left_out_counts, by_record->left_out_counts);
  EXPECT_EQ(whole->layers, by_record->layers);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a[1].handle.value, 0x1000u + 2995 + 1) << "the first entity without a handle takes the seed";
}

// Nearly every entity of a drawing has its rare properties at their defaults; a read must
// not give each of them memory for those, whichever way its records are made.
TEST(EntityWalk, EntitiesWithTheirRarePropertiesAtTheDefaultsTakeNoMemoryForThem) {
  const std::string dimension = "0\nDIMENSION\n8\n0\n2\n*D1\n10\n0\n20\n0\n70\n1\n";
  const std::string file = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                           mixed_entities(1000) + dimension + "0\nENDSEC\n0\nEOF\n";
  for (std::size_t chunk : {std::size_t(-1), std::size_t(5)}) {
    auto d = read_dxf_document(file, chunk);
    ASSERT_TRUE(d);
    std::size_t held = 0, dimensions = 0;
    for (const doc::Entity& e : entities_of(d->model)) {
      const doc::Common& c = e.common;
      const bool rare = c.plot_style() != "ByLayer" || !c.xdata().empty() || !c.anno_scales().empty() ||
                        c.ltscale() != 1.0 || c.thickness() != 0.0 || c.extrusion() != geom::Vec3{0, 0, 1};
      EXPECT_EQ(c.rare_held_apart(), rare) << "chunk " << chunk << " handle " << e.handle.value;
      held += rare;
      dimensions += e.kind.is<doc::Dimension>();
    }
    // Plot styles by block, other applications' data and mirrored texts are kept.
    EXPECT_EQ(held, 300u);
    EXPECT_EQ(dimensions, 1u);
  }
}

}  // namespace
}  // namespace quodra::io
