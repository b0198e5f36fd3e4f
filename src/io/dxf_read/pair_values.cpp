// Value helpers of the record readers and the object-to-world mapping of points.
#include "io/dxf_read/pair_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "base/utf8.h"
#include "doc/handle.h"
#include "geom/curve.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

std::vector<PositionedRecord> split_records_with_positions(DxfPairs pairs) {
  std::vector<PositionedRecord> out;
  split_records_with_positions(pairs, out);
  return out;
}

// Each code 0 pair ends the record before it and opens the next. A record's position is the index
// of its code 0 pair, while its pairs start just after: codes 0, 8, 10, 0, 62 give records at 0
// and 3 with the pairs 1 to 2 and 4. Pairs before the first code 0 belong to no record and are
// dropped. The records' pairs are subspans of the input, which has to outlive them.
void split_records_with_positions(DxfPairs pairs, std::vector<PositionedRecord>& out) {
  out.clear();
  std::size_t start = 0;
  bool open = false;
  std::string_view type;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code != 0) continue;
    if (open) out.push_back({type, start - 1, pairs.subspan(start, i - start)});
    const auto* s = std::get_if<dxf::DxfString>(&pairs[i].value);
    // A code 0 pair without a string value still opens a record, with an empty type, so that its
    // groups do not run into the record before it.
    type = s ? s->view() : std::string_view();
    start = i + 1;
    open = true;
  }
  // No code 0 follows the last record, so it is closed here and runs to the end of the input.
  if (open) out.push_back({type, start - 1, pairs.subspan(start)});
}

// Looks for a code 0 SECTION, takes the name from a code 2 directly after it and cuts the content
// before ENDSEC. Neither the markers nor the name are in the content. Without a code 2 the name
// stays empty and the content starts at once; without an ENDSEC the section takes all the
// remaining pairs, a later SECTION included.
std::vector<SectionView> split_section_views(DxfPairs pairs) {
  std::vector<SectionView> out;
  auto text_of = [](const dxf::DxfPair& p) -> std::string_view {
    const auto* s = std::get_if<dxf::DxfString>(&p.value);
    return s ? s->view() : std::string_view();
  };
  std::size_t i = 0;
  while (i < pairs.size()) {
    if (!(pairs[i].code == 0 && text_of(pairs[i]) == "SECTION")) {
      ++i;
      continue;
    }
    ++i;
    std::string_view name;
    if (i < pairs.size() && pairs[i].code == 2) {
      name = text_of(pairs[i]);
      ++i;
    }
    std::size_t start = i;
    while (i < pairs.size() && !(pairs[i].code == 0 && text_of(pairs[i]) == "ENDSEC")) ++i;
    out.push_back({name, pairs.subspan(start, i - start)});
    if (i < pairs.size()) ++i;
  }
  return out;
}

// Maps are keyed by the text this returns, so a handle has to pass through here both when it is
// stored and when it is looked up.
std::string handle_key(std::string_view text) {
  // 002a, 2A and 2a are one handle; a text that is no handle still meets its own kind.
  if (auto h = doc::parse_hex_handle(base::trim_ascii(text))) return doc::handle_hex(*h);
  return base::ascii_to_upper(base::trim_ascii(text));
}

// Numbers start at 1, and 0 means that no owner was given; the text of number n is owner_texts[n -
// 1]. The last text added therefore has the list's size as its number, which the shortcut returns
// without a map lookup.
std::uint32_t intern_owner(DxfReadContext& ctx, std::optional<std::string> text) {
  if (!text) return 0;
  // Entities come in long runs of one owner: the last one added is tried first.
  if (!ctx.owner_texts.empty() && ctx.owner_texts.back() == *text) return std::uint32_t(ctx.owner_texts.size());
  // The key is copied from the text, so moving the text into the list afterwards is fine. Map and
  // list grow together here; adding to one alone would shift all later numbers.
  auto [it, added] = ctx.owner_ids.try_emplace(*text, std::uint32_t(ctx.owner_texts.size() + 1));
  if (added) ctx.owner_texts.push_back(std::move(*text));
  return it->second;
}

