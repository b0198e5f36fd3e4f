/*
 * Converts call arguments, view state and scan results into plain values for commands. Nothing is
 * kept between calls; the layer setters change one flag of the layer passed in.
 */
#include "engine/blocks/block_command_helpers.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/inquiry/scan_summary.h"
#include "engine/pick/picking.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"

namespace quodra::engine {

std::optional<doc::Handle> json_arg_handle(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(std::string(key));
  if (it == args.end()) return std::nullopt;
  // A key holding null is found, so it gets this far; the conversion turns it down, not the
  // lookup.
  return json_value_as_handle(*it);
}

std::pair<double, double> pick_aperture(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  const double view_height = slot ? current_working_view(*slot).height : 10.0;
  // The floor of 1 prevents a division by zero: at canvas height 0, a view 10 high gives 10 units
  // per pixel.
  const double per_pixel = view_height / std::max(session.canvas_height, 1.0);
  return {pick_aperture(session.settings.pickbox, view_height, session.canvas_height), per_pixel};
}

std::string newlines_to_mtext_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Only the line feed is replaced; a carriage return before it stays in the text.
    if (c == '\n')
      out += "\\P";
    else
      out += c;
  }
  return out;
}

void set_layer_frozen(doc::Layer& layer) { layer.frozen = true; }
void set_layer_off(doc::Layer& layer) { layer.on = false; }
void set_layer_locked(doc::Layer& layer) { layer.locked = true; }
void set_layer_unlocked(doc::Layer& layer) { layer.locked = false; }

nlohmann::json count_scan_summary(const BlockCountScan& scan) {
  ScanSummary summary;
  summary.found = scan.found;
  summary.analyzed = scan.analyzed;
  for (const auto& [name, n] : scan.not_counted) record_skip(summary, name, "not a block reference", n);
  // A cap is listed only when its flag is set, with the fixed limit as its value.
  if (scan.work_cap) record_cap(summary, "work", kCountWorkCap);
  if (scan.handles_cap) record_cap(summary, "handles", kCountHandlesCap);
  if (scan.block_depth_cap) record_cap(summary, "blockDepth", kCountBlockDepthCap);
  return scan_summary_json(summary);
}

}  // namespace quodra::engine
