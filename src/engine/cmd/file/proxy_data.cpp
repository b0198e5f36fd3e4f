// The proxy and modeler data helpers over kept group-code pairs.
#include "engine/cmd/file/proxy_data.h"

#include <charconv>
#include <limits>

#include "base/ascii.h"

namespace quodra::engine {

namespace {

// Changes a to z alone, whatever the locale, so the bytes of non-ASCII characters pass through
// untouched.
std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

void add_saturating(TypeCounts& counts, const std::string& name) {
  std::uint64_t& n = counts[name];
  // Stays at the largest value instead of wrapping to 0. A new name starts at 0, so its first call
  // gives 1.
  if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}

std::vector<std::string> class_names(const doc::Drawing& drawing) {
  return drawing.objects ? drawing.objects->class_names : std::vector<std::string>();
}

// The result holds views into the entity, so it must not outlive it or be used after the entity
// changes.
std::optional<KeptModelerRecord> kept_modeler_record(const doc::EntityKind& kind) {
  if (const auto* u = kind.get_if<doc::Unknown>()) return KeptModelerRecord{u->dxf_type, u->tags};
  if (const auto* r = kind.get_if<doc::Region>(); r && doc::region_keeps_modeler_record(*r))
    return KeptModelerRecord{"REGION", r->modeler};
  return std::nullopt;
}

TypeCounts count_acis_less_solids(const doc::Drawing& drawing) {
  // Collected once for the whole drawing, then used for each entity.
  const auto records = acis_record_handles(drawing);
  TypeCounts counts;
  for_each_drawing_entity(drawing, true, [&](const doc::Entity& e) {
    if (auto k = kept_modeler_record(e.kind); k && doc::is_acis_less_solid(k->type, k->tags, e.handle, records))
      add_saturating(counts, ascii_upper(std::string(k->type)));
  });
  return counts;
}

// The first 95 and the first 70 outside braces count. With 102 "{A", 95 "1", 102 "}", 95 "7", 95
// "8", 70 "1" the format is 7 and the form 1.
std::optional<dwg::DwgFileVersion> kept_record_version(std::span<const doc::RawTag> tags) {
  std::optional<std::int64_t> format, form;
  bool in_brace = false;
  for (const doc::RawTag& t : tags) {
    if (t.code > 999) break;  // extended data begins
    if (t.code == 102) {
      // A 102 value that does not start with a brace closes the group.
      in_brace = base::trim_ascii(t.value).starts_with('{');
      continue;
    }
    if (in_brace || (t.code != 95 && t.code != 70)) continue;
    const std::string_view v = base::trim_ascii(t.value);
    std::int64_t n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // Text left over after the number, or no number, gives no version at all.
    if (r.ec != std::errc{} || r.ptr != v.data() + v.size()) return std::nullopt;
    auto& slot = t.code == 95 ? format : form;
    if (!slot) slot = n;
  }
  if (!format) return std::nullopt;
  // A missing 70 counts as 0; a missing 95 has already returned nothing.
  return dwg::proxy_record_version(*format, form.value_or(0));
}

bool drawing_has_proxy_data(const doc::Drawing& drawing) {
  const auto classes = class_names(drawing);
  if (drawing.objects) {
    for (const auto* list : {&drawing.objects->proxies, &drawing.objects->objects})
      for (const doc::StoredObject& o : *list)
        if (base::ascii_iequal(o.type, "ACAD_PROXY_OBJECT") && proxy_class_name(classes, o.tags) &&
            !kept_record_version(o.tags))
          return true;
  }
  // Reached only when no stored object matched; the walk stops at the first scope with a hit.
  const doc::WalkScope scopes[] = {doc::WalkScope::of(drawing.model), doc::WalkScope::layouts(drawing),
                                   doc::WalkScope::blocks(drawing)};
  for (const doc::WalkScope& scope : scopes)
    if (doc::find_proxy_with_data(scope, classes)) return true;
  return false;
}

}  // namespace quodra::engine