double pair_real_value(const dxf::DxfPair& p) { return dxf::pair_value_as_real(p); }

std::optional<std::string> char_of_code(std::int64_t code) {
  // Refuses control codes, surrogates and values beyond Unicode; negative codes fail the first
  // test. 65 gives "A", 233 gives a two-byte UTF-8 sequence.
  if (code < 32 || (code >= 127 && code <= 159) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  std::string out;
  base::append_utf8(out, char32_t(code));
  return out;
}

std::optional<double> pair_finite_real(const dxf::DxfPair& p) {
  if (const double* x = std::get_if<double>(&p.value)) {
    if (!std::isfinite(*x)) return std::nullopt;
  } else if (const auto* s = std::get_if<dxf::DxfString>(&p.value)) {
    // The text is parsed here only to find out whether it stands for an infinity or NaN. Text that
    // does not parse is not refused at this point; it goes on to the common conversion below.
    const auto x = base::parse_real(base::trim_unicode(s->view()));
    if (x && !std::isfinite(*x)) return std::nullopt;
  }
  return pair_real_value(p);
}

// None means that the group is missing, which a caller can thus tell from a group that holds 0;
// read_color depends on this for group 62, where 0 has its own meaning.
std::optional<double> pair_real_opt(DxfPairs pairs, std::int32_t code) {
  const auto* p = first_pair(pairs, code);
  if (!p) return std::nullopt;
  return pair_real_value(*p);
}

std::optional<std::int64_t> pair_int_opt(DxfPairs pairs, std::int32_t code) {
  const auto* p = first_pair(pairs, code);
  if (!p) return std::nullopt;
  return dxf::pair_value_as_int(*p);
}

std::optional<std::string> pair_text_opt(DxfPairs pairs, std::int32_t code) {
  const auto* p = first_pair(pairs, code);
  if (!p) return std::nullopt;
  // The text may lie in this buffer, which ends with the call, so the result is made a string of
  // its own.
  std::string scratch;
  return std::string(pair_text(*p, scratch));
}

geom::Vec2 pair_point_sum(DxfPairs pairs, std::int32_t a, std::int32_t b) {
  const doc::Vec3 pa = pair_point(pairs, a), pb = pair_point(pairs, b);
  const geom::Vec2 sum{pa.x + pb.x, pa.y + pb.y};
  // Two huge finite coordinates can add up to infinity; the first point then stands alone, without
  // the second added.
  if (!std::isfinite(sum.x) || !std::isfinite(sum.y)) return {pa.x, pa.y};
  return sum;
}

// Pairs the nth x with the nth y by count, so the orders x y x y and x x y y both work. An x left
// over without a y is cut off by the resize, and surplus y values are ignored: three x and two y
// give two points.
std::vector<geom::Vec2> pair_points_2d(DxfPairs pairs, std::int32_t code) {
  std::vector<geom::Vec2> out;
  std::size_t ys = 0;
  for (const auto& p : pairs)
    if (p.code == code) out.push_back({pair_real_value(p), 0});
  for (const auto& p : pairs)
    if (p.code == code + 10 && ys < out.size()) out[ys++].y = pair_real_value(p);
  out.resize(ys);
  return out;
}

// Unlike pair_points_2d, y and z belong to the x last read. Every x gives a vertex, with 0 for a
// missing y or z; a repeated y or z is ignored until the next x, as is one before the first x.
std::vector<doc::Vec3> pair_vertices(DxfPairs pairs, std::int32_t code) {
  std::vector<doc::Vec3> out;
  bool has_y = false, has_z = false;
  for (const auto& p : pairs) {
    if (p.code == code) {
      out.push_back({pair_real_value(p), 0, 0});
      has_y = has_z = false;
    } else if (p.code == code + 10 && !out.empty() && !has_y) {
      out.back().y = pair_real_value(p);
      has_y = true;
    } else if (p.code == code + 20 && !out.empty() && !has_z) {
      out.back().z = pair_real_value(p);
      has_z = true;
    }
  }
  return out;
}

// Takes the first x, the first y and the first z independently of each other, wherever they stand.
// Where a code can occur in several parts of a record, the pairs have to be narrowed beforehand.
doc::Vec3 pair_point(DxfPairs pairs, std::int32_t code) {
  doc::Vec3 v;
  bool hx = false, hy = false, hz = false;
  for (const auto& p : pairs) {
    if (!hx && p.code == code) {
      v.x = pair_real_value(p);
      hx = true;
    } else if (!hy && p.code == code + 10) {
      v.y = pair_real_value(p);
      hy = true;
    } else if (!hz && p.code == code + 20) {
      v.z = pair_real_value(p);
      hz = true;
    }
  }
  return v;
}

// Tries the four doubles above and the four below r for one that multiplies back to exactly d, so
// that the degrees survive a round trip. r itself is not tried, so a caller that would keep an r
// already mapping back tests that first. Without a match r is returned unchanged.
double deg_to_rad_exact(double d, double r) {
  if (!std::isfinite(r)) return r;
  double up = r, down = r;
  for (int k = 0; k < 4; ++k) {
    up = std::nextafter(up, HUGE_VAL);
    down = std::nextafter(down, -HUGE_VAL);
    if (up * kDegPerRad == d) return up;
    if (down * kDegPerRad == d) return down;
  }
  return r;
}

double norm_angle(double a) {
  constexpr double tau = 6.283185307179586;
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, tau);
  // For a tiny negative angle such as -1e-20 this sum rounds to the full turn itself; the
  // comparison below then gives 0, which keeps the result below a full turn.
  if (r < 0) r += tau;
  // + 0.0 turns a negative zero into zero, so a mirrored unrotated text reads 0.
  return r < tau ? r + 0.0 : 0.0;
}

