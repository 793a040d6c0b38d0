// A demo school (Gymnasium and Berufskolleg) exported with every kind and read by `tessil-exchange
// import` into an empty school (the set-up's own-school row and terms only), on a SQLite file and on
// the MariaDB test server; once in UTF-8 and once in Windows-1252 with the class suffix. Every kind
// is compared row by row on natural keys; what the files do not carry is named where it is left
// out. A second import of the same folder adds only notes and student features again.

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "exchange/app/importprogramm.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "exchange/tests/importkataloge.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/schoolinit.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace tessilimport_alleArten_test {

struct Fall
{
    ovrak::demo::SchoolForm form;
    const char *kuerzel;
    bool mariaDb;
    bool ansi; // Windows-1252 with the class suffix
};

// Per kind: the compared rows, each led by its natural key. Students by name, first name and
// birth date; the students the export takes (status 2).
struct Vergleich
{
    const char *art;
    const char *sql;
};

#define SK "S.Name, S.Vorname, date(S.Geburtsdatum), "
const Vergleich kVergleiche[] = {
    // `IstSprache` follows the statistics key, not the file.
    {"Fächer", "select FachKrz, Bezeichnung from EigeneSchule_Faecher where ID>0"},
    {"Jahrgänge", "select InternKrz, ASDJahrgang, SGL from EigeneSchule_Jahrgaenge"},
    // Classes of other terms are not exported; class teachers are not carried.
    {"Klassen",
     "select K.Klasse, K.ASDKlasse, K.Bezeichnung, J.InternKrz, K.ASDSchulformNr, F.Kennung from Klassen K left "
     "join EigeneSchule_Jahrgaenge J on J.ID=K.Jahrgang_ID left join EigeneSchule_Fachklassen F on "
     "F.ID=K.Fachklasse_ID join EigeneSchule E on E.Schuljahresabschnitts_ID=K.Schuljahresabschnitts_ID"},
    {"Lehrkräfte",
     "select Kuerzel, Nachname, Vorname, Geschlecht, date(Geburtsdatum), Email from K_Lehrer"},
    {"Schüler",
     "select " SK "S.Geschlecht, S.Strassenname, S.HausNr, O.PLZ, O.Bezeichnung, date(S.Aufnahmedatum) from "
     "Schueler S left join K_Ort O on O.ID=S.Ort_ID where S.Status=2"},
    // Term records of earlier terms lack a class (classes of other terms are not exported).
    {"Lernabschnitte",
     "select " SK "T.Jahr, T.Abschnitt, A.WechselNr, J.InternKrz, A.ASDJahrgang, case when "
     "E.Schuljahresabschnitts_ID=T.ID then K.Klasse end, F.Kennung from SchuelerLernabschnittsdaten A join "
     "Schueler S on S.ID=A.Schueler_ID join Schuljahresabschnitte T on T.ID=A.Schuljahresabschnitts_ID left "
     "join EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID left join Klassen K on K.ID=A.Klassen_ID left join "
     "EigeneSchule_Fachklassen F on F.ID=A.Fachklasse_ID, EigeneSchule E where S.Status=2"},
    // `KursartAllg` is derived from the course kind; warning, sort order and "previously completed"
    // are not in the file.
    {"Leistungen",
     "select " SK "T.Jahr, T.Abschnitt, A.WechselNr, F.FachKrz, L.NotenKrz, L.Kursart, L.FehlStd, L.AbiFach "
     "from SchuelerLeistungsdaten L join SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID join Schueler S "
     "on S.ID=A.Schueler_ID join Schuljahresabschnitte T on T.ID=A.Schuljahresabschnitts_ID join "
     "EigeneSchule_Faecher F on F.ID=L.Fach_ID where S.Status=2"},
    {"Erzieher",
     "select " SK "E.Name1, E.Vorname1, E.Name2, E.Vorname2, E.ErzStrassenname, E.ErzHausNr, E.ErzEMail from "
     "SchuelerErzAdr E join Schueler S on S.ID=E.Schueler_ID where S.Status=2"},
    // The blocked flag and the order are not in the file.
    {"Telefone",
     "select " SK "T.Bezeichnung, P.Telefonnummer from SchuelerTelefone P join Schueler S on S.ID=P.Schueler_ID "
     "left join K_TelefonArt T on T.ID=P.TelefonArt_ID where S.Status=2"},
    {"Sprachenfolgen",
     "select " SK "X.Sprache, X.ReihenfolgeNr, X.ASDJahrgangVon from SchuelerSprachenfolge X join Schueler S on "
     "S.ID=X.Schueler_ID where S.Status=2"},
    // A school number neither the school's nor the state's list knows is left out (reported).
    {"Bisherige Schulen",
     "select " SK "X.AbgangsSchulNr, X.AbgangsSchule, date(X.LSSchulEntlassDatum) from SchuelerAbgaenge X join "
     "Schueler S on S.ID=X.Schueler_ID where S.Status=2"},
    {"Abitur",
     "select " SK "X.Zugelassen, X.GesamtPunktzahl, X.Note from SchuelerAbitur X join Schueler S on "
     "S.ID=X.Schueler_ID where S.Status=2"},
    {"Abiturfächer",
     "select " SK "F.FachKrz, X.AbiFach, X.P11_1, X.P13_2, X.AbiPruefErgebnis from SchuelerAbiFaecher X join "
     "Schueler S on S.ID=X.Schueler_ID join EigeneSchule_Faecher F on F.ID=X.Fach_ID where S.Status=2"},
    // Two groups of one name come back as one (a group is found by its name).
    {"Personengruppen", "select distinct Gruppenname from Personengruppen"},
    // Student members lack their link (looked up with birth date 0); members stored without surname or
    // first name are not carried; a member is found again by group and name, so two members of one name
    // in a group (a student and her guardian) become one row.
    {"Gruppenmitglieder",
     "select distinct G.Gruppenname, P.PersonName, P.PersonVorname from "
     "Personengruppen_Personen P join Personengruppen G on G.ID=P.Gruppe_ID where P.PersonName<>'' and "
     "P.PersonVorname<>''"},
    // Absences land on the term's main record; in the class-suffix files the surname carries the class.
    // Two absences of one day whose lessons overlap are one absence for the importer.
    {"Fehlzeiten",
     "select distinct " SK "T.Jahr, T.Abschnitt, date(X.Datum), F.FachKrz from SchuelerFehlstunden X join SchuelerLernabschnittsdaten A on A.ID=X.Abschnitt_ID join Schueler S on "
     "S.ID=A.Schueler_ID join Schuljahresabschnitte T on T.ID=A.Schuljahresabschnitts_ID left join "
     "EigeneSchule_Faecher F on F.ID=X.Fach_ID where S.Status=2"},
    // The place is kept as the place's row.
    {"Adressen",
     "select A.AllgAdrName1, O.PLZ, O.Bezeichnung, A.AllgAdrStrassenname, A.AllgAdrEmail from K_AllgAdresse A left "
     "join K_Ort O on O.ID=A.AllgAdrOrt_ID"},
};
#undef SK

QStringList zeilen(db::Connection &c, const QString &sql)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql, rs)) << sql.toStdString() << ": " << c.lastErrorText().toStdString();
    QStringList l;
    for (const auto &r : rs.rows) {
        QStringList w;
        for (const QVariant &v : r) {
            QString t = v.isNull() ? QString() : v.toString().trimmed();
            t.remove(QStringLiteral(" 00:00:00"));
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                t = QString::number(v.toDouble());
            w << (t.isEmpty() ? QStringLiteral("<leer>") : t);
        }
        l << w.join(QLatin1Char('|'));
    }
    l.sort();
    return l;
}

