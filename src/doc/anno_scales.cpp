// The standard annotation scale lists.
#include "doc/anno_scales.h"

#include <cmath>
#include <string>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::doc {

// Gives how many drawing units one paper unit stands for: "1:50" gives 50 / 1 = 50 and "2:1" gives
// 1 / 2 = 0.5.
double anno_scale_factor(const AnnoScale& s) {
  double f = s.drawing_units / s.paper_units;
  // Two finite, positive units can still have an unusable quotient: 1e300 / 1e-300 overflows to
  // infinity and 1e-300 / 1e300 underflows to 0, so the factor is tested as well.
  bool usable = std::isfinite(s.paper_units) && s.paper_units > 0 && std::isfinite(s.drawing_units) &&
                s.drawing_units > 0 && std::isfinite(f) && f > 0;
  return usable ? f : 1.0;
}

std::vector<AnnoScale> default_anno_scales() {
  std::vector<AnnoScale> out;
  for (int d : {1, 2, 4, 5, 8, 10, 16, 20, 30, 40, 50, 100})
    out.push_back({"1:" + std::to_string(d), 1.0, double(d)});
  for (int p : {2, 4, 8, 10, 100}) out.push_back({std::to_string(p) + ":1", double(p), 1.0});
  return out;
}

std::vector<AnnoScale> default_and_imperial_anno_scales() {
  std::vector<AnnoScale> out = default_anno_scales();
  struct Imperial { const char* name; double paper; };
  // Each entry is the paper length in inches that stands for one foot. With the 12 drawing inches
  // added below, 1/4" gives 12 / 0.25 = 48 and 3" gives 12 / 3 = 4.
  static const Imperial imperial[] = {
      {"1/128\" = 1'-0\"", 0.0078125}, {"1/64\" = 1'-0\"", 0.015625}, {"1/32\" = 1'-0\"", 0.03125},
      {"1/16\" = 1'-0\"", 0.0625},     {"3/32\" = 1'-0\"", 0.09375},  {"1/8\" = 1'-0\"", 0.125},
      {"3/16\" = 1'-0\"", 0.1875},     {"1/4\" = 1'-0\"", 0.25},      {"3/8\" = 1'-0\"", 0.375},
      {"1/2\" = 1'-0\"", 0.5},         {"3/4\" = 1'-0\"", 0.75},      {"1\" = 1'-0\"", 1.0},
      {"1-1/2\" = 1'-0\"", 1.5},       {"3\" = 1'-0\"", 3.0},         {"6\" = 1'-0\"", 6.0},
      {"1'-0\" = 1'-0\"", 12.0},
  };
  for (const Imperial& s : imperial) out.push_back({s.name, s.paper, 12.0});
  return out;
}

namespace {

// Applies the same conditions as anno_scale_factor but reports the result instead of substituting
// 1, so that current_anno_scale can replace the whole scale, its name included.
bool usable(const AnnoScale& s) {
  const double f = s.drawing_units / s.paper_units;
  return std::isfinite(s.paper_units) && s.paper_units > 0 && std::isfinite(s.drawing_units) && s.drawing_units > 0 &&
         std::isfinite(f) && f > 0;
}

}  // namespace

bool takes_anno_scales(const EntityKind& k) {
  return k.is<Text>() || k.is<MText>() || k.is<Insert>() || k.is<Dimension>() || k.is<MLeader>() || k.is<Hatch>();
}

AnnoScale current_anno_scale(const Drawing& d) {
  const HeaderValue* v = header_var(d.header, "CANNOSCALE");
  // A value that is not a string is treated like a missing variable. Both then look "1:1" up in
  // the drawing's list, so the units that list gives "1:1" are the ones used.
  const auto* text = v ? std::get_if<std::string>(v) : nullptr;
  // The first scale of the name decides, even when it is unusable.
  const AnnoScale* s = anno_scale_by_name(d, text ? std::string_view(*text) : std::string_view("1:1"));
  return s && usable(*s) ? *s : AnnoScale{"1:1", 1.0, 1.0};
}

