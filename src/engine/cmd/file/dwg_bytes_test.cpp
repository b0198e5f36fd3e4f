// The engine's DWG doors over the corpus sample: an open gives the drawing with the
// DWG's own warnings and left-out count, a save gives a DWG 2000 file that opens again
// with the same entities, and damaged or unwritable input answers with a message. Texts
// of every kind keep carets, control characters and codes through a save and an open,
// and a save of a reopened save gives its bytes again.
#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/corpus.h"
#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_kept.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/file_test_session.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/cmd/file/proxy_data.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::engine {
namespace {

const std::filesystem::path kSample = quodra::testing::corpus_file("acadsharp/sample_AC1015.dwg");

TEST(DwgBytes, SampleOpensAndSavesAsDwg2000) {
  QUODRA_CORPUS_OR_SKIP();
  auto opened = read_dwg_bytes(slurp(kSample));
  ASSERT_TRUE(opened) << opened.error();
  for (const auto& w : opened->warnings) EXPECT_TRUE(w.starts_with("DWG: ")) << w;
  for (const auto& [kind, n] : opened->left_out_counts) {
    EXPECT_EQ(kind, kDwgLeftOutKind);
    EXPECT_GT(n, 0u) << kind;
  }

  auto saved = write_dwg_bytes(*opened, 0);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_TRUE(saved->starts_with("AC1015"));
  auto again = read_dwg_bytes(*saved);
  ASSERT_TRUE(again) << again.error();
  EXPECT_GT(again->model.count(), 0u);
  // Kinds newer than 2000 (multileaders) are written as what a 2000 file holds on the
  // first save; from then on a save and an open keep every entity.
  auto resaved = write_dwg_bytes(*again, 0);
  ASSERT_TRUE(resaved) << resaved.error();
  auto third = read_dwg_bytes(*resaved);
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third->model.count(), again->model.count());
}

// The associations of the model's dimensions, by dimension handle.
std::map<std::uint64_t, std::vector<doc::DimAssoc>> dimension_assocs(const doc::Drawing& d) {
  std::map<std::uint64_t, std::vector<doc::DimAssoc>> out;
  d.model.for_each([&](const doc::Entity& e) {
    if (const auto* dim = e.kind.get_if<doc::Dimension>()) out[e.handle.value] = dim->assoc;
  });
  return out;
}

// The drawing saved as a DWG of every version written, each save leaving nothing out,
// and each file read back.
std::vector<doc::Drawing> read_back_from_every_version(const doc::Drawing& d) {
  std::vector<doc::Drawing> out;
  for (std::uint8_t version = 0; version <= 5; ++version) {
    (void)take_dwg_writer_left_out();
    auto bytes = write_dwg_bytes(d, version);
    if (!bytes) {
      ADD_FAILURE() << int(version) << ": " << bytes.error();
      continue;
    }
    EXPECT_TRUE(take_dwg_writer_left_out().empty()) << int(version);
    auto back = read_dwg_bytes(*bytes);
    if (!back) ADD_FAILURE() << int(version) << ": " << back.error();
    else out.push_back(std::move(*back));
  }
  EXPECT_EQ(out.size(), 6u);
  return out;
}

