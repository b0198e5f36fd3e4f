// Dimension associativity through DIMASSOC objects: written from the model's
// associations and read back, and DIMASSOC objects as other programs write them.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "io/dxf_read/dim_assoc.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;
using S = doc::DimSnap;

doc::Handle add(doc::Drawing& d, doc::EntityKind k) { return *doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(k)); }

// p15 and defpt both lie 5 from the origin, so they sit on a circle of radius 5 around it; p15 is
// at the angle atan2(4, 3).
doc::Dimension dimension(doc::DimKind kind) {
  doc::Dimension dim;
  dim.kind = kind;
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.p15 = {3, 4, 0};
  dim.defpt = {0, 5, 0};
  return dim;
}

// The handle must name a dimension in model space. The reference points into the drawing, so read
// it before editing the drawing again.
const std::vector<doc::DimAssoc>& assoc_of(const doc::Drawing& d, doc::Handle h) {
  return (*d.model.find(h))->kind.get_if<doc::Dimension>()->assoc;
}

// The text with the program's "ASSOC" groups taken out of the extended data.
std::string without_program_assoc(const std::string& text) {
  std::string out;
  int depth = -1;  // inside an ASSOC group: the braces still open
  for (const auto& [code, value] : dxf_pairs_of(text)) {
    // Depth 0 means the name was seen but its opening brace was not. The name pair is dropped too.
    if (depth < 0 && code == 1000 && value == "ASSOC") {
      depth = 0;
      continue;
    }
    if (depth >= 0) {
      if (code == 1002 && value == "{") ++depth;
      // The decrement happens only on a closing brace. With one nested group the depth runs 0, 1,
      // 2, 1, 0, and the last step resets it to -1; that closing brace is still dropped by the
      // continue below.
      if (code == 1002 && value == "}" && --depth == 0) depth = -1;
      continue;
    }
    out += std::to_string(code) + "\n" + value + "\n";
  }
  return out;
}

// Reads one written file twice: whole, and with the ASSOC groups removed so that only the DIMASSOC
// objects can restore anything. The second result may differ in form from what was put in.
TEST(DimAssoc, ModelAssociationsComeBack) {
  doc::Drawing d = sample_new_drawing();
  doc::Handle l1 = add(d, doc::Line{{0, 0, 0}, {0, -5, 0}});
  doc::Handle l2 = add(d, doc::Line{{10, 0, 0}, {10, -5, 0}});
  doc::Handle arc = add(d, doc::Arc{{0, 0, 0}, 5, 0, 3});
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
  pl.closed = true;
  doc::Handle poly = add(d, pl);

  doc::Dimension lin = dimension(doc::DimKind{doc::DimKind::Linear{}});
  // A snap to a line's start and an intersection both survive either way of reading, so this
  // dimension is compared with its original list both times.
  lin.assoc = {{"p13", l1, {S::Start{}}}, {"p14", l2, {S::Intersection{l1}}}};
  doc::Handle hl = add(d, lin);
  doc::Dimension rad = dimension(doc::DimKind{doc::DimKind::Radius{}});
  // One association goes in, but the DIMASSOC path gives two: circle_dim_assoc builds defpt and
  // p15 together as soon as it has a centre reference.
  rad.assoc = {{"p15", arc, {S::Center{}}}};
  doc::Handle hr = add(d, rad);
  doc::Dimension al = dimension(doc::DimKind{doc::DimKind::Aligned{}});
  // Start on a polyline has no form of its own in the DIMASSOC path and comes back as vertex 0.
  al.assoc = {{"p13", poly, {S::Vertex{2}}}, {"p14", poly, {S::Start{}}}};
  doc::Handle ha = add(d, al);
  doc::Dimension none = dimension(doc::DimKind{doc::DimKind::Linear{}});
  none.assoc = {{"p13", poly, {S::Mid{}}}};  // a polyline takes vertices only
  doc::Handle hn = add(d, none);

  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  // Read back whole, the program's own group gives every association as it was.
  auto exact = read_dxf_document(*bytes);
  ASSERT_TRUE(exact);
  // The equality also covers hn, whose association is lost once the ASSOC group is gone.
  for (const auto& [h, dim] : {std::pair{hl, &lin}, {hr, &rad}, {ha, &al}, {hn, &none}})
    EXPECT_EQ(assoc_of(*exact, h), dim->assoc);
  // Without it, as another program keeps only the DIMASSOC objects, they tell what they can.
  auto back = read_dxf_document(without_program_assoc(*bytes));
  ASSERT_TRUE(back);
  EXPECT_EQ(assoc_of(*back, hl), lin.assoc);
  const auto& r = assoc_of(*back, hr);
  // Stops the test here on a wrong size, before r[0] and r[1] are indexed.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (doc::DimAssoc{"defpt", arc, {S::Center{}}}));
  EXPECT_EQ(r[1].point, "p15");
  EXPECT_NEAR(std::get<S::OnCircle>(r[1].snap.v).angle, std::atan2(4.0, 3.0), 1e-12);
  // Vertex 2 is the end of segment 2; vertex 0 of a closed polyline the end of the closing segment.
  EXPECT_EQ(assoc_of(*back, ha), (std::vector<doc::DimAssoc>{{"p13", poly, {S::Vertex{2}}}, {"p14", poly, {S::Vertex{0}}}}));
  EXPECT_TRUE(assoc_of(*back, hn).empty());
}

