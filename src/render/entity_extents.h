// The box an entity covers in its space, kind by kind, and the box of a whole space:
// one measure for the spatial index, zoom, plotting windows and the saved header's
// drawing extents. Curves are bounded exactly (arcs, bulges, elliptical arcs) or
// closely (splines, by points along them within their control points); texts by their
// laid-out frames; block references by their block's content, moved, turned and scaled
// as drawn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "geom/types.h"

namespace quodra::doc {
struct BlockDefinition;
struct Drawing;
struct Entity;
}  // namespace quodra::doc

namespace quodra::render {

/// One measuring pass: the content box of each block met, so that a block referenced
/// many times (or by its own content) is measured once, and whether block members and
/// attributes on layers that are off count (frozen layers never do). Valid for one
/// unchanged drawing; not shared between threads.
struct ExtentsMemo {
  bool include_off_layers = false;
  std::unordered_map<const doc::BlockDefinition*, geom::Extents> content;
  std::unordered_set<const doc::BlockDefinition*> open;
  /// Lower-cased names of the layers whose objects do not count, gathered at first need.
  std::optional<std::unordered_set<std::string>> excluded_layers;
};

/// The entity's box; empty when it covers nothing (a blank text, a ray or construction
/// line, a reference to a missing block without attributes). Unlike `Extents::add`,
/// numbers that overflowed stay in the box (an infinite corner), so callers can tell
/// them apart. Block references recurse into their block, at most 16 levels deep; a
/// fresh pass leaves out block members on layers that are off.
geom::Extents entity_extents(const doc::Drawing& drawing, const doc::Entity& entity);
geom::Extents entity_extents(const doc::Drawing& drawing, const doc::Entity& entity, ExtentsMemo& memo);

/// The box of model space (no layout) or of the named layout's paper space (the name
/// matched exactly): every entity that is visible, not on a frozen layer and not hidden
/// (layers that are off count). Chunks are measured in parallel; corners that are not
/// finite are left out.
geom::Extents space_extents(const doc::Drawing& drawing, std::optional<std::string_view> layout);

}  // namespace quodra::render
