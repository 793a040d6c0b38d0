// The additional report data module on a real school database of either kind: partial grades and
// support measures through stand-in choice dialogs, tick-box phrases, the yearly overview, the
// teachers with photos, and its place beside the report data module and pipelines.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "platform/report/devices.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/templatexml.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/reportconnection.h"
#include "reports/reportprinter.h"
#include "reports/schulberichtsdaten.h"
#include "reports/vorlagenoptionen.h"
#include "reports/tests/demoschuldatei.h"
#include "server/demo/schoolforms.h"
#include "signin/settings.h"

namespace {

using dm1test::Kind;

// GU_IDs of the two support measures that SetUp stores: GuidEva belongs to section 101 (Eva),
// GuidBert to section 102 (Bert). The braces are part of the stored value, so a test that compares
// or chooses a GUID has to keep them.
const char *const GuidEva = "{11111111-2222-3333-4444-555555555555}";
const char *const GuidBert = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// A stand-in dialog registered for one test: answers with fixed lists (or cancels) and records
// what it was asked.
class StandInAuswahl
{
public:
    StandInAuswahl(const QString &caption, std::optional<QStringList> antwort) : m_caption(caption)
    {
        // The handler keeps a pointer to this object and its own copy of the answer. The object
        // must therefore stay at its address for as long as the caption is registered.
        reports::ZusatzAuswahlAnmelden(caption, [this, antwort](const reports::TZusatzAuswahlFrage &f,
                                                                QStringList &listen) {
            // Counted and recorded before the cancel check, so a cancelled dialog still shows that
            // it was asked and with which question.
            ++gefragt;
            frage = f;
            // No answer stands for Cancel: the lists stay untouched and the handler returns false.
            // An answer with empty or too few lists is a different case. It returns true and
            // leaves the judgement to the module.
            if (!antwort)
                return false;
            listen = *antwort;
            return true;
        });
    }
    // Registering an empty function under the same caption takes the handler out again. Left in
    // place, it would point to a destroyed object in the next test.
    ~StandInAuswahl() { reports::ZusatzAuswahlAnmelden(m_caption, {}); }
    int gefragt = 0;
    reports::TZusatzAuswahlFrage frage;

private:
    // Kept because the destructor has to deregister under the same caption.
    QString m_caption;
};

// Reads one field as text. NULL and an unknown field both give an empty string, but the unknown
// field also fails the test.
QString text(db::Dataset *d, const char *feld)
{
    const db::Field *f = d->findField(QString::fromLatin1(feld));
    // An EXPECT because the ASSERT macros can't be used in a function that returns a value. The
    // code runs on after a failure, so the next line has to check the pointer again.
    EXPECT_TRUE(f) << feld;
    return f && !f->isNull() ? f->asString() : QString();
}

// The table's rows as "a|b|c" of the named fields.
QStringList zeilen(db::Dataset *d, const QStringList &felder)
{
    QStringList out;
    // A closed dataset gives the same empty list as an open one without rows. A comparison with {}
    // therefore can't tell the two apart.
    if (!d->isActive())
        return out;
    for (d->first(); !d->eof(); d->next()) {
        QStringList werte;
        for (const QString &f : felder)
            werte << text(d, qPrintable(f));
        // Empty values keep their place between the bars: the five fields of a row with ID 2 and
        // nothing else become "2||||".
        out << werte.join(QLatin1Char('|'));
    }
    // The walk moves the dataset's own cursor and leaves it on the first row. A caller that needs
    // another row has to locate it again afterwards.
    d->first();
    return out;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // Needs the pdftotext program on the search path. "-layout" keeps columns beside each other,
    // and the final "-" sends the text to standard output, where it is read back. If the program
    // can't start, the wait below fails the test and the text is empty.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// For the template screenshot script: the rendered PDF under the template's name.
void aufbewahren(const QString &pdf, const QString &name)
{
    const QString ordner = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // With the variable unset or empty nothing is kept, which makes the calls in the tests free of
    // side effects in a normal run.
    if (ordner.isEmpty())
        return;
    const QString ziel = QDir(ordner).filePath(name + QStringLiteral(".pdf"));
    // QFile::copy doesn't overwrite an existing file, so the PDF of an earlier run has to go
    // first.
    QFile::remove(ziel);
    QFile::copy(pdf, ziel);
}

// Renders the template over the students' stand-in pipelines as the printer and tessil-report set
// it up (the module's student and term change follow them); the text of the PDF.
QString stellvertretendDrucken(db::Connection *con, TdmReports &dm, const QString &pfad, const QList<int> &ids)
{
    report::Template tpl;
    QString fehler, detail;
    // The checks in this function are EXPECTs since it returns a value. After a failed step the
    // later ones still run, so the first reported failure is the one to look at.
    EXPECT_TRUE(report::loadTemplateFile(pfad, tpl, &fehler, &detail)) << fehler.toStdString();
    reports::SchulBerichtsdaten daten(con);
    reports::SchuelerAuswahl auswahl;
    auswahl.ids = ids;
    // Opened before the pipelines are used below: the first of them is handed on as the one the
    // module follows.
    EXPECT_TRUE(daten.oeffnen(auswahl, &fehler)) << fehler.toStdString();
    TdmPipelines pipelines(&dm);
    dm.WechselHandlerAnmelden(pipelines);
    daten.vertreten(pipelines);
    reports::ModulfelderErgaenzen(daten, dm);
    dm.StellvertreterFolgen(*daten.pipelines().first(), pipelines, reports::VorlagenPipelines(tpl));
    report::Renderer renderer(tpl, QFileInfo(pfad).completeBaseName());
    // Hands over the whole set from AllPipelines, not a selection by what the template names.
    for (report::Pipeline *p : pipelines.AllPipelines())
        renderer.addPipeline(p);
    EXPECT_TRUE(renderer.run()) << renderer.errorMessage().toStdString();
    // The directory and the PDF in it vanish when the function returns, so the copy for the
    // screenshots and the reading of the text both happen before that.
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("ausgabe.pdf"));
    EXPECT_TRUE(report::writePdf(renderer.document(), pdf, &fehler)) << fehler.toStdString();
    aufbewahren(pdf, QFileInfo(pfad).completeBaseName());
    return pdfText(pdf);
}

// Fixture run once per database kind. SetUp fills a school database, opens a report connection on
// it and builds the report data module with the additional module on top. Message dialogs are
// caught in a list, so a test can check that none or exactly one appeared.
class DmZ : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        if (!school) {
            // Two reasons for having no school: with a text in skip the database kind isn't
            // available here and the test is skipped, without one it is a failure.
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        // Sections 12, 13 and 14 are the three sections of 2025. Eva (1), Bert (2) and Dana (3)
        // have status 2, Anton (4) has 9. Several rows exist to be left out or to stay empty:
        // section row 107 is Eva's second one in section 12, with WechselNr 1 and grade 6; grade
        // 1005 names teacher 9, who doesn't exist; partial grade 2 has a remark but no letter;
        // phrase 7 is ticked by nobody. Changing a row here changes the expected lists of many
        // tests.
        const char *const rows[] = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, Schuljahresabschnitts_ID) "
            "VALUES (1, '123456', 'GY', 2, 12)",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (12, 2025, 1), (13, 2025, 2), "
            "(14, 2025, 3)",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar) VALUES (1, '5a', '+'), (2, '6b', '+')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar) VALUES (1, 'AB', 'Abel', 'Anna', "
            "'+'), (2, 'CD', 'Cord', 'Carl', '+'), (3, 'EF', 'Elm', 'Emil', '+')",
            "INSERT INTO Schueler (ID, Name, Vorname, Klasse, Status, Geloescht, Gesperrt, "
            "Schuljahresabschnitts_ID) VALUES (1, 'Adam', 'Eva', '5a', 2, '-', '-', 12), "
            "(2, 'Berg', 'Bert', '6b', 2, '-', '-', 12), (3, 'Dorn', 'Dana', '5a', 2, '-', '-', 12), "
            "(4, 'Alt', 'Anton', '5a', 9, '-', '-', 12)",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klasse, "
            "Klassen_ID, WechselNr, SemesterWertung, SumFehlStd, SumFehlStdU) VALUES "
            "(101, 1, 12, '5a', 1, 0, '+', 2, 0), (102, 2, 12, '6b', 2, 0, '+', 0, 0), "
            "(103, 1, 13, '5a', 1, 0, '+', 4, 1), (104, 3, 12, '5a', 1, 0, '+', 0, 0), "
            "(105, 1, 14, '5a', 1, 0, '+', 6, 2), (106, 4, 12, '5a', 1, 0, '+', 0, 0), "
            "(107, 1, 12, '5a', 1, 1, '+', 0, 0)",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sortierung, Sichtbar) VALUES "
            "(1, 'D', 'Deutsch', 1, '+'), (2, 'M', 'Mathematik', 2, '+'), (3, 'E', 'Englisch', 3, '+'), "
            "(4, 'KU', 'Kunst', 4, '+')",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Fachlehrer_ID, Kursart, "
            "AufZeugnis, Sortierung) VALUES "
            "(1001, 101, 1, '2+', 1, 'PUK', '+', 1), (1002, 101, 2, '3', 2, 'PUK', '+', 2), "
            "(1003, 102, 1, '4-', 1, 'PUK', '+', 1), (1004, 103, 1, '1', 2, 'PUK', '+', 1), "
            "(1005, 103, 3, '2', 9, 'WPI', '+', 3), (1006, 105, 4, '5', 3, 'PUK', '+', 4), "
            "(1007, 104, 3, '3', 1, 'PUK', '+', 3), (1008, 106, 1, '1', 1, 'PUK', '+', 1), "
            "(1009, 107, 1, '6', 1, 'PUK', '+', 1)",
            "INSERT INTO K_Einzelleistungen (ID, Bezeichnung, Sortierung) VALUES (1, 'Klassenarbeit', 2), "
            "(2, 'Mündlich', 1), (3, 'Test', 3)",
            "INSERT INTO SchuelerEinzelleistungen (ID, Art_ID, Leistung_ID, NotenKrz, Lehrer_ID, Datum, "
            "Bemerkung) VALUES (1, 1, 1001, '2', 1, '2025-10-01 00:00:00', 'gut'), "
            "(2, 2, 1001, NULL, 2, '2025-10-02 00:00:00', 'ohne Note'), "
            "(3, 3, 1001, '1', 1, NULL, 'nicht gewählt'), (4, 1, 1004, '1-', 0, NULL, 'Q2'), "
            "(5, 2, 1003, '4', 3, NULL, NULL)",
            "INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, istASV, FloskelText, Sortierung) VALUES "
            "(1, NULL, 1, 'Arbeitsverhalten:  arbeitet sorgfältig ', 1), (2, NULL, 1, 'beteiligt sich', 2), "
            "(3, NULL, 1, ':beginnt mit Doppelpunkt', 3), (4, NULL, 1, 'Sozial: hilft: immer', 4), "
            "(5, NULL, 0, 'Sonstiges: kommt pünktlich', 1), (6, 1, NULL, 'Lesen: liest flüssig', 1), "
            "(7, 2, NULL, 'rechnet sicher', 1)",
            "INSERT INTO SchuelerAnkreuzfloskeln (Abschnitt_ID, Floskel_ID, Schueler_ID, Stufe1, Stufe2, "
            "Stufe3, Stufe4, Stufe5) VALUES (101, 1, 1, 'X', '', '', '', ''), (101, 2, 1, '', 'X', '', '', ''), "
            "(101, 3, 1, '', '', 'X', '', ''), (101, 4, 1, '', '', '', 'X', ''), "
            "(101, 5, 1, '', '', '', '', 'X'), (101, 6, 1, 'X', '', '', '', ''), "
            "(102, 1, 2, 'X', '', '', '', '')",
            "INSERT INTO K_Ankreuzdaten (ID, TextStufe1, TextStufe2, BezeichnungSONST) VALUES "
            "(1, 'immer', 'oft', 'Weiteres')",
            "INSERT INTO LehrerFotos (Lehrer_ID, FotoBase64) VALUES (1, 'iVBORw0KGgo='), (2, NULL)",
        };
        // Run in the order of the list. The first statement that fails ends SetUp with its SQL and
        // the database's error text.
        for (const char *sql : rows)
            ASSERT_TRUE(school->conn.execute(QString::fromUtf8(sql)))
                << sql << school->conn.lastErrorText().toStdString();
        // Apart from the list above because the GUIDs are bound as values.
        ASSERT_TRUE(school->conn.execute(
            QStringLiteral("INSERT INTO SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, DatumAngelegt, "
                           "Faecher) VALUES (?, 101, '2025-09-01 00:00:00', 'D'), (?, 102, "
                           "'2025-09-02 00:00:00', 'M')"),
            {QString::fromLatin1(GuidEva), QString::fromLatin1(GuidBert)}))
            << school->conn.lastErrorText().toStdString();
        // The settings come before the report connection and the modules, and TearDown removes
        // them after the modules are gone.
        createTessilSettings();
        QString error;
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Answers each message dialog with OK, so no test waits for a user, and keeps the text.
        // The handler holds a pointer to the fixture and has to be taken out in TearDown.
        util::SetMessageDialogHandler([this](const QString &t, int, int, int) {
            messages.append(t);
            return util::mrOk;
        });
        // Both connections are passed as plain pointers. The report connection stays owned by the
        // fixture and must outlive dm.
        dm = std::make_unique<TdmReports>(report.get(), &school->conn);
        dm->Initialisieren();
        dm->SetSJA_ID_Aktuell(12);
        // the students of the report by a statement with a bound value of its own
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status=? ORDER BY "
                                          "Schueler.Name, Schueler.Vorname"));
        // Binds the "?" of the statement above. Status 2 selects Eva, Bert and Dana and leaves out
        // Anton with status 9.
        dm->SetUserSQLValues({2});
        z = std::make_unique<TdmZ>(dm.get());
    }
    void TearDown() override
    {
        // z goes first because it works on dm and unhooks itself from it when destroyed.
        // googletest calls TearDown after a skipped or failed SetUp too, so both may still be null
        // here, which reset() accepts.
        z.reset();
        dm.reset();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
    }
    db::MemTable *tabelle(const char *name) { return z->MemTableByName(QString::fromLatin1(name)); }
    // Puts the module's student query on one student, which the tick-box test needs before it
    // loads phrases. The statement has to be set first, as the call below fills its "$" with the
    // ID and opens the query.
    void aufSchueler(int id)
    {
        dm->ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qrySchueler"),
                                     QStringLiteral("select * from Schueler where ID=$"), QStringLiteral("I"));
        ASSERT_TRUE(dm->ReportSQLHolder().SetParamValues(dm->qrySchueler(), QStringLiteral("DMR"), {id}, true));
    }

    dm1test::SchoolDb *school = nullptr;
    // Declared in the order of dependence: members are destroyed in reverse, so z would go before
    // dm and dm before the connection even without TearDown.
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    std::unique_ptr<TdmZ> z;
    QStringList messages;
};

