// The `perf` subcommand: timings of the display-list build, picking, selection, object
// snap and a DXF round trip on the synthetic drawing, or of the canvas display-list
// build of a drawing file at five zoom levels.
//
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/entity_store.h"
#include "drawing_files.h"
#include "engine/session/operations.h"
#include "engine/pick/area_select.h"
#include "engine/pick/picking.h"
#include "engine/snap/osnap_cursor.h"
#include "engine/spatial/spatial_cache.h"
#include "handlers.h"
#include "render/entity_extents.h"
#include "render/render_options.h"
#include "render/render_view.h"
#include "synthetic_drawing.h"

namespace quodra::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Times drawing operations and prints the results, either for a synthetic drawing of a given
// entity count or for a drawing file; cli_perf picks between them. perf_count works through its
// measurements in a fixed order, collects a PerfRow for each and prints the table at the end, so
// an error on the way prints no rows. perf_file opens the file in a session and prints each zoom
// level as soon as it is built. Both take their render settings from perf_request and their times
// from elapsed_ms.
double elapsed_ms(Clock::time_point a, Clock::time_point b) {
  if (b < a) return 0.0;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
  // Whole seconds and the remainder are converted apart: 1500000000 ns gives 1 + 0.5 seconds, so
  // 1500 ms.
  return (static_cast<double>(ns / 1000000000) + static_cast<double>(ns % 1000000000) / 1e9) * 1000.0;
}

struct PerfRow {
  std::string operation;
  double ms = 0;
  std::string notes;
};

// Each point takes two draws, x before y, from the caller's generator. Changing n or the order
// therefore shifts what later users of the same generator get.
std::vector<std::pair<double, double>> random_points(PerfRng& rng, double side, std::size_t n) {
  std::vector<std::pair<double, double>> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    double x = side * rng.uniform();
    double y = side * rng.uniform();
    out.push_back({x, y});
  }
  return out;
}

// The request for a zoom step p in drawing units; without a window the view is not limited to a
// region.
render::RenderOptions perf_request(std::optional<render::Rect> window, double p) {
  render::RenderOptions o;
  o.window = window;
  // As the canvas asks at that zoom: curves flattened to half the step, a pixel twice it.
  o.curve_tolerance = 0.5 * p;
  o.pixel_size = 2 * p;
  o.point_budget = 100000000;
  o.text = true;
  o.fills = true;
  o.lineweights = false;
  o.linetypes = true;
  o.text_boxes = false;
  o.transparency = false;
  return o;
}

std::optional<doc::Handle> pick(const doc::Drawing& d, double x, double y) {
  return engine::hit_test_point(d, std::nullopt, x, y, 0.1);
}

// The running object snap for one point; OSMODE 0 or with bit 0x4000 snaps nowhere.
bool snap_at_point(const doc::Drawing& d, double x, double y, double aperture, std::uint32_t osmode) {
  // The 55 that perf_count passes is nonzero and lacks bit 0x4000, so its queries get past this
  // test.
  if (osmode == 0 || (osmode & 0x4000)) return false;
  engine::SharedSpatialIndex index = engine::spatial_index_for_space(d, std::nullopt);
  engine::CursorSnap snap =
      engine::osnap_at_cursor(d, engine::SnapViewContext{}, index.get(), x, y, aperture, osmode, std::nullopt, false);
  return snap.result.where != engine::SnapWhere::None;
}

bool move_entity_to_layer_zero(doc::EntityStore& store, doc::Handle h) {
  doc::Entity* e = store.edit(h);
  if (!e) return false;
  e->common.layer = "0";
  return true;
}

// A stroke of n points has n - 1 segments, so 5 points add 4. Strokes without points are skipped
// because subtracting 1 from zero would spoil the sum.
std::size_t segments_of(const render::DisplayList& list) {
  std::size_t s = 0;
  for (const render::DisplayPrimitive& p : list.primitives)
    if (p.kind == render::PrimitiveKind::Stroke && p.count > 0) s += p.count - 1;
  return s;
}

// The column widths match those of the header line in perf_count; change them together.
std::string row_line(const PerfRow& r) { return fmt::format("{:<40} {:>12.2f}  {}", r.operation, r.ms, r.notes); }

