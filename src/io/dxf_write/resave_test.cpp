// A save must not change what it saves: a drawing read from a saved DXF file and saved
// again gives the same bytes, at every version the writer writes, as text and binary,
// for drawings made here and for every drawing of the corpus; dimension overrides come
// back once with their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <cmath>
#include <map>
#include <tuple>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/testing/corpus.h"
#include "doc/dim_header_vars.h"
#include "doc/header_vars.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using dxf::DrawingVersion;
using namespace std::string_view_literals;

constexpr DrawingVersion kVersions[] = {DrawingVersion::R2000, DrawingVersion::R2004, DrawingVersion::R2007,
                                        DrawingVersion::R2010, DrawingVersion::R2013, DrawingVersion::R2018};

std::string form_name(DrawingVersion v, bool binary) {
  return std::string(dxf::drawing_version_acadver(v)) + (binary ? " binary" : " text");
}

// Where two saves first differ, with a little of each around it.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin();
  std::size_t from = i > 80 ? i - 80 : 0;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
         std::to_string(i) + ":\n---\n" + a.substr(from, 160) + "\n---\n" + b.substr(from, 160);
}

// The drawing read back from its first save, saved twice more: the second and third
// saves must be the same bytes. Gives the drawing read from the second save, or an
// explanation.
std::expected<doc::Drawing, std::string> resaved(const doc::Drawing& d, DrawingVersion v, bool binary) {
  const DxfWriteOptions o{v, binary};
  std::optional<doc::Drawing> read;
  std::string last;
  for (int round = 1; round <= 3; ++round) {
    auto bytes = write_dxf(read ? *read : d, o);
    if (!bytes) return std::unexpected("save " + std::to_string(round) + " failed: " + bytes.error());
    if (round == 3) {
      if (*bytes != last) return std::unexpected("the third save differs from the second: " + first_difference(last, *bytes));
      break;
    }
    auto back = read_dxf_document(*bytes);
    if (!back) return std::unexpected("save " + std::to_string(round) + " does not read: " + back.error().message);
    read = std::move(*back);
    last = std::move(*bytes);
  }
  return std::move(*read);
}

// Per dimension record (by handle text), the variable codes of each of its DSTYLE groups.
std::map<std::string, std::vector<std::vector<std::int64_t>>> dstyle_groups(const std::vector<dxf::DxfPair>& pairs) {
  std::map<std::string, std::vector<std::vector<std::int64_t>>> out;
  std::string handle;
  bool dimension = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const dxf::DxfPair& p = pairs[i];
    const std::string text = p.code == 0 || p.code == 5 || p.code == 1000 ? dxf::pair_value_to_string(p) : "";
    if (p.code == 0) {
      dimension = text == "DIMENSION" || text == "ARC_DIMENSION";
      handle.clear();
    } else if (p.code == 5 && dimension && handle.empty()) {
      handle = text;
    } else if (dimension && p.code == 1000 && text == "DSTYLE") {
      auto& group = out[handle].emplace_back();
      for (std::size_t k = i + 2; k + 1 < pairs.size() && pairs[k].code != 1002; k += 2)
        group.push_back(dxf::pair_value_as_int(pairs[k]));
    }
  }
  return out;
}

// Every dimension of the drawing, in model space and in blocks.
std::vector<const doc::Entity*> dimensions_of(const doc::Drawing& d) {
  std::vector<const doc::Entity*> out;
  auto take = [&](const doc::EntityStore& s) {
    s.for_each([&](const doc::Entity& e) {
      if (e.kind.is<doc::Dimension>()) out.push_back(&e);
    });
  };
  take(d.model);
  for (const auto& [name, b] : d.blocks) take(b->entities);
  return out;
}

