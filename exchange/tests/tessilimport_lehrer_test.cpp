// The teacher files read into a real school database (SQLite file and the MariaDB test server):
// teachers with their term data, special times, teaching qualifications and platform credentials.

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/tessilimport.h"
#include "exchange/tests/importkataloge.h"
#include "masterdata/tests/termfixtures.h"

namespace tessilimport_lehrer_test {

using importkatalog::dateiSchreiben;
using importkatalog::zeile;

// Each test writes teacher files into a temporary folder, imports them and compares the tables as
// text, once per backend. The folder and the catalogue module dm belong to the fixture, while
// importers are made anew for each run.
class LehrerImport : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Several tests count or list these tables as a whole, so rows from elsewhere would break
        // them. With K_Ort empty, the postcode expected for a new teacher can only come from a
        // place the import made itself.
        for (const char *t :
             {"LehrerLehramt", "LehrerLehramtFachr", "LehrerLehramtLehrbef", "CredentialsLernplattformen",
              "LehrerLernplattform", "Lernplattformen", "K_Ort", "K_Schule"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from ") + QString::fromLatin1(t)));
        ASSERT_TRUE(dir.isValid());
        // Loads the catalogues the importer checks keys against. The loader can fail with an
        // ASSERT that returns only from itself, hence the second look at HasFatalFailure before
        // the terms are made.
        importkatalog::laden(dm);
        if (HasFatalFailure())
            return;
        sja = fx().term(2024, 1);
        fx().term(2024, 2);
        fx().linkTerms();
    }
    void TearDown() override
    {
        // Lifts the refusals that tests place with verweigern, for both tables and whether or not
        // this test used them. Doing it here covers a test that stopped early at an ASSERT. It has
        // to come before the base TearDown, while the connection is still usable, and is left out
        // for a skipped test, which may have none.
        if (!IsSkipped())
            for (const char *t : {"CredentialsLernplattformen", "K_Lehrer"})
                importkatalog::zulassen(conn(), QString::fromLatin1(t));
        termfix::TermDbTest::TearDown();
    }

    // The importer keeps a pointer to dm, which the fixture owns. The tests hold the importer in a
    // local variable, so it is gone before dm is. The list decides which kinds of files a run
    // reads.
    std::unique_ptr<TTessilImport> importer(const QStringList &arten)
    {
        auto imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL")
                                                                        : QStringLiteral("SQLITE"));
        imp->REST = &dm;
        imp->SJAbschnitt_ID = sja;
        imp->Schulform = QStringLiteral("GY");
        imp->DateiListe = arten;
        return imp;
    }
    // A row reads as its first column, "=", and the other columns joined by "|", with "-null-" for
    // a null, for example "EINS=B".
    QStringList zeilen(const QString &sql) { return importkatalog::zeilen(conn(), sql); }
    int anzahl(const QString &sql) { return fx().count(sql); }

    QTemporaryDir dir;
    rest::TDM_REST dm;
    int sja = 0;
};