// Associative dimensions keep what they measure through a DWG of every version written,
// as through a DXF file: an aligned dimension on a line's ends, one from the crossing of
// two lines to a line's end, and a radius on a circle's centre. Nothing is left out.
TEST(DwgBytes, DimensionAssociativityKeptInEveryVersion) {
  doc::Drawing d = io::sample_new_drawing();
  const doc::Common common = doc::default_common();
  const doc::Handle line = *doc::add_entity(d, doc::Space::model(), common, doc::Line{{0, 0, 0}, {100, 0, 0}});
  const doc::Handle other = *doc::add_entity(d, doc::Space::model(), common, doc::Line{{50, -10, 0}, {50, 10, 0}});
  const doc::Handle circle = *doc::add_entity(d, doc::Space::model(), common, doc::Circle{{200, 0, 0}, 25});
  doc::Dimension aligned;
  aligned.kind = doc::DimKind{doc::DimKind::Aligned{}};
  aligned.p13 = {0, 0, 0};
  aligned.p14 = {100, 0, 0};
  aligned.defpt = {100, 20, 0};
  aligned.assoc = {{"p13", line, {doc::DimSnap::Start{}}}, {"p14", line, {doc::DimSnap::End{}}}};
  doc::Dimension crossing = aligned;
  crossing.p13 = {50, 0, 0};
  crossing.assoc = {{"p13", line, {doc::DimSnap::Intersection{other}}}, {"p14", line, {doc::DimSnap::End{}}}};
  doc::Dimension radius;
  radius.kind = doc::DimKind{doc::DimKind::Radius{}};
  radius.defpt = {200, 0, 0};
  radius.p15 = {225, 0, 0};
  radius.assoc = {{"p15", circle, {doc::DimSnap::Center{}}}};
  for (const doc::Dimension& dim : {aligned, crossing, radius}) ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), common, dim));
  auto dxf = write_drawing_file(d, "plan.dxf", {});
  ASSERT_TRUE(dxf);
  auto via_dxf = io::read_dxf_document(*dxf);
  ASSERT_TRUE(via_dxf);
  const auto wanted = dimension_assocs(*via_dxf);
  ASSERT_EQ(wanted.size(), 3u);
  for (const auto& [dim, assoc] : wanted) EXPECT_FALSE(assoc.empty()) << dim;
  for (const doc::Drawing& back : read_back_from_every_version(d)) EXPECT_EQ(dimension_assocs(back), wanted);
}

// Table styles with their title, their header or both suppressed reach a DWG of every
// version and come back as they were; from 2010 on the flags word carries them.
TEST(DwgBytes, TableStylesKeepASuppressedTitleAndHeader) {
  doc::Drawing d = io::sample_new_drawing();
  for (const auto& [name, title, header] :
       {std::tuple{"NoTitle", false, true}, std::tuple{"NoHeader", true, false}, std::tuple{"Bare", false, false}}) {
    doc::TableStyle t = doc::standard_table_style();
    t.name = name;
    t.title = title;
    t.header = header;
    d.table_styles.push_back(t);
  }
  for (const doc::Drawing& back : read_back_from_every_version(d))
    for (const doc::TableStyle& t : d.table_styles) {
      const doc::TableStyle* kept = doc::table_style_by_name(back, t.name);
      ASSERT_NE(kept, nullptr) << t.name;
      EXPECT_EQ(std::pair(kept->title, kept->header), std::pair(t.title, t.header)) << t.name;
    }
}

TEST(DwgBytes, RefusalsAreMessages) {
  EXPECT_TRUE(read_dwg_bytes("AC1015 and nothing a reader could use").error().starts_with("DWG: "));
  // The version index picks the file's version.
  auto later = write_dwg_bytes(io::sample_new_drawing(), 5);
  ASSERT_TRUE(later) << later.error();
  EXPECT_TRUE(later->starts_with("AC1032"));
}

// Each text value of model space by the kind that carries it, in drawing order.
std::map<std::string, std::vector<std::string>> texts_by_kind(const doc::Drawing& d) {
  std::map<std::string, std::vector<std::string>> out;
  d.model.for_each([&](const doc::Entity& e) {
    if (const auto* t = e.kind.get_if<doc::Text>()) {
      out["TEXT"].push_back(t->value);
    } else if (const auto* m = e.kind.get_if<doc::MText>()) {
      out["MTEXT"].push_back(m->contents);
    } else if (const auto* a = e.kind.get_if<doc::AttDef>()) {
      out["ATTDEF"].push_back(a->text.value);
      out["ATTDEF prompt"].push_back(a->prompt);
    } else if (const auto* i = e.kind.get_if<doc::Insert>()) {
      for (const doc::Attrib& at : i->attribs) out["ATTRIB"].push_back(at.text.value);
    } else if (const auto* dim = e.kind.get_if<doc::Dimension>()) {
      out["DIMENSION"].push_back(dim->text);
    } else if (const auto* tol = e.kind.get_if<doc::Tolerance>()) {
      out["TOLERANCE"].push_back(tol->text);
    } else if (const auto* ml = e.kind.get_if<doc::MLeader>(); ml && ml->text) {
      out["MULTILEADER"].push_back(ml->text->contents);
    } else if (const auto* tb = e.kind.get_if<doc::Table>()) {
      for (const auto& row : tb->cells)
        for (const doc::TableCell& c : row) out["TABLE cell"].push_back(c.text);
    }
  });
  return out;
}

