/*
 * Gathers pictures for the assistant's next message from files, drops, the clipboard and renders
 * of the drawing, and draws them as chips or message thumbnails. A new picture passes the room
 * check and then attach_picture, which appends it to the pending list or leaves a refusal code in
 * picture_notice for picture_notice_text to put into words. Answers of the file dialog wait in
 * chat.delivered until take_delivered_pictures handles them, so the limits are checked against the
 * drawing current at that time. PictureTextures keeps GPU textures by preview address, and the
 * drawing functions fetch theirs from it, falling back to a plain rectangle.
 */
#include "ui/palettes/assistant/assistant_pictures.h"

#include <imgui.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <tuple>

#include "engine/session/session.h"
#include "ui/control/render_request.h"
#include "ui/documents/file_dialogs.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/tool_buttons.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

constexpr std::uint16_t kRemovePictureIcon = 114;
constexpr float kChipThumbnail = 32.0f, kMessageThumbnail = 56.0f;

// Counts the drawing's sent pictures plus the pending ones, which sit in one list whichever
// drawing is current. A drawing without a chat counts as zero sent. The sum stops at UINT64_MAX
// instead of wrapping, since a wrapped small number would pass the limit check.
std::uint64_t sent_and_pending(const AssistantChatState& chat, std::uint64_t drawing) {
  auto it = chat.chats.find(drawing);
  const std::uint64_t sent = it == chat.chats.end() ? 0 : it->second.pictures;
  const std::uint64_t pending = chat.pending_pictures.size();
  return sent > UINT64_MAX - pending ? UINT64_MAX : sent + pending;
}

// Whether the message and the chat take one more picture; if not, the notice says which is full.
bool room_for_a_picture(AssistantChatState& chat, std::uint64_t drawing) {
  // The message's own limit is tested first, so its notice wins when both limits are reached.
  if (chat.pending_pictures.size() >= kPendingPictureLimit) {
    chat.picture_notice = kFourPendingNotice;
    return false;
  }
  if (sent_and_pending(chat, drawing) >= kChatPictureLimit) {
    chat.picture_notice = kChatFullOfPictures;
    return false;
  }
  return true;
}

// Attaches a picture the reader made and clears the notice, or sets the notice of its refusal.
void attach_picture(AssistantChatState& chat,
                    std::expected<assistant::AssistantPicture, assistant::PictureError> picture) {
  if (!picture) {
    // The error's numeric value is stored as the notice code and later indexes the texts in
    // picture_notice_text, so the order of the enum and of those texts must stay in step.
    chat.picture_notice = static_cast<std::uint8_t>(picture.error());
    return;
  }
  chat.pending_pictures.push_back(std::move(*picture));
  chat.picture_notice = kNoPictureNotice;
}

}  // namespace

std::string picture_notice_text(std::uint8_t code) {
  static constexpr std::array<std::string_view, 6> kTexts = {
      "Quodra can't read this picture. Save it as JPEG or PNG and try again.",
      "This picture is too large. Save a smaller copy (under 20 MB) and try again.",
      "This picture has too many pixels. Save a smaller copy, at most 5,000 pixels on its long side, and try again.",
      "Quodra couldn't open this file.",
      "A message can carry 4 pictures at most.",
      "A chat can hold 20 pictures. Start a new conversation to add more pictures."};
  // This has to come before the clamp below, which would turn any code past the table into its
  // last text; code 9, for instance, becomes index 5.
  if (code == kNoPictureNotice) return {};
  return tr_string(kTexts[std::min<std::size_t>(code, kTexts.size() - 1)]);
}

void add_picture_file(AssistantChatState& chat, std::uint64_t drawing, const std::string& path) {
  // Checked before the file is read, so a full message or chat costs no disk access or decoding.
  if (!room_for_a_picture(chat, drawing)) return;
  std::expected<std::string, assistant::PictureError> bytes = assistant::read_picture_file(path);
  if (!bytes) {
    chat.picture_notice = static_cast<std::uint8_t>(bytes.error());
    return;
  }
  attach_picture(chat, assistant::picture_from_file_bytes(*bytes, kAttachLongSideLimit));
}

