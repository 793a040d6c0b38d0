#!/usr/bin/env python3
"""The state's key catalogues and the server lists of ovrak-server, written once here.

Run from this folder after a change:  python3 generate.py
It rewrites types/*.json (the catalogue documents served as /types/<name>.json),
lists/*.json (the lists below /db/<schema>/) and catalogues.qrc.
"""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))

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
    jg.append(entry("JAHRGANG_" + k, [hist(n, k, k, "Jahrgang " + k, schulformen=PRIMAR)], n)); n += 1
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

# Subject groups: key, abbreviation, name, order, colour, school forms.
FACHGRUPPEN = [
    ("1", "D", "DE", "Deutsch", (255, 230, 153)),
    ("2", "FS", "FS", "Fremdsprachen", (204, 229, 255)),
    ("3", "M", "MA", "Mathematik", (255, 204, 204)),
    ("4", "NW", "NW", "Naturwissenschaften", (204, 255, 204)),
    ("5", "GW", "GL", "Gesellschaftswissenschaften", (255, 229, 204)),
    ("6", "RE", "REL", "Religion und Philosophie", (229, 204, 255)),
    ("7", "KU", "MS", "Musisch-künstlerischer Bereich", (255, 204, 255)),
    ("8", "SP", "SP", "Sport", (204, 255, 255)),
    ("9", "WL", "WL", "Wahlpflicht und Arbeitslehre", (240, 240, 240)),
    ("10", "SU", "SU", "Sachunterricht", (255, 255, 204)),
    ("11", "BB", "BB", "Berufsbezogener Lernbereich", (220, 220, 255)),
    ("12", "FÜ", "FÜ", "Förderunterricht", (230, 230, 230)),
]
TYPES["Fachgruppe"] = {"daten": [
    entry(b, [hist(i + 1, key, krz, text, sortierung=(i + 1) * 10,
                   farbe={"red": r, "green": g, "blue": bl},
                   schulformen=(["G", "PS", "S", "FW", "HI"] if b == "SU" else
                                BERUF if b == "BB" else ALL_SF))], i + 1)
    for i, (key, b, krz, text, (r, g, bl)) in enumerate(FACHGRUPPEN)
]}

