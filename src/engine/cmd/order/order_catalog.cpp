// Catalog list of the order family: the draw order group (DRAWORDER and its four
// preset forms, annotations to the front, hatches to the back) and MATCHPROP.
#include <nlohmann/json.hpp>

#include "engine/cmd/order/draw_order.h"
#include "engine/cmd/order/draw_order_command.h"
#include "engine/cmd/order/match_properties.h"
#include "engine/cmd/order/matchprop_command.h"
#include "engine/cmd/order/order_family.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

namespace {

// A factory is called with the session alone, so the entry's id cannot be passed at run time. As a
// template argument it is fixed in the function itself, and each id gets a factory of its own with
// a distinct address to put in the catalog.
template <auto Id>
std::expected<CommandPtr, CommandError> new_end_order_command(Session&) {
  // Both ends of the draw order pass the same "DRAWORDER" text, so the id is the only thing that
  // tells one from the other here.
  return CommandPtr(std::make_unique<ObjectSelectionCommand>(Id, "DRAWORDER"));
}

// A named array is needed because C++ does not accept a string literal as a template argument for
// a pointer. The same constant fills the entry's .id and its factory's argument, so the two cannot
// drift apart.
constexpr char kFrontId[] = "draworder.front";
constexpr char kBackId[] = "draworder.back";

// Builds the entries for one kind of annotation each. The title serves twice, as the label and as
// the last menu level: "Leaders Only" ends up under Tools, Draw Order, Bring Annotations to Front.
// The menu path keeps views of the text, so the title must outlive the catalog, as the string
// literals passed below do.
CommandSpec texttofront_entry(std::string_view id, std::string_view title, StructuredHandler handler) {
  // No factory is given, so these entries carry only a structured handler and have no interactive
  // command to build. The fields must follow the order in which CommandSpec declares them, or the
  // designated initializers do not compile.
  return CommandSpec{.id = id,
                     .title = title,
                     .menu_path = {"Tools", "Draw Order", "Bring Annotations to Front", title},
                     .argument_text = "{} → {moved}",
                     .precondition = require_document,
                     .handler = handler,
                     .edits_drawing = true};
}

}  // namespace

QUODRA_CATALOG_LIST std::vector<CommandSpec> draworder_command_specs() {
  // The elements of a braced list are const, so each entry is copied into the vector and
  // CommandSpec has to stay copyable. The argument texts are written by hand: a property added to
  // matchprop, for instance, does not show up in its text by itself.
  return {
      CommandSpec{.id = "draworder",
                  .title = "Draw Order",
                  .aliases = {"dr"},
                  .argument_text = "{handles?, order?: \"front\"|\"back\"|\"above\"|\"under\" (default back), "
                                   "reference?: [hex] (above/under)} → {moved}",
                  .factory = &new_command<DrawOrderCommand>,
                  .precondition = require_document,
                  .handler = draworder_api,
                  .edits_drawing = true},
      CommandSpec{.id = kFrontId,
                  .title = "Bring to Front",
                  .menu_path = {"Tools", "Draw Order", "Bring to Front"},
                  .argument_text = "{handles?}",
                  .factory = &new_end_order_command<kFrontId>,
                  .precondition = require_document,
                  .handler = draworder_front_api,
                  .edits_drawing = true},
      CommandSpec{.id = kBackId,
                  .title = "Send to Back",
                  .menu_path = {"Tools", "Draw Order", "Send to Back"},
                  .argument_text = "{handles?}",
                  .factory = &new_end_order_command<kBackId>,
                  .precondition = require_document,
                  .handler = draworder_back_api,
                  .edits_drawing = true},
      CommandSpec{.id = "draworder.above",
                  .title = "Bring Above Objects",
                  .menu_path = {"Tools", "Draw Order", "Bring Above Objects"},
                  .argument_text = "{handles?, reference: [hex]}",
                  .factory = &new_command_with<DrawOrderCommand, DrawOrder::Above>,
                  .precondition = require_document,
                  .handler = draworder_above_api,
                  .edits_drawing = true},
      CommandSpec{.id = "draworder.under",
                  .title = "Send Under Objects",
                  .menu_path = {"Tools", "Draw Order", "Send Under Objects"},
                  .argument_text = "{handles?, reference: [hex]}",
                  .factory = &new_command_with<DrawOrderCommand, DrawOrder::Under>,
                  .precondition = require_document,
                  .handler = draworder_under_api,
                  .edits_drawing = true},
      CommandSpec{.id = "texttofront",
                  .title = "Bring Annotations to Front",
                  .argument_text = "{objects?: \"text\"|\"dimensions\"|\"leaders\"|\"all\" (default all)} → {moved}",
                  .factory = &new_command<TextToFrontCommand>,
                  .precondition = require_document,
                  .handler = texttofront_api,
                  .edits_drawing = true},
      texttofront_entry("texttofront.text", "Text Objects Only", texttofront_text_api),
      texttofront_entry("texttofront.dimensions", "Dimension Objects Only", texttofront_dimensions_api),
      texttofront_entry("texttofront.leaders", "Leaders Only", texttofront_leaders_api),
      texttofront_entry("texttofront.all", "All Annotation Objects", texttofront_all_api),
      CommandSpec{.id = "hatchtoback",
                  .title = "Send Hatches to Back",
                  .menu_path = {"Tools", "Draw Order", "Send Hatches to Back"},
                  .argument_text = "{} → {moved}",
                  .precondition = require_document,
                  .handler = hatchtoback_api,
                  .edits_drawing = true},
      CommandSpec{.id = "matchprop",
                  .title = "Match Properties",
                  .menu_path = {"Modify", "Match Properties"},
                  .aliases = {"ma", "painter"},
                  .argument_text = "{source, targets?: [hex] (default: selection), properties?: [name] | {name: "
                                   "bool} (default: all; names: color, layer, linetype, ltscale, lineweight, "
                                   "transparency, thickness, plotStyle, dimension, text, hatch, polyline, viewport, "
                                   "table, multileader)} → {changed}",
                  .factory = &new_command<MatchPropCommand>,
                  .precondition = require_document,
                  .handler = matchprop_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
