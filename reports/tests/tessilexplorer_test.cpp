// The report explorer offscreen on a template folder in a temporary directory: its actions by
// rights (buttons, keys, drops), paste and drop rules, renaming, new folders, sorting, the term
// chooser, the remembered values and deleting into a trash below XDG_DATA_HOME. Every dialog is
// answered through the modal answerer.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "platform/report/templatexml.h"
#include "reports/explorer/tessilexplorer.h"
#include "reports/explorer/zeichensatzwahl.h"
#include "reports/explorerhooks.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/msgdialog.h"
#include "ui/tests/screenshottesting.h"

namespace tessilexplorertest {

using namespace reports;

// Three components on two levels: the label L1 with font and size 10, the subreport Sub, and
// inside it the label L2 with size 8 and no font of its own. The font tests rely on these numbers.
const QByteArray kVorlage = R"(<?xml version="1.0" encoding="UTF-8"?>
<template version="1" fileName="a.rtm" device="Screen">
  <body pipeline="Schueler">
    <band kind="detail" height="6">
      <component kind="label" name="L1" x="0" y="0" width="40" height="5" fontFamily="Liberation Serif" fontSize="10"><text>Hallo</text></component>
      <component kind="subreport" name="Sub" x="0" y="0" width="40" height="5">
        <body pipeline="Erzieher">
          <band kind="detail" height="5">
            <component kind="label" name="L2" x="0" y="0" width="40" height="5" fontSize="8"><text>Innen</text></component>
          </band>
        </body>
      </component>
    </band>
  </body>
</template>
)";

