// Showing a closed panel again where it was. A remembered place may stand beside
// another panel that was closed later as well; the panel then goes to the first place
// along that chain of closed anchors that still exists, and the anchors it passed are
// told to come back beside it.
#pragma once

#include <optional>
#include <vector>

#include "dock/dock_model.h"
#include "dock/workspace.h"

namespace quodra::dock {

/// The placement an anchor takes to stand where the panel that stood beside it was, and
/// the split size that goes with it; none when the placement cannot be turned round.
struct InversePlacement {
  DockPlacement placement;
  std::optional<SplitSize> size;
};
std::optional<InversePlacement> inverse_placement(const HiddenPanel& beside, const HiddenPanel& anchor);

/// Puts `panel` back at its remembered place in `model`: None when placed, Missing when
/// it has no entry or none of the places along its chain exists, or the first other
/// code an attempt gave. The model changes only on success; on success through an
/// anchor's place the anchors' entries in `hidden` are rewritten.
DockError restore_hidden_panel(std::vector<HiddenPanel>& hidden, DockModel& model, Panel panel);

}  // namespace quodra::dock
