// Admission confirmations and class-10 results on a real school database (SQLite file and the
// MariaDB test server).

#include <QScopeGuard>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/tests/einzelimportfixture.h"
#include "server/testsupport/testsupport.h"

namespace tessilimport_aussen_test {

using einzelimport::schreiben;

// Runs the importer's two outside sources, admission confirmations and class-10 results, against a
// real school database. SetUp() creates two students of the current term and gives the importer a
// state list of schools held in memory. A test then writes a small text file, imports it and
// checks both the messages and the stored rows. neuerImport() stands between two imports so that
// messages and the changed flag start afresh; the admission tests must then set REST again. The
// command test at the end builds its own SQLite school and goes through the program's entry point
// instead.
class AussenImport : public einzelimport::EinzelImportTest
{
protected:
    QStringList tabellen() const override { return {"K_Schule", "SchuelerZP10", "EigeneSchule_Faecher"}; }
    void SetUp() override
    {
        EinzelImportTest::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // asked for here; otherwise the lines below would work on a school that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The return value is the student's ID; the last argument receives the ID of the student's
        // term record, which the grade rows below use as Abschnitt_ID.
        uebel = schueler(QStringLiteral("Übel"), QStringLiteral("Änne"), QStringLiteral("2008-02-01"), k10a,
                         &aUebel);
        berg = schueler(QStringLiteral("Berg"), QStringLiteral("Bea"), QStringLiteral("2008-04-03"), k10b,
                        &aBerg);
        imp->REST = &dm;
        // The state's list of schools knows 100011, which K_Schule does not hold yet.
        imp->ListeHolen = [this](const QString &name, db::Dataset &t, QString &) {
            auto &m = static_cast<db::MemTable &>(t);
            if (name != u"mtblKelvSchulen")
                return m.loadRows({});
            // The row is as wide as the table and filled by field name, so the column order does
            // not matter; the fields not named stay null.
            QVariantList z(dm.mtblKelvSchulen->fieldCount());
            z[dm.mtblKelvSchulen->fieldIndex(QStringLiteral("SchulNr"))] = QStringLiteral("100011");
            z[dm.mtblKelvSchulen->fieldIndex(QStringLiteral("ABez1"))] =
                QStringLiteral("Grundschule am Park");
            return m.loadRows({z});
        };
        // With this row the admission test has three cases: 100023 is in K_Schule, 100011 only in
        // the state's list, and 98123 in neither.
        fx().insert(QStringLiteral("K_Schule"), {"SchulNr", "Name"}, {"100023", "Gymnasium an der Mühle"});
    }

