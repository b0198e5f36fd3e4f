// The structured external-reference calls: the listing, attach, the maintenance
// options (detach, unload, reload, path, type), bind, their dispatch under `-xref`,
// XBIND's call and XOPEN's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/files/xref_loader.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The list form of one xref: name, path, foundAt, type, status, references, objects.
Json xref_status_json(const doc::Drawing& drawing, const doc::BlockDefinition& block,
                      const std::optional<std::string>& host_path);
/// The xrefs (a path, no '|' in the name) matching a comma-separated pattern list.
std::vector<std::string> xref_names_matching(const doc::Drawing& drawing, std::string_view patterns);
/// The file path of the active document, when it has one.
std::optional<std::string> xref_host_path(const Session& session);

/// One command-line line per report: loaded from, or not loaded and why.
void echo_xref_load_reports(Session& session, const std::vector<XrefLoadReport>& reports);
/// The listing of a `?` result as a table on the command line.
void print_xref_listing(Session& session, const Json& result);

/// Adds and loads a new xref (or answers an identical one already attached); nothing
/// changes when the xref's own load fails.
std::expected<std::string, CommandError> attach_xref(Session& session, std::string_view name, std::string_view path,
                                                     bool overlay);

HandlerResult xattach_command(Session& session, const Json& args);
/// Every option: ?, attach, overlay, bind, detach, path, reload, unload, type.
HandlerResult xref_command(Session& session, const Json& args);
/// The listing, with "No xrefs are attached." when there is none.
HandlerResult xref_list_command(Session& session, const Json& args);
/// `xref_command` for the typed command: an invalid-parameters failure is echoed bare
/// and yields no value.
std::expected<std::optional<Json>, CommandError> run_xref_option(Session& session, const Json& args);

HandlerResult xbind_command(Session& session, const Json& args);
HandlerResult xopen_command(Session& session, const Json& args);

}  // namespace quodra::engine
