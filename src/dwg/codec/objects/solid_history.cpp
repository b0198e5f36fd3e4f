// The history of solids: the record a solid keeps of how it was made (an evaluation
// graph whose nodes are the primitives and operations it came from), and the managers
// of the persistent names of its faces, edges and vertices.
#include "dwg/codec/objects/eval_expr.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using Int = std::int64_t;

struct History {
  Int major = 0, minor = 0, node = 0, show = 0, record = 0;
  std::uint64_t graph = 0;
  template <class IO>
  void bits(IO& io) {
    io.bl(major);
    io.bl(minor);
    io.handle(RefKind::HardOwner, graph);
    io.bl(node);
    io.b(show);
    io.b(record);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbShHistory");
    io.integer(90, major);
    io.integer(91, minor);
    io.handle(360, graph);
    io.integer(92, node);
    io.integer(280, show);
    io.integer(281, record);
  }
};

// A node of the history: its expression, the placement of what it makes (a 4×4 matrix,
// row by row, whose groups from 50 on DXF gives as angles), its colour, the step it is
// and its material.
struct HistoryNode {
  EvalExpr expr;
  Int major = 0, minor = 0, step = 0;
  double matrix[16] = {};
  DwgColor color;
  std::uint64_t material = 0;
  template <class IO>
  void bits(IO& io) {
    expr.bits(io);
    io.bl(major);
    io.bl(minor);
    for (double& m : matrix) io.bd(m);
    io.color(color);
    io.bl(step);
    io.handle(HP, material);
  }
  template <class IO>
  void pairs(IO& io) {
    expr.pairs(io);
    io.marker("AcDbShHistoryNode");
    io.integer(90, major);
    io.integer(91, minor);
    for (std::int32_t i = 0; i < 16; ++i) {
      const std::int32_t code = 40 + i;
      if (code < 50) io.real(code, matrix[i]);
      else io.degrees(code, matrix[i]);
    }
    io.color(62, color);
    io.integer(92, step);
    io.handle(347, material);
  }
};

// A primitive: the node, then its own class version and its sizes as reals from 40 on.
template <const char* Subclass, std::size_t Sizes>
struct Primitive {
  HistoryNode node;
  Int major = 0, minor = 0;
  double sizes[Sizes] = {};
  template <class IO>
  void bits(IO& io) {
    node.bits(io);
    io.bl(major);
    io.bl(minor);
    for (double& d : sizes) io.bd(d);
  }
  template <class IO>
  void pairs(IO& io) {
    node.pairs(io);
    io.marker("AcDbShPrimitive");
    io.marker(Subclass);
    io.integer(90, major);
    io.integer(91, minor);
    for (std::size_t i = 0; i < Sizes; ++i) io.real(40 + std::int32_t(i), sizes[i]);
  }
};

// A pyramid: its height, number of sides, base and top radius.
struct Pyramid {
  HistoryNode node;
  Int major = 0, minor = 0, sides = 0;
  double height = 0, radius = 0, top_radius = 0;
  template <class IO>
  void bits(IO& io) {
    node.bits(io);
    io.bl(major);
    io.bl(minor);
    io.bd(height);
    io.bl(sides);
    io.bd(radius);
    io.bd(top_radius);
  }
  template <class IO>
  void pairs(IO& io) {
    node.pairs(io);
    io.marker("AcDbShPrimitive");
    io.marker("AcDbShPyramid");
    io.integer(90, major);
    io.integer(91, minor);
    io.real(40, height);
    io.integer(92, sides);
    io.real(41, radius);
    io.real(42, top_radius);
  }
};

// The union, difference or intersection of two earlier nodes.
struct Boolean {
  HistoryNode node;
  Int major = 0, minor = 0, operation = 0, first = 0, second = 0;
  template <class IO>
  void bits(IO& io) {
    node.bits(io);
    io.bl(major);
    io.bl(minor);
    io.rc(operation);
    io.bl(first);
    io.bl(second);
  }
  template <class IO>
  void pairs(IO& io) {
    node.pairs(io);
    io.marker("AcDbShBoolean");
    io.integer(90, major);
    io.integer(91, minor);
    io.integer(280, operation);
    io.integer(92, first);
    io.integer(93, second);
  }
};

