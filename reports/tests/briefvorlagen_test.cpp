// The letters and lists of the guardians, companies, general addresses and person groups, printed by
// tessil-report over the demo schools and read back with pdftotext.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "reports/tests/demoschuldatei.h"

namespace briefvorlagentest {

QString vorlage(const char *name)
{
    // The macro is joined to "/" at compile time, so it has to be defined as a string literal.
    return QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(name);
}

struct Lauf
{
    // The exit code of one run of the report program, and in ausgabe its standard output followed
    // by its standard error, which the tests show when a run fails.
    int exitCode = -1;
    QString ausgabe;
};

Lauf starten(const QStringList &argumente)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_REPORT_EXE), argumente);
    // A timeout is recorded as a failure but does not end the test here, because gtest's fatal
    // assertions need a function that returns void. The callers check the exit code themselves.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// The PDF's pages, each as its simplified lines.
QList<QStringList> pdfSeiten(const QString &pdf)
{
    QProcess p;
    // With -layout, columns printed side by side stay on one text line, which lets a test look for
    // several fields of a row together.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QList<QStringList> seiten;
    // The text after the last form feed is empty and is dropped below: "A\fB\f" splits into three
    // pieces but gives two pages. A blank page in the middle is dropped in the same way, so the
    // size of the result counts only pages with text.
    for (const QString &seite : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'))) {
        QStringList zeilen;
        for (const QString &z : seite.split(QLatin1Char('\n')))
            if (!z.simplified().isEmpty())
                zeilen << z.simplified();
        if (!zeilen.isEmpty())
            seiten << zeilen;
    }
    return seiten;
}

// True if the text occurs anywhere within a line. In contrast, contains() on the list itself,
// which some tests use on purpose, needs a line that equals the text as a whole.
bool enthaelt(const QStringList &zeilen, const QString &text)
{
    for (const QString &z : zeilen)
        if (z.contains(text))
            return true;
    return false;
}

// The screenshot script keeps the PDFs to look at them.
void aufbewahren(const QString &pdf)
{
    const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ordner.isEmpty())
        return;
    const QString ziel = QDir(ordner).filePath(QFileInfo(pdf).fileName());
    // QFile::copy does not overwrite an existing file, so the old copy has to go first. When a
    // test prints several times under one name, the last PDF is the one that remains.
    QFile::remove(ziel);
    QFile::copy(pdf, ziel);
}

