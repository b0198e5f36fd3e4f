// The loss report of DWG saves and the default save version.
#include "engine/cmd/file/lost_objects.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "base/ascii.h"
#include "doc/store_walks.h"
#include "dwg/codec/dwg_codec.h"
#include "dxf/kept_dwg_data_storage.h"
#include "engine/cmd/file/file_formats.h"
#include "engine/files/file_access.h"
#include "engine/session/session.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::engine {

namespace {

bool carries_acis_text(const KeptModelerRecord& k) {
  // Group 1 or 3 inside the modeler subclass, or anywhere without subclass markers.
  return doc::is_acis_less_solid(k.type, k.tags, doc::Handle{}, {});
}

// Joins the counts in the map's own order, so 2 under LEADER and 1 under MTEXT read "2 LEADER, 1
// MTEXT". An empty map gives an empty string; the message builders here test for that first and
// return no message at all.
std::string counts_list(const TypeCounts& counts) {
  std::string list;
  for (const auto& [name, n] : counts) {
    if (!list.empty()) list += ", ";
    list += std::to_string(n) + " " + name;
  }
  return list;
}

// Starts from an explicit object so that empty counts become {} and not null.
// report_multileader_parts relies on this when the multileaders left no parts behind.
Json counts_json(const TypeCounts& counts) {
  Json out = Json::object();
  for (const auto& [name, n] : counts) out[name] = n;
  return out;
}

// Turns a version index into the codec's enum by counting up from R2000, so the enumerators must
// stay consecutive. Index 0 is R2000 and 4 is the 2013 version; anything above 5 is held at 5, so
// 255 also lands on the newest one.
dwg::DwgFileVersion target_version(std::uint8_t version) {
  return dwg::DwgFileVersion(std::uint8_t(dwg::DwgFileVersion::R2000) + std::min<std::uint8_t>(version, 5));
}

// Compares without regard to padding or letter case, so " acad_proxy_object" matches too.
bool is_proxy_object(std::string_view type) { return base::ascii_iequal(base::trim_ascii(type), "ACAD_PROXY_OBJECT"); }

bool is_proxy_entity(std::string_view type) { return base::ascii_iequal(base::trim_ascii(type), "ACAD_PROXY_ENTITY"); }

// The name a save gives a proxy entity of a record kept as read from a DWG: its class,
// or the fixed type its group 91 names.
std::optional<std::string> kept_entity_name(const std::vector<std::string>& classes, const doc::Unknown& u) {
  // The class name is tried first, and upper-cased so that spellings differing only in case are
  // counted under one name.
  if (const auto cls = proxy_class_name(classes, u.tags)) return base::ascii_to_upper(*cls);
  if (!doc::kept_fixed_type_proxy(u.tags)) return std::nullopt;
  // Only the first group 91 decides: if its number names no fixed type, the loop stops and there
  // is no name, even if another 91 follows. Text that isn't a number is read as 0 by strtol.
  for (const doc::RawTag& t : u.tags)
    if (t.code == 91) {
      const std::string_view name = dwg::fixed_record_type_name(std::int32_t(std::strtol(t.value.c_str(), nullptr, 10)));
      if (!name.empty()) return std::string(name);
      break;
    }
  return std::nullopt;
}

// The solids, regions and bodies whose modeller data a DWG save of this version writes
// in the data storage the drawing keeps as a DWG file of that version held it.
std::set<std::uint64_t> stored_modeler_records(const doc::Drawing& drawing, dwg::DwgFileVersion target) {
  // An empty set means no entity may count on the data storage. A drawing without kept objects or
  // without an ACDSDATA entry ends up there as well.
  if (!drawing.objects) return {};
  auto it = drawing.objects->context_data.find("ACDSDATA");
  if (it == drawing.objects->context_data.end()) return {};
  for (auto record : doc::split_kept_pairs_into_records(it->second)) {
    // Other records of the section are skipped by the name in their first pair, so every split
    // record needs at least one pair.
    if (base::trim_ascii(record.front().value) != dxf::kDwgDataStorageRecord) continue;
    for (const doc::RawTag& t : record)
      if (t.code == 1) {
        // The first group 1 of the storage record holds the version mark of the DWG it came from.
        // A storage marked AC1027 (2013) serves a save with index 4, but gives an empty set for
        // index 5, as the data goes back only into its own version.
        if (dwg::version_from_magic(base::trim_ascii(t.value)) != target) return {};
        return doc::acis_record_handles(drawing);
      }
  }
  return {};
}

}  // namespace

