# Associative arrays made through `quodra-cli run`, read back by an independent DXF
# reader: the drawing audits clean, each array is one INSERT of an anonymous block of
# item INSERTs showing a source block, the parameters kept with the block read as
# JSON, and the item positions computed here from those parameters are the ones the
# file holds, in the drawing's frame as well. An array another program wrote keeps its
# blocks, INSERT and association records through a save.
import json, math, os, subprocess, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))


def run_cli(*args, cwd):
    return cli_run.run(CLI, *args, cwd=cwd)


def array_params(doc, block_name):
    record = doc.block_records.get(block_name)
    tags = record.get_xdata("VANTEL")
    values = [t.value for t in tags]
    start = values.index("ARRAY")
    assert values[start + 1] == "{"
    end = values.index("}", start)
    return json.loads("".join(values[start + 2:end]))


def item_offsets(p):
    """Items (i, j, level, x, y, z, rotation in degrees) from the parameters alone."""
    kind, out = p["kind"], []
    if kind["type"] == "rect":
        a = kind["axisAngle"]
        for k in range(p["levels"]):
            for j in range(kind["rows"]):
                for i in range(kind["cols"]):
                    x, y = i * kind["colSpacing"], j * kind["rowSpacing"]
                    out.append((i, j, k, x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a),
                                j * kind["rowElevation"] + k * p["levelSpacing"], 0.0))
        return out
    tx, ty = kind["center"]["x"], kind["center"]["y"]
    full = abs(abs(kind["fill"]) - 360) * math.pi / 180 < 1e-9
    d = kind["items"] if full else kind["items"] - 1
    step = math.radians(kind["fill"]) / max(d, 1)
    r = math.hypot(tx, ty)
    ux, uy = (-tx / r, -ty / r) if r > 1e-9 else (1.0, 0.0)
    for k in range(p["levels"]):
        for j in range(kind["rows"]):
            for i in range(kind["items"]):
                a = i * step
                ax, ay = -tx + j * kind["rowSpacing"] * ux, -ty + j * kind["rowSpacing"] * uy
                out.append((i, j, k, tx + ax * math.cos(a) - ay * math.sin(a), ty + ax * math.sin(a) + ay * math.cos(a),
                            j * kind["rowElevation"] + k * p["levelSpacing"], math.degrees(a) if kind["rotate"] else 0.0))
    return out


def same_angle(a, b):
    d = (a - b) % 360.0
    return min(d, 360.0 - d) < 1e-7


