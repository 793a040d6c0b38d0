// The teacher editor on a real school database of either kind, offscreen: rights of pages and
// actions, the term row made on entering a page, the delete check, the search by sort choice,
// the statistics-error filter on a fixture file, the photo, masked passwords, contact links and
// the list export read back by an outside reader.

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/tableobjects/cataloghost.h"
#include "katalogtestsupport.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeiten.h"
#include "masterdata/lehrerimportdialog.h"
#include "masterdata/lehrerunterricht.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/statistikfehler.h"
#include "platform/statistics/statistik.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/waitwindow.h"
#include "ui/xls4viewer.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// Several tests lean on these entries. The position in sortierFelder is the index the search test
// selects, 0 for Nachname and 1 for Kuerzel. The required Kuerzel is what makes the emptied field
// unpostable, and the captions come back in the export's header and in the search message.
Definition lbLehrerDefinition()
{
    Definition d;
    d.name = QStringLiteral("Lehrkräfte");
    d.tabelle = QStringLiteral("K_Lehrer");
    d.felder = {QStringLiteral("Kuerzel;internes Kürzel;+;+"), QStringLiteral("Nachname;Nachname;+;+"),
                QStringLiteral("Vorname;Vorname;-;+"), QStringLiteral("Sichtbar;Sichtbar;-;+")};
    d.sortierFelder = {QStringLiteral("$Nachname;Nachname"), QStringLiteral("$Kuerzel;Kürzel")};
    d.required = QStringLiteral("Kuerzel");
    return d;
}

// The tests need a picture that really decodes, so a small one is painted, saved as JPEG into
// memory and encoded the way LehrerFotos stores it. Nothing is read from disk.
QString lbJpegBase64()
{
    QImage bild(40, 50, QImage::Format_RGB32);
    bild.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

// A test fills the tables by SQL, sets rechte, calls editor() and then works on the shown window.
// The base class supplies the connection, the messages shown (meldungen) and the prepared answers
// to questions (antworten). Dialogs don't wait for a user: the modal hook answers them at once.
class LehrerBearbeitenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or a fatal failure in the base class ends only its own SetUp. Without this return
        // the statements below would run although the base didn't finish preparing the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests count rows in several of these tables and insert fixed IDs such as 5 or 9, so
        // they have to start empty; leftovers would collide or spoil the counts.
        for (const char *t : {"K_Datenschutz", "LehrerDatenschutz", "LehrerAbschnittsdaten", "LehrerFotos",
                              "LehrerMehrleistung", "LehrerEntlastung", "LehrerAnrechnung",
                              "LehrerFunktionen", "LehrerLehramt", "LehrerLehramtLehrbef",
                              "LehrerLehramtFachr", "LehrerLernplattform", "CredentialsLernplattformen",
                              "Lernplattformen", "SchuelerLeistungsdaten", "Kurse", "KursLehrer"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The list is looked up on each call, not copied. A test can therefore change rechte while
        // the window is open and check that an action asks for the right again when it runs.
        MasterdataHooks().darf = [this](int recht) { return rechte.contains(recht); };
        // The caption of each dialog is kept for the tests. A text question gets suchbegriff; a
        // null one returns an invalid variant, which stands for cancelling, and so do dialogs of
        // other kinds. Tests that need more set their own answerer, which replaces this one.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            anfragen.append(r.caption);
            if (r.kind == ui::ModalRequest::Text)
                return suchbegriff.isNull() ? QVariant() : QVariant(suchbegriff);
            return QVariant();
        });
        // The returned value is the ID the tests write as Schuljahresabschnitts_ID, so the term
        // rows they insert belong to the school's current term.
        sja = eigeneSchule(QStringLiteral("GY"));
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the data module and so has to go first. The hooks
        // are global and capture this fixture, so they are emptied before it dies; otherwise the
        // next user of them would call into a destroyed object.
        fenster.reset();
        dml.reset();
        ui::setModalAnswerer({});
        MasterdataHooks() = {};
        KatalogTest::TearDown();
    }
    // The first name is always Eva, which the error window's "Albers, Eva" depends on. A sichtbar
    // of "-" makes a hidden teacher.
    void lehrer(int id, const QString &krz, const QString &nachname,
                const QString &sichtbar = QStringLiteral("+"))
    {
        exec(QStringLiteral(
                 "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar, PersonTyp) values "
                 "(?, ?, ?, 'Eva', ?, 'LEHRKRAFT')"),
             {id, krz, nachname, sichtbar});
    }
    // The editor over the teacher object and a data module of its own, shown.
    TFrm_LehrerBearbeiten *editor(bool dsgvo = true)
    {
        // The order matters: the search and ID fields are set before the list is loaded, the data
        // module takes its teachers from the loaded object, and the window gets both. dsgvoZeigen
        // has to be set before FormShow so that the window is shown with it. The window belongs to
        // fenster; the returned pointer ends with it.
        TLehrer *l = objekt<TLehrer>(lbLehrerDefinition(), QStringLiteral("LehrerObjekt"));
        l->IDFeld = QStringLiteral("Kuerzel");
        l->SuchFeld = QStringLiteral("Nachname#Nachname;Kuerzel#Kürzel");
        EXPECT_TRUE(l->Lese_Alle_Daten()) << l->LastMessage().toStdString();
        dml = std::make_unique<TDML>(&conn());
        dml->lehrerDaten = l->Datenquelle();
        dml->hatRecht = [this](int r) { return rechte.contains(r); };
        fenster = std::make_unique<TFrm_LehrerBearbeiten>(l, dml.get());
        fenster->Logik().dsgvoZeigen = dsgvo;
        fenster->FormShow();
        return fenster.get();
    }
    db::Query *lehrerDaten() { return fenster->Logik().lehrer(); }
    // False means that the teacher wasn't found or that the move was refused, for example because
    // a row being typed can't be stored. Tests that go on working with the teacher therefore
    // assert the result.
    bool aufLehrer(int id) { return lehrerDaten()->locate(QStringLiteral("ID"), id); }
    // The whole text must match. Messages pile up over a test, so one that checks for absence, or
    // for a second showing, has to clear meldungen before the action.
    bool hatMeldung(const QString &text) const
    {
        for (const auto &m : meldungen)
            if (m.text == text)
                return true;
        return false;
    }
    // The fixture of the statistics database: (ID, code, done).
    QString statistikDatei(const QList<std::tuple<int, QString, int>> &rows)
    {
        // Each call uses the same path and starts from an empty file. A connection still open on
        // the earlier file has to be closed before the next call, as the filter test does.
        const QString path = dir.filePath(QStringLiteral("StatistikDB.sqlite"));
        QFile::remove(path);
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = path;
        p.options.insert(QStringLiteral("create"), true);
        EXPECT_TRUE(c.open(p));
        EXPECT_TRUE(c.execute(QStringLiteral("create table VW_PLAUSIFEHLER (SCHUL_NR text, SATZART text, ID, "
                                             "FEHLER text, ERLEDIGT integer, FEHLERTEXT text)")));
        // Every row gets the school number 187240 and the record type Lehrkraft, so the rows
        // differ in teacher, code and the done flag alone. The error text is derived from the
        // code: L001 gives "Fehler L001".
        for (const auto &[id, code, erledigt] : rows)
            EXPECT_TRUE(
                c.execute(QStringLiteral("insert into VW_PLAUSIFEHLER values ('187240', 'Lehrkraft', ?, "
                                         "?, ?, ?)"),
                          {id, code, erledigt, QStringLiteral("Fehler ") + code}));
        return path;
    }

    // These are the rights of a test that doesn't set its own. What they open is spelled out in
    // the table of the rights test.
    QList<int> rechte{92, 93, 94, 95, 16};
    QString suchbegriff;
    QStringList anfragen;
    int sja = 0;
    QTemporaryDir dir;
    // The data module is declared before the window so that, even without TearDown, the window
    // that points to it is destroyed first.
    std::unique_ptr<TDML> dml;
    std::unique_ptr<TFrm_LehrerBearbeiten> fenster;
};

