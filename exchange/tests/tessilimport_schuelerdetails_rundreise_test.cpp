// The student-detail kinds of the Gymnasium demo school exported and read back into a copy of
// the school whose detail rows were removed (SQLite, and the MariaDB test server when it runs):
// in UTF-8, and in Windows-1252 with the class suffix on the name; each set twice in a row.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/ansitextfile.h"
#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "server/demo/schoolforms.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace detail_rundreise_test {

// The source school and the target copy are both written from these options. That gives them the
// same students, so rows can be matched by name, first name and birth date although the ids of the
// two databases are never compared.
ovrak::DemoOptions demoOptionen()
{
    ovrak::DemoOptions o;
    o.students = 40;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    o.schoolYear = 2024;
    o.section = 1;
    return o;
}

// Per kind: the rows keyed by the student's name, first name and birth date (students of status 2,
// those the export takes).
const QList<std::pair<QString, QString>> &vergleiche()
{
    // date() cuts the birth date to the plain day, so both databases give the same text for it.
    // Every query starts with these three columns and must therefore name the student table S.
    static const QString s = QStringLiteral("S.Name, S.Vorname, date(S.Geburtsdatum), ");
    // The list is static, so it is built once and the returned reference stays valid for the loops
    // over it. No query may end in a where or order clause of its own, because sortierteZeilen()
    // appends the filter on S.Status directly to the text.
    static const QList<std::pair<QString, QString>> v = {
        {"Erzieher",
         "select " + s +
             "A.Bezeichnung, E.Anrede1, E.Titel1, E.Name1, E.Vorname1, E.Anrede2, E.Titel2, E.Name2, E.Vorname2, "
             "E.ErzStrassenname, E.ErzHausNr, O.PLZ, O.Bezeichnung, T.Bezeichnung, E.ErzEMail, E.ErzAnschreiben, "
             "E.ErzEmail2 from SchuelerErzAdr E join Schueler S on S.ID=E.Schueler_ID left join K_ErzieherArt A on "
             "A.ID=E.ErzieherArt_ID left join K_Ort O on O.ID=E.ErzOrt_ID left join K_Ortsteil T on "
             "T.ID=E.ErzOrtsteil_ID"},
        {"Telefone", "select " + s +
                         "T.Bezeichnung, P.Telefonnummer from SchuelerTelefone P join Schueler S on S.ID=P.Schueler_ID "
                         "left join K_TelefonArt T on T.ID=P.TelefonArt_ID"},
        {"Sprachenfolgen", "select " + s +
                               "X.Sprache, X.ReihenfolgeNr, X.ASDJahrgangVon, X.AbschnittVon, X.ASDJahrgangBis, "
                               // a last grade level without section gets section 2
                               "case when X.ASDJahrgangBis is null then X.AbschnittBis else coalesce(X.AbschnittBis, 2) "
                               "end, X.Referenzniveau from SchuelerSprachenfolge X join Schueler S on "
                               "S.ID=X.Schueler_ID"},
        // Only features the school knows come in (the demo holds others, which are reported).
        {"Merkmale", "select " + s +
                         "X.Kurztext from SchuelerMerkmale X join Schueler S on S.ID=X.Schueler_ID join "
                         "EigeneSchule_Merkmale M on M.Kurztext=X.Kurztext"},
        {"Bisherige Schulen",
         "select " + s +
             "X.AbgangsSchulform, X.AbgangsSchule, X.AbgangsSchuleAnschr, X.AbgangsSchulNr, X.AbgangsBeschreibung, "
             "X.BemerkungIntern, X.LSVersetzung, date(X.LSBeginnDatum), date(X.LSSchulEntlassDatum), "
             "X.LSBeginnJahrgang, X.LSJahrgang from SchuelerAbgaenge X join Schueler S on S.ID=X.Schueler_ID"},
        {"Fehlzeiten", "select " + s +
                           "A.Jahr, A.Abschnitt, date(X.Datum), F.FachKrz, X.VonStd, X.BisStd, X.FehlStd, "
                           "X.Entschuldigt, L.Kuerzel from SchuelerFehlstunden X join SchuelerLernabschnittsdaten A on "
                           "A.ID=X.Abschnitt_ID join Schueler S on S.ID=A.Schueler_ID left join EigeneSchule_Faecher F "
                           "on F.ID=X.Fach_ID left join K_Lehrer L on L.ID=X.Lehrer_ID"},
        {"DSGVO", "select " + s +
                      "K.Bezeichnung, X.Status, X.Abgefragt from SchuelerDatenschutz X join Schueler S on "
                      "S.ID=X.Schueler_ID join K_Datenschutz K on K.ID=X.Datenschutz_ID"},
        {"Grundschuldaten",
         "select " + s +
             "X.Note_Sprachgebrauch, X.Note_Lesen, X.Note_Rechtschreiben, X.Note_Sachunterricht, X.Note_Mathematik, "
             "X.Note_Englisch, X.Note_KunstTextil, X.Note_Musik, X.Note_Sport, X.Note_Religion, "
             "round(X.Durchschnittsnote_Sprache, 2), round(X.Durchschnittsnote_Einfach, 2), "
             "round(X.Durchschnittsnote_Gewichtet, 2), X.Anrede_Klassenlehrer, X.Nachname_Klassenlehrer, X.GS_Klasse, "
             // an empty sibling flag is read as "-"
             "coalesce(X.Geschwisterkind, '-') from SchuelerGSDaten X "
             "join Schueler S on S.ID=X.Schueler_ID"},
        {"Lernplattformen", "select " + s +
                                "P.Bezeichnung, C.Benutzername, C.Initialkennwort from SchuelerLernplattform X join "
                                "Schueler S on S.ID=X.SchuelerID join Lernplattformen P on P.ID=X.LernplattformID "
                                "left join CredentialsLernplattformen C on C.ID=X.CredentialID"},
    };
    return v;
}

