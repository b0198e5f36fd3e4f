// Writing display lists as SVG text, and the view export and plot roads to it.
#include "io/export/svg_output.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include "base/byte_sink.h"
#include "io/export/sheet_geometry.h"
#include "render/entity_extents.h"
#include "render/render_view.h"
#include "render/stroke_styles.h"

namespace quodra::io {

namespace {

// fmt::format_to into the string, through a buffer on the stack: a large drawing writes
// millions of numbers, and formatting straight into the string's back inserter costs
// several times the formatting itself.
template <typename... T>
void put(std::string& out, fmt::format_string<T...> f, T&&... args) {
  char buf[128];
  // format_to_n reports the full length even when it cuts the text at 128 bytes, so a larger size
  // sends the value through the slower path, which formats it again whole. A coordinate near 1e300
  // needs over 300 digits and takes that path.
  const auto r = fmt::format_to_n(buf, sizeof buf, f, std::forward<T>(args)...);
  if (r.size <= sizeof buf) out.append(buf, r.size);
  else fmt::format_to(std::back_inserter(out), f, std::forward<T>(args)...);
}

// Primitives one stretch of the SVG holds; stretches are written side by side, a few
// in flight at a time.
constexpr std::size_t kStretch = 4096;

using render::DisplayList;
using render::DisplayPrimitive;
using render::PrimitiveKind;

// The visible rectangle in drawing units: left and top are the drawing coordinates of its upper
// left corner, d is the hairline width, decimals the digits after the point in each number.
// view_center is used with window set, to reach the view from a far-off infinite line.
struct SvgFrame {
  double left = 0, top = 0, w = 1, h = 1, d = 1;
  int decimals = 6;
  bool window = false;
  Vec2 view_center;
};

// Chooses the view and the number precision. Extents (0, 0)-(100, 50) without a window give a
// margin of 2, so left is -2, top 52, w 104 and h 54; d is then 104 / 1500, about 0.069, and 6
// decimals are kept.
SvgFrame frame_of(const Extents& extents, std::optional<ExportWindow> window) {
  double x0, y0, x1, y1;
  bool margin = true;
  // A reversed window, or one with a NaN edge, fails these comparisons and falls back to the
  // extents with their margin.
  if (window && window->x0 <= window->x1 && window->y0 <= window->y1) {
    x0 = window->x0, y0 = window->y0, x1 = window->x1, y1 = window->y1;
    margin = false;
  } else {
    x0 = extents.min.x, y0 = extents.min.y, x1 = extents.max.x, y1 = extents.max.y;
  }
  SvgFrame f;
  f.window = !margin;
  double sw, sh, m;
  // Written as negated comparisons so that NaN extents land here along with inverted ones. Both
  // get a view of about one unit, which keeps the later divisions by w away from zero.
  if (!(x1 >= x0) || !(y1 >= y0)) {
    sw = sh = 1;
    m = margin ? 0.02 : 0.0;
    f.left = 0;
    f.top = 1;
    f.view_center = {0.5, 0.5};
  } else {
    // The difference of two finite edges can overflow, as with -1e308 and 1e308; the largest
    // double then stands in for infinity.
    sw = std::isfinite(x1 - x0) ? x1 - x0 : std::numeric_limits<double>::max();
    sh = std::isfinite(y1 - y0) ? y1 - y0 : std::numeric_limits<double>::max();
    // A view that is a single point has no size to take 2% of, so it gets half a unit on each side
    // and becomes 1 by 1, even when a window asked for it.
    if (std::max(sw, sh) <= 1e-9) {
      sw = sh = 0;
      m = 0.5;
    } else {
      // A flat view, such as one horizontal line, keeps a tiny height so that neither side is
      // zero.
      sw = std::max(sw, 1e-9);
      sh = std::max(sh, 1e-9);
      m = margin ? 0.02 * std::max(sw, sh) : 0.0;
    }
    f.left = x0 - m;
    f.top = y1 + m;
    f.view_center = midpoint(Vec2{x0, y0}, Vec2{x1, y1});
  }
  f.w = sw + 2 * m;
  f.h = sh + 2 * m;
  f.d = std::max(f.w, f.h) / 1500;
  // Makes the last decimal between 1/1000 and 1/10000 of a hairline, within 6 to 15 digits. A view
  // 0.03 wide has d = 0.00002, whose log10 floors to -5, so n is 8. An infinite d makes n
  // infinite, and 6 is used.
  double n = 3 - std::floor(std::log10(f.d));
  f.decimals = std::isfinite(n) ? static_cast<int>(std::clamp(n, 6.0, 15.0)) : 6;
  return f;
}

// Appends to a string it does not own and reads a frame it does not own; both must outlive it.
// Each stretch makes its own writer, so threads share just the constant frame.
class SvgWriter {
 public:
  SvgWriter(std::string& out, const SvgFrame& f) : out_(out), f_(f) {}
  void num(double v) { put(out_, "{:.{}f}", v, f_.decimals); }
  void x(double v) { num(v - f_.left); }
  // SVG's y axis points down, so y is measured from the top edge: with top at 52, a drawing y of
  // 50 is written as 2.
  void y(double v) { num(f_.top - v); }
  void text(std::string_view s) { out_.append(s); }
  void color(std::uint8_t r, std::uint8_t g, std::uint8_t b) { put(out_, "#{:02x}{:02x}{:02x}", r, g, b); }