// An associative dimension's head names only its extension dictionary, no reactors; the
// DIMASSOC object hangs there under ACAD_DIMASSOC and names the dimension back.
TEST(DimAssoc, DimensionHeadNamesTheDictionaryItsDimassocHangsFrom) {
  // Follows the chain of handles in the written pairs: dimension to extension dictionary,
  // dictionary to DIMASSOC object, and that object back to the dimension.
  doc::Drawing d = sample_new_drawing();
  doc::Handle l1 = add(d, doc::Line{{0, 0, 0}, {0, -5, 0}});
  doc::Dimension lin = dimension(doc::DimKind{doc::DimKind::Linear{}});
  lin.assoc = {{"p13", l1, {S::Start{}}}};
  const doc::Handle h = add(d, lin);
  const std::string dim = fmt::format("{:X}", h.value);
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(bytes);
  const auto pairs = dxf_pairs_of(*bytes);
  using P = std::pair<int, std::string>;
  std::string xdict, assoc, assoc_owner;
  // The bound leaves room for the six pairs checked in a row: type, handle, the three of the
  // dictionary group, then the owner.
  for (std::size_t i = 0; i + 5 < pairs.size(); ++i)
    if (pairs[i] == P{0, "DIMENSION"} && pairs[i + 1] == P{5, dim}) {
      ASSERT_EQ(pairs[i + 2], (P{102, "{ACAD_XDICTIONARY"}));
      ASSERT_EQ(pairs[i + 4], (P{102, "}"}));
      EXPECT_EQ(pairs[i + 5].first, 330) << "the owner follows: no reactor group";
      xdict = pairs[i + 3].second;
    }
  // The assertions inside the loop run only on a match, so this catches a dimension that was not
  // found at all.
  ASSERT_FALSE(xdict.empty());
  // An entry's handle is the pair right after its name. The scan stops at the next group 0, where
  // another record begins.
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i] == P{0, "DICTIONARY"} && pairs[i + 1] == P{5, xdict})
      for (std::size_t j = i + 2; j + 1 < pairs.size() && pairs[j].first != 0; ++j)
        if (pairs[j] == P{3, "ACAD_DIMASSOC"}) assoc = pairs[j + 1].second;
  ASSERT_FALSE(assoc.empty());
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i] == P{0, "DIMASSOC"} && pairs[i + 1] == P{5, assoc}) {
      // Only a 330 directly behind the subclass marker counts, which keeps apart any 330 that
      // comes before it.
      for (std::size_t j = i + 2; j < pairs.size() && pairs[j].first != 0; ++j)
        if (pairs[j - 1] == P{100, "AcDbDimAssoc"} && pairs[j].first == 330) assoc_owner = pairs[j].second;
    }
  EXPECT_EQ(assoc_owner, dim);
}

// A DIMASSOC object with the given flags and point references (pairs after each group 1).
std::vector<DxfPair> dimassoc(doc::Handle dim, std::int64_t flags, std::vector<std::vector<DxfPair>> refs) {
  // The first 330, "AB", stands ahead of the marker on purpose: taken for the dimension's handle,
  // it would leave every case without associations.
  std::vector<DxfPair> p = {DxfPair::text(5, "FFF0"), DxfPair::text(330, "AB"), DxfPair::text(100, "AcDbDimAssoc"),
                            DxfPair::text(330, fmt::format("{:X}", dim.value)), DxfPair::integer(90, flags)};
  for (auto& r : refs) {
    p.push_back(DxfPair::text(1, "AcDbOsnapPointRef"));
    p.insert(p.end(), r.begin(), r.end());
  }
  return p;
}

