// The personal-data contents of the student card on a real school database: the address with
// place and postcode, the photo removal, the previous-school chooser and the school-attendance
// page with the change of class.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/schoolhooks.h"
#include "core/util/registry.h"
#include "mainwindow/card/erzieherseite.h"
#include "mainwindow/card/individualdaten.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/vorherigeschulen.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/fachklassenbearbeiten.h"
#include "students/schuelerpersonaldaten.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"

using namespace mainwindow;

namespace {

// Drives the pages of the student card against a test database, with the whole suite run for
// SQLite and again for MariaDB. SetUp adds schools to the data of the base fixture and opens the
// card on student 1. A test then sets the rights, calls a page's method or operates its control,
// and compares the fields of the current row with what SQL finds stored. Rights, questions and
// choosers are answered through hooks, registered start dialogs and the modal answerer, so that no
// window waits for a user. Much of this is global state, which is why SetUp and TearDown follow a
// fixed order.
class PersonaldatenSeiten : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        // tests put their own class chooser there; the program's comes back at the end
        klassenWahl = StartDialogHolen(QString::fromLatin1(DlgKlassenAuswahl));
        // QSettings::setPath reaches only objects created after it. It therefore stands behind
        // RegDone and ahead of the base setup, and user settings in INI format land in the
        // temporary directory.
        util::RegDone();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, regDir.path());
        SchuelerTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends just that function, so it must be asked
        // for here. Without the return the statements below would run on a fixture that is not set
        // up. TearDown runs even then, hence its check of dm.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, Bezeichnung1, AnzahlAbschnitte, "
             "Schuljahresabschnitts_ID) VALUES (1, '123456', 'GY', 'Gymnasium', 2, 1)");
        // The three schools stand for three cases: a form that the catalogue test looks for, no
        // form at all, and a different form. Tests below count on exactly these rows, so a further
        // school would change the expected numbers 2 and 3.
        exec("INSERT INTO K_Schule (ID, SchulNr, KurzBez, Name, SchulformKrz) VALUES "
             "(1, '100001', 'Sek Nord', 'Sekundarschule Nord', 'SK'), (2, '100002', 'Ohne', 'Schule ohne "
             "Form', "
             "NULL), (3, '100003', 'Real', 'Realschule', 'R')");
        ASSERT_TRUE(dm->qrySchule->open()) << dm->qrySchule->lastError().toStdString();
        // The own-school object is a global built on a query of dm, so TearDown deletes it before
        // the base class takes its turn.
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("Tester");
        AktSchueler->Bedingung = QStringLiteral("Schueler.ID>0");
        // Both lambdas look into the set at the moment of the call. A test changes the rights by
        // assigning to it, with no need to set up the card again. They capture the fixture, so the
        // hook that outlives the card is cleared in TearDown.
        dm->hooks.hatRecht = [this](int recht) { return rechte.contains(recht); };
        umgebung.Darf = [this](int recht) { return rechte.contains(recht); };
        karte = std::make_unique<TSchuelerKartei>();
        karte->resize(900, 620);
        karte->Einrichten(umgebung);
        karte->show();
        listeAuf(1);
        karte->SchuelerNameZeigen();
        QApplication::processEvents();
    }
    // The card goes first, while the objects its pages work with still exist. The class chooser is
    // removed whatever a test left there, and the saved one is registered again if there was one.
    // An empty function is not registered, since a page takes a registered chooser as a reason to
    // show its button.
    void TearDown() override
    {
        karte.reset();
        rest::FreeDM_REST();
        StartDialogEntfernen(QString::fromLatin1(DlgKlassenAuswahl));
        if (klassenWahl)
            StartDialogRegistrieren(QString::fromLatin1(DlgKlassenAuswahl), klassenWahl);
        if (dm)
            dm->hooks.hatRecht = nullptr;
        util::RegDone();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }
    // Searches the whole card by type, so a test need not know on which page the content sits. The
    // result is null if there is none, which is why the tests assert it before use.
    template <class T> T *inhalt() { return karte->findChild<T *>(); }
    // Makes the page current and lets the pending events run, so that layout and visibility are
    // settled before a test looks at them.
    void oeffne(const char *seite)
    {
        karte->Kartei->setCurrentWidget(karte->Seite(QString::fromLatin1(seite)));
        QApplication::processEvents();
    }
    // Writes a NULL as "<null>", so that a cleared field and an empty string cannot be taken for
    // each other in a comparison.
    QString S(const char *feld) { return F(feld)->isNull() ? QStringLiteral("<null>") : F(feld)->asString(); }

    QTemporaryDir regDir;
    // The set starts with 11, asked for by the change of class, and 12, asked for by edits of the
    // student row. Right 13 is left out, so a test that deletes a previous school has to add it.
    QSet<int> rechte{11, 12};
    TKarteiUmgebung umgebung;
    std::unique_ptr<TSchuelerKartei> karte;
    TStartDialog klassenWahl;
};