// Builds the callbacks the DWG writer asks during a save. They hold their own copies of the target
// version, the class names and the stored handles, so they don't refer back to `drawing`.
// `left_out` is held by reference and must outlive the returned value.
io::DwgSaveKeeps dwg_save_keeps(const doc::Drawing& drawing, std::uint8_t version, LostObjects& left_out) {
  io::DwgSaveKeeps keeps;
  const dwg::DwgFileVersion target = target_version(version);
  keeps.object = [target](const doc::StoredObject& o) {
    if (is_proxy_object(o.type)) return kept_record_version(o.tags) == target;
    return dwg::dwg_writes_object_type(base::trim_ascii(o.type));
  };
  // The set of stored handles is worked out once, when the callback is made, and not again for
  // each entity.
  keeps.entity = [target, stored = stored_modeler_records(drawing, target)](const doc::Entity& e) {
    const auto kept = kept_modeler_record(e.kind);
    // An entity without a modeler record is no concern of this filter and is kept.
    if (!kept) return true;
    const std::string_view type = base::trim_ascii(kept->type);
    // A record kept as read goes back into a DWG of its own version only.
    if (is_proxy_entity(type))
      if (const auto version = kept_record_version(kept->tags)) return *version == target;
    if (base::ascii_iequal(type, "BODY") || base::ascii_iequal(type, "REGION") || base::ascii_iequal(type, "3DSOLID"))
      return carries_acis_text(*kept) || stored.contains(e.handle.value);
    // Entities the program has a type of its own for pass; one held raw passes only if the writer
    // knows its type. A proxy entity without a kept record version also arrives here and is judged
    // by its type name.
    return !e.kind.get_if<doc::Unknown>() || dwg::dwg_writes_entity_type(type);
  };
  // Counts what the writer reports as dropped. A proxy object goes under its class name, with the
  // record's version worked into the name when `refused` is set; if the class or the version can't
  // be found, the plain type name stays.
  keeps.left_out = [classes = class_names(drawing), &left_out](const doc::StoredObject& o, bool refused) {
    std::string name = base::ascii_to_upper(base::trim_ascii(o.type));
    if (is_proxy_object(o.type)) {
      const auto cls = proxy_class_name(classes, o.tags);
      const auto kept = kept_record_version(o.tags);
      if (cls && kept) name = refused ? dwg::kept_record_left_out_name(base::ascii_to_upper(*cls), *kept)
                                      : base::ascii_to_upper(*cls);
    }
    add_saturating(left_out, name);
  };
  return keeps;
}