// Does not check for room itself: the caller must have done so, as take_delivered_pictures does.
void attach_capture_picture(AssistantChatState& chat, std::uint32_t width, std::uint32_t height,
                            std::vector<std::uint8_t> pixels) {
  attach_picture(chat, assistant::picture_from_rgba(width, height, std::move(pixels)));
}

void add_drawing_picture(AppState& app, AssistantChatState& chat) {
  const engine::DocumentSlot* slot = app.session.current_document();
  // Id 0 stands in when no drawing is open, so the room check can still run and set its notice
  // before the function returns.
  const std::uint64_t drawing = slot ? slot->id : 0;
  if (!room_for_a_picture(chat, drawing)) return;
  if (!slot) return;
  std::expected<RenderedPicture, std::string> shot = render_drawing_png(app, base::JsonValue(nlohmann::json::object()));
  if (!shot) return;
  // This view borrows the PNG's bytes, so `shot` has to outlive the call below. Going through the
  // file reader gives the render the same long-side limit as a chosen file.
  const std::string_view bytes(reinterpret_cast<const char*>(shot->png.data()), shot->png.size());
  attach_picture(chat, assistant::picture_from_file_bytes(bytes, kAttachLongSideLimit));
}

// Judges by name alone; the content is not opened. For "/plans.v2/photo.JPG" the name is
// "photo.JPG" and the extension "JPG", which matches "jpg". "scan.png.txt" fails because the last
// dot counts.
bool is_picture_file_name(std::string_view path) {
  static constexpr std::array<std::string_view, 14> kExtensions = {
      "png", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "bmp", "dib", "heic", "heif", "avif", "tif", "tiff"};
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return false;
  const std::size_t dot = name.rfind('.');
  // A dot at the start marks a hidden file, not an extension, so ".png" is no picture name.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::any_of(kExtensions, [&](std::string_view known) {
    // Only the path's letter is lowered, so entries of the extension list must be written in lower
    // case.
    return std::ranges::equal(ext, known, [&](char a, char b) { return lower(a) == b; });
  });
}

bool chat_takes_drop(const std::optional<PictureDropZone>& zone, const DropMoment& now) {
  if (!zone || !now.takes_pictures || zone->toolkit != now.toolkit) return false;
  // The zone is stored while the panel draws, and a drop may be handled early in the next frame. A
  // zone of frame 10 therefore still counts in frame 11 but not in frame 12.
  if (now.frame > zone->frame + 1) return false;
  // Without a pointer position the drop is accepted wherever it landed.
  return !now.pointer || dock::contains_point(zone->rect, *now.pointer);
}

std::vector<std::string> take_dropped_pictures(AssistantChatState& chat, const std::optional<PictureDropZone>& zone,
                                               const DropMoment& now, std::vector<std::string> dropped) {
  // A drop that is not for the chat goes back untouched, to be opened as usual.
  if (dropped.empty() || !chat_takes_drop(zone, now)) return dropped;
  std::vector<std::string> rest;
  for (std::string& path : dropped) {
    // A picture file is used up here even when add_picture_file refuses it; the notice then tells
    // why, and the file is not also returned for opening. The room check runs anew for each file,
    // so a drop can be taken in part.
    if (is_picture_file_name(path))
      add_picture_file(chat, now.drawing, path);
    else
      rest.push_back(std::move(path));
  }
  return rest;
}

bool choose_picture_file(AppState& app, AssistantChatState& chat) {
  if (!app.services.choose_file) return false;
  // The panel's state lives as long as the program, so the answer may come frames later.
  FileDialogRequest request = open_pictures_dialog([](std::string_view t) { return tr_string(t); });
  // `request` is captured by value because the local is gone when a late answer arrives. The
  // answer is only queued here, not attached.
  return app.services.choose_file(app, request,
                                  [&chat, request](AppState&, const std::optional<std::string>& answer) {
                                    for (std::string& path : chosen_paths(request, answer))
                                      chat.delivered.emplace_back(std::move(path));
                                  });
}

