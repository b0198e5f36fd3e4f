// The behaviour of dynamic blocks: the evaluation graph a block keeps in its extension
// dictionary, the expressions, parameters, grips and actions that are its nodes, and
// the representation data and purge preventer that tie a block reference's anonymous
// copy to its dynamic block.
#include "dwg/codec/objects/eval_expr.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using Int = std::int64_t;

// A node's struct holds its more general part as its first member and walks that part before its
// own fields, so a record runs from the expression outwards. The same body reads and writes, with
// IO being the reader or the writer, so a changed order changes both directions together: a round
// trip would still succeed while the files no longer had the right layout.
struct BlockElement {
  EvalExpr expr;
  std::string name;
  // Int is 64 bits wide although bl stores 32, so one field type serves bits, bytes, shorts and
  // longs. The walk takes the fields by reference because a reader assigns to them.
  Int major = 0, minor = 0, flags = 0;

  template <class IO>
  void bits(IO& io) {
    expr.bits(io);
    io.text(name);
    io.bl(major);
    io.bl(minor);
    io.bl(flags);
  }
  // The order here is that of the DXF groups and is independent of bits: several types below list
  // the same fields in another order in each form.
  template <class IO>
  void pairs(IO& io) {
    expr.pairs(io);
    io.marker("AcDbBlockElement");
    io.text(300, name);
    io.integer(98, major);
    io.integer(99, minor);
    io.integer(1071, flags);
  }
};

// ---- grips ----

struct BlockGrip {
  BlockElement element;
  Int x_node = 0, y_node = 0, cycling = 0, cycling_weight = 0;
  Vec3 location;

  template <class IO>
  void bits(IO& io) {
    element.bits(io);
    io.bl(x_node);
    io.bl(y_node);
    // The location comes between the node numbers and the cycling fields here, just as in pairs.
    // The cycling flag is a single bit in DWG but an ordinary integer group, 280, in DXF.
    io.point(location);
    io.b(cycling);
    io.bl(cycling_weight);
  }
  template <class IO>
  void pairs(IO& io) {
    element.pairs(io);
    io.marker("AcDbBlockGrip");
    io.integer(91, x_node);
    io.integer(92, y_node);
    io.point(1010, location);
    io.integer(280, cycling);
    io.integer(93, cycling_weight);
  }
};

// A grip with nothing of its own but its subclass.
template <const char* Subclass>
struct PlainGrip {
  // The subclass text is a template argument, so grips that differ by nothing but their marker
  // share this one struct. The marker still has to be walked although no field follows it, as it
  // is part of the record's DXF form.
  BlockGrip grip;
  template <class IO>
  void bits(IO& io) {
    grip.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    grip.pairs(io);
    io.marker(Subclass);
  }
};

// A grip that points along a direction.
template <const char* Subclass>
struct OrientedGrip {
  BlockGrip grip;
  Vec3 orientation;
  template <class IO>
  void bits(IO& io) {
    grip.bits(io);
    io.point(orientation);
  }
  template <class IO>
  void pairs(IO& io) {
    grip.pairs(io);
    io.marker(Subclass);
    // A DXF point spaces its coordinates ten codes apart, as 1010, 1020 and 1030. Counted that way
    // from 140 the third would be 160, a group for integers, so the direction goes through triple
    // and not point.
    io.triple(140, orientation);
  }
};

struct FlipGrip {
  BlockGrip grip;
  Int state = 0;
  Vec3 orientation;
  template <class IO>
  void bits(IO& io) {
    // DWG has the state before the direction, DXF after it.
    grip.bits(io);
    io.bl(state);
    io.point(orientation);
  }
  template <class IO>
  void pairs(IO& io) {
    grip.pairs(io);
    io.marker("AcDbBlockFlipGrip");
    io.triple(140, orientation);
    // Group 93 has already been used for the cycling weight in BlockGrip. The subclass marker
    // between the two tells them apart, so this group must stay behind its own marker.
    io.integer(93, state);
  }
};

// This node holds the expression directly and not a BlockElement, so it has no name, version
// numbers or flags, and no AcDbBlockElement marker in its DXF form.
struct GripLocation {
  EvalExpr expr;
  Int grip_type = 0;
  std::string expression;
  template <class IO>
  void bits(IO& io) {
    expr.bits(io);
    io.bl(grip_type);
    io.text(expression);
  }
  template <class IO>
  void pairs(IO& io) {
    expr.pairs(io);
    io.marker("AcDbBlockGripExpr");
    io.integer(91, grip_type);
    io.text(300, expression);
  }
};

