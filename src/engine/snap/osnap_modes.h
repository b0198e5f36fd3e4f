// The vocabulary of object snap: mode bits with their display names, the words typed
// at a point prompt, and which system variables an assistant turn may set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {

struct OsnapMode {
  std::uint32_t bit;
  std::string_view name;
};

/// Indexed by bit number 0 … 13.
extern const std::array<OsnapMode, 14> OSNAP_MODES;

struct OsnapModeWord {
  std::uint32_t mode;
  std::string_view word;
};
/// The accepted words in the order they are tried.
extern const std::array<OsnapModeWord, 18> OSNAP_MODE_WORDS;

inline constexpr std::uint32_t kOsnapEnd = 1, kOsnapMid = 2, kOsnapCenter = 4, kOsnapNode = 8, kOsnapQuadrant = 16,
                               kOsnapIntersection = 32, kOsnapInsertion = 64, kOsnapPerpendicular = 128,
                               kOsnapTangent = 256, kOsnapNearest = 512, kOsnapGeometricCenter = 1024,
                               kOsnapApparent = 2048, kOsnapExtension = 4096, kOsnapParallel = 8192,
                               kOsnapSuspended = 16384, kOsnapHatch = 65536;

/// Trimmed of white space, then without its leading run of '_' and '\''.
std::string strip_command_prefix(std::string_view text);
/// The mode of a typed word (a prefix of 3 letters or more of an accepted word); 0 for
/// "none"; no value when the text is not a mode word.
std::optional<std::uint32_t> parse_osnap_override(std::string_view text);
/// The display name of a single mode bit 0 … 13, else "None".
std::string_view osnap_mode_name(std::uint32_t mode);

}  // namespace quodra::engine
