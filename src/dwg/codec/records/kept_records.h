// Records kept as read: a proxy object or entity made from a record no codec reads
// carries that record's own data, its strings and its references, which a file of the
// record's version takes back as the record of its class or type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dwg/codec/document.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {

/// The class a proxy object's record is written as (its group 91 among the document's
/// object classes), and its version: the drawing format's low word (group 95) when the
/// data is of DWG form (group 70 of 0). None when the record is no proxy object, its
/// class is not in the list or its data is not of a version written.
/// A proxy entity's group 91 names an entity class the same way, or one of the format's
/// fixed entity type codes (below 500), which has no class entry (`cls` null).
struct KeptRecordClass {
  const DwgClass* cls = nullptr;
  std::int32_t type_code = -1;
  DwgFileVersion version = DwgFileVersion::R2000;
};
std::optional<KeptRecordClass> kept_record_class(const DwgDocument& doc, const DwgObject& obj);

/// Whether an entity record of this type code that its codec does not read is kept as a
/// proxy entity: every kind but those that live inside another entity (attributes,
/// vertices, the end of a sequence) or own such (inserts and polylines), which the
/// drawing takes only together.
bool keeps_entity_record(std::int32_t type_code);

/// The rest of an entity record, after its common part, as a proxy entity's groups (from
/// 100 AcDbProxyEntity to 94): its data bits and (2007 on) string bits as they lie, its
/// references one by one, the type code and the version of the file. Fails when a
/// stream is larger than a record holds or a reference is cut off.
bool decode_kept_entity(DecodeContext& ctx, std::int32_t type_code, std::vector<dxf::DxfPair>& out);

/// The codec that writes a proxy object's data bits, string bits and references as the
/// fields of the record it was read from (the framing writes its head and type code).
const ObjectCodec& kept_record_codec();

/// The name of a record in a save's list of what it left out: a proxy object's class, a
/// kept proxy entity's class or type, any other record's type.
std::string kept_record_name(const DwgDocument& doc, const DwgObject& obj);

/// What the save names a proxy object by when it leaves it out for being of another
/// version: its class name and the version that takes it back.
std::string kept_record_left_out_name(const DwgDocument& doc, const DwgObject& obj);

}  // namespace quodra::dwg