 private:
  std::string& out_;
  const SvgFrame& f_;
};

}  // namespace

bool write_svg_to(base::ByteSink& sink, const DisplayList& list, std::optional<ExportWindow> window, bool use_widths,
                  double width_scale) {
  return write_svg_to(sink, std::span<const DisplayList>(&list, 1), window, use_widths, width_scale);
}

// The frame must be known before the first number is written, so the extents of all lists are
// joined first. Then come the head, the stretches and the closing tag. After a false return the
// sink may already hold the beginning of the document.
bool write_svg_to(base::ByteSink& sink, std::span<const DisplayList> lists, std::optional<ExportWindow> window,
                  bool use_widths, double width_scale) {
  const render::ListParts parts(lists);
  Extents extents;
  std::size_t points = 0;
  for (const DisplayList& l : lists) {
    render::add_extents(extents, l.extents);
    points += l.vertices.size() + l.fill_vertices.size();
  }
  const SvgFrame f = frame_of(extents, window);
  // The text is built a piece at a time and handed on once a piece is full: a drawing
  // of millions of primitives never holds its whole SVG besides its display list.
  constexpr std::size_t kPiece = 1 << 20;
  std::string out;
  out.reserve(std::min<std::size_t>(kPiece, 256 + points * 24) + 4096);
  SvgWriter w(out, f);
  // The picture is 1600 wide and its height follows the view's proportions: a view of 104 by 54
  // gives 831.
  double ph = 1600 * f.h / f.w;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
  w.num(f.w);
  out += ' ';
  w.num(f.h);
  put(out, "\" width=\"1600\" height=\"{:.0f}\"", std::isfinite(ph) ? ph : 1600.0);
  out += "><rect width=\"100%\" height=\"100%\" fill=\"white\"/>";

  // The head has to reach the sink before the pipeline starts, because the pipeline writes its
  // stretches to the sink directly.
  if (!sink.write(out)) return false;
  out.clear();

  const std::size_t primitives = parts.primitives();
  // Rounds up, so 4097 primitives make two stretches and an empty drawing makes none.
  const std::size_t stretches = (primitives + kStretch - 1) / kStretch;
  // Runs on several threads at once. It only reads the lists and the frame, and builds its text in
  // the caller's own string with its own reader, so stretches need no lock.
  auto write_stretch = [&](std::size_t stretch, std::string& out) {
    SvgWriter w(out, f);
    const std::size_t begin = stretch * kStretch, end = std::min(primitives, begin + kStretch);
    render::ListParts::Reader read(parts);
    for (std::size_t pi = begin; pi < end; ++pi) {
      const DisplayList& list = read.list_of(pi);
      const DisplayPrimitive& p = list.primitives[read.local(pi)];
      const auto& pts = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
      std::size_t count = p.count;
      // A vertex range that runs past its array is treated as empty; the sum is widened first so
      // that it cannot wrap. Polylines and fills then come out as elements without points, while
      // dots and infinite lines are left out.
      if (static_cast<std::size_t>(p.first) + p.count > pts.size()) count = 0;
      const Vec2* v = count ? pts.data() + p.first : nullptr;
      const auto kind = static_cast<std::uint8_t>(p.kind);
      const bool mask = p.kind == PrimitiveKind::Mask;
      // A mask is painted in the white of the background rectangle, hiding what was drawn before
      // it. Any colour flag turns the primitive black, whatever its red, green and blue say.
      auto colour = [&] {
        if (mask) w.text("#ffffff");
        else if (p.color_flags) w.text("#000000");
        else w.color(p.red, p.green, p.blue);
      };
      auto opacity = [&] {
        if (mask || p.transparency == 0) return;
        // Transparency is a percentage capped at 90, rounded to a 0-255 alpha in integers: 50
        // gives (50 · 255 + 50) / 100 = 128, written as 0.50. Even the cap leaves 0.10, so nothing
        // vanishes.
        unsigned a = ((100u - std::min<unsigned>(p.transparency, 90)) * 255u + 50u) / 100u;
        put(out, " opacity=\"{:.2f}\"", a / 255.0);
      };
      // ` stroke="C"{O} stroke-width="w"`
      auto stroke = [&] {
        out += " stroke=\"";
        colour();
        out += '"';
        opacity();
        out += " stroke-width=\"";
        // Turns millimetres into view units: 0.5 mm on a sheet in inches is 0.5 / 25.4, about
        // 0.02. A zero width or an unusable scale ends in the hairline below.
        double sw = use_widths ? static_cast<double>(p.width) / width_scale : f.d;
        if (!std::isfinite(sw) || !(sw > 0)) sw = f.d;
        w.num(sw);
        out += '"';
      };
      auto point = [&](Vec2 q) {
        w.x(q.x);
        out += ' ';
        w.y(q.y);
      };
      // The cases go by the numeric value of PrimitiveKind, so renumbering that enum would change
      // which element is written here without a compile error.
      switch (kind) {
        case 2:
          out += "<polyline fill=\"none\"";
          stroke();
          out += " stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
          for (std::size_t i = 0; i < count; ++i) {
            w.x(v[i].x);
            out += ',';
            w.y(v[i].y);
            out += ' ';
          }
          out += "\"/>";
          break;
        case 3:
        case 4:
          // All triangles share one path, so the opacity applies to the shape as a whole instead
          // of adding up where triangles overlap.
          out += "<path fill=\"";
          colour();
          out += '"';
          opacity();
          out += " d=\"";
          // Takes whole triangles only: seven vertices give two, and the seventh is dropped.
          for (std::size_t i = 0; i + 3 <= count; i += 3) {
            out += 'M';
            point(v[i]);
            out += 'L';
            point(v[i + 1]);
            out += 'L';
            point(v[i + 2]);
            out += 'Z';
          }
          out += "\"/>";
          break;
        case 5:
          if (!count) break;
          out += "<circle cx=\"";
          w.x(v[0].x);
          out += "\" cy=\"";
          w.y(v[0].y);
          out += "\" r=\"";
          w.num(f.d);
          out += "\" fill=\"";
          colour();
          out += '"';
          opacity();
          out += "/>";
          break;
        default: {
          // An infinite line: long enough to cross the whole view from its base.
          if (count < 2) break;
          // Twice the sum of the sides exceeds the view's diagonal. A window may lie far from the
          // base point, so that distance is added: a 100 by 50 window centred 1000 units away
          // gives 1300.
          double len = 2 * (f.w + f.h);
          if (f.window) len += std::hypot(v[0].x - f.view_center.x, v[0].y - f.view_center.y);
          Vec2 base = v[0], dir = v[1];
          // The second vertex is a direction, not a point. Odd kinds start at the base and run one
          // way; even kinds run both ways from it.
          Vec2 a = (kind % 2) ? base : Vec2{base.x - len * dir.x, base.y - len * dir.y};
          Vec2 b{base.x + len * dir.x, base.y + len * dir.y};
          out += "<line x1=\"";
          w.x(a.x);
          out += "\" y1=\"";
          w.y(a.y);
          out += "\" x2=\"";
          w.x(b.x);
          out += "\" y2=\"";
          w.y(b.y);
          out += '"';
          stroke();
          out += "/>";
          break;
        }
      }
    }
  };

  // At most a few stretches in flight: the file is never held whole.
  bool ok = true;
  std::size_t next = 0;
  // The token limit bounds memory: with 8 threads at most 9 stretches, or 36864 primitives, exist
  // as text at once. Stretches finish in any order, but the last filter is serial and in order, so
  // the sink receives them in draw order.
  tbb::parallel_pipeline(
      static_cast<std::size_t>(tbb::this_task_arena::max_concurrency()) + 1,
      tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& fc) -> std::size_t {
                                            if (next >= stretches || !ok) {
                                              fc.stop();
                                              // The value returned after stop() is discarded; it
                                              // does not write stretch 0 again.
                                              return 0;
                                            }
                                            return next++;
                                          }) &
          tbb::make_filter<std::size_t, std::string>(tbb::filter_mode::parallel,
                                                     [&](std::size_t stretch) {
                                                       std::string text;
                                                       write_stretch(stretch, text);
                                                       return text;
                                                     }) &
          tbb::make_filter<std::string, void>(tbb::filter_mode::serial_in_order, [&](const std::string& text) {
            if (ok && !sink.write(text)) ok = false;
          }));
  if (!ok) return false;
  // The pipeline call returns once all its stretches are done, so the closing tag comes last.
  out += "</svg>";
  return sink.write(out);
}

