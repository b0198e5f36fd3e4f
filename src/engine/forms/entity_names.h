// The two names of every entity kind (a display name for people, a DXF type name) and
// the filter of entity queries by selection, type, layer and window.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// The display name of each kind, in kind order ("Line", "Polyline", "Block
/// Reference", … "Proxy"): shown to users in messages, censuses and the properties
/// palette, and accepted as a type filter.
extern const std::array<std::string_view, doc::kKindCount> ENTITY_TYPE_NAMES;

/// The kind's name from ENTITY_TYPE_NAMES: "Line", "Polyline" for LwPolyline, "Block
/// Reference" for Insert, "Proxy" for Unknown.
std::string_view entity_display_name(const doc::EntityKind& kind);
/// "LINE", "LWPOLYLINE", "INSERT", "ACAD_TABLE"; an Unknown entity's own stored type.
std::string_view entity_dxf_name(const doc::EntityKind& kind);

struct EntityQueryWindow {
  geom::Vec2 min, max;  // ordered by the caller
  bool crossing = true;
  /// The window test of the drawing context: inside, or with crossing inside or crossing.
  std::function<bool(const doc::Entity&, geom::Vec2 min, geom::Vec2 max, bool crossing)> test;
};

/// Each present field must pass; type and layer are already ASCII lower-cased.
struct EntityQueryFilter {
  std::optional<std::unordered_set<doc::Handle>> selected;
  std::optional<std::string> type;
  std::optional<std::string> layer;
  std::optional<EntityQueryWindow> window;
};

bool entity_query_matches(const EntityQueryFilter& filter, const doc::Entity& entity);

}  // namespace quodra::engine