TEST_P(LehrerImport, TeachersTheirTermDataAndASecondImport)
{
    // This teacher is in the database before the import and also in the file. Its ID is kept to
    // show at the end that the row was updated and not replaced by a new one.
    const int dr =
        fx().insert(QStringLiteral("K_Lehrer"),
                    {"Kuerzel", "Nachname", "Vorname", "Anrede", "Tel", "Strassenname", "Sortierung"},
                    {"DR", "Doktor", "Dora", "Dr.", "0251-1", "Altweg", 1});
    // ALT does not appear in the file. The row must stay as it is, keep its PersonTyp and get no
    // term data.
    fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Nachname", "PersonTyp"},
                {"ALT", "Alt", "VERWALTUNG"});
    fx().insert(QStringLiteral("K_Schule"), {"SchulNr", "Name"}, {"123456", "Stammschule"});
    // Counted from today, so the date of birth lies in the future whenever the test runs. A fixed
    // date would become valid one day.
    const QString morgen = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    // Each line has its own purpose. X21 has 21 fields and is refused, while 22 and 23 are
    // accepted, the last being the work e-mail. The long short name must be cut, and the final
    // line has no short name and is passed over without a message. Counting the heading, DR is
    // Zeile 3 and NEU is Zeile 4.
    dateiSchreiben(
        dir.filePath(QStringLiteral("Lehrkraefte.dat")),
        {QStringLiteral("InternKrz|StatistikKrz|..."), zeile({"X21"}, 21),
         zeile({"DR", "DRX", "",     "", "Doktor", "Dora",   "w",          "01.02.1970",
                "",   "",    "",     "", "0999",   "0171",   "dr@x.de",    "B",
                "V",  "A",   "25,5", "", "J",      "123456", "dienst@x.de"},
               23),
         zeile({"NEU",         "",       "", "", "Neumann", "Nina", "w", "",    "", "48143", "Münster",
                "Hauptstr. 5", "0251-2", "", "", "X",       "Y",    "Z", "abc", "", "N",     ""},
               22),
         zeile({"LANGESKUERZEL1", "", "", "Prof.", "Lang", "Leo", "m", morgen}, 22),
         zeile({"", "", "", "", "Ohne", "Kürzel"}, 22)});
    // DR keeps the salutation and street the file leaves blank, and also its phone number although
    // the file brings another. "w" becomes 4 and "m" 3, and new teachers get Frau or Herr to
    // match. LANGESKUERZEL1 is cut to its first ten characters. The street field of NEU is split
    // into name and house number. A rejected date of birth leaves the column null but does not
    // stop the row.
    const QMap<QString, QString> erwartetLehrer = {
        {"ALT", "-null-|-null-|Alt|" + QStringList(12, QStringLiteral("-null-")).join(u'|') + "|VERWALTUNG"},
        {"DR", "DRX|Dr.|Doktor|Dora|4|1970-02-01|000|-null-|Altweg|-null-|0251-1|0171|dr@x.de|+|dienst@x.de|"
               "LEHRKRAFT"},
        {"LANGESKUER",
         "-null-|Herr|Lang|Leo|3|-null-|000|-null-|-null-|-null-|-null-|-null-|-null-|-null-|-null-|"
         "LEHRKRAFT"},
        {"NEU",
         "-null-|Frau|Neumann|Nina|4|-null-|000|48143|Hauptstr.|5|0251-2|-null-|-null-|-|-null-|LEHRKRAFT"},
    };
    const QString lehrerAbfrage = QStringLiteral("select L.Kuerzel, L.LIDKrz, L.Anrede, L.Nachname, "
                                                 "L.Vorname, L.Geschlecht, date(L.Geburtsdatum), L.StaatKrz, "
                                                 "O.PLZ, L.Strassenname, L.HausNr, L.Tel, L.Handy, L.Email, "
                                                 "L.Statistik, L.EMailDienstlich, L.PersonTyp "
                                                 "from K_Lehrer L left join K_Ort O on O.ID=L.Ort_ID");
    // The count shows one term row per teacher, which must still be 1 after the second pass. The
    // max calls only bring the columns through the grouping. The inner join drops teachers without
    // term data, so ALT may not appear in the expected map.
    const QString abschnittAbfrage =
        QStringLiteral("select L.Kuerzel, count(*), max(A.Rechtsverhaeltnis), max(A.Beschaeftigungsart), "
                       "max(A.Einsatzstatus), "
                       "max(A.PflichtstdSoll), max(A.StammschulNr) from K_Lehrer L join "
                       "LehrerAbschnittsdaten A on A.Lehrer_ID=L.ID "
                       "where A.Schuljahresabschnitts_ID=%1 group by L.Kuerzel");
    const QMap<QString, QString> erwartetAbschnitte = {
        {"DR", "1|B|V|A|25.5|123456"},
        {"LANGESKUER", "1|-null-|-null-|-null-|-null-|-null-"},
        {"NEU", "1|-null-|-null-|-null-|-null-|-null-"},
    };
    // A faulty key is reported and its column left null while the rest of the line is stored: NEU
    // has three wrong keys and still gets a teacher row and a term row. Its "abc" for the hours
    // ends as null without a message.
    const QStringList erwarteteMeldungen = {
        QStringLiteral("Lehrkräfte : Falsche Anzahl von Trennzeichen (21) in Zeile 2"),
        QStringLiteral("Lehrkräfte (für Neumann, Nina): Falsches Rechtsverhältnis (X) in Zeile 4"),
        QStringLiteral("Lehrkräfte (für Neumann, Nina): Falsche Beschäftigungsart (Y) in Zeile 4"),
        QStringLiteral("Lehrkräfte (für Neumann, Nina): Falscher Einsatzstatus (Z) in Zeile 4"),
        QStringLiteral("Lehrkräfte (für Lang, Leo): Falsches Geburtsdatum (%1) in Zeile 5").arg(morgen),
    };
    // On the second pass all teachers exist, and the same messages and rows are expected. It also
    // shows that the shortened LANGESKUER is found again under its cut name; a search with the
    // full text would make a second row.
    for (int lauf = 1; lauf <= 2; ++lauf) {
        auto imp = importer({QStringLiteral("Lehrkräfte")});
        imp->Importieren(dir.path());
        EXPECT_LISTE_EQ(imp->Meldungen(), erwarteteMeldungen) << lauf;
        auto lehrer = zeilen(lehrerAbfrage);
        // The date column reads with or without a time, depending on the database.
        for (QString &w : lehrer)
            w.replace(QStringLiteral(" 00:00:00"), QString());
        EXPECT_LISTE_EQ(lehrer, importkatalog::liste(erwartetLehrer)) << lauf;
        auto abschnitte = zeilen(abschnittAbfrage.arg(sja));
        // A decimal column may come back with two places, so 25.50 and 25.5 are made equal before
        // comparing.
        for (QString &w : abschnitte)
            w.replace(QStringLiteral("25.50"), QStringLiteral("25.5"));
        EXPECT_LISTE_EQ(abschnitte, importkatalog::liste(erwartetAbschnitte)) << lauf;
        importkatalog::spaltenDesSchemas(*imp);
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select ID from K_Lehrer where Kuerzel='DR'")).toInt(), dr);
    // The new teacher's term data hang on its own new ID.
    EXPECT_EQ(anzahl(QStringLiteral(
                  "select count(*) from LehrerAbschnittsdaten A join K_Lehrer L on L.ID=A.Lehrer_ID "
                  "where L.Kuerzel='NEU'")),
              1);
    // The helper returns the first number of whatever query it gets, so it reads a plain column
    // here and not a count.
    EXPECT_EQ(anzahl(QStringLiteral("select Sortierung from K_Lehrer where Kuerzel='NEU'")), 4);
}

