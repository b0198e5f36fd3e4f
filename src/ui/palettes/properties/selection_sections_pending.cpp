// The sections of the selection body that are still to come: until their rows are
// written, a selection shows its General rows alone.
#include "ui/palettes/properties/selection_body.h"

namespace quodra::ui {

bool show_described_groups(const SelectionRows&) { return false; }
void show_geometry_rows(const SelectionRows&) {}
void show_custom_rows(const SelectionRows&) {}
void show_viewport_rows(const SelectionRows&) {}
void show_attdef_rows(const SelectionRows&) {}

}  // namespace quodra::ui