// An extrusion: the sweep's direction, draft, scale, twist and alignment and its
// options, the transforms of the swept entity and the path (4×4, row by row), and last
// the swept profile and the path as the modeller's binary data, sized in bits.
struct Extrusion {
  HistoryNode node;
  Int major = 0, minor = 0, method = 0, profile_bits = 0, path_bits = 0;
  Vec3 direction, end_point;
  std::string profile, path;
  double draft = 0, start_draft = 0, end_draft = 0, scale = 0, twist = 0, align_angle = 0;
  double sweep_transform[16] = {}, path_transform[16] = {};
  Int align_option = 0, miter_option = 0, align_start = 0, bank = 0, check_intersections = 0;
  Int flags[3] = {};
  template <class IO>
  void bits(IO& io) {
    node.bits(io);
    io.bl(major);
    io.bl(minor);
    io.point(direction);
    for (double* d : {&draft, &start_draft, &end_draft, &scale, &twist, &align_angle}) io.bd(*d);
    io.b(align_start);
    io.bs(align_option);
    io.bs(miter_option);
    io.b(bank);
    io.b(check_intersections);
    for (Int& f : flags) io.b(f);
    io.point(end_point);
    for (double& m : sweep_transform) io.bd(m);
    for (double& m : path_transform) io.bd(m);
    io.bl(method);
    io.bl(profile_bits);
    io.binary(profile_bits, profile);
    io.bl(path_bits);
    io.binary(path_bits, path);
  }
  template <class IO>
  void pairs(IO& io) {
    node.pairs(io);
    io.marker("AcDbShPrimitive");
    io.marker("AcDbShSweepBase");
    io.integer(90, major);
    io.integer(91, minor);
    io.point(10, direction);
    io.integer(92, method);
    io.integer(90, profile_bits);
    io.binary(310, profile, profile_bits);
    io.integer(93, path_bits);
    if (io.next_is(310, path_bits != 0)) io.binary(310, path, path_bits);
    io.real(42, draft);
    io.real(43, start_draft);
    io.real(44, end_draft);
    io.real(45, scale);
    io.real(48, twist);
    io.real(49, align_angle);
    for (double& m : sweep_transform) io.real(46, m);
    for (double& m : path_transform) io.real(47, m);
    io.integer(290, align_start);
    io.integer(70, align_option);
    io.integer(71, miter_option);
    io.integer(292, bank);
    io.integer(293, check_intersections);
    io.integer(294, flags[0]);
    io.integer(295, flags[1]);
    io.integer(296, flags[2]);
    io.point(11, end_point);
    io.marker("AcDbShExtrusion");
  }
};

// A list of numbers each given as a 90, after a count given as a 90 too.
struct Numbers {
  std::vector<Int> items;
  template <class IO>
  void bits(IO& io) {
    io.items(items, 2);
    for (Int& n : items) io.bl(n);
  }
  template <class IO>
  void pairs(IO& io) {
    io.count(90, items);
    for (Int& n : items) io.integer(90, n);
  }
};

// The persistent names of a solid's parts: the steps that named them and the names.
struct PersSubentManager {
  Int version = 0, unknown = 0, kind = 0, next_step = 0;
  Numbers subents, steps;
  template <class IO>
  void bits(IO& io) {
    io.bl(version);
    io.bl(unknown);
    io.bl(kind);
    io.bl(next_step);
    subents.bits(io);
    steps.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbPersSubentManager");
    io.integer(90, version);
    io.integer(90, unknown);
    io.integer(90, kind);
    io.integer(90, next_step);
    subents.pairs(io);
    steps.pairs(io);
  }
};

// The same for parts that associative actions name; from its second version on it
// holds one number more.
struct AssocPersSubentManager {
  Int version = 0, fields[5] = {}, last = 0, flag = 0;
  Numbers steps, subents;
  template <class IO>
  void bits(IO& io) {
    io.bl(version);
    for (Int& f : fields) io.bl(f);
    steps.bits(io);
    subents.bits(io);
    if (version > 1) io.bl(last);
    io.b(flag);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbAssocPersSubentManager");
    io.integer(90, version);
    for (Int& f : fields) io.integer(90, f);
    steps.pairs(io);
    subents.pairs(io);
    if (version > 1) io.integer(90, last);
    io.integer(290, flag);
  }
};

constexpr char kBox[] = "AcDbShBox";
constexpr char kWedge[] = "AcDbShWedge";
constexpr char kSphere[] = "AcDbShSpere";
constexpr char kCylinder[] = "AcDbShCylinder";
constexpr char kCone[] = "AcDbShCone";
constexpr char kTorus[] = "AcDbShTorus";

}  // namespace

void add_solid_history_codecs(std::vector<ObjectCodec>& list) {
  list.push_back(walked_codec<History>("ACSH_HISTORY_CLASS"));
  list.push_back(walked_codec<Primitive<kBox, 3>>("ACSH_BOX_CLASS"));
  list.push_back(walked_codec<Primitive<kWedge, 3>>("ACSH_WEDGE_CLASS"));
  list.push_back(walked_codec<Primitive<kSphere, 1>>("ACSH_SPHERE_CLASS"));
  list.push_back(walked_codec<Primitive<kCylinder, 4>>("ACSH_CYLINDER_CLASS"));
  list.push_back(walked_codec<Primitive<kCone, 4>>("ACSH_CONE_CLASS"));
  list.push_back(walked_codec<Primitive<kTorus, 2>>("ACSH_TORUS_CLASS"));
  list.push_back(walked_codec<Pyramid>("ACSH_PYRAMID_CLASS"));
  list.push_back(walked_codec<Boolean>("ACSH_BOOLEAN_CLASS"));
  list.push_back(walked_codec<Extrusion>("ACSH_EXTRUSION_CLASS"));
  list.push_back(walked_codec<PersSubentManager>("ACDBPERSSUBENTMANAGER"));
  list.push_back(walked_codec<AssocPersSubentManager>("ACDBASSOCPERSSUBENTMANAGER"));
}

}  // namespace quodra::dwg::obj
