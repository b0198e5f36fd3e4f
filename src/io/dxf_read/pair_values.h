// Value helpers of record readers: the first pair of a code, numbers, points and texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/common.h"
#include "io/dxf_read/read_context.h"
#include "io/dxf_write/dxf_pair_writer.h"

namespace quodra::io {

/// The first pair with the code, or null.
inline const dxf::DxfPair* first_pair(DxfPairs pairs, std::int32_t code) {
  for (const auto& p : pairs)
    if (p.code == code) return &p;
  return nullptr;
}

/// A pair as a finite real (0 when it does not read).
double pair_real_value(const dxf::DxfPair& p);
/// A pair as a real, or none when it holds a number that is not finite (where a value
/// must be refused rather than read as 0). Other values read as pair_real_value.
std::optional<double> pair_finite_real(const dxf::DxfPair& p);
/// The one character of a character code (a decimal separator): a Unicode scalar value
/// of at least 32 and outside 127 to 159, as UTF-8; none for any other code.
std::optional<std::string> char_of_code(std::int64_t code);
/// The first pair of the code as a real, or none.
std::optional<double> pair_real_opt(DxfPairs pairs, std::int32_t code);
/// The first pair of the code as a real, or the fallback.
inline double pair_real_or(DxfPairs pairs, std::int32_t code, double fallback) {
  auto v = pair_real_opt(pairs, code);
  return v ? *v : fallback;
}
/// The first pair of the code as an integer, or none.
std::optional<std::int64_t> pair_int_opt(DxfPairs pairs, std::int32_t code);
inline std::int64_t pair_int_or(DxfPairs pairs, std::int32_t code, std::int64_t fallback) {
  auto v = pair_int_opt(pairs, code);
  return v ? *v : fallback;
}
/// The first pair of the code as text (numbers written out), or none.
std::optional<std::string> pair_text_opt(DxfPairs pairs, std::int32_t code);
inline std::string pair_text_or(DxfPairs pairs, std::int32_t code, std::string_view fallback) {
  auto v = pair_text_opt(pairs, code);
  return v ? std::move(*v) : std::string(fallback);
}
/// The point of codes c, c+10, c+20 (first of each; missing coordinates 0).
doc::Vec3 pair_point(DxfPairs pairs, std::int32_t code);
/// The reals of every pair of the code, in order, each paired with the next unused real
/// of code + 10: the shorter of the two lists gives the count, the rest is dropped.
std::vector<geom::Vec2> pair_points_2d(DxfPairs pairs, std::int32_t code);
/// The 2D point under `a` plus the one under `b` (each 0 where missing); the first alone
/// when the sum is not finite.
geom::Vec2 pair_point_sum(DxfPairs pairs, std::int32_t a, std::int32_t b);
/// The points of a list of vertices: each pair of the code opens one, and its y and z
/// are the first pairs of code + 10 and code + 20 before the next (missing ones 0).
std::vector<doc::Vec3> pair_vertices(DxfPairs pairs, std::int32_t code);
/// True when any pair has the code.
inline bool has_code(DxfPairs pairs, std::int32_t code) { return first_pair(pairs, code) != nullptr; }

/// Degrees to radians. The writer turns radians into degrees by multiplying with
/// kDegPerRad; of d·π/180 and its nearest neighbours the one it turns back into d is
/// taken when there is one, so that an angle saved reads back as the same radians.
double deg_to_rad_exact(double d, double r);
inline double deg_to_rad(double d) {
  const double r = d * (3.141592653589793 / 180.0);
  return r * kDegPerRad == d ? r : deg_to_rad_exact(d, r);
}
/// a modulo 2π in [0, 2π); 0 for a value that is not finite.
double norm_angle(double a);
/// The angle in [0, 2π) of a direction vector. The writers give an angle a as the
/// direction (cos a, sin a); of the angle atan2 gives and its nearest neighbours, the one
/// whose cosine and sine are the vector is taken when there is one, so that a file that
/// keeps only the direction (a multiline text in DWG) reads back as the angle saved.
double direction_angle(double dx, double dy);

/// The colour of groups 62 and 420 among the pairs (420 wins); ByLayer when absent.
doc::Color read_color(DxfPairs pairs, doc::Color fallback = doc::Color::by_layer());
/// Lineweight of a 370 value: -3 Default, -2 ByBlock, 0..211 width, else ByLayer.
doc::Lineweight lineweight_from_code(std::int64_t v);
/// A true colour from a packed 0xRRGGBB value.
doc::Color true_color_from_int(std::int64_t v);

/// Maps an object-coordinate point of an extrusion direction to world coordinates.
doc::Vec3 ocs_to_wcs_point(doc::Vec3 extrusion, doc::Vec3 p);
/// The pairs of the record up to its extended data.
DxfPairs own_pairs(DxfPairs pairs);
/// The pairs from the first subclass marker (a 100 pair) whose text is exactly the
/// name on; all pairs when the record has no such marker.
DxfPairs pairs_from_marker(DxfPairs pairs, std::string_view name);

/// Why a record kept to be written back as it was read would make a file that other
/// readers refuse (an x coordinate without its y, binary data that is not hexadecimal,
/// a 102 group of its head left open or closed twice, a record's own group after its
/// extended data, a record of a few classes without its class's subclass marker or a
/// group it always holds, a mesh whose counts its lists do not match or whose faces and
/// edges name vertices it does not have); none when it is sound.
std::optional<std::string> unsound_kept_record(std::string_view type, DxfPairs pairs);

/// Records left out by type: how many, and the first reason.
using UnsoundRecords = std::map<std::string, std::pair<std::uint64_t, std::string>>;
void note_unsound_record(UnsoundRecords& records, std::string_view type, std::string reason);
/// One warning for each type of record left out.
void add_unsound_record_warnings(const UnsoundRecords& records, std::vector<std::string>& warnings);

}  // namespace quodra::io