// ---- parameters ----

struct BlockParameter {
  BlockElement element;
  Int show_properties = 0, chain_actions = 0;
  template <class IO>
  void bits(IO& io) {
    element.bits(io);
    io.b(show_properties);
    io.b(chain_actions);
  }
  template <class IO>
  void pairs(IO& io) {
    element.pairs(io);
    io.marker("AcDbBlockParameter");
    io.integer(280, show_properties);
    io.integer(281, chain_actions);
  }
};

// A node and the name of the property it connects to.
struct Connection {
  // The codes come from the caller because the same node and name pair appears under different
  // groups, depending on which property or action holds it.
  Int node = 0;
  std::string name;
  template <class IO>
  void bits(IO& io) {
    io.bl(node);
    io.text(name);
  }
  template <class IO>
  void pairs(IO& io, std::int32_t node_code, std::int32_t name_code) {
    io.integer(node_code, node);
    io.text(name_code, name);
  }
};

// A BL with 2 bits at least and a text with 2 (TV) or none (TU): the least an item is.
constexpr std::uint64_t kConnectionBits = 2;

// The connections of one of a parameter's properties.
struct Property {
  std::vector<Connection> connections;
  template <class IO>
  void bits(IO& io) {
    // The count has to be walked before the loop: on reading, the list is empty until items has
    // sized it, and the loop then fills the entries in place.
    io.items(connections, kConnectionBits);
    for (Connection& c : connections) c.bits(io);
  }
  template <class IO>
  void pairs(IO& io, std::int32_t count_code, std::int32_t node_code, std::int32_t name_code) {
    // A property without connections still gives its count, 0, and no groups after it. With two
    // connections and the codes 170, 91 and 301 the groups run 170 (2), 91, 301, 91, 301.
    io.count(count_code, connections);
    for (Connection& c : connections) c.pairs(io, node_code, name_code);
  }
};

struct OnePointParameter {
  BlockParameter parameter;
  Vec3 point;
  // The number of properties is fixed by the type, so neither form stores it; what is stored is
  // each property's number of connections.
  Property properties[2];
  Int grip = 0;  // the node of the parameter's grip
  template <class IO>
  void bits(IO& io) {
    parameter.bits(io);
    io.point(point);
    for (Property& p : properties) p.bits(io);
    // The grip's node ends the DWG fields, but in DXF it comes straight after the point, ahead of
    // the properties.
    io.bl(grip);
  }
  template <class IO>
  void pairs(IO& io) {
    parameter.pairs(io);
    io.marker("AcDbBlock1PtParameter");
    io.point(1010, point);
    io.integer(93, grip);
    properties[0].pairs(io, 170, 91, 301);
    properties[1].pairs(io, 171, 92, 302);
  }
};

struct TwoPointParameter {
  BlockParameter parameter;
  Vec3 base, end;
  Property properties[4];
  Int states[4] = {};
  Int base_location = 0;
  template <class IO>
  void bits(IO& io) {
    parameter.bits(io);
    io.point(base);
    io.point(end);
    for (Property& p : properties) p.bits(io);
    // The four states follow all the properties here and precede them in pairs. Neither loop may
    // be merged with the one over the properties, as that would interleave the two.
    for (Int& s : states) io.bl(s);
    io.bs(base_location);
  }
  template <class IO>
  void pairs(IO& io) {
    parameter.pairs(io);
    io.marker("AcDbBlock2PtParameter");
    io.point(1010, base);
    io.point(1011, end);
    // Here 170 is the number of states that follow, which is always 4 and so has no field and no
    // place in DWG. In a one-point parameter the same group counts the first property's
    // connections.
    io.fixed_int(170, 4);
    for (Int& s : states) io.integer(91, s);
    // The codes step with the index: the first property uses 171, 92 and 301, the last 174, 95 and
    // 304. Starting at 92 keeps the nodes clear of the states' 91.
    for (int i = 0; i < 4; ++i) properties[i].pairs(io, 171 + i, 92 + i, 301 + i);
    io.integer(177, base_location);
  }
};

