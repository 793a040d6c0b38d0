// Text-export templates: the key list with its defaults, the settings written and read back, the
// template file (Windows-1252, twelve lines) and its import, the rows of TextExportVorlagen through
// the template dialog's navigator, and the dialog's close rules, on SQLite and MariaDB.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/ansitextfile.h"
#include "exchange/textexport/textexportvorlagen.h"
#include "exchange/textexport/textexportvorlagendialog.h"
#include "server/demoschool.h"
#include "server/testsupport/schematestdatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "server/testsupport/demotemplate.h"

namespace textexportvorlagen_test {

using namespace textexport;

// Settings in which every template key differs from its default.
TTextExportEinstellungen alleSchluessel()
{
    // The fields a template does not carry, such as divers, ohneAngabe, unicode,
    // feldzuordnungsdatei and wordSeriendruck, keep their defaults here, because written data
    // could not bring them back.
    TTextExportEinstellungen e;
    e.datenartKrz = "ErzAdr";
    e.trennzeichen = "|";
    e.textBegrenzer = "'";
    e.logischJa = "J";
    e.logischNein = "N";
    e.datumsFormat = 3;
    e.datumsBegrenzer = true;
    e.feldnamenZeile1 = false;
    e.ausgabedatei = R"(C:\Daten\Export\Eltern.txt)";
    // The names probe the list format. Only the semicolon separates entries, so the comma in the
    // third name must survive, and a name that matches no field must be kept rather than filtered
    // out.
    e.exportFelder = {"Nachname 1. Person", "Straße", "Feld, das es nicht gibt"};
    e.maennlich = "männl.";
    e.weiblich = "weibl.";
    e.zeugnis.aktiv = true;
    // The reading test passes 99 as the current term, so getting 17 back proves that the stored
    // term wins over the caller's.
    e.zeugnis.sjaId = 17;
    e.zeugnis.nurRelevanteFaecher = false;
    e.zeugnis.punkte = true;
    e.zeugnis.notenKlartext = false;
    e.zeugnis.tendenz = true;
    e.zeugnis.faecher = {4, 9};
    e.zeugnis.faecherFelder = {"Note", "Kursart"};
    e.zeugnis.abschnittFelder = {"Konferenzdatum", "KopfNoten"};
    return e;
}

// The data is checked twice: first as raw text, where order, spelling and separators count, then
// as settings read back, where only the values count. A writer and a reader with the same mistake
// would pass the second check alone.
TEST(TextExportVorlagenDaten, EveryKeyIsWrittenInItsOrderAndReadBack)
{
    const TTextExportEinstellungen e = alleSchluessel();
    const QString daten = VorlageDatenSchreiben(e);
    EXPECT_TRUE(daten.endsWith("\r\n"));
    // There is one line end for each of the 21 keys, including the last one, so the text can be
    // extended by appending a line.
    EXPECT_EQ(daten.count("\r\n"), 21);
    const QStringList l = VorlageListe(daten);
    // The order and the odd capitals are part of the stored form. ExportFelder ends with a
    // semicolon, while the three certificate lists only have one between their entries.
    const std::pair<const char *, const char *> erwartet[] = {
        {"DatenartKrz", "ErzAdr"},
        {"Trennzeichen", "|"},
        {"TextBegrenzer", "'"},
        {"LogischJa", "J"},
        {"LogischNein", "N"},
        {"DatumSFormat", "3"},
        {"DatumsBegrenzer", "TRUE"},
        {"FeldnamenZeile1", "FALSE"},
        {"Ausgabedatei", R"(C:\Daten\Export\Eltern.txt)"},
        {"ExportFelder", "Nachname 1. Person;Straße;Feld, das es nicht gibt;"},
        {"Maennlich", "männl."},
        {"Weiblich", "weibl."},
        {"ZeugnisDaten", "TRUE"},
        {"ZeugnisSJA_ID", "17"},
        {"ZeugnisNurRelevanteFaecher", "FALSE"},
        {"ZeugnisPunkte", "TRUE"},
        {"ZeugnisNotenKlartext", "FALSE"},
        {"ZeugnisNotenTEndenz", "TRUE"},
        {"ZeugnisFaecher", "4;9"},
        {"ZeugnisFaecherFelder", "Note;Kursart"},
        {"ZeugnisAbschnittFelder", "Konferenzdatum;KopfNoten"}};
    // This has to be an ASSERT: the loop below runs to l.size() and would index past the end of
    // erwartet if the writer produced more lines.
    ASSERT_EQ(l.size(), int(std::size(erwartet)));
    for (int i = 0; i < l.size(); ++i)
        EXPECT_EQ(l.at(i), QString::fromUtf8(erwartet[i].first) + "=" + QString::fromUtf8(erwartet[i].second))
            << i;

    // The second argument is the term to use when the data names none. Here it must have no
    // effect, since ZeugnisSJA_ID=17 is present.
    const TTextExportEinstellungen r = VorlageDatenLesen(daten, 99);
    EXPECT_EQ(r.datenartKrz, e.datenartKrz);
    EXPECT_EQ(r.trennzeichen, e.trennzeichen);
    EXPECT_EQ(r.textBegrenzer, e.textBegrenzer);
    EXPECT_EQ(r.logischJa, e.logischJa);
    EXPECT_EQ(r.logischNein, e.logischNein);
    EXPECT_EQ(r.datumsFormat, 3);
    EXPECT_TRUE(r.datumsBegrenzer);
    EXPECT_FALSE(r.feldnamenZeile1);
    EXPECT_EQ(r.ausgabedatei, e.ausgabedatei);
    EXPECT_EQ(r.exportFelder, e.exportFelder);
    EXPECT_EQ(r.maennlich, e.maennlich);
    EXPECT_EQ(r.weiblich, e.weiblich);
    EXPECT_TRUE(r.zeugnis.aktiv);
    EXPECT_EQ(r.zeugnis.sjaId, 17);
    EXPECT_FALSE(r.zeugnis.nurRelevanteFaecher);
    EXPECT_TRUE(r.zeugnis.punkte);
    EXPECT_FALSE(r.zeugnis.notenKlartext);
    EXPECT_TRUE(r.zeugnis.tendenz);
    EXPECT_EQ(r.zeugnis.faecher, (QList<int>{4, 9}));
    EXPECT_EQ(r.zeugnis.faecherFelder, e.zeugnis.faecherFelder);
    EXPECT_EQ(r.zeugnis.abschnittFelder, e.zeugnis.abschnittFelder);

    // without certificate columns the certificate keys are not written
    TTextExportEinstellungen ohne = e;
    // Switching the flag off drops the eight keys after ZeugnisDaten, so 21 lines become 13.
    // ZeugnisDaten itself is still written, as FALSE.
    ohne.zeugnis.aktiv = false;
    const QStringList k = VorlageListe(VorlageDatenSchreiben(ohne));
    ASSERT_EQ(k.size(), 13);
    EXPECT_EQ(k.last(), "ZeugnisDaten=FALSE");
}

TEST(TextExportVorlagenDaten, AbsentOrEmptyKeysTakeTheirDefaults)
{
    // There are two inputs with one expected result: a null string without any key, and keys that
    // are present with nothing after the "=". An empty value therefore counts like an absent key.
    for (const QString &daten :
         {QString(), QStringLiteral("DatenartKrz=\r\nTrennzeichen=\r\nLogischJa=\r\n"
                                    "DatumSFormat=\r\nFeldnamenZeile1=\r\nMaennlich=\r\n")}) {
        const TTextExportEinstellungen r = VorlageDatenLesen(daten, 5);
        EXPECT_EQ(r.datenartKrz, "Schueler");
        EXPECT_EQ(r.trennzeichen, ";");
        EXPECT_EQ(r.textBegrenzer, ""); // not the dialog's double quote
        EXPECT_EQ(r.logischJa, "Ja");
        EXPECT_EQ(r.logischNein, "Nein");
        EXPECT_EQ(r.datumsFormat, 0);
        EXPECT_FALSE(r.datumsBegrenzer);
        // The two flags default differently: the header line is on and the date delimiter is off.
        // A reader that treats each absent flag as FALSE would fail here.
        EXPECT_TRUE(r.feldnamenZeile1);
        EXPECT_EQ(r.ausgabedatei, "");
        EXPECT_TRUE(r.exportFelder.isEmpty());
        EXPECT_EQ(r.maennlich, "m");
        EXPECT_EQ(r.weiblich, "w");
        EXPECT_FALSE(r.zeugnis.aktiv);
    }
}

TEST(TextExportVorlagenDaten, KeysValuesAndFlagsAsTheListReadsThem)
{
    // Each case looks up one key in a small piece of data. All of them share the default "Ja", so
    // a result of "Ja" means that the key was not found.
    struct Fall
    {
        const char *daten, *schluessel, *erwartet;
    } faelle[] = {
        {"datenartkrz=Lehrer", "DatenartKrz", "Lehrer"}, // keys without regard to case
        {"LogischJa=a=b", "LogischJa", "a=b"},           // the value after the first "="
        {"LogischJa=x\nLogischJa=y", "LogischJa", "x"},  // the first line counts
        {"LogischJa x", "LogischJa", "Ja"},              // no "=": no key
        {"DatumsFormat=2", "DatumSFormat", "2"},         // the file form's spelling
        {"Trennzeichen==", "Trennzeichen", "="},
    };
    // The third case also shows that a bare line feed separates lines. If only CR LF did, the
    // value would come out as "x\nLogischJa=y" instead of "x".
    for (const Fall &f : faelle)
        EXPECT_EQ(VorlageWertLesen(VorlageListe(f.daten), f.schluessel, "Ja"), f.erwartet) << f.daten;

    // A flag is on only for the exact text TRUE. Case is significant and blanks are not trimmed,
    // so " TRUE" and "true" both read as off.
    for (const auto &[wert, an] :
         {std::pair{"TRUE", true}, std::pair{"true", false}, std::pair{"True", false}, std::pair{"1", false},
          std::pair{" TRUE", false}, std::pair{"FALSE", false}})
        EXPECT_EQ(VorlageDatenLesen(QStringLiteral("DatumsBegrenzer=%1").arg(wert), 0).datumsBegrenzer, an)
            << wert;
    // "Kopfzeile ausgeben" off survives the round trip
    TTextExportEinstellungen e;
    // An absent FeldnamenZeile1 reads as true, so the writer has to store FALSE explicitly.
    // Leaving the key out would turn the header line back on at the next load.
    e.feldnamenZeile1 = false;
    EXPECT_FALSE(VorlageDatenLesen(VorlageDatenSchreiben(e), 0).feldnamenZeile1);
    // Numbers outside the accepted range and text that is no number fall back to format 0 instead
    // of being clamped. The value 3 is accepted in the round trip above.
    for (const char *f : {"DatumSFormat=7", "DatumSFormat=-1", "DatumSFormat=x"})
        EXPECT_EQ(VorlageDatenLesen(f, 0).datumsFormat, 0) << f;
}

TEST(TextExportVorlagenDaten, ExportFieldsSkipTheSexWordsOfOlderTemplates)
{
    // Empty entries are dropped wherever they stand: ";;Name;;Gibt es nicht;" splits into six
    // parts, of which two remain. If the pair is the sole entry, the list ends up empty.
    const std::pair<const char *, QStringList> faelle[] = {
        {"ExportFelder=Name;Vorname;", {"Name", "Vorname"}},
        {"ExportFelder=m$w;Name;Vorname;", {"Name", "Vorname"}},
        {"ExportFelder=Name;m$w;", {"Name", "m$w"}}, // only the first entry is the old pair
        {"ExportFelder=;;Name;;Gibt es nicht;", {"Name", "Gibt es nicht"}},
        {"ExportFelder=m$w", {}},
    };
    for (const auto &[daten, felder] : faelle)
        EXPECT_EQ(VorlageDatenLesen(daten, 0).exportFelder, felder) << daten;
}

TEST(TextExportVorlagenDaten, CertificateKeysOnlyWithTheCertificateColumns)
{
    // This block deliberately has no ZeugnisSJA_ID, holds an entry "x" that is no number and
    // leaves out two flags. The same text is read below once with the certificate columns on and
    // once with them off.
    const QString zeugnis =
        "ZeugnisFaecher=3;x;5;\r\nZeugnisFaecherFelder=Note;;Kurs\r\nZeugnisPunkte=TRUE\r\n";
    const TTextExportEinstellungen an = VorlageDatenLesen("ZeugnisDaten=TRUE\r\n" + zeugnis, 42);
    EXPECT_TRUE(an.zeugnis.aktiv);
    EXPECT_EQ(an.zeugnis.sjaId, 42); // no term in the template: the current one
    // "3;x;5;" gives 3 and 5: the entry that is no number is skipped, and it must not turn into a
    // subject with the id 0.
    EXPECT_EQ(an.zeugnis.faecher, (QList<int>{3, 5}));
    EXPECT_EQ(an.zeugnis.faecherFelder, (QStringList{"Note", "Kurs"}));
    EXPECT_TRUE(an.zeugnis.punkte);
    // This flag and notenKlartext are not in the data and default to true, unlike ZeugnisPunkte,
    // which is true here because the data says so.
    EXPECT_TRUE(an.zeugnis.nurRelevanteFaecher);
    EXPECT_TRUE(an.zeugnis.notenKlartext);

    // off: the caller's certificate settings and the settings a template does not carry stay
    TTextExportEinstellungen bisher;
    // The 8 appears nowhere in the data, which names 3 and 5, so finding it afterwards proves that
    // the certificate keys were ignored and the list was not cleared either.
    bisher.zeugnis.faecher = {8};
    bisher.divers = "x";
    bisher.ohneAngabe = "y";
    bisher.unicode = false;
    bisher.feldzuordnungsdatei = "/tmp/zuordnung.ini";
    bisher.wordSeriendruck = true;
    // VorlageDatenAnwenden changes existing settings in place, whereas VorlageDatenLesen returns
    // new ones. Only this form can show what a template leaves untouched.
    VorlageDatenAnwenden("ZeugnisDaten=FALSE\r\n" + zeugnis, 42, bisher);
    EXPECT_FALSE(bisher.zeugnis.aktiv);
    EXPECT_EQ(bisher.zeugnis.faecher, (QList<int>{8}));
    EXPECT_EQ(bisher.divers, "x");
    EXPECT_EQ(bisher.ohneAngabe, "y");
    EXPECT_FALSE(bisher.unicode);
    EXPECT_EQ(bisher.feldzuordnungsdatei, "/tmp/zuordnung.ini");
    EXPECT_TRUE(bisher.wordSeriendruck);
}

// --- with a school database

class TextExportVorlagenTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // Prepares an empty template table and answers the modal dialogs from the fixture's fields. A
    // test fills those fields before it triggers a dialog and reads the recorded captions and
    // messages afterwards.
    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            // A reason in skip means that this backend cannot be tested here, which is no failure.
            // No database and no reason is an error. Both macros return, so m_db is not used as a
            // null pointer below.
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // The database is kept until TearDownTestSuite and is shared by the tests of the suite, so
        // rows left by an earlier test have to go first.
        ASSERT_TRUE(conn().execute("DELETE FROM TextExportVorlagen")) << conn().lastErrorText().toStdString();
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            switch (r.kind) {
            case ui::ModalRequest::Text:
                eingaben << r.caption + "|" + r.text + "|" + r.value.toString();
                // An empty QVariant stands for a cancelled input box. Texts are consumed from the
                // front, so a test that queues too few of them sees the later boxes cancelled.
                return texte.isEmpty() ? QVariant() : QVariant(texte.takeFirst());
            case ui::ModalRequest::SaveFileName:
            case ui::ModalRequest::OpenFileName:
                dateiDialoge << r.caption + "|" + r.filter;
                return datei;
            case ui::ModalRequest::Dialog:
                if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                    // The message text is recorded before the answer is given. All message boxes
                    // get the same answer, so a test changes bestaetigung between steps when it
                    // needs a "Nein".
                    meldungen << m->Msg();
                    return bestaetigung;
                }
                if (auto *v = qobject_cast<TFrm_TextExportVorlagen *>(r.dialog)) {
                    titel << v->windowTitle();
                    // The callback runs in place of the user and has to close the dialog itself,
                    // usually by clicking one of its buttons.
                    if (vorlagenDialog)
                        vorlagenDialog(*v);
                    return QVariant(); // the dialog's own result
                }
                // A dialog of some other kind is rejected at once, so the test run does not wait
                // for input.
                return int(QDialog::Rejected);
            default:
                return QVariant();
            }
        });
    }
    // The answerer captures this fixture. If it stayed installed, a later modal dialog would call
    // into a destroyed object.
    void TearDown() override { ui::setModalAnswerer({}); }
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    db::Connection &conn() { return m_db->conn; }
    // Without daten the column gets a null value, which is the state of a template that has a name
    // but no settings yet. A failed ASSERT leaves only this helper, and the calling test goes on.
    void zeile(const QString &name, const QVariant &daten = QVariant())
    {
        ASSERT_TRUE(conn().execute("INSERT INTO TextExportVorlagen (VorlageName, Daten) VALUES (?, ?)",
                                   {name, daten}))
            << conn().lastErrorText().toStdString();
    }
    // Sorted here without regard to case, so that the expected lists hold on both backends
    // whatever order the names arrive in.
    QStringList namen()
    {
        QStringList n;
        EXPECT_TRUE(VorlagenNamen(conn(), n));
        n.sort(Qt::CaseInsensitive);
        return n;
    }
    // Reads the column directly instead of through the template functions, so a test sees the
    // stored text itself. A null column comes back as an empty string.
    QString daten(const QString &name)
    {
        return conn().scalar("SELECT Daten FROM TextExportVorlagen WHERE VorlageName=?", {name}).toString();
    }
    // OperationMode has to be set before FormShow, which is called directly so that most tests
    // need no visible window. The optional name moves the dataset to that row, the one the
    // dialog's actions then work on.
    std::unique_ptr<TFrm_TextExportVorlagen> dialog(const QString &modus, const QString &aufDerZeile = {})
    {
        auto d = std::make_unique<TFrm_TextExportVorlagen>(conn());
        d->OperationMode = modus;
        d->FormShow();
        if (!aufDerZeile.isEmpty()) {
            // This is EXPECT and not ASSERT because ASSERT contains a plain return, which does not
            // compile in a function that returns a value.
            EXPECT_TRUE(d->qryTextExpVorlagen()->locate("VorlageName", aufDerZeile));
        }
        return d;
    }
    QString pfad(const QString &name) const { return m_dir.filePath(name); }
    QString ordner() const { return m_dir.path(); }
    // Writes the bytes unchanged, without an encoding or line end conversion, so the caller
    // controls both. The file is flushed and closed when f goes out of scope.
    void schreiben(const QString &name, const QByteArray &inhalt)
    {
        QFile f(pfad(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }

    // The first list is input, the queued answers for input boxes. The other four are logs that
    // grow over the whole test, so a test that checks one exactly either clears it first or
    // expects all entries so far.
    QStringList texte, eingaben, meldungen, titel, dateiDialoge;
    QString datei;
    int bestaetigung = ui::mrYes;
    std::function<void(TFrm_TextExportVorlagen &)> vorlagenDialog;

private:
    // Borrowed from SchemaTestDatabases, which releases it for the whole suite. It must not be
    // deleted here.
    dbtest::TestDatabase *m_db = nullptr;
    QTemporaryDir m_dir;
};

// Follows one set of settings through the save dialog into the row and back through the load
// dialog. Both dialogs are the same class and differ by OperationMode, "I" for saving and "B" for
// loading.
TEST_P(TextExportVorlagenTest, SavedSettingsLoadBackWithEveryKey)
{
    zeile("Alt", "DatenartKrz=Lehrer\r\n");
    zeile("Zweite");
    const TTextExportEinstellungen e = alleSchluessel();
    // The callback selects "Alt" explicitly among two rows, so the save has to follow the
    // dataset's current row.
    vorlagenDialog = [](TFrm_TextExportVorlagen &v) {
        EXPECT_EQ(v.OperationMode, "I");
        ASSERT_TRUE(v.qryTextExpVorlagen()->locate("VorlageName", "Alt"));
        v.btnUebernehmen->click();
    };
    ASSERT_TRUE(VorlageSpeichernDialog(conn(), e));
    EXPECT_EQ(titel, QStringList{"Vorlage für Text-Export speichern"});
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join('\n').toStdString(); // overwritten without a question
    EXPECT_EQ(daten("Alt"), VorlageDatenSchreiben(e));

    vorlagenDialog = [](TFrm_TextExportVorlagen &v) {
        EXPECT_EQ(v.OperationMode, "B");
        ASSERT_TRUE(v.qryTextExpVorlagen()->locate("VorlageName", "Alt"));
        v.btnUebernehmen->click();
    };
    const std::optional<TTextExportEinstellungen> r = VorlageLadenDialog(conn(), 3);
    ASSERT_TRUE(r);
    EXPECT_EQ(titel.last(), "Vorlage für Text-ExpOrt laden");
    // Comparing the written forms covers all 21 keys at once, including the term 17, which must
    // win over the 3 passed as the current term.
    EXPECT_EQ(VorlageDatenSchreiben(*r), VorlageDatenSchreiben(e));
    // by name without regard to case
    const auto n = VorlageAusDatenbank(conn(), "ALT", 3);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->ausgabedatei, e.ausgabedatei);
    QString fehler;
    EXPECT_FALSE(VorlageAusDatenbank(conn(), "Keine", 3, &fehler));
    EXPECT_FALSE(fehler.isEmpty());

    // cancelled: nothing stored, nothing loaded
    vorlagenDialog = [](TFrm_TextExportVorlagen &v) { v.btnAbbrechen->click(); };
    // The settings passed here are the defaults. Had the cancelled save stored them, the next
    // comparison with the data of e would fail.
    EXPECT_FALSE(VorlageSpeichernDialog(conn(), TTextExportEinstellungen()));
    EXPECT_EQ(daten("Alt"), VorlageDatenSchreiben(e));
    EXPECT_FALSE(VorlageLadenDialog(conn(), 3));
}