TEST_P(DmZ, BindsItselfToTheReportDataModuleAndItsPipelines)
{
    // Creating the module is enough to hook it up: its constructor has set the pointer and the
    // callback of the report data module, with no call by the test.
    EXPECT_EQ(dm->ZusatzDaten, z.get());
    EXPECT_TRUE(dm->AnkreuzFloskelnHolen);
    TdmPipelines pipelines(dm.get());
    // Pipeline name and the object name of the dataset behind it. The two follow no common
    // pattern, hence a written-out table.
    const struct
    {
        const char *pipeline;
        const char *tabelle;
    } faelle[] = {{"Teilleistungen_Header", "mtTL_Header"},
                  {"Teilleistungen_Noten", "mtTL_Noten"},
                  {"Teilleistungen_SchuelerFaecher", "mtTL_SF"},
                  {"SchuelerAnkreuzKompetenzen_ASV", "mtAKF_ASV"},
                  {"SchuelerJahresuebersichtTeilleistungen", "mtSchuelerJahresuebersicht_TL"},
                  {"Foerdermassnahmen", "qrySchuelerFE"},
                  {"SchuelerFoerdermassnahmen", "qryLA_FM"},
                  {"AnkreuzKompetenzen_Einstellungen", "qryAKF_Einstellungen"}};
    for (const auto &f : faelle) {
        const db::Dataset *d = pipelines.DatasetOf(pipelines.PipelineByName(QString::fromLatin1(f.pipeline)));
        ASSERT_TRUE(d) << f.pipeline;
        EXPECT_EQ(d->objectName(), QString::fromLatin1(f.tabelle)) << f.pipeline;
    }
    // Destroying the module has to clear both hooks, otherwise dm would keep calling into a dead
    // object.
    z.reset();
    EXPECT_EQ(dm->ZusatzDaten, nullptr);
    EXPECT_FALSE(dm->AnkreuzFloskelnHolen);
}

