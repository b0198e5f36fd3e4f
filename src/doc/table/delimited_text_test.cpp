// Delimited text read into rows and written from table cells.
#include "doc/table/delimited_text.h"

#include <gtest/gtest.h>

#include "doc/table/table_grid.h"

namespace quodra::doc {
namespace {

using Rows = DelimitedRows;

// Checks how the separator is chosen, how text is split into fields and how a table is written
// out. Expected rows and texts are spelled out in full, and oversized input checks that both
// directions stop at the table limits.
TEST(DelimitedText, SeparatorFromExtensionThenFirstLine) {
  struct Case {
    std::string_view path, text;
    char sep;
  };
  // An extension of txt or tsv wins over the content; "txt" without a dot and "dir.txt/a" have no
  // extension. In "a;b;c\r\nx,y" the comma stands on the second line and does not count.
  for (const Case& c : {Case{"a.TSV", "a,b\n", '\t'}, Case{"dir.csv/a.txt", "a,b", '\t'}, Case{"a.csv", "a;b;c\r\nx,y", ';'},
                        Case{"a.csv", "a;b,c", ','}, Case{"a.csv", "", ','}, Case{"txt", "a;b", ';'},
                        Case{"dir.txt/a", "a;b", ';'}})
    EXPECT_EQ(detect_separator(c.path, c.text), c.sep) << c.path << " " << c.text;
}

TEST(DelimitedText, Parsing) {
  struct Case {
    std::string_view text;
    char sep;
    Rows rows;
  };
  // The cases include a blank line giving one empty field, text after a closing quote joining the
  // field, and an open quote running to the end.
  const Case cases[] = {
      {"a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
      {"a\rb\n\nc", ',', {{"a"}, {"b"}, {""}, {"c"}}},
      {"\"x,\"\"y\"\"\nz\",w", ',', {{"x,\"y\"\nz", "w"}}},
      {"ab\"c\",d", ',', {{"ab\"c\"", "d"}}},
      {"\"ab\"cd,e", ',', {{"abcd", "e"}}},
      {"\"open", ',', {{"open"}}},
      {"a,", ',', {{"a", ""}}},
      {"a\tb,c", '\t', {{"a", "b,c"}}},
      {"\xc3\xa9;\xe2\x82\xac", ';', {{"\xc3\xa9", "\xe2\x82\xac"}}},
      {"", ',', {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_delimited_text(c.text, c.sep), c.rows) << c.text;
}

TEST(DelimitedText, ParsingIsBoundedByTheTableLimits) {
  // 249 separators make 250 fields, of which 200 may stay.
  std::string wide(249, ',');
  const Rows one = parse_delimited_text(wide, ',');
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), kMaxTableCols);
  std::string tall;
  // Lines are numbered from 0, so the 2000th and last one kept reads "1999".
  for (int i = 0; i < 3000; ++i) tall += std::to_string(i) + "\n";
  const Rows many = parse_delimited_text(tall, ',');
  ASSERT_EQ(many.size(), kMaxTableRows);
  EXPECT_EQ(many.back(), std::vector<std::string>{"1999"});
}

TEST(DelimitedText, TableExportQuotesAndLeavesCoveredCellsEmpty) {
  Table t;
  t.col_widths = {1, 1, 1};
  t.row_heights = {1, 1, 1};
  // The merge spans 1 row and 3 columns, so "hidden" must not be written; the last row has one
  // cell and is filled up with empty fields.
  t.cells = {{{.text = "title", .merged = std::pair{1u, 3u}}, {.text = "hidden"}, {}},
             {{.text = "c,d"}, {.text = "say \"hi\""}, {.text = "1.5 m"}},
             {{.text = "short"}}};
  EXPECT_EQ(table_delimited_text(t, ','), "title,,\r\n\"c,d\",\"say \"\"hi\"\"\",1.5 m\r\nshort,,\r\n");
  EXPECT_EQ(table_delimited_text(t, ';'), "title;;\r\nc,d;\"say \"\"hi\"\"\";1.5 m\r\nshort;;\r\n");
  // What is written reads back as the cells.
  const Rows back = parse_delimited_text(table_delimited_text(t, '\t'), '\t');
  EXPECT_EQ(back[1], (std::vector<std::string>{"c,d", "say \"hi\"", "1.5 m"}));
  EXPECT_EQ(table_delimited_text(Table{}, ','), "");

  Table big;
  big.col_widths.assign(250, 1);
  big.row_heights.assign(2500, 1);
  big.cells.assign(2500, std::vector<TableCell>(250));
  const std::string text = table_delimited_text(big, ',');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2000);
  // 200 empty fields have 199 separators between them, so the first line break stands at offset
  // 199.
  EXPECT_EQ(text.find("\r\n"), 199u);
}

}  // namespace
}  // namespace quodra::doc
