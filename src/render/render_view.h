// Whole views: model space or one layout's paper space to one display list, in
// parallel for large model spaces.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "render/display_list.h"
#include "render/render_options.h"

namespace quodra::render {

/// Model spaces with at least this many entities render in parallel chunks.
inline constexpr std::size_t kParallelThreshold = 512;
inline constexpr std::size_t kChunkEntities = 256;
/// Viewports of one layout drawn at most.
inline constexpr std::size_t kMaxViewports = 256;

/// Renders model space (no layout) or the named layout. Never fails: a layout that is
/// not found gives an empty list.
DisplayList render_view(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                        const RenderOptions& options, bool plot_output);

/// The same list as render_view's, as the lists that were drawn side by side, in draw
/// order (one list where the view was drawn on one road): appending them in turn gives
/// render_view's list. For a reader that walks the list in order, so that it need not
/// wait for, nor hold, a copy of them all in one.
std::vector<DisplayList> render_view_parts(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                           const RenderOptions& options, bool plot_output);

/// The same as render_view on the sequential road only (for comparison and callers
/// that must not use the worker pool).
DisplayList render_view_serial(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                               const RenderOptions& options, bool plot_output);

/// Model space as render_view draws it on screen, from the given entities only (in
/// draw order): a view that shows part of a large drawing draws what meets it.
DisplayList render_model_entities(const doc::Drawing& drawing, const RenderOptions& options,
                                  std::span<const doc::Entity* const> entities);

/// While it lives, what every view rendered on this thread leaves out because a limit
/// stopped it (the lists' `left_out`) is added up here: for a caller that tells the user
/// what a picture it writes lacks. Watches nest; the innermost one counts.
class LeftOutWatch {
 public:
  LeftOutWatch();
  ~LeftOutWatch();
  LeftOutWatch(const LeftOutWatch&) = delete;
  LeftOutWatch& operator=(const LeftOutWatch&) = delete;
  const LeftOut& total() const { return total_; }

 private:
  friend void note_left_out(const LeftOut&);
  LeftOut total_;
  LeftOutWatch* outer_;
};

/// Adds to the watch of this thread, if any.
void note_left_out(const LeftOut& left_out);

/// What was not drawn and why, one sentence for each limit that stopped a render
/// ("2 texts have more than 100000 characters; 9800000 characters are not drawn");
/// none when nothing was left out.
std::vector<std::string> left_out_notices(const LeftOut& left_out);

struct ResolvedPlotStyles;

/// What the chunk workers of one render share.
struct ChunkShared {
  std::shared_ptr<std::atomic<std::uint64_t>> instances;
  std::shared_ptr<std::atomic<std::uint64_t>> units;
  std::shared_ptr<const RenderOptions> options;
  bool plot_output = false;
  const doc::Drawing* drawing = nullptr;
  std::shared_ptr<const ResolvedPlotStyles> styles;  ///< the plot styles shown, if any
};

/// Renders one slice of entities into a fresh list, reporting its points to the
/// shared counter after every entity. `whole`, when given, is set to whether no limit
/// can have left anything of the slice out (the counters stayed below them throughout).
DisplayList render_entity_chunk(const ChunkShared& shared, std::span<const doc::Entity* const> entities,
                                bool* whole = nullptr);

}  // namespace quodra::render
