// Reading one object record: prologue, extended data, the common entity or object part
// and its references, then the type's own codec; what cannot be read is kept raw.
#include <algorithm>

#include "base/ascii.h"
#include "dwg/codec/r2004/string_stream.h"
#include "dwg/codec/records/extended_data.h"
#include "dwg/codec/records/kept_records.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Returns the first class with the number, or null. The pointer goes into doc.classes and must not
// outlive a change to that list.
const DwgClass* class_by_number(const DwgDocument& doc, std::int32_t number) {
  for (const auto& c : doc.classes)
    if (c.number == number) return &c;
  return nullptr;
}

// Builds one DXF control group, such as 102 "{ACAD_REACTORS", a 330 pair for each handle, and 102
// "}". It writes the braces for an empty list too, so callers test for that first.
void brace_group(std::vector<DxfPair>& out, std::string_view name, std::int32_t code,
                 std::span<const std::uint64_t> handles) {
  out.push_back(DxfPair::text(102, std::string("{") + std::string(name)));
  for (auto h : handles) out.push_back(handle_pair(code, h));
  out.push_back(DxfPair::text(102, "}"));
}

}  // namespace

// Expects the record's data without its size fields and CRC. The main, string and handle streams
// are read side by side, each in stored order, so a field nobody needs must still be read to reach
// the next. A failure does not lose the record: it comes back as a proxy entity or as raw bytes,
// with the reason in failure when raw.
DecodedRecord decode_record_data(std::span<const std::uint8_t> data_bytes, const RecordDecodeEnv& env,
                                 std::uint64_t handle_stream_bits) {
  DecodedRecord rec;
  const DwgDocument& doc = *env.document;
  const DwgFileVersion version = doc.version;
  DwgObject& obj = rec.object;

  BitReader data(data_bytes);
  if (version >= DwgFileVersion::R2010) {
    rec.type_code = data.ot();
  } else {
    // bs gives a signed value; the cast keeps type codes above 32767 from turning negative.
    rec.type_code = std::uint16_t(data.bs());
  }
  // endbit is where the main data stops and the handle stream starts. From 2010 on it is counted
  // back from the end: 100 bytes with 120 handle bits give 800 - 120 = 680. For 2000 to 2007 the
  // record states it, right after the type code.
  std::uint64_t endbit = data_bytes.size() * 8;
  if (version >= DwgFileVersion::R2010)
    endbit = handle_stream_bits <= endbit ? endbit - handle_stream_bits : endbit + 1;  // too large: damaged
  if (version >= DwgFileVersion::R2000 && version < DwgFileVersion::R2010) endbit = data.rl();
  const HandleCode own = data.h();
  // Set before any call of keep_raw, so even a record kept raw has its handle.
  obj.handle = own.value;

  // Clears the pairs and their name references together, since the references are indexes into the
  // pairs. The bytes are stored with the version they were read under, unlike those of a record
  // whose CRC fails in decode_record.
  auto keep_raw = [&](std::string why) {
    obj.pairs.clear();
    rec.name_refs.clear();
    obj.raw = DwgObject::Raw{std::string(reinterpret_cast<const char*>(data_bytes.data()), data_bytes.size()),
                             version, rec.type_code, handle_stream_bits};
    rec.failure = std::move(why);
    return rec;
  };

  // Type name and kind: fixed codes by the table, class numbers by the class list.
  const ObjectCodec* codec = nullptr;
  // Codes from 500 up are numbers in the drawing's class list and lower ones are fixed by the
  // format. The list must therefore be in the document before its records are decoded.
  if (rec.type_code >= 500) {
    const DwgClass* cls = class_by_number(doc, std::int32_t(rec.type_code));
    if (!cls) {
      obj.type = "UNKNOWN";
      return keep_raw("its class number is not in the class list");
    }
    obj.type = cls->dxf_name;
    obj.is_entity = cls->is_entity;
    codec = codec_for_class(cls->dxf_name);
  } else {
    obj.type = std::string(fixed_type_name(std::int32_t(rec.type_code)));
    obj.is_entity = fixed_type_is_entity(std::int32_t(rec.type_code));
    if (obj.type.empty()) {
      obj.type = "UNKNOWN";
      return keep_raw("its type code is unknown");
    }
    codec = codec_for_type_code(std::int32_t(rec.type_code));
  }
  // Tested only now so that a damaged record still carries its type name. A too-large handle
  // stream size ends here as well, because endbit was set one past the end for it.
  if (data.failed() || endbit > data_bytes.size() * 8 || endbit < data.position())
    return keep_raw("its prologue is damaged");

  // Both readers work on the same bytes: handles starts at endbit, and data is stopped there so
  // that it cannot read references as fields.
  BitReader handles(data_bytes, endbit);
  data.set_end(endbit);
  // From 2007 on the texts have their own stream at the end of the main data.
  BitReader strings;
  if (version >= DwgFileVersion::R2007) {
    // The search needs data.position() as its lower bound and endbit as its upper one, so it comes
    // after the prologue. The main data then ends earlier, at main_end, ahead of the strings.
    const auto at = r2004::locate_string_stream(data_bytes, data.position(), endbit);
    if (!at) return keep_raw("its string stream is damaged");
    data.set_end(at->main_end);
    strings = BitReader(data_bytes, at->strings_begin, at->strings_end);
  }

  // Extended data comes early in the record but last in the DXF pairs, so it waits here with
  // references that are indexes into xdata. They are shifted when it is appended.
  std::vector<DxfPair> xdata;
  std::vector<std::size_t> xdata_refs;
  if (!decode_extended_data(data, version, doc.code_page, obj.handle, xdata, xdata_refs))
    return keep_raw("its extended data is damaged");

  std::vector<DxfPair>& out = obj.pairs;
  std::vector<std::uint64_t> reactors;
  std::uint64_t xdict = 0;
  const std::string_view table = control_table_name(std::int32_t(rec.type_code));
  if (!table.empty()) out.push_back(DxfPair::text(2, table));
  const std::int32_t handle_code = rec.type_code == 69 ? 105 : 5;
  out.push_back(handle_pair(handle_code, obj.handle));

  if (obj.is_entity) {
    if (data.b()) {  // proxy graphics: not carried into DXF
      std::uint64_t size = version >= DwgFileVersion::R2010 ? data.bll() : data.rl();
      if (size * 8 > data.remaining()) return keep_raw("its graphics data runs past the record");
      data.seek(data.position() + size * 8);
    }
    rec.entity_mode = data.bb();
    const std::int32_t reactor_count = data.bl();
    // A reference takes at least 8 bits, so 50 reactors need 400 bits left in the handle stream. A
    // damaged count is refused here, before the loop that would read them.
    if (data.failed() || reactor_count < 0 || std::uint64_t(reactor_count) * 8 > handles.remaining())
      return keep_raw("its reactors are damaged");
    // From 2004 on a set bit says the dictionary is absent, hence the negation. Earlier records
    // have the reference in any case, and it may be 0.
    bool has_xdict = true;
    if (version >= DwgFileVersion::R2004) has_xdict = !data.b();
    // The value is not used, but its bit must be read or the fields after it would be shifted.
    if (version >= DwgFileVersion::R2013) data.b();
    bool nolinks = true;
    if (version <= DwgFileVersion::R2000) nolinks = data.b();
    DwgColor color;
    if (version >= DwgFileVersion::R2004) color = data.enc();
    else color.index = data.bs();
    const double ltscale = data.bd();
    const std::uint8_t ltype_flags = data.bb();
    const std::uint8_t plot_flags = data.bb();
    std::uint8_t material_flags = 0;
    if (version >= DwgFileVersion::R2007) {
      material_flags = data.bb();
      data.rc();
    }
    bool vs[3] = {false, false, false};
    if (version >= DwgFileVersion::R2010)
      for (bool& v : vs) v = data.b();
    const std::int16_t invisible = data.bs();
    const std::uint8_t lw = data.rc();
    // One test covers the whole run of fields above, before their flags decide which references
    // are read.
    if (data.failed()) return keep_raw("its common entity data is damaged");

    // Only mode 0 stores an owner reference. The other modes take the owner from env, and nothing
    // may be read from the handle stream for them.
    if (rec.entity_mode == 0) obj.owner = handles.handle_ref(obj.handle);
    else obj.owner = rec.entity_mode == 1 ? env.paper_space : env.model_space;
    // From here on the references carry no labels, so their order and the flags that make them
    // present are all that tells them apart. One read too many or too few would give the layer a
    // wrong handle.
    for (std::int32_t i = 0; i < reactor_count; ++i) reactors.push_back(handles.handle_ref(obj.handle));
    if (has_xdict) xdict = handles.handle_ref(obj.handle);
    if (!nolinks) {
      rec.links = true;
      rec.prev = handles.handle_ref(obj.handle);
      rec.next = handles.handle_ref(obj.handle);
    }
    // This reference, the material's and those of the three vs flags are read and dropped, to keep
    // the later ones in place.
    if (color.book_reference) handles.handle_ref(obj.handle);
    const std::uint64_t layer = handles.handle_ref(obj.handle);
    const std::uint64_t ltype = ltype_flags == 3 ? handles.handle_ref(obj.handle) : 0;
    if (material_flags == 3) handles.handle_ref(obj.handle);
    const std::uint64_t plot_style = plot_flags == 3 ? handles.handle_ref(obj.handle) : 0;
    for (bool v : vs)
      if (v) handles.handle_ref(obj.handle);
    if (handles.failed()) return keep_raw("its common entity references are damaged");

    if (!reactors.empty()) brace_group(out, "ACAD_REACTORS", 330, reactors);
    // A dictionary handle of 0 means there is none, and the group is left out.
    if (xdict != 0) brace_group(out, "ACAD_XDICTIONARY", 360, std::span(&xdict, 1));
    out.push_back(handle_pair(330, obj.owner));
    out.push_back(DxfPair::text(100, "AcDbEntity"));
    if (rec.entity_mode == 1) out.push_back(DxfPair::integer(67, 1));
    // The index is taken before the push, so it points at the layer pair. That pair holds the
    // handle as an integer until the name is looked up.
    rec.name_refs.push_back(out.size());
    out.push_back(DxfPair::integer(8, std::int64_t(layer)));
    // Flag 0 writes no group 6, which in DXF means the linetype comes from the layer. Flag 3 with
    // a null handle is left out in the same way.
    if (ltype_flags == 1) out.push_back(DxfPair::text(6, "ByBlock"));
    else if (ltype_flags == 2) out.push_back(DxfPair::text(6, "Continuous"));
    else if (ltype_flags == 3 && ltype != 0) {
      rec.name_refs.push_back(out.size());
      out.push_back(DxfPair::integer(6, std::int64_t(ltype)));
    }
    // Colour 256 is ByLayer, the DXF default, and needs no pair. The top byte of rgb_value tells
    // its form: 0xC3000005 is index 5, while 0xC2FF8000 is a true colour and adds 420 with
    // 0xFF8000, or 16744448.
    if (color.index != 256 || color.has_rgb) {
      std::int16_t index = color.index;
      if (color.has_rgb && (color.rgb_value >> 24) == 0xC3) index = std::int16_t(color.rgb_value & 0xFF);
      out.push_back(DxfPair::integer(62, index));
      if (color.has_rgb && (color.rgb_value >> 24) == 0xC2)
        out.push_back(DxfPair::integer(420, std::int64_t(color.rgb_value & 0xFFFFFF)));
    }
    // These groups are written only when they differ from the value that stands for their absence,
    // such as a linetype scale of 1.0.
    if (lw != 29) out.push_back(DxfPair::integer(370, entity_lineweight_value(lw)));
    if (ltscale != 1.0) out.push_back(DxfPair::real(48, ltscale));
    if (invisible & 1) out.push_back(DxfPair::integer(60, 1));
    if (color.has_transparency) out.push_back(DxfPair::integer(440, std::int64_t(color.transparency)));
    if (plot_style != 0) out.push_back(handle_pair(390, plot_style));
    else if (plot_flags == 1) out.push_back(DxfPair::integer(380, 1));
  } else {
    // Objects have a shorter common part, and their owner reference is there in every case. As
    // with entities, the count is checked against the handle stream before the loop.
    const std::int32_t n = data.bl();
    if (data.failed() || n < 0 || std::uint64_t(n) * 8 > handles.remaining())
      return keep_raw("its reactors are damaged");
    bool has_xdict = true;
    if (version >= DwgFileVersion::R2004) has_xdict = !data.b();
    if (version >= DwgFileVersion::R2013) data.b();
    obj.owner = handles.handle_ref(obj.handle);
    for (std::int32_t i = 0; i < n; ++i) reactors.push_back(handles.handle_ref(obj.handle));
    if (has_xdict) xdict = handles.handle_ref(obj.handle);
    if (data.failed() || handles.failed()) return keep_raw("its common object data is damaged");
    if (!reactors.empty()) brace_group(out, "ACAD_REACTORS", 330, reactors);
    if (xdict != 0) brace_group(out, "ACAD_XDICTIONARY", 360, std::span(&xdict, 1));
    out.push_back(handle_pair(330, obj.owner));
  }

  // The override applies only to records of its own type code; others keep the codec found above.
  if (env.codec_override && env.codec_override->type_code == std::int32_t(rec.type_code)) codec = env.codec_override;
  // Where the record's own fields begin, for an entity kept as read when its codec fails.
  const bool keepable = env.keep_entities && obj.is_entity && keeps_entity_record(std::int32_t(rec.type_code));
  // The readers are copied by value, so a codec that fails halfway can be undone by assigning them
  // back. The two sizes do the same for the pairs and name references.
  const BitReader data_at = data, strings_at = strings, handles_at = handles;
  const std::size_t pairs_at = out.size(), name_refs_at = rec.name_refs.size();
  // Undoes what a codec may have done, then copies the same bits uninterpreted. The common pairs
  // before pairs_at stay. It needs xdata intact, which holds because both callers run before the
  // normal path moves it.
  auto keep_entity = [&](std::string why) {
    data = data_at;
    strings = strings_at;
    handles = handles_at;
    out.resize(pairs_at);
    rec.name_refs.resize(name_refs_at);
    rec.owned.clear();
    DecodeContext kept;
    kept.version = version;
    kept.self = obj.handle;
    kept.data = &data;
    kept.strings = version >= DwgFileVersion::R2007 ? &strings : &data;
    kept.handles = &handles;
    kept.document = &doc;
    // If the plain copy fails as well, keep_raw clears the half-filled pairs and stores the bytes.
    if (!decode_kept_entity(kept, std::int32_t(rec.type_code), out)) return keep_raw(std::move(why));
    obj.type = "ACAD_PROXY_ENTITY";
    // The copy takes the main stream to its end, so nothing is left over.
    rec.main_stream_excess = 0;
    for (auto r : xdata_refs) rec.name_refs.push_back(r + out.size());
    out.insert(out.end(), std::make_move_iterator(xdata.begin()), std::make_move_iterator(xdata.end()));
    return rec;
  };
  // Without a codec the entity can still be kept as a proxy; objects and the types
  // keeps_entity_record refuses stay raw.
  if (!codec) return keepable ? keep_entity("no codec reads its type") : keep_raw("no codec reads its type");
  DecodeContext ctx;
  ctx.version = version;
  ctx.self = obj.handle;
  ctx.data = &data;
  // Before 2007 both pointers name the same reader, so texts are read in turn with the other
  // fields.
  ctx.strings = version >= DwgFileVersion::R2007 ? &strings : &data;
  ctx.handles = &handles;
  ctx.document = &doc;
  ctx.name_refs = std::move(rec.name_refs);
  ctx.merged_cell_budget = env.merged_cell_budget;
  const bool ok = codec->decode(ctx, out);
  // The references are moved back before the result is tested, because keep_entity cuts
  // rec.name_refs to its earlier size and relies on the common ones being there.
  rec.name_refs = std::move(ctx.name_refs);
  rec.owned = std::move(ctx.owned);
  // A codec can report success and still have read past a stream's end, so both its result and the
  // readers are tested.
  if (!ok || !ctx.ok()) {
    std::string why = ok ? "its fields run past the record" : "its codec could not read it";
    if (keepable) return keep_entity(std::move(why));
    return keep_raw(std::move(why));
  }
  // Bits the codec left unread in the main stream. They are reported and do not fail the record.
  rec.main_stream_excess = std::int64_t(data.end()) - std::int64_t(data.position());

  // The shift uses out.size() before the append: with 20 pairs in out, reference 0 of xdata
  // becomes 20.
  for (auto r : xdata_refs) rec.name_refs.push_back(r + out.size());
  out.insert(out.end(), std::make_move_iterator(xdata.begin()), std::make_move_iterator(xdata.end()));
  // A decoded record can carry its bytes beside its pairs, so a filled raw does not by itself mean
  // that decoding failed; failure tells that.
  if (env.keep_bytes)
    obj.raw = DwgObject::Raw{std::string(reinterpret_cast<const char*>(data_bytes.data()), data_bytes.size()),
                             version, rec.type_code, handle_stream_bits};
  return rec;
}