TEST_P(LehrerBearbeitenTest, RightsDecidePagesButtonsAndActions)
{
    // dsgvo is input like the rights; the five flags after it are what the editor must show and
    // allow.
    struct Fall
    {
        const char *name;
        QList<int> rechte;
        bool dsgvo;
        bool schulSeiten, einwilligungen, stunden, foto, loeschen;
    };
    // Read across: 92 allows the photo; with 16 added the consent page appears, but not when the
    // display setting is off. 94 opens the two school pages without letting hours be changed, 95
    // opens them and allows the hours, 93 allows deleting and nothing else.
    const Fall faelle[] = {
        {"92 only", {92}, true, false, false, false, true, false},
        {"92 with 16", {92, 16}, true, false, true, false, true, false},
        {"16 without the display setting", {92, 16}, false, false, false, false, true, false},
        {"94", {94}, true, true, false, false, false, false},
        {"95", {95}, true, true, false, true, false, false},
        {"93", {93}, true, false, false, false, false, true},
        {"none", {}, true, false, false, false, false, false},
    };
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll) "
             "values (5, 1, ?, 25)"),
         {sja});
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        rechte = f.rechte;
        TFrm_LehrerBearbeiten *w = editor(f.dsgvo);
        QTabWidget *pc = w->pcDetails;
        EXPECT_TRUE(pc->isTabVisible(pc->indexOf(w->tsBasisdaten)));
        EXPECT_EQ(pc->isTabVisible(pc->indexOf(w->tsSchulbezogen)), f.schulSeiten);
        EXPECT_EQ(pc->isTabVisible(pc->indexOf(w->tsZeitabhaengig)), f.schulSeiten);
        EXPECT_EQ(pc->isTabVisible(pc->indexOf(w->tsEinwilligungen)), f.einwilligungen);
        for (QPushButton *b :
             {w->btnNeuBerechnen, w->btnUnterrichtZeigen, w->btnEigeneSchule, w->btnFunktionenKatalog})
            EXPECT_EQ(b->isEnabled(), f.stunden) << b->objectName().toStdString();
        // isHidden tells the button's own state. isVisible would also be false when the page
        // around the button isn't the current one, so it could not tell a missing right from a
        // page in the background.
        EXPECT_EQ(!w->btnFotoLaden->isHidden(), f.foto);
        EXPECT_EQ(dml->qryAbschnitte->isReadOnly(), !f.stunden);
        // An action that is not in the toolbar counts the same as one that is there but invisible.
        bool loeschKnopf = false;
        for (QAction *a : w->navLehrer->actions())
            loeschKnopf = loeschKnopf || (a->objectName() == QLatin1String("actLoeschen") && a->isVisible());
        EXPECT_EQ(loeschKnopf, f.loeschen);

        // The actions ask the right again where they run.
        ASSERT_TRUE(aufLehrer(1));
        meldungen.clear();
        EXPECT_EQ(w->NavigatorBeforeAction(TLehrerNavAktion::Loeschen), f.loeschen);
        // With the right, this puts the own school's number into the term row but leaves the row
        // unposted. The value is checked in the data set and then cancelled, so it doesn't travel
        // along into the recalculation below.
        EXPECT_EQ(w->Logik().eigeneSchuleSetzen(), f.stunden);
        if (f.stunden) {
            EXPECT_EQ(dml->qryAbschnitte->fieldByName(QStringLiteral("StammschulNr"))->asString(),
                      QStringLiteral("187240"));
            dml->qryAbschnitte->cancel();
        }
        EXPECT_EQ(w->Logik().stundenNeuBerechnen(), f.stunden);
        // Only the recalculation writes the remaining hours.
        EXPECT_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten where ID=5")).isNull(),
                  !f.stunden);
        // The hours go back to null so that neither the next call nor the next case can pass on a
        // value left by this one.
        exec(QStringLiteral("update LehrerAbschnittsdaten set RestStd=null"));
        if (!f.stunden) {
            EXPECT_TRUE(hatMeldung(
                QStringLiteral("Sie haben nicht das Recht, die Stunden der Lehrkräfte zu berechnen.")));
        }
        meldungen.clear();
        // The run over all teachers is bound to the same right; its closing message "Fertig" shows
        // whether it got through.
        w->RecalculateHours();
        EXPECT_EQ(hatMeldung(QStringLiteral("Fertig")), f.stunden);
        exec(QStringLiteral("update LehrerAbschnittsdaten set RestStd=null"));
        if (dml->qryAbschnitte->state() != db::DatasetState::Browse)
            dml->qryAbschnitte->cancel();
        // The photo is inserted past the editor, so one exists for each case whatever its rights.
        // Deleting must then remove it with the right and leave it without.
        exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID, FotoBase64) values (1, ?)"),
             {lbJpegBase64()});
        antworten = {util::mrYes};
        EXPECT_EQ(w->Logik().fotoLoeschen(), f.foto);
        // Without the right the prepared yes may never be asked for. Left in the list it would
        // answer some later question.
        antworten.clear();
        EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), f.foto ? 0 : 1);
        exec(QStringLiteral("delete from LehrerFotos"));
        fenster.reset();
        dml.reset();
    }
}

TEST_P(LehrerBearbeitenTest, EnteringAPageMakesATermRowOnce)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID) values (5, 2, ?)"),
         {sja});
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=1")).toInt(),
              0);
    // The first page makes the row, the following two must find it and add nothing, so the count
    // is 1 after each step. The teacher merely being current made none, as the check before the
    // loop shows.
    for (QWidget *seite : {w->tsZeitabhaengig, w->tsBasisdaten, w->tsSchulbezogen}) {
        w->pcDetails->setCurrentWidget(seite);
        EXPECT_EQ(
            wert(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=1")).toInt(), 1);
    }
    EXPECT_EQ(
        wert(QStringLiteral("select Schuljahresabschnitts_ID from LehrerAbschnittsdaten where Lehrer_ID=1"))
            .toInt(),
        sja);
    // The new row is shown, with its term.
    EXPECT_EQ(dml->qryAbschnitte->recordCount(), 1);
    EXPECT_FALSE(w->lblSchuljahr->text().isEmpty());
    // A teacher with a row gets none more.
    ASSERT_TRUE(aufLehrer(2));
    // Teacher 2 already has row 5 for this term, so entering the page must leave the count at 1.
    w->pcDetails->setCurrentWidget(w->tsZeitabhaengig);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=2")).toInt(),
              1);
}

// A message about a field names it by the caption beside it, on the pages laid out as a form and
// on those laid out as a grid ("DatumZugang: ... ist kein gültiges Datum" was the column's name).
TEST_P(LehrerBearbeitenTest, FieldsAreNamedByTheirCaptions)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    // Every page is entered and the pending events are handled before the captions are read, so
    // the check sees the pages as a user would have them.
    for (QWidget *seite : {w->tsBasisdaten, w->tsSchulbezogen, w->tsZeitabhaengig}) {
        w->pcDetails->setCurrentWidget(seite);
        QApplication::processEvents();
    }
    const struct
    {
        db::Dataset *daten;
        const char *feld, *beschriftung;
    } faelle[] = {
        {lehrerDaten(), "Geburtsdatum", "Geburtsdatum*"},
        {lehrerDaten(), "DatumZugang", "Zugangsdatum"},
        {lehrerDaten(), "DatumAbgang", "Abgangsdatum"},
        {lehrerDaten(), "LBVNr", "LBV-Personalnr.*"},
        {lehrerDaten(), "GrundAbgang", "Abgangsgrund"},
        {dml->qryAbschnitte, "PflichtstdSoll", "Pflichtstd.-Soll (in 45-Min. Einheiten)*"},
    };
    for (const auto &f : faelle) {
        db::Field *feld = f.daten->findField(QString::fromLatin1(f.feld));
        ASSERT_NE(feld, nullptr) << f.feld;
        EXPECT_EQ(feld->displayLabel(), QString::fromUtf8(f.beschriftung)) << f.feld;
    }
}

// The hours of the term row show two decimals, as their display format "0.00" says.
TEST_P(LehrerBearbeitenTest, TermHoursShowTwoDecimals)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    // The values cover rounding and filling up: 1.256 becomes 1,26, a plain 2 becomes 2,00, and a
    // null stays an empty field instead of turning into 0,00.
    exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                        "PflichtstdSoll, MehrleistungStd, EntlastungStd, RestStd) values (5, 1, ?, 19.5, "
                        "2, 1.256, null)"),
         {sja});
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    w->pcDetails->setCurrentWidget(w->tsZeitabhaengig);
    QApplication::processEvents();
    const struct
    {
        const char *feld, *gezeigt;
    } faelle[] = {
        {"PflichtstdSoll", "19,50"}, {"MehrleistungStd", "2,00"}, {"EntlastungStd", "1,26"}, {"RestStd", ""}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.feld);
        auto *e = w->findChild<QLineEdit *>(QStringLiteral("edtSumme") + QLatin1String(f.feld));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), QLatin1String(f.gezeigt));
    }
    // What is typed is read the German way and shown in the format again.
    auto *soll = w->tsZeitabhaengig->findChild<QLineEdit *>(QStringLiteral("edtPflichtstdSoll"));
    ASSERT_NE(soll, nullptr);
    // setText clears the modified mark and doesn't emit editingFinished. Both are supplied by hand
    // so that the field takes the text for typed input.
    soll->setText(QStringLiteral("20,5"));
    soll->setModified(true);
    emit soll->editingFinished();
    ASSERT_TRUE(dml->qryAbschnitte->post()) << dml->qryAbschnitte->lastError().toStdString();
    QApplication::processEvents();
    // The typed "20,5" has to arrive as the number 20.5 and come back as "20,50"; a comma read
    // wrongly would show here as another number.
    EXPECT_DOUBLE_EQ(
        wert(QStringLiteral("select PflichtstdSoll from LehrerAbschnittsdaten where ID=5")).toDouble(), 20.5);
    EXPECT_EQ(soll->text(), QStringLiteral("20,50"));
}