// Depends on the kind and the drawing's tables alone, not on scales the object already carries. A
// style or block name that finds nothing counts as not annotative.
bool entity_is_annotative(const Drawing& d, const EntityKind& kind) {
  if (const auto* t = kind.get_if<Text>()) {
    const TextStyle* s = text_style_by_name(d, t->style);
    return s && s->annotative;
  }
  if (const auto* m = kind.get_if<MText>()) {
    const TextStyle* s = text_style_by_name(d, m->style);
    return s && s->annotative;
  }
  if (const auto* i = kind.get_if<Insert>()) {
    const SharedBlock b = block_by_name(d, i->block);
    return b && b->annotative;
  }
  if (const auto* dim = kind.get_if<Dimension>()) {
    const DimStyle* s = dim_style_by_name(d, dim->style);
    return s && s->annotative;
  }
  if (const auto* ml = kind.get_if<MLeader>()) {
    const MLeaderStyle* s = mleader_style_by_name(d, ml->style);
    return s && s->annotative;
  }
  // The answer for a hatch comes from a header variable, so it is the same for all hatches of the
  // drawing; a missing or non-integer value means no.
  if (kind.is<Hatch>()) {
    const HeaderValue* v = header_var(d.header, "HPANNOTATIVE");
    const auto i = v ? header_value_as_int(*v) : std::nullopt;
    return i && *i != 0;
  }
  return false;
}

bool entity_is_annotative(const Drawing& d, const Entity& e) { return entity_is_annotative(d, e.kind); }

AnnoVisibility shown_at_anno_scale(const Drawing& d, const Entity& e) {
  const auto& scales = e.common.anno_scales();
  // Tested before the space is looked up, so an entity without scales stays plain in paper space
  // too, rather than becoming scaled by 1.
  if (scales.empty() || !takes_anno_scales(e.kind)) return AnnoVisibility::plain();
  // Paper-space annotation is never rescaled; an entity in no space (a block member)
  // counts as model space's.
  if (!d.model.indexes(e.handle))
    for (const DrawingLayout& l : d.layouts)
      if (l.entities.indexes(e.handle)) return AnnoVisibility::scaled(1.0);
  return shown_at_anno_factor(d, e, anno_scale_factor(current_anno_scale(d)));
}

AnnoVisibility shown_at_anno_factor(const Drawing& d, const Entity& e, double current_factor) {
  const auto& scales = e.common.anno_scales();
  if (scales.empty() || !takes_anno_scales(e.kind)) return AnnoVisibility::plain();
  // Replaces an unusable factor before the comparison, since NaN would match no scale and would
  // otherwise send the entity to the fallback below.
  const double c = std::isfinite(current_factor) && current_factor > 0 ? current_factor : 1.0;
  for (const AnnoScale& s : scales) {
    const double b = anno_scale_factor(s);
    // The tolerance is relative: at a factor of 50 the two may differ by about 5e-8. The caller's
    // factor is returned, not the scale's, so matching entities share exactly one size.
    if (std::fabs(b - c) <= std::max(std::max(b, c), 1e-12) * 1e-9) return AnnoVisibility::scaled(c);
  }
  // Only a readable 0 hides the entity. When the variable is missing or is no integer, the first
  // scale is used, which exists because empty lists returned above.
  if (const HeaderValue* v = header_var(d.header, "ANNOALLVISIBLE"))
    if (const auto i = header_value_as_int(*v); i && *i == 0) return AnnoVisibility::hidden();
  return AnnoVisibility::scaled(anno_scale_factor(scales[0]));
}

bool common_has_anno_scale(const Common& common, std::string_view name) {
  for (const AnnoScale& s : common.anno_scales())
    if (base::ascii_iequal(s.name, name)) return true;
  return false;
}

// Switching on never adds to or replaces existing scales, so repeating the call changes nothing.
// Switching off skips the kind test, which also clears scales carried by a kind that takes none.
void set_entity_annotative(Entity& e, bool on, const AnnoScale& scale) {
  if (!on) {
    e.common.set_anno_scales({});
    return;
  }
  if (takes_anno_scales(e.kind) && e.common.anno_scales().empty()) e.common.anno_scales_mut().push_back(scale);
}

bool anno_po_flag(const Common& common) {
  const auto& x = common.xdata();
  std::size_t i = 0;
  while (i < x.size() && !(x[i].code == 1001 && base::ascii_iequal(base::trim_unicode(x[i].value), "AcadAnnoPO"))) ++i;
  // Steps past the application name and reads up to the next 1001, where another application's
  // data begins. If the name was not found, i is already past the end and the loop does not run.
  for (++i; i < x.size() && x[i].code != 1001; ++i) {
    if (x[i].code != 1070) continue;
    const auto v = base::parse_int64(base::trim_unicode(x[i].value));
    // The first 1070 item decides even when it cannot be parsed: the result is then false and
    // later items are not tried.
    return v && *v != 0;
  }
  return false;
}

}  // namespace quodra::doc