void take_delivered_pictures(AppState& app, AssistantChatState& chat, bool takes_pictures) {
  // The queue is emptied before the loop, so anything delivered meanwhile waits for the next call
  // and cannot disturb the iteration.
  std::vector<DeliveredPicture> delivered = std::exchange(chat.delivered, {});
  const engine::DocumentSlot* slot = app.session.current_document();
  const std::uint64_t drawing = slot ? slot->id : 0;
  for (DeliveredPicture& item : delivered) {
    if (std::string* path = std::get_if<std::string>(&item)) {
      add_picture_file(chat, drawing, *path);
      continue;
    }
    if (!takes_pictures) continue;
    // Needed here because attach_capture_picture does no check of its own.
    if (!room_for_a_picture(chat, drawing)) continue;
    // An empty clipboard changes nothing; a picture it cannot take says why.
    if (std::optional<ClipboardPicture>& shot = std::get<ClipboardOffer>(item).picture)
      attach_capture_picture(chat, shot->width, shot->height, std::move(shot->pixels));
  }
}

std::string picture_cost_sentence(std::optional<std::uint64_t> cost) {
  if (!cost) return {};
  // Costs are in billionths of a dollar. Below 500000 (USD 0.0005) three decimals would round to
  // 0.000, hence the separate sentence; 2400000 gives 0.002.
  if (*cost < 500000) return tr_string("Under USD 0.001 to send.");
  return tr_fill("About USD {cost} to send.", {{"cost", fmt::format("{:.3f}", static_cast<double>(*cost) / 1e9)}});
}

// Scales the long side to `box` and keeps the proportions, enlarging small pictures too: 4000 by
// 1000 in a box of 56 gives 56 by 14. Zero sides count as 1, which avoids a division by zero, and
// very thin results are held at 1 so they stay visible.
std::pair<float, float> thumbnail_size(std::uint32_t width, std::uint32_t height, float box) {
  const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
  const float s = box / std::max(w, h);
  return {std::max(w * s, 1.0f), std::max(h * s, 1.0f)};
}

std::pair<float, float> preview_box_size(const assistant::AssistantPicture& picture, float box) {
  return thumbnail_size(picture.preview_width, picture.preview_height, box);
}

PictureTextures::~PictureTextures() {
  for (auto& [key, entry] : entries_) gpu::release_texture(entry.texture);
}

// Returns 0, which picture_thumbnail takes as "no texture", when the preview is absent, empty or
// not exactly four bytes a pixel; 100 by 50 needs 20000 bytes. The size check keeps the upload
// from reading past the buffer, and the 64-bit product keeps large sides from overflowing.
unsigned PictureTextures::texture_of(const assistant::AssistantPicture& picture) {
  const auto& preview = picture.preview;
  const std::uint64_t area = static_cast<std::uint64_t>(picture.preview_width) * picture.preview_height;
  if (!preview || area == 0 || preview->size() != area * 4) return 0;
  auto it = entries_.find(preview.get());
  // A new preview at the address of a freed one is a different picture.
  if (it != entries_.end() && it->second.preview.expired()) {
    gpu::release_texture(it->second.texture);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    const unsigned texture = gpu::upload_rgba_texture(picture.preview_width, picture.preview_height, preview->data());
    // The entry watches the preview without keeping it alive, so expired() can tell when the
    // picture is gone.
    it = entries_.emplace(preview.get(), Entry{preview, texture}).first;
  }
  return it->second.texture;
}

void PictureTextures::release_unused() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.preview.expired()) {
      ++it;
      continue;
    }
    gpu::release_texture(it->second.texture);
    // erase gives back the next entry, so the loop must not advance again after it.
    it = entries_.erase(it);
  }
}

// `width` and `height` set the proportions and may differ from the preview's own: chips pass the
// preview's size, messages the picture's.
void picture_thumbnail(AppState& app, PictureTextures& textures, const assistant::AssistantPicture& picture,
                       std::uint32_t width, std::uint32_t height, float box) {
  const auto [w, h] = thumbnail_size(width, height, box);
  const std::string label = tr_string("Picture");
  if (const unsigned texture = textures.texture_of(picture)) {
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), {w, h});
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", label.c_str());
  } else {
    // Read before Dummy moves the cursor on. The placeholder takes the same space as the image
    // would, so the layout does not shift.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({w, h});
    ImGui::GetWindowDrawList()->AddRectFilled(at, {at.x + w, at.y + h}, ImGui::GetColorU32(ImGuiCol_FrameBg), 2.0f);
  }
  observe_last_item_as(app.control, ImGui::GetID("picture"), label, "image");
}

