"""Damaged and hostile drawings through convert: what is written always reads in other
programs, what was left out or cut is said, a second save of what was saved gives the same
bytes, and a tiny file costs no minutes."""
import json
import os
import shutil
import subprocess
import time

import cli_harness as h

import ezdxf

DAMAGED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testdata", "damaged")
DWG_READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "dwg-reader",
                          "read_dwg.mjs")


def audit_errors(path):
    doc = ezdxf.readfile(path)
    return doc, [str(e.message) for e in doc.audit().errors]


class DamagedInput(h.CliTest):
    def test_damaged_files_convert_to_dxf_that_reads_with_a_note(self):
        # fixture: (entities of model space, a text the note holds)
        cases = {
            "stray_endtab.dxf": (["LINE", "CIRCLE"], "1 record could not be read and are left out (ENTITIES: 1)"),
            "block_without_endblk.dxf": (["INSERT", "INSERT"], 'the block "A" has no ENDBLK'),
            "top_handles.dxf": (["LINE", "LINE", "LINE"], "3 entities had a handle at the end of the handle range"),
            "damaged_sections.dxf": (["LINE"], "4 XRECORD records left out"),
            "cut_visualstyle.dxf": (["LINE"], "the last VISUALSTYLE record of the OBJECTS section was cut off"),
        }
        for name, (kinds, note) in cases.items():
            with self.subTest(name):
                out = self.path(name)
                _, err = self.run_ok("convert", os.path.join(DAMAGED, name), out)
                self.assertIn(note, err)
                doc, errors = audit_errors(out)
                self.assertEqual(errors, [])
                self.assertEqual([e.dxftype() for e in doc.modelspace()], kinds)
                handles = [e.dxf.handle for e in doc.modelspace()]
                self.assertEqual(len(set(handles)), len(handles))
        doc = ezdxf.readfile(self.path("block_without_endblk.dxf"))
        self.assertEqual([e.dxftype() for e in doc.blocks.get("A")], ["LINE"])
        self.assertEqual([e.dxftype() for e in doc.blocks.get("B")], ["CIRCLE"])

    def test_a_multiple_insert_of_a_billion_copies_costs_no_minutes(self):
        zero = os.path.join(DAMAGED, "minsert_zero_spacing.dxf")
        self.assertLess(os.path.getsize(zero), 200)
        with open(zero) as f:
            spaced = self.path("spaced.dxf")
            with open(spaced, "w") as g:
                g.write(f.read().replace("44\n0\n45\n0\n", "44\n2\n45\n2\n"))
        for source, note in ((zero, None),
                             (spaced, "block instances go past the 2000000 block instances and entities one picture draws")):
            with self.subTest(os.path.basename(source)):
                started = time.monotonic()
                _, err = self.run_ok("convert", source, self.path("out.png"))
                self.assertLess(time.monotonic() - started, 20)
                self.assertEqual(h.png_size(self.path("out.png")), (2400, 1600))
                if note:
                    self.assertIn(note, err)
                else:
                    self.assertNotIn("copies", err, "copies on one another are drawn once, nothing is left out")

    def test_a_second_save_of_a_leader_drawing_gives_the_same_bytes(self):
        first, second = self.path("first.dxf"), self.path("second.dxf")
        self.run_ok("convert", self.corpus_file("acadsharp/sample_AC1015_ascii.dxf"), first)
        self.run_ok("convert", first, second)
        with open(first, "rb") as a, open(second, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the second save differs from the first")

    def test_dwg_keeps_long_texts_whole_and_leaves_out_what_it_says(self):
        text = "x" * 40000
        mtext = "".join(f"3\n{'y' * 250}\n" for _ in range(159)) + f"1\n{'y' * 250}\n"
        source = self.path("long.dxf")
        with open(source, "w") as f:
            f.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                    f"0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n{text}\n0\nMTEXT\n8\n0\n10\n0\n20\n5\n40\n1\n{mtext}"
                    "0\nENDSEC\n0\nEOF\n")
        dwg, back = self.path("long.dwg"), self.path("back.dxf")
        _, err = self.run_ok("convert", source, dwg)
        self.assertNotIn("cut", err)
        self.run_ok("convert", dwg, back)
        doc, errors = audit_errors(back)
        self.assertEqual(errors, [])
        lengths = {e.dxftype(): len(e.dxf.text if e.dxftype() == "TEXT" else e.text) for e in doc.modelspace()}
        self.assertEqual(lengths, {"TEXT": 40000, "MTEXT": 40000})
        self.assert_other_reader_opens(dwg, {"TEXT": 1, "MTEXT": 1})

        # Regions and solids whose modeller data did not reach the writer are left out,
        # as the note says, rather than written as empty shells.
        solids = self.path("solids.dwg")
        _, err = self.run_ok("convert", self.corpus_file("acadsharp/sample_AC1032_ascii.dxf"), solids)
        self.assertRegex(err, r"written without these objects: .*\d+ REGION")
        out, _ = self.run_ok("info", solids)
        counts = json.loads(out)["counts"]
        self.assertNotIn("REGION", counts)
        self.assertNotIn("3DSOLID", counts)
        self.assert_other_reader_opens(solids)

    def assert_other_reader_opens(self, dwg, kinds=None):
        reader_modules = os.path.join(os.path.dirname(DWG_READER), "node_modules")
        if not shutil.which("node") or not os.path.isdir(reader_modules):
            return
        p = subprocess.run(["node", DWG_READER, dwg], capture_output=True, text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        result = json.loads(p.stdout)
        self.assertLess(result["error"], 128, result)
        for kind, n in (kinds or {}).items():
            self.assertEqual(result["kinds"].get(kind), n, result)


if __name__ == "__main__":
    h.main()
