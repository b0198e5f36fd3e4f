// Materials: their ambient, diffuse and specular colours, and their diffuse, specular,
// reflection, opacity, bump and refraction maps, each a blend factor, a projection, a
// transform and an image file; from 2007 on, translucence, self-illumination,
// reflectivity and the illumination model follow. DXF lists a group only where its value
// differs from the usual one, so that a group left out stands for that value; a map
// whose image is made by a procedure has a form of its own, and such a material is kept
// undecoded.
#include <array>
#include <optional>

#include "dwg/codec/objects/object_lists.h"
#include "dwg/codec/objects/object_fields.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// A colour of a material: whether it overrides the object's colour, a factor, and the
// value it overrides with.
struct MaterialColor {
  std::int64_t method = 0;  // 0 the object's colour, 1 the value
  double factor = 1;
  std::int64_t value = 0;
};

using Matrix = std::array<double, 16>;
constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

constexpr std::int64_t kFromFile = 1, kProcedural = 2;

// A map's usual values: a box projection, tiled, not transformed with the object.
constexpr std::int64_t kUsualProjection = 2, kUsualTiling = 1, kUsualAutoTransform = 1;

struct MaterialMap {
  double blend = 1;
  std::int64_t projection = kUsualProjection, tiling = kUsualTiling, auto_transform = kUsualAutoTransform;
  Matrix transform = kIdentity;
  std::int64_t source = kFromFile;
  std::string file;
};

// The DXF groups of one map (blend factor, source, file, projection, tiling, automatic
// transform, transform) and its usual source: a file, or for refraction the scene.
struct MapCodes {
  std::int32_t blend, source, file, projection, tiling, auto_transform, transform;
  std::int64_t usual_source = kFromFile;
};

constexpr MapCodes kDiffuseMap{42, 72, 3, 73, 74, 75, 43}, kSpecularMap{46, 77, 4, 78, 79, 170, 47},
    kReflectionMap{48, 171, 6, 172, 173, 174, 49}, kOpacityMap{141, 175, 7, 176, 177, 178, 142},
    kBumpMap{143, 179, 8, 270, 271, 272, 144}, kRefractionMap{146, 273, 9, 274, 275, 276, 147, 0};

struct Material {
  std::string name, description;
  MaterialColor ambient, diffuse, specular;
  MaterialMap diffuse_map, specular_map, reflection_map, opacity_map, bump_map, refraction_map;
  double gloss = 0.5, opacity = 1, refraction = 1;
  // From 2007 on.
  double translucence = 0, self_illumination = 0, reflectivity = 0;
  std::int64_t illumination_model = 0, channels = 0, mode = 0;
};

// ---- decoding ----

void read_color(BitReader& d, MaterialColor& c) {
  c.method = d.rc();
  c.factor = d.bd();
  if (c.method == 1) c.value = d.bl();
}

bool read_map(DecodeContext& ctx, MaterialMap& m) {
  BitReader& d = *ctx.data;
  m.blend = d.bd();
  m.projection = d.rc();
  m.tiling = d.rc();
  m.auto_transform = d.rc();
  for (double& x : m.transform) x = d.bd();
  m.source = d.rc();
  if (m.source == kFromFile) m.file = ctx.text();
  return m.source != kProcedural;
}

// The groups of a value that differs from its usual one.
struct SparseOut {
  Out o;
  void integer(std::int32_t code, std::int64_t v, std::int64_t usual) {
    if (v != usual) o.integer(code, v);
  }
  void real(std::int32_t code, double v, double usual) {
    if (v != usual) o.real(code, v);
  }
  void color(std::int32_t method, std::int32_t factor, std::int32_t value, const MaterialColor& c) {
    integer(method, c.method, 0);
    real(factor, c.factor, 1);
    if (c.method == 1) o.integer(value, c.value);
  }
  void map(const MapCodes& k, const MaterialMap& m) {
    real(k.blend, m.blend, 1);
    integer(k.source, m.source, k.usual_source);
    if (!m.file.empty()) o.text(k.file, m.file);
    integer(k.projection, m.projection, kUsualProjection);
    integer(k.tiling, m.tiling, kUsualTiling);
    integer(k.auto_transform, m.auto_transform, kUsualAutoTransform);
    if (m.transform != kIdentity)
      for (double x : m.transform) o.real(k.transform, x);
  }
};

