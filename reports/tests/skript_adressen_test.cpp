// The address functions of report scripts on the demo Gymnasium's file: filters joined with
// " AND " and quoted, the two targets of the address kind, the class addresses compared with a
// statement of their own, and the category dialog answered offscreen (an empty list too).

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "formula/parsererrors.h"
#include "platform/report/devices.h"
#include "platform/report/renderer.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reportprinter.h"
#include "reports/reportconnection.h"
#include "reports/skript/kategoriedialog.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/tests/scopedanswerer.h"
#include "signin/settings.h"
#include "ui/tests/screenshottesting.h"

#include "reports/skript/skriptlauf.h"

namespace skriptadressentest {

using reports::skript::Aufruf;
using reports::skript::FunktionSuchen;
using reports::skript::Lauf;
using reports::skript::TfrmKategorie;

// The script context of one run: the program's functions and the run's objects for its scripts.
std::unique_ptr<Lauf> adressenSkriptLauf(report::Renderer &renderer, TdmReports *dm, TdmPipelines *pipelines)
{
    // The context keeps the data module and pipelines it is given and is handed out as its base
    // type. The caller owns it and holds it in a named variable until the renderer's run is over.
    auto lauf = std::make_unique<reports::skript::BerichtsLauf>(renderer);
    lauf->daten = dm;
    lauf->pipelines = pipelines;
    return lauf;
}

ovrak::DemoOptions demoGymnasium()
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(200, 23);
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    return o;
}

// What the answerer does with the category dialog.
struct Antwort
{
    // A test that sets nothing cancels the dialog.
    int ergebnis = QDialog::Rejected;
    QString eingabe; // typed into the box before OK; empty: the box as it opened
    // This field and the next two are written by the answerer when the dialog opens. They stay
    // empty if no category dialog appears, so comparing the title also shows that the dialog was
    // really reached.
    QString titel;
    QStringList eintraege;
    QString vorauswahl;
};

// The caller owns the result and puts it into a unique_ptr, whose end removes the answerer again.
// The lambda holds a reference to the argument, so the Antwort must be declared before that
// pointer and outlive it.
reportstest::ScopedAnswerer *kategorieAntwort(Antwort &a)
{
    return new reportstest::ScopedAnswerer([&a](const ui::ModalRequest &r) -> QVariant {
        // Any other modal dialog gives a null cast and is answered with an invalid QVariant,
        // leaving the Antwort untouched.
        auto *d = qobject_cast<TfrmKategorie *>(r.dialog);
        if (!d)
            return {};
        a.titel = d->windowTitle();
        a.eintraege = d->Eintraege();
        // Read before the text is typed below; afterwards currentText() would give the typed text
        // instead of the preselection.
        a.vorauswahl = d->cbxKategorie->currentText();
        // Only the edit text is replaced, so the typed value need not be one of the entries.
        if (!a.eingabe.isEmpty())
            d->cbxKategorie->setEditText(a.eingabe);
        return a.ergebnis;
    });
}