TEST_P(PersonaldatenSeiten, AddressChoicesKeepPlaceAndPostcodeAndNeedRight12)
{
    auto *adresse = inhalt<TAdressInhalt>();
    ASSERT_TRUE(adresse);
    struct Fall
    {
        const char *name;
        QSet<int> rechte;
        bool postleitzahl; // chosen by postcode
        QVariant ort;
        bool geschrieben;
        const char *ortDanach, *plzDanach, *strasseDanach;
    };
    // Student 1 is stored with place 1, 48143 and Ringstraße. Choosing place 2 brings its postcode
    // 48291 and keeps the street; clearing the place empties the postcode too. Choosing by
    // postcode also sets the place but empties the street.
    const Fall faelle[] = {
        {"without right 12", {11}, false, 2, false, "1", "48143", "Ringstraße"},
        {"place chosen", {12}, false, 2, true, "2", "48291", "Ringstraße"},
        {"place cleared", {12}, false, QVariant(), true, "<null>", "<null>", "Ringstraße"},
        {"postcode chosen", {12}, true, 2, true, "2", "48291", "<null>"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Drops the edit of the case before, so that each case starts from the stored address and
        // not from the last choice.
        liste()->cancel();
        rechte = f.rechte;
        const bool ok = f.postleitzahl ? adresse->PLZWaehlen(f.ort) : adresse->OrtWaehlen(f.ort);
        EXPECT_EQ(ok, f.geschrieben);
        EXPECT_EQ(S("Ort_ID"), QString::fromLatin1(f.ortDanach));
        EXPECT_EQ(S("PLZ"), QString::fromLatin1(f.plzDanach));
        EXPECT_EQ(S("Strassenname"), QString::fromUtf8(f.strasseDanach));
        // A write puts the list into an edit state, so staying in Browse shows that the refused
        // choice did not even begin an edit.
        EXPECT_EQ(liste()->state() == db::DatasetState::Browse, !f.geschrieben);
        // the look-ups show the row
        EXPECT_EQ(adresse->lcbxOrt->currentData().toString(), F("Ort_ID")->asString());
        EXPECT_EQ(adresse->lcbxPLZ->currentText(), F("PLZ")->asString());
    }
    // The edit of the last case is still open here, so the post stores place 2. The other cases
    // were cancelled and leave no trace in the table.
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select Ort_ID from Schueler where ID=1")), 2);
}

TEST_P(PersonaldatenSeiten, ContactFieldsOfTheAddressPageEditTheStudentRow)
{
    auto *adresse = inhalt<TAdressInhalt>();
    ASSERT_TRUE(adresse);
    // the double-click handlers look for these names
    const struct
    {
        const char *control, *feld, *wert;
    } felder[] = {{"edTelefon", "Telefon", "0251 1234"},
                  {"edFax", "Fax", "0170 555"},
                  {"edEMail", "EMail", "anna@privat.test"},
                  {"edSchulEMail", "SchulEmail", "anna@schule.test"}};
    for (const auto &f : felder) {
        SCOPED_TRACE(f.control);
        auto *e = adresse->findChild<QLineEdit *>(QString::fromLatin1(f.control));
        ASSERT_TRUE(e);
        e->setFocus();
        // With the old text selected, the typed characters replace it and are not added to it.
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(f.wert));
        // Leaving the control with Tab ends the input; the next line then reads the value from the
        // field and not from the control.
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(S(f.feld), QString::fromLatin1(f.wert));
    }
    ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler where ID=1 and SchulEmail='anna@schule.test'")),
              1);
}