// Each override once, with its value, in every DSTYLE group of a saved file.
void expect_overrides_once(const doc::Drawing& back, DrawingVersion v, const std::string& where) {
  const auto groups = dstyle_groups(document_to_dxf_pairs(back, std::uint8_t(v)));
  for (const auto& [handle, list] : groups) {
    EXPECT_EQ(list.size(), 1u) << where << ": dimension " << handle << " has " << list.size() << " DSTYLE groups";
    for (const auto& codes : list) {
      std::vector<std::int64_t> sorted = codes;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
          << where << ": dimension " << handle << " lists a variable twice";
    }
  }
}

// The characters after a caret in the caret forms of a file.
constexpr std::string_view kCaretForms = " @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_?a";

// The same drawing as another program writes it: each caret form in the file's own
// notation, and dimension overrides of numbers only, with a variable the model has no
// field for, in an aligned dimension and an arc-length dimension.
std::string foreign_caret_file() {
  std::string out = "0\nSECTION\n2\nENTITIES\n";
  auto pair = [&](int code, std::string_view value) { out += std::to_string(code) + "\n" + std::string(value) + "\n"; };
  int handle = 0x100;
  for (char c : kCaretForms) {
    const std::string value = std::string("abc^") + c + "def";
    for (const char* type : {"TEXT", "MTEXT", "TOLERANCE"}) {
      pair(0, type);
      pair(5, fmt::format("{:X}", handle++));
      pair(8, "0");
      pair(1, value);
    }
  }
  pair(0, "MTEXT");
  pair(5, fmt::format("{:X}", handle++));
  pair(1, "trailing^");
  for (const char* type : {"DIMENSION", "ARC_DIMENSION"}) {
    pair(0, type);
    pair(5, fmt::format("{:X}", handle++));
    pair(100, "AcDbEntity");
    pair(8, "0");
    pair(100, "AcDbDimension");
    for (auto [code, value] : {std::pair{10, "0"}, {20, "6"}, {30, "0"}, {11, "0"}, {21, "6"}, {31, "0"}})
      pair(code, value);
    pair(70, type == std::string_view("DIMENSION") ? "33" : "37");
    pair(1, "<>^Jsecond line");
    pair(3, "Standard");
    pair(100, type == std::string_view("DIMENSION") ? "AcDbAlignedDimension" : "AcDbArcDimension");
    for (auto [code, value] : {std::pair{13, "5"}, {23, "0"}, {33, "0"}, {14, "0"}, {24, "5"}, {34, "0"}, {15, "0"},
                               {25, "0"}, {35, "0"}})
      pair(code, value);
    for (auto [code, value] : {std::pair{1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}, {1070, "40"}, {1040, "2.5"},
                               {1070, "173"}, {1070, "1"}, {1070, "271"}, {1070, "3"}, {1070, "77"}, {1070, "1"},
                               {1002, "}"}})
      pair(code, value);
  }
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return out;
}

