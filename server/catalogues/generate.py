#!/usr/bin/env python3
"""The state's key catalogues and the server lists of ovrak-server, written once here.

Run from this folder after a change:  python3 generate.py
It rewrites types/*.json (the catalogue documents served as /types/<name>.json),
lists/*.json (the lists below /db/<schema>/) and catalogues.qrc.

keys.tsv lists every key that the rules, the student card, reports and exports compare
literally; the generation stops when a key of a served catalogue is missing or spelt otherwise.
"""

import csv
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_keys():
    """keys.tsv: kind, key, catalogue, meaning, where_used; lines starting with # are comments."""
    with open(os.path.join(HERE, "keys.tsv"), encoding="utf-8", newline="") as f:
        rows = [line for line in f if not line.startswith("#")]
    keys = {}
    for row in csv.DictReader(rows, delimiter="\t", quoting=csv.QUOTE_NONE):
        keys[(row["kind"], row["key"])] = row
    return keys


KEYS = read_keys()

# School forms of the state: key, abbreviation, name.
SCHULFORMEN = [
    ("02", "G", "Grundschule"),
    ("04", "H", "Hauptschule"),
    ("05", "KS", "Schule für Kranke"),
    ("06", "V", "Volksschule"),
    ("10", "R", "Realschule"),
    ("14", "SK", "Sekundarschule"),
    ("15", "GE", "Gesamtschule"),
    ("16", "PS", "PRIMUS-Schule"),
    ("17", "HI", "Hiberniaschule"),
    ("11", "SR", "Förderschule im Bildungsgang Realschule"),
    ("12", "SG", "Förderschule im Bildungsgang Gymnasium"),
    ("18", "GM", "Gemeinschaftsschule"),
    ("19", "FW", "Freie Waldorfschule"),
    ("20", "GY", "Gymnasium"),
    ("25", "WB", "Weiterbildungskolleg"),
    ("30", "BK", "Berufskolleg"),
    ("31", "SB", "Berufskolleg an Förderschulen"),
    ("40", "S", "Förderschule"),
]
ALL_SF = [k for _, k, _ in SCHULFORMEN]
SEK1 = ["H", "R", "SK", "GE", "PS", "GM", "GY", "V", "FW", "HI", "S"]
PRIMAR = ["G", "PS", "FW", "HI", "S", "V"]
BERUF = ["BK", "SB"]


def entry(bezeichner, historie, id_historie=None):
    return {"bezeichner": bezeichner, "idHistorie": id_historie or 0, "historie": historie}


def hist(id_, schluessel, kuerzel, text, von=None, bis=None, **extra):
    h = {"id": id_, "schluessel": schluessel, "kuerzel": kuerzel, "text": text,
         "gueltigVon": von, "gueltigBis": bis}
    h.update(extra)
    return h


def simple_catalogue(rows, start_id=1):
    """rows: (kuerzel, text) or (kuerzel, text, extra dict); key = kuerzel."""
    daten = []
    for i, row in enumerate(rows):
        kuerzel, text = row[0], row[1]
        extra = row[2] if len(row) > 2 else {}
        n = start_id + i
        daten.append(entry(kuerzel, [hist(n, kuerzel, kuerzel, text, **extra)], n))
    return {"daten": daten}


TYPES = {}
LISTS = {}

# --- general catalogues -------------------------------------------------------------------

TYPES["SchuelerStatus"] = simple_catalogue([
    ("0", "Neuaufnahme"), ("1", "Warteliste"), ("2", "Aktiv"), ("3", "Beurlaubt"),
    ("6", "Extern"), ("8", "Abschluss"), ("9", "Abgang"),
], start_id=0)
# the keys are the status numbers themselves
for e in TYPES["SchuelerStatus"]["daten"]:
    e["historie"][0]["id"] = int(e["historie"][0]["schluessel"])

TYPES["Religion"] = simple_catalogue([
    ("ER", "evangelisch"), ("KR", "katholisch"), ("IS", "islamisch"), ("AL", "alevitisch"),
    ("JD", "jüdisch"), ("OR", "orthodox"), ("SY", "syrisch-orthodox"), ("AN", "andere Religion"),
    ("OB", "ohne Bekenntnis"), ("AR", "altreformiert", {"gueltigBis": 2015}),
])

TYPES["Uebergangsempfehlung"] = simple_catalogue([
    ("H", "Hauptschule"), ("R", "Realschule"), ("GY", "Gymnasium"),
    ("R/H", "Realschule / eingeschränkt Hauptschule"), ("GY/R", "Gymnasium / eingeschränkt Realschule"),
    ("GE", "Gesamtschule"),
])

TYPES["Kindergartenbesuch"] = simple_catalogue([
    ("0", "kein Kindergartenbesuch"), ("1", "bis zu 1 Jahr"), ("2", "1 bis 2 Jahre"),
    ("3", "mehr als 2 Jahre"), ("4", "Dauer unbekannt"),
])

jg = []
n = 1
for k in ["01", "02", "03", "04"]:
    jg.append(entry("JAHRGANG_" + k, [hist(n, k, k, "Jahrgang " + k, schulformen=PRIMAR + BERUF)], n)); n += 1
for k in ["05", "06", "07", "08", "09", "10"]:
    jg.append(entry("JAHRGANG_" + k, [hist(n, k, k, "Jahrgang " + k, schulformen=SEK1)], n)); n += 1
for k in ["11", "12", "13"]:
    jg.append(entry("JAHRGANG_" + k, [hist(n, k, k, "Jahrgang " + k, schulformen=["BK", "SB", "WB", "S"])], n)); n += 1
jg.append(entry("JAHRGANG_E1", [hist(n, "E1", "E1", "Schuleingangsphase 1. Jahr", schulformen=["G", "PS", "S"])], n)); n += 1
jg.append(entry("JAHRGANG_E2", [hist(n, "E2", "E2", "Schuleingangsphase 2. Jahr", schulformen=["G", "PS", "S"])], n)); n += 1
jg.append(entry("JAHRGANG_E3", [hist(n, "E3", "E3", "Schuleingangsphase 3. Jahr", schulformen=["G", "PS", "S"])], n)); n += 1
for k, t in [("EF", "Einführungsphase"), ("Q1", "Qualifikationsphase 1"), ("Q2", "Qualifikationsphase 2")]:
    jg.append(entry("JAHRGANG_" + k, [hist(n, k, k, t, schulformen=["GY", "GE", "SK", "PS", "FW", "WB", "BK"])], n)); n += 1
jg.append(entry("JAHRGANG_X", [hist(n, "X", "X", "Jahrgangsübergreifend", schulformen=["G", "S", "FW", "HI"])], n))
TYPES["Jahrgaenge"] = {"daten": jg}

TYPES["BilingualeSprache"] = simple_catalogue([
    ("E", "Englisch", {"schulformen": ["GY", "GE", "R", "SK", "H", "BK"]}),
    ("F", "Französisch", {"schulformen": ["GY", "GE", "R"]}),
    ("N", "Niederländisch", {"schulformen": ["GY", "R"]}),
    ("S", "Spanisch", {"schulformen": ["GY"]}),
    ("I", "Italienisch", {"schulformen": ["GY"]}),
    ("T", "Türkisch", {"schulformen": ["GE", "R"]}),
])

TYPES["Sprachreferenzniveau"] = simple_catalogue([
    ("A1", "Anfänger"), ("A2", "Grundlegende Kenntnisse"), ("B1", "Fortgeschrittene Sprachverwendung"),
    ("B2", "Selbständige Sprachverwendung"), ("C1", "Fachkundige Sprachkenntnisse"),
    ("C2", "Annähernd muttersprachliche Kenntnisse"),
])

TYPES["Schulform"] = {"daten": [
    entry(k, [hist(i + 1, key, k, text)], i + 1) for i, (key, k, text) in enumerate(SCHULFORMEN)
]}