// Turns each row into one text line so that results from two databases can be compared as lists.
// Duplicate rows stay in as repeated lines, so a row imported twice shows up as a difference. A
// failing select is recorded as a test failure, but the function still returns.
QStringList sortierteZeilen(db::Connection &c, const QString &sql)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(sql + QStringLiteral(" where S.Status=2"), rs)) << sql.toStdString() << ": " << c.lastErrorText().toStdString();
    QStringList l;
    for (const auto &r : rs.rows) {
        QStringList w;
        // Null gets a marker of its own, so a null where the school had an empty text counts as a
        // difference. Blanks at either end do not count.
        for (const QVariant &v : r)
            w << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        l << w.join(QLatin1Char('|'));
    }
    // The queries give no order, so without the sort two equal sets of rows could compare as
    // different.
    l.sort();
    return l;
}

// The absences the import leaves of the school's: a line that repeats a stored absence of the same
// term record and day (overlapping lessons, else the same subject and count) updates it with the
// values it carries, and a lesson range sets the count. Rows as the comparison query gives them.
QStringList fehlzeitenNachImport(db::Connection &c)
{
    db::ResultSet rs;
    // The order within a student matters here: the first absence of a group of repeats is the one
    // kept, and the later ones, by day and then id, overwrite its values. The thirteenth column,
    // the term record's id, serves only the matching and is cut off at the end.
    EXPECT_TRUE(c.select(
        QStringLiteral("select S.Name, S.Vorname, date(S.Geburtsdatum), A.Jahr, A.Abschnitt, date(X.Datum), "
                       "F.FachKrz, X.VonStd, X.BisStd, X.FehlStd, X.Entschuldigt, L.Kuerzel, X.Abschnitt_ID from "
                       "SchuelerFehlstunden X join SchuelerLernabschnittsdaten A on A.ID=X.Abschnitt_ID join Schueler "
                       "S on S.ID=A.Schueler_ID left join EigeneSchule_Faecher F on F.ID=X.Fach_ID left join "
                       "K_Lehrer L on L.ID=X.Lehrer_ID where S.Status=2 order by S.Name, S.Vorname, S.ID, X.Datum, "
                       "X.ID"),
        rs));
    // Writes nulls and trims the same way as sortierteZeilen(), because the result is compared
    // with lines from there.
    auto text = [](const QVariant &v) { return v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed(); };
    QList<QStringList> bleibt;
    for (const auto &r : rs.rows) {
        QStringList w;
        for (int i = 0; i < 13; ++i)
            w << text(r.value(i));
        // A null lesson becomes 0 here, so a missing lesson and lesson 0 both mean that the row
        // has no range.
        const int von = r.value(7).toInt(), bis = r.value(8).toInt();
        // The range replaces the stored count before any comparison. Lessons 3 to 5 give 5 - 3 + 1
        // = 3, whatever count the row held.
        if (von > 0 && bis > 0)
            w[9] = QString::number(bis - von + 1);
        // Index of the first kept row that this one repeats, or -1 if there is none. The loop
        // condition ends the search at the first hit, so later candidates are not looked at.
        qsizetype gleich = -1;
        for (qsizetype i = 0; i < bleibt.size() && gleich < 0; ++i) {
            const QStringList &b = bleibt.at(i);
            if (b.at(12) != w.at(12) || b.at(5) != w.at(5))
                continue;
            // The first test finds a kept row with an end inside the new range, such as kept 2-4
            // against new 4-6. It misses a kept row that encloses the new one, such as 1-6 around
            // 3-4, so innen covers that. A kept row without lessons reads as 0 and fits neither.
            const auto zwischen = [&](const QString &x) { return x.toInt() >= von && x.toInt() <= bis; };
            const bool innen = b.at(7).toInt() <= von && b.at(8).toInt() >= bis;
            // The conditional binds more loosely than the ||, so all three overlap tests belong to
            // the case with a range. Without a range, subject and count must agree as texts, and
            // two null subjects count as equal.
            if (von > 0 && bis > 0 ? zwischen(b.at(7)) || zwischen(b.at(8)) || innen
                                   : b.at(6) == w.at(6) && b.at(9) == w.at(9))
                gleich = i;
        }
        if (gleich < 0) {
            bleibt << w;
            continue;
        }
        // A reference into the list, so the kept row itself changes and later absences are
        // compared with its new values.
        QStringList &b = bleibt[gleich];
        // Subject, first lesson, last lesson and teacher are replaced only by a real value; null
        // and 0 leave the older one standing.
        for (int k : {6, 7, 8, 11})
            if (w.at(k) != u"<null>" && w.at(k) != u"0")
                b[k] = w.at(k);
        // Count and excuse flag are taken over even when null. The result is not the union of both
        // ranges: kept 2-4 followed by 4-6 leaves 4-6 with the count 3, not 2-6 with 5.
        b[9] = w.at(9);
        b[10] = w.at(10);
    }
    QStringList l;
    // Without the term record's id, the twelve remaining columns stand in the order of the
    // "Fehlzeiten" query in vergleiche(). If that query changes, this select and the column
    // numbers used above must change with it.
    for (QStringList &w : bleibt)
        l << w.mid(0, 12).join(QLatin1Char('|'));
    l.sort();
    return l;
}