CliResult perf_count(std::uint64_t n, OutputContext& ctx) {
  std::vector<PerfRow> rows;
  const double side = synthetic_side(n);
  auto t0 = Clock::now();
  auto built = build_synthetic_drawing(n);
  auto t1 = Clock::now();
  if (!built) return std::unexpected(CliError::message(built.error()));
  const doc::Drawing& d = *built;
  rows.push_back({"build synthetic drawing", elapsed_ms(t0, t1), fmt::format("{} entities", n)});

  // A step of 1/1600 of the side: a side of 1600 gives p = 1, a curve tolerance of 0.5 and a pixel
  // size of 2.
  double p = side / 1600;
  t0 = Clock::now();
  render::DisplayList list = render::render_view(d, std::nullopt, perf_request(std::nullopt, p), false);
  t1 = Clock::now();
  rows.push_back({"display list build", elapsed_ms(t0, t1),
                  fmt::format("{} prims, {} segments", list.primitives.size(), segments_of(list))});

  // The fixed seed repeats the same probes on every run. The points, the selection boxes and the
  // fence draw from this one generator in turn.
  PerfRng probe{42};
  auto points = random_points(probe, side, 1000);
  t0 = Clock::now();
  // Must stay the first pick on this drawing, since its row is meant to include the index build
  // that later picks reuse.
  auto first = pick(d, points[0].first, points[0].second);
  t1 = Clock::now();
  rows.push_back({"first pick (incl. index build)", elapsed_ms(t0, t1),
                  first ? fmt::format("Some(Handle({}))", first->value) : "None"});

  std::size_t hits = 0;
  t0 = Clock::now();
  for (auto [x, y] : points)
    if (pick(d, x, y)) ++hits;
  t1 = Clock::now();
  double ms = elapsed_ms(t0, t1);
  rows.push_back({"pick x1000", ms, fmt::format("{} hits, {:.3f} ms/pick", hits, ms / 1000)});

  // The edit goes to a copy, so the measurements below still run on the unedited drawing. The last
  // entity of the last chunk is changed; an empty model is picked without an edit.
  doc::Drawing copy = d;
  if (!copy.model.chunks().empty() && !copy.model.chunks().back()->entities.empty())
    move_entity_to_layer_zero(copy.model, copy.model.chunks().back()->entities.back()->handle);
  t0 = Clock::now();
  (void)pick(copy, points[0].first, points[0].second);
  t1 = Clock::now();
  rows.push_back({"pick after one edit (incremental re-index)", elapsed_ms(t0, t1), ""});

  std::size_t selected = 0;
  t0 = Clock::now();
  for (int q = 0; q < 20; ++q) {
    double cx = side * probe.uniform();
    double cy = side * probe.uniform();
    // Half the box side: each box is 0.1 of the drawing's side wide and high, and may reach past
    // its edge.
    double h = 0.05 * side;
    geom::Extents box;
    box.min = {std::fmin(cx - h, cx + h), std::fmin(cy - h, cy + h)};
    box.max = {std::fmax(cx - h, cx + h), std::fmax(cy - h, cy + h)};
    // Odd rounds pass true and even rounds false, ten of each; an entity found by several boxes is
    // counted each time.
    selected += engine::select_entities_in_box(d, std::nullopt, box, q % 2 == 1).size();
  }
  t1 = Clock::now();
  rows.push_back({"window/crossing select x20 (10% side)", elapsed_ms(t0, t1), fmt::format("{} selected", selected)});

  t0 = Clock::now();
  // Four points make the three legs; drawing them falls inside the timed span.
  auto fence = random_points(probe, side, 4);
  std::vector<geom::Vec2> chain;
  for (auto [x, y] : fence) chain.push_back({x, y});
  std::size_t fenced = engine::select_entities_by_fence(d, std::nullopt, chain).size();
  t1 = Clock::now();
  rows.push_back({"fence select (3 legs)", elapsed_ms(t0, t1), fmt::format("{} selected", fenced)});

  std::size_t snaps = 0;
  t0 = Clock::now();
  for (auto [x, y] : points)
    if (snap_at_point(d, x, y, 0.2, 55)) ++snaps;
  t1 = Clock::now();
  ms = elapsed_ms(t0, t1);
  rows.push_back({"osnap x1000", ms, fmt::format("{} hits, {:.3f} ms/query", snaps, ms / 1000)});

  t0 = Clock::now();
  // The path only selects the format. The bytes stay in memory and are read back below, so neither
  // row includes disk time.
  auto bytes = encode_drawing_for_path(d, "perf.dxf", std::nullopt);
  t1 = Clock::now();
  if (!bytes) return std::unexpected(CliError::output(bytes.error().message_text()));
  rows.push_back({"DXF write", elapsed_ms(t0, t1), fmt::format("{:.1f} MB", static_cast<double>(bytes->size()) / 1e6)});

  t0 = Clock::now();
  auto back = read_drawing_file(*bytes, "perf.dxf");
  t1 = Clock::now();
  if (!back) return std::unexpected(CliError::output(back.error().message_text()));
  std::uint64_t count = back->model.count();
  for (const doc::DrawingLayout& l : back->layouts) count += l.entities.count();
  rows.push_back({"DXF read", elapsed_ms(t0, t1), fmt::format("{} entities", count)});

  print_line(ctx, fmt::format("{:<40} {:>12}  notes", "operation", "ms"));
  print_line(ctx, std::string(80, '-'));
  for (const PerfRow& r : rows) print_line(ctx, row_line(r));
  return {};
}

