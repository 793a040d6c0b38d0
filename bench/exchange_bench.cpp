// Every exchange kind of a 2,000-student demo school through DatenExportieren, against a bare dump
// of the same rows: one hand-written joined SELECT per file, each row's values formatted and
// joined in a plain loop and written with QFile. On SQLite always, on MariaDB when the test server
// runs. Prints the absolute times and the ratio at the end (goal: at most 3).
// The import of the base and extra data of the same school into the school with its students
// removed, against bare prepared INSERTs of the rows the import wrote, in one transaction
// (goal: at most 4).
// Every kind of the same school through `tessil-exchange import` into an empty school, against
// bare prepared INSERTs of every row the import wrote, in one transaction (goal: at most 4); the
// same pair also by turns (bench/imwechsel.h: on SQLite one round of each not counted, then three
// of each; on MariaDB two of each), the fastest of each side compared, since one round of each
// swung with the machine's load.
// EXCHANGE_SCHUELER=<n> runs a school of n students instead of 2,000.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/imwechsel.h"
#include "bench/perfsteuerung.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exchange/app/importprogramm.h"
#include "exchange/exportspalten.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "server/demoschool.h"
#include "server/schoolinit.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Times three jobs (exporting a demo school, importing its base data back, importing everything
// into an empty school) against hand-written SQL that moves the same rows. The benchmarks share
// one demo school per database kind, plus its exported files and the rows an import wrote, held in
// function-local maps and made on first use. This makes the running order part of the design:
// exports come before the imports that delete students, and an import leaves the rows that its
// bare counterpart inserts. main registers the benchmarks in that order, runs them and looks the
// times up by name for the ratios.
int kStudents = 2000;

// One demo school with what keeps it alive. Members are destroyed in reverse order, so the
// connection goes first, then the MariaDB schema, then the folder; c has to stay declared after
// the two things it may depend on.
struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    // Stays false until the school has been written; the benchmarks test it before they touch c.
    bool ok = false;
    QString grund; // why there is no school
};

// Returns the demo school of a database kind (0 SQLite, 1 MariaDB), building it on the first call
// and handing out the same object afterwards. A failed attempt is kept as well, with ok false and
// the reason in grund, so later benchmarks skip at once instead of trying again. kStudents is read
// here on the first call, so main must have set it before any benchmark runs.
Schule &schule(int kind)
{
    // The map holds pointers, so the references given out stay valid when a second kind is added,
    // and the schools live until the program ends.
    static std::map<int, std::unique_ptr<Schule>> schulen;
    // operator[] adds an empty pointer for a new kind. Because slot is a reference into the map,
    // assigning to it below is what stores the school.
    auto &slot = schulen[kind];
    if (slot)
        return *slot;
    // Stored before it is filled, so that the object in the map already is the one being built,
    // whatever the outcome.
    slot = std::make_unique<Schule>();
    Schule &s = *slot;
    DemoOptions o;
    o.students = kStudents;
    s.ok = benchschule::DemoSchuleAnlegen(kind, s.c, s.dir.path(), s.maria, o, &s.grund);
    return s;
}

// Why a benchmark of this kind cannot run: no school, or no files exported from it.
void ohneSchule(benchmark::State &state, const Schule &s, const char *sonst = "no exported files")
{
    // With a school present the caller's text is used, for example "no imported rows"; otherwise
    // the reason kept in grund is appended, since sonst would then name a consequence and not the
    // cause.
    const std::string grund = s.ok ? std::string(sonst) : "no demo school on this database kind: " + s.grund.toStdString();
    state.SkipWithError(grund.c_str());
}

// The students to export, with status 2 bound as a parameter; the ID settles the order among equal
// names. BM_BareDump repeats the same condition, once as a bound 2 for its ID list and once as
// S.Status=2 written into two of its SELECTs, so a change here must be made there too or the two
// sides would dump different students.
const TSQLMitWerten kSchueler{QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St "
                                             "order by Schueler.Name, Schueler.ID"),
                              {{QStringLiteral("St"), 2}}};

// Times the full export. The exporter is created and configured inside the loop, so its set-up
// counts in each round, while the demo school and the target folder are made before the timing
// starts.
void BM_DatenExportieren(benchmark::State &state)
{
    // The first benchmark to ask for a kind pays for building its school, here outside the timed
    // loop.
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        ohneSchule(state, s);
        return;
    }
    // One folder for the three rounds, so the later rounds export into a folder that already has
    // the files of the first.
    QTemporaryDir aus;
    for (auto _ : state) {
        TTessilExport e(&s.c);
        e.Datenarten = TImportExportDatenarten::alle();
        // The same query goes into both fields; the two other exporter set-ups that use kSchueler
        // do likewise.
        e.SQLAbfrage = kSchueler;
        e.SchuelerAbfrage = kSchueler;
        if (!e.DatenExportieren(aus.path()))
            state.SkipWithError(qPrintable(e.Fehler()));
    }
}

// The student and term lists as the exporter builds them: %1 student IDs, %2 term IDs, %3 the
// current term.
const char *const kS = "S.Name, S.Vorname, S.Geburtsdatum";
// The sort used where a student can have rows in several terms: S.ID stands before the term
// columns so that the terms of two students with the same name do not get mixed. It needs the
// aliases S and J in the statement it is appended to.
const char *const kSchuelerOrdnung = "S.Name, S.Vorname, S.ID, J.Jahr, J.Abschnitt";

// One file of the bare dump: its name, its SELECT and whether the last column is a remark. The
// SELECT may still hold the markers %1 to %3, which BM_BareDump replaces with ID lists before it
// prepares the statement.
struct RohDatei
{
    const char *datei;
    QString sql;
    bool bemerkung = false; // last column: remark text, written as a block
};

QString spalten(const QString &praefix, const QStringList &namen)
{
    QStringList l;
    for (const QString &n : namen)
        l << praefix + n;
    return l.join(QStringLiteral(", "));
}

