// Dimension associativity: the DIMASSOC object that names a dimension and, for each of
// its points that follows geometry (a bit of the flags each), one object-snap point
// reference: the snap, the objects it lies on, their sub-entity, the snap's parameter
// and the point, and for an intersection the second object's own.
#include <bit>
#include <optional>

#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

constexpr char kSubclass[] = "AcDbDimAssoc";
constexpr char kPointRef[] = "AcDbOsnapPointRef";
// Four points at most: the flags' low bits.
constexpr std::uint32_t kPointBits = 0xF;

// The objects a reference lies on, the sub-entity it names on them and the paths of
// the drawings they live in when not this one.
struct SubentPath {
  std::vector<std::uint64_t> objects;
  std::int64_t subentity = 0, marker = 0;
  std::vector<std::string> paths;
};

struct PointRef {
  std::int64_t snap = 0;
  SubentPath main;
  double parameter = 0;
  Vec3 point;
  // An intersection's second object.
  std::optional<SubentPath> other;
};

constexpr std::int64_t kIntersection = 6;

bool read_path(DecodeContext& ctx, SubentPath& p) {
  BitReader& d = *ctx.data;
  const std::int32_t objects = d.bl();
  if (!fits(*ctx.handles, objects, 8)) return false;
  p.objects.resize(static_cast<std::size_t>(objects));
  p.subentity = d.bl();
  p.marker = d.bl();
  const std::int32_t paths = d.bl();
  if (!fits(d, paths, 2)) return false;
  for (std::int32_t i = 0; i < paths; ++i) p.paths.push_back(ctx.text());
  return true;
}

void write_path(EncodeContext& ctx, const SubentPath& p) {
  BitWriter& w = *ctx.data;
  w.bl(static_cast<std::int32_t>(p.objects.size()));
  w.bl(static_cast<std::int32_t>(p.subentity));
  w.bl(static_cast<std::int32_t>(p.marker));
  w.bl(static_cast<std::int32_t>(p.paths.size()));
  for (const std::string& path : p.paths) ctx.text(path);
}

bool decode_dim_assoc(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  const std::uint32_t flags = static_cast<std::uint32_t>(d.bl());
  const bool trans_space = d.b();
  const std::uint8_t rotated = d.rc();
  if (flags & ~kPointBits) return false;
  std::vector<PointRef> refs(static_cast<std::size_t>(std::popcount(flags)));
  for (PointRef& r : refs) {
    if (ctx.text() != kPointRef) return false;
    r.snap = d.rc();
    if (!read_path(ctx, r.main)) return false;
    r.parameter = d.bd();
    r.point = d.point3bd();
    if (r.snap == kIntersection && !read_path(ctx, r.other.emplace())) return false;
    // A reference that keeps its last point carries more than this codec knows: the
    // record stays undecoded, and so is written back as it came.
    if (d.b()) return false;
  }
  o.marker(kSubclass);
  o.handle(330, ctx.ref());
  for (PointRef& r : refs) {
    for (std::uint64_t& h : r.main.objects) h = ctx.ref();
    if (r.other)
      for (std::uint64_t& h : r.other->objects) h = ctx.ref();
  }
  o.integer(90, flags);
  o.integer(70, trans_space ? 1 : 0);
  o.integer(71, rotated);
  for (const PointRef& r : refs) {
    o.text(1, kPointRef);
    o.integer(72, r.snap);
    for (std::uint64_t h : r.main.objects) o.handle(331, h);
    o.integer(73, r.main.subentity);
    o.integer(91, r.main.marker);
    for (const std::string& p : r.main.paths) o.text(301, p);
    o.real(40, r.parameter);
    o.point(10, r.point);
    if (r.other) {
      for (std::uint64_t h : r.other->objects) o.handle(332, h);
      o.integer(74, r.other->subentity);
      o.integer(92, r.other->marker);
      for (const std::string& p : r.other->paths) o.text(302, p);
    }
    o.integer(75, 0);
  }
  return ctx.ok();
}

bool encode_dim_assoc(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub(kSubclass);
  std::uint64_t dimension = 0;
  std::vector<PointRef> refs;
  auto pairs = s.all();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const DxfPair& p = pairs[i];
    if (p.code == 1) {
      if (pair_string(p) != kPointRef) return false;
      refs.emplace_back();
      continue;
    }
    if (refs.empty()) {
      if (p.code == 330) dimension = pair_handle(p);
      continue;
    }
    PointRef& r = refs.back();
    auto second = [&]() -> SubentPath& { return r.other ? *r.other : r.other.emplace(); };
    switch (p.code) {
      case 72: r.snap = dxf::pair_value_as_int(p); break;
      case 331: r.main.objects.push_back(pair_handle(p)); break;
      case 73: r.main.subentity = dxf::pair_value_as_int(p); break;
      case 91: r.main.marker = dxf::pair_value_as_int(p); break;
      case 332: second().objects.push_back(pair_handle(p)); break;
      case 74: second().subentity = dxf::pair_value_as_int(p); break;
      case 92: second().marker = dxf::pair_value_as_int(p); break;
      case 301:
      case 302: {
        // An empty path means the object is in this drawing, as no path does.
        std::string path = pair_string(p);
        if (!path.empty()) (p.code == 301 ? r.main : second()).paths.push_back(std::move(path));
        break;
      }
      case 40: r.parameter = dxf::pair_value_as_real(p); break;
      case 10: r.point.x = dxf::pair_value_as_real(p); break;
      case 20: r.point.y = dxf::pair_value_as_real(p); break;
      case 30: r.point.z = dxf::pair_value_as_real(p); break;
      // A kept last point has no form here; the object is left out (and the save says
      // so) rather than written wrongly.
      case 75:
        if (dxf::pair_value_as_int(p) != 0) return false;
        break;
      default: break;
    }
  }
  // Only an intersection carries a second object, and it always does.
  for (PointRef& r : refs) {
    if (r.other && r.snap != kIntersection) return false;
    if (r.snap == kIntersection && !r.other) r.other.emplace();
  }
  const std::int64_t flags = s.integer(90, 0);
  if (dimension == 0 || flags < 0 || (flags & ~std::int64_t(kPointBits)) ||
      std::popcount(static_cast<std::uint32_t>(flags)) != static_cast<int>(refs.size()))
    return false;
  BitWriter& w = *ctx.data;
  w.bl(static_cast<std::int32_t>(flags));
  w.b(s.integer(70, 0) != 0);
  w.rc(static_cast<std::uint8_t>(s.integer(71, 0)));
  for (const PointRef& r : refs) {
    ctx.text(kPointRef);
    w.rc(static_cast<std::uint8_t>(r.snap));
    write_path(ctx, r.main);
    w.bd(r.parameter);
    w.bd(r.point.x);
    w.bd(r.point.y);
    w.bd(r.point.z);
    if (r.other) write_path(ctx, *r.other);
    w.b(false);
  }
  ctx.ref(SP, dimension);
  for (const PointRef& r : refs) {
    for (std::uint64_t h : r.main.objects) ctx.ref(SP, h);
    if (r.other)
      for (std::uint64_t h : r.other->objects) ctx.ref(SP, h);
  }
  in.seek(in.all().size());
  return true;
}

}  // namespace

void add_dim_assoc_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"DIMASSOC", -1, false, &decode_dim_assoc, &encode_dim_assoc, nullptr});
}

}  // namespace quodra::dwg::obj
