// The program's payload codecs: which texts read and which are refused whole, the
// compact forms written, and records written then read back unchanged.
#include <gtest/gtest.h>

#include <bit>

#include <fmt/format.h>

#include "doc/block_definition.h"
#include "doc/header_vars.h"
#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_write/dxf_writer.h"
#include "io/dxf_read/program_payloads.h"
#include "io/payloads/annotation_payload.h"
#include "io/payloads/array_params_json.h"
#include "io/payloads/cell_styles_payload.h"
#include "io/payloads/constraints_payload.h"
#include "io/payloads/plot_styles_payload.h"
#include "io/payloads/table_extra.h"

namespace quodra::io {
namespace {

// One row of an accept-or-refuse table. The text goes to the codec as a C string, so a row cannot
// hold an embedded NUL, and what it points at must live until the table has been run.
struct Case {
  const char* text;
  bool reads;
};

// Takes the parser as a template parameter because each codec returns a different result type; the
// one thing needed of it is a conversion to bool. Error texts are not compared here;
// RefusalsNameTheCause does that for the array parameters.
template <class Parse>
void expect_reads(Parse parse, std::initializer_list<Case> cases) {
  // The explicit bool() is needed because such results convert only explicitly outside a
  // condition. EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the
  // streamed text tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(bool(parse(c.text)), c.reads) << c.text;
}

// Joins the pieces from index `from` on. Callers pass 1 to skip the tag string ("CELLSTYLES" or
// "TABLEX") that stands before the JSON pieces; a `from` at or past the end gives an empty string.
std::string joined(const std::vector<std::string>& pieces, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < pieces.size(); ++i) out += pieces[i];
  return out;
}

// Pins the strictness of the reader: the version is required and must be a non-negative integer
// literal, though 2 is accepted at this stage; unknown members are skipped, repeated ones refuse
// the whole text. An object may also be given as an array of its values in order, so [1] reads as
// version 1 while [] lacks it.
TEST(ConstraintsPayload, AcceptedAndRefusedForms) {
  // The row built from 200 brackets takes c_str() of a temporary string. That is valid because the
  // temporary lives until the end of this full call, after the loop in expect_reads has finished;
  // moving the rows into a named list would leave the pointer dangling.
  expect_reads(parse_constraints_payload, {
      {"{}", false},
      {R"({"version":1})", true},
      {R"({"version":2})", true},
      {R"({"version":1,"x":{"a":[1,{"b":null}]}})", true},
      {R"({"version":1,"version":1})", false},
      {R"({"version":1} x)", false},
      {"{\"version\":1}\n  \r\n", true},
      {" \t\r\n{\"version\":1}", true},
      {"\xEF\xBB\xBF{\"version\":1}", false},
      {"\f{\"version\":1}", false},
      {R"({"version":1}{})", false},
      {"[1]", true},
      {"[]", false},
      {R"([1,[],{"parameters":[]}])", true},
      {R"([1,[],{},[],5])", false},
      {R"({"version":"1"})", false},
      {R"({"version":1.0})", false},
      {R"({"version":-1})", false},
      {R"({"version":1,"constraints":null})", false},
      {R"({"version":1,"blocks":[{"constraints":[]}]})", false},
      {R"({"version":1,"constraints":[{"id":7,"kind":"fix"}]})", false},
      {R"({"version":1,"constraints":[{"kind":"fix","refs":[]}]})", false},
      {R"({"version":1,"constraints":[{"id":1,"kind":"Coincident","refs":[]}]})", false},
      {R"({"version":1,"constraints":[{"id":1,"kind":"distance","refs":[]}]})", false},
      {R"({"version":1,"constraints":[{"id":1,"kind":{"coincident":null},"refs":[]}]})", true},
      {R"({"version":1,"constraints":[{"id":1,"kind":"fix","refs":[{"handle":"2A"}]}]})", false},
      {R"({"version":1,"constraints":[{"id":1,"kind":"fix","refs":[{"handle":18446744073709551615}]}]})", true},
      {R"({"version":1,"constraints":[{"id":1,"kind":"fix","refs":[{"handle":1,"sub":{"kind":"vertex"}}]}]})", false},
      {R"({"version":1,"constraints":[{"id":1,"kind":"fix","refs":[{"handle":1,"sub":{"kind":"end","index":null}}]}]})", true},
      {R"({"version":1,"constraints":[{"id":1,"kind":"fix","refs":[{"handle":1,"sub":{"kind":"end","index":0}}]}]})", false},
      {R"({"version":1,"parametric":{"settings":{"barTransparency":300}}})", false},
      {R"({"version":1,"parametric":{"settings":{"barTransparency":-1}}})", false},
      {R"({"version":1,"parametric":{"settings":{"distanceTolerance":"1"}}})", false},
      {R"({"version":1,"parametric":{"settings":{"barExceptions":[1.5]}}})", false},
      {R"({"version":1,"parametric":{"parameters":[{"name":"d1"}]}})", false},
      {std::string(200, '[').c_str(), false},
  });
  // 127 levels of nesting read, 128 are refused.
  const auto nested = [](int levels) {
    // The outer object counts as one level, so levels - 1 arrays go inside it: nested(127) holds
    // 126 brackets. The argument has to be at least 2, since 1 would leave "x" without a value.
    return R"({"version":1,"x":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  // The nesting sits under "x", a member the payload does not know, so the limit is shown to hold
  // even for content that is otherwise skipped.
  EXPECT_TRUE(parse_constraints_payload(nested(127)));
  EXPECT_FALSE(parse_constraints_payload(nested(128)));
}

// Reads a hand-written payload, moves parts of it into a drawing, and compares the complete text
// written from that drawing. The input leaves members out and shuffles their order; the output has
// a fixed order with defaults spelled out.
TEST(ConstraintsPayload, ValuesReadAndWrittenInDeclaredOrder) {
  // In the second reference "index" comes before "kind" and "sub" before "handle", so the reader
  // cannot rely on having seen the kind when it meets the index.
  auto p = parse_constraints_payload(
      R"({"version":1,"constraints":[{"id":7,"kind":"fix","refs":[{"handle":42},{"sub":{"index":2,"kind":"vertex"},"handle":3}]}],)"
      R"("parametric":{"parameters":[{"name":"w","expr":"2*h"}],"settings":{"barTransparency":80,"distanceTolerance":1,"autoTypes":[]}}})");
  // ASSERT, because the lines below dereference the result and index into its lists; going on
  // after a failure would be undefined behaviour.
  ASSERT_TRUE(p) << p.error();
  ASSERT_EQ(p->constraints.size(), 1u);
  const doc::Constraint& c = p->constraints[0];
  EXPECT_EQ(c.id, 7u);
  EXPECT_EQ(c.kind, doc::ConstraintKind::Fix);
  // Neither member is in the input: a constraint's name and expression default to empty strings,
  // whereas id, kind and refs are required.
  EXPECT_TRUE(c.name.empty() && c.expr.empty());
  ASSERT_EQ(c.refs.size(), 2u);
  EXPECT_EQ(c.refs[0].handle.value, 42u);
  // A reference without "sub" means the whole entity. The writer makes this explicit, so the same
  // reference comes out below with {"kind":"whole"}.
  EXPECT_EQ(c.refs[0].sub, doc::Sub{doc::Sub::Whole{}});
  EXPECT_EQ(c.refs[1].sub, doc::Sub{doc::Sub::Vertex{2}});
  EXPECT_EQ(p->parametric.settings.bar_transparency, 80);
  EXPECT_TRUE(p->parametric.settings.auto_types.empty()) << "an empty list is not the default list";
  EXPECT_EQ(p->parametric.parameters[0].description, "");

  doc::Drawing d = doc::new_drawing();
  // A distance constraint carries a direction, which is why it is stored as
  // {"distance":"horizontal"} and not as a plain string like "fix". List order is kept: id 1 is
  // written before id 7.
  d.constraints = {doc::Constraint{1, doc::ConstraintKind::distance(doc::DistanceDirection::Horizontal), {}, "d1", "10"}, p->constraints[0]};
  d.parametric.parameters = p->parametric.parameters;
  // Only the parameters were copied from the parsed payload, not its settings. The expected text
  // therefore shows the drawing's own barTransparency of 50 and its full autoTypes list, not the
  // 80 and the empty list read above.
  d.parametric.settings.distance_tolerance = 1.0;
  auto text = constraints_payload_text(d);
  ASSERT_TRUE(text);
  // Compares the whole string, so a change of member order, spacing or number form shows up here.
  // Reals keep a fraction (1.0), unlike the units in the annotation payload. There is no "blocks"
  // member, as no block with constraints was added.
  EXPECT_EQ(*text,
            R"({"version":1,"constraints":[{"id":1,"kind":{"distance":"horizontal"},"refs":[],"name":"d1","expr":"10"},)"
            R"({"id":7,"kind":"fix","refs":[{"handle":42,"sub":{"kind":"whole"}},{"handle":3,"sub":{"kind":"vertex","index":2}}],"name":"","expr":""}],)"
            R"("parametric":{"parameters":[{"name":"w","expr":"2*h","description":""}],"settings":{"infer":false,)"
            R"("distanceTolerance":1.0,"angleTolerance":1.0,"autoTypes":["Coincident","Collinear","Parallel","Perpendicular",)"
            R"("Horizontal","Vertical","Tangent","Concentric","Equal"],"barsVisible":true,"barExceptions":[],"dimsVisible":true,)"
            R"("dimExceptions":[],"barTransparency":50}}})");
  auto back = parse_constraints_payload(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->constraints, d.constraints);
  EXPECT_EQ(back->parametric, d.parametric);
}

// Checks the stored spelling of each kind in the table, then the round trip. The distance kind
// appears three times, once per direction.
TEST(ConstraintsPayload, EveryKindAndTheLargestIdComeBack) {
  using K = doc::ConstraintKind;
  using D = doc::DistanceDirection;
  const std::pair<K, const char*> kinds[] = {
      {K::Coincident, R"("coincident")"}, {K::Collinear, R"("collinear")"}, {K::Concentric, R"("concentric")"},
      {K::Fix, R"("fix")"}, {K::Parallel, R"("parallel")"}, {K::Perpendicular, R"("perpendicular")"},
      {K::Horizontal, R"("horizontal")"}, {K::Vertical, R"("vertical")"}, {K::Tangent, R"("tangent")"},
      {K::Smooth, R"("smooth")"}, {K::Symmetric, R"("symmetric")"}, {K::Equal, R"("equal")"},
      {K::distance(D::Aligned), R"({"distance":"aligned"})"}, {K::distance(D::Horizontal), R"({"distance":"horizontal"})"},
      {K::distance(D::Vertical), R"({"distance":"vertical"})"}, {K::Angular, R"("angular")"},
      {K::Radius, R"("radius")"}, {K::Diameter, R"("diameter")"},
  };
  doc::Drawing d = doc::new_drawing();
  // Picks the first id so that the last row gets the largest 32-bit value: with 18 rows it starts
  // at 4294967278 and ends at 4294967295. Adding a row moves the start and keeps the end.
  std::uint32_t id = UINT32_MAX - static_cast<std::uint32_t>(std::size(kinds)) + 1;
  // The increment after the last row wraps to 0, which is defined for an unsigned type and
  // harmless, since the value is not used again.
  for (const auto& [kind, stored] : kinds) d.constraints.push_back({id++, kind, {}, "", ""});
  const std::optional<std::string> text = constraints_payload_text(d);
  ASSERT_TRUE(text);
  // The search includes the key in front and the comma behind, so "horizontal" as a kind of its
  // own is not confused with the "horizontal" inside a distance kind.
  for (const auto& [kind, stored] : kinds)
    EXPECT_NE(text->find(std::string(R"("kind":)") + stored + ","), std::string::npos) << stored;
  // Diameter is the last row and so gets the largest id; a new last row in the table means
  // changing this text too.
  EXPECT_NE(text->find(R"({"id":4294967295,"kind":"diameter")"), std::string::npos);
  auto back = parse_constraints_payload(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->constraints, d.constraints);
  // An id past 32 bits is no constraint of ours.
  EXPECT_FALSE(parse_constraints_payload(R"({"version":1,"constraints":[{"id":4294967296,"kind":"fix","refs":[]}]})"));
}

// Covers which blocks enter the payload and in what order. Blocks alone are enough to make a
// payload, even when the drawing itself has no constraints.
TEST(ConstraintsPayload, BlocksThatQualifyInByteOrder) {
  doc::Drawing d = doc::new_drawing();
  EXPECT_FALSE(constraints_payload_text(d)) << "nothing to keep";
  // Gives each block one constraint, so a block missing from the payload is missing because of its
  // name or its anonymous flag and not for want of constraints. The map key and the block's own
  // name are set alike.
  auto block = [&](const std::string& name, bool anonymous = false) {
    doc::BlockDefinition b;
    b.name = name;
    b.anonymous = anonymous;
    b.constraints = {doc::Constraint{1, doc::ConstraintKind::Fix, {}, "", ""}};
    d.blocks[name] = std::make_shared<doc::BlockDefinition>(std::move(b));
  };
  // The two exclusions are tested apart: "*U1" is left out for its name although the flag is
  // false, and "X" for its flag although the name is ordinary.
  block("*U1");
  block("X", true);
  EXPECT_FALSE(constraints_payload_text(d)) << "anonymous blocks are not kept";
  // Inserted as b, B, a and expected back as B, a, b: the byte values are 0x42, 0x61 and 0x62, so
  // upper case sorts before lower case.
  block("b");
  block("B");
  block("a");
  auto text = constraints_payload_text(d);
  ASSERT_TRUE(text);
  auto p = parse_constraints_payload(*text);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->constraints.empty());
  ASSERT_EQ(p->blocks.size(), 3u);
  EXPECT_EQ(p->blocks[0].name, "B");
  EXPECT_EQ(p->blocks[1].name, "a");
  EXPECT_EQ(p->blocks[2].name, "b");
}

// Covers the accepted forms, the defaults of members left out, and when a drawing yields a payload
// at all.
TEST(AnnotationPayload, FormsAndDefaults) {
  // A scale needs its name and both units, and an object needs its scales; the positional form
  // ["A",[["1:2",1,2.0]]] supplies the same values by order. A null scale name counts as a value
  // given, so a second "cannoscale" after it is still a repeat and refused.
  expect_reads(decode_annotation_payload, {
      {R"({"version":1})", true},
      {R"({"cannoscale":"1:2"})", false},
      {R"({"version":1,"cannoscale":null,"annoallvisible":0})", true},
      {R"({"version":1,"annoallvisible":1.5})", false},
      {R"({"version":1,"annoallvisible":"1"})", false},
      {R"({"version":1,"cannoscale":null,"cannoscale":"1:2"})", false},
      {R"({"version":1,"objects":[{"handle":"A"}]})", false},
      {R"({"version":1,"objects":[{"handle":"A","scales":[{"name":"1:2","paperUnits":1}]}]})", false},
      {R"({"version":1,"objects":[["A",[["1:2",1,2.0]]]]})", true},
      {R"({"version":1}  {"version":1})", false},
  });
  // A member left out becomes an empty optional, while the 0 is kept as a value.
  auto p = decode_annotation_payload(R"({"version":1,"annoallvisible":0})");
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->cannoscale);
  EXPECT_EQ(p->annoallvisible, 0);