std::string write_svg(const DisplayList& list, std::optional<ExportWindow> window, bool use_widths,
                      double width_scale) {
  base::StringSink sink;
  write_svg_to(sink, list, window, use_widths, width_scale);
  return std::move(sink.text);
}

namespace {

OutputError svg_not_taken() { return OutputError{OutputMessage{std::string(base::kOutputNotTaken)}}; }

}  // namespace

OutputDone export_svg_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         std::optional<ExportWindow> window, bool transparency) {
  auto sheet = sheet_of(drawing, layout);
  PlotRendering r;
  r.transparency = transparency;
  // The lists the view was drawn in are written as they are, without a merged copy.
  std::vector<render::DisplayList> lists = render::render_view_parts(drawing, sheet, plot_render_options(0.001, r), false);
  // The outcome is kept in a variable so that the lists are released on failure as well as on
  // success.
  const bool written = write_svg_to(sink, lists, window, false, 1.0);
  // A text-heavy view's lists take a while to let go of: on all threads.
  render::release_display_lists(std::move(lists));
  if (!written) return std::unexpected(svg_not_taken());
  return {};
}

std::string export_svg_text(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                            std::optional<ExportWindow> window, bool transparency) {
  base::StringSink sink;
  (void)export_svg_to(sink, drawing, layout, window, transparency);
  return std::move(sink.text);
}