// The path begins with two backslashes and has more inside. SQL text can treat a backslash as an
// escape character, as MariaDB does by default, so a path pasted into a statement would lose some
// of them. The second save would show a loss or doubling that grows with each round.
TEST_P(TextExportVorlagenTest, OutputFileWithBackslashesSurvivesTwoSavesUnchanged)
{
    zeile("Pfad");
    const QString ausgabe = R"(\\server\freigabe\Export\Liste.txt)";
    TTextExportEinstellungen e;
    e.ausgabedatei = ausgabe;
    ASSERT_TRUE(VorlageDatenSpeichern(conn(), "Pfad", VorlageDatenSchreiben(e)));
    const auto einmal = VorlageAusDatenbank(conn(), "Pfad", 0);
    ASSERT_TRUE(einmal);
    ASSERT_TRUE(VorlageDatenSpeichern(conn(), "Pfad", VorlageDatenSchreiben(*einmal)));
    const auto zweimal = VorlageAusDatenbank(conn(), "Pfad", 0);
    ASSERT_TRUE(zweimal);
    EXPECT_EQ(zweimal->ausgabedatei, ausgabe);
    EXPECT_TRUE(daten("Pfad").contains("\r\nAusgabedatei=" + ausgabe + "\r\n"));
}

TEST_P(TextExportVorlagenTest, NavigatorInsertsRenamesAndDeletesByBoundNames)
{
    zeile("Adressen");
    auto d = dialog("EI");
    // The cases run in order on one dialog and build on each other: danach is the full name list
    // after the step, and the row a step selects is the one that the next edit works on.
    struct Fall
    {
        TFrm_TextExportVorlagen::TNavAktion aktion;
        const char *eingabe; // nullptr: input box cancelled
        const char *meldung; // "" none
        QStringList danach;
    } faelle[] = {
        {TFrm_TextExportVorlagen::nbInsert,
         "O'Brien; DROP TABLE x",
         "",
         {"Adressen", "O'Brien; DROP TABLE x"}},
        {TFrm_TextExportVorlagen::nbInsert,
         "adressen",
         "Vorlage existiert schon",
         {"Adressen", "O'Brien; DROP TABLE x"}},
        {TFrm_TextExportVorlagen::nbInsert, nullptr, "", {"Adressen", "O'Brien; DROP TABLE x"}},
        {TFrm_TextExportVorlagen::nbInsert, "  ", "", {"Adressen", "O'Brien; DROP TABLE x"}},
        // the new row is selected: the edit renames it
        {TFrm_TextExportVorlagen::nbEdit,
         "ADRESSEN",
         "Vorlage existiert schon",
         {"Adressen", "O'Brien; DROP TABLE x"}},
        {TFrm_TextExportVorlagen::nbEdit, "Eltern", "", {"Adressen", "Eltern"}},
        {TFrm_TextExportVorlagen::nbEdit,
         "ELTERN",
         "",
         {"Adressen", "ELTERN"}}, // its own name in other capitals
        {TFrm_TextExportVorlagen::nbInsert, "Zeugnis", "", {"Adressen", "ELTERN", "Zeugnis"}},
    };
    // Refused and cancelled inserts leave the current row where it was. That is why the edit after
    // four inserts still meets "O'Brien; DROP TABLE x" and renames it to "Eltern".
    for (const Fall &f : faelle) {
        texte.clear();
        meldungen.clear();
        // For a null eingabe the queue stays empty, and the answerer then reports the input box as
        // cancelled. This differs from "  ", which is confirmed but holds only blanks.
        if (f.eingabe)
            texte << QString::fromUtf8(f.eingabe);
        EXPECT_FALSE(d->DBNavigator1BeforeAction(f.aktion)); // the navigator's own action never runs
        EXPECT_EQ(meldungen.join('\n'), f.meldung) << (f.eingabe ? f.eingabe : "(abgebrochen)");
        EXPECT_EQ(namen(), f.danach) << (f.eingabe ? f.eingabe : "(abgebrochen)");
        // The table was checked just before; this checks the dialog's own dataset, which must have
        // been read again after the change.
        EXPECT_EQ(d->qryTextExpVorlagen()->recordCount(), f.danach.size());
    }
    EXPECT_EQ(d->AktuellerName(), "Zeugnis");
    EXPECT_TRUE(eingaben.contains("Neue Exportvorlage anlegen|Name der Vorlage|"));
    // The entry comes from the last rename, "Eltern" to "ELTERN": the box was opened with the old
    // name as its value.
    EXPECT_TRUE(eingaben.contains("ExpOrtvorlage ändern|Name der Vorlage|Eltern")); // prefilled

    // delete: "Nein" keeps the row, "Ja" removes the current one only
    bestaetigung = ui::mrNo;
    meldungen.clear();
    d->DBNavigator1BeforeAction(TFrm_TextExportVorlagen::nbDelete);
    EXPECT_EQ(meldungen, QStringList{"Datensatz löschen?"});
    EXPECT_EQ(namen().size(), 3);
    bestaetigung = ui::mrYes;
    // The preceding insert left "Zeugnis" as the current row. Moving to a row in the middle shows
    // that the deletion follows the selection and not the first or last row.
    ASSERT_TRUE(d->qryTextExpVorlagen()->locate("VorlageName", "ELTERN"));
    d->DBNavigator1BeforeAction(TFrm_TextExportVorlagen::nbDelete);
    EXPECT_EQ(namen(), (QStringList{"Adressen", "Zeugnis"}));
    EXPECT_EQ(d->qryTextExpVorlagen()->recordCount(), 2);
}