// Builds a small report folder for each test and replaces the outside world by recorders:
// messages, opened files and print orders end up in lists that the tests compare.
class Explorer : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString top;
    QStringList meldungen;
    int ja = ui::mrYes; // answer of every question
    QString zeichensatz; // answer of the font choice (empty: cancelled)
    QVariant text;       // answer of an input line
    std::unique_ptr<reportstest::ScopedAnswerer> answerer;
    // What the signed-in user may do at the moment of an action. The explorer also has two
    // properties set when it is made; tests change one without the other to see which of them
    // decides.
    QSet<int> rechte{33, 34};
    QStringList geoeffnet;
    QStringList gedruckt;

    void SetUp() override
    {
        // Has to come before an explorer or a settings object is made, because QSettings applies a
        // new path only to objects created afterwards. Without it the tests would write into the
        // user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("reg")));
        // The trash of these tests lies below the temporary folder.
        QDir().mkpath(tmp.filePath(QStringLiteral("share")));
        // Must be set before the first deletion, as the trash folder is derived from this
        // variable.
        qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("share")).toUtf8());
        top = tmp.filePath(QStringLiteral("Tessil-Reports"));
        QDir(top).mkpath(QStringLiteral("Standard/Zeugnisse"));
        QDir(top).mkpath(QStringLiteral("Eigene"));
        // The contents differ on purpose: bb.rtm is 100 bytes longer than a.rtm for sorting by
        // size, f.txt has an ending the list leaves out, and "alt" in Eigene/a.rtm shows whether a
        // copy has overwritten it.
        schreiben(QStringLiteral("Standard/a.rtm"), kVorlage);
        schreiben(QStringLiteral("Standard/bb.rtm"), kVorlage + QByteArray(100, ' '));
        schreiben(QStringLiteral("Standard/c.rtf"), "{\\rtf1 x}");
        schreiben(QStringLiteral("Standard/d.pdf"), "%PDF-1.4");
        schreiben(QStringLiteral("Standard/e.ini"), "[x]");
        schreiben(QStringLiteral("Standard/f.txt"), "nicht gelistet");
        schreiben(QStringLiteral("Eigene/a.rtm"), "alt");
        // The result type is written out because the branches return different types, a QVariant,
        // an int and dialog codes. The values are read when the question comes, so a test can
        // change ja, text or zeichensatz between two actions.
        answerer = std::make_unique<reportstest::ScopedAnswerer>([this](const ui::ModalRequest &r) -> QVariant {
            if (r.kind == ui::ModalRequest::Text)
                return text;
            if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                meldungen << d->Msg();
                return ja;
            }
            if (auto *f = qobject_cast<TfrmZeichensatzWahl *>(r.dialog)) {
                meldungen << QStringLiteral("Zeichensatz:") + f->Zeichensatz();
                if (zeichensatz.isEmpty())
                    return QDialog::Rejected;
                f->SetZeichensatz(zeichensatz);
                return QDialog::Accepted;
            }
            // A window no branch knows is cancelled, so an unexpected dialog cannot hang the test.
            return QDialog::Rejected;
        });
        TExplorerHooks h;
        // Records the path instead of starting a desktop program.
        h.dateiOeffnen = [this](const QString &f) { geoeffnet << f; };
        h.codeZeigen = [this](QWidget *, const QString &f) { geoeffnet << QStringLiteral("code:") + f; };
        SetExplorerHooks(h);
    }
    // The hooks are shared by the whole program and point to this fixture, so they are emptied
    // before it goes.
    void TearDown() override { SetExplorerHooks({}); }

    // An existing file is replaced entirely, since WriteOnly truncates it. The method returns
    // nothing because ASSERT_TRUE needs a void function; a failure ends this helper but not the
    // test that called it.
    void schreiben(const QString &rel, const QByteArray &inhalt)
    {
        QFile f(QDir(top).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // A file that cannot be opened gives "<fehlt>", so it cannot be mistaken for an empty one.
    QByteArray lesen(const QString &rel)
    {
        QFile f(QDir(top).filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }
    // Makes an explorer ready for use. The callbacks come before SetTopdir because reading the
    // tree already asks FastReportView how deep to go. The two arguments set only the properties;
    // the rights themselves stay in rechte.
    std::unique_ptr<TTessilExplorer> explorer(bool darf33 = true, bool darf34 = true)
    {
        auto e = std::make_unique<TTessilExplorer>();
        e->RechtPruefen = [this](int r) { return rechte.contains(r); };
        e->TermeLesen = [] { return QList<TExplorerTerm>{{1, "2025/26.1"}, {2, "2025/26.2"}}; };
        e->SchulTerm = [] { return 2; };
        e->TermUebernehmen = [](int) {};
        e->HauptfensterBreite = [] { return 1000; };
        e->FastReportView = [] { return false; };
        e->Drucken = [this](const QString &f, const QString &g) { gedruckt << QFileInfo(f).fileName() + ":" + g; };
        e->OrdnerGewaehlt = [](const QString &) {};
        e->SetDarfAEndern(darf33);
        e->SetRepOrtsLoeschen(darf34);
        e->SetTopdir(top);
        e->resize(900, 500);
        return e;
    }
    // Cleaned so that it compares equal with the paths the explorer reports.
    QString pfad(const QString &rel) const { return QDir::cleanPath(QDir(top).filePath(rel)); }
    // Deleted items lie in "Trash/files" below the data folder, as desktop systems keep them.
    // Before the first deletion this folder does not exist and the list is empty.
    QStringList trash() const
    {
        return QDir(tmp.filePath(QStringLiteral("share/Trash/files"))).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(Explorer, ActionsFollowTheRightsAndTheRegisteredWindows)
{
    // The rights 33 and 34 and, as hooks, whether the other windows have been registered.
    struct Fall
    {
        bool r33, r34, hooks;
    };
    const QStringList aendern{"actNewFont", "actFontSize", "actRepOrtKopieren", "actCut", "actPaste",
                              "actDelete", "actNeuerOrdner", "actOrdnerUmbenennen", "actRepOrtUmbenennen"};
    const QStringList fenster{"actNeuerReport", "actRepOrtBearbeiten", "actSourceCode"};
    for (const Fall &f : {Fall{true, true, true}, Fall{true, false, true}, Fall{false, true, true},
                          Fall{false, false, false}, Fall{true, true, false}}) {
        // Starts from the hooks now set, so the recorders of SetUp stay and only the four windows
        // change.
        TExplorerHooks h = ExplorerHooks();
        if (f.hooks) {
            h.quelltextZeigen = [](QWidget *, const QString &, bool) {};
            h.neuerReport = [](QWidget *, const QString &, const QString &, const QString &) {};
            h.optionenZeigen = [](QWidget *) {};
            h.datenquellenInfoZeigen = [](QWidget *) {};
        } else {
            h.quelltextZeigen = {};
            h.neuerReport = {};
            h.optionenZeigen = {};
            h.datenquellenInfoZeigen = {};
        }
        // Set before the explorer is made, so that it finds the registered windows while it sets
        // up its actions.
        SetExplorerHooks(h);
        auto e = explorer(f.r33, f.r34);
        const std::string fall = std::to_string(f.r33) + std::to_string(f.r34) + std::to_string(f.hooks);
        // These follow right 33 alone. With 33 but without 34, actDelete is thus visible yet
        // disabled, which the check further down covers.
        for (const QString &n : aendern)
            EXPECT_EQ(e->Aktion(n)->isVisible(), f.r33) << fall << n.toStdString();
        for (const QString &n : fenster)
            EXPECT_EQ(e->Aktion(n)->isVisible(), f.r33 && f.hooks) << fall << n.toStdString();
        for (const char *n : {"actSETTINGS", "actInfoDatenquellen"})
            EXPECT_EQ(e->Aktion(n)->isVisible(), f.hooks) << fall << n;
        for (const char *n : {"actRepOrtDrucken", "actPreview", "actCloseWindow", "actRefreshFiles", "actHilfe"})
            EXPECT_TRUE(e->Aktion(n)->isVisible()) << fall << n;
        // A hidden action counts as disabled.
        EXPECT_EQ(e->Aktion("actDelete")->isEnabled(), f.r33 && f.r34) << fall;
        EXPECT_EQ(e->Aktion("actOrdnerLoeschen")->isEnabled(), f.r34) << fall;
        const QMenuBar *menu = e->findChild<QMenuBar *>(QStringLiteral("mnuMain"));
        for (QAction *m : menu->actions())
            if (m->text() == u"Bearbeiten")
                EXPECT_EQ(m->isVisible(), f.r33) << fall;
        e->OrdnerWaehlen(pfad("Standard"));
        e->DateienWaehlen({"a.rtm"});
        // A template has a context menu only with right 33. For the RTF file a menu comes in each
        // of the five cases, beginning with the entry that opens it.
        EXPECT_EQ(e->PopupFuerAuswahl() != nullptr, f.r33) << fall;
        e->DateienWaehlen({"c.rtf"});
        ASSERT_NE(e->PopupFuerAuswahl(), nullptr);
        EXPECT_EQ(e->PopupFuerAuswahl()->actions().first()->text(), QStringLiteral("Datei öffnen"));
    }
    // Tool-bar order.
    auto e = explorer();
    QStringList namen;
    for (QAction *a : e->ToolbarAktionen())
        namen << a->objectName();
    // The order is compared as well as the set, so a new button has to be entered here at its
    // place.
    EXPECT_EQ(namen, QStringList({"actCloseWindow", "actRepOrtDrucken", "actPreview", "actNeuerReport",
                                  "actRepOrtBearbeiten", "actEMailRepOrt", "actNewFont", "actFontSize",
                                  "actRepOrtKopieren", "actCut", "actPaste", "actDelete", "actSourceCode", "actRAP",
                                  "actRefreshFiles", "actRequery", "actSETTINGS", "actInfoDatenquellen", "actHilfe",
                                  "actViewDetails", "actViewList"}));
}

TEST_F(Explorer, KeysAndDropsWithoutTheRightChangeNothing)
{
    // The property says yes (as the buttons were built), the signed-in user no longer has the right.
    rechte = {};
    auto e = explorer(true, true);
    e->OrdnerWaehlen(pfad("Standard"));
    e->DateienWaehlen({"a.rtm"});
    struct Taste
    {
        int key;
        Qt::KeyboardModifiers mods;
    };
    // Each of the four keys must be refused with its own message, even Ctrl+V with nothing copied
    // before: the right is checked first.
    for (const Taste &t : {Taste{Qt::Key_Delete, {}}, Taste{Qt::Key_C, Qt::ControlModifier},
                           Taste{Qt::Key_X, Qt::ControlModifier}, Taste{Qt::Key_V, Qt::ControlModifier}})
        e->TasteInListe(t.key, t.mods);
    EXPECT_FALSE(e->DateienAblegen({pfad("Standard/a.rtm")}, pfad("Eigene"), false));
    EXPECT_TRUE(e->DesktopAblegen({pfad("Standard/c.rtf")}).isEmpty());
    // A drop event on the tree takes the same way.
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(pfad("Standard/bb.rtm"))});
    // The explorer's own format marks the drag as coming from itself, and its content "move" says
    // what is to be done with the files.
    mime->setData(QStringLiteral("application/x-tessil-explorer"), "move");
    // The window must be shown and its events handled before the tree has a layout; only then does
    // visualItemRect give a usable place to drop on.
    e->show();
    QTreeWidget *baum = e->Baum();
    QTreeWidgetItem *eigene = nullptr;
    for (QTreeWidgetItemIterator it(baum); *it; ++it)
        if ((*it)->text(0) == u"Eigene")
            eigene = *it;
    ASSERT_NE(eigene, nullptr);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPoint ziel = baum->visualItemRect(eigene).center();
    QDragEnterEvent enter(ziel, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(baum->viewport(), &enter);
    // Entering is accepted even without the right. The refusal comes at the drop, where the
    // message can be shown.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(ziel, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(baum->viewport(), &drop);
    // The events only point to the data and do not take it over, so the test has to free it.
    delete mime;
    // Seven refusals: four keys, one call of DateienAblegen, one of DesktopAblegen and the drop
    // event.
    EXPECT_EQ(meldungen.count(QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")), 7) << meldungen.join("|").toStdString();
    EXPECT_EQ(lesen("Eigene/a.rtm"), QByteArray("alt"));
    EXPECT_TRUE(QFile::exists(pfad("Standard/a.rtm")));
    EXPECT_TRUE(QFile::exists(pfad("Standard/bb.rtm")));
    EXPECT_TRUE(trash().isEmpty());

    // With the rights the same drop event moves the file.
    rechte = {33, 34};
    meldungen.clear();
    auto *mime2 = new QMimeData;
    mime2->setUrls({QUrl::fromLocalFile(pfad("Standard/bb.rtm"))});
    mime2->setData(QStringLiteral("application/x-tessil-explorer"), "move");
    e->OrdnerWaehlen(pfad("Standard"));
    QDragEnterEvent enter2(ziel, Qt::MoveAction, mime2, Qt::LeftButton, {});
    QCoreApplication::sendEvent(baum->viewport(), &enter2);
    QDropEvent drop2(ziel, Qt::MoveAction, mime2, Qt::LeftButton, {});
    QCoreApplication::sendEvent(baum->viewport(), &drop2);
    delete mime2;
    EXPECT_TRUE(QFile::exists(pfad("Eigene/bb.rtm")));
    EXPECT_FALSE(QFile::exists(pfad("Standard/bb.rtm")));
    // The target folder is the current one after the move, although "Standard" was chosen just
    // before.
    EXPECT_EQ(e->AktuellerOrdner(), pfad("Eigene"));
}

TEST_F(Explorer, PasteCopiesIntoTheOwnFolderOnceAndRefusesToMoveThere)
{
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Standard"));
    // The first round makes "Kopie von a.rtm". Before the second paste its content is changed to
    // "erste Kopie", and that text must still be there afterwards: the existing copy is neither
    // replaced nor given a numbered neighbour.
    for (int mal = 0; mal < 2; ++mal) {
        e->DateienWaehlen({"a.rtm"});
        e->TasteInListe(Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(e->Aktion("actPaste")->isEnabled());
        if (mal == 1)
            schreiben(QStringLiteral("Standard/Kopie von a.rtm"), "erste Kopie");
        e->TasteInListe(Qt::Key_V, Qt::ControlModifier);
        // Pasting uses up the copied files, so the action is disabled until something is copied or
        // cut again.
        EXPECT_FALSE(e->Aktion("actPaste")->isEnabled());
    }
    EXPECT_EQ(lesen("Standard/Kopie von a.rtm"), QByteArray("erste Kopie"));
    EXPECT_EQ(e->DateiNamen().count(QStringLiteral("Kopie von a.rtm")), 1);

    // Copying into the own folder gives a new name, but moving there has no meaning and is refused
    // with the file left in place.
    e->DateienWaehlen({"bb.rtm"});
    e->actCutExecute();
    e->actPasteExecute();
    EXPECT_EQ(meldungen, QStringList({"Eine Datei kann nicht auf sich selbst verschoben werden!"}));
    EXPECT_TRUE(QFile::exists(pfad("Standard/bb.rtm")));

    // Into another folder: copied, an existing file is not overwritten.
    e->DateienWaehlen({"a.rtm", "bb.rtm"});
    e->actRepOrtKopierenExecute();
    e->OrdnerWaehlen(pfad("Eigene"));
    e->actPasteExecute();
    EXPECT_EQ(lesen("Eigene/a.rtm"), QByteArray("alt"));
    EXPECT_EQ(lesen("Eigene/bb.rtm"), lesen("Standard/bb.rtm"));
    // Without a folder there is no target.
    e->Baum()->setCurrentItem(nullptr);
    meldungen.clear();
    e->actRepOrtKopierenExecute();
    e->actPasteExecute();
    EXPECT_EQ(meldungen, QStringList({"Sie haben kein Zielverzeichnis gewählt!"}));
}

TEST_F(Explorer, DropAsksBeforeOverwritingAndRefusesTheOwnFolder)
{
    auto e = explorer();
    EXPECT_FALSE(e->DateienAblegen({pfad("Standard/a.rtm")}, pfad("Standard"), false));
    struct Fall
    {
        int antwort;
        QByteArray erwartet;
    };
    // Unlike pasting, a drop asks about an existing file. Answering no keeps "alt" and still
    // counts as a handled drop, so the result is true both times. The last argument true means
    // copying: the source is there afterwards.
    for (const Fall &f : {Fall{ui::mrNo, "alt"}, Fall{ui::mrYes, kVorlage}}) {
        ja = f.antwort;
        meldungen.clear();
        EXPECT_TRUE(e->DateienAblegen({pfad("Standard/a.rtm")}, pfad("Eigene"), true));
        EXPECT_EQ(meldungen, QStringList({"a.rtm existiert bereits. Überschreiben (j/n)?"}));
        EXPECT_EQ(lesen("Eigene/a.rtm"), f.erwartet);
        EXPECT_TRUE(QFile::exists(pfad("Standard/a.rtm")));
    }
    // Outside the top folder nothing is dropped.
    EXPECT_FALSE(e->DateienAblegen({pfad("Standard/a.rtm")}, tmp.path(), true));
    // From the desktop: copied into the chosen folder, nothing overwritten.
    QFile aussen(tmp.filePath(QStringLiteral("brief.rtf")));
    ASSERT_TRUE(aussen.open(QIODevice::WriteOnly));
    aussen.write("{\\rtf1 neu}");
    // Closed first, so that the copy made next finds the full content on disk.
    aussen.close();
    e->OrdnerWaehlen(pfad("Standard"));
    // The result names only what was really copied: a.rtm already exists in "Standard" and is left
    // out without a question.
    EXPECT_EQ(e->DesktopAblegen({aussen.fileName(), pfad("Eigene/a.rtm")}), QStringList({"brief.rtf"}));
    EXPECT_EQ(lesen("Standard/a.rtm"), kVorlage);
}

TEST_F(Explorer, MissingTopFolderIsCreatedOnlyWhenAsked)
{
    for (int antwort : {ui::mrNo, ui::mrYes}) {
        ja = antwort;
        meldungen.clear();
        // The parent folders "nein" and "ja" are missing too, so a yes has to create the whole
        // path.
        const QString fehlt = tmp.filePath(antwort == ui::mrNo ? QStringLiteral("nein/Reports") : QStringLiteral("ja/Reports"));
        // The first explorer call uses the existing top folder and asks nothing; the one message
        // counted below comes from SetTopdir with the missing folder.
        auto e = explorer();
        e->SetTopdir(fehlt);
        ASSERT_EQ(meldungen.size(), 1);
        EXPECT_TRUE(meldungen.first().startsWith(QStringLiteral("Das Verzeichnis ") + fehlt + " existiert nicht."));
        EXPECT_EQ(QFileInfo(fehlt).isDir(), antwort == ui::mrYes);
        // After either answer the tree shows the root with the folder's name, without children and
        // without files, so a no leaves the explorer usable.
        EXPECT_EQ(e->Baum()->topLevelItemCount(), 1);
        EXPECT_EQ(e->Baum()->topLevelItem(0)->text(0), QStringLiteral("Reports"));
        EXPECT_EQ(e->Baum()->topLevelItem(0)->childCount(), 0);
        EXPECT_TRUE(e->DateiNamen().isEmpty());
    }
}

TEST_F(Explorer, RenamingRefusesConflictsAndNamesWithAFolder)
{
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Standard"));
    struct Fall
    {
        QString neu;
        bool ok;
        QString meldung;
    };
    const QString ungueltig = QStringLiteral("ist nicht erlaubt");
    // The refused names come first because the last case really renames a.rtm; after it there
    // would be no such file for the others. Each refusal must leave the source in place for the
    // next one.
    for (const Fall &f : {Fall{"bb.rtm", false, "Eine Datei dieses Namens gibt es bereits!"},
                          Fall{"../x.rtm", false, ungueltig}, Fall{"a/b.rtm", false, ungueltig},
                          Fall{"..", false, ungueltig}, Fall{"neu.rtm", true, {}}}) {
        meldungen.clear();
        EXPECT_EQ(e->DateiUmbenennen(pfad("Standard/a.rtm"), f.neu), f.ok) << f.neu.toStdString();
        if (f.meldung.isEmpty())
            EXPECT_TRUE(meldungen.isEmpty());
        else
            EXPECT_TRUE(meldungen.value(0).contains(f.meldung)) << meldungen.join("|").toStdString();
    }
    EXPECT_TRUE(QFile::exists(pfad("Standard/neu.rtm")));
    // The places where "../x.rtm" could have landed, one level up in the top folder and two levels
    // up beside it, must both be empty.
    EXPECT_FALSE(QFile::exists(pfad("x.rtm")));
    EXPECT_FALSE(QFile::exists(tmp.filePath("x.rtm")));
    // The same rules for folders, again with the successful name last. "Standard" is the neighbour
    // that already has the wanted name.
    for (const Fall &f : {Fall{"Standard", false, "Ein Verzeichnis dieses Namens gibt es bereits!"},
                          Fall{"../Weg", false, ungueltig}, Fall{"a/b", false, ungueltig},
                          Fall{"Privat", true, {}}}) {
        meldungen.clear();
        EXPECT_EQ(e->OrdnerUmbenennen(pfad("Eigene"), f.neu), f.ok) << f.neu.toStdString();
        if (!f.meldung.isEmpty())
            EXPECT_TRUE(meldungen.value(0).contains(f.meldung)) << meldungen.join("|").toStdString();
    }
    EXPECT_TRUE(QFileInfo(pfad("Privat")).isDir());
    // The current folder follows the new name instead of pointing to a path that no longer exists.
    EXPECT_EQ(e->AktuellerOrdner(), pfad("Privat"));
    // The top folder itself is never renamed.
    EXPECT_FALSE(e->OrdnerUmbenennen(top, QStringLiteral("Anders")));
    EXPECT_TRUE(QFileInfo(top).isDir());
}

TEST_F(Explorer, NewFoldersTakeTheFirstFreeNumber)
{
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Eigene"));
    for (int i = 0; i < 3; ++i) {
        // Chosen again in each round because a new folder becomes the current one; otherwise the
        // second would be created inside the first.
        e->OrdnerWaehlen(pfad("Eigene"));
        e->actNeuerOrdnerExecute();
    }
    EXPECT_EQ(TExplorerDateien::Unterordner(pfad("Eigene")),
              QStringList({"Neues Verzeichnis", "Neues Verzeichnis (1)", "Neues Verzeichnis (2)"}));
    EXPECT_EQ(e->AktuellerOrdner(), pfad("Eigene/Neues Verzeichnis (2)"));
    // Seven with the top folder counted: the top, "Standard", "Zeugnisse", "Eigene" and the three
    // new ones.
    EXPECT_EQ(e->BaumStatus(), QStringLiteral("7 Verzeichnisse"));
}

// Docked as the main window docks it (its panel in the main window, the explorer itself hidden),
// a new folder opens its name for editing at once.
TEST_F(Explorer, NewFolderInTheDockedPanelStartsItsNameEditing)
{
    auto e = explorer();
    QWidget hauptfenster;
    hauptfenster.resize(900, 500);
    e->Panel()->setParent(&hauptfenster);
    e->Panel()->show();
    hauptfenster.show();
    // Makes sure the case is the docked one: the panel is on screen while the explorer window it
    // came from is hidden.
    ASSERT_FALSE(e->isVisible());
    e->OrdnerWaehlen(pfad("Eigene"));
    e->actNeuerOrdnerExecute();
    EXPECT_EQ(e->AktuellerOrdner(), pfad("Eigene/Neues Verzeichnis"));
    // An item view creates its editor as a child of the viewport, so finding a line edit there
    // means that editing has begun.
    const auto *editor = e->Baum()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Neues Verzeichnis"));
    // The panel goes back before the scope ends. The main window is declared later and so
    // destroyed first, and Qt would delete the panel with it while the explorer still uses it.
    e->Panel()->setParent(e.get());
}

TEST_F(Explorer, ListSortsByColumnAndReversesOnTheSecondClick)
{
    auto e = explorer();
    // Files open for reading and writing keep their content, which setting a time requires. The
    // braces close both before the list is read again.
    e->OrdnerWaehlen(pfad("Standard"));
    {
        QFile f(pfad("Standard/e.ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
        QFile g(pfad("Standard/c.rtf"));
        ASSERT_TRUE(g.open(QIODevice::ReadWrite));
        g.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
    }
    e->actRefreshFilesExecute();
    EXPECT_EQ(e->DateiNamen(), QStringList({"a.rtm", "bb.rtm", "c.rtf", "d.pdf", "e.ini"}));
    // The sum leaves out f.txt, which is not listed: two templates, 100 extra bytes in bb.rtm,
    // then 9, 8 and 3 bytes for c.rtf, d.pdf and e.ini.
    EXPECT_EQ(e->StatusText(), QStringLiteral(" %1 Bytes in 5 Dateien")
                                   .arg(2 * kVorlage.size() + 100 + 9 + 8 + 3));
    // The list starts sorted by name, so even the first click on column 0 counts as the second one
    // and reverses it.
    e->SpalteGeklickt(0);
    EXPECT_EQ(e->DateiNamen(), QStringList({"e.ini", "d.pdf", "c.rtf", "bb.rtm", "a.rtm"}));
    // Another column starts ascending again, here by size: 3, 8 and 9 bytes, then a.rtm before the
    // longer bb.rtm.
    e->SpalteGeklickt(1);
    EXPECT_EQ(e->DateiNamen(), QStringList({"e.ini", "d.pdf", "c.rtf", "a.rtm", "bb.rtm"}));
    e->SpalteGeklickt(1);
    EXPECT_EQ(e->DateiNamen().first(), QStringLiteral("bb.rtm"));
    e->SpalteGeklickt(2);
    // Only the first two are compared. The other three files were written at nearly the same
    // moment, so their order by date is not fixed.
    EXPECT_EQ(e->DateiNamen().mid(0, 2), QStringList({"e.ini", "c.rtf"}));
}

TEST_F(Explorer, FastReportViewReadsOneLevelAtATime)
{
    QDir(top).mkpath(QStringLiteral("Standard/Zeugnisse/Alt"));
    for (bool schnell : {false, true}) {
        auto e = std::make_unique<TTessilExplorer>();
        e->RechtPruefen = [](int) { return true; };
        e->FastReportView = [schnell] { return schnell; };
        e->SetTopdir(top);
        const int vorher = e->OrdnerImBaum().size();
        // The full tree has five folders: the top, "Standard", "Zeugnisse", "Alt" and "Eigene".
        // The fast view stops after the first level below the top and has three.
        EXPECT_EQ(vorher, schnell ? 3 : 5);
        e->OrdnerWaehlen(pfad("Standard"));
        e->OrdnerWaehlen(pfad("Eigene"));
        e->OrdnerWaehlen(pfad("Standard"));
        // Choosing "Standard" reads its one subfolder, which makes four; "Alt" stays unread one
        // level deeper. Choosing it a second time must not enter "Zeugnisse" twice, which the next
        // check counts.
        EXPECT_EQ(e->OrdnerImBaum().size(), schnell ? 4 : 5);
        EXPECT_EQ(e->OrdnerImBaum().count(pfad("Standard/Zeugnisse")), 1);
    }
    // A link back up is not followed.
    ASSERT_TRUE(QFile::link(top, pfad("Standard/Schleife")));
    auto e = explorer();
    EXPECT_FALSE(e->OrdnerImBaum().contains(pfad("Standard/Schleife")));
}

TEST_F(Explorer, TermChooserIsRedForAnotherTermThanTheSchools)
{
    auto e = explorer();
    QList<int> gesetzt;
    // Replaces the empty callback of explorer() to note the terms handed on.
    e->TermUebernehmen = [&](int id) { gesetzt << id; };
    e->TermeNeuLesen();
    ASSERT_EQ(e->Terme()->count(), 2);
    // The school's term is 2 here, so 1 is the different one and turns bold and red. Setting 2
    // afterwards must clear both marks again.
    e->SetSchuljahresabschnitts_ID(1);
    EXPECT_TRUE(e->Terme()->font().bold());
    EXPECT_TRUE(e->Terme()->styleSheet().contains(QStringLiteral("red")));
    e->SetSchuljahresabschnitts_ID(2);
    EXPECT_FALSE(e->Terme()->font().bold());
    EXPECT_TRUE(e->Terme()->styleSheet().isEmpty());
    EXPECT_EQ(gesetzt, QList<int>({1, 2}));
}

TEST_F(Explorer, RememberedValuesAreCappedAndStoredUnderEitherSpelling)
{
    {
        // Written under another spelling of the key: the same key for the registry.
        auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
        s->setValue(QStringLiteral("Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/breitename"), 900);
        s->setValue(QStringLiteral("Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/BreiteGroesse"), 60);
        s->setValue(QStringLiteral("Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/BreiteDatum"), 300);
        s->setValue(QStringLiteral("Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/LastDir"), pfad("Eigene"));
    }
    {
        auto e = explorer();
        e->FormShow();
        // The stored 900 is cut to 250 for the name and the stored 300 to 100 for the date, while
        // 60 for the size lies below its limit and stays.
        EXPECT_EQ(e->Spaltenbreite(0), 250);
        EXPECT_EQ(e->Spaltenbreite(1), 60);
        EXPECT_EQ(e->Spaltenbreite(2), 100);
        EXPECT_EQ(e->AktuellerOrdner(), pfad("Eigene"));
        e->OrdnerWaehlen(pfad("Standard/Zeugnisse"));
        e->SetSpaltenbreite(1, 80);
        e->Save();
        // After Save the explorer stores nothing more by itself.
        e->SetSpaltenbreite(1, 99);
    }
    // Opens the file directly, past the registry functions, to see the spelling of the keys as
    // they really stand there.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessil3000"), QStringLiteral("Registry"));
    QStringList explorerSchluessel;
    for (const QString &k : s.allKeys())
        if (k.contains(QStringLiteral("TESSILEXPLORER"), Qt::CaseInsensitive))
            explorerSchluessel << k;
    explorerSchluessel.sort();
    // Exactly four keys: saving the name width went to the existing "breitename" and added no
    // second key in another spelling. It sorts last because small letters come after capitals.
    EXPECT_EQ(explorerSchluessel, QStringList({"Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/BreiteDatum",
                                               "Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/BreiteGroesse",
                                               "Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/LastDir",
                                               "Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/breitename"}));
    EXPECT_EQ(s.value("Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/BreiteGroesse").toInt(), 80);
    EXPECT_EQ(s.value("Software/Tessil3000/RepOrting_neu/TESSILEXPLORER/LastDir").toString(),
              pfad("Standard/Zeugnisse"));
}

TEST_F(Explorer, DeletingMovesToTheTrashAndKeepsTheTopFolder)
{
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Standard"));
    // Nothing chosen: a message comes instead of the question.
    e->DateienWaehlen({});
    e->TasteInListe(Qt::Key_Delete, {});
    EXPECT_EQ(meldungen, QStringList({"Keine Datei zum Löschen ausgewählt!"}));
    // With no first, the files must still be there to be chosen for the yes round. The answer
    // stays yes afterwards, which the folder deletion below relies on.
    for (int antwort : {ui::mrNo, ui::mrYes}) {
        ja = antwort;
        meldungen.clear();
        e->DateienWaehlen({"bb.rtm", "d.pdf"});
        e->TasteInListe(Qt::Key_Delete, {});
        EXPECT_EQ(meldungen, QStringList({"Sollen die ausgewählten Dateien tatsächlich gelöscht werden?"}));
    }
    EXPECT_EQ(e->DateiNamen(), QStringList({"a.rtm", "c.rtf", "e.ini"}));
    EXPECT_EQ(trash(), QStringList({"bb.rtm", "d.pdf"}));
    // A folder with its subfolders; the top folder never.
    e->OrdnerWaehlen(pfad("Standard/Zeugnisse"));
    meldungen.clear();
    e->actOrdnerLoeschenExecute();
    EXPECT_EQ(meldungen, QStringList({"Ordner Zeugnisse und alle Unterordner löschen?"}));
    EXPECT_FALSE(QFileInfo::exists(pfad("Standard/Zeugnisse")));
    // The deleted folder was the current one, so its parent takes its place.
    EXPECT_EQ(e->AktuellerOrdner(), pfad("Standard"));
    // The root item is chosen and the answer is still yes, so only the explorer's own rule keeps
    // the top folder.
    e->Baum()->setCurrentItem(e->Baum()->topLevelItem(0));
    e->actOrdnerLoeschenExecute();
    EXPECT_TRUE(QFileInfo(top).isDir());
    // Without right 34 nothing goes, whatever the property says.
    rechte = {33};
    e->OrdnerWaehlen(pfad("Standard"));
    e->DateienWaehlen({"a.rtm"});
    meldungen.clear();
    e->TasteInListe(Qt::Key_Delete, {});
    EXPECT_EQ(meldungen, QStringList({"Sie haben keine Berechtigung für diese Funktion."}));
    EXPECT_TRUE(QFile::exists(pfad("Standard/a.rtm")));
}

TEST_F(Explorer, FilesOpenThroughTheDesktopAndTemplatesPrint)
{
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Standard"));
    // One chosen file and one action with what must come of it; the lists not filled in must stay
    // empty, so a template is not also opened by the desktop.
    struct Fall
    {
        const char *datei;
        const char *aktion;
        QStringList geoeffnet, gedruckt, meldungen;
    };
    const QString ungueltig = QStringLiteral("Ungültige Berichtsvorlage");
    // The ending decides: the preview action opens c.rtf through the desktop hook but hands a.rtm
    // to printing with "Screen", and the print action does so with "Printer". For e.ini printing
    // is refused as an invalid template. An empty name matches no file and stands for no choice.
    const Fall faelle[] = {
        {"c.rtf", "actPreview", {"c.rtf"}, {}, {}},
        {"d.pdf", "actDateiOeffnen", {"d.pdf"}, {}, {}},
        {"a.rtm", "actPreview", {}, {"a.rtm:Screen"}, {}},
        {"a.rtm", "actRepOrtDrucken", {}, {"a.rtm:Printer"}, {}},
        {"e.ini", "actRepOrtDrucken", {}, {}, {ungueltig}},
        {"", "actPreview", {}, {}, {"Keine Reportvorlage ausgewählt"}},
        {"e.ini", "actRAP", {}, {}, {"Keine Vorlage ausgewählt"}},
    };
    for (const Fall &f : faelle) {
        geoeffnet.clear();
        gedruckt.clear();
        meldungen.clear();
        e->DateienWaehlen({QString::fromLatin1(f.datei)});
        e->Aktion(QString::fromLatin1(f.aktion))->trigger();
        QStringList namen;
        // Only the file name is compared, since the folder is a new temporary one in each run.
        for (const QString &g : geoeffnet)
            namen << QFileInfo(g).fileName();
        EXPECT_EQ(namen, f.geoeffnet) << f.datei << f.aktion;
        EXPECT_EQ(gedruckt, f.gedruckt) << f.datei << f.aktion;
        EXPECT_EQ(meldungen, f.meldungen) << f.datei << f.aktion;
    }
    // The main window's report actions reach the explorer by their names.
    EXPECT_TRUE(e->AktionAusfuehren(QStringLiteral("Act_RepOrts_ShowAsList")));
    EXPECT_TRUE(e->ListenAnsicht());
    EXPECT_TRUE(e->Aktion("actViewList")->isChecked());
    EXPECT_TRUE(e->AktionAusfuehren(QStringLiteral("Act_RepOrts_ShowAsDetails")));
    EXPECT_FALSE(e->ListenAnsicht());
}

TEST_F(Explorer, NewReportAndEditingGoToTheSourceViewer)
{
    // Both hooks write into one list, so the order of the calls is compared too.
    QStringList aufrufe;
    QString skelett;
    TExplorerHooks h = ExplorerHooks();
    h.neuerReport = [&](QWidget *, const QString &ordner, const QString &name, const QString &text) {
        aufrufe << QStringLiteral("neu:") + QFileInfo(ordner).fileName() + ":" + name;
        skelett = text;
    };
    h.quelltextZeigen = [&](QWidget *, const QString &datei, bool bearbeiten) {
        aufrufe << QStringLiteral("quelle:") + QFileInfo(datei).fileName() + (bearbeiten ? ":bearbeiten" : ":lesen");
    };
    SetExplorerHooks(h);
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Eigene"));
    e->Aktion("actNeuerReport")->trigger();
    e->OrdnerWaehlen(pfad("Standard"));
    e->DateienWaehlen({"a.rtm"});
    e->Aktion("actRepOrtBearbeiten")->trigger();
    e->Aktion("actSourceCode")->trigger();
    // Editing and showing the source go to the same hook; only its last argument differs, true for
    // editing and false for reading.
    EXPECT_EQ(aufrufe, QStringList({"neu:Eigene:Neuer_Report.rtm", "quelle:a.rtm:bearbeiten", "quelle:a.rtm:lesen"}));
    // Nothing is written until the viewer saves; the skeleton is a template on "Schueler".
    EXPECT_EQ(TExplorerDateien::Dateien(pfad("Eigene")).size(), 1);
    report::Template tpl;
    QString fehler;
    // Reading the skeleton with the program's own reader shows that the proposed text is a usable
    // template, not just any XML.
    ASSERT_TRUE(report::readTemplate(skelett.toUtf8(), tpl, &fehler)) << fehler.toStdString();
    EXPECT_EQ(tpl.body.pipeline, QStringLiteral("Schueler"));
    EXPECT_EQ(tpl.fileName, QStringLiteral("Neuer_Report.rtm"));
}

TEST_F(Explorer, FontActionsChangeTheTemplateAndItsSubreports)
{
    auto e = explorer();
    e->OrdnerWaehlen(pfad("Standard"));
    // A new font is set for exactly one file, so two chosen templates are refused before the font
    // dialog appears.
    e->DateienWaehlen({"a.rtm", "bb.rtm"});
    e->actNewFontExecute();
    EXPECT_EQ(meldungen, QStringList({"Bitte wählen Sie genau eine Datei zur Zeichensatzanpassung aus!"}));
    // Cancelled: the file stays byte for byte.
    meldungen.clear();
    e->DateienWaehlen({"a.rtm"});
    // The empty zeichensatz makes the answerer cancel. The dialog has already been offered
    // "Liberation Serif", the font found in the template.
    e->actNewFontExecute();
    EXPECT_EQ(meldungen, QStringList({"Zeichensatz:Liberation Serif"}));
    EXPECT_EQ(lesen("Standard/a.rtm"), kVorlage);
    zeichensatz = QStringLiteral("DejaVu Sans");
    e->actNewFontExecute();
    report::Template tpl;
    ASSERT_TRUE(report::loadTemplateFile(pfad("Standard/a.rtm"), tpl));
    QStringList familien;
    for (report::Component *c : tpl.allComponents())
        familien << c->font.family;
    // Count and size agree only if no component was left out: L1, the subreport and the label
    // inside it, three in all.
    EXPECT_EQ(familien.count(QStringLiteral("DejaVu Sans")), familien.size());
    EXPECT_EQ(familien.size(), 3);

    e->DateienWaehlen({});
    meldungen.clear();
    e->actFontSizeExecute();
    EXPECT_EQ(meldungen, QStringList({"Keine Datei zur Zeichensatzanpassung ausgewählt!"}));
    // The size change accepts several files, and the RTF file among them must stay untouched.
    e->DateienWaehlen({"a.rtm", "c.rtf"});
    text = QStringLiteral("x");
    meldungen.clear();
    e->actFontSizeExecute();
    EXPECT_EQ(meldungen, QStringList({"\"x\" ist keine ganze Zahl."}));
    // The number is added to each size and does not replace it: 10 becomes 13 in L1, and 8 becomes
    // 11 in L2 inside the subreport.
    text = QStringLiteral("3");
    e->actFontSizeExecute();
    ASSERT_TRUE(report::loadTemplateFile(pfad("Standard/a.rtm"), tpl));
    EXPECT_EQ(tpl.findComponent(QStringLiteral("L1"))->font.pointSize, 13);
    EXPECT_EQ(tpl.findComponent(QStringLiteral("L2"))->font.pointSize, 11);
    EXPECT_EQ(lesen("Standard/c.rtf"), QByteArray("{\\rtf1 x}"));
}

TEST(Screenshots, ReportExplorer)
{
    // Without a target folder there is nothing to render, so the test is skipped and does not
    // fail.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("reg")));
    const QString top = tmp.filePath(QStringLiteral("Tessil-Reports"));
    for (const char *d : {"Standard/Schnellzugriff", "Header_Footer", "Subreports", "Eigene/Klassenlisten"})
        QDir(top).mkpath(QString::fromLatin1(d));
    // Each file gets the same content, even the RTF, PDF and INI ones, because the picture shows
    // only names, sizes and dates.
    for (const char *f : {"Standard/Schulbescheinigung.rtm", "Standard/Klassenliste.rtm", "Standard/Stammblatt.rtm",
                          "Standard/Hinweise.rtf", "Standard/Anleitung.pdf", "Standard/Druck.ini"}) {
        QFile datei(QDir(top).filePath(QString::fromLatin1(f)));
        datei.open(QIODevice::WriteOnly);
        datei.write(kVorlage);
    }
    // The windows have to be registered, even with empty functions, or their buttons would be
    // missing in the pictures.
    TExplorerHooks h;
    h.quelltextZeigen = [](QWidget *, const QString &, bool) {};
    h.neuerReport = [](QWidget *, const QString &, const QString &, const QString &) {};
    h.optionenZeigen = [](QWidget *) {};
    h.datenquellenInfoZeigen = [](QWidget *) {};
    h.codeZeigen = [](QWidget *, const QString &) {};
    SetExplorerHooks(h);
    // Four pictures: with and without right 33, each as details and as a list.
    for (bool darf33 : {true, false}) {
        for (bool liste : {false, true}) {
            TTessilExplorer e;
            e.RechtPruefen = [darf33](int r) { return darf33 || r != 33; };
            e.TermeLesen = [] { return QList<TExplorerTerm>{{1, "2025/26.1"}, {2, "2025/26.2"}}; };
            e.SchulTerm = [] { return 2; };
            e.TermUebernehmen = [](int) {};
            e.SetDarfAEndern(darf33);
            e.SetTopdir(top);
            e.TermeNeuLesen();
            // The school's term is 2, so the details pictures show the red term chooser and the
            // list pictures the normal one.
            e.SetSchuljahresabschnitts_ID(liste ? 2 : 1);
            e.OrdnerWaehlen(QDir(top).filePath(QStringLiteral("Standard")));
            e.DateienWaehlen({QStringLiteral("Klassenliste.rtm")});
            if (liste)
                e.actViewListExecute();
            e.resize(1000, 520);
            uitest::shootWindow(&e, QStringLiteral("report-explorer-%1-%2")
                                        .arg(liste ? QStringLiteral("liste") : QStringLiteral("details"))
                                        .arg(darf33 ? QStringLiteral("recht33") : QStringLiteral("ohne33")));
        }
    }
    TfrmZeichensatzWahl font(QStringLiteral("DejaVu Sans"));
    uitest::shootWindow(&font, QStringLiteral("report-explorer-zeichensatz"));
    // This test has no fixture to clean up after it, so it empties the shared hooks itself.
    SetExplorerHooks({});
}

} // namespace tessilexplorertest