TEST_P(LehrerBearbeitenTest, DeleteRefusedForSeveralMarkedTeachers)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    lehrer(3, QStringLiteral("MNO"), QStringLiteral("Meier"));
    TFrm_LehrerBearbeiten *w = editor();
    struct Fall
    {
        QList<int> zeilen;
        bool erlaubt;
    };
    // The numbers are grid rows, not teacher IDs. Two or three marked rows are refused; one marked
    // row, or none at all, is allowed.
    const Fall faelle[] = {{{0, 2}, false}, {{0, 1, 2}, false}, {{1}, true}, {{}, true}};
    for (const Fall &f : faelle) {
        w->grdLehrer->clearSelection();
        for (int z : f.zeilen)
            w->grdLehrer->selectionModel()->select(w->grdLehrer->model()->index(z, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        meldungen.clear();
        // NavigatorBeforeAction just decides whether the navigator may go on and deletes nothing,
        // so all three teachers are still there after the loop.
        EXPECT_EQ(w->NavigatorBeforeAction(TLehrerNavAktion::Loeschen), f.erlaubt) << f.zeilen.size();
        EXPECT_EQ(hatMeldung(QStringLiteral("Sie können nicht mehrere Lehrkräfte gleichzeitig löschen")),
                  !f.erlaubt);
    }
    EXPECT_EQ(anzahl(QStringLiteral("K_Lehrer")), 3);
    // A new teacher starts on the basic data page.
    w->pcDetails->setCurrentWidget(w->tsZeitabhaengig);
    // Inserting is allowed and also switches the page: it starts from the time-dependent page and
    // has to end on the basic data.
    EXPECT_TRUE(w->NavigatorBeforeAction(TLehrerNavAktion::Einfuegen));
    EXPECT_EQ(w->pcDetails->currentWidget(), w->tsBasisdaten);
}

TEST_P(LehrerBearbeitenTest, AllTeachersShowTheHiddenOnesGreyed)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("VER"), QStringLiteral("Versteckt"), QStringLiteral("-"));
    TFrm_LehrerBearbeiten *w = editor();
    EXPECT_EQ(lehrerDaten()->recordCount(), 1);
    // setChecked doesn't emit clicked, so the handler is called directly after it. The other check
    // box tests do the same.
    w->cbxSichtbar->setChecked(false);
    w->cbxSichtbarClick();
    ASSERT_EQ(lehrerDaten()->recordCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // The row is read by its number without moving the cursor, so painting and checking don't
        // change the current teacher.
        const bool versteckt =
            lehrerDaten()->rowValue(row, lehrerDaten()->fieldIndex(QStringLiteral("Sichtbar"))).toString() ==
            QLatin1String("-");
        QStyleOptionViewItem option;
        // The expected grey is the button brush of the same palette that is handed in, so the
        // comparison doesn't depend on the desktop's colours.
        option.palette = w->grdLehrer->palette();
        w->grdLehrer->OnGetCellParams(row, 0, option);
        EXPECT_EQ(option.backgroundBrush == option.palette.button(), versteckt) << row;
        // Selected cells keep the selection colour.
        QStyleOptionViewItem markiert;
        // For a selected cell the brush stays unset on both rows, also on the hidden teacher's; a
        // background set here would cover the selection.
        markiert.state |= QStyle::State_Selected;
        w->grdLehrer->OnGetCellParams(row, 0, markiert);
        EXPECT_EQ(markiert.backgroundBrush.style(), Qt::NoBrush);
    }
    w->cbxSichtbar->setChecked(true);
    w->cbxSichtbarClick();
    EXPECT_EQ(lehrerDaten()->recordCount(), 1);
}

TEST_P(LehrerBearbeitenTest, SearchFollowsTheSortChoice)
{
    // The names are crossed on purpose: "zan" begins the surname of teacher 2 and the code of
    // teacher 1. The teacher found thus tells which of the two columns was searched.
    lehrer(1, QStringLiteral("ZAN"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("ALB"), QStringLiteral("Zander"));
    TFrm_LehrerBearbeiten *w = editor();
    struct Fall
    {
        int sortierung;
        const char *begriff;
        int gefunden; // ID, 0: not found
        const char *titel;
    };
    // Upper and lower case don't matter, since "zan" finds Zander and ZAN. The term has to match
    // from the start: "lber" occurs inside Albers and is still not found.
    const Fall faelle[] = {
        {0, "zan", 2, "Nachname suchen"},
        {1, "zan", 1, "Kürzel suchen"},
        {1, "AL", 2, "Kürzel suchen"},
        {0, "lber", 0, "Nachname suchen"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.begriff);
        w->cbSortierung->setCurrentIndex(f.sortierung);
        lehrerDaten()->first();
        // The modal hook hands this text to the search as the user's input. The caption it records
        // must name the column being searched, and there must be exactly one question.
        suchbegriff = QString::fromUtf8(f.begriff);
        anfragen.clear();
        meldungen.clear();
        w->Search();
        EXPECT_EQ(anfragen, QStringList{QString::fromUtf8(f.titel)});
        if (f.gefunden) {
            EXPECT_EQ(lehrerDaten()->fieldByName(QStringLiteral("ID"))->asInteger(), f.gefunden);
        }
        EXPECT_EQ(hatMeldung(QStringLiteral("Suchbegriff nicht gefunden")), f.gefunden == 0);
    }
    // A sort choice without a search entry.
    w->Logik().liste()->SuchFeld = QStringLiteral("Nachname#Nachname");
    w->cbSortierung->setCurrentIndex(1);
    meldungen.clear();
    w->Search();
    EXPECT_TRUE(hatMeldung(QStringLiteral("Nach Internes Kürzel kann nicht gesucht werden")));
}

TEST_P(LehrerBearbeitenTest, StatisticsErrorFilterOnAFixture)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    lehrer(3, QStringLiteral("MNO"), QStringLiteral("Meier"));
    createDM_SDB();
    // The statistics module is global. A failed ASSERT returns from the test early, and the guard
    // frees the module on that path as well.
    struct Guard
    {
        ~Guard() { freeDM_SDB(); }
    } guard;
    TFrm_LehrerBearbeiten *w = editor();
    const int alle = lehrerDaten()->recordCount();
    // Ticking and the handler belong together, as setChecked alone doesn't raise the click.
    const auto ankreuzen = [w](bool an) {
        w->cbxStatistikFehler->setChecked(an);
        w->cbxStatistikFehlerClick();
    };

    // No complete check yet: no statistics file.
    ankreuzen(true);
    EXPECT_TRUE(hatMeldung(QStringLiteral("Es wurde noch keine Gesamtprüfung durchgeführt!")));
    // When the filter can't be applied, the tick is taken back and the list stays complete, so the
    // box never claims a filter that isn't active.
    EXPECT_FALSE(w->cbxStatistikFehler->isChecked());
    EXPECT_EQ(lehrerDaten()->recordCount(), alle);

    // Only done errors: nothing to show.
    const QString datei = statistikDatei({{1, QStringLiteral("L001"), 1}});
    ASSERT_TRUE(DM_SDB->Verbinden(datei));
    meldungen.clear();
    ankreuzen(true);
    // Only the stand-in took the hand-over here: the message says that nothing checked the data.
    EXPECT_TRUE(hatMeldung(QStringLiteral("Keine Fehlerhaften Datensätze gefunden\n\n") +
                           platform::TStatistikStandIn::NichtGeprueftText()));
    EXPECT_FALSE(w->cbxStatistikFehler->isChecked());
    // The next fixture replaces the file at the same path, so the connection has to let go of the
    // old one first.
    DM_SDB->conSDB->close();

    // Open errors of teachers 1 and 3; the ignore file is hostile and ignores teacher 3's code.
    statistikDatei({{1, QStringLiteral("L001"), 0},
                    {1, QStringLiteral("L002"), 0},
                    {3, QStringLiteral("L007"), 0},
                    {2, QStringLiteral("L001"), 1}});
    ASSERT_TRUE(DM_SDB->Verbinden(datei));
    QFile ignoriert(dir.filePath(QStringLiteral("LDSLehrerFehlerIgnorieren.txt")));
    ASSERT_TRUE(ignoriert.open(QIODevice::WriteOnly));
    // L007 takes out the one open error of teacher 3, and L002 leaves teacher 1 with L001. The
    // middle line holds a quote and SQL text and has to be treated as a code that matches nothing:
    // K_Lehrer keeps its three rows and the filter isn't widened.
    ignoriert.write("L007\r\nL002') or 1=1; drop table K_Lehrer; --\r\nL002\r\n");
    ignoriert.close();
    w->Logik().Ignorierdatei = ignoriert.fileName();
    meldungen.clear();
    ankreuzen(true);
    EXPECT_TRUE(w->cbxStatistikFehler->isChecked());
    EXPECT_EQ(anzahl(QStringLiteral("K_Lehrer")), 3);
    QList<int> ids;
    for (lehrerDaten()->first(); !lehrerDaten()->eof(); lehrerDaten()->next())
        ids << lehrerDaten()->fieldByName(QStringLiteral("ID"))->asInteger();
    // Teacher 2 has a done error alone and teacher 3 an ignored one, so teacher 1 remains.
    EXPECT_EQ(ids, QList<int>{1});
    // The error window follows the teacher and leaves out the ignored codes.
    lehrerDaten()->first();
    ASSERT_TRUE(w->frmFehler);
    EXPECT_EQ(w->frmFehler->lblName->text(), QStringLiteral("Albers, Eva"));
    db::Dataset *fehler = w->frmFehler->grdF->dataset();
    ASSERT_NE(fehler, nullptr);
    // Teacher 1 has the open errors L001 and L002. The second is on the ignore list and must be
    // missing from the window too, so filter and window apply the same list.
    QStringList codes;
    for (fehler->first(); !fehler->eof(); fehler->next())
        codes << fehler->fieldByName(QStringLiteral("FEHLER"))->asString();
    EXPECT_EQ(codes, QStringList{QStringLiteral("L001")});

    // Unticking asks about the done errors; yes deletes them and the list comes back.
    antworten = {util::mrYes};
    ankreuzen(false);
    EXPECT_TRUE(hatMeldung(
        QStringLiteral("Sollen jetzt die als erledigt markierten Statistik-Fehler gelöscht werden?")));
    EXPECT_FALSE(w->frmFehler);
    EXPECT_EQ(lehrerDaten()->recordCount(), alle);
    // The done error of teacher 2 was still in the file until now, so a count of 0 shows that the
    // yes really deleted it.
    EXPECT_EQ(DM_SDB->conSDB->scalar(QStringLiteral("select count(*) from VW_PLAUSIFEHLER where ERLEDIGT=1"))
                  .toInt(),
              0);
}

