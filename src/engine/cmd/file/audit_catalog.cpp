// Catalog list of the audit and recovery commands.
#include "engine/cmd/file/file_family.h"
#include "engine/cmd/file/audit_commands.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Lists three commands in a fixed order, tying each name and menu path to a parameter description
// and the handler that carries it out. AUDIT is paired with `require_document`, while the other
// two take `always_ok` and so can be called with no drawing open. The parameter descriptions are
// plain strings, so a change in what a handler reads or returns has to be repeated here by hand.
QUODRA_CATALOG_LIST std::vector<CommandSpec> audit_command_specs() {
  std::vector<CommandSpec> specs;
  specs.push_back(CommandSpec{std::nullopt, "audit", "Audit", {"File", "Drawing Utilities", "Audit"}, {},
                              "{fix?: bool} \u2192 {errors, fixed, issues: [{kind, location, handle?, message, fix}], "
                              "message}",
                              make_audit_command, require_document, audit_handler, true, false});
  specs.push_back(CommandSpec{std::nullopt, "recover", "Recover...", {"File", "Drawing Utilities", "Recover..."}, {},
                              "{path, copy?: bool (an unsaved copy without a file name), title?} | {data: base64, "
                              "name} \u2192 {index, uid, errors, fixed, issues, message}",
                              make_recover_command, always_ok, recover_handler, false, false});
  // Passes nullptr where the other two entries give a maker function, so no interactive command
  // comes with it.
  specs.push_back(CommandSpec{std::nullopt, "drawingrecovery", "Drawing Recovery Manager...",
                              {"File", "Drawing Utilities", "Drawing Recovery Manager..."}, {},
                              "{action?: list|open|discard (default list), path? (one of the listed files)} \u2192 "
                              "{files: [{path, drawing, modified, bytes}]} | (open: as RECOVER)",
                              nullptr, always_ok, drawing_recovery_handler, false, false});
  return specs;
}

}  // namespace quodra::engine