std::pair<float, float> picture_chip_size(float label_width, float label_height, float preview_width) {
  // The 30 covers the margins of 4 on both sides, the gap of 2 after the preview, the remove
  // button's 14 and 6 of space before it; the 8 is the margins above and below. A 60 by 12 label
  // with a 32 wide preview gives 122 by 40. These numbers must follow the positions in
  // pending_picture_chip.
  return {label_width + preview_width + 30, std::max(label_height, kChipThumbnail) + 8};
}

PendingChipLayout pending_chip_layout(const assistant::AssistantPicture& picture, const std::string& caption) {
  // The text is measured at the current font size and then scaled, matching the window font scale
  // that pending_picture_chip sets when it draws the caption.
  const float scale = kTextSmallSize / kTextBodySize;
  const ImVec2 text = ImGui::CalcTextSize(caption.c_str());
  PendingChipLayout l;
  l.label_w = text.x * scale;
  l.label_h = text.y * scale;
  std::tie(l.preview_w, l.preview_h) = preview_box_size(picture, kChipThumbnail);
  std::tie(l.w, l.h) = picture_chip_size(l.label_w, l.label_h, l.preview_w);
  return l;
}

// Returns whether the remove button was used; the list itself is left to the caller. `index` keeps
// the ids of neighbouring chips apart.
bool pending_picture_chip(AppState& app, PictureTextures& textures, const assistant::AssistantPicture& picture,
                          const std::string& caption, std::uint32_t caption_colour, std::size_t index) {
  constexpr float kMargin = 4, kRemoveSide = 14;
  const float scale = kTextSmallSize / kTextBodySize;
  // These names bind by position, so reordering the fields of PendingChipLayout would swap sizes
  // without a compile error.
  const auto [label_w, label_h, preview_w, preview_h, chip_w, chip_h] = pending_chip_layout(picture, caption);
  const float inner_h = chip_h - 2 * kMargin;

  ImGui::PushID(static_cast<int>(index));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 end{at.x + chip_w, at.y + chip_h};
  const Palette palette = theme_palette();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(at, end, packed(palette[palette_index::kWindowFill]), 3.0f);
  list->AddRect(at, end, packed(palette[palette_index::kSecondaryText]), 3.0f, 0, 1.0f);
  ImGui::BeginGroup();
  // Centred in the height inside the margins: in a chip 40 tall, an 18 tall preview starts 4 + (32
  // - 18) / 2 = 11 below the top.
  ImGui::SetCursorScreenPos({at.x + kMargin, at.y + kMargin + (inner_h - preview_h) / 2});
  picture_thumbnail(app, textures, picture, picture.preview_width, picture.preview_height, kChipThumbnail);
  ImGui::SetCursorScreenPos({at.x + kMargin + preview_w + 2, at.y + kMargin + (inner_h - label_h) / 2});
  ImGui::SetWindowFontScale(scale);
  ImGui::PushStyleColor(ImGuiCol_Text, caption_colour);
  ImGui::TextUnformatted(caption.c_str());
  ImGui::PopStyleColor();
  ImGui::SetWindowFontScale(1);
  observe_last_item_as(app.control, ImGui::GetID("caption"), caption, "text");
  ImGui::SetCursorScreenPos({end.x - kMargin - kRemoveSide, at.y + kMargin + (inner_h - kRemoveSide) / 2});
  const bool remove = text_button_with_tip(app.control, kRemovePictureIcon, kRemoveSide, "Remove this picture", false);
  // The chip's whole place is the group's, whatever its content took.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy({chip_w, chip_h});
  ImGui::EndGroup();
  ImGui::PopID();
  return remove;
}

void message_pictures(AppState& app, PictureTextures& textures,
                      const std::vector<assistant::AssistantPicture>& pictures) {
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, 4);
    // picture_thumbnail reports each image under the same name, "picture", so the index is what
    // makes the ids differ.
    ImGui::PushID(static_cast<int>(i));
    picture_thumbnail(app, textures, pictures[i], pictures[i].width, pictures[i].height, kMessageThumbnail);
    ImGui::PopID();
  }
}

}  // namespace quodra::ui