TEST_P(LehrerBearbeitenTest, PhotoShownOnlyWhenItDecodes)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID, FotoBase64) values (1, ?)"), {lbJpegBase64()});
    // Teacher 2 has a photo row, but its text is no Base64. Moving from teacher 1 to him must hide
    // the picture rather than leave the previous teacher's face standing.
    exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID, FotoBase64) values (2, 'kein Base64!! ÄÖÜ')"));
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    EXPECT_FALSE(w->imgFoto->isHidden());
    EXPECT_FALSE(w->imgFoto->pixmap().isNull());
    ASSERT_TRUE(aufLehrer(2));
    EXPECT_TRUE(w->imgFoto->isHidden());
    EXPECT_FALSE(w->btnFotoLoeschen->isEnabled());

    struct Fall
    {
        QString text;
        bool bild;
    };
    // The list goes from good to nearly good: a line break inside the Base64 text is accepted,
    // while one foreign character in the middle makes the whole text invalid. The last entry is
    // correct Base64 of something that is no image, so decoding has to fail at the second stage.
    const QString jpeg = lbJpegBase64();
    QString umbrochen = jpeg;
    umbrochen.insert(20, QStringLiteral("\r\n"));
    const Fall faelle[] = {
        {jpeg, true},
        {umbrochen, true},
        {QString(), false},
        {QStringLiteral("%%%%"), false},
        {jpeg.left(jpeg.size() / 2) + QStringLiteral("*") + jpeg.mid(jpeg.size() / 2), false},
        {QString::fromLatin1(QByteArray("kein Bild").toBase64()), false}};
    for (const Fall &f : faelle) {
        QImage bild;
        EXPECT_EQ(TLehrerBearbeitenLogik::fotoDekodieren(f.text, bild), f.bild)
            << f.text.left(30).toStdString();
        // On failure the image passed in stays null, so a caller that looks at the image instead
        // of the result comes to the same answer.
        EXPECT_EQ(bild.isNull(), !f.bild);
    }
}

TEST_P(LehrerBearbeitenTest, InitialPasswordsMaskedAndOnlyWithTheRight)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    exec(QStringLiteral("insert into Lernplattformen (ID, Bezeichnung) values (4, 'Lernraum')"));
    exec(QStringLiteral(
        "insert into CredentialsLernplattformen (ID, Benutzername, Initialkennwort) values (9, "
        "'albers.e', 'Geheim123')"));
    // This row ties the three IDs together: teacher 1, platform 4 and the credential 9 with the
    // name and password inserted above.
    exec(QStringLiteral("insert into LehrerLernplattform (LehrerID, LernplattformID, CredentialID, "
                        "EinwilligungAbgefragt, EinwilligungNutzung) values (1, 4, 9, 1, 0)"));
    for (bool mitRecht : {true, false}) {
        SCOPED_TRACE(mitRecht);
        // Right 16 is present in both cases and 92 is the one that varies, so the difference in
        // the password column comes from 92.
        rechte = mitRecht ? QList<int>{92, 16} : QList<int>{16};
        TFrm_LehrerBearbeiten *w = editor();
        ASSERT_TRUE(aufLehrer(1));
        w->pcDetails->setCurrentWidget(w->tsEinwilligungen);
        QAbstractItemModel *m = w->grdLernplattform->model();
        ASSERT_EQ(m->rowCount(), 1);
        const int spalte =
            w->grdLernplattform->datasetModel()->columnForField(QStringLiteral("Initialkennwort"));
        ASSERT_GE(spalte, 0);
        // With the right the cell holds something, without it nothing. The loop below makes sure
        // that this something is not the password, in no column of the row.
        const QString gezeigt = m->index(0, spalte).data().toString();
        EXPECT_EQ(gezeigt.isEmpty(), !mitRecht);
        // The password itself is in no cell, whatever the right.
        for (int c = 0; c < m->columnCount(); ++c)
            EXPECT_NE(m->index(0, c).data().toString(), QStringLiteral("Geheim123"));
        // The user name is shown in both cases; the right governs the password column alone.
        EXPECT_EQ(
            m->index(0, w->grdLernplattform->datasetModel()->columnForField(QStringLiteral("Benutzername")))
                .data()
                .toString(),
            QStringLiteral("albers.e"));
        fenster.reset();
        dml.reset();
    }
}

TEST_P(LehrerBearbeitenTest, ContactLinksKeepOnlyWhatFits)
{
    struct Telefon
    {
        const char *vorwahl, *nummer, *pfad;
    };
    // Digits, plus, star and hash stay and everything else goes: the prefix 0 and "(0251) 12-34 5"
    // give 0025112345. A number without any digit gives an empty link even with a prefix, so the
    // prefix alone is never dialled.
    const Telefon telefone[] = {{"0", "(0251) 12-34 5", "0025112345"},
                                {"", "+49 251 *31#", "+49251*31#"},
                                {"", "javascript:alert(1)", "1"},
                                {"0", "keine Nummer", ""},
                                {"", "", ""}};
    for (const Telefon &t : telefone) {
        const QUrl url =
            TLehrerBearbeitenLogik::telefonUrl(QString::fromUtf8(t.vorwahl), QString::fromUtf8(t.nummer));
        EXPECT_EQ(url.isEmpty(), !*t.pfad) << t.nummer;
        // The hash has a meaning of its own in a URL. It has to be part of the path; as the start
        // of a fragment it would cut "*31#" short.
        if (*t.pfad) {
            EXPECT_EQ(url.scheme(), QStringLiteral("tel"));
            EXPECT_EQ(url.path(), QString::fromUtf8(t.pfad));
            EXPECT_TRUE(url.fragment().isEmpty());
        }
    }
    struct Mail
    {
        const char *adresse;
        bool gut;
    };
    // Blanks around an address are trimmed, one inside makes it invalid. A question mark is
    // refused because in a mailto link it would start further fields such as cc.
    const Mail mails[] = {{"eva.albers@schule.de", true},
                          {" eva@schule.de ", true},
                          {"eva@schule.de?cc=x@y.de", false},
                          {"eva", false},
                          {"a b@c.de", false}};
    for (const Mail &m : mails) {
        const QUrl url = TLehrerBearbeitenLogik::mailUrl(QString::fromUtf8(m.adresse));
        EXPECT_EQ(!url.isEmpty(), m.gut) << m.adresse;
        if (m.gut) {
            EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        }
    }

    // A double-click on the phone field dials through the link.
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    exec(QStringLiteral("update K_Lehrer set Tel='0251 / 123', EMailDienstlich='eva@schule.de' where ID=1"));
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    QList<QUrl> geoeffnet;
    // The hook takes the links instead of handing them to the desktop, so the test can look at
    // them and no dialler or mail program opens.
    w->OnLinkOeffnen = [&geoeffnet](const QUrl &u) { geoeffnet.append(u); };
    auto *tel = w->findChild<QLineEdit *>(QStringLiteral("edtTel"));
    auto *mail = w->findChild<QLineEdit *>(QStringLiteral("edtEMailDienstlich"));
    ASSERT_TRUE(tel && mail);
    QTest::mouseDClick(tel, Qt::LeftButton);
    QTest::mouseDClick(mail, Qt::LeftButton);
    ASSERT_EQ(geoeffnet.size(), 2);
    // The blanks and the slash of "0251 / 123" are gone, so the double-click uses the same
    // clean-up as the table above.
    EXPECT_EQ(geoeffnet.at(0).path(), QStringLiteral("0251123"));
    EXPECT_EQ(geoeffnet.at(1).toString(), QStringLiteral("mailto:eva@schule.de"));
}