TEST(DwgBytes, TextsKeepCaretsControlsAndCodesAtEveryVersion) {
  doc::Drawing d = io::sample_overrides_and_carets_drawing();
  const std::string caret_text = texts_by_kind(d)["TEXT"].at(0);
  doc::Insert with_attribute;
  with_attribute.block = "DIMS";
  with_attribute.attribs.push_back(doc::Attrib{.tag = "T", .text = doc::Text{.value = caret_text}});
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), with_attribute));
  // Carets before letters but none before a space: a DXF reader takes "^J" for a line feed.
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Text{.value = "a^Jb^Ic^^d^"}));
  const auto want = texts_by_kind(d);
  // The kinds and the first version (index) whose file holds them as themselves; an
  // older file holds a multileader's text as a multiline text.
  const std::pair<std::string, std::uint8_t> kinds[] = {
      {"TEXT", 0},      {"MTEXT", 2},     {"ATTDEF", 0},      {"ATTDEF prompt", 0}, {"ATTRIB", 0},
      {"DIMENSION", 0}, {"TOLERANCE", 0}, {"MULTILEADER", 2}, {"TABLE cell", 0}};
  for (const auto& [kind, from] : kinds) ASSERT_TRUE(want.contains(kind)) << kind;
  auto reopened = [](const std::string& bytes) {
    auto opened = read_dwg_bytes(bytes);
    EXPECT_TRUE(opened) << opened.error();
    return opened ? std::move(*opened) : doc::Drawing{};
  };
  for (std::uint8_t v = 0; v <= 5; ++v) {
    SCOPED_TRACE("version " + version_year_text(v));
    auto saved = write_dwg_bytes(d, v);
    ASSERT_TRUE(saved) << saved.error();
    auto got = texts_by_kind(reopened(*saved));
    for (const auto& [kind, from] : kinds) {
      if (v >= from) {
        EXPECT_EQ(got[kind], want.at(kind)) << kind;
      }
    }
    if (v < 2) {
      EXPECT_EQ(got["MTEXT"].size(), want.at("MTEXT").size() + want.at("MULTILEADER").size());
    }

    auto first = write_dwg_bytes(reopened(write_dwg_bytes(d, v).value()), v);
    ASSERT_TRUE(first) << first.error();
    auto second = write_dwg_bytes(reopened(*first), v);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(*second == *first) << "a save of the opened file differs from the file";
  }
}

// A "*D" block nothing names is not written to a DWG, the other anonymous blocks are.
TEST(DwgBytes, UnusedDimensionBlocksAreLeftOut) {
  doc::Drawing d = io::sample_new_drawing();
  for (const char* name : {"*D1", "*D2", "*U3"}) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    b.anonymous = true;
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                     doc::Line{{0, 0, 0}, {1, 1, 0}}});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
  }
  for (std::uint8_t v : {std::uint8_t(0), std::uint8_t(5)}) {
    auto read = read_dwg_bytes(write_dwg_bytes(d, v).value());
    ASSERT_TRUE(read) << read.error();
    std::map<char, int> anonymous;
    for (const auto& [name, b] : read->blocks)
      if (name.size() > 1 && name[0] == '*' && name[1] != 'P' && name[1] != 'M') ++anonymous[name[1]];
    EXPECT_EQ(anonymous['D'], 0) << int(v);
    EXPECT_EQ(anonymous['U'], 1) << int(v);
  }
}

// Three DWG saves at the version, each of what the one before opened as: the files and
// the drawings they open as.
struct Saves {
  std::vector<std::string> files;
  std::vector<doc::Drawing> opened;
};
Saves save_three_times(doc::Drawing d, std::uint8_t version) {
  Saves out;
  for (int i = 0; i < 3; ++i) {
    auto saved = write_dwg_bytes(d, version);
    if (!saved) {
      ADD_FAILURE() << saved.error();
      break;
    }
    auto opened = read_dwg_bytes(*saved);
    if (!opened) {
      ADD_FAILURE() << opened.error();
      break;
    }
    out.files.push_back(std::move(*saved));
    d = std::move(*opened);
    out.opened.push_back(d);
  }
  return out;
}