// The values a parameter may take: a range with a step, or a list. DXF gives it a
// description too, which DWG does not store (it is empty in the files seen).
struct ValueSet {
  // A parameter may hold two of these sets in one record, so pairs is given its codes by the
  // caller. The reals take four consecutive codes from real_code: minimum, maximum, increment,
  // then one shared by all the listed values. From 141 that is 141, 142, 143 and 144.
  Int flags = 0;
  double minimum = 0, maximum = 0, increment = 0;
  std::vector<double> values;
  template <class IO>
  void bits(IO& io) {
    io.bl(flags);
    io.bd(minimum);
    io.bd(maximum);
    io.bd(increment);
    // The fewest bits a listed value can take is 2, since a BD of 0.0 or 1.0 is stored as its
    // two-bit prefix alone.
    io.items(values, 2, true);
    for (double& v : values) io.bd(v);
  }
  template <class IO>
  void pairs(IO& io, std::int32_t text_code, std::int32_t flags_code, std::int32_t real_code, std::int32_t count_code) {
    io.fixed_text(text_code, "");
    io.integer(flags_code, flags);
    io.real(real_code, minimum);
    io.real(real_code + 1, maximum);
    io.real(real_code + 2, increment);
    io.count(count_code, values);
    for (double& v : values) io.real(real_code + 3, v);
  }
};

struct AlignmentParameter {
  TwoPointParameter base;
  Int perpendicular = 0;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    io.b(perpendicular);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockAlignmentParameter");
    io.integer(280, perpendicular);
  }
};

struct LinearParameter {
  TwoPointParameter base;
  std::string label, description;
  double distance = 0;
  ValueSet values;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    io.text(label);
    io.text(description);
    io.bd(distance);
    values.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockLinearParameter");
    // The label starts at 305 because the two-point part has used 301 to 304 for the names in its
    // connections.
    io.text(305, label);
    io.text(306, description);
    io.real(140, distance);
    values.pairs(io, 307, 96, 141, 175);
  }
};

struct BasePointParameter {
  OnePointParameter base;
  Vec3 point, base_point;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    io.point(point);
    io.point(base_point);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockBasepointParameter");
    // The one-point part has already given a point as 1010, so the two points here continue at
    // 1011 and 1012.
    io.point(1011, point);
    io.point(1012, base_point);
  }
};

struct FlipParameter {
  TwoPointParameter base;
  std::string label, description, base_state, flipped_state, tooltip;
  Vec3 label_point;
  Int state = 0;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    io.text(label);
    io.text(description);
    io.text(base_state);
    io.text(flipped_state);
    io.point(label_point);
    io.bl(state);
    // DWG puts the tooltip last, after the state, while DXF gives it before the state. Keep the
    // two orders apart when adding a field.
    io.text(tooltip);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockFlipParameter");
    io.text(305, label);
    io.text(306, description);
    io.text(307, base_state);
    io.text(308, flipped_state);
    io.point(1012, label_point);
    io.text(309, tooltip);
    io.integer(96, state);
  }
};

struct XyParameter {
  TwoPointParameter base;
  std::string labels[4];
  double first = 0, second = 0;
  ValueSet x, y;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    for (std::string& l : labels) io.text(l);
    // The first value belongs to group 141 and the second to 140, so the DWG order is not the
    // order of the codes.
    io.bd(first);
    io.bd(second);
    x.bits(io);
    y.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockXYParameter");
    for (int i = 0; i < 4; ++i) io.text(305 + i, labels[i]);
    io.real(141, first);
    io.real(140, second);
    // DXF gives the y set before the x set, the reverse of DWG. Their reals take 146 to 149 and
    // 142 to 145, which with the two values at 140 and 141 fills the range exactly. The text code
    // jumps from 309 to 410 because 310 to 319 are groups for binary data.
    y.pairs(io, 309, 97, 146, 176);
    x.pairs(io, 410, 96, 142, 175);
  }
};

struct RotationParameter {
  TwoPointParameter base;
  Vec3 angle_point;
  std::string label, description;
  double angle = 0;
  ValueSet values;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    // The angle's point leads the DWG fields but follows the two texts in DXF. Its group 1011 was
    // also the end point of the two-point part, and again the marker separates them.
    io.point(angle_point);
    io.text(label);
    io.text(description);
    io.bd(angle);
    values.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockRotationParameter");
    io.text(305, label);
    io.text(306, description);
    io.point(1011, angle_point);
    io.real(140, angle);
    values.pairs(io, 307, 96, 141, 175);
  }
};

struct PolarParameter {
  TwoPointParameter base;
  std::string labels[4];
  double offset = 0;
  ValueSet distances, angles;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    for (std::string& l : labels) io.text(l);
    io.bd(offset);
    distances.bits(io);
    angles.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockPolarParameter");
    for (int i = 0; i < 4; ++i) io.text(305 + i, labels[i]);
    io.real(140, offset);
    // The distances use the reals 141 to 144 and the angles 145 to 148, leaving 140 to the offset.
    // A further real in ValueSet would make the two ranges overlap.
    distances.pairs(io, 309, 96, 141, 175);
    angles.pairs(io, 410, 97, 145, 176);
  }
};