// Algorithm A through the stand-in choice: answered, cancelled, empty and refused lists.
TEST_P(DmZ, PartialGradeSourcesFollowTheChoice)
{
    // The cases run one after the other on the same module. The first one fills the tables, so the
    // empty lists expected later also show that a failed choice leaves no rows of the earlier load
    // visible. The header follows the kinds' Sortierung, not the order of the choice: "1,2" gives
    // Mündlich (ID 2, Sortierung 1) before Klassenarbeit (ID 1, Sortierung 2).
    const struct
    {
        const char *fall;
        std::optional<QStringList> antwort;
        bool ok;
        QStringList kopf;
        QStringList sf;
        const char *meldung;
    } faelle[] = {
        {"beantwortet",
         QStringList{QStringLiteral("1, 2"), QStringLiteral("1,2")},
         true,
         {QStringLiteral("2|Mündlich"), QStringLiteral("1|Klassenarbeit")},
         {QStringLiteral("Adam, Eva|5a|D|1|2+|12"), QStringLiteral("Adam, Eva|5a|M|1|3|08"),
          QStringLiteral("Berg, Bert|6b|D|2|4-|04")},
         ""},
        {"abgebrochen", std::nullopt, false, {}, {}, ""},
        {"ohne Fächer", QStringList{QString(), QStringLiteral("1")}, false, {}, {}, ""},
        {"ohne Arten", QStringList{QStringLiteral("1")}, false, {}, {}, ""},
        {"Fächer keine IDs", QStringList{QStringLiteral("1) or (1=1"), QStringLiteral("1")}, false, {}, {},
         "Die gewählten Fächer sind keine Liste von IDs: 1) or (1=1"},
        {"Arten keine IDs", QStringList{QStringLiteral("1"), QStringLiteral("1;2")}, false, {}, {},
         "Die gewählten Teilleistungsarten sind keine Liste von IDs: 1;2"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        StandInAuswahl dialog(reports::AuswahlTeilleistungen, f.antwort);
        // False in three situations: cancelled, a list empty or absent, a list that isn't made of
        // IDs. Of these, just the last leaves a message; the others end silently.
        EXPECT_EQ(z->TeileistungsDatenquellenErzeugen(), f.ok);
        EXPECT_EQ(dialog.gefragt, 1);
        EXPECT_EQ(dialog.frage.SJA_ID, 12);
        // The bound value travels beside the statement. A dialog that runs the statement has to
        // bind these values, since the text still contains the "?" checked below.
        EXPECT_EQ(dialog.frage.SchuelerIDWerte, QVariantList{2});
        EXPECT_TRUE(dialog.frage.SchuelerIDSQLText.contains(QLatin1String("Schueler.Status=?")))
            << dialog.frage.SchuelerIDSQLText.toStdString();
        EXPECT_EQ(z->LetzteMeldung(), QString::fromUtf8(f.meldung));
        EXPECT_EQ(zeilen(tabelle("mtTL_Header"), {"ID", "Bezeichnung"}), f.kopf);
        // Dana has no grade in D or M, Anton is no current student, a second term row does not count
        EXPECT_EQ(zeilen(tabelle("mtTL_SF"),
                         {"NameVorname", "Klasse", "FachKrz", "Schueler_ID", "NotenKrz", "Punkte"}),
                  f.sf);
    }
    // The refusals above are reported through LetzteMeldung alone. No message dialog may have
    // opened.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DmZ, WithoutARegisteredChoiceTheLoadEndsWithAMessage)
{
    QString meldung;
    EXPECT_FALSE(z->HauptpipelineVorbereiten(QStringLiteral("Teilleistungen_SchuelerFaecher"), &meldung));
    EXPECT_EQ(meldung, QStringLiteral("Die Auswahl \"Fächer und Teilleistungsarten auswählen\" ist nicht "
                                      "verfügbar."));
    EXPECT_FALSE(z->HauptpipelineVorbereiten(QStringLiteral("ppSchuelerFoerderempfehlungen"), &meldung));
    EXPECT_EQ(meldung, QStringLiteral("Die Auswahl \"Fördermaßnahme für Druckausgabe wählen\" ist nicht "
                                      "verfügbar."));
    // A marker text: a pipeline that needs no choice succeeds and must leave the caller's message
    // as it was.
    meldung = QStringLiteral("unberührt");
    EXPECT_TRUE(z->HauptpipelineVorbereiten(QStringLiteral("Schueler"), &meldung));
    EXPECT_EQ(meldung, QStringLiteral("unberührt"));
}

// The printer's load step: the choice comes with the load; without a dialog, or cancelled, the run
// stops (with the message, or silently).
TEST_P(DmZ, PrinterLoadAsksForThePartialGradeChoice)
{
    QTemporaryDir ordner;
    report::Template tpl;
    // The template is empty apart from the pipeline of its body. That name alone has to make the
    // load ask for the choice.
    tpl.body.pipeline = QStringLiteral("Teilleistungen_SchuelerFaecher");
    const QString datei = ordner.filePath(QStringLiteral("Teilleistungen.rtm"));
    ASSERT_TRUE(report::saveTemplateFile(datei, tpl));
    TdmPipelines pipelines(dm.get());
    reports::TRepOrtPrinter printer(dm.get());
    printer.SetPipelines(&pipelines);
    const struct
    {
        const char *fall;
        // Needed beside antwort because std::nullopt occurs in two cases: no dialog registered,
        // which is an error with a text, and a dialog that is cancelled, which stops with an empty
        // text.
        bool dialog;
        std::optional<QStringList> antwort;
        bool ok;
        const char *fehler;
        int zeilen;
    } faelle[] = {
        {"ohne Dialog", false, std::nullopt, false,
         "Teilleistungen.rtm: Die Auswahl \"Fächer und Teilleistungsarten auswählen\" ist nicht verfügbar.", 0},
        {"abgebrochen", true, std::nullopt, false, "", 0},
        {"gewählt", true, QStringList{QStringLiteral("1"), QStringLiteral("1")}, true, "", 2},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Built in place, and just in the rounds that want a dialog. It is destroyed at the end of
        // the round, so a registration never reaches the next case.
        std::optional<StandInAuswahl> dialog;
        if (f.dialog)
            dialog.emplace(reports::AuswahlTeilleistungen, f.antwort);
        QString fehler;
        EXPECT_EQ(printer.LoadTemplate(datei, &fehler), f.ok);
        EXPECT_EQ(fehler, QString::fromUtf8(f.fehler));
        // With subject 1 and kind 1 chosen there are two rows, the D grades of Eva (2+) and Bert
        // (4-). The failed rounds before it must leave none.
        EXPECT_EQ(tabelle("mtTL_SF")->recordCount(), f.zeilen);
    }
    EXPECT_TRUE(dm->IsActiveName(QStringLiteral("mtTL_SF")));
}

// The shipped partial-grade list and support-measure sheet, loaded by the printer with the choice
// answered, rendered and read back from the PDF.
TEST_P(DmZ, ShippedTemplatesPrintTheChosenData)
{
    QTemporaryDir ordner;
    // The form the choice is answered in: GUIDs in single quotes, separated by a comma.
    const QString guids = QStringLiteral("'%1','%2'").arg(QLatin1String(GuidEva), QLatin1String(GuidBert));
    // The expected words come from different tables, so a broken link shows up. "2+" is Eva's term
    // grade, while "11", "AB" and "gut" belong to her written partial grade 2. For Bert, "4-" is
    // the term grade, and "05" and "EF" come from his oral 4.
    const struct
    {
        const char *vorlage;
        QString caption;
        QStringList antwort;
        QStringList erwartet;
    } faelle[] = {
        {"Teilleistungsliste.rtm",
         reports::AuswahlTeilleistungen,
         {QStringLiteral("1,2"), QStringLiteral("1,2")},
         {QStringLiteral("Teilleistungen"), QStringLiteral("Klassenarbeit"), QStringLiteral("Mündlich"),
          QStringLiteral("Adam, Eva"), QStringLiteral("2+"), QStringLiteral("11"), QStringLiteral("AB"), QStringLiteral("gut"),
          QStringLiteral("Berg, Bert"), QStringLiteral("4-"), QStringLiteral("05"), QStringLiteral("EF")}},
        {"Förderempfehlungen.rtm",
         reports::AuswahlFoerdermassnahmen,
         {guids},
         {QStringLiteral("Förderempfehlung"), QStringLiteral("Adam"), QStringLiteral("Eva"), QStringLiteral("5a"),
          QStringLiteral("Berg"), QStringLiteral("6b"), QStringLiteral("2025")}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.vorlage);
        const QString pfad = QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8(f.vorlage);
        TdmPipelines pipelines(dm.get());
        reports::TRepOrtPrinter printer(dm.get());
        printer.SetPipelines(&pipelines);
        // Has to be registered before LoadTemplate, because the load itself asks for the choice.
        StandInAuswahl dialog(f.caption, f.antwort);
        QString fehler;
        ASSERT_TRUE(printer.LoadTemplate(pfad, &fehler)) << fehler.toStdString();
        report::Renderer renderer(printer.RepOrt(), QString::fromUtf8(f.vorlage));
        for (report::Pipeline *p : pipelines.AllPipelines())
            renderer.addPipeline(p);
        ASSERT_TRUE(renderer.run()) << renderer.errorMessage().toStdString();
        const QString pdf = ordner.filePath(QStringLiteral("ausgabe.pdf"));
        ASSERT_TRUE(report::writePdf(renderer.document(), pdf, &fehler)) << fehler.toStdString();
        aufbewahren(pdf, QFileInfo(pfad).completeBaseName());
        // Hides the helper function text() for the rest of the round. The PDF is read here since
        // the next round writes to the same file name.
        const QString text = pdfText(pdf);
        for (const QString &e : f.erwartet)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The shipped yearly overview over the students' pipeline: the student change fills the overview,
// each subject row its partial grades (as tessil-report and the printer set it up).
TEST_P(DmZ, ShippedYearlyOverviewFollowsTheStudents)
{
    // Students 1 and 3, Eva and Dana. Expected words come from all three sections: "2+" from 12,
    // "1-" from a partial grade in 13, "KU" from 14. They appear only if student and subject
    // changes both reach the module.
    const QString text = stellvertretendDrucken(
        report.get(), *dm, QStringLiteral(TESSIL_REPORT_TEMPLATES "/") + QString::fromUtf8("Jahresübersicht.rtm"),
        {1, 3});
    for (const char *e : {"Adam", "Dorn", "Klassenarbeit", "Mündlich", "Test", "2+", "CD", "KU", "1-"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Algorithm B, run by the pipeline's record move: only chosen kinds with a grade letter.
TEST_P(DmZ, PartialGradesOfTheCurrentStudentAndSubject)
{
    StandInAuswahl dialog(reports::AuswahlTeilleistungen,
                          QStringList{QStringLiteral("1,2"), QStringLiteral("1,2")});
    // Has to run first: it fills the student and subject rows that the pipeline walks below and
    // settles which kinds count.
    ASSERT_TRUE(z->TeileistungsDatenquellenErzeugen());
    TdmPipelines pipelines(dm.get());
    report::Pipeline *sf = pipelines.PipelineByName(QStringLiteral("Teilleistungen_SchuelerFaecher"));
    // The move itself loads mtTL_Noten for the new row; the test makes no load call of its own.
    // The rows come in the order Eva D, Eva M, Bert D.
    ASSERT_TRUE(sf->first());
    const QStringList felder{"ID", "NotenKrz", "Punkte", "LehrerKuerzel", "Bemerkung"};
    // Eva, D: the written grade with its teacher; the oral one has no letter and stays empty
    db::MemTable *noten = tabelle("mtTL_Noten");
    // There is one row per chosen kind, filled or not, in the order of Sortierung. Eva's grade of
    // kind 3 is missing because that kind wasn't chosen. Grade 2 gives 11 points.
    EXPECT_EQ(zeilen(noten, felder), (QStringList{QStringLiteral("2||||"), QStringLiteral("1|2|11|AB|gut")}));
    // zeilen() has left the table on its first row, which is kind 2, so the written grade has to
    // be looked up before its date is read.
    ASSERT_TRUE(noten->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(noten->fieldByName(QStringLiteral("Datum"))->asDate(), QDate(2025, 10, 1));
    ASSERT_TRUE(sf->next()); // Eva, M: no partial grade
    // The rows of the kinds stay but their values are cleared, so nothing of the D grades carries
    // over to M.
    EXPECT_EQ(zeilen(noten, felder), (QStringList{QStringLiteral("2||||"), QStringLiteral("1||||")}));
    ASSERT_TRUE(sf->next()); // Bert, D: the oral grade
    EXPECT_EQ(zeilen(noten, felder), (QStringList{QStringLiteral("2|4|05|EF|"), QStringLiteral("1||||")}));
    sf->close();
}

// Algorithm C: answered, cancelled, empty, refused; the designer keeps the choice.
TEST_P(DmZ, SupportMeasuresFollowTheChoice)
{
    const QString eva = QStringLiteral("'%1'").arg(QLatin1String(GuidEva));
    const QString bert = QStringLiteral("'%1'").arg(QLatin1String(GuidBert));
    // Quoted GUIDs with a blank after the comma and a single bare GUID are both accepted.
    // Cancelled and empty end without a message, while a text that isn't a list of GUIDs is
    // refused with one.
    const struct
    {
        const char *fall;
        std::optional<QStringList> antwort;
        bool ok;
        QStringList zeilen;
        QString meldung;
    } faelle[] = {
        {"beide", QStringList{eva + QStringLiteral(", ") + bert}, true,
         {QStringLiteral("Adam|5a|D"), QStringLiteral("Berg|6b|M")}, {}},
        {"ohne Anführung", QStringList{QString::fromLatin1(GuidBert)}, true, {QStringLiteral("Berg|6b|M")}, {}},
        {"abgebrochen", std::nullopt, false, {}, {}},
        {"leer", QStringList{QString()}, false, {}, {}},
        {"keine GUID", QStringList{QStringLiteral("'1') or ('1'='1")}, false, {},
         QStringLiteral("Die gewählten Fördermaßnahmen sind keine Liste von GUIDs: '1') or ('1'='1")},
    };
    db::Query *fe = z->QueryByName(QStringLiteral("qrySchuelerFE"));
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Closed before each case, so rows left by the case before can't be taken for the result
        // of this one.
        fe->close();
        StandInAuswahl dialog(reports::AuswahlFoerdermassnahmen, f.antwort);
        EXPECT_EQ(z->FoerderEmpFehlungenAuswaehlen(), f.ok);
        EXPECT_EQ(z->LetzteMeldung(), f.meldung);
        EXPECT_EQ(zeilen(fe, {"Name", "Klasse", "Faecher"}), f.zeilen);
    }
    // Outside the designer a choice holds for one run and isn't stored.
    EXPECT_TRUE(dm->GuIDSFE.isEmpty());

    // with the designer open the first choice is kept for the next runs
    dm->SetDesignerActive(true);
    {
        StandInAuswahl dialog(reports::AuswahlFoerdermassnahmen, QStringList{eva});
        EXPECT_TRUE(z->FoerderEmpFehlungenAuswaehlen());
        EXPECT_TRUE(z->FoerderEmpFehlungenAuswaehlen());
        // Two successful runs but a single question: the second run used the GUIDs kept in
        // GuIDSFE.
        EXPECT_EQ(dialog.gefragt, 1);
        EXPECT_EQ(dm->GuIDSFE, eva);
        EXPECT_EQ(zeilen(fe, {"Name"}), QStringList{QStringLiteral("Adam")});
    }
    dm->SetDesignerActive(false);
    // Leaving the designer drops the kept choice, so the next run has to ask again.
    EXPECT_TRUE(dm->GuIDSFE.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A plain function without a database, so it runs once and not per database kind.
TEST(AnkreuzText, SplitsCategoryAndText)
{
    // vorher is the sub-category of the phrase before. A phrase without a colon inherits it, one
    // with a colon in front keeps its full text and ends the category. Text after a second colon
    // is cut off: "Sozial: hilft: immer" gives "hilft" under "Sozial". Blanks around the text are
    // trimmed.
    const struct
    {
        const char *floskel;
        const char *vorher;
        const char *text;
        const char *kategorie;
    } faelle[] = {
        {"Arbeitsverhalten:  arbeitet sorgfältig ", "", "arbeitet sorgfältig", "Arbeitsverhalten"},
        {"beteiligt sich", "Arbeitsverhalten", "beteiligt sich", "Arbeitsverhalten"},
        {"beteiligt sich", "", "beteiligt sich", ""},
        {":beginnt mit Doppelpunkt", "Arbeitsverhalten", ":beginnt mit Doppelpunkt", ""},
        {"Sozial: hilft: immer", "", "hilft", "Sozial"},
        {"Sozial:", "", "", "Sozial"},
    };
    for (const auto &f : faelle) {
        const reports::TAnkreuzText t =
            reports::AnkreuzTextTeilen(QString::fromUtf8(f.floskel), QString::fromUtf8(f.vorher));
        EXPECT_EQ(t.text, QString::fromUtf8(f.text)) << f.floskel;
        EXPECT_EQ(t.unterKategorie, QString::fromUtf8(f.kategorie)) << f.floskel;
    }
}

// Algorithm D for the current student and term.
TEST_P(DmZ, TickBoxPhrasesOfTheTerm)
{
    // The phrases are read for the module's current student, so the student has to be set before
    // the first load.
    aufSchueler(1);
    const QStringList felder{"UnterKategorie", "KompetenzText", "Stufe1", "Stufe2", "Stufe3", "Stufe4",
                             "Stufe5"};
    // art selects the group: -1 the phrases with istASV 1, -2 those with istASV 0, a positive
    // number the subject with that ID. In the first group "beteiligt sich" takes over
    // "Arbeitsverhalten" from the row above. Subject 2 comes after subject 1 on purpose of the
    // check: both use mtAKF_Faecher, so the empty result shows that the rows of subject 1 were
    // removed.
    const struct
    {
        int art;
        const char *tabelle;
        QStringList zeilen;
    } faelle[] = {
        {-1,
         "mtAKF_ASV",
         {QStringLiteral("Arbeitsverhalten|arbeitet sorgfältig|X||||"),
          QStringLiteral("Arbeitsverhalten|beteiligt sich||X|||"),
          QStringLiteral("|:beginnt mit Doppelpunkt|||X||"), QStringLiteral("Sozial|hilft||||X|")}},
        {-2, "mtAKF_SONST", {QStringLiteral("Sonstiges|kommt pünktlich|||||X")}},
        {1, "mtAKF_Faecher", {QStringLiteral("Lesen|liest flüssig|X||||")}},
        {2, "mtAKF_Faecher", {}},
    };
    for (const auto &f : faelle) {
        dm->AnkreuzFloskelnHolen(f.art);
        EXPECT_EQ(zeilen(tabelle(f.tabelle), felder), f.zeilen) << f.art;
    }
    z->AnkreuzEinstellungenOeffnen();
    db::Query *e = z->QueryByName(QStringLiteral("qryAKF_Einstellungen"));
    EXPECT_EQ(zeilen(e, {"TextStufe1", "TextStufe2", "BezeichnungSONST"}),
              QStringList{QStringLiteral("immer|oft|Weiteres")});
    // SetUp stores the measure with section 101 and no student ID, yet the row comes back with
    // student 1.
    z->LernabschnittSetzen(101);
    EXPECT_EQ(zeilen(z->QueryByName(QStringLiteral("qryLA_FM")), {"Schueler_ID", "GU_ID"}),
              QStringList{QStringLiteral("1|") + QLatin1String(GuidEva)});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Algorithms E and F: sections side by side, partial grades by kind.
TEST_P(DmZ, YearlyOverview)
{
    // No template is loaded here, so the test itself enters the two overview tables as active
    // before the load.
    dm->ActiveDatasets() << QStringLiteral("mtSchuelerJahresuebersicht")
                         << QStringLiteral("mtSchuelerJahresuebersicht_TL");
    // The position in the section list decides the column: 12 fills the fields ending in _1, 13
    // those in _2 and 14 those in _3.
    z->SchuelerJahresuebersichtHolen(1, 2025, QStringLiteral("12,13,14"));
    // The kinds found in Eva's grades of the year, ordered by Sortierung: Mündlich 1,
    // Klassenarbeit 2, Test 3. AnzahlTL below is their number and the same in each subject row,
    // also where a subject has no partial grade.
    EXPECT_EQ(z->FSchueler_TLArt_IDs, (QStringList{QStringLiteral("2"), QStringLiteral("1"),
                                                   QStringLiteral("3")}));
    db::MemTable *t = tabelle("mtSchuelerJahresuebersicht");
    const QStringList felder{"Jahr",      "FachKrz",   "Sortierung", "Note_1",   "Note_2",   "Note_3",
                             "Lehrer_1",  "Lehrer_2",  "Lehrer_3",   "Kursart_2", "FehlStd_2", "FehlStdU_2",
                             "FehlStd_3", "AnzahlTL"};
    // the term row with change number 1 does not count; E's unknown teacher stays empty; KU only
    // has the section-3 columns
    EXPECT_EQ(zeilen(t, felder),
              (QStringList{QStringLiteral("2025|D|1|2+|1||AB|CD||PUK|4|1||3"),
                           QStringLiteral("2025|M|2|3|||CD|||||||3"),
                           QStringLiteral("2025|E|3||2|||||WPI|4|1||3"),
                           QStringLiteral("2025|KU|4|||5|||EF||||6|3")}));
    // The partial grades are loaded for the current subject row, so the cursor has to stand on D
    // first.
    ASSERT_TRUE(t->first());
    z->SchuelerJahresuebersichtWechsel(); // D: grades 1001 and 1004
    db::MemTable *tl = tabelle("mtSchuelerJahresuebersicht_TL");
    const QStringList tlFelder{"Art_ID", "TeilleistungArt", "Note_1", "Bemerkung_1", "Note_2", "Bemerkung_2"};
    // Unlike mtTL_Noten, this table keeps an entry without a letter: the oral one shows its remark
    // "ohne Note" beside an empty Note_1. Kind 1 has values in two sections, "2" from grade 1001
    // and "1-" from grade 1004.
    EXPECT_EQ(zeilen(tl, tlFelder), (QStringList{QStringLiteral("2|Mündlich||ohne Note||"),
                                                 QStringLiteral("1|Klassenarbeit|2|gut|1-|Q2"),
                                                 QStringLiteral("3|Test|1|nicht gewählt||")}));

    // without partial grades in the year: no kinds, the partial-grade overview stays empty
    z->SchuelerJahresuebersichtHolen(3, 2025, QStringLiteral("12,13"));
    EXPECT_EQ(zeilen(t, {"FachKrz", "Note_1", "AnzahlTL"}), QStringList{QStringLiteral("E|3|0")});
    z->SchuelerJahresuebersichtWechsel();
    // The three rows loaded for Eva's D must be gone, not just left unchanged.
    EXPECT_EQ(tl->recordCount(), 0);

    // a section list that is no list of integers is refused by the store, nothing is read
    z->SchuelerJahresuebersichtHolen(1, 2025, QStringLiteral("12) or (1=1"));
    // The single row of Dana from the load before is gone as well. This refusal arrives as a
    // message dialog, hence one entry in messages, where the refused choices of the other tests
    // use LetzteMeldung.
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(messages.size(), 1);
}

TEST_P(DmZ, TeachersWithPhotos)
{
    // Builds the list that the questions below are answered from, so it comes first.
    z->LehrerMitFotosErmitTeln();
    EXPECT_EQ(z->slLehrerMitFotos, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(z->LehrerHatFoto(1));
    // Teacher 2 has a row with a NULL photo, teacher 3 has no row at all. Neither may count as
    // having one.
    EXPECT_FALSE(z->LehrerHatFoto(2)); // a row without a photo
    EXPECT_FALSE(z->LehrerHatFoto(3));
}

// The demo primary school's tick-box class: phrases with and without a sub-category, one level
// ticked per phrase.
TEST(DmZDemo, TickBoxClassOfTheDemoPrimarySchool)
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(60, 3);
    o.schoolForm = ovrak::demo::SchoolForm::G;
    reportstest::DemoSchulDatei datei(o);
    ASSERT_TRUE(datei.ok()) << datei.fehler().toStdString();
    db::Connection con;
    ASSERT_TRUE(datei.oeffnen(con));
    createTessilSettings();
    {
        // In a block of their own, so that both modules are destroyed before the settings are
        // removed at the end.
        TdmReports dm(&con);
        dm.Initialisieren();
        dm.SetSJA_ID_Aktuell(con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt());
        // The lowest ID among the students with ticks. Without any ticks MIN gives NULL, which
        // toInt turns into 0, and the check below stops the test.
        const int schueler = con.scalar(QStringLiteral("SELECT MIN(Schueler_ID) FROM SchuelerAnkreuzfloskeln")).toInt();
        ASSERT_GT(schueler, 0);
        TdmZ z(&dm);
        // The same steps as aufSchueler, which belongs to the fixture and isn't available in this
        // plain test.
        dm.ReportSQLHolder().SetSQL(QStringLiteral("DMR"), QStringLiteral("qrySchueler"),
                                    QStringLiteral("select * from Schueler where ID=$"), QStringLiteral("I"));
        ASSERT_TRUE(dm.ReportSQLHolder().SetParamValues(dm.qrySchueler(), QStringLiteral("DMR"), {schueler}, true));
        dm.AnkreuzFloskelnHolen(-1);
        const QStringList asv = zeilen(z.MemTableByName(QStringLiteral("mtAKF_ASV")),
                                       {"UnterKategorie", "KompetenzText"});
        for (const char *erwartet : {"Arbeitsverhalten|arbeitet zügig und genau",
                                     "Arbeitsverhalten|lässt sich nicht ablenken",
                                     "Sozialverhalten|hält Gesprächsregeln ein"})
            EXPECT_TRUE(asv.contains(QString::fromUtf8(erwartet))) << erwartet << "\n"
                                                                   << asv.join(QLatin1Char('\n')).toStdString();
        db::MemTable *t = z.MemTableByName(QStringLiteral("mtAKF_ASV"));
        for (t->first(); !t->eof(); t->next()) {
            int kreuze = 0;
            for (const char *f : {"Stufe1", "Stufe2", "Stufe3", "Stufe4", "Stufe5"})
                kreuze += text(t, f) == u"+";
            EXPECT_EQ(kreuze, 1) << text(t, "KompetenzText").toStdString();
        }
        dm.AnkreuzFloskelnHolen(-2);
        EXPECT_TRUE(zeilen(z.MemTableByName(QStringLiteral("mtAKF_SONST")), {"UnterKategorie", "KompetenzText"})
                        .contains(QString::fromUtf8("Lesen|liest regelmäßig in der Schulbücherei")));

        // the shipped sheet over the stand-in students: the term change fills the tick boxes
        const QString text =
            stellvertretendDrucken(&con, dm, QStringLiteral(TESSIL_REPORT_TEMPLATES "/Ankreuzkompetenzen.rtm"),
                                   {schueler});
        // "X" is what the sheet has to print for a tick that is stored as "+".
        for (const char *e : {"Arbeitsverhalten", "arbeitet zügig und genau", "lässt sich nicht ablenken",
                              "Sozialverhalten", "sehr sicher", "Lesen", "X"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();        // and the competences of each subject under the subject's certificate name
        db::ResultSet fach;
        // The inner join on the subject leaves out phrases without one, and the join on
        // EigeneSchule limits the rows to the school's current section, the one set in the module
        // above.
        ASSERT_TRUE(con.select(
            QStringLiteral("SELECT F.ZeugnisBez, AF.FloskelText FROM SchuelerAnkreuzfloskeln SAF JOIN K_Ankreuzfloskeln AF "
                           "ON AF.ID=SAF.Floskel_ID JOIN EigeneSchule_Faecher F ON F.ID=AF.Fach_ID JOIN "
                           "SchuelerLernabschnittsdaten A ON A.ID=SAF.Abschnitt_ID JOIN EigeneSchule E ON "
                           "E.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID WHERE A.Schueler_ID=?"),
            fach, {schueler}));
        // Without this check an empty result would skip the loop and the test would pass without
        // having compared anything.
        ASSERT_FALSE(fach.rows.isEmpty()) << "the demo student has no subject competences";
        // pdftotext pads the columns with blanks and breaks lines. With each run of white space
        // reduced to one blank, a phrase can be searched as plain text.
        const QString einfach = text.simplified();
        for (const QVariantList &r : std::as_const(fach.rows)) {
            const qsizetype fachAb = einfach.indexOf(r[0].toString());
            EXPECT_GE(fachAb, 0) << r[0].toString().toStdString() << "\n" << text.toStdString();
            // its first words: a long phrase wraps beside the crosses
            EXPECT_GT(einfach.indexOf(r[1].toString().simplified().section(u' ', 0, 2), fachAb), fachAb)
                << r[1].toString().toStdString() << "\n" << text.toStdString();
        }
    }
    destroyTessilSettings();
}

// Runs each TEST_P above once per database kind, with the kind in the test name. The plain TESTs
// aren't affected.
INSTANTIATE_TEST_SUITE_P(Datenbanken, DmZ, testing::Values(Kind::SQLite, Kind::MariaDB), dm1test::kindName);

} // namespace
