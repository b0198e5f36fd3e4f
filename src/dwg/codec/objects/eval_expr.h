// The expression every node of an evaluation graph starts with: the node's id, the
// version of its class and an optional value. The nodes of dynamic blocks and of the
// history of solids share it.
#pragma once

#include "dwg/codec/objects/field_walk.h"

namespace quodra::dwg::obj {

// An expression node of the graph. It may hold a value (a number only, in every file
// seen); "no value" is stored as this code.
inline constexpr std::int64_t kNoValue = -9999;
inline constexpr std::int64_t kRealValue = 40;
inline constexpr std::int64_t kShortValue = 70;

struct EvalExpr {
  using Int = std::int64_t;
  Int node = 0, major = 0, minor = 0, value_code = kNoValue, short_value = 0;
  double real_value = 0;

  template <class IO>
  void bits(IO& io) {
    io.fixed_bl(-1);  // the parent node, which DXF does not give
    io.bl(major);
    io.bl(minor);
    io.bs(value_code);
    value(io);
    io.bl(node);
  }
  template <class IO>
  void pairs(IO& io) {
    io.marker("AcDbEvalExpr");
    io.integer(90, node);
    io.integer(98, major);
    io.integer(99, minor);
    if (io.next_is(1, value_code != kNoValue)) {
      io.fixed_text(1, "");
      io.integer(70, value_code);
      if (value_code == kNoValue) io.fail();
      value(io);
    }
  }

 private:
  void value(BitsIn& io) {
    if (value_code == kRealValue) io.bd(real_value);
    else if (value_code == kShortValue) io.bs(short_value);
    else if (value_code != kNoValue) io.fail();
  }
  void value(BitsOut& io) {
    if (value_code == kRealValue) io.bd(real_value);
    else if (value_code == kShortValue) io.bs(short_value);
  }
  template <class IO>
  void value(IO& io) {
    if (value_code == kRealValue) io.real(140, real_value);
    else if (value_code == kShortValue) io.integer(70, short_value);
    else io.fail();
  }
};

}  // namespace quodra::dwg::obj
