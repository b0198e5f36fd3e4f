// Catalog list of the file commands.
#include <nlohmann/json.hpp>

#include "engine/cmd/file/file_family.h"
#include "engine/cmd/file/document_commands.h"
#include "engine/cmd/file/layout_template.h"
#include "engine/cmd/file/open_drawing.h"
#include "engine/cmd/file/save_drawing.h"
#include "engine/session/catalog.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Builds the file commands' catalog rows, each tying an id and its aliases to a structured handler
// and a precondition. Callers find a row by id or alias, so a changed id breaks them. The argument
// text only describes the call; parsing is up to the handler, so the two must be changed together.
QUODRA_CATALOG_LIST std::vector<CommandSpec> file_command_specs() {
  std::vector<CommandSpec> specs;
  // The views are stored as passed, so these arguments must outlive the specs; string literals do.
  auto add = [&](std::optional<std::string_view> shortcut, std::string_view id, std::string_view title,
                 std::vector<std::string_view> menu, std::vector<std::string_view> aliases, std::string_view args,
                 CommandFactory factory, CommandPrecondition precondition, StructuredHandler handler) {
    specs.push_back(CommandSpec{shortcut, id, title, std::move(menu), std::move(aliases), args, factory, precondition,
                                handler, false, false});
  };
  add("Cmd+N", "new", "New Drawing...", {"File", "New Drawing..."}, {"qnew"},
      "{metric?: bool (default MEASUREINIT: metric), template?: path to a .dwt/.dxf template (\".\" for none; "
      "default QNEWTEMPLATE)}",
      nullptr, always_ok, new_api);
  // `entities?` is optional because opening `data` without a name returns no such count and leaves
  // the drawing without a path.
  add("Cmd+O", "open", "Open...", {"File", "Open..."}, {},
      "{path} | {data: base64, name} \u2192 {index, entities?, warnings: what reading left out}", nullptr,
      always_ok, open_api);
  add("Cmd+W", "close", "Close", {"File", "Close"}, {}, "{index?}", nullptr, require_document, close_api);
  add(std::nullopt, "closeall", "Close All", {"File", "Close All"}, {}, "", nullptr, always_ok, closeall_api);
  // A drawing never saved meets the precondition, yet the handler refuses it unless `path` is
  // given.
  add("Cmd+S", "qsave", "Save", {"File", "Save"}, {"save"}, "{path?}", nullptr, require_document,
      qsave_api);
  // Leaving out `binary` writes text even if the drawing came from a binary DXF, whereas `qsave`
  // keeps the binary form.
  add("Cmd+Shift+S", "saveas", "Save As...", {"File", "Save As..."}, {},
      "{path, version?: 2000|2004|2007|2010|2013|2018, binary?: bool}", nullptr, require_document,
      saveas_api);
  add(std::nullopt, "document.switch", "Switch Drawing", {}, {}, "{index}", nullptr, always_ok, switch_api);
  add(std::nullopt, "document.bytes", "Drawing as bytes", {}, {},
      "{format?: dxf, version?: 2000\u20262018, binary?: bool} \u2192 {data: base64}", nullptr, require_document,
      document_bytes_api);
  // LAYOUT's SAveas option and the layout call reach this entry through the catalog.
  add(std::nullopt, "layout.saveas", "Save Layout as Template", {}, {},
      "{name?: layout (default: the current layout, else the first tab), path: .dwt (or .dwg, .dxf; no extension "
      "adds .dwt)} \u2192 {name, path, bytes, notSaved?}",
      nullptr, require_document, layout_saveas_api);
  // The one row here with a factory; the others pass null, so typing OPEN makes the structured
  // call without arguments.
  add(std::nullopt, "script", "Run Script...", {"Tools", "Run Script..."}, {"scr"},
      "{path: script (.scr) file} | {data: base64} \u2192 {lines}", new_script_command, require_document, script_api);
  return specs;
}

}  // namespace quodra::engine
