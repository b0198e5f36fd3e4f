// Annotation scale names, look-ups and listings shared by the scale commands.
#include "engine/annotation/annotation_scales.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/session/current_properties.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Works out the size at which annotative objects show, and resolves, lists and edits the scales
// they carry. Names from call arguments are trimmed, looked up in the drawing's list and returned
// as copies of its scales, which add_scale_to_entity can append to an object. For display, the
// working space's current scale and the object's own scales give one factor, which
// scale_for_annotation multiplies into a copy. Nothing is kept here between calls, and a handle
// that leads to no entity is passed over or answered with false.
const doc::Entity* found(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? e->get() : nullptr;
}

// Six decimals, halves away from zero; whole numbers without a point, the others in the
// shortest text that reads back, never an exponent. A fixed six-digit form would print
// the binary neighbours of large values (1234567890123.123 as ...123047).
std::string listed_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // 12.3456789 becomes 12345678.9, rounds to 12345679 and comes back as 12.345679.
  const double r = std::round(x * 1e6) / 1e6;
  // Near the top of the double range x * 1e6 overflows to infinity. Values that large have no
  // fraction to round, so x itself is listed.
  const double v = std::isfinite(r) ? r : x;
  if (v == std::trunc(v)) return fmt::format("{:.0f}", v);
  char buf[400];  // a fraction here has at most six digits after the 309 of the whole part
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

}  // namespace

bool is_annotative_object(const doc::Entity& e) { return doc::takes_anno_scales(e.kind) && !e.common.anno_scales().empty(); }

bool annotations_all_visible(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "ANNOALLVISIBLE");
  const auto i = v ? doc::header_value_as_int(*v) : std::nullopt;
  // A variable that is missing or does not read as an integer leaves i empty and counts as on.
  return !(i && *i == 0);
}

double annotation_scale_factor(const DocumentSlot& slot, const doc::Entity& e) {
  if (!slot.drawing || !is_annotative_object(e)) return 1.0;
  const doc::Drawing& d = *slot.drawing;
  std::optional<double> current;
  // An active viewport is asked first, even while a layout is current. A layout without one leaves
  // current empty, which gives the factor 1.
  if (active_viewport(slot)) current = working_space_scale(slot);
  else if (!slot.current_layout) current = doc::anno_scale_factor(doc::current_anno_scale(d));
  if (!current) return 1.0;
  const double c = *current;
  double result = c;
  bool matched = false;
  for (const doc::AnnoScale& s : e.common.anno_scales()) {
    const double f = doc::anno_scale_factor(s);
    // The tolerance is relative, one part in 1e9 of the larger factor, because equal scales may be
    // stored as different quotients. The 1e-12 floor keeps it above zero when both factors are
    // zero.
    if (std::fabs(f - c) <= std::max({f, std::fabs(c), 1e-12}) * 1e-9) {
      matched = true;
      break;
    }
  }
  // An object without the current scale shows at the first one it carries, so the order of its
  // scales matters: with 1:100 then 1:50 under a current 1:20, the factor is that of 1:100. With
  // the variable off, the current factor stays. front() relies on the is_annotative_object test
  // above, which rules out an empty list.
  if (!matched && annotations_all_visible(d)) result = doc::anno_scale_factor(e.common.anno_scales().front());
  return std::isfinite(result) && result > 0 ? result : 1.0;
}

doc::Entity strip_annotation_scales(const doc::Entity& entity) {
  doc::Entity out = entity;
  if (doc::takes_anno_scales(entity.kind)) out.common.set_anno_scales({});
  return out;
}

doc::Entity scale_for_annotation(const doc::Entity& entity, double factor) {
  // Stripping comes before the factor test, so the copy loses its scales even when its size stays.
  // annotation_scale_factor then gives 1 for the copy, and a second pass through both functions
  // does not enlarge it again.
  doc::Entity out = strip_annotation_scales(entity);
  if (!std::isfinite(factor) || factor <= 0 || factor == 1.0) return out;
  // A text of height 2.5 at factor 50 becomes 125 high. Kinds other than these two come back at
  // their own size.
  if (doc::Text* t = out.kind.get_if<doc::Text>()) {
    t->height *= factor;
  } else if (doc::MText* m = out.kind.get_if<doc::MText>()) {
    m->height *= factor;
    m->width *= factor;
  }
  return out;
}

std::vector<std::string> annotation_scale_names(std::span<const doc::AnnoScale> scales) {
  std::vector<std::string> out;
  out.reserve(scales.size());
  for (const doc::AnnoScale& s : scales) out.push_back(s.name);
  return out;
}

std::expected<std::string, CommandError> scale_name_string(std::string_view command, const nlohmann::json& value) {
  // get_ref throws on a value of another type, so this test has to come first. A string of blanks
  // passes and yields an empty name.
  if (!value.is_string())
    return std::unexpected(CommandError::invalid_params(std::string(command), "scale names must be strings"));
  return std::string(base::trim_unicode(value.get_ref<const std::string&>()));
}