TEST_P(LehrerBearbeitenTest, ListExportReadBack)
{
    // A failed import and a missing interpreter both give a result other than 0, and the test is
    // then skipped rather than failed.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    lehrer(3, QStringLiteral("VER"), QStringLiteral("Versteckt"), QStringLiteral("-"));
    TFrm_LehrerBearbeiten *w = editor();
    w->grdLehrer->clearSelection();
    const QString file = dir.filePath(QStringLiteral("lehrer.xlsx"));
    // Two requests come up: the file name is answered with the path, and the viewer gets its OK
    // click from inside the hook, because it is not run as a real dialog here.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::SaveFileName)
            return file;
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog))
            v->btnOKClick();
        return QVariant();
    });
    w->ExpOrtData();
    ASSERT_TRUE(QFile::exists(file));
    QProcess py;
    // The script prints the first sheet with one line per row and the cells joined by a bar; empty
    // cells become empty text. Reading with a foreign library shows that the file is valid for
    // others, not just for the program's own reader.
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(values_only=True):
    print('|'.join('' if v is None else str(v) for v in row))
)"),
                                                  file});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList zeilen =
        QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header and two visible teachers make three lines. The hidden third teacher must be
    // missing, since the export follows the list as shown.
    ASSERT_EQ(zeilen.size(), 3) << zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(zeilen.at(0).contains(QStringLiteral("Internes Kürzel")));
    EXPECT_TRUE(zeilen.at(1).contains(QStringLiteral("Albers")));
    EXPECT_TRUE(zeilen.at(2).contains(QStringLiteral("Xaver")));
    EXPECT_FALSE(zeilen.join(QString()).contains(QStringLiteral("Versteckt")));
}

TEST_P(LehrerBearbeitenTest, RefusedPostKeepsTheBasicDataPage)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    auto *kuerzel = w->findChild<QLineEdit *>(QStringLiteral("edtKuerzel"));
    ASSERT_TRUE(kuerzel);
    // The abbreviation is required: emptied, the teacher can't be posted and the page stays.
    kuerzel->setText(QString());
    kuerzel->setModified(true);
    emit kuerzel->editingFinished();
    // Edit state means that the emptied value has reached the data set but not the database.
    // Changing the page is what tries to post it.
    ASSERT_EQ(lehrerDaten()->state(), db::DatasetState::Edit);
    w->pcDetails->setCurrentWidget(w->tsSchulbezogen);
    // The refused post takes the page change back, so the user stays with the field to be
    // corrected. The database still has ABC.
    EXPECT_EQ(w->pcDetails->currentWidget(), w->tsBasisdaten);
    EXPECT_EQ(wert(QStringLiteral("select Kuerzel from K_Lehrer where ID=1")).toString(),
              QStringLiteral("ABC"));
    // A valid value is posted on leaving.
    kuerzel->setText(QStringLiteral("ABD"));
    kuerzel->setModified(true);
    emit kuerzel->editingFinished();
    // With ABD the same page change succeeds and stores the value on the way.
    w->pcDetails->setCurrentWidget(w->tsSchulbezogen);
    EXPECT_EQ(w->pcDetails->currentWidget(), w->tsSchulbezogen);
    EXPECT_EQ(wert(QStringLiteral("select Kuerzel from K_Lehrer where ID=1")).toString(),
              QStringLiteral("ABD"));
}

TEST_P(LehrerBearbeitenTest, PhotoFileThatIsNoImageIsRefused)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    QFile keinBild(dir.filePath(QStringLiteral("foto.jpg")));
    ASSERT_TRUE(keinBild.open(QIODevice::WriteOnly));
    // The name ends in .jpg and the content begins like a GIF, yet it is plain text. Neither the
    // ending nor the first bytes may be enough; the file has to decode as an image.
    keinBild.write("GIF89a, aber eigentlich nur Text");
    keinBild.close();
    QFile bild(dir.filePath(QStringLiteral("echt.jpg")));
    ASSERT_TRUE(bild.open(QIODevice::WriteOnly));
    bild.write(QByteArray::fromBase64(lbJpegBase64().toLatin1()));
    bild.close();
    QString datei;
    QString filter;
    // datei is captured by reference, so the next click gets whatever file the test has set by
    // then. The filter is noted to check which endings the dialog offers.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::OpenFileName) {
            filter = r.filter;
            return datei;
        }
        return QVariant();
    });
    datei = keinBild.fileName();
    w->btnFotoLadenClick();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.jpg")));
    EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), 0);
    EXPECT_TRUE(w->imgFoto->isHidden());
    EXPECT_FALSE(meldungen.empty());
    datei = bild.fileName();
    w->btnFotoLadenClick();
    EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), 1);
    EXPECT_FALSE(w->imgFoto->isHidden());
    // Without the photo right nothing is stored, whatever the buttons show.
    exec(QStringLiteral("delete from LehrerFotos"));
    // The window stays open while the right disappears, and the handler is called directly. The
    // right must therefore be checked in the handler, and the photo that was fine a moment ago
    // isn't stored.
    rechte = {95};
    meldungen.clear();
    w->btnFotoLadenClick();
    EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), 0);
    EXPECT_TRUE(hatMeldung(QStringLiteral("Sie haben nicht das Recht, Fotos zu ändern.")));
}

TEST_P(LehrerBearbeitenTest, SchoolFunctionsCatalogueInTheGenericEditor)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID) values (5, 1, ?)"),
         {sja});
    exec(QStringLiteral("delete from K_Schulfunktionen"));
    // One function is visible and one hidden, so the pick list can show that it leaves out the
    // hidden one.
    exec(QStringLiteral(
        "insert into K_Schulfunktionen (ID, Bezeichnung, Sichtbar) values (1, 'Fachleitung', '+'), "
        "(2, 'Alt', '-')"));
    TFrm_LehrerBearbeiten *w = editor();
    // The editor adds a function; afterwards the pick list shows the visible ones with it.
    struct Host : TCatalogHost
    {
        // The host stands in for the real catalogue editor: it notes what it was asked to edit,
        // lets aendern change the table as a user would, and reports success so that the caller
        // reads the list again.
        QStringList captions, felder;
        QString tabelle;
        std::function<void()> aendern;
        bool runCatalogEditor(TBasisObjekt &o, TKatalogEditorModus, const QString &caption) override
        {
            captions << caption;
            felder = o.Felder();
            tabelle = o.Tabellenname();
            aendern();
            return true;
        }
    } host;
    host.aendern = [this] {
        exec(QStringLiteral(
            "insert into K_Schulfunktionen (ID, Bezeichnung, Sichtbar) values (3, 'Beratung', '+')"));
    };
    // The global host pointer refers to a local object here. It is set back to null right after
    // the click so that nothing keeps a pointer past the end of the test.
    SetCatalogHost(&host);
    w->btnFunktionenKatalogClick();
    SetCatalogHost(nullptr);
    EXPECT_EQ(host.captions, QStringList{QStringLiteral("schulinterne Funktionen bearbeiten")});
    EXPECT_EQ(host.felder, (QStringList{QStringLiteral("Bezeichnung;schulinterne Funktion;+;+"),
                                        QStringLiteral("Sichtbar;Sichtbar;+;+")}));
    EXPECT_EQ(host.tabelle, QStringLiteral("K_Schulfunktionen"));
    QStringList liste;
    // The list is looked up by the column of Funktion_ID; without a model the column is -1, which
    // yields no entries to compare instead of a crash.
    for (const auto &[id, text] : w->grdFunktionen->valueList(
             w->grdFunktionen->datasetModel()
                 ? w->grdFunktionen->datasetModel()->columnForField(QStringLiteral("Funktion_ID"))
                 : -1))
        liste << text;
    // The function added in the editor, with ID 3, comes before Fachleitung with ID 1, so the list
    // is ordered by text. The hidden "Alt" is missing.
    EXPECT_EQ(liste, (QStringList{QStringLiteral("Beratung"), QStringLiteral("Fachleitung")}));
    // Without the hours right the catalogue does not open.
    rechte = {92};
    fenster.reset();
    dml.reset();
    w = editor();
    SetCatalogHost(&host);
    w->btnFunktionenKatalogClick();
    SetCatalogHost(nullptr);
    // The count is still the one from the first click, so the host wasn't called again.
    EXPECT_EQ(host.captions.size(), 1);
}

