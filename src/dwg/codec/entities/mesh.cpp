// MESH (class-numbered): a subdivision mesh's vertices, face lists, edges and creases.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

bool decode_mesh(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  PairOut o{v};
  o.marker("AcDbSubDMesh");
  std::int16_t version = r.bs();
  bool blend = r.b();
  std::int32_t level = r.bl();
  o.integer(71, version);
  o.integer(72, blend ? 1 : 0);
  o.integer(91, level);
  std::int32_t n = r.bl();
  if (!fits(r, n, 6)) return false;
  o.integer(92, n);
  for (std::int32_t i = 0; i < n; ++i) o.point(10, r.point3bd());
  // Each face is its vertex count then its vertex indices, all in one list.
  n = r.bl();
  if (!fits(r, n, 2)) return false;
  o.integer(93, n);
  for (std::int32_t i = 0; i < n; ++i) o.integer(90, r.bl());
  n = r.bl();
  if (!fits(r, n, 4)) return false;
  o.integer(94, n);
  for (std::int32_t i = 0; i < 2 * n; ++i) o.integer(90, r.bl());
  n = r.bl();
  if (!fits(r, n, 2)) return false;
  o.integer(95, n);
  for (std::int32_t i = 0; i < n; ++i) o.real(140, r.bd());
  // Per-face and per-edge property overrides: a mesh that has any is kept undecoded.
  std::int32_t overrides = r.bl();
  if (!ctx.ok() || overrides != 0) return false;
  o.integer(90, 0);
  return true;
}

bool encode_mesh(EncodeContext& ctx, PairCursor& in) {
  std::span<const dxf::DxfPair> s = PairView(in).sub("AcDbSubDMesh").all();
  std::size_t at = 0;
  auto skip_to = [&](std::int32_t code) {
    while (at < s.size() && s[at].code != code) ++at;
    return at < s.size();
  };
  auto count = [&](std::int32_t code) -> std::int64_t {
    if (!skip_to(code)) return 0;
    return pair_int(s[at++]);
  };
  BitWriter& w = *ctx.data;
  PairView all(s);
  w.bs(std::int16_t(all.integer(71, 2)));
  w.b(all.integer(72) != 0);
  w.bl(std::int32_t(all.integer(91)));
  std::vector<Vec3> vertices = all.points(10);
  if (vertices.size() > std::size_t(INT32_MAX)) return false;
  w.bl(std::int32_t(vertices.size()));
  for (const Vec3& p : vertices) w.point3bd(p);
  // The lists after 93, 94 and 95 are the 90 and 140 pairs that follow each count.
  auto list = [&](std::int32_t count_code, std::int32_t item_code, std::int64_t per) {
    std::int64_t n = count(count_code);
    std::vector<dxf::DxfPair> items;
    while (at < s.size() && s[at].code == item_code && std::int64_t(items.size()) < n * per) items.push_back(s[at++]);
    return std::pair{n, items};
  };
  auto [faces, face_items] = list(93, 90, 1);
  if (std::int64_t(face_items.size()) != faces) return false;
  w.bl(std::int32_t(faces));
  for (const auto& p : face_items) w.bl(std::int32_t(pair_int(p)));
  auto [edges, edge_items] = list(94, 90, 2);
  if (std::int64_t(edge_items.size()) != 2 * edges) return false;
  w.bl(std::int32_t(edges));
  for (const auto& p : edge_items) w.bl(std::int32_t(pair_int(p)));
  auto [creases, crease_items] = list(95, 140, 1);
  if (std::int64_t(crease_items.size()) != creases) return false;
  w.bl(std::int32_t(creases));
  for (const auto& p : crease_items) w.bd(pair_real(p));
  // The override count follows the creases; overrides themselves are not written.
  if (at < s.size() && s[at].code == 90 && pair_int(s[at]) != 0) return false;
  w.bl(0);
  consume(in);
  return true;
}

}  // namespace

void add_mesh_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"MESH", -1, true, decode_mesh, encode_mesh, nullptr});
}

}  // namespace quodra::dwg::entities