// A DWG stores an anonymous block's name as its bare prefix and a read numbers it by its
// place in the block table; a save puts each block where its number reads back. Twelve
// blocks *U1 to *U12 (byte order puts *U10 before *U2) keep their names and contents,
// and so does a name no place gives (*U40), stored whole; the first save's bytes come
// back at every save. Every reference follows its block.
TEST(DwgBytes, AnonymousBlocksKeepTheirNamesThroughSaves) {
  doc::Drawing d = io::sample_new_drawing();
  std::vector<int> numbers;
  for (int n = 1; n <= 12; ++n) numbers.push_back(n);
  numbers.push_back(40);
  for (int n : numbers) {
    const std::string name = "*U" + std::to_string(n);
    doc::BlockDefinition b = doc::new_block_definition(name);
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{d.handle_seed++}, doc::Common{},
                                                     doc::Line{{0, 0, 0}, {double(n), 0, 0}}});
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(b));
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Insert{.block = name}));
  }
  // The block each reference shows, by what that block holds, in drawing order.
  auto shown = [](const doc::Drawing& d) {
    std::vector<std::pair<int, std::string>> out;
    d.model.for_each([&](const doc::Entity& e) {
      const auto* ins = e.kind.get_if<doc::Insert>();
      auto b = ins ? d.blocks.find(ins->block) : d.blocks.end();
      if (b == d.blocks.end()) return;
      b->second->entities.for_each([&](const doc::Entity& in) {
        if (const auto* l = in.kind.get_if<doc::Line>()) out.emplace_back(int(l->b.x), ins->block);
      });
    });
    return out;
  };
  for (std::uint8_t v : {std::uint8_t(0), std::uint8_t(5)}) {
    SCOPED_TRACE(int(v));
    Saves s = save_three_times(d, v);
    ASSERT_EQ(s.opened.size(), 3u);
    const auto first = shown(s.opened[0]);
    ASSERT_EQ(first.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(first[i].first, numbers[i]);
      EXPECT_EQ(first[i].second, "*U" + std::to_string(numbers[i]));
    }
    EXPECT_EQ(shown(s.opened[2]), first);
    EXPECT_EQ(s.files[0], s.files[1]);
    EXPECT_EQ(s.files[1], s.files[2]);
  }
}

// Saves after the first give the same bytes, and what the first kept stays: the
// extension dictionary of a dynamic block's record, emptied by a save that could not
// write what it held, and the link of the block's anonymous form to that record.
TEST(DwgBytes, ABlockRecordKeepsItsEmptiedDictionaryAndTheLinksToIt) {
  using io::dxf;
  const std::string file =
      dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {0, "ENDSEC"}, {0, "SECTION"},
           {2, "CLASSES"}, {0, "CLASS"}, {1, "OTHERGRAPH"}, {2, "OtherGraph"}, {3, "Other App"}, {90, "0"},
           {91, "1"}, {280, "0"}, {281, "0"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},
           {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "2"}, {0, "BLOCK_RECORD"},
           {5, "20"}, {102, "{ACAD_XDICTIONARY"}, {360, "B0"}, {102, "}"}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
           {100, "AcDbBlockTableRecord"}, {2, "Door"}, {0, "BLOCK_RECORD"}, {5, "21"}, {330, "1"},
           {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"}, {2, "*U7"}, {1001, "AcDbBlockRepBTag"},
           {1070, "1"}, {1005, "20"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) +
      io::dxf_block_of_a_circle("30", "20", "Door") + io::dxf_block_of_a_circle("40", "21", "*U7") +
      // The dictionary's entry names an object of a type the DWG writer leaves out.
      dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"},
           {100, "AcDbDictionary"}, {0, "DICTIONARY"}, {5, "B0"}, {330, "20"}, {100, "AcDbDictionary"}, {280, "1"},
           {3, "OTHER_GRAPH"}, {360, "B1"}, {0, "OTHERGRAPH"}, {5, "B1"}, {330, "B0"}, {100, "OtherGraph"},
           {90, "7"}, {0, "ENDSEC"}, {0, "EOF"}});
  auto read = io::read_dxf_document(file);
  ASSERT_TRUE(read) << read.error().message;
  for (std::uint8_t v : {std::uint8_t(0), std::uint8_t(5)}) {
    SCOPED_TRACE("version " + version_year_text(v));
    const Saves saves = save_three_times(*read, v);
    ASSERT_EQ(saves.files.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const doc::Drawing& d = saves.opened[i];
      EXPECT_TRUE(doc::block_record_xdictionary(d, "Door")) << "save " << i;
      // A DWG names its anonymous blocks anew.
      bool linked = false;
      for (const auto& [name, b] : d.blocks)
        linked = linked || (name.starts_with("*U") && doc::represented_dynamic_block(d, name) == "DOOR");
      EXPECT_TRUE(linked) << "save " << i << ": the anonymous block names the block it shows";
    }
    EXPECT_TRUE(saves.files[2] == saves.files[1]) << "a save of the reopened file differs from the file";
  }
}

