// Whole files through the import: shapes, groups, layers, what is left out, and hostile
// files that must fail with their message, quickly and without growing memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doc/header_vars.h"
#include "io/svg_import/svg_import.h"
#include "io/svg_import/svg_importer.h"

namespace quodra::io {
namespace {

std::vector<doc::Entity> entities(const doc::Drawing& d) {
  std::vector<doc::Entity> out;
  d.model.for_each([&](const doc::Entity& e) { out.push_back(e); });
  return out;
}

std::vector<doc::Entity> import_ok(const std::string& svg) {
  auto d = import_svg(svg);
  EXPECT_TRUE(d) << (d ? "" : d.error()) << "\n" << svg;
  return d ? entities(*d) : std::vector<doc::Entity>{};
}

// The body in an outer group, so that coordinates stay as written.
std::vector<doc::Entity> plain(const std::string& body) { return import_ok("<g>" + body + "</g>"); }

std::string import_error(const std::string& svg) {
  auto d = import_svg(svg);
  return d ? std::string("(imported)") : d.error();
}

std::string note_of(const std::string& svg) {
  auto d = import_svg(svg);
  if (!d) return d.error();
  return d->warnings.empty() ? "" : d->warnings.front();
}

std::string gzip(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

const doc::LwPolyline& polyline(const doc::Entity& e) { return *e.kind.get_if<doc::LwPolyline>(); }

TEST(SvgImport, BasicShapes) {
  EXPECT_TRUE(import_ok("<svg xmlns='http://www.w3.org/2000/svg'/>").empty());

  auto rect = plain("<rect x='1' y='2' width='10' height='5' rx='2'/>");
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_TRUE(polyline(rect[0]).closed);
  EXPECT_EQ(polyline(rect[0]).vertices.size(), 4u);
  EXPECT_EQ(polyline(rect[0]).vertices[2].p, (geom::Vec2{11, 7}));

  auto line = plain("<line x1='1' y1='2' x2='1' y2='2'/>");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].kind.get_if<doc::Line>()->b, (geom::Vec3{1, 2, 0}));

  auto open = plain("<polyline points='0,0 10,0 10'/>");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_FALSE(polyline(open[0]).closed);
  EXPECT_EQ(polyline(open[0]).vertices.size(), 2u);

  // Shapes that draw nothing.
  for (const char* nothing : {"<rect width='10'/>", "<rect width='-1' height='5'/>", "<polygon points='5 5'/>",
                              "<polygon/>", "<circle r='0'/>", "<circle/>", "<ellipse rx='5'/>",
                              "<ellipse rx='5' ry='0'/>", "<svg:rect width='1' height='1'/>", "<foo/>"})
    EXPECT_TRUE(plain(nothing).empty()) << nothing;

  auto circle = import_ok("<svg><circle r='5'/></svg>");
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0].kind.get_if<doc::Circle>()->radius, 5 * 0.26458333333333334);
  EXPECT_EQ(circle[0].kind.get_if<doc::Circle>()->center, (geom::Vec3{0, 0, 0}));
  EXPECT_TRUE(plain("<ellipse rx='5' ry='5'/>").at(0).kind.is<doc::Circle>());

  auto turned = plain("<g transform='rotate(90)'><ellipse rx='2' ry='1'/></g>");
  ASSERT_EQ(turned.size(), 1u);
  const auto* e = turned[0].kind.get_if<doc::Ellipse>();
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->major.x, 0, 1e-12);
  EXPECT_NEAR(std::abs(e->major.y), 2, 1e-12);
  EXPECT_NEAR(e->ratio, 0.5, 1e-12);
  // A skew makes an ellipse whose axes follow neither the x nor the y direction.
  EXPECT_TRUE(plain("<g transform='skewX(30)'><circle r='1'/></g>").at(0).kind.is<doc::Ellipse>());
}

TEST(SvgImport, LeftOutNote) {
  EXPECT_EQ(note_of("<svg><text>a</text><text/><image/><use/></svg>"),
            "SVG: Quodra doesn't read these yet, so they were left out: 2 texts, 1 raster image, 1 `<use>` copy");
  EXPECT_EQ(note_of("<svg><defs><style>.a{}</style><text>x</text><use/></defs></svg>"),
            "SVG: Quodra doesn't read these yet, so they were left out: "
            "1 `<style>` sheet (its class rules aren't applied)");
  EXPECT_EQ(note_of("<svg><text style='display: none'>a</text><use display='none'/><rect width='1' height='1' "
                    "ry='1'/><rect width='1' height='1' rx='0' ry='0'/></svg>"),
            "SVG: Quodra doesn't read these yet, so they were left out: "
            "1 rectangle with rounded corners (drawn square)");
  EXPECT_EQ(note_of("<svg><rect width='1' height='1'/></svg>"), "");
}