// Extra pairs go at the end of the reference, such as the edge pairs or the 332 of an
// intersection.
std::vector<DxfPair> ref(std::int64_t snap, doc::Handle h, double x, double y, std::vector<DxfPair> more = {}) {
  std::vector<DxfPair> r = {DxfPair::integer(72, snap), DxfPair::text(331, fmt::format("{:X}", h.value)),
                            DxfPair::real(10, x), DxfPair::real(20, y)};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

TEST(DimAssoc, ObjectsOfOtherPrograms) {
  doc::Drawing d = sample_new_drawing();
  doc::Handle l1 = add(d, doc::Line{{0, 0, 0}, {0, -5, 0}});
  doc::Handle circle = add(d, doc::Circle{{1, 1, 0}, 2});
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
  pl.closed = true;
  doc::Handle poly = add(d, pl);
  // Both pairs are needed before snap_of reads 91 as a segment number.
  auto edge = [](std::int64_t g) { return std::vector<DxfPair>{DxfPair::integer(73, 2), DxfPair::integer(91, g)}; };

  struct Case {
    const char* what;
    doc::DimKind kind;
    std::int64_t flags;
    std::vector<std::vector<DxfPair>> refs;
    std::vector<doc::DimAssoc> want;
  };
  // In the first case flags 2 keep p14 alone, so the second reference finds no slot. The point (0,
  // -4.9) is 0.1 from the line's end and 4.9 from its start, hence End. The nearest-vertex case
  // has squared distance 0.01 + 0.04 to vertex 2. The quadrant lies straight below the centre (1,
  // 1), giving atan2(-2, 0). The radius case works with flags 0 because that path does not read
  // them.
  std::vector<Case> cases = {
      {"flags 2: the first reference is p14", {doc::DimKind::Linear{}}, 2,
       {ref(1, l1, 0, -4.9), ref(1, l1, 0, 0)}, {{"p14", l1, {S::End{}}}}},
      {"no point: the end of a line", {doc::DimKind::Linear{}}, 1, {ref(1, l1, 0, 0)}, {{"p13", l1, {S::End{}}}}},
      {"angular flags 5", {doc::DimKind::Angular{}}, 5, {ref(13, l1, 0, 0), ref(2, l1, 0, 0)},
       {{"p13", l1, {S::Start{}}}, {"p15", l1, {S::Mid{}}}}},
      {"polyline edge 4", {doc::DimKind::Linear{}}, 3, {ref(1, poly, 0, 0, edge(4)), ref(13, poly, 0, 0, edge(4))},
       {{"p13", poly, {S::Vertex{0}}}, {"p14", poly, {S::Vertex{3}}}}},
      {"polyline edge 5 is past the segments", {doc::DimKind::Linear{}}, 1, {ref(1, poly, 0, 0, edge(5))}, {}},
      {"polyline without an edge: the nearest vertex", {doc::DimKind::Linear{}}, 1, {ref(1, poly, 3.9, 4.2)},
       {{"p13", poly, {S::Vertex{2}}}}},
      {"quadrant of a circle", {doc::DimKind::Linear{}}, 1, {ref(5, circle, 1, -1)},
       {{"p13", circle, {S::OnCircle{-M_PI / 2}}}}},
      {"intersection with nothing", {doc::DimKind::Linear{}}, 1,
       {ref(6, l1, 0, 0, {DxfPair::text(332, "FFFFFF")})}, {}},
      {"radius: a first endpoint reference is passed over", {doc::DimKind::Radius{}}, 0,
       {ref(1, circle, 0, 0), ref(3, circle, 1, 1)}, {{"defpt", circle, {S::Center{}}}, {"p15", circle, {S::OnCircle{std::atan2(3.0, 2.0)}}}}},
  };
  // Each case adds a dimension of its own, since one that already has associations would be left
  // alone.
  for (const Case& c : cases) {
    doc::Dimension dim = dimension(c.kind);
    doc::Handle h = add(d, dim);
    apply_dim_assoc(d, dimassoc(h, c.flags, c.refs));
    const auto& got = assoc_of(d, h);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].point, c.want[i].point) << c.what;
      EXPECT_EQ(got[i].handle, c.want[i].handle) << c.what;
      // Angles are computed, so they get a tolerance; the other snaps must match exactly.
      if (const auto* on = std::get_if<S::OnCircle>(&got[i].snap.v))
        EXPECT_NEAR(on->angle, std::get<S::OnCircle>(c.want[i].snap.v).angle, 1e-12) << c.what;
      else
        EXPECT_EQ(got[i].snap, c.want[i].snap) << c.what;
    }
  }
  // A second object for a dimension that already follows geometry changes nothing.
  doc::Handle h = add(d, dimension(doc::DimKind{doc::DimKind::Linear{}}));
  // Both objects aim at p13 with different snaps, so the result shows which one was kept.
  apply_dim_assoc(d, dimassoc(h, 1, {ref(13, l1, 0, 0)}));
  apply_dim_assoc(d, dimassoc(h, 1, {ref(2, l1, 0, 0)}));
  EXPECT_EQ(assoc_of(d, h), (std::vector<doc::DimAssoc>{{"p13", l1, {S::Start{}}}}));
}

}  // namespace
}  // namespace quodra::io
