// The structured `text` call and the single-line text defaults.
#include "engine/cmd/text/text_call.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/args/text_justification.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "text/mtext_codes.h"

namespace quodra::engine {

namespace {

// Null when there is no document or drawing. Otherwise the pointer leads into the drawing's own
// header, so use it before that header changes.
const doc::HeaderValue* current_var(const Session& session, std::string_view name) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? doc::header_var(slot->drawing->header, name) : nullptr;
}

}  // namespace

double current_text_height(const Session& session) {
  const doc::HeaderValue* v = current_var(session, "TEXTSIZE");
  double h = 0.2;
  if (!v) return h;
  // The variant holds one type, so at most one of these branches applies; any other kind of value
  // leaves 0.2.
  if (const auto* i = std::get_if<std::int64_t>(v)) h = static_cast<double>(*i);
  if (const auto* r = std::get_if<double>(v)) h = *r;
  if (const auto* s = std::get_if<std::string>(v)) {
    const text::CodeNumber n = text::parse_code_number(base::utf8_to_u32(*s));
    h = n.ok ? n.value : 0.2;
  }
  // Only non-finite values are replaced. A stored 0 or negative height comes back as it is, and
  // `text_api` refuses it.
  return std::isfinite(h) ? h : 0.2;
}

doc::Text new_text_geometry(const Session& session, double x, double y, std::string contents, double height,
                            double rotation, doc::TextHAlign halign, doc::TextVAlign valign) {
  doc::Text t;
  t.insert = {x, y, 0.0};
  // Left-baseline text is placed by its insertion point alone. Any other justification at (1, 2)
  // sets both points to (1, 2, 0).
  if (halign != doc::TextHAlign::Left || valign != doc::TextVAlign::Baseline) t.align_pt = t.insert;
  t.height = height;
  t.value = std::move(contents);
  t.rotation = rotation;
  t.style = current_textstyle_name(session);
  t.halign = halign;
  t.valign = valign;
  return t;
}

// Every argument is checked before the entity is added, so a refused call leaves the drawing as it
// was. The order of the checks decides which of several faults is reported.
HandlerResult text_api(Session& session, const Json& args) {
  auto at = require_point_arg(args, "at", "text");
  if (!at) return std::unexpected(at.error());
  const auto contents = arg_str(args, "text");
  if (!contents) return std::unexpected(invalid_params("text", "`text` is required"));
  // Counts bytes, not characters, and comes before the UTF-8 check so that oversized text is never
  // scanned.
  if (contents->size() > kMaxTextCallBytes) return std::unexpected(invalid_params("text", "text is too long"));
  if (!base::is_valid_utf8(*contents)) return std::unexpected(invalid_params("text", "text is not valid UTF-8"));
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  double height = current_text_height(session);
  // A missing or non-numeric height falls back to the drawing's. A given 0 is kept and refused
  // below, not replaced.
  if (auto it = args.find("height"); it != args.end() && it->is_number() && std::isfinite(it->get<double>()))
    height = it->get<double>();
  if (!(height > 0.0)) return std::unexpected(invalid_params("text", "height must be positive"));
  const auto justify = parse_text_justification(arg_str(args, "justify").value_or("L"));
  if (!justify) return std::unexpected(invalid_params("text", "unknown justification"));
  double rotation = 0.0;
  // Given in degrees, stored in radians: 90 becomes pi/2. A value that isn't a number counts as no
  // rotation.
  if (auto it = args.find("rotation"); it != args.end() && it->is_number() && std::isfinite(it->get<double>()))
    rotation = it->get<double>() * std::numbers::pi / 180.0;
  doc::Text t = new_text_geometry(session, at->x, at->y, std::string(*contents), height, rotation, justify->first,
                                  justify->second);
  auto h = add_entity_to_current_space(session, std::move(t));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

}  // namespace quodra::engine