  doc::Drawing d = doc::new_drawing();
  // Header values of 1:1 and 1 do not cause a payload on their own. The same two values are
  // written further down, once an entity with scales gives the payload a reason to exist.
  doc::set_header_text(d.header, "CANNOSCALE", "1:1");
  doc::set_header_var(d.header, "ANNOALLVISIBLE", std::int64_t(1));
  EXPECT_FALSE(write_annotation_payload(d));
  doc::Common c;
  // The same common data goes to a text and to a line, so the single entry expected under
  // "objects" shows that the entity's type decides, not the presence of scales in the data handed
  // over.
  c.set_anno_scales(std::vector<doc::AnnoScale>{{"1:2", 1.0, 2.0}});
  auto h = doc::add_entity(d, doc::Space::model(), c, doc::Text{});
  ASSERT_TRUE(h);
  doc::add_entity(d, doc::Space::model(), c, doc::Line{});  // lines carry no scales
  auto text = write_annotation_payload(d);
  ASSERT_TRUE(text);
  // Handles are written as upper-case hex strings. The doubled braces are fmt's escape for one
  // literal brace; the whole units 1.0 and 2.0 come out as 1 and 2.
  EXPECT_EQ(*text, fmt::format(R"({{"version":1,"cannoscale":"1:1","annoallvisible":1,"blocks":[],)"
                               R"("objects":[{{"handle":"{:X}","scales":[{{"name":"1:2","paperUnits":1,"drawingUnits":2}}]}}]}})",
                               h->value));
}