// Both branches build on the same page setup, frame and options. A layout is drawn on its whole
// paper with view coordinates in sheet units; model space stays in drawing units, and only stroke
// widths and curve tolerance follow the plot scale.
OutputDone plot_svg_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const ExportOptions& options) {
  auto sheet = sheet_of(drawing, layout);
  auto ps = effective_page_setup(drawing, sheet, options);
  if (!ps) return std::unexpected(OutputError{OutputMessage{ps.error()}});
  const SheetFrame f = sheet_frame(*ps, drawing);
  const ExportOptions o = resolve_sheet_options(sheet, *ps, options);
  const PlotRendering r = plot_rendering(drawing, *ps, o);
  if (sheet) {
    render::DisplayList list = render::render_view(drawing, sheet, plot_render_options(0.001, r), true);
    SheetPlacement p = sheet_placement(false, list.extents, false, f, o);
    // The paper's edges as seen from the layout's coordinates: with the anchor at (10, 5) on a 297
    // by 210 sheet, the view runs from (-10, -5) to (287, 205).
    ExportWindow view{-p.paper_anchor.x, -p.paper_anchor.y, f.width - p.paper_anchor.x, f.height - p.paper_anchor.y};
    render::apply_stroke_styles(list, f.unit_mm);
    if (!write_svg_to(sink, list, view, true, f.unit_mm)) return std::unexpected(svg_not_taken());
    return {};
  }
  const bool fit = o.fit.value_or(false);
  // 0.05 mm on paper.
  auto tolerance_at = [&](double scale) {
    // Converts the paper tolerance to drawing units: at 1:100 on a millimetre sheet, 0.05 / 0.01
    // allows 5 units. A scale of zero gives infinity, and the fixed 0.001 is used instead.
    const double tol = std::max(0.05 / (scale * f.unit_mm), 1e-9);
    return std::isfinite(tol) ? tol : 0.001;
  };
  RenderedPlot plot = render_plot_sheet(
      drawing, sheet, o.window ? std::optional<Extents>(window_extents(*o.window)) : std::nullopt, fit, f, o,
      plot_render_options(0.001, r), tolerance_at);
  render::DisplayList list = std::move(plot.list);
  const double s = plot.scale;
  // Millimetres on paper per drawing unit. At 1:100 this is 0.01, so a 0.5 mm stroke is written 50
  // drawing units wide.
  const double mm = f.unit_mm * s;
  render::apply_stroke_styles(list, mm);
  const bool widths = std::isfinite(mm) && mm > 0;
  if (!write_svg_to(sink, list, o.window, widths, mm)) return std::unexpected(svg_not_taken());
  return {};
}

std::expected<std::string, OutputError> plot_svg(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                                 const ExportOptions& options) {
  base::StringSink sink;
  if (auto done = plot_svg_to(sink, drawing, layout, options); !done) return std::unexpected(done.error());
  return std::move(sink.text);
}

}  // namespace quodra::io