// Angles of every quadrant, some of them outside [0, 2π).
std::vector<double> text_angles() {
  std::vector<double> angles = {0.0, 1e-9, 3.296157412853, 0.2094395102393195, -1.0, 7.5, 6.283185307179585};
  for (int k = 0; k < 400; ++k) angles.push_back(0.0157 * k + 1e-4);
  return angles;
}

// A DWG keeps a multiline text's direction as a vector: the angle read from it goes back
// as a vector that reads as the same angle, bit for bit, whatever the angle.
TEST(DwgBytes, MTextAnglesKeepTheirBitsThroughDwgSaves) {
  doc::Drawing d = io::sample_new_drawing();
  const std::vector<double> angles = text_angles();
  for (double a : angles) {
    doc::MText m;
    m.contents = "x";
    m.rotation = a;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), m));
  }
  // Heights of manual columns follow the direction under the code an angle in degrees
  // takes: they must not turn an unrotated text.
  doc::MText columns;
  columns.contents = "columns";
  columns.width = 10;
  columns.columns = doc::MTextColumns{doc::MTextColumnKind::Dynamic, 2, 1.0, 0.0, false, {30.0, 20.0}, false};
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), columns));
  auto rotations = [](const doc::Drawing& x) {
    std::vector<double> out;
    x.model.for_each([&](const doc::Entity& e) {
      if (const auto* m = e.kind.get_if<doc::MText>()) out.push_back(m->rotation);
    });
    return out;
  };
  for (std::uint8_t v : {std::uint8_t(0), std::uint8_t(5)}) {
    SCOPED_TRACE("version " + version_year_text(v));
    const Saves saves = save_three_times(d, v);
    ASSERT_EQ(saves.files.size(), 3u);
    std::vector<std::vector<double>> read;
    for (const doc::Drawing& x : saves.opened) read.push_back(rotations(x));
    ASSERT_EQ(read[0].size(), angles.size() + 1);
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const double want = std::remainder(angles[i], 2 * std::numbers::pi);
      EXPECT_NEAR(std::remainder(read[0][i], 2 * std::numbers::pi), want, 1e-12) << angles[i];
      for (int g = 1; g < 3; ++g)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read[g][i]), std::bit_cast<std::uint64_t>(read[0][i]))
            << "angle " << angles[i] << ", reopening " << g;
    }
    EXPECT_EQ(read[0].back(), 0.0) << "the text with columns";
    EXPECT_TRUE(saves.files[2] == saves.files[1]) << "a save of the reopened file differs from the file";
  }
}