// The parameter selects the target database: false for a SQLite file, true for the MariaDB test
// server. The source is SQLite in both cases.
class DetailRundreise : public testing::TestWithParam<bool>
{
protected:
    // Returns false in two ways that the caller must tell apart: with a recorded failure when
    // creating or filling the school went wrong, and without one when no MariaDB server is
    // available. pfad is used only for SQLite.
    bool zielAnlegen(db::Connection &ziel, const QString &pfad)
    {
        QString fehler;
        if (!GetParam()) {
            if (test::createSqliteSchool(ziel, pfad, &fehler) &&
                ::test::writeDemoSchool(ziel, demoOptionen(), ::test::demoAccounts(), &fehler))
                return true;
        } else {
            maria = std::make_unique<test::MariaDbTestSchema>();
            if (!maria->available())
                return false;
            if (!maria->createSchool(ziel)) {
                ADD_FAILURE() << maria->error().toStdString();
                return false;
            }
            if (::test::writeDemoSchool(ziel, demoOptionen(), ::test::demoAccounts(), &fehler))
                return true;
        }
        ADD_FAILURE() << fehler.toStdString();
        return false;
    }
    // Held by the fixture and not by zielAnlegen(), so the schema object outlives the connection
    // that the test body opens on it.
    std::unique_ptr<test::MariaDbTestSchema> maria;
};

