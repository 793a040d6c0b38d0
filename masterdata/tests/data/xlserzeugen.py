#!/usr/bin/env python3
"""Writes the small Excel 97 workbook the .xls import tests read (kompetenzen.xls): a compound
file with one "Workbook" stream in BIFF8, one sheet of tick-box statements. Run once; the
result is checked in next to this script."""
import struct
import sys


def rec(typ, data=b""):
    return struct.pack("<HH", typ, len(data)) + data


def bof(dt):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, dt, 0x0DBB, 0x07CC, 0, 0x06))


def xlstr(s):
    # Latin-1 texts in the compressed form, as Excel writes them.
    try:
        return struct.pack("<HB", len(s), 0) + s.encode("latin-1")
    except UnicodeEncodeError:
        return struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")


ZEILEN = [
    ["Jahrgang", "Fach", "Floskeltext", "Sortierung", "Halbjahr", "Gliederung"],
    [5, "D", "schreibt flüssig", 2, 1, None],
    ["05", "asv", "arbeitet ausdauernd mit – gern", 1, 0, None],
    ["05", "XX", "ein Fach, das es nicht gibt", 1, 0, None],
]


def workbook():
    texte = []
    for z in ZEILEN:
        for v in z:
            if isinstance(v, str) and v not in texte:
                texte.append(v)
    anzahl = sum(1 for z in ZEILEN for v in z if isinstance(v, str))
    sst = rec(0x00FC, struct.pack("<II", anzahl, len(texte)) + b"".join(xlstr(t) for t in texte))
    name = "Tabelle1"
    def globals_(blatt_pos):
        return (bof(0x0005) + rec(0x0042, struct.pack("<H", 1200))
                + rec(0x0085, struct.pack("<IBB", blatt_pos, 0, 0) + struct.pack("<BB", len(name), 0)
                      + name.encode("latin-1"))
                + sst + rec(0x000A))
    blatt = bof(0x0010)
    blatt += rec(0x0200, struct.pack("<IIHHH", 0, len(ZEILEN), 0, 6, 0))
    for r, z in enumerate(ZEILEN):
        for c, v in enumerate(z):
            if v is None:
                continue
            if isinstance(v, str):
                blatt += rec(0x00FD, struct.pack("<HHHI", r, c, 0, texte.index(v)))
            else:
                blatt += rec(0x0203, struct.pack("<HHHd", r, c, 0, float(v)))
    blatt += rec(0x000A)
    g = globals_(0)
    return globals_(len(g)) + blatt


def compound(stream):
    # Streams below 4096 bytes would live in the mini stream; pad with zeros past the last EOF.
    stream = stream + b"\0" * max(0, 4096 - len(stream))
    stream += b"\0" * ((-len(stream)) % 512)
    n = len(stream) // 512
    ende, frei, fat_sekt = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    fat = [fat_sekt, ende] + [i + 1 for i in range(2, 2 + n - 1)] + [ende]
    fat += [frei] * (128 - len(fat))
    kopf = bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
    kopf += struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + b"\0" * 6
    kopf += struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, ende, 0, ende, 0)
    kopf += struct.pack("<I", 0) + struct.pack("<I", frei) * 108
    def eintrag(name, typ, kind, start, groesse):
        n16 = name.encode("utf-16-le") + b"\0\0"
        return (n16.ljust(64, b"\0") + struct.pack("<HBB", len(n16), typ, 1)
                + struct.pack("<III", frei, frei, kind) + b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16
                + struct.pack("<III", start, groesse, 0))
    verzeichnis = eintrag("Root Entry", 5, 1, ende, 0) + eintrag("Workbook", 2, frei, 2, len(stream))
    verzeichnis += b"\0" * (512 - len(verzeichnis))
    return kopf + struct.pack("<128I", *fat) + verzeichnis + stream


open(sys.argv[1] if len(sys.argv) > 1 else "kompetenzen.xls", "wb").write(compound(workbook()))