TEST_P(TextExportVorlagenTest, RenameToAnExistingNameIsRefusedSoDeleteByNameRemovesOneRow)
{
    zeile("A", "DatenartKrz=Tel\r\n");
    zeile("B", "DatenartKrz=Lehrer\r\n");
    QString fehler;
    // "a" differs from the existing "A" only in case and is still refused. A template is addressed
    // by its name alone, so two such rows could not be told apart and a deletion could take both.
    EXPECT_FALSE(VorlageUmbenennen(conn(), "B", "a", &fehler));
    EXPECT_EQ(fehler, "Vorlage existiert schon");
    EXPECT_FALSE(VorlageAnlegen(conn(), "b", &fehler));
    EXPECT_EQ(fehler, "Vorlage existiert schon");
    // A name that does not exist is reported as a failure by renaming and by saving. Saving in
    // particular does not create the row.
    EXPECT_FALSE(VorlageUmbenennen(conn(), "Gibt es nicht", "C", &fehler));
    EXPECT_FALSE(VorlageDatenSpeichern(conn(), "Gibt es nicht", "x", &fehler));
    ASSERT_TRUE(VorlageLoeschen(conn(), "A"));
    EXPECT_EQ(namen(), QStringList{"B"});
    EXPECT_EQ(daten("B"), "DatenartKrz=Lehrer\r\n");
}

