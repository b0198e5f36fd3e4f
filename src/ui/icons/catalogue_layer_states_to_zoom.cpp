// Icons 265 to 294.
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {

bool draw_layer_state_to_zoom_icons(const IconCanvas& c, int id) {
  switch (id) {
    default: (void)c; return false;
  }
}

}  // namespace quodra::ui
