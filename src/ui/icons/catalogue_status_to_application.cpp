// Icons 94 to 165.
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {

bool draw_status_to_application_icons(const IconCanvas& c, int id) {
  switch (id) {
    default: (void)c; return false;
  }
}

}  // namespace quodra::ui