// Checks the written form of single values first, then that a complete file stays byte for byte
// the same through reading and writing.
TEST(AnnotationPayload, UnitsInTheShortestFormThatReadsBack) {
  struct Units {
    double value;
    const char* text;
  };
  // Whole values lose their fraction (-3.0 gives -3) and large powers take an exponent with a sign
  // (1e+15). Negative zero keeps its ".0", because the integer 0 has no sign to read back.
  for (const Units& u : std::initializer_list<Units>{{1.0, "1"},
                                                      {-3.0, "-3"},
                                                      {2.5, "2.5"},
                                                      {0.1, "0.1"},
                                                      {100.05, "100.05"},
                                                      {1e15, "1e+15"},
                                                      {123456.0, "123456"},
                                                      {1e20, "1e+20"},
                                                      {-0.0, "-0.0"}}) {
    doc::Drawing d = doc::new_drawing();
    doc::Common c;
    // A name that looks like whole reals stays as it is.
    c.set_anno_scales(std::vector<doc::AnnoScale>{{"1.0:2.0", u.value, 4.0}});
    ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), c, doc::Text{}));
    auto text = write_annotation_payload(d);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(fmt::format(R"({{"name":"1.0:2.0","paperUnits":{},"drawingUnits":4}})", u.text)), std::string::npos)
        << *text;
    auto back = decode_annotation_payload(*text);
    ASSERT_TRUE(back) << *text;
    ASSERT_EQ(back->objects.size(), 1u);
    const double read = back->objects[0].scales[0].paper_units;
    // Compares bits instead of values because -0.0 == 0.0 is true; an ordinary comparison would
    // not notice a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(u.value)) << u.text;
  }

  // Opened and saved again, the whole units keep their form and the file its bytes.
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  doc::Common c;
  c.set_anno_scales(std::vector<doc::AnnoScale>{{"1:2", 1.0, 2.0}});
  ASSERT_TRUE(doc::add_entity(d, doc::Space::model(), c, doc::Text{}));
  // Both writes use default options, so a difference between the two texts can only come from what
  // reading changed.
  auto first = write_dxf(d, DxfWriteOptions{});
  ASSERT_TRUE(first);
  EXPECT_NE(first->find(R"("paperUnits":1,"drawingUnits":2})"), std::string::npos);
  auto read = read_dxf_document(*first);
  ASSERT_TRUE(read) << read.error().message;
  auto second = write_dxf(*read, DxfWriteOptions{});
  ASSERT_TRUE(second);
  // Wrapped in EXPECT_TRUE so that a failure prints the short message and not both complete files,
  // as EXPECT_EQ would.
  EXPECT_TRUE(*first == *second) << "saving the file read back changed its bytes";
}

