// Icons 295 to 308.
#include "ui/icons/icon_catalogue.h"
#include "ui/icons/icon_motifs.h"

namespace quodra::ui {

bool draw_survey_icons(const IconCanvas& c, int id) {
  switch (id) {
    default: (void)c; return false;
  }
}

}  // namespace quodra::ui
