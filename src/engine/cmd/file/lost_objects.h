// What a save as DWG (or as DXF of 2013 and later) cannot keep, the default version of
// a save, and how the loss is told on the command line and in the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/file/proxy_data.h"
#include "io/dxf_write/dxf_writer.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

using LostObjects = TypeCounts;

inline constexpr std::string_view kVersionNotice =
    "Saved as a DWG of the 2013 version: an older DWG can't keep the objects of another program that this drawing "
    "holds.";

/// What a save as DWG of the version index keeps of the drawing's kept objects and raw
/// entities, as the DWG writer writes them; each kept object left out for that (and each
/// hanging from one) is counted in `left_out` under the name the writer would give it.
io::DwgSaveKeeps dwg_save_keeps(const doc::Drawing& drawing, std::uint8_t version, LostObjects& left_out);

/// What a DWG save loses that its writer does not list itself: solids without modeler
/// text (written empty) and proxies the version can't keep or keeps as pictures only.
LostObjects objects_lost_on_save(const doc::Drawing& drawing, std::uint8_t version);
/// The DWG writer's own list of the records it left out of the last DWG written on this
/// thread (write_dwg_bytes notes it, as the file hooks carry bytes only); taking clears it.
void note_dwg_writer_left_out(const std::vector<std::string>& types);
/// The same from counts taken on another thread (a save encoded ahead).
void note_dwg_writer_left_out(LostObjects counts);
LostObjects take_dwg_writer_left_out();
/// `lost` with what the DWG writer noted, each type once with the larger count (both may
/// count the same records).
LostObjects with_dwg_writer_left_out(LostObjects lost);
/// The version a save into `path` uses when none was chosen.
std::uint8_t default_save_version(const Session& session, std::string_view path);
LostObjects objects_lost_at_default_version(const doc::Drawing& drawing);
std::optional<std::string> lost_objects_message(const LostObjects& lost);
/// Echoes the message and sets `notSaved` of an object result.
void report_lost_objects(Session& session, Json& result, const LostObjects& lost);
void report_acis_less_solids(Session& session, Json& result);
/// The kept groups a DXF save of the drawing leaves out (a number code holding no
/// number, which readers of the file would refuse), as one line; none when there are none.
std::optional<std::string> unreadable_kept_groups_message(const doc::Drawing& drawing);
/// Echoes that line and adds the groups to `notSaved` of an object result.
void report_unreadable_kept_groups(Session& session, Json& result, const doc::Drawing& drawing);
/// The entities a DWG kept as read (a proxy of their record naming one of the format's
/// fixed types) which no DXF reader takes, by type: a DXF save leaves them out.
TypeCounts dwg_records_not_in_dxf(const doc::Drawing& drawing);
/// The sentence telling of those; none when there are none.
std::optional<std::string> dwg_records_not_in_dxf_message(const doc::Drawing& drawing);
/// Echoes, after a DXF save, what dwg_records_not_in_dxf counts, and lists it under
/// "notSaved".
void report_dwg_records_not_in_dxf(Session& session, Json& result, const doc::Drawing& drawing);

/// Other programs take block names without regard to letter case: a save into a DXF or
/// DWG file writes the later of two names that differ only in case under a name of its
/// own (io::dxf_block_renames). Says so on the command line and lists each rename under
/// `renamedBlocks` of the result (stored name -> name in the file); nothing when none is.
void report_renamed_blocks(Session& session, Json& result, const doc::Drawing& drawing);
/// The sentence of those renames; none when there are none.
std::optional<std::string> renamed_blocks_message(const doc::Drawing& drawing);

/// A file before 2007 has no multileaders: a save of such a `version` into a file of
/// `format` ("DWG" or "DXF") writes each as its leader lines (leaders), its text (a
/// multiline text) and its block (a block reference). Says so on the command line and
/// lists it under `writtenAs` of the result; nothing when the drawing has none.
void report_multileader_parts(Session& session, Json& result, const doc::Drawing& drawing, std::uint8_t version,
                              std::string_view format);

}  // namespace quodra::engine