// Applying works item by item: an unusable value is dropped or adjusted and the values around it
// still take effect. Only another version refuses the payload as a whole.
TEST(AnnotationPayload, AppliedValueByValue) {
  doc::Drawing d = doc::new_drawing();
  auto text = doc::add_entity(d, doc::Space::model(), {}, doc::Text{});
  auto line = doc::add_entity(d, doc::Space::model(), {}, doc::Line{});
  doc::BlockDefinition b;
  b.name = "Door";
  // make_shared copies the definition, so renaming `b` afterwards does not touch the block already
  // stored.
  d.blocks["Door"] = std::make_shared<doc::BlockDefinition>(b);
  b.name = "DOOR";  // of two names alike but for case, the later in name order is the one found
  d.blocks["DOOR"] = std::make_shared<doc::BlockDefinition>(b);
  AnnoPayload p;
  // A blank scale name is not taken over into the header, while the out-of-range 5 for the
  // visibility flag is stored as 1.
  p.cannoscale = "  ";
  p.annoallvisible = 5;
  // "DOOR" sorts before "Door" because 'O' (0x4F) is below 'o' (0x6F). The case-blind lookup
  // therefore lands on "Door", even though a block with the exact spelling exists; "missing" has
  // no effect.
  p.blocks = {"DOOR", "missing"};
  // Of the five scales for the text two survive: "1:2" and "2:1". "zero" falls for its paper units
  // of 0, the second "1:2" as a repeat, and " " as a blank name. The line takes no scales, and a
  // handle that is not hex is passed over.
  p.objects = {{fmt::format("{:X}", text->value),
                {{"1:2", 1, 2}, {"zero", 0, 2}, {"1:2", 2, 4}, {" ", 1, 1}, {"2:1", 2, 1}}},
               {fmt::format("{:X}", line->value), {{"1:2", 1, 2}}},
               {"not hex", {{"1:2", 1, 2}}}};
  apply_anno_payload(d, p);
  EXPECT_EQ(doc::header_int_or(d.header, "ANNOALLVISIBLE", -1), 1);
  // Accepts either outcome, no CANNOSCALE in the header or one with other text; it fails only if
  // the blank name was stored.
  EXPECT_FALSE(doc::header_var(d.header, "CANNOSCALE") && doc::header_text_or(d.header, "CANNOSCALE", "") == "  ");
  EXPECT_TRUE(d.blocks["Door"]->annotative);
  EXPECT_FALSE(d.blocks["DOOR"]->annotative);
  const auto& scales = (*d.model.find(*text))->common.anno_scales();
  ASSERT_EQ(scales.size(), 2u) << "bad units, blank names and repeated names are dropped";
  // The survivors keep the payload's order, so "2:1" moves up to index 1 from its fifth place in
  // the list.
  EXPECT_EQ(scales.begin()[1].name, "2:1");
  EXPECT_TRUE((*d.model.find(*line))->common.anno_scales().empty());
  // The version is judged by this function, where 2 is refused; other readers here, such as the
  // constraints one, accept a 2 while parsing.
  EXPECT_TRUE(read_anno_payload(R"({"version":1})"));
  EXPECT_FALSE(read_anno_payload(R"({"version":2})")) << "another version is refused whole";
}

