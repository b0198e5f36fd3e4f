// The OBJECTS section: layouts, draw-order tables, image definitions, multiline styles
// and page setups taken into the model; everything else kept for writing back.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/dxf_read/layouts.h"
#include "io/dxf_read/placement.h"
#include "io/dxf_read/program_payloads.h"

namespace quodra::io {

/// The most objects kept raw from one file.
inline constexpr std::size_t kRetainedObjectCap = 1'000'000;

/// What one read gathers from its OBJECTS sections.
struct DxfObjectCollection {
  std::vector<ParsedLayout> layouts;
  std::vector<DrawOrderTable> draw_orders;
  PayloadIndex payloads;
  bool root_seen = false;  // the first DICTIONARY, the named-object one, was read
  /// The SCALE objects read, first of each name (ASCII case ignored), at most 1000.
  std::vector<doc::AnnoScale> scales;
  /// Every usable SCALE object by its handle, as the annotation data of objects names it.
  std::unordered_map<std::uint64_t, doc::AnnoScale> scales_by_handle;
  /// The wipeout frame setting (0, 1 or 2) of the last WIPEOUTVARIABLES object.
  std::optional<std::int64_t> wipeout_frame;
};

/// Files one object record of interest into the collection: layouts, draw-order tables,
/// scales, the wipeout frame and the dictionaries and extension records that lead to the
/// program's payloads; other records are passed over.
void collect_dxf_object(DxfObjectCollection& octx, std::string_view type, DxfPairs pairs);

/// One SCALE object as an annotation scale: its trimmed name (1 to 255 bytes) and units
/// whose ratio is positive and finite; none otherwise.
std::optional<doc::AnnoScale> read_scale_record(DxfPairs pairs);

/// True when a scale of the list has the name, ASCII case ignored.
bool scale_name_taken(const std::vector<doc::AnnoScale>& scales, std::string_view name);
/// The drawing's scale list from the file's SCALE objects; without any, the standard
/// metric list for a metric drawing, else the list as it stands.
void apply_scale_records(doc::Drawing& d, const DxfObjectCollection& octx);

/// Walks one OBJECTS section: layouts and draw-order tables into the context, every
/// object the model does not represent into the drawing's kept objects.
void read_objects_section(DxfPairs pairs, doc::Drawing& d, DxfObjectCollection& octx);

/// The most CLASS records kept from one file.
inline constexpr std::size_t kClassRecordCap = 1'000'000;

/// Keeps the CLASSES section's records, the first kClassRecordCap of them.
void read_classes_section(DxfPairs pairs, doc::Drawing& d);

/// Once the kept objects and the entities are known: of the CLASS records kept, only
/// those stay whose name (their first group 1, trimmed, ASCII case ignored) is the type
/// of a kept object or of an entity kept raw, or the class a proxy names by its number;
/// a record without a name goes. With a proxy in the drawing, the names of all the
/// records read are kept in file order for the proxies to be named by.
void retain_used_classes(doc::Drawing& d);

/// The most pairs kept from an ACDSDATA section.
inline constexpr std::size_t kAcdsPairCap = 67'108'864;

/// Keeps the pairs of an ACDSDATA section, in order, under the key "ACDSDATA" of the
/// drawing's context data.
void read_acds_section(DxfPairs pairs, doc::Drawing& d);

/// Joins images with their IMAGEDEF objects, reads MLINESTYLE objects into the drawing
/// and gives every multiline its style, and reads named page setups.
void finish_objects(DxfPairs objects_pairs, doc::Drawing& d, const DxfReadContext& ctx);

/// Once the sections are read: what the file's objects and the program's payloads add to
/// the drawing (images, multiline styles, page setups, scales, table and multileader
/// styles, payloads, annotation scales, dimension associations). Nothing is reported: a
/// record or payload that does not fit is passed over.
void apply_dxf_objects(const DxfObjectCollection& octx, DxfPairs objects_pairs, doc::Drawing& d,
                       const DxfReadContext& ctx);

/// The (name, handle key) entries of a dictionary record.
std::vector<std::pair<std::string, std::string>> dictionary_entries(DxfPairs pairs);

/// The name of every dictionary entry of the file by the handle key it points to; of two
/// entries for one handle, the later names it.
std::unordered_map<std::string, std::string> dictionary_entry_names(const std::vector<PositionedRecord>& records);

}  // namespace quodra::io
