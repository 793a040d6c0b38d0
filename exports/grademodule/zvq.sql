-- The grade-module file of schools of the form BA: an SQLite database, generated at build time
-- into "Vorlagen/ZVQ.sqlite" as a plain template. Each teacher's file is a keyed (SQLCipher) copy
-- of it, filled by TNotenExportImport. Rows the teacher changes carry Modifiziert; everything the
-- export writes starts unchanged, so Modifiziert defaults to false wherever it appears.

CREATE TABLE EigeneSchule_Jahrgaenge (
  ID INTEGER PRIMARY KEY,
  InternKrz VARCHAR(20),
  ASDJahrgang VARCHAR(2),
  Beschreibung VARCHAR(100),
  SekStufe VARCHAR(6),
  Sortierung INTEGER
);

CREATE TABLE Floskeln (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Kuerzel VARCHAR(10),
  Floskeltext TEXT,
  Floskelgruppe VARCHAR(10),
  Floskelfach VARCHAR(20),
  Floskelniveau VARCHAR(2),
  Floskeljahrgang VARCHAR(2)
);

CREATE TABLE Floskelgruppen (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Kuerzel VARCHAR(10),
  Bezeichnung VARCHAR(50),
  Hauptgruppe VARCHAR(4),
  Farbe INTEGER
);

CREATE TABLE Faecher (
  ID INTEGER PRIMARY KEY,
  FachKrz VARCHAR(20),
  Bezeichnung VARCHAR(80),
  IstSprache VARCHAR(1),
  MaxBemZeichen INTEGER
);

CREATE TABLE Teilleistungsarten (
  ID INTEGER PRIMARY KEY,
  Bezeichnung VARCHAR(100),
  Sortierung INTEGER
);

CREATE TABLE Users (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Schulform VARCHAR(2),
  VonJG INTEGER,
  ZuweisungErlaubt VARCHAR(1),
  US_PasswordHash VARCHAR(255),
  ZeigeFachBem VARCHAR(1),
  ZeigeFehlStd VARCHAR(1),
  ZeigeErwNotenSI VARCHAR(1),
  ZeigeKopfnoten VARCHAR(1),
  MahnungenSperren VARCHAR(1),
  MaxZB INTEGER,
  MaxLELS_AUE INTEGER,
  MaxASV INTEGER,
  MaxESF INTEGER,
  Lehrer_ID INTEGER,
  FSM_S1 INTEGER,
  FSM_S2 INTEGER
);

CREATE TABLE SchuelerLeistungsdaten (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Zeigen VARCHAR(1),
  Name VARCHAR(62),
  Geschlecht INTEGER,
  Klasse VARCHAR(10),
  AOSF VARCHAR(1),
  ZieldifferentesLernen VARCHAR(1),
  ASDSchulform VARCHAR(3),
  AktSchuljahr INTEGER,
  AktAbschnitt INTEGER,
  ASDJahrgang VARCHAR(2),
  Jahrgang_ID INTEGER,
  Fach_ID INTEGER,
  FachBez VARCHAR(20),
  KursartKrz VARCHAR(5),
  NotenKrz VARCHAR(2),
  Warnung VARCHAR(1),
  Fehlstd INTEGER,
  uFehlstd INTEGER,
  Lernentw TEXT,
  Schueler_ID INTEGER,
  Abschnitt_ID INTEGER,
  Leistung_ID INTEGER UNIQUE,
  S_GUID VARCHAR(40),
  Modifiziert BOOLEAN NOT NULL DEFAULT 0,
  KurzBez VARCHAR(20),
  Kurs_ID INTEGER,
  Sortierung INTEGER,
  JahrgangIntern VARCHAR(20),
  Zuweisung VARCHAR(5)
);

CREATE TABLE Teilleistungen (
  ID INTEGER PRIMARY KEY,
  Art_ID INTEGER,
  Leistung_ID INTEGER,
  NotenKrz VARCHAR(2),
  Modifiziert BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE SchuelerLD_PSFachBem (
  ID INTEGER PRIMARY KEY,
  Abschnitt_ID INTEGER,
  ASV TEXT,
  LELS TEXT,
  AUE TEXT,
  ESF TEXT,
  ZeugnisBem TEXT,
  BemerkungFSP TEXT,
  BemerkungVersetzung TEXT,
  Modifiziert BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE Kopfnoten (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Abschnitt_ID INTEGER,
  S_GUID VARCHAR(40),
  Name VARCHAR(62),
  Geschlecht INTEGER,
  Klasse VARCHAR(10),
  Uebergangsempfehlung_JG5 VARCHAR(10),
  ASDJahrgang VARCHAR(2),
  Jahrgang_ID INTEGER,
  Modifiziert BOOLEAN NOT NULL DEFAULT 0,
  IstKlassenlehrer BOOLEAN NOT NULL DEFAULT 0,
  Gesamtnote_NW INTEGER,
  Gesamtnote_GS INTEGER,
  SumFehlstd INTEGER,
  SumFehlstdU INTEGER
);

CREATE TABLE Foerdermassnahmen (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  S_GUID VARCHAR(40),
  GU_ID VARCHAR(40),
  DatumAngelegt DATETIME,
  Jahr INTEGER,
  Abschnitt INTEGER,
  Lehrer_ID INTEGER,
  Inhaltl_Prozessbez_Komp TEXT,
  Methodische_Komp TEXT,
  Lern_Arbeitsverhalten TEXT,
  Massn_Inhaltl_Prozessbez_Komp TEXT,
  Massn_Methodische_Komp TEXT,
  Massn_Lern_Arbeitsverhalten TEXT,
  Verantwortlichkeit_Eltern TEXT,
  Verantwortlichkeit_Schueler TEXT,
  Zeitrahmen_von_Datum DATETIME,
  Zeitrahmen_bis_Datum DATETIME,
  Ueberpruefung_Datum DATETIME,
  Naechstes_Beratungsgespraech DATETIME,
  EingabeFertig VARCHAR(1),
  Faecher VARCHAR(255),
  Abgeschlossen VARCHAR(1) DEFAULT '-',
  Modifiziert BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE SchuelerBKFaecher (
  ID INTEGER PRIMARY KEY,
  Schueler_ID INTEGER,
  Fach_ID INTEGER,
  FachKrz VARCHAR(20),
  Fachlehrer_ID INTEGER,
  Jahr INTEGER,
  Abschnitt INTEGER,
  Kursart VARCHAR(5),
  FachSchriftlich VARCHAR(1),
  FachSchriftlichBA VARCHAR(1),
  FSortierung INTEGER,
  Vornote VARCHAR(2),
  NoteSchriftlich VARCHAR(2),
  MdlPruefung VARCHAR(1),
  NoteMuendlich VARCHAR(2),
  NoteAbschluss VARCHAR(2),
  MdlPruefungFW VARCHAR(1),
  NotePrfGesamt VARCHAR(2),
  NoteAbschlussBA VARCHAR(2),
  Modifiziert BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE SchuelerSprachenfolge (
  ID INTEGER PRIMARY KEY,
  Schueler_ID INTEGER,
  Sprache VARCHAR(2),
  ReihenfolgeNr INTEGER,
  ASDJahrgangVon VARCHAR(2),
  ASDJahrgangBis VARCHAR(2),
  AbschnittVon INTEGER,
  AbschnittBis INTEGER,
  Referenzniveau VARCHAR(5),
  KleinesLatinumErreicht INTEGER,
  LatinumErreicht INTEGER,
  GraecumErreicht INTEGER,
  HebraicumErreicht INTEGER
);