GY_GL = [{"schulform": "GY", "gliederung": None}]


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
# key, text, group, task field, flags (F foreign language, H heritage language, A outside
# regular lessons, E replaces the compulsory foreign language, K confessional co-operation), forms
FAECHER = [
    ("D", "Deutsch", "D", "1", "", GENERAL + BERUF),
    ("M", "Mathematik", "M", "3", "", GENERAL + BERUF),
    ("E", "Englisch", "FS", "1", "F", GENERAL + BERUF),
    ("F", "Französisch", "FS", "1", "F", SEK),
    ("L", "Latein", "FS", "1", "F", ["GY", "GE", "SK", "FW"]),
    ("S", "Spanisch", "FS", "1", "F", ["GY", "GE", "SK", "R", "BK", "WB"]),
    ("I", "Italienisch", "FS", "1", "F", ["GY", "GE"]),
    ("N", "Niederländisch", "FS", "1", "F", ["GY", "GE", "R", "SK"]),
    ("R", "Russisch", "FS", "1", "F", ["GY", "GE"]),
    ("G", "Griechisch, Altgriechisch", "FS", "1", "F", ["GY"]),
    ("TH", "Türkisch (herkunftssprachlicher Unterricht)", "FS", "", "FH", ["G", "H", "R", "SK", "GE", "GY", "PS"]),
    ("AH", "Arabisch (herkunftssprachlicher Unterricht)", "FS", "", "FH", ["G", "H", "R", "SK", "GE", "GY", "PS"]),
    ("TE", "Türkisch als Ersatz der Pflichtfremdsprache", "FS", "1", "FHE", ["H", "R", "SK", "GE"]),
    ("PH", "Physik", "NW", "3", "", SEK + BERUF),
    ("CH", "Chemie", "NW", "3", "", SEK + BERUF),
    ("BI", "Biologie", "NW", "3", "", SEK + BERUF),
    ("IF", "Informatik", "NW", "3", "", SEK + BERUF),
    ("GE", "Geschichte", "GW", "2", "", SEK),
    ("EK", "Erdkunde", "GW", "2", "", SEK),
    ("PK", "Politik", "GW", "2", "", ["H", "R", "SK", "GE", "PS", "GM", "GY", "S"]),
    ("SW", "Sozialwissenschaften", "GW", "2", "", ["GY", "GE", "SK", "WB", "BK"]),
    ("PA", "Pädagogik", "GW", "2", "", ["GY", "GE", "BK"]),
    ("PL", "Philosophie", "RE", "2", "", ["GY", "GE", "SK", "WB", "BK"]),
    ("PP", "Praktische Philosophie", "RE", "", "", ["H", "R", "SK", "GE", "PS", "GM", "GY", "S"]),
    ("ER", "Evangelische Religionslehre", "RE", "2", "K", GENERAL + BERUF),
    ("KR", "Katholische Religionslehre", "RE", "2", "K", GENERAL + BERUF),
    ("IR", "Islamischer Religionsunterricht", "RE", "2", "", ["G", "H", "R", "SK", "GE", "GY"]),
    ("KU", "Kunst", "KU", "1", "", GENERAL),
    ("MU", "Musik", "KU", "1", "", GENERAL),
    ("SP", "Sport", "SP", "", "", GENERAL + BERUF),
    ("AL", "Arbeitslehre", "WL", "", "", ["H", "GE", "SK", "S"]),
    ("TC", "Technik", "WL", "3", "", ["H", "R", "GE", "SK", "GY", "BK"]),
    ("HW", "Hauswirtschaft", "WL", "", "", ["H", "GE", "SK", "S"]),
    ("WI", "Wirtschaft", "WL", "2", "", ["R", "GE", "SK", "GY", "BK"]),
    ("SU", "Sachunterricht", "SU", "", "", ["G", "PS", "S", "FW", "HI"]),
    ("FÖ", "Förderunterricht", "FÜ", "", "A", ["G", "H", "R", "SK", "GE", "PS", "GY", "S"]),
    ("BW", "Betriebswirtschaftslehre", "BB", "2", "", [("BK", "A01"), ("BK", "B01"), ("BK", "C01"), ("BK", "D01"), ("SB", "A01")]),
    ("VW", "Volkswirtschaftslehre", "BB", "2", "", [("BK", "C01"), ("BK", "D01")]),
    ("DV", "Datenverarbeitung", "BB", "3", "", [("BK", g) for g in ["A01", "A02", "B01", "C01", "D01"]]),
]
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