// The messages of an import into an empty school, each with its reason.
const struct
{
    const char *muster;
    const char *grund;
} kErlaubteMeldungen[] = {
    {"^Lernabschnittsdaten \\(für [^)]*\\): Falsche Klasse \\([^)]*\\) in Zeile \\d+$",
     "classes of earlier terms are not exported"},
    {"Daten zu Lernplattformen .*Keine Zuordnung zu einer Lernplattform gefunden$",
     "platform accounts need an assignment the import does not create"},
    {"^DSGVO-Einwilligungen \\(für [^)]*\\): Zeile \\d+, Einwilligung \"[^\"]*\" nicht bei \"[^\"]*\" gefunden$",
     "consents need rows the import does not create"},
    {": Falsche Schulnummer \\(\\d+\\) in Zeile \\d+$",
     "the demo's school numbers are in neither the school's nor the state's list"},
    {": Falsches Merkmal \\([^)]*\\) in Zeile \\d+$", "features the state's catalogue does not hold"},
    {": Falscher Förderschwerpunkt \\((SB|LB)\\) in Zeile \\d+$",
     "focuses the state's catalogue does not list for the school form"},
    {"^Die Teilleistungsart \"[^\"]*\" in Zeile \\d+ wurde in der Datenbank nicht gefunden$",
     "partial-grade kinds are a catalogue of the school, not in the files"},
    {"^Lehrämter : Fehlendes Lehramt in Zeile \\d+$", "a teaching post the state's catalogue does not know"},
    {"^Fächer : Hinweis: Falsches Statistik-Kürzel \\([A-Z0-9]+\\) in Zeile \\d+$",
     "statistics keys the school form does not admit are left out"},
    {"^Datei \"[^\"]*\" enthält keine Daten$", "a file of the set the demo has no rows for"},
    {": Falsche Fachklasse \\([^)]*\\) in Zeile \\d+$",
     "vocational classes are not in the files; the state's catalogue lacks the demo's"},
};