struct VisibilityState {
  std::string name;
  std::vector<std::uint64_t> entities, parameters;
};

struct VisibilityParameter {
  OnePointParameter base;
  // Both are single bits in DWG. The second has no known meaning here, but it is carried through
  // as group 91 so that it is not lost between the two forms.
  Int initialized = 0, unknown = 0;
  std::string name, description;
  std::vector<std::uint64_t> entities;
  std::vector<VisibilityState> states;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    io.b(initialized);
    io.text(name);
    io.text(description);
    io.b(unknown);
    // The references go to the record's handle stream and the counts to its data, so what matters
    // for them is their order among themselves: this list first, then each state's entities and
    // parameters in turn.
    handles(io, entities);
    io.items(states, kConnectionBits);
    for (VisibilityState& s : states) {
      io.text(s.name);
      handles(io, s.entities);
      handles(io, s.parameters);
    }
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockVisibilityParameter");
    io.integer(281, initialized);
    io.text(301, name);
    io.text(302, description);
    io.integer(91, unknown);
    handles(io, 93, 331, entities);
    io.count(92, states);
    // The lists are nested, each with its own count. A state with two entities and no parameters
    // gives 303, 94 (2), 332, 332, 95 (0).
    for (VisibilityState& s : states) {
      io.text(303, s.name);
      handles(io, 94, 332, s.entities);
      handles(io, 95, 333, s.parameters);
    }
  }

 private:
  // The two overloads are the DWG and the DXF form of one list of handles, told apart by their
  // number of arguments. Both need the count walked first, as it sizes the list for the loop.
  template <class IO>
  static void handles(IO& io, std::vector<std::uint64_t>& list) {
    io.handle_items(list);
    for (std::uint64_t& h : list) io.handle(SP, h);
  }
  template <class IO>
  static void handles(IO& io, std::int32_t count_code, std::int32_t code, std::vector<std::uint64_t>& list) {
    io.count(count_code, list);
    for (std::uint64_t& h : list) io.handle(code, h);
  }
};

struct LookupParameter {
  OnePointParameter base;
  Int action = 0;
  std::string label, description;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    // The action's node precedes the texts here and follows them in DXF. Its group there is 94,
    // since the one-point part uses 91 to 93.
    io.bl(action);
    io.text(label);
    io.text(description);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockLookUpParameter");
    io.text(303, label);
    io.text(304, description);
    io.integer(94, action);
  }
};

struct PointParameter {
  OnePointParameter base;
  std::string label, description;
  Vec3 label_point;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    io.text(label);
    io.text(description);
    io.point(label_point);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker("AcDbBlockPointParameter");
    io.text(303, label);
    io.text(304, description);
    io.point(1011, label_point);
  }
};

// ---- actions ----

struct BlockAction {
  BlockElement element;
  Vec3 display;
  std::vector<std::uint64_t> selection;
  std::vector<Int> nodes;
  template <class IO>
  void bits(IO& io) {
    element.bits(io);
    // The DWG order is display point, selection, nodes; DXF gives exactly the reverse. Each count
    // stays directly before its own list in both.
    io.point(display);
    io.handle_items(selection);
    for (std::uint64_t& h : selection) io.handle(SP, h);
    io.items(nodes, 2);
    for (Int& n : nodes) io.bl(n);
  }
  template <class IO>
  void pairs(IO& io) {
    element.pairs(io);
    io.marker("AcDbBlockAction");
    io.count(70, nodes);
    for (Int& n : nodes) io.integer(91, n);
    io.count(71, selection);
    for (std::uint64_t& h : selection) io.handle(330, h);
    io.point(1010, display);
  }
};

// Connections whose DXF groups give all nodes first, then all names.
template <std::size_t N>
struct Connections {
  // N is part of the format: no count is stored, so a wrong N would shift every field that
  // follows. In DWG each node is followed by its name, whichever of the two DXF layouts the action
  // uses.
  Connection at[N];
  template <class IO>
  void bits(IO& io) {
    for (Connection& c : at) c.bits(io);
  }
  template <class IO>
  void pairs(IO& io, std::int32_t node_code, std::int32_t name_code) {
    // With two connections from 92 and 301 this gives 92, 93, 301, 302, while paired gives 92,
    // 301, 93, 302. The codes are the same, so an action must call the layout that its own record
    // type uses.
    for (std::size_t i = 0; i < N; ++i) io.integer(node_code + std::int32_t(i), at[i].node);
    for (std::size_t i = 0; i < N; ++i) io.text(name_code + std::int32_t(i), at[i].name);
  }
  // The DXF groups of each connection side by side.
  template <class IO>
  void paired(IO& io, std::int32_t node_code, std::int32_t name_code) {
    for (std::size_t i = 0; i < N; ++i) at[i].pairs(io, node_code + std::int32_t(i), name_code + std::int32_t(i));
  }
};

