#include "ui/shell/frame_settle.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

namespace quodra::ui {

namespace {

// A 64-bit mix over the frame's bytes: cheap enough for every frame's vertices, and a
// changed picture giving the same number by chance costs only a stale frame.
struct PictureHash {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  void word(std::uint64_t w) {
    h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
  }
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      word(w);
    }
    std::uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, p + i, size - i);
    word(tail ^ size);
  }
  void real(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    word(bits);
  }
};

// The picture and the open menus of the frame just built. A callback's data is left
// out: the canvas queues fresh data for its callbacks every frame, and what it draws
// changes only on requests of its own.
std::uint64_t frame_fingerprint(const ImDrawData& frame) {
  PictureHash hash;
  hash.real(frame.DisplayPos.x), hash.real(frame.DisplayPos.y);
  hash.real(frame.DisplaySize.x), hash.real(frame.DisplaySize.y);
  for (int i = 0; i < frame.CmdListsCount; ++i) {
    const ImDrawList& list = *frame.CmdLists[i];
    hash.bytes(list.VtxBuffer.Data, std::size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    hash.bytes(list.IdxBuffer.Data, std::size_t(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      hash.real(cmd.ClipRect.x), hash.real(cmd.ClipRect.y), hash.real(cmd.ClipRect.z), hash.real(cmd.ClipRect.w);
      hash.word(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
      hash.word(reinterpret_cast<std::uintptr_t>(cmd.UserCallback));
      hash.word((std::uint64_t(cmd.VtxOffset) << 32) | cmd.IdxOffset);
      hash.word(cmd.ElemCount);
    }
  }
  // A menu closed after it was drawn is still in this picture.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  hash.word(std::uint64_t(g.OpenPopupStack.Size));
  for (const ImGuiPopupData& popup : g.OpenPopupStack) hash.word(popup.PopupId);
  return hash.h;
}

// A window that the toolkit kept hidden this frame to measure it, or a window it must
// still fit to its content: both show as they should only in a later frame.
bool window_waits_to_show() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active || (w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
    if (w->Hidden || w->AutoFitFramesX > 0 || w->AutoFitFramesY > 0) return true;
  }
  return false;
}

}  // namespace

bool FrameSettle::another_frame(const ImDrawData& frame, bool asked) {
  if (asked) settling_ = 0;
  const std::uint64_t picture = frame_fingerprint(frame);
  const bool changed = picture != last_picture_;
  last_picture_ = picture;
  if ((!changed && !window_waits_to_show()) || settling_ >= kMaxSettleFrames) return false;
  ++settling_;
  return true;
}

}  // namespace quodra::ui
