#!/usr/bin/env python3
"""The demo's mail-merge folder "WordDoks": a letter template (.docx with merge fields) and the
field-mapping file that gives the text export's column titles the names the template uses.

Usage: demo-worddoks.py <folder>   (files already there are kept)
"""
import os
import sys

import docx
from docx.oxml import parse_xml

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def feld(absatz, name):
    absatz._p.append(parse_xml(
        '<w:fldSimple %s w:instr=" MERGEFIELD %s "><w:r><w:t>\u00ab%s\u00bb</w:t></w:r></w:fldSimple>'
        % (W, name, name)))


def zeile(d, *teile):
    p = d.add_paragraph()
    for t in teile:
        if t.startswith("{") and t.endswith("}"):
            feld(p, t[1:-1])
        else:
            p.add_run(t)
    return p


def main(ordner):
    os.makedirs(ordner, exist_ok=True)
    brief = os.path.join(ordner, "Elternbrief.docx")
    if not os.path.exists(brief):
        d = docx.Document()
        zeile(d, "An die Erziehungsberechtigten von")
        zeile(d, "{SVorname}", " ", "{SName}")
        zeile(d, "{Strasse}", " ", "{Hausnummer}")
        zeile(d, "{PLZ}", " ", "{Wohnort}")
        d.add_paragraph()
        zeile(d, "Elternsprechtag der Klasse ", "{Klasse}").runs[0].bold = True
        d.add_paragraph()
        zeile(d, "Sehr geehrte Eltern,")
        zeile(d, "wir laden Sie herzlich zum Elternsprechtag ein, um mit Ihnen über die Entwicklung von ",
              "{SVorname}", " (geboren am ", "{SGebDat}", ") zu sprechen.")
        zeile(d, "Mit freundlichen Grüßen")
        zeile(d, "Die Klassenleitung")
        tmp = brief + ".tmp"
        d.save(tmp)
        os.replace(tmp, brief)
    zuordnung = os.path.join(ordner, "Feldzuordnung.ini")
    if not os.path.exists(zuordnung):
        with open(zuordnung + ".tmp", "w", encoding="utf-8", newline="\r\n") as f:
            f.write("[Felderzuordnung]\nNachname=SName\nVorname=SVorname\nGeburtsdatum=SGebDat\nStraße=Strasse\n")
        os.replace(zuordnung + ".tmp", zuordnung)


if __name__ == "__main__":
    main(sys.argv[1])
