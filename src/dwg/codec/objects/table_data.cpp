// What tables keep beside their content: the geometry of a table's cells (their sizes
// and where their contents lie) and the data tables that hold a table's values column
// by column.
#include "dwg/codec/objects/field_walk.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using Int = std::int64_t;

// Where one content of a cell lies and how large it is.
struct ContentGeometry {
  Vec3 top_left, center;
  double content_width = 0, content_height = 0, width = 0, height = 0;
  Int unknown = 0;
  template <class IO>
  void bits(IO& io) {
    io.point(top_left);
    io.point(center);
    io.bd(content_width);
    io.bd(content_height);
    io.bd(width);
    io.bd(height);
    io.bl(unknown);
  }
  template <class IO>
  void pairs(IO& io) {
    io.point(10, top_left);
    io.point(11, center);
    io.real(43, content_width);
    io.real(44, content_height);
    io.real(45, width);
    io.real(46, height);
    io.integer(95, unknown);
  }
};

// Three points, four reals and a number: the least a content's geometry takes.
constexpr std::uint64_t kContentGeometryBits = 3 * 6 + 4 * 2 + 2;

struct CellGeometry {
  Int flags = 0;
  double width = 0, height = 0;
  std::uint64_t geometry = 0;
  std::vector<ContentGeometry> contents;
  template <class IO>
  void bits(IO& io) {
    io.bl(flags);
    io.bd(width);
    io.bd(height);
    io.handle(SP, geometry);
    io.items(contents, kContentGeometryBits);
    for (ContentGeometry& c : contents) c.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    io.integer(93, flags);
    io.real(40, width);
    io.real(41, height);
    io.handle(330, geometry);
    io.count(94, contents);
    for (ContentGeometry& c : contents) c.pairs(io);
  }
};

struct TableGeometry {
  Int rows = 0, columns = 0;
  std::vector<CellGeometry> cells;
  template <class IO>
  void bits(IO& io) {
    io.bl(rows);
    io.bl(columns);
    io.items(cells, 8);
    for (CellGeometry& c : cells) c.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbTableGeometry");
    io.integer(90, rows);
    io.integer(91, columns);
    io.count(92, cells);
    for (CellGeometry& c : cells) c.pairs(io);
  }
};

// The kinds of value a data table's column holds; a column of another kind keeps the
// record undecoded.
constexpr Int kIntegerColumn = 1, kRealColumn = 2, kTextColumn = 3, kObjectColumn = 6;

struct DataValue {
  Int integer = 0;
  double real = 0;
  std::string text;
  std::uint64_t object = 0;
};

struct DataColumn {
  Int kind = 0;
  std::string name;
  std::vector<DataValue> values;
};

struct DataTable {
  Int flags = 0, rows = 0;
  std::string name;
  std::vector<DataColumn> columns;
  template <class IO>
  void bits(IO& io) {
    io.bs(flags);
    io.items(columns, 4);
    io.bl(rows);
    io.text(name);
    for (DataColumn& c : columns) {
      io.bl(c.kind);
      io.text(c.name);
      sized_values(io, c);
      for (DataValue& v : c.values) value_bits(io, c.kind, v);
    }
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbDataTable");
    io.integer(70, flags);
    io.count(90, columns);
    io.integer(91, rows);
    io.text(1, name);
    for (DataColumn& c : columns) {
      io.integer(92, c.kind);
      io.text(2, c.name);
      sized_values(io, c);
      for (DataValue& v : c.values) value_pairs(io, c.kind, v);
    }
  }

 private:
  template <class IO>
  static void value_bits(IO& io, Int kind, DataValue& v) {
    switch (kind) {
      case kIntegerColumn: return io.bl(v.integer);
      case kRealColumn: return io.bd(v.real);
      case kTextColumn: return io.text(v.text);
      case kObjectColumn: return io.handle(RefKind::HardOwner, v.object);
      default: return io.fail();
    }
  }
  template <class IO>
  static void value_pairs(IO& io, Int kind, DataValue& v) {
    switch (kind) {
      case kIntegerColumn: return io.integer(93, v.integer);
      case kRealColumn: return io.real(40, v.real);
      case kTextColumn: return io.text(3, v.text);
      case kObjectColumn: return io.handle(360, v.object);
      default: return io.fail();
    }
  }
  // Each column has a value for every row; the least a value takes is 2 bits (an object:
  // 8 bits of the handle stream).
  void sized_values(BitsIn& io, DataColumn& c) {
    if (c.kind == kObjectColumn) io.sized_handle_items(c.values, rows);
    else io.sized_items(c.values, rows, 2, c.kind == kTextColumn);
  }
  void sized_values(BitsOut& io, DataColumn& c) { io.sized_items(c.values, rows, 0); }
  void sized_values(PairsOut&, DataColumn&) {}
  void sized_values(PairsIn& io, DataColumn& c) {
    if (rows < 0 || std::uint64_t(rows) > io.left()) return io.fail();
    c.values.resize(std::size_t(rows));
  }
};

}  // namespace

void add_table_data_codecs(std::vector<ObjectCodec>& list) {
  list.push_back(walked_codec<TableGeometry>("TABLEGEOMETRY"));
  list.push_back(walked_codec<DataTable>("DATATABLE"));
}

}  // namespace quodra::dwg::obj
