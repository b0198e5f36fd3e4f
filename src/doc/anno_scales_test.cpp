// The current annotation scale, which objects are annotative, and how each is shown.
#include "doc/anno_scales.h"

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"

namespace quodra::doc {
namespace {

// "bad" and "BAD" are one name once case is ignored. The first has zero paper units and is
// unusable, while the second is usable with factor 2, so the tests can tell which one was picked.
Drawing drawing_with_scales() {
  Drawing d = new_drawing();
  d.scales = {AnnoScale{"1:1", 1, 1}, AnnoScale{"1:50", 1, 50}, AnnoScale{"bad", 0, 1}, AnnoScale{"BAD", 1, 2},
              AnnoScale{"1:100", 1, 100}};
  return d;
}

void set_current(Drawing& d, HeaderValue v) { set_header_var(d.header, "CANNOSCALE", std::move(v)); }

TEST(AnnoScales, CurrentScale) {
  Drawing d = drawing_with_scales();
  EXPECT_EQ(current_anno_scale(d), (AnnoScale{"1:1", 1, 1}));
  // The spaces around the name check that it is trimmed before the lookup.
  set_current(d, std::string(" 1:50 "));
  EXPECT_EQ(current_anno_scale(d), (AnnoScale{"1:50", 1, 50}));
  set_current(d, std::int64_t{50});  // not a text: 1:1
  EXPECT_EQ(current_anno_scale(d).name, "1:1");
  // The first scale of the name decides even when it is unusable.
  set_current(d, std::string("Bad"));
  // Going on to the usable "BAD" would have given units 1 and 2 here.
  EXPECT_EQ(current_anno_scale(d), (AnnoScale{"1:1", 1, 1}));
  set_current(d, std::string("none"));
  EXPECT_EQ(current_anno_scale(d), (AnnoScale{"1:1", 1, 1}));
}

TEST(AnnoScales, AnnotativeComesFromTheStyle) {
  Drawing d = new_drawing();
  // Relies on a default Text naming the new drawing's first text style.
  d.text_styles[0].annotative = true;
  Entity text{Handle{0x100}, {}, Text{}};
  EXPECT_TRUE(entity_is_annotative(d, text));
  // An annotative style alone does not scale an entity; it must also carry scales.
  EXPECT_EQ(shown_at_anno_scale(d, text), AnnoVisibility::plain());  // no scales of its own
  Entity hatch{Handle{0x101}, {}, Hatch{}};
  EXPECT_FALSE(entity_is_annotative(d, hatch));
  set_header_var(d.header, "HPANNOTATIVE", std::int64_t{1});
  EXPECT_TRUE(entity_is_annotative(d, hatch));
  EXPECT_FALSE(entity_is_annotative(d, Entity{Handle{0x102}, {}, MLine{}}));
  Entity insert{Handle{0x103}, {}, Insert{"missing"}};
  EXPECT_FALSE(entity_is_annotative(d, insert));
}

TEST(AnnoScales, ShownAtTheCurrentScale) {
  Drawing d = drawing_with_scales();
  Entity m{Handle{0x100}, {}, MText{}};
  m.common.set_anno_scales({AnnoScale{"1:1", 1, 1}, AnnoScale{"1:50", 1, 50}});
  // The handle must be in the model store, because shown_at_anno_scale searches the layouts for
  // handles the model lacks.
  d.model.upsert(m);
  set_current(d, std::string("1:50"));
  EXPECT_EQ(shown_at_anno_scale(d, m), AnnoVisibility::scaled(50));
  set_current(d, std::string("1:100"));
  // The current factor 100 matches neither 1 nor 50, so the first scale's factor, 1, is used.
  EXPECT_EQ(shown_at_anno_scale(d, m), AnnoVisibility::scaled(1));  // ANNOALLVISIBLE missing
  set_header_var(d.header, "ANNOALLVISIBLE", std::int64_t{1});
  EXPECT_EQ(shown_at_anno_scale(d, m), AnnoVisibility::scaled(1));
  set_header_var(d.header, "ANNOALLVISIBLE", std::int64_t{0});
  EXPECT_EQ(shown_at_anno_scale(d, m), AnnoVisibility::hidden());
  // Scales match by factor, not by name.
  m.common.set_anno_scales({AnnoScale{"2:200", 2, 200}});
  // 200 / 2 = 100 equals the current factor, so the entity shows although ANNOALLVISIBLE is still
  // 0. The scales are read from the entity passed in, so the stored one needs no update.
  EXPECT_EQ(shown_at_anno_scale(d, m), AnnoVisibility::scaled(100));
  // Paper-space annotation is never rescaled.
  Entity paper = m;
  // The copy needs its own handle: with the old one it would be found in the model store and
  // treated as model space.
  paper.handle = Handle{0x200};
  paper.common.set_anno_scales({AnnoScale{"1:1", 1, 1}});
  d.layouts.at(0).entities.upsert(paper);
  // The current scale is still 1:100 with ANNOALLVISIBLE 0, so the same entity in model space
  // would be hidden.
  EXPECT_EQ(shown_at_anno_scale(d, paper), AnnoVisibility::scaled(1));
  // Kinds that take no scale are plain whatever they carry.
  Entity line{Handle{0x300}, m.common, Line{}};
  // The line carries the matching 2:200 scale, so only its kind can make it plain.
  EXPECT_EQ(shown_at_anno_scale(d, line), AnnoVisibility::plain());
}

TEST(AnnoScales, MakingAnnotative) {
  const AnnoScale half{"1:2", 1, 2};
  Entity line{Handle{1}, {}, Line{}};
  set_entity_annotative(line, true, half);
  EXPECT_TRUE(line.common.anno_scales().empty());
  Entity text{Handle{2}, {}, Text{}};
  text.common.set_anno_scales({AnnoScale{"1:1", 1, 1}, AnnoScale{"1:5", 1, 5}});
  // The text already has two scales, so "1:2" is not added.
  set_entity_annotative(text, true, half);
  EXPECT_EQ(text.common.anno_scales().size(), 2u);
  EXPECT_TRUE(common_has_anno_scale(text.common, "1:5"));
  EXPECT_FALSE(common_has_anno_scale(text.common, "1:2"));
  set_entity_annotative(text, false, half);
  EXPECT_TRUE(text.common.anno_scales().empty());
  // With the list emptied, the same call now takes effect.
  set_entity_annotative(text, true, half);
  EXPECT_TRUE(common_has_anno_scale(text.common, "1:2"));
}

TEST(AnnoScales, PaperOrientationFlag) {
  // The cases cover, in order: a name in another case, a padded name with a different item before
  // the flag, a flag that belongs to the next application, a value that is no integer, two flags
  // of which the first counts, and no data.
  const struct {
    std::vector<RawTag> xdata;
    bool want;
  } cases[] = {
      {{{1001, "acadannopo"}, {1070, "1"}}, true},
      {{{1001, " AcadAnnoPO "}, {1000, "x"}, {1070, "0"}}, false},
      {{{1001, "AcadAnnoPO"}, {1001, "Other"}, {1070, "1"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "1.0"}}, false},
      {{{1001, "AcadAnnoPO"}, {1070, "1"}, {1070, "0"}}, true},
      {{}, false},
  };
  for (const auto& c : cases) {
    Common common;
    common.set_xdata(c.xdata);
    // The empty case has no first tag to print, hence the test before indexing.
    EXPECT_EQ(anno_po_flag(common), c.want) << (c.xdata.empty() ? "" : c.xdata[0].value);
  }
}

}  // namespace
}  // namespace quodra::doc