// The demo school file is built once for the whole suite, while connections, data module, script
// context and collected messages belong to a single test. Tests call script functions directly
// through rufen() and compare the resulting datasets with statements run through werte().
class SkriptAdressen : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_schule = std::make_unique<reportstest::DemoSchulDatei>(demoGymnasium()); }
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        // A failed assertion here ends SetUp and the test body is not run, but TearDown still is;
        // resetting a null dm there does no harm.
        ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
        ASSERT_TRUE(s_schule->oeffnen(con));
        QString error;
        report = OpenReportConnection(con, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Messages are collected and answered with OK, so no box waits for a user. The handler
        // captures this fixture and must therefore be taken out in TearDown.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen.append(text);
            return util::mrOk;
        });
        // The settings exist before the data module is created, and TearDown removes them in the
        // reverse order.
        createTessilSettings();
        dm = std::make_unique<TdmReports>(report.get(), &con);
        dm->Initialisieren();
        // Makes the school's own current term the term of the data module. A missing value would
        // turn into 0 here.
        dm->SetSJA_ID_Aktuell(con.scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt());
        lauf.daten = dm.get();
    }
    void TearDown() override
    {
        // The data module goes while both of its connections and the settings are still there.
        dm.reset();
        destroyTessilSettings();
        util::SetMessageDialogHandler({});
    }

    // Calls a script function by its name without parsing a formula. The arguments are taken by
    // value, so they live until the function body has returned its result.
    formula::Variant rufen(const char *name, std::vector<formula::Variant> werte = {})
    {
        const auto *f = FunktionSuchen(QString::fromLatin1(name));
        // EXPECT instead of ASSERT, because the fatal macros need a function returning void. The
        // missing function is reported and an empty Variant goes back, so the pointer is never
        // used when null.
        EXPECT_TRUE(f) << name;
        if (!f)
            return {};
        Aufruf a(lauf, werte);
        return f->koerper(a);
    }
    db::Query *q(const char *name) { return dm->QueryByName(QString::fromLatin1(name)); }
    // Lists one column as the script would see it, with the dataset's current filter applied. A
    // null or closed dataset gives the same empty list as one without rows, so a test that must
    // tell them apart checks isActive() as well.
    static QStringList spalte(db::Dataset *d, const char *feld)
    {
        QStringList out;
        if (!d || !d->isActive())
            return out;
        for (d->first(); !d->eof(); d->next())
            out << d->fieldByName(QString::fromLatin1(feld))->asString();
        // The cursor ends on the first record, not where it stood before. Don't use this on a
        // dataset whose position a test has set with locate().
        d->first();
        return out;
    }
    // Gives the first column of a statement as text, with the parameters bound to the question
    // marks in order. It reads straight from the school connection and so supplies expected values
    // independent of the data module's queries.
    QStringList werte(const QString &sql, const QVariantList &params = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con.select(sql, rs, params)) << qPrintable(con.lastErrorText());
        QStringList out;
        for (const QVariantList &row : std::as_const(rs.rows))
            out << row.value(0).toString();
        return out;
    }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    // Members are destroyed in reverse order, so the report connection opened from this one goes
    // before it. Keep this order when adding members.
    db::Connection con;
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    Lauf lauf;
    QStringList meldungen;
};

TEST_F(SkriptAdressen, FilterAdresseJoinsWithAndUntilReset)
{
    db::Query *a = q("qryAllgemeineAdressen");
    ASSERT_TRUE(a && a->open());
    const QStringList alle = spalte(a, "AllgAdrName1");
    ASSERT_EQ(alle, werte(QStringLiteral("SELECT AllgAdrName1 FROM K_AllgAdresse ORDER BY Sortierung")));
    // The test needs two addresses with different names, otherwise the joined filter below could
    // not come out empty.
    ASSERT_GE(alle.size(), 2);

    // One row is expected, so the first name has to occur just once in the demo data.
    rufen("FilterAdresse", {formula::Variant(alle.at(0))});
    EXPECT_EQ(spalte(a, "AllgAdrName1"), QStringList{alle.at(0)});
    // The lower-case name shows that functions are found in any capitals. The second call adds to
    // the first filter: with the names A and B the text becomes AllgAdrName1='A' AND
    // AllgAdrName1='B'.
    rufen("filteradresse", {formula::Variant(alle.at(1))});
    EXPECT_TRUE(a->isFiltered());
    EXPECT_EQ(a->filter(), QStringLiteral("AllgAdrName1='%1' AND AllgAdrName1='%2'").arg(alle.at(0), alle.at(1)));
    EXPECT_TRUE(spalte(a, "AllgAdrName1").isEmpty()); // no address has both names

    rufen("ResetAdressFilter");
    EXPECT_FALSE(a->isFiltered());
    EXPECT_TRUE(a->filter().isEmpty());
    // Both the rows and their order have to be back.
    EXPECT_EQ(spalte(a, "AllgAdrName1"), alle);
}