// Exports the source once per character set, empties the target's detail rows, imports the folder
// twice and compares every kind after each run. The source is only read, so what is expected can
// be worked out once before the loop.
TEST_P(DetailRundreise, DemoDetailsComeBackEqualAlsoWithTheClassSuffixAndTwice)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    // Declared after the temporary directory, so both connections are destroyed before the
    // directory with their files is removed.
    db::Connection quelle, ziel;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(quelle, d.filePath(QStringLiteral("quelle.sqlite")), &fehler) &&
                ::test::writeDemoSchool(quelle, demoOptionen(), ::test::demoAccounts(), &fehler))
        << fehler.toStdString();
    if (!zielAnlegen(ziel, d.filePath(QStringLiteral("ziel.sqlite")))) {
        // A failure recorded by zielAnlegen() ends the test as failed here; only a missing server
        // gets through to the skip.
        ASSERT_FALSE(HasFailure());
        GTEST_SKIP() << "no MariaDB test server";
    }
    QMap<QString, QStringList> erwartet;
    for (const auto &[art, sql] : vergleiche()) {
        // Absences cannot be expected row by row, since the import folds overlapping ones
        // together. Their query from the list is used for the target alone.
        erwartet.insert(art, art == u"Fehlzeiten" ? fehlzeitenNachImport(quelle) : sortierteZeilen(quelle, sql));
        // An empty expectation would equal an empty target and the comparison would prove nothing,
        // so each kind must have at least one row.
        EXPECT_FALSE(erwartet.value(art).isEmpty()) << art.toStdString() << ": the demo holds no rows of the kind";
    }
    // Counts rows, not different texts: the import reports each such row with its own message, and
    // the number is compared with the messages further down.
    const int unbekannteMerkmale =
        quelle.scalar(QStringLiteral("select count(*) from SchuelerMerkmale X join Schueler S on S.ID=X.Schueler_ID "
                                     "where S.Status=2 and not exists (select 1 from EigeneSchule_Merkmale M where "
                                     "M.Kurztext=X.Kurztext)"))
            .toInt();
    const int akt = quelle.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();

    for (const bool zusatz : {false, true}) {
        SCOPED_TRACE(zusatz ? "Windows-1252 with class suffix" : "UTF-8 without class suffix");
        TTessilExport ex(&quelle);
        ex.Datenarten = {ieSchuleMerkmale,           ieSchuelerErzieher,       ieSchuelerTelefone,
                         ieSchuelerSprachenfolgen,   ieSchuelerMerkmale,       ieSchuelerFehlzeiten,
                         ieSchuelerBisherigeSchulen, ieSchuelerDSGVOEinwilligung, ieSchuelerGSDaten,
                         ieSchuelerLernplattformen};
        // The same status as in the comparison queries. With a different one here, expected and
        // exported students would no longer be the same set.
        ex.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St order by "
                                        "Schueler.Name, Schueler.ID"),
                         {{"St", 2}}};
        ex.SchuelerAbfrage = ex.SQLAbfrage;
        ex.AbschnittIDvon = ex.AbschnittIDbis = akt;
        ex.Schulform = QStringLiteral("GY");
        // The expected rows carry the plain name, so in the suffixed pass the import has to find
        // each student although the file's name has the class attached.
        ex.KlasseZunamenHinzu = zusatz;
        ex.UTF8 = !zusatz; // the suffixed set in Windows-1252
        // A folder for each pass, so that no file of the UTF-8 set can be read in the Windows-1252
        // pass.
        const QString ordner = d.filePath(zusatz ? QStringLiteral("mit") : QStringLiteral("ohne"));
        ASSERT_TRUE(QDir().mkpath(ordner));
        ASSERT_TRUE(ex.DatenExportieren(ordner)) << ex.Fehler().toStdString();

        // The copy keeps its students, catalogues, consent rows and platform assignments (the
        // import creates neither); everything the files carry is removed or reset.
        for (const char *sql :
             {"delete from SchuelerErzAdr", "delete from SchuelerTelefone", "delete from SchuelerSprachenfolge",
              "delete from SchuelerMerkmale", "delete from SchuelerFehlstunden", "delete from SchuelerAbgaenge",
              "delete from SchuelerGSDaten", "delete from CredentialsLernplattformen",
              "update SchuelerLernplattform set CredentialID=null",
              "update SchuelerDatenschutz set Status='-', Abgefragt=0"})
            ASSERT_TRUE(ziel.execute(QString::fromLatin1(sql))) << sql << ziel.lastErrorText().toStdString();

        // Nothing is removed between the runs. The second one meets the rows of the first and must
        // leave them as they are instead of adding them again, student features excepted.
        for (int lauf = 1; lauf <= 2; ++lauf) {
            TTessilImport imp(&ziel, GetParam() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
            // Asks for every kind the import knows, in its own order, and not just for those
            // exported above. A message about any of the others would fail the check that follows.
            for (const auto &p : TTessilImport::Reihenfolge())
                imp.DateiListe << p.caption;
            imp.Importieren(ordner);
            for (const QString &m : imp.Meldungen())
                EXPECT_TRUE(m.startsWith(QStringLiteral("Schüler-Merkmale (für ")) &&
                            m.contains(QStringLiteral(": Falsches Merkmal (")))
                    << m.toStdString();
            // The number is the same in both runs, because a rejected feature is not stored and is
            // reported again the next time.
            EXPECT_EQ(imp.Meldungen().size(), unbekannteMerkmale);
            EXPECT_EQ(ziel.scalar(QStringLiteral("select count(*) from SchuelerMerkmale X where not exists (select 1 "
                                                 "from EigeneSchule_Merkmale M where M.Kurztext=X.Kurztext)"))
                          .toInt(),
                      0);
            for (const auto &[art, sql] : vergleiche()) {
                // A copy, since the expectation is used again in the next run and the next pass.
                // Doubling puts the list behind itself, a, b, a, b, so it is sorted again to match
                // a, a, b, b from the target.
                QStringList soll = erwartet.value(art);
                // Kept as the files always did: student features are added again by every import.
                if (art == u"Merkmale" && lauf == 2)
                    soll = soll + soll, soll.sort();
                // A character Windows-1252 lacks (the "ş" of "Ayşe") is written as "?".
                if (zusatz) {
                    for (QString &z : soll)
                        z = util::fromWindows1252(util::toWindows1252(z));
                    // The replacement can move a line: "Ayşe" sorts behind "Ayla", but "Ay?e"
                    // sorts before it, as the target's rows do.
                    soll.sort();
                }
                // Joined to one text with line breaks, so that a mismatch is printed as a
                // line-by-line difference.
                EXPECT_EQ(sortierteZeilen(ziel, sql).join(u'\n').toStdString(), soll.join(u'\n').toStdString())
                    << art.toStdString() << ", run " << lauf;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ziel, DetailRundreise, testing::Bool(), [](const testing::TestParamInfo<bool> &i) {
    return std::string(i.param ? "MariaDB" : "SQLite");
});

} // namespace detail_rundreise_test
