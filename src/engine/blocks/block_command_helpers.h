// Small helpers the block, reference-editing, annotation and inquiry commands share:
// a handle from call arguments, the pick aperture of the current view, multiline-text
// breaks from plain text, the layer flags of the pick-a-layer tools, and the summary of
// a block-count scan in the inquiry reports' scan-summary form.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "doc/layer.h"

namespace quodra::engine {

struct Session;

/// The handle under exactly that key of an object: hexadecimal text or a non-negative
/// integer; none for anything else (negative, fractional, 255.0, missing, null).
std::optional<doc::Handle> json_arg_handle(const nlohmann::json& args, std::string_view key);

/// The pick aperture in drawing units and the drawing units per pixel of the current
/// view (view height 10 without a document).
std::pair<double, double> pick_aperture(const Session& session);

/// Every line feed becomes the paragraph code "\P".
std::string newlines_to_mtext_breaks(std::string_view text);

void set_layer_frozen(doc::Layer& layer);
void set_layer_off(doc::Layer& layer);
void set_layer_locked(doc::Layer& layer);
void set_layer_unlocked(doc::Layer& layer);

/// The state of a finished block-count scan.
struct BlockCountScan {
  std::uint64_t found = 0;
  std::uint64_t analyzed = 0;
  std::map<std::string, std::uint64_t> not_counted;  // what was met that is no block reference
  bool work_cap = false;
  bool handles_cap = false;
  bool block_depth_cap = false;
};
inline constexpr std::uint64_t kCountWorkCap = 5000000;
inline constexpr std::uint64_t kCountHandlesCap = 100000;
inline constexpr std::uint64_t kCountBlockDepthCap = 16;
nlohmann::json count_scan_summary(const BlockCountScan& scan);

}  // namespace quodra::engine