TEST_P(PersonaldatenSeiten, SchoolAddressButtonsShowTheCatalogueRowOfEachSchool)
{
    exec("UPDATE K_Schule SET Strassenname='Nordweg 1', PLZ='48143', Ort='Münster', Telefon='0251 1', "
         "EMail='nord@schule.test', Schulleiter='Frau Nord' WHERE ID=1");
    exec("UPDATE Schueler SET LSSchulNr='100001', SchulwechselNr='100003' WHERE ID=1");
    // The catalogue was opened in SetUp, before these updates. It is closed and opened again to
    // get the new address, and the list is loaded anew for the two school numbers.
    dm->qrySchule->close();
    ASSERT_TRUE(dm->qrySchule->open()) << dm->qrySchule->lastError().toStdString();
    listeAuf(1);
    const TStartDialog vorher = StartDialogHolen(QStringLiteral("TFrm_SchulanSchrift"));
    QList<QVariantMap> gezeigt;
    // Takes the place of the address window and keeps the values it is handed. The earlier
    // registration is put back before the assertions, so a failed one cannot leave a function
    // behind that refers to the local list.
    StartDialogRegistrieren(QStringLiteral("TFrm_SchulanSchrift"), [&gezeigt](const QVariantMap &a) {
        gezeigt << a;
        return true;
    });
    oeffne("tsSchulbesuch");
    auto *seite = inhalt<TLetzteSchuleInhalt>();
    auto *zukuenftige = inhalt<TAufnehmendeSchuleInhalt>();
    ASSERT_TRUE(seite && zukuenftige);
    seite->Zeigen();
    zukuenftige->Zeigen();
    EXPECT_TRUE(seite->btnLSAdresse->isEnabled());
    QTest::mouseClick(seite->btnLSAdresse, Qt::LeftButton);
    QTest::mouseClick(zukuenftige->btnAdresseZS, Qt::LeftButton);
    if (vorher)
        StartDialogRegistrieren(QStringLiteral("TFrm_SchulanSchrift"), vorher);
    else
        StartDialogEntfernen(QStringLiteral("TFrm_SchulanSchrift"));
    // The calls come in the order of the clicks: the school last attended, 100001, gives entry 0,
    // and the receiving school, 100003, gives entry 1. A swapped lookup would show as swapped
    // names.
    ASSERT_EQ(gezeigt.size(), 2);
    EXPECT_EQ(gezeigt[0].value("Name").toString(), QStringLiteral("Sek Nord"));
    EXPECT_EQ(gezeigt[0].value("PLZ").toString(), QStringLiteral("48143"));
    EXPECT_EQ(gezeigt[0].value("Ort").toString(), QStringLiteral("Münster"));
    EXPECT_EQ(gezeigt[0].value("EMail").toString(), QStringLiteral("nord@schule.test"));
    EXPECT_EQ(gezeigt[0].value("Schulleiter").toString(), QStringLiteral("Frau Nord"));
    // Just the beginning is compared, so the text may go on behind street and number.
    EXPECT_TRUE(gezeigt[0].value("Strasse").toString().startsWith(QStringLiteral("Nordweg 1")));
    EXPECT_EQ(gezeigt[1].value("Name").toString(), QStringLiteral("Real"));
    EXPECT_EQ(liste()->state(), db::DatasetState::Browse) << "showing writes nothing";
}

TEST_P(PersonaldatenSeiten, StatusOutsideTheListSelectionIsRestored)
{
    auto *adresse = inhalt<TAdressInhalt>();
    ASSERT_TRUE(adresse);
    rechte = {12};
    // without the list beside the student list nothing is selected: refused
    EXPECT_FALSE(adresse->StatusWaehlen(6));
    EXPECT_EQ(F("Status")->asInteger(), 2);
    // The page finds this list by its object name, so the name must match exactly. Each item
    // carries the status number as user data and its check mark says whether the student list
    // shows that status. The card is the parent and deletes the list.
    auto *stati = new QListWidget(karte.get());
    stati->setObjectName(QStringLiteral("clbxStatusAusw"));
    for (const auto &[nummer, an] : {std::pair{2, true}, std::pair{6, false}}) {
        auto *item = new QListWidgetItem(QString::number(nummer), stati);
        item->setData(Qt::UserRole, nummer);
        item->setCheckState(an ? Qt::Checked : Qt::Unchecked);
    }
    gefragt.clear();
    // Status 6 is in the list but not checked, so the student would drop out of the selection. The
    // field keeps 2 and the message appears once; after the check mark is set, the same call goes
    // through.
    EXPECT_FALSE(adresse->StatusWaehlen(6));
    EXPECT_EQ(F("Status")->asInteger(), 2);
    EXPECT_EQ(gefragt, QStringList{personaldaten::kStatusNichtInAuswahl});
    stati->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(adresse->StatusWaehlen(6));
    EXPECT_EQ(F("Status")->asInteger(), 6);
    liste()->cancel();
    EXPECT_EQ(anzahl(QStringLiteral("select Status from Schueler where ID=1")), 2); // nothing saved by itself
}

TEST_P(PersonaldatenSeiten, PhotoRemovalAsksAndChangesRowAndFlagTogether)
{
    auto *adresse = inhalt<TAdressInhalt>();
    ASSERT_TRUE(adresse);
    exec("INSERT INTO SchuelerFotos (Schueler_ID, FotoBase64) VALUES (1, 'AAAA')");
    exec("UPDATE Schueler SET FotoVorhanden='+' WHERE ID=1");
    // The flag was changed by SQL behind the open list, so the row is read again before the page
    // relies on it.
    liste()->refreshRecord();
    struct Fall
    {
        const char *name;
        QSet<int> rechte;
        int antwort;
        bool entfernt;
        int fragen;
    };
    // The order matters: the case that deletes comes last, because the two before it expect the
    // photo to be there still. The missing right is noticed before the question, so the first case
    // counts 0 questions although "Ja" is prepared.
    const Fall faelle[] = {{"without right 12", {11}, schuelertest::Ja, false, 0},
                           {"answered No", {12}, schuelertest::Nein, false, 1},
                           {"answered Yes", {12}, schuelertest::Ja, true, 1}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        rechte = f.rechte;
        gefragt.clear();
        antworten = {{QStringLiteral("Foto löschen?"), f.antwort}};
        EXPECT_EQ(adresse->FotoLoeschen(), f.entfernt);
        EXPECT_EQ(gefragt.size(), f.fragen);
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerFotos where Schueler_ID=1")),
                  f.entfernt ? 0 : 1);
        EXPECT_EQ(wert(QStringLiteral("select FotoVorhanden from Schueler where ID=1")).toString(),
                  f.entfernt ? QStringLiteral("-") : QStringLiteral("+"));
    }
    EXPECT_EQ(S("FotoVorhanden"), QStringLiteral("-")); // the row shows what is stored
    // Right 12 is still held from the last case, so it is the missing photo that disables the
    // action.
    EXPECT_FALSE(adresse->actFotoLoeschen->isEnabled());
}

