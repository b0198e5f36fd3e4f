# A block edited in the Block Editor by `quodra-cli run --cmd` (a line added, saved,
# closed), read back by an independent DXF reader: the block holds the new line in block
# coordinates beside its old one, its reference still stands where it stood, model space
# keeps its own line, the saved file passes the reader's audit and LibreCAD prints it.
# Closing without saving leaves the block as it was.
import os, sys, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402
import librecad_print  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def lines_of(layout):
    return sorted((tuple(round(c, 9) for c in e.dxf.start)[:2], tuple(round(c, 9) for c in e.dxf.end)[:2])
                  for e in layout.query("LINE"))


class BlockEditorReadByEzdxf(librecad_print.PrintedFilesTestCase):

    def source(self):
        doc = ezdxf.new("R2010")
        door = doc.blocks.new("Door", base_point=(12, 5))
        door.add_line((12, 5), (22, 5))
        msp = doc.modelspace()
        msp.add_line((0, 0), (50, 0))
        msp.add_blockref("Door", (100, 100))
        path = os.path.join(self.dir, "in.dxf")
        doc.saveas(path)
        return path

    def edit(self, name, close):
        out = os.path.join(self.dir, f"{name}-out.dxf")
        cli_run.run(CLI, "run", self.source(),
                    "--cmd", 'bedit {"name":"door"}',
                    "--cmd", 'line {"points":[[0,0],[0,8]]}',
                    "--cmd", close,
                    "--save", out, cwd=self.dir)
        saved = ezdxf.readfile(out)
        auditor = saved.audit()
        self.assertFalse(auditor.has_errors, [str(e) for e in auditor.errors])
        return saved

    def test_saved_block_holds_the_new_line(self):
        saved = self.edit("saved", 'bclose {"save":true}')
        self.assertEqual(lines_of(saved.blocks.get("Door")), [((12, 5), (12, 13)), ((12, 5), (22, 5))])
        msp = saved.modelspace()
        self.assertEqual(lines_of(msp), [((0, 0), (50, 0))])
        refs = msp.query("INSERT")
        self.assertEqual([(r.dxf.name, tuple(r.dxf.insert)[:2]) for r in refs], [("Door", (100, 100))])
        # The reference shows both lines, placed about the block's base point.
        shown = sorted((tuple(round(c, 9) for c in e.dxf.start)[:2], tuple(round(c, 9) for c in e.dxf.end)[:2])
                       for e in refs[0].virtual_entities() if e.dxftype() == "LINE")
        self.assertEqual(shown, [((100, 100), (100, 108)), ((100, 100), (110, 100))])

    def test_drawing_saved_with_the_editor_open_is_the_whole_drawing(self):
        # No BCLOSE: the file still gets the drawing's own model space, with the edit in the block.
        saved = self.edit("open", 'bsave {}')
        self.assertEqual(lines_of(saved.modelspace()), [((0, 0), (50, 0))])
        self.assertEqual(len(saved.modelspace().query("INSERT")), 1)
        self.assertEqual(lines_of(saved.blocks.get("Door")), [((12, 5), (12, 13)), ((12, 5), (22, 5))])

    def test_discarded_edit_leaves_the_block(self):
        saved = self.edit("discarded", 'bclose {"save":false}')
        self.assertEqual(lines_of(saved.blocks.get("Door")), [((12, 5), (22, 5))])
        self.assertEqual(lines_of(saved.modelspace()), [((0, 0), (50, 0))])


if __name__ == "__main__":
    unittest.main()