TEST(DxfResave, OverridesAndCaretsSettleAtEveryVersionAndForm) {
  const doc::Drawing made = sample_overrides_and_carets_drawing();
  auto foreign = read_dxf_document(foreign_caret_file());
  ASSERT_TRUE(foreign) << foreign.error().message;
  const doc::DimOverrides want = sample_every_kind_of_override();
  for (DrawingVersion v : kVersions)
    for (bool binary : {false, true}) {
      const std::string where = form_name(v, binary);
      auto back = resaved(made, v, binary);
      ASSERT_TRUE(back) << where << ": " << back.error();
      expect_overrides_once(*back, v, where);
      const auto dims = dimensions_of(*back);
      EXPECT_EQ(dims.size(), 12u) << where;
      std::size_t oblique = 0, arcs = 0;
      for (const doc::Entity* e : dims) {
        const auto& dim = *e->kind.get_if<doc::Dimension>();
        ASSERT_TRUE(dim.overrides) << where;
        for (const auto& [key, value] : want) {
          auto it = dim.overrides->find(key);
          ASSERT_NE(it, dim.overrides->end()) << where << ": " << key;
          EXPECT_EQ(it->second.get(), value.get()) << where << ": " << key;
        }
        EXPECT_EQ(dim.overrides->size(), want.size()) << where;
        oblique += dim.marks.oblique.has_value();
        arcs += std::holds_alternative<doc::DimKind::ArcLength>(dim.kind.v);
      }
      EXPECT_EQ(oblique, 4u) << where;  // the linear one (also in the block) and the aligned one (twice)
      EXPECT_EQ(arcs, 1u) << where;
      auto again = resaved(*foreign, v, binary);
      ASSERT_TRUE(again) << where << " (foreign forms): " << again.error();
      expect_overrides_once(*again, v, where + " (foreign forms)");
      const auto theirs = dimensions_of(*again);
      ASSERT_EQ(theirs.size(), 2u) << where;
      EXPECT_TRUE(std::holds_alternative<doc::DimKind::ArcLength>(theirs[1]->kind.get_if<doc::Dimension>()->kind.v));
      for (const doc::Entity* e : theirs) {
        const auto& o = e->kind.get_if<doc::Dimension>()->overrides;
        ASSERT_TRUE(o) << where;
        EXPECT_EQ(o->size(), 3u) << where;
        EXPECT_EQ(o->at("scale").get(), 2.5) << where;
        EXPECT_EQ(o->at("decimals").get(), 3) << where;
      }
      for (const auto& [handle, list] : dstyle_groups(document_to_dxf_pairs(*again, std::uint8_t(v))))
        EXPECT_NE(std::find(list.front().begin(), list.front().end(), 173), list.front().end())
            << where << ": the variable without a field is kept";
    }
}

// An override named by its dimension variable is saved as that variable's field, and when
// a field key names the same field, only the one the renderer applies (the later) is kept.
TEST(DxfResave, OverridesNamedByVariableAreSaved) {
  doc::Drawing d = sample_dimensions_drawing();
  doc::DimOverrides o;
  o["DIMTXT"] = nlohmann::json(0.5);
  o["DIMSCALE"] = nlohmann::json(4.0);
  o["scale"] = nlohmann::json(2.0);
  const auto dims = dimensions_of(d);
  ASSERT_FALSE(dims.empty());
  doc::Entity* first_made = d.model.edit(dims.front()->handle);
  ASSERT_TRUE(first_made);
  first_made->kind.get_if<doc::Dimension>()->overrides = o;
  for (DrawingVersion v : {DrawingVersion::R2000, DrawingVersion::R2018}) {
    auto back = resaved(d, v, false);
    ASSERT_TRUE(back) << back.error();
    expect_overrides_once(*back, v, form_name(v, false));
    const doc::Dimension* first = nullptr;
    for (const doc::Entity* e : dimensions_of(*back))
      if (e->kind.get_if<doc::Dimension>()->overrides && !first) first = e->kind.get_if<doc::Dimension>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->overrides->at("textHeight").get(), 0.5);
    EXPECT_EQ(first->overrides->at("scale").get(), 2.0);
    EXPECT_EQ(first->overrides->size(), 2u);
  }
}

// The texts as read from the other program's notation: "^ " a caret, "^J" and "^I"
// line feed and tab; single-line texts also take the other control characters,
// multiline texts keep the caret with the letter, and a tolerance keeps its text as it
// stands ("^J" separates the rows of its frame).
// The header's dimension variables are the current settings: an override of the current
// style set in the session survives the save, and a second save gives the same bytes.
TEST(DxfResave, CurrentDimensionOverridesInTheHeaderAreSaved) {
  doc::Drawing d = sample_dimensions_drawing();
  doc::set_header_var(d.header, "DIMTXT", 0.37);
  doc::set_header_var(d.header, "DIMDEC", std::int64_t{6});
  for (DrawingVersion v : {DrawingVersion::R2000, DrawingVersion::R2018}) {
    auto back = resaved(d, v, false);
    ASSERT_TRUE(back) << back.error();
    const doc::DimOverrides o = doc::effective_dim_style(*back);
    ASSERT_TRUE(o.contains("textHeight"));
    EXPECT_EQ(o.at("textHeight").get(), 0.37);
    ASSERT_TRUE(o.contains("decimals"));
    EXPECT_EQ(o.at("decimals").get(), 6);
  }
}