// Checks which forms the plot style reader takes, how loosely it reads colours, and the single
// form in which they are written again.
TEST(PlotStylesPayload, FormsAndWrittenKeys) {
  // Numbers must be integers that fit their field, so a pen of 256 and a lineweight of 2.5 or
  // 70000 refuse the whole payload. A colour needs six hex digits or three numbers; the short
  // "#f80", a bare number and a pair are refused.
  expect_reads(decode_plot_styles_payload, {
      {R"({"version":1})", true},
      {R"({"tables":[]})", false},
      {"[1]", true},
      {"[]", false},
      {R"({"version":1,"tables":[{"kind":"Named"}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"end":"flat"}]}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"lineweight":2.5}]}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"lineweight":70000}]}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"pen":256}]}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"name":"a","name":"b"}]}]})", false},
      {R"({"version":1,"tables":[{"comment":{"any":[1,2]}}]})", true},
      {R"({"version":1,"tables":[{"styles":[{"color":"#f80"}]}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"color":16744448}]}]})", false},
      {R"({"version":1,"tables":[{"styles":[{"color":[255,128]}]}]})", false},
  });
  // Three spellings of a colour are read: surrounding spaces and repeated '#' are dropped, digits
  // may be in either case, and an array gives the channels directly. "##ff8000" becomes 255, 128,
  // 0, since 0x80 is 128.
  auto p = decode_plot_styles_payload(
      R"({"version":1,"tables":[{"name":"T","kind":"named","scaleFactor":2.5,"styles":[{"name":"Normal"},)"
      R"({"name":"Red","color":" #FF0000 ","join":{"bevel":null},"linetype":"","adaptive":false,"dither":false,"screening":150},)"
      R"({"color":"##ff8000","linetype":null},{"color":[10,0,255]}]}]})");
  ASSERT_TRUE(p) << p.error();
  const auto& styles = p->tables[0].styles;
  ASSERT_EQ(styles.size(), 4u);
  EXPECT_EQ(styles[1].color, (doc::Rgb{255, 0, 0}));
  EXPECT_EQ(styles[1].join, doc::JoinStyle::Bevel);
  // An empty linetype string is a value, while null means none. The two must stay apart, because
  // the writer emits "linetype":"" for the first and leaves the member out for the second.
  EXPECT_EQ(styles[1].linetype, std::optional<std::string>(""));
  EXPECT_EQ(styles[1].screening, 150) << "values are taken unchanged";
  EXPECT_EQ(styles[2].color, (doc::Rgb{255, 128, 0}));
  EXPECT_FALSE(styles[2].linetype);
  auto text = plot_styles_payload_text(p->tables);
  ASSERT_TRUE(text);
  // Each colour is written as '#' and six lower-case digits whatever its input form, so [10,0,255]
  // becomes "#0a00ff". Optional members without a value are omitted, but a style's name is written
  // even when empty.
  EXPECT_EQ(*text, R"({"version":1,"tables":[{"name":"T","description":"","kind":"named","styles":[{"name":"Normal"},)"
                   R"({"name":"Red","color":"#ff0000","linetype":"","join":"bevel","adaptive":false,"dither":false},)"
                   R"({"name":"","color":"#ff8000"},{"name":"","color":"#0a00ff"}],"scaleFactor":2.5}]})");
  // With no tables there is no payload text at all, not a payload holding an empty list.
  EXPECT_FALSE(plot_styles_payload_text({}));
}

// Covers two related payloads: the cell styles of one table style, keyed "v", and the kept list
// that pairs table style names with their cell styles, keyed "version".
TEST(CellStylesPayload, FormsDefaultsAndRoundTrip) {
  // Here both "v" and "styles" are required. A tagged value may list its members in any order, so
  // "value" before "kind" reads, but a value beside "byLayer" or two keys in one lineweight
  // refuses the text.
  expect_reads(parse_cell_styles_payload, {
      {R"({"v":1,"styles":[]})", true},
      {R"({"styles":[]})", false},
      {R"({"v":1})", false},
      {R"({"v":1,"styles":[{"precision":2.0}]})", false},
      {R"({"v":1,"styles":[{"precision":-1}]})", false},
      {R"({"v":1,"styles":[{"precision":256}]})", false},
      {R"({"v":1,"styles":[{"format":"Decimal"}]})", false},
      {R"({"v":1,"styles":[{"textColor":{"kind":"byLayer","value":0}}]})", false},
      {R"({"v":1,"styles":[{"textColor":["byLayer"]}]})", false},
      {R"({"v":1,"styles":[{"textColor":{"kind":"true","value":"#ff8000"}}]})", false},
      {R"({"v":1,"styles":[{"textColor":{"value":5,"kind":"index"}}]})", true},
      {R"({"v":1,"styles":[{"borders":{"top":{"lineweight":"mm100"}}}]})", false},
      {R"({"v":1,"styles":[{"borders":{"top":{"lineweight":{"mm100":25,"byLayer":null}}}}]})", false},
      {R"({"v":1,"styles":[{"name":"a","name":"b"}]})", false},
      {R"({"v":1,"styles":[{"extra":{"deep":[{"x":1}]}}]})", true},
  });
  // In the kept form "styles" may be left out, and each entry is a pair of exactly two elements;
  // one or three refuse the payload.
  expect_reads(parse_kept_cell_styles, {
      {R"({"version":1})", true},
      {R"({"version":1,"styles":[["Standard",[]]]})", true},
      {R"({"version":1,"styles":[["Standard"]]})", false},
      {R"({"version":1,"styles":[["Standard",[],1]]})", false},
  });
  // The first style is empty, so each of its fields comes from the defaults. The second names only
  // parts: within "borders" just the top is given, and the bottom keeps its default.
  auto p = parse_cell_styles_payload(
      R"({"v":1,"styles":[{},{"name":"Header","borders":{"top":{"visible":false}},"textHeight":1,"format":{"percent":null}}]})");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->styles[0], doc::standard_data_cell_style());
  doc::CellStyle h = p->styles[1];
  EXPECT_FALSE(h.borders.top.visible);
  EXPECT_TRUE(h.borders.bottom.visible);
  EXPECT_EQ(h.text_height, 1.0);
  EXPECT_EQ(h.format, doc::CellFormat::Percent);

  doc::TableStyle t = doc::standard_table_style();
  // The standard style has nothing of its own to store, so not even the tag string is produced.
  EXPECT_TRUE(table_style_xdata_strings(t).empty());
  doc::CellStyle own;
  own.name = "Total";
  own.fill = doc::Color{doc::Color::True{{1, 2, 3}}};
  own.borders.left.lineweight = doc::Lineweight::mm100(35);
  own.borders.right.color = doc::Color::index(3);
  own.format = doc::CellFormat::Decimal;
  // 300 characters cannot fit into one piece of 250 bytes, which forces a cut. The backslash, the
  // quote and the non-ASCII letter check that escaping and cutting together still give back the
  // same string.
  own.text_style = std::string(300, 'x') + "\\\"é";
  t.cell_styles = {own, h};
  auto strings = table_style_xdata_strings(t);
  // At least the tag and two pieces. The limit in the loop below counts bytes, as size() does, and
  // covers the tag as well.
  ASSERT_GE(strings.size(), 3u);
  EXPECT_EQ(strings[0], "CELLSTYLES");
  for (const auto& s : strings) EXPECT_LE(s.size(), 250u);
  auto back = parse_cell_styles_payload(joined(strings, 1));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->styles, t.cell_styles);
  // The standard style is passed along with the changed one to show that it is left out of the
  // kept list.
  auto kept = kept_cell_styles_payload({doc::standard_table_style(), t});
  ASSERT_TRUE(kept);
  auto k = parse_kept_cell_styles(*kept);
  ASSERT_TRUE(k);
  ASSERT_EQ(k->styles.size(), 1u) << "only styles with own cell styles";
  EXPECT_EQ(k->styles[0].second, t.cell_styles);
}

// Covers the reader's forms, its defaults, the members written for a table, and a round trip
// through cut pieces.
TEST(TableExtra, FormsDefaultsAndWrittenMembers) {
  // A cell entry is an array of exactly four values: row, column, style and formula. A missing
  // formula still has to be written as null, and row and column must be non-negative integers.
  expect_reads(parse_table_extra, {
      {R"({"v":1})", true},
      {"{}", false},
      {R"({"rows":[]})", false},
      {R"({"v":1,"breaks":{"direction":"Down"}})", false},
      {R"({"v":1,"breaks":{"direction":{"left":null}}})", true},
      {R"({"v":1,"cells":[[1,2,"Data"]]})", false},
      {R"({"v":1,"cells":[[1,2,"Data",null,0]]})", false},
      {R"({"v":1,"cells":[[-1,0,"Data",null]]})", false},
      {R"({"v":1,"cells":[[1.5,0,"Data",null]]})", false},
      {R"({"v":1,"cells":[{"row":1}]})", false},
      {R"({"v":1,"cells":[[1,2,"Data",null]]})", true},
      {R"({"v":1,"breaks":{"offsets":[{"x":1}]}})", false},
      {R"({"v":1,"link":{"startRow":5.0}})", false},
  });
  // "breaks" and "link" are each given in part, so the other fields show their defaults: the top
  // rows repeat, the spacing is 0.5 and the path is empty.
  auto p = parse_table_extra(R"({"v":1,"breaks":{"offsets":[[1,2]]},"link":{"startRow":3}})");
  ASSERT_TRUE(p) << p.error();
  ASSERT_TRUE(p->breaks);
  EXPECT_TRUE(p->breaks->repeat_top);
  EXPECT_EQ(p->breaks->spacing, 0.5);
  EXPECT_EQ(p->breaks->offsets.at(0).y, 2.0);
  EXPECT_EQ(p->link->path, "");
  // A null "breaks" reads the same as one left out.
  EXPECT_FALSE(parse_table_extra(R"({"v":1,"breaks":null})")->breaks);

  doc::Table t;
  // Four rows of three cells, the row being the first index. A table without styles, formulas,
  // breaks or a link yields no strings at all.
  t.cells.assign(4, std::vector<doc::TableCell>(3));
  EXPECT_TRUE(table_extra_texts(t).empty());
  t.data_link = doc::DataLink{"a.xlsx", 2};
  EXPECT_EQ(table_extra_texts(t), (std::vector<std::string>{"TABLEX", R"({"v":1,"link":{"path":"a.xlsx","startRow":2}})"}));
  // Cleared so that the next expected text shows the rows and cells without a "link" member.
  t.data_link.reset();
  t.row_styles = {"Title", "Header", "Data"};
  // One cell has only a style and another only a formula. The written entries show the difference:
  // an absent formula becomes null, an absent style an empty string. Cells with neither are not
  // listed.
  t.cells[0][2].style = "Data";
  t.cells[3][1].formula = "=A1+B1";
  EXPECT_EQ(table_extra_texts(t),
            (std::vector<std::string>{"TABLEX", R"({"v":1,"rows":["Title","Header","Data"],"cells":[[0,2,"Data",null],[3,1,"","=A1+B1"]]})"}));

  t.breaks = doc::TableBreak{true, doc::BreakDirection::Down, false, true, 5.0, {1, 2}, 0.25, {{1, 2}}};
  // The long path makes the JSON span several pieces, so the joining from index 1 is really
  // exercised.
  t.data_link = doc::DataLink{std::string(300, 'p'), 1};
  auto strings = table_extra_texts(t);
  ASSERT_GT(strings.size(), 2u);
  auto back = parse_table_extra(joined(strings, 1));
  ASSERT_TRUE(back);
  doc::Table read;
  // The receiving table needs the same 4 by 3 grid before applying, since the extra data fills
  // existing cells and does not create them.
  read.cells.assign(4, std::vector<doc::TableCell>(3));
  apply_table_extra(*back, read);
  EXPECT_EQ(read.row_styles, t.row_styles);
  EXPECT_EQ(read.cells, t.cells);
  EXPECT_EQ(read.breaks, t.breaks);
  EXPECT_EQ(read.data_link, t.data_link);
}

// The grid here is 3 rows by 2 columns, smaller than the data, so the payload is cut down to what
// fits.
TEST(TableExtra, AppliedWithinTheGrid) {
  TableExtra x;
  x.rows = {"A", "B", "C", "D"};
  // Row 10 lies outside the grid and is skipped. The second entry has a formula of 1025
  // characters, one over the limit, and yet its style is applied: a bad formula does not discard
  // the rest of its cell.
  x.cells = {{10, 0, "Data", std::nullopt}, {0, 0, "Data", std::string(1025, 'f')}, {1, 1, "", std::string("=1")}};
  x.link = doc::DataLink{"   ", 0};
  doc::Table t;
  t.cells.assign(3, std::vector<doc::TableCell>(2));
  // An existing link is set first; otherwise its removal by the blank path could not be told from
  // never having had one.
  t.data_link = doc::DataLink{"old", 0};
  apply_table_extra(x, t);
  EXPECT_EQ(t.row_styles.size(), 3u);
  EXPECT_EQ(t.cells[0][0].style, "Data");
  EXPECT_FALSE(t.cells[0][0].formula) << "a formula over 1024 characters is left out";
  EXPECT_EQ(t.cells[1][1].formula, std::optional<std::string>("=1"));
  EXPECT_FALSE(t.data_link) << "a blank path removes the link";
  // Only the version changes, and the first row style would fit the one-row table, so the empty
  // result comes from the version check when applying.
  x.v = 2;
  doc::Table other;
  other.cells.assign(1, std::vector<doc::TableCell>(1));
  apply_table_extra(x, other);
  EXPECT_TRUE(other.row_styles.empty());
}

// Compares the exact text for both kinds of array, then reads texts with members left out, and
// ends with a table of refused forms.
TEST(ArrayParamsJson, WrittenFormAndDefaults) {
  doc::ArrayParams p;
  p.source = "S";
  p.kind = doc::RectArray{3, 2, 10, 5, 0, 0};
  // Counts are written as integers and lengths with a fraction, so 10 becomes 10.0. With no
  // replaced items the "replaced" member is omitted.
  EXPECT_EQ(array_params_to_json(p),
            R"({"source":"S","kind":{"type":"rect","cols":3,"rows":2,"colSpacing":10.0,"rowSpacing":5.0,)"
            R"("axisAngle":0.0,"rowElevation":0.0},"levels":1,"levelSpacing":0.0})");
  doc::ArrayParams polar_params;
  polar_params.source = "P";
  polar_params.kind = doc::PolarArray{{2, -3}, 6, 360, true, 1, 0, 0};  // rows, row spacing, elevation
  polar_params.level_spacing = 2.5;
  EXPECT_EQ(array_params_to_json(polar_params),
            R"({"source":"P","kind":{"type":"polar","center":{"x":2.0,"y":-3.0},"items":6,"fill":360.0,)"
            R"("rotate":true,"rows":1,"rowSpacing":0.0,"rowElevation":0.0},"levels":1,"levelSpacing":2.5})");
  // The four values are i, j, level and block, and "replaced" is written last.
  p.replaced = {{1, 0, 0, "B"}};
  EXPECT_TRUE(array_params_to_json(p).ends_with(R"("replaced":[{"i":1,"j":0,"level":0,"block":"B"}]})"));
  auto back = array_params_from_json(array_params_to_json(p));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, p);

  // Members left out take their defaults.
  auto rect = array_params_from_json(R"({"source":"S","kind":{"cols":3,"rows":2,"colSpacing":10,"rowSpacing":5,"type":"rect"}})");
  ASSERT_TRUE(rect) << rect.error();
  EXPECT_EQ(rect->levels, 1u);
  EXPECT_EQ(rect->level_spacing, 0.0);
  EXPECT_EQ(std::get<doc::RectArray>(rect->kind), (doc::RectArray{3, 2, 10, 5, 0, 0}));
  // Leaves out rows, row spacing and elevation of the polar kind, and the level of the replaced
  // item; they read as 1, 0, 0 and level 0.
  auto polar = array_params_from_json(
      R"({"source":"S","kind":{"type":"polar","center":{"x":1,"y":2},"items":6,"fill":360,"rotate":true},)"
      R"("replaced":[{"i":1,"j":0,"block":"B"}]})");
  ASSERT_TRUE(polar) << polar.error();
  const auto& q = std::get<doc::PolarArray>(polar->kind);
  EXPECT_EQ(q.rows, 1u);
  EXPECT_EQ(q.row_spacing, 0.0);
  EXPECT_EQ(polar->replaced, (std::vector<doc::ReplacedItem>{{1, 0, 0, "B"}}));

  // Counts have to be integers from 0 to 4294967295, so 0 passes and 3.0 does not. In the
  // positional form the last two values of a rectangle may be missing but its spacings may not:
  // four values after "rect" read, three or seven are refused.
  expect_reads(array_params_from_json, {
      {R"(["S",["rect",3,2,10,5]])", true},
      {R"({"source":"S","kind":{"type":"rect","cols":0,"rows":2,"colSpacing":1,"rowSpacing":1,"x":[{"a":1}]},"y":[{}]})", true},
      {R"({"source":"S","kind":{"type":"Rect","cols":3,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"cols":3,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"rect","type":"rect","cols":3,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"rect","cols":2.5,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"rect","cols":-1,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"rect","cols":4294967296,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"rect","cols":3,"rows":2,"colSpacing":null,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"polar","center":{"x":1,"y":2},"items":6,"fill":360}})", false},
      {R"({"source":"S","kind":["rect",3,2,1,1],"replaced":[{"i":1,"j":0}]})", false},
      {R"({"source":"S","kind":["rect",3,2,1,1]} x)", false},
      {R"({"source":"S","kind":{"type":"rect","cols":3.0,"rows":2,"colSpacing":1,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":{"type":"rect","cols":"3","rows":2,"colSpacing":10.25,"rowSpacing":1}})", false},
      {R"({"source":"S","kind":["rect",3,2,10]})", false},
      {R"({"source":"S","kind":["rect",3,2,10,5,0,0,1]})", false},
      {R"({"source":"S","kind":{"type":"polar","center":[0,0],"items":6,"fill":360,"rotate":true}})", true},
      {R"({"source":"S","kind":{"type":"polar","center":[0],"items":6,"fill":360,"rotate":true}})", false},
      {R"({"source":"S","kind":{"type":"polar","center":{"x":0,"y":0},"items":6,"fill":360,"rotate":1}})", false},
  });
}