TEST_P(TextExportVorlagenTest, ModesCaptionsAndTheOneColumn)
{
    zeile("Eins");
    for (const auto &[modus, io] : {std::pair{"I", false}, std::pair{"B", false}, std::pair{"EI", true}}) {
        auto d = dialog(modus);
        EXPECT_EQ(d->btnAbbrechen->text(), io ? "Schließen" : "Abbrechen") << modus;
        // isVisibleTo tells whether the button would show if the dialog did. isVisible would be
        // false in each mode, because this dialog is not shown.
        EXPECT_EQ(d->btnUebernehmen->isVisibleTo(d.get()), !io) << modus;
        EXPECT_EQ(d->btnImpOrt->isVisibleTo(d.get()), io) << modus;
        EXPECT_EQ(d->btnExpOrt->isVisibleTo(d.get()), io) << modus;
        // The query selects all columns of the table, so the grid model has more than the name.
        // The loop counts those not hidden and checks the heading of each.
        int sichtbar = 0;
        for (int c = 0; c < d->grdVorlagen->model()->columnCount(); ++c)
            if (!d->grdVorlagen->isColumnHidden(c)) {
                ++sichtbar;
                EXPECT_EQ(d->grdVorlagen->model()->headerData(c, Qt::Horizontal).toString(),
                          "Name der Vorlage");
            }
        EXPECT_EQ(sichtbar, 1) << modus;
    }
    EXPECT_EQ(TFrm_TextExportVorlagen(conn()).windowTitle(), "Vorlagen für Text-Export");
    vorlagenDialog = [](TFrm_TextExportVorlagen &v) {
        EXPECT_EQ(v.OperationMode, "EI");
        v.btnAbbrechen->click();
    };
    // The caption argument replaces the default title, and leaving with btnAbbrechen makes the
    // call return false.
    EXPECT_FALSE(VorlagenDialogZeigen(conn(), "EI", "Vorhanden Vorlagen f. Text-Export"));
    EXPECT_EQ(titel, QStringList{"Vorhanden Vorlagen f. Text-Export"});
}

