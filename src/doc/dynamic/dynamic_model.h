// The model of a dynamic block: its parameters, actions and grips, read on demand from
// the evaluation graph that the drawing keeps among its stored objects.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/drawing.h"

namespace quodra::doc {

/// The allowed values of a distance. Bits of `flags`: 1 minimum, 2 maximum, 4 increment,
/// 8 list.
struct ValueSet {
  std::int32_t flags = 0;
  double minimum = 0.0, maximum = 0.0, increment = 0.0;
  std::vector<double> list;
  friend bool operator==(const ValueSet&, const ValueSet&) = default;
};

struct VisibilityState {
  std::string name;
  std::vector<Handle> visible;  ///< block entities shown in the state
  std::vector<Handle> active;   ///< graph objects (parameters, grips) in force in the state
  friend bool operator==(const VisibilityState&, const VisibilityState&) = default;
};

struct LinearParam {
  Vec3 base, end;
  std::string label, description;
  ValueSet values;
  bool from_midpoint = false;
  friend bool operator==(const LinearParam&, const LinearParam&) = default;
};
/// The two-point kinds the evaluation does not act on; `type` tells them apart.
struct TwoPointParam {
  enum class Type { Polar, Xy, Rotation, Alignment, Flip } type = Type::Polar;
  Vec3 base, end;
  friend bool operator==(const TwoPointParam&, const TwoPointParam&) = default;
};
struct PointParam {
  Vec3 at;
  std::string label, description;
  friend bool operator==(const PointParam&, const PointParam&) = default;
};
struct VisibilityParam {
  Vec3 at;
  std::string label, description;
  std::vector<Handle> controlled;
  std::vector<VisibilityState> states;
  friend bool operator==(const VisibilityParam&, const VisibilityParam&) = default;
};
struct LookupParam {
  Vec3 at;
  std::string label, description;
  friend bool operator==(const LookupParam&, const LookupParam&) = default;
};
struct BasePointParam {
  Vec3 at;
  friend bool operator==(const BasePointParam&, const BasePointParam&) = default;
};
struct OtherParam {
  std::string dxf_type;  ///< upper case
  friend bool operator==(const OtherParam&, const OtherParam&) = default;
};
using ParameterKind = std::variant<LinearParam, TwoPointParam, PointParam, VisibilityParam, LookupParam, BasePointParam, OtherParam>;

struct DynamicParameter {
  std::int32_t node = 0;
  Handle handle;
  std::string element;
  bool show_properties = false;
  ParameterKind kind;
  std::vector<std::int32_t> grips;  ///< at most 2
  friend bool operator==(const DynamicParameter&, const DynamicParameter&) = default;
};

struct StretchVertices {
  Handle handle;
  std::vector<std::int32_t> indices;
  friend bool operator==(const StretchVertices&, const StretchVertices&) = default;
};
struct LookupColumn {
  std::int32_t node = 0;
  std::string property;
  bool lookup = false;  ///< the lookup parameter's own column
  std::string unmatched;
  friend bool operator==(const LookupColumn&, const LookupColumn&) = default;
};

struct StretchAction {
  std::vector<Vec2> frame;
  std::vector<StretchVertices> vertices;
  double multiplier = 0.0, angle_offset = 0.0;
  friend bool operator==(const StretchAction&, const StretchAction&) = default;
};
struct LookupAction {
  std::vector<LookupColumn> columns;
  std::vector<std::vector<std::string>> rows;
  friend bool operator==(const LookupAction&, const LookupAction&) = default;
};
struct MoveAction {
  double multiplier = 0.0, angle_offset = 0.0;
  friend bool operator==(const MoveAction&, const MoveAction&) = default;
};
/// Actions that have no effect on the evaluated geometry; `type` tells them apart.
struct PlainAction {
  enum class Type { Scale, Rotate, Flip, Array, PolarStretch } type = Type::Scale;
  friend bool operator==(const PlainAction&, const PlainAction&) = default;
};
struct OtherAction {
  std::string dxf_type;
  friend bool operator==(const OtherAction&, const OtherAction&) = default;
};
using ActionKind = std::variant<StretchAction, LookupAction, MoveAction, PlainAction, OtherAction>;

struct ActionConnection {
  std::int32_t node = 0;
  std::string property;
  friend bool operator==(const ActionConnection&, const ActionConnection&) = default;
};

struct DynamicAction {
  std::int32_t node = 0;
  Handle handle;
  std::string name;
  Vec3 at;
  std::vector<Handle> selection;
  std::vector<ActionConnection> connections;  ///< two for move and stretch, else none
  ActionKind kind;
  friend bool operator==(const DynamicAction&, const DynamicAction&) = default;
};

struct GripNode {
  std::int32_t node = 0;
  Handle handle;
  friend bool operator==(const GripNode&, const GripNode&) = default;
};

/// Lists keep graph order. The model owns everything and refers to nothing in the drawing.
struct DynamicBlockModel {
  std::vector<DynamicParameter> parameters;
  std::vector<DynamicAction> actions;
  std::vector<std::string> other;  ///< stored type names of every other node, grips included
  std::vector<GripNode> grip_nodes;
  friend bool operator==(const DynamicBlockModel&, const DynamicBlockModel&) = default;
};

/// The model of the named block (trimmed, ASCII case ignored; "*Model_Space" for a
/// drawing that is a dynamic block's own), absent when it carries no evaluation graph.
/// Malformed values read as defaults; every read is bounded.
std::optional<DynamicBlockModel> read_dynamic_block(const Drawing& d, std::string_view block_name);

/// One run of groups after a subclass marker (code 100), named by the marker.
struct TagSection {
  std::string_view name;
  std::span<const RawTag> tags;
};
/// The groups cut at their subclass markers; the first section (empty name) holds the
/// groups before the first marker.
std::vector<TagSection> split_tag_sections(std::span<const RawTag> tags);

/// A forward-only reader over the groups of one stored object (or one section of it).
/// Each read scans from the next unread group to the first with the wanted code and
/// consumes everything up to and including it. Every scan counts the groups it looks at
/// against a budget proportional to the groups, so reads of groups that are missing cost
/// a bounded number of steps however many there are.
class PairCursor {
 public:
  explicit PairCursor(std::span<const RawTag> tags);

