// The drawing audit: examines one drawing for damage, repairs what it finds in that
// drawing, and reports one issue per finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::engine {

/// One finding and its repair. Kinds: "missingTableEntry", "missingLinetype",
/// "missingTextStyle", "missingCurrent", "handseed", "invalidGeometry",
/// "duplicateHandle", "missingBlock", "missingLayer", "missingReference",
/// "danglingReference", "blockCycle".
struct AuditIssue {
  std::string kind;
  std::string location;  // "tables", "header", "groups", "constraints" or a space's text
  std::optional<doc::Handle> handle;
  std::string message;
  std::string fix;
  friend bool operator==(const AuditIssue&, const AuditIssue&) = default;
};

/// A finding that concerns no single object, or the one given.
AuditIssue new_issue(std::string kind, std::string location, std::optional<doc::Handle> handle, std::string message,
                     std::string fix);
/// A finding about one object.
AuditIssue new_issue_with_handle(std::string kind, std::string location, doc::Handle handle, std::string message,
                                 std::string fix);

/// What an audit found, in the order found, and whether it ran to fix what it found.
struct AuditOutcome {
  std::vector<AuditIssue> issues;
  bool fixed = false;
};

/// Model space, a layout by its index in the layout list, or a block by name.
struct AuditSpace {
  struct Model {};
  struct Layout {
    std::size_t index = 0;
  };
  struct Block {
    std::string name;
  };
  std::variant<Model, Layout, Block> v;
};

/// One queued entity repair, applied after the scan of its space.
struct AuditEdit {
  struct Remove {
    doc::Handle handle;
  };
  struct Replace {
    doc::Entity entity;
  };
  struct Rehandle {
    doc::Handle handle;  // leaves the space and comes back at its end under a new handle
  };
  std::variant<Remove, Replace, Rehandle> v;
};

/// Runs every pass on the drawing, repairing it in place; the findings in order.
std::vector<AuditIssue> audit_drawing(doc::Drawing& drawing);
/// Applies queued repairs to one space. New handles for rehandle edits are taken from
/// the seed first, even when the space does not exist.
void apply_audit_edits(doc::Drawing& drawing, const AuditSpace& space, const std::vector<AuditEdit>& edits);

/// "Model", "layout {name}" ("layout ?" past the list) or "block {name}".
std::string space_location_text(const AuditSpace& space, const std::vector<doc::DrawingLayout>& layouts);

/// {"kind", "location", "handle" (only when there is one), "message", "fix"}.
nlohmann::json audit_issue_json(const AuditIssue& issue);
/// "location: message", with "object H: " before the message when the issue names an
/// object, and " (fix)" after it when the audit fixed what it found.
std::string audit_issue_line(const AuditIssue& issue, bool fixed);
/// One line per issue (first 100), the count line, and the hint to fix when not kept.
std::string audit_report_text(const AuditOutcome& outcome);
/// {"errors", "fixed", "issues", "message"}: the AUDIT call's answer.
nlohmann::json audit_result_json(const AuditOutcome& outcome);

}  // namespace quodra::engine
