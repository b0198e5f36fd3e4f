// The proxy and modeler data helpers over kept group-code pairs.
#include "engine/cmd/file/proxy_data.h"

#include <charconv>
#include <limits>

#include "base/ascii.h"

namespace quodra::engine {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool is_modeler_type(std::string_view type) {
  return base::ascii_iequal(type, "BODY") || base::ascii_iequal(type, "REGION") || base::ascii_iequal(type, "3DSOLID");
}

std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

void add_saturating(TypeCounts& counts, const std::string& name) {
  std::uint64_t& n = counts[name];
  if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}

std::vector<std::string> class_names(const doc::Drawing& drawing) {
  std::vector<std::string> names;
  if (!drawing.objects) return names;
  for (const doc::StoredObject& c : drawing.objects->classes) {
    std::string name;
    for (const doc::RawTag& t : c.tags)
      if (t.code == 1) {
        name = std::string(trim(t.value));
        break;
      }
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::span<const doc::RawTag>> split_kept_pairs_into_records(std::span<const doc::RawTag> tags) {
  std::vector<std::span<const doc::RawTag>> records;
  std::optional<std::size_t> start;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 0) continue;
    if (start) records.push_back(tags.subspan(*start, i - *start));
    start = i;
  }
  if (start) records.push_back(tags.subspan(*start));
  return records;
}

std::set<std::uint64_t> acis_record_handles(const doc::Drawing& drawing) {
  std::set<std::uint64_t> handles;
  if (!drawing.objects) return handles;
  auto it = drawing.objects->context_data.find("ACDSDATA");
  if (it == drawing.objects->context_data.end()) return handles;
  for (auto record : split_kept_pairs_into_records(it->second)) {
    if (!base::ascii_iequal(trim(record.front().value), "ACDSRECORD")) continue;
    bool asm_data = false;
    for (const doc::RawTag& t : record)
      if (t.code == 2 && base::ascii_iequal(trim(t.value), "ASM_Data")) {
        asm_data = true;
        break;
      }
    if (!asm_data) continue;
    for (const doc::RawTag& t : record)
      if (t.code == 320) {
        if (auto h = doc::parse_hex_handle(trim(t.value))) handles.insert(h->value);
        break;
      }
  }
  return handles;
}

bool is_acis_less_solid(const doc::Unknown& entity, doc::Handle handle, const std::set<std::uint64_t>& records) {
  return is_acis_less_solid(entity.dxf_type, entity.tags, handle, records);
}

std::optional<KeptModelerRecord> kept_modeler_record(const doc::EntityKind& kind) {
  if (const auto* u = kind.get_if<doc::Unknown>()) return KeptModelerRecord{u->dxf_type, u->tags};
  if (const auto* r = kind.get_if<doc::Region>(); r && doc::region_keeps_modeler_record(*r))
    return KeptModelerRecord{"REGION", r->modeler};
  return std::nullopt;
}

bool is_acis_less_solid(std::string_view type, std::span<const doc::RawTag> tags, doc::Handle handle,
                        const std::set<std::uint64_t>& records) {
  if (!is_modeler_type(type)) return false;
  if (records.contains(handle.value)) return false;
  std::size_t end = 0;
  bool has_subclass = false;
  while (end < tags.size() && tags[end].code <= 999) {
    if (tags[end].code == 100) has_subclass = true;
    ++end;
  }
  bool in_modeler = !has_subclass;
  for (std::size_t i = 0; i < end; ++i) {
    const doc::RawTag& t = tags[i];
    if (t.code == 100) in_modeler = base::ascii_iequal(trim(t.value), "AcDbModelerGeometry");
    else if ((t.code == 1 || t.code == 3) && in_modeler) return true;
  }
  return false;
}

TypeCounts count_acis_less_solids(const doc::Drawing& drawing) {
  const auto records = acis_record_handles(drawing);
  TypeCounts counts;
  for_each_drawing_entity(drawing, true, [&](const doc::Entity& e) {
    if (auto k = kept_modeler_record(e.kind); k && is_acis_less_solid(k->type, k->tags, e.handle, records))
      add_saturating(counts, ascii_upper(std::string(k->type)));
  });
  return counts;
}

bool drawing_has_proxy_data(const doc::Drawing& drawing) {
  const auto classes = class_names(drawing);
  if (drawing.objects) {
    for (const auto* list : {&drawing.objects->proxies, &drawing.objects->objects})
      for (const doc::StoredObject& o : *list)
        if (base::ascii_iequal(o.type, "ACAD_PROXY_OBJECT") && proxy_class_name(classes, o.tags)) return true;
  }
  const doc::WalkScope scopes[] = {doc::WalkScope::of(drawing.model), doc::WalkScope::layouts(drawing),
                                   doc::WalkScope::blocks(drawing)};
  for (const doc::WalkScope& scope : scopes)
    if (doc::find_proxy_with_data(scope, classes)) return true;
  return false;
}

}  // namespace quodra::engine
