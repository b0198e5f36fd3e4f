// Shared helpers of the entity codecs: appending an entity's DXF pairs while decoding,
// and finding them again by subclass and group code while encoding.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/codec/object_codec.h"

namespace quodra::dwg::entities {

inline constexpr double kPi = 3.14159265358979323846;
inline double to_degrees(double radians) { return radians * (180.0 / kPi); }
/// The radians of an angle given in degrees: of the values about d·π/180, one whose
/// degrees (as to_degrees gives them) convert back to itself. An angle a DXF file gave is
/// then written once as it stays through every later open and save of the DWG; plain
/// d·π/180 would change in its last bit at the second save.
inline double to_radians(double degrees) {
  double r = degrees * (kPi / 180.0);
  for (int i = 0; i < 4; ++i) {
    const double again = to_degrees(r) * (kPi / 180.0);
    if (again == r || !(again == again)) break;
    r = again;
  }
  return r;
}

inline bool is_default_extrusion(const Vec3& e) { return e.x == 0.0 && e.y == 0.0 && e.z == 1.0; }

/// Appends the pairs of a decoded entity in DXF order.
struct PairOut {
  std::vector<dxf::DxfPair>& v;

  void marker(std::string_view subclass) { v.push_back(dxf::DxfPair::text(100, subclass)); }
  void text(std::int32_t code, std::string_view s) { v.push_back(dxf::DxfPair::text(code, s)); }
  /// Non-finite values (from damaged data) become 0 so every pair is writable.
  void real(std::int32_t code, double x);
  void integer(std::int32_t code, std::int64_t x) { v.push_back(dxf::DxfPair::integer(code, x)); }
  /// An angle stored in radians, as the degrees DXF writes.
  void degrees(std::int32_t code, double radians) { real(code, to_degrees(radians)); }
  void point(std::int32_t code, const Vec3& p);
  void point2(std::int32_t code, double x, double y);
  void handle(std::int32_t code, std::uint64_t h) { v.push_back(handle_pair(code, h)); }
  /// 39 when not zero.
  void thickness(double t) {
    if (t != 0.0) real(39, t);
  }
  /// 210 when not (0, 0, 1).
  void extrusion(const Vec3& e) {
    if (!is_default_extrusion(e)) point(210, e);
  }
  /// A long text as 3 pairs of at most 250 bytes (cut between UTF-8 characters) and a
  /// last 1 pair.
  void long_text(std::string_view s);
};

/// The pairs of one record being encoded, looked up by subclass and code. A record
/// without subclass markers (older DXF) is one section; a missing marker gives the
/// whole record, so that a record from a lenient writer still encodes.
class PairView {
 public:
  explicit PairView(std::span<const dxf::DxfPair> pairs) : all_(pairs) {}
  explicit PairView(const PairCursor& in);

  std::span<const dxf::DxfPair> all() const { return all_; }
  /// The pairs after the marker, up to the next marker.
  PairView sub(std::string_view subclass) const;
  /// The pairs after the n-th (0-based) occurrence of the marker, up to the next one;
  /// empty when there is none.
  PairView sub_nth(std::string_view subclass, std::size_t n) const;
  bool has_marker(std::string_view subclass) const;

  const dxf::DxfPair* find(std::int32_t code) const;
  bool has(std::int32_t code) const { return find(code) != nullptr; }
  double real(std::int32_t code, double fallback = 0.0) const;
  std::int64_t integer(std::int32_t code, std::int64_t fallback = 0) const;
  std::string text(std::int32_t code, std::string_view fallback = {}) const;
  std::uint64_t handle(std::int32_t code) const;
  /// x, y, z of code, code + 10, code + 20; each absent coordinate from the fallback.
  Vec3 point(std::int32_t code, Vec3 fallback = {}) const;
  /// An angle written in degrees, in radians.
  double radians(std::int32_t code, double fallback_degrees = 0.0) const {
    return to_radians(real(code, fallback_degrees));
  }
  /// The 210 extrusion, (0, 0, 1) when absent.
  Vec3 extrusion() const { return point(210, Vec3{0, 0, 1}); }
  /// The values of every pair of a code, in order.
  std::vector<double> reals(std::int32_t code) const;
  /// Points of `code` in order, each starting at its x pair and taking the y (and z)
  /// pairs that follow it before the next x.
  std::vector<Vec3> points(std::int32_t code) const;
  /// Text of the 3 pairs then the 1 pair (a long text cut into chunks).
  std::string long_text() const;