// For teachers a refused statement ends the whole import with an exception, where a course line is
// only reported and skipped. What was stored before it stays.
TEST_P(LehrerImport, ARefusedTeacherEndsTheRunAndKeepsTheTeachersBefore)
{
    // From here on the database refuses a K_Lehrer row whose Kuerzel is KAPUTT. The teachers
    // before and after it would be accepted.
    importkatalog::verweigern(conn(), QStringLiteral("K_Lehrer"), QStringLiteral("Kuerzel"),
                              QStringLiteral("KAPUTT"));
    dateiSchreiben(dir.filePath(QStringLiteral("Lehrkraefte.dat")),
                   {QStringLiteral("Kopf"),
                    zeile({"EINS", "", "", "", "Eins", "", "", "", "", "", "", "", "", "", "", "B"}, 22),
                    zeile({"KAPUTT", "", "", "", "Zwei"}, 22), zeile({"DREI", "", "", "", "Drei"}, 22)});
    // The line is valid and EINS exists by the time the run stops. That LehrerLehramt is still
    // empty afterwards shows that the files following the teacher file were not read.
    dateiSchreiben(dir.filePath(QStringLiteral("LehrkraefteLehraemter.dat")),
                   {QStringLiteral("Kopf"), QStringLiteral("EINS|GYGE|1")});
    auto imp = importer({QStringLiteral("Lehrkräfte")});
    try {
        imp->Importieren(dir.path());
        // Reached only if no exception came. Without it the test would pass the try block silently
        // and the text of the message would go unchecked.
        ADD_FAILURE() << "the run went on";
    } catch (const TImportAbbruch &e) {
        EXPECT_TRUE(e.Text.startsWith(QStringLiteral("Lehrkräfte : Fehler beim Speichern in Zeile 3: ")))
            << e.Text.toStdString();
    }
    importkatalog::zulassen(conn(), QStringLiteral("K_Lehrer"));
    // EINS is there with its term data, KAPUTT was refused and DREI, which follows it, was never
    // reached.
    EXPECT_LISTE_EQ(zeilen(QStringLiteral("select L.Kuerzel, A.Rechtsverhaeltnis from K_Lehrer L join "
                                          "LehrerAbschnittsdaten A on A.Lehrer_ID=L.ID")),
                    QStringList{QStringLiteral("EINS=B")});
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from LehrerLehramt")), 0);
    // The select above runs on the importer's own connection and would see uncommitted rows too.
    // This check shows that the run did not stop with a transaction still open, in which EINS
    // could yet be lost.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(LehrerImport, SpecialTimesHangOnTheTeachersTermRow)
{
    // AB has no term row and CD has one. Both ways are needed: the import has to make a row for AB
    // before any time can hang on it, and has to use the existing one for CD.
    const int ab = fx().lehrer(QStringLiteral("AB"));
    const int cd = fx().lehrer(QStringLiteral("CD"));
    const int cdAbschnitt = fx().lehrerAbschnitt(cd, sja, false);
    // Two good lines for CD and one for AB stand among faulty ones. The kind is matched exactly,
    // so "Mehrleistung" in mixed case is refused. An empty number of hours is passed over without
    // a message, while "x" is reported. Hours are read with a comma as well as with a dot, as in
    // "1,5" and "2.5".
    auto datei = [&](const QString &stunden) {
        dateiSchreiben(dir.filePath(QStringLiteral("LehrkraefteSonderzeiten.dat")),
                       {QStringLiteral("Lehrkraft|Zeitart|Grund|Anzahl Stunden"),
                        QStringLiteral("AB|MEHRLEISTUNG|100|") + stunden,
                        QStringLiteral("AB|Mehrleistung|100|1"), QStringLiteral("AB|MINDERLEISTUNG|999|1"),
                        QStringLiteral("AB|ANRECHNUNG|200|x"), QStringLiteral("AB|ANRECHNUNG|200|"),
                        QStringLiteral("XY|ANRECHNUNG|200|1"), QStringLiteral("CD|ANRECHNUNG|200|2.5"),
                        QStringLiteral("CD|MINDERLEISTUNG|300|3"), QStringLiteral("AB|MEHRLEISTUNG|100")});
    };
    const QStringList meldungen = {
        QStringLiteral("Lehrkräfte Sonderzeiten : Falsche Art der Sonderzeit (Mehrleistung) in Zeile 3"),
        QStringLiteral("Lehrkräfte Sonderzeiten : Falsche Minderleistung (999) in Zeile 4"),
        QStringLiteral("Lehrkräfte Sonderzeiten : Falsche Stundenzahl (x) in Zeile 5"),
        QStringLiteral("Lehrkräfte Sonderzeiten : Die Lehrkraft \"XY\" in Zeile 7 wurde in der Datenbank "
                       "nicht gefunden"),
        QStringLiteral("Lehrkräfte Sonderzeiten : Falsche Anzahl von Trennzeichen (3) in Zeile 10"),
    };
    // Brings the three tables into one shape, with a letter for the table a row comes from.
    // MINDERLEISTUNG in the file ends up in LehrerEntlastung, letter E. Sorting by the letter
    // gives the order A, E, M used in the expected list.
    const QString abfrage = QStringLiteral(
        "select T.Art, T.Lehrer_ID, T.Abschnitt_ID, T.Grund, T.Std from ("
        "select 'M' Art, Lehrer_ID, Abschnitt_ID, MehrleistungsgrundKrz Grund, MehrleistungStd Std from "
        "LehrerMehrleistung union all select 'E', Lehrer_ID, Abschnitt_ID, EntlastungsgrundKrz, "
        "EntlastungStd from "
        "LehrerEntlastung union all select 'A', Lehrer_ID, Abschnitt_ID, AnrechnungsgrundKrz, AnrechnungStd "
        "from "
        "LehrerAnrechnung) T");
    // The second pass changes only AB's hours, from 1.5 to 2. One M row with the new value shows
    // that the existing time was updated; a plain insert would leave two.
    for (const QString &stunden : {QStringLiteral("1,5"), QStringLiteral("2")}) {
        datei(stunden);
        // The special times are read as part of the kind "Lehrkräfte". No teacher file lies in the
        // folder, and the exact list of messages shows that this is not reported.
        auto imp = importer({QStringLiteral("Lehrkräfte")});
        imp->Importieren(dir.path());
        EXPECT_LISTE_EQ(imp->Meldungen(), meldungen);
        importkatalog::spaltenDesSchemas(*imp);
        // The row of AB's term was made for the times.
        const int abAbschnitt =
            conn()
                .scalar(QStringLiteral("select ID from LehrerAbschnittsdaten where Lehrer_ID=? and "
                                       "Schuljahresabschnitts_ID=?"),
                        {ab, sja})
                .toInt();
        EXPECT_GT(abAbschnitt, 0);
        // One row each for AB and CD. The second pass must find the row made for AB in the first,
        // and XY, who is unknown, must not get one.
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from LehrerAbschnittsdaten")), 2);
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(abfrage + QStringLiteral(" order by T.Art"), rs));
        QStringList zeilen;
        // The numbers are converted before they are printed, so a decimal that one database gives
        // as 2.50 and the other as 2.5 ends as the same text.
        for (const auto &r : rs.rows)
            zeilen << QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(r.value(0).toString())
                          .arg(r.value(1).toInt())
                          .arg(r.value(2).toInt())
                          .arg(r.value(3).toString())
                          .arg(r.value(4).toDouble());
        EXPECT_LISTE_EQ(
            zeilen, (QStringList{QStringLiteral("A %1 %2 200 2.5").arg(cd).arg(cdAbschnitt),
                                 QStringLiteral("E %1 %2 300 3").arg(cd).arg(cdAbschnitt),
                                 QStringLiteral("M %1 %2 100 %3")
                                     .arg(ab)
                                     .arg(abAbschnitt)
                                     .arg(stunden == u"2" ? QStringLiteral("2") : QStringLiteral("1.5"))}));
    }
}

