// Writing one object record: the common part and its references from the record's head
// pairs, extended data from its 1001 pairs, the type's fields through its codec.
#include <algorithm>
#include <tuple>

#include "base/ascii.h"
#include "dwg/codec/pair_text.h"
#include "dwg/codec/r2004/string_stream.h"
#include "dwg/codec/records/kept_records.h"
#include "dwg/codec/records/extended_data.h"
#include "dwg/codec/records/record_framing.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// cut() takes the run of pairs with these codes as the entity head. The first pair with any other
// code ends that run and goes to the codec with everything after it, so a code added here no
// longer reaches the codec when it stands in the run.
bool is_entity_head_code(std::int32_t c) {
  switch (c) {
    case 67: case 8: case 6: case 62: case 420: case 430: case 440: case 370: case 48: case 60:
    case 390: case 380: case 347: case 348: case 284: case 92: case 160: case 310:
      return true;
    default:
      return false;
  }
}

// The record's pairs cut into the parts the framing and the codec write.
struct Parts {
  std::vector<std::uint64_t> reactors;
  std::uint64_t xdict = 0;
  std::uint64_t owner = 0;
  // Set even when the pair names handle 0, so an explicit null owner is not replaced by obj.owner.
  bool has_owner_pair = false;
  // The three spans point into obj.pairs, so the object must outlive the Parts and its pairs must
  // not change meanwhile.
  std::span<const DxfPair> head;  // entity head pairs after 100 AcDbEntity
  std::span<const DxfPair> body;  // the codec's pairs
  std::span<const DxfPair> xdata;
};

// Walks the pairs once, front to back: handle, brace groups and owner in any order, then the
// entity head, the codec's body and the extended data. For 5, 330, 100 AcDbEntity, 8, 100
// AcDbLine, 10, 1001 the head is the 8, the body starts at AcDbLine and xdata at the 1001.
Parts cut(const DwgObject& obj) {
  Parts parts;
  std::span<const DxfPair> p = obj.pairs;
  std::size_t i = 0;
  // A leading code 2 would stop the loop below at once and leave the handle and owner pairs in the
  // body.
  if (obj.type == "TABLE" && i < p.size() && p[i].code == 2) ++i;
  while (i < p.size()) {
    const auto& q = p[i];
    if (q.code == 5 || q.code == 105) {
      ++i;
    } else if (q.code == 102 && pair_text_view(q).starts_with("{")) {
      const std::string_view name = pair_text_view(q);
      ++i;
      // Ends at the next 102, whatever its text. Groups with other names are skipped the same way,
      // their pairs dropped; a group that is never closed runs to the end of the pairs.
      for (; i < p.size() && !(p[i].code == 102); ++i) {
        if (name == "{ACAD_REACTORS" && p[i].code == 330) parts.reactors.push_back(pair_handle(p[i]));
        if (name == "{ACAD_XDICTIONARY" && p[i].code == 360) parts.xdict = pair_handle(p[i]);
      }
      if (i < p.size()) ++i;  // the closing 102
    } else if (q.code == 330 && !parts.has_owner_pair) {
      parts.owner = pair_handle(q);
      parts.has_owner_pair = true;
      ++i;
    } else {
      break;
    }
  }
  if (!parts.has_owner_pair) parts.owner = obj.owner;
  if (obj.is_entity) {
    // The marker is optional: without it the head is looked for at the same place.
    if (i < p.size() && p[i].code == 100 && base::ascii_iequal(pair_text_view(p[i]), "AcDbEntity")) ++i;
    const std::size_t h = i;
    while (i < p.size() && is_entity_head_code(p[i].code)) ++i;
    parts.head = p.subspan(h, i - h);
  }
  // Extended data runs from the first 1001 to the end. With no 1001, x reaches the size and xdata
  // is empty.
  std::size_t x = i;
  while (x < p.size() && p[x].code != 1001) ++x;
  parts.body = p.subspan(i, x - i);
  parts.xdata = p.subspan(x);
  return parts;
}

