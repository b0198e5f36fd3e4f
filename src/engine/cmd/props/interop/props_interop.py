# Properties set through the structured properties call of `quodra-cli run`, saved to
# DXF and read back by an independent DXF reader: the common properties on every kind
# and the geometry keys of each kind.
import json, math, os, sys, tempfile, unittest

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "..", "tests",
                                "support"))
import cli_run  # noqa: E402

CLI = os.path.abspath(sys.argv.pop(1))

# (command that makes one object, the DXF type it is saved as)
KINDS = [
    ('line {"points":[[0,0],[3,4]]}', "LINE"),
    ('circle {"center":[5,5],"radius":1}', "CIRCLE"),
    ('arc {"center":[0,0],"radius":2,"start":0,"end":90}', "ARC"),
    ('pline {"vertices":[[0,0],[4,0],[4,3]]}', "LWPOLYLINE"),
    ('text {"at":[1,1],"text":"Plan","height":0.5}', "TEXT"),
    ('mtext {"at":[2,2],"text":"Notes","height":0.5}', "MTEXT"),
    (None, "POINT"),  # made by the independent writer: see setUp
]

# The common keys and how the independent reader shows each value set.
COMMON = {"layer": "Walls", "color": 3, "linetype": "dashed", "lineweight": 0.35, "ltscale": 2.5,
          "thickness": 1.5, "transparency": 40}


def common_read(e):
    return {"layer": e.dxf.layer, "color": e.dxf.color, "linetype": e.dxf.linetype.upper(),
            "lineweight": e.dxf.lineweight, "ltscale": e.dxf.ltscale,
            "thickness": e.dxf.get("thickness", 0.0) if e.dxf.is_supported("thickness") else None,
            "transparency": round(e.transparency, 2)}


class PropertiesReadByEzdxf(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        # A drawing of the independent writer, with its standard linetypes.
        self.base = os.path.join(self.dir, "base.dxf")
        doc = ezdxf.new("R2018", setup=True)
        self.point = doc.modelspace().add_point((7, 7)).dxf.handle
        doc.saveas(self.base)

    def tearDown(self):
        self.tmp.cleanup()

    def saved(self, name, make, change):
        """The drawing after `make` (none: the base's point) and the change of what it made."""
        out = os.path.join(self.dir, name)
        target = json.dumps(self.point) if make is None else '"{last}"'
        args = ["run", self.base]
        for c in ([make] if make else []) + ["properties.set " + change[:-1] + ',"handles":[' + target + ']}']:
            args += ["--cmd", c]
        cli_run.run(CLI, *args, "--save", out, cwd=self.dir)
        return ezdxf.readfile(out)

    def only(self, doc, dxftype):
        found = [e for e in doc.modelspace() if e.dxftype() == dxftype]
        self.assertEqual(len(found), 1, f"one {dxftype} expected")
        return found[0]

    def test_common_properties_of_every_kind(self):
        for make, dxftype in KINDS:
            with self.subTest(kind=dxftype):
                doc = self.saved(f"{dxftype}.dxf", make, json.dumps(COMMON))
                got = common_read(self.only(doc, dxftype))
                # Multiline texts have no thickness in DXF.
                if got["thickness"] is None:
                    got.pop("thickness")
                want = dict(COMMON, linetype="DASHED", lineweight=35, transparency=0.4)
                self.assertEqual(got, {k: want[k] for k in got})

    def test_geometry_keys_of_each_kind(self):
        cases = [
            ('line {"points":[[0,0],[3,4]]}', '{"angle":90}', "LINE",
             lambda e: (round(e.dxf.end.x, 9), round(e.dxf.end.y, 9)), (0.0, 5.0)),
            ('circle {"center":[5,5],"radius":1}', '{"area":%r}' % (4 * math.pi), "CIRCLE",
             lambda e: round(e.dxf.radius, 9), 2.0),
            ('arc {"center":[0,0],"radius":2,"start":0,"end":90}', '{"startAngle":-90,"radius":3}', "ARC",
             lambda e: (round(e.dxf.start_angle, 9), round(e.dxf.radius, 9)), (270.0, 3.0)),
            ('pline {"vertices":[[0,0],[4,0],[4,3]]}', '{"closed":true,"width":0.25}', "LWPOLYLINE",
             lambda e: (e.closed, e.dxf.const_width), (True, 0.25)),
            ('text {"at":[1,1],"text":"Plan","height":0.5}', '{"text":"Section","height":2,"rotation":30}', "TEXT",
             lambda e: (e.dxf.text, e.dxf.height, round(e.dxf.rotation, 9)), ("Section", 2.0, 30.0)),
            ('mtext {"at":[2,2],"text":"Notes","height":0.5}', '{"text":"Remarks","height":0.75}', "MTEXT",
             lambda e: (e.text, e.dxf.char_height), ("Remarks", 0.75)),
            # A fitted text runs along its measured width; a line feed starts a paragraph.
            ('text {"at":[1,1],"text":"Plan","height":0.5}', '{"justify":"FIT"}', "TEXT",
             lambda e: (e.dxf.halign, e.dxf.align_point.x - e.dxf.insert.x > 1.0, e.dxf.align_point.y), (5, True, 1.0)),
            ('mtext {"at":[2,2],"text":"Notes","height":0.5}', '{"text":"a\\nb"}', "MTEXT",
             lambda e: (e.text, e.plain_text()), ("a\\Pb", "a\nb")),
            (None, '{"position":[1,2,3]}', "POINT",
             lambda e: tuple(e.dxf.location), (1.0, 2.0, 3.0)),
        ]
        for i, (make, change, dxftype, read, expected) in enumerate(cases):
            with self.subTest(kind=dxftype):
                doc = self.saved(f"g{i}.dxf", make, change)
                self.assertEqual(read(self.only(doc, dxftype)), expected)


if __name__ == "__main__":
    unittest.main()