TEST_F(SkriptAdressen, ValuesStayLiteralsOfTheFilterLanguage)
{
    db::Query *a = q("qryAllgemeineAdressen");
    ASSERT_TRUE(a && a->open());
    // None of these is the name of an address, so a correct comparison finds nothing. Pasted in
    // unquoted, the first would give AllgAdrName1='x' OR AllgAdrName1<>'' and let every named
    // address through; the second would leave a quote open, and the last would match everything if
    // taken as a wildcard.
    const QStringList boese{QStringLiteral("x' OR AllgAdrName1<>'"), QStringLiteral("O'Brien"),
                            QStringLiteral("') or (1=1"), QStringLiteral("%")};
    for (const QString &w : boese) {
        // Without the reset the conditions would pile up with AND, and the empty result of an
        // earlier text would hide a wrong result of the next.
        rufen("ResetAdressFilter");
        rufen("FilterAdresse", {formula::Variant(w)});
        EXPECT_TRUE(a->isFiltered()) << qPrintable(w);
        EXPECT_TRUE(spalte(a, "AllgAdrName1").isEmpty()) << qPrintable(w);
    }
    rufen("ResetAdressFilter");
}

TEST_F(SkriptAdressen, FilterAdressArtOnTheKindText)
{
    db::Query *a = q("qryAllgemeineAdressen");
    ASSERT_TRUE(a && a->open());
    // The expected names go through the ID of the kind, while the function under test receives
    // only its text.
    const QStringList erwartet = werte(QStringLiteral(
        "SELECT A.AllgAdrName1 FROM K_AllgAdresse A JOIN K_Adressart K ON K.ID=A.AdressArt_ID "
        "WHERE K.Bezeichnung='Behörde' ORDER BY A.Sortierung"));
    // Two empty lists would also be equal, so the kind must have addresses.
    ASSERT_FALSE(erwartet.isEmpty());
    rufen("FilterAdressArt", {formula::Variant(QStringLiteral("Behörde"))});
    EXPECT_EQ(spalte(a, "AllgAdrName1"), erwartet);
    rufen("ResetAdressFilter");
}