bool decode_material(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Material m;
  m.name = ctx.text();
  m.description = ctx.text();
  read_color(d, m.ambient);
  read_color(d, m.diffuse);
  if (!read_map(ctx, m.diffuse_map)) return false;
  read_color(d, m.specular);
  if (!read_map(ctx, m.specular_map)) return false;
  m.gloss = d.bd();
  if (!read_map(ctx, m.reflection_map)) return false;
  m.opacity = d.bd();
  if (!read_map(ctx, m.opacity_map) || !read_map(ctx, m.bump_map)) return false;
  m.refraction = d.bd();
  if (!read_map(ctx, m.refraction_map)) return false;
  if (ctx.r2007_plus()) {
    m.translucence = d.bd();
    m.self_illumination = d.bd();
    m.reflectivity = d.bd();
    m.illumination_model = d.bl();
    m.channels = d.bl();
    m.mode = d.bl();
  }
  if (!ctx.ok()) return false;
  SparseOut s{Out{v}};
  s.o.marker("AcDbMaterial");
  s.o.text(1, m.name);
  if (!m.description.empty()) s.o.text(2, m.description);
  s.color(70, 40, 90, m.ambient);
  s.color(71, 41, 91, m.diffuse);
  s.map(kDiffuseMap, m.diffuse_map);
  s.real(44, m.gloss, 0.5);
  s.color(76, 45, 92, m.specular);
  s.map(kSpecularMap, m.specular_map);
  s.map(kReflectionMap, m.reflection_map);
  s.real(140, m.opacity, 1);
  s.map(kOpacityMap, m.opacity_map);
  s.map(kBumpMap, m.bump_map);
  s.real(145, m.refraction, 1);
  s.map(kRefractionMap, m.refraction_map);
  if (ctx.r2007_plus()) {
    s.real(148, m.translucence, 0);
    s.real(149, m.self_illumination, 0);
    s.real(468, m.reflectivity, 0);
    s.integer(93, m.illumination_model, 0);
    s.o.integer(94, m.channels);  // listed always
    s.integer(282, m.mode, 0);
  }
  return true;
}

// ---- encoding ----

// The places of a material's groups in DXF's order. The pairs fill them in that order,
// each pair the next place with its code, so that a group left out keeps its usual value.
class MaterialPlaces {
 public:
  void integer(std::int32_t code, std::int64_t& v, std::int32_t alias = -1) { places_.push_back({code, alias, &v}); }
  void real(std::int32_t code, double& v) { places_.push_back({code, -1, nullptr, &v}); }
  void text(std::int32_t code, std::string& v) { places_.push_back({code, -1, nullptr, nullptr, &v}); }
  void matrix(std::int32_t code, Matrix& v) { places_.push_back({code, -1, nullptr, nullptr, nullptr, &v}); }
  void color(std::int32_t method, std::int32_t factor, std::int32_t value, MaterialColor& c, std::int32_t alias = -1) {
    integer(method, c.method, alias);
    real(factor, c.factor);
    integer(value, c.value);
  }
  void map(const MapCodes& k, MaterialMap& m) {
    m.source = k.usual_source;
    real(k.blend, m.blend);
    integer(k.source, m.source);
    text(k.file, m.file);
    integer(k.projection, m.projection);
    integer(k.tiling, m.tiling);
    integer(k.auto_transform, m.auto_transform);
    matrix(k.transform, m.transform);
  }
  /// False when a pair has no place left, unless it is one of the groups some writers add
  /// at the usual values of a field this record does not hold.
  bool fill(std::span<const DxfPair> pairs) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const DxfPair& p = pairs[i];
      std::size_t at = next;
      while (at < places_.size() && places_[at].code != p.code && places_[at].alias != p.code) ++at;
      if (at == places_.size()) {
        if (!usual_extra(p)) return false;
        continue;
      }
      const Place& place = places_[at];
      next = at + 1;
      if (place.integer) *place.integer = dxf::pair_value_as_int(p);
      else if (place.real) *place.real = dxf::pair_value_as_real(p);
      else if (place.text) *place.text = pair_string(p);
      else {
        if (pairs.size() - i < place.matrix->size()) return false;
        for (double& x : *place.matrix) {
          if (pairs[i].code != p.code) return false;
          x = dxf::pair_value_as_real(pairs[i++]);
        }
        --i;
      }
    }
    return true;
  }

 private:
  struct Place {
    std::int32_t code, alias;
    std::int64_t* integer = nullptr;
    double* real = nullptr;
    std::string* text = nullptr;
    Matrix* matrix = nullptr;
  };
  // The normal map some writers list after the others, at the values of a map without
  // an image.
  static bool usual_extra(const DxfPair& p) {
    switch (p.code) {
      case 42: return dxf::pair_value_as_real(p) == 1.0;
      case 72:
      case 73:
      case 74:
      case 75: return dxf::pair_value_as_int(p) == 1;
      case 3: return pair_string(p).empty();
      default: return false;
    }
  }
  std::vector<Place> places_;
};

