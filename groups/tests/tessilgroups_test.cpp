/*
 * Runs the command line program for group actions on a demo school and checks its exit code, its
 * output and the tables afterwards. The school is generated once for the suite and copied for each
 * test; starte runs the program on that copy while the fixture's own connection prepares rows
 * before and counts them after. Tests of writing actions prepare data, run without --schreiben and
 * find it unchanged, then repeat the call with --schreiben and find it changed. Refused calls are
 * recognised by exit code 1 and a part of the message.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

#ifndef TESSIL_GROUPS_EXE
// A macro and not a constant, because QStringLiteral accepts just a string literal.
#define TESSIL_GROUPS_EXE ""
#endif

// Outcome of one program run. The initial -1 differs from both codes the tests expect, 0 and 1.
struct Lauf
{
    int code = -1;
    QString text;
};

// tessil-groups on a copy of a small demo Gymnasium, started as its own process.
class TessilGroups : public testing::Test
{
protected:
    // Runs once before the first test of the suite and can therefore fill static members only. The
    // connection is local, so it is gone before a test copies the template file.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        vorlage = dir->filePath(QStringLiteral("demo.sqlite"));
        db::Connection con;
        QString error;
        ASSERT_TRUE(::test::createSqliteSchool(con, vorlage, &error)) << error.toStdString();
        ovrak::DemoOptions o;
        o.students = 120;
        // The same list goes into the school and stays in memory for kennwort, so the passwords
        // sent later match the accounts in the file.
        konten = new QList<ovrak::DemoAccount>(::test::demoAccounts());
        ASSERT_TRUE(::test::writeDemoSchool(con, o, *konten, &error)) << error.toStdString();
    }
    // Deleting the QTemporaryDir object also removes the directory with the template; the copies
    // lie in directories of their own.
    static void TearDownTestSuite()
    {
        delete konten;
        delete dir;
    }
    void SetUp() override
    {
        // Each test writes into a copy of its own: the runs with --schreiben change the school.
        datei = eigenerOrdner.filePath(QStringLiteral("demo.sqlite"));
        // QFile::copy does not overwrite and fails on an existing target. The directory belongs to
        // this test alone, so the name is free.
        ASSERT_TRUE(QFile::copy(vorlage, datei));
        db::ConnectionParams params;
        params.kind = db::DriverKind::SQLite;
        params.database = datei;
        ASSERT_TRUE(con.open(params));
        // A class of the current term with students.
        klasse =
            con.scalar(QStringLiteral(
                           "SELECT K.Klasse FROM Klassen K, SchuelerLernabschnittsdaten L, Schueler S "
                           "WHERE L.Klassen_ID=K.ID AND S.ID=L.Schueler_ID AND S.Status=2 "
                           "AND L.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID ORDER BY K.Klasse"))
                .toString();
        // The tests select their students by this class; without one, their preparations and
        // counts would match no rows.
        ASSERT_FALSE(klasse.isEmpty());
    }
    // Gives a null string for a login that is not among the demo accounts.
    QString kennwort(const QString &login) const
    {
        for (const ovrak::DemoAccount &k : *konten)
            if (k.login == login)
                return k.password;
        return QString();
    }
    // Runs the program and waits for its end. A null passwort means the demo account's own
    // password is looked up; a given one, such as "falsch", is sent as it stands, which is how a
    // refused sign-in is tested. Database and login come first, so args may start with an option
    // or with the name of an action.
    Lauf starte(const QStringList &args, const QString &login = QStringLiteral("Admin"),
                QString passwort = {})
    {
        if (passwort.isNull())
            passwort = kennwort(login);
        QProcess p;
        p.start(QStringLiteral(TESSIL_GROUPS_EXE),
                QStringList{QStringLiteral("--db"), datei, QStringLiteral("--benutzer"), login} + args);
        // The program reads the password as a line from standard input; the closed channel then
        // marks the end of input.
        p.write((passwort + QLatin1Char('\n')).toUtf8());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(300000));
        return {p.exitCode(),
                QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError())};
    }
    // A second row of a subject the student has in his current main section.
    qint64 doppelteZeile()
    {
        // Takes the first grade row, by ID, of an active student of the class in the current term,
        // with WechselNr 0 for the main section. If there is none the method returns 0, which the
        // caller must check.
        db::ResultSet rs;
        EXPECT_TRUE(con.select(
            QStringLiteral(
                "SELECT L.ID, L.Abschnitt_ID, L.Fach_ID FROM SchuelerLeistungsdaten L, "
                "SchuelerLernabschnittsdaten A, Schueler S, Klassen K WHERE A.ID=L.Abschnitt_ID AND "
                "S.ID=A.Schueler_ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                "A.WechselNr=0 AND K.ID=A.Klassen_ID AND K.Klasse=? AND S.Status=2 ORDER BY L.ID"),
            rs, {klasse}));
        if (rs.rows.isEmpty())
            return 0;
        // The ID is assigned by hand as the highest plus one, for example 501 after 500. This
        // works because no program run is writing at this point.
        const qint64 neu =
            con.scalar(QStringLiteral("SELECT MAX(ID) FROM SchuelerLeistungsdaten")).toLongLong() + 1;
        // Only section and subject are taken over from the found row; they are what makes the new
        // row a duplicate.
        EXPECT_TRUE(
            con.execute(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID) "
                                       "VALUES (?, ?, ?)"),
                        {neu, rs.rows.first().at(1), rs.rows.first().at(2)}))
            << con.lastErrorText().toStdString();
        return neu;
    }
    // Gives 1 or 0 for a row ID. Since the duplicate has the highest ID, the test also settles
    // which of the two rows must go: the added one, not the row it was made from.
    int zeilen(qint64 id)
    {
        return con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE ID=?"), {id})
            .toInt();
    }

    // The static members are shared by the whole suite, the others are created anew for each test.
    static inline QTemporaryDir *dir = nullptr;
    static inline QString vorlage;
    // Stands before con because members are destroyed in reverse order: the connection goes first,
    // then the directory that holds its file.
    QTemporaryDir eigenerOrdner;
    QString datei;
    static inline QList<ovrak::DemoAccount> *konten = nullptr;
    db::Connection con;
    QString klasse;
};

// Without --schreiben nothing stays; with it the duplicate subject row goes.
TEST_F(TessilGroups, DuplicateSubjectsDryAndWritten)
{
    const qint64 doppelt = doppelteZeile();
    ASSERT_GT(doppelt, 0);
    const QStringList args{QStringLiteral("--klasse"), klasse, QStringLiteral("--aktion"),
                           QStringLiteral("gaDoppelteFaecherLoeschen")};
    Lauf l = starte(args);
    EXPECT_EQ(l.code, 0) << l.text.toStdString();
    EXPECT_TRUE(l.text.contains(QStringLiteral("Probelauf"))) << l.text.toStdString();
    // The dry run has to name the table it would change, not just announce itself.
    EXPECT_TRUE(l.text.contains(QStringLiteral("SchuelerLeistungsdaten"))) << l.text.toStdString();
    EXPECT_EQ(zeilen(doppelt), 1) << "the dry run rolled back";

    l = starte(args + QStringList{QStringLiteral("--schreiben")});
    EXPECT_EQ(l.code, 0) << l.text.toStdString();
    EXPECT_EQ(zeilen(doppelt), 0);
}

// The reference levels as a command: the dry run leaves the cleared levels empty, --schreiben fills
// them from the class's grades.
TEST_F(TessilGroups, ReferenceLevelsDryAndWritten)
{
    // Shared tail of the update and of both counts, so they cover the same rows. It holds one
    // placeholder, the class name.
    const QString folge = QStringLiteral(
        "FROM SchuelerSprachenfolge SF, SchuelerLernabschnittsdaten A, Schueler S, Klassen K WHERE "
        "SF.Schueler_ID=S.ID AND S.ID=A.Schueler_ID AND "
        "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
        "AND A.WechselNr=0 AND K.ID=A.Klassen_ID AND K.Klasse=? AND S.Status=2");
    // Emptied first, so a level found later can only come from the program.
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerSprachenfolge SET Referenzniveau=NULL WHERE ID IN "
                                           "(SELECT SF.ID ") +
                                folge + QLatin1Char(')'),
                            {klasse}))
        << con.lastErrorText().toStdString();
    // Queries afresh on each call and so shows the state after the latest run.
    auto gesetzt = [&] {
        return con
            .scalar(QStringLiteral("SELECT COUNT(*) ") + folge +
                        QStringLiteral(" AND SF.Referenzniveau IS "
                                       "NOT NULL"),
                    {klasse})
            .toInt();
    };
    // Without language rows in the class, the expected 0 after the dry run would prove nothing.
    ASSERT_GT(con.scalar(QStringLiteral("SELECT COUNT(*) ") + folge, {klasse}).toInt(), 0);
    // Here the action's name is the first argument, without --aktion; this covers the second way
    // of calling it.
    const QStringList args{QStringLiteral("gaSprachReferenzniveausErmitTeln"), QStringLiteral("--klasse"),
                           klasse};
    Lauf l = starte(args);
    EXPECT_EQ(l.code, 0) << l.text.toStdString();
    EXPECT_EQ(gesetzt(), 0) << l.text.toStdString();
    l = starte(args + QStringList{QStringLiteral("--schreiben")});
    EXPECT_EQ(l.code, 0) << l.text.toStdString();
    // One filled level is enough, as the test does not require a result for each language row.
    EXPECT_GT(gesetzt(), 0) << l.text.toStdString();
}

// The sort order, the school years and the subject copy from the previous term over a class: the
// dry run leaves everything as it was, --schreiben writes.
TEST_F(TessilGroups, SortSchoolYearsAndSubjectCopyDryAndWritten)
{
    // Becomes a subquery in place of %1 and brings one placeholder for the class with it.
    const QString abschnitte = QStringLiteral(
        "SELECT A.ID FROM SchuelerLernabschnittsdaten A, Schueler S, Klassen K WHERE S.ID=A.Schueler_ID AND "
        "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 AND K.ID=A.Klassen_ID AND "
        "K.Klasse=? AND S.Status=2");
    // One action with its test data: vorbereiten puts the rows into a state the action must
    // change, zaehlen measures how much of that state is left.
    struct Fall
    {
        const char *art;
        QStringList optionen;
        const char *vorbereiten; // over the class's current sections
        const char *zaehlen;     // rows still as prepared
    };
    // The first two cases use marker values, 9999 and 99, and count the rows that still carry
    // them. The third subtracts grade rows from sections: 25 emptied sections give 25 - 0 = 25,
    // and after 250 copied rows 25 - 250 = -225, so the number falls here as well.
    const Fall faelle[] = {
        {"gaFaecherInLeistDatenSortieren",
         {},
         "UPDATE SchuelerLeistungsdaten SET Sortierung=9999 WHERE Abschnitt_ID IN (%1)",
         "SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Sortierung=9999 AND Abschnitt_ID IN (%1)"},
        {"gaSchulbesuchsJahreNeuBerechnen",
         {},
         "UPDATE SchuelerLernabschnittsdaten SET Schulbesuchsjahre=99 WHERE ID IN (%1)",
         "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Schulbesuchsjahre=99 AND ID IN (%1)"},
        // emptied sections: the copy fills them from the previous term
        {"gaFaecherAusAbschnittHolen",
         {QStringLiteral("--option"), QStringLiteral("NurWennLeer=1")},
         "DELETE FROM SchuelerLeistungsdaten WHERE Abschnitt_ID IN (%1)",
         "SELECT COUNT(*) - (SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Abschnitt_ID IN (%1)) FROM "
         "SchuelerLernabschnittsdaten WHERE ID IN (%1)"},
    };
    // The cases share one copy of the school, and each sees what the former ones wrote. The case
    // that deletes the grade rows stands last, after the sorting that needs them.
    for (const Fall &f : faelle) {
        // Adds the action's name to failure messages, which would otherwise not tell the rounds of
        // the loop apart.
        SCOPED_TRACE(f.art);
        const QString ids = abschnitte;
        // arg replaces each occurrence of %1, but a preparing statement contains it once, so one
        // bound class name is enough here.
        ASSERT_TRUE(con.execute(QString::fromLatin1(f.vorbereiten).arg(ids), {klasse}))
            << con.lastErrorText().toStdString();
        const QString zaehlen = QString::fromLatin1(f.zaehlen).arg(ids);
        // the bound class name stands once for every place the subquery is used
        const QVariantList werte(zaehlen.count(QLatin1Char('?')), klasse);
        const int vorher = con.scalar(zaehlen, werte).toInt();
        // Makes sure the preparation reached some rows; otherwise an unchanged count after the dry
        // run would say nothing.
        ASSERT_GT(vorher, 0);
        const QStringList args = QStringList{QStringLiteral("--klasse"), klasse, QStringLiteral("--aktion"),
                                             QString::fromLatin1(f.art)} +
                                 f.optionen;
        Lauf l = starte(args);
        EXPECT_EQ(l.code, 0) << l.text.toStdString();
        EXPECT_TRUE(l.text.contains(QStringLiteral("Probelauf"))) << l.text.toStdString();
        EXPECT_EQ(con.scalar(zaehlen, werte).toInt(), vorher) << "the dry run rolled back";

        l = starte(args + QStringList{QStringLiteral("--schreiben")});
        EXPECT_EQ(l.code, 0) << l.text.toStdString();
        EXPECT_TRUE(l.text.contains(QStringLiteral("Bearbeitet:"))) << l.text.toStdString();
        // A drop is required, not zero, so rows the action leaves alone do not fail the test.
        EXPECT_LT(con.scalar(zaehlen, werte).toInt(), vorher) << l.text.toStdString();
    }
}

// German message and exit code 1 for an unknown kind, a missing choice, a refused sign-in and a
// refused right.
TEST_F(TessilGroups, RefusalsEndWithCodeOne)
{
    // An empty passwort in the table is a null string, so starte looks up the account's own. The
    // message is only a part of the expected text and is converted from UTF-8 because of its
    // umlauts.
    struct Fall
    {
        QStringList args;
        QString login;
        QString passwort;
        const char *meldung;
    };
    // Besides the refusals named above, the list holds a malformed student list, where the x
    // spoils "3,x" although 3 is a number, and a teacher whose call is answered with none of the
    // selected students.
    const Fall faelle[] = {
        {{"--alle", "--aktion", "gaGibtEsNicht"}, "Admin", {}, "Unbekannte Aktion"},
        {{"--aktion", "gaDoppelteFaecherLoeschen"}, "Admin", {}, "Keine Schülerauswahl"},
        {{"--alle", "--aktion", "gaDoppelteFaecherLoeschen"}, "Admin", "falsch", "Anmeldung"},
        {{"--alle", "--aktion", "gaFaecherInAbschnittLoeschen", "--ja"}, "Sekretariat", {}, "Recht"},
        {{"--schueler", "3,x", "--aktion", "gaDoppelteFaecherLoeschen"}, "Admin", {}, "--schueler"},
        {{"--alle", "--aktion", "gaDoppelteFaecherLoeschen"},
         "Fachlehrer",
         {},
         "keines der ausgewählten Schüler"},
    };
    // Taken once around the whole loop: code and message are checked per case, the number of grade
    // rows for all cases together.
    const int vorher = con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten")).toInt();
    for (const Fall &f : faelle) {
        const Lauf l = starte(f.args, f.login, f.passwort);
        EXPECT_EQ(l.code, 1) << f.meldung << ": " << l.text.toStdString();
        EXPECT_TRUE(l.text.contains(QString::fromUtf8(f.meldung))) << l.text.toStdString();
    }
    EXPECT_EQ(con.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten")).toInt(), vorher);
}

} // namespace

namespace {

// The bulk change as a command: the preview is printed and nothing stays without --schreiben;
// with it the class's sections change; a non-number is refused with code 1 before any write.
TEST_F(TessilGroups, BulkChangePreviewThenWritten)
{
    // Serves twice, as the value for the command and as the filter of the count, so both speak of
    // the same term.
    const int sja = con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
    const QString zaehlen = QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A, Klassen K, "
                                           "Schueler S WHERE K.ID=A.Klassen_ID AND "
                                           "S.ID=A.Schueler_ID AND S.Status=2 AND K.Klasse=? AND "
                                           "A.Schuljahresabschnitts_ID=? AND A.FehlstundenGrenzwert=17");
    // The value given for Schuljahr is the ID of the term, not a calendar year. The second --wert
    // carries the change itself.
    const QStringList args{QStringLiteral("gaIndivIDualDatenAEndern"),
                           QStringLiteral("--klasse"),
                           klasse,
                           QStringLiteral("--seite"),
                           QStringLiteral("lernabschnitte"),
                           QStringLiteral("--wert"),
                           QStringLiteral("Schuljahr=%1").arg(sja),
                           QStringLiteral("--wert"),
                           QStringLiteral("FehlstundenGrenzwert=17")};
    Lauf l = starte(args);
    EXPECT_EQ(l.code, 0) << l.text.toStdString();
    EXPECT_TRUE(l.text.contains(QStringLiteral("Vorschau (Lernabschnitte):"))) << l.text.toStdString();
    // The preview shows the field's label, while the command line takes its column name.
    EXPECT_TRUE(l.text.contains(QStringLiteral("max. Fehlstd. = 17: "))) << l.text.toStdString();
    EXPECT_TRUE(l.text.contains(QStringLiteral("Probelauf"))) << l.text.toStdString();
    // The 0 also shows that the demo data has no 17 in these sections, so hits after the writing
    // run come from that run.
    EXPECT_EQ(con.scalar(zaehlen, {klasse, sja}).toInt(), 0);

    l = starte(args + QStringList{QStringLiteral("--schreiben")});
    EXPECT_EQ(l.code, 0) << l.text.toStdString();
    EXPECT_GT(con.scalar(zaehlen, {klasse, sja}).toInt(), 0);

    // Passed with --schreiben on purpose: in a dry run, unchanged tables would not show that the
    // bad number was refused before writing.
    l = starte({QStringLiteral("gaIndivIDualDatenAEndern"), QStringLiteral("--klasse"), klasse,
                QStringLiteral("--seite"), QStringLiteral("individual2"), QStringLiteral("--wert"),
                QStringLiteral("JahrZuzug=19x5"), QStringLiteral("--schreiben")});
    EXPECT_EQ(l.code, 1) << l.text.toStdString();
    EXPECT_TRUE(l.text.contains(QStringLiteral("„Zuzugsjahr“: „19x5“ ist keine Zahl.")))
        << l.text.toStdString();
    // Restricted to rows stamped with the login used here, so years of arrival entered under
    // another name do not count.
    EXPECT_EQ(con
                  .scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM Schueler WHERE JahrZuzug IS NOT NULL AND ModifiziertVon='Admin'"))
                  .toInt(),
              0);

    // An unknown field ends with code 1 even without --schreiben, so a dry run reveals it too.
    l = starte({QStringLiteral("gaIndivIDualDatenAEndern"), QStringLiteral("--klasse"), klasse,
                QStringLiteral("--seite"), QStringLiteral("vermerke"), QStringLiteral("--wert"),
                QStringLiteral("Unbekannt=1")});
    EXPECT_EQ(l.code, 1) << l.text.toStdString();
    EXPECT_TRUE(l.text.contains(QStringLiteral("hat kein Feld „Unbekannt“"))) << l.text.toStdString();
}

} // namespace