TEST_P(PersonaldatenSeiten, PreviousSchoolChooserFiltersByFormAndTakesItsForm)
{
    // The catalogues belong to this object, so it must exist before rows can be loaded. TearDown
    // frees it.
    rest::CreateDM_REST();
    ASSERT_TRUE(rest::DM_REST->mtblASDHerkunftsschulformen->loadRows(
        {{QStringLiteral("SE"), QString(), QStringLiteral("Sekundarschule"), 0, 0},
         {QStringLiteral("BK"), QString(), QStringLiteral("Berufskolleg"), 0, 0}}));
    oeffne("tsSchulbesuch");
    auto *seite = inhalt<TLetzteSchuleInhalt>();
    ASSERT_TRUE(seite);
    exec("UPDATE Schueler SET LSSchulform='SK' WHERE ID=1");
    liste()->refreshRecord();
    // The value -1 means that the chooser never opened, which differs from a chooser opened on an
    // empty list.
    int gezeigt = -1;
    // Plays the user in the school chooser: it notes how many rows are offered, moves to school
    // 100001 and accepts. Any other dialog is answered with OK.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *dlg = qobject_cast<TFrm_AuswahlAusListe *>(r.dialog)) {
            gezeigt = dlg->dataset()->recordCount();
            dlg->dataset()->locate(QStringLiteral("SchulNr"), QStringLiteral("100001"));
            return int(QDialog::Accepted);
        }
        return int(ui::mrOk);
    });
    rechte = {11};
    EXPECT_FALSE(seite->LSSchuleWaehlen());
    EXPECT_EQ(gezeigt, -1); // no chooser without right 12
    rechte = {12};
    ASSERT_TRUE(seite->LSSchuleWaehlen());
    // The student's form is "SK". School 1 has that form and school 2 has none, so both are
    // offered; school 3 with "R" is filtered out.
    EXPECT_EQ(gezeigt, 2); // the school of the form and the one without a form
    // The chooser filters a query that other code uses as well, so the filter must be gone
    // afterwards and all 3 schools visible again.
    EXPECT_FALSE(dm->qrySchule->isFiltered());
    EXPECT_EQ(dm->qrySchule->recordCount(), 3);
    EXPECT_EQ(S("LSSchulNr"), QStringLiteral("100001"));
    EXPECT_EQ(S("LSSchulformSIM"), QStringLiteral("SE")); // "SK" read as "SE"

    // the vocational-class fields show for "BK" only
    for (const char *form : {"BK", "GY"}) {
        SCOPED_TRACE(form);
        // "BK" is in the loaded catalogue and appears in the label, while "GY" is not among its
        // two rows and leaves the label empty. The page has to be open, since isVisible is false
        // for a child of a hidden page.
        ASSERT_TRUE(seite->LSSchulformWaehlen(QString::fromLatin1(form)));
        EXPECT_EQ(seite->lblLSFachKlasse->isVisible(), QLatin1String(form) == QLatin1String("BK"));
        EXPECT_EQ(seite->lblLSSchulformSIM->text(),
                  QLatin1String(form) == QLatin1String("BK") ? QStringLiteral("BK") : QString());
    }
}