double direction_angle(double dx, double dy) {
  constexpr double tau = 6.283185307179586;
  const double a = norm_angle(std::atan2(dy, dx));
  // The angle counts only if its cosine and sine give back both components exactly. For (1, 0) the
  // angle 0 does so at once. For (0, 1) no nearby double has a cosine of exactly 0, so the search
  // fails and the plain arctangent is returned. A vector not of unit length ends the same way.
  auto written_from = [&](double r) { return r >= 0 && r < tau && std::cos(r) == dx && std::sin(r) == dy; };
  if (written_from(a)) return a;
  double up = a, down = a;
  for (int k = 0; k < 4; ++k) {
    up = std::nextafter(up, HUGE_VAL);
    down = std::nextafter(down, -HUGE_VAL);
    if (written_from(up)) return up;
    if (written_from(down)) return down;
  }
  return a;
}

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and higher bits are ignored: 16744448
// (0xFF8000) gives 255, 128, 0.
doc::Color true_color_from_int(std::int64_t v) {
  return doc::Color::rgb(std::uint8_t((v >> 16) & 0xFF), std::uint8_t((v >> 8) & 0xFF), std::uint8_t(v & 0xFF));
}

doc::Color read_color(DxfPairs pairs, doc::Color fallback) {
  doc::Color c = fallback;
  if (auto v = pair_int_opt(pairs, 62)) {
    if (*v < 0) {
      c = doc::Color::by_layer();
    } else {
      // Only the low 16 bits count: 65537 reads as index 1, while 256 is above the index range and
      // becomes by-layer.
      std::int64_t low = *v & 0xFFFF;
      if (low == 0) c = doc::Color::by_block();
      else if (low <= 255) c = doc::Color::index(std::uint8_t(low));
      else c = doc::Color::by_layer();
    }
  }
  // Read after group 62 so that a true color wins when both are present. With neither group the
  // fallback stays.
  if (auto t = pair_int_opt(pairs, 420)) c = true_color_from_int(*t);
  return c;
}