// How far a moving or stretching action goes for a unit of its parameter.
struct ActionFactors {
  double x = 0, y = 0;
  Int kind = 0;
  template <class IO>
  void bits(IO& io) {
    io.bd(x);
    io.bd(y);
    // The kind is one raw byte here. PolarStretchAction stores its own as a BL and has its factors
    // in the other order, so it cannot use this struct.
    io.rc(kind);
  }
  template <class IO>
  void pairs(IO& io) {
    io.real(140, x);
    io.real(141, y);
    io.integer(280, kind);
  }
};

// This is a shared part and not a record type of its own: the rotation and scale actions complete
// it through BasePointActionWith.
struct BasePointAction {
  BlockAction action;
  Vec3 offset, base_point;
  Connections<2> base;
  Int dependent = 0;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    io.point(offset);
    // The connections lie between the offset and the flag in DWG, but lead this part's groups in
    // DXF.
    base.bits(io);
    io.b(dependent);
    io.point(base_point);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockActionWithBasePt");
    base.pairs(io, 92, 301);
    io.point(1011, offset);
    io.integer(280, dependent);
    io.point(1012, base_point);
  }
};

struct MoveAction {
  BlockAction action;
  Connections<2> deltas;
  ActionFactors factors;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    deltas.bits(io);
    factors.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockMoveAction");
    deltas.paired(io, 92, 301);
    factors.pairs(io);
  }
};

struct FlipAction {
  BlockAction action;
  Connections<4> connections;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    connections.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockFlipAction");
    connections.pairs(io, 92, 301);
  }
};

struct ArrayAction {
  BlockAction action;
  Connections<4> connections;
  double column_offset = 0, row_offset = 0;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    connections.bits(io);
    io.bd(column_offset);
    io.bd(row_offset);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockArrayAction");
    connections.pairs(io, 92, 301);
    io.real(140, column_offset);
    io.real(141, row_offset);
  }
};

// A scale action ends with a byte DXF does not give, 0 in every file seen.
template <const char* Subclass, std::size_t N, bool TrailingByte>
struct BasePointActionWith {
  BasePointAction base;
  Connections<N> connections;
  template <class IO>
  void bits(IO& io) {
    base.bits(io);
    connections.bits(io);
    // The byte is walked as a constant because DXF has no group that could carry another value.
    // The condition is settled at compile time, so a rotation action has no such byte at all.
    if constexpr (TrailingByte) io.fixed_rc(0);
  }
  template <class IO>
  void pairs(IO& io) {
    base.pairs(io);
    io.marker(Subclass);
    // The codes go on from the base's two connections, which took 92, 93, 301 and 302. A rotation
    // action adds 94 and 303, a scale action 94 to 96 and 303 to 305.
    connections.pairs(io, 94, 303);
  }
};

// The entities a stretch moves and which of their points (grip indexes) it moves.
struct StretchedEntity {
  std::uint64_t entity = 0;
  std::vector<Int> points;
};

struct StretchedNode {
  Int node = 0;
  std::vector<Int> points;
};

struct StretchAction {
  BlockAction action;
  Connections<2> deltas;
  std::vector<Vec3> frame;
  std::vector<StretchedEntity> entities;
  std::vector<StretchedNode> nodes;
  ActionFactors factors;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    deltas.bits(io);
    // A corner takes 128 bits, two doubles of 64 bits each without compression; its z is not
    // stored.
    io.items(frame, 128);
    for (Vec3& p : frame) io.point2(p);
    io.handle_items(entities);
    // One loop can walk both the reference and the point indexes, because the reference goes to
    // the handle stream and does not interrupt the data bits.
    for (StretchedEntity& e : entities) {
      io.handle(SP, e.entity);
      io.items(e.points, 2, true);
      for (Int& i : e.points) io.bl(i);
    }
    // A node takes at least 4 bits: its number and the count of its indexes, each a BL of 2 bits
    // or more.
    io.items(nodes, 4);
    for (StretchedNode& n : nodes) {
      io.bl(n.node);
      io.items(n.points, 2, true);
      for (Int& i : n.points) io.bl(i);
    }
    factors.bits(io);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockStretchAction");
    deltas.paired(io, 92, 301);
    io.count(72, frame);
    for (Vec3& p : frame) io.point2(1011, p);
    io.count(73, entities);
    for (StretchedEntity& e : entities) {
      // An entity of which points 0 and 3 move gives 331, 74 (2), 94 (0), 94 (3). The nodes below
      // use 94 for their indexes too, so the count before them decides where a list ends.
      io.handle(331, e.entity);
      io.count(74, e.points);
      for (Int& i : e.points) io.integer(94, i);
    }
    io.count(75, nodes);
    for (StretchedNode& n : nodes) {
      io.integer(95, n.node);
      io.count(76, n.points);
      for (Int& i : n.points) io.integer(94, i);
    }
    factors.pairs(io);
  }
};

