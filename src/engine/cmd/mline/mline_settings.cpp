// Multiline settings, justification words and style look-up.
#include "engine/cmd/mline/mline_settings.h"

#include <cmath>
#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Reads the multiline settings from the drawing's header, turns justification words into values
// and back, and copies a style out of the drawing by name. Each header variable is judged on its
// own, so an unreadable CMLSCALE does not affect CMLJUST. Without a drawing the settings fall back
// to their defaults, while the style look-up returns an error.
MLineSettings mline_settings(const Session& session) {
  MLineSettings out;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return out;
  const doc::HeaderMap& h = slot->drawing->header;
  const doc::HeaderValue* measurement = doc::header_var(h, "MEASUREMENT");
  const std::optional<std::int64_t> metric = measurement ? doc::header_value_as_int(*measurement) : std::nullopt;
  double scale = metric == 1 ? 20.0 : 1.0;
  // CMLSCALE replaces the default only when it is finite: an infinite value in a metric drawing
  // still gives 20.
  if (const doc::HeaderValue* v = doc::header_var(h, "CMLSCALE")) {
    // A point or an unreadable text keeps the default; header_value_as_real reads the rest.
    if (!std::holds_alternative<geom::Vec3>(*v))
      if (std::optional<double> r = doc::header_value_as_real(*v); r && std::isfinite(*r)) scale = *r;
  }
  out.scale = std::isfinite(scale) ? scale : 1.0;
  const doc::HeaderValue* just = doc::header_var(h, "CMLJUST");
  const std::optional<std::int64_t> j = just ? doc::header_value_as_int(*just) : std::nullopt;
  out.justification = j == 1 ? doc::MLineJustification::Zero
                      : j == 2 ? doc::MLineJustification::Bottom
                               : doc::MLineJustification::Top;
  return out;
}

// An empty or unknown word gives no value instead of Top, so the caller can tell a wrong word from
// a choice.
std::optional<doc::MLineJustification> parse_mline_justification(std::string_view text) {
  const std::string t = base::ascii_to_lower(base::trim_ascii(text));
  if (t == "top" || t == "t") return doc::MLineJustification::Top;
  if (t == "zero" || t == "z") return doc::MLineJustification::Zero;
  if (t == "bottom" || t == "b") return doc::MLineJustification::Bottom;
  return std::nullopt;
}

std::string_view mline_justification_display(doc::MLineJustification j) {
  switch (j) {
    case doc::MLineJustification::Zero: return "Zero";
    case doc::MLineJustification::Bottom: return "Bottom";
    // Top leaves the switch to share the final return, which also covers a value outside the
    // enumeration.
    case doc::MLineJustification::Top: break;
  }
  return "Top";
}

std::expected<doc::MLineStyle, CommandError> find_mline_style(const Session& session, std::string_view name) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string_view trimmed = base::trim_unicode(name);
  // Returned by value, so the result does not depend on the drawing's style list staying as it is.
  if (const doc::MLineStyle* s = doc::find_mline_style(*slot->drawing, trimmed)) return *s;
  return std::unexpected(CommandError::message(fmt::format("Cannot find multiline style \"{}\".", trimmed)));
}

}  // namespace quodra::engine
