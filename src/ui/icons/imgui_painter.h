// The icon painter over the toolkit's draw list, as the rest of the interface paints.
#pragma once

#include "ui/icons/icon_canvas.h"

struct ImDrawList;

namespace quodra::ui {

class ImGuiIconPainter final : public IconPainter {
 public:
  explicit ImGuiIconPainter(ImDrawList* list) : list_(list) {}

  void stroke_path(std::span<const IconPoint> points, Rgba colour, float width) override;
  void fill_path(std::span<const IconPoint> points, Rgba colour) override;
  void circle(IconPoint centre, float radius, Rgba colour, float width) override;
  void disc(IconPoint centre, float radius, Rgba colour) override;
  void fill_rect(IconPoint min, IconPoint max, Rgba colour) override;
  void text(IconPoint centre, float size, Rgba colour, std::string_view text) override;

 private:
  ImDrawList* list_;
};

}  // namespace quodra::ui