// The two demo schools are built once and shared by the tests of the suite, while each test gets
// its own temporary folder and its own connection. That connection, con, is opened on s_gy; a test
// that reads s_bk has to open another one.
class BriefVorlagen : public ::testing::Test
{
protected:
    static std::unique_ptr<reportstest::DemoSchulDatei> schule(ovrak::demo::SchoolForm form)
    {
        // Both schools get the same arguments and differ only in the school form.
        ovrak::DemoOptions o = reportstest::DemoOptionen(300, 7);
        o.schoolForm = form;
        return std::make_unique<reportstest::DemoSchulDatei>(o);
    }
    static void SetUpTestSuite()
    {
        s_gy = schule(ovrak::demo::SchoolForm::GY);
        s_bk = schule(ovrak::demo::SchoolForm::BK);
    }
    static void TearDownTestSuite()
    {
        // Releasing the schools here ends their life with the suite, not at some point during the
        // destruction of static objects at program exit.
        s_gy.reset();
        s_bk.reset();
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely
        // on both schools and on con.
        for (const auto *s : {s_gy.get(), s_bk.get()})
            ASSERT_TRUE(s->ok()) << qPrintable(s->fehler());
        ASSERT_TRUE(s_gy->oeffnen(con));
    }
    // Runs a query and returns its rows, with the columns in the order of the SELECT list; the
    // values in werte are bound to the question marks. A failed query is recorded without stopping
    // the test, which is why callers check for missing rows before they index into them.
    QList<QVariantList> zeilen(db::Connection &c, const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(c.select(sql, rs, werte)) << qPrintable(c.lastErrorText());
        return rs.rows;
    }
    QString pdf(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // Prints one template over the database of the given school into the test's temporary folder;
    // weitere is appended to the command line, for example to choose students. The PDF is copied
    // for keeping before a caller looks at the exit code, so a failing check does not prevent the
    // copy.
    Lauf drucken(const reportstest::DemoSchulDatei &s, const char *vorlageName, const char *pdfName,
                 const QStringList &weitere = {})
    {
        const Lauf l = starten(QStringList{vorlage(vorlageName), QStringLiteral("--db"), s.pfad(),
                                           QStringLiteral("--pdf"), pdf(pdfName)} +
                               weitere);
        aufbewahren(pdf(pdfName));
        return l;
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_gy, s_bk;
    QTemporaryDir m_dir;
    db::Connection con;
};

TEST_F(BriefVorlagen, VorlagenSindGueltigGegenDasSchema)
{
    for (const char *name : {"Elternbrief.rtm", "Betriebe mit Auszubildenden.rtm", "Praktikumsbrief.rtm",
                             "Rundschreiben Personengruppe.rtm"}) {
        QProcess p;
        // With --noout xmllint prints no document, and its exit code is 0 only if the template is
        // well-formed and matches the schema.
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TESSIL_REPORT_XSD), vorlage(name)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << name << ": " << p.readAllStandardError().toStdString();
    }
}

// One letter per guardian row of the chosen students: the address block and the formal salutation
// of one and of two persons, titles and an address addition; the child's name on the same page.
TEST_F(BriefVorlagen, ElternbriefJeErziehungsberechtigten)
{
    // This fragment goes between FROM and WHERE of the query below. It needs the alias E for the
    // guardian table and limits the rows to students with data in the school's current section;
    // the blank at its end separates it from WHERE.
    const QString aktuell = QStringLiteral(
        "JOIN Schueler S ON S.ID=E.Schueler_ID JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
        "LA.Schuljahresabschnitts_ID=(SELECT Schuljahresabschnitts_ID FROM EigeneSchule) AND LA.WechselNr=0 ");
    struct Fall
    {
        // The condition is pasted into the WHERE clause as it stands, so it is written in SQL and
        // uses the alias E.
        const char *was, *bedingung;
        // the salutation with %1 for the first and %2 for the second surname
        const char *anrede;
        const char *zeile; // a further line of the page
    };
    // An empty salutation or line means that this part is not checked; each case sets at least one
    // of the two, since otherwise every page would match.
    const Fall faelle[] = {
        {"eine Person mit Titel", "E.Titel1='Dr.' AND COALESCE(E.Name2,'')=''", "Sehr geehrte Frau Dr. %1,", ""},
        {"zwei Personen, gleicher Name, zweite mit Titel", "E.Titel2='Prof.' AND E.Name2=E.Name1",
         "Sehr geehrte Frau %1, sehr geehrter Herr Prof. %2,", "Herrn Prof. Jonas %2"},
        {"zwei Personen, verschiedene Namen", "E.Vorname2='Murat'", "Sehr geehrte Frau %1, sehr geehrter Herr %2,",
         "Herrn Murat %2"},
        {"Anrede ohne Herr und Frau", "E.Anrede1='Familie'", "Sehr geehrte Dame, sehr geehrter Herr,", "Frau/Herrn"},
        {"Adresszusatz", "E.ErzAdrZusatz='bei Familie Winter'", "", "bei Familie Winter"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const auto rows = zeilen(con, QStringLiteral("SELECT E.Schueler_ID, E.ID, E.Name1, E.Name2, S.Vorname, "
                                                     "S.Name FROM SchuelerErzAdr E ") +
                                          aktuell + QStringLiteral("WHERE ") + QString::fromLatin1(f.bedingung) +
                                          QStringLiteral(" ORDER BY E.ID"));
        // The case is tested on the first matching row only. If the demo data had no such row, the
        // test must fail and not pass without having checked anything.
        ASSERT_FALSE(rows.isEmpty());
        const int schueler = rows[0][0].toInt();
        // The program is given the student, not the guardian, so it prints a letter for every
        // guardian row of that student: two rows must give two pages.
        const auto erzieher =
            zeilen(con, QStringLiteral("SELECT ID FROM SchuelerErzAdr WHERE Schueler_ID=?"), {schueler});
        const Lauf l = drucken(*s_gy, "Elternbrief.rtm", "elternbrief.pdf",
                               {QStringLiteral("--schueler"), QString::number(schueler)});
        ASSERT_EQ(l.exitCode, 0) << qPrintable(l.ausgabe);
        const QList<QStringList> seiten = pdfSeiten(pdf("elternbrief.pdf"));
        ASSERT_EQ(seiten.size(), erzieher.size());
        // the guardian's own page: salutation and line together, the child named on it
        const auto mitNamen = [&](const char *text) {
            // Puts the surnames of the chosen row into the text: with Name1 "Meier", "Sehr geehrte
            // Frau Dr. %1," becomes "Sehr geehrte Frau Dr. Meier,". A text without %2 is simply
            // left alone by the second replacement.
            return QString::fromUtf8(text)
                .replace(QLatin1String("%1"), rows[0][2].toString())
                .replace(QLatin1String("%2"), rows[0][3].toString());
        };
        const QString anrede = mitNamen(f.anrede), zeile = mitNamen(f.zeile);
        int gefunden = 0;
        for (const QStringList &seite : seiten) {
            // The salutation must fill a whole line of the page, while the further line may be
            // part of a longer one.
            if ((anrede.isEmpty() || seite.contains(anrede)) && (zeile.isEmpty() || enthaelt(seite, zeile))) {
                ++gefunden;
                EXPECT_TRUE(enthaelt(seite, rows[0][4].toString() + u' ' + rows[0][5].toString()))
                    << qPrintable(seite.join(u'|'));
            }
        }
        // Exactly one page may match, so the letters to the student's other guardians must not
        // carry the same salutation and line. value(0) keeps the message usable when there is no
        // page at all.
        EXPECT_EQ(gefunden, 1) << qPrintable(seiten.value(0).join(u'|'));
    }
}

// The letter is signed by the head of the department of the child's class, with the word of the
// head's gender code; the demo school has heads of the codes 0, 3, 4 and 5.
TEST_F(BriefVorlagen, ElternbriefMitDemWortDerAbteilungsleitung)
{
    const struct
    {
        const char *code, *wort;
    } faelle[] = {{"0", "Abteilungsleiter/-in"},
                  {"3", "Abteilungsleiter"},
                  {"4", "Abteilungsleiterin"},
                  {"5", "Abteilungsleiter*in"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.code);
        // Finds a student whose class belongs to a department with a head of the wanted gender
        // code, where a missing code counts as 0. The student needs a guardian row, as there would
        // be no letter otherwise. Grouping by the head's surname gives one student, the one with
        // the lowest ID, for each name, and the first row is used.
        const auto r = zeilen(
            con, QStringLiteral(
                     "SELECT MIN(S.ID), L.Nachname FROM EigeneSchule_Abteilungen A JOIN K_Lehrer L ON "
                     "L.ID=A.AbteilungsLeiter_ID JOIN EigeneSchule_Abt_Kl AK ON AK.Abteilung_ID=A.ID JOIN "
                     "SchuelerLernabschnittsdaten LA ON LA.Klassen_ID=AK.Klassen_ID AND LA.WechselNr=0 AND "
                     "LA.Schuljahresabschnitts_ID=(SELECT Schuljahresabschnitts_ID FROM EigeneSchule) JOIN Schueler S "
                     "ON S.ID=LA.Schueler_ID AND S.Status=2 WHERE COALESCE(L.Geschlecht, '0')=? AND EXISTS (SELECT 1 "
                     "FROM SchuelerErzAdr E WHERE E.Schueler_ID=S.ID) GROUP BY L.Nachname"),
            {QString::fromLatin1(f.code)});
        ASSERT_FALSE(r.isEmpty());
        const Lauf l = drucken(*s_gy, "Elternbrief.rtm", "abteilung.pdf",
                               {QStringLiteral("--schueler"), r[0][0].toString()});
        ASSERT_EQ(l.exitCode, 0) << qPrintable(l.ausgabe);
        const QList<QStringList> seiten = pdfSeiten(pdf("abteilung.pdf"));
        // Without this check an empty PDF would pass, because the loop over the pages would have
        // nothing to test.
        ASSERT_FALSE(seiten.isEmpty());
        for (const QStringList &seite : seiten) {
            EXPECT_TRUE(enthaelt(seite, r[0][1].toString())) << qPrintable(seite.join(u'|'));
            // The whole line is compared here on purpose: "Abteilungsleiter" is also the beginning
            // of the other three words, so a search within the line would accept the wrong one.
            EXPECT_TRUE(seite.contains(QString::fromUtf8(f.wort))) << qPrintable(seite.join(u'|'));
        }
    }
}

// The companies of the chosen students with their trainees, contract kinds and contact persons.
TEST_F(BriefVorlagen, BetriebeMitAuszubildenden)
{
    db::Connection bk;
    ASSERT_TRUE(s_bk->oeffnen(bk));
    // Takes the entry with the highest Sortierung for each student. The left join keeps trainees
    // without a contact person, whose last two columns are then null.
    const auto azubis = zeilen(
        bk, QStringLiteral("SELECT S.Name, S.Vorname, A.AllgAdrName1, P.Name, P.Vorname FROM Schueler_AllgAdr SA "
                           "JOIN Schueler S ON S.ID=SA.Schueler_ID JOIN K_AllgAdresse A ON A.ID=SA.Adresse_ID "
                           "LEFT JOIN AllgAdrAnsprechpartner P ON P.ID=SA.Ansprechpartner_ID "
                           "JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                           "LA.Schuljahresabschnitts_ID=(SELECT Schuljahresabschnitts_ID FROM EigeneSchule) AND "
                           "LA.WechselNr=0 WHERE S.Status IN (2,6) AND SA.Sortierung=(SELECT MAX(Sortierung) FROM "
                           "Schueler_AllgAdr X WHERE X.Schueler_ID=S.ID) ORDER BY S.ID"));
    ASSERT_FALSE(azubis.isEmpty());
    const Lauf l = drucken(*s_bk, "Betriebe mit Auszubildenden.rtm", "betriebe.pdf");
    ASSERT_EQ(l.exitCode, 0) << qPrintable(l.ausgabe);
    // The lines of all pages are put into one list, so it does not matter on which page a company
    // or a trainee is printed.
    QStringList text;
    for (const QStringList &s : pdfSeiten(pdf("betriebe.pdf")))
        text += s;
    for (const QVariantList &a : azubis) {
        SCOPED_TRACE(qPrintable(a[0].toString()));
        EXPECT_TRUE(enthaelt(text, a[2].toString())) << qPrintable(text.join(u'|'));
        // One single line must hold "Name, Vorname" of the trainee and, if there is a contact
        // person, that person's two names as well. Finding them on different lines is not enough.
        // The company name, checked above, may stand anywhere.
        bool zeile = false;
        for (const QString &z : text)
            zeile = zeile || (z.contains(a[0].toString() + QStringLiteral(", ") + a[1].toString()) &&
                              (a[3].isNull() || (z.contains(a[3].toString()) && z.contains(a[4].toString()))));
        EXPECT_TRUE(zeile) << qPrintable(text.join(u'|'));
    }
}

// One internship letter per general address, with its town from the town catalogue.
TEST_F(BriefVorlagen, PraktikumsbriefJeAdresse)
{
    // The order matters, because page i is compared with row i below. The left join keeps
    // addresses without a town, so they count as letters too.
    const auto adressen = zeilen(con, QStringLiteral("SELECT A.AllgAdrName1, O.Bezeichnung FROM K_AllgAdresse A "
                                                     "LEFT JOIN K_Ort O ON O.ID=A.AllgAdrOrt_ID ORDER BY A.Sortierung"));
    ASSERT_FALSE(adressen.isEmpty());
    const Lauf l = drucken(*s_gy, "Praktikumsbrief.rtm", "praktikum.pdf");
    ASSERT_EQ(l.exitCode, 0) << qPrintable(l.ausgabe);
    const QList<QStringList> seiten = pdfSeiten(pdf("praktikum.pdf"));
    // Has to be fatal, since the loop uses the same index for the pages and the addresses.
    ASSERT_EQ(seiten.size(), adressen.size());
    for (int i = 0; i < adressen.size(); ++i) {
        EXPECT_TRUE(enthaelt(seiten[i], adressen[i][0].toString())) << qPrintable(seiten[i].join(u'|'));
        if (!adressen[i][1].isNull())
            EXPECT_TRUE(enthaelt(seiten[i], adressen[i][1].toString())) << qPrintable(seiten[i].join(u'|'));
    }
}

// The circular of the chosen group: one letter per member, the class of student and guardian
// members, the salutation without "Herr"/"Frau" as "Sehr geehrte Frau".
TEST_F(BriefVorlagen, RundschreibenDerGewaehltenGruppe)
{
    // The members are sorted by name and first name, and the letters are expected in this same
    // order.
    const auto mitglieder = zeilen(
        con, QStringLiteral("SELECT P.PersonName, P.PersonArt, P.Person_ID FROM Personengruppen_Personen P JOIN "
                            "Personengruppen G ON G.ID=P.Gruppe_ID WHERE G.Gruppenname='Schulkonferenz' "
                            "ORDER BY P.PersonName, P.PersonVorname"));
    ASSERT_GE(mitglieder.size(), 3);
    // Looks up the class of a member and gives an empty string if there is none. For the kind "E"
    // the Person_ID is the ID of a guardian row and is first turned into the student's ID;
    // otherwise it is used as the student's ID directly. Both forms hold exactly one question
    // mark, so the one bound value fits either. The section is taken from the student's own
    // record, not from the school's.
    const auto klasseVon = [&](const QVariantList &m) -> QString {
        const QString sql = QStringLiteral(
            "SELECT K.Klasse FROM Schueler S JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
            "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND LA.WechselNr=0 JOIN Klassen K ON "
            "K.ID=LA.Klassen_ID WHERE S.ID=%1")
                                .arg(m[1].toString() == u"E"
                                         ? QStringLiteral("(SELECT Schueler_ID FROM SchuelerErzAdr WHERE ID=?)")
                                         : QStringLiteral("?"));
        const auto r = zeilen(con, sql, {m[2]});
        return r.isEmpty() ? QString() : r[0][0].toString();
    };
    const Lauf l = drucken(*s_gy, "Rundschreiben Personengruppe.rtm", "rundschreiben.pdf",
                           {QStringLiteral("--gruppen"), QStringLiteral("Schulkonferenz")});
    ASSERT_EQ(l.exitCode, 0) << qPrintable(l.ausgabe);
    const QList<QStringList> seiten = pdfSeiten(pdf("rundschreiben.pdf"));
    ASSERT_EQ(seiten.size(), mitglieder.size());
    int mitKlasse = 0;
    for (int i = 0; i < mitglieder.size(); ++i) {
        SCOPED_TRACE(qPrintable(mitglieder[i][0].toString()));
        const QStringList &s = seiten[i];
        EXPECT_TRUE(enthaelt(s, QStringLiteral("Rundschreiben Schulkonferenz"))) << qPrintable(s.join(u'|'));
        EXPECT_TRUE(enthaelt(s, QStringLiteral("Sehr geehrte Frau ") + mitglieder[i][0].toString() + u','))
            << qPrintable(s.join(u'|'));
        const QString art = mitglieder[i][1].toString();
        // Other kinds must not reach the lookup, which would take their Person_ID for a student's
        // ID and might find the class of an unrelated student.
        const QString klasse = art == u"S" || art == u"E" ? klasseVon(mitglieder[i]) : QString();
        if (!klasse.isEmpty()) {
            ++mitKlasse;
            EXPECT_TRUE(enthaelt(s, QStringLiteral("Klasse: ") + klasse)) << qPrintable(s.join(u'|'));
        } else {
            // The label may still be printed for a member without a class, but nothing may follow
            // it: "Klasse:" passes, "Klasse: 5a" does not.
            for (const QString &z : s)
                if (z.contains(QLatin1String("Klasse:")))
                    EXPECT_TRUE(z.trimmed().endsWith(QLatin1String("Klasse:"))) << qPrintable(z);
        }
    }
    // Makes sure that the check with a class really ran for at least two members, since the loop
    // alone would also pass if no class had been found.
    EXPECT_GE(mitKlasse, 2);
}

} // namespace briefvorlagentest