void write_color(BitWriter& w, const MaterialColor& c) {
  w.rc(std::uint8_t(c.method));
  w.bd(c.factor);
  if (c.method == 1) w.bl(std::int32_t(c.value));
}

void write_map(EncodeContext& ctx, const MaterialMap& m) {
  BitWriter& w = *ctx.data;
  w.bd(m.blend);
  w.rc(std::uint8_t(m.projection));
  w.rc(std::uint8_t(m.tiling));
  w.rc(std::uint8_t(m.auto_transform));
  for (double x : m.transform) w.bd(x);
  w.rc(std::uint8_t(m.source));
  if (m.source == kFromFile) ctx.text(m.file);
}

bool encode_material(EncodeContext& ctx, PairCursor& in) {
  Material m;
  MaterialPlaces s;
  s.text(1, m.name);
  s.text(2, m.description);
  s.color(70, 40, 90, m.ambient);
  s.color(71, 41, 91, m.diffuse);
  s.map(kDiffuseMap, m.diffuse_map);
  s.real(44, m.gloss);
  // Some writers give the specular colour's method as 73.
  s.color(76, 45, 92, m.specular, 73);
  s.map(kSpecularMap, m.specular_map);
  s.map(kReflectionMap, m.reflection_map);
  s.real(140, m.opacity);
  s.map(kOpacityMap, m.opacity_map);
  s.map(kBumpMap, m.bump_map);
  s.real(145, m.refraction);
  s.map(kRefractionMap, m.refraction_map);
  s.real(148, m.translucence);
  s.real(149, m.self_illumination);
  s.real(468, m.reflectivity);
  s.integer(93, m.illumination_model);
  s.integer(94, m.channels);
  s.integer(282, m.mode);
  // Groups this form has no place for (a procedural map's, later versions' own) would
  // be lost: such a material is not written.
  if (!s.fill(View(in.all()).sub("AcDbMaterial").all())) return false;
  for (const MaterialMap* map : {&m.diffuse_map, &m.specular_map, &m.reflection_map, &m.opacity_map, &m.bump_map,
                                 &m.refraction_map})
    if (map->source == kProcedural) return false;
  BitWriter& w = *ctx.data;
  ctx.text(m.name);
  ctx.text(m.description);
  write_color(w, m.ambient);
  write_color(w, m.diffuse);
  write_map(ctx, m.diffuse_map);
  write_color(w, m.specular);
  write_map(ctx, m.specular_map);
  w.bd(m.gloss);
  write_map(ctx, m.reflection_map);
  w.bd(m.opacity);
  write_map(ctx, m.opacity_map);
  write_map(ctx, m.bump_map);
  w.bd(m.refraction);
  write_map(ctx, m.refraction_map);
  if (ctx.r2007_plus()) {
    w.bd(m.translucence);
    w.bd(m.self_illumination);
    w.bd(m.reflectivity);
    w.bl(std::int32_t(m.illumination_model));
    w.bl(std::int32_t(m.channels));
    w.bl(std::int32_t(m.mode));
  }
  in.seek(in.all().size());
  return true;
}

}  // namespace

void add_material_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"MATERIAL", -1, false, &decode_material, &encode_material, nullptr});
}

}  // namespace quodra::dwg::obj