// Foretells the losses by walking the entities and then both lists of kept objects, writing
// nothing. Its choices have to follow those of the writer and of dwg_save_keeps, or the report and
// the file would disagree.
LostObjects objects_lost_on_save(const doc::Drawing& drawing, std::uint8_t version) {
  LostObjects lost;
  // True from the 2013 version on, the first that can hold a proxy of another program. 255 is no
  // real index and is kept out, although it is numerically larger than 4.
  const bool modern = version >= 4 && version != 255;
  const auto classes = class_names(drawing);
  const dwg::DwgFileVersion target = target_version(version);
  const std::set<std::uint64_t> stored = stored_modeler_records(drawing, target);
  for_each_drawing_entity(drawing, false, [&](const doc::Entity& e) {
    const auto kept = kept_modeler_record(e.kind);
    if (!kept) return;
    const std::string type(kept->type);
    // The DWG writer takes a solid's geometry from its modeler text, or from the data
    // storage a DWG file of the save's version held (a DXF file's data store does not
    // reach it).
    if (base::ascii_iequal(type, "BODY") || base::ascii_iequal(type, "REGION") || base::ascii_iequal(type, "3DSOLID")) {
      if (!carries_acis_text(*kept) && !stored.contains(e.handle.value)) add_saturating(lost, type);
    } else if (const auto* u = e.kind.get_if<doc::Unknown>(); u && base::ascii_iequal(type, "ACAD_PROXY_ENTITY")) {
      const auto kept_version = kept_record_version(u->tags);
      // A name is looked up only when the record has a version, so wherever `kept_name` is set,
      // `kept_version` may be dereferenced.
      const auto kept_name = kept_version ? kept_entity_name(classes, *u) : std::nullopt;
      // The order of the cases matters. A named record kept as read depends on its version alone:
      // one from a 2013 file is lost at index 5 and kept at index 4. Any other proxy needs a 2013
      // or later target and a known class, and without data it is counted as a picture only.
      if (kept_name) {
        if (*kept_version != target) add_saturating(lost, dwg::kept_record_left_out_name(*kept_name, *kept_version));
      } else if (!modern || !proxy_class_name(classes, u->tags)) add_saturating(lost, type);
      else if (!proxy_has_data(u->tags)) add_saturating(lost, "ACAD_PROXY_ENTITY (picture only)");
    } else if (e.kind.get_if<doc::Unknown>() && !dwg::dwg_writes_entity_type(type)) {
      add_saturating(lost, type);
    }
  });
  if (drawing.objects) {
    // A proxy object of a record kept as read goes back only into a DWG of that record's
    // version; the writer names one left out by its class, as this does.
    for (const auto* list : {&drawing.objects->proxies, &drawing.objects->objects})
      for (const doc::StoredObject& o : *list) {
        // Kept objects of other types are passed over here, because the writer lists those itself.
        if (!base::ascii_iequal(o.type, "ACAD_PROXY_OBJECT")) continue;
        const auto name = proxy_class_name(classes, o.tags);
        const auto kept = kept_record_version(o.tags);
        if (name && kept) {
          // Uses the same naming call as the writer's callback, so that with_dwg_writer_left_out
          // can match both counts by name.
          if (*kept != target) add_saturating(lost, dwg::kept_record_left_out_name(base::ascii_to_upper(*name), *kept));
        } else if (!(modern && name)) {
          add_saturating(lost, "ACAD_PROXY_OBJECT");
        }
      }
  }
  return lost;
}

namespace {
// Each thread has its own list, so saves running side by side don't mix their counts. A save
// encoded on another thread must hand its counts over through the overload that takes LostObjects.
thread_local LostObjects dwg_writer_left_out;
}  // namespace

void note_dwg_writer_left_out(const std::vector<std::string>& types) {
  // Cleared first, so the list tells of the last write only. A type named twice in `types` is then
  // counted as 2.
  dwg_writer_left_out.clear();
  for (const std::string& type : types) add_saturating(dwg_writer_left_out, type);
}

void note_dwg_writer_left_out(LostObjects counts) { dwg_writer_left_out = std::move(counts); }

// Leaves an empty map behind, so a second call returns nothing and a later save can't report these
// losses again.
LostObjects take_dwg_writer_left_out() { return std::exchange(dwg_writer_left_out, {}); }

// Calling this also uses up the noted list.
LostObjects with_dwg_writer_left_out(LostObjects lost) {
  for (const auto& [type, n] : take_dwg_writer_left_out()) {
    std::uint64_t& kept = lost[type];
    // Takes the larger count and not the sum, since both sides may have seen the same records: 3
    // foretold and 2 noted give 3. A type only the writer noted starts at 0 and takes its count.
    kept = std::max(kept, n);
  }
  return lost;
}

// With no current document the newest index, 5, is used.
std::uint8_t default_save_version(const Session& session, std::string_view path) {
  const DocumentSlot* doc = session.current_document();
  const std::uint8_t index = doc ? drawing_version_index(*doc->drawing) : 5;
  // A DXF keeps the drawing's own version; the raises below concern DWG files only.
  if (file_kind_from_extension(std::string(path)) == FileKind::Dxf) return index;
  // Below 2013 a DWG can't hold proxy data, so index 2 becomes 4 when the drawing has some.
  // Without any, it stays 2.
  if (index < 4 && doc && drawing_has_proxy_data(*doc->drawing)) return 4;
  // A DWG save never defaults to index 0; such a drawing is written with index 1.
  return index < 1 ? 1 : index;
}

