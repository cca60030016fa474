#!/usr/bin/env python3
"""Writes an R2000 DXF with ezdxf and imports it with the drawing.

Writes layers, a block and its inserts, lines, a circle and a text with
ezdxf, then runs the import test of the given test program with
ORNAVEX_DXF_IN naming the file. Exits 77 (skipped) when ezdxf is not
installed.
"""
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
except ImportError:
    print("python3-ezdxf is not installed")
    sys.exit(77)


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "r2000.dxf")
        doc = ezdxf.new("R2000")
        doc.layers.new("Duvar", dxfattribs={"color": 3})
        doc.layers.new("Kapı", dxfattribs={"color": 5})
        door = doc.blocks.new(name="Door")
        door.add_line((0, 0), (1, 0))
        door.add_arc((0, 0), 1, 0, 90)
        msp = doc.modelspace()
        msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "Duvar"})
        msp.add_line((100, 0), (100, 50), dxfattribs={"layer": "Duvar"})
        msp.add_circle((50, 25), 5, dxfattribs={"layer": "Duvar"})
        msp.add_text("Oda", dxfattribs={"layer": "Duvar", "height": 2.5}).set_pos((10, 10))
        msp.add_blockref("Door", (10, 0), dxfattribs={"layer": "Kapı"})
        msp.add_blockref("Door", (20, 0), dxfattribs={"layer": "Kapı", "rotation": 90})
        doc.saveas(path, encoding="cp1254")
        env = dict(os.environ, ORNAVEX_DXF_IN=path, QT_QPA_PLATFORM="offscreen")
        subprocess.run([program, "--gtest_brief=1",
                        "--gtest_filter=DxfImportTest.AnR2000FileWrittenByEzdxfImportsWithItsLayerNames"],
                       env=env, check=True)
    print("R2000 DXF written by ezdxf imported")


if __name__ == "__main__":
    main()