// A character Windows-1252 lacks is written as "?" by the exporter.
QString alsAnsi(const QString &t)
{
    static const QString extra = QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    QString r = t;
    for (QChar &c : r)
        if (c.unicode() > 0xFF && !extra.contains(c))
            c = QLatin1Char('?');
    return r;
}

QString unerlaubt(const QStringList &meldungen)
{
    QStringList rest;
    for (const QString &m : meldungen) {
        bool ok = false;
        for (const auto &e : kErlaubteMeldungen)
            ok = ok || QRegularExpression(QString::fromUtf8(e.muster)).match(m).hasMatch();
        if (!ok)
            rest << m;
    }
    return rest.join(QLatin1Char('\n'));
}

int anzahl(db::Connection &c, const char *tabelle)
{
    return c.scalar(QStringLiteral("select count(*) from ") + QLatin1String(tabelle)).toInt();
}

// The empty school: the administration rows and starting catalogues, then the own-school row with
// its branches (the own-school dialog does not close without one) and the terms, as the set-up
// wizard, that dialog and the terms manager write them.
void leereSchule(db::Connection &quelle, db::Connection &ziel)
{
    const int schulNr = quelle.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toInt();
    QString fehler;
    ASSERT_TRUE(ovrak::initialiseSchool(ziel, schulNr, &fehler)) << fehler.toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(quelle.select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte"), rs));
    for (const auto &r : rs.rows)
        ASSERT_TRUE(ziel.execute(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (?, ?, ?)"),
                                 {r.value(0), r.value(1), r.value(2)}));
    ASSERT_TRUE(quelle.select(QStringLiteral("select ID, BKIndex, DoppelQualifikation, Schulform, Schulform2, SF_SGL, "
                                             "SGL, Sichtbar, Sortierung from EigeneSchule_Schulformen"),
                              rs));
    for (const auto &r : rs.rows)
        ASSERT_TRUE(ziel.execute(QStringLiteral("insert into EigeneSchule_Schulformen (ID, BKIndex, DoppelQualifikation, "
                                                "Schulform, Schulform2, SF_SGL, SGL, Sichtbar, Sortierung) values (?, ?, "
                                                "?, ?, ?, ?, ?, ?, ?)"),
                                 {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6),
                                  r.value(7), r.value(8)}))
            << ziel.lastErrorText().toStdString();
    ASSERT_TRUE(quelle.select(QStringLiteral("select SchulNr, SchulformNr, SchulformKrz, SchulformBez, Bezeichnung1, "
                                             "Schuljahresabschnitts_ID, AnzahlAbschnitte from EigeneSchule"),
                              rs));
    ASSERT_FALSE(rs.rows.isEmpty());
    const auto &r = rs.rows.first();
    ASSERT_TRUE(ziel.execute(QStringLiteral("insert into EigeneSchule (ID, SchulNr, SchulformNr, SchulformKrz, "
                                            "SchulformBez, Bezeichnung1, Schuljahresabschnitts_ID, AnzahlAbschnitte) "
                                            "values (1, ?, ?, ?, ?, ?, ?, ?)"),
                             {r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(6)}))
        << ziel.lastErrorText().toStdString();
}

