// The TXT2MTXT answers the editing session keeps from one run to the next.
#pragma once

namespace quodra::engine {

/// A new session starts combining, sorted top-down, without word wrap.
struct Txt2MtxtOptions {
  bool combine = true;        // one MText from all texts; off: one per Text
  bool sort_top_down = true;  // off: the selection order
  bool word_wrap = false;     // one wrapped paragraph; off: a paragraph per text
  friend bool operator==(const Txt2MtxtOptions&, const Txt2MtxtOptions&) = default;
};

}  // namespace quodra::engine
