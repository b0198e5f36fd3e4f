// AUDIT, RECOVER and the Drawing Recovery Manager: the commands around the drawing
// audit, and the audit log beside the drawing's file.
#pragma once

#include <string>
#include <vector>

#include "engine/audit/audit.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult audit_handler(Session& session, const Json& args);
HandlerResult recover_handler(Session& session, const Json& args);
HandlerResult drawing_recovery_handler(Session& session, const Json& args);

/// Writes "{drawing}.adt" beside the current document's file; failures are logged.
void write_audit_log(Session& session, const AuditOutcome& outcome);

std::expected<CommandPtr, CommandError> make_audit_command(Session& session);
std::expected<CommandPtr, CommandError> make_recover_command(Session& session);

}  // namespace quodra::engine