TEST_P(PersonaldatenSeiten, LeavingKindListNeedsFormAndGradeLevelAndKeepsTheCatalogueFilter)
{
    rest::CreateDM_REST();
    db::MemTable *arten = rest::DM_REST->mtblASDAbgangsarten;
    // For form "R" and grade 10 just row A fits: B has the form but lists grade 05, and C lists
    // grade 10 but belongs to "H". With the empty entry that makes the 2 expected below.
    ASSERT_TRUE(arten->loadRows({{QStringLiteral("A"), QStringLiteral("Abschluss A"), QStringLiteral("R"),
                                  QStringLiteral("-09-10-"), QStringLiteral("A")},
                                 {QStringLiteral("B"), QStringLiteral("Abschluss B"), QStringLiteral("R"),
                                  QStringLiteral("-05-"), QStringLiteral("A")},
                                 {QStringLiteral("C"), QStringLiteral("Abschluss C"), QStringLiteral("H"),
                                  QStringLiteral("-10-"), QStringLiteral("A")}}));
    // SetUp ran this before the catalogues existed, so the card is set up once more to connect its
    // lists with them.
    karte->Einrichten(umgebung); // the lists on the server's catalogues
    oeffne("tsSchulbesuch");
    auto *seite = inhalt<TLetzteSchuleInhalt>();
    ASSERT_TRUE(seite && seite->lcbxLSAbschlussEh);
    struct Fall
    {
        QVariant form, jahrgang;
        bool offen;
        const char *meldung;
        int eintraege; // with the empty entry
    };
    const Fall faelle[] = {
        {QVariant(), QStringLiteral("10"), false, "Keine zuletzt besuchte Schulform definiert", 0},
        {QStringLiteral("R"), QVariant(), false, "Kein Entlassjahrgang definiert", 0},
        {QStringLiteral("R"), QStringLiteral("10"), true, nullptr, 2}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.form.toString().toStdString() + "/" + f.jahrgang.toString().toStdString());
        // An empty QVariant is bound as NULL, which gives the cases with a missing form or a
        // missing grade.
        exec("UPDATE Schueler SET LSSchulform=?, LSJahrgang=? WHERE ID=1", {f.form, f.jahrgang});
        liste()->refreshRecord();
        gefragt.clear();
        // A missing entry is reported and the list stays closed. The form and the grade are left
        // out in turn, so each message is tied to its own cause.
        EXPECT_EQ(seite->KatalogOeffnen(seite->lcbxLSAbschlussEh), f.offen);
        if (f.meldung) {
            EXPECT_EQ(gefragt, QStringList{QString::fromLatin1(f.meldung)});
        } else {
            EXPECT_EQ(seite->lcbxLSAbschlussEh->count(), f.eintraege);
        }
        EXPECT_FALSE(arten->isFiltered()); // the catalogue is whole again
        EXPECT_EQ(arten->recordCount(), 3);
    }
}

TEST_P(PersonaldatenSeiten, ClassChangeWithListCopyButNoLeavingDateChangesNothing)
{
    oeffne("tsSchulbesuch");
    auto *seite = inhalt<TSchulbesuchSeite>();
    ASSERT_TRUE(seite);
    // the program's own chooser is taken out for the test and put back
    const QString wahl = QString::fromLatin1(DlgKlassenAuswahl);
    const TStartDialog programm = StartDialogHolen(wahl);
    StartDialogEntfernen(wahl);
    // The guard also runs when an assertion leaves the test early. It matters because the chooser
    // registered below refers to local variables and must not stay registered after them.
    auto zurueck = qScopeGuard([&] {
        StartDialogEntfernen(wahl);
        if (programm)
            StartDialogRegistrieren(wahl, programm);
    });
    seite->Zeigen();
    EXPECT_TRUE(seite->btnZSEigene->isHidden()); // no class chooser yet
    int aufrufe = 0;
    // The chooser hands its result back through the handle found under "Ergebnis". The local
    // variable is a copy of that handle, and writing through it reaches the caller's map.
    StartDialogRegistrieren(QString::fromLatin1(DlgKlassenAuswahl), [&](const QVariantMap &args) {
        ++aufrufe;
        TDialogErgebnis e = args.value(QStringLiteral("Ergebnis")).value<TDialogErgebnis>();
        (*e)[QStringLiteral("Klassen_ID")] = 1;
        (*e)[QStringLiteral("InLS")] = true;
        (*e)[QStringLiteral("InAbgListe")] = true;
        return true;
    });
    // The button's visibility is decided in Zeigen, so registering a chooser takes effect with the
    // next call.
    seite->Zeigen();
    EXPECT_FALSE(seite->btnZSEigene->isHidden());
    struct Fall
    {
        const char *name;
        QSet<int> rechte;
        int aufrufe;
        const char *meldung;
    };
    // The counts show the order of the checks. Without right 11 the chooser is not called at all;
    // the leaving date is asked for after it was called once, because the need for it depends on
    // the chooser's answer.
    const Fall faelle[] = {{"without right 11", {12}, 0, "Sie haben nicht das Recht"},
                           {"without leaving date", {11, 12}, 1, "Entlassdatum fehlt"}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        rechte = f.rechte;
        aufrufe = 0;
        gefragt.clear();
        EXPECT_FALSE(seite->WechselInnerhalbSchule());
        EXPECT_EQ(aufrufe, f.aufrufe);
        ASSERT_EQ(gefragt.size(), 1);
        EXPECT_TRUE(gefragt.first().startsWith(QString::fromLatin1(f.meldung)))
            << gefragt.first().toStdString();
        // The chooser gave class 1 and asked for a list entry. Neither is stored: the list stays
        // empty and the term keeps class 2, so the refusal comes before the first write.
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAbgaenge")), 0);
        EXPECT_EQ(anzahl(QStringLiteral("select Klassen_ID from SchuelerLernabschnittsdaten where ID=10")),
                  2);
    }
    // deleting without an entry says so
    gefragt.clear();
    EXPECT_FALSE(seite->EintragLoeschen());
    EXPECT_EQ(gefragt, QStringList{QStringLiteral("Kein Eintrag vorhanden")});
}

