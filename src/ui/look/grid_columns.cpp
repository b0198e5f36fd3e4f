#include "ui/look/grid_columns.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace quodra::ui {

// Both widen what the column's header asks for, which the toolkit takes into the width
// of a column that fits its contents.
void fit_header_cell() {
  ImGuiTable* table = ImGui::GetCurrentTable();
  if (!table || table->CurrentColumn < 0) return;
  ImGuiTableColumn& column = table->Columns[table->CurrentColumn];
  column.ContentMaxXHeadersIdeal = std::max(column.ContentMaxXHeadersIdeal, ImGui::GetItemRectMax().x);
}

void reserve_column_width(float width) {
  ImGuiTable* table = ImGui::GetCurrentTable();
  if (!table || table->CurrentColumn < 0) return;
  ImGuiTableColumn& column = table->Columns[table->CurrentColumn];
  column.ContentMaxXHeadersIdeal = std::max(column.ContentMaxXHeadersIdeal, column.WorkMinX + width);
}

}  // namespace quodra::ui