TEST_P(LehrerBearbeitenTest, TeachingDialogOfTheTermRowThenRecalculated)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll) "
             "values (5, 1, ?, 25)"),
         {sja});
    struct Fall
    {
        QList<int> rechte;
        int antwort;
        bool dialog, berechnet;
    };
    // Right 95 opens the dialog, and accepting it recalculates the hours while rejecting leaves
    // them. With 94 the dialog doesn't appear at all, so the prepared answer is not used.
    const Fall faelle[] = {{{92, 95}, QDialog::Accepted, true, true},
                           {{92, 95}, QDialog::Rejected, true, false},
                           {{92, 94}, QDialog::Accepted, false, false}};
    for (const Fall &f : faelle) {
        rechte = f.rechte;
        TFrm_LehrerBearbeiten *w = editor();
        // The teaching dialog works with the global data module. It is pointed at this test's
        // module for the click and put back afterwards, before that module is destroyed.
        TDML *vorher = DML;
        DML = dml.get();
        ASSERT_TRUE(aufLehrer(1));
        qint64 gezeigt = 0;
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            // The hook sees the dialog before it would be shown and notes which term it was opened
            // for. That is the ID of the term itself, not the ID 5 of the teacher's term row. A
            // value of 0 means the dialog never came.
            if (auto *u = qobject_cast<TFrm_LehrerUnterricht *>(r.dialog)) {
                gezeigt = u->FAbschnittID;
                return f.antwort;
            }
            return QVariant();
        });
        w->btnUnterrichtZeigenClick();
        DML = vorher;
        EXPECT_EQ(gezeigt, f.dialog ? sja : 0);
        EXPECT_EQ(wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten where ID=5")).isNull(),
                  !f.berechnet);
        exec(QStringLiteral("update LehrerAbschnittsdaten set RestStd=null"));
        fenster.reset();
        dml.reset();
    }
}

// The run over all teachers stores each one's hours as the single teacher's recalculation does,
// in the school's lesson length, for teachers one after another with and without grade rows.
TEST_P(LehrerBearbeitenTest, AllTeachersHoursAsEachAloneInTheLessonLength)
{
    // At 60 minutes the conversion to 45-minute units changes every sum other than zero, so a path
    // that forgets it can't pass.
    exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=60"));
    exec(QStringLiteral("insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse) values (901, ?, '9x')"),
         {sja});
    // teacher, his grade rows' hours (each for a student of his own), his course hours
    const struct
    {
        int id;
        QList<int> stunden;
        int kurs;
    } faelle[] = {{1, {4, 4, 2}, 3}, {2, {}, 0}, {3, {5}, 0}, {4, {}, 2}};
    // One running number serves as ID of the student, his term row and his grade row, so the three
    // tables match up without a lookup.
    int zeile = 900;
    for (const auto &f : faelle) {
        lehrer(f.id, QStringLiteral("L%1").arg(f.id), QStringLiteral("Lehrer%1").arg(f.id));
        exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                            "PflichtstdSoll) values (?, ?, ?, 25)"),
             {10 + f.id, f.id, sja});
        // The subject rises with each row of a teacher, so his rows are separate teaching groups.
        // Otherwise the two rows of 4 hours could be taken for two students of one group and
        // counted once.
        int fach = 7;
        for (int std : f.stunden) {
            ++zeile;
            exec(QStringLiteral("insert into Schueler (ID, Status, Geloescht) values (?, 2, '-')"), {zeile});
            exec(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                "Schuljahresabschnitts_ID, Klassen_ID, WechselNr) values (?, ?, ?, 901, 0)"),
                 {zeile, zeile, sja});
            exec(QStringLiteral(
                     "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                     "Wochenstunden) values (?, ?, ?, ?, ?)"),
                 {zeile, zeile, fach++, f.id, std});
        }
        if (f.kurs)
            exec(QStringLiteral("insert into Kurse (ID, KurzBez, Lehrer_ID, Schuljahresabschnitts_ID, "
                                "WochenstdKL) values (?, 'K', ?, ?, ?)"),
                 {900 + f.id, f.id, sja, f.kurs});
    }
    TFrm_LehrerBearbeiten *w = editor();
    QMap<int, double> einzeln;
    // The single results are taken before the run over all teachers writes anything, so the
    // comparison is between two independent calculations.
    for (const auto &f : faelle) {
        ASSERT_TRUE(aufLehrer(f.id));
        einzeln[f.id] = w->Logik().liste()->UnterrichtsStunden(sja);
    }
    EXPECT_EQ(w->Logik().alleStundenBerechnen(), 4);
    for (const auto &f : faelle) {
        double erwartet = f.kurs;
        for (int std : f.stunden)
            erwartet += std; // each row a group of its own
        // Teacher 1: 4 + 4 + 2 from grade rows and 3 from the course are 13 lessons of 60 minutes,
        // that is 13 * 60 / 45, about 17.33 units. With 25 compulsory hours about 7.67 remain. The
        // sum is a double, so nothing is cut off in the division.
        erwartet = erwartet * 60 / 45;
        EXPECT_DOUBLE_EQ(einzeln.value(f.id), erwartet) << f.id;
        EXPECT_DOUBLE_EQ(
            wert(QStringLiteral("select UnterrichtsStd from LehrerAbschnittsdaten where ID=?"), {10 + f.id})
                .toDouble(),
            erwartet)
            << f.id;
        EXPECT_DOUBLE_EQ(
            wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten where ID=?"), {10 + f.id})
                .toDouble(),
            25 - erwartet)
            << f.id;
    }
}

// The recount reads the sums from the database: a term row or hour row still being typed goes
// there first; one that is refused stops the recount with its reason and changes nothing.
TEST_P(LehrerBearbeitenTest, RecountTakesTheRowsBeingTyped)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll) "
             "values (5, 1, ?, 25)"),
         {sja});
    // These 2 extra hours are stored from the start and part of every expected result, so a
    // recount that sees just the row being typed would give the wrong sum.
    exec(QStringLiteral("insert into LehrerMehrleistung (ID, Abschnitt_ID, Lehrer_ID, MehrleistungsgrundKrz, "
                        "MehrleistungStd) values (1, 5, 1, '100', 2)"));
    struct Fall
    {
        const char *name;
        QVariant soll;  // typed into the term row; null: untouched
        QVariant extra; // hours of an extra-hours row being typed; null: none
        QString grund;  // its reason
        bool alle;      // the run over all teachers instead of "Neu berechnen"
        QVariant rest;  // stored rest hours afterwards (null: nothing written)
        QString meldung;
    };
    // The rest is the compulsory hours plus the extra ones, as the teacher has no lessons: 26 + 2
    // is 28, 27 + 2 is 29, and 25 + 2 + 3 is 30. A null rest says that the recount stopped before
    // writing.
    const Fall faelle[] = {
        {"compulsory hours typed", 26, {}, {}, false, 28.0, {}},
        {"compulsory hours typed, all teachers", 27, {}, {}, true, 29.0, {}},
        {"extra hours row typed", {}, 3, QStringLiteral("110"), false, 30.0, {}},
        {"extra hours row without reason",
         {},
         3,
         {},
         false,
         {},
         QStringLiteral("Das Feld \"Grund\" muss einen Wert haben.")},
        {"extra hours row without reason, all teachers",
         {},
         3,
         {},
         true,
         {},
         QStringLiteral("Das Feld \"Grund\" muss einen Wert haben.")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case starts from 25 compulsory hours, no rest and the one stored extra row;
        // otherwise the 26, 27 or third hour row of an earlier case would go into the next sum.
        exec(QStringLiteral("update LehrerAbschnittsdaten set PflichtstdSoll=25, RestStd=null"));
        exec(QStringLiteral("delete from LehrerMehrleistung where ID<>1"));
        TFrm_LehrerBearbeiten *w = editor();
        ASSERT_TRUE(aufLehrer(1));
        w->pcDetails->setCurrentWidget(w->tsZeitabhaengig);
        if (!f.soll.isNull()) {
            // The value is set but not posted. The recount would still read 25 from the database
            // if it didn't store the row itself first.
            ASSERT_TRUE(dml->qryAbschnitte->edit());
            dml->qryAbschnitte->fieldByName(QStringLiteral("PflichtstdSoll"))->setValue(f.soll);
        }
        if (!f.extra.isNull()) {
            db::Query *m = dml->qryLehrerMehrleistung;
            ASSERT_TRUE(m->append());
            // Leaving the reason out makes the row impossible to store, which is the case where
            // the recount has to stop.
            if (!f.grund.isEmpty())
                m->fieldByName(QStringLiteral("MehrleistungsgrundKrz"))->setValue(f.grund);
            m->fieldByName(QStringLiteral("MehrleistungStd"))->setValue(f.extra);
        }
        meldungen.clear();
        if (f.alle)
            w->RecalculateHours();
        else
            w->btnNeuBerechnenClick();
        const QVariant rest = wert(QStringLiteral("select RestStd from LehrerAbschnittsdaten where ID=5"));
        // Null is compared first, because a null turns into the number 0 and would look like a
        // real result.
        EXPECT_EQ(rest.isNull(), f.rest.isNull());
        if (!f.rest.isNull()) {
            EXPECT_DOUBLE_EQ(rest.toDouble(), f.rest.toDouble());
        }
        if (f.meldung.isEmpty()) {
            // "Fertig" belongs to the run over all teachers; recalculating a single teacher
            // finishes without a message.
            EXPECT_EQ(hatMeldung(QStringLiteral("Fertig")), f.alle);
        } else {
            EXPECT_TRUE(hatMeldung(f.meldung));
            EXPECT_FALSE(hatMeldung(QStringLiteral("Fertig")));
            // the row stays for correcting
            EXPECT_EQ(dml->qryLehrerMehrleistung->state(), db::DatasetState::Insert);
            // The row is still open after the refusal. It is dropped here so that the editor isn't
            // closed with input that can't be stored.
            dml->qryLehrerMehrleistung->cancel();
        }
        fenster.reset();
        dml.reset();
    }
}

