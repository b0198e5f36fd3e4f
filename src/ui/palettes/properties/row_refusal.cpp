/*
 * Keeps the one refusal on display and works out which row made an edit. A tracker registers
 * itself as the thread's current one; the row frame calls it before and after each editor, and a
 * difference between the two states of the slots marks that row as the last to change something.
 * The observe functions do nothing unless the current tracker has an application.
 */
#include "ui/palettes/properties/row_refusal.h"

#include "ui/observe/observe_ui.h"
#include "ui/palettes/properties/palette_records.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

std::optional<RowRefusal>& refusal_slot() {
  static std::optional<RowRefusal> refusal;
  return refusal;
}

thread_local TrackedRowEdits* g_tracked = nullptr;

// Two empty edits are equal; two present ones are compared by parameters and label only.
bool same(const std::optional<DescribedEdit>& a, const std::optional<DescribedEdit>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->params == b->params && a->label == b->label);
}

}  // namespace

const std::optional<RowRefusal>& row_refusal() { return refusal_slot(); }
void set_row_refusal(RowRefusal refusal) { refusal_slot() = std::move(refusal); }
void clear_row_refusal() { refusal_slot().reset(); }
void keep_row_refusal_for(std::uint64_t scope) {
  if (refusal_slot() && refusal_slot()->scope != scope) clear_row_refusal();
}

// Defined here so that the header needs only a forward declaration of the slots; the destructor
// must therefore stay below this point.
struct TrackedRowEdits::Snapshot {
  PropertyEditSlots slots;
};

TrackedRowEdits::TrackedRowEdits(PropertyEditSlots& slots, AppState* app)
    : slots_(slots), app_(app), outer_(g_tracked) {
  g_tracked = this;
}
// Restoring the outer tracker lets trackers nest, provided they are destroyed in reverse order of
// construction.
TrackedRowEdits::~TrackedRowEdits() { g_tracked = outer_; }
TrackedRowEdits* TrackedRowEdits::current() { return g_tracked; }

void TrackedRowEdits::before_editor(std::uint64_t label_cell) {
  before_ = std::make_unique<Snapshot>(Snapshot{slots_});
  row_label_ = label_cell;
}

void TrackedRowEdits::after_editor(std::string_view label) {
  row_label_.reset();
  if (!before_) return;
  const PropertyEditSlots& a = before_->slots;
  const PropertyEditSlots& b = slots_;
  // Values are compared, so rewriting an equal one does not count. If Color and then Layer both
  // change object_params, Layer is noted. A slot left out of this list would change without its
  // row being noted.
  const bool changed = a.header_command != b.header_command || a.header_start != b.header_start ||
                       a.object_params != b.object_params || a.attribute_params != b.attribute_params ||
                       a.viewport_params != b.viewport_params || !same(a.described, b.described) ||
                       a.dynamic_params != b.dynamic_params || a.pending_command != b.pending_command ||
                       a.invalid_text != b.invalid_text;
  if (changed) last_row_ = std::string(label);
  before_.reset();
}

void observe_palette_item(std::string_view label, std::string_view role) {
  if (g_tracked && g_tracked->app())
    observe_last_item(g_tracked->app()->control, std::string(label), std::string(role));
}

void observe_row_widget(std::string_view label, std::string_view role) {
  if (!g_tracked || !g_tracked->app()) return;
  observe_last_item(g_tracked->app()->control, std::string(label), std::string(role));
  // The label is set only between before_editor and after_editor, so a widget drawn outside a row
  // gets no caption.
  if (g_tracked->row_label()) observe_labelled_by(g_tracked->app()->control, *g_tracked->row_label());
}

}  // namespace quodra::ui