// One hand-written joined SELECT per file: the file's columns in order, lookups as joins.
QList<RohDatei> RohDateien()
{
    // Name, first name and date of birth, which open the rows of the student files; being inserted
    // as text, they need the student table to be aliased S.
    const QString s = QString::fromLatin1(kS);
    const QString ord = QString::fromLatin1(kSchuelerOrdnung);
    // rows on a student's main term record in the term list
    const QString aJoin = QStringLiteral(
        "join SchuelerLernabschnittsdaten A on A.ID=X.Abschnitt_ID join Schueler S on S.ID=A.Schueler_ID "
        "join Schuljahresabschnitte J on J.ID=A.Schuljahresabschnitts_ID");
    // Goes together with aJoin, which supplies the aliases S and A. The markers must survive until
    // BM_BareDump fills them, so this text is appended after .arg() has run on the piece before
    // it; calling .arg() on the joined string would put the value into %1 here.
    const QString aWo = QStringLiteral("where S.ID in (%1) and A.Schuljahresabschnitts_ID in (%2) and A.WechselNr=0");
    // fhr and fhrF hold 24 column names each, but nested differently, because column order is file
    // order. In fhr the prefix is the outer loop: X.JSII_2_1, X.JSII_2_1_W, X.JSII_2_2 and so on.
    // In fhrF the prefix is the inner one: X.PSII_2_1, X.RSII_2_1, X.KSII_2_1, X.PSII_2_2.
    QStringList fhr, fhrF, abiF;
    for (const char *p : {"JSII", "ASII", "WSII"})
        for (const char *g : {"2_1", "2_1_W", "2_2", "2_2_W", "3_1", "3_1_W", "3_2", "3_2_W"})
            fhr << QStringLiteral("X.%1_%2").arg(QLatin1String(p), QLatin1String(g));
    // The half-years are listed in another order than for fhr, with the _W names after both halves
    // of a year: 2_1, 2_2, 2_1_W, 2_2_W. Merging the two loops would therefore reorder columns in
    // one of the files.
    for (const char *g : {"2_1", "2_2", "2_1_W", "2_2_W", "3_1", "3_2", "3_1_W", "3_2_W"})
        for (const char *p : {"PSII", "RSII", "KSII"})
            fhrF << QStringLiteral("X.%1_%2").arg(QLatin1String(p), QLatin1String(g));
    for (const char *j : {"11_1", "11_2", "12_1", "12_2", "13_1", "13_2"})
        abiF << QStringLiteral("X.P%1").arg(QLatin1String(j)) << QStringLiteral("X.S%1").arg(QLatin1String(j));
    // Builds the SELECT for one remark column of SchuelerLD_PSFachBem; three files differ in that
    // column alone. With "ASV" it reads S.Name, S.Vorname, S.Geburtsdatum, J.Jahr, J.Abschnitt,
    // X.ASV: five key values, then the remark, which has to come last because these files are
    // flagged as remark files. It is put together with + and not .arg(), so %1 and %2 in aWo stay
    // in place.
    auto psFachBem = [&](const char *spalte) {
        return QStringLiteral("select ") + s + QStringLiteral(", J.Jahr, J.Abschnitt, X.") + QLatin1String(spalte) +
               QStringLiteral(" from SchuelerLD_PSFachBem X ") + aJoin + u' ' + aWo + QStringLiteral(" order by ") +
               ord + QStringLiteral(", X.ID");
    };
    // One branch of a three-part union. The six values are filled in by a single .arg() call, and
    // the value given for %5 is the text "%3", which puts the marker for the current term back
    // into the result. T, LID and ZID are selected because a union is sorted by its output
    // columns: "order by 5, 1, 7" means type of time, then teacher code, then row ID.
    const QString sonderzeit = QStringLiteral(
        "select L.Kuerzel, '%1' as Zeitart, Z.%2, Z.%3, %4 as T, L.ID as LID, Z.ID as ZID from K_Lehrer L "
        "join LehrerAbschnittsdaten LA on LA.Lehrer_ID=L.ID and LA.Schuljahresabschnitts_ID=%5 join %6 Z on "
        "Z.Abschnitt_ID=LA.ID");
    // Markers are meant for BM_BareDump: %1 student IDs, %2 term IDs, %3 the current term. Where
    // .arg() inserts the name columns it would also use up a marker, so those statements are
    // written one number higher and get the text "%1" as an argument: "select %1 ... in (%2)" with
    // (s, "%1") becomes "select S.Name, ... in (%1)". Where a string is built with +, .arg(s)
    // applies just to the literal before it. null and '-' hold the place of a column that has no
    // source here. true marks the remark files.
    return {
        {"SchuleMerkmale.dat", "select Kurztext from EigeneSchule_Merkmale order by ID"},
        {"Faecher.dat", "select FachKrz, StatistikKrz, Bezeichnung, Zeugnisbez, UeZeugnisbez, Unterichtssprache, "
                        "Sortierung, SortierungS2, Gewichtung from EigeneSchule_Faecher where ID>0 "
                        "order by Sortierung, ID"},
        {"Jahrgaenge.dat", "select InternKrz, ASDJahrgang, SGL from EigeneSchule_Jahrgaenge order by Sortierung, ID"},
        {"Klassen.dat",
         "select X.Klasse, X.ASDKlasse, X.Bezeichnung, G.InternKrz, X.FKlasse, L.Kuerzel, X.OrgFormKrz, "
         "X.Klassenart, X.ASDSchulformNr, F.Kennung, J.Jahr, J.Abschnitt from Klassen X left join "
         "EigeneSchule_Jahrgaenge G on G.ID=X.Jahrgang_ID left join KlassenLehrer KL on KL.Klassen_ID=X.ID and "
         "KL.Reihenfolge=1 left join K_Lehrer L on L.ID=KL.Lehrer_ID left join EigeneSchule_Fachklassen F on "
         "F.ID=X.Fachklasse_ID left join Schuljahresabschnitte J on J.ID=X.Schuljahresabschnitts_ID "
         "where X.Schuljahresabschnitts_ID=%3 order by X.Klasse, X.ID"},
        {"Lehrkraefte.dat",
         "select X.Kuerzel, X.LIDKrz, X.Anrede, X.Titel, X.Nachname, X.Vorname, X.Geschlecht, X.Geburtsdatum, "
         "X.StaatKrz, O.PLZ, O.Bezeichnung, X.Strassenname, X.HausNr, X.Tel, X.Handy, X.EMail, "
         "LA.Rechtsverhaeltnis, LA.Beschaeftigungsart, LA.Einsatzstatus, LA.PflichtstdSoll, null, X.Statistik, "
         "LA.StammschulNr, X.EMailDienstlich from K_Lehrer X left join LehrerAbschnittsdaten LA on "
         "LA.Lehrer_ID=X.ID and LA.Schuljahresabschnitts_ID=%3 left join K_Ort O on O.ID=X.Ort_ID "
         "order by X.Kuerzel, X.ID"},
        {"LehrkraefteSonderzeiten.dat",
         sonderzeit.arg("ANRECHNUNG", "AnrechnungsgrundKrz", "AnrechnungStd", "1", "%3", "LehrerAnrechnung") +
             QStringLiteral(" union all ") +
             sonderzeit.arg("MEHRLEISTUNG", "MehrleistungsgrundKrz", "MehrleistungStd", "2", "%3",
                            "LehrerMehrleistung") +
             QStringLiteral(" union all ") +
             sonderzeit.arg("MINDERLEISTUNG", "EntlastungsgrundKrz", "EntlastungStd", "3", "%3",
                            "LehrerEntlastung") +
             QStringLiteral(" order by 5, 1, 7")},
        {"LehrkraefteLehraemter.dat",
         "select L.Kuerzel, X.LehramtKrz, X.LehramtAnerkennungKrz from LehrerLehramt X join K_Lehrer L on "
         "L.ID=X.Lehrer_ID order by L.Kuerzel, L.ID, X.LehramtKrz"},
        {"LehrkraefteFachrichtungen.dat",
         "select L.Kuerzel, X.FachrKrz, X.FachrAnerkennungKrz from LehrerLehramtFachr X join K_Lehrer L on "
         "L.ID=X.Lehrer_ID order by L.Kuerzel, L.ID, X.LehramtKrz, X.FachrKrz"},
        {"LehrkraefteLehrbefaehigungen.dat",
         "select L.Kuerzel, X.LehrbefKrz, X.LehrbefAnerkennungKrz from LehrerLehramtLehrbef X join K_Lehrer L on "
         "L.ID=X.Lehrer_ID order by L.Kuerzel, L.ID, X.LehramtKrz, X.LehrbefKrz"},
        {"LehrkraefteLernplattformen.dat",
         "select L.Kuerzel, P.Bezeichnung, C.Benutzername, C.Initialkennwort from LehrerLernplattform X join "
         "K_Lehrer L on L.ID=X.LehrerID left join Lernplattformen P on P.ID=X.LernplattformID left join "
         "CredentialsLernplattformen C on C.ID=X.CredentialID order by L.Kuerzel, X.ID"},
        {"Kurse.dat",
         "select X.KurzBez, null, J.Jahr, J.Abschnitt, G.InternKrz, F.FachKrz, X.KursartAllg, X.WochenStd, "
         "X.WochenstdKL, L.Kuerzel, null, X.SchulNr from Kurse X left join Schuljahresabschnitte J on "
         "J.ID=X.Schuljahresabschnitts_ID left join EigeneSchule_Jahrgaenge G on G.ID=X.Jahrgang_ID left join "
         "EigeneSchule_Faecher F on F.ID=X.Fach_ID left join K_Lehrer L on L.ID=X.Lehrer_ID "
         "where X.Schuljahresabschnitts_ID in (%2) order by X.Sortierung, X.ID"},
        {"KurseLehrkraefte.dat",
         "select K.KurzBez, J.Jahr, J.Abschnitt, L.Kuerzel, X.Anteil, G.InternKrz from KursLehrer X join Kurse K "
         "on K.ID=X.Kurs_ID left join Schuljahresabschnitte J on J.ID=K.Schuljahresabschnitts_ID left join "
         "K_Lehrer L on L.ID=X.Lehrer_ID left join EigeneSchule_Jahrgaenge G on G.ID=K.Jahrgang_ID "
         "where K.Schuljahresabschnitts_ID in (%2) order by K.Sortierung, K.ID, X.Lehrer_ID"},
        {"Adressen.dat",
         "select T.Bezeichnung, X.AllgAdrName1, X.AllgAdrName2, X.AllgAdrStrassenname, X.AllgAdrHausNr, O.PLZ, "
         "O.Bezeichnung, X.AllgAdrTelefon1, X.AllgAdrTelefon2, X.AllgAdrFax, X.AllgAdrEmail, X.AllgAdrBranche, "
         "X.AllgAdrBemerkungen, X.ID, X.ExtID from K_AllgAdresse X left join K_Adressart T on "
         "T.ID=X.AdressArt_ID left join K_Ort O on O.ID=X.AllgAdrOrt_ID order by X.ID"},
        {"Ansprechpartner.dat",
         "select X.Name, X.Vorname, X.Anrede, X.Titel, X.Telefon, X.EMail, X.Abteilung, X.Adresse_ID, A.ExtID "
         "from AllgAdrAnsprechpartner X left join K_AllgAdresse A on A.ID=X.Adresse_ID "
         "order by X.Adresse_ID, X.ID"},
        {"SchuelerBasisdaten.dat",
         "select S.Name, S.Vorname, S.Geburtsdatum, S.Geschlecht, S.Status, O.PLZ, O.Bezeichnung, S.Strassenname, "
         "S.HausNr, S.Aussiedler, S.StaatKrz, R.Bezeichnung, R.StatistikKrz, S.Aufnahmedatum, "
         "S.Religionsabmeldung, S.Religionsanmeldung, S.SchulpflichtErf, A.RefPaed, KS.Schulnr_SIM, J.Jahr, "
         "J.Abschnitt, G.InternKrz, K.Klasse, A.ASDSchulgliederung, A.OrgFormKrz, A.Klassenart, FK.Kennung, "
         "null, S.VerpflichtungSprachfoerderkurs, S.TeilnahmeSprachfoerderkurs, S.Einschulungsjahr, "
         "S.Uebergangsempfehlung_JG5, S.JahrWechsel_SI, S.ErsteSchulform_SI, S.JahrWechsel_SII, "
         "FS1.StatistikKrz, FS2.StatistikKrz, A.Schwerbehinderung, A.Autist, LS.Schulnr_SIM, S.LSSchulform, "
         "S.LSSchulformSIM, S.LSSchulentlassdatum, S.LSJahrgang, S.LSVersetzung, S.LSRefPaed, S.LSSGL, "
         "S.LSFachklKennung, S.LSEntlassart, S.Entlassart, NS.Schulnr_SIM, S.JahrZuzug, S.GeburtslandSchueler, "
         "S.GeburtslandMutter, S.GeburtslandVater, S.VerkehrsspracheFamilie, S.DauerKindergartenbesuch, "
         "S.EndeEingliederung, S.EndeAnschlussfoerderung from Schueler S left join K_Ort O on O.ID=S.Ort_ID "
         "left join K_Religion R on R.ID=S.Religion_ID left join SchuelerLernabschnittsdaten A on "
         "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
         "left join K_Schule KS on KS.SchulNr=S.ExterneSchulnr left join Schuljahresabschnitte J on "
         "J.ID=S.Schuljahresabschnitts_ID left join EigeneSchule_Jahrgaenge G on G.ID=A.Jahrgang_ID left join "
         "Klassen K on K.ID=A.Klassen_ID left join EigeneSchule_Fachklassen FK on FK.ID=A.Fachklasse_ID "
         "left join K_Foerderschwerpunkt FS1 on FS1.ID=A.Foerderschwerpunkt_ID left join K_Foerderschwerpunkt "
         "FS2 on FS2.ID=A.Foerderschwerpunkt2_ID left join K_Schule LS on LS.SchulNr=S.LSSchulnr left join "
         "K_Schule NS on NS.SchulNr=S.SchulwechselNr where S.Status=2 order by S.Name, S.ID"},
        {"SchuelerZusatzdaten.dat",
         "select S.Name, S.Vorname, S.Geburtsdatum, S.Zusatz, S.Geburtsname, S.Geburtsort, OT.Bezeichnung, "
         "S.Telefon, S.EMail, S.StaatKrz2, S.IDExt, SB.Bezeichnung, FA.Bezeichnung, H.Bezeichnung, "
         "S.EinschulungsartASD, S.Entlassdatum, EJ.InternKrz, S.Schulwechseldatum, null, S.BKAZVO, "
         "S.BeginnBildungsgang, S.Anmeldedatum, S.Bafoeg, S.EPJahre, S.Fax, S.Ausweisnummer, S.SchulEmail, "
         "S.MasernImpfnachweis, S.SrcID from Schueler S left join K_Ortsteil OT on OT.ID=S.Ortsteil_ID left "
         "join K_Sportbefreiung SB on SB.ID=S.Sportbefreiung_ID left join K_FahrschuelerArt FA on "
         "FA.ID=S.Fahrschueler_ID left join K_Haltestelle H on H.ID=S.Haltestelle_ID left join "
         "EigeneSchule_Jahrgaenge EJ on EJ.ID=S.Entlassjahrgang_ID where S.Status=2 order by S.Name, S.ID"},
        {"SchuelerLernabschnittsdaten.dat",
         QStringLiteral(
             "select %1, J.Jahr, J.Abschnitt, G.InternKrz, K.Klasse, X.ASDSchulgliederung, X.OrgFormKrz, "
             "X.Klassenart, FK.Kennung, FS1.StatistikKrz, FS2.StatistikKrz, X.Schwerbehinderung, "
             "X.SemesterWertung, X.Wiederholung, L.Kuerzel, X.VersetzungKrz, X.Abschlussart, null, "
             "X.Konferenzdatum, X.Zeugnisdatum, X.SumFehlStd, X.SumFehlStdU, X.Abschluss, X.Abschluss_B, "
             "X.Zeugnisart, X.FehlstundenGrenzwert, X.DatumVon, X.DatumBis from SchuelerLernabschnittsdaten X "
             "join Schueler S on S.ID=X.Schueler_ID join Schuljahresabschnitte J on "
             "J.ID=X.Schuljahresabschnitts_ID left join EigeneSchule_Jahrgaenge G on G.ID=X.Jahrgang_ID left "
             "join Klassen K on K.ID=X.Klassen_ID left join EigeneSchule_Fachklassen FK on "
             "FK.ID=X.Fachklasse_ID left join K_Foerderschwerpunkt FS1 on FS1.ID=X.Foerderschwerpunkt_ID left "
             "join K_Foerderschwerpunkt FS2 on FS2.ID=X.Foerderschwerpunkt2_ID left join KlassenLehrer KL on "
             "KL.Klassen_ID=X.Klassen_ID and KL.Reihenfolge=1 left join K_Lehrer L on L.ID=KL.Lehrer_ID ")
                 .arg(s) +
             QStringLiteral("where S.ID in (%1) and X.Schuljahresabschnitts_ID in (%2) order by ") + ord +
             QStringLiteral(", case when X.WechselNr=0 then 1 else 0 end, X.WechselNr, X.ID")},
        {"SchuelerLeistungsdaten.dat",
         QStringLiteral("select %1, J.Jahr, J.Abschnitt, F.FachKrz, FL.Kuerzel, X.Kursart, K.KurzBez, "
                        "X.NotenKrz, X.AbiFach, X.Wochenstunden, KS.Schulnr_SIM, ZK.Kuerzel, "
                        "X.WochenstdZusatzkraft, null, null, X.FehlStd, X.uFehlStd from SchuelerLeistungsdaten X ")
                 .arg(s) +
             aJoin +
             QStringLiteral(" left join EigeneSchule_Faecher F on F.ID=X.Fach_ID left join K_Lehrer FL on "
                            "FL.ID=X.Fachlehrer_ID left join Kurse K on K.ID=X.Kurs_ID left join K_Schule KS on "
                            "KS.SchulNr=X.SchulNr left join K_Lehrer ZK on ZK.ID=X.Zusatzkraft_ID ") +
             aWo + QStringLiteral(" order by ") + ord + QStringLiteral(", X.Fach_ID, X.ID")},
        {"SchuelerFachBemerkungen.dat",
         QStringLiteral("select %1, J.Jahr, J.Abschnitt, F.FachKrz, X.Lernentw from SchuelerLeistungsdaten X ")
                 .arg(s) +
             aJoin + QStringLiteral(" left join EigeneSchule_Faecher F on F.ID=X.Fach_ID ") + aWo +
             QStringLiteral(" order by ") + ord + QStringLiteral(", X.Fach_ID, X.ID"),
         true},
        {"SchuelerSprachenfolgen.dat",
         QStringLiteral("select %1, X.Sprache, X.ReihenfolgeNr, X.ASDJahrgangVon, X.AbschnittVon, "
                        "X.ASDJahrgangBis, X.AbschnittBis, X.Referenzniveau from SchuelerSprachenfolge X join "
                        "Schueler S on S.ID=X.Schueler_ID where S.ID in (%2) "
                        "order by S.Name, S.Vorname, S.ID, X.ReihenfolgeNr, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerErzieher.dat",
         QStringLiteral("select %1, EA.Bezeichnung, X.Anrede1, X.Titel1, X.Name1, X.Vorname1, X.Anrede2, "
                        "X.Titel2, X.Name2, X.Vorname2, X.ErzStrassenname, X.ErzHausNr, O.PLZ, O.Bezeichnung, "
                        "OT.Bezeichnung, X.ErzEMail, X.ErzAnschreiben, X.ErzEMail2 from SchuelerErzAdr X join "
                        "Schueler S on S.ID=X.Schueler_ID left join K_ErzieherArt EA on EA.ID=X.ErzieherArt_ID "
                        "left join K_Ort O on O.ID=X.ErzOrt_ID left join K_Ortsteil OT on "
                        "OT.ID=X.ErzOrtsteil_ID where S.ID in (%2) order by S.Name, S.ID, X.Sortierung, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerTelefonnummern.dat",
         QStringLiteral("select %1, X.Telefonnummer, T.Bezeichnung from SchuelerTelefone X join Schueler S on "
                        "S.ID=X.Schueler_ID left join K_TelefonArt T on T.ID=X.Telefonart_ID where S.ID in (%2) "
                        "order by S.Name, S.ID, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerAdressen.dat",
         QStringLiteral(
             "select %1, T.Bezeichnung, AD.AllgAdrName1, AD.AllgAdrName2, AD.AllgAdrStrassenname, "
             "AD.AllgAdrHausNr, O.PLZ, O.Bezeichnung, AD.AllgAdrTelefon1, AD.AllgAdrTelefon2, AD.AllgAdrEmail, "
             "AP.Name, AP.Vorname, AP.Anrede, AP.Telefon, AP.EMail, AP.Abteilung, X.Vertragsbeginn, "
             "X.Vertragsende, AD.AllgAdrFax, AD.AllgAdrBemerkungen, AD.AllgAdrBranche, AD.AllgAdrZusatz1, "
             "AD.AllgAdrZusatz2, X.Adresse_ID, AD.ExtID from Schueler_AllgAdr X join Schueler S on "
             "S.ID=X.Schueler_ID left join K_AllgAdresse AD on AD.ID=X.Adresse_ID left join K_Adressart T on "
             "T.ID=AD.AdressArt_ID left join K_Ort O on O.ID=AD.AllgAdrOrt_ID left join AllgAdrAnsprechpartner "
             "AP on AP.ID=X.Ansprechpartner_ID where S.ID in (%2) order by S.Name, S.ID, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerMerkmale.dat",
         QStringLiteral("select %1, X.Kurztext from SchuelerMerkmale X join Schueler S on S.ID=X.Schueler_ID "
                        "where S.ID in (%2) order by S.Name, S.ID, X.Kurztext, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerFehlstunden.dat",
         QStringLiteral("select %1, K.Klasse, J.Jahr, J.Abschnitt, X.Datum, F.FachKrz, X.VonStd, X.BisStd, "
                        "X.FehlStd, X.Entschuldigt, L.Kuerzel from SchuelerFehlstunden X join "
                        "SchuelerLernabschnittsdaten A on A.ID=X.Abschnitt_ID join Schueler S on "
                        "S.ID=A.Schueler_ID left join Klassen K on K.ID=A.Klassen_ID left join "
                        "Schuljahresabschnitte J on J.ID=A.Schuljahresabschnitts_ID left join "
                        "EigeneSchule_Faecher F on F.ID=X.Fach_ID left join K_Lehrer L on L.ID=X.Lehrer_ID "
                        "where S.ID in (%2) order by S.Name, S.Vorname, S.ID, X.Datum, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerBisherigeSchulen.dat",
         QStringLiteral("select %1, X.AbgangsSchulform, X.AbgangsSchule, X.AbgangsSchuleAnschr, "
                        "X.AbgangsSchulnr, X.AbgangsBeschreibung, X.BemerkungIntern, X.LSVersetzung, "
                        "X.LSBeginnDatum, X.LSSchulEntlassDatum, X.LSBeginnJahrgang, X.LSJahrgang from "
                        "SchuelerAbgaenge X join Schueler S on S.ID=X.Schueler_ID where S.ID in (%2) "
                        "order by S.Name, S.ID, X.LSSchulEntlassDatum, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerVermerke.dat",
         QStringLiteral("select %1, V.Bezeichnung, X.Datum, X.Bemerkung from SchuelerVermerke X join Schueler S "
                        "on S.ID=X.Schueler_ID left join K_Vermerkart V on V.ID=X.VermerkArt_ID where S.ID in "
                        "(%2) order by S.Name, S.ID, X.VermerkArt_ID, X.ID")
             .arg(s, QStringLiteral("%1")),
         true},
        {"SchuelerZeugnisBemerkungen.dat",
         QStringLiteral("select %1, J.Jahr, J.Abschnitt, X.ZeugnisBem from SchuelerLernabschnittsdaten X join "
                        "Schueler S on S.ID=X.Schueler_ID join Schuljahresabschnitte J on "
                        "J.ID=X.Schuljahresabschnitts_ID ")
                 .arg(s) +
             QStringLiteral("where S.ID in (%1) and X.Schuljahresabschnitts_ID in (%2) and X.WechselNr=0 order by ") +
             ord + QStringLiteral(", X.ID"),
         true},
        {"SchuelerASV.dat", psFachBem("ASV"), true},
        {"SchuelerAUE.dat", psFachBem("AUE"), true},
        {"SchuelerLELS.dat", psFachBem("LELS"), true},
        {"SchuelerGSDaten.dat",
         QStringLiteral(
             "select %1, X.Note_Sprachgebrauch, X.Note_Lesen, X.Note_Rechtschreiben, X.Note_Sachunterricht, "
             "X.Note_Mathematik, X.Note_Englisch, X.Note_KunstTextil, X.Note_Musik, X.Note_Sport, "
             "X.Note_Religion, X.Durchschnittsnote_Sprache, X.Durchschnittsnote_Einfach, "
             "X.Durchschnittsnote_Gewichtet, X.Anrede_Klassenlehrer, X.Nachname_Klassenlehrer, X.GS_Klasse, "
             "X.Geschwisterkind from SchuelerGSDaten X join Schueler S on S.ID=X.Schueler_ID where S.ID in (%2) "
             "order by S.Name, S.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerAbitur.dat",
         QStringLiteral(
             "select %1, X.Zugelassen, X.PruefungBestanden, X.Note, J.Jahr, J.Abschnitt, X.SummeGK, X.SummeLK, "
             "X.SummenOK, X.GesamtPunktzahl, X.Notensprung, X.FehlendePunktzahl, X.AnzRelLK, X.AnzRelGK, "
             "X.AnzRelOK, X.AnzDefGK, '-', '-', '-', '-', X.BLL_Art, X.BLL_Punkte, X.FS2_SekI_manuell, "
             "X.Punktsumme_II, X.Defizite_II, X.LK_Defizite_II, X.Thema_BLL, X.Thema_PJK, X.Punktsumme_I, "
             "X.Defizite_I, X.Kurse_I, X.FA_Punkte, X.FA_Fach, X.AnzahlKurse_0, X.Durchschnitt_I from "
             "SchuelerAbitur X join Schueler S on S.ID=X.Schueler_ID left join Schuljahresabschnitte J on "
             "J.ID=S.Schuljahresabschnitts_ID where S.ID in (%2) order by S.Name, S.ID, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerAbiFaecher.dat",
         QStringLiteral(
             "select %1, F.FachKrz, X.KursartAllg, X.Abifach, X.P11_1, X.S11_1, X.P11_2, X.S11_2, X.P12_1, "
             "X.R12_1, X.S12_1, X.P12_2, X.R12_2, X.S12_2, X.P13_1, X.R13_1, X.S13_1, X.P13_2, X.R13_2, X.S13_2, "
             "X.Zulassung, X.Durchschnitt, X.AbiPruefErgebnis, X.Zwischenstand, X.MdlPflichtPruefung, "
             "X.MdlFreiwPruefung, X.MdlPruefErgebnis, X.MdlPruefFolge, X.AbiErgebnis, X.MdlBestPruefung, "
             "X.W12_1, X.W12_2, X.W13_1, X.W13_2, X.FSortierung, X.P_FA, X.R_FA from SchuelerAbiFaecher X join "
             "Schueler S on S.ID=X.Schueler_ID join SchuelerAbitur AB on AB.Schueler_ID=S.ID left join "
             "EigeneSchule_Faecher F on F.ID=X.Fach_ID where S.ID in (%2) order by S.Name, S.ID, AB.ID, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerZuweisungen.dat",
         QStringLiteral("select %1, J.Jahr, J.Abschnitt, F.FachKrz, X.Kursart from SchuelerZuweisungen X ").arg(s) +
             aJoin + QStringLiteral(" left join EigeneSchule_Faecher F on F.ID=X.Fach_ID ") + aWo +
             QStringLiteral(" order by S.Name, S.Vorname, S.Geburtsdatum, S.ID, J.Jahr, J.Abschnitt, X.Fach_ID, "
                            "X.Kursart")},
        {"SchuelerFHR.dat",
         QStringLiteral("select %1, X.FHRErreicht, X.Note, X.GesamtPunktzahl, X.SummeGK, X.SummeLK, X.SummenOK, "
                        "X.AnzRelLK, X.AnzRelGK, X.AnzRelOK, X.AnzDefLK, X.AnzDefGK, X.AnzDefOK, %2 from "
                        "SchuelerFHR X join Schueler S on S.ID=X.Schueler_ID where S.ID in (%3) "
                        "order by S.Name, S.ID, X.ID")
             .arg(s, fhr.join(QStringLiteral(", ")), QStringLiteral("%1"))},
        {"SchuelerFHRFaecher.dat",
         QStringLiteral("select %1, F.FachKrz, X.KursartAllg, %2 from SchuelerFHRFaecher X join Schueler S on "
                        "S.ID=X.Schueler_ID left join EigeneSchule_Faecher F on F.ID=X.Fach_ID where S.ID in (%3) "
                        "order by S.Name, S.ID, X.ID")
             .arg(s, fhrF.join(QStringLiteral(", ")), QStringLiteral("%1"))},
        {"SchuelerTeilleistungen.dat",
         QStringLiteral("select %1, J.Jahr, J.Abschnitt, F.FachKrz, X.Datum, E.Bezeichnung, X.NotenKrz, "
                        "X.Bemerkung, L.Kuerzel from SchuelerEinzelleistungen X join SchuelerLeistungsdaten LD "
                        "on LD.ID=X.Leistung_ID join SchuelerLernabschnittsdaten A on A.ID=LD.Abschnitt_ID "
                        "join Schueler S on S.ID=A.Schueler_ID join Schuljahresabschnitte J on "
                        "J.ID=A.Schuljahresabschnitts_ID left join EigeneSchule_Faecher F on F.ID=LD.Fach_ID "
                        "left join K_Einzelleistungen E on E.ID=X.Art_ID left join K_Lehrer L on "
                        "L.ID=X.Lehrer_ID ")
                 .arg(s) +
             aWo + QStringLiteral(" order by ") + ord + QStringLiteral(", LD.Sortierung, LD.ID, X.Art_ID, X.ID")},
        {"SchuelerDatenschutz.dat",
         QStringLiteral("select %1, D.Bezeichnung, X.Status, X.Abgefragt from SchuelerDatenschutz X join "
                        "Schueler S on S.ID=X.Schueler_ID left join K_Datenschutz D on D.ID=X.Datenschutz_ID "
                        "where S.ID in (%2) order by S.Name, S.Vorname, S.ID, X.Datenschutz_ID")
             .arg(s, QStringLiteral("%1"))},
        {"SchuelerLernplattformen.dat",
         QStringLiteral("select %1, X.SchuelerID, P.Bezeichnung, C.Benutzername, C.Initialkennwort from "
                        "SchuelerLernplattform X join Schueler S on S.ID=X.SchuelerID left join Lernplattformen "
                        "P on P.ID=X.LernplattformID left join CredentialsLernplattformen C on "
                        "C.ID=X.CredentialID where S.ID in (%2) order by S.Name, S.Vorname, S.ID, X.ID")
             .arg(s, QStringLiteral("%1"))},
        {"Personengruppen.dat",
         "select Gruppenname, ZusatzInfo, SammelEmail, Gruppenart, XMLExport from Personengruppen "
         "order by Gruppenname, ID"},
        {"Personengruppen_Personen.dat",
         "select G.Gruppenname, X.PersonArt, X.PersonName, X.PersonVorname, X.PersonNr, X.PersonAnrede, "
         "X.PersonAkadGrad, X.PersonPLZ, X.PersonOrt, X.PersonStrassenname, X.PersonHausNr, X.PersonTelefon, "
         "X.PersonMobil, X.PersonEMail, X.Bemerkung, X.ZusatzInfo, X.Sortierung from Personengruppen_Personen X "
         "left join Personengruppen G on G.ID=X.Gruppe_ID order by X.Gruppe_ID, X.ID"},
    };
}

// A bare dump: per file one joined SELECT, each row's values formatted and joined in a plain loop
// (remark files as key line and text block), written with QFile. No header line, substitutions
// or checks.
void BM_BareDump(benchmark::State &state)
{
    // Everything up to the loop is preparation and is not timed: the ID lists are looked up once
    // and written into the statements.
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        ohneSchule(state, s);
        return;
    }
    // The same student and term lists as the exporter.
    // Its files go into a folder of their own, removed at the end.
    QTemporaryDir vorlaufOrdner;
    // An exporter run before the measurement, so that the term list can be taken from it below
    // instead of being worked out a second time by other rules.
    TTessilExport vorlauf(&s.c);
    // One kind is enough, since the files of this run are thrown away and just the term list is
    // used.
    vorlauf.Datenarten = {ieKurse};
    vorlauf.DatenExportieren(vorlaufOrdner.path());
    db::ResultSet ids;
    // Status 2 as in kSchueler. The IDs end up in an "in (...)" condition, so their order has no
    // effect on the files; the statements sort for themselves.
    s.c.select(QStringLiteral("select ID from Schueler where Status=? order by Name, ID"), ids, {2});
    QStringList l;
    for (const QVariantList &r : ids.rows)
        l << QString::number(r.at(0).toInt());
    // Comma-separated numbers such as 4,7,9. The school must have at least one student of status
    // 2: an empty list would give "in ()", which MariaDB rejects as a syntax error.
    const QString idListe = l.join(QLatin1Char(','));
    // The same list is reused for the terms, so it has to be emptied first or student IDs would
    // end up among the term IDs.
    l.clear();
    for (int id : vorlauf.AbschnittListe())
        l << QString::number(id);
    const QString sjaListe = l.join(QLatin1Char(','));
    const QString akt =
        QString::number(s.c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt());
    QList<RohDatei> dateien = RohDateien();
    // Iterates by reference, as the statements are changed in place.
    for (RohDatei &d : dateien) {
        // Plain replacement instead of .arg(), because many statements lack one or more of the
        // markers and a marker can occur several times, as %3 does in the three-part union. The
        // inserted text consists of digits and commas, so a later replacement cannot hit something
        // an earlier one put in.
        d.sql.replace(QStringLiteral("%1"), idListe);
        d.sql.replace(QStringLiteral("%2"), sjaListe);
        d.sql.replace(QStringLiteral("%3"), akt);
    }
    QTemporaryDir aus;
    // A round covers preparing, running, reading, formatting and writing for every file, so the
    // statements are prepared anew in each of the three rounds.
    for (auto _ : state) {
        for (const RohDatei &d : dateien) {
            // Can come back null, for instance when the SQL does not parse; hence the two sources
            // for the error text below: the connection if there is no statement, the statement
            // itself if running it failed.
            auto st = s.c.prepare(d.sql);
            if (!st || !st->exec()) {
                state.SkipWithError(qPrintable(QString::fromLatin1(d.datei) + QStringLiteral(": ") +
                                               (st ? st->error().message : s.c.lastErrorText())));
                // Leaves the benchmark at the first failing file. A dump with a file missing would
                // be too fast and spoil the ratio.
                return;
            }
            // The remark in the last column is kept out of the joined values.
            // SchuelerFachBemerkungen.dat selects seven columns, so n is 6: values 0 to 5 form the
            // key line and value 6 is the remark.
            const int n = st->columnCount() - (d.bemerkung ? 1 : 0);
            // The file is collected in memory and written in one go, so the disk is not touched
            // per row.
            QString text;
            while (st->next()) {
                for (int i = 0; i < n; ++i) {
                    // The separator goes before every value but the first, which gives a|b|c with
                    // nothing after the last value.
                    if (i)
                        text += QLatin1Char('|');
                    text += AustauschWert(st->value(i));
                }
                text += QStringLiteral("\r\n");
                // The key line has been written by now, whether or not there is a remark. The
                // block follows just for a remark that is more than white space; trimming serves
                // the test alone, and the text goes out as stored, between <V> and </V> on lines
                // of their own.
                if (d.bemerkung) {
                    const QString b = st->value(n).toString();
                    if (!b.trimmed().isEmpty())
                        text += QStringLiteral("<V>\r\n") + b + QStringLiteral("\r\n</V>\r\n");
                }
            }
            QFile f(QDir(aus.path()).filePath(QString::fromLatin1(d.datei)));
            // Opened without the text flag, so the \r\n put in above reaches the file unchanged on
            // any platform. WriteOnly empties an existing file, which lets the later rounds write
            // the same names again.
            f.open(QIODevice::WriteOnly);
            // The UTF-8 byte order mark, which must come before the text.
            f.write("\xEF\xBB\xBF");
            f.write(text.toUtf8());
        }
    }
}

// The students, their term records and privacy rows, removed before every import round.
const QStringList kSchuelerTabellen = {QStringLiteral("SchuelerDatenschutz"), QStringLiteral("SchuelerLeistungsdaten"),
                                       QStringLiteral("SchuelerLernabschnittsdaten"), QStringLiteral("Schueler")};

// What the pair BM_Importieren and BM_BareInserts shares: the exported base and extra data, and
// the rows the import made of them. zeilen is filled by the first of the two and stays empty if
// that one did not run.
struct ImportDaten
{
    QTemporaryDir ordner;
    bool ok = false;
    QMap<QString, db::ResultSet> zeilen; // the rows the import wrote, per table
};

// Empties the student tables in the order of kSchuelerTabellen, where rows that refer to others go
// first: grades before the term records they hang on, students last. Stops at the first failing
// delete and returns false; the tables emptied before that stay empty, as no transaction is opened
// here.
bool schuelerEntfernen(db::Connection &c)
{
    for (const QString &t : kSchuelerTabellen)
        if (!c.execute(QStringLiteral("delete from %1").arg(t)))
            return false;
    return true;
}

// Declared ahead because importDaten has to start the export of every kind, while the type and the
// function are defined further down with the benchmarks that use them.
struct AlleArtenDaten;
AlleArtenDaten &alleArtenDaten(int kind);

// Exports the two student files once per database kind and keeps them. It must be called while the
// students are still in the school, so BM_Importieren calls it before its first delete. If there
// is no school, or the export fails, ok stays false and that result is kept too.
ImportDaten &importDaten(int kind)
{
    static std::map<int, std::unique_ptr<ImportDaten>> daten;
    auto &slot = daten[kind];
    if (slot)
        return *slot;
    slot = std::make_unique<ImportDaten>();
    ImportDaten &d = *slot;
    Schule &s = schule(kind);
    if (!s.ok)
        return d;
    // Every kind is exported before the import rounds take the school's students with their terms
    // and grades away: exported afterwards, that import measured a fifth of the rows.
    alleArtenDaten(kind);
    TTessilExport e(&s.c);
    // The same two kinds that importieren names by their display texts; both lists have to be
    // changed together.
    e.Datenarten = {ieSchuelerBasisdaten, ieSchuelerZusatzdaten};
    e.SQLAbfrage = kSchueler;
    e.SchuelerAbfrage = kSchueler;
    const int akt = s.c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    // First and last term are set to the same ID, which narrows the export to the current term.
    e.AbschnittIDvon = e.AbschnittIDbis = akt;
    d.ok = e.DatenExportieren(d.ordner.path());
    return d;
}

// The timed part of BM_Importieren: reads the two files from the folder into the school they were
// exported from, whose students have been deleted just before.
void importieren(Schule &s, const QString &ordner)
{
    // The importer takes the database type as text, so the driver kind of the connection is
    // translated here.
    TTessilImport imp(&s.c, s.c.kind() == db::DriverKind::MariaDB ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
    imp.SJAbschnitt_ID = s.c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    // Selects the files by the display names of the kinds, umlauts included; they must match the
    // importer's own names exactly.
    imp.DateiListe = {QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Schüler: Zusatzdaten")};
    imp.Importieren(ordner);
}

// Imports the students into the school they were removed from. It changes the shared school: the
// students' grades are deleted and not brought back by these two files, which is why anything that
// needs the complete school has to be exported earlier.
void BM_Importieren(benchmark::State &state)
{
    // The order of these two calls does not matter, since importDaten asks for the same school
    // itself; what matters is that both come before the loop with its deletes.
    Schule &s = schule(int(state.range(0)));
    ImportDaten &d = importDaten(int(state.range(0)));
    if (!s.ok || !d.ok) {
        ohneSchule(state, s);
        return;
    }
    // Each round starts from a school without students. The deletes are outside the timing, and
    // the result of the last round is left in place, so that it can be read after the loop.
    for (auto _ : state) {
        state.PauseTiming();
        schuelerEntfernen(s.c);
        state.ResumeTiming();
        importieren(s, d.ordner.path());
    }
    // The rows written, for the bare INSERTs.
    for (const QString &t : kSchuelerTabellen)
        s.c.select(QStringLiteral("select * from %1").arg(t), d.zeilen[t]);
}

// The counterpart of BM_Importieren: writes the rows found after its last round. It depends on
// that benchmark having run earlier in the same process; if a filter leaves it out, zeilen is
// empty and this one is skipped.
void BM_BareInserts(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    ImportDaten &d = importDaten(int(state.range(0)));
    if (!s.ok || !d.ok || d.zeilen.isEmpty()) {
        ohneSchule(state, s, "no imported rows");
        return;
    }
    // Same starting point as for the import, with the deletes again outside the timing; begin,
    // prepare, inserts and commit are inside it.
    for (auto _ : state) {
        state.PauseTiming();
        schuelerEntfernen(s.c);
        state.ResumeTiming();
        s.c.begin();
        for (const QString &t : {QStringLiteral("Schueler"), QStringLiteral("SchuelerLernabschnittsdaten"),
                                 QStringLiteral("SchuelerDatenschutz")}) {
            // value() returns a temporary, which the const reference keeps alive until the end of
            // the loop body. The tables are listed the other way round from the deletes, students
            // first, so that a row finds the student it refers to.
            const db::ResultSet &rs = d.zeilen.value(t);
            QStringList namen, marken;
            // Names and markers grow together, so that the statement has as many question marks as
            // columns: a,b,c gives ?,?,?.
            for (const auto &c : rs.columns) {
                namen << c.name;
                marken << QStringLiteral("?");
            }
            // Prepared once per table and reused for its rows; this is what makes it the cheap way
            // to compare with.
            auto st = s.c.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(t, namen.join(QLatin1Char(',')), marken.join(QLatin1Char(','))));
            for (const auto &r : rs.rows) {
                // A statement that has been run must be reset before new values are bound; SQLite
                // refuses to bind otherwise.
                st->reset();
                st->bindAll(r);
                st->exec();
            }
        }
        s.c.commit();
    }
}

// --- every kind into an empty school

struct LeereSchule
{
    // As in Schule, the order matters: c is declared last and so is gone before the schema or the
    // folder is removed. Resetting the pointer to a LeereSchule therefore clears up the whole
    // database.
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
};

// The administration rows, the own-school row with its branches and the terms of the source.
std::unique_ptr<LeereSchule> leereSchule(int kind, db::Connection &quelle)
{
    auto z = std::make_unique<LeereSchule>();
    QString f;
    // Prints what went wrong and returns nullptr, which turns into the empty unique_ptr the
    // callers test for. f is captured by reference, so it must be set before the call: the text
    // printed is the one it holds at that moment.
    const auto fehlt = [&f](const char *was) {
        std::fprintf(stderr, "empty school: %s: %s\n", was, qPrintable(f));
        return nullptr;
    };
    if (kind == 1) {
        z->maria = std::make_unique<test::MariaDbTestSchema>();
        // createSchool is not tried when the server is unavailable. The two cases are told apart
        // again below, as error() is used just for a failed creation.
        if (!z->maria->available() || !z->maria->createSchool(z->c)) {
            f = z->maria->available() ? z->maria->error() : QStringLiteral("TESSIL_MARIADB_USER is not set");
            return fehlt("no MariaDB school database");
        }
    } else if (!test::createSqliteSchool(z->c, z->dir.filePath(QStringLiteral("leer.sqlite")), &f)) {
        return fehlt("no school file");
    }
    // Runs before the copies below, and with the school number of the source, so that the new
    // database belongs to the same school as the files to be imported.
    if (!ovrak::initialiseSchool(z->c, quelle.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toInt(), &f))
        return fehlt("not initialised");
    // The rows copied from the source, in this order because EigeneSchule names a term through
    // Schuljahresabschnitts_ID and the terms must be there by then. IDs are copied along, so a
    // term has the same ID in both schools and that reference stays right.
    const struct
    {
        const char *tabelle;
        const char *spalten;
    } kopien[] = {
        {"Schuljahresabschnitte", "ID, Jahr, Abschnitt"},
        {"EigeneSchule_Schulformen", "ID, BKIndex, DoppelQualifikation, Schulform, Schulform2, SF_SGL, SGL, Sichtbar, "
                                     "Sortierung"},
        {"EigeneSchule", "ID, SchulNr, SchulformNr, SchulformKrz, SchulformBez, Bezeichnung1, "
                         "Schuljahresabschnitts_ID, AnzahlAbschnitte"},
    };
    // One column list serves both the SELECT and the INSERT, so a row read can be bound as it is,
    // value by value. A failure at any table gives up the whole school, and z is destroyed on
    // return.
    for (const auto &k : kopien) {
        db::ResultSet rs;
        if (!quelle.select(QStringLiteral("select %1 from %2").arg(QLatin1String(k.spalten), QLatin1String(k.tabelle)), rs)) {
            f = quelle.lastErrorText();
            return fehlt(k.tabelle);
        }
        QStringList marken;
        for (int i = 0; i < rs.columns.size(); ++i)
            marken << QStringLiteral("?");
        for (const auto &r : rs.rows)
            if (!z->c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(QLatin1String(k.tabelle), QLatin1String(k.spalten), marken.join(QLatin1Char(','))),
                              r)) {
                f = z->c.lastErrorText();
                return fehlt(k.tabelle);
            }
    }
    return z;
}

// What the benchmarks for every kind share. The files come from alleArtenDaten; leer and zeilen
// are filled by BM_AlleArtenImportieren, the first before its import and the second after it. The
// two bare measurements read zeilen and skip when it is empty.
struct AlleArtenDaten
{
    QTemporaryDir ordner;
    bool ok = false;
    QMap<QString, int> leer;             // rows per table of the empty school
    QMap<QString, db::ResultSet> zeilen; // every table the import wrote, whole
};

// Exports every kind once per database and keeps the files. importDaten calls it too, so that the
// export happens before students are deleted, whichever benchmark asks first; later calls return
// the stored result without looking at the school again.
AlleArtenDaten &alleArtenDaten(int kind)
{
    static std::map<int, std::unique_ptr<AlleArtenDaten>> daten;
    auto &slot = daten[kind];
    if (slot)
        return *slot;
    slot = std::make_unique<AlleArtenDaten>();
    AlleArtenDaten &d = *slot;
    Schule &s = schule(kind);
    if (!s.ok)
        return d;
    TTessilExport e(&s.c);
    e.Datenarten = TImportExportDatenarten::alle();
    e.SQLAbfrage = kSchueler;
    e.SchuelerAbfrage = kSchueler;
    // Sorted by year and section, so the value taken is the ID of the earliest term. Together with
    // the current term as the upper end, the export covers the school's history up to now, unlike
    // importDaten with its single term.
    e.AbschnittIDvon = s.c.scalar(QStringLiteral("select ID from Schuljahresabschnitte order by Jahr, Abschnitt")).toInt();
    e.AbschnittIDbis = s.c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    d.ok = e.DatenExportieren(d.ordner.path());
    return d;
}

// The tables only: a view shows the rows of its tables, which the bare way writes already.
QStringList tabellenOhneAnsichten(db::Connection &c)
{
    // Lists the views from the system catalogue of the database in use and takes them off the
    // connection's table list. If views stayed in, they would be counted and then filled with
    // INSERTs like tables.
    db::ResultSet rs;
    c.select(c.kind() == db::DriverKind::MariaDB
                 ? QStringLiteral("select TABLE_NAME from information_schema.VIEWS where TABLE_SCHEMA=DATABASE()")
                 : QStringLiteral("select name from sqlite_master where type='view'"),
             rs);
    QStringList tabellen = c.tables();
    // removeAll does nothing for a name that is not in the list, so it does not matter whether
    // tables() reports views.
    for (const auto &r : rs.rows)
        tabellen.removeAll(r.value(0).toString());
    return tabellen;
}

// Runs the import command inside this process, with the arguments it would get on a command line,
// on a connection that is already open. No process start or login enters the time. Return code 0
// counts as success; the command's output is caught in strings, and the error text is shown just
// on failure.
bool alleArtenImportieren(db::Connection &c, const QString &ordner)
{
    QString ausgabe, fehler;
    QTextStream aus(&ausgabe), err(&fehler);
    const int rc = ImportBefehl({QStringLiteral("--ordner"), ordner, QStringLiteral("--kinds"), QStringLiteral("all")},
                                true, c, aus, err);
    if (rc != 0)
        std::fprintf(stderr, "import: %s\n", qPrintable(fehler));
    return rc == 0;
}

// Imports the exported files into a new school and then finds out which tables were written. Apart
// from its time it delivers d.zeilen, without which the two benchmarks registered after it have
// nothing to insert.
void BM_AlleArtenImportieren(benchmark::State &state)
{
    const int kind = int(state.range(0));
    Schule &s = schule(kind);
    AlleArtenDaten &d = alleArtenDaten(kind);
    if (!s.ok || !d.ok) {
        ohneSchule(state, s);
        return;
    }
    // Declared outside the loop because the school is read once more after the timing has ended.
    std::unique_ptr<LeereSchule> z;
    for (auto _ : state) {
        state.PauseTiming();
        z = leereSchule(kind, s.c);
        if (!z) {
            state.SkipWithError("no empty school");
            return;
        }
        // Row counts of the school before the import, taken once: leereSchule builds from the same
        // source each time, so the counts hold for later empty schools as well.
        if (d.leer.isEmpty())
            for (const QString &t : tabellenOhneAnsichten(z->c))
                d.leer[t] = z->c.scalar(QStringLiteral("select count(*) from %1").arg(t)).toInt();
        state.ResumeTiming();
        // Encloses the import alone, so that making the school is left out. It is switched off
        // before the result is looked at, so a failed import does not leave it on.
        perfSteuern("enable");
        const bool ok = alleArtenImportieren(z->c, d.ordner.path());
        perfSteuern("disable");
        if (!ok) {
            state.SkipWithError("import failed");
            return;
        }
    }
    // Every table the import wrote to, for the bare INSERTs.
    d.zeilen.clear();
    // A table counts as written if its number of rows has changed, and is then read whole. One
    // that went from 5 to 12 rows is kept with all 12, including the 5 that were there before; one
    // with 5 before and after is left out. The bare side must therefore empty these tables before
    // it inserts.
    for (auto it = d.leer.cbegin(); it != d.leer.cend(); ++it)
        if (z->c.scalar(QStringLiteral("select count(*) from %1").arg(it.key())).toInt() != it.value())
            z->c.select(QStringLiteral("select * from %1").arg(it.key()), d.zeilen[it.key()]);
    // The total goes into the report as a counter, which shows how many rows a time stands for.
    int n = 0;
    for (const auto &rs : d.zeilen)
        n += int(rs.rows.size());
    state.counters["Zeilen"] = n;
}

// Every row the import wrote, with bare prepared INSERTs in one transaction.
void alleArtenBare(LeereSchule &z, const AlleArtenDaten &d, QString &fehler)
{
    // Writes the rows into a school whose affected tables have been emptied by the caller. The
    // first error is kept in fehler and later ones do not overwrite it; the function carries on to
    // the commit, and the caller decides what an error means. fehler has to be empty on entry for
    // a new error to be recorded.
    z.c.begin();
    // QMap is sorted by key, so the tables are filled in the order of their names.
    for (auto it = d.zeilen.cbegin(); it != d.zeilen.cend(); ++it) {
        QStringList namen, marken;
        for (const auto &c : it.value().columns) {
            namen << c.name;
            marken << QStringLiteral("?");
        }
        auto st = z.c.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(it.key(), namen.join(QLatin1Char(',')), marken.join(QLatin1Char(','))));
        // Without a statement there is nothing to bind, so the table is passed over after the
        // error has been noted.
        if (!st) {
            if (fehler.isEmpty())
                fehler = it.key() + QStringLiteral(": ") + z.c.lastErrorText();
            continue;
        }
        for (const auto &r : it.value().rows) {
            st->reset();
            st->bindAll(r);
            // exec() stands on the left so that it runs for every row. With the operands swapped,
            // the first error would stop all further inserts from being carried out.
            if (!st->exec() && fehler.isEmpty())
                fehler = it.key() + QStringLiteral(": ") + st->error().message;
        }
    }
    // The same order for the same reason: the commit has to happen even if an insert failed,
    // otherwise the transaction would stay open.
    if (!z.c.commit() && fehler.isEmpty())
        fehler = z.c.lastErrorText();
}

// The single-round counterpart of BM_AlleArtenImportieren, whose rows it takes from d.zeilen.
// Making the school, emptying its tables and removing it are outside the timing.
void BM_AlleArtenBareInserts(benchmark::State &state)
{
    const int kind = int(state.range(0));
    Schule &s = schule(kind);
    AlleArtenDaten &d = alleArtenDaten(kind);
    if (!s.ok || d.zeilen.isEmpty()) {
        ohneSchule(state, s, "no imported rows");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Local to the round, so that each round writes into a school of its own.
        std::unique_ptr<LeereSchule> z = leereSchule(kind, s.c);
        if (!z) {
            state.SkipWithError("no empty school");
            return;
        }
        // The rows to insert include those a new school starts with, such as the copied terms.
        // Left in place, those would be there twice or collide on their IDs.
        for (auto it = d.zeilen.cbegin(); it != d.zeilen.cend(); ++it)
            z->c.execute(QStringLiteral("delete from %1").arg(it.key()));
        state.ResumeTiming();
        QString fehler;
        alleArtenBare(*z, d, fehler);
        // A row the bare way did not write would make it look cheaper than the import.
        if (!fehler.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("bare insert failed: ") + fehler));
            return;
        }
        // The school is removed by hand with the clock stopped; left to the end of the scope, that
        // would count as part of the round.
        state.PauseTiming();
        z.reset();
        state.ResumeTiming();
    }
}

// The import and the bare INSERTs by turns, each into an empty school made outside its time.
std::map<int, ImWechsel> alleArtenImWechsel;

// Measures import and bare INSERTs in alternation and puts the result in alleArtenImWechsel, from
// where main prints it. The time the library reports for this benchmark includes building the
// schools and is not used for a ratio. It takes its rows from d.zeilen, so BM_AlleArtenImportieren
// must have run before.
void BM_AlleArtenImWechsel(benchmark::State &state)
{
    const int kind = int(state.range(0));
    Schule &s = schule(kind);
    AlleArtenDaten &d = alleArtenDaten(kind);
    if (!s.ok || d.zeilen.isEmpty()) {
        ohneSchule(state, s, "no imported rows");
        return;
    }
    // Shared by the rounds of both sides, as runde captures it by reference.
    QString fehler;
    // One round of either side, returning its time in milliseconds. The return value is worked out
    // before z is destroyed, so removing the school is not included.
    const auto runde = [&](bool importieren) {
        std::unique_ptr<LeereSchule> z = leereSchule(kind, s.c);
        // Once a round has failed, the following ones return 0 without importing or inserting
        // anything. The first message is kept, since later ones would just be consequences of it.
        if (!z || !fehler.isEmpty()) {
            if (fehler.isEmpty())
                fehler = QStringLiteral("no empty school");
            return 0.0;
        }
        // Needed on the bare side alone, for the same reason as in BM_AlleArtenBareInserts: its
        // rows include those the new school already has. It stands before the clock is started.
        if (!importieren)
            for (auto it = d.zeilen.cbegin(); it != d.zeilen.cend(); ++it)
                z->c.execute(QStringLiteral("delete from %1").arg(it.key()));
        QElapsedTimer uhr;
        uhr.start();
        if (importieren) {
            perfSteuern("enable");
            if (!alleArtenImportieren(z->c, d.ordner.path()))
                fehler = QStringLiteral("import failed");
            perfSteuern("disable");
        } else {
            alleArtenBare(*z, d, fehler);
        }
        // Nanoseconds to milliseconds, the unit the other benchmarks report in: 2,500,000,000 ns
        // become 2500.0, which main divides by 1000 to print 2.50 s.
        return double(uhr.nsecsElapsed()) / 1e6;
    };
    // SQLite gets one uncounted round and three counted ones, MariaDB none and two. The import is
    // the first of the two functions and ends up as side a, the bare INSERTs as side b; main
    // relies on that when it labels them.
    for (auto _ : state)
        alleArtenImWechsel[kind] = ImWechsel::messen(
            1, kind == 0 ? 1 : 0, kind == 0 ? 3 : 2, [&](int, int) { return runde(true); },
            [&](int, int) { return runde(false); });
    // Checked after the loop, when the rounds are over; a failure in any of them, the uncounted
    // one included, marks the whole benchmark as failed.
    if (!fehler.isEmpty())
        state.SkipWithError(qPrintable(fehler));
}

} // namespace

// Registers the benchmarks, runs them and prints the ratios. The order of registration is the
// order of running, and the later groups rely on what the earlier ones leave behind.
int main(int argc, char **argv)
{
    // An unset variable or one that is not a number yields 0 and leaves the 2,000. It has to be
    // read before the run, as the demo school is built with this number on first use.
    if (const int n = qEnvironmentVariableIntValue("EXCHANGE_SCHUELER"); n > 0)
        kStudents = n;
    // The export pair goes first because it needs the complete school, before BM_Importieren
    // deletes students and grades. Both kinds are registered regardless; without a test server the
    // MariaDB ones skip themselves with the reason.
    for (int kind : {0, 1}) {
        // The fixed number of rounds becomes part of the benchmark's name, as "/iterations:3". The
        // lookups after the run spell it out, so changing it here without changing it there would
        // make the ratio line disappear.
        benchmark::RegisterBenchmark("BM_DatenExportieren", BM_DatenExportieren)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_BareDump", BM_BareDump)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (int kind : {0, 1}) {
        // The import first: the bare INSERTs write the rows it wrote.
        benchmark::RegisterBenchmark("BM_Importieren", BM_Importieren)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_BareInserts", BM_BareInserts)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    // Import first here as well, since both benchmarks after it insert the rows it has found.
    // Their files were exported before the student deletes, so the reduced school no longer
    // affects them.
    for (int kind : {0, 1}) {
        benchmark::RegisterBenchmark("BM_AlleArtenImportieren", BM_AlleArtenImportieren)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_AlleArtenBareInserts", BM_AlleArtenBareInserts)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        // A single iteration, because the repetition takes place inside it.
        benchmark::RegisterBenchmark("BM_AlleArtenImWechsel", BM_AlleArtenImWechsel)
            ->Arg(kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    // Collects the times under the full benchmark names while they run, which is what the lookups
    // below need.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *kind : {"0", "1"}) {
        // Puts the name together as the library reports it, for example
        // BM_DatenExportieren/0/iterations:3 for SQLite.
        const double ex = reporter.time(std::string("BM_DatenExportieren/") + kind + "/iterations:3");
        const double bare = reporter.time(std::string("BM_BareDump/") + kind + "/iterations:3");
        // Printed just when both sides have a time, so a skipped or filtered benchmark leads
        // neither to a division by zero nor to a meaningless line. The times are in milliseconds:
        // 4500 and 1800 print as 4.50 s and 1.80 s with a ratio of 2.50.
        if (ex > 0 && bare > 0)
            std::printf("%s, every kind of %d students: exporter %.2f s, bare dump %.2f s, ratio %.2f (goal: at most 3)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, ex / 1000, bare / 1000, ex / bare);
    }
    for (const char *kind : {"0", "1"}) {
        const double imp = reporter.time(std::string("BM_Importieren/") + kind + "/iterations:3");
        const double bare = reporter.time(std::string("BM_BareInserts/") + kind + "/iterations:3");
        if (imp > 0 && bare > 0)
            std::printf("%s, base and extra data of %d students: import %.2f s, bare inserts %.2f s, ratio %.2f "
                        "(goal: at most 4)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, imp / 1000, bare / 1000, imp / bare);
    }
    for (const char *kind : {"0", "1"}) {
        // These two are registered with one iteration, hence the different ending of the name.
        const double imp = reporter.time(std::string("BM_AlleArtenImportieren/") + kind + "/iterations:1");
        const double bare = reporter.time(std::string("BM_AlleArtenBareInserts/") + kind + "/iterations:1");
        if (imp > 0 && bare > 0)
            std::printf("%s, every kind of %d students into an empty school: import %.2f s, bare inserts %.2f s, "
                        "ratio %.2f (goal: at most 4)\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, imp / 1000, bare / 1000, imp / bare);
        // Turns the digit into the map's integer key, '1' into 1. find() is used because
        // operator[] would add an empty entry for a kind that was not measured.
        const auto m = alleArtenImWechsel.find(kind[0] - '0');
        // An entry can exist without usable measurements, so both conditions are needed before the
        // fastest times and the medians are taken.
        if (m != alleArtenImWechsel.end() && m->second.gemessen())
            std::printf("%s, every kind of %d students into an empty school, by turns: import %.2f s, bare "
                        "inserts %.2f s, ratio %.2f, of the medians %.2f (goal: at most 4)\n  import %s\n  bare %s\n",
                        kind[0] == '0' ? "SQLite" : "MariaDB", kStudents, ImWechsel::schnellste(m->second.a) / 1000,
                        ImWechsel::schnellste(m->second.b) / 1000, m->second.quotient(), m->second.quotientDerMediane(),
                        ImWechsel::text(m->second.a).c_str(), ImWechsel::text(m->second.b).c_str());
    }
    benchmark::Shutdown();
    return 0;
}