# Branches: key, text, school forms, vocational college data.
GLIEDERUNGEN = [
    ("***", "Ohne Gliederung", [sf for sf in ALL_SF if sf not in ("BK", "SB", "GY")], {}),
    ("G9", "Gymnasium, neunjähriger Bildungsgang", ["GY"], {}),
    ("G8", "Gymnasium, achtjähriger Bildungsgang", ["GY"], {"istAuslaufend": True, "istAusgelaufen": True}),
    ("AG", "Abendgymnasium", ["WB"], {}),
    ("KL", "Kolleg", ["WB"], {}),
    ("A01", "Berufsschule – Fachklassen des dualen Systems", ["BK", "SB"],
     {"istBK": True, "bkAnlage": "A", "bkTyp": "01", "bkIndex": "10",
      "abschluesse": {"berufsbildend": "Berufsabschluss", "allgemeinbildend": "HA10",
                      "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_04"}}),
    ("A02", "Berufsschule – Ausbildungsvorbereitung", ["BK", "SB"],
     {"istBK": True, "bkAnlage": "A", "bkTyp": "02", "bkIndex": "11", "istVK": True,
      "abschluesse": {"berufsbildend": "", "allgemeinbildend": "HA9",
                      "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_01"}}),
    ("B01", "Berufsfachschule – Berufliche Kenntnisse und Hauptschulabschluss", ["BK"],
     {"istBK": True, "bkAnlage": "B", "bkTyp": "01", "bkIndex": "22", "istVK": True,
      "abschluesse": {"berufsbildend": "Berufliche Kenntnisse", "allgemeinbildend": "HA10",
                      "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_01"}}),
    ("C01", "Berufsfachschule – Berufsabschluss und Fachhochschulreife", ["BK"],
     {"istBK": True, "bkAnlage": "C", "bkTyp": "01", "bkIndex": "31", "istVK": True,
      "abschluesse": {"berufsbildend": "Berufsabschluss", "allgemeinbildend": "FHR",
                      "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_03"}}),
    ("D01", "Berufliches Gymnasium – Allgemeine Hochschulreife", ["BK"],
     {"istBK": True, "bkAnlage": "D", "bkTyp": "01", "bkIndex": "41", "istVK": True,
      "abschluesse": {"berufsbildend": "Berufliche Kenntnisse", "allgemeinbildend": "AHR",
                      "jahrgangVon": "JAHRGANG_11", "jahrgangBis": "JAHRGANG_13"}}),
    ("E01", "Fachschule", ["BK"],
     {"istBK": True, "bkAnlage": "E", "bkTyp": "01", "istVK": True,
      "abschluesse": [{"berufsbildend": "Staatlich geprüft", "allgemeinbildend": "FHR",
                       "jahrgangVon": "JAHRGANG_01", "jahrgangBis": "JAHRGANG_02"}]}),
]
gl = []
for i, (k, text, forms, extra) in enumerate(GLIEDERUNGEN):
    h = hist(i + 1, k, k, text, istBK=False, istAuslaufend=False, istAusgelaufen=False, istVK=False,
             schulformen=forms)
    h.update(extra)
    h.setdefault("abschluesse", {"berufsbildend": "", "allgemeinbildend": "", "jahrgangVon": "", "jahrgangBis": ""})
    gl.append(entry(k, [h], i + 1))
TYPES["Schulgliederung"] = {"daten": gl}

