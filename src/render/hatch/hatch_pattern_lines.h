// Pattern lines of hatches: which line families apply, each family in its own frame,
// the stretches of every line inside the fill polygons, cut into dashes and dots.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/drawing.h"
#include "render/hatch/hatch_prepare.h"
#include "render/render_options.h"

namespace quodra::render {

/// Most pieces one hatch yields, visits of dash elements per hatch, dash elements per
/// inside stretch, and lines of one family (without and with a view window).
inline constexpr std::size_t kMaxHatchPieces = 1000000;
inline constexpr std::uint64_t kHatchDashBudget = 50000000;
inline constexpr std::uint64_t kMaxDashesPerStretch = 100000;
inline constexpr std::int64_t kMaxFamilyLines = 20000;
inline constexpr std::int64_t kMaxFamilyLinesInWindow = 100000;
/// Most of a hatch's own pattern lines that are drawn.
inline constexpr std::size_t kMaxOwnPatternLines = 1024;
/// The values all cached hatches of one render request may hold.
inline constexpr std::uint64_t kHatchBudget = 16000000;

/// One pattern line prepared for a hatch: line k is v = k·spacing in the frame at
/// `base` turned by `angle`; successive lines shift their dashes by `offset`'s run.
struct PatternFamily {
  std::vector<double> dashes;
  geom::Vec2 base;
  double angle = 0.0;
  geom::Vec2 offset;
  double spacing = 0.0;
  double shift = 0.0;  // the dash shift from one line to the next
};

/// A dash (two points) or a dot (one point), in hatch coordinates.
using HatchPiece = std::vector<geom::Vec2>;

/// Copies of at most `count` lines from the front.
std::vector<doc::PatternLine> first_pattern_lines(const std::vector<doc::PatternLine>& lines, std::size_t count);

/// The hatch's own lines (the first 1024), else the built-in pattern of its name, else
/// ANSI31.
std::vector<doc::PatternLine> resolve_hatch_pattern_lines(const doc::Drawing& drawing, const PreparedHatch& record);

/// None for a family of gaps only or with a spacing below 1e-9 or not finite.
std::optional<PatternFamily> hatch_pattern_family(const PreparedHatch& record, const doc::PatternLine& line,
                                                  double scale);

/// The sorted u values where the line v crosses the polygons' edges.
std::vector<double> scanline_crossings(const std::vector<Polygon>& polygons, double v);

/// The polygons in the family frame: u along the lines, v across them.
std::vector<Polygon> loops_in_family_frame(const std::vector<Polygon>& polygons, const PatternFamily& family);

/// Appends the dashes of the stretch [a, b] of the line at offset `line_v`.
void dash_interval(const PatternFamily& family, double a, double b, double line_v, double shift, double period,
                   std::vector<HatchPiece>& out, std::uint64_t& dash_budget);

/// Appends one family's pieces; `window` is in hatch coordinates. With `scan`, its
/// crossings stand in for the polygons (the pieces are the same).
void family_segments(const PatternFamily& family, const std::vector<Polygon>& polygons, double half_pixel,
                     const std::optional<Rect>& window, const std::atomic<bool>* stop, std::vector<HatchPiece>& out,
                     std::uint64_t& dash_budget, const FamilyScan* scan = nullptr);

/// One crossing table per line (none where a limit or the stop flag prevents it),
/// charged to the record's budget.
std::vector<std::optional<FamilyScan>> build_family_scans(PreparedHatch& record,
                                                          const std::vector<doc::PatternLine>& lines, double scale,
                                                          const std::atomic<bool>* stop);

/// The pieces of the record's pattern lines as they are drawn: the families of its
/// pattern one after another, bounded by the limits above. `half_pixel` and `window` are
/// in hatch units; a record used twice or more keeps crossing tables for the next time.
std::vector<HatchPiece> hatch_pattern_pieces(const doc::Drawing& drawing, PreparedHatch& record, double half_pixel,
                                             const std::optional<Rect>& window, const std::atomic<bool>* stop);

/// The same for a hatch on its own, flattened with the chord tolerance, with no view:
/// what picking and area selection measure against.
std::vector<HatchPiece> hatch_pattern_pieces(const doc::Drawing& drawing, const doc::Hatch& hatch, double tolerance);

}  // namespace quodra::render