// Only the shape the files seen have is known: no entities with grip indexes (72 of 0)
// and no node indexes (78 of 0); a record of any other shape stays undecoded.
struct PolarStretchNode {
  Int node = 0;
};

struct PolarStretchAction {
  BlockAction action;
  Connections<6> connections;
  std::vector<Vec3> frame;
  std::vector<std::uint64_t> entities;
  std::vector<PolarStretchNode> nodes;
  double y = 0, x = 0;
  Int kind = 0;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    connections.bits(io);
    io.items(frame, 128);
    for (Vec3& p : frame) io.point2(p);
    // This zero stands where the count of entities with grip indexes would be, and the one in the
    // node loop where a node's index count would be. Both have to be walked to keep the fields
    // after them in place.
    io.fixed_bl(0);
    io.handle_items(entities);
    for (std::uint64_t& h : entities) io.handle(SP, h);
    io.items(nodes, 4);
    for (PolarStretchNode& n : nodes) {
      io.bl(n.node);
      io.fixed_bl(0);
    }
    io.bd(y);
    io.bd(x);
    io.bl(kind);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockPolarStretchAction");
    connections.paired(io, 92, 301);
    // The frame's count is 73 here and 72 in StretchAction; in this record 72 is the fixed zero
    // below.
    io.count(73, frame);
    for (Vec3& p : frame) io.point2(1011, p);
    io.fixed_int(72, 0);
    io.count(74, entities);
    for (std::uint64_t& h : entities) io.handle(332, h);
    io.count(75, nodes);
    for (PolarStretchNode& n : nodes) {
      io.integer(76, n.node);
      io.fixed_int(78, 0);
    }
    io.real(141, y);
    io.real(140, x);
    io.integer(77, kind);
  }
};

// One column of a lookup table: the property it looks up and how.
struct LookupColumn {
  Int nodes[3] = {};
  Int unmatched = 0, read_only = 0;
  std::string name, property;
};

// The table is held flat: cells has one text for each row and column, so its length is not stored
// but worked out from the two counts. With 3 rows and 2 columns there are 6 cells, and row 2,
// column 1, both counted from 0, is at 2 * 2 + 1 = 5.
struct LookupAction {
  BlockAction action;
  Int rows = 0;
  std::vector<std::string> cells;
  std::vector<LookupColumn> columns;
  Int flags = 0;
  template <class IO>
  void bits(IO& io) {
    action.bits(io);
    io.bl(rows);
    // The columns are sized here but filled only after the cells, because cell_count needs their
    // number. A column takes at least 8 bits: three BLs of 2 and two flags of 1.
    io.items(columns, 8);
    sized_cells(io);
    for (std::string& c : cells) io.text(c);
    for (LookupColumn& c : columns) {
      for (Int& n : c.nodes) io.bl(n);
      io.b(c.unmatched);
      io.b(c.read_only);
      io.text(c.name);
      io.text(c.property);
    }
    io.b(flags);
  }
  template <class IO>
  void pairs(IO& io) {
    action.pairs(io);
    io.marker("AcDbBlockLookupAction");
    io.integer(92, rows);
    io.count(93, columns);
    io.fixed_text(301, "");
    // Both counts have to be known by now, since a reader sizes the cells from them. The fixed
    // text before this has no field and no DWG counterpart.
    sized_cells(io);
    for (std::string& c : cells) io.text(302, c);
    for (LookupColumn& c : columns) {
      io.fixed_text(303, "");
      for (int i = 0; i < 3; ++i) io.integer(94 + i, c.nodes[i]);
      // DXF alternates flags and texts, where DWG has both flags and then both texts.
      io.integer(282, c.unmatched);
      io.text(305, c.name);
      io.integer(281, c.read_only);
      io.text(304, c.property);
    }
    io.integer(280, flags);
  }

