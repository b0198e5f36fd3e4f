/*
 * Turns texts, numbers and parent ids into 64-bit ids, and holds two small per-frame rules that
 * work on state kept by the caller. Each id function starts a hasher from one of two key sets,
 * feeds it its parts in order and finishes it. Changing the key set, the order of the parts or the
 * way bytes are read changes the ids, so places that must agree on an id have to build it the same
 * way.
 */
#include "dock/ui_ids.h"

#include <bit>

namespace quodra::dock {

namespace {

constexpr std::uint64_t kMultiplier = 0x5851f42d4c957f2dULL;

// Multiplies to 128 bits and XORs the halves, so the high bits of the product also reach the
// result.
std::uint64_t fold(std::uint64_t a, std::uint64_t b) {
  unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

std::uint64_t read_le(const char* p, std::size_t n) {
  std::uint64_t v = 0;
  // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended over the
  // others. Assembling byte by byte gives the same value on any byte order and needs no alignment.
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

}  // namespace

UiKeySet ui_key_set(std::uint64_t s0, std::uint64_t s1, std::uint64_t s2, std::uint64_t s3) {
  return {s0 ^ 0x452821e638d01377ULL, s1 ^ 0xbe5466cf34e90c6cULL, s2 ^ 0xc0ac29b7c97c50ddULL,
          s3 ^ 0x3f84d5b5b5470917ULL};
}

// Initialisers of globals in other source files should not build ids, as these keys may not be set
// yet.
const UiKeySet kUiKeysA = ui_key_set(1, 2, 3, 4);
const UiKeySet kUiKeysB = ui_key_set(5, 6, 7, 8);

UiIdHasher& UiIdHasher::word(std::uint64_t x) {
  acc_ = fold(x ^ acc_, kMultiplier);
  return *this;
}

void UiIdHasher::block(std::uint64_t a, std::uint64_t b) {
  acc_ = std::rotl((acc_ + keys_.pad) ^ fold(a ^ keys_.extra0, b ^ keys_.extra1), 23);
}

void UiIdHasher::bytes(std::string_view s) {
  const std::size_t n = s.size();
  const char* p = s.data();
  acc_ = (acc_ + n) * kMultiplier;
  if (n == 0) {
    block(0, 0);
  } else if (n == 1) {
    block(read_le(p, 1), read_le(p, 1));
  } else if (n <= 3) {
    block(read_le(p, 2), read_le(p + n - 1, 1));
  } else if (n <= 8) {
    // The two reads may overlap, which covers every length without padding: for 5 bytes they take
    // 0 to 3 and 1 to 4.
    block(read_le(p, 4), read_le(p + n - 4, 4));
  } else if (n <= 16) {
    block(read_le(p, 8), read_le(p + n - 8, 8));
  } else {
    // The last 16 bytes go in first, then whole blocks from the start while more than 16 remain.
    // For 20 bytes that is 4 to 19, then 0 to 15, so no read passes the end.
    block(read_le(p + n - 16, 8), read_le(p + n - 8, 8));
    for (std::size_t at = 0, remaining = n; remaining > 16; at += 16, remaining -= 16)
      block(read_le(p + at, 8), read_le(p + at + 8, 8));
  }
}

UiIdHasher& UiIdHasher::text(std::string_view s) {
  bytes(s);
  return word(0xff);
}

UiId UiIdHasher::finish() const {
  std::uint64_t r = std::rotl(fold(acc_, keys_.pad), static_cast<int>(acc_ % 64));
  return r == 0 ? 1 : r;
}

UiId ui_id_from_text_b(std::string_view text) { return UiIdHasher(kUiKeysB).text(text).finish(); }
UiId ui_id_from_text_and_number_b(std::string_view text, std::uint64_t n) {
  return UiIdHasher(kUiKeysB).text(text).word(n).finish();
}
UiId ui_id_from_text_c(std::string_view text) { return UiIdHasher(kUiKeysA).text(text).finish(); }
UiId viewport_ui_id(std::uint64_t viewport) { return UiIdHasher(kUiKeysB).word(viewport).finish(); }

UiId child_id_from_text(UiId parent, std::string_view text) {
  return UiIdHasher(kUiKeysA).word(parent).text(text).finish();
}
UiId child_id_from_id(UiId parent, UiId part) { return UiIdHasher(kUiKeysA).word(parent).word(part).finish(); }
// A number and an id of equal value under one parent give the same child.
UiId child_id_from_number(UiId parent, std::uint64_t n) { return child_id_from_id(parent, n); }
UiId child_id_from_text_and_byte(UiId parent, std::string_view text, std::uint8_t byte) {
  return UiIdHasher(kUiKeysA).word(parent).text(text).word(byte).finish();
}

UiId child_id_from_text_pair(UiId parent, std::string_view first, std::string_view second) {
  return UiIdHasher(kUiKeysA).word(parent).text(first).text(second).finish();
}

UiId hash_ui_key(const std::optional<std::string_view>& key) {
  // The variant number first, then the text of a present key.
  UiIdHasher h(kUiKeysA);
  h.word(key ? 1 : 0);
  if (key) h.text(*key);
  return h.finish();
}

UiId window_focus_id(std::uint64_t viewport) {
  return child_id_from_id(ui_id_from_text_c("velder-ui-window-focus"), viewport_ui_id(viewport));
}
UiId pointer_focus_id(UiId handle) { return child_id_from_id(handle, ui_id_from_text_b("pointer-focus")); }

FrameEdgeUpdate update_frame_edge(std::optional<FrameEdgeRecord> stored, std::uint64_t frame, bool value) {
  FrameEdgeRecord r;
  if (stored && stored->frame == frame) {
    r = *stored;
  } else if (stored && frame > 0 && stored->frame == frame - 1) {
    // The frame > 0 test above keeps frame - 1 from wrapping round. True in frame 7 and false in 8
    // reports the turn-off; false first in 9 takes the branch below, where previous equals current
    // and nothing is reported.
    r = {frame, stored->current, value};
  } else {
    r = {frame, value, value};
  }
  return {r, r.previous && !r.current};
}

DragFocusAction hold_focus_while_dragging(bool drag_started, bool drag_stopped, bool has_focus, bool marker_present) {
  DragFocusAction a;
  if (drag_started) {
    a.set_marker = !has_focus;
    a.request_focus = true;
  }
  if (drag_stopped) {
    a.clear_marker = true;
    // A drag that starts and stops in one frame has no stored marker yet, so set_marker stands in
    // for it. Both marker flags are then set, and the caller must set before clearing or the
    // marker stays behind.
    a.release_focus = marker_present || a.set_marker;
  }
  return a;
}

}  // namespace quodra::dock