doc::Lineweight lineweight_from_code(std::int64_t v) {
  // Reads the low 16 bits as a signed number, so 65533 and -3 both mean the default weight.
  // Whatever is neither -3, -2 nor 0 to 211 ends up as by-layer.
  auto w = std::int16_t(std::uint16_t(v & 0xFFFF));
  if (w == -3) return doc::Lineweight::default_weight();
  if (w == -2) return doc::Lineweight::by_block();
  if (w >= 0 && w <= 211) return doc::Lineweight::mm100(std::uint16_t(w));
  return doc::Lineweight::by_layer();
}

doc::Vec3 ocs_to_wcs_point(doc::Vec3 n, doc::Vec3 p) {
  // With a normal of (0, 0, 1), within 1e-12, the point is returned untouched, so its coordinates
  // pick up no rounding from the matrix.
  if (std::abs(n.z - 1) < 1e-12 && std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12) return p;
  const geom::Mat4 m = geom::ocs_matrix(n);
  const auto row = [&](std::size_t r) { return m[4 * r] * p.x + m[4 * r + 1] * p.y + m[4 * r + 2] * p.z + m[4 * r + 3]; };
  double w = row(3);
  // Keeps the divisions below from dividing by zero or nearly zero.
  if (std::abs(w) < 1e-300) w = 1;
  return {row(0) / w, row(1) / w, row(2) / w};
}

// Cuts at the first code of 1000 or above, which relies on extended data standing last in a
// record.
DxfPairs own_pairs(DxfPairs pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code >= 1000) return pairs.subspan(0, i);
  return pairs;
}

// The result starts with the marker pair itself. When the marker is missing all pairs come back,
// so the result alone does not tell whether it was found.
DxfPairs pairs_from_marker(DxfPairs pairs, std::string_view name) {
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 100 && std::holds_alternative<dxf::DxfString>(pairs[i].value) &&
        std::get<dxf::DxfString>(pairs[i].value).view() == name)
      return pairs.subspan(i);
  return pairs;
}