TEST_P(LehrerImport, QualificationsWithAndWithoutRecognition)
{
    const int ab = fx().lehrer(QStringLiteral("AB"));
    // Writes the three qualification files; only the recognition of GYGE changes between passes. A
    // wrong recognition (9 or 7) is reported but the qualification itself is kept with a null
    // there. An empty or unknown qualification stores nothing, and both cases give the same
    // message. The line without a teacher is skipped without one.
    auto dateien = [&](const QString &anerkennung) {
        dateiSchreiben(dir.filePath(QStringLiteral("LehrkraefteLehraemter.dat")),
                       {QStringLiteral("Lehrkraft|Lehramt|Anerkennung Lehramt"),
                        QStringLiteral("AB|GYGE|") + anerkennung, QStringLiteral("AB|HRSGE|9"),
                        QStringLiteral("AB||1"), QStringLiteral("AB|XX|1"), QStringLiteral("|GS|1")});
        dateiSchreiben(dir.filePath(QStringLiteral("LehrkraefteFachrichtungen.dat")),
                       {QStringLiteral("Lehrkraft|Fachrichtung|Anerkennung"), QStringLiteral("AB|01|2"),
                        QStringLiteral("AB|77|2")});
        dateiSchreiben(dir.filePath(QStringLiteral("LehrkraefteLehrbefaehigungen.dat")),
                       {QStringLiteral("Lehrkraft|Lehrbefähigung|Anerkennung"), QStringLiteral("AB|02|7"),
                        QStringLiteral("NIX|02|1")});
    };
    const QStringList meldungen = {
        QStringLiteral("Lehrämter : Falsche Lehramt-Anerkennung (9) in Zeile 3"),
        QStringLiteral("Lehrämter : Fehlendes Lehramt in Zeile 4"),
        QStringLiteral("Lehrämter : Fehlendes Lehramt in Zeile 5"),
        QStringLiteral("Fachrichtungen : Fehlende Fachrichtung in Zeile 3"),
        QStringLiteral("Lehrbefähigungen : Falsche Lehrbefähigung-Anerkennung (7) in Zeile 2"),
        QStringLiteral(
            "Lehrbefähigungen : Die Lehrkraft \"NIX\" in Zeile 3 wurde in der Datenbank nicht gefunden"),
    };
    // From recognition 1 to 2 the GYGE row has to change in place. The count of two at the end
    // rules out a second row for the same teacher and qualification.
    for (const QString &anerkennung : {QStringLiteral("1"), QStringLiteral("2")}) {
        dateien(anerkennung);
        auto imp = importer({QStringLiteral("Lehrkräfte")});
        // One run reads all three files, in the order in which the expected messages name them.
        // Each file counts its lines from its own heading.
        imp->Importieren(dir.path());
        EXPECT_LISTE_EQ(imp->Meldungen(), meldungen);
        importkatalog::spaltenDesSchemas(*imp);
        EXPECT_LISTE_EQ(
            zeilen(QStringLiteral("select LehramtKrz, Lehrer_ID, LehramtAnerkennungKrz from LehrerLehramt")),
            importkatalog::liste(
                QMap<QString, QString>{{"GYGE", QStringLiteral("%1|%2").arg(ab).arg(anerkennung)},
                                       {"HRSGE", QStringLiteral("%1|-null-").arg(ab)}}));
        EXPECT_LISTE_EQ(
            zeilen(QStringLiteral("select FachrKrz, Lehrer_ID, FachrAnerkennungKrz from LehrerLehramtFachr")),
            importkatalog::liste(QMap<QString, QString>{{"01", QStringLiteral("%1|2").arg(ab)}}));
        EXPECT_LISTE_EQ(
            zeilen(QStringLiteral(
                "select LehrbefKrz, Lehrer_ID, LehrbefAnerkennungKrz from LehrerLehramtLehrbef")),
            importkatalog::liste(QMap<QString, QString>{{"02", QStringLiteral("%1|-null-").arg(ab)}}));
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from LehrerLehramt")), 2);
    }
}