// What the demo lacks and the files must carry: a street without house number, and a change of
// class within the current term (a second record, WechselNr 1, beside the main record).
void randfaelle(db::Connection &c, int akt)
{
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("select S.ID, A.Klassen_ID from Schueler S join SchuelerLernabschnittsdaten A "
                                        "on A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 "
                                        "where S.Status=2 and A.Klassen_ID is not null and exists (select 1 from "
                                        "SchuelerLeistungsdaten L where L.Abschnitt_ID=A.ID) and not exists (select 1 from "
                                        "SchuelerLernabschnittsdaten B where B.Schueler_ID=S.ID and "
                                        "B.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID and B.WechselNr<>0) "
                                        "order by S.ID"),
                         rs, {akt}));
    ASSERT_GE(rs.rows.size(), 1);
    ASSERT_TRUE(c.execute(QStringLiteral("update Schueler set HausNr=null where ID=(select min(ID) from Schueler "
                                         "where Status=2 and Strassenname<>'' and HausNr<>'')")));
    const QVariant wechsler = rs.rows.at(0).value(0);
    const QVariant andereKlasse = c.scalar(
        QStringLiteral("select min(ID) from Klassen where Schuljahresabschnitts_ID=? and ID<>?"), {akt, rs.rows.at(0).value(1)});
    ASSERT_TRUE(andereKlasse.isValid() && !andereKlasse.isNull());
    const int id = c.scalar(QStringLiteral("select max(ID) from SchuelerLernabschnittsdaten")).toInt() + 1;
    ASSERT_TRUE(c.execute(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                         "Schuljahresabschnitts_ID, Jahr, Abschnitt, WechselNr, Klassen_ID, Klasse, "
                                         "Jahrgang_ID, ASDJahrgang, Hochrechnung) select ?, A.Schueler_ID, "
                                         "A.Schuljahresabschnitts_ID, A.Jahr, A.Abschnitt, 1, K.ID, K.Klasse, "
                                         "A.Jahrgang_ID, A.ASDJahrgang, 0 from SchuelerLernabschnittsdaten A, Klassen K "
                                         "where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and "
                                         "K.ID=?"),
                          {id, wechsler, akt, andereKlasse}))
        << c.lastErrorText().toStdString();
}