TEST(SvgImport, GroupsTransformsAndSkippedContent) {
  // A hidden group drops all it holds; skipped content swallows its groups too.
  EXPECT_TRUE(plain("<g style='display:none'><rect width='1' height='1'/><g><line/></g></g>").empty());
  EXPECT_TRUE(plain("<defs><g><line/></g></defs>").empty());
  auto after = plain("<defs><g></g></defs><g transform='translate(5)'></g><line x1='1'/>");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].kind.get_if<doc::Line>()->a.x, 1.0);
  // Nested transforms apply innermost first; a bad list leaves the parent's matrix.
  auto nested = plain("<g transform='translate(10)'><g transform='scale(2)'><line x1='1'/></g>"
                      "<g transform='scale(2) nonsense'><line x1='1'/></g></g>");
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_EQ(nested[0].kind.get_if<doc::Line>()->a.x, 12.0);
  EXPECT_EQ(nested[1].kind.get_if<doc::Line>()->a.x, 11.0);
  // Not under an svg element, the coordinates are drawing units as they stand; under one,
  // the mapping flips y.
  EXPECT_EQ(plain("<line y1='3'/>").at(0).kind.get_if<doc::Line>()->a.y, 3.0);
  auto flipped = import_ok("<svg viewBox='0 0 100 50' width='200mm'><line y1='0' x2='100' y2='50'/></svg>");
  EXPECT_EQ(flipped.at(0).kind.get_if<doc::Line>()->a, (geom::Vec3{0, 100, 0}));
  EXPECT_EQ(flipped.at(0).kind.get_if<doc::Line>()->b, (geom::Vec3{200, 0, 0}));

  auto nest = [](int groups) {
    std::string s = "<svg>";
    for (int i = 0; i < groups; ++i) s += "<g>";
    s += "<line/>";
    for (int i = 0; i < groups; ++i) s += "</g>";
    return s + "</svg>";
  };
  EXPECT_EQ(import_ok(nest(62)).size(), 1u);
  EXPECT_EQ(import_error(nest(63)), "SVG: more than 64 nested groups");
}

TEST(SvgImport, LayerGroupsBecomeLayers) {
  auto d = import_svg(
      "<svg xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape'>"
      "<g inkscape:groupmode='layer' inkscape:label='  Wall / North  '><line/></g><line/>"
      "<g inkscape:groupmode='layer' id='doors'><line/></g>"
      "<g inkscape:groupmode='layer' inkscape:label='wall___north'><line/></g>"
      "<g inkscape:groupmode='layer'><line/></g>"
      "<g inkscape:groupmode='layer' inkscape:label='empty'/><line/>"
      "<g inkscape:label='not a layer'><line/></g></svg>");
  ASSERT_TRUE(d) << d.error();
  std::vector<std::string> layers;
  for (const doc::Entity& e : entities(*d)) layers.push_back(e.common.layer);
  EXPECT_EQ(layers, (std::vector<std::string>{"Wall___North", "Wall___North", "doors", "Wall___North",
                                              "Wall___North", "Wall___North", "Wall___North"}));
  ASSERT_EQ(d->layers.size(), doc::new_metric_drawing().layers.size() + 2);
  EXPECT_EQ(d->layers.back().name, "doors");
  EXPECT_EQ(d->layers.back().color, doc::Color::index(2));

  // An empty layer group is told from an open one by its own text, also after a
  // byte-order mark and a prolog.
  auto bom = import_svg("\xEF\xBB\xBF<?xml version='1.0'?><!-- c --><svg><g inkscape:groupmode='layer' "
                        "inkscape:label='X'/><line/></svg>");
  ASSERT_TRUE(bom) << bom.error();
  EXPECT_EQ(entities(*bom).at(0).common.layer, "0");

  std::string many = "<svg>";
  for (int i = 0; i < 256; ++i)
    many += "<g inkscape:groupmode='layer' inkscape:label='L" + std::to_string(i) + "'><line/></g>";
  auto m = import_svg(many + "</svg>");
  ASSERT_TRUE(m) << m.error();
  const std::vector<doc::Entity> all = entities(*m);
  EXPECT_EQ(all[254].common.layer, "L254");
  EXPECT_EQ(all[255].common.layer, "L254");  // the set is full: the current layer stays
  std::vector<doc::Color> colors;
  for (const doc::Layer& l : m->layers)
    if (l.name.starts_with("L") && colors.size() < 8) colors.push_back(l.color);
  std::vector<doc::Color> expected;
  for (int c : {1, 2, 3, 4, 5, 6, 7, 1}) expected.push_back(doc::Color::index(c));
  EXPECT_EQ(colors, expected);
}