TEST_P(PersonaldatenSeiten, GuardianPersonIntoAPersonGroup)
{
    exec("INSERT INTO SchuelerErzAdr (Schueler_ID, ErzieherArt_ID, Name1, Vorname1, Name2, Vorname2, "
         "ErzEMail, "
         "ErzOrt_ID, Sortierung) VALUES (1, 1, 'Muster', 'Eva', 'Meier', 'Max', 'eva@example.de', 1, 1)");
    // This member of group 3 sets the marks for the new one: its key must lie above 70 and its
    // sort number must be 5 + 1 = 6.
    exec("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt, Sortierung) "
         "VALUES (70, 3, 99, 'S', 5)");
    oeffne("tsErzieher");
    auto *seite = inhalt<TErzieherSeite>();
    ASSERT_TRUE(seite);
    // The hook reads this variable at each call, and -1 stands for a cancelled choice. It is
    // captured by reference, so the hook is cleared before the variable goes out of scope.
    int gruppe = -1;
    SchoolHooks().personengruppeWaehlen = [&gruppe] { return gruppe; };
    struct Fall
    {
        const char *name;
        const char *control;
        int gruppe;
        bool hinzu;
    };
    // The control's name tells which of the two guardians is meant. The first case offers a valid
    // group, so its refusal is due to the name alone; the second has a valid name, so its refusal
    // is due to the cancelled choice.
    const Fall faelle[] = {{"neither 1 nor 2", "edAnrede", 3, false},
                           {"choice cancelled", "edName2", -1, false},
                           {"person 2", "edName2", 3, true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        gruppe = f.gruppe;
        EXPECT_EQ(seite->ErzZuGruppe(QString::fromLatin1(f.control)), f.hinzu);
    }
    SchoolHooks().personengruppeWaehlen = nullptr;
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("select ID, Sortierung, PersonNr, PersonArt, PersonName, PersonEMail, "
                                     "PersonOrt from Personengruppen_Personen where PersonArt='E'"),
                      rs));
    // The row from the start has the kind 'S' and is not selected. Exactly one row therefore also
    // proves that the two refused cases wrote nothing.
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_GT(rs.rows[0][0].toInt(), 70); // from the key manager, above every key there
    EXPECT_EQ(rs.rows[0][1].toInt(), 6);
    // Person 2 takes the name from Name2, while the mail address and the place come from the
    // fields of the shared guardian entry.
    EXPECT_EQ(rs.rows[0][2].toInt(), 2);
    EXPECT_EQ(rs.rows[0][4].toString(), QStringLiteral("Meier"));
    EXPECT_EQ(rs.rows[0][5].toString(), QStringLiteral("eva@example.de"));
    EXPECT_EQ(rs.rows[0][6].toString(), QStringLiteral("Münster"));
    // the mail double-click does nothing until the mail module registers its window
    EXPECT_FALSE(
        TErzieherSeite::MailDoppelklick(QStringLiteral("eva@example.de"), 1, QStringLiteral("ErzieherMail_")));
}

TEST_P(PersonaldatenSeiten, GuardianUpAndDownButtonsMoveTheRow)
{
    exec("INSERT INTO SchuelerErzAdr (ID, Schueler_ID, ErzieherArt_ID, Name1, Sortierung) VALUES "
         "(21, 1, 1, 'Erste', 1), (22, 1, 2, 'Zweite', 2)");
    oeffne("tsErzieher");
    auto *seite = inhalt<TErzieherSeite>();
    ASSERT_TRUE(seite);
    db::Dataset *erz = seite->grdErz->dataset();
    ASSERT_TRUE(erz && erz->isActive());
    // Reads the order from the table and not from the grid, so a move that changed just the
    // display would fail.
    const auto reihenfolge = [this] {
        QStringList namen;
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select Name1 from SchuelerErzAdr where Schueler_ID=1 order by Sortierung"), rs);
        for (const QVariantList &r : rs.rows)
            namen << r.value(0).toString();
        return namen.join(u',');
    };
    ASSERT_TRUE(erz->locate(QStringLiteral("ID"), 22));
    seite->btnErzHoch->click();
    EXPECT_EQ(reihenfolge(), QStringLiteral("Zweite,Erste"));
    // The row is looked up again, so the test does not depend on where the cursor stands after a
    // move.
    ASSERT_TRUE(erz->locate(QStringLiteral("ID"), 22));
    seite->btnErzRunter->click();
    EXPECT_EQ(reihenfolge(), QStringLiteral("Erste,Zweite"));
}