// Whatever the header holds for a dimension variable goes back out as it was, also
// when the current style cannot take it, names a record in other letter case, or is a
// variable the style has no field for.
TEST(DxfResave, TheHeadersOwnDimensionVariablesComeBackAsTheyWere) {
  doc::Drawing d = sample_dimensions_drawing();
  const std::vector<std::pair<std::string, doc::HeaderValue>> held = {
      {"DIMDEC", std::int64_t{12}},     {"DIMTXSTY", std::string("STANDARD")}, {"DIMLTYPE", std::string("DASHED")},
      {"DIMASSOC", std::int64_t{1}},    {"DIMUPT", std::int64_t{1}},           {"DIMDSEP", std::string(",")},
      {"DIMCLRD", std::int64_t{3}},     {"DIMTXT", 0.37},                      {"DIMJOGANG", 30.0},
      {"DIMBLK", std::string("_DOT")}};
  for (const auto& [name, value] : held) doc::set_header_var(d.header, name, value);
  for (DrawingVersion v : {DrawingVersion::R2000, DrawingVersion::R2018}) {
    auto back = resaved(d, v, false);
    ASSERT_TRUE(back) << back.error();
    for (const auto& [name, value] : held) {
      const doc::HeaderValue* got = doc::header_var(back->header, name);
      ASSERT_TRUE(got) << name;
      EXPECT_EQ(*got, value) << name;
    }
  }
}

TEST(DxfResave, ForeignCaretFormsReadAsTheirCharacters) {
  auto d = read_dxf_document(foreign_caret_file());
  ASSERT_TRUE(d) << d.error().message;
  std::map<std::string, std::vector<std::string>> texts;
  d->model.for_each([&](const doc::Entity& e) {
    if (const auto* t = e.kind.get_if<doc::Text>()) texts["TEXT"].push_back(t->value);
    if (const auto* t = e.kind.get_if<doc::MText>()) texts["MTEXT"].push_back(t->contents);
    if (const auto* t = e.kind.get_if<doc::Tolerance>()) texts["TOLERANCE"].push_back(t->text);
    if (const auto* t = e.kind.get_if<doc::Dimension>()) texts["DIMENSION"].push_back(t->text);
  });
  ASSERT_EQ(texts["TEXT"].size(), 35u);
  struct Case { std::size_t at; std::string_view single, multi; };
  for (const Case& c : {Case{0, "abc^def"sv, "abc^def"sv}, {1, "abc\0def"sv, "abc^@def"sv}, {10, "abc\tdef"sv, "abc\tdef"sv},
                        {11, "abc\ndef"sv, "abc\ndef"sv}, {14, "abc\rdef"sv, "abc\rdef"sv}, {31, "abc\x1E" "def"sv, "abc^^def"sv},
                        {33, "abc^?def"sv, "abc^?def"sv}, {34, "abc^adef"sv, "abc^adef"sv}}) {
    EXPECT_EQ(texts["TEXT"][c.at], c.single) << c.at;
    EXPECT_EQ(texts["TOLERANCE"][c.at], "abc^" + std::string(1, kCaretForms[c.at]) + "def") << c.at;
    EXPECT_EQ(texts["MTEXT"][c.at], c.multi) << c.at;
  }
  EXPECT_EQ(texts["MTEXT"].back(), "trailing^");
  EXPECT_EQ(texts["DIMENSION"], (std::vector<std::string>{"<>\nsecond line", "<>\nsecond line"}));
}

