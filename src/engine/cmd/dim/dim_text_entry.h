// The dimension text and text-angle entry every typed dimension command offers (the
// options Mtext, Text and Angle): what was typed, and what the next typed line means.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "doc/entity/entity.h"

namespace quodra::engine {

struct Session;
struct CommandInput;
struct Prompt;

struct DimTextEntry {
  enum class Mode : std::uint8_t { TextEntry, AngleEntry, Idle };
  std::string text;    ///< override text; empty shows the measurement, "<>" stands for it
  double angle = 0.0;  ///< text rotation, radians
  Mode mode = Mode::Idle;
};

/// "Text" and "Mtext" wait for the text, "Angle" for the angle (exact words); true when
/// the keyword was one of these.
bool dim_text_entry_keyword(DimTextEntry& entry, std::string_view keyword);

/// Offers one input to the entry; false (not taken) while nothing is waiting. A waiting
/// entry takes any input: typed text becomes the text, or is read as an angle in the
/// drawing's angle settings ("Requires a valid angle." echoed and the angle still
/// waited for when it does not read); any other input only drops what was waiting.
bool dim_text_entry_input(DimTextEntry& entry, Session& session, const CommandInput& input);

/// The prompt of a waiting entry ("Enter dimension text (<> = measurement)" or "Specify
/// angle of dimension text"); only meaningful while the mode is not Idle.
Prompt dim_text_entry_prompt(const DimTextEntry& entry);

/// For a dimension, its text and text rotation become the entry's (an empty text too);
/// other geometry is returned unchanged.
doc::EntityKind apply_dim_text_entry(const DimTextEntry& entry, doc::EntityKind geometry);

}  // namespace quodra::engine
