# After PURGE, an independent reader finds nothing left unreferenced: every layer,
# linetype, text style and block of the saved file is used (or is one the drawing always
# keeps), while everything that was used is still there.
import os, sys, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests", "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))
KEPT_LAYERS = {"0", "defpoints"}
KEPT_LINETYPES = {"bylayer", "byblock", "continuous"}


def used_names(doc):
    layers, linetypes, styles, blocks = set(), set(), set(), set()
    pending = [e for e in doc.modelspace()] + [e for layout in doc.layouts if layout.name != "Model" for e in layout]
    seen_blocks = set()
    while pending:
        e = pending.pop()
        layers.add(e.dxf.layer.lower())
        linetypes.add(e.dxf.get("linetype", "ByLayer").lower())
        if e.dxftype() in ("TEXT", "MTEXT"):
            styles.add(e.dxf.get("style", "Standard").lower())
        if e.dxftype() == "INSERT":
            name = e.dxf.name.lower()
            blocks.add(name)
            if name not in seen_blocks:
                seen_blocks.add(name)
                pending.extend(doc.blocks.get(e.dxf.name))
    for layer in doc.layers:
        linetypes.add(layer.dxf.linetype.lower())
    for dimstyle in doc.dimstyles:
        styles.add(dimstyle.dxf.get("dimtxsty", "Standard").lower())
        for arrow in ("dimblk", "dimblk1", "dimblk2", "dimldrblk"):
            if dimstyle.dxf.get(arrow):
                blocks.add(dimstyle.dxf.get(arrow).lower())
    return layers, linetypes, styles, blocks


class NothingUnreferencedAfterPurge(librecad_print.PrintedFilesTestCase):

    def test_purge_all(self):
        doc = ezdxf.new(setup=True)
        msp = doc.modelspace()
        for name in ("Walls", "Unused", "InBlockOnly", "UnusedToo"):
            doc.layers.add(name)
        doc.linetypes.add("UnusedDash", pattern=[1.0, 0.5, -0.5])
        doc.styles.add("NotesStyle", font="DejaVuSans.ttf")
        doc.styles.add("UnusedStyle", font="DejaVuSans.ttf")
        inner = doc.blocks.new("Inner")
        inner.add_line((0, 0), (1, 0), dxfattribs={"layer": "InBlockOnly"})
        outer = doc.blocks.new("Outer")
        outer.add_blockref("Inner", (0, 0))
        used = doc.blocks.new("Chair")
        used.add_circle((0, 0), 1)
        msp.add_blockref("Chair", (5, 5))
        msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "Walls", "linetype": "DASHED"})
        msp.add_text("note", dxfattribs={"style": "NotesStyle"})
        src = os.path.join(self.dir, "in.dxf")
        out = os.path.join(self.dir, "out.dxf")
        doc.saveas(src)
        # Blocks go first, so an arrowhead block that only a purged dimension style used
        # goes on the second run.
        cli_run.run(CLI, "run", src, "--cmd", "purge {}", "--cmd", "purge {}", "--save", out, cwd=self.dir)

        saved = ezdxf.readfile(out)
        self.assertEqual(len(saved.audit().errors), 0)
        layers, linetypes, styles, blocks = used_names(saved)
        current_layer = saved.header.get("$CLAYER", "0").lower()
        for layer in saved.layers:
            name = layer.dxf.name.lower()
            self.assertTrue(name in layers or name in KEPT_LAYERS or name == current_layer, name)
        for lt in saved.linetypes:
            name = lt.dxf.name.lower()
            current = saved.header.get("$CELTYPE", "ByLayer").lower()
            self.assertTrue(name in linetypes or name in KEPT_LINETYPES or name == current, name)
        for st in saved.styles:
            name = st.dxf.name.lower()
            if name and not st.dxf.flags & 1:
                current = saved.header.get("$TEXTSTYLE", "Standard").lower()
                self.assertTrue(name in styles or name in ("standard", current), name)
        user_blocks = [b.name.lower() for b in saved.blocks if not b.name.startswith("*")]
        for name in user_blocks:
            self.assertIn(name, blocks)
        self.assertIn("walls", {l.dxf.name.lower() for l in saved.layers})
        self.assertIn("chair", user_blocks)
        self.assertIn("notesstyle", {s.dxf.name.lower() for s in saved.styles})
        self.assertIn("dashed", {l.dxf.name.lower() for l in saved.linetypes})
        self.assertNotIn("outer", user_blocks)
        self.assertNotIn("inblockonly", {l.dxf.name.lower() for l in saved.layers})


if __name__ == "__main__":
    unittest.main()