// Returns the first pair of that code, or null when the head has none, which lets each caller
// apply its own default.
const DxfPair* head_pair(std::span<const DxfPair> head, std::int32_t code) {
  for (const auto& q : head)
    if (q.code == code) return &q;
  return nullptr;
}

// Entities of these types get null previous and next links, even when an index or owner's list is
// at hand.
bool is_sequence_end(std::string_view type) { return type == "BLOCK" || type == "ENDBLK" || type == "SEQEND"; }

}  // namespace

std::vector<std::uint8_t> frame_record(std::span<const std::uint8_t> data,
                                       std::optional<std::uint64_t> handle_stream_bits) {
  BitWriter ms;
  // The size counts the data bytes alone, not the handle stream size after it nor the CRC.
  ms.ms(data.size());
  if (handle_stream_bits) ms.umc(*handle_stream_bits);
  std::vector<std::uint8_t> out = ms.take();
  out.insert(out.end(), data.begin(), data.end());
  // Taken over the size fields as well as the data, so it has to come after both are in place and
  // before its own bytes are added.
  const std::uint16_t crc = crc16(0xC0C1, out);
  // Low byte first: a CRC of 0x1234 is stored as 0x34, 0x12.
  out.push_back(std::uint8_t(crc & 0xFF));
  out.push_back(std::uint8_t(crc >> 8));
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_record(const DwgObject& obj, const RecordEncodeEnv& env) {
  const DwgDocument& doc = *env.document;
  const DwgFileVersion version = doc.version;
  if (obj.undecoded()) {
    if (!obj.raw->version) return std::unexpected(std::string("its undecoded data is damaged"));
    // The bits of a raw record are laid out for the version it was read from, so they go back only
    // into a file of that version.
    if (*obj.raw->version != version)
      return std::unexpected(std::string("its undecoded data is of another DWG version"));
    const auto* b = reinterpret_cast<const std::uint8_t*>(obj.raw->bytes.data());
    if (version >= DwgFileVersion::R2010) return frame_record(std::span(b, obj.raw->bytes.size()), obj.raw->handle_stream_bits);
    return frame_record(std::span(b, obj.raw->bytes.size()));
  }
  const ObjectCodec* codec = codec_for_object(obj, version);
  std::int32_t kept_class = -1;
  if (obj.is_entity ? obj.type == "ACAD_PROXY_ENTITY" : obj.type == "ACAD_PROXY_OBJECT") {
    // A proxy of a record read from a file of this version goes back as that record.
    const std::optional<KeptRecordClass> k = kept_record_class(doc, obj);
    if (!k) return std::unexpected(std::string("its class is not in the class list"));
    if (k->version != version) return std::unexpected(std::string("it was read from a DWG file of another version"));
    codec = &kept_record_codec();
    kept_class = k->type_code;
  }
  // Comes after the proxy branch, so a matching override replaces that codec too, though
  // kept_class still supplies the type code.
  if (env.codec_override && base::ascii_iequal(env.codec_override->dxf_type, obj.type)) codec = env.codec_override;
  if (!codec || !codec->encode) return std::unexpected(std::string("no codec writes its type"));
  // A kept record's class comes first, then the codec's fixed code (19 is used as it is); a
  // negative code means the number is looked up in the document's classes.
  std::int32_t type_code = kept_class >= 0 ? kept_class : codec->type_code;
  if (type_code < 0 && env.class_number) type_code = env.class_number(doc, obj.type);
  if (type_code < 0) return std::unexpected(std::string("its type has no class entry"));

  const Parts parts = cut(obj);
  BitWriter data, handles;
  if (version >= DwgFileVersion::R2010) data.ot(std::uint16_t(type_code));
  else data.bs(std::int16_t(type_code));
  // Remembers where the 32-bit placeholder for the end of the main data goes; it is filled in once
  // the codec has run.
  const std::uint64_t endbit_at = data.position();
  if (version < DwgFileVersion::R2010) data.rl(0);
  data.h(0, obj.handle);
  // Declared outside the condition because xdata may point into it until the extended data is
  // written.
  std::vector<DxfPair> with_fields;
  std::span<const DxfPair> xdata = parts.xdata;
  if (extended_data_with_fields(obj.type, version, parts.body, parts.xdata, with_fields)) xdata = with_fields;
  encode_extended_data(data, version, doc.code_page, xdata, env.lookup);

  if (obj.is_entity) {
    const std::uint64_t owner = parts.owner;
    // The test against 0 matters because both space handles default to 0: an ownerless entity
    // would otherwise match an unset model space and be written as mode 2. Modes 1 and 2 imply the
    // owner; only mode 0 stores its handle.
    const std::uint8_t mode = owner != 0 && owner == env.model_space   ? 2
                              : owner != 0 && owner == env.paper_space ? 1
                                                                       : 0;
    data.b(false);
    data.bb(mode);
    data.bl(std::int32_t(parts.reactors.size()));
    // A set flag means no dictionary handle follows, so it must agree with the condition on the
    // handle written below. Versions before 2004 have no flag and store a null handle instead.
    if (version >= DwgFileVersion::R2004) data.b(parts.xdict == 0);
    if (version >= DwgFileVersion::R2013) data.b(false);
    if (version <= DwgFileVersion::R2000) data.b(false);  // links stored explicitly
    const auto* color = head_pair(parts.head, 62);
    // Without a 62 pair the colour is 256, ByLayer.
    const std::int16_t index = color ? std::int16_t(dxf::pair_value_as_int(*color)) : 256;
    if (version >= DwgFileVersion::R2004) {
      DwgColor c;
      c.index = index;
      if (const auto* rgb = head_pair(parts.head, 420)) {
        c.has_rgb = true;
        // Keeps the low 24 bits and sets the top byte: 0x123456 becomes 0xC2123456.
        c.rgb_value = 0xC2000000u | (std::uint32_t(dxf::pair_value_as_int(*rgb)) & 0xFFFFFF);
      }
      if (const auto* t = head_pair(parts.head, 440)) {
        c.has_transparency = true;
        c.transparency = std::uint32_t(dxf::pair_value_as_int(*t));
      }
      data.enc(c);
    } else {
      data.bs(index);
    }
    const auto* lts = head_pair(parts.head, 48);
    data.bd(lts ? dxf::pair_value_as_real(*lts) : 1.0);
    // 0 is ByLayer, 1 ByBlock, 2 Continuous, and 3 says a handle follows in the handle stream. A
    // name that resolves to no handle stays 0, so 3 is never written without its handle.
    std::uint8_t ltype_flags = 0;
    std::uint64_t ltype = 0;
    if (const auto* lt = head_pair(parts.head, 6)) {
      const std::string_view name = pair_text_view(*lt);
      if (base::ascii_iequal(name, "ByBlock")) ltype_flags = 1;
      else if (base::ascii_iequal(name, "Continuous")) ltype_flags = 2;
      else if (!name.empty() && !base::ascii_iequal(name, "ByLayer")) {
        ltype = env.lookup ? env.lookup->handle_of("LTYPE", name) : 0;
        if (ltype != 0) ltype_flags = 3;
      }
    }
    data.bb(ltype_flags);
    std::uint8_t plot_flags = 0;
    std::uint64_t plot_style = 0;
    if (const auto* ps = head_pair(parts.head, 390)) plot_style = pair_handle(*ps);
    // A non-null 390 handle wins over 380, which counts only when its value is 1.
    if (plot_style != 0) plot_flags = 3;
    else if (const auto* pt = head_pair(parts.head, 380); pt && dxf::pair_value_as_int(*pt) == 1) plot_flags = 1;
    data.bb(plot_flags);
    if (version >= DwgFileVersion::R2007) {
      data.bb(0);
      data.rc(0);
    }
    if (version >= DwgFileVersion::R2010) {
      data.b(false);
      data.b(false);
      data.b(false);
    }
    const auto* inv = head_pair(parts.head, 60);
    data.bs(inv && (dxf::pair_value_as_int(*inv) & 1) ? 1 : 0);
    const auto* lw = head_pair(parts.head, 370);
    data.rc(entity_lineweight_index(lw ? dxf::pair_value_as_int(*lw) : -1));

    // Handles carry no field name, so a reader tells them apart by position. Owner, reactors,
    // dictionary, links, layer, linetype and plot style must keep this order, and each optional
    // one must match its flag in the main data.
    if (mode == 0) handles.handle_ref(RefKind::SoftPointer, owner);
    for (auto r : parts.reactors) handles.handle_ref(RefKind::SoftPointer, r);
    if (version < DwgFileVersion::R2004 || parts.xdict != 0) handles.handle_ref(RefKind::HardOwner, parts.xdict);
    if (version <= DwgFileVersion::R2000) {
      std::uint64_t prev = 0, next = 0;
      if (env.links && !is_sequence_end(obj.type)) {
        std::tie(prev, next) = env.links->neighbours(obj.handle);
      } else if (env.lookup && !is_sequence_end(obj.type)) {
        // Without an index, each entity searches its owner's list. In a list of A, B, C, entity B
        // gets A and C, while A gets 0 and B; an entity not in the list gets two nulls.
        const auto list = env.lookup->owned_entities(owner);
        auto it = std::find(list.begin(), list.end(), obj.handle);
        if (it != list.end()) {
          if (it != list.begin()) prev = *(it - 1);
          if (it + 1 != list.end()) next = *(it + 1);
        }
      }
      handles.handle_ref(RefKind::SoftPointer, prev);
      handles.handle_ref(RefKind::SoftPointer, next);
    }
    std::uint64_t layer = 0;
    if (env.lookup) {
      const auto* l = head_pair(parts.head, 8);
      layer = env.lookup->handle_of("LAYER", l ? pair_text_view(*l) : std::string_view("0"));
      // A layer name that is not found falls back to layer 0. If that is missing too, a null
      // handle is still written to keep the later handles in place.
      if (layer == 0) layer = env.lookup->handle_of("LAYER", "0");
    }
    handles.handle_ref(RefKind::HardPointer, layer);
    if (ltype_flags == 3) handles.handle_ref(RefKind::HardPointer, ltype);
    if (plot_flags == 3) handles.handle_ref(RefKind::HardPointer, plot_style);
  } else {
    data.bl(std::int32_t(parts.reactors.size()));
    if (version >= DwgFileVersion::R2004) data.b(parts.xdict == 0);
    if (version >= DwgFileVersion::R2013) data.b(false);
    // Unlike an entity, an object stores its owner in every case.
    handles.handle_ref(RefKind::SoftPointer, parts.owner);
    for (auto r : parts.reactors) handles.handle_ref(RefKind::SoftPointer, r);
    if (version < DwgFileVersion::R2004 || parts.xdict != 0) handles.handle_ref(RefKind::HardOwner, parts.xdict);
  }

  EncodeContext ctx;
  ctx.version = version;
  ctx.self = obj.handle;
  ctx.data = &data;
  // From 2007 on the texts go to a stream of their own, closed at the end of the main data.
  BitWriter strings;
  ctx.strings = version >= DwgFileVersion::R2007 ? &strings : &data;
  // The codec shares this writer, so its handles land after the common ones written above.
  ctx.handles = &handles;
  ctx.document = &doc;
  ctx.lookup = env.lookup;
  ctx.object = &obj;
  PairCursor cursor(parts.body);
  if (!codec->encode(ctx, cursor)) return std::unexpected(std::string("its pairs do not encode as ") + obj.type);
  if (ctx.text_cut && env.texts_cut) env.texts_cut->push_back(obj.type);
  if (version >= DwgFileVersion::R2007) r2004::append_string_stream(data, strings);
  // Measured after the string stream is added and before the handles, so it marks where the handle
  // stream starts.
  const std::uint64_t endbit = data.position();
  if (version < DwgFileVersion::R2010) data.patch_rl(endbit_at, std::uint32_t(endbit));
  // The handles follow at the very next bit; padding to a whole byte comes only after them.
  data.append(handles);
  data.align();
  // The handle stream size includes the padding: 40 data bytes with the handles starting at bit
  // 300 give 320 - 300 = 20.
  if (version >= DwgFileVersion::R2010) return frame_record(data.bytes(), data.bytes().size() * 8 - endbit);
  return frame_record(data.bytes());
}

}  // namespace quodra::dwg
