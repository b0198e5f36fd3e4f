// The object context data of annotative objects: for each annotation scale an object is
// shown at, the placement it takes there (a text's position, a multiline text's frame,
// a leader's points, a block reference's, a tolerance's).
#include "dwg/codec/objects/field_walk.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using Int = std::int64_t;

// The part every context data shares: its class version, whether it is the default
// one and the annotation scale it is for.
struct ScaleContext {
  // The structs here describe a record twice: bits walks its fields in file order, pairs in DXF
  // group order. Every integer is held as Int whatever its width in the file, so both walks share
  // one member. A new field has to be added to both.
  Int version = 0, is_default = 0;
  std::uint64_t scale = 0;
  template <class IO>
  void bits(IO& io) {
    io.bs(version);
    io.b(is_default);
    io.handle(HP, scale);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbObjectContextData");
    io.integer(70, version);
    io.integer(290, is_default);
    io.marker("AcDbAnnotScaleObjectContextData");
    io.handle(340, scale);
  }
};

// Has no subclass marker of its own, so its groups follow directly on those of the shared part.
struct TextContext {
  ScaleContext context;
  Int horizontal = 0;
  double rotation = 0;
  Vec3 insertion, alignment;
  template <class IO>
  void bits(IO& io) {
    context.bits(io);
    io.bs(horizontal);
    io.bd(rotation);
    io.point2(insertion);
    io.point2(alignment);
  }
  template <class IO>
  void pairs(IO& io) {
    context.pairs(io);
    // This is the second group 70 of the record, the first being the class version. Only the order
    // tells them apart, so the shared part must be walked first.
    io.integer(70, horizontal);
    io.real(50, rotation);
    io.point2(10, insertion);
    io.point2(11, alignment);
  }
};

// Column kinds of a multiline text: none, static (heights of their own), dynamic.
constexpr Int kNoColumns = 0;
constexpr Int kDynamicColumns = 2;

// The only one of these records whose length depends on its values: the column fields exist only
// if there are columns, and the heights only in one of the column modes.
struct MTextContext {
  ScaleContext context;
  Int attachment = 0, column_type = 0, column_count = 0, auto_height = 0, reversed = 0;
  Vec3 insertion, direction;
  double width = 0, height = 0, extents_width = 0, extents_height = 0, column_width = 0, gutter = 0;
  std::vector<double> heights;
  template <class IO>
  void bits(IO& io) {
    context.bits(io);
    io.bl(attachment);
    // The file keeps the direction ahead of the insertion point, while the DXF groups give the
    // insertion first. The two walks differ here on purpose.
    io.point(direction);
    io.point(insertion);
    io.bd(width);
    io.bd(height);
    io.bd(extents_width);
    io.bd(extents_height);
    io.bl(column_type);
    // Without columns the record ends here. The pairs walk stops on the same test, and the two
    // must stay alike or one form would hold fields that the other lacks.
    if (column_type == kNoColumns) return;
    io.bl(column_count);
    io.bd(column_width);
    io.bd(gutter);
    io.b(auto_height);
    io.b(reversed);
    if (has_heights()) {
      // The heights carry no count of their own in the file, so the vector takes its size from
      // column_count, which has been walked by now.
      io.sized_items(heights, column_count, 2);
      for (double& h : heights) io.bd(h);
    }
  }
  template <class IO>
  void pairs(IO& io) {
    context.pairs(io);
    io.integer(70, attachment);
    io.point(10, insertion);
    io.point(11, direction);
    io.real(40, width);
    io.real(41, height);
    io.real(42, extents_width);
    io.real(43, extents_height);
    io.integer(71, column_type);
    if (column_type == kNoColumns) return;
    io.integer(72, column_count);
    io.real(44, column_width);
    io.real(45, gutter);
    io.integer(73, auto_height);
    io.integer(74, reversed);
    if (has_heights()) {
      // Must run before the loop: on reading, the vector is still empty, and the loop would take
      // no group 46 at all.
      sized_heights(io);
      for (double& h : heights) io.real(46, h);
    }
  }

 private:
  // Valid only once column_type and auto_height have been walked. Type 2 with auto_height 0 and a
  // count of 2 has two heights. Type 2 with auto_height 1 has none, whatever its count, and
  // neither has type 1.
  bool has_heights() const { return column_type == kDynamicColumns && auto_height == 0; }
  // On writing, the vector already has its size, so there is nothing to do.
  void sized_heights(PairsOut&) {}
  void sized_heights(PairsIn& io) {
    // Refuses a negative count, or one larger than what is left to read, before the resize. A
    // count of 1000000 with five pairs left fails here instead of allocating a million doubles.
    if (column_count < 0 || std::uint64_t(column_count) > io.left()) return io.fail();
    heights.resize(std::size_t(column_count));
  }
};

// The points are the only part of variable length, and they carry their own count in both forms.
struct LeaderContext {
  ScaleContext context;
  std::vector<Vec3> points;
  Vec3 direction, offset, end_projection;
  Int has_hookline = 0;
  template <class IO>
  void bits(IO& io) {
    context.bits(io);
    io.items(points, 6);
    for (Vec3& p : points) io.point(p);
    io.point(direction);
    io.b(has_hookline);
    io.point(offset);
    io.point(end_projection);
  }
  template <class IO>
  void pairs(IO& io) {
    context.pairs(io);
    io.marker("AcDbLeaderObjectContextData");
    // The count precedes the loop, which walks the vector at whatever size it has by then.
    io.count(70, points);
    for (Vec3& p : points) io.point(10, p);
    io.point(11, direction);
    // Group 290 already stood for the default flag in the shared part, so this one is known by
    // coming after the leader's marker.
    io.integer(290, has_hookline);
    io.point(12, offset);
    io.point(13, end_projection);
  }
};

struct BlockReferenceContext {
  ScaleContext context;
  double rotation = 0;
  Vec3 insertion, scale;
  template <class IO>
  void bits(IO& io) {
    context.bits(io);
    io.bd(rotation);
    io.point(insertion);
    io.point(scale);
  }
  template <class IO>
  void pairs(IO& io) {
    context.pairs(io);
    io.marker("AcDbBlkrefObjectContextData");
    io.real(50, rotation);
    io.point(10, insertion);
    // The scale factors take consecutive codes, 42, 43 and 44, where a point would step by ten as
    // in 10, 20, 30.
    io.triple(42, scale);
  }
};

struct ToleranceContext {
  ScaleContext context;
  Vec3 location, direction;
  template <class IO>
  void bits(IO& io) {
    context.bits(io);
    io.point(location);
    io.point(direction);
  }
  template <class IO>
  void pairs(IO& io) {
    context.pairs(io);
    io.marker("AcDbFcfObjectContextData");
    io.point(10, location);
    io.point(11, direction);
  }
};

}  // namespace

// The names are the DXF class names under which the records appear. A document needs a class entry
// for each one it holds, since the record's type number comes from there.
void add_context_data_codecs(std::vector<ObjectCodec>& list) {
  list.push_back(walked_codec<TextContext>("ACDB_TEXTOBJECTCONTEXTDATA_CLASS"));
  list.push_back(walked_codec<MTextContext>("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS"));
  list.push_back(walked_codec<LeaderContext>("ACDB_LEADEROBJECTCONTEXTDATA_CLASS"));
  list.push_back(walked_codec<BlockReferenceContext>("ACDB_BLKREFOBJECTCONTEXTDATA_CLASS"));
  list.push_back(walked_codec<ToleranceContext>("ACDB_FCFOBJECTCONTEXTDATA_CLASS"));
}

}  // namespace quodra::dwg::obj