class ArraysReadByEzdxf(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def check_array(self, doc, insert, source_line):
        params = array_params(doc, insert.dxf.name)
        items = list(doc.blocks.get(insert.dxf.name))
        expected = item_offsets(params)
        self.assertEqual(len(items), len(expected))
        for ref, (i, j, k, x, y, z, rot) in zip(items, expected):
            self.assertEqual(ref.dxftype(), "INSERT")
            self.assertEqual(ref.dxf.name, params["source"])
            self.assertAlmostEqual(ref.dxf.insert.x, x, delta=1e-9)
            self.assertAlmostEqual(ref.dxf.insert.y, y, delta=1e-9)
            self.assertAlmostEqual(ref.dxf.insert.z, z, delta=1e-9)
            self.assertTrue(same_angle(ref.dxf.rotation, rot), (ref.dxf.rotation, rot))
        source = list(doc.blocks.get(params["source"]))
        self.assertEqual([e.dxftype() for e in source], ["LINE"])
        # Item (0, 0, 0) shows the source objects where they stood.
        first = list(items[0].virtual_entities())[0]
        placed = [insert.matrix44().transform(p) for p in (first.dxf.start, first.dxf.end)]
        for got, want in zip(placed, source_line):
            self.assertAlmostEqual(got.x, want[0], delta=1e-9)
            self.assertAlmostEqual(got.y, want[1], delta=1e-9)
        return params, items

    def test_rectangular_and_polar_arrays(self):
        out = os.path.join(self.dir, "arrays.dxf")
        run_cli("run",
                "--cmd", 'line {"points":[[1,1],[3,2]]}',
                "--cmd", 'arrayrect {"handles":["{last}"],"rows":3,"cols":4,"levels":2,"colSpacing":5,'
                         '"rowSpacing":-2.5,"axisAngle":30,"rowElevation":0.5,"levelSpacing":7}',
                "--cmd", 'line {"points":[[10,0],[12,0]]}',
                "--cmd", 'arraypolar {"handles":["{last}"],"center":[0,0],"count":5,"angle":180,"rows":2,'
                         '"rowSpacing":1.5}',
                "--save", out, cwd=self.dir)
        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
        inserts = [e for e in doc.modelspace() if e.dxftype() == "INSERT"]
        self.assertEqual(len(inserts), 2)
        self.assertEqual([e.dxftype() for e in doc.modelspace()], ["INSERT", "INSERT"])
        rect, rect_items = self.check_array(doc, inserts[0], [(1, 1), (3, 2)])
        self.assertEqual(rect["kind"]["type"], "rect")
        self.assertEqual(len(rect_items), 24)
        polar, polar_items = self.check_array(doc, inserts[1], [(10, 0), (12, 0)])
        self.assertEqual(polar["kind"]["type"], "polar")
        # The last item of the first row lies half a turn round the centre.
        end = polar_items[4]
        corner = inserts[1].matrix44().transform(end.dxf.insert)
        base = inserts[1].dxf.insert
        self.assertAlmostEqual(corner.x, -base.x, delta=1e-9)
        self.assertAlmostEqual(corner.y, -base.y, delta=1e-9)

    def test_edited_array_reread(self):
        out = os.path.join(self.dir, "edited.dxf")
        run_cli("run",
                "--cmd", 'line {"points":[[0,0],[1,0]]}',
                "--cmd", 'arrayrect {"handles":["{last}"],"rows":2,"cols":2}',
                "--cmd", 'arrayedit {"handle":"{last}","cols":5,"colSpacing":3}',
                "--save", out, cwd=self.dir)
        doc = ezdxf.readfile(out)
        self.assertEqual(len(doc.audit().errors), 0)
        insert = [e for e in doc.modelspace() if e.dxftype() == "INSERT"][0]
        params, items = self.check_array(doc, insert, [(0, 0), (1, 0)])
        self.assertEqual((params["kind"]["cols"], len(items)), (5, 10))
        # The blocks of the array before the edit are gone.
        self.assertEqual(len([b for b in doc.blocks if b.name.startswith("*U")]), 2)
        # Reopened, the array is still associative and can be edited again.
        again = os.path.join(self.dir, "again.dxf")
        run_cli("run", out, "--cmd", 'arrayedit {"handle":"%s","rows":3}' % insert.dxf.handle, "--save", again,
                cwd=self.dir)
        doc = ezdxf.readfile(again)
        self.assertEqual(len(doc.audit().errors), 0)
        insert = [e for e in doc.modelspace() if e.dxftype() == "INSERT"][0]
        params, items = self.check_array(doc, insert, [(0, 0), (1, 0)])
        self.assertEqual((params["kind"]["rows"], len(items)), (3, 15))

    def test_array_through_dwg(self):
        # The array still finds its source and its replaced item after a round trip
        # through DWG.
        dwg = os.path.join(self.dir, "arrays.dwg")
        # The same commands in a new drawing give the same handles: learn the array's.
        made = run_cli("run", "--cmd", 'line {"points":[[0,0],[1,0]]}',
                       "--cmd", 'arrayrect {"handles":["{last}"],"rows":2,"cols":2}', cwd=self.dir)
        array = [json.loads(l) for l in made.stdout.splitlines() if l.startswith("{")][1]["handle"]
        run_cli("run",
                "--cmd", 'line {"points":[[0,0],[1,0]]}',
                "--cmd", 'arrayrect {"handles":["{last}"],"rows":2,"cols":2}',
                "--cmd", 'circle {"center":[9,9],"radius":1}',
                "--cmd", 'arrayedit {"handle":"%s","replace":{"handles":["{last}"],"items":[[1,1,0]]}}' % array,
                "--save", dwg, cwd=self.dir)
        out = os.path.join(self.dir, "from_dwg.dxf")
        doc = ezdxf.readfile(self.first_save(dwg))
        handle = [e for e in doc.modelspace() if e.dxftype() == "INSERT"][0].dxf.handle
        run_cli("run", dwg, "--cmd", 'arrayedit {"handle":"%s","cols":3}' % handle, "--save", out, cwd=self.dir)
        doc = ezdxf.readfile(out)
        self.assertEqual(len(doc.audit().errors), 0)
        insert = [e for e in doc.modelspace() if e.dxftype() == "INSERT"][0]
        names = [e.dxf.name for e in doc.blocks.get(insert.dxf.name)]
        self.assertEqual(len(names), 6)
        self.assertEqual(len(set(names)), 2)
        self.assertNotEqual(names[4], names[0])  # item (1, 1) stays replaced

    def test_array_block_keeps_its_name_through_dwg(self):
        # A DWG holds an anonymous block's name as its bare prefix: the array's block comes
        # back under the name it was made with, also from a drawing changed between saves.
        made, dwg, again = (os.path.join(self.dir, f) for f in ("named.dxf", "named.dwg", "named_again.dwg"))
        commands = ("--cmd", 'line {"points":[[0,0],[1,0]]}',
                    "--cmd", 'arrayrect {"handles":["{last}"],"rows":2,"cols":2}')
        run_cli("run", *commands, "--save", made, cwd=self.dir)
        run_cli("run", *commands, "--save", dwg, cwd=self.dir)
        run_cli("run", dwg, "--cmd", 'circle {"center":[9,9],"radius":1}', "--save", again, cwd=self.dir)
        names = []
        for f in (made, self.first_save(dwg), self.first_save(again)):
            doc = ezdxf.readfile(f)
            names.append([e for e in doc.modelspace() if e.dxftype() == "INSERT"][0].dxf.name)
        self.assertEqual(names, [names[0]] * 3)
        self.assertRegex(names[0], r"^\*U\d$")

    def first_save(self, dwg):
        out = os.path.join(self.dir, "dwg_as_dxf.dxf")
        run_cli("run", dwg, "--save", out, cwd=self.dir)
        return out

    def test_foreign_array_kept_through_a_save(self):
        # An array as another program keeps it: an INSERT of an anonymous block of item
        # INSERTs, with association data under the root dictionary that refers to it.
        base = os.path.join(self.dir, "foreign.dxf")
        doc = ezdxf.new("R2018")
        source = doc.blocks.new_anonymous_block("U")
        source.add_line((0, 0), (1, 0))
        items = doc.blocks.new_anonymous_block("U")
        for x in (0, 2, 4):
            items.add_blockref(source.name, (x, 0))
        insert = doc.modelspace().add_blockref(items.name, (5, 5))
        network = doc.rootdict.add_new_dict("ACAD_ASSOCNETWORK")
        network.add_xrecord("ARRAY").reset([(1, "rectangular"), (90, 3), (330, insert.dxf.handle)])
        doc.saveas(base)
        out = os.path.join(self.dir, "foreign_saved.dxf")
        # Its parameters are not ours to edit: the edit is refused, and a save keeps it all.
        r = subprocess.run([CLI, "run", base, "--cmd", 'arrayedit {"handle":"%s","cols":2}' % insert.dxf.handle],
                           cwd=self.dir, capture_output=True, text=True, timeout=120)
        self.assertIn("The object is not an associative array.", r.stdout + r.stderr)
        run_cli("run", base, "--save", out, cwd=self.dir)
        saved = ezdxf.readfile(out)
        self.assertEqual(len(saved.audit().errors), 0)
        [ref] = [e for e in saved.modelspace() if e.dxftype() == "INSERT"]
        self.assertEqual([tuple(e.dxf.insert)[:2] for e in saved.blocks.get(ref.dxf.name)], [(0, 0), (2, 0), (4, 0)])
        record = saved.rootdict.get("ACAD_ASSOCNETWORK").get("ARRAY")
        self.assertEqual([(t.code, t.value) for t in record.tags], [(1, "rectangular"), (90, 3), (330, ref.dxf.handle)])


if __name__ == "__main__":
    unittest.main()