    rest::TDM_REST dm;
    int uebel = 0, berg = 0, aUebel = 0, aBerg = 0;
};

// Blank lines are neither read nor counted; a line without date of change is passed over silently;
// a school of the state's list is taken into K_Schule before the student is marked.
TEST_P(AussenImport, AdmissionLinesAndTheirLineNumbers)
{
    // Cohn and Dorn must exist, or their lines would end in "nicht gefunden" before showing what
    // they are for: Cohn's line has no date of change, Dorn's a school number nobody knows.
    const int cohn =
        schueler(QStringLiteral("Cohn"), QStringLiteral("Carl"), QStringLiteral("2008-06-05"), k10a);
    const int dorn =
        schueler(QStringLiteral("Dorn"), QStringLiteral("Dora"), QStringLiteral("2008-08-07"), k10b);
    const QString fn = pfad("Aufnahmen_123456.txt");
    schreiben(fn,
              {"Name|Vorname|Geburtsdatum|Schulnummer|Datum", "",
               "Übel#10a|Änne|01.02.2008|100023|01.08.2024", "   ",
               "  Berg|Bea|03.04.2008|100011|15.08.2024  ", "Cohn|Carl|05.06.2008|100023|",
               "Dorn|Dora|07.08.2008|98123|01.08.2024", "Nie|Mand|01.01.2008|100023|01.08.2024",
               "Berg|Bea|03.04.2008|100023", "Dorn|Dora|31.02.2008|100023|01.08.2024"},
              false);
    imp->ImportiereAufnahmebestaetigung(fn);
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{
                  "Aufnahmebestätigungen (für Dorn, Dora): Falsche Schulnummer (98123) in Zeile 5",
                  "Aufnahmebestätigungen (für Nie, Mand): Zeile 6, Schüler/-in wurde nicht gefunden",
                  "Aufnahmebestätigungen : Falsche Anzahl von Trennzeichen (4) in Zeile 7",
                  "Aufnahmebestätigungen (für Dorn, Dora): Falsches Geburtsdatum (31.02.2008) in Zeile 8"}));
    // Gives number/date/confirmed with "-" for null, so "-/-/-" is a student the import did not
    // touch. An ID without a row gives an empty text and fails the comparison.
    const auto stand = [&](int id) {
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("select SchulwechselNr, date(Schulwechseldatum), WechselBestaetigt "
                                         "from Schueler where ID=?"),
                          rs, {id}));
        QStringList w;
        for (const QVariant &v : rs.rows.value(0))
            w << (v.isNull() ? QStringLiteral("-") : v.toString());
        return w.join(QLatin1Char('/'));
    };
    EXPECT_EQ(stand(uebel), QStringLiteral("100023/2024-08-01/+"));
    EXPECT_EQ(stand(berg), QStringLiteral("100011/2024-08-15/+"));
    EXPECT_EQ(stand(cohn), QStringLiteral("-/-/-"));
    EXPECT_EQ(stand(dorn), QStringLiteral("-/-/-"));
    EXPECT_EQ(wert(QStringLiteral("select Name from K_Schule where SchulNr=?"), {"100011"}),
              QStringLiteral("Grundschule am Park"));
    EXPECT_TRUE(imp->StammdatenGeaendert());

    // Without permission to change students nothing changes and nothing is said.
    neuerImport();
    imp->REST = &dm;
    imp->SchuelerAendern = false;
    // Only the number is reset; date and confirmation stay from the first import. A number that is
    // still null afterwards therefore shows that the second import did not write.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set SchulwechselNr=null")));
    imp->ImportiereAufnahmebestaetigung(fn);
    EXPECT_EQ(stand(uebel), QStringLiteral("-/2024-08-01/+"));
    // One message fewer than the four of the first import; only the count is checked here.
    EXPECT_EQ(imp->Meldungen().size(), 3);
    EXPECT_FALSE(imp->StammdatenGeaendert());
}