// The attributes our own export writes on its root change nothing: such a file imports
// under the mapping of its viewBox, every shape outside skipped content included, with
// layer names made as for any file.
TEST(SvgImport, OwnNamespaceAttributesAreIgnored) {
  const std::string body =
      "quodra:transform='matrix(1 0 0 -1 100 200)' quodra:units='1' viewBox='0 0 50 50' width='50mm'>"
      "<rect width='100%' height='100%' fill='white'/>"
      "<g id='layer1' inkscape:groupmode='layer' inkscape:label='Walls &amp; doors'>"
      "<line x1='0' y1='0' x2='10' y2='5'/>"
      "<g><circle r='1'/></g></g><line/>"
      "<g id='layer2' inkscape:groupmode='layer' inkscape:label=' a'><line/></g></svg>";
  for (const char* ns : {"urn:x-quodra:svg", "urn:example:other"}) {
    auto d = import_svg(fmt::format("<svg xmlns:quodra='{}' {}", ns, body));
    ASSERT_TRUE(d) << d.error();
    const std::vector<doc::Entity> got = entities(*d);
    ASSERT_EQ(got.size(), 5u) << ns;
    const auto* line = got[1].kind.get_if<doc::Line>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->a, (geom::Vec3{0, 50, 0})) << ns;
    EXPECT_EQ(line->b, (geom::Vec3{10, 45, 0})) << ns;
    EXPECT_EQ(got[1].common.layer, "Walls___doors");
    EXPECT_TRUE(got[2].kind.is<doc::Circle>());
    EXPECT_EQ(got[3].common.layer, "Walls___doors");
    EXPECT_EQ(got[4].common.layer, "a");
    EXPECT_EQ(doc::header_int_or(d->header, "INSUNITS", -1), 4);
  }
}

TEST(SvgImport, MalformedAndHostileXml) {
  EXPECT_EQ(import_error("<svg><rect></svg>").rfind("SVG: mismatched tag", 0), 0u) << import_error("<svg><rect></svg>");
  EXPECT_EQ(import_error("<svg>\xff</svg>"), "SVG files must be UTF-8");

  // Entity expansion bombs, external entities and parameter entities are refused at the
  // declaration: nothing is expanded, read or fetched.
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'lol'>";
  for (int i = 1; i < 10; ++i) {
    const std::string prev = "&a" + std::to_string(i - 1) + ";";
    laughs += "<!ENTITY a" + std::to_string(i) + " '" + prev + prev + prev + prev + prev + prev + prev + prev + "'>";
  }
  for (const std::string& hostile :
       {laughs + "]><svg><text>&a9;</text></svg>",
        std::string("<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg><title>&x;</title></svg>"),
        std::string("<!DOCTYPE svg [<!ENTITY % p SYSTEM 'http://127.0.0.1:9/x.dtd'> %p;]><svg/>"),
        std::string("<!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2000/svg'>]><svg xmlns='&ns;'/>")})
    EXPECT_EQ(import_error(hostile).rfind("SVG: entity declarations are not accepted", 0), 0u) << import_error(hostile);
  // A reference to an entity that was never declared is an error, not a lookup.
  EXPECT_EQ(import_error("<svg><title>&x;</title></svg>").rfind("SVG: undefined entity", 0), 0u);
  // The usual document type names an external subset, which is never read.
  EXPECT_EQ(import_ok("<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
                      "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'><svg><line/></svg>")
                .size(),
            1u);

  // Whatever the outermost element, its children are read, under the identity: an svg
  // inside a page is mapped as the document, since it is the first svg met. XML with no
  // shapes in it gives a drawing without any, as an empty svg does.
  const std::vector<doc::Entity> bare = import_ok("<foo><line x1='10' y1='10'/></foo>");
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].kind.get_if<doc::Line>()->a, (geom::Vec3{10, 10, 0}));
  EXPECT_EQ(bare[0].kind.get_if<doc::Line>()->b, (geom::Vec3{0, 0, 0}));
  const std::vector<doc::Entity> page =
      import_ok("<html><body><svg viewBox='0 0 10 10' width='10mm'><line x2='1'/></svg></body></html>");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].kind.get_if<doc::Line>()->a, (geom::Vec3{0, 10, 0}));
  for (const char* none : {"<html><body><p>hello</p></body></html>", "<x:svg xmlns:x='http://www.w3.org/2000/svg'/>",
                           "<defs><rect width='1' height='1'/></defs>"}) {
    auto d = import_svg(none);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(entities(*d).size(), 0u) << none;
    EXPECT_TRUE(d->warnings.empty()) << none;
  }

  // Deep nesting of any element stops at a depth limit, long before the reader's own
  // stack of open tags grows with the file.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<defs>";
  EXPECT_EQ(import_error("<svg>" + deep), "SVG: elements are nested more than 1024 deep");
}