// A multileader's text keeps its rotation beside its direction.
TEST(DwgBytes, MultileaderTextAnglesKeepTheirBitsThroughDwgSaves) {
  doc::Drawing d = io::sample_new_drawing();
  for (double a : text_angles()) {
    doc::MLeader ml;
    ml.leaders = {{{0, 0, 0}, {5, 5, 0}}};
    ml.landing = {5, 5, 0};
    doc::MText t;
    t.contents = "x";
    t.insert = {6, 5, 0};
    t.rotation = a;
    ml.text = t;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), ml));
  }
  auto rotations = [](const doc::Drawing& x) {
    std::vector<std::uint64_t> out;
    x.model.for_each([&](const doc::Entity& e) {
      if (const auto* m = e.kind.get_if<doc::MLeader>(); m && m->text)
        out.push_back(std::bit_cast<std::uint64_t>(m->text->rotation));
    });
    return out;
  };
  // Multileaders are themselves from 2007 on.
  for (std::uint8_t v : {std::uint8_t(2), std::uint8_t(5)}) {
    SCOPED_TRACE("version " + version_year_text(v));
    const Saves saves = save_three_times(d, v);
    ASSERT_EQ(saves.files.size(), 3u);
    EXPECT_EQ(rotations(saves.opened[0]).size(), text_angles().size());
    EXPECT_EQ(rotations(saves.opened[1]), rotations(saves.opened[0]));
    EXPECT_EQ(rotations(saves.opened[2]), rotations(saves.opened[0]));
    EXPECT_TRUE(saves.files[2] == saves.files[1]) << "a save of the reopened file differs from the file";
  }
}

// A multiline text's columns go through DWG saves of 2018, 2010 and 2000 (in the record
// from 2018 on, in the extended data before) with every setting: static columns of one
// height, dynamic ones of automatic height flowing from the right, dynamic ones of set
// heights.
TEST(DwgBytes, MTextColumnsKeepEverySettingThroughDwgSaves) {
  doc::Drawing d = io::sample_new_drawing();
  const std::vector<doc::MTextColumns> kept = {
      {doc::MTextColumnKind::Static, 3, 1.5, 10.0, false, {}, false},
      {doc::MTextColumnKind::Dynamic, 2, 2.0, 8.0, true, {}, true},
      {doc::MTextColumnKind::Dynamic, 3, 1.25, 5.0, false, {3.0, 5.0, 4.0}, false},
  };
  for (const doc::MTextColumns& c : kept) {
    doc::MText m;
    m.contents = "a\\Nb\\Nc";
    m.width = 20;
    m.columns = c;
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), doc::default_common(), m));
  }
  for (std::uint8_t v : {std::uint8_t(5), std::uint8_t(3), std::uint8_t(0)}) {
    SCOPED_TRACE("version " + version_year_text(v));
    const Saves saves = save_three_times(d, v);
    ASSERT_EQ(saves.files.size(), 3u);
    std::vector<doc::MTextColumns> read;
    saves.opened[0].model.for_each([&](const doc::Entity& e) {
      const auto* m = e.kind.get_if<doc::MText>();
      ASSERT_TRUE(m && m->columns);
      EXPECT_EQ(m->width, 20.0);
      read.push_back(*m->columns);
    });
    EXPECT_EQ(read, kept);
    EXPECT_TRUE(saves.files[2] == saves.files[1]) << "a save of the reopened file differs from the file";
  }
}

// The corpus drawing of multiline texts with columns of every kind keeps each text's
// columns through a DWG of 2018, as its DXF gave them.
TEST(DwgBytes, TheCorpusColumnsKeepTheirValuesThroughDwg2018) {
  QUODRA_CORPUS_OR_SKIP();
  auto read = io::read_dxf_document(slurp(quodra::testing::corpus_file("dxf-ezdxf/columns_R2018.dxf")));
  ASSERT_TRUE(read) << read.error().message;
  auto columns = [](const doc::Drawing& d) {
    std::map<std::uint64_t, doc::MTextColumns> out;
    auto take = [&](const doc::Entity& e) {
      if (const auto* m = e.kind.get_if<doc::MText>(); m && m->columns) out[e.handle.value] = *m->columns;
    };
    for_each_drawing_entity(d, false, take);
    return out;
  };
  const auto want = columns(*read);
  ASSERT_EQ(want.size(), 24u);
  const Saves saves = save_three_times(*read, 5);
  ASSERT_EQ(saves.files.size(), 3u);
  EXPECT_EQ(columns(saves.opened[0]), want);
  EXPECT_TRUE(saves.files[2] == saves.files[1]) << "a save of the reopened file differs from the file";
}

}  // namespace
}  // namespace quodra::engine
