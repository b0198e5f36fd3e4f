// Catalog list of the drawing comparison commands.
#include <nlohmann/json.hpp>

#include "engine/cmd/compare/compare_command.h"
#include "engine/cmd/compare/compare_family.h"
#include "engine/compare/drawing_compare.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the specs through which the drawing comparison commands are reached. `compare` gets both
// a factory, which yields the interactive command, and a handler that takes JSON arguments; the
// other commands go through the `plain` lambda and have a handler alone. Stepping to the next or
// previous region is one function called with +1 or -1, and the thin handlers here take a JSON
// argument they ignore so that they fit the common handler signature.
std::expected<CommandPtr, CommandError> make_compare(Session&) { return new_compare_command(); }
HandlerResult next_handler(Session& s, const Json&) { return step_compare_region(s, +1); }
HandlerResult previous_handler(Session& s, const Json&) { return step_compare_region(s, -1); }
HandlerResult close_handler(Session& s, const Json&) { return close_comparison(s); }

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> compare_command_specs() {
  std::vector<CommandSpec> out;
  CommandSpec compare;
  compare.id = "compare";
  compare.title = "Compare Drawings...";
  compare.menu_path = {"Tools", "Compare Drawings..."};
  compare.argument_text =
      "{path} | {data: base64, name} | {document: index or title} → {other, added: [{handle, type}], removed, "
      "changed: [{handle, other, type, what}], counts: {added, removed, changed, common}, regions, truncated, message}";
  compare.factory = &make_compare;
  compare.precondition = &require_document;
  compare.handler = &compare_handler;
  out.push_back(compare);
  // Captures `out` by reference and appends to it, so the order of the calls below is the order of
  // the list. Neither a factory nor a menu path is set here.
  auto plain = [&](std::string_view id, std::string_view title, std::string_view text, StructuredHandler handler) {
    CommandSpec s;
    s.id = id;
    s.title = title;
    s.argument_text = text;
    s.precondition = &require_document;
    s.handler = handler;
    out.push_back(s);
  };
  plain("compare.next", "Next Change", "→ {region, of}: zoom to the next area with changes", &next_handler);
  plain("compare.previous", "Previous Change", "→ {region, of}", &previous_handler);
  plain("compareclose", "Close Comparison", "{}: end the comparison and its overlay", &close_handler);
  plain("compareexport", "Export Comparison",
        "{} → {index, title, current, compared: group names, counts: {current, compared}, truncated, message}: the "
        "comparison as a new drawing, opened untitled",
        &export_comparison);
  return out;
}

}  // namespace quodra::engine
