// The dynamic-block view of a drawing's stored objects: objects by handle, dictionary
// entries, and the links between block records, references and their dictionaries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.h"

namespace quodra::doc {

/// Stored objects by handle; of two with one handle the later one (dictionaries, then
/// objects, then records, then proxies, each in file order) is found.
using ObjectIndex = std::unordered_map<std::uint64_t, const StoredObject*>;
ObjectIndex index_objects_by_handle(const DrawingObjects& objects);

/// The first stored object with the handle, writable; null when none.
StoredObject* stored_object_mut(DrawingObjects& objects, Handle h);

/// The handle after the first entry (code 3) of that name, ASCII case ignored, when the
/// group after it is a 350 or 360 that reads as a handle.
std::optional<Handle> stored_dictionary_entry(const ObjectIndex& index, Handle dictionary, std::string_view name);
/// Every (name, handle) entry of the dictionary, in group order.
std::vector<std::pair<std::string, Handle>> stored_dictionary_entries(const ObjectIndex& index, Handle dictionary);

/// The extension dictionary of a block's record (name trimmed, ASCII case ignored).
std::optional<Handle> block_record_xdictionary(const Drawing& d, std::string_view block_name);
/// Block records are keyed by this table name among the kept handle references.
inline constexpr std::string_view kBlockRecordType = "BLOCK_RECORD";
/// The handle of a block's record, known when its extension dictionary names its owner
/// or when one was noted for it (note_block_record_handle).
std::optional<Handle> block_record_handle(const Drawing& d, std::string_view block_name);
/// Notes `record` as the handle of the block's record among the kept handle references,
/// so that later look-ups find it and a save points references to it at the record.
void note_block_record_handle(DrawingObjects& objects, std::string_view block_name, Handle record);
/// The base point of the named block's definition; the origin when there is none.
geom::Vec2 block_base(const Drawing& d, std::string_view block_name);
/// The upper-case name of the block whose record has that handle.
std::optional<std::string> block_record_name(const Drawing& d, Handle record);
/// Block records' extended data from the file read (such as the link of an anonymous
/// block to the dynamic block it shows) is kept among the drawing's keyed context data,
/// under this prefix followed by the upper-case block name.
inline constexpr std::string_view kBlockRecordXdataPrefix = "BLOCK_RECORD ";
std::string block_record_xdata_key(std::string_view block_name);
/// The kept extended data of a block's record; null when none was kept.
const std::vector<RawTag>* block_record_xdata(const Drawing& d, std::string_view block_name);
void set_block_record_xdata(DrawingObjects& objects, std::string_view block_name, std::vector<RawTag> tags);

/// Whether the block's record, as the file read kept it, carries dynamic-block data: its
/// extension dictionary has an ACAD_ENHANCEDBLOCK entry (ASCII case ignored). Looser than
/// reading the model: the data need not be readable.
bool is_dynamic_block(const Drawing& d, std::string_view block_name);

/// The upper-case name of the dynamic block that an anonymous block's record says the
/// block is an evaluated form of; none for a block without that link.
std::optional<std::string> represented_dynamic_block(const Drawing& d, std::string_view block_name);

/// The extension dictionary of an entity: the kept dictionary it owns.
std::optional<Handle> entity_xdictionary(const DrawingObjects& objects, Handle entity);

/// For each (source, copy) pair of entities: the stored objects the source owns (its
/// extension dictionary and everything below it) are copied for the copy, each under a
/// new handle from the drawing's handle seed, with the owners and the references inside
/// the copied objects following the new handles. References to objects outside them
/// stay. A source that owns nothing leaves the drawing's objects untouched.
void copy_owned_objects(Drawing& d, std::span<const std::pair<Handle, Handle>> copies);

/// Removes the block stored under exactly that name with what the drawing keeps for its
/// record and for its entities (their kept records and extension dictionaries); false
/// when there was none.
bool remove_block_with_records(Drawing& d, const std::string& name);

/// The kept record of a block entity (DrawingObjects::extension_data) as the copy of
/// the entity under handle `copy` carries it: without extension dictionary, with only
/// the reactors that are entities copied with it (under their new handles), and with
/// extended-data references to the entity itself following it.
std::vector<RawTag> copied_entity_record(std::span<const RawTag> tags, Handle source, Handle copy,
                                         const std::unordered_map<std::uint64_t, std::uint64_t>& new_handles);

/// Upper-case hexadecimal without leading zeros.
inline std::string handle_text(Handle h) { return handle_hex(h); }

}  // namespace quodra::doc