 private:
  std::span<const dxf::DxfPair> all_;
};

/// Real and integer values of pairs whatever their stored variant.
double pair_real(const dxf::DxfPair& p);
std::int64_t pair_int(const dxf::DxfPair& p);
std::string pair_string(const dxf::DxfPair& p);

/// Whether `count` items of at least `min_bits` each can still be in the reader; reading
/// beyond marks it failed. Counts in a file are checked with this before they allocate.
bool fits(BitReader& r, std::int64_t count, std::uint64_t min_bits);

/// The text style handle of a name, the "Standard" style when the name is unknown.
std::uint64_t style_handle(EncodeContext& ctx, std::string_view name);
/// The dimension style handle of a name, "Standard" when unknown.
std::uint64_t dimstyle_handle(EncodeContext& ctx, std::string_view name);

/// The R13-R2000 first and last sub-entity handles, or from 2004 on the count (in the
/// data) and every handle; in all versions then the SEQEND. Used by POLYLINE and INSERT.
void write_owned_count(EncodeContext& ctx, std::span<const std::uint64_t> owned);
void write_owned_handles(EncodeContext& ctx, std::span<const std::uint64_t> owned);
/// Reads what write_owned_* wrote; the 2004+ handles go to `ctx.owned` for their order
/// (the sub-entities name their owner themselves). `count` is the 2004+ owned count read
/// from the data.
bool read_owned_handles(DecodeContext& ctx, std::int64_t count, bool has_sub_entities);

/// REGION, 3DSOLID and BODY (any letter case).
bool is_modeler_type(std::string_view type);
/// Whether the pairs of such a record hold modeller text (a 1 pair of its modeller
/// subclass, or of the whole record when it has no markers).
bool has_modeler_text(std::span<const dxf::DxfPair> pairs);

// Families: each appends its codecs to the list.
/// A shape whose name is no shape number (DWG stores the number, and only the compiled
/// shape file, which the program does not read, knows the name) keeps its name in the
/// program's extended data: `out` is the record's `xdata` with it; false when the name is
/// a number (or is too long for an extended-data text) and the record's own is written.
bool shape_name_extended_data(std::span<const dxf::DxfPair> body, std::span<const dxf::DxfPair> xdata,
                              std::vector<dxf::DxfPair>& out);
/// The names kept so given back to the shapes of a read document (group 2), their
/// extended data without them.
void restore_shape_names(DwgDocument& doc);

void add_basic_codecs(std::vector<ObjectCodec>& list);
void add_text_codecs(std::vector<ObjectCodec>& list);
void add_block_codecs(std::vector<ObjectCodec>& list);
void add_polyline_codecs(std::vector<ObjectCodec>& list);
void add_dimension_codecs(std::vector<ObjectCodec>& list);
void add_hatch_codecs(std::vector<ObjectCodec>& list);
void add_spline_codecs(std::vector<ObjectCodec>& list);
void add_annotation_codecs(std::vector<ObjectCodec>& list);
void add_viewport_codecs(std::vector<ObjectCodec>& list);
void add_image_codecs(std::vector<ObjectCodec>& list);
void add_modeler_codecs(std::vector<ObjectCodec>& list);
void add_multileader_codecs(std::vector<ObjectCodec>& list);
void add_mesh_codecs(std::vector<ObjectCodec>& list);
void add_underlay_codecs(std::vector<ObjectCodec>& list);
void add_table_codecs(std::vector<ObjectCodec>& list);

}  // namespace quodra::dwg::entities

namespace quodra::dwg::entities {
/// The largest count a BS field holds; longer lists cannot be written as such a record.
inline constexpr std::size_t kMaxShortCount = 32767;

/// Marks every pair of the record as used.
inline void consume(PairCursor& in) { in.seek(in.all().size()); }
}  // namespace quodra::dwg::entities