LostObjects objects_lost_at_default_version(const doc::Drawing& drawing) {
  std::uint8_t version = drawing_version_index(drawing);
  // The same raise default_save_version makes for a DWG path, so proxies that a 2013 file keeps
  // aren't reported as lost.
  if (version <= 3 && drawing_has_proxy_data(drawing)) version = 4;
  return objects_lost_on_save(drawing, version);
}

std::optional<std::string> lost_objects_message(const LostObjects& lost) {
  if (lost.empty()) return std::nullopt;
  return "The DWG file was written without these objects: " + counts_list(lost) +
         " (its writer can't write them yet; DXF keeps them, a DWG of 2013 or later keeps proxy objects, as pictures "
         "only when their data was not read, solids only when saved as 2010 or earlier or as the DWG version "
         "of 2013 or later they were read from)";
}

void report_lost_objects(Session& session, Json& result, const LostObjects& lost) {
  auto message = lost_objects_message(lost);
  // Nothing lost leaves the result without a `notSaved` key.
  if (!message) return;
  session_echo(session, *message);
  // Indexing by key is valid only on an object (a null would silently turn into one), hence the
  // test. This replaces the whole `notSaved` entry, so reports that merge into it have to come
  // after this one.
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

namespace {

std::optional<std::string> unreadable_groups_message(const TypeCounts& groups) {
  if (groups.empty()) return std::nullopt;
  return "Not saved in the DXF file (kept data of another program whose value is not a number, which readers of the "
         "file would refuse): " +
         counts_list(groups);
}

}  // namespace

std::optional<std::string> unreadable_kept_groups_message(const doc::Drawing& drawing) {
  return unreadable_groups_message(io::dxf_kept_groups_left_out(drawing));
}

void report_unreadable_kept_groups(Session& session, Json& result, const doc::Drawing& drawing) {
  // Fetched once and used for both the sentence and the JSON, so the two can't differ.
  const TypeCounts groups = io::dxf_kept_groups_left_out(drawing);
  auto message = unreadable_groups_message(groups);
  if (!message) return;
  session_echo(session, *message);
  if (!result.is_object()) return;
  Json& listed = result["notSaved"];
  // Looking the key up creates it as null when missing, and that becomes an object here. Entries
  // from an earlier report stay: with REGION already listed, the new names join it, and only an
  // equal name is overwritten.
  if (!listed.is_object()) listed = Json::object();
  for (const auto& [name, n] : groups) listed[name] = n;
}

TypeCounts dwg_records_not_in_dxf(const doc::Drawing& drawing) {
  TypeCounts counts;
  const auto classes = class_names(drawing);
  for_each_drawing_entity(drawing, false, [&](const doc::Entity& e) {
    const auto* u = e.kind.get_if<doc::Unknown>();
    // Only proxies standing for one of the format's fixed types count; other raw entities are left
    // to the other reports.
    if (!u || !is_proxy_entity(u->dxf_type) || !doc::kept_fixed_type_proxy(u->tags)) return;
    // A record for which no name can be found is left out of the counts.
    if (const auto name = kept_entity_name(classes, *u)) add_saturating(counts, *name);
  });
  return counts;
}

namespace {

std::optional<std::string> records_not_in_dxf_message(const TypeCounts& counts) {
  if (counts.empty()) return std::nullopt;
  return "Not saved in the DXF file (records kept as the DWG file held them, which only a save as DWG of that "
         "file's version writes back): " +
         counts_list(counts);
}

}  // namespace

std::optional<std::string> dwg_records_not_in_dxf_message(const doc::Drawing& drawing) {
  return records_not_in_dxf_message(dwg_records_not_in_dxf(drawing));
}

void report_dwg_records_not_in_dxf(Session& session, Json& result, const doc::Drawing& drawing) {
  const TypeCounts counts = dwg_records_not_in_dxf(drawing);
  const auto message = records_not_in_dxf_message(counts);
  if (!message) return;
  session_echo(session, *message);
  if (!result.is_object()) return;
  // Merged as in report_unreadable_kept_groups, so several DXF reports can share one list.
  Json& listed = result["notSaved"];
  if (!listed.is_object()) listed = Json::object();
  for (const auto& [name, n] : counts) listed[name] = n;
}

namespace {

// The records made for the multileaders, by type, as the writer makes them.
TypeCounts multileader_parts(const doc::Drawing& drawing, std::uint64_t& multileaders) {
  // Reset here, so the caller's starting value doesn't matter.
  multileaders = 0;
  TypeCounts parts;
  for_each_drawing_entity(drawing, false, [&](const doc::Entity& e) {
    const auto* m = e.kind.get_if<doc::MLeader>();
    if (!m) return;
    // Counted apart from the parts, because a multileader with no lines, text or block adds no
    // part. One with two filled lines and a text adds 2 LEADER and 1 MTEXT. An empty line adds
    // nothing, but still uses up one of the 64 places.
    ++multileaders;
    // As the writer does: each line with the landing added, at most 64 of them.
    for (std::size_t i = 0; i < m->leaders.size() && i < 64; ++i)
      if (!m->leaders[i].empty()) add_saturating(parts, "LEADER");
    if (m->text) add_saturating(parts, "MTEXT");
    if (m->block) add_saturating(parts, "INSERT");
  });
  return parts;
}

}  // namespace

namespace {

// Each pair reads "stored name as name in the file", in the sorted order of the map.
std::optional<std::string> renamed_blocks_text(const std::map<std::string, std::string>& renamed) {
  if (renamed.empty()) return std::nullopt;
  std::string list;
  for (const auto& [from, to] : renamed) list += (list.empty() ? "" : ", ") + from + " as " + to;
  return "Blocks saved under another name (other programs take names that differ only in letter case as one "
         "name): " + list;
}

}  // namespace

std::optional<std::string> renamed_blocks_message(const doc::Drawing& drawing) {
  return renamed_blocks_text(io::dxf_block_renames(drawing));
}

void report_renamed_blocks(Session& session, Json& result, const doc::Drawing& drawing) {
  const std::map<std::string, std::string> renamed = io::dxf_block_renames(drawing);
  const auto message = renamed_blocks_text(renamed);
  if (!message) return;
  session_echo(session, *message);
  if (!result.is_object()) return;
  Json& listed = result["renamedBlocks"];
  // Unlike `notSaved`, this list is started afresh, so it holds only the renames of this save.
  listed = Json::object();
  for (const auto& [from, to] : renamed) listed[from] = to;
}

void report_multileader_parts(Session& session, Json& result, const doc::Drawing& drawing, std::uint8_t version,
                              std::string_view format) {
  // Index 2 is the 2007 version, the first with multileaders.
  if (version >= 2) return;
  std::uint64_t multileaders = 0;
  const TypeCounts parts = multileader_parts(drawing, multileaders);
  // Tests the number of multileaders and not the parts, so that empty ones are still reported.
  if (multileaders == 0) return;
  std::string made;
  for (const auto& [name, n] : parts) made += (made.empty() ? "" : " and ") + std::to_string(n) + " " + name;
  if (made.empty()) made = "nothing (they had neither lines nor content)";
  session_echo(session, "A " + std::string(format) + " of the " + version_year_text(version) +
                            " version has no multileaders: " + std::to_string(multileaders) +
                            " MULTILEADER were written as " + made + " (a " + std::string(format) +
                            " of 2007 or later keeps them)");
  if (!result.is_object()) return;
  Json entry = Json::object();
  entry["count"] = multileaders;
  entry["as"] = counts_json(parts);
  // One multileader with two lines and a text gives {"count": 1, "as": {"LEADER": 2, "MTEXT": 1}}.
  // Other entries already under `writtenAs` stay.
  result["writtenAs"]["MULTILEADER"] = std::move(entry);
}

}  // namespace quodra::engine
