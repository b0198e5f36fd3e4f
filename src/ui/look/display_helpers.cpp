/*
 * The number's separator and the kind's name both follow the interface language in force at the
 * call.
 */
#include "ui/look/display_helpers.h"

#include <memory>

#include "doc/header_vars.h"
#include "ui/look/translation.h"

namespace quodra::ui {

std::string format_grouped_number(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  const std::string_view code = current_interface_language();
  const std::string_view separator = code == "en" || code == "zh" || code == "ko" ? "," : "\u00A0";
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before a digit when the digits left, itself included, are a multiple of
    // three: for 1234567 that is at i = 1 and i = 4. The test on i keeps 999 from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::optional<EntityDescription> describe_entity_by_handle(const doc::Drawing& drawing, doc::Handle handle) {
  const doc::SharedEntity* e = doc::store_entity_by_handle(drawing.model, handle);
  for (std::size_t i = 0; !e && i < drawing.layouts.size(); ++i)
    e = doc::store_entity_by_handle(drawing.layouts[i].entities, handle);
  if (!e) return std::nullopt;
  // The kind's tag is the index into the table, so the table has to keep the order of the kinds.
  const std::string_view name = ENTITY_KIND_NAMES[static_cast<std::size_t>((*e)->kind.tag())];
  return EntityDescription{std::string(tr(name)), handle, (*e)->common.layer};
}

doc::SharedDrawing new_shared_imperial_drawing() {
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  return std::make_shared<const doc::Drawing>(std::move(d));
}

}  // namespace quodra::ui
