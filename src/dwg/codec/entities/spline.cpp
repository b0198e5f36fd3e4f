// SPLINE: by control points and knots, or by fit points; HELIX: the spline that draws
// it, then the helix's own fields.
#include "dwg/codec/entities/entity_fields.h"

namespace quodra::dwg::entities {

namespace {

// DXF group 70 bits.
constexpr std::int64_t kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8;

// Shared by SPLINE and HELIX. Everything is read into locals before the first pair is appended, so
// a false return leaves `v` as it was, and a successful one leaves the reader just past the
// spline's last field, where a helix's own fields begin.
bool read_spline_part(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  std::int32_t scenario = r.bl();
  if (ctx.r2013_plus()) {
    std::int32_t flags1 = r.bl();
    r.bl();  // knot parameterization
    // From 2013 on bit 0 of the flags decides and the scenario read first is discarded: flags of 9
    // give 2 (fit points), flags of 8 give 1 (control points).
    scenario = (flags1 & 1) ? 2 : 1;
  }
  std::int32_t degree = r.bl();
  bool rational = false, closed = false, periodic = false, weights = false;
  double fit_tol = 0, knot_tol = 0, ctrl_tol = 0;
  Vec3 t0, t1;
  std::int32_t nfit = 0, nknots = 0, nctrl = 0;
  if (scenario == 2) {
    fit_tol = r.bd();
    t0 = r.point3bd();
    t1 = r.point3bd();
    nfit = r.bl();
  } else if (scenario == 1) {
    rational = r.b();
    closed = r.b();
    periodic = r.b();
    knot_tol = r.bd();
    ctrl_tol = r.bd();
    nknots = r.bl();
    nctrl = r.bl();
    weights = r.b();
  } else {
    return false;
  }
  // The counts come from the record, so they are checked before the loops grow any vector. The
  // last argument is the least an item takes in bits: 2 for a BD, 6 for a point of three. Counts
  // the scenario does not read stay 0.
  if (!fits(r, nknots, 2) || !fits(r, nctrl, 6) || !fits(r, nfit, 6)) return false;
  std::vector<double> knots;
  for (std::int32_t i = 0; i < nknots; ++i) knots.push_back(r.bd());
  std::vector<Vec3> ctrl;
  std::vector<double> w;
  for (std::int32_t i = 0; i < nctrl; ++i) {
    ctrl.push_back(r.point3bd());
    if (weights) w.push_back(r.bd());
  }
  std::vector<Vec3> fit;
  for (std::int32_t i = 0; i < nfit; ++i) fit.push_back(r.point3bd());
  if (!ctx.ok()) return false;
  bool planar = true;
  const std::vector<Vec3>& pts = ctrl.empty() ? fit : ctrl;
  // Only planes of constant z are recognised, by exact comparison with the first point: z of 5, 5,
  // 5 is planar, a flat curve in a tilted plane is not. Without points the loop never runs and the
  // spline counts as planar.
  for (const Vec3& p : pts) planar = planar && p.z == pts.front().z;
  PairOut o{v};
  o.marker("AcDbSpline");
  if (planar) o.point(210, Vec3{0, 0, 1});
  // A closed, planar spline with weights gives 1 + 4 + 8 = 13. Stored weights set the rational bit
  // by themselves, because the writer drops weights when that bit is missing.
  o.integer(70, (closed ? kClosed : 0) | (periodic ? kPeriodic : 0) | (rational || weights ? kRational : 0) |
                    (planar ? kPlanar : 0));
  o.integer(71, degree);
  o.integer(72, nknots);
  o.integer(73, nctrl);
  o.integer(74, nfit);
  o.real(42, knot_tol);
  o.real(43, ctrl_tol);
  if (scenario == 2) o.real(44, fit_tol);
  if (scenario == 2 && !(t0 == Vec3{})) o.point(12, t0);
  if (scenario == 2 && !(t1 == Vec3{})) o.point(13, t1);
  for (double k : knots) o.real(40, k);
  for (double x : w) o.real(41, x);
  for (const Vec3& p : ctrl) o.point(10, p);
  for (const Vec3& p : fit) o.point(11, p);
  return true;
}

// Must write fields in the order `read_spline_part` takes them. Control points win: if both kinds
// of points are given, the fit points are not written.
void write_spline_part(EncodeContext& ctx, const PairView& s) {
  BitWriter& w = *ctx.data;
  std::int64_t flags = s.integer(70);
  std::vector<double> knots = s.reals(40), weights = s.reals(41);
  std::vector<Vec3> ctrl = s.points(10), fit = s.points(11);
  int scenario = !ctrl.empty() ? 1 : 2;
  // Weights are kept only when there is one per control point, which also keeps `weights[i]` below
  // in range. With 4 points and 3 weights the spline is written as non-rational.
  bool with_weights = (flags & kRational) && weights.size() == ctrl.size() && !ctrl.empty();
  w.bl(scenario);
  if (ctx.r2013_plus()) {
    // Bit 0 is what the reader turns back into the scenario; the value written before it still has
    // to be there to keep the stream aligned.
    w.bl(scenario == 2 ? 1 : 0);
    w.bl(0);
  }
  w.bl(std::int32_t(s.integer(71, 3)));
  if (scenario == 2) {
    w.bd(s.real(44));
    w.point3bd(s.point(12));
    w.point3bd(s.point(13));
    w.bl(std::int32_t(fit.size()));
  } else {
    w.b(with_weights);
    w.b(flags & kClosed);
    w.b(flags & kPeriodic);
    w.bd(s.real(42, 1e-10));
    w.bd(s.real(43, 1e-10));
    w.bl(std::int32_t(knots.size()));
    w.bl(std::int32_t(ctrl.size()));
    w.b(with_weights);
  }
  if (scenario == 1) {
    for (double k : knots) w.bd(k);
    for (std::size_t i = 0; i < ctrl.size(); ++i) {
      // Each weight directly follows its point, whereas DXF lists all weights apart from the
      // points.
      w.point3bd(ctrl[i]);
      if (with_weights) w.bd(weights[i]);
    }
  } else {
    for (const Vec3& p : fit) w.point3bd(p);
  }
}

bool decode_spline(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) { return read_spline_part(ctx, v); }

// Writes the AcDbSpline part alone, so it also serves a HELIX before 2007, whose own fields are
// then not stored.
bool encode_spline(EncodeContext& ctx, PairCursor& in) {
  write_spline_part(ctx, PairView(in).sub("AcDbSpline"));
  consume(in);
  return true;
}

// The helix's fields, as DXF gives them: the format's version (29) and maintenance
// version (63), the axis's base point, the start point, the axis vector, the base
// radius, the turns and their height, the handedness (counterclockwise 1) and what a
// change keeps fixed.
constexpr std::int32_t kHelixVersion = 29, kHelixMaintenance = 63;

bool decode_helix(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  if (!read_spline_part(ctx, v)) return false;
  BitReader& r = *ctx.data;
  const std::int32_t version = r.bl(), maintenance = r.bl();
  const Vec3 base = r.point3bd(), start = r.point3bd(), axis = r.point3bd();
  const double radius = r.bd(), turns = r.bd(), turn_height = r.bd();
  const bool ccw = r.b();
  const std::uint8_t constrain = r.rc();
  if (!ctx.ok()) return false;
  PairOut o{v};
  // The helix reuses groups such as 10, 40 and 41 with other meanings; this marker is what lets
  // `encode_helix` tell them from the spline's.
  o.marker("AcDbHelix");
  o.integer(90, version);
  o.integer(91, maintenance);
  o.point(10, base);
  o.point(11, start);
  o.point(12, axis);
  o.real(40, radius);
  o.real(41, turns);
  o.real(42, turn_height);
  o.integer(290, ccw ? 1 : 0);
  o.integer(280, constrain);
  return true;
}

bool encode_helix(EncodeContext& ctx, PairCursor& in) {
  const PairView all(in);
  write_spline_part(ctx, all.sub("AcDbSpline"));
  const PairView h = all.sub("AcDbHelix");
  BitWriter& w = *ctx.data;
  w.bl(std::int32_t(h.integer(90, kHelixVersion)));
  w.bl(std::int32_t(h.integer(91, kHelixMaintenance)));
  w.point3bd(h.point(10));
  w.point3bd(h.point(11));
  w.point3bd(h.point(12, Vec3{0, 0, 1}));
  w.bd(h.real(40));
  w.bd(h.real(41, 1.0));
  w.bd(h.real(42));
  w.b(h.integer(290) != 0);
  // The field is one byte, so only the low 8 bits are kept: 258 is written as 2.
  w.rc(std::uint8_t(h.integer(280) & 0xFF));
  consume(in);
  return true;
}

}  // namespace

void add_spline_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"SPLINE", 36, true, decode_spline, encode_spline, nullptr});
  // A helix has a record of its own from 2007 on; before, it is written as the spline it
  // carries, which is what readers without helices draw.
  list.push_back({"HELIX", -1, true, decode_helix, encode_helix, nullptr, DwgFileVersion::R2007});
  // No decoder is given: the record carries SPLINE's type number, 36, and so reads back as a
  // SPLINE.
  list.push_back({"HELIX", 36, true, nullptr, encode_spline, nullptr});
}

}  // namespace quodra::dwg::entities
