// Similar-object matching.
#include "engine/selection/select_similar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "engine/forms/entity_names.h"
#include "engine/spatial/shown.h"

namespace quodra::engine {

namespace {

// The style name of the kinds that have one.
std::optional<std::string_view> object_style(const doc::EntityKind& k) {
  if (const auto* t = k.get_if<doc::Text>()) return t->style;
  if (const auto* t = k.get_if<doc::MText>()) return t->style;
  if (const auto* a = k.get_if<doc::AttDef>()) return a->text.style;
  if (const auto* d = k.get_if<doc::Dimension>()) return d->style;
  if (const auto* l = k.get_if<doc::Leader>()) return l->style;
  if (const auto* m = k.get_if<doc::MLeader>()) return m->style;
  // Hatches have no style field in this comparison; their pattern name takes its place.
  if (const auto* h = k.get_if<doc::Hatch>()) return h->pattern;
  if (const auto* t = k.get_if<doc::Table>()) return t->style;
  return std::nullopt;
}

// Block references by their block, raster images by their name (their path without one).
std::optional<std::string_view> object_name(const doc::EntityKind& k) {
  if (const auto* i = k.get_if<doc::Insert>()) return i->block;
  // Because the path stands in for an empty name, an image named "a.png" equals an unnamed one
  // whose path is "a.png".
  if (const auto* i = k.get_if<doc::Image>()) return i->name.empty() ? i->path : i->name;
  return std::nullopt;
}

// Two missing names are equal, while a missing name never equals a present one. This lets lines
// pass the name test among themselves.
bool optional_names_equal(std::optional<std::string_view> a, std::optional<std::string_view> b) {
  if (!a || !b) return !a && !b;
  return base::ascii_iequal(*a, *b);
}

// Each property is compared only if its bit is set in the mode: 130 is 128 + 2, so name and layer
// count and a different color does not matter.
bool similar(const doc::Entity& ref, const doc::Entity& c, std::uint32_t mode) {
  if (!base::ascii_iequal(entity_dxf_name(ref.kind), entity_dxf_name(c.kind))) return false;
  const doc::Common &a = ref.common, &b = c.common;
  if ((mode & kSimilarColor) && !(a.color == b.color)) return false;
  if ((mode & kSimilarLayer) && !base::ascii_iequal(a.layer, b.layer)) return false;
  if ((mode & kSimilarLinetype) && !base::ascii_iequal(a.linetype, b.linetype)) return false;
  // The tolerance is relative to the larger scale but never below 1e-9: 1 and 1 + 5e-10 match, 1
  // and 1.00001 do not. The negated <= also makes a NaN scale count as different.
  if ((mode & kSimilarLtscale) &&
      !(std::abs(a.ltscale() - b.ltscale()) <= 1e-9 * std::max({std::abs(a.ltscale()), std::abs(b.ltscale()), 1.0})))
    return false;
  if ((mode & kSimilarLineweight) && !(a.lineweight == b.lineweight)) return false;
  if ((mode & kSimilarPlotStyle) && !base::ascii_iequal(a.plot_style(), b.plot_style())) return false;
  if (mode & kSimilarObjectStyle) {
    // Kinds without a style pass; a candidate with one needs a reference with the same.
    if (auto cs = object_style(c.kind)) {
      auto rs = object_style(ref.kind);
      if (!rs || !base::ascii_iequal(*rs, *cs)) return false;
    }
  }
  if ((mode & kSimilarName) && !optional_names_equal(object_name(ref.kind), object_name(c.kind))) return false;
  return true;
}

}  // namespace

bool select_similar_matches(const doc::Drawing& d, std::span<const doc::Entity> refs, std::uint32_t mode,
                            const doc::Entity& candidate) {
  // Visibility is checked for the candidate only; a reference does not have to be shown.
  if (!entity_is_selectable(d, candidate)) return false;
  // One reference must match in everything the mode asks for; properties are not combined across
  // references. Without references nothing matches.
  return std::any_of(refs.begin(), refs.end(), [&](const doc::Entity& r) { return similar(r, candidate, mode); });
}

}  // namespace quodra::engine
