#include "engine/files/drawing_for_save.h"

#include "doc/drawing.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/pick/command_queries.h"
#include "engine/session/session.h"
#include "engine/xrefs/xref_symbols.h"

namespace quodra::engine {

namespace {

// The layout a file names as its active one: the layout shown, else the one last shown
// (where TILEMODE 0 returns), else the one the drawing came with. Switching layouts
// leaves the drawing unchanged, so without this a file would keep naming the layout it
// was read with. The Block Editor shows no layout and keeps the last one shown.
std::optional<std::string> layout_to_name(const DocumentSlot& slot, const doc::Drawing& d) {
  if (auto shown = layout_name_if_exists(d, slot.current_layout)) return shown;
  if (auto last = layout_name_if_exists(d, slot.last_paper_layout)) return last;
  return d.current_layout;
}

}  // namespace

std::expected<std::shared_ptr<const doc::Drawing>, CommandError> drawing_for_save(const DocumentSlot& slot) {
  auto whole = whole_drawing(slot);
  if (!whole) return std::unexpected(whole.error());
  std::shared_ptr<const doc::Drawing> d = drawing_without_xref_content(*whole);
  if (!d) return d;
  std::optional<std::string> layout = layout_to_name(slot, *d);
  if (layout == d->current_layout) return d;
  auto named = std::make_shared<doc::Drawing>(*d);
  named->current_layout = std::move(layout);
  return named;
}

}  // namespace quodra::engine