TEST_F(SkriptAdressen, SetAdressArtReachesBothTargetsInAnyCapitals)
{
    // The two targets work differently: one query stays open and gets a filter, the other is
    // opened for the class of the current qryVersetzung record and the given kind.
    db::Query *alle = q("qryAllgAdresseUndSchueler");
    db::Query *klasse = q("qryAllgAdresseZurKlasse");
    ASSERT_TRUE(alle && klasse);
    ASSERT_TRUE(alle->open());
    // The class addresses join the students' term rows through Lernabschnitts_ID, which the demo
    // school leaves empty: link each student to the row of the current term here.
    ASSERT_TRUE(con.execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Lernabschnitts_ID=ID")));
    // MIN picks one row if a student has several in the current term. With rows 31 and 48 the
    // student gets 31, and since row 31 now carries 31 as its own Lernabschnitts_ID, the join
    // finds exactly that row.
    ASSERT_TRUE(con.execute(QStringLiteral(
        "UPDATE Schueler SET Lernabschnitts_ID=(SELECT MIN(LA.ID) FROM SchuelerLernabschnittsdaten LA WHERE "
        "LA.Schueler_ID=Schueler.ID AND LA.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID)")));
    // the class whose students have the most placements
    const QStringList klassen = werte(QStringLiteral(
        "SELECT LA.Klassen_ID FROM Schueler S JOIN Schueler_AllgAdr AA ON AA.Schueler_ID=S.ID "
        "JOIN K_AllgAdresse KA ON KA.ID=AA.Adresse_ID JOIN SchuelerLernabschnittsdaten LA ON "
        "LA.Schueler_ID=S.ID AND LA.Lernabschnitts_ID=S.Lernabschnitts_ID WHERE S.Status=2 "
        "GROUP BY LA.Klassen_ID ORDER BY COUNT(*) DESC, LA.Klassen_ID"));
    ASSERT_FALSE(klassen.isEmpty()) << "no student of the demo school has an address";
    // The list is sorted by falling count and then by class ID, so the choice is the same in each
    // run.
    const int klassenId = klassen.first().toInt();
    db::Query *versetzung = q("qryVersetzung");
    ASSERT_TRUE(versetzung->open());
    // The class addresses follow this record, so it has to stand on the chosen class before
    // SetAdressArt is called.
    ASSERT_TRUE(versetzung->locate(QStringLiteral("ID"), klassenId));

    // Expected names for the chosen class and one kind. klassenId is captured and stays the same
    // even when the class record is moved later; DISTINCT is needed because several students can
    // share an address.
    auto erwartet = [&](const QString &art) {
        return werte(QStringLiteral(
                         "SELECT DISTINCT KA.AllgAdrName1 FROM K_AllgAdresse KA, K_Ort KO, Schueler S, "
                         "Schueler_AllgAdr AA, SchuelerLernabschnittsdaten LA, K_Adressart K WHERE KA.ID = "
                         "AA.Adresse_ID AND S.ID = AA.Schueler_ID AND KO.ID = KA.AllgAdrOrt_ID AND S.Status = 2 "
                         "AND LA.Schueler_ID=S.ID and LA.Lernabschnitts_ID=S.Lernabschnitts_ID and "
                         "LA.Klassen_ID=? AND K.ID=KA.AdressArt_ID AND K.Bezeichnung=? ORDER BY 1"),
                     {klassenId, art});
    };
    // Sorted on a copy, so the order in which the query delivers its rows plays no part in the
    // comparison.
    auto klassenNamen = [&] {
        QStringList n = spalte(klasse, "AllgAdrName1");
        n.sort();
        return n;
    };

    // At least one of the two kinds must have addresses in this class, or the comparisons below
    // would only match empty lists.
    ASSERT_FALSE(erwartet(QStringLiteral("Betrieb")).isEmpty() && erwartet(QStringLiteral("Praktikumsstelle")).isEmpty());
    const struct
    {
        // Each target appears in two spellings. The last row names neither target, and then
        // nothing may be filtered or opened.
        const char *ziel;
        const char *art;
        bool alleGefiltert;
        bool klasseGeoeffnet;
    } faelle[] = {
        {"alleadressen", "Betrieb", true, false},
        {"ALLEADRESSEN", "Praktikumsstelle", true, false},
        {"KLASSENADRESSEN", "Betrieb", false, true},
        {"klassenadressen", "Praktikumsstelle", false, true},
        {"Adressen", "Betrieb", false, false},
    };
    for (const auto &f : faelle) {
        // Puts both queries back to their starting state, so the flags checked below can only come
        // from this one call.
        rufen("ResetAdressArt", {formula::Variant(QStringLiteral("AlleAdressen"))});
        klasse->close();
        rufen("SetAdressArt", {formula::Variant(QString::fromLatin1(f.ziel)), formula::Variant(QString::fromUtf8(f.art))});
        EXPECT_EQ(alle->isFiltered(), f.alleGefiltert) << f.ziel;
        if (f.alleGefiltert) {
            EXPECT_EQ(alle->filter(), QStringLiteral("AllgAdrAdressArt='%1'").arg(QString::fromUtf8(f.art)));
            for (const QString &art : spalte(alle, "AllgAdrAdressArt"))
                EXPECT_EQ(art, QString::fromUtf8(f.art));
        }
        EXPECT_EQ(klasse->isActive(), f.klasseGeoeffnet) << f.ziel;
        if (f.klasseGeoeffnet) {
            EXPECT_EQ(klassenNamen(), erwartet(QString::fromUtf8(f.art))) << f.ziel;
        }
    }
    // This covers the unknown target too: it is passed over without a message.
    EXPECT_TRUE(meldungen.isEmpty()) << qPrintable(meldungen.join(QLatin1Char('\n')));

    // the kind changes, the class stays although the class record moved on
    if (klassen.size() > 1) {
        // With classes 12 and 5 in the list the record now stands on 5, while the expected names
        // are still those of 12.
        ASSERT_TRUE(versetzung->locate(QStringLiteral("ID"), klassen.last().toInt()));
    }
    rufen("SetzeKlassenAdressart", {formula::Variant(QStringLiteral("betrieb"))});
    EXPECT_EQ(klassenNamen(), erwartet(QStringLiteral("Betrieb")));
    rufen("SetzeKlassenAdressart", {formula::Variant(QStringLiteral("Keine solche Art"))});
    // An unknown kind gives an open query without rows. The check is needed because klassenNamen()
    // would also be empty for a closed one.
    EXPECT_TRUE(klasse->isActive());
    EXPECT_TRUE(klassenNamen().isEmpty());

    // the filter of the class addresses goes, their kind stays
    klasse->setFilter(QStringLiteral("AllgAdrName1='x'"));
    // A filter that fits no address, set by hand so that there is something to remove.
    klasse->setFiltered(true);
    rufen("ResetAdressart", {formula::Variant(QStringLiteral("KlassenAdressen"))});
    EXPECT_FALSE(klasse->isFiltered());
    EXPECT_TRUE(klasse->filter().isEmpty());
    rufen("ResetAdressArt", {formula::Variant(QStringLiteral("alleADRESSEN"))});
    EXPECT_FALSE(alle->isFiltered());
}

TEST_F(SkriptAdressen, FilterSchuelerAdressArtRewritesTheStudentsAddresses)
{
    const QString vorher = dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qrySchuelerAdr"));
    // The ID is looked up separately, because the function gets the text and has to put the number
    // into the statement. For a kind with ID 4 the text would contain A.AdressArt_ID=4.
    const int id = werte(QStringLiteral("SELECT ID FROM K_Adressart WHERE Bezeichnung='Praktikumsstelle'")).value(0).toInt();
    rufen("FilterSchuelerAdressArt", {formula::Variant(QStringLiteral("PRAKTIKUMSSTELLE"))});
    const QString sql = dm->ReportSQLHolder().SQLText(QStringLiteral("DMR"), QStringLiteral("qrySchuelerAdr"));
    EXPECT_TRUE(sql.contains(QStringLiteral("A.AdressArt_ID=%1").arg(id))) << qPrintable(sql);
    // An empty kind takes the condition out again, so the statement no longer mentions the column
    // at all.
    rufen("FilterSchuelerAdressArt", {formula::Variant(QString())});
    EXPECT_FALSE(dm->ReportSQLHolder()
                     .SQLText(QStringLiteral("DMR"), QStringLiteral("qrySchuelerAdr"))
                     .contains(QStringLiteral("AdressArt_ID")));
    Q_UNUSED(vorher);
}

TEST_F(SkriptAdressen, CategoryDialogOfTheKindsAndTheAddresses)
{
    // The lists are compared with their order, so the dialog has to offer the entries just as
    // these statements return them.
    const QStringList arten = werte(QStringLiteral("SELECT Bezeichnung FROM K_Adressart"));
    const QStringList namen = werte(QStringLiteral("SELECT AllgAdrName1 FROM K_AllgAdresse ORDER BY Sortierung"));
    ASSERT_TRUE(arten.contains(QStringLiteral("Betrieb")));
    const struct
    {
        // Cancelling ignores what was typed: the kind falls back to Betrieb and the address name
        // to an empty text. OK returns the text in the box, even if it is not among the entries.
        const char *funktion;
        int ergebnis;
        const char *eingabe;
        const char *erwartet; // null: the preselection
    } faelle[] = {
        {"SelectAdressart", QDialog::Rejected, "", "Betrieb"},
        {"SelectAdressArt", QDialog::Rejected, "Behörde", "Betrieb"},
        {"SelectAdressart", QDialog::Accepted, "", nullptr},
        {"selectadressart", QDialog::Accepted, "Eigene Art", "Eigene Art"},
        {"SelectAdressName", QDialog::Rejected, "", ""},
        {"SelectAdressName", QDialog::Accepted, "", nullptr},
        {"SelectAdressName", QDialog::Accepted, "Neue Firma", "Neue Firma"},
    };
    for (const auto &f : faelle) {
        // Fresh for each case, so no title or entry from the case before can satisfy a check. It
        // is declared before the answerer that refers to it.
        Antwort antwort;
        antwort.ergebnis = f.ergebnis;
        antwort.eingabe = QString::fromUtf8(f.eingabe);
        std::unique_ptr<reportstest::ScopedAnswerer> a(kategorieAntwort(antwort));
        // The dialog opens and is answered inside this call, so the Antwort is complete once it
        // returns.
        const QString r = rufen(f.funktion).toString();
        // Tells the two functions apart by name in any capitals; SelectAdressName does not contain
        // "art".
        const bool art = QString::fromLatin1(f.funktion).contains(QLatin1String("art"), Qt::CaseInsensitive);
        EXPECT_EQ(antwort.titel, art ? QStringLiteral("AdressArt wählen") : QStringLiteral("Allgemeine Adresse"));
        EXPECT_EQ(antwort.eintraege, art ? arten : namen) << f.funktion;
        EXPECT_EQ(antwort.vorauswahl, art ? QStringLiteral("Betrieb") : namen.value(0)) << f.funktion;
        EXPECT_EQ(r, f.erwartet ? QString::fromUtf8(f.erwartet) : antwort.vorauswahl) << f.funktion;
    }
    // the address query is closed again
    EXPECT_FALSE(q("qryAllgemeineAdressen")->isActive());
}

TEST_F(SkriptAdressen, CategoryDialogOverAnEmptyQuery)
{
    db::Query leer(report.get());
    // No kind has a negative ID, so the query opens without rows.
    leer.setSql(QStringLiteral("SELECT Bezeichnung FROM K_Adressart WHERE ID < 0"));
    const struct
    {
        // With no entries the box opens empty although Betrieb is passed in. OK then returns the
        // empty or typed text, and cancelling returns Betrieb.
        int ergebnis;
        const char *eingabe;
        const char *erwartet;
    } faelle[] = {
        {QDialog::Accepted, "", ""},
        {QDialog::Accepted, "Getippt", "Getippt"},
        {QDialog::Rejected, "Getippt", "Betrieb"},
    };
    for (const auto &f : faelle) {
        Antwort antwort;
        antwort.ergebnis = f.ergebnis;
        antwort.eingabe = QString::fromUtf8(f.eingabe);
        std::unique_ptr<reportstest::ScopedAnswerer> a(kategorieAntwort(antwort));
        const QString r = reports::skript::KategorieWaehlen(leer, QStringLiteral("Bezeichnung"),
                                                            QStringLiteral("AdressArt wählen"),
                                                            QStringLiteral("Betrieb"), QStringLiteral("Betrieb"), nullptr);
        // The passed Betrieb must not be added to the entries or shown in the box.
        EXPECT_TRUE(antwort.eintraege.isEmpty());
        EXPECT_TRUE(antwort.vorauswahl.isEmpty());
        EXPECT_EQ(r, QString::fromUtf8(f.erwartet));
    }
    EXPECT_FALSE(leer.isActive());
}

TEST_F(SkriptAdressen, WithoutReportDataTheScriptGetsAMessage)
{
    // A context whose data module was never set; rufen() cannot be used because it always works
    // with the fixture's own context.
    Lauf ohne;
    std::vector<formula::Variant> w{formula::Variant(QStringLiteral("x"))};
    Aufruf a(ohne, w);
    // The argument itself is valid, so what remains to be reported is the missing data. The
    // formula error type is expected rather than a crash on the null data module.
    EXPECT_THROW(FunktionSuchen(QStringLiteral("FilterAdresse"))->koerper(a), formula::EConvertError);
}

// The shipped address list: the kind "Behörde" typed into the first dialog, the address dialog
// cancelled (all addresses of the kind). Its script needs the functions in the run's registry,
// which the script host puts there (skipped until it is merged).
TEST_F(SkriptAdressen, ShippedAddressListWithAnsweredDialogs)
{
    // The macro has to be a string literal, since it is joined with the file name at compile time.
    const QString pfad = QStringLiteral(TESSIL_REPORT_TEMPLATES "/Adressliste.rtm");
    TdmPipelines pipelines(dm.get());
    reports::TRepOrtPrinter printer(dm.get());
    printer.SetPipelines(&pipelines);
    QString fehler;
    ASSERT_TRUE(printer.LoadTemplate(pfad, &fehler)) << fehler.toStdString();
    QStringList titel;
    // Lives on the stack until the test ends, so the answerer is also removed when an assertion,
    // skip or failure returns early.
    reportstest::ScopedAnswerer a([&](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<TfrmKategorie *>(r.dialog);
        if (!d)
            return {};
        titel << d->windowTitle();
        if (d->windowTitle() == QStringLiteral("AdressArt wählen")) {
            d->cbxKategorie->setEditText(QStringLiteral("Behörde"));
            return int(QDialog::Accepted);
        }
        // Every category dialog other than the kind's is cancelled, which gives an empty address
        // name and so sets no single address.
        return int(QDialog::Rejected);
    });
    report::Renderer renderer(printer.RepOrt(), QStringLiteral("Adressliste"));
    // The pipelines must be known to the renderer before it runs.
    for (report::Pipeline *p : pipelines.AllPipelines())
        renderer.addPipeline(p);
    // Needs a name: a discarded result would be destroyed at once, before the scripts run.
    const auto skriptLauf = adressenSkriptLauf(renderer, dm.get(), &pipelines);
    if (!renderer.run()) {
        // Only a function missing from the registry skips the test; any other renderer error fails
        // it.
        if (renderer.errorMessage().contains(QStringLiteral("unknown function")))
            GTEST_SKIP() << "the report functions are not in the run's registry yet: "
                         << renderer.errorMessage().toStdString();
        FAIL() << renderer.errorMessage().toStdString();
    }
    // Each dialog must have appeared exactly once, the kind before the address. A script evaluated
    // twice would show up here as additional titles.
    EXPECT_EQ(titel, (QStringList{QStringLiteral("AdressArt wählen"), QStringLiteral("Allgemeine Adresse")}));
    QTemporaryDir ordner;
    const QString pdf = ordner.filePath(QStringLiteral("adressliste.pdf"));
    ASSERT_TRUE(report::writePdf(renderer.document(), pdf, &fehler)) << fehler.toStdString();
    if (!uitest::screenshotDir().isEmpty()) {
        const QString ziel = QDir(uitest::screenshotDir()).filePath(QStringLiteral("adressliste.pdf"));
        // QFile::copy does not overwrite, so the file of an earlier run has to go first. The copy
        // is needed because the temporary folder is deleted at the end of the test.
        QFile::remove(ziel);
        QFile::copy(pdf, ziel);
    }
    QProcess p;
    // The dash sends the text to standard output. pdftotext must be installed and in the search
    // path; if it cannot start, or takes longer than a minute, the next assertion fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Adressart: Behörde"))) << qPrintable(text);
    const QStringList behoerden = werte(QStringLiteral(
        "SELECT A.AllgAdrName1 FROM K_AllgAdresse A JOIN K_Adressart K ON K.ID=A.AdressArt_ID WHERE K.Bezeichnung=?"),
        {QStringLiteral("Behörde")});
    ASSERT_FALSE(behoerden.isEmpty());
    // Each name must stand in the text in one piece; one wrapped over two lines in the report
    // would not be found.
    for (const QString &n : behoerden)
        EXPECT_TRUE(text.contains(n)) << qPrintable(n);
    // The counterpart: no address of another kind may be printed. This is a plain substring
    // search, so it would also fail if such a name were part of a printed one.
    for (const QString &n : werte(QStringLiteral(
             "SELECT A.AllgAdrName1 FROM K_AllgAdresse A JOIN K_Adressart K ON K.ID=A.AdressArt_ID WHERE "
             "K.Bezeichnung<>?"),
             {QStringLiteral("Behörde")}))
        EXPECT_FALSE(text.contains(n)) << qPrintable(n);
}

// Uses no fixture, since the entries are given by hand and no school file is needed.
TEST(SkriptAdressenScreenshots, Kategoriedialog)
{
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    TfrmKategorie d;
    d.setWindowTitle(QStringLiteral("AdressArt wählen"));
    d.SetEintraege({QStringLiteral("Betrieb"), QStringLiteral("Praktikumsstelle"), QStringLiteral("Maßnahmeträger"),
                    QStringLiteral("Behörde")});
    d.SetKategorie(QStringLiteral("Betrieb"));
    uitest::shootWindow(&d, QStringLiteral("skript-kategoriedialog"));
}

} // namespace skriptadressentest