// A refused kind says why in the words of every other record: which field is missing,
// how many values an array holds against the struct's size, what a value is against
// the type it should be.
TEST(ArrayParamsJson, RefusalsNameTheCause) {
  // Both prefixes are left without a closing brace so that each case can add the member under test
  // and close the object. The first lacks only "cols", the second "center" and "rotate".
  const std::string rect = R"({"type":"rect","rows":2,"colSpacing":10,"rowSpacing":5)";
  const std::string polar = R"({"type":"polar","items":6,"fill":360)";
  // The lengths in the messages do not count the kind's name: ["rect",3,2,10] is reported as
  // length 3. The size named is that of the full struct, 6, although four values are enough to
  // read.
  const std::pair<std::string, std::string> cases[] = {
      {rect + R"(,"cols":3.5})", "invalid type: floating point `3.5`, expected u32"},
      {rect + R"(,"cols":-1})", "invalid value: integer `-1`, expected u32"},
      {rect + R"(,"cols":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {rect + R"(,"cols":"3"})", "invalid type: string \"3\", expected u32"},
      {R"({"type":"rect","cols":3,"rows":2,"colSpacing":null,"rowSpacing":5})", "invalid type: null, expected f64"},
      {R"({"type":"rect","cols":3,"rows":2,"colSpacing":10})", "missing field `rowSpacing`"},
      {R"(["rect",3,2,10])", "invalid length 3, expected struct RectArray with 6 elements"},
      {R"(["rect",3,2,10,5,0,0,1])", "invalid length 7, expected fewer elements in array"},
      {R"(["rect",3,2,"x"])", "invalid type: string \"x\", expected f64"},
      {polar + R"(,"center":[0],"rotate":true})", "invalid length 1, expected struct Vec2 with 2 elements"},
      {polar + R"(,"center":{"x":0},"rotate":true})", "missing field `y`"},
      {polar + R"(,"center":5,"rotate":true})", "invalid type: integer `5`, expected struct Vec2"},
      {polar + R"(,"center":[0,0],"rotate":1})", "invalid type: integer `1`, expected a boolean"},
      {polar + R"(,"center":[0,0]})", "missing field `rotate`"},
      {R"(["polar",[0,0],6])", "invalid length 2, expected struct PolarArray with 7 elements"},
  };
  for (const auto& [kind, message] : cases) {
    auto read = array_params_from_json(R"({"source":"S","kind":)" + kind + "}");
    // ASSERT, because error() may be called only on a result that holds no value.
    ASSERT_FALSE(read) << kind;
    // Exact equality: the message carries nothing before or after the cause, such as a position in
    // the text.
    EXPECT_EQ(read.error(), message) << kind;
  }
}