  /// The next group with that code, or null.
  const RawTag* find(std::int32_t code);
  /// The text, trimmed of Unicode white space, as a signed 32-bit decimal; 0 when absent
  /// or not such a number.
  std::int32_t next_int(std::int32_t code);
  /// The text, trimmed, as a finite real; 0 otherwise.
  double next_real(std::int32_t code);
  /// The text as it stands; empty when absent.
  std::string next_text(std::int32_t code);
  std::optional<Handle> next_handle(std::int32_t code);
  /// Up to n handles, never more attempts than groups left; a text that is no handle
  /// adds nothing.
  std::vector<Handle> next_handles(std::int32_t code, std::int32_t n);
  /// x from `first`, y from `first` + 10, and z when the group right after is `first` + 20.
  Vec3 point(std::int32_t first = 1010);
  /// How many reads a counted list of n may make: 0 for a negative n, and never more
  /// than the groups left.
  std::size_t count(std::int32_t n) const;

 private:
  std::span<const RawTag> tags_;
  std::size_t pos_ = 0, visits_ = 0, budget_;
};

/// n visibility states in a row: each its name (303), then its visible (94 counting 332)
/// and active (95 counting 333) handle lists. The caller bounds n (`count`).
std::vector<VisibilityState> read_visibility_states(PairCursor& c, std::size_t n);
/// n lookup columns in a row, each starting past a 303 group: 94, 282, 305, 304.
std::vector<LookupColumn> read_lookup_columns(PairCursor& c, std::size_t n);

/// The `base` and `end` points of an object's "AcDbBlock2PtParameter" section.
std::pair<Vec3, Vec3> read_two_point_params(const std::vector<TagSection>& sections);
/// The `at` point of an object's "AcDbBlock1PtParameter" section.
Vec3 read_one_point_param(const std::vector<TagSection>& sections);
/// The two parameter outputs (92 with 301, 93 with 302) that drive an action; missing
/// values read as 0 and empty.
std::vector<ActionConnection> read_action_connections(std::span<const RawTag> section);

/// The first parameter with that graph id, or null.
const DynamicParameter* find_parameter(const std::vector<DynamicParameter>& parameters, std::int32_t node);

/// The first state of that name (ASCII case ignored), or null.
const VisibilityState* find_state_by_name(const std::vector<VisibilityState>& states, std::string_view name);

/// The labels a parameter shows its value under; empty for kinds without one.
std::string_view parameter_label(const ParameterKind& k);
/// "linear", "polar", …: the tag of the kind in structured forms.
std::string_view parameter_kind_name(const ParameterKind& k);
std::string_view action_kind_name(const ActionKind& k);

}  // namespace quodra::doc
