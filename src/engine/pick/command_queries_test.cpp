// The shared small queries and the external-reference name helpers.
#include "engine/pick/command_queries.h"

#include <gtest/gtest.h>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/xrefs/xref_names.h"
#include "engine/xrefs/xref_symbols.h"

namespace quodra::engine {
namespace {

TEST(CommandQueries, PointInPickArea) {
  const PickArea square = PickQuad{{geom::Vec2{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  EXPECT_TRUE(point_in_pick_area(square, 5, 5, 0));
  // The point is exactly 0.5 from the edge x = 10, so this pins the inclusive bound; the next one,
  // at 0.6, is out.
  EXPECT_TRUE(point_in_pick_area(square, 10.5, 5, 0.5));  // near an edge
  EXPECT_FALSE(point_in_pick_area(square, 10.6, 5, 0.5));
  const PickArea box = PickBox{{0, 0}, {1, 1}};
  // A box grows by the tolerance on each side, corners included: (1.2, 1.2) is about 0.28 from the
  // corner (1,1), yet it is accepted with a tolerance of 0.2.
  EXPECT_TRUE(point_in_pick_area(box, 1.2, 1.2, 0.2));
  EXPECT_FALSE(point_in_pick_area(box, 1.3, 0.5, 0.2));
  // A box turned inside out is not grown, so nothing lies in it.
  const PickArea inverted = PickBox{{2, 0}, {1, 1}};
  EXPECT_FALSE(point_in_pick_area(inverted, 1.5, 0.5, 10));
}

TEST(CommandQueries, SplitByThresholdAndFreeNames) {
  const double nan = std::nan("");
  // The smaller values are 1, 7, 2 and 9, the NaN entries falling back to their other number.
  // Against 3, keys 1 and 3 go first and keys 2 and 4 second, each group in its input order.
  auto [before, rest] = split_by_threshold<int>({{1, 5, 1}, {2, 7, 8}, {3, nan, 2}, {4, nan, 9}}, 3);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(std::get<0>(before[0]), 1);
  EXPECT_EQ(std::get<0>(before[1]), 3);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(std::get<0>(rest[1]), 4);

  // The candidate "Block2" is compared as "block2", which is how the taken set must hold its
  // names.
  EXPECT_EQ(free_name_candidate({"block2"}, "Block", 2), std::nullopt);
  EXPECT_EQ(free_name_candidate({"block3"}, "Block", 2), "Block2");
}

TEST(CommandQueries, LayoutNameIfExists) {
  doc::Drawing d = doc::new_drawing();
  doc::DrawingLayout l;
  l.name = "Sheet";
  d.layouts.push_back(l);
  // The answer carries the spelling that was asked for, not the layout's "Sheet".
  EXPECT_EQ(layout_name_if_exists(d, "sHEET"), "sHEET");
  EXPECT_EQ(layout_name_if_exists(d, "Other"), std::nullopt);
  EXPECT_EQ(layout_name_if_exists(d, std::nullopt), std::nullopt);
}

TEST(XrefNames, DependentNamesLimitsAndCsv) {
  // The position counts from zero, so the pipe after the four letters of SITE is at 4.
  EXPECT_EQ(find_pipe_char("SITE|Walls"), 4u);
  EXPECT_EQ(find_pipe_char("Walls"), std::nullopt);
  const std::string patterns[] = {"site|*"};
  EXPECT_TRUE(xbind_name_matches("SITE|Walls", patterns));
  EXPECT_FALSE(xbind_name_matches("site", std::span<const std::string>(patterns)));

  doc::BlockDefinition b = doc::new_block_definition("SITE");
  EXPECT_FALSE(is_loaded_top_level_xref(b));
  b.xref_path = "site.dwg";
  EXPECT_TRUE(is_loaded_top_level_xref(b));
  // Only the status differs from the accepted case above, so status 2 alone turns the answer to
  // false.
  b.xref_status = 2;
  EXPECT_FALSE(is_loaded_top_level_xref(b));
  b.xref_status = 1;
  b.name = "A|SITE";
  EXPECT_FALSE(is_loaded_top_level_xref(b));

  // 536870912 is 512 * 1024 * 1024. From that size on the file itself is named as too large; one
  // byte less, and the message blames the total of all references.
  EXPECT_EQ(xref_size_limit_message(536870912), "the file is larger than 512 MB");
  EXPECT_EQ(xref_size_limit_message(536870911), "the referenced files are larger than 1024 MB together");

  const std::string fields[] = {"plain", "a,b", "say \"hi\"", "two\nlines", ""};
  // Quotes go around a field that holds the separator, a quote or a line break, and inner quotes
  // are doubled. The empty last field leaves a trailing separator. With a semicolon as separator,
  // "a,b" needs no quotes.
  EXPECT_EQ(csv_line(fields, ','), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",");
  EXPECT_EQ(csv_line(fields, ';'), "plain;a,b;\"say \"\"hi\"\"\";\"two\nlines\";");
}

TEST(XrefNames, PrefixLookupAndDependentNames) {
  struct Case {
    SymbolKind kind;
    const char* name;
    std::optional<std::string> prefixed;
  };
  // Which names stay without a prefix depends on the kind: "0" is kept for a layer but prefixed
  // for a text style. Linetype names such as "bylayer" are recognised in either letter case, and
  // an empty name gives no value.
  for (const Case& c : {Case{SymbolKind::Layer, "0", std::nullopt}, Case{SymbolKind::Layer, "Walls", "SITE|Walls"},
                        Case{SymbolKind::TextStyle, "0", "SITE|0"}, Case{SymbolKind::Linetype, "bylayer", std::nullopt},
                        Case{SymbolKind::Linetype, "CONTINUOUS", std::nullopt},
                        Case{SymbolKind::Linetype, "Dashed", "SITE|Dashed"}, Case{SymbolKind::Block, "", std::nullopt}})
    EXPECT_EQ(prefix_with_xref_name("SITE", c.kind, c.name), c.prefixed) << c.name;

  const SymbolRenameMap map = {{{SymbolKind::Layer, "SITE|WALLS"}, "SITE$0$Walls"}};
  // The map's key is in upper case and the lookup still finds it from mixed case. The kind is part
  // of the key, so the same name asked for as a linetype finds nothing.
  EXPECT_EQ(bound_name_lookup(map, SymbolKind::Layer, "site|Walls"), "SITE$0$Walls");
  EXPECT_EQ(bound_name_lookup(map, SymbolKind::Linetype, "SITE|Walls"), std::nullopt);

  XrefDependentNames names;
  // A name without a pipe does not belong to a reference and leaves no record, so just the two
  // piped names are expected below.
  record_xref_dependent_name(names, SymbolKind::Layer, "Walls");
  record_xref_dependent_name(names, SymbolKind::Layer, "SITE|Walls");
  record_xref_dependent_name(names, SymbolKind::TextStyle, "SITE|Notes");
  EXPECT_EQ(names, (XrefDependentNames{{SymbolKind::Layer, "SITE|Walls"}, {SymbolKind::TextStyle, "SITE|Notes"}}));
}

TEST(XrefNames, AttributeRenamesTouchOnlyItsOwnNames) {
  const SymbolRenameMap map = {{{SymbolKind::TextStyle, "SITE|NOTES"}, "SITE$0$Notes"},
                               {{SymbolKind::Layer, "SITE|TAGS"}, "SITE$0$Tags"}};
  const SymbolNameCallback rename = [&](SymbolKind k, std::string_view n) { return bound_name_lookup(map, k, n); };
  doc::Attrib a;
  a.text.style = "SITE|Notes";
  rename_attribute_symbols(rename, a);
  EXPECT_EQ(a.text.style, "SITE$0$Notes");
  EXPECT_FALSE(a.props.layer);  // an unset layer stays unset
  a.props.layer = "SITE|Tags";
  a.props.linetype = "SITE|Tags";  // a linetype of that name is not renamed by the layer's entry
  rename_attribute_symbols(rename, a);
  EXPECT_EQ(*a.props.layer, "SITE$0$Tags");
  EXPECT_EQ(*a.props.linetype, "SITE|Tags");
}

}  // namespace
}  // namespace quodra::engine