// A file that is valid UTF-8 is read as such; any other file byte for byte, so that UTF-8 umlauts
// in capitals survive the repair even when one byte of the file is no UTF-8.
TEST_P(AussenImport, AdmissionFileEncodings)
{
    // The capital Ü is the hard case: in UTF-8 it is C3 9C, and 9C lies in the range 80 to 9F
    // where Latin-1 and Windows-1252 differ. A repair that mixes up the two loses it. The student
    // is renamed so that the line matches her.
    const QString zeile = QStringLiteral("ÜBEL|Änne|01.02.2008|100023|01.08.2024");
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Name=? where ID=?"), {"ÜBEL", uebel}));
    // In the third case E9 followed by a line end is not valid UTF-8, so the header alone makes
    // the whole file count as non-UTF-8 while the student's line still holds UTF-8 bytes.
    // toLatin1() serves for Windows-1252 because both encode these letters alike. A hex escape
    // takes in every hex digit that follows, so a header beginning with A to F could not directly
    // follow \xBF.
    const struct
    {
        const char *fall;
        QByteArray bytes;
    } faelle[] = {
        {"UTF-8 ohne Marke", "Kopf|x\r\n" + zeile.toUtf8() + "\r\n"},
        {"UTF-8 mit Marke", "\xEF\xBB\xBFKopf|x\r\n" + zeile.toUtf8() + "\r\n"},
        {"UTF-8 mit fremdem Byte", "Kopf|caf\xE9\r\n" + zeile.toUtf8() + "\r\n"},
        {"Windows-1252", "Kopf|x\r\n" + zeile.toLatin1() + "\r\n"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Without this reset the number stored by the previous case would let the next one pass
        // even if its file was misread.
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set SchulwechselNr=null")));
        const QString fn = pfad("Aufnahmen_1.txt");
        QFile d(fn);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(f.bytes);
        d.close();
        neuerImport();
        imp->REST = &dm;
        imp->ImportiereAufnahmebestaetigung(fn);
        EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(wert(QStringLiteral("select SchulwechselNr from Schueler where ID=?"), {uebel}),
                  QStringLiteral("100023"));
    }
}

// Lines of 5, 7 and 8 fields, imported twice: one examination row per student and subject, the
// final grade in the current term's grade row only.
TEST_P(AussenImport, ClassTenResultsTwice)
{
    const auto fach = [&](const char *krz, const char *aufZeugnis) {
        return fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                           {"FachKrz", "Bezeichnung", "Sichtbar", "AufZeugnis"}, {krz, krz, "+", aufZeugnis});
    };
    // D is marked as not on the report, yet its grade is expected to change like the others. X,
    // used in the file, is deliberately not created.
    const int d = fach("D", "-"), m = fach("M", "+"), e = fach("E", "+");
    const auto note = [&](int abschnitt, int fachID, const char *n) {
        return fx().insert(QStringLiteral("SchuelerLeistungsdaten"), {"Abschnitt_ID", "Fach_ID", "NotenKrz"},
                           {abschnitt, fachID, n});
    };
    // Berg has no grade row for E, so her line for E shows that the examination row is written
    // without one.
    const int uD = note(aUebel, d, "4"), uM = note(aUebel, m, "4"), uE = note(aUebel, e, "2"),
              bD = note(aBerg, d, "4");
    // A record of an earlier term keeps its grade.
    const int vorher = fx().term(2023, 2);
    // Same student and subject as uD but one term back: the line "D;2" must turn uD from 4 to 2
    // and leave this 5 alone.
    termfix::Builder::SectionDef alt{uebel, vorher};
    const int altD = note(fx().section(alt), d, "5");

    const QString fn = pfad("zp10.txt");
    // Five fields carry only the final grade, seven add the previous and the written grade, eight
    // the oral one. The line with four fields is refused; the last line has five, the fifth being
    // empty.
    schreiben(fn, {"Name;Vorname;Geburtsdatum;Fach;Note;Vornote;Schriftlich;Muendlich",
                   "Übel;Änne;01.02.2008;D;2", "Übel;Änne;01.02.2008;M;3;3;4",
                   "Berg#10b;Bea;03.04.2008;D;1;2;2;1", "Berg;Bea;03.04.2008;E;4;4;5;3",
                   "Berg;Bea;03.04.2008;X;4", "Berg;Bea;03.04.2008;D", "Übel;Änne;01.02.2008;E;"});
    QStringList gezeigt;
    QString titel;
    // Catches the list that would otherwise be shown to the user. The handler refers to local
    // variables, so the guard below must take it away before they go out of scope, also when an
    // ASSERT leaves the test early.
    util::SetMessageListHandler([&](const QStringList &l, const QString &t) {
        gezeigt = l;
        titel = t;
    });
    const auto zurueck = qScopeGuard([] { util::SetMessageListHandler({}); });
    // The second pass expects exactly the same rows as the first; an import that inserted without
    // removing the earlier examination row would show six instead of three.
    for (int lauf = 0; lauf < 2; ++lauf) {
        SCOPED_TRACE(lauf);
        neuerImport();
        imp->ImportiereZP10(fn);
        EXPECT_EQ(gezeigt, (QStringList{"Das Fach \"X\" in Zeile 6 wurde in der Datenbank nicht gefunden",
                                        "Daten der ZP10 (für Berg, Bea): Zeile 6, Fach \"X\" existiert nicht",
                                        "Daten der ZP10 : Falsche Anzahl von Trennzeichen (4) in Zeile 7"}));
        EXPECT_EQ(titel, QStringLiteral("Fehler beim Datenimport"));
        const auto grade = [&](int id) {
            return wert(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {id});
        };
        EXPECT_EQ(grade(uD), QStringLiteral("2"));
        EXPECT_EQ(grade(uM), QStringLiteral("3"));
        EXPECT_EQ(grade(bD), QStringLiteral("1"));
        EXPECT_EQ(grade(altD), QStringLiteral("5"));
        // Kept as the file says: an empty final grade blanks the grade row.
        EXPECT_EQ(grade(uE), QString());
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(QStringLiteral("select Schueler_ID, Fach_ID, Schuljahresabschnitts_ID, "
                                                 "Vornote, NoteSchriftlich, MdlPruefung, "
                                                 "MdlPruefungFW, NoteMuendlich, NoteAbschluss from "
                                                 "SchuelerZP10 order by Schueler_ID, Fach_ID"),
                                  rs));
        QStringList zeilen;
        for (const auto &r : rs.rows) {
            QStringList w;
            for (const QVariant &v : r)
                w << (v.isNull() ? QStringLiteral("-null-") : v.toString());
            zeilen << w.join(QLatin1Char('|'));
        }
        const QString s = QString::number(sja);
        // Übel's line for D has five fields and gives no examination row. Her line "M;3;3;4" gives
        // previous grade 3, written 4, no oral examination and final grade 3; Berg's "D;1;2;2;1"
        // sets the oral flag to "+" and the oral grade to 1. The order relies on Übel being
        // created before Berg, and D before E.
        EXPECT_EQ(zeilen, (QStringList{QStringLiteral("%1|%2|%3|3|4|-|-|-null-|3").arg(uebel).arg(m).arg(s),
                                       QStringLiteral("%1|%2|%3|2|2|+|-|1|1").arg(berg).arg(d).arg(s),
                                       QStringLiteral("%1|%2|%3|4|5|+|-|3|4").arg(berg).arg(e).arg(s)}));
    }
}

