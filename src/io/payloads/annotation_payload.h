// The annotation payload (dictionary entry VANTEL_ANNOTATION): the current annotation
// scale, the all-scales switch, annotative blocks and each annotative entity's scales.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::doc {
class PreEditSpaces;
}

namespace quodra::io {

struct AnnoObject {
  std::string handle;  ///< upper-case hexadecimal without leading zeros
  std::vector<doc::AnnoScale> scales;
  friend bool operator==(const AnnoObject&, const AnnoObject&) = default;
};

struct AnnoPayload {
  std::uint32_t version = 1;
  std::optional<std::string> cannoscale;
  std::optional<std::int64_t> annoallvisible;
  std::vector<std::string> blocks;
  std::vector<AnnoObject> objects;
};

/// Reads the payload text; only its form is checked.
std::expected<AnnoPayload, std::string> decode_annotation_payload(std::string_view text);

/// Adds the member `key` to an object being built: the scales, each {"name",
/// "paperUnits", "drawingUnits"}.
void write_anno_scales_member(nlohmann::ordered_json& object, std::string_view key,
                              std::span<const doc::AnnoScale> scales);

/// The payload text of a drawing, or none when it holds only the defaults (scale "1:1",
/// all-scales 1, no annotative block, no annotative entity with scales); the blocks of
/// `blocks_left_out` are not counted; the spaces' entities are those of `spaces` when given.
std::optional<std::string> write_annotation_payload(
    const doc::Drawing& d, const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out = nullptr,
    const doc::PreEditSpaces* spaces = nullptr);
/// That text cut into the chunks an XRECORD stores (payload_text_chunks).
std::optional<std::vector<std::string>> annotation_payload_chunks(
    const doc::Drawing& d, const std::unordered_set<const doc::BlockDefinition*>* blocks_left_out = nullptr,
    const doc::PreEditSpaces* spaces = nullptr);

/// Applies an accepted payload, checking each value as it goes: a value that does not
/// fit is passed over.
void apply_anno_payload(doc::Drawing& d, const AnnoPayload& p);

}  // namespace quodra::io