std::expected<std::vector<std::string>, CommandError> scale_name_list_arg(std::string_view command,
                                                                          const nlohmann::json* value) {
  std::vector<std::string> out;
  if (!value || value->is_null()) return out;
  if (value->is_string()) {
    out.emplace_back(base::trim_unicode(value->get_ref<const std::string&>()));
    return out;
  }
  // An array that is too long gets the same message as a value of the wrong type, before any
  // element is read.
  if (!value->is_array() || value->size() > kScaleLimit)
    return std::unexpected(
        CommandError::invalid_params(std::string(command), "expected a scale name or an array of scale names"));
  for (const nlohmann::json& v : *value) {
    auto name = scale_name_string(command, v);
    // One element that is not a string fails the whole argument; the names gathered so far are
    // dropped.
    if (!name) return std::unexpected(name.error());
    out.push_back(std::move(*name));
  }
  return out;
}

std::expected<doc::AnnoScale, CommandError> find_anno_scale(std::string_view command, const doc::Drawing& d,
                                                            std::string_view name) {
  const std::string_view trimmed = base::trim_unicode(name);
  // Only the requested name is trimmed; the list's names are compared as stored.
  for (const doc::AnnoScale& s : d.scales)
    if (base::ascii_iequal(s.name, trimmed)) return s;
  return std::unexpected(
      CommandError::invalid_params(std::string(command), fmt::format("`{}` is not in the scale list", name)));
}

std::expected<std::vector<doc::AnnoScale>, CommandError> resolve_scale_names(const doc::Drawing& d,
                                                                             const std::vector<std::string>& names) {
  std::vector<doc::AnnoScale> out;
  for (const std::string& n : names) {
    auto s = find_anno_scale("objectscale", d, n);
    if (!s) return std::unexpected(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

nlohmann::json object_scale_entries(const doc::Drawing& d, std::span<const doc::Handle> handles) {
  nlohmann::json out = nlohmann::json::array();
  for (doc::Handle h : handles) {
    const doc::Entity* e = found(d, h);
    // Unknown handles leave no gap or null, so entries must be matched to handles by their
    // "handle" member, not by position. An entity without scales still gets an entry, with an
    // empty array.
    if (!e) continue;
    nlohmann::json names = nlohmann::json::array();
    for (const doc::AnnoScale& s : e->common.anno_scales()) names.push_back(s.name);
    out.push_back({{"handle", doc::handle_hex(h)}, {"scales", std::move(names)}});
  }
  return out;
}

std::vector<std::pair<doc::Handle, bool>> annotative_state_mismatches(const doc::Drawing& d,
                                                                      std::span<const doc::Handle> handles) {
  std::vector<std::pair<doc::Handle, bool>> out;
  for (doc::Handle h : handles) {
    const doc::Entity* e = found(d, h);
    if (!e || !doc::takes_anno_scales(e->kind) || e->kind.is<doc::Hatch>()) continue;
    const bool wanted = doc::entity_is_annotative(d, *e);
    // Reported both ways: wanted but carrying no scale, or not wanted but carrying at least one.
    // The second member is the state to reach, not the present one.
    if (wanted != !e->common.anno_scales().empty()) out.emplace_back(h, wanted);
  }
  return out;
}

std::vector<std::string> scale_list_lines(std::span<const doc::AnnoScale> scales) {
  std::vector<std::string> out;
  out.reserve(scales.size());
  // A scale named 1:50 with 1 paper unit to 50 drawing units gives "  1:50  (1 paper = 50
  // drawing)".
  for (const doc::AnnoScale& s : scales)
    out.push_back(fmt::format("  {}  ({} paper = {} drawing)", s.name, listed_number(s.paper_units),
                              listed_number(s.drawing_units)));
  return out;
}

bool add_scale_to_entity(doc::Drawing& d, doc::Handle h, const doc::AnnoScale& scale) {
  const doc::Entity* e = found(d, h);
  if (!e || !doc::takes_anno_scales(e->kind)) return false;
  const std::size_t n = e->common.anno_scales().size();
  // All refusals are settled on the read-only entity, so edit_entity is reached only when there is
  // a scale to append. Testing n against the limit beforehand keeps the list at kScaleLimit after
  // the push.
  if (n == 0 || n >= kScaleLimit || doc::common_has_anno_scale(e->common, scale.name)) return false;
  auto r = doc::edit_entity(d, h, [&](doc::Entity& w) { w.common.anno_scales_mut().push_back(scale); });
  return r.has_value();
}

std::optional<double> new_entity_annotation_factor(Session& session, const doc::EntityKind& kind) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  std::expected<doc::Common, CommandError> common = new_entity_properties(session, kind);
  if (!common) return std::nullopt;
  // A throwaway entity that never enters the drawing: common properties and kind are all
  // annotation_scale_factor reads from it.
  doc::Entity e;
  e.common = std::move(*common);
  e.kind = kind;
  return annotation_scale_factor(*slot, e);
}

}  // namespace quodra::engine
