#!/usr/bin/env python3
"""Writes the double-Gauss preset's prescription as a lens table (.dat) and as
a Zemax file, in UTF-16 LE with its byte-order mark and CRLF lines
(double-gauss-50.zmx) and in UTF-8 (double-gauss-50-utf8.zmx), for the
readers' tests. Neither format carries Abbe numbers (a .dat table) or the
iris and coating, so these files give the preset's surfaces without
dispersion; double-gauss-50.toml is what
`glarescope --lens double-gauss-50.dat --print-lens` prints for the table.

Run from the repository root: python3 tests/optics/lens_formats/make_formats.py
"""
import pathlib
import tomllib

HERE = pathlib.Path(__file__).parent
PRESET = tomllib.loads((HERE / "../../../lenses/double-gauss-50.toml").read_text())
NAME = "double-gauss-50"


def dat(surfaces):
    rows = ["# Double-Gauss 50 mm f/2: Tronnier, US 2,673,491 (W. J. Smith, Modern Lens",
            "# Design, p. 312), the preset lenses/double-gauss-50.toml as a lens table.",
            "#  radius   thickness  n      diameter"]
    for s in surfaces:
        n = 0 if s.get("stop") else s["ior"]
        rows.append("%-10s %-10s %-6s %s%s" % (repr(s["radius"]), repr(s["thickness"]), repr(n),
                                             repr(s["diameter"]),
                                             "   # the stop" if s.get("stop") else ""))
    return "\n".join(rows) + "\n"


def zemax_number(value):
    """As Zemax writes a number: 16 digits and a three-digit exponent."""
    mantissa, exponent = ("%.15E" % value).split("E")
    return "%sE%s%03d" % (mantissa, exponent[0], abs(int(exponent)))


def zmx(surfaces):
    lines = ["VERS 140124 260 36582", "MODE SEQ", "NAME " + NAME, "PFIL 0 0 0",
             "UNIT MM X W X CM MR CPMM", "ENPD 2.48E+1", "ENVD 2.0E+1 1 0", "GFAC 0 0",
             "GCAT SCHOTT", "RAIM 0 0 1 1 0 0 0 0 0", "FTYP 0 0 3 3 0 0 0", "ROPD 2",
             "PICB 1", "XFLN 0 0 0", "YFLN 0 7 10", "WAVM 1 5.876E-1 1", "PWAV 1"]
    records = [{"curv": 0.0, "disz": "INFINITY", "diam": 0.0}]
    for s in surfaces:
        records.append({"curv": 0.0 if s["radius"] == 0 else 1.0 / s["radius"],
                        "disz": repr(s["thickness"]), "diam": s["diameter"] / 2,
                        "ior": None if s["ior"] == 1.0 else s["ior"], "stop": s.get("stop")})
    records.append({"curv": 0.0, "disz": "0", "diam": 10.0})
    for number, r in enumerate(records):
        lines.append("SURF %d" % number)
        if r.get("stop"):
            lines.append("  STOP")
        lines += ["  TYPE STANDARD", '  CURV %s 0 0 0 0 ""' % zemax_number(r["curv"]),
                  "  HIDE 0 0 0 0 0 0 0 0 0 0", "  MIRR 2 0", "  SLAB %d" % (number + 1),
                  "  DISZ %s" % r["disz"]]
        if r.get("ior"):
            lines.append("  GLAS ___BLANK 1 0 %s 0 0 0 0 0 0 0" % repr(r["ior"]))
        lines += ['  DIAM %s 1 0 0 1 ""' % repr(r["diam"]),
                  "  POPS 0 0 0 0 0 0 0 0 1 1 1 1 0 0 0 0"]
    return lines


surfaces = PRESET["surface"]
(HERE / (NAME + ".dat")).write_text(dat(surfaces))
lines = zmx(surfaces)
(HERE / (NAME + ".zmx")).write_bytes(b"\xff\xfe" + "\r\n".join(lines + [""]).encode("utf-16-le"))
(HERE / (NAME + "-utf8.zmx")).write_text("\n".join(lines + [""]))
