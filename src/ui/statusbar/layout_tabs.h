// The layout tabs of the status bar: "Model" and the drawing's layouts in tab order, the
// current one, and which of them fit the room the bar leaves them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quodra::doc {
struct Drawing;
}
namespace quodra::engine {
struct DocumentSlot;
}

namespace quodra::ui {

/// "Model", then the layouts by ascending tab order (equal orders keep the drawing's
/// order); "Model" alone without a drawing.
std::vector<std::string> layout_tab_names(const doc::Drawing* drawing);

/// The tab of the current layout ("Model" while model space is current): the first entry
/// equal to its name; none without a document or when the name is not listed.
std::optional<std::size_t> current_layout_tab(std::span<const std::string> names, const engine::DocumentSlot* slot);

/// Which tabs the bar draws.
struct TabFit {
  std::size_t first = 0;  ///< the first layout tab shown (index into the layouts, 0 = first layout)
  std::size_t count = 0;  ///< how many layout tabs follow it
  bool overflow = false;  ///< some layouts are not shown: the overflow button is drawn
  float clip_edge = 0;    ///< tabs are cut at this x
};

/// Where the tabs start (`x`), the "Model" tab's width and the layout tabs' widths (each
/// with its 2-point gap), the limit of tabs and readout, the bar's left edge, the current
/// tab (0 = "Model") and whether the tool-sets interface is active. The run from the first
/// layout that fits is shown; a current layout behind it is always shown, with as many of
/// the layouts before it as fit.
TabFit fit_layout_tabs(float x, float model_width, std::span<const float> layout_widths, float limit, float left,
                       std::optional<std::size_t> current, bool toolsets);

}  // namespace quodra::ui
