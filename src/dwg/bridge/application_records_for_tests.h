// For the tests that need records of class-numbered objects the codec keeps undecoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwg/bridge/application_objects.h"

namespace quodra::dwg {

/// An R2000 object record of class `type_code` with `data_bits` of its own data
/// (alternating bits) and the given references after its owner and its (absent)
/// extension dictionary.
inline std::string r2000_object_record(std::int16_t type_code, std::uint64_t own_handle, std::uint64_t owner,
                                       int data_bits, const std::vector<ProxyReference>& refs) {
  BitWriter w;
  w.bs(type_code);
  const std::uint64_t endbit_at = w.position();
  w.rl(0);
  w.h(0, own_handle);
  w.bs(0);  // no extended data
  w.bl(0);  // no reactors
  for (int i = 0; i < data_bits; ++i) w.b(i % 2 == 0);
  const std::uint64_t handle_start = w.position();
  w.h(4, owner);
  w.h(3, 0);  // no extension dictionary
  for (const auto& r : refs) w.handle_ref(r.kind, r.handle);
  w.patch_rl(endbit_at, static_cast<std::uint32_t>(handle_start));
  const auto& b = w.bytes();
  return std::string(b.begin(), b.end());
}

}  // namespace quodra::dwg