// The delete of the earlier examination row and the insert of the new one stand or fall together;
// the failure is listed with its statement.
TEST_P(AussenImport, ClassTenFailedInsertKeepsTheEarlierRow)
{
    const int d = fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "Bezeichnung", "Sichtbar"},
                              {"D", "D", "+"});
    const int bD = fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                               {"Abschnitt_ID", "Fach_ID", "NotenKrz"}, {aBerg, d, "3"});
    const QString fn = pfad("zp10.txt");
    schreiben(fn, {"Kopf", "Berg;Bea;03.04.2008;D;2;2;2"});
    // This import succeeds and sets the state to be kept: written grade 2 in the examination row,
    // and the grade row changed from 3 to 2.
    imp->ImportiereZP10(fn);
    ASSERT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerZP10")), 1);

    // The trigger refuses only a written grade of 6, so the delete goes through and the insert
    // after it fails, which is the moment the test needs. The two databases raise the error in
    // different syntax but with the same text, "gesperrt".
    ASSERT_TRUE(conn().execute(
        isMariaDb()
            ? QStringLiteral(
                  "create trigger zp10_sperre before insert on SchuelerZP10 for each row begin if "
                  "new.NoteSchriftlich='6' then signal sqlstate '45000' set message_text='gesperrt'; "
                  "end if; end")
            : QStringLiteral(
                  "create trigger zp10_sperre before insert on SchuelerZP10 when new.NoteSchriftlich='6' "
                  "begin select raise(abort, 'gesperrt'); end")))
        << conn().lastErrorText().toStdString();
    // The guard drops the trigger even if an ASSERT below returns early.
    const auto weg = qScopeGuard([this] { conn().execute(QStringLiteral("drop trigger zp10_sperre")); });
    schreiben(fn, {"Kopf", "Berg;Bea;03.04.2008;D;5;5;6"});
    util::SetMessageListHandler([](const QStringList &, const QString &) {});
    const auto zurueck = qScopeGuard([] { util::SetMessageListHandler({}); });
    neuerImport();
    imp->ImportiereZP10(fn);
    // Both values come from the first import. The grade row staying at 2 instead of 5 shows that
    // the failed line does not change the final grade either.
    EXPECT_EQ(wert(QStringLiteral("select NoteSchriftlich from SchuelerZP10")), QStringLiteral("2"));
    EXPECT_EQ(wert(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {bD}),
              QStringLiteral("2"));
    ASSERT_EQ(imp->Meldungen().size(), 3) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(imp->Meldungen().at(0).startsWith(QStringLiteral("Daten der ZP10 (für Berg, Bea): ##")));
    EXPECT_TRUE(imp->Meldungen().at(0).contains(QStringLiteral("gesperrt")));
    EXPECT_TRUE(
        imp->Meldungen().at(1).startsWith(QStringLiteral("insert into SchuelerZP10 (ID,Schueler_ID,")));
    EXPECT_TRUE(imp->Meldungen().at(1).contains(QStringLiteral("'6'")));
    EXPECT_EQ(imp->Meldungen().at(2),
              QStringLiteral("Daten der ZP10 (für Berg, Bea): Zeile 2 wurde nicht übernommen"));
}