TEST_P(TextExportVorlagenTest, CancelOnlyWithAbbrechenEveryOtherCloseAccepts)
{
    zeile("Erste");
    zeile("Zweite");
    // Each case closes a fresh dialog in its own way; angenommen says whether that must count as a
    // choice.
    struct Fall
    {
        const char *wie;
        std::function<void(TFrm_TextExportVorlagen &)> schliessen;
        bool angenommen;
    } faelle[] = {
        {"Abbrechen", [](TFrm_TextExportVorlagen &v) { v.btnAbbrechen->click(); }, false},
        {"Escape",
         [](TFrm_TextExportVorlagen &v) {
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&v, &k);
         },
         false},
        {"Übernehmen", [](TFrm_TextExportVorlagen &v) { v.btnUebernehmen->click(); }, true},
        {"Schließfeld", [](TFrm_TextExportVorlagen &v) { v.close(); }, true},
        {"Doppelklick",
         [](TFrm_TextExportVorlagen &v) {
             // Row index 1 is the second row, "Zweite" in name order, which matches the row the
             // dialog was placed on. The signal is emitted directly, so no mouse position is
             // needed.
             emit v.grdVorlagen->doubleClicked(v.grdVorlagen->model()->index(1, 0));
         },
         true},
    };
    for (const Fall &f : faelle) {
        // The second row is selected on purpose: a dialog that simply took the first record would
        // return "Erste".
        auto d = dialog("B", "Zweite");
        // The dialog has to be visible first, otherwise the check after closing would pass even if
        // nothing had closed it.
        d->show();
        QApplication::processEvents();
        f.schliessen(*d);
        EXPECT_FALSE(d->isVisible()) << f.wie;
        EXPECT_EQ(d->result(), f.angenommen ? QDialog::Accepted : QDialog::Rejected) << f.wie;
        // Vorlage carries the chosen name to the caller and is empty after a cancel, so it agrees
        // with the result code.
        EXPECT_EQ(d->Vorlage, f.angenommen ? "Zweite" : "") << f.wie;
    }

    // a pending edit that cannot be posted is undone and the close counts as cancel
    auto d = dialog("B", "Erste");
    db::Query *q = d->qryTextExpVorlagen();
    // A key field that does not exist makes the pending change impossible to post, which forces
    // the failure without damaging the table.
    q->setKeyFields("GibtEsNicht");
    ASSERT_TRUE(q->edit());
    q->fieldByName("VorlageName")->setAsString("Geändert");
    d->show();
    d->close();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(d->Vorlage, "");
    // The edit has to be cancelled as well, not just left open. The names in the table then still
    // read "Erste" and "Zweite".
    EXPECT_EQ(q->state(), db::DatasetState::Browse);
    EXPECT_EQ(namen(), (QStringList{"Erste", "Zweite"}));
    d.reset();
    // a query handed in (the central module's) is opened on show and closed when the dialog goes
    db::Query zentral(&conn());
    auto e = std::make_unique<TFrm_TextExportVorlagen>(conn(), &zentral);
    e->FormShow();
    EXPECT_EQ(zentral.sql(), "SELECT * FROM TextExportVorlagen ORDER BY VorlageName");
    EXPECT_TRUE(zentral.isActive());
    EXPECT_EQ(zentral.recordCount(), 2);
    e.reset();
    EXPECT_FALSE(zentral.isActive());
}