// Returns an error only when the record's limits do not lie within the file. Once they do, the
// result is a DecodedRecord, even for a wrong CRC.
std::expected<DecodedRecord, std::string> decode_record(std::span<const std::uint8_t> file, std::uint64_t offset,
                                                        const RecordDecodeEnv& env) {
  if (offset >= file.size()) return std::unexpected(std::string("its offset lies outside the file"));
  BitReader ms(file, offset * 8);
  const std::uint64_t size = ms.ms();
  if (ms.failed()) return std::unexpected(std::string("its size lies outside the file"));
  std::uint64_t start = ms.position() / 8;
  std::uint64_t hsize = 0;
  // From 2010 on the size of the handle stream, in bits, follows the record size. It is not part
  // of that size, so start must be moved past it.
  if (env.document->version >= DwgFileVersion::R2010) {
    hsize = ms.umc();
    start = ms.position() / 8;
  }
  // Testing size alone first keeps the sum from overflowing on a huge value. The 2 is for the CRC
  // behind the data.
  if (ms.failed() || size > file.size() || start + size + 2 > file.size())
    return std::unexpected(std::string("its data runs past the end of the file"));
  // The CRC covers the size fields as well as the data. With offset 100, a 2-byte size field and
  // size 40, start is 102, the span is 42 bytes, and the CRC lies at 142 and 143, low byte first.
  const auto crc_span = file.subspan(std::size_t(offset), std::size_t(start + size - offset));
  const std::uint16_t stored = std::uint16_t(file[start + size] | (file[start + size + 1] << 8));
  const auto data = file.subspan(std::size_t(start), std::size_t(size));
  if (crc16(0xC0C1, crc_span) != stored) {
    DecodedRecord rec;
    // Reads just the type code, enough to name the record in a report. The handle and pairs stay
    // unset, since no field of a damaged record can be relied on.
    BitReader peek(data);
    rec.type_code = env.document->version >= DwgFileVersion::R2010 ? peek.ot() : std::uint16_t(peek.bs());
    rec.object.type = rec.type_code >= 500 ? "UNKNOWN" : std::string(fixed_type_name(std::int32_t(rec.type_code)));
    if (rec.object.type.empty()) rec.object.type = "UNKNOWN";
    if (rec.type_code >= 500)
      if (const auto* c = class_by_number(*env.document, std::int32_t(rec.type_code))) rec.object.type = c->dxf_name;
    // Damaged bytes are kept for inspection but carry no version, so that a save never
    // writes them back under a fresh, valid CRC.
    rec.object.raw = DwgObject::Raw{std::string(reinterpret_cast<const char*>(data.data()), data.size()),
                                    std::nullopt, rec.type_code, hsize};
    rec.failure = "its CRC does not match";
    return rec;
  }
  return decode_record_data(data, env, hsize);
}

}  // namespace quodra::dwg