// The two single-file commands of tessil-exchange: a trial run keeps nothing, --schreiben keeps the
// rows; the school of the state's list comes from the catalogue documents.
TEST(AussenImportBefehl, AdmissionsAndClassTenFromTheCommandLine)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    // This variable has the name of the namespace, but a name before :: is looked up only among
    // namespaces and types, so db::Connection still works below.
    const QString db = d.filePath(QStringLiteral("schule.sqlite"));
    db::Connection c;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(c, db, &fehler)) << fehler.toStdString();
    termfix::Builder fx(c);
    const int sja = fx.term(2024, 2);
    fx.ownSchool(QStringLiteral("GY"), sja);
    const int klasse = fx.klasse(sja, {QStringLiteral("10a")});
    const int s =
        fx.insert(QStringLiteral("Schueler"),
                  {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
                  {"Öztürk", "Ümit", "2008-02-01", 2, sja, "-"});
    termfix::Builder::SectionDef sd{s, sja};
    sd.klassenId = klasse;
    const int a = fx.section(sd);
    const int m = fx.insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "Bezeichnung", "Sichtbar"},
                            {"M", "Mathematik", "+"});
    fx.insert(QStringLiteral("SchuelerLeistungsdaten"), {"Abschnitt_ID", "Fach_ID", "NotenKrz"}, {a, m, "4"});
    // The program opens the file itself through --db, so the connection that built the school is
    // closed first.
    c.close();
    const QString aufnahmen = d.filePath(QStringLiteral("Aufnahmen_123456.txt"));
    const QString zp10 = d.filePath(QStringLiteral("zp10.txt"));
    schreiben(aufnahmen, {"Kopf", "Öztürk|Ümit|01.02.2008|100023|01.08.2025"}, false);
    schreiben(zp10, {"Kopf", "Öztürk;Ümit;01.02.2008;M;2;3;2;1", "Öztürk;Ümit;01.02.2008;X;2"});

    // Output is appended to the caller's text, so two runs can be checked together. The streams
    // are flushed because QTextStream buffers and the texts are read while it still exists.
    const auto lauf = [&](const QStringList &args, QString &ausgabe) {
        QString fehlerText;
        QTextStream aus(&ausgabe), err(&fehlerText);
        const int rc = ExchangeProgramm(QStringList{"--db", db} + args, aus, err);
        aus.flush();
        err.flush();
        EXPECT_TRUE(fehlerText.isEmpty()) << fehlerText.toStdString();
        return rc;
    };
    // Opens a new connection for each look, so it sees only what the program really saved. The
    // text is school number/grade/number of examination rows.
    const auto stand = [&] {
        db::Connection p;
        db::ConnectionParams cp;
        cp.kind = db::DriverKind::SQLite;
        cp.database = db;
        EXPECT_TRUE(p.open(cp));
        return QStringLiteral("%1/%2/%3")
            .arg(p.scalar(QStringLiteral("select SchulwechselNr from Schueler")).toString(),
                 p.scalar(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten")).toString(),
                 p.scalar(QStringLiteral("select count(*) from SchuelerZP10")).toString());
    };
    QString ausgabe;
    EXPECT_EQ(lauf({"aufnahmen", aufnahmen}, ausgabe), 0);
    EXPECT_EQ(lauf({"zp10", zp10}, ausgabe), 0);
    EXPECT_EQ(ausgabe.count(QStringLiteral("Probelauf: nichts wurde gespeichert")), 2)
        << ausgabe.toStdString();
    // Unchanged after both trial runs: no school number, the old grade 4 and no examination row.
    EXPECT_EQ(stand(), QStringLiteral("/4/0"));
    ausgabe.clear();
    // The switch is given once before the command and once after its file, and must work in both
    // places. The unknown subject X is reported, yet the exit code stays 0 and the line for M is
    // saved.
    EXPECT_EQ(lauf({"--schreiben", "aufnahmen", aufnahmen}, ausgabe), 0);
    EXPECT_EQ(lauf({"zp10", zp10, "--schreiben"}, ausgabe), 0);
    EXPECT_EQ(ausgabe,
              QStringLiteral("Gespeichert.\n"
                             "Das Fach \"X\" in Zeile 3 wurde in der Datenbank nicht gefunden\n"
                             "Daten der ZP10 (für Öztürk, Ümit): Zeile 3, Fach \"X\" existiert nicht\n"
                             "Gespeichert.\n"));
    EXPECT_EQ(stand(), QStringLiteral("100023/2/1"));
    QString fehlt;
    QTextStream aus(&ausgabe), err(&fehlt);
    // A file that does not exist is an error of the call: exit code 1 and the reason on the error
    // stream, unlike a bad line within a file.
    EXPECT_EQ(ExchangeProgramm({"--db", db, "zp10", d.filePath(QStringLiteral("fehlt.txt"))}, aus, err), 1);
    err.flush();
    EXPECT_TRUE(fehlt.contains(QStringLiteral("existiert nicht"))) << fehlt.toStdString();
}

// Runs each TEST_P above once per database; the command test is a plain TEST and runs once, on
// SQLite.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AussenImport,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace tessilimport_aussen_test