TYPES["Foerderschwerpunkt"] = simple_catalogue([
    ("LE", "Lernen", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS", "GM", "V", "KS"]}),
    ("ES", "Emotionale und soziale Entwicklung", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS", "GM", "KS"]}),
    ("SQ", "Sprache", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS", "GM"]}),
    ("GG", "Geistige Entwicklung", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS"]}),
    ("KM", "Körperliche und motorische Entwicklung", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS", "BK", "SB"]}),
    ("HK", "Hören und Kommunikation", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS", "BK", "SB"]}),
    ("SE", "Sehen", {"schulformen": ["S", "G", "H", "R", "SK", "GE", "GY", "PS", "BK", "SB"]}),
    ("KR", "Kranke", {"schulformen": ["KS"]}),
])

# --- teacher catalogues -------------------------------------------------------------------

TYPES["LehrerAbgangsgrund"] = simple_catalogue([
    ("1", "Eintritt in den Ruhestand"), ("2", "Versetzung an eine andere Schule"),
    ("3", "Beurlaubung"), ("4", "Elternzeit"), ("5", "Ende des Vertrages"), ("6", "Tod"),
    ("7", "Wechsel in den Schuldienst eines anderen Landes"), ("8", "sonstiger Grund"),
])
TYPES["LehrerZugangsgrund"] = simple_catalogue([
    ("1", "Neueinstellung"), ("2", "Versetzung von einer anderen Schule"),
    ("3", "Rückkehr aus Beurlaubung"), ("4", "Rückkehr aus Elternzeit"),
    ("5", "Wechsel aus dem Schuldienst eines anderen Landes"), ("6", "sonstiger Grund"),
])
TYPES["LehrerBeschaeftigungsart"] = simple_catalogue([
    ("V", "Vollzeit"), ("T", "Teilzeit"), ("A", "Altersteilzeit"), ("S", "stundenweise beschäftigt"),
])
TYPES["LehrerEinsatzstatus"] = simple_catalogue([
    ("*", "Stammschule, ganz oder teilweise auch an anderen Schulen tätig"),
    ("A", "nicht Stammschule, aber hier tätig"),
    ("B", "Stammschule, derzeit ausschließlich an anderen Schulen tätig"),
])
TYPES["LehrerFachrichtung"] = simple_catalogue([
    ("01", "Deutsch"), ("02", "Mathematik"), ("03", "Englisch"), ("04", "Französisch"),
    ("05", "Latein"), ("06", "Biologie"), ("07", "Chemie"), ("08", "Physik"), ("09", "Geschichte"),
    ("10", "Erdkunde"), ("11", "Sozialwissenschaften"), ("12", "Kunst"), ("13", "Musik"),
    ("14", "Sport"), ("15", "Evangelische Religionslehre"), ("16", "Katholische Religionslehre"),
    ("17", "Informatik"), ("18", "Sonderpädagogik"),
])
TYPES["LehrerLehrbefaehigung"] = TYPES["LehrerFachrichtung"]
TYPES["LehrerFachrichtungAnerkennung"] = simple_catalogue([
    ("1", "Erwerb durch Lehramtsprüfung"), ("2", "Erwerb durch Zertifikatskurs"),
    ("3", "Erwerb durch mehrjährigen Unterricht"), ("4", "sonstige Anerkennung"),
])
TYPES["LehrerLehramt"] = simple_catalogue([
    ("GS", "Lehramt an Grundschulen"), ("HRSGE", "Lehramt an Haupt-, Real-, Sekundar- und Gesamtschulen"),
    ("GYGE", "Lehramt an Gymnasien und Gesamtschulen"), ("BK", "Lehramt an Berufskollegs"),
    ("SP", "Lehramt für sonderpädagogische Förderung"), ("SI", "Lehramt für die Sekundarstufe I", {"gueltigBis": 2011}),
])
TYPES["LehrerLehramtAnerkennung"] = TYPES["LehrerFachrichtungAnerkennung"]
TYPES["LehrerLehrbefaehigungAnerkennung"] = TYPES["LehrerFachrichtungAnerkennung"]
TYPES["LehrerRechtsverhaeltnis"] = simple_catalogue([
    ("L", "Beamter auf Lebenszeit"), ("P", "Beamter auf Probe"), ("A", "Beamter auf Widerruf"),
    ("U", "Tarifbeschäftigter, unbefristet"), ("B", "Tarifbeschäftigter, befristet"),
    ("S", "sonstiges Beschäftigungsverhältnis"),
])
TYPES["LehrerAnrechnungsgrund"] = simple_catalogue([
    ("100", "Schulleitung"), ("110", "Stellvertretende Schulleitung"), ("200", "Fachleitung am Zentrum für schulpraktische Lehrerausbildung"),
    ("300", "Schwerbehinderung"), ("400", "Altersermäßigung"), ("500", "Ausgleich für besondere Belastungen"),
])
TYPES["LehrerMehrleistungsarten"] = simple_catalogue([
    ("100", "Mehrarbeit, bezahlt"), ("110", "Mehrarbeit, unbezahlt"), ("200", "Vertretungsreserve"),
])
TYPES["LehrerMinderleistungsarten"] = simple_catalogue([
    ("100", "Unterrichtsausfall durch Krankheit"), ("200", "Ausgleich von Mehrarbeit"), ("300", "Sonderurlaub"),
])
TYPES["LehrerLeitungsfunktion"] = simple_catalogue([
    ("1", "Schulleitung"), ("2", "Stellvertretende Schulleitung"), ("3", "Abteilungsleitung"),
    ("4", "Koordination der Oberstufe"), ("5", "Didaktische Leitung"),
])

# --- classes, grades, subjects ------------------------------------------------------------

TYPES["Klassenart"] = {"daten": [
    entry("RK", [hist(1, "RK", "RK", "Regelklasse", zulaessig=[{"schulform": sf, "gliederung": None} for sf in ALL_SF])], 1),
    entry("JU", [hist(2, "JU", "JU", "Jahrgangsübergreifende Klasse",
                      zulaessig=[{"schulform": sf, "gliederung": None} for sf in ["G", "PS", "S", "FW", "HI"]])], 2),
    entry("BI", [hist(3, "BI", "BI", "Bilingualer Bildungsgang",
                      zulaessig=[{"schulform": "GY", "gliederung": "G9"}, {"schulform": "GE", "gliederung": None},
                                 {"schulform": "R", "gliederung": None}])], 3),
    entry("KO", [hist(4, "KO", "KO", "Kooperationsklasse",
                      zulaessig=[{"schulform": "GE", "gliederung": None}, {"schulform": "S", "gliederung": None}])], 4),
    entry("FK", [hist(5, "FK", "FK", "Fachklasse",
                      zulaessig=[{"schulform": "BK", "gliederung": g} for g in ["A01", "A02"]] +
                                [{"schulform": "SB", "gliederung": "A01"}])], 5),
    entry("VK", [hist(6, "VK", "VK", "Vollzeitklasse",
                      zulaessig=[{"schulform": "BK", "gliederung": g} for g in ["B01", "C01", "D01"]])], 6),
]}

NOTEN = [
    ("1+", "sehr gut plus", 15, "sehr gut"), ("1", "sehr gut", 14, "sehr gut"), ("1-", "sehr gut minus", 13, "sehr gut"),
    ("2+", "gut plus", 12, "gut"), ("2", "gut", 11, "gut"), ("2-", "gut minus", 10, "gut"),
    ("3+", "befriedigend plus", 9, "befriedigend"), ("3", "befriedigend", 8, "befriedigend"),
    ("3-", "befriedigend minus", 7, "befriedigend"),
    ("4+", "ausreichend plus", 6, "ausreichend"), ("4", "ausreichend", 5, "ausreichend"),
    ("4-", "ausreichend minus", 4, "ausreichend"),
    ("5+", "mangelhaft plus", 3, "mangelhaft"), ("5", "mangelhaft", 2, "mangelhaft"),
    ("5-", "mangelhaft minus", 1, "mangelhaft"), ("6", "ungenügend", 0, "ungenügend"),
]
noten = []
for i, (k, t, p, z) in enumerate(NOTEN):
    noten.append(entry("NOTE_" + k.replace("+", "_PLUS").replace("-", "_MINUS"),
                       [hist(i + 1, k, k, t, notenpunkte=str(p), textZeugnis=z, sortierung=(i + 1) * 10)], i + 1))
for j, (k, t, z) in enumerate([("AT", "attestiert", "attestiert"), ("E1", "mit besonderem Erfolg teilgenommen", "mit besonderem Erfolg teilgenommen"),
                               ("E2", "mit Erfolg teilgenommen", "mit Erfolg teilgenommen"), ("E3", "teilgenommen", "teilgenommen"),
                               ("NT", "nicht teilgenommen", "nicht teilgenommen"), ("NB", "nicht beurteilt", "nicht beurteilt"),
                               ("NE", "nicht erteilt", "nicht erteilt"), ("BF", "befreit", "befreit")]):
    n = len(NOTEN) + j + 1
    noten.append(entry("NOTE_" + k, [hist(n, k, k, t, textZeugnis=z, sortierung=n * 10)], n))
TYPES["Note"] = {"daten": noten}

# Subject groups: abbreviation (also the subjects' "fachgruppe"), group number, name, colour, school
# forms. The abbreviation is what FachgruppeAusFach returns and what the rules compare; the number
# is what a school subject stores in Zeugnisdatenquelle_ID ("Bereich auf dem Zeugnis"). Subjects of
# 1000 (no area), 1100 (working groups) and 1400 (support lessons) stay out of promotion checks.
FACHGRUPPEN = [
    ("D", "110", "Deutsch", (255, 230, 153), None),
    ("FS", "100", "Fremdsprachen", (204, 229, 255), None),
    ("M", "700", "Mathematik", (255, 204, 204), None),
    ("NW", "200", "Naturwissenschaften", (204, 255, 204), None),
    ("WN", "210", "Weitere Fächer des mathematisch-naturwissenschaftlichen Aufgabenfeldes", (214, 245, 214), None),
    ("GS", "300", "Gesellschaftswissenschaften", (255, 229, 204), None),
    ("PL", "310", "Philosophie", (245, 222, 255), None),
    ("RE", "900", "Religionslehre", (229, 204, 255), None),
    ("MS", "500", "Musik und Kunst", (255, 204, 255), None),
    ("ME", "510", "Literatur, instrumental- und vokalpraktische Kurse", (255, 220, 240), None),
    ("SP", "600", "Sport", (204, 255, 255), None),
    ("AL", "400", "Arbeitslehre", (240, 240, 240), None),
    ("PX", "800", "Projektkurse", (230, 230, 200), None),
    ("VX", "810", "Vertiefungskurse", (230, 210, 200), None),
    ("SU", "1300", "Sachunterricht", (255, 255, 204), ["G", "PS", "S", "FW", "HI"]),
    ("BB", "1500", "Berufsbezogener Lernbereich", (220, 220, 255), ["BK", "SB"]),
    ("FÖ", "1400", "Förderunterricht und fächerübergreifender Unterricht", (230, 230, 230), None),
    ("TB", "1200", "Teilbereiche des Faches Deutsch", (255, 240, 190), ["G", "PS", "S"]),
    ("AG", "1100", "Arbeitsgemeinschaften und Ergänzungsstunden", (235, 235, 235), None),
    ("OZ", "1000", "Ohne Bereich auf dem Zeugnis", (250, 250, 250), None),
]
TYPES["Fachgruppe"] = {"daten": [
    entry(b, [hist(i + 1, key, b, text, sortierung=(i + 1) * 10,
                   farbe={"red": r, "green": g, "blue": bl}, schulformen=forms or ALL_SF)], i + 1)
    for i, (b, key, text, (r, g, bl), forms) in enumerate(FACHGRUPPEN)
]}


def zul(*forms):
    out = []
    for f in forms:
        if isinstance(f, tuple):
            out.append({"schulform": f[0], "gliederung": f[1]})
        else:
            out.append({"schulform": f, "gliederung": None})
    return out


GENERAL = ["G", "H", "R", "SK", "GE", "PS", "GM", "GY", "V", "FW", "HI", "S", "WB"]
SEK = ["H", "R", "SK", "GE", "PS", "GM", "GY", "V", "FW", "HI", "S", "WB"]
OBERSTUFE = ["GY", "GE", "SK", "FW", "WB"]
BK_ALL = [("BK", None), ("SB", None)]
# key, text, group, task field, flags (F foreign language, H heritage language, A outside
# regular lessons, E replaces the compulsory foreign language, K confessional co-operation), forms
FAECHER = [
    ("D", "Deutsch", "D", "1", "", GENERAL + BERUF),
    ("M", "Mathematik", "M", "3", "", GENERAL + BERUF),
    ("E", "Englisch", "FS", "1", "F", GENERAL + BERUF),
    ("F", "Französisch", "FS", "1", "F", SEK + ["BK"]),
    ("L", "Latein", "FS", "1", "F", ["GY", "GE", "SK", "FW", "WB"]),
    ("S", "Spanisch", "FS", "1", "F", ["GY", "GE", "SK", "R", "BK", "WB"]),
    ("I", "Italienisch", "FS", "1", "F", ["GY", "GE", "WB"]),
    ("N", "Niederländisch", "FS", "1", "F", ["GY", "GE", "R", "SK", "BK"]),
    ("R", "Russisch", "FS", "1", "F", ["GY", "GE", "WB"]),
    ("G", "Griechisch, Altgriechisch", "FS", "1", "F", ["GY"]),
    ("TH", "Türkisch (herkunftssprachlicher Unterricht)", "FS", "", "FH", ["G", "H", "R", "SK", "GE", "GY", "PS"]),
    ("AR", "Arabisch (herkunftssprachlicher Unterricht)", "FS", "", "FH", ["G", "H", "R", "SK", "GE", "GY", "PS"]),
    ("TE", "Türkisch als Ersatz der Pflichtfremdsprache", "FS", "1", "FHE", ["H", "R", "SK", "GE"]),
    ("PH", "Physik", "NW", "3", "", SEK + BERUF),
    ("CH", "Chemie", "NW", "3", "", SEK + BERUF),
    ("BI", "Biologie", "NW", "3", "", SEK + BERUF),
    ("IF", "Informatik", "WN", "3", "", SEK + BERUF),
    ("TC", "Technik", "WN", "3", "", ["H", "R", "GE", "SK", "GY", "BK"]),
    ("GE", "Geschichte", "GS", "2", "", SEK),
    ("EK", "Erdkunde", "GS", "2", "", SEK),
    ("PK", "Politik", "GS", "2", "", ["H", "R", "SK", "GE", "PS", "GM", "GY", "S", "BK"]),
    ("WP", "Wirtschaft-Politik", "GS", "2", "", ["R", "SK", "GE", "GY"]),
    ("GL", "Gesellschaftslehre", "GS", "2", "", ["H", "R", "SK", "GE", "PS", "GM", "BK"]),
    ("SW", "Sozialwissenschaften", "GS", "2", "", ["R", "GY", "GE", "SK", "WB", "BK"]),
    ("PA", "Pädagogik", "GS", "2", "", ["GY", "GE", "SK", "WB", "BK"]),
    ("PS", "Psychologie", "GS", "2", "", ["GY", "GE", "WB"]),
    ("RK", "Rechtskunde", "GS", "2", "", ["GY", "GE"]),
    ("GW", "Geschichte/Gesellschaftswissenschaften", "GS", "2", "", ["WB"]),
    ("SL", "Sozialwissenschaften mit Schwerpunkt Soziologie", "GS", "2", "", ["WB"]),
    ("VW", "Volkswirtschaftslehre", "GS", "2", "", ["WB", ("BK", "C01"), ("BK", "D01"), ("BK", "D02")]),
    ("PL", "Philosophie", "PL", "2", "", ["GY", "GE", "SK", "WB", "BK"]),
    ("PP", "Praktische Philosophie", "PL", "", "", ["G", "H", "R", "SK", "GE", "PS", "GM", "GY", "S"]),
    ("ER", "Evangelische Religionslehre", "RE", "2", "K", GENERAL + BERUF),
    ("KR", "Katholische Religionslehre", "RE", "2", "K", GENERAL + BERUF),
    ("IR", "Islamischer Religionsunterricht", "RE", "2", "", ["G", "H", "R", "SK", "GE", "GY"]),
    ("KU", "Kunst", "MS", "1", "", GENERAL),
    ("MU", "Musik", "MS", "1", "", GENERAL),
    ("LI", "Literatur", "ME", "1", "", OBERSTUFE),
    ("IV", "Instrumental- und vokalpraktischer Kurs", "ME", "1", "", OBERSTUFE),
    ("IN", "Instrumentalpraktischer Kurs", "ME", "1", "", OBERSTUFE),
    ("VO", "Vokalpraktischer Kurs", "ME", "1", "", OBERSTUFE),
    ("SP", "Sport", "SP", "", "", GENERAL + BERUF),
    ("S3", "Sport als drittes Abiturfach", "SP", "", "", ["GY", "GE"]),
    ("S4", "Sport als viertes Abiturfach", "SP", "", "", ["GY", "GE"]),
    ("PX", "Projektkurs", "PX", "", "", OBERSTUFE + ["BK"]),
    ("VX", "Vertiefungskurs", "VX", "", "", OBERSTUFE),
    ("AL", "Arbeitslehre", "AL", "", "", ["H", "GE", "SK", "S"]),
    ("AT", "Arbeitslehre – Technik", "AL", "", "", ["H", "GE", "SK"]),
    ("AW", "Arbeitslehre – Wirtschaft", "AL", "", "", ["H", "GE", "SK"]),
    ("AH", "Arbeitslehre – Hauswirtschaft", "AL", "", "", ["H", "GE", "SK"]),
    ("HW", "Hauswirtschaft", "AL", "", "", ["H", "GE", "SK", "S"]),
    ("WI", "Wirtschaft", "GS", "2", "", ["R", "GE", "SK", "GY", "BK"]),
    ("SU", "Sachunterricht", "SU", "", "", ["G", "PS", "S", "FW", "HI"]),
    ("FÖ", "Förderunterricht", "FÖ", "", "A", ["G", "H", "R", "SK", "GE", "PS", "GY", "S"]),
    ("BW", "Betriebswirtschaftslehre", "BB", "2", "", [("BK", "A01"), ("BK", "B01"), ("BK", "C01"), ("BK", "D01"), ("SB", "A01")]),
    ("DV", "Datenverarbeitung", "BB", "3", "", [("BK", g) for g in ["A01", "A02", "B01", "C01", "D01"]]),
]
# Foreign languages also carry the grade level in which they began: "F6" French from year 6,
# "F1" from year 11, "F0" begun new in the upper school.
SPRACHBEGINN = [("5", "ab Jahrgang 5"), ("6", "ab Jahrgang 6"), ("7", "ab Jahrgang 7"), ("8", "ab Jahrgang 8"),
                ("9", "ab Jahrgang 9"), ("1", "ab Jahrgang 11"), ("0", "neu einsetzend in der Oberstufe")]
for letter in ["E", "F", "L", "S", "I", "N", "R", "G"]:
    base = next(row for row in FAECHER if row[0] == letter)
    name = base[1].split(",")[0]
    for digit, when in SPRACHBEGINN:
        FAECHER.append((letter + digit, "%s %s" % (name, when), "FS", "1", "F", base[5]))
faecher = []
for i, (key, text, group, feld, flags, forms) in enumerate(FAECHER):
    forms_zul = zul(*forms)
    faecher.append(entry(key, [hist(i + 1, key, key, text, fachgruppe=group, aufgabenfeld=feld,
                                    istFremdsprache="F" in flags, istHKFS="H" in flags, istAusRegUFach="A" in flags,
                                    istErsatzPflichtFS="E" in flags, istKonfKoop="K" in flags,
                                    zulaessig=forms_zul)], i + 1))
# a subject of the old curriculum that is no longer valid
faecher.append(entry("NA", [hist(len(FAECHER) + 1, "NA", "NA", "Naturwissenschaften (alt)", bis=2014,
                                 fachgruppe="NW", aufgabenfeld="3", istFremdsprache=False, istHKFS=False,
                                 istAusRegUFach=False, istErsatzPflichtFS=False, istKonfKoop=False,
                                 zulaessig=zul("H", "R"))], len(FAECHER) + 1))
TYPES["Fach"] = {"daten": faecher}


def bk(k, text, forms, index, voll, bb, ab, von, bis):
    return (k, text, forms, {"istBK": True, "bkAnlage": k[0], "bkTyp": k[1:], "bkIndex": index, "istVK": voll,
                             "abschluesse": {"berufsbildend": bb, "allgemeinbildend": ab,
                                             "jahrgangVon": "JAHRGANG_" + von, "jahrgangBis": "JAHRGANG_" + bis}})


# Branches: key, text, school forms, vocational college data (annexes A to E).
GLIEDERUNGEN = [
    ("***", "Ohne Gliederung", [sf for sf in ALL_SF if sf not in ("BK", "SB", "GY", "WB")], {}),
    ("G9", "Gymnasium, neunjähriger Bildungsgang", ["GY"], {}),
    ("G8", "Gymnasium, achtjähriger Bildungsgang", ["GY"], {"istAuslaufend": True, "istAusgelaufen": True}),
    ("AG", "Abendgymnasium", ["WB"], {}),
    ("KL", "Kolleg", ["WB"], {}),
    ("AR", "Abendrealschule", ["WB"], {}),
    bk("A01", "Berufsschule – Fachklassen des dualen Systems", ["BK", "SB"], "10", False, "Berufsabschluss", "EESA", "01", "04"),
    bk("A02", "Berufsschule – Fachklassen mit Fachhochschulreife", ["BK"], "10", False, "Berufsabschluss", "FHR", "01", "04"),
    bk("A03", "Berufsschule – Fachklassen in Blockunterricht", ["BK", "SB"], "10", False, "Berufsabschluss", "EESA", "01", "04"),
    bk("A04", "Berufsschule – Fachklassen für Jugendliche mit Behinderung", ["BK", "SB"], "10", False, "Berufsabschluss", "EESA", "01", "04"),
    bk("A05", "Berufsschule – berufliche Grundbildung", ["BK"], "12", True, "Berufliche Grundbildung", "MSA", "01", "01"),
    bk("A12", "Berufsschule – Ausbildungsvorbereitung in Vollzeit", ["BK", "SB"], "11", True, "", "ESA", "01", "01"),
    bk("A13", "Berufsschule – Ausbildungsvorbereitung in Teilzeit", ["BK", "SB"], "11", False, "", "ESA", "01", "01"),
    bk("A16", "Berufsschule – Fachklassen mit Zusatzunterricht zur Fachhochschulreife", ["BK"], "10", False, "Berufsabschluss", "FHR", "01", "04"),
    bk("B01", "Berufsfachschule – berufliche Kenntnisse und Erster Schulabschluss", ["BK"], "22", True, "Berufliche Kenntnisse", "EESA", "01", "01"),
    bk("B02", "Berufsfachschule – berufliche Kenntnisse und Mittlerer Schulabschluss", ["BK"], "22", True, "Berufliche Kenntnisse", "MSA", "01", "01"),
    bk("B03", "Berufsfachschule – berufliche Grundbildung und Mittlerer Schulabschluss", ["BK"], "23", True, "Berufliche Grundbildung", "MSA", "01", "01"),
    bk("B06", "Berufsfachschule – berufliche Grundbildung und Erweiterter Erster Schulabschluss", ["BK"], "23", True, "Berufliche Grundbildung", "EESA", "01", "01"),
    bk("B07", "Berufsfachschule – berufliche Kenntnisse, einjährig", ["BK"], "22", True, "Berufliche Kenntnisse", "MSA", "01", "01"),
    bk("B08", "Berufsfachschule für Schülerinnen und Schüler nach Klasse 8", ["BK"], "21", True, "Berufliche Kenntnisse", "EESA", "01", "01"),
    bk("B09", "Berufsfachschule für Schülerinnen und Schüler nach Klasse 9", ["BK"], "21", True, "Berufliche Kenntnisse", "MSA", "01", "01"),
    bk("B10", "Berufsfachschule für Schülerinnen und Schüler nach Klasse 10", ["BK"], "21", True, "Berufliche Kenntnisse", "MSA", "01", "01"),
    bk("C01", "Berufsfachschule – Berufsabschluss und Fachhochschulreife", ["BK"], "31", True, "Berufsabschluss", "FHR", "01", "03"),
    bk("C02", "Berufsfachschule – Berufsabschluss nach Landesrecht", ["BK"], "31", True, "Berufsabschluss", "", "01", "03"),
    bk("C03", "Berufsfachschule – berufliche Kenntnisse und schulischer Teil der Fachhochschulreife", ["BK"], "32", True, "Berufliche Kenntnisse", "FHR", "01", "02"),
    bk("C04", "Berufsfachschule – Berufsabschluss ohne allgemeinbildenden Abschluss", ["BK"], "31", True, "Berufsabschluss", "", "01", "03"),
    bk("C05", "Fachoberschule, Klasse 11", ["BK"], "33", True, "", "MSA", "11", "11"),
    bk("C06", "Fachoberschule, Klasse 12 in Teilzeit", ["BK"], "33", False, "", "FHR", "12", "12"),
    bk("C07", "Fachoberschule, Klasse 12 B", ["BK"], "33", True, "", "FHR", "12", "12"),
    bk("C08", "Fachoberschule, Klasse 12 in Vollzeit", ["BK"], "33", True, "", "FHR", "12", "12"),
    bk("C13", "Berufsfachschule – berufliche Kenntnisse und schulischer Teil der Fachhochschulreife, dreijährig", ["BK"], "32", True, "Berufliche Kenntnisse", "FHR", "01", "03"),
    bk("D01", "Berufliches Gymnasium – Berufsabschluss und Allgemeine Hochschulreife", ["BK"], "41", True, "Berufsabschluss", "AHR", "11", "13"),
    bk("D02", "Berufliches Gymnasium – berufliche Kenntnisse und Allgemeine Hochschulreife", ["BK"], "41", True, "Berufliche Kenntnisse", "AHR", "11", "13"),
    bk("D03", "Fachschule für Sozialpädagogik mit Allgemeiner Hochschulreife", ["BK"], "42", True, "Berufsabschluss", "AHR", "11", "13"),
    bk("D04", "Fachschule für Sozialpädagogik mit Fachhochschulreife", ["BK"], "42", True, "Berufsabschluss", "FHR", "11", "13"),
    bk("D05", "Fachoberschule, Klasse 13", ["BK"], "43", True, "", "AHR", "13", "13"),
    bk("D06", "Fachoberschule, Klasse 13 in Teilzeit", ["BK"], "43", False, "", "AHR", "13", "13"),
]
GLIEDERUNGEN.append(("E01", "Fachschule – Weiterbildung in Vollzeit", ["BK"],
                     {"istBK": True, "bkAnlage": "E", "bkTyp": "01", "bkIndex": "51", "istVK": True,
                      "abschluesse": [{"berufsbildend": "Staatlich geprüft", "allgemeinbildend": "FHR",
                                       "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_02"}]}))
GLIEDERUNGEN.append(("E13", "Fachschule – Weiterbildung in Teilzeit", ["BK"],
                     {"istBK": True, "bkAnlage": "E", "bkTyp": "13", "istVK": False,
                      "abschluesse": [{"berufsbildend": "Staatlich geprüft", "allgemeinbildend": "FHR",
                                       "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_04"}]}))
# Branches of the schools with several leaving qualifications (a class of the Gesamtschule in the
# Hauptschule branch is promoted by the Hauptschule's rules).
GLIEDERUNGEN.append(("H", "Hauptschulzweig", ["GE", "SK", "GM", "PS", "V"], {}))
GLIEDERUNGEN.append(("R", "Realschulzweig", ["GE", "SK", "GM", "PS"], {}))
gl = []
for i, (k, text, forms, extra) in enumerate(GLIEDERUNGEN):
    h = hist(i + 1, k, k, text, istBK=False, istAuslaufend=False, istAusgelaufen=False, istVK=False,
             schulformen=forms)
    h.update(extra)
    h.setdefault("abschluesse", {"berufsbildend": "", "allgemeinbildend": "", "jahrgangVon": "", "jahrgangBis": ""})
    gl.append(entry(k, [h], i + 1))
TYPES["Schulgliederung"] = {"daten": gl}

UPPER = ["GY", "GE", "SK", "WB", "BK", "FW"]
SEKI_DIFF = ["GE", "SK", "PS", "GM", "H"]
KURSARTEN = [
    ("PUK", "Pflichtunterricht im Klassenverband", ALL_SF),
    ("PU", "Pflichtunterricht", ALL_SF),
    ("PUT", "Pflichtunterricht in Teilgruppen", ALL_SF),
    ("PU11", "Pflichtunterricht im Jahrgang 11", ["BK", "WB"]),
    ("GK", "Grundkurs", UPPER),
    ("LK", "Leistungskurs", UPPER),
    ("GKS", "Grundkurs, schriftlich", UPPER),
    ("GKM", "Grundkurs, mündlich", UPPER),
    ("LK1", "erstes Leistungskursfach", UPPER),
    ("LK2", "zweites Leistungskursfach", UPPER),
    ("AB3", "drittes Abiturfach", ["GY", "GE", "SK", "BK", "FW"]),
    ("AB4", "viertes Abiturfach", ["GY", "GE", "SK", "BK", "FW"]),
    ("AK3", "drittes Abiturfach am Weiterbildungskolleg", ["WB"]),
    ("AK4", "viertes Abiturfach am Weiterbildungskolleg", ["WB"]),
    ("EFSP", "Sport in der Einführungsphase", ["GY", "GE", "SK", "FW"]),
    ("ZK", "Zusatzkurs", ["GY", "GE", "SK", "WB"]),
    ("PJK", "Projektkurs", ["GY", "GE", "SK", "WB"]),
    ("VTF", "Vertiefungskurs", ["GY", "GE", "SK", "WB"]),
    ("E", "Erweiterungskurs", SEKI_DIFF + ["R"]),
    ("E_H", "Erweiterungskurs (Hauptschulzweig)", ["H", "GE"]),
    ("G", "Grundkurs (Fachleistungsdifferenzierung)", SEKI_DIFF + ["R"]),
    ("G_H", "Grundkurs der Fachleistungsdifferenzierung (Hauptschulzweig)", ["H", "GE"]),
    ("EGSN", "Ergänzungsstunden, benotet", SEK),
    ("F3", "dritte Fremdsprache", ["GY", "GE", "SK", "R"]),
    ("FS3", "dritte Fremdsprache im Wahlpflichtbereich", ["GY", "GE", "SK", "R"]),
    ("WP", "Wahlpflichtunterricht", SEK),
    ("WPF", "Wahlpflichtfach", SEK),
    ("WPI", "Wahlpflichtunterricht I", SEK),
    ("WPIGY", "Wahlpflichtunterricht I am Gymnasium", ["GY"]),
    ("WPII", "Wahlpflichtunterricht II", ["GY", "GE", "SK", "R"]),
    ("WPU", "Wahlpflichtunterricht (Fach)", SEK),
    ("WP1FS", "Wahlpflichtunterricht I, Fremdsprache", ["H", "R", "GE", "SK"]),
    ("WP1MU", "Wahlpflichtunterricht I, Musik", ["H", "R", "GE", "SK"]),
    ("WP1NT", "Wahlpflichtunterricht I, Naturwissenschaft und Technik", ["H", "R", "GE", "SK"]),
    ("WP1SW", "Wahlpflichtunterricht I, Sozialwissenschaften", ["H", "R", "GE", "SK"]),
    ("WP1WW", "Wahlpflichtunterricht I, Wirtschaft", ["H", "R", "GE", "SK"]),
    ("AGK", "Arbeitsgemeinschaft", ALL_SF),
    ("AGGT", "Arbeitsgemeinschaft im Ganztag", ALL_SF),
    ("ZUV", "zusätzlicher Unterricht", ALL_SF),
]
# The numbers of the first kinds stay as they were delivered before; newer kinds follow.
KURSART_NUMMER = {"PUK": 0, "GK": 1, "LK": 2, "E": 3, "G": 4, "ZK": 5, "WPI": 6, "VTF": 7, "PJK": 8, "AGK": 9}
for k, _, _ in KURSARTEN:
    KURSART_NUMMER.setdefault(k, max(KURSART_NUMMER.values()) + 1)
TYPES["ZulaessigeKursart"] = {"daten": [
    entry(k, [hist(i + 1, k, k, t, nummer="%02d" % KURSART_NUMMER[k], zulaessig=zul(*f))], i + 1)
    for i, (k, t, f) in enumerate(KURSARTEN)
]}

TYPES["AllgemeinbildendOrganisationsformen"] = simple_catalogue([
    ("1", "Halbtagsunterricht", {"schulformen": GENERAL}),
    ("2", "Offener Ganztag", {"schulformen": ["G", "PS", "S", "FW"]}),
    ("3", "Gebundener Ganztag", {"schulformen": ["H", "R", "SK", "GE", "GY", "PS", "GM", "S"]}),
    ("4", "Teilgebundener Ganztag", {"schulformen": ["H", "R", "GY", "S"]}),
])
TYPES["BerufskollegOrganisationsformen"] = simple_catalogue([
    ("V", "Vollzeitunterricht", {"schulformen": BERUF}),
    ("T", "Teilzeitunterricht", {"schulformen": BERUF}),
    ("B", "Blockunterricht", {"schulformen": BERUF}),
])
TYPES["WeiterbildungskollegOrganisationsformen"] = simple_catalogue([
    ("A", "Abendunterricht", {"schulformen": ["WB"]}),
    ("T", "Tagesunterricht", {"schulformen": ["WB"]}),
    ("D", "Distanzunterricht", {"schulformen": ["WB"]}),
])

# --- career orientation -------------------------------------------------------------------

TYPES["KAOAKategorie"] = {"daten": [
    entry("SBO_2", [hist(1, "SBO 2", "SBO 2", "Formen der Erstberatung", jahrgaenge=["JAHRGANG_08"])], 1),
    entry("SBO_4", [hist(2, "SBO 4", "SBO 4", "Potenzialanalyse", jahrgaenge=["JAHRGANG_08"])], 2),
    entry("SBO_5", [hist(3, "SBO 5", "SBO 5", "Berufsfelderkundung", jahrgaenge=["JAHRGANG_08", "JAHRGANG_09"])], 3),
    entry("SBO_6", [hist(4, "SBO 6", "SBO 6", "Praxiselemente", jahrgaenge=["JAHRGANG_09", "JAHRGANG_10"])], 4),
    entry("SBO_10", [hist(5, "SBO 10", "SBO 10", "Gestaltung der Übergänge", jahrgaenge=["JAHRGANG_00"])], 5),
    entry("SBO_3", [hist(6, "SBO 3", "SBO 3", "Portfolioinstrument (alt)", bis=2019, jahrgaenge=["JAHRGANG_08"])], 6),
]}
TYPES["KAOAMerkmal"] = {"daten": [
    entry("SBO_2.1", [hist(1, "SBO 2.1", "SBO 2.1", "Beratung in der Schule", kategorie="SBO_2", optionsart="KEINE", bkAnlagen=["A", "B"])], 1),
    entry("SBO_4.1", [hist(2, "SBO 4.1", "SBO 4.1", "Potenzialanalyse durchgeführt", kategorie="SBO_4", optionsart="KEINE", bkAnlagen=["A", "B", "C"])], 2),
    entry("SBO_5.1", [hist(3, "SBO 5.1", "SBO 5.1", "Berufsfelderkundung an einem Tag", kategorie="SBO_5", optionsart="BERUFSFELD", bkAnlagen=[])], 3),
    entry("SBO_6.1", [hist(4, "SBO 6.1", "SBO 6.1", "Betriebspraktikum", kategorie="SBO_6", optionsart="KEINE", bkAnlagen=["B"])], 4),
    entry("SBO_10.7", [hist(5, "SBO 10.7", "SBO 10.7", "Anschlussvereinbarung", kategorie="SBO_10", optionsart="ANSCHLUSSOPTION", bkAnlagen=["A", "B", "C", "D"])], 5),
]}
TYPES["KAOAZusatzMerkmal"] = {"daten": [
    entry("SBO_10.7.1", [hist(1, "SBO 10.7.1", "SBO 10.7.1", "Anschluss in Ausbildung", optionsart="ANSCHLUSSOPTION", merkmal="SBO_10.7")], 1),
    entry("SBO_10.7.2", [hist(2, "SBO 10.7.2", "SBO 10.7.2", "Anschluss in Studium", optionsart="ANSCHLUSSOPTION", merkmal="SBO_10.7")], 2),
    entry("SBO_10.7.3", [hist(3, "SBO 10.7.3", "SBO 10.7.3", "Anschluss in schulische Bildung", optionsart="ANSCHLUSSOPTION", merkmal="SBO_10.7")], 3),
]}
TYPES["KAOAAnschlussoptionen"] = {"daten": [
    entry("AO_1", [hist(1, "1", "AO1", "Duale Berufsausbildung", stufen=["SEKUNDARSTUFE_I", "SEKUNDARSTUFE_II"],
                        anzeigeZusatzmerkmal=[{"anzeigeZusatzmerkmal": "1"}])], 1),
    entry("AO_2", [hist(2, "2", "AO2", "Studium", stufen=["SEKUNDARSTUFE_II"],
                        anzeigeZusatzmerkmal=[{"anzeigeZusatzmerkmal": "2"}])], 2),
    entry("AO_3", [hist(3, "3", "AO3", "Berufsfachschule", stufen=["SEKUNDARSTUFE_I"],
                        anzeigeZusatzmerkmal=[{"anzeigeZusatzmerkmal": "3"}, {"anzeigeZusatzmerkmal": "1"}])], 3),
    entry("AO_4", [hist(4, "4", "AO4", "Gymnasiale Oberstufe", stufen=["SEKUNDARSTUFE_I"],
                        anzeigeZusatzmerkmal=[{"anzeigeZusatzmerkmal": "3"}])], 4),
]}
TYPES["KAOABerufsfeld"] = simple_catalogue([
    ("BF1", "Bau, Architektur, Vermessung"), ("BF2", "Dienstleistung"), ("BF3", "Elektro"),
    ("BF4", "Gesellschaft, Geistes- und Sozialwissenschaften"), ("BF5", "Gesundheit"),
    ("BF6", "IT, Computer"), ("BF7", "Kunst, Kultur, Gestaltung"), ("BF8", "Landwirtschaft, Natur, Umwelt"),
    ("BF9", "Medien"), ("BF10", "Metall, Maschinenbau"), ("BF11", "Naturwissenschaften"),
    ("BF12", "Produktion, Fertigung"), ("BF13", "Soziales, Pädagogik"), ("BF14", "Technik, Technologiefelder"),
    ("BF15", "Verkehr, Logistik"), ("BF16", "Wirtschaft, Verwaltung"),
])
TYPES["KAOAEbene4"] = {"daten": [
    entry("E4_1", [hist(1, "1", "E4.1", "Ausbildungsvertrag abgeschlossen", zusatzmerkmal="SBO_10.7.1")], 1),
    entry("E4_2", [hist(2, "2", "E4.2", "Zusage für Ausbildung liegt vor", zusatzmerkmal="SBO_10.7.1")], 2),
    entry("E4_3", [hist(3, "3", "E4.3", "Studienplatz zugesagt", zusatzmerkmal="SBO_10.7.2")], 3),
]}

# --- simple lists -------------------------------------------------------------------------

LISTS["schule/allgemein/verkehrssprachen"] = [
    {"id": i + 1, "kuerzel": k, "bezeichnung": b, "iso2": iso, "gueltigVon": None, "gueltigBis": None}
    for i, (k, b, iso) in enumerate([
        ("deu", "Deutsch", "DE"), ("eng", "Englisch", "EN"), ("tur", "Türkisch", "TR"), ("ara", "Arabisch", "AR"),
        ("pol", "Polnisch", "PL"), ("rus", "Russisch", "RU"), ("ukr", "Ukrainisch", "UK"), ("fra", "Französisch", "FR"),
        ("ita", "Italienisch", "IT"), ("spa", "Spanisch", "ES"), ("ell", "Griechisch", "EL"), ("kur", "Kurdisch", "KU"),
        ("fas", "Persisch", "FA"), ("ron", "Rumänisch", "RO"), ("bul", "Bulgarisch", "BG"), ("srp", "Serbisch", "SR"),
    ])]
LISTS["schule/allgemein/nationalitaeten"] = [
    {"id": i + 1, "codeDEStatis": c, "bezeichnungSuche": b, "staatsangehoerigkeit": s, "bezeichnung": b,
     "gueltigVon": None, "gueltigBis": None}
    for i, (c, b, s) in enumerate([
        ("000", "Deutschland", "deutsch"), ("163", "Türkei", "türkisch"), ("152", "Polen", "polnisch"),
        ("137", "Italien", "italienisch"), ("160", "Russische Föderation", "russisch"), ("166", "Ukraine", "ukrainisch"),
        ("475", "Syrien", "syrisch"), ("423", "Afghanistan", "afghanisch"), ("154", "Rumänien", "rumänisch"),
        ("134", "Griechenland", "griechisch"), ("161", "Spanien", "spanisch"), ("129", "Frankreich", "französisch"),
        ("168", "Vereinigtes Königreich", "britisch"), ("998", "ungeklärt", "ungeklärt"), ("997", "staatenlos", "staatenlos"),
    ])]
LISTS["schule/allgemein/einschulungsarten"] = [
    {"id": i + 1, "kuerzel": k, "bezeichnung": b} for i, (k, b) in enumerate([
        ("01", "Einschulung (alt)"), ("51", "vorzeitig eingeschult"), ("52", "fristgerecht eingeschult"),
        ("53", "verspätet eingeschult"), ("54", "nach Zurückstellung eingeschult"),
    ])]
LISTS["schule/allgemein/allgemeine_merkmale"] = [
    {"kuerzel": k, "bezeichnung": b, "beiSchueler": bs, "beiSchule": bsch, "schulformen": sf, "gueltigBis": gb,
     "kuerzelASD": a}
    for k, b, bs, bsch, sf, gb, a in [
        ("GT", "Ganztagsbetrieb", "ja", "ja", ALL_SF, None, "G"),
        ("FS", "Fahrschüler", "ja", "nein", ALL_SF, None, "F"),
        ("AS", "Auslandsschule", "nein", "ja", ["GY", "GE"], None, ""),
        ("BIL", "Bilingualer Zweig", "ja", "ja", ["GY", "GE", "R", "SK"], None, "B"),
        ("ZV", "Zentralverwaltung (alt)", "nein", "ja", ALL_SF, 2018, ""),
        ("OGS", "Offene Ganztagsschule", "ja", "ja", ["G", "PS", "S"], None, "O"),
        ("IB", "Internationales Baccalaureate", "ja", "ja", ["GY"], None, "I"),
        ("BK1", "Doppelqualifikation", "ja", "nein", ["BK"], None, "D"),
    ]]
LISTS["schule/allgemein/herkunftsschulnummern"] = [
    {"id": 1, "schulnummer": 0, "gueltigVon": None, "gueltigBis": None, "zulaessig": [], "bezeichnung": "unbekannte Schule"},
    {"id": 2, "schulnummer": 999001, "gueltigVon": None, "gueltigBis": None,
     "zulaessig": [{"schulform": "GY", "gliederung": None}, {"schulform": "GE", "gliederung": None}],
     "bezeichnung": "Schule im Ausland"},
    {"id": 3, "schulnummer": 999002, "gueltigVon": None, "gueltigBis": None,
     "zulaessig": [{"schulform": "BK", "gliederung": "A01"}], "bezeichnung": "Schule in einem anderen Land"},
    {"id": 4, "schulnummer": 999003, "gueltigVon": None, "gueltigBis": None,
     "zulaessig": [{"schulform": "G", "gliederung": None}], "bezeichnung": "Privatschule ohne Schulnummer"},
    {"id": 5, "schulnummer": 999004, "gueltigVon": None, "gueltigBis": 2010,
     "zulaessig": [], "bezeichnung": "Versuchsschule (aufgelöst)"},
]
LISTS["schule/allgemein/reformpaedagogik"] = [
    {"id": 1, "kuerzel": "M", "bezeichnung": "Montessori-Pädagogik", "schulformen": ["G", "H", "R", "GE", "GY", "S"]},
    {"id": 2, "kuerzel": "J", "bezeichnung": "Jenaplan-Pädagogik", "schulformen": ["G", "GE", "S"]},
    {"id": 3, "kuerzel": "P", "bezeichnung": "Petersen-Pädagogik", "schulformen": ["G"]},
    {"id": 4, "kuerzel": "F", "bezeichnung": "Freinet-Pädagogik", "schulformen": ["G", "GE"]},
    {"id": 5, "kuerzel": "W", "bezeichnung": "Waldorfpädagogik", "schulformen": ["FW"]},
]
LISTS["tessil3/laender"] = [
    {"Langtext": l, "Kurztext": k, "gueltigVon": None, "gueltigBis": None} for l, k in [
        ("Baden-Württemberg", "BW"), ("Bayern", "BY"), ("Berlin", "BE"), ("Brandenburg", "BB"), ("Bremen", "HB"),
        ("Hamburg", "HH"), ("Hessen", "HE"), ("Mecklenburg-Vorpommern", "MV"), ("Niedersachsen", "NI"),
        ("Kelv", "KV"), ("Rheinland-Pfalz", "RP"), ("Saarland", "SL"), ("Sachsen", "SN"),
        ("Sachsen-Anhalt", "ST"), ("Schleswig-Holstein", "SH"), ("Thüringen", "TH"), ("Ausland", "AL"),
    ]]
# Promotion marks: the code (as in VersetzungKrz), its text, statistics key, new statistics key.
VERSETZUNGSVERMERKE = [
    ("V", "versetzt", "V", "V"), ("N", "nicht versetzt", "N", "N"), ("NP", "Nachprüfung möglich", "N", "NP"),
    ("VP", "versetzt nach Nachprüfung", "V", "VP"), ("VN", "versetzt ohne die Anforderungen des Bildungsganges", "V", "VN"),
    ("VV", "vorläufig versetzt", "V", "VV"), ("FR", "freiwillige Wiederholung", "W", "FR"),
    ("BE", "Bildungsgang beendet", "B", "BE"), ("A", "Abschluss erreicht", "A", "A"),
]
VERS = []
for sf in ["G", "H", "R", "SK", "GE", "GY", "PS", "S", "BK", "WB"]:
    for i, (nr, klartext, stat, neu) in enumerate(VERSETZUNGSVERMERKE):
        VERS.append({"Nr": nr, "Klartext": klartext, "StatistikKrz": stat, "Sortierung": (i + 1) * 10, "Schulform": sf,
                     "StatistikKrzNeu": neu, "gueltigVon": None, "gueltigBis": None})
LISTS["tessil3/versetzungsvermerke"] = VERS
LISTS["tessil3/dqr_niveaus"] = [
    {"Gliederung": g, "FKS": f, "DQR_Niveau": n} for g, f, n in [
        ("A01", "10001", 4), ("A01", "10002", 4), ("A02", "10100", 1), ("B01", "22001", 2),
        ("C01", "31001", 4), ("D01", "41001", 4), ("E01", "51001", 6),
    ]]
# The kinds of the free text export and their fields. Columns of a field: the row source's column
# (Feldname), the shown name and header title (AnzeigeText), the type letter of the written value,
# also of a lookup's result (I number, S text: delimited, separators and line breaks blanked;
# D date, B flag "+" true, b inverted flag), stored values and output words (";"-lists by position,
# or "NULL": empty gives "Ja", filled "Nein"), and a lookup: an SQL statement beginning with
# "select" whose result column is LookupFeldname ("%" the row's key value, "%A" the export number,
# "$J"/"$V" the current/previous school year, "$A" the current section, "$L" the last section of a
# year; "SchulNrEigner=#" is dropped by the program), or a catalogue table of the program with its
# column ("mtblStaat.bezeichnung") and the key column before "=" ("codeDEStatis=").
LISTS["tessil3/datenarten"] = [
    {"DatenartKrz": k, "Datenart": d, "Tabellenname": t, "Reihenfolge": i + 1} for i, (k, d, t) in enumerate([
        ("Schueler", "Schüler", "Schueler"), ("Tel", "Telefonnummern", "SchuelerTelefone"),
        ("AllgAdr", "Betriebe/Adressen", "Schueler_AllgAdr"), ("ErzAdr", "Erzieher", "SchuelerErzAdr"),
        ("Lehrer", "Lehrer", "K_Lehrer"),
    ])]
AKT_LA = ("select L.{col} from SchuelerLernabschnittsdaten L join Schuljahresabschnitte A "
          "on A.ID = L.Schuljahresabschnitts_ID where L.Schueler_ID = % and A.Jahr = $J and A.Abschnitt = $A")
VOR_LA = ("select L.{col} from SchuelerLernabschnittsdaten L join Schuljahresabschnitte A "
          "on A.ID = L.Schuljahresabschnitts_ID where L.Schueler_ID = % and A.Jahr = $V and A.Abschnitt = $L")
SCH = "select {col} from Schueler where ID = %"
ORT = "select Bezeichnung from K_Ort where ID = %"
ADR = "select {col} from K_AllgAdresse where ID = %"
SEX = ("3;4;5;6", "männlich;weiblich;divers;ohne Angabe")
TEXT_EXPORT_FELDER = {
    "Schueler": [
        ("Name", "Nachname", "S"), ("Vorname", "Vorname", "S"), ("Zusatz", "Weitere Vornamen", "S"),
        ("Geburtsdatum", "Geburtsdatum", "D"), ("Geburtsort", "Geburtsort", "S"),
        ("Geschlecht", "Geschlecht", "I", *SEX), ("Klasse", "Klasse", "S"), ("Jahrgang", "Jahrgang", "S"),
        ("Strassenname", "Straße", "S"), ("HausNr", "Hausnummer", "S"), ("PLZ", "PLZ", "S"),
        ("Ort_ID", "Wohnort", "S", "", "", "Bezeichnung", ORT),
        ("Ortsteil_ID", "Ortsteil", "S", "", "", "Bezeichnung", "select Bezeichnung from K_Ortsteil where ID = %"),
        ("Telefon", "Telefon", "S"), ("EMail", "E-Mail privat", "S"), ("SchulEmail", "E-Mail (Schule)", "S"),
        ("StaatKrz", "Staatsangehörigkeit", "S", "", "", "mtblStaat.bezeichnung", "codeDEStatis="),
        ("Land", "Bundesland", "S", "", "", "mtblLaender.Langtext", "Kurztext="),
        ("Religion_ID", "Konfession", "S", "", "", "Bezeichnung",
         "select Bezeichnung from K_Religion where ID = %"),
        ("Status", "Status", "I", "0;2;3;6;8;9", "Neu;Aktiv;Beurlaubt;Extern;Abschluss;Abgang"),
        ("Aufnahmedatum", "Aufnahmedatum", "D"), ("Entlassdatum", "Entlassdatum", "D"),
        ("Volljaehrig", "Volljährig", "B"), ("KeineAuskunft", "Auskunft erlaubt", "b"),
        ("Religionsabmeldung", "Religionsunterricht", "D", "NULL"),
        ("ID", "Klassenlehrer", "S", "", "", "KlassenLehrer", AKT_LA.format(col="KlassenLehrer")),
        ("ID", "Wiederholung", "I", "+;-", "ja;nein", "Wiederholung", AKT_LA.format(col="Wiederholung")),
        ("ID", "Klasse im Vorjahr", "S", "", "", "Klasse", VOR_LA.format(col="Klasse")),
        ("ID", "Gesperrte Telefonnummer", "I", "NULL", "", "ID",
         "select ID from SchuelerTelefone where Schueler_ID = % and Gesperrt = '+'"),
        ("ID", "Exportnummer", "I", "", "", "Nr", "select %A as Nr from EigeneSchule"),
    ],
    "Tel": [
        ("Telefonnummer", "Telefonnummer", "S"), ("Bemerkung", "Bemerkung", "S"),
        ("TelefonArt_ID", "Art der Telefonnummer", "S", "", "", "Bezeichnung",
         "select Bezeichnung from K_TelefonArt where ID = %"),
        ("Sortierung", "Sortierung", "I"), ("Gesperrt", "Gesperrt", "B"),
        ("Schueler_ID", "Nachname", "S", "", "", "Name", SCH.format(col="Name")),
        ("Schueler_ID", "Vorname", "S", "", "", "Vorname", SCH.format(col="Vorname")),
        ("Schueler_ID", "Klasse", "S", "", "", "Klasse", SCH.format(col="Klasse")),
        ("Schueler_ID", "Geburtsdatum", "D", "", "", "Geburtsdatum", SCH.format(col="Geburtsdatum")),
        ("Schueler_ID", "Geschlecht", "I", "", "", "Geschlecht", SCH.format(col="Geschlecht")),
    ],
    "AllgAdr": [
        ("Adresse_ID", "Name des Betriebs", "S", "", "", "AllgAdrName1", ADR.format(col="AllgAdrName1")),
        ("Adresse_ID", "Namenszusatz des Betriebs", "S", "", "", "AllgAdrName2", ADR.format(col="AllgAdrName2")),
        ("Adresse_ID", "Straße des Betriebs", "S", "", "", "AllgAdrStrassenname",
         ADR.format(col="AllgAdrStrassenname")),
        ("Adresse_ID", "Hausnummer des Betriebs", "S", "", "", "AllgAdrHausNr", ADR.format(col="AllgAdrHausNr")),
        ("Adresse_ID", "PLZ des Betriebs", "S", "", "", "AllgAdrPLZ", ADR.format(col="AllgAdrPLZ")),
        ("Adresse_ID", "Ort des Betriebs", "S", "", "", "Bezeichnung",
         "select O.Bezeichnung from K_AllgAdresse B join K_Ort O on O.ID = B.AllgAdrOrt_ID where B.ID = %"),
        ("Adresse_ID", "Telefon des Betriebs", "S", "", "", "AllgAdrTelefon1", ADR.format(col="AllgAdrTelefon1")),
        ("Adresse_ID", "E-Mail des Betriebs", "S", "", "", "AllgAdrEmail", ADR.format(col="AllgAdrEmail")),
        ("Adresse_ID", "Branche", "S", "", "", "AllgAdrBranche", ADR.format(col="AllgAdrBranche")),
        ("Ausbilder", "Ausbilder", "S"), ("Praktikum", "Praktikum", "B"),
        ("AllgAdrAnschreiben", "Anschreiben", "B"),
        ("Vertragsbeginn", "Vertragsbeginn", "D"), ("Vertragsende", "Vertragsende", "D"),
        ("Betreuungslehrer_ID", "Betreuungslehrer", "S", "", "", "Kuerzel",
         "select Kuerzel from K_Lehrer where ID = % SchulNrEigner=#"),
        ("Sortierung", "Sortierung", "I"),
        ("Schueler_ID", "Nachname", "S", "", "", "Name", SCH.format(col="Name")),
        ("Schueler_ID", "Vorname", "S", "", "", "Vorname", SCH.format(col="Vorname")),
        ("Schueler_ID", "Klasse", "S", "", "", "Klasse", SCH.format(col="Klasse")),
    ],
    "ErzAdr": [
        ("ErzieherArt_ID", "Art", "S", "", "", "Bezeichnung", "select Bezeichnung from K_ErzieherArt where ID = %"),
        ("Anrede1", "Anrede 1. Person", "S"), ("Titel1", "Titel 1. Person", "S"),
        ("Vorname1", "Vorname 1. Person", "S"), ("Name1", "Nachname 1. Person", "S"),
        ("Anrede2", "Anrede 2. Person", "S"), ("Titel2", "Titel 2. Person", "S"),
        ("Vorname2", "Vorname 2. Person", "S"), ("Name2", "Nachname 2. Person", "S"),
        ("ErzStrassenname", "Straße", "S"), ("ErzHausNr", "Hausnummer", "S"), ("ErzPLZ", "PLZ", "S"),
        ("ErzOrt_ID", "Wohnort", "S", "", "", "Bezeichnung", ORT),
        ("ErzEMail", "E-Mail", "S"), ("ErzAnschreiben", "Anschreiben", "B"),
        ("Erz1StaatKrz", "Staatsangehörigkeit 1. Person", "S", "", "", "mtblStaat.bezeichnung", "codeDEStatis="),
        ("Sortierung", "Sortierung", "I"),
        ("Schueler_ID", "Nachname des Schülers", "S", "", "", "Name", SCH.format(col="Name")),
        ("Schueler_ID", "Vorname des Schülers", "S", "", "", "Vorname", SCH.format(col="Vorname")),
        ("Schueler_ID", "Klasse", "S", "", "", "Klasse", SCH.format(col="Klasse")),
    ],
    "Lehrer": [
        ("Kuerzel", "Kürzel", "S"), ("Nachname", "Nachname", "S"), ("Vorname", "Vorname", "S"),
        ("Titel", "Titel", "S"), ("Amtsbezeichnung", "Amtsbezeichnung", "S"), ("Anrede", "Anrede", "S"),
        ("Geschlecht", "Geschlecht", "S", *SEX), ("Geburtsdatum", "Geburtsdatum", "D"),
        ("Strassenname", "Straße", "S"), ("HausNr", "Hausnummer", "S"), ("PLZ", "PLZ", "S"),
        ("Ort_ID", "Wohnort", "S", "", "", "Bezeichnung", ORT),
        ("Tel", "Telefon", "S"), ("Handy", "Mobiltelefon", "S"), ("Email", "E-Mail privat", "S"),
        ("EMailDienstlich", "E-Mail dienstlich", "S"), ("DatumZugang", "Zugangsdatum", "D"),
        ("StaatKrz", "Staatsangehörigkeit", "S", "", "", "mtblStaat.bezeichnung", "codeDEStatis="),
        ("PersonTyp", "Personal-Typ", "S", "LEHRKRAFT;PERSONAL", "Lehrkraft;Personal"),
        ("Sichtbar", "Sichtbar", "B"), ("LIDKrz", "Lehrer-ID", "S"),
        ("ID", "Schüler in Klassenleitung", "I", "", "", "Anzahl",
         "select count(*) as Anzahl from SchuelerLernabschnittsdaten L join K_Lehrer K on K.Kuerzel = L.KlassenLehrer "
         "join Schuljahresabschnitte A on A.ID = L.Schuljahresabschnitts_ID where K.ID = % and A.Jahr = $J "
         "and A.Abschnitt = $A"),
    ],
}
BREITEN = {"DatenartKrz": 10, "Feldname": 25, "AnzeigeText": 50, "Feldtyp": 1, "Feldwerte": 25,
           "Ergebniswerte": 50, "LookupFeldname": 25}
TEXT_EXPORT = []
for krz, felder in TEXT_EXPORT_FELDER.items():
    for f in felder:
        f = tuple(f) + ("",) * (7 - len(f))
        row = {"DatenartKrz": krz, "Feldname": f[0], "AnzeigeText": f[1], "Feldtyp": f[2], "Feldwerte": f[3],
               "Ergebniswerte": f[4], "LookupFeldname": f[5], "LookupSQLText": f[6]}
        for col, width in BREITEN.items():
            assert len(row[col]) <= width, (krz, col, row[col])
        assert row["Feldtyp"] in ("I", "S", "D", "B", "b"), row
        TEXT_EXPORT.append(row)
    names = [f[1] for f in felder]
    assert len(names) == len(set(names)), krz
LISTS["tessil3/export/csv"] = TEXT_EXPORT
LISTS["tessil3/unicode/umwandlung"] = [
    {"Unicodezeichen": u, "Ersatzzeichen": e} for u, e in [
        ("ä", "ae"), ("ö", "oe"), ("ü", "ue"), ("Ä", "Ae"), ("Ö", "Oe"), ("Ü", "Ue"), ("ß", "ss"),
        ("é", "e"), ("è", "e"), ("á", "a"), ("à", "a"), ("ç", "c"), ("ñ", "n"), ("ø", "o"), ("å", "a"),
        ("ł", "l"), ("ś", "s"), ("ć", "c"), ("ğ", "g"), ("ş", "s"), ("ı", "i"), ("İ", "I"),
    ]]
LISTS["tessil3/filter/fehlende_eintraege"] = [
    {"Beschreibung": "Schüler ohne Geburtsdatum", "Feldname": "Geburtsdatum", "Tabellen": "Schueler",
     "SQLText": "SELECT ID FROM Schueler WHERE Geburtsdatum IS NULL", "Schulform": "", "Feldtyp": "D"},
    {"Beschreibung": "Schüler ohne Staatsangehörigkeit", "Feldname": "StaatKrz", "Tabellen": "Schueler",
     "SQLText": "SELECT ID FROM Schueler WHERE StaatKrz IS NULL OR StaatKrz = ''", "Schulform": "", "Feldtyp": "C"},
    {"Beschreibung": "Schüler ohne Konfession", "Feldname": "Religion_ID", "Tabellen": "Schueler",
     "SQLText": "SELECT ID FROM Schueler WHERE Religion_ID IS NULL", "Schulform": "", "Feldtyp": "I"},
    {"Beschreibung": "Schüler ohne Aufnahmedatum", "Feldname": "AufnahmeDatum", "Tabellen": "Schueler",
     "SQLText": "SELECT ID FROM Schueler WHERE AufnahmeDatum IS NULL", "Schulform": "", "Feldtyp": "D"},
    {"Beschreibung": "Schüler ohne Fachklasse", "Feldname": "Fachklasse_ID", "Tabellen": "Schueler",
     "SQLText": "SELECT ID FROM Schueler WHERE Fachklasse_ID IS NULL", "Schulform": "BK,SB", "Feldtyp": "I"},
]
LISTS["schule/allgemein/berufskolleg/berufsebenen"] = [
    {"ebene": e, "kuerzel": k, "bezeichnung": b} for e, k, b in [
        (1, "01", "Agrarwirtschaft"), (1, "02", "Technik/Naturwissenschaften"), (1, "03", "Wirtschaft und Verwaltung"),
        (1, "04", "Gesundheit/Erziehung und Soziales"), (2, "10", "Elektrotechnik"), (2, "11", "Metalltechnik"),
        (2, "20", "Handel"), (2, "21", "Büro"), (3, "01", "Fachrichtung allgemein"),
    ]]

# --- examination regulations --------------------------------------------------------------

SI = "-05-06-07-08-09-10-"
GOST = "-EF-Q1-Q2-"
BK_A = "-A01-A02-A03-A04-A16-"
# school form, key (the student's PruefOrdnung), name, branches, grade levels, valid from, valid until
PRUEFUNGSORDNUNGEN = [
    ("G", "AO-GS", "Ausbildungsordnung Grundschule", "-***-", "-E1-E2-E3-01-02-03-04-", 2005, None),
    ("H", "H/APO-SI05", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Hauptschule)", "-***-", SI, 2005, None),
    ("H", "H/APO-SI05/10B", "Ausbildungs- und Prüfungsordnung Sekundarstufe I, Klasse 10 Typ B (Hauptschule)", "-***-", "-10-", 2005, None),
    ("R", "R/APO-SI05", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Realschule)", "-***-", SI, 2005, None),
    ("GE", "GE/APO-SI05", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Gesamtschule)", "-***-", SI, 2005, None),
    ("GE", "GE/APO-SI20", "Ausbildungs- und Prüfungsordnung Sekundarstufe I mit den Abschlüssen ab 2020 (Gesamtschule)", "-***-", "-09-10-", 2020, None),
    ("GE", "APO-GOSt(C)10", "Verordnung über die gymnasiale Oberstufe (Gesamtschule)", "-***-", GOST, 2010, None),
    ("GE", "APO-GOSt(B)10/G8", "Verordnung über die gymnasiale Oberstufe, achtjähriger Bildungsgang (Gesamtschule)", "-***-", GOST, 2010, None),
    ("GE", "APO-GOSt02/11-13", "Verordnung über die gymnasiale Oberstufe, Jahrgänge 11 bis 13 (Gesamtschule, alt)", "-***-", "-11-12-13-", 1999, 2012),
    ("GY", "GY/APO-SI05", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Gymnasium)", "-***-G9-G8-", SI, 2005, None),
    ("GY", "APO-GOSt(C)10/G9", "Verordnung über die gymnasiale Oberstufe (Gymnasium, G9)", "-***-G9-", GOST, 2010, None),
    ("GY", "APO-GOSt(B)10/G8", "Verordnung über die gymnasiale Oberstufe (Gymnasium, G8)", "-***-G8-", GOST, 2010, None),
    ("GY", "APO-GOSt02/11-13", "Verordnung über die gymnasiale Oberstufe, Jahrgänge 11 bis 13 (alt)", "-***-G9-", "-11-12-13-", 1999, 2012),
    ("S", "AO-SF", "Ausbildungsordnung sonderpädagogische Förderung", "-***-", "-01-02-03-04-05-06-07-08-09-10-", 2016, None),
    ("WB", "APO-WBK10-KL", "Ausbildungs- und Prüfungsordnung Weiterbildungskolleg (Kolleg)", "-KL-", GOST, 2010, None),
    ("WB", "APO-WBK10-AG", "Ausbildungs- und Prüfungsordnung Weiterbildungskolleg (Abendgymnasium)", "-AG-", GOST, 2010, None),
    ("WB", "APO-WbK-00/KL", "Ausbildungs- und Prüfungsordnung Weiterbildungskolleg, alte Fassung (Kolleg)", "-KL-", GOST, 2000, 2012),
    ("WB", "APO-WbK-00/AG", "Ausbildungs- und Prüfungsordnung Weiterbildungskolleg, alte Fassung (Abendgymnasium)", "-AG-", GOST, 2000, 2012),
    ("BK", "APO-BK-15/A-FK", "APO-BK Anlage A, Fachklassen des dualen Systems", BK_A, "-01-02-03-04-", 2015, None),
    ("BK", "APO-BK-15/A-AV", "APO-BK Anlage A, Ausbildungsvorbereitung", "-A12-A13-", "-01-", 2015, None),
    ("BK", "APO-BK-11/A-VBG", "APO-BK Anlage A, Vorklasse zum Berufsgrundschuljahr (2011)", "-A12-", "-01-", 2011, None),
    ("BK", "APO-BK-11/A-BG", "APO-BK Anlage A, berufliche Grundbildung (2011)", "-A05-", "-01-", 2011, None),
    ("BK", "APO-BK-11/A-JOA", "APO-BK Anlage A, Jugendliche ohne Ausbildungsverhältnis (2011)", "-A13-", "-01-02-", 2011, None),
    ("BK", "APO-BK-15/B", "APO-BK Anlage B, Berufsfachschule", "-B01-B02-B03-B06-B07-B08-B09-B10-", "-01-02-", 2015, None),
    ("BK", "APO-BK-15/C-BFS-BAB", "APO-BK Anlage C, Berufsfachschule mit Berufsabschluss", "-C01-C02-C04-", "-01-02-03-", 2015, None),
    ("BK", "APO-BK-15/C-BFS-BK", "APO-BK Anlage C, Berufsfachschule mit beruflichen Kenntnissen", "-C03-C13-", "-01-02-03-", 2015, None),
    ("BK", "APO-BK-15/C-FOS", "APO-BK Anlage C, Fachoberschule", "-C05-C06-C07-C08-", "-11-12-", 2015, None),
    ("BK", "APO-BK-15/D-BAB", "APO-BK Anlage D, Berufliches Gymnasium", "-D01-D02-D03-D04-", "-11-12-13-", 2015, None),
    ("BK", "APO-BK-15/D-FOS13", "APO-BK Anlage D, Fachoberschule Klasse 13", "-D05-D06-", "-13-", 2015, None),
    ("BK", "APO-BK-15/E", "APO-BK Anlage E, Fachschulen", "-E01-E13-", "-01-02-03-04-", 2015, None),
]
LISTS["tessil3/pruefungsordnungen"] = [
    {"PO_Schulform": sf, "PO_Krz": krz, "PO_Name": name, "PO_SGL": sgl, "PO_Jahrgaenge": jg,
     "gueltigVon": von, "gueltigBis": bis}
    for sf, krz, name, sgl, jg, von, bis in PRUEFUNGSORDNUNGEN]
PO_VALID_UNTIL = {krz: bis for _, krz, _, _, _, _, bis in PRUEFUNGSORDNUNGEN}

# Options: key, regulation, school forms, grade levels, kind (V promotion, A qualification,
# F technical-college part at the vocational college), type, leaving kind when reached / when
# missed, vocational sections. The option's name is the meaning in keys.tsv.
GY_SI, GE_SI, GE_SI20, R_SI, H_SI, H_10B = "GY/APO-SI05", "GE/APO-SI05", "GE/APO-SI20", "R/APO-SI05", "H/APO-SI05", "H/APO-SI05/10B"
OPTIONEN = [
    ("AO-GS/VERS", "AO-GS", "-G-PS-S-", "-E1-E2-E3-01-02-03-", "V", "VERS", "", "", ""),
    ("AO-GS/UEB", "AO-GS", "-G-PS-", "-04-", "V", "UEB", "", "", ""),
    ("AO-SF/LE", "AO-SF", "-S-", "-09-10-", "A", "LE", "A", "A", ""),
    ("GE/APO-SI05/HA", GE_SI, "-GE-", "-09-", "A", "ESA", "B", "A", ""),
    ("GE/APO-SI05/ESA", GE_SI, "-GE-", "-09-10-", "A", "ESA", "B", "A", ""),
    ("GE/APO-SI05/HA10", GE_SI, "-GE-", "-10-", "A", "EESA", "D", "B", ""),
    ("GE/APO-SI05/EESA", GE_SI, "-GE-", "-10-", "A", "EESA", "D", "B", ""),
    ("GE/APO-SI05/FOR", GE_SI, "-GE-", "-10-", "A", "MSA", "F", "D", ""),
    ("GE/APO-SI05/MSA", GE_SI, "-GE-", "-10-", "A", "MSA", "F", "D", ""),
    ("GE/APO-SI05/FORQ-E", GE_SI, "-GE-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("GE/APO-SI05/MSAQ-E", GE_SI, "-GE-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("GE/APO-SI05/OA", GE_SI, "-GE-", "-09-10-", "A", "OA", "A", "A", ""),
    ("GE/APO-SI20/ESA", GE_SI20, "-GE-", "-09-10-", "A", "ESA", "B", "A", ""),
    ("GE/APO-SI20/EESA", GE_SI20, "-GE-", "-10-", "A", "EESA", "D", "B", ""),
    ("GE/APO-SI20/MSA", GE_SI20, "-GE-", "-10-", "A", "MSA", "F", "D", ""),
    ("GE/APO-SI20/MSAQ-E", GE_SI20, "-GE-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("GY/APO-SI05/KV5", GY_SI, "-GY-", "-05-", "V", "VERS", "", "", ""),
    ("GY/APO-SI05/V6-10", GY_SI, "-GY-", "-06-07-08-09-10-", "V", "VERS", "", "", ""),
    ("GY/APO-SI05/VSZ9", GY_SI, "-GY-", "-09-", "V", "VERS", "", "", ""),
    ("GY/APO-SI05/HA", GY_SI, "-GY-", "-09-", "A", "ESA", "B", "A", ""),
    ("GY/APO-SI05/ESA", GY_SI, "-GY-", "-09-10-", "A", "ESA", "B", "A", ""),
    ("GY/APO-SI05/HA10", GY_SI, "-GY-", "-10-", "A", "EESA", "D", "B", ""),
    ("GY/APO-SI05/EESA", GY_SI, "-GY-", "-10-", "A", "EESA", "D", "B", ""),
    ("GY/APO-SI05/FOR", GY_SI, "-GY-", "-10-", "A", "MSA", "F", "D", ""),
    ("GY/APO-SI05/MSA", GY_SI, "-GY-", "-10-", "A", "MSA", "F", "D", ""),
    ("GY/APO-SI05/MSAQ-E", GY_SI, "-GY-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("GY/APO-GOStG9/MSA", GY_SI, "-GY-", "-10-", "A", "MSA", "F", "D", ""),
    ("R/APO-SI05/KV5", R_SI, "-R-", "-05-", "V", "VERS", "", "", ""),
    ("R/APO-SI05/V6", R_SI, "-R-", "-06-", "V", "VERS", "", "", ""),
    ("R/APO-SI05/V7-9", R_SI, "-R-", "-07-08-09-", "V", "VERS", "", "", ""),
    ("R/APO-SI05/AGZ_MESA_MV", R_SI, "-R-", "-09-", "A", "ESA", "B", "A", ""),
    ("R/APO-SI05/HA", R_SI, "-R-", "-09-", "A", "ESA", "B", "A", ""),
    ("R/APO-SI05/ESA", R_SI, "-R-", "-09-10-", "A", "ESA", "B", "A", ""),
    ("R/APO-SI05/HA10", R_SI, "-R-", "-10-", "A", "EESA", "D", "B", ""),
    ("R/APO-SI05/EESA", R_SI, "-R-", "-10-", "A", "EESA", "D", "B", ""),
    ("R/APO-SI05/FOR", R_SI, "-R-", "-10-", "A", "MSA", "F", "D", ""),
    ("R/APO-SI05/MSA", R_SI, "-R-", "-10-", "A", "MSA", "F", "D", ""),
    ("R/APO-SI05/FORQ-E", R_SI, "-R-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("R/APO-SI05/MSAQ-E", R_SI, "-R-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("H/APO-SI05/KV5", H_SI, "-H-", "-05-", "V", "VERS", "", "", ""),
    ("H/APO-SI05/V6-8", H_SI, "-H-", "-06-07-08-", "V", "VERS", "", "", ""),
    ("H/APO-SI05/V9(10A)", H_SI, "-H-", "-09-", "V", "VERS", "", "", ""),
    ("H/APO-SI05/V9(10A)_ESA", H_SI, "-H-", "-09-", "A", "ESA", "B", "A", ""),
    ("H/APO-SI05/V9(10B)", H_SI, "-H-", "-09-", "V", "VERS", "", "", ""),
    ("H/APO-SI05/V9(10B)_ESA", H_SI, "-H-", "-09-", "A", "ESA", "B", "A", ""),
    ("H/APO-SI05/SI", H_SI, "-H-", "-10-", "A", "EESA", "D", "B", ""),
    ("H/APO-SI05/SI_EESA", H_SI, "-H-", "-10-", "A", "EESA", "D", "B", ""),
    ("H/APO-SI05/HA10", H_SI, "-H-", "-10-", "A", "EESA", "D", "B", ""),
    ("H/APO-SI05/EESA", H_SI, "-H-", "-10-", "A", "EESA", "D", "B", ""),
    ("H/APO-SI05/FOR", H_10B, "-H-", "-10-", "A", "MSA", "F", "D", ""),
    ("H/APO-SI05/MSA", H_10B, "-H-", "-10-", "A", "MSA", "F", "D", ""),
    ("H/APO-SI05/FORQ-E", H_10B, "-H-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("H/APO-SI05/MSAQ-E", H_10B, "-H-", "-10-", "A", "MSAQ", "G", "F", ""),
    ("GY/APO-GOStG9/V12", "APO-GOSt(C)10/G9", "-GY-", "-EF-", "V", "VERS", "", "", ""),
    ("GY/APO-GOStG9/FHR", "APO-GOSt(C)10/G9", "-GY-", "-Q1-Q2-", "A", "FHR", "H", "", ""),
    ("GY/APO-GOStG9/ABI", "APO-GOSt(C)10/G9", "-GY-", "-Q2-", "A", "ABI", "K", "", ""),
    ("GY/APO-GOStG8/VQ", "APO-GOSt(B)10/G8", "-GY-", "-EF-", "V", "VERS", "", "", ""),
    ("GY/APO-GOStG8/FOR", "APO-GOSt(B)10/G8", "-GY-", "-EF-", "A", "MSA", "F", "D", ""),
    ("GY/APO-GOStG8/FHR", "APO-GOSt(B)10/G8", "-GY-", "-Q1-Q2-", "A", "FHR", "H", "", ""),
    ("GY/APO-GOStG8/ABI", "APO-GOSt(B)10/G8", "-GY-", "-Q2-", "A", "ABI", "K", "", ""),
    ("GY/APO-GOSt02/V12", "APO-GOSt02/11-13", "-GY-", "-11-", "V", "VERS", "", "", ""),
    ("GE/APO-GOStG9/V12", "APO-GOSt(C)10", "-GE-", "-EF-", "V", "VERS", "", "", ""),
    ("GE/APO-GOStG9/FHR", "APO-GOSt(C)10", "-GE-", "-Q1-Q2-", "A", "FHR", "H", "", ""),
    ("GE/APO-GOStG9/ABI", "APO-GOSt(C)10", "-GE-", "-Q2-", "A", "ABI", "K", "", ""),
    ("GE/APO-GOStG8/VQ", "APO-GOSt(B)10/G8", "-GE-", "-EF-", "V", "VERS", "", "", ""),
    ("GE/APO-GOStG8/ABI", "APO-GOSt(B)10/G8", "-GE-", "-Q2-", "A", "ABI", "K", "", ""),
    ("GE/APO-GOSt02/V12", "APO-GOSt02/11-13", "-GE-", "-11-", "V", "VERS", "", "", ""),
    ("APO-WBK10-KL/FHR", "APO-WBK10-KL", "-WB-", "-Q1-Q2-", "A", "FHR", "H", "", ""),
    ("APO-WBK10-KL/ABI", "APO-WBK10-KL", "-WB-", "-Q2-", "A", "ABI", "K", "", ""),
    ("APO-WBK10-AG/FHR", "APO-WBK10-AG", "-WB-", "-Q1-Q2-", "A", "FHR", "H", "", ""),
    ("APO-WBK10-AG/ABI", "APO-WBK10-AG", "-WB-", "-Q2-", "A", "ABI", "K", "", ""),
    ("APO-BK-15/A-FK/V", "APO-BK-15/A-FK", "-BK-SB-", "-01-02-03-", "V", "VERS", "", "", BK_A),
    ("APO-BK-15/A-FK/BSA_EESA", "APO-BK-15/A-FK", "-BK-SB-", "-03-04-", "A", "EESA", "", "", "-A01-A03-A04-"),
    ("APO-BK-15/A-FK/EESA", "APO-BK-15/A-FK", "-BK-SB-", "-03-04-", "A", "EESA", "", "", "-A01-A03-A04-"),
    ("APO-BK-15/A-FK/MSA", "APO-BK-15/A-FK", "-BK-SB-", "-03-04-", "A", "MSA", "", "", "-A01-A03-A04-"),
    ("APO-BK-15/A-FK/FGO_MSAQ", "APO-BK-15/A-FK", "-BK-SB-", "-03-04-", "A", "MSAQ", "", "", "-A01-A03-A04-"),
    ("APO-BK-15/A-FK/FHR", "APO-BK-15/A-FK", "-BK-", "-03-04-", "A", "FHR", "", "", "-A02-A16-"),
    ("APO-BK-15/A-AV/ESA", "APO-BK-15/A-AV", "-BK-SB-", "-01-", "A", "ESA", "", "", "-A12-A13-"),
    ("APO-BK-15/A-AV/BK", "APO-BK-15/A-AV", "-BK-SB-", "-01-", "A", "BA", "", "", "-A12-A13-"),
    ("APO-BK-11/A-VBG/BSP", "APO-BK-11/A-VBG", "-BK-", "-01-", "A", "BA", "", "", "-A12-"),
    ("APO-BK-11/A-VBG/HSA", "APO-BK-11/A-VBG", "-BK-", "-01-", "A", "ESA", "", "", "-A12-"),
    ("APO-BK-11/A-BG/BG", "APO-BK-11/A-BG", "-BK-", "-01-", "A", "BA", "", "", "-A05-"),
    ("APO-BK-11/A-BG/FOR", "APO-BK-11/A-BG", "-BK-", "-01-", "A", "MSA", "", "", "-A05-"),
    ("APO-BK-11/A-BG/SI", "APO-BK-11/A-BG", "-BK-", "-01-", "A", "EESA", "", "", "-A05-"),
    ("APO-BK-11/A-JOA/V11", "APO-BK-11/A-JOA", "-BK-", "-01-", "V", "VERS", "", "", "-A13-"),
    ("APO-BK-11/A-JOA/HSA", "APO-BK-11/A-JOA", "-BK-", "-02-", "A", "ESA", "", "", "-A13-"),
    ("APO-BK-11/A-JOA/BK", "APO-BK-11/A-JOA", "-BK-", "-02-", "A", "BA", "", "", "-A13-"),
    ("APO-BK-15/B/V11", "APO-BK-15/B", "-BK-", "-01-", "V", "VERS", "", "", "-B01-B02-"),
    ("APO-BK-15/B08/V", "APO-BK-15/B", "-BK-", "-01-", "V", "VERS", "", "", "-B08-"),
    ("APO-BK-15/B09/V", "APO-BK-15/B", "-BK-", "-01-", "V", "VERS", "", "", "-B09-"),
    ("APO-BK-15/B10/V", "APO-BK-15/B", "-BK-", "-01-", "V", "VERS", "", "", "-B10-"),
    ("APO-BK-15/B/EESA", "APO-BK-15/B", "-BK-", "-01-02-", "A", "EESA", "", "", "-B01-B06-"),
    ("APO-BK-15/B/BK_EESA", "APO-BK-15/B", "-BK-", "-01-02-", "A", "BA", "", "", "-B01-B06-B07-"),
    ("APO-BK-15/B/BG", "APO-BK-15/B", "-BK-", "-01-02-", "A", "BA", "", "", "-B02-B03-"),
    ("APO-BK-15/B/FGO", "APO-BK-15/B", "-BK-", "-01-02-", "A", "MSAQ", "", "", "-B02-"),
    ("APO-BK-15/B/FOR7", "APO-BK-15/B", "-BK-", "-01-02-", "A", "MSA", "", "", "-B02-"),
    ("APO-BK-15/B/MSA_MQ", "APO-BK-15/B", "-BK-", "-01-", "A", "MSAQ", "", "", "-B07-"),
    ("APO-BK-15/B/MSA_OQ", "APO-BK-15/B", "-BK-", "-01-", "A", "MSA", "", "", "-B07-"),
    ("APO-BK-15/B/MSAQ", "APO-BK-15/B", "-BK-", "-01-02-", "A", "MSAQ", "", "", "-B01-B03-"),
    ("APO-BK-15/B/BAB", "APO-BK-15/B", "-BK-", "-01-02-", "A", "BA", "", "", "-B01-B02-B03-"),
    ("APO-BK-15/B08/MSA_Q", "APO-BK-15/B", "-BK-", "-01-", "A", "MSAQ", "", "", "-B08-"),
    ("APO-BK-15/B09/MSA_Q", "APO-BK-15/B", "-BK-", "-01-", "A", "MSAQ", "", "", "-B09-"),
    ("APO-BK-15/B10/MSA_Q", "APO-BK-15/B", "-BK-", "-01-", "A", "MSAQ", "", "", "-B10-"),
    ("APO-BK-15/B08/MSA", "APO-BK-15/B", "-BK-", "-01-", "A", "MSA", "", "", "-B08-"),
    ("APO-BK-15/B09/MSA", "APO-BK-15/B", "-BK-", "-01-", "A", "MSA", "", "", "-B09-"),
    ("APO-BK-15/B10/MSA", "APO-BK-15/B", "-BK-", "-01-", "A", "MSA", "", "", "-B10-"),
    ("APO-BK-15/B08/EESA", "APO-BK-15/B", "-BK-", "-01-", "A", "EESA", "", "", "-B08-"),
    ("APO-BK-15/B09/EESA", "APO-BK-15/B", "-BK-", "-01-", "A", "EESA", "", "", "-B09-"),
    ("APO-BK-15/B10/EESA", "APO-BK-15/B", "-BK-", "-01-", "A", "EESA", "", "", "-B10-"),
    ("APO-BK-15/B08/BK/BAB", "APO-BK-15/B", "-BK-", "-01-", "A", "BA", "", "", "-B08-"),
    ("APO-BK-15/B09/BK/BAB", "APO-BK-15/B", "-BK-", "-01-", "A", "BA", "", "", "-B09-"),
    ("APO-BK-15/B10/BK/BAB", "APO-BK-15/B", "-BK-", "-01-", "A", "BA", "", "", "-B10-"),
    ("APO-BK-15/C-BFS-BAB/V", "APO-BK-15/C-BFS-BAB", "-BK-", "-01-02-", "V", "VERS", "", "", "-C01-C02-C04-"),
    ("APO-BK-15/C-BFS-BAB/BAB", "APO-BK-15/C-BFS-BAB", "-BK-", "-03-", "A", "BA", "", "", "-C01-C02-"),
    ("APO-BK-15/C-BFS-BAB/FHR", "APO-BK-15/C-BFS-BAB", "-BK-", "-03-", "A", "FHR", "", "", "-C01-"),
    ("APO-BK-15/C-BFS-BAB/MSA", "APO-BK-15/C-BFS-BAB", "-BK-", "-01-02-03-", "A", "MSA", "", "", "-C01-C02-C04-"),
    ("APO-BK-15/C-BFS-BK/V", "APO-BK-15/C-BFS-BK", "-BK-", "-01-02-", "V", "VERS", "", "", "-C03-C13-"),
    ("APO-BK-15/C-BFS-BK/BK", "APO-BK-15/C-BFS-BK", "-BK-", "-02-03-", "A", "BA", "", "", "-C03-C13-"),
    ("APO-BK-15/C-BFS-BK/FHR-S", "APO-BK-15/C-BFS-BK", "-BK-", "-02-03-", "A", "FHR", "", "", "-C03-C13-"),
    ("APO-BK-15/C-BFS-BK/MSA", "APO-BK-15/C-BFS-BK", "-BK-", "-01-02-03-", "A", "MSA", "", "", "-C03-C13-"),
    ("APO-BK-15/C-FOS/VP_MSA", "APO-BK-15/C-FOS", "-BK-", "-11-", "V", "VERS", "", "", "-C05-"),
    ("APO-BK-15/C-FOS/V12B", "APO-BK-15/C-FOS", "-BK-", "-12-", "V", "VERS", "", "", "-C07-"),
    ("APO-BK-15/C-FOS/FHR", "APO-BK-15/C-FOS", "-BK-", "-12-", "A", "FHR", "", "", "-C06-C07-C08-"),
    ("APO-BK-15/C-FOS/MSA", "APO-BK-15/C-FOS", "-BK-", "-11-", "A", "MSA", "", "", "-C05-"),
    ("APO-BK-15/D-BAB/V11", "APO-BK-15/D-BAB", "-BK-", "-11-12-", "V", "VERS", "", "", "-D01-D02-"),
    ("APO-BK-15/D-BAB/FHR-S", "APO-BK-15/D-BAB", "-BK-", "-12-13-", "F", "FHR", "", "", "-D01-D02-"),
    ("APO-BK-15/D-BAB/BP", "APO-BK-15/D-BAB", "-BK-", "-13-", "A", "BA", "", "", "-D01-D02-D03-D04-"),
    ("APO-BK-03/D-BAB/AHR", "APO-BK-15/D-BAB", "-BK-", "-13-", "A", "ABI", "", "", "-D01-D02-D03-D04-"),
    ("APO-BK-15/D-FOS13", "APO-BK-15/D-FOS13", "-BK-", "-13-", "A", "ABI", "", "", "-D05-D06-"),
    ("APO-BK-15/E/FHR", "APO-BK-15/E", "-BK-", "-02-03-04-", "A", "FHR", "", "", "-E01-E13-"),
    ("APO-BK-15/E/MSA", "APO-BK-15/E", "-BK-", "-02-03-04-", "A", "MSA", "", "", "-E01-E13-"),
]
BK_INDEX = {k: extra.get("bkIndex", "") for k, _, _, extra in GLIEDERUNGEN if extra.get("istBK")}
# A Gymnasium's branch list holds its own branches (G9, G8), never "***": the program keeps the
# options at sign-in by the branch list, the rule engines by the school form, so the options of a
# Gymnasium name both.
EIGENE_GLIEDERUNGEN = {"GY": [k for k, _, forms, _ in GLIEDERUNGEN if forms == ["GY"]]}


def mit_gliederungen(sf):
    dazu = [g for f in sf.strip("-").split("-") for g in EIGENE_GLIEDERUNGEN.get(f, [])]
    return sf + "-".join(dazu) + "-" if dazu else sf


order = {}
optionen = []
for krz, po, sf, jg, art, typ, ab_b, ab_nb, bk_typ in OPTIONEN:
    assert po in PO_VALID_UNTIL, krz
    sf = mit_gliederungen(sf)
    order[po] = order.get(po, 0) + 10
    indices = sorted({BK_INDEX[s] for s in bk_typ.strip("-").split("-") if s and BK_INDEX.get(s)})
    optionen.append({
        "OP_Schulformen": sf, "OP_POKrz": po, "OP_Krz": krz, "OP_Abgangsart_B": ab_b, "OP_Abgangsart_NB": ab_nb,
        "OP_Art": art, "OP_Typ": typ, "OP_Bildungsgang": "B" if typ == "BA" else "A",
        "OP_Name": KEYS[("option", krz)]["meaning"], "OP_Jahrgaenge": jg,
        "OP_BKIndex": "-" + "-".join(indices) + "-" if indices else "", "OP_BKAnl_Typ": bk_typ,
        "OP_Reihenfolge": order[po], "gueltigVon": None, "gueltigBis": PO_VALID_UNTIL[po]})
LISTS["tessil3/pruefungsordnungen/optionen"] = optionen


# Rule texts of the examination objects. The state's own rule texts are not part of this
# system: these are plain stand-ins in the formula language (arguments %0, %1 ...) and simple
# SELECT rules (line 1 the statement with %0 for the student, line 2 the result type, line 3 the
# column or the conditions), enough for the computations to run and to be tested.
def punkte(sp, marked=True):
    cond = "R%s='+'" % sp if marked else "P%s<>''" % sp
    return "CASE WHEN %s THEN P%s+0 ELSE 0 END" % (cond, sp)


HALBJAHRE_Q = ["12_1", "12_2", "13_1", "13_2"]
SUMME_MARKIERT = " + ".join(punkte(sp) for sp in HALBJAHRE_Q)


def sql_regel(select, typ, result):
    return "\n".join([select, typ, result])


def regeln(po):
    rows = []

    def add(bed, fach, krz, text):
        rows.append({"PrfOrdnung": po, "AbiFach": fach, "Bedingung": bed, "AbiInfoKrz": krz, "AbiInfoText": text})

    # technical-college qualification, school part
    add("FHR", "A", "AnzRelKurse", "IIF(%0 + %1 >= 12, 1, 0)")
    add("FHR", "A", "AnzDefKurse", "IIF(%0 + %1 = 0, 1, 0)")
    add("FHR", "A", "AnzDefOK", "IIF((%0 <= 3) AND (%1 <= 1), 1, 0)")
    add("FHR", "G", "ZulBerSumme", "%0")
    add("FHR", "L", "ZulBerSumme", "%0 * 2")
    add("FHR", "A", "ZulEntscheidung", "IIF((%0 >= 55) AND (%1 >= 20), 1, 0)")
    add("FHR", "A", "GesPunktZahl", "%0 + %1")
    add("FHR", "A", "GesNote", "MAX(1, MIN(4, (17 - %0 / 19) / 3))")
    # Abitur: subject rows
    add("ABI", "A", "AbiFInZulBer", "1;2;3;4")
    for fach in ["1", "2", "3", "4", "S"]:
        weight = " * 2" if fach in ("1", "2") else ""
        add("ABI", fach, "ZulBer", "IIF(%0 + %1 + %2 + %3 > 0, (%0 + %1 + %2 + %3)" + weight + ", 0)")
        add("ABI", fach, "DSBer", "(%0 + %1 + %2 + %3) / 4")
        add("ABI", fach, "JG_DefizitBer", "12_1;12_2;13_1;13_2")
    for fach in ["1", "2", "3", "4"]:
        for bed in ["ABI", "BLL"]:
            add(bed, fach, "ZwStand", "%0 * 4")
            add(bed, fach, "GesErg", "IIF(%1 < 0, %0, (2 * %0 + 4 * %1) / 3)")
    for fach in ["1", "2", "3"]:
        add("ABI", fach, "MdlPrf", "IIF((%1 - %0 >= 4) OR (%0 - %1 >= 4), 1, 0)")
    add("ABI", "4", "MdlPrf", "0")
    # Abitur: admission and result
    add("ABI", "L", "ZulBerSumme", sql_regel(
        "SELECT SUM(%s) * 2 AS Summe FROM SchuelerAbiFaecher WHERE Schueler_ID=%%0 AND KursartAllg='LK'"
        % SUMME_MARKIERT, "Number", "Summe"))
    add("ABI", "G", "ZulBerSumme", sql_regel(
        "SELECT SUM(%s) AS Summe FROM SchuelerAbiFaecher WHERE Schueler_ID=%%0 AND KursartAllg<>'LK'"
        % SUMME_MARKIERT, "Number", "Summe"))
    for fach in ["3", "4"]:
        add("ABI", fach, "AnzahlMarkiertOK", sql_regel(
            "SELECT CASE WHEN COUNT(*) > 0 THEN 'J' ELSE 'N' END AS Markiert FROM SchuelerAbiFaecher "
            "WHERE Schueler_ID=%%0 AND AbiFach='%s' AND R13_1='+'" % fach, "Boolean", 'Markiert="J"'))
    add("ABI", "A", "AnzRelKurse", "IIF(%0 + %1 >= 35, 1, 0)")
    add("ABI", "A", "AnzDefKurse", "IIF((%0 <= 7) AND (%1 <= 3), 1, 0)")
    add("ABI", "A", "ZulEntscheIDung", "IIF(%0 + %1 >= 200, 1, 0)")
    for bed in ["ABI", "BLL"]:
        add(bed, "A", "AnzKurseMinPKt", sql_regel(
            "SELECT COUNT(*) AS Anzahl FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 AND AbiErgebnis >= 20",
            "Number", "Anzahl"))
        add(bed, "A", "AnzLKurseMinPKt", sql_regel(
            "SELECT COUNT(*) AS Anzahl FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 AND AbiFach IN ('1', '2') "
            "AND AbiErgebnis >= 20", "Number", "Anzahl"))
    add("ABI", "A", "SummeGesErg", sql_regel(
        "SELECT COALESCE(SUM(AbiErgebnis), 0) AS Summe FROM SchuelerAbiFaecher WHERE Schueler_ID=%0 "
        "AND AbiFach IN ('1', '2', '3', '4')", "Number", "Summe"))
    add("ABI", "A", "PruefBest", "IIF((%0 >= 1) AND (%1 >= 2) AND (%2 >= 100), 1, 0)")
    add("ABI", "A", "GesPunktZahl", "%0 + %1 + %2")
    add("ABI", "A", "GesNote", "MAX(1, MIN(4, (17 - %0 / 60) / 3))")
    add("ABI", "A", "Notensprung", "IIF(%0 > 1, 1, 0)")
    return rows


ABITURINFOS = [
    {"PrfOrdnung": "APO-GOSt(C)10/G9", "AbiFach": "1", "Bedingung": "LK", "AbiInfoKrz": "ABI-LK",
     "AbiInfoText": "Das erste und das zweite Abiturfach sind Leistungskurse.\\nSie werden schriftlich geprüft."},
    {"PrfOrdnung": "APO-GOSt(C)10/G9", "AbiFach": "3", "Bedingung": "GK", "AbiInfoKrz": "ABI-3",
     "AbiInfoText": "Das dritte Abiturfach ist ein Grundkurs und wird schriftlich geprüft."},
    {"PrfOrdnung": "APO-GOSt(C)10/G9", "AbiFach": "4", "Bedingung": "GK", "AbiInfoKrz": "ABI-4",
     "AbiInfoText": "Das vierte Abiturfach wird mündlich geprüft.\\nEs muss ein Grundkurs sein.\\NDie Prüfung dauert 20 bis 30 Minuten."},
    {"PrfOrdnung": "APO-GOSt(C)10/G9", "AbiFach": "", "Bedingung": "DEFIZIT", "AbiInfoKrz": "DEF-Q",
     "AbiInfoText": "In der Qualifikationsphase dürfen höchstens acht Kurse unter 5 Punkten liegen,\ndavon höchstens drei Leistungskurse."},
    {"PrfOrdnung": "APO-GOSt(C)10/G9", "AbiFach": "", "Bedingung": "PUNKTE", "AbiInfoKrz": "PKT-GES",
     "AbiInfoText": "Für die Zulassung sind mindestens 200 Punkte aus der Qualifikationsphase nötig."},
]
for po in ["APO-GOSt(C)10/G9", "APO-GOSt(B)10/G8", "APO-GOSt(C)10", "APO-WBK10-KL", "APO-WBK10-AG",
           "APO-BK-15/D-BAB"]:
    ABITURINFOS.extend(regeln(po))
LISTS["tessil3/abiturinfos"] = ABITURINFOS


# --- further lists ------------------------------------------------------------------------

LISTS["faecher/allgemein/sprachen/pruefungsniveaus"] = [
    {"id": i + 1, "kuerzel": k, "beschreibung": b, "gueltigVon": None, "gueltigBis": None}
    for i, (k, b) in enumerate([
        ("HA9", "Niveau des Hauptschulabschlusses nach Klasse 9"), ("HA10", "Niveau des Hauptschulabschlusses nach Klasse 10"),
        ("MSA", "Niveau des mittleren Schulabschlusses"), ("EF", "Niveau der Einführungsphase"),
    ])]
SCHULEN = [
    ("100011", "Städtische Grundschule am Park", "G", "44135", "Kelvstadt", "Parkstraße 3", "KST"),
    ("100023", "Städtisches Gymnasium an der Mühle", "GY", "44137", "Kelvstadt", "Mühlenweg 12", "KST"),
    ("100035", "Gesamtschule Nord", "GE", "44139", "Kelvstadt", "Nordring 40", "KST"),
    ("100047", "Berufskolleg für Technik und Wirtschaft", "BK", "44141", "Kelvstadt", "Am Hafen 7", "KST"),
    ("100059", "Realschule Altmarkt", "R", "44143", "Kelvstadt", "Altmarkt 1", "KST"),
    ("100061", "Hauptschule Süd", "H", "44145", "Kelvstadt", "Südweg 22", "KST"),
    ("190012", "Grundschule Lindenhof", "G", "45127", "Oberkelv", "Lindenallee 5", "OKV"),
    ("190024", "Gymnasium Oberkelv", "GY", "45128", "Oberkelv", "Schulstraße 2", "OKV"),
    ("190036", "Förderschule am Hang", "S", "45130", "Oberkelv", "Hangweg 9", "OKV"),
    ("190048", "Weiterbildungskolleg Oberkelv", "WB", "45131", "Oberkelv", "Kolleggasse 4", "OKV"),
]
# The schools carry the key of their school form.
SF_KEY = {k: key for key, k, _ in SCHULFORMEN}
LISTS["schule/allgemein/schulen"] = [
    {"SchulNr": nr, "ABez1": name, "ABez2": "", "ABez3": "", "SF": SF_KEY[sf], "PLZ": plz, "Ort": ort, "Strasse": strasse,
     "TelVorw": "0231", "Telefon": "555" + nr[-3:], "FaxVorw": "0231", "Fax": "556" + nr[-3:],
     "KurzBez": name[:40], "Email": nr + "@schule.kelv.de", "Ganztagsbetrieb": "J" if sf in ("G", "GE") else "N",
     "ArtDerTraegerschaft": "01", "SchultraegerNr": "9" + nr[1:3] + "000", "RegSchl": "05913" + nr[0],
     "Schulart": sf}
    for nr, name, sf, plz, ort, strasse, _ in SCHULEN]


def generated_schools(count=3200, seed=4711):
    """A few thousand schools of the state from a fixed seed, so that filter and sort of the
    school choice meet real amounts; numbers below 200000 after the hand-written ones."""
    import random
    rnd = random.Random(seed)
    places = [
        ("Kelvstadt", "441"), ("Oberkelv", "451"), ("Unterkelv", "452"), ("Kelvbrück", "453"), ("Altenmoor", "461"),
        ("Birkenfeld", "462"), ("Dornhagen", "463"), ("Eichstedt", "464"), ("Falkenau", "471"), ("Grünwalde", "472"),
        ("Hasselbach", "473"), ("Immenried", "474"), ("Jägersruh", "481"), ("Kalkwiesen", "482"), ("Lindenau", "483"),
        ("Moorbek", "484"), ("Neuhaven", "491"), ("Ostermark", "492"), ("Pfaffenrode", "493"), ("Quellental", "494"),
        ("Rabenstein", "501"), ("Sandkamp", "502"), ("Tannhausen", "503"), ("Uhlenbrock", "504"), ("Velde", "511"),
        ("Wiesbruch", "512"), ("Zwiesel am Kelv", "513"), ("Bad Kelvingen", "514"), ("Steinfurt-Kelv", "521"),
        ("Hohenkelv", "522"),
    ]
    streets = ["Schulstraße", "Hauptstraße", "Lindenallee", "Am Markt", "Kirchweg", "Bahnhofstraße", "Gartenstraße",
               "Mühlenweg", "Parkstraße", "Am Sportplatz", "Goethestraße", "Schillerplatz", "Ringstraße",
               "Waldweg", "Feldstraße", "Rosenweg", "Im Winkel", "Brunnenstraße", "An der Aue", "Kolpingstraße"]
    patrons = ["Anne Frank", "Geschwister Scholl", "Albert Schweitzer", "Marie Curie", "Heinrich Heine",
               "Clara Schumann", "Alexander von Humboldt", "Hildegard von Bingen", "Carl von Ossietzky",
               "Käthe Kollwitz", "Erich Kästner", "Sophie Scholl", "Johannes Gutenberg", "Lise Meitner"]
    kinds = [("G", 40, "Grundschule"), ("H", 6, "Hauptschule"), ("R", 7, "Realschule"),
             ("SK", 5, "Sekundarschule"), ("GE", 7, "Gesamtschule"), ("GY", 10, "Gymnasium"),
             ("S", 8, "Förderschule"), ("BK", 6, "Berufskolleg"), ("WB", 2, "Weiterbildungskolleg"),
             ("FW", 2, "Freie Waldorfschule"), ("PS", 1, "PRIMUS-Schule"), ("GM", 1, "Gemeinschaftsschule")]
    weights = [w for _, w, _ in kinds]
    rows = []
    nr = 100073
    for _ in range(count):
        sf, _, kind = rnd.choices(kinds, weights)[0]
        ort, plz = rnd.choice(places)
        if rnd.random() < 0.5:
            name = "%s %s" % (kind, rnd.choice(patrons)) if rnd.random() < 0.5 else "%s %s" % (kind, ort)
            extra = ""
        else:
            article = "Städtisches" if kind.endswith(("Gymnasium", "kolleg")) else "Städtische"
            name = "%s %s" % (article, kind) if rnd.random() < 0.6 else "%s %s-%s" % (kind, ort, rnd.choice(streets))
            extra = "%s %s" % (rnd.choice(["Standort", "Teilstandort", "Zweig"]), rnd.choice(streets)) \
                if rnd.random() < 0.2 else ""
        if sf == "FW":  # Waldorf schools are free schools, never a town's
            name, extra = "Freie Waldorfschule %s" % ort, ""
        number = "%06d" % nr
        code = "%02d" % rnd.randint(0, 99)
        rows.append({
            "SchulNr": number, "ABez1": name[:50], "ABez2": extra[:50], "ABez3": "", "SF": SF_KEY[sf],
            "PLZ": plz + code, "Ort": ort, "Strasse": "%s %d" % (rnd.choice(streets), rnd.randint(1, 120)),
            "TelVorw": "0" + plz + "1", "Telefon": "%d" % rnd.randint(10000, 999999),
            "FaxVorw": "0" + plz + "1" if rnd.random() < 0.8 else "",
            "Fax": "%d" % rnd.randint(10000, 999999) if rnd.random() < 0.8 else "",
            "KurzBez": name[:40], "Email": number + "@schule.kelv.de",
            "Ganztagsbetrieb": rnd.choice(["J", "N", ""]), "ArtDerTraegerschaft": rnd.choice(["01", "01", "01", "02"]),
            "SchultraegerNr": "9" + plz[:2] + "000", "RegSchl": "05" + plz[:3] + "1", "Schulart": sf})
        nr += 12 if nr + 12 < 200000 else 1
    return rows


LISTS["schule/allgemein/schulen"] += generated_schools()
# The demo schools of ovrak-server --demo (server/demo/schoolforms.cpp) of a catalogued school form,
# with their authority, so that the exports that name the school and its authority find both.
DEMO_SCHULEN = [
    ("110390", "Städtische Grundschule Lindenau-Nord", "G"),
    ("167520", "Städtische Realschule am Kelvufer", "R"),
    ("192310", "Gesamtschule Lindenau-Birkenfeld", "GE"),
    ("187240", "Städtisches Gymnasium am Lindenhof", "GY"),
    ("178620", "Berufskolleg Lindenau", "BK"),
    ("195430", "Weiterbildungskolleg Lindenau", "WB"),
]
LISTS["schule/allgemein/schulen"] += [
    {"SchulNr": nr, "ABez1": name, "ABez2": "", "ABez3": "", "SF": SF_KEY.get(sf, ""), "PLZ": "48300",
     "Ort": "Lindenau", "Strasse": "Schulstraße 1", "TelVorw": "04831", "Telefon": "555" + nr[-3:],
     "FaxVorw": "04831", "Fax": "556" + nr[-3:], "KurzBez": name[:40], "Email": nr + "@schule.kelv.de",
     "Ganztagsbetrieb": "N", "ArtDerTraegerschaft": "01", "SchultraegerNr": "948000", "RegSchl": "054831",
     "Schulart": sf}
    for nr, name, sf in DEMO_SCHULEN]
LISTS["schule/allgemein/schultraeger"] = [
    {"SchulNr": "910000", "ABez1": "Stadt Kelvstadt", "ArtDerTraegerschaft": "01", "SchultraegerNr": "910000",
     "RegSchl": "059131", "KurzBez": "Stadt Kelvstadt"},
    {"SchulNr": "920000", "ABez1": "Stadt Oberkelv", "ArtDerTraegerschaft": "01", "SchultraegerNr": "920000",
     "RegSchl": "059132", "KurzBez": "Stadt Oberkelv"},
    {"SchulNr": "930000", "ABez1": "Kreis Kelv-Land", "ArtDerTraegerschaft": "02", "SchultraegerNr": "930000",
     "RegSchl": "059140", "KurzBez": "Kreis Kelv-Land"},
    {"SchulNr": "948000", "ABez1": "Stadt Lindenau", "ArtDerTraegerschaft": "01", "SchultraegerNr": "948000",
     "RegSchl": "054831", "KurzBez": "Stadt Lindenau"},
]
LISTS["schueler/allgemein/herkuenfte"] = [
    {"kuerzel": k, "schulformen": sf, "beschreibung": b, "gueltigVon": None, "gueltigBis": bis}
    for k, sf, b, bis in [
        ("GS", ",G,PS,", "Grundschule", None), ("HS", ",H,", "Hauptschule", None), ("RS", ",R,", "Realschule", None),
        ("GY", ",GY,", "Gymnasium", None), ("GE", ",GE,", "Gesamtschule", None), ("SK", ",SK,", "Sekundarschule", None),
        ("FS", ",S,", "Förderschule", None), ("BK", ",BK,SB,", "Berufskolleg", None),
        ("AL", "", "Schule im Ausland", None), ("OS", ",OS,", "Orientierungsstufe (alt)", 2004),
    ]]
# The rights by the numbers the program tests (a right's number is what it guards, its name only
# tells the administrator so); "keine" and "admin" are groups the program leaves out.
LISTS["benutzer/allgemein/kompetenzgruppen"] = [
    {"id": i, "bezeichnung": b} for i, b in enumerate([
        "keine", "Schülerdaten", "Leistungsdaten", "Berichte", "Import und Export",
        "Schulverwaltung", "Lehrerdaten", "Datenbank", "Admin", "admin",
    ])]
LISTS["benutzer/allgemein/kompetenzen"] = [
    {"id": i, "gruppe_id": g, "bezeichnung": b} for i, g, b in [
        (11, 1, "Individualdaten ansehen"), (12, 1, "Schülerdaten ändern"), (13, 1, "Schüler löschen"),
        (14, 1, "Vermerke bearbeiten und löschen"), (15, 1, "KAoA-Daten bearbeiten"),
        (21, 2, "Leistungsdaten ansehen"), (22, 2, "Leistungsdaten der eigenen Klassen ändern"),
        (23, 2, "Leistungsdaten aller Klassen ändern"),
        (31, 3, "Reports drucken"), (32, 3, "Standard-Formulare drucken"),
        (33, 3, "Reports anlegen und bearbeiten"), (34, 3, "Reports ausschneiden und löschen"),
        (41, 4, "Daten importieren"), (42, 4, "Schülerdaten exportieren"), (43, 4, "Lehrerdaten exportieren"),
        (61, 5, "Menü Verwaltung aufrufen"), (62, 5, "Kataloge und Schuldaten ändern"),
        (73, 5, "Farben der Fachgruppen ändern"), (75, 5, "Personengruppen bearbeiten"),
        (82, 5, "Kataloge der Schülerkartei ändern"),
        (16, 6, "Einwilligungen der Lehrkräfte bearbeiten"), (91, 6, "Menü Lehrkräfte aufrufen"),
        (92, 6, "Personaldaten der Lehrkräfte ändern"), (93, 6, "Lehrkräfte löschen"),
        (94, 6, "Lehrerdetails ansehen"), (95, 6, "Schulbezogene Lehrerdaten ändern"),
        (142, 7, "Datenbank wiederherstellen"), (143, 7, "Datenbank sichern"),
    ]]


def abgang(kuerzel, beschreibung, zul_list):
    return {"kuerzel": kuerzel, "historie": [{"beschreibung": beschreibung, "zulaessig": zul_list}]}


def z(sf, gl, jg):
    return {"schulform": sf, "gliederung": gl, "jahrgaenge": jg}


# General leaving kinds: one letter per qualification, the letters that the vocational codes
# carry in second place.
SEK_ALLE = ["H", "R", "SK", "GE", "GY", "PS", "GM"]
LISTS["schule/allgemein/abgangsarten/allgemeinbildend"] = {"eintraege": [
    abgang("A", "ohne Abschluss", [z(sf, None, ["09", "10"]) for sf in SEK_ALLE] + [z("S", None, ["09", "10"])]),
    abgang("B", "Erster Schulabschluss", [z(sf, None, ["09", "10"]) for sf in SEK_ALLE]),
    abgang("D", "Erweiterter Erster Schulabschluss", [z(sf, None, ["10"]) for sf in SEK_ALLE]),
    abgang("F", "Mittlerer Schulabschluss", [z(sf, None, ["10"]) for sf in SEK_ALLE] + [z("GY", "G8", ["EF"])]),
    {"kuerzel": "G", "historie": [
        {"beschreibung": "Mittlerer Schulabschluss mit Qualifikation",
         "zulaessig": [z("GY", "G9", ["10"]), z("GE", None, ["10"]), z("R", None, ["10"])]},
        {"beschreibung": "Fachoberschulreife mit Qualifikationsvermerk",
         "zulaessig": [z("GY", "G9", ["EF"]), z("ge", None, ["EF"])]},
    ]},
    abgang("H", "Schulischer Teil der Fachhochschulreife",
           [z("GY", "G9", ["Q1", "Q2"]), z("GE", None, ["Q1", "Q2"]), z("WB", "KL", ["Q1", "Q2"]), z("WB", "AG", ["Q1", "Q2"])]),
    abgang("K", "Allgemeine Hochschulreife",
           [z("GY", "G9", ["Q2"]), z("GY", "G8", ["Q2"]), z("GE", None, ["Q2"]), z("WB", "KL", ["Q2"]), z("WB", "AG", ["Q2"])]),
]}
# Vocational leaving codes: digit (how the course ended) and the letter of the general qualification.
BK_CODES = [
    ("0A", "ohne allgemeinbildenden Abschluss"), ("0D", "Erweiterter Erster Schulabschluss"), ("0F", "Mittlerer Schulabschluss"),
    ("0G", "Mittlerer Schulabschluss mit Qualifikation"), ("0H", "schulischer Teil der Fachhochschulreife"),
    ("0K", "Allgemeine Hochschulreife"), ("1A", "Abgang nach Versetzung, ohne weiteren Abschluss"),
    ("1P", "Abgang nach der Fachoberschule Klasse 11 mit Praktikum"),
    ("2A", "berufliche Grundbildung ohne Qualifikationsvermerk"), ("2F", "berufliche Grundbildung und Mittlerer Schulabschluss"),
    ("2G", "berufliche Grundbildung und Mittlerer Schulabschluss mit Qualifikation"),
    ("3A", "Berufsschulabschluss ohne weiteren Abschluss"), ("3D", "Berufsschulabschluss und Erweiterter Erster Schulabschluss"),
    ("3F", "Berufsschulabschluss und Mittlerer Schulabschluss"),
    ("3G", "Berufsschulabschluss und Mittlerer Schulabschluss mit Qualifikation"), ("3J", "Berufsschulabschluss und Fachhochschulreife"),
    ("4A", "berufliche Kenntnisse ohne weiteren Abschluss"), ("4D", "berufliche Kenntnisse und Erweiterter Erster Schulabschluss"),
    ("4F", "berufliche Kenntnisse und Mittlerer Schulabschluss"),
    ("4G", "berufliche Kenntnisse und Mittlerer Schulabschluss mit Qualifikation"),
    ("4H", "schulischer Teil der Fachhochschulreife (Berufsfachschule)"), ("4J", "Fachhochschulreife (Fachoberschule in Teilzeit)"),
    ("5A", "Berufsabschluss ohne weiteren Abschluss"), ("5D", "Berufsabschluss und Erweiterter Erster Schulabschluss"),
    ("5F", "Berufsabschluss und Mittlerer Schulabschluss"), ("5G", "Berufsabschluss und Mittlerer Schulabschluss mit Qualifikation"),
    ("5J", "Berufsabschluss und Fachhochschulreife"), ("6A", "Fachschulabschluss ohne weiteren Abschluss"),
    ("6F", "Fachschulabschluss und Mittlerer Schulabschluss"), ("6J", "Fachschulabschluss und Fachhochschulreife"),
    ("7A", "Abgang aus der Fachoberschule ohne Abschluss"), ("7D", "Fachoberschule, Erweiterter Erster Schulabschluss"),
    ("8D", "Fachoberschule Klasse 12, Erweiterter Erster Schulabschluss"), ("8J", "Fachhochschulreife (Fachoberschule)"),
    ("8K", "Allgemeine Hochschulreife (Fachoberschule Klasse 13)"), ("8Q", "fachgebundene Hochschulreife (Fachoberschule Klasse 13)"),
    ("9A", "Abgang ohne Abschluss nach Wiederholung"),
]
# Which annexes a code's first digit belongs to; 0, 1 and 9 occur everywhere.
BK_ANLAGEN = {"2": "AB", "3": "A", "4": "BC", "5": "BC", "6": "E", "7": "C", "8": "CD"}


def bk_jahrgaenge(extra):
    a = extra["abschluesse"]
    a = a[0] if isinstance(a, list) else a
    von, bis = int(a["jahrgangVon"][-2:]), int(a["jahrgangBis"][-2:])
    return ["%02d" % j for j in range(von, bis + 1)]


BK_BRANCHES = [(k, forms, extra) for k, _, forms, extra in GLIEDERUNGEN if extra.get("istBK")]
LISTS["schule/allgemein/abgangsarten/berufsbildend"] = {"eintraege": [
    abgang(code, b, [z(sf, g, bk_jahrgaenge(extra)) for g, forms, extra in BK_BRANCHES
                     if g[0] in BK_ANLAGEN.get(code[0], "ABCDE") for sf in forms])
    for code, b in BK_CODES]}

LISTS["schueler/allgemein/herkunftsarten"] = [
    {"id": i + 1, "kuerzel": k, "gueltigBis": bis, "bezeichnungen": [
        {"schulform": sf, "kurzBezeichnung": kb, "bezeichnung": b} for sf in forms]}
    for i, (k, kb, b, forms, bis) in enumerate([
        ("1", "Neuaufnahme", "Neuaufnahme aus einer Schule derselben Schulform", ["G", "H", "R", "SK", "GE", "GY", "BK"], None),
        ("2", "Schulwechsel", "Aufnahme nach Wechsel der Schulform", ["H", "R", "SK", "GE", "GY"], None),
        ("3", "Ausland", "Aufnahme aus dem Ausland", ["G", "H", "R", "SK", "GE", "GY", "BK", "WB"], None),
        ("4", "Wiederaufnahme", "Wiederaufnahme nach Unterbrechung", ["BK", "WB"], "kein Ende"),
        ("5", "Umschulung", "Umschulung (alt)", ["H", "R"], 2003),
    ])]
LISTS["schule/allgemein/berufskolleg/fachklassen"] = {"indizes": [
    {"index": 10, "fachklassen": [
        {"schluessel": "101", "schluessel2": "00", "historie": [
            {"gueltigVon": 2010, "gueltigBis": None, "ebene1": "02", "ebene2": "10", "ebene3": "01",
             "bezeichnung": "Elektroniker/-in für Betriebstechnik", "bezeichnungM": "Elektroniker für Betriebstechnik",
             "bezeichnungW": "Elektronikerin für Betriebstechnik"}]},
        {"schluessel": "102", "schluessel2": "00", "historie": [
            {"gueltigVon": 2008, "gueltigBis": None, "ebene1": "02", "ebene2": "11", "ebene3": "01",
             "bezeichnung": "Industriemechaniker/-in", "bezeichnungM": "Industriemechaniker",
             "bezeichnungW": "Industriemechanikerin"}]},
        {"schluessel": "201", "schluessel2": "00", "historie": [
            {"gueltigVon": 2005, "gueltigBis": 0, "ebene1": "03", "ebene2": "20", "ebene3": "01",
             "bezeichnung": "Kaufmann/-frau im Einzelhandel (alt)", "bezeichnungM": "Kaufmann im Einzelhandel",
             "bezeichnungW": "Kauffrau im Einzelhandel"},
            {"gueltigVon": 2020, "ebene1": "03", "ebene2": "20", "ebene3": "01",
             "bezeichnung": "Kaufmann/-frau im Einzelhandel", "bezeichnungM": "Kaufmann im Einzelhandel",
             "bezeichnungW": "Kauffrau im Einzelhandel"}]},
        {"schluessel": "202", "schluessel2": "01", "historie": [
            {"gueltigVon": 2014, "gueltigBis": None, "ebene1": "03", "ebene2": "21", "ebene3": "01",
             "bezeichnung": "Kaufmann/-frau für Büromanagement", "bezeichnungM": "Kaufmann für Büromanagement",
             "bezeichnungW": "Kauffrau für Büromanagement"}]},
    ]},
    {"index": 31, "fachklassen": [
        {"schluessel": "301", "schluessel2": "00", "historie": [
            {"gueltigVon": 2015, "gueltigBis": None, "ebene1": "04", "ebene2": "30", "ebene3": "01",
             "bezeichnung": "Staatlich geprüfte/-r Assistent/-in für Informatik",
             "bezeichnungM": "Staatlich geprüfter Assistent für Informatik",
             "bezeichnungW": "Staatlich geprüfte Assistentin für Informatik"}]},
    ]},
]}
STRASSEN = []
for ort, names in [
    ("Kelvstadt", ["Parkstraße", "Mühlenweg", "Nordring", "Am Hafen", "Altmarkt", "Südweg", "Bahnhofstraße",
                   "Lindenstraße", "Schillerstraße", "Goethestraße", "Kirchplatz", "Rosenweg", "Birkenallee"]),
    ("Oberkelv", ["Lindenallee", "Schulstraße", "Hangweg", "Kolleggasse", "Bahnhofstraße", "Marktplatz"]),
    ("Unterkelv", ["Dorfstraße", "Feldweg", "Am Bach"]),
]:
    for name in names:
        STRASSEN.append({"Strasse": name, "Ort": ort})
STRASSEN.append({"Strasse": "Bahnhofstraße", "Ort": "Kelvstadt"})  # delivered twice by the land registry
LISTS["allgemein/strassen"] = STRASSEN
LISTS["tessil3/reporting"] = [{'name': 'Schueler',
  'datenart': 'Schüler',
  'master': '',
  'masterattribut': '',
  'mastertyp': '',
  'linkattribut': '',
  'attribute': [{'name': 'id', 'typ': 'Integer'},
                {'name': 'nachname', 'typ': 'String'},
                {'name': 'vorname', 'typ': 'String'},
                {'name': 'geburtsdatum', 'typ': 'Date'},
                {'name': 'klasse', 'typ': 'String'},
                {'name': 'volljaehrig', 'typ': 'Boolean'}]},
 {'name': 'Schueler_Erzieher',
  'datenart': 'Schüler',
  'master': 'Schueler',
  'masterattribut': 'id',
  'mastertyp': 'Integer',
  'linkattribut': 'idSchueler',
  'attribute': [{'name': 'idSchueler', 'typ': 'Integer'},
                {'name': 'name1', 'typ': 'String'},
                {'name': 'vorname1', 'typ': 'String'}]},
 {'name': 'Schueler_Leistungen',
  'datenart': 'Schüler',
  'master': 'Schueler',
  'masterattribut': 'id',
  'mastertyp': 'Integer',
  'linkattribut': 'idSchueler',
  'attribute': [{'name': 'idSchueler', 'typ': 'Integer'},
                {'name': 'fach', 'typ': 'String'},
                {'name': 'note', 'typ': 'String'},
                {'name': 'bezeichnung', 'typ': 'Memo'},
                {'name': 'aufZeugnis', 'typ': 'Boolean'},
                {'name': 'warndatum', 'typ': 'Date'},
                {'name': 'wochenstunden', 'typ': 'Number'},
                {'name': 'kursart', 'typ': 'Kuerzel'}]},
 {'name': 'Schueler_Lernabschnitte',
  'datenart': 'Schuelerlernabschnitt',
  'master': 'Schuelerlernabschnitte',
  'masterattribut': 'id',
  'mastertyp': 'Integer',
  'linkattribut': 'idLernabschnitt',
  'attribute': [{'name': 'idLernabschnitt', 'typ': 'Integer'},
                {'name': 'idSchueler', 'typ': 'Integer'},
                {'name': 'jahr', 'typ': 'Integer'},
                {'name': 'abschnitt', 'typ': 'Integer'},
                {'name': 'klasse', 'typ': 'String'},
                {'name': 'jahrgang', 'typ': 'String'},
                {'name': 'fehlstunden', 'typ': 'Integer'}]},
 {'name': 'Schueler_Vermerke',
  'datenart': 'Schüler',
  'master': 'Schueler',
  'masterattribut': 'id',
  'mastertyp': 'Integer',
  'linkattribut': 'idSchueler',
  'attribute': []},
 {'name': 'Lehrer',
  'datenart': 'Lehrkräfte',
  'master': '',
  'masterattribut': '',
  'mastertyp': '',
  'linkattribut': '',
  'attribute': [{'name': 'id', 'typ': 'Integer'},
                {'name': 'kuerzel', 'typ': 'String'},
                {'name': 'nachname', 'typ': 'String'}]}]


def list_file(path):
    return path.replace("/", "_") + ".json"


def served_values(doc, member):
    """Every value of the member anywhere in a document (history elements, list rows, nested entries)."""
    found = set()
    stack = [doc]
    while stack:
        node = stack.pop()
        if isinstance(node, dict):
            if isinstance(node.get(member), str):
                found.add(node[member])
            stack.extend(node.values())
        elif isinstance(node, list):
            stack.extend(node)
    return found


def check_keys():
    """Every key of keys.tsv that a served catalogue must hold is there with exactly its spelling."""
    missing = []
    for (kind, key), row in sorted(KEYS.items()):
        where, _, member = row["catalogue"].partition(":")
        if where.startswith("types/"):
            doc = TYPES.get(where[len("types/"):])
        elif where.startswith("lists/"):
            doc = LISTS.get(where[len("lists/"):])
        else:
            continue  # rows of the school database, written by the demo school
        if doc is None or key not in served_values(doc, member):
            missing.append("%s %s (%s)" % (kind, key, row["catalogue"]))
    return missing


# --- vocational rules: regulation versions, sections and subject groups ---------------------
# The vocational rules choose by the regulation text and adapt their keys to its version: one
# regulation each of the versions 2011 and 2013 beside those of 2015, with the options of their
# 2015 counterparts. Subject groups 30 and 40 are set aside by the final-examination rules, 1700
# marks the theses of the technical schools.
for po, base, name, sgl, jg in [
        ("APO-BK-11/B", "APO-BK-15/B", "APO-BK Anlage B, Berufsfachschule (2011)", "-B01-B02-B03-B06-B07-B08-B09-B10-", "-01-02-"),
        ("APO-BK-13/C-BFS-BK", "APO-BK-15/C-BFS-BK", "APO-BK Anlage C, Berufsfachschule mit beruflichen Kenntnissen (2013)", "-C03-C13-", "-01-02-03-")]:
    LISTS["tessil3/pruefungsordnungen"].append({"PO_Schulform": "BK", "PO_Krz": po, "PO_Name": name, "PO_SGL": sgl,
                                                "PO_Jahrgaenge": jg, "gueltigVon": int("20" + po[7:9]), "gueltigBis": None})
    PO_VALID_UNTIL[po] = None
    version = po[:9]
    for o in [o for o in optionen if o["OP_POKrz"] == base]:
        n = dict(o)
        n["OP_POKrz"] = po
        n["OP_Krz"] = o["OP_Krz"].replace("APO-BK-15", version, 1)
        n["OP_Name"] = o["OP_Name"] + " (" + version + ")"
        n["OP_Schulformen"] = "-BK-SB-"
        optionen.append(n)
# The technical school of the second demo class also takes the options of annex E.
for o in optionen:
    if o["OP_POKrz"] == "APO-BK-15/E":
        o["OP_BKAnl_Typ"] = "-E01-E03-E13-"
for nr, (b, text) in enumerate([("BD", "Differenzierungsbereich"), ("BE", "Ergänzende Angebote"),
                                 ("BF", "Abschlussarbeiten der Fachschule")]):
    key = ["30", "40", "1700"][nr]
    i = len(TYPES["Fachgruppe"]["daten"]) + 1
    TYPES["Fachgruppe"]["daten"].append(entry(b, [hist(i, key, b, text, sortierung=i * 10,
                                                       farbe={"red": 235, "green": 235, "blue": 250},
                                                       schulformen=BERUF)], i))
# Part-time technical school of the second year (its thesis count depends on the vocational class).
GLIEDERUNGEN.append(("E03", "Fachschule – Weiterbildung in Teilzeit, zweijährig", ["BK"],
                     {"istBK": True, "bkAnlage": "E", "bkTyp": "03", "istVK": False,
                      "abschluesse": [{"berufsbildend": "Staatlich geprüft", "allgemeinbildend": "FHR",
                                       "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_02"}]}))
h = hist(len(gl) + 1, "E03", "E03", GLIEDERUNGEN[-1][1], istBK=False, istAuslaufend=False, istAusgelaufen=False,
         istVK=False, schulformen=["BK"])
h.update(GLIEDERUNGEN[-1][3])
gl.append(entry("E03", [h], len(gl) + 1))
# Subjects of the vocational examinations: practical lessons and the theses of the technical schools.
for key, text in [("FP", "Fachpraxis"), ("FA", "Facharbeit")]:
    faecher.append(entry(key, [hist(len(faecher) + 1, key, key, text, fachgruppe="BB", aufgabenfeld="",
                                    istFremdsprache=False, istHKFS=False, istAusRegUFach=False,
                                    istErsatzPflichtFS=False, istKonfKoop=False, zulaessig=zul("BK"))],
                       len(faecher) + 1))
# Vocational classes whose identifiers the rules of annexes C and E compare.
for eintrag in LISTS["schule/allgemein/berufskolleg/fachklassen"]["indizes"]:
    if eintrag["index"] == 31:
        eintrag["fachklassen"].append(
            {"schluessel": "114", "schluessel2": "00", "kennung": "10-114-00", "historie": [
                {"gueltigVon": 2015, "gueltigBis": None, "ebene1": "02", "ebene2": "10", "ebene3": "01",
                 "bezeichnung": "Staatlich geprüfte/-r Assistent/-in für Elektrotechnik",
                 "bezeichnungM": "Staatlich geprüfter Assistent für Elektrotechnik",
                 "bezeichnungW": "Staatlich geprüfte Assistentin für Elektrotechnik"}]})
LISTS["schule/allgemein/berufskolleg/fachklassen"]["indizes"].append(
    {"index": 62, "fachklassen": [
        {"schluessel": "108", "schluessel2": "00", "kennung": "220-108-00", "historie": [
            {"gueltigVon": 2015, "gueltigBis": None, "ebene1": "02", "ebene2": "10", "ebene3": "01",
             "bezeichnung": "Staatlich geprüfte/-r Techniker/-in (Elektrotechnik)",
             "bezeichnungM": "Staatlich geprüfter Techniker (Elektrotechnik)",
             "bezeichnungW": "Staatlich geprüfte Technikerin (Elektrotechnik)"}]}]})


def main():
    missing = check_keys()
    if missing:
        sys.exit("keys.tsv names keys that the catalogues lack:\n  " + "\n  ".join(missing))
    types_dir = os.path.join(HERE, "types")
    lists_dir = os.path.join(HERE, "lists")
    for d in (types_dir, lists_dir):
        os.makedirs(d, exist_ok=True)
        for f in os.listdir(d):
            os.remove(os.path.join(d, f))
    files = []
    for name, doc in sorted(TYPES.items()):
        with open(os.path.join(types_dir, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
        files.append("types/" + name + ".json")
    for path, doc in sorted(LISTS.items()):
        with open(os.path.join(lists_dir, list_file(path)), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
        files.append("lists/" + list_file(path))
    with open(os.path.join(HERE, "catalogues.qrc"), "w", encoding="utf-8") as f:
        f.write("<RCC>\n    <qresource prefix=\"/ovrak/catalogues\">\n")
        for name in files:
            f.write("        <file>%s</file>\n" % name)
        f.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
