// The loss report of DWG saves and the default save version.
#include "engine/cmd/file/lost_objects.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/files/file_access.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

bool carries_acis_text(const doc::Unknown& u) {
  // Group 1 or 3 inside the modeler subclass, or anywhere without subclass markers.
  return is_acis_less_solid(u, doc::Handle{}, {}) ;
}

std::string counts_list(const TypeCounts& counts) {
  std::string list;
  for (const auto& [name, n] : counts) {
    if (!list.empty()) list += ", ";
    list += std::to_string(n) + " " + name;
  }
  return list;
}

Json counts_json(const TypeCounts& counts) {
  Json out = Json::object();
  for (const auto& [name, n] : counts) out[name] = n;
  return out;
}

}  // namespace

LostObjects objects_lost_on_save(const doc::Drawing& drawing, std::uint8_t version) {
  LostObjects lost;
  const bool modern = version >= 4 && version != 255;
  std::set<std::uint64_t> records;
  if (modern) records = acis_record_handles(drawing);
  const auto classes = class_names(drawing);
  for_each_drawing_entity(drawing, false, [&](const doc::Entity& e) {
    const auto* u = e.kind.get_if<doc::Unknown>();
    if (!u) return;
    const std::string& type = u->dxf_type;
    if (base::ascii_iequal(type, "BODY") || base::ascii_iequal(type, "REGION") || base::ascii_iequal(type, "3DSOLID")) {
      const bool kept = modern ? records.contains(e.handle.value) : carries_acis_text(*u);
      if (!kept) add_saturating(lost, type);
    } else if (base::ascii_iequal(type, "ACAD_PROXY_ENTITY") && modern) {
      if (!proxy_class_name(classes, u->tags)) add_saturating(lost, type);
      else if (!proxy_has_data(u->tags)) add_saturating(lost, "ACAD_PROXY_ENTITY (picture only)");
    } else {
      add_saturating(lost, type);
    }
  });
  if (drawing.objects) {
    for (const auto* list : {&drawing.objects->proxies, &drawing.objects->objects})
      for (const doc::StoredObject& o : *list)
        if (base::ascii_iequal(o.type, "ACAD_PROXY_OBJECT") && !(modern && proxy_class_name(classes, o.tags)))
          add_saturating(lost, "ACAD_PROXY_OBJECT");
  }
  return lost;
}

std::uint8_t default_save_version(const Session& session, std::string_view path) {
  const DocumentSlot* doc = session.current_document();
  const std::uint8_t index = doc ? drawing_version_index(*doc->drawing) : 5;
  if (file_kind_from_extension(std::string(path)) == FileKind::Dxf) return index;
  if (index < 4 && doc && drawing_has_proxy_data(*doc->drawing)) return 4;
  return index < 1 ? 1 : index;
}

LostObjects objects_lost_at_default_version(const doc::Drawing& drawing) {
  std::uint8_t version = drawing_version_index(drawing);
  if (version <= 3 && drawing_has_proxy_data(drawing)) version = 4;
  return objects_lost_on_save(drawing, version);
}

std::optional<std::string> lost_objects_message(const LostObjects& lost) {
  if (lost.empty()) return std::nullopt;
  return "The DWG file was written without these objects: " + counts_list(lost) +
         " (its writer can't write them yet; DXF keeps them, a DWG of 2013 or later keeps proxy objects, as pictures "
         "only when their data was not read, solids only when saved as 2010 or earlier)";
}

void report_lost_objects(Session& session, Json& result, const LostObjects& lost) {
  auto message = lost_objects_message(lost);
  if (!message) return;
  session_echo(session, *message);
  if (result.is_object()) result["notSaved"] = counts_json(lost);
}

void report_acis_less_solids(Session& session, Json& result) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return;
  const TypeCounts counts = count_acis_less_solids(*doc->drawing);
  if (counts.empty()) return;
  session_echo(session,
               "Not saved in the DXF file (2013 and later keep ACIS geometry in a data store these entities have no "
               "record in; save as 2010 or earlier to keep them): " +
                   counts_list(counts));
  if (result.is_object()) result["notSaved"] = counts_json(counts);
}

}  // namespace quodra::engine
