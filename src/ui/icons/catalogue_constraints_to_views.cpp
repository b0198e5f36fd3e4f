// Icons 166 to 264.
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {

bool draw_constraint_to_view_icons(const IconCanvas& c, int id) {
  switch (id) {
    default: (void)c; return false;
  }
}

}  // namespace quodra::ui