class AlleArten : public testing::TestWithParam<Fall>
{
protected:
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

TEST_P(AlleArten, EveryKindArrivesInAnEmptySchool)
{
    const Fall fall = GetParam();
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = fall.form;
    o.schoolYear = 2024;
    o.section = 1;
    db::Connection quelle, ziel;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(quelle, d.filePath(QStringLiteral("quelle.sqlite")), &fehler))
        << fehler.toStdString();
    ASSERT_TRUE(::test::writeDemoSchool(quelle, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    if (fall.mariaDb) {
        maria = std::make_unique<test::MariaDbTestSchema>();
        if (!maria->available())
            GTEST_SKIP() << "no MariaDB test server";
        ASSERT_TRUE(maria->createSchool(ziel)) << maria->error().toStdString();
    } else {
        ASSERT_TRUE(test::createSqliteSchool(ziel, d.filePath(QStringLiteral("ziel.sqlite")), &fehler))
            << fehler.toStdString();
    }
    leereSchule(quelle, ziel);
    ASSERT_FALSE(HasFatalFailure());
    const int akt = quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    randfaelle(quelle, akt);
    ASSERT_FALSE(HasFatalFailure());

    TTessilExport ex(&quelle);
    ex.Datenarten = TImportExportDatenarten::alle();
    ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St"), {{"St", 2}}};
    ex.SchuelerAbfrage = ex.SQLAbfrage;
    ex.AbschnittIDvon =
        quelle.scalar(QStringLiteral("select ID from Schuljahresabschnitte order by Jahr, Abschnitt")).toInt();
    ex.AbschnittIDbis = akt;
    ex.Schulform = QString::fromLatin1(fall.kuerzel);
    ex.UTF8 = !fall.ansi;
    ex.KlasseZunamenHinzu = fall.ansi;
    const QString ordner = d.filePath(QStringLiteral("aus"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

    auto importieren = [&] {
        QString ausgabe, fehlerText;
        QTextStream aus(&ausgabe), err(&fehlerText);
        EXPECT_EQ(ImportBefehl({QStringLiteral("--ordner"), ordner, QStringLiteral("--kinds"), QStringLiteral("all")},
                               true, ziel, aus, err),
                  0)
            << fehlerText.toStdString();
        aus.flush();
        QStringList meldungen;
        for (const QString &z : ausgabe.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!z.startsWith(QStringLiteral("Import: ")) && z != u"Gespeichert.")
                meldungen << z;
        return meldungen;
    };
    const QStringList meldungen = importieren();

    EXPECT_EQ(unerlaubt(meldungen).toStdString(), "");

    for (const Vergleich &v : kVergleiche) {
        QStringList soll = zeilen(quelle, QString::fromUtf8(v.sql));
        const QString art = QString::fromUtf8(v.art);
        for (QString &z : soll) {
            if (fall.ansi)
                z = alsAnsi(z);
            // The empty school has only the vocational classes the state's catalogue gave it.
            if (art == u"Klassen" || art == u"Lernabschnitte") {
                QStringList w = z.split(QLatin1Char('|'));
                if (ziel.scalar(QStringLiteral("select count(*) from EigeneSchule_Fachklassen where Kennung=?"),
                                {w.last()})
                        .toInt() == 0)
                    w.last() = QStringLiteral("<leer>");
                z = w.join(QLatin1Char('|'));
            }
        }
        soll.sort();
        if (art == u"Bisherige Schulen") {
            for (QString &z : soll) {
                QStringList w = z.split(QLatin1Char('|'));
                if (ziel.scalar(QStringLiteral("select count(*) from K_Schule where SchulNr=?"), {w[3]}).toInt() == 0)
                    w[3] = QStringLiteral("<leer>");
                z = w.join(QLatin1Char('|'));
            }
            soll.sort();
        }
        EXPECT_LISTE_EQ(zeilen(ziel, QString::fromUtf8(v.sql)), soll) << v.art;
    }

    // A second import leaves one row each, only notes and student features come again.
    const char *einmal[] = {"LehrerAbschnittsdaten", "LehrerMehrleistung", "LehrerEntlastung", "LehrerAnrechnung",
                            "LehrerLehramt", "KursLehrer", "SchuelerErzAdr", "SchuelerTelefone",
                            "SchuelerSprachenfolge", "SchuelerFehlstunden", "SchuelerAbgaenge",
                            "Personengruppen_Personen", "SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten",
                            "Schueler", "Kurse", "K_AllgAdresse"};
    QList<int> vorher;
    for (const char *t : einmal)
        vorher << anzahl(ziel, t);
    const int vermerke = anzahl(ziel, "SchuelerVermerke"), merkmale = anzahl(ziel, "SchuelerMerkmale");
    EXPECT_EQ(importieren().size(), meldungen.size());


    for (int i = 0; i < vorher.size(); ++i)
        EXPECT_EQ(anzahl(ziel, einmal[i]), vorher.at(i)) << einmal[i];
    EXPECT_EQ(anzahl(ziel, "SchuelerVermerke"), 2 * vermerke);
    EXPECT_EQ(anzahl(ziel, "SchuelerMerkmale"), 2 * merkmale);
}

INSTANTIATE_TEST_SUITE_P(Demo, AlleArten,
                         testing::Values(Fall{ovrak::demo::SchoolForm::GY, "GY", false, false},
                                         Fall{ovrak::demo::SchoolForm::GY, "GY", false, true},
                                         Fall{ovrak::demo::SchoolForm::GY, "GY", true, false},
                                         Fall{ovrak::demo::SchoolForm::BK, "BK", false, false},
                                         Fall{ovrak::demo::SchoolForm::BK, "BK", true, true}),
                         [](const testing::TestParamInfo<Fall> &i) {
                             return std::string(i.param.kuerzel) + (i.param.mariaDb ? "_MariaDB" : "_SQLite") +
                                    (i.param.ansi ? "_1252" : "_UTF8");
                         });

} // namespace tessilimport_alleArten_test