TEST_P(TextExportVorlagenTest, FileExportWritesTwelveWindows1252LinesThroughATemporaryName)
{
    TTextExportEinstellungen e = alleSchluessel();
    e.exportFelder = {"Straße", "Nachname"};
    zeile("Grüße", VorlageDatenSchreiben(e));
    auto d = dialog("EI", "Grüße");
    // One path serves both exports of this test, so the second one targets the file that the first
    // one created.
    datei = pfad("vorlage"); // without extension: ".txt" is added
    meldungen.clear();
    d->btnExpOrt->click();
    EXPECT_EQ(meldungen, QStringList{"Vorlage exportiert"});
    ASSERT_EQ(dateiDialoge.size(), 1);
    EXPECT_TRUE(dateiDialoge.first().endsWith("Text-Dateien (*.txt);;Alle Dateien (*)"));
    QFile f(pfad("vorlage.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray roh = f.readAll();
    // Equal counts of CR LF and of LF mean that no line ends with a bare line feed.
    EXPECT_EQ(roh.count("\r\n"), 12);
    EXPECT_EQ(roh.count('\n'), 12);
    // The literal is split after \xdf because a hex escape takes every hex digit that follows, and
    // the "e" would otherwise become part of it.
    EXPECT_TRUE(roh.contains("Gr\xfc\xdf"
                             "e\r\n"));                                           // Windows-1252, not UTF-8
    EXPECT_EQ(QDir(ordner()).entryList(QDir::Files), QStringList{"vorlage.txt"}); // nothing left over
    // an outside reader sees the lines
    QProcess iconv;
    iconv.start("iconv", {"-f", "WINDOWS-1252", "-t", "UTF-8", pfad("vorlage.txt")});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    ASSERT_EQ(iconv.exitCode(), 0);
    const QStringList zeilen = QString::fromUtf8(iconv.readAllStandardOutput()).split("\r\n");
    // Twelve lines give thirteen parts, the last one empty after the final line end. The tenth
    // line is empty although e has an output file, so the path does not travel with the file. The
    // date format comes last.
    EXPECT_EQ(zeilen, (QStringList{"TESSIL-KELV-TEXTEXPORTVORLAGE", "Grüße", "ErzAdr", "|", "'", "J", "N",
                                   "TRUE", "FALSE", "", "Straße;Nachname;", "3", ""}));

    // defaults for a row without Daten
    EXPECT_EQ(VorlageDateiZeilen("Leer", QString()),
              (QStringList{"TESSIL-KELV-TEXTEXPORTVORLAGE", "Leer", "Schueler", ";", "", "Ja", "Nein",
                           "FALSE", "TRUE", "", "", "0"}));

    // a character Windows-1252 lacks: listed, no file, the old file untouched
    e.exportFelder = {"Name", "Ł€x", "Łz"};
    // The row is changed behind the dialog's back, so TabelleNeuLesen has to follow; otherwise the
    // export would still use the old fields.
    ASSERT_TRUE(VorlageDatenSpeichern(conn(), "Grüße", VorlageDatenSchreiben(e)));
    d->TabelleNeuLesen("Grüße");
    meldungen.clear();
    d->btnExpOrt->click();
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().contains("Zeile 11: „Ł“ (U+0141)")) << meldungen.first().toStdString();
    EXPECT_EQ(meldungen.first().count("U+0141"), 1);
    EXPECT_FALSE(meldungen.first().contains("€")); // the euro sign is in the code page
    ASSERT_TRUE(f.seek(0));
    EXPECT_EQ(f.readAll(), roh);
}

TEST_P(TextExportVorlagenTest, FileImportReplacesTheSelectedRowsSettingsAndKeepsItsName)
{
    // The file doubles the delimiters: ";;" has to be read as ";" and two quotes as one. The
    // second line names another template, and the tenth line is empty.
    const QByteArray gut = "TESSIL-KELV-TEXTEXPORTVORLAGE\r\nAnderer Name\r\nTel\r\n;;\r\n\"\"\r\nJa\r\n"
                           "Nein\r\nTRUE\r\nFALSE\r\n\r\nTelefonnummer;Stra\xdf"
                           "e;\r\n2\r\n";
    struct Fall
    {
        const char *wie;
        QByteArray inhalt;
        bool gueltig;
    } faelle[] = {
        {"Kennung in anderer Schreibung", QByteArray(gut).replace("TESSIL-KELV", "Tessil-Kelv"), false},
        {"elf Zeilen", gut.left(gut.lastIndexOf("2\r\n")), false},
        {"leer", QByteArray(), false},
        {"gültig", gut, true},
    };
    const QString alt = "DatenartKrz=Lehrer\r\nAusgabedatei=x.txt\r\n";
    for (const Fall &f : faelle) {
        ASSERT_TRUE(conn().execute("DELETE FROM TextExportVorlagen"));
        // Both rows start with the same data, so a change to "B" would reveal an import that
        // reached more than the selected row.
        zeile("A", alt);
        zeile("B", alt);
        schreiben("import.txt", f.inhalt);
        auto d = dialog("EI", "A");
        datei = pfad("import.txt");
        meldungen.clear();
        d->btnImpOrt->click();
        EXPECT_EQ(daten("B"), alt) << f.wie;
        EXPECT_EQ(namen(), (QStringList{"A", "B"})) << f.wie;
        if (!f.gueltig) {
            // The path appears in the message with the platform's own separators, so the expected
            // text converts it in the same way.
            EXPECT_EQ(meldungen, QStringList{QString("Die Datei \"%1\" enthält keine gültige Export-Vorlage")
                                                 .arg(QDir::toNativeSeparators(datei))})
                << f.wie;
            EXPECT_EQ(daten("A"), alt) << f.wie;
            continue;
        }
        EXPECT_EQ(meldungen, QStringList{"Vorlage importiert"});
        EXPECT_EQ(d->AktuellerName(), "A");
        // The old data is replaced and not merged: Ausgabedatei=x.txt is gone. Nine keys result
        // from twelve lines, since the identifier, the foreign name and the empty tenth line yield
        // none. DatumSFormat stands last, as in the file.
        EXPECT_EQ(daten("A"), "DatenartKrz=Tel\r\nTrennzeichen=;\r\nTextBegrenzer=\"\r\nLogischJa=Ja\r\n"
                              "LogischNein=Nein\r\nDatumsBegrenzer=TRUE\r\nFeldnamenZeile1=FALSE\r\n"
                              "ExportFelder=Telefonnummer;Straße;\r\nDatumSFormat=2\r\n");
    }
}

TEST_P(TextExportVorlagenTest, RoundTripThroughAFileKeepsTheFileFormsKeysAndDropsTheOthers)
{
    const TTextExportEinstellungen e = alleSchluessel();
    zeile("Quelle", VorlageDatenSchreiben(e));
    // Ziel starts with default settings, from which Quelle differs in each key, so equal values
    // after the import can only have come through the file.
    zeile("Ziel", VorlageDatenSchreiben(TTextExportEinstellungen()));
    auto d = dialog("EI", "Quelle");
    // The file methods are called with a path directly, without the file dialog. Both work on the
    // current row, so the dataset has to move to "Ziel" between them.
    ASSERT_TRUE(d->VorlageDateiSchreiben(pfad("rund.txt")));
    ASSERT_TRUE(d->qryTextExpVorlagen()->locate("VorlageName", "Ziel"));
    ASSERT_TRUE(d->VorlageDateiLesen(pfad("rund.txt")));

    const QStringList quelle = VorlageListe(daten("Quelle")), ziel = VorlageListe(daten("Ziel"));
    const QStringList getragen{"DatenartKrz",     "Trennzeichen", "TextBegrenzer",
                               "LogischJa",       "LogischNein",  "DatumsBegrenzer",
                               "FeldnamenZeile1", "ExportFelder", "DatumSFormat"};
    // Nine keys in total, together with the loop that finds each of the nine names, leaves no room
    // for an additional key.
    EXPECT_EQ(ziel.size(), getragen.size());
    // The two sides use different fallback texts. With the same one, a key absent from both rows
    // would compare as equal and the loss would go unnoticed.
    for (const QString &k : getragen)
        EXPECT_EQ(VorlageWertLesen(ziel, k, "<fehlt>"), VorlageWertLesen(quelle, k, "<fehlt in der Quelle>"))
            << k.toStdString();
    for (const char *k :
         {"Ausgabedatei", "Maennlich", "Weiblich", "ZeugnisDaten", "ZeugnisSJA_ID",
          "ZeugnisNurRelevanteFaecher", "ZeugnisPunkte", "ZeugnisNotenKlartext", "ZeugnisNotenTEndenz",
          "ZeugnisFaecher", "ZeugnisFaecherFelder", "ZeugnisAbschnittFelder"})
        EXPECT_EQ(VorlageWertLesen(ziel, k, "<fehlt>"), "<fehlt>") << k;
    // read as settings: what the file carried, defaults for the rest
    const TTextExportEinstellungen r = VorlageDatenLesen(daten("Ziel"), 1);
    EXPECT_EQ(r.exportFelder, e.exportFelder);
    EXPECT_EQ(r.datumsFormat, 3);
    EXPECT_EQ(r.ausgabedatei, "");
    EXPECT_EQ(r.maennlich, "m");
    EXPECT_FALSE(r.zeugnis.aktiv);
    EXPECT_EQ(namen(), (QStringList{"Quelle", "Ziel"}));
}

// The demo school's two templates name fields of the server's lists for students and guardians.
TEST(TextExportVorlagenDemo, TwoTemplatesReadableByName)
{
    QTemporaryDir dir;
    // Declared after dir, so the connection is destroyed before the directory that holds its
    // database file is removed.
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 40;
    QString error;
    // The empty schema has to exist before the demo data can be written into it, and each step
    // reports its own error text.
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error)) << error.toStdString();
    ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error)) << error.toStdString();
    QStringList n;
    ASSERT_TRUE(VorlagenNamen(c, n));
    EXPECT_EQ(n, (QStringList{"Adressliste Schüler", "Serienbrief Erziehungsberechtigte"}));
    // The name is given in lower case, so this also covers the lookup without regard to case for a
    // name with an umlaut.
    const auto schueler = VorlageAusDatenbank(c, "adressliste schüler", 0);
    ASSERT_TRUE(schueler);
    EXPECT_EQ(schueler->datenartKrz, "Schueler");
    EXPECT_EQ(schueler->textBegrenzer, "\"");
    EXPECT_EQ(schueler->exportFelder, (QStringList{"Nachname", "Vorname", "Geburtsdatum", "Klasse", "Straße",
                                                   "Hausnummer", "PLZ", "Wohnort"}));
    const auto eltern = VorlageAusDatenbank(c, "Serienbrief Erziehungsberechtigte", 0);
    ASSERT_TRUE(eltern);
    EXPECT_EQ(eltern->datenartKrz, "ErzAdr");
    // The guardian template has no text delimiter while the student template has the double quote,
    // so the value must come from the row and not from a common default.
    EXPECT_EQ(eltern->textBegrenzer, "");
    EXPECT_EQ(eltern->exportFelder.size(), 10);
    EXPECT_TRUE(eltern->feldnamenZeile1);
}

TEST_P(TextExportVorlagenTest, Screenshots)
{
    // The variable holds the target directory. It has to exist already, because saving the image
    // does not create it. Without the variable the test is skipped.
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "rendered once";
    QTemporaryDir dir;
    // The picture shows a demo school in its own SQLite file and not the fixture's database, so a
    // second run for the other backend would only repeat it.
    db::Connection c;
    ovrak::DemoOptions o;
    o.students = 40;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error)) << error.toStdString();
    ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error)) << error.toStdString();
    TFrm_TextExportVorlagen dlg(c);
    dlg.OperationMode = "EI";
    dlg.setWindowTitle("Vorhanden Vorlagen f. Text-Export");
    dlg.FormShow();
    EXPECT_EQ(dlg.qryTextExpVorlagen()->recordCount(), 2);
    dlg.show();
    // Lets the pending show and layout events run, so that the grab contains the finished dialog.
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(QDir(ziel).filePath("textexportvorlagen-ei.png")));
}

// Runs each TEST_P of the fixture once per backend, while the plain TEST cases above run once
// without this database. backendName gives the runs readable names.
INSTANTIATE_TEST_SUITE_P(Datenbanken, TextExportVorlagenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace textexportvorlagen_test