// Before 2007 a multileader is written as its parts, which reading the file back keeps
// as entities of their own: saving what was read gives the same file, byte for byte, and
// the parts keep the multileader's place among the entities.
TEST(DxfResave, MultileadersWrittenAsPartsSaveAgainAsTheyWere) {
  // A drawing as read from a file that keeps multileaders.
  auto kept = write_dxf(sample_every_kind_drawing(), DxfWriteOptions{DrawingVersion::R2018, false});
  ASSERT_TRUE(kept);
  auto opened = read_dxf_document(*kept);
  ASSERT_TRUE(opened) << opened.error().message;
  const doc::Drawing& d = *opened;
  // The drawing's entities in order, 0 standing for a multileader.
  std::vector<std::uint64_t> order;
  d.model.for_each([&](const doc::Entity& e) { order.push_back(e.kind.is<doc::MLeader>() ? 0 : e.handle.value); });
  ASSERT_NE(std::find(order.begin(), order.end(), 0u), order.end());
  for (DrawingVersion v : {DrawingVersion::R2000, DrawingVersion::R2004})
    for (bool binary : {false, true}) {
      const std::string where = form_name(v, binary);
      const DxfWriteOptions o{v, binary};
      auto first = write_dxf(d, o);
      ASSERT_TRUE(first) << where;
      auto back = read_dxf_document(*first);
      ASSERT_TRUE(back) << where << ": " << back.error().message;
      auto second = write_dxf(*back, o);
      ASSERT_TRUE(second) << where;
      EXPECT_TRUE(*first == *second) << where << ": " << first_difference(*first, *second);
      // The parts (handles the drawing did not have) stand where their multileader stood.
      std::vector<std::uint64_t> read;
      back->model.for_each([&](const doc::Entity& e) {
        const bool part = std::find(order.begin(), order.end(), e.handle.value) == order.end();
        if (!part) read.push_back(e.handle.value);
        else if (read.empty() || read.back() != 0) read.push_back(0);
      });
      EXPECT_EQ(read, order) << where;
    }
}

// Two tapered helices as another program writes them: a turn height of 1/3 over three
// turns, and its own spline, whose end gives the top radius. Set into a file of ours so
// that nothing but the helices is new to the reader.
std::string foreign_helix_file() {
  auto ours = write_dxf(doc::new_drawing(), DxfWriteOptions{DrawingVersion::R2010, false});
  if (!ours) return {};
  std::string helices;
  auto pair = [&](int code, const std::string& value) { helices += fmt::format("{:>3}\n{}\n", code, value); };
  auto real = [&](int code, double v) { pair(code, fmt::format("{}", v)); };
  const double pi = 3.141592653589793;
  int handle = 0x7A0;
  for (const auto& [cx, cy, r0, r1, start] :
       {std::tuple{2.5, 1.25, 1.3712345678, 6.8298765432, 0.3}, {-4.1, 3.7, 1.37, 6.83, 0.0}}) {
    const int n = 25, turns = 3;
    const double turn_height = 1.0 / 3;
    pair(0, "HELIX");
    pair(5, fmt::format("{:X}", handle++));
    pair(100, "AcDbEntity");
    pair(8, "0");
    pair(100, "AcDbSpline");
    for (auto [code, v] : {std::pair{70, 0}, {71, 3}, {72, n + 4}, {73, n}, {74, 0}}) pair(code, std::to_string(v));
    real(42, 1e-10);
    real(43, 1e-10);
    for (int k = 0; k < n + 4; ++k) real(40, std::clamp((k - 3.0) / (n - 3), 0.0, 1.0));
    for (int i = 0; i < n; ++i) {
      const double t = double(i) / (n - 1), a = start + 2 * pi * turns * t, r = r0 + (r1 - r0) * t;
      real(10, cx + r * std::cos(a) * 1.0000001);
      real(20, cy + r * std::sin(a) * 0.9999999);
      real(30, turns * turn_height * t);
    }
    pair(100, "AcDbHelix");
    pair(90, "29");
    pair(91, "63");
    for (auto [code, v] : {std::pair{10, cx}, {20, cy}, {30, 0.0}, {11, cx + r0 * std::cos(start)},
                           {21, cy + r0 * std::sin(start)}, {31, 0.0}, {12, 0.0}, {22, 0.0}, {32, 1.0}, {40, r0},
                           {41, double(turns)}, {42, turn_height}})
      real(code, v);
    pair(290, "1");
    pair(280, "0");
  }
  // In the file's own line ends.
  if (ours->find("\r\n") != std::string::npos)
    for (std::size_t at = 0; (at = helices.find('\n', at)) != std::string::npos; at += 2) helices.insert(at, "\r");
  const std::size_t at = ours->find('\n', ours->find("ENTITIES"));
  return at == std::string::npos ? std::string() : ours->insert(at + 1, helices);
}