namespace {

// The x codes of points: the y follows under the code plus 10.
bool point_x_code(std::int32_t c) {
  return (c >= 10 && c <= 18) || (c >= 110 && c <= 112) || c == 210 || (c >= 1010 && c <= 1013);
}

bool binary_code(std::int32_t c) { return (c >= 310 && c <= 319) || c == 1004; }

bool hex_digits(std::string_view t) {
  // A byte takes two digits, so an odd count is refused; an empty text passes both tests.
  if (t.size() % 2 != 0) return false;
  return std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The lists of a mesh are read by their counts: the vertices after group 92, the face
// list after 93 (each face its corner count, then that many vertex indices), the edges
// after 94 (two vertex indices each) and the crease values after 95. A count that the
// list after it does not fill, or an index that names no vertex, breaks readers that
// trust them (negative indices go into unsigned arrays).
std::optional<std::string> unsound_mesh_lists(DxfPairs pairs) {
  std::string scratch;
  // One cursor for the whole check: count_of and list_of both move it forward, so they have to be
  // called in the order in which the lists stand in the record.
  std::size_t i = 0;
  while (i < pairs.size() &&
         !(pairs[i].code == 100 && base::trim_ascii(pair_text(pairs[i], scratch)) == "AcDbSubDMesh"))
    ++i;
  while (i < pairs.size() && pairs[i].code != 92) ++i;
  if (i == pairs.size()) return std::nullopt;  // the required groups are checked on their own
  auto value = [&](std::size_t k) { return dxf::pair_value_as_int(pairs[k]); };
  auto count_of = [&](std::int32_t code) -> std::optional<std::int64_t> {
    // On another code the cursor stays put, and the caller reports the list as missing.
    if (i >= pairs.size() || pairs[i].code != code) return std::nullopt;
    return value(i++);
  };
  // Holds a value, as the loop above stopped on a group 92.
  const std::optional<std::int64_t> vertices = count_of(92);
  std::int64_t seen = 0;
  while (i < pairs.size() && pairs[i].code == 10) {
    ++seen;
    ++i;
    if (i < pairs.size() && pairs[i].code == 20) ++i;
    if (i < pairs.size() && pairs[i].code == 30) ++i;
  }
  if (seen != *vertices) return fmt::format("group 92 counts {} vertices where {} follow", *vertices, seen);
  auto list_of = [&](std::int32_t code) {
    const std::size_t start = i;
    while (i < pairs.size() && pairs[i].code == code) ++i;
    return std::pair{start, i};
  };
  auto names_a_vertex = [&](std::size_t k) { return value(k) >= 0 && value(k) < *vertices; };

  const std::optional<std::int64_t> face_items = count_of(93);
  if (!face_items) return std::string("no face list after the vertices");
  // A triangle and a quad are the nine items 3 0 1 2 4 0 1 2 3: the walk below reads a corner
  // count at offset 0, then at 4, and ends at 9.
  const auto [faces, faces_end] = list_of(90);
  if (std::int64_t(faces_end - faces) != *face_items)
    return fmt::format("group 93 counts {} face list items where {} follow", *face_items, faces_end - faces);
  for (std::size_t k = faces; k < faces_end;) {
    const std::int64_t corners = value(k);
    // Tested before the corners are visited, so that the inner loop stays inside the list;
    // refusing counts below 1 also keeps a negative count out of the unsigned arithmetic.
    if (corners < 1 || corners > std::int64_t(faces_end - k - 1)) return std::string("a face that its list cannot hold");
    for (std::size_t c = k + 1; c <= k + std::size_t(corners); ++c)
      if (!names_a_vertex(c)) return std::string("a face with a vertex index out of range");
    k += std::size_t(corners) + 1;
  }

  const std::optional<std::int64_t> edges = count_of(94);
  if (!edges) return std::string("no edge list after the faces");
  // The ends are group 90 like the face items, but the group 94 between them stops the face list.
  // Twelve edges need 24 indices here.
  const auto [ends, ends_end] = list_of(90);
  if (*edges < 0 || std::int64_t(ends_end - ends) != 2 * *edges)
    return fmt::format("group 94 counts {} edges where {} vertex indices follow", *edges, ends_end - ends);
  for (std::size_t k = ends; k < ends_end; ++k)
    if (!names_a_vertex(k)) return std::string("an edge with a vertex index out of range");

  const std::optional<std::int64_t> creases = count_of(95);
  if (!creases) return std::string("no crease list after the edges");
  const auto [values, values_end] = list_of(140);
  if (std::int64_t(values_end - values) != *creases)
    return fmt::format("group 95 counts {} crease values where {} follow", *creases, values_end - values);
  return std::nullopt;
}

}  // namespace

// Returns the first reason found, or none for a sound record. One walk checks what holds for every
// type: extended data last, complete points, hexadecimal data and closed 102 groups. Then come the
// subclass marker and the required groups of a few types, and last a mesh's lists.
std::optional<std::string> unsound_kept_record(std::string_view type, DxfPairs pairs) {
  std::string scratch;
  bool open_group = false, marker = false, xdata = false;  // marker: a subclass marker seen
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const dxf::DxfPair& p = pairs[i];
    // Extended data comes last: a record's own group after it breaks the record.
    xdata = xdata || p.code == 1001;
    if (xdata && p.code < 1000) return fmt::format("group {} inside extended data", p.code);
    if (point_x_code(p.code) && (i + 1 == pairs.size() || pairs[i + 1].code != p.code + 10))
      return fmt::format("group {} without its y coordinate", p.code);
    if (binary_code(p.code) && !hex_digits(base::trim_ascii(pair_text(p, scratch))))
      return fmt::format("group {} holds no hexadecimal data", p.code);
    if (p.code == 100) {
      // Head groups have to close before the first subclass marker: 102 {…, its handles, 102 },
      // then 100.
      if (open_group) return std::string("a 102 group left open");
      marker = true;
    }
    // The groups of the record's head (reactors, extension dictionary); after the first
    // subclass marker a 102 may be data (of an XRECORD).
    if (p.code == 102 && !marker) {
      const std::string_view t = base::trim_ascii(pair_text(p, scratch));
      const bool opens = t.starts_with("{"), closes = t == "}";
      if ((opens && open_group) || (closes && !open_group) || (!opens && !closes))
        return std::string("a broken 102 group");
      // The broken cases have returned by now, so a text that does not open a group is the closing
      // brace.
      open_group = opens;
    }
  }
  if (open_group) return std::string("a 102 group left open");
  // Records of these classes are read from after their class's subclass marker.
  static constexpr std::pair<std::string_view, std::string_view> kMarkers[] = {
      {"XRECORD", "AcDbXrecord"}, {"VISUALSTYLE", "AcDbVisualStyle"}, {"MESH", "AcDbSubDMesh"}};
  // Stays empty for types without an entry in kMarkers, so a type added to kRequired needs an
  // entry there too, or it would be refused every time.
  DxfPairs own_class;
  for (const auto& [name, subclass] : kMarkers) {
    if (type != name) continue;
    auto marker = std::find_if(pairs.begin(), pairs.end(), [&](const dxf::DxfPair& p) {
      return p.code == 100 && base::trim_ascii(pair_text(p, scratch)) == subclass;
    });
    if (marker == pairs.end()) return fmt::format("no {} subclass marker", subclass);
    // The class's groups run up to the next marker: readers look for them there alone.
    const std::size_t first = std::size_t(marker - pairs.begin()) + 1;
    auto next = std::find_if(pairs.begin() + std::ptrdiff_t(first), pairs.end(),
                             [](const dxf::DxfPair& p) { return p.code == 100; });
    own_class = pairs.subspan(first, std::size_t(next - pairs.begin()) - first);
  }
  // Groups these records always hold in their class's groups, which readers look for:
  // the counts of a mesh's lists, a visual style's internal flag.
  static constexpr std::pair<std::string_view, std::int32_t> kRequired[] = {
      {"MESH", 92}, {"MESH", 93}, {"MESH", 94}, {"MESH", 95}, {"VISUALSTYLE", 291}};
  for (const auto& [name, code] : kRequired)
    if (type == name && std::none_of(own_class.begin(), own_class.end(), [&](const dxf::DxfPair& p) { return p.code == code; }))
      return fmt::format("no group {}", code);
  // Runs last, once the marker and groups 92 to 95 are known to be there; the function itself then
  // checks their order and counts.
  if (type == "MESH") return unsound_mesh_lists(own_pairs(pairs));
  return std::nullopt;
}

void note_unsound_record(UnsoundRecords& records, std::string_view type, std::string reason) {
  // The count starts at 0 and is raised below, so the first record makes it 1. For a type already
  // present nothing is replaced: the reason kept is that of its first record.
  auto [it, fresh] = records.try_emplace(std::string(type), 0, std::move(reason));
  // The count stops at its largest value instead of wrapping round to 0.
  it->second.first = it->second.first == UINT64_MAX ? UINT64_MAX : it->second.first + 1;
}

void add_unsound_record_warnings(const UnsoundRecords& records, std::vector<std::string>& warnings) {
  // One warning for each type, however many records it lost. Three MESH records, the first without
  // group 92, read "3 MESH records left out" and end in "(no group 92 in the first)"; with a
  // single record the last three words are dropped.
  for (const auto& [type, seen] : records)
    warnings.push_back(fmt::format("DXF: {} {} record{} left out: damaged so that a file written with {} would not "
                                   "read ({}{})",
                                   seen.first, type, seen.first == 1 ? "" : "s", seen.first == 1 ? "it" : "them",
                                   seen.second, seen.first == 1 ? "" : " in the first"));
}

}  // namespace quodra::io
