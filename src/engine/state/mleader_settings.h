// The MLEADER options the editing session keeps from one run to the next.
#pragma once

#include <cstdint>
#include <string>

namespace quodra::engine {

/// How a multileader's leader lines are drawn.
enum class MleaderLeaderType : std::uint8_t { Straight, Spline, None };
/// Which point MLEADER asks for first.
enum class MleaderOrder : std::uint8_t { ArrowheadFirst, LandingFirst, ContentFirst };

/// A new session starts with these values.
struct MleaderSettings {
  double first_angle = 0.0;  // radians; 0 leaves the first segment free
  double second_angle = 0.0;
  std::uint32_t maxpoints = 2;  // points of one leader line, landing included
  MleaderOrder order = MleaderOrder::ArrowheadFirst;
  MleaderLeaderType leader_type = MleaderLeaderType::Straight;
  bool use_landing = true;
  bool content = true;         // off: the multileader has no text or block
  bool block_content = false;  // the content is a block reference
  bool center_attachment = true;  // the block's extents are centred on the content point
  std::string block_name;
  friend bool operator==(const MleaderSettings&, const MleaderSettings&) = default;
};

}  // namespace quodra::engine
