// Objects of classes no codec reads (those other applications define, and the format's
// own kinds without a codec or whose record the codec could not read): the reader keeps
// them as undecoded records, which DXF cannot express. For 2000 and later their framing
// is decoded here and each becomes a proxy object that carries its class's bits
// untouched, which a DWG save of the same version writes back as the record it was.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dwg/codec/bit_stream.h"
#include "dwg/codec/document.h"

namespace quodra::dwg {

/// A bit string: `bits` bits, most significant bit first in each byte.
struct BitString {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
  friend bool operator==(const BitString&, const BitString&) = default;
};

/// One reference of a proxy object.
struct ProxyReference {
  RefKind kind = RefKind::None;
  std::uint64_t handle = 0;
  friend bool operator==(const ProxyReference&, const ProxyReference&) = default;
};

/// What a converted object carries.
struct ProxyObjectData {
  std::int32_t application_class = 0;
  std::uint32_t drawing_format = 0;  ///< the record's version code, the file's maintenance release << 16
  BitString data;
  BitString strings;  ///< 2007 and later
  std::vector<ProxyReference> references;
  std::vector<std::uint64_t> reactors;
  std::uint64_t xdictionary = 0;
  /// The record's extended data as its 1001 ... pairs, application and layer names
  /// resolved from their handles.
  std::vector<dxf::DxfPair> extended_data;
};

/// Copies `count` bits one at a time with `read_bit`; fails when `count` exceeds the
/// available bits or 4,294,967,295.
std::expected<BitString, std::string> copy_stream_bits(std::uint64_t available, std::uint64_t count,
                                                       BitReader& reader,
                                                       const std::function<bool(BitReader&)>& read_bit);

/// The framing of an undecoded object of any class-numbered type, the format's own
/// classes included: its data bits and the references after its owner, reactors and
/// extension dictionary, with those and its extended data; none when its record does not
/// read cleanly.
std::optional<ProxyObjectData> decode_object_framing(const DwgDocument& doc, const DwgObject& obj);

/// The pairs of a proxy object as DXF writes them after "0 ACAD_PROXY_OBJECT": its
/// handle, reactors, extension dictionary and owner, the proxy's groups, its extended data.
std::vector<dxf::DxfPair> proxy_object_pairs(const DwgObject& obj, const ProxyObjectData& data);

/// Turns every undecoded object of a class that decodes into a proxy object; the others
/// stay as they are. Never fails as a whole. Gives the number turned, by type name.
std::map<std::string, std::uint64_t> convert_application_objects(DwgDocument& doc);

}  // namespace quodra::dwg