// Another teacher is shown only once the rows being typed on the pages are stored: one that is
// refused keeps the teacher, with the reason, instead of being dropped when the rows are read anew.
TEST_P(LehrerBearbeitenTest, TeacherChangeKeepsARowBeingTyped)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("XYZ"), QStringLiteral("Xaver"));
    // The term rows get the IDs 5 and 6, so the check at the end can tell under which teacher the
    // hour row was stored.
    for (int id : {1, 2})
        exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, "
                            "PflichtstdSoll) values (?, ?, ?, 25)"),
             {4 + id, id, sja});
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    w->pcDetails->setCurrentWidget(w->tsZeitabhaengig);
    db::Query *e = dml->qryLehrerEntlastung;
    ASSERT_TRUE(e->isActive());
    ASSERT_TRUE(e->append());
    // The hours are typed but the required reason is still missing, so the row can't be stored
    // yet. The same unfinished row serves for each way tried below.
    e->fieldByName(QStringLiteral("EntlastungStd"))->setValue(2.5);
    // each way to another teacher: the list, the record navigator, a new teacher
    const std::function<bool()> wege[] = {[&] { return aufLehrer(2); }, [&] { return lehrerDaten()->next(); },
                                          [&] { return lehrerDaten()->append(); }};
    for (const auto &weg : wege) {
        meldungen.clear();
        EXPECT_FALSE(weg());
        EXPECT_TRUE(hatMeldung(QStringLiteral("Das Feld \"Grund\" muss einen Wert haben.")));
        EXPECT_EQ(w->Logik().lehrerId(), 1);
        EXPECT_EQ(e->state(), db::DatasetState::Insert);
    }
    // With the reason filled in, the same move succeeds and stores the row on the way, without a
    // message.
    e->fieldByName(QStringLiteral("EntlastungsgrundKrz"))->setValue(QStringLiteral("200"));
    meldungen.clear();
    EXPECT_TRUE(aufLehrer(2));
    EXPECT_TRUE(meldungen.empty());
    // The row has to hang on term row 5 of teacher 1. Stored after the move instead of before, it
    // could end up with teacher 2.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerEntlastung where Abschnitt_ID=5 and "
                                  "EntlastungsgrundKrz='200'"))
                  .toInt(),
              1);
    // Storing the row also brings the sum in the term row up to date, although that teacher is no
    // longer the current one.
    EXPECT_DOUBLE_EQ(
        wert(QStringLiteral("select EntlastungStd from LehrerAbschnittsdaten where ID=5")).toDouble(), 2.5);
}

// The navigators of the detail grids say why a row is refused, named as its column is, and stay
// on it; a good row is stored by the same buttons.
TEST_P(LehrerBearbeitenTest, DetailNavigatorsNameTheRefusedField)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    TFrm_LehrerBearbeiten *w = editor();
    ASSERT_TRUE(aufLehrer(1));
    w->pcDetails->setCurrentWidget(w->tsSchulbezogen);
    // The buttons are found by object name, as the texts and icons say nothing reliable. An
    // unknown name gives a null pointer.
    const auto knopf = [](QToolBar *nav, const char *name) {
        for (QAction *a : nav->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return static_cast<QAction *>(nullptr);
    };
    const struct
    {
        QToolBar *nav;
        db::Query *daten;
        const char *feld;
        const char *titel;
    } grids[] = {{w->navLehraemter, dml->qryLehrerLehramt, "LehramtKrz", "Lehramt"},
                 {w->navLehrbef, dml->qryLehrerLehramtLehrbef, "LehrbefKrz", "Lehrbefähigung"},
                 {w->navFachr, dml->qryLehrerLehramtFachr, "FachrKrz", "Fachrichtung"}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.titel);
        // Saving, going back and inserting another row each have to store the open row first, so
        // each must report the missing code and stay on the row.
        for (const char *aktion : {"actSpeichern", "actZurueck", "actEinfuegen"}) {
            SCOPED_TRACE(aktion);
            // The field filled below is derived from the code's name: LehramtKrz becomes
            // LehramtAnerkennungKrz. The row then counts as typed in while its required code is
            // still empty.
            knopf(g.nav, "actEinfuegen")->trigger();
            ASSERT_EQ(g.daten->state(), db::DatasetState::Insert);
            // something typed, but not the required code
            g.daten
                ->fieldByName(QString::fromLatin1(g.feld).replace(QStringLiteral("Krz"),
                                                                  QStringLiteral("AnerkennungKrz")))
                ->setValue(QStringLiteral("1"));
            meldungen.clear();
            knopf(g.nav, aktion)->trigger();
            EXPECT_TRUE(hatMeldung(
                QStringLiteral("Das Feld \"%1\" muss einen Wert haben.").arg(QString::fromUtf8(g.titel))));
            EXPECT_EQ(g.daten->state(), db::DatasetState::Insert);
            // The refused row is dropped so that the next button starts with a fresh one.
            g.daten->cancel();
        }
        knopf(g.nav, "actEinfuegen")->trigger();
        g.daten->fieldByName(QString::fromLatin1(g.feld))->setValue(QStringLiteral("GY"));
        meldungen.clear();
        knopf(g.nav, "actSpeichern")->trigger();
        EXPECT_TRUE(meldungen.empty());
        EXPECT_EQ(g.daten->state(), db::DatasetState::Browse);
    }
    // One row per table: the good one. None of the refused attempts has left a row behind.
    EXPECT_EQ(anzahl(QStringLiteral("LehrerLehramt")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("LehrerLehramtLehrbef")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("LehrerLehramtFachr")), 1);

    // A learning-platform row: without its platform, and with one the teacher has already.
    exec(QStringLiteral("insert into Lernplattformen (ID, Bezeichnung) values (7, 'Lernraum')"));
    exec(QStringLiteral(
        "insert into LehrerLernplattform (ID, LehrerID, LernplattformID, EinwilligungAbgefragt) "
        "values (1, 1, 7, 0)"));
    w->pcDetails->setCurrentWidget(w->tsEinwilligungen);
    db::Query *lp = dml->qryLehrerLernplattformDaten;
    ASSERT_TRUE(lp->isActive());
    // The first round leaves the platform empty, the second picks platform 7, which the teacher
    // has from the row above. The second case needs its own message, because no field is empty
    // there.
    for (const QVariant &plattform : {QVariant(), QVariant(7)}) {
        SCOPED_TRACE(plattform.toString().toStdString());
        knopf(w->navLernplattform, "actEinfuegen")->trigger();
        ASSERT_EQ(lp->state(), db::DatasetState::Insert);
        if (!plattform.isNull())
            lp->fieldByName(QStringLiteral("LernplattformID"))->setValue(plattform);
        lp->fieldByName(QStringLiteral("EinwilligungNutzung"))->setValue(1);
        meldungen.clear();
        knopf(w->navLernplattform, "actSpeichern")->trigger();
        EXPECT_TRUE(hatMeldung(plattform.isNull()
                                   ? QStringLiteral("Das Feld \"Lernplattform\" muss einen Wert haben.")
                                   : QStringLiteral("Diesen Eintrag gibt es bei der Lehrkraft schon.")));
        EXPECT_EQ(lp->state(), db::DatasetState::Insert);
        lp->cancel();
    }
    // Both attempts were refused, so the row inserted by SQL is still the only one.
    EXPECT_EQ(anzahl(QStringLiteral("LehrerLernplattform")), 1);
}

// The pop-up entries of the teacher list follow the rights; the password entries need marks,
// copying onto the same teacher is refused, and a resubmission takes the marked teachers.
TEST_P(LehrerBearbeitenTest, PopupEntriesOnMarkedTeachers)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    lehrer(2, QStringLiteral("BCD"), QStringLiteral("Berger"));
    // Password, sending and resubmission share one flag because they follow the same right. Right
    // 92 also shows the group entry, 75 shows the group entry alone, 95 the copying and 16 the two
    // consent entries.
    struct Fall
    {
        QList<int> rechte;
        bool kennwort, einwilligung, kopieren, gruppe;
    } faelle[] = {{{92}, true, false, false, true},
                  {{95}, false, false, true, false},
                  {{75}, false, false, false, true},
                  {{16}, false, true, false, false}};
    for (const Fall &f : faelle) {
        rechte = f.rechte;
        TFrm_LehrerBearbeiten *w = editor(true);
        // The entry for official mail addresses doesn't hang on any of these rights and is there
        // in each case.
        EXPECT_TRUE(w->mniMailDienstlich->isVisible());
        EXPECT_EQ(w->mniKennwort->isVisible(), f.kennwort);
        EXPECT_EQ(w->mniKennwortSenden->isVisible(), f.kennwort);
        EXPECT_EQ(w->mniWiedervorlage->isVisible(), f.kennwort);
        EXPECT_EQ(w->mniDSGVO->isVisible(), f.einwilligung);
        EXPECT_EQ(w->mniLernplattform->isVisible(), f.einwilligung);
        EXPECT_EQ(w->mniKopieren->isVisible(), f.kopieren);
        EXPECT_EQ(w->mniPersonengruppe->isVisible(), f.gruppe);
        EXPECT_FALSE(w->mniVorherigerAbschnitt->isVisible()) << "no action behind it";
    }

    rechte = {92, 95};
    TFrm_LehrerBearbeiten *w = editor(true);
    ASSERT_TRUE(aufLehrer(1));
    w->grdLehrer->clearSelection();
    // A current teacher exists, but the password entry doesn't fall back to him: without marks it
    // does nothing but say so. The resubmission below does fall back.
    w->mniKennwortClick(false);
    EXPECT_TRUE(hatMeldung(QStringLiteral("Kein Datensatz markiert")));
    w->mniKopierenClick();
    // Pasting becomes available once a teacher has been copied. Teacher 1 is both source and
    // target here, which has to be refused.
    EXPECT_TRUE(w->mniUebertragen->isEnabled());
    w->mniUebertragenClick();
    EXPECT_TRUE(hatMeldung(QStringLiteral("Daten können nicht auf sich SELBst kopiert werden")));

    QString ids;
    w->OnWiedervorlage = [&](const QString &t) { ids = t; };
    w->grdLehrer->clearSelection();
    w->mniWiedervorlageClick();
    EXPECT_EQ(ids, QStringLiteral("1")) << "no marks: the current teacher";
    w->grdLehrer->selectAll();
    // The marked teachers are handed over as one text with commas and no blanks, in the order of
    // the list.
    w->mniWiedervorlageClick();
    EXPECT_EQ(ids, QStringLiteral("1,2"));
    rechte = {95};
    // Cleared so that the "1,2" from the call before can't be mistaken for a new result.
    ids.clear();
    w->mniWiedervorlageClick();
    EXPECT_TRUE(ids.isEmpty()) << "the right is asked again where the entry runs";
}

// "Lehrer.txt" through the dialog the editor opens: the list shows the new teacher, the changed
// one has his name, and the hour sums of the term row follow the imported hour rows.
TEST_P(LehrerBearbeitenTest, ImportDialogThenListAndHourSumsFollow)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    // The import matches its records by LIDKrz. With ABC set, the first record changes this
    // teacher; NEU1 has no counterpart and becomes a new one.
    exec(QStringLiteral("update K_Lehrer set LIDKrz='ABC'"));
    const QString datei = dir.filePath(QStringLiteral("Lehrer.txt"));
    {
        // Builds a line with fixed columns: 100 blanks with the record type at the front, then
        // each text written over the blanks at its column. Columns count from 1, hence von - 1, so
        // {9, "ABC"} fills columns 9 to 11. Trimming takes off just the end, as the line starts
        // with the record type, and the columns keep their places.
        auto zeile = [](const char *art, std::initializer_list<std::pair<int, QString>> felder) {
            QString z = QString::fromLatin1(art).leftJustified(100, QLatin1Char(' '));
            for (const auto &[von, text] : felder)
                z.replace(von - 1, text.size(), text);
            return z.trimmed();
        };
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Windows-1252 bytes, as the statistics program writes them
        f.write(QStringList{zeile("61", {{9, "ABC"}, {13, "Albrecht"}, {38, "Jörg"}, {87, "25,5"}}),
                            zeile("61", {{9, "NEU1"}, {13, "Neumann"}, {38, "Ida"}, {87, "28"}}),
                            zeile("66", {{9, "ABC"}, {13, "2"}, {20, "110"}})}
                    .join(QStringLiteral("\r\n"))
                    .toLatin1());
    }
    TFrm_LehrerBearbeiten *w = editor();

    rechte = {92};
    // Without right 95 the import has to end with the message, before anything is read; the count
    // below proves that no teacher was added.
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return int(QDialog::Rejected); });
    w->ImpOrtData();
    EXPECT_TRUE(hatMeldung(QStringLiteral("Sie haben nicht das Recht, Lehrerdaten zu importieren.")));
    EXPECT_EQ(anzahl(QStringLiteral("K_Lehrer")), 1);

    rechte = {92, 95};
    // Starts as true so that the false expected below can come only from the dialog having been
    // opened and looked at.
    bool startFrei = true;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::OpenFileName)
            return datei;
        // The dialog is worked through inside the hook: choosing the file raises a second request,
        // which the branch above answers with the path, and then the import is started. The
        // dialog's own result is passed back as if the user had closed it.
        if (auto *d = qobject_cast<TFrm_LehrerImpOrt *>(r.dialog)) {
            startFrei = d->btnStart->isEnabled();
            d->btnDateiClick();
            d->btnStartClick();
            return d->result();
        }
        return QVariant();
    });
    w->ImpOrtData();
    EXPECT_FALSE(startFrei); // no file chosen yet
    bool abgeschlossen = false;
    // The closing message is compared by its beginning because more text may follow it.
    for (const auto &m : meldungen)
        abgeschlossen = abgeschlossen || m.text.startsWith(QStringLiteral("Import abgeschlossen"));
    EXPECT_TRUE(abgeschlossen);
    // The list in the window must have been read again after the import, or the new teacher could
    // not be found in it.
    ASSERT_TRUE(lehrerDaten()->locate(QStringLiteral("LIDKrz"), QStringLiteral("NEU1")));
    ASSERT_TRUE(aufLehrer(1));
    EXPECT_EQ(lehrerDaten()->fieldByName(QStringLiteral("Vorname"))->asString(), QStringLiteral("Jörg"));
    // The third record brings 2 extra hours for ABC. The sum in the term row has to follow,
    // although the test itself inserts no term row and never opens the row for editing.
    EXPECT_DOUBLE_EQ(conn()
                         .scalar(QStringLiteral("select MehrleistungStd from LehrerAbschnittsdaten where "
                                                "Lehrer_ID=1 and Schuljahresabschnitts_ID=?"),
                                 {sja})
                         .toDouble(),
                     2.0);
}

// "UVD.TXT erzeugen": only with right 42 (tested where it runs), the folder from the dialog, the
// wait window gone afterwards.
TEST_P(LehrerBearbeitenTest, UvdTxtIntoTheChosenFolderWithRight42)
{
    lehrer(1, QStringLiteral("ABC"), QStringLiteral("Albers"));
    TFrm_LehrerBearbeiten *w = editor();
    QStringList gefragt;
    // Each caption is kept, so the test can show that the folder was asked for once with the right
    // and not at all without it.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        gefragt << r.caption;
        return r.kind == ui::ModalRequest::Directory ? QVariant(dir.path()) : QVariant();
    });
    rechte = {92, 95};
    w->UVDErzeugen();
    EXPECT_TRUE(hatMeldung(QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")));
    // The right is checked before the folder is asked for: no dialog appeared and no file was
    // written.
    EXPECT_TRUE(gefragt.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("UVD.TXT"))));

    // Right 42 is enough by itself, and it takes effect in the window that is already open.
    rechte = {42};
    w->UVDErzeugen();
    EXPECT_EQ(gefragt, QStringList{QStringLiteral("Verzeichnis für UVD.TXT auswählen")});
    QFile f(dir.filePath(QStringLiteral("UVD.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\"Klasse\";\"TKM\";"));
    // A wait window left behind would stay in front of the editor after the export.
    EXPECT_EQ(ui::waitWindow(), nullptr);
}

// Tests written with TEST_P run only when the fixture is instantiated. This line does that for the
// database kinds, so each test above runs against each of them.
KATALOG_BACKENDS(LehrerBearbeitenTest);

} // namespace