KURSARTEN = [
    ("PUK", "Pflichtunterricht im Klassenverband", "00", ALL_SF),
    ("GK", "Grundkurs", "01", ["GY", "GE", "SK", "WB", "BK", "FW"]),
    ("LK", "Leistungskurs", "02", ["GY", "GE", "SK", "WB", "BK", "FW"]),
    ("E", "Erweiterungskurs", "03", ["GE", "SK", "PS", "GM"]),
    ("G", "Grundkurs (Fachleistungsdifferenzierung)", "04", ["GE", "SK", "PS", "GM"]),
    ("ZK", "Zusatzkurs", "05", ["GY", "GE", "SK"]),
    ("WPI", "Wahlpflichtunterricht", "06", SEK),
    ("VTF", "Vertiefungskurs", "07", ["GY", "GE", "SK"]),
    ("PJK", "Projektkurs", "08", ["GY", "GE", "SK"]),
    ("AGK", "Arbeitsgemeinschaft", "09", ALL_SF),
]
TYPES["ZulaessigeKursart"] = {"daten": [
    entry(k, [hist(i + 1, k, k, t, nummer=num, zulaessig=zul(*f))], i + 1) for i, (k, t, num, f) in enumerate(KURSARTEN)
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
VERS = []
for sf in ["G", "H", "R", "SK", "GE", "GY", "PS", "S", "BK", "WB"]:
    for i, (nr, klartext, stat, neu) in enumerate([
        ("1", "versetzt", "V", "V"), ("2", "nicht versetzt", "N", "N"), ("3", "freiwillige Wiederholung", "W", "W"),
        ("4", "Versetzung ausgesetzt", "A", "A"), ("5", "überwiesen", "U", "U"), ("6", "versetzt nach Nachprüfung", "P", "NP"),
    ]):
        VERS.append({"Nr": nr, "Klartext": klartext, "StatistikKrz": stat, "Sortierung": (i + 1) * 10, "Schulform": sf,
                     "StatistikKrzNeu": neu, "gueltigVon": None, "gueltigBis": None})
LISTS["tessil3/versetzungsvermerke"] = VERS
LISTS["tessil3/dqr_niveaus"] = [
    {"Gliederung": g, "FKS": f, "DQR_Niveau": n} for g, f, n in [
        ("A01", "10001", 4), ("A01", "10002", 4), ("A02", "10100", 1), ("B01", "22001", 2),
        ("C01", "31001", 4), ("D01", "41001", 4), ("E01", "51001", 6),
    ]]
LISTS["tessil3/datenarten"] = [
    {"DatenartKrz": k, "Datenart": d, "Tabellenname": t, "Reihenfolge": i + 1} for i, (k, d, t) in enumerate([
        ("SCH", "Schülerstammdaten", "Schueler"), ("ERZ", "Erziehungsberechtigte", "SchuelerErzAdr"),
        ("LEI", "Leistungsdaten", "SchuelerLeistungsdaten"), ("ABS", "Lernabschnitte", "SchuelerLernabschnittsdaten"),
        ("LEH", "Lehrkräfte", "K_Lehrer"), ("KLA", "Klassen", "Klassen"),
    ])]
# Texts of SQL that the export runs to show a value: single SELECT statements only.
LISTS["tessil3/export/csv"] = [
    {"DatenartKrz": "SCH", "Feldname": "Name", "AnzeigeText": "Nachname", "Feldtyp": "C", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "", "LookupSQLText": ""},
    {"DatenartKrz": "SCH", "Feldname": "Vorname", "AnzeigeText": "Vorname", "Feldtyp": "C", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "", "LookupSQLText": ""},
    {"DatenartKrz": "SCH", "Feldname": "Geburtsdatum", "AnzeigeText": "Geburtsdatum", "Feldtyp": "D", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "", "LookupSQLText": ""},
    {"DatenartKrz": "SCH", "Feldname": "Geschlecht", "AnzeigeText": "Geschlecht", "Feldtyp": "C", "Feldwerte": "3,4,5,6",
     "Ergebniswerte": "m,w,d,x", "LookupFeldname": "", "LookupSQLText": ""},
    {"DatenartKrz": "SCH", "Feldname": "Religion_ID", "AnzeigeText": "Konfession", "Feldtyp": "C", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "Bezeichnung",
     "LookupSQLText": "SELECT Bezeichnung FROM K_Religion WHERE ID = :ID"},
    {"DatenartKrz": "SCH", "Feldname": "Klasse", "AnzeigeText": "Klasse", "Feldtyp": "C", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "", "LookupSQLText": ""},
    {"DatenartKrz": "ERZ", "Feldname": "Name1", "AnzeigeText": "Name des ersten Erziehungsberechtigten", "Feldtyp": "C",
     "Feldwerte": "", "Ergebniswerte": "", "LookupFeldname": "", "LookupSQLText": ""},
    {"DatenartKrz": "ERZ", "Feldname": "ErzieherArt_ID", "AnzeigeText": "Art", "Feldtyp": "C", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "Bezeichnung",
     "LookupSQLText": "SELECT Bezeichnung FROM K_ErzieherArt WHERE ID = :ID"},
    {"DatenartKrz": "LEH", "Feldname": "Kuerzel", "AnzeigeText": "Lehrerkürzel", "Feldtyp": "C", "Feldwerte": "",
     "Ergebniswerte": "", "LookupFeldname": "", "LookupSQLText": ""},
]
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

LISTS["tessil3/pruefungsordnungen"] = [
    {"PO_Schulform": sf, "PO_Krz": krz, "PO_Name": name, "PO_SGL": sgl, "PO_Jahrgaenge": jg,
     "gueltigVon": von, "gueltigBis": bis}
    for sf, krz, name, sgl, jg, von, bis in [
        ("G", "GS", "Ausbildungsordnung Grundschule", "***", "01,02,03,04", 2005, None),
        ("H", "APO-SI", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Hauptschule)", "***", "05,06,07,08,09,10", 2013, None),
        ("R", "APO-SI", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Realschule)", "***", "05,06,07,08,09,10", 2013, None),
        ("SK", "APO-SI", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Sekundarschule)", "***", "05,06,07,08,09,10", 2013, None),
        ("GE", "APO-SI", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Gesamtschule)", "***", "05,06,07,08,09,10", 2013, None),
        ("GE", "APO-GOSt", "Verordnung über die gymnasiale Oberstufe (Gesamtschule)", "***", "EF,Q1,Q2", 2010, None),
        ("GY", "APO-SI-G9", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Gymnasium, G9)", "G9", "05,06,07,08,09,10", 2019, None),
        ("GY", "APO-SI-G8", "Ausbildungs- und Prüfungsordnung Sekundarstufe I (Gymnasium, G8)", "G8", "05,06,07,08,09", 2005, 2024),
        ("GY", "APO-GOSt", "Verordnung über die gymnasiale Oberstufe (Gymnasium)", "G9", "EF,Q1,Q2", 2010, None),
        ("S", "AO-SF", "Ausbildungsordnung sonderpädagogische Förderung", "***", "01,02,03,04,05,06,07,08,09,10", 2016, None),
        ("BK", "APO-BK-A", "Ausbildungs- und Prüfungsordnung Berufskolleg, Anlage A", "A01", "01,02,03,04", 2015, None),
        ("BK", "APO-BK-B", "Ausbildungs- und Prüfungsordnung Berufskolleg, Anlage B", "B01", "01", 2015, None),
        ("BK", "APO-BK-C", "Ausbildungs- und Prüfungsordnung Berufskolleg, Anlage C", "C01", "01,02,03", 2015, None),
        ("BK", "APO-BK-D", "Ausbildungs- und Prüfungsordnung Berufskolleg, Anlage D", "D01", "11,12,13", 2015, None),
        ("WB", "APO-WbK", "Ausbildungs- und Prüfungsordnung Weiterbildungskolleg", "AG", "01,02,03,04,05,06", 2012, None),
        ("GY", "APO-GOSt-alt", "Verordnung über die gymnasiale Oberstufe (bis 2009)", "G9", "11,12,13", 1999, 2012),
    ]]
OPT = [
    # Schulformen, PO, key, leaving kind (promoted / not promoted), kind, type, course, name, grade levels, BK index, BK annex, order
    ("-G-PS-S-", "GS", "GS-VERS", "", "", "V", "VERS", "", "Versetzung in der Grundschule", "01,02,03", "", "", 10),
    ("-G-PS-", "GS", "GS-UEBERG", "", "", "U", "UEB", "", "Übergang in die Sekundarstufe I", "04", "", "", 20),
    ("-H-R-SK-GE-GY-PS-GM-", "APO-SI", "SI-VERS", "", "", "V", "VERS", "", "Versetzung in der Sekundarstufe I", "05,06,07,08,09", "", "", 10),
    ("-H-SK-GE-PS-GM-", "APO-SI", "SI-HA9", "A", "B", "A", "HA9", "", "Erster Schulabschluss (Hauptschulabschluss nach Klasse 9)", "09", "", "", 20),
    ("-H-SK-GE-PS-GM-", "APO-SI", "SI-HA10", "B", "C", "A", "HA10", "", "Erweiterter Erster Schulabschluss (Hauptschulabschluss nach Klasse 10)", "10", "", "", 30),
    ("-H-R-SK-GE-PS-GM-", "APO-SI", "SI-MSA", "D", "C", "A", "MSA", "", "Mittlerer Schulabschluss (Fachoberschulreife)", "10", "", "", 40),
    ("-R-SK-GE-PS-GM-", "APO-SI", "SI-MSAQ", "E", "D", "A", "MSAQ", "", "Mittlerer Schulabschluss mit Berechtigung zum Besuch der gymnasialen Oberstufe", "10", "", "", 50),
    ("-GY-", "APO-SI-G9", "G9-VERS", "", "", "V", "VERS", "", "Versetzung am Gymnasium (G9)", "05,06,07,08,09", "", "", 10),
    ("-GY-", "APO-SI-G9", "G9-MSA", "D", "C", "A", "MSA", "", "Mittlerer Schulabschluss am Gymnasium (G9)", "10", "", "", 20),
    ("-GY-", "APO-SI-G8", "G8-VERS", "", "", "V", "VERS", "", "Versetzung am Gymnasium (G8)", "05,06,07,08", "", "", 10),
    ("-GY-GE-", "APO-GOSt", "GOST-EF", "E", "D", "V", "VERS", "", "Versetzung in die Qualifikationsphase", "EF", "", "", 10),
    ("-GY-GE-", "APO-GOSt", "GOST-FHR", "F", "E", "A", "FHR", "", "Schulischer Teil der Fachhochschulreife", "Q1,Q2", "", "", 20),
    ("-GY-GE-", "APO-GOSt", "GOST-ABI", "G", "F", "A", "ABI", "", "Allgemeine Hochschulreife", "Q2", "", "", 30),
    ("-S-", "AO-SF", "SF-LE", "K", "", "A", "LE", "", "Abschluss im Bildungsgang Lernen", "10", "", "", 10),
    ("-BK-SB-", "APO-BK-A", "BK-A-BA", "H", "A", "A", "BA", "A", "Berufsschulabschluss", "03,04", "10", "A01", 10),
    ("-BK-", "APO-BK-B", "BK-B-HA", "B", "A", "A", "HA10", "B", "Hauptschulabschluss nach Klasse 10 an der Berufsfachschule", "01", "22", "B01", 10),
    ("-BK-", "APO-BK-C", "BK-C-FHR", "F", "D", "A", "FHR", "C", "Berufsabschluss und Fachhochschulreife", "03", "31", "C01", 10),
    ("-BK-", "APO-BK-D", "BK-D-ABI", "G", "F", "A", "ABI", "D", "Allgemeine Hochschulreife am Beruflichen Gymnasium", "13", "41", "D01", 10),
    ("-WB-", "APO-WbK", "WB-ABI", "G", "F", "A", "ABI", "", "Allgemeine Hochschulreife am Weiterbildungskolleg", "06", "", "", 10),
]
LISTS["tessil3/pruefungsordnungen/optionen"] = [
    {"OP_Schulformen": sf, "OP_POKrz": po, "OP_Krz": krz, "OP_Abgangsart_B": ab, "OP_Abgangsart_NB": anb, "OP_Art": art,
     "OP_Typ": typ, "OP_Bildungsgang": bg, "OP_Name": name, "OP_Jahrgaenge": jg, "OP_BKIndex": bki, "OP_BKAnl_Typ": bka,
     "OP_Reihenfolge": rf, "gueltigVon": None, "gueltigBis": None}
    for sf, po, krz, ab, anb, art, typ, bg, name, jg, bki, bka, rf in OPT]
LISTS["tessil3/abiturinfos"] = [
    {"PrfOrdnung": "APO-GOSt", "AbiFach": "1", "Bedingung": "LK", "AbiInfoKrz": "ABI-LK",
     "AbiInfoText": "Das erste und das zweite Abiturfach sind Leistungskurse.\\nSie werden schriftlich geprüft."},
    {"PrfOrdnung": "APO-GOSt", "AbiFach": "3", "Bedingung": "GK", "AbiInfoKrz": "ABI-3",
     "AbiInfoText": "Das dritte Abiturfach ist ein Grundkurs und wird schriftlich geprüft."},
    {"PrfOrdnung": "APO-GOSt", "AbiFach": "4", "Bedingung": "GK", "AbiInfoKrz": "ABI-4",
     "AbiInfoText": "Das vierte Abiturfach wird mündlich geprüft.\\nEs muss ein Grundkurs sein.\\NDie Prüfung dauert 20 bis 30 Minuten."},
    {"PrfOrdnung": "APO-GOSt", "AbiFach": "", "Bedingung": "DEFIZIT", "AbiInfoKrz": "DEF-Q",
     "AbiInfoText": "In der Qualifikationsphase dürfen höchstens acht Kurse unter 5 Punkten liegen,\ndavon höchstens drei Leistungskurse."},
    {"PrfOrdnung": "APO-GOSt", "AbiFach": "", "Bedingung": "PUNKTE", "AbiInfoKrz": "PKT-GES",
     "AbiInfoText": "Für die Zulassung sind mindestens 200 Punkte aus der Qualifikationsphase nötig."},
]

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
    ("200012", "Grundschule Lindenhof", "G", "45127", "Oberkelv", "Lindenallee 5", "OKV"),
    ("200024", "Gymnasium Oberkelv", "GY", "45128", "Oberkelv", "Schulstraße 2", "OKV"),
    ("200036", "Förderschule am Hang", "S", "45130", "Oberkelv", "Hangweg 9", "OKV"),
    ("200048", "Weiterbildungskolleg Oberkelv", "WB", "45131", "Oberkelv", "Kolleggasse 4", "OKV"),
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
LISTS["schule/allgemein/schultraeger"] = [
    {"SchulNr": "910000", "ABez1": "Stadt Kelvstadt", "ArtDerTraegerschaft": "01", "SchultraegerNr": "910000",
     "RegSchl": "059131", "KurzBez": "Stadt Kelvstadt"},
    {"SchulNr": "920000", "ABez1": "Stadt Oberkelv", "ArtDerTraegerschaft": "01", "SchultraegerNr": "920000",
     "RegSchl": "059132", "KurzBez": "Stadt Oberkelv"},
    {"SchulNr": "930000", "ABez1": "Kreis Kelv-Land", "ArtDerTraegerschaft": "02", "SchultraegerNr": "930000",
     "RegSchl": "059140", "KurzBez": "Kreis Kelv-Land"},
]
LISTS["schueler/allgemein/herkuenfte"] = [
    {"kuerzel": k, "schulformen": sf, "beschreibung": b, "gueltigVon": None, "gueltigBis": bis}
    for k, sf, b, bis in [
        ("GS", ",G,PS,", "Grundschule", None), ("HS", ",H,", "Hauptschule", None), ("RS", ",R,", "Realschule", None),
        ("GY", ",GY,", "Gymnasium", None), ("GE", ",GE,", "Gesamtschule", None), ("SK", ",SK,", "Sekundarschule", None),
        ("FS", ",S,", "Förderschule", None), ("BK", ",BK,SB,", "Berufskolleg", None),
        ("AL", "", "Schule im Ausland", None), ("OS", ",OS,", "Orientierungsstufe (alt)", 2004),
    ]]
LISTS["benutzer/allgemein/kompetenzgruppen"] = [
    {"id": i, "bezeichnung": b} for i, b in enumerate([
        "keine", "Schülerdaten", "Lehrerdaten", "Leistungsdaten", "Oberstufe", "Berichte und Export",
        "Schulverwaltung", "Datenbank", "Admin", "admin",
    ])]
LISTS["benutzer/allgemein/kompetenzen"] = [
    {"id": i, "gruppe_id": g, "bezeichnung": b} for i, g, b in [
        (11, 1, "Schülerdaten ansehen"), (12, 1, "Schülerdaten ändern"), (13, 1, "Schüler anlegen"),
        (14, 1, "Schüler löschen"), (15, 1, "Schülerfotos bearbeiten"),
        (21, 2, "Lehrerdaten ansehen"), (22, 2, "Eigene Lehrerdaten ändern"), (23, 2, "Lehrerdaten ändern"),
        (31, 3, "Leistungsdaten ansehen"), (32, 3, "Leistungsdaten ändern"),
        (41, 4, "Laufbahnplanung ansehen"), (42, 4, "Laufbahnplanung ändern"),
        (61, 5, "Berichte drucken"), (62, 5, "Daten exportieren"),
        (75, 6, "Kataloge bearbeiten"), (82, 6, "Schuldaten bearbeiten"),
        (92, 7, "Datenbank prüfen"), (94, 7, "Wiedervorlage nutzen"), (95, 7, "Benutzer verwalten"),
        (143, 7, "Datenbank sichern"),
    ]]


def abgang(kuerzel, beschreibung, zul_list):
    return {"kuerzel": kuerzel, "historie": [{"beschreibung": beschreibung, "zulaessig": zul_list}]}


def z(sf, gl, jg):
    return {"schulform": sf, "gliederung": gl, "jahrgaenge": jg}


LISTS["schule/allgemein/abgangsarten/allgemeinbildend"] = {"eintraege": [
    abgang("0A", "ohne Abschluss", [z(sf, None, ["09", "10"]) for sf in ["H", "R", "SK", "GE", "GY", "PS", "GM"]]),
    abgang("0B", "Erster Schulabschluss (Hauptschulabschluss)", [z(sf, None, ["09"]) for sf in ["H", "R", "SK", "GE", "GY", "PS", "GM"]]),
    abgang("0C", "Erweiterter Erster Schulabschluss", [z(sf, None, ["10"]) for sf in ["H", "R", "SK", "GE", "PS", "GM"]]),
    abgang("0D", "Mittlerer Schulabschluss (Fachoberschulreife)", [z(sf, None, ["10"]) for sf in ["H", "R", "SK", "GE", "GY", "PS", "GM"]]),
    {"kuerzel": "0E", "historie": [
        {"beschreibung": "Mittlerer Schulabschluss mit Qualifikation", "zulaessig": [z("GY", "G9", ["10"]), z("GE", None, ["10"])]},
        {"beschreibung": "Fachoberschulreife mit Qualifikationsvermerk", "zulaessig": [z("GY", "G9", ["EF"]), z("ge", None, ["EF"])]},
    ]},
    abgang("0F", "Schulischer Teil der Fachhochschulreife", [z("GY", "G9", ["Q1", "Q2"]), z("GE", None, ["Q1", "Q2"])]),
    abgang("0G", "Allgemeine Hochschulreife", [z("GY", "G9", ["Q2"]), z("GE", None, ["Q2"]), z("WB", "AG", ["06"])]),
    abgang("0K", "Abschluss im Bildungsgang Lernen", [z("S", None, ["09", "10"])]),
]}
LISTS["schule/allgemein/abgangsarten/berufsbildend"] = {"eintraege": [
    abgang("1A", "ohne Berufsabschluss", [z("BK", g, ["01", "02", "03"]) for g in ["A01", "A02", "B01"]]),
    abgang("1B", "Berufsschulabschluss", [z("BK", "A01", ["03", "04"]), z("SB", "A01", ["03"])]),
    abgang("1C", "Berufsabschluss nach Landesrecht", [z("BK", "C01", ["03"])]),
    abgang("1D", "Fachhochschulreife", [z("BK", "C01", ["03"])]),
    abgang("1E", "Allgemeine Hochschulreife", [z("BK", "D01", ["13"])]),
]}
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
LISTS["tessil3/reporting"] = [
    {"name": "Schueler", "datenart": "Schüler", "master": "", "masterattribut": "", "mastertyp": "", "linkattribut": "",
     "attribute": [{"name": "id", "typ": "Integer"}, {"name": "nachname", "typ": "String"},
                   {"name": "vorname", "typ": "String"}, {"name": "geburtsdatum", "typ": "Date"},
                   {"name": "klasse", "typ": "String"}]},
    {"name": "Schueler_Erzieher", "datenart": "Schüler", "master": "Schueler", "masterattribut": "id",
     "mastertyp": "Integer", "linkattribut": "idSchueler",
     "attribute": [{"name": "idSchueler", "typ": "Integer"}, {"name": "name1", "typ": "String"},
                   {"name": "vorname1", "typ": "String"}]},
    {"name": "Schueler_Leistungen", "datenart": "Schüler", "master": "Schueler", "masterattribut": "id",
     "mastertyp": "Integer", "linkattribut": "idSchueler",
     "attribute": [{"name": "idSchueler", "typ": "Integer"}, {"name": "fach", "typ": "String"},
                   {"name": "note", "typ": "String"}]},
    {"name": "Lehrer", "datenart": "Lehrkräfte", "master": "", "masterattribut": "", "mastertyp": "",
     "linkattribut": "", "attribute": [{"name": "id", "typ": "Integer"}, {"name": "kuerzel", "typ": "String"},
                                       {"name": "nachname", "typ": "String"}]},
]


def list_file(path):
    return path.replace("/", "_") + ".json"


def main():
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
