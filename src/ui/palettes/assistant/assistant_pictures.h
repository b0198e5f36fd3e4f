// Pictures that go with an instruction: attaching chosen picture files within the limits
// of a message and a chat, the notices that say why one was refused, and the thumbnails
// the instruction area and the chat show, whose textures follow the pictures on screen.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "assistant/pictures.h"
#include "dock/screen_rect.h"
#include "ui/shell/clipboard_picture.h"

namespace quodra::ui {

struct AppState;
struct AssistantChatState;

inline constexpr std::size_t kPendingPictureLimit = 4;
// Notices of the pictures; the reader's refusals (0 to 3) keep their own numbers.
inline constexpr std::uint8_t kFourPendingNotice = 4;
// The chat takes picture files of at most this many pixels on their longer side, as its
// too-many-pixels notice tells; a pasted picture is held only to the reader's own, larger
// limits. Either is scaled down before it is sent.
inline constexpr std::uint32_t kAttachLongSideLimit = 5000;

/// The notice's sentence, translated; none for 255.
std::string picture_notice_text(std::uint8_t code);

/// Attaches the picture file at `path` to the next instruction, or sets the notice that
/// says why not: four pending already, a chat that would pass its limit, a picture too
/// many pixels long, or the reader's refusal. `drawing` is the current drawing (0 without one).
void add_picture_file(AssistantChatState& chat, std::uint64_t drawing, const std::string& path);
/// Attaches a picture the clipboard offers (8-bit RGBA, rows from the top) and clears the
/// notice, or sets the notice of the reader's refusal: among them a side above 16384
/// pixels or more than 256 MiB of pixels.
void attach_capture_picture(AssistantChatState& chat, std::uint32_t width, std::uint32_t height,
                            std::vector<std::uint8_t> pixels);

/// What the clipboard offered at a picture paste; none when it held no picture.
struct ClipboardOffer {
  std::optional<ClipboardPicture> picture;
};
/// A picture a source handed over: a file chosen in the dialog, or a paste.
using DeliveredPicture = std::variant<std::string, ClipboardOffer>;

/// Attaches what the picture sources handed over, in order, as a choice or a paste does
/// at once: a chosen file within the limits, a paste only while the assistant
/// `takes_pictures`. While a turn runs they wait for the next message.
void take_delivered_pictures(AppState& app, AssistantChatState& chat, bool takes_pictures);

/// Attaches a picture of the current drawing, fitted to its extents, within the limits
/// of a message and a chat; nothing without a drawing or when it cannot be drawn.
void add_drawing_picture(AppState& app, AssistantChatState& chat);

/// Whether a file's name makes it a picture a drop brings to the chat: its last extension
/// is one of the picture formats, in any letter case.
bool is_picture_file_name(std::string_view path);

/// Where and in which frame the chat showed itself last, and in which toolkit context: a
/// floating panel window has its own, whose points are not those of the main window.
struct PictureDropZone {
  std::uint64_t frame = 0;
  dock::ScreenRect rect;
  const void* toolkit = nullptr;
};

/// The moment of a drop, in the toolkit context of the window it landed on.
struct DropMoment {
  std::uint64_t frame = 0;
  std::optional<dock::ScreenPoint> pointer;  ///< none when the pointer's place is unknown
  const void* toolkit = nullptr;
  bool takes_pictures = false;  ///< the assistant may be given pictures now
  std::uint64_t drawing = 0;    ///< the current drawing, 0 without one
};

/// Whether a drop at `now` goes to the chat: it showed itself in this frame or the one
/// before, in the same toolkit context, the pointer is over it or unknown, and the
/// assistant takes pictures.
bool chat_takes_drop(const std::optional<PictureDropZone>& zone, const DropMoment& now);

/// When the chat takes the drop, attaches its pictures in order as `add_picture_file`
/// does; gives back, in order, the files left to be opened as usual.
std::vector<std::string> take_dropped_pictures(AssistantChatState& chat, const std::optional<PictureDropZone>& zone,
                                               const DropMoment& now, std::vector<std::string> dropped);

/// Asks for a picture file in the file dialog; the chosen ones are handed over to the
/// panel, which attaches them. False when no dialog could be shown.
bool choose_picture_file(AppState& app, AssistantChatState& chat);

/// The sentence on what pending pictures cost to send, for the back end's estimate in
/// billionths of a US dollar; empty without an estimate.
std::string picture_cost_sentence(std::optional<std::uint64_t> cost);

/// The drawn size of a `width` × `height` picture fitted into a square `box` points wide,
/// never below 1 × 1.
std::pair<float, float> thumbnail_size(std::uint32_t width, std::uint32_t height, float box);

/// The drawn size of a picture's preview in a `box`, from the preview's own size: a pending
/// picture's chip is laid out around it.
std::pair<float, float> preview_box_size(const assistant::AssistantPicture& picture, float box);

/// The textures of the pictures on screen, by the preview they were made from.
class PictureTextures {
 public:
  PictureTextures() = default;
  PictureTextures(const PictureTextures&) = delete;
  PictureTextures& operator=(const PictureTextures&) = delete;
  ~PictureTextures();
  /// The texture of a picture's preview, made at first use; 0 when none can be made.
  unsigned texture_of(const assistant::AssistantPicture& picture);
  /// Frees the textures of pictures no longer held by anything.
  void release_unused();

 private:
  struct Entry {
    std::weak_ptr<const std::vector<std::uint8_t>> preview;
    unsigned texture = 0;
  };
  std::map<const void*, Entry> entries_;
};

/// The preview in a square `box`, drawn at the shape of `width` × `height` pixels: the
/// texture, or a faint placeholder while it has none.
void picture_thumbnail(AppState& app, PictureTextures& textures, const assistant::AssistantPicture& picture,
                       std::uint32_t width, std::uint32_t height, float box);
/// The size of a pending picture's chip around a label and a preview of the given sizes:
/// a 4-point margin all round, the preview, a 2-point gap, the label, a 6-point gap and
/// the 14-point remove button, at least the 32-point preview box high.
std::pair<float, float> picture_chip_size(float label_width, float label_height, float preview_width);
/// Where a pending picture's chip puts its label and preview, and its whole size, for
/// `caption` in the small text of the current font.
struct PendingChipLayout {
  float label_w = 0, label_h = 0, preview_w = 0, preview_h = 0, w = 0, h = 0;
};
PendingChipLayout pending_chip_layout(const assistant::AssistantPicture& picture, const std::string& caption);
/// A pending picture's chip: a framed thumbnail at the preview's size, `caption` in
/// `caption_colour` and a remove button; true when the remove button was clicked.
bool pending_picture_chip(AppState& app, PictureTextures& textures, const assistant::AssistantPicture& picture,
                          const std::string& caption, std::uint32_t caption_colour, std::size_t index);
/// The thumbnails of a sent instruction's pictures, in order, each at its picture's shape.
void message_pictures(AppState& app, PictureTextures& textures,
                      const std::vector<assistant::AssistantPicture>& pictures);

}  // namespace quodra::ui