double finite_diff(double hi, double lo) {
  double d = hi - lo;
  // Finite bounds can lie too far apart for a double: 1e308 minus -1e308 overflows and becomes the
  // largest finite value. Infinite bounds are left alone, so perf_file can reject them.
  if (std::isinf(d) && std::isfinite(hi) && std::isfinite(lo)) return std::numeric_limits<double>::max();
  return d;
}

double centre(double lo, double hi, double size) {
  // With bounds of opposite sign the halves are added, which cannot overflow and does not depend
  // on a size that finite_diff may have capped. Otherwise half the size is added to lo: 10 to 30
  // gives 10 + 20 / 2 = 20.
  return (lo < 0) != (hi < 0) ? lo / 2 + hi / 2 : lo + size / 2;
}

CliResult perf_file(const std::string& path, OutputContext& ctx) {
  engine::Session session = engine::new_session();
  auto t0 = Clock::now();
  auto opened = open_drawing_path(session, path);
  auto t1 = Clock::now();
  if (!opened) return opened;
  const engine::DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CliError::command(engine::CommandError::no_active_document()));
  // This reference and the layout name below belong to the session's document, so the session must
  // outlive the renders.
  const doc::Drawing& d = *doc->drawing;
  std::optional<std::string_view> layout;
  if (doc->current_layout) layout = *doc->current_layout;
  geom::Extents box = render::space_extents(d, layout);
  double w = finite_diff(box.max.x, box.min.x), h = finite_diff(box.max.y, box.min.y);
  double size = std::isnan(h) ? w : std::fmax(w, h);
  // Inverted, non-finite or single-point extents count as empty. A horizontal line passes, because
  // its width alone makes size positive.
  if (box.max.x < box.min.x || box.max.y < box.min.y || !std::isfinite(size) || !(size > 0))
    return std::unexpected(CliError::empty_drawing());
  std::uint64_t count = d.model.count();
  for (const doc::DrawingLayout& l : d.layouts) count += l.entities.count();
  print_line(ctx, fmt::format("open {:.0f} ms, {} entities, extents {:.1f} x {:.1f}", elapsed_ms(t0, t1), count, w, h));
  print_line(ctx, fmt::format("{:>8} {:>10} {:>10}", "zoom", "build ms", "prims"));
  double cx = centre(box.min.x, box.max.x, w), cy = centre(box.min.y, box.max.y, h);
  render::RenderOptions last;
  for (int i = 0; i < 5; ++i) {
    // The zooms are 1, 4, 16, 64 and 256.
    double z = std::pow(4.0, i);
    double s = size / z;
    // The step is s / 1000 rounded down to a power of two: s = 3000 gives log2(3), about 1.58, so
    // k = 1 and p = 2. The lower bound keeps log2 away from zero.
    double k = std::floor(std::log2(std::fmax(s / 1000, 1e-300)));
    if (std::isnan(k)) k = 0;
    k = std::clamp(k, -2147483648.0, 2147483647.0);
    double p = std::exp2(k);
    render::Rect r{std::fmin(cx - 0.8 * s, cx + 0.8 * s), std::fmin(cy - 0.5 * s, cy + 0.5 * s),
                   std::fmax(cx - 0.8 * s, cx + 0.8 * s), std::fmax(cy - 0.5 * s, cy + 0.5 * s)};
    // For s = 100 the window reaches 80 either side of the centre in x and 50 in y; the margin
    // widens that to 160 and 130. A window with NaN bounds fails this test and gets no margin.
    if (r.min_x <= r.max_x && r.min_y <= r.max_y) {
      r.min_x -= 0.8 * s;
      r.max_x += 0.8 * s;
      r.min_y -= 0.8 * s;
      r.max_y += 0.8 * s;
    }
    render::RenderOptions request = perf_request(r, p);
    t0 = Clock::now();
    std::size_t prims;
    {
      // The inner block destroys the list before the clock is read, so the time includes freeing
      // it; only the count outlives it.
      render::DisplayList list = render::render_view(d, layout, request, false);
      prims = list.primitives.size();
    }
    t1 = Clock::now();
    print_line(ctx, fmt::format("{:>7}x {:>10.1f} {:>10}", fmt::format("{}", z), elapsed_ms(t0, t1), prims));
    last = request;
  }
  // The whole space as an export builds it: no window and no pixel size, the curves
  // still as fine as at the deepest zoom.
  last.window.reset();
  last.pixel_size = 0;
  t0 = Clock::now();
  std::size_t prims;
  {
    render::DisplayList list = render::render_view(d, layout, last, false);
    prims = list.primitives.size();
  }
  t1 = Clock::now();
  print_line(ctx, fmt::format("{:>8} {:>10.1f} {:>10}", "full", elapsed_ms(t0, t1), prims));
  return {};
}

}  // namespace

CliResult cli_perf(const std::optional<PerfTarget>& target, OutputContext& ctx) {
  // Without a target, the synthetic drawing gets 200000 entities.
  if (!target) return perf_count(200000, ctx);
  if (target->is_count) return perf_count(target->count, ctx);
  return perf_file(target->path, ctx);
}

}  // namespace quodra::cli