TEST_P(LehrerImport, PlatformCredentialsOnlyForAssignedPlatforms)
{
    const int ab = fx().lehrer(QStringLiteral("AB"));
    const int cd = fx().lehrer(QStringLiteral("CD"));
    const int ef = fx().lehrer(QStringLiteral("EF"));
    // The ID of the old credential is set by hand, so it can be looked for afterwards: CD must
    // still point to 7.
    const int moodle = 1, alt = 7;
    fx().insert(QStringLiteral("Lernplattformen"), {"ID", "Bezeichnung"}, {moodle, "Moodle"});
    fx().insert(QStringLiteral("Lernplattformen"), {"ID", "Bezeichnung"}, {2, "Teams"});
    fx().insert(QStringLiteral("CredentialsLernplattformen"),
                {"ID", "LernplattformID", "Benutzername", "Initialkennwort"}, {alt, moodle, "alt", "altpw"});
    // All three teachers are assigned to Moodle and none to Teams. AB and EF have no credential
    // yet, CD has the old one, so the file meets both the case of making a credential and that of
    // changing one.
    for (const auto &[lehrer, credential] :
         {std::pair{ab, QVariant()}, {cd, QVariant(alt)}, {ef, QVariant()}})
        fx().insert(QStringLiteral("LehrerLernplattform"), {"LehrerID", "LernplattformID", "CredentialID"},
                    {lehrer, moodle, credential});
    importkatalog::verweigern(conn(), QStringLiteral("CredentialsLernplattformen"),
                              QStringLiteral("Benutzername"), QStringLiteral("kaputt"));
    // The good lines are the first for AB and the one for CD. Teams fails because AB is not
    // assigned to it. The line without a user name is passed over without a message and must not
    // disturb AB's account. The short name with a leading blank is not trimmed and so is not
    // found. EF's user name is the one the database refuses.
    auto datei = [&](const QString &kennwort) {
        dateiSchreiben(dir.filePath(QStringLiteral("LehrkraefteLernplattformen.dat")),
                       {QStringLiteral("Kürzel|Lernplattform|Benutzername|Initialkennwort"),
                        QStringLiteral("AB|Moodle|ab.user|") + kennwort, QStringLiteral("AB|Teams|x|y"),
                        QStringLiteral("CD|Moodle|cd.neu|"), QStringLiteral("ZZ|Moodle|z|z"),
                        QStringLiteral("AB|Moodle||x"), QStringLiteral(" AB|Moodle|u|p"),
                        QStringLiteral("EF|Moodle|kaputt|streng-geheim"),
                        QStringLiteral("AB|Moodle|zu|viele|x")});
    };
    const QString abfrage = QStringLiteral(
        "select L.Kuerzel, C.ID, C.LernplattformID, C.Benutzername, C.Initialkennwort from K_Lehrer L "
        "join LehrerLernplattform P on P.LehrerID=L.ID left join CredentialsLernplattformen C on "
        "C.ID=P.CredentialID");
    QString abCredential;
    // A new password in the second pass has to reach the credential made in the first.
    for (const QString &kennwort : {QStringLiteral("geheim1"), QStringLiteral("geheim2")}) {
        datei(kennwort);
        auto imp = importer({QStringLiteral("Lehrkräfte: Daten zu Lernplattformen")});
        imp->Importieren(dir.path());
        const QString caption = QStringLiteral("Lehrkräfte: Daten zu Lernplattformen : ");
        const QStringList &m = imp->Meldungen();
        // Asserted, since the lines below read the list by index: three rejected lines, then three
        // messages for the refused credential, then the line with five fields.
        ASSERT_EQ(m.size(), 7) << m.join(u'\n').toStdString();
        EXPECT_LISTE_EQ(
            m.mid(0, 3),
            (QStringList{caption + QStringLiteral("Zeile 3: Keine Zuordnung zu einer Lernplattform gefunden"),
                         caption + QStringLiteral("Kürzel ZZ nicht gefunden (Zeile 5)"),
                         caption + QStringLiteral("Kürzel  AB nicht gefunden (Zeile 7)")}));
        // The refused credential is listed with its statement, its password masked.
        EXPECT_TRUE(m.at(3).startsWith(caption + QStringLiteral("##"))) << m.at(3).toStdString();
        EXPECT_TRUE(m.at(4).startsWith(QStringLiteral("insert into CredentialsLernplattformen")))
            << m.at(4).toStdString();
        EXPECT_EQ(m.at(5), caption + QStringLiteral("Zeile 8 wurde nicht übernommen"));
        EXPECT_EQ(m.at(6), caption + QStringLiteral("Falsche Anzahl von Trennzeichen (5) in Zeile 9"));
        // The password of the refused line may not show up in any message, including the one that
        // quotes the statement.
        for (const QString &z : m)
            EXPECT_FALSE(z.contains(QStringLiteral("streng-geheim"))) << z.toStdString();
        QMap<QString, QString> konten;
        // Splits at the first "=" only: everything after it is the value, so a further "=" in a
        // user name or password would be kept.
        for (const QString &z : zeilen(abfrage))
            konten.insert(z.section(u'=', 0, 0), z.section(u'=', 1));
        ASSERT_EQ(konten.size(), 3);
        const QStringList abKonto = konten.value(QStringLiteral("AB")).split(u'|');
        EXPECT_LISTE_EQ(abKonto.mid(1),
                        (QStringList{QString::number(moodle), QStringLiteral("ab.user"), kennwort}));
        // The ID from the first pass is remembered, and the second pass is compared with it.
        if (abCredential.isEmpty())
            abCredential = abKonto.at(0);
        EXPECT_EQ(abKonto.at(0), abCredential); // updated, not made again
        // The old credential keeps its ID 7 and takes the new user name. The password field in the
        // file is empty, and the stored one becomes null instead of staying.
        EXPECT_EQ(konten.value(QStringLiteral("CD")), QStringLiteral("7|1|cd.neu|-null-"));
        // The refused credential leaves EF's assignment in place and unlinked. Had the link been
        // set without the credential, the assignment would point to nothing.
        EXPECT_EQ(konten.value(QStringLiteral("EF")), QStringLiteral("-null-|-null-|-null-|-null-"));
        // Two credentials remain, the one of CD and the one made for AB. The three assignments are
        // those the test inserted, so the import makes none for a line that lacks one.
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from CredentialsLernplattformen")), 2);
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from LehrerLernplattform")), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, LehrerImport,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace tessilimport_lehrer_test
