// Annotation scales: the factor of a scale, the two standard lists a new drawing
// starts from, the drawing's current scale, and whether an annotative object is drawn
// plain, enlarged by the current scale or not at all.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "doc/common.h"
#include "doc/properties.h"

namespace quodra::doc {

struct Drawing;
struct Entity;
class EntityKind;

/// drawing_units / paper_units; 1 when a unit or the factor is not finite and positive.
double anno_scale_factor(const AnnoScale& s);
/// "1:1" … "1:100", then "2:1" … "100:1": 17 scales.
std::vector<AnnoScale> default_anno_scales();
/// The 17 default scales followed by the 16 architectural inch-to-foot scales.
std::vector<AnnoScale> default_and_imperial_anno_scales();

/// The scale CANNOSCALE names (a Text, trimmed; "1:1" otherwise), as the drawing's list
/// writes it; 1:1 with units 1 and 1 when the first scale of that name is not usable or
/// none matches.
AnnoScale current_anno_scale(const Drawing& drawing);

/// The kinds whose size follows an annotation scale: texts, multiline texts, block
/// references, dimensions, multileaders and hatches.
bool takes_anno_scales(const EntityKind& kind);

/// Whether the entity's style (or block, or HPANNOTATIVE for hatches) is annotative: a
/// new object of that kind and style takes the current annotation scale.
bool entity_is_annotative(const Drawing& drawing, const EntityKind& kind);
bool entity_is_annotative(const Drawing& drawing, const Entity& entity);

/// How an entity is shown at the drawing's current annotation scale.
struct AnnoVisibility {
  enum class Kind : std::uint8_t { Plain, Scaled, Hidden };
  Kind kind = Kind::Plain;
  double factor = 1.0;  // for Scaled
  static AnnoVisibility plain() { return {}; }
  static AnnoVisibility scaled(double f) { return {Kind::Scaled, f}; }
  static AnnoVisibility hidden() { return {Kind::Hidden, 1.0}; }
  friend bool operator==(const AnnoVisibility&, const AnnoVisibility&) = default;
};

/// Plain for an entity without scales (or of a kind that takes none); in a layout's
/// paper space Scaled by 1; otherwise Scaled by the current factor when one of its
/// scales matches it, else Hidden under ANNOALLVISIBLE 0, else Scaled by its first
/// scale's factor.
AnnoVisibility shown_at_anno_scale(const Drawing& drawing, const Entity& entity);

/// The same decision where annotation is shown at `current_factor` drawing units per
/// paper unit instead of the current scale's (a floating viewport shows model space at
/// its own scale): Plain for an entity without scales, Scaled by that factor when one of
/// its scales matches it, else Hidden under ANNOALLVISIBLE 0, else Scaled by its first
/// scale's factor. A factor that is not finite and positive counts as 1.
AnnoVisibility shown_at_anno_factor(const Drawing& drawing, const Entity& entity, double current_factor);

/// True when one of the entity's scales has that name (ASCII case ignored).
bool common_has_anno_scale(const Common& common, std::string_view name);

/// On: an entity of a kind that takes scales and has none gets exactly that scale.
/// Off: its scales are emptied, whatever the kind.
void set_entity_annotative(Entity& entity, bool on, const AnnoScale& scale);

/// The paper-orientation flag of the AcadAnnoPO extended data: its first 1070 item,
/// read as a non-zero integer.
bool anno_po_flag(const Common& common);

}  // namespace quodra::doc