TEST(SvgImport, Svgz) {
  const std::string svg = "<svg><line/></svg>";
  std::string z = gzip(svg);
  EXPECT_EQ(import_ok(z).size(), 1u);

  // Header fields: a name and a comment, each ended by a zero byte, and extra data.
  std::string header = z.substr(0, 10);
  const std::string deflated = z.substr(10);
  std::string with_fields = header;
  with_fields[3] = char(4 | 8 | 16);
  with_fields += std::string("\x03\x00", 2) + "abc" + std::string("name\0", 5) + std::string("note\0", 5) + deflated;
  EXPECT_EQ(import_ok(with_fields).size(), 1u);
  // Members one after another are one text; padding after the last is ignored.
  EXPECT_EQ(import_ok(gzip("<svg><line/>") + gzip("<line/></svg>") + std::string(16, '\0')).size(), 2u);

  const std::string damaged = "this SVGZ file's gzip stream is damaged";
  std::string method = z;
  method[2] = 7;
  std::string no_zero = header;
  no_zero[3] = 8;
  no_zero += "name without its end";
  std::string cut = z.substr(0, z.size() / 2);
  for (const std::string& bad : {std::string("\x1f\x8b"), std::string("\x1f\x8b\x08"), method, no_zero, cut,
                                 z.substr(0, 18)})
    EXPECT_EQ(import_error(bad), damaged) << bad.size();
  // The trailer is not compared: a wrong checksum or length still opens.
  std::string checksum = z, length = z;
  checksum[z.size() - 8] ^= 0x55;
  length[z.size() - 1] = char(0xFF);
  EXPECT_EQ(import_ok(checksum).size(), 1u);
  EXPECT_EQ(import_ok(length).size(), 1u);

  // An SVGZ that unpacks past 64 MiB fails without holding much more than the limit.
  // One that unpacks to just the limit opens.
  const std::string bomb = gzip(std::string(kSvgUnpackedLimit + 1, ' '));
  EXPECT_LT(bomb.size(), 200000u);
  EXPECT_EQ(import_error(bomb), damaged);
  std::string full = "<svg><line/></svg>";
  full.resize(kSvgUnpackedLimit, ' ');
  EXPECT_EQ(import_ok(gzip(full)).size(), 1u);
  // A plain file under an SVGZ name (the caller's business) is told by its bytes.
  EXPECT_EQ(import_ok(svg).size(), 1u);
}

TEST(SvgImport, ShapesScaledBeyondRangeAreRefused) {
  const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
    <g transform="scale(1e300)"><g transform="scale(1e300)"><line x1="0" y1="0" x2="1" y2="1"/></g></g></svg>)svg";
  EXPECT_EQ(import_error(svg), "SVG: a shape lies beyond the coordinates a drawing can hold");
}

TEST(SvgImport, ElementLimitAndGeometryBudget) {
  SvgImporter im;
  im.geometry_budget = 5;
  doc::LwPolyline four;
  four.vertices.resize(4);
  EXPECT_TRUE(add_svg_entity(im, four));
  EXPECT_EQ(add_svg_entity(im, four).error(), "SVG: too much generated geometry");
  EXPECT_TRUE(add_svg_entity(im, doc::Line{}));
  EXPECT_EQ(im.geometry_budget, 0u);

  im.element_count = kSvgElementLimit - 1;
  im.geometry_budget = 10;
  EXPECT_TRUE(add_svg_entity(im, doc::Line{}));
  EXPECT_EQ(add_svg_entity(im, doc::Line{}).error(), "SVG: more than 500000 elements");
}

}  // namespace
}  // namespace quodra::io