// Each piece stays within what one 1000 group holds once non-ASCII characters are
// written as escapes, and the pieces join back to the text.
TEST(ArrayParamsJson, PiecesCutByWrittenCost) {
  // The text is 225 bytes long but costs 100 + 60 * 7 + 14 + 1 = 535 when written. Cutting by byte
  // length would leave it in one piece under 240; cutting by cost needs at least three.
  std::string text(100, 'a');
  for (int i = 0; i < 60; ++i) text += "\xC3\xA9";
  text += "\xF0\x9F\x98\x80z";
  auto pieces = array_params_pieces(text);
  std::string back;
  for (const std::string& p : pieces) {
    std::size_t cost = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      // Without the cast a plain char may be signed; bytes from 0x80 up would then be negative and
      // count as ASCII below.
      auto b = static_cast<unsigned char>(p[i]);
      // Continuation bytes add nothing, because the lead byte already carries the cost of the
      // whole character.
      if ((b & 0xC0) == 0x80) continue;
      // One for ASCII, 7 for a character written as one escape, and 14 for a four-byte character,
      // which takes two escapes.
      cost += b < 0x80 ? 1 : b >= 0xF0 ? 14 : 7;
    }
    EXPECT_LE(cost, 240u);
    // A byte of the form 10xxxxxx at the start would mean that the cut fell within a character.
    EXPECT_NE(static_cast<unsigned char>(p[0]) & 0xC0, 0x80u) << "a piece starts inside a character";
    back += p;
  }
  EXPECT_EQ(back, text);
  ASSERT_GE(pieces.size(), 3u);
  // The first piece is filled exactly: 100 + 20 * 7 = 240, which in bytes is 140. This also shows
  // that the limit itself may be reached.
  EXPECT_EQ(pieces[0].size(), 100u + 2 * 20) << "100 ASCII then 20 two-byte characters cost 240";
}

}  // namespace
}  // namespace quodra::io