 private:
  // The table's cells, row by row; each is at least a text's length.
  void sized_cells(BitsIn& io) { io.sized_items(cells, cell_count(), 2, true); }
  void sized_cells(BitsOut& io) { io.sized_items(cells, cell_count(), 0); }
  // Nothing to do when writing pairs: the cells are already there and the loop after the call goes
  // through them.
  void sized_cells(PairsOut&) {}
  void sized_cells(PairsIn& io) {
    const Int n = cell_count();
    // A cell takes a pair of its own, so a table with more cells than there are pairs left cannot
    // be complete. Testing this before the resize keeps a wrong row count from reserving a huge
    // list.
    if (n < 0 || std::uint64_t(n) > io.left()) return io.fail();
    cells.resize(std::size_t(n));
  }
  // A negative row count gives -1, which callers can tell from an empty table's 0. With both
  // counts within 32 bits the product fits the 64 bits of Int.
  Int cell_count() const { return rows < 0 ? -1 : rows * Int(columns.size()); }
};

// ---- the graph and the block's ties ----

struct GraphNode {
  Int id = 0, flags = 0, next = 0;
  std::uint64_t expression = 0;
  Int edges[4] = {};
};

struct GraphEdge {
  Int values[10] = {};
};

// An edge's groups: its id, next, first incoming edge, two more, five outgoing.
constexpr std::int32_t kEdgeCodes[10] = {92, 93, 94, 91, 91, 92, 92, 92, 92, 92};

struct EvaluationGraph {
  Int first = 0, first_copy = 0;
  std::vector<GraphNode> nodes;
  std::vector<GraphEdge> edges;
  template <class IO>
  void bits(IO& io) {
    io.bl(first);
    io.bl(first_copy);
    // The least a node takes is 14 bits: seven BLs, three for its own numbers and four for its
    // edges, at 2 bits each. Its expression is not counted, as the reference lies in the handle
    // stream.
    io.items(nodes, 14);
    for (GraphNode& n : nodes) {
      io.bl(n.id);
      io.bl(n.flags);
      io.bl(n.next);
      // The graph owns its expressions, which the owner kind of reference says here and group 360
      // says in DXF.
      io.handle(RefKind::HardOwner, n.expression);
      for (Int& e : n.edges) io.bl(e);
    }
    // An edge is ten BLs, so 20 bits at least.
    io.items(edges, 20);
    for (GraphEdge& e : edges)
      for (Int& v : e.values) io.bl(v);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbEvalGraph");
    io.integer(96, first);
    io.integer(97, first_copy);
    // DXF gives no count of nodes, so the list goes on while another node starts with 91. A node
    // must take exactly four 92 groups: the next 92 after them is the first edge's id, not a fifth
    // edge of the node.
    for (std::size_t i = 0; io.another(nodes, i, 91); ++i) {
      GraphNode& n = nodes[i];
      io.integer(91, n.id);
      io.integer(93, n.flags);
      io.integer(95, n.next);
      io.handle(360, n.expression);
      for (Int& e : n.edges) io.integer(92, e);
    }
    // An edge both starts and ends with 92, so where one stops and the next begins follows from
    // the ten groups alone.
    for (std::size_t i = 0; io.another(edges, i, 92); ++i)
      for (int k = 0; k < 10; ++k) io.integer(kEdgeCodes[k], edges[i].values[k]);
  }
};

struct RepresentationData {
  Int version = 0;
  std::uint64_t block = 0;
  template <class IO>
  void bits(IO& io) {
    io.bs(version);
    io.handle(HP, block);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbBlockRepresentationData");
    io.integer(70, version);
    io.handle(340, block);
  }
};

// It names its dynamic block, which DXF leaves out: the block record owns the
// extension dictionary that owns the preventer.
struct PurgePreventer {
  Int version = 0;
  std::uint64_t block = 0;
  template <class IO>
  void bits(IO& io) {
    io.bs(version);
    io.handle(HP, block);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbDynamicBlockPurgePreventer");
    io.integer(70, version);
  }
  // Finds the block for a record that comes from DXF, where pairs leaves it at 0. It goes up two
  // owners, from the preventer to the dictionary and from there to the block record. This has to
  // happen before bits writes the reference. It gives false when there is no lookup or object, the
  // dictionary is not found or it has no owner.
  bool resolve(const EncodeContext& ctx) {
    if (!ctx.lookup || !ctx.object) return false;
    const DwgObject* dictionary = ctx.lookup->object(ctx.object->owner);
    block = dictionary ? dictionary->owner : 0;
    return block != 0;
  }
};

