#!/usr/bin/env python3
"""Reads the drawing's DXF export back with ezdxf.

Runs the export test of the given test program with ORNAVEX_DXF_OUT naming
a file, then checks that file: the kinds and numbers of entities, their
coordinates in millimetres, the Turkish text and a clean audit. Exits 77
(skipped) when ezdxf is not installed.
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
        out = os.path.join(folder, "export.dxf")
        env = dict(os.environ, ORNAVEX_DXF_OUT=out, QT_QPA_PLATFORM="offscreen")
        subprocess.run([program, "--gtest_brief=1",
                        "--gtest_filter=DrawingExportTest.DxfFileHoldsEntitiesInMillimetresAndTurkishText"],
                       env=env, check=True)
        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        errors = [str(e.message) for e in auditor.errors]
        assert not errors, errors
        msp = doc.modelspace()
        kinds = {}
        for e in msp:
            kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
        assert kinds.get("LINE") == 1, kinds
        assert kinds.get("POLYLINE") == 1, kinds
        assert kinds.get("CIRCLE") == 1, kinds
        assert kinds.get("TEXT") == 1, kinds
        assert set(kinds) == {"LINE", "POLYLINE", "CIRCLE", "TEXT"}, kinds

        line = msp.query("LINE")[0]
        assert (round(line.dxf.start.x, 2), round(line.dxf.start.y, 2)) == (10, 90), line.dxf.start
        assert (round(line.dxf.end.x, 2), round(line.dxf.end.y, 2)) == (60, 90), line.dxf.end

        poly = msp.query("POLYLINE")[0]
        points = [(round(v.dxf.location.x, 1), round(v.dxf.location.y, 1)) for v in poly.vertices]
        assert points == [(10, 70), (40, 70), (40, 40)], points
        assert not poly.is_closed

        circle = msp.query("CIRCLE")[0]
        assert abs(circle.dxf.center.x - 100) < 0.05 and abs(circle.dxf.center.y - 50) < 0.05, circle.dxf.center
        assert abs(circle.dxf.radius - 20) < 0.05, circle.dxf.radius
        assert circle.dxf.color == 1  # red

        text = msp.query("TEXT")[0]
        assert text.dxf.text == "Şişli Ğüç ıİ", text.dxf.text
        assert abs(text.dxf.insert.x - 20) < 0.5, text.dxf.insert
        assert text.dxf.height > 0
    print("DXF export read back by ezdxf")


if __name__ == "__main__":
    main()