// A button row of a page (next year's plan on the current-term page) stays one row high; the term's
// fields and grades keep the page's height.
TEST_P(PersonaldatenSeiten, ButtonRowsOfAPageTakeOneRow)
{
    oeffne("tsAktHJ");
    karte->resize(900, 700);
    auto *reihe = karte->findChild<QWidget *>(QStringLiteral("pnlbtnNSJ_BK"));
    auto *knopf = karte->findChild<QPushButton *>(QStringLiteral("btnNSJ_BK"));
    auto *teilung = karte->findChild<QWidget *>(QStringLiteral("spltAktHjHorz"));
    ASSERT_TRUE(reihe && knopf && teilung);
    // shown as at a vocational school whose plan dialog is there
    reihe->setVisible(true);
    QApplication::processEvents();
    // The 4 pixels leave room for small margins around the button; a row that shared in the spare
    // height of the page would be well above that.
    EXPECT_LE(reihe->height(), knopf->sizeHint().height() + 4);
    // The term's area must take more than three quarters of the page: with a page 600 high, more
    // than 450.
    EXPECT_GT(teilung->height(), karte->Seite(QStringLiteral("tsAktHJ"))->height() * 3 / 4);
}

// A row saved without its required entries: the question is the only message, whichever the answer;
// "Ja" leaves the row to be completed, "Nein" drops it.
TEST_P(PersonaldatenSeiten, SaveButtonWithMissingEntriesShowsOnlyTheQuestion)
{
    oeffne("tsVermerke");
    auto *seite = inhalt<TVermerkeSeite>();
    ASSERT_TRUE(seite && seite->navSchuelerVermerke);
    db::Dataset *vermerke = seite->grdVermerkeExt->dataset();
    ASSERT_TRUE(vermerke && vermerke->isActive());
    for (const auto &f : schuelertest::kAngabenFehlenFaelle) {
        SCOPED_TRACE(f.name);
        // After "Ja" the unfinished row stays open, so it is dropped here before the next case
        // inserts its own.
        if (vermerke->state() != db::DatasetState::Browse)
            vermerke->cancel();
        ASSERT_TRUE(seite->navSchuelerVermerke->Einfuegen());
        // Just the remark is filled in; the required entries stay empty, and that is what makes
        // the save ask.
        vermerke->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("Elterngespräch"));
        angabenFehlenAntworten(f.antwort);
        // Saving reports failure for both answers, and the table stays empty each time. What the
        // answer decides is the state of the grid's row, compared with the state given for the
        // case.
        EXPECT_FALSE(seite->navSchuelerVermerke->Speichern());
        nurAngabenFehlenGefragt();
        EXPECT_EQ(vermerke->state(), f.danach);
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=1")), 0);
    }
}