// Named arrays are needed because a string literal cannot be a template argument. The text is
// written as the subclass marker, so its spelling and capitals are part of the format.
constexpr char kVisibilityGrip[] = "AcDbBlockVisibilityGrip";
constexpr char kLookupGrip[] = "AcDbBlockLookUpGrip";
constexpr char kRotationGrip[] = "AcDbBlockRotationGrip";
constexpr char kPolarGrip[] = "AcDbBlockPolarGrip";
constexpr char kXyGrip[] = "AcDbBlockXYGrip";
constexpr char kAlignmentGrip[] = "AcDbBlockAlignmentGrip";
constexpr char kLinearGrip[] = "AcDbBlockLinearGrip";
constexpr char kRotationAction[] = "AcDbBlockRotationAction";
constexpr char kScaleAction[] = "AcDbBlockScaleAction";

}  // namespace

// A struct takes part only once it is listed here under its record type. The shared parts, such as
// BlockGrip and TwoPointParameter, are not listed, as they occur just inside other records. The
// type name cannot be derived from the marker: BLOCKROTATEACTION has AcDbBlockRotationAction.
void add_dynamic_block_codecs(std::vector<ObjectCodec>& list) {
  list.push_back(walked_codec<EvaluationGraph>("ACAD_EVALUATION_GRAPH"));
  list.push_back(walked_codec<RepresentationData>("ACDB_BLOCKREPRESENTATION_DATA"));
  list.push_back(walked_codec<PurgePreventer>("ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"));
  list.push_back(walked_codec<GripLocation>("BLOCKGRIPLOCATIONCOMPONENT"));
  list.push_back(walked_codec<PlainGrip<kVisibilityGrip>>("BLOCKVISIBILITYGRIP"));
  list.push_back(walked_codec<PlainGrip<kLookupGrip>>("BLOCKLOOKUPGRIP"));
  list.push_back(walked_codec<PlainGrip<kRotationGrip>>("BLOCKROTATIONGRIP"));
  list.push_back(walked_codec<PlainGrip<kPolarGrip>>("BLOCKPOLARGRIP"));
  list.push_back(walked_codec<PlainGrip<kXyGrip>>("BLOCKXYGRIP"));
  list.push_back(walked_codec<OrientedGrip<kAlignmentGrip>>("BLOCKALIGNMENTGRIP"));
  list.push_back(walked_codec<OrientedGrip<kLinearGrip>>("BLOCKLINEARGRIP"));
  list.push_back(walked_codec<FlipGrip>("BLOCKFLIPGRIP"));
  list.push_back(walked_codec<AlignmentParameter>("BLOCKALIGNMENTPARAMETER"));
  list.push_back(walked_codec<BasePointParameter>("BLOCKBASEPOINTPARAMETER"));
  list.push_back(walked_codec<FlipParameter>("BLOCKFLIPPARAMETER"));
  list.push_back(walked_codec<LinearParameter>("BLOCKLINEARPARAMETER"));
  list.push_back(walked_codec<LookupParameter>("BLOCKLOOKUPPARAMETER"));
  list.push_back(walked_codec<PointParameter>("BLOCKPOINTPARAMETER"));
  list.push_back(walked_codec<PolarParameter>("BLOCKPOLARPARAMETER"));
  list.push_back(walked_codec<RotationParameter>("BLOCKROTATIONPARAMETER"));
  list.push_back(walked_codec<VisibilityParameter>("BLOCKVISIBILITYPARAMETER"));
  list.push_back(walked_codec<XyParameter>("BLOCKXYPARAMETER"));
  list.push_back(walked_codec<ArrayAction>("BLOCKARRAYACTION"));
  list.push_back(walked_codec<FlipAction>("BLOCKFLIPACTION"));
  list.push_back(walked_codec<LookupAction>("BLOCKLOOKUPACTION"));
  list.push_back(walked_codec<MoveAction>("BLOCKMOVEACTION"));
  list.push_back(walked_codec<PolarStretchAction>("BLOCKPOLARSTRETCHACTION"));
  list.push_back(walked_codec<BasePointActionWith<kRotationAction, 1, false>>("BLOCKROTATEACTION"));
  // The arguments after the marker set the DWG layout: a scale action has three more connections
  // and the trailing byte, a rotation action one connection and no byte.
  list.push_back(walked_codec<BasePointActionWith<kScaleAction, 3, true>>("BLOCKSCALEACTION"));
  list.push_back(walked_codec<StretchAction>("BLOCKSTRETCHACTION"));
}

}  // namespace quodra::dwg::obj
