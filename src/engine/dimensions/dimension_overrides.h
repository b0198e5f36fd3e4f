// What the dimension commands and the dimension-style commands share about overrides,
// break objects and associations: the objects that break dimensions with their curves,
// overrides taken out by field, the argument keys that name overrides or style fields,
// dimension styles indexed by name, the override call itself, and the references of a
// dimension's definition points to the objects under them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/drawing.h"
#include "doc/entity/annotation_kinds.h"
#include "doc/entity_store.h"
#include "engine/session/catalog.h"
#include "geom/curve.h"

namespace quodra::engine {

struct Session;

/// The most objects one dimension break call takes as breaking candidates.
inline constexpr std::size_t kMaxBreakCandidates = 20000;

struct BreakObject {
  doc::Handle handle;
  std::vector<geom::Curve> curves;
};
/// The entities of a space in draw order with their curves, at most `limit`: without a
/// list every kind but texts, multiline texts and dimensions; with one, exactly the
/// listed entities of the space, whatever their kind.
std::vector<BreakObject> break_object_curves(const doc::EntityStore& space,
                                             const std::optional<std::vector<doc::Handle>>& handles, std::size_t limit);

/// Removes and answers, in key order, every override whose key names the same style
/// field as `name` (a DIMxxx name or a field key, any case); others stay.
std::vector<std::pair<std::string, base::JsonValue>> take_overrides_of_field(doc::DimOverrides& overrides,
                                                                            std::string_view name);

using ArgumentMap = std::map<std::string, base::JsonValue>;
/// The members of the call but "clear", "handle" and "handles": the dimension variables to set.
ArgumentMap override_args_map(const nlohmann::json& args);
/// The members of the call but "name" and "current".
ArgumentMap dim_style_args_map(const nlohmann::json& args);

/// By name with A-Z lower-cased; a later style of the same name wins.
std::unordered_map<std::string, std::pair<std::string, std::string>> dim_style_posts_by_name(
    const std::vector<doc::DimStyle>& styles);
std::unordered_map<std::string, std::string> dim_style_text_styles_by_name(const std::vector<doc::DimStyle>& styles);

/// Sets the overrides named by the call's DimStyle field or DIMxxx members on its
/// dimensions (`handles`, `handle` or the selection), or with `clear` removes them (all
/// of them, or those of the named fields); names that map to no field and values the
/// field cannot take (not finite, out of range, wrong kind) are reported as ignored.
/// {"changed", "ignored"} and "locked".
HandlerResult dimoverride_apply(Session& session, const nlohmann::json& args);

/// The points of a space's objects that a dimension's definition points can attach to,
/// sorted for look-up, so that attaching many dimensions does not walk the space for
/// each of their points.
class DimensionSnapIndex {
 public:
  explicit DimensionSnapIndex(const doc::EntityStore& space);

  /// The references of the dimension's definition points to the objects whose snap
  /// points they lie on (the first such object in draw order): p13 and p14 of linear and
  /// aligned ones, p13, p14, defpt and p15 of angular ones, p13 to p15 of three-point
  /// angular and arc length ones, p13 of ordinate ones, and the measured circle or arc
  /// of radius and diameter ones.
  std::vector<doc::DimAssoc> associate(const doc::Dimension& dim) const;

 private:
  struct Entry {
    geom::Vec2 at;
    std::size_t order = 0;  // draw order, then the snap's place in its object's list
    doc::Handle handle;
    doc::DimSnap snap;
    double radius = 0.0;  // of a circle or arc, at its centre snap
  };
  /// The first entry in order within the tolerance of the point that passes the test.
  template <class Test>
  const Entry* first_near(geom::Vec2 p, Test&& test) const;

  std::vector<Entry> entries_;  // by x
};

}  // namespace quodra::engine