// Another program's helices save as it stored them and read back as the same helices, so
// the first save is saved again byte for byte; a helix changed since is written from its
// own parameters.
TEST(DxfResave, ForeignHelicesSaveAsTheyCame) {
  const std::string foreign = foreign_helix_file();
  auto d = read_dxf_document(foreign);
  ASSERT_TRUE(d) << d.error().message;
  const DxfWriteOptions o{DrawingVersion::R2010, false};
  auto first = write_dxf(*d, o);
  ASSERT_TRUE(first);
  auto back = read_dxf_document(*first);
  ASSERT_TRUE(back) << back.error().message;
  auto second = write_dxf(*back, o);
  ASSERT_TRUE(second);
  EXPECT_TRUE(*first == *second) << first_difference(*first, *second);
  std::vector<doc::Helix> read, again;
  d->model.for_each([&](const doc::Entity& e) {
    if (const auto* h = e.kind.get_if<doc::Helix>()) read.push_back(*h);
  });
  back->model.for_each([&](const doc::Entity& e) {
    if (const auto* h = e.kind.get_if<doc::Helix>()) again.push_back(*h);
  });
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(again, read);
  // The other program's last control point, as it wrote it.
  const std::string end = fmt::format("\n{}\r", 2.5 + 6.8298765432 * std::cos(0.3 + 6 * 3.141592653589793) * 1.0000001);
  EXPECT_NE(foreign.find(end), std::string::npos);
  EXPECT_NE(first->find(end), std::string::npos);

  // Moved, the first helix no longer has the parameters its stored spline was read with.
  doc::Drawing moved = *back;
  std::optional<doc::Entity> changed;
  moved.model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Helix>() && !changed) changed = e;
  });
  ASSERT_TRUE(changed);
  doc::Helix helix = *changed->kind.get_if<doc::Helix>();
  helix.center.x += 10;
  changed->kind = helix;
  moved.model.upsert(*changed);
  auto third = write_dxf(moved, o);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->find(end), std::string::npos);
  auto moved_back = read_dxf_document(*third);
  ASSERT_TRUE(moved_back);
  const doc::Entity* h = nullptr;
  moved_back->model.for_each([&](const doc::Entity& e) {
    if (!h && e.kind.is<doc::Helix>()) h = &e;
  });
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind.get_if<doc::Helix>()->center.x, 12.5);
  EXPECT_NEAR(h->kind.get_if<doc::Helix>()->top_radius, read[0].top_radius, 1e-9);
}

// Every drawing of the corpus, read and saved three times at every version in both
// forms; files run on a few threads to keep the test quick.
TEST(DxfResave, EveryCorpusDrawingSettles) {
  QUODRA_CORPUS_OR_SKIP();
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(quodra::testing::corpus_dir())) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  auto check = [](const fs::path& f) -> std::string {
    auto d = read_dxf_file(f.string());
    if (!d) return f.string() + ": " + d.error().message;
    std::string faults;
    for (DrawingVersion v : kVersions)
      for (bool binary : {false, true})
        if (auto back = resaved(*d, v, binary); !back)
          faults += f.filename().string() + " " + form_name(v, binary) + ": " + back.error() + "\n";
    return faults;
  };
  std::vector<std::future<std::string>> running;
  std::size_t next = 0;
  std::string faults;
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
  while (next < files.size() || !running.empty()) {
    while (next < files.size() && running.size() < threads) running.push_back(std::async(std::launch::async, check, files[next++]));
    faults += running.front().get();
    running.erase(running.begin());
  }
  EXPECT_EQ(faults, "");
}

}  // namespace
}  // namespace quodra::io