// The vocational controls and the list of previous schools, each as the office uses it, stored with
// the row's save; without right 12 none of them touches the row.
TEST_P(PersonaldatenSeiten, VocationalControlsAndTheListOfSchoolsWriteTheirData)
{
    exec("INSERT INTO K_BeschaeftigungsArt (ID, Bezeichnung, Sichtbar, Aenderbar) VALUES "
         "(1, 'Tischler/-in', '+', '+')");
    ASSERT_TRUE(dm->qryBeschaeftigungsart->open()) << dm->qryBeschaeftigungsart->lastError().toStdString();
    rest::CreateDM_REST();
    // One occupation is enough, as each of the three controls takes something different from it:
    // the plain text, the female form "Tischlerin" and the key "10-101-00".
    ASSERT_TRUE(rest::DM_REST->mtblASDFachklassen->loadRows(
        {{QStringLiteral("101"), QStringLiteral("00"), QString(), QString(), QString(), QStringLiteral("Tischler/-in"),
          QStringLiteral("Tischler"), QStringLiteral("Tischlerin"), 10, QStringLiteral("10100"),
          QStringLiteral("10-101-00")}}));
    exec("UPDATE Schueler SET LSSchulform='BK', LSSchulformSIM='BK' WHERE ID=1");
    listeAuf(1);
    auto *beruf = inhalt<TBerufsdatenInhalt>();
    auto *quali = inhalt<TIndividual2Inhalt>();
    auto *schulen = inhalt<TLetzteSchuleInhalt>();
    ASSERT_TRUE(beruf && quali && schulen);
    int gesucht = 0;
    // The call with an empty answerer serves to get hold of the current one, which the new
    // answerer needs for all dialogs other than the search for a class.
    const ui::ModalAnswerer vorher = ui::setModalAnswerer({});
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TFrm_FachKlasseSuchen *>(r.dialog)) {
            ++gesucht;
            // Accepts the first row, which is the single one loaded above.
            d->grd->dataset()->first();
            return int(QDialog::Accepted);
        }
        return vorher(r);
    });
    struct Fall
    {
        const char *control;
        std::function<bool()> bedienen;
        const char *feld, *gespeichert;
    };
    const Fall faelle[] = {
        {"lcbxBeruf",
         [&] {
             beruf->Zeigen();
             const int i = beruf->lcbxBeruf->findText(QStringLiteral("Tischler/-in"));
             beruf->lcbxBeruf->setCurrentIndex(i);
             // QComboBox sends activated for a choice by the user, not for setCurrentIndex, so the
             // signal is sent by hand.
             emit beruf->lcbxBeruf->activated(i);
             // findText gives -1 for a missing text, so this says whether the occupation was
             // offered, not whether it was written.
             return i > 0;
         },
         "Beruf", "Tischler/-in"},
        {"btnBerufsQuali", [&] { return quali->BerufsqualifikationSuchen(); }, "Berufsqualifikation",
         "Tischlerin"},
        {"btnLSFachKlasse", [&] { return schulen->LSFachklasseSuchen(); }, "LSFachklKennung", "10-101-00"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.control);
        const QString sql = QStringLiteral("SELECT %1 FROM Schueler WHERE ID=1").arg(QLatin1String(f.feld));
        rechte = {11};
        const int vorherGesucht = gesucht;
        // The result is ignored on purpose: the first case returns true even when nothing was
        // written. The state of the list and the unchanged number of searches show the refusal.
        f.bedienen();
        EXPECT_EQ(liste()->state(), db::DatasetState::Browse) << "without right 12";
        EXPECT_EQ(gesucht, vorherGesucht);
        rechte = {11, 12};
        EXPECT_TRUE(f.bedienen());
        // Every case is stored by itself before its column is read by SQL, so the next one starts
        // again from Browse.
        ASSERT_TRUE(liste()->post()) << liste()->lastError().toStdString();
        EXPECT_EQ(wert(sql).toString(), QString::fromUtf8(f.gespeichert));
    }
    // Choosing the class fills two fields: the key checked in the loop and this short form, 10100.
    EXPECT_EQ(wert(QStringLiteral("SELECT LSFachklSIM FROM Schueler WHERE ID=1")).toString(), QStringLiteral("10100"));
    ui::setModalAnswerer(vorher);

    // a row typed into the list of schools, and deleted with right 13 after its question
    oeffne("tsSchulbesuch");
    auto *besuch = inhalt<TSchulbesuchSeite>();
    ASSERT_TRUE(besuch && besuch->navAlleSchulen);
    besuch->Zeigen();
    const auto zeilen = [&] {
        return anzahl(QStringLiteral("SELECT count(*) FROM SchuelerAbgaenge WHERE Schueler_ID=1 AND "
                                     "AbgangsSchule='Grundschule am Park'"));
    };
    ASSERT_TRUE(besuch->navAlleSchulen->Einfuegen());
    besuch->grdABGaenge->dataset()->fieldByName(QStringLiteral("AbgangsSchule"))
        ->setValue(QStringLiteral("Grundschule am Park"));
    ASSERT_TRUE(besuch->navAlleSchulen->Speichern());
    EXPECT_EQ(zeilen(), 1);
    antworten[QStringLiteral("Datensatz löschen?")] = schuelertest::Ja;
    // The question would be answered with "Ja", so it is the missing right 13 that keeps the row.
    // With the right added, the same call deletes it.
    EXPECT_FALSE(besuch->navAlleSchulen->Loeschen());
    EXPECT_EQ(zeilen(), 1);
    rechte = {11, 12, 13};
    EXPECT_TRUE(besuch->navAlleSchulen->Loeschen());
    EXPECT_EQ(zeilen(), 0);
}

// Tab goes through the address as it stands on the page: the postcode before the place, the
// place's "+" after it; the place came before the postcode above it.
TEST_P(PersonaldatenSeiten, TabGoesThroughTheAddressInTheOrderShown)
{
    auto *adresse = inhalt<TAdressInhalt>();
    ASSERT_TRUE(adresse);
    oeffne("tsIndivIDual");
    karte->activateWindow();
    // Qt gives no focus widget while none of the program's windows is active, so the test waits
    // before it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(karte.get()));
    const QList<QWidget *> reihe{adresse->lcbxStatus, adresse->lcbxPLZ, adresse->lcbxOrt, adresse->btnOrtHinzu,
                                 adresse->lcbxOrtsteil};
    reihe.first()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 1; i < reihe.size(); ++i) {
        SCOPED_TRACE(reihe[i]->objectName().toStdString());
        // The key goes to whatever has the focus now, as it would for a user. After one wrong stop
        // the later steps may fail too, so the first failure reported is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), reihe[i])
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
    }
}

// Each test above runs once per database kind, and kindName makes the kind part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Kinds, PersonaldatenSeiten,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace
