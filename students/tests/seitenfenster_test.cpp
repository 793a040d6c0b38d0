/*
 * Drives the side windows, photo handling, internal school change, status and term dialogs, and
 * progress displays of the global AktSchueler against a real database, once per database kind. The
 * fixture fills the tables, hooks the right check to a flag and registers a host that collects the
 * images sent to the main window. Tests usually put the student list on a row with listeAuf, call
 * AktSchueler, then compare widgets, collected images and rows read back by SQL. Messages shown to
 * the user land in gefragt, which tests clear before the call whose messages they count. Globals
 * set in SetUp must be undone in TearDown, because they point into the fixture.
 */
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "students/abschlussstatusdialog.h"
#include "students/abschnittwaehlendialog.h"
#include "students/schuelerhost.h"
#include "students/schuelerseitenfenster.h"
#include "students/tests/schuelertestsupport.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"
#include "ui/viewerform.h"
#include "ui/waitwindow.h"

using namespace schuelertest;

namespace {

// Stands in for the main window and keeps the images in order of arrival, so last() is what the
// window would show now. A null image means that no photo is displayed.
struct FotoHost : TSchuelerHost
{
    void hauptfensterFoto(const QImage &bild) override { bilder << bild; }
    QList<QImage> bilder;
};

// Encodes a plain one-colour picture in memory. Only the dimensions matter to the tests, as they
// compare sizes and never pixels.
QByteArray pngBild(int breite, int hoehe)
{
    QImage img(breite, hoehe, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer puffer(&bytes);
    // QImage::save writes only to a device that is open for writing.
    puffer.open(QIODevice::WriteOnly);
    img.save(&puffer, "PNG");
    return bytes;
}

// Reads the photo back from the table rather than from the display. Text that does not decode to a
// picture yields a null image, whose size is 0 x 0 and so fails the size comparisons.
QImage gespeichertesFoto(db::Connection &c, qint64 id)
{
    const QString text =
        c.scalar(QStringLiteral("SELECT FotoBase64 FROM SchuelerFotos WHERE Schueler_ID=?"), {id}).toString();
    // Base64 consists of ASCII characters, so toLatin1 loses nothing.
    return QImage::fromData(QByteArray::fromBase64(text.toLatin1()));
}

// Records the texts of the wait windows closed while it lives.
struct WarteBeobachter : QObject
{
    // A filter on the application object sees the events of all its widgets, so the observer needs
    // no pointer to a wait window that the tested call creates and closes itself.
    WarteBeobachter() { qApp->installEventFilter(this); }
    ~WarteBeobachter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The filter runs before the widget handles the event, so the label can still be read here
        // even if the window is destroyed right after hiding.
        if (e->type() == QEvent::Hide)
            if (auto *w = qobject_cast<TfmWait *>(o))
                texte << w->Label1->text();
        // False passes the event on; true would swallow it for the whole application.
        return false;
    }
    QStringList texte;
};

} // namespace

// Fixture for the tests below. It adds lists, groups, notes, a phone number and the own school to
// the data of SchuelerTest, and owns the objects that the globals refer to while a test runs.
class Seitenfenster : public SchuelerTest
{
protected:
    void SetUp() override
    {
        // setPath affects only QSettings objects created afterwards, so it has to come before the
        // base SetUp. User settings then go to the temporary folder instead of the real profile.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.filePath(QStringLiteral("user")));
        SchuelerTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the inserts below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // InternerWechsel copies these values into the student's LS columns; the internal change
        // test expects '123456' and 'BK' there.
        exec(
            "INSERT INTO EigeneSchule (SchulNr, Bezeichnung1, SchulformKrz, Schuljahresabschnitts_ID) VALUES "
            "('123456', 'Berufskolleg Kelvstadt', 'BK', 1)");
        // Together with ID 1 these make the three terms that the section dialog test counts. ID 1
        // must remain the newest of them, as that test expects it in first place.
        exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (2, 2025, 2), (3, 2025, 1)");
        // One public list and two private ones, of which only the third was made by 'Tester'.
        // Student 1 is put on all three, so a missing filter on Privat or Erzeuger would show up
        // as 'Fremde Liste'.
        exec("INSERT INTO SchuelerListe (ID, Bezeichnung, Privat, Erzeuger) VALUES (1, 'Förderkurs', '-', "
             "'Andere'), (2, 'Fremde Liste', '+', 'Andere'), (3, 'Meine Liste', '+', 'Tester')");
        exec(
            "INSERT INTO SchuelerListe_Inhalt (Liste_ID, Schueler_ID) VALUES (1, 1), (2, 1), (3, 1), (1, 2)");
        exec("INSERT INTO Personengruppen (ID, Gruppenname) VALUES (1, 'Chor'), (2, 'Elternrat')");
        // Person 1 is in both groups, once with kind 'S' and once with 'E'. The number alone does
        // not tell a student from another person, so the query must also check PersonArt.
        exec("INSERT INTO Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt) VALUES (1, 1, 1, "
             "'S'), "
             "(2, 2, 1, 'E')");
        exec("INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Allgemein')");
        exec("INSERT INTO SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Datum, Bemerkung) VALUES "
             "(1, 1, 1, '2026-09-01', 'Attest bis zu den Herbstferien')");
        exec("INSERT INTO SchuelerTelefone (ID, Schueler_ID, TelefonArt_ID, Telefonnummer, Bemerkung) VALUES "
             "(1, 1, 2, '0171 5550123', 'Mutter')");
        // Opened after the insert into K_Vermerkart, so that the new kind is among the rows read.
        ASSERT_TRUE(dm->qryVermerkArt->open());
        // EigeneSchuleObj is a raw global that works on this query. The fixture keeps the query
        // alive until after TearDown has deleted the object.
        schule = std::make_unique<db::Query>(&conn());
        EigeneSchuleObj = new TEigeneSchule(schule.get());
        EigeneSchuleObj->Lese_Daten(true);
        // Limit for the longer side of a stored photo; the sizes expected in the photo tests, such
        // as 100 x 67, follow from it.
        TessilSettings->FMaxPixelFoto = 100;
        // The second option decides whether the separate viewer is wanted; one test below switches
        // it off.
        TessilSettings->FFotoOptionen = TFotoOptionen{true, true};
        // Grants right 12 alone, and only while fotoRecht is set. The flag is read at each call,
        // so a test can give or take the right midway without installing the hook again.
        dm->hooks.hatRecht = [this](int recht) { return recht == 12 && fotoRecht; };
        SetSchuelerHost(&host);
    }
    // Undoes SetUp and must also cope with a SetUp that stopped early, hence the checks on shared
    // and AktSchueler.
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer to it must be gone before the
        // fixture is.
        SetSchuelerHost(nullptr);
        // Catches a trigger left by a test that ended between creating and dropping it; it would
        // make later photo writes fail. IF EXISTS lets this run after tests that created none.
        if (shared)
            conn().execute(QStringLiteral("DROP TRIGGER IF EXISTS foto_verweigert"));
        // The side windows are released while the student object and its data still exist, thus
        // before the base TearDown.
        if (AktSchueler)
            AktSchueler->SeitenfensterFreigeben();
        // Deleting a null pointer does nothing, so this also holds when SetUp returned before
        // creating the object.
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        SchuelerTest::TearDown();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<db::Query> schule;
    FotoHost host;
    // GoogleTest builds a new fixture for each test, so every test starts with the right granted.
    bool fotoRecht = true;
};

// Follows the Tag of a window through its life: 1 while it is in use, 2 once the user has closed
// it. Only an explicit request brings it from 2 back to 1; a change of student does not.
TEST_P(Seitenfenster, AClosedWindowStaysClosedOnAChangeOfStudentAndOpensOnRequest)
{
    struct Fall
    {
        const char *titel;
        std::function<void(bool)> zeigen;
        // Fetches the window through a function, because the member holds it only after zeigen has
        // run. The cast brings the three window classes to their common base.
        std::function<TSeitenfenster *()> fenster;
    };
    const Fall faelle[] = {
        {"Gruppenzugehörigkeit von ", [](bool f) { AktSchueler->GruppenZeigen(f); },
         [] { return static_cast<TSeitenfenster *>(AktSchueler->GruppenForm.data()); }},
        {"Vermerke von ", [](bool f) { AktSchueler->VermerkeZeigen(f); },
         [] { return static_cast<TSeitenfenster *>(AktSchueler->VermerkeForm.data()); }},
        {"Telefon-Nummern von ", [](bool f) { AktSchueler->TelNrZeigen(f); },
         [] { return static_cast<TSeitenfenster *>(AktSchueler->TelefonForm.data()); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.titel);
        listeAuf(1);
        f.zeigen(true);
        TSeitenfenster *w = f.fenster();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(w->Tag, 1);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(f.titel) + QStringLiteral("Anna Muster"));
        // Moved to a known place first, so that the placement stored on closing can be told from a
        // default position.
        w->move(40, 50);
        w->close();
        EXPECT_EQ(w->Tag, 2);
        // Stored for the user under the window's own key.
        const TDM1::Placement p = dm->PlatzierungLesen(w->PlacementKey());
        EXPECT_TRUE(p.valid);
        EXPECT_EQ(p.geometry.topLeft(), QPoint(40, 50));
        // Scrolling to student 2 would refresh a window in use. This one was closed, so it must
        // stay hidden and keep its Tag.
        ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 2));
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->Tag, 2);
        f.zeigen(true);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->Tag, 1);
        // The reopened window names Ben Abel, the student the list stands on now, not the one it
        // showed when it was closed.
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(f.titel) + QStringLiteral("Ben Abel"));
        // In use, it follows the list.
        ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 1));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(f.titel) + QStringLiteral("Anna Muster"));
        // The same object has served through closing and reopening, which is why w could be used
        // all along.
        EXPECT_EQ(f.fenster(), w);
        w->close();
    }
}

TEST_P(Seitenfenster, WindowsShowTheStudentsGroupsNotesAndPhones)
{
    listeAuf(1);
    AktSchueler->GruppenZeigen(true);
    TFrm_SchuelerGruppen *g = AktSchueler->GruppenForm;
    ASSERT_NE(g, nullptr);
    // Public lists and the user's own, not another user's private one; person groups as student only.
    QStringList listen, gruppen;
    // ok carries the result of first() and next(), so a failed move ends the loop as well as the
    // end of the data does.
    for (bool ok = g->qrySG()->first(); ok && !g->qrySG()->eof(); ok = g->qrySG()->next())
        listen << g->qrySG()->fieldByName(QStringLiteral("Bezeichnung"))->asString();
    for (bool ok = g->qryPG()->first(); ok && !g->qryPG()->eof(); ok = g->qryPG()->next())
        gruppen << g->qryPG()->fieldByName(QStringLiteral("Gruppenname"))->asString();
    EXPECT_EQ(listen, (QStringList{QStringLiteral("Förderkurs"), QStringLiteral("Meine Liste")}));
    EXPECT_EQ(gruppen, QStringList{QStringLiteral("Chor")});

    AktSchueler->VermerkeZeigen(true);
    TFrm_SchuelerVermerke *v = AktSchueler->VermerkeForm;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->grdVermerke->model()->rowCount(), 1);
    EXPECT_EQ(v->memVermerk->toPlainText(), QStringLiteral("Attest bis zu den Herbstferien"));

    AktSchueler->TelNrZeigen(true);
    TFrmSchuelerTelefon *t = AktSchueler->TelefonForm;
    ASSERT_NE(t, nullptr);
    // The landline number is a field of its own and does not come from SchuelerTelefone, where
    // SetUp stored only the mobile number.
    EXPECT_EQ(t->edFestnetz->text(), QStringLiteral("0251 123"));
    QAbstractItemModel *m = t->grdTelefon->model();
    ASSERT_EQ(m->rowCount(), 1);
    QStringList sichtbar;
    // Walks the columns by visual position and translates each to its logical index. The expected
    // list therefore checks the order on screen and leaves out hidden columns.
    for (int v2 = 0; v2 < m->columnCount(); ++v2) {
        const int c = t->grdTelefon->horizontalHeader()->logicalIndex(v2);
        if (!t->grdTelefon->isColumnHidden(c))
            sichtbar << m->headerData(c, Qt::Horizontal).toString() + QLatin1Char('=') +
                            m->data(m->index(0, c)).toString();
    }
    EXPECT_EQ(sichtbar, (QStringList{QStringLiteral("Nummer=0171 5550123"),
                                     QStringLiteral("Ansprechpartner=Mobilnummer"),
                                     QStringLiteral("Bemerkung=Mutter")}));
}

// Without marked rows the method takes the list's current student as "Name, Vorname"; with marked
// rows it writes one line per row, the visible columns joined by semicolons. The text is both
// returned and put on the clipboard.
TEST_P(Seitenfenster, CopyNamesTakesTheMarkedRowsOrTheCurrentStudent)
{
    listeAuf(1);
    DataGrid grid;
    grid.setDataset(liste());
    grid.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        const QString name = grid.fieldForColumn(c)->fieldName();
        // The expected lines hold just these two fields, so every other column is hidden.
        grid.setColumnHidden(c, name != QLatin1String("Name") && name != QLatin1String("Vorname"));
    }
    // Makes sure that nothing is marked, so the first call has to fall back on the current
    // student.
    grid.clearSelection();
    EXPECT_EQ(AktSchueler->CopyNamesToClipboard(&grid), QStringLiteral("Muster, Anna"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Muster, Anna"));
    // Finds the row of a student by reading values per row, without moving the list, whose
    // position is checked at the end. It gives -1 if the ID is absent.
    auto zeile = [&](qint64 id) {
        for (int r = 0; r < liste()->recordCount(); ++r)
            if (liste()->rowValue(r, liste()->fieldByName(QStringLiteral("ID"))->index()).toLongLong() == id)
                return r;
        return -1;
    };
    // In the order of marking; the list stays on its row and Automatic keeps its value.
    for (qint64 id : {2, 1})
        grid.selectionModel()->select(grid.model()->index(zeile(id), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The fields of a line follow the visual column order. The test works out which of the two
    // comes first instead of relying on a fixed layout.
    const int nameVorn =
        grid.horizontalHeader()->visualIndex(grid.datasetModel()->columnForField(QStringLiteral("Name"))) <
        grid.horizontalHeader()->visualIndex(grid.datasetModel()->columnForField(QStringLiteral("Vorname")));
    const QString erwartet =
        nameVorn ? QStringLiteral("Abel;Ben\nMuster;Anna") : QStringLiteral("Ben;Abel\nAnna;Muster");
    EXPECT_EQ(AktSchueler->CopyNamesToClipboard(&grid), erwartet);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), erwartet);
    EXPECT_EQ(liste()->fieldByName(QStringLiteral("ID"))->asLargeInt(), 1);
    EXPECT_FALSE(AktSchueler->Automatic);
    // The grid ends with this function while the list lives on, so the two are separated first.
    grid.setDataset(nullptr);
}

// Runs four changes in a row on the same student. The cases build on each other: apart from
// LSEntlassgrund nothing is reset between them, so their order matters.
TEST_P(Seitenfenster, InternalChangeRecordsTheOwnSchoolAndKeepsAutomatic)
{
    // The two classes get different kinds, so LSKlassenart reveals which class was recorded as the
    // previous one: VZ for class 2, from which Anna starts, and BS for class 1.
    exec("UPDATE Klassen SET Klassenart='VZ' WHERE ID=2");
    exec("UPDATE Klassen SET Klassenart='BS' WHERE ID=1");
    // The 'A' is there for the first case only. That change moves it to LSEntlassArt and clears
    // Entlassart, so the second case finds nothing to move and records an empty value.
    exec("UPDATE Schueler SET Entlassgrund=NULL, Entlassart='A', DurchschnittsNote='2,3' WHERE ID=1");
    // Anna moves from 5b to 5a and on within 5a; with repetition the previous school stays.
    const struct
    {
        bool automatic;
        const char *wiederholung;
        const char *lsGrund, *lsArt, *lsKlassenart;
    } faelle[] = {{false, "-", "Interner Wechsel", "A", "VZ"},
                  {true, "-", "Interner Wechsel", "", "BS"},
                  {true, "+", "", "", "BS"},
                  {false, "+", "", "", "BS"}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(std::string(f.automatic ? "Automatic " : "interactive ") + f.wiederholung);
        // Cleared so that 'Interner Wechsel' must come from the current case. With repetition it
        // has to stay empty, which shows that nothing was written.
        exec("UPDATE Schueler SET LSEntlassgrund=NULL WHERE ID=1");
        listeAuf(1);
        const QString abschnitte =
            QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=1");
        const int vorher = anzahl(abschnitte);
        // Set after listeAuf, so only the change itself runs in this mode. The method must leave
        // the flag as it found it, whether true or false.
        AktSchueler->Automatic = f.automatic;
        EXPECT_TRUE(AktSchueler->InternerWechsel(1, QLatin1String(f.wiederholung), true));
        EXPECT_EQ(AktSchueler->Automatic, f.automatic);
        // Put back for the list calls of the next case.
        AktSchueler->Automatic = false;
        // With or without repetition, a change adds exactly one section.
        EXPECT_EQ(anzahl(abschnitte), vorher + 1);
        EXPECT_EQ(liste()->fieldByName(QStringLiteral("ID"))->asLargeInt(), 1);
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(
            QStringLiteral(
                "SELECT LSEntlassgrund, LSEntlassArt, LSKlassenart, LSSchulNr, LSSchulform, LSSGL, "
                "LSVersetzung, Entlassart, DurchschnittsNote FROM Schueler WHERE ID=1"),
            rs));
        ASSERT_EQ(rs.rows.size(), 1);
        const QVariantList &z = rs.rows.first();
        // A NULL column reads as an empty string here, so "" in the table of cases accepts both.
        EXPECT_EQ(z[0].toString(), QLatin1String(f.lsGrund));
        EXPECT_EQ(z[1].toString(), QLatin1String(f.lsArt));
        EXPECT_EQ(z[2].toString(), QLatin1String(f.lsKlassenart));
        // In the repetition cases the school number is still the one recorded by the earlier
        // cases.
        EXPECT_EQ(z[3].toString(), QStringLiteral("123456"));
        EXPECT_EQ(z[4].toString(), QStringLiteral("BK"));
        EXPECT_TRUE(z[5].toString().startsWith(QStringLiteral("BK")));
        EXPECT_EQ(z[6].toString(), QStringLiteral("11"));
        // The leaving data belongs to the time before the change and must be cleared, not merely
        // copied.
        EXPECT_TRUE(z[7].isNull());
        EXPECT_TRUE(z[8].isNull());
    }
}

// Student 4 is refused: one message, no new section, no previous school, and the list is not left
// in edit mode.
TEST_P(Seitenfenster, InternalChangeOfALockedStudentWritesNothing)
{
    // Gives the student a section to move from, so that the refusal does not come from a lack of
    // one. The count below must remain at this single row.
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (14, 4, 1, 0, 0, 2, 1)");
    listeAuf(4);
    // Drops messages from opening the list, so that exactly the one refusal is counted.
    gefragt.clear();
    EXPECT_FALSE(AktSchueler->InternerWechsel(1, QStringLiteral("-"), true));
    EXPECT_FALSE(AktSchueler->Automatic);
    EXPECT_EQ(gefragt.size(), 1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=4")),
              1);
    EXPECT_TRUE(wert(QStringLiteral("SELECT LSSchulNr FROM Schueler WHERE ID=4")).isNull());
    EXPECT_EQ(liste()->state(), db::DatasetState::Browse);
}

TEST_P(Seitenfenster, PhotoIsStoredAtMaxPixelFotoAndOnlyWithRight12)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("foto.png"));
    {
        // The inner block closes the file, which writes out its buffer before FotoLaden reads it.
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngBild(300, 200));
    }
    // The refused case comes first, while the table still has no photo. A count of 0 then proves
    // that nothing was written.
    const struct
    {
        bool recht;
        bool gespeichert;
    } faelle[] = {{false, false}, {true, true}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.recht ? "right 12" : "no right");
        fotoRecht = f.recht;
        listeAuf(1);
        gefragt.clear();
        EXPECT_EQ(AktSchueler->FotoLaden(datei), f.gespeichert);
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFotos WHERE Schueler_ID=1")),
                  f.gespeichert ? 1 : 0);
        EXPECT_EQ(gefragt.size(), f.gespeichert ? 0 : 1);
    }
    // The longer side is cut to 100 and the other follows in proportion: 300 x 200 becomes 100 x
    // 66.67, rounded to 67.
    EXPECT_EQ(gespeichertesFoto(conn(), 1).size(), QSize(100, 67));
    EXPECT_EQ(wert(QStringLiteral("SELECT FotoVorhanden FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("+"));
    // Shown in the main window and in the viewer, which allows changes with the right.
    ASSERT_FALSE(host.bilder.isEmpty());
    EXPECT_EQ(host.bilder.last().size(), QSize(100, 67));
    ASSERT_NE(AktSchueler->ViewerForm, nullptr);
    EXPECT_TRUE(AktSchueler->ViewerForm->isVisible());
    EXPECT_TRUE(AktSchueler->ViewerForm->AllowModify());
    EXPECT_EQ(AktSchueler->ViewerForm->windowTitle(), QStringLiteral("Anna Muster"));

    // Scaling a stored large photo: refused without the right, stored at the size with it.
    exec("INSERT INTO SchuelerFotos (Schueler_ID, FotoBase64) VALUES (2, ?)",
         {QString::fromLatin1(pngBild(80, 400).toBase64())});
    // Here the height is the longer side: 80 x 400 shrinks to 20 x 100. The refused pass runs
    // first and must leave the original size.
    for (bool recht : {false, true}) {
        fotoRecht = recht;
        EXPECT_EQ(AktSchueler->FotoSkalieren(2), recht);
        EXPECT_EQ(gespeichertesFoto(conn(), 2).size(), recht ? QSize(20, 100) : QSize(80, 400));
    }
    // The right is still granted after the loop, so this refusal is due to the missing row.
    EXPECT_FALSE(AktSchueler->FotoSkalieren(3)); // no photo row

    // Removal needs the right too.
    fotoRecht = false;
    EXPECT_FALSE(AktSchueler->FotoLoeschen());
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFotos WHERE Schueler_ID=1")), 1);
    fotoRecht = true;
    // Removing the photo has three effects that must agree: the row is gone, the flag is '-', and
    // the host receives a null image.
    EXPECT_TRUE(AktSchueler->FotoLoeschen());
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFotos WHERE Schueler_ID=1")), 0);
    EXPECT_EQ(wert(QStringLiteral("SELECT FotoVorhanden FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("-"));
    EXPECT_TRUE(host.bilder.last().isNull());
}

// Tries files that cannot be read and writes that the database refuses. Each time FotoLaden must
// return false, leave no photo row and not set the flag. Unreadable files raise no message, a
// refused write raises exactly one.
TEST_P(Seitenfenster, PhotoThatCannotBeStoredLeavesNothingBehind)
{
    QTemporaryDir dir;
    // Writes a test file and returns its path. The file is closed when the function returns, so
    // its content is complete before it is loaded.
    auto datei = [&](const char *name, const QByteArray &inhalt) {
        const QString pfad = dir.filePath(QString::fromLatin1(name));
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return pfad;
    };
    const struct
    {
        QString pfad;
        QString verweigert; // the database refuses this statement ("INSERT ON SchuelerFotos")
        QString meldung;    // start of the one message shown
    } faelle[] = {
        {datei("leer.png", {}), {}, {}},
        {datei("kaputt.png", QByteArray("kein Bild, nur Text")), {}, {}},
        {dir.filePath(QStringLiteral("fehlt.png")), {}, {}},
        {datei("gut.png", pngBild(200, 200)), QStringLiteral("INSERT ON SchuelerFotos"),
         QStringLiteral("Fehler beim Speichern des Fotos: ")},
        // The flag cannot be set: the photo row goes back with it.
        {datei("gut2.png", pngBild(200, 200)), QStringLiteral("UPDATE ON Schueler"),
         QStringLiteral("Ein Datensatz der Tabelle \"Schueler\"")},
    };
    listeAuf(1);
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.pfad.toStdString());
        // A BEFORE trigger that always raises an error makes the chosen statement fail. The
        // databases differ in how a trigger signals an error: SQLite uses RAISE, MariaDB uses
        // SIGNAL with an SQLSTATE.
        if (!f.verweigert.isEmpty())
            exec(GetParam() == Kind::SQLite
                     ? QStringLiteral("CREATE TRIGGER foto_verweigert BEFORE %1 BEGIN "
                                      "SELECT RAISE(ABORT, 'verweigert'); END")
                           .arg(f.verweigert)
                     : QStringLiteral("CREATE TRIGGER foto_verweigert BEFORE %1 FOR EACH "
                                      "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='verweigert'")
                           .arg(f.verweigert));
        gefragt.clear();
        EXPECT_FALSE(AktSchueler->FotoLaden(f.pfad));
        // Dropped before the checks, so that neither a failed assertion nor the next case, which
        // reuses the name, meets the old trigger.
        if (!f.verweigert.isEmpty())
            conn().execute(QStringLiteral("DROP TRIGGER IF EXISTS foto_verweigert"));
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerFotos")), 0);
        // Compares against '+' only, as the flag may be NULL or '-' when there is no photo.
        EXPECT_NE(wert(QStringLiteral("SELECT FotoVorhanden FROM Schueler WHERE ID=1")).toString(),
                  QStringLiteral("+"));
        // A fatal check, because first() below must not be called on an empty list.
        ASSERT_EQ(gefragt.size(), f.meldung.isEmpty() ? 0 : 1);
        if (!f.meldung.isEmpty()) {
            EXPECT_TRUE(gefragt.first().startsWith(f.meldung)) << gefragt.first().toStdString();
        }
    }
}

// A group run deleted the photo of the student on the card: the renewed display shows none, in
// the main window or a viewer, whether the viewer is wanted or not.
TEST_P(Seitenfenster, TheRenewedDisplayShowsNoPhotoARunDeleted)
{
    // The second pass can insert the photo row again because the first one ended by deleting it.
    for (const bool separat : {false, true}) {
        SCOPED_TRACE(separat ? "with the viewer" : "main window only");
        TessilSettings->FFotoOptionen = TFotoOptionen{true, separat};
        exec("INSERT INTO SchuelerFotos (Schueler_ID, FotoBase64) VALUES (1, ?)",
             {QString::fromLatin1(pngBild(60, 80).toBase64())});
        exec("UPDATE Schueler SET FotoVorhanden='+' WHERE ID=1");
        listeAuf(1);
        AktSchueler->FotoZeigen();
        ASSERT_FALSE(host.bilder.isEmpty());
        EXPECT_EQ(host.bilder.last().size(), QSize(60, 80));
        // With the option off the viewer may not exist at all, so the pointer is tested before it
        // is used.
        EXPECT_EQ(AktSchueler->ViewerForm && AktSchueler->ViewerForm->isVisible(), separat);
        // what the run "Fotos löschen" writes
        exec("DELETE FROM SchuelerFotos WHERE Schueler_ID=1");
        exec("UPDATE Schueler SET FotoVorhanden='-' WHERE ID=1");
        // The rows were changed by plain SQL behind the loaded list, so the display can learn of
        // it only by reading again.
        AktSchueler->AnzeigeErneuern();
        EXPECT_TRUE(host.bilder.last().isNull());
        EXPECT_FALSE(AktSchueler->ViewerForm && AktSchueler->ViewerForm->isVisible());
    }
}

// Students 1 and 2 both carry the flag, but only 1 has a photo row. The display has to go by the
// row.
TEST_P(Seitenfenster, FlagWithoutPhotoRowShowsNoPhotoAndHidesTheViewer)
{
    exec("INSERT INTO SchuelerFotos (Schueler_ID, FotoBase64) VALUES (1, ?)",
         {QString::fromLatin1(pngBild(60, 80).toBase64())});
    exec("UPDATE Schueler SET FotoVorhanden='+' WHERE ID IN (1, 2)");
    listeAuf(1);
    AktSchueler->FotoZeigen();
    ASSERT_NE(AktSchueler->ViewerForm, nullptr);
    EXPECT_TRUE(AktSchueler->ViewerForm->isVisible());
    EXPECT_EQ(host.bilder.last().size(), QSize(60, 80));
    // Without the right the viewer offers no tools.
    fotoRecht = false;
    ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 2));
    AktSchueler->FotoZeigen();
    EXPECT_TRUE(host.bilder.last().isNull());
    // The viewer is hidden here but kept, and the same member shows it again for student 1.
    EXPECT_FALSE(AktSchueler->ViewerForm->isVisible());
    ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 1));
    AktSchueler->FotoZeigen();
    EXPECT_TRUE(AktSchueler->ViewerForm->isVisible());
    // The right was withdrawn while the viewer existed, so it has to be asked again on showing.
    EXPECT_FALSE(AktSchueler->ViewerForm->AllowModify());
    // Closed by the user: freed on the next showing.
    AktSchueler->ViewerForm->close();
    AktSchueler->FotoSeparatZeigen();
    EXPECT_EQ(AktSchueler->ViewerForm, nullptr);
}

// Answers the modal dialog from code. Accepting without a choice gives -1; the buttons at index 1
// and 2 give the statuses 8 and 9, so the index is not the status.
TEST_P(Seitenfenster, StatusDialogReturnsTheChosenStatus)
{
    const struct
    {
        int knopf; // -1: none clicked
        int status;
    } faelle[] = {{-1, -1}, {1, 8}, {2, 9}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.knopf);
        QString titel;
        // Called in place of the modal loop. It refers to titel and f of this pass, so it must not
        // stay installed beyond it. Other dialogs are simply answered with mrOk.
        ui::ModalAnswerer vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *dlg = qobject_cast<TFrm_AbschlussStatus *>(r.dialog);
            if (!dlg)
                return ui::mrOk;
            titel = dlg->windowTitle();
            if (f.knopf >= 0)
                dlg->rgRPStatus->findChildren<QRadioButton *>().at(f.knopf)->click();
            return QDialog::Accepted;
        });
        EXPECT_EQ(NeuenStatusErfragen(QStringLiteral("Muster, Anna")), f.status);
        EXPECT_EQ(titel, QStringLiteral("Muster, Anna"));
        // Reached even when a comparison fails, since the checks above are not fatal.
        ui::setModalAnswerer(vorher);
    }
}

TEST_P(Seitenfenster, SectionDialogOpensOnTheCurrentTerm)
{
    // Term 1 is the first entry and 3 is not, so the second pass shows that the dialog selects the
    // current term rather than its first row.
    for (int aktuell : {1, 3}) {
        exec("UPDATE EigeneSchule SET Schuljahresabschnitts_ID=?", {aktuell});
        // The object holds the school data in memory and would still report the old term after the
        // update.
        EigeneSchuleObj->Lese_Daten(true);
        // Keeps a pass from starting with the term query still open from the one before.
        dm->qrySchuljahresabschnitteDesc->close();
        TFrm_AbschnittWaehlen dlg;
        dlg.show();
        EXPECT_EQ(dlg.edJahr->count(), 3);
        EXPECT_EQ(dlg.edJahr->itemData(0).toInt(), 1); // newest first
        EXPECT_EQ(dlg.SJA_ID(), aktuell);
        EXPECT_EQ(dlg.SJA_Text(), dlg.edJahr->currentText());
        EXPECT_FALSE(dlg.SJA_Text().isEmpty());
        dlg.close();
    }
}

TEST_P(Seitenfenster, AdulthoodTestAdvancesTheProgressBarPerStudentAndResetsIt)
{
    // Born in 2000, both are well over 18 on the test date in 2026, so both count.
    exec("UPDATE Schueler SET Geburtsdatum='2000-01-01' WHERE ID IN (1, 2)");
    QProgressBar balken;
    QList<int> werte;
    QObject::connect(&balken, &QProgressBar::valueChanged, [&](int v) { werte << v; });
    AktSchueler->ProgressBar = &balken;
    EXPECT_EQ(AktSchueler->TesteVolljaehrig(QDate(2026, 12, 16)), 2);
    // The bar is local, so the student object must not keep pointing to it.
    AktSchueler->ProgressBar = nullptr;
    EXPECT_EQ(balken.maximum(), 2);
    // The list ends with 2 although the bar is reset afterwards, as QProgressBar::reset() does not
    // emit valueChanged.
    EXPECT_EQ(werte, (QList<int>{0, 1, 2}));
    EXPECT_EQ(balken.value(), balken.minimum() - 1); // reset at the end
}

TEST_P(Seitenfenster, CompulsorySchoolingShowsTheWaitWindowForSeveralStudents)
{
    listeAuf(1);
    for (const char *ids : {"1", "1,2"}) {
        SCOPED_TRACE(ids);
        // Created anew for each case, so texts from the previous one do not count.
        WarteBeobachter beobachter;
        EXPECT_GE(AktSchueler->SchulpflichtPruefen(false, QLatin1String(ids), false), 0);
        // The length tells one student from several: "1" has one character, "1,2" has three. This
        // works only because the single ID has one digit.
        EXPECT_EQ(beobachter.texte,
                  qstrlen(ids) > 1 ? QStringList{QStringLiteral("Schulpflicht prüfen")} : QStringList{});
        // The wait window has to be gone once the call returns, not just hidden.
        EXPECT_EQ(ui::waitWindow(), nullptr);
    }
}

TEST_P(Seitenfenster, Screenshots)
{
    // Rendering is optional and done for SQLite only; a second run would write the same file names
    // again.
    if (uitest::screenshotDir().isEmpty() || GetParam() != Kind::SQLite)
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    exec("INSERT INTO SchuelerFotos (Schueler_ID, FotoBase64) VALUES (1, ?)",
         {QString::fromLatin1(pngBild(120, 160).toBase64())});
    exec("UPDATE Schueler SET FotoVorhanden='+' WHERE ID=1");
    listeAuf(1);
    AktSchueler->GruppenZeigen(true);
    uitest::shootWindow(AktSchueler->GruppenForm, QStringLiteral("students-01-gruppen"));
    AktSchueler->VermerkeZeigen(true);
    uitest::shootWindow(AktSchueler->VermerkeForm, QStringLiteral("students-02-vermerke"));
    AktSchueler->TelNrZeigen(true);
    uitest::shootWindow(AktSchueler->TelefonForm, QStringLiteral("students-03-telefon"));
    AktSchueler->FotoZeigen();
    ASSERT_NE(AktSchueler->ViewerForm, nullptr);
    uitest::shootWindow(AktSchueler->ViewerForm, QStringLiteral("students-04-foto"));
    {
        // The dialogs are filled and shot directly, without a modal run, and each is destroyed
        // before the next is made.
        TFrm_AbschlussStatus dlg;
        dlg.setWindowTitle(QStringLiteral("Muster, Anna"));
        uitest::shootWindow(&dlg, QStringLiteral("students-05-abschlussstatus"));
    }
    {
        TFrm_AbschnittWaehlen dlg;
        uitest::shootWindow(&dlg, QStringLiteral("students-06-abschnittwaehlen"));
    }
}

// Runs each test above once per database kind and uses kindName to label the runs.
INSTANTIATE_TEST_SUITE_P(Kinds, Seitenfenster, testing::Values(Kind::SQLite, Kind::MariaDB), kindName);
