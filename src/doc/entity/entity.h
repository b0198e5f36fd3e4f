// Entity: one drawing entity, its geometry of one of thirty kinds, its common
// properties and its handle; and the copy-on-write sharing of entity records.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/box.h"
#include "doc/common.h"
#include "doc/entity/annotation_kinds.h"
#include "doc/entity/curve_kinds.h"
#include "doc/entity/fill_kinds.h"
#include "doc/entity/insert_kind.h"
#include "doc/entity/sheet_kinds.h"
#include "doc/entity/text_kinds.h"
#include "doc/handle.h"

namespace quodra::doc {

/// The thirty kinds in their declared order.
enum class KindTag : std::uint8_t {
  Line, Point, Circle, Arc, Ellipse, LwPolyline, Polyline3d, Spline, Helix, Ray, XLine,
  Text, MText, AttDef, Insert, Dimension, MLine, Leader, MLeader, Hatch, Solid, Trace,
  Face3d, Region, Viewport, Image, Wipeout, Table, Tolerance, Unknown,
};
inline constexpr std::size_t kKindCount = 30;

/// The "type" tag of a kind in the structured form ("line", "lwPolyline", "mText" …).
std::string_view kind_type_name(KindTag tag);

namespace detail {
// Records up to this size are held inline; larger ones live in a Box so that a plain
// line costs little. The size of EntityKind is the largest inline record plus a tag.
inline constexpr std::size_t kInlineKindBytes = 48;
template <class T>
using KindSlot = std::conditional_t<(sizeof(T) <= kInlineKindBytes), T, base::Box<T>>;

template <class T>
const T& unbox(const T& v) { return v; }
template <class T>
T& unbox(T& v) { return v; }
template <class T>
const T& unbox(const base::Box<T>& v) { return *v; }
template <class T>
T& unbox(base::Box<T>& v) { return *v; }
}  // namespace detail

/// The geometry of an entity: exactly one of the thirty kind records. Ray and XLine
/// both hold a RayLine, Trace a Solid and AttDef an Attrib, as distinct types.
/// Value semantics: copies are deep; == is true for the same kind with equal records.
class EntityKind {
 public:
  using Storage = std::variant<
      detail::KindSlot<Line>, detail::KindSlot<Point>, detail::KindSlot<Circle>, detail::KindSlot<Arc>,
      detail::KindSlot<Ellipse>, detail::KindSlot<LwPolyline>, detail::KindSlot<Polyline3d>,
      detail::KindSlot<Spline>, detail::KindSlot<Helix>, detail::KindSlot<Ray>, detail::KindSlot<XLine>,
      detail::KindSlot<Text>, detail::KindSlot<MText>, detail::KindSlot<AttDef>, detail::KindSlot<Insert>,
      detail::KindSlot<Dimension>, detail::KindSlot<MLine>, detail::KindSlot<Leader>,
      detail::KindSlot<MLeader>, detail::KindSlot<Hatch>, detail::KindSlot<Solid>, detail::KindSlot<Trace>,
      detail::KindSlot<Face3d>, detail::KindSlot<Region>, detail::KindSlot<Viewport>,
      detail::KindSlot<Image>, detail::KindSlot<Wipeout>, detail::KindSlot<Table>,
      detail::KindSlot<Tolerance>, detail::KindSlot<Unknown>>;

  EntityKind() : v_(Line{}) {}
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, EntityKind>)
  EntityKind(T&& record)  // NOLINT: implicit from any kind record
      : v_(std::in_place_type<detail::KindSlot<std::remove_cvref_t<T>>>, std::forward<T>(record)) {}

  KindTag tag() const { return static_cast<KindTag>(v_.index()); }

  /// The record when the geometry is of kind T, else null.
  template <class T>
  const T* get_if() const {
    const auto* slot = std::get_if<detail::KindSlot<T>>(&v_);
    return slot ? &detail::unbox(*slot) : nullptr;
  }
  template <class T>
  T* get_if() {
    auto* slot = std::get_if<detail::KindSlot<T>>(&v_);
    return slot ? &detail::unbox(*slot) : nullptr;
  }
  template <class T>
  bool is() const { return std::holds_alternative<detail::KindSlot<T>>(v_); }

  /// Calls f with the kind's record (T& or const T&), boxes unwrapped.
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit([&](const auto& slot) -> decltype(auto) { return f(detail::unbox(slot)); }, v_);
  }
  template <class F>
  decltype(auto) visit(F&& f) {
    return std::visit([&](auto& slot) -> decltype(auto) { return f(detail::unbox(slot)); }, v_);
  }

  friend bool operator==(const EntityKind&, const EntityKind&);  // entity_geometry_eq

 private:
  Storage v_;
};

/// True when both are of the same kind and their records are equal field by field:
/// reals exactly (NaN unequal to itself, +0 equal to −0), texts byte for byte, lists
/// in order.
bool entity_geometry_eq(const EntityKind& a, const EntityKind& b);

/// An independent copy of the geometry (every string and list copied).
inline EntityKind clone_entity_geometry(const EntityKind& k) { return k; }

struct Entity {
  Handle handle;
  Common common;
  EntityKind kind;
  friend bool operator==(const Entity&, const Entity&);  // entity_eq
};

/// Equal handles, equal common properties and equal geometry (entity_geometry_eq).
bool entity_eq(const Entity& a, const Entity& b);

/// An independent copy with the same handle.
inline Entity clone_entity(const Entity& e) { return e; }

/// How stores and drawing copies hold entities: shared, reference-counted, immutable
/// while shared. Entity records are never weak-referenced.
using SharedEntity = std::shared_ptr<const Entity>;

SharedEntity make_shared_entity(Entity e);

/// Write access to a shared entity record: in place when this holder's reference is
/// the only one, otherwise through a fresh private copy that replaces the reference.
/// Safe while other threads hold references to the record.
Entity& entity_make_mut(SharedEntity& holder);

}  // namespace quodra::doc
