// Small commands of the student card's fields, after the program's own start and sign-in on a demo
// school: what each writes or shows, read back from the database or the file it saved.

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/query.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schuelergesamtuebersichtgrid.h"
#include "ui/datagrid.h"
#include "ui/spreadsheet.h"
#include "ui/xls4viewer.h"

using namespace sessiontest;

namespace {

using ovrak::demo::SchoolForm;

// Brings the page to the front through every tab level above it; false when a level hides it.
bool seiteZeigen(QWidget *seite)
{
    // A QTabWidget keeps its pages in an inner stack, so the tab widget is the page's grandparent,
    // not its parent. indexOf() confirms that the widget is really one of its pages. The walk goes
    // from the innermost page outwards and ends at the window, and levels already switched stay
    // switched when a further one turns out hidden.
    for (QWidget *w = seite; w && w->parentWidget(); w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0) {
            if (!tabs->isTabVisible(tabs->indexOf(w)))
                return false;
            tabs->setCurrentWidget(w);
        }
    // Showing a page can queue further work, so the callers find it settled.
    QApplication::processEvents();
    return true;
}

// A false result has two meanings, told apart by skipped: set, there is no database server and the
// caller skips its test; not set, building the school failed and error says why.
bool demoAufbauen(DemoSitzung &demo, SchoolForm form, bool *skipped, QString *error)
{
    ovrak::DemoOptions options;
    options.students = 150;
    options.schoolForm = form;
    return demo.aufbauen(options, error, skipped);
}

// The first sheet's rows as an outside reader sees them ("" for an empty cell, "/" for a line break);
// nothing without openpyxl.
std::optional<QStringList> blattZeilen(const QString &datei)
{
    // The exit code is 0 only if Python starts and the import succeeds. A missing interpreter and
    // a missing module both end as nullopt, which the caller turns into a skip.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else "
                            "str(v).replace('\\n', '/') for v in r))"),
             datei});
    // A reader that hangs or cannot start gives an empty list, not nullopt. The row count in the
    // caller then fails, so a problem with the file is not mistaken for a missing module.
    if (!p.waitForFinished(30000))
        return QStringList();
    // Dropping empty parts removes the piece after the last line break. A row of three empty cells
    // survives, because it is printed as "||".
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The overview's spreadsheet export holds the grid's cells row by row, its title rows first.
TEST(KartenFeldBefehle, UebersichtAlsTabelleWieDasGitter)
{
    // The button opens a preview with the finished workbook, the hook below saves that workbook as
    // a file, and a separate program reads it back. The comparison with the grid's model thus
    // covers the export and the written file together.
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    QTemporaryDir ablage;
    const QString datei = ablage.filePath(QStringLiteral("uebersicht.xlsx"));
    DemoAnmeldung anmeldung(demo);
    int vorschauen = 0;
    // The viewer is at hand only while its modal request is being answered, so the workbook is
    // saved here. Other dialogs fall through to the helper's own answers.
    anmeldung.weitere = [&](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog)) {
            ++vorschauen;
            EXPECT_TRUE(v->workbook().saveXlsx(datei));
            return 2;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei());
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsGesamtUebersicht"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    TSchuelerGesamtUebersichtGrid *gitter = fenster.Kartei()->grdGesamtUebersicht;
    ASSERT_TRUE(gitter && gitter->model());
    const QAbstractItemModel *m = gitter->model();
    // The first two rows are headers, so a third is needed for the comparison to reach a subject.
    ASSERT_GT(m->rowCount(), 2);

    auto *knopf = tab->findChild<QPushButton *>(QStringLiteral("btnExcelExpOrtUebersichtLD"));
    ASSERT_TRUE(knopf);
    ASSERT_TRUE(knopf->isVisible());
    knopf->click();
    QApplication::processEvents();
    // Checked before the file is read, since without a preview no file would have been written.
    ASSERT_EQ(vorschauen, 1);

    const std::optional<QStringList> zeilen = blattZeilen(datei);
    if (!zeilen)
        GTEST_SKIP() << "python3-openpyxl not installed";
    // The loop below takes the file's rows by the grid's row number, so both must have the same
    // length.
    ASSERT_EQ(zeilen->size(), m->rowCount()) << zeilen->join(u'\n').toStdString();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList zellen;
        // Builds the same text as the Python reader: a line break becomes "/" and cells are joined
        // by "|". Two cells "D" and "2", a break, "3" give "D|2/3" on both sides.
        for (int c = 0; c < m->columnCount(); ++c)
            zellen << m->index(r, c).data().toString().replace(u'\n', u'/');
        EXPECT_EQ(zeilen->at(r), zellen.join(u'|')) << "row " << r;
    }
}

// The vocational-qualification page's splitter keeps its left boxes at 180 pixels at least.
TEST(KartenFeldBefehle, BerufsabschlussTeilerBleibtAbHundertachtzig)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::BK, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // MIN over no rows is NULL, which toLongLong() turns into 0, so the check for an ID above 0
    // also covers a school without such a student.
    const qint64 id =
        c.scalar(QStringLiteral("SELECT MIN(S.ID) FROM Schueler S WHERE S.Status=2 AND S.Geloescht='-' AND EXISTS "
                                "(SELECT 1 FROM SchuelerBKAbschluss B WHERE B.Schueler_ID=S.ID)"))
            .toLongLong();
    ASSERT_GT(id, 0);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei());
    // room for the drags below
    fenster.resize(1280, 800);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsBKAbschluss"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *teiler = tab->findChild<QSplitter *>(QStringLiteral("spltBKA"));
    ASSERT_TRUE(teiler && teiler->isVisible());
    // The widest drag goes to 250, so the window must leave enough for the right side, or its own
    // minimum could stop the handle first.
    ASSERT_GT(teiler->width(), 600);

    const struct
    {
        // The pairs lie on both sides of the limit: 181 and 250 are taken as dragged, while 179,
        // 40 and 0 end at 180. The 0 also shows that the left pane cannot be folded away, and the
        // 181 after it that the handle still moves freely. Each drag starts where the one before
        // ended.
        int ziel, erwartet;
    } faelle[] = {{250, 250}, {179, 180}, {40, 180}, {0, 180}, {181, 181}};
    for (const auto &f : faelle) {
        // the user drags the handle to the left pane's new width
        QSplitterHandle *griff = teiler->handle(1);
        // The handle remembers where inside itself it was gripped and subtracts that from the
        // later position. Gripping it at x = 0 makes the target position equal to the left pane's
        // new width.
        const QPoint start(0, griff->height() / 2);
        // The target is taken from the splitter, which stays in place, while the handle moves
        // under the pointer during the drag.
        const QPointF ziel = teiler->mapToGlobal(QPoint(f.ziel, griff->height() / 2));
        QMouseEvent druck(QEvent::MouseButtonPress, start, griff->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(griff, &druck);
        // A move event names no button of its own; the left one appears among the buttons held,
        // which is what makes it a drag.
        QMouseEvent zug(QEvent::MouseMove, griff->mapFromGlobal(ziel), ziel, Qt::NoButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(griff, &zug);
        // The local position is worked out again, because the handle has moved since the event
        // before.
        QMouseEvent los(QEvent::MouseButtonRelease, griff->mapFromGlobal(ziel), ziel, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(griff, &los);
        QApplication::processEvents();
        // The first size is the left pane's. value() gives 0 for an empty list, which none of the
        // cases expects.
        EXPECT_EQ(teiler->sizes().value(0), f.erwartet) << "to " << f.ziel;
    }
}

// Gives the lowest ID among the active students whose current term lies in the given year and
// already has grade rows, or 0 if there is none. The grade rows matter because the callers look at
// the columns and lists of the grade grid.
qint64 ersterSchueler(db::Connection &c, const char *jahrgang)
{
    return c
        .scalar(QStringLiteral("SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                               "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                               "A.WechselNr=0 JOIN EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID WHERE "
                               "S.Status=2 AND S.Geloescht='-' AND J.ASDJahrgang=? AND EXISTS (SELECT 1 FROM "
                               "SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=A.ID)"),
                {QString::fromLatin1(jahrgang)})
        .toLongLong();
}

// Points are chosen in the qualification phase only: a student of the lower level after one of
// the qualification phase shows grades again, and his grade column is titled so.
TEST(KartenFeldBefehle, PunkteNurInDerQualifikationsphase)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // Both IDs are looked up before the sign-in, so a demo school lacking one of the two years
    // fails here and not as an odd grid later.
    const qint64 q1 = ersterSchueler(c, "Q1"), sekI = ersterSchueler(c, "08");
    ASSERT_GT(q1, 0);
    ASSERT_GT(sekI, 0);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei());
    auto *seite = fenster.findChild<mainwindow::TNotenGitterSeite *>();
    ASSERT_TRUE(seite);
    // An ASSERT inside a lambda leaves only the lambda. The failure is recorded, but the test
    // itself goes on with the next line.
    const auto zeige = [&](qint64 id) {
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
        QApplication::processEvents();
        QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsLD_Faecher"));
        ASSERT_TRUE(tab);
        ASSERT_TRUE(seiteZeigen(tab));
    };
    // The column is found by its field, not by its position, so a different column order does no
    // harm. A missing model or column gives an empty title, which fails the comparison.
    const auto notenTitel = [&] {
        auto *m = seite->grdAktHj->datasetModel();
        const int spalte = m ? m->columnForField(QStringLiteral("NotenKrz")) : -1;
        return spalte >= 0 ? m->headerData(spalte, Qt::Horizontal).toString() : QString();
    };

    zeige(q1);
    ASSERT_TRUE(seite->rbPunkte->isVisible());
    // Switching to points first gives the following change of student something to undo; otherwise
    // grades could be shown merely because they are the starting state.
    seite->rbPunkte->click();
    QApplication::processEvents();
    EXPECT_EQ(notenTitel(), QStringLiteral("Punkte"));

    zeige(sekI);
    // Three things have to change together: the choice disappears, its hidden state goes back to
    // grades and the column title follows. A hidden button still set to points would otherwise
    // keep the wrong title.
    EXPECT_FALSE(seite->rbPunkte->isVisible());
    EXPECT_TRUE(seite->rbNoten->isChecked());
    EXPECT_EQ(notenTitel(), QStringLiteral("Note"));

    // back in the qualification phase the choice starts from grades
    zeige(q1);
    EXPECT_TRUE(seite->rbNoten->isChecked());
    EXPECT_EQ(notenTitel(), QStringLiteral("Note"));
}

// Under the grade lock the primary term's remark memos open no editor, by double-click or pop-up;
// the certificate remark still does, and without the lock every one does.
TEST(KartenFeldBefehle, NotensperreNimmtDenPrimarMemosDenEditor)
{
    // a class teacher on a student of his own class: the administrator passes every lock
    DemoSitzung demo;
    // Login and role are set before the school is built and the sign-in runs, as both go through
    // this object.
    demo.login = QStringLiteral("Klassenlehrer");
    demo.istAdmin = false;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::G, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet rs;
    // Follows the account to its teacher and on to the classes he leads in the school's current
    // term. Each class gives one row: the lowest ID of its active students, then the class ID.
    ASSERT_TRUE(c.select(QStringLiteral("SELECT MIN(S.ID), K.ID FROM Schueler S, SchuelerLernabschnittsdaten A, Klassen K, "
                                        "KlassenLehrer KL, Benutzer B, Credentials C, EigeneSchule E WHERE "
                                        "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                                        "AND A.WechselNr=0 AND A.Klassen_ID=K.ID AND "
                                        "S.Status=2 AND S.Geloescht='-' AND KL.Klassen_ID=K.ID AND "
                                        "KL.Lehrer_ID=B.Lehrer_ID AND B.CredentialID=C.ID AND C.Benutzername=? AND "
                                        "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID GROUP BY K.ID "
                                        "ORDER BY K.ID"),
                         rs, {demo.login}));
    ASSERT_FALSE(rs.rows.isEmpty()) << "the class-teacher account leads no class";
    // Opens the class's own lock, so that the setting switched further down is the only grade lock
    // that differs between the two halves of the test.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Klassen SET NotenGesperrt='-' WHERE ID=?"), {rs.rows.first().at(1)}));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei() && TessilSettings);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), rs.rows.first().at(0)));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsLD_Bemerkungen"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));

    int geoeffnet = 0;
    const EditorFabrik programmEditor = EditorHolen();
    const auto zurueck = qScopeGuard([&] { EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), programmEditor); });
    EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), [&](QWidget *) {
        struct Zaehler : IBemerkungsEditor
        {
            int &n;
            explicit Zaehler(int &z) : n(z) {}
            std::optional<QStringList> Bearbeiten(const TEditorAuftrag &) override
            {
                ++n;
                return std::nullopt;
            }
        };
        return std::unique_ptr<IBemerkungsEditor>(new Zaehler(geoeffnet));
    });
    // Returns how many editors this one double-click opened. A missing memo gives -1, which
    // matches neither the expected 0 nor the expected 1, so it cannot pass as a locked one.
    const auto doppelklick = [&](const char *name) {
        auto *memo = tab->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        EXPECT_TRUE(memo && memo->isVisible()) << name;
        if (!memo)
            return -1;
        const int vorher = geoeffnet;
        const QPointF p(5, 5);
        // The event goes to the viewport, as real mouse events do for a scrolling text field, and
        // is handled before sendEvent() returns.
        QMouseEvent e(QEvent::MouseButtonDblClick, p, memo->viewport()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &e);
        return geoeffnet - vorher;
    };
    // whether the memo's pop-up offers "Editor aufrufen"
    const auto angeboten = [&](const char *name) {
        auto *memo = tab->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        if (!memo)
            return false;
        // Emitting the signal stands for the right-click. The pop-up belongs to no field here, so
        // it is looked for among the top-level windows by its name.
        emit memo->customContextMenuRequested(QPoint(5, 5));
        QApplication::processEvents();
        bool editor = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->objectName() == QLatin1String("pumRichEdit") && m->isVisible()) {
                for (QAction *a : m->actions())
                    editor = editor || a->objectName() == QLatin1String("pmnuEditor");
                // Closed again, or the next call could find this menu still open and read its
                // entries as those of another memo.
                m->close();
            }
        return editor;
    };

    // A reference to the live setting: each assignment below counts for the program at once,
    // without a new sign-in. The guard restores the old value even if a check leaves the test
    // early.
    bool &sperre = TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    const bool alt = sperre;
    const auto sperreZurueck = qScopeGuard([&] { sperre = alt; });
    // The unlocked round comes first and proves that these memos do open an editor. Without it the
    // zeros under the lock could just as well come from a double-click that reaches nothing.
    sperre = false;
    EXPECT_EQ(doppelklick("mmoArbSozAktHJPr"), 1);
    EXPECT_EQ(doppelklick("mmoLernFOrtAktHJPr"), 1);
    EXPECT_TRUE(angeboten("mmoArbSozAktHJPr"));
    sperre = true;
    EXPECT_EQ(doppelklick("mmoArbSozAktHJPr"), 0);
    EXPECT_EQ(doppelklick("mmoLernFOrtAktHJPr"), 0);
    EXPECT_FALSE(angeboten("mmoArbSozAktHJPr"));
    // The certificate remark is tried under the same lock, which shows that the lock picks out
    // particular memos and does not switch the editor off as a whole.
    EXPECT_EQ(doppelklick("mmoZeugnisBemAktHJPr"), 1);
    EXPECT_TRUE(angeboten("mmoZeugnisBemAktHJPr"));
}

// The grade grid's columns follow the shown term and the settings: absences where typed per subject,
// the subject remark and quarter grade when the settings show them, the Abitur subject in the
// qualification phase.
TEST(KartenFeldBefehle, NotenSpaltenNachAbschnittUndEinstellungen)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 q1 = ersterSchueler(c, "Q1"), sekI = ersterSchueler(c, "08");
    ASSERT_GT(q1, 0);
    ASSERT_GT(sekI, 0);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei() && TessilSettings);
    auto *seite = fenster.findChild<mainwindow::TNotenGitterSeite *>();
    ASSERT_TRUE(seite);
    TTessilSettings &s = *TessilSettings;
    // The four settings are kept and put back by the guard below, since they are changed in the
    // program's shared settings object and not in a copy.
    const int altS1 = s.FFehlzeitenBerechnungsmodus, altS2 = s.FFehlzeitenBerechnungsmodusS2;
    const bool altMemo = s.FZeigeFachMemo, altQuartal = s.FQuartalsnotenZeigen;
    const auto zurueck = qScopeGuard([&] {
        s.FFehlzeitenBerechnungsmodus = altS1;
        s.FFehlzeitenBerechnungsmodusS2 = altS2;
        s.FZeigeFachMemo = altMemo;
        s.FQuartalsnotenZeigen = altQuartal;
    });
    const auto zeige = [&](qint64 id) {
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
        QApplication::processEvents();
        QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsLD_Faecher"));
        ASSERT_TRUE(tab);
        ASSERT_TRUE(seiteZeigen(tab));
    };
    // A field without a column counts as not visible, just like a hidden column. The negative
    // checks therefore accept both, and the positive ones need a column that exists and is shown.
    const auto sichtbar = [&](const char *feld) {
        auto *m = seite->grdAktHj->datasetModel();
        const int spalte = m ? m->columnForField(QString::fromLatin1(feld)) : -1;
        return spalte >= 0 && !seite->grdAktHj->isColumnHidden(spalte);
    };

    // The two absence modes are set to opposite values on purpose: the student of year 08 must
    // follow the first and the one of Q1 the second. A grid that read one mode for both would fail
    // for one of them.
    s.FFehlzeitenBerechnungsmodus = 0;
    s.FFehlzeitenBerechnungsmodusS2 = 1;
    s.FZeigeFachMemo = s.FQuartalsnotenZeigen = false;
    // The settings change first and the student afterwards, because the columns are checked as
    // they stand after a student has been shown.
    zeige(sekI);
    EXPECT_TRUE(sichtbar("FehlStd"));
    EXPECT_TRUE(sichtbar("NotenKrz"));
    EXPECT_FALSE(sichtbar("Lernentw"));
    EXPECT_FALSE(sichtbar("NotenKrzQuartal"));
    EXPECT_FALSE(sichtbar("AbiFach"));
    zeige(q1);
    // Both absence columns are gone under the second mode, while the Abitur subject appears for
    // the same student.
    EXPECT_FALSE(sichtbar("FehlStd"));
    EXPECT_FALSE(sichtbar("uFehlStd"));
    EXPECT_TRUE(sichtbar("AbiFach"));

    // By now the card stands on the Q1 student, so going back to year 08 is a real change of
    // student and the grid is shown under the new settings.
    s.FZeigeFachMemo = s.FQuartalsnotenZeigen = true;
    zeige(sekI);
    EXPECT_TRUE(sichtbar("Lernentw"));
    EXPECT_TRUE(sichtbar("NotenKrzQuartal"));
    EXPECT_FALSE(sichtbar("AbiFach"));
}

// The grade list of the lower level holds no tendencies unless extended grades are on; the
// qualification phase has all.
TEST(KartenFeldBefehle, NotenlisteNachStufe)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 q1 = ersterSchueler(c, "Q1"), sekI = ersterSchueler(c, "08");
    ASSERT_GT(q1, 0);
    ASSERT_GT(sekI, 0);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei() && TessilSettings);
    auto *seite = fenster.findChild<mainwindow::TNotenGitterSeite *>();
    ASSERT_TRUE(seite);
    bool &erweitert = TessilSettings->FErwNotenSI;
    const bool alt = erweitert;
    const auto zurueck = qScopeGuard([&] { erweitert = alt; });
    // Returns the short forms the grade column offers for picking, not the grades in its rows. An
    // unknown student or a missing column gives an empty list.
    const auto noten = [&](qint64 id) {
        QStringList krz;
        if (!DM1->qrySchueler->locate(QStringLiteral("ID"), id))
            return krz;
        QApplication::processEvents();
        if (QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsLD_Faecher")))
            seiteZeigen(tab);
        auto *m = seite->grdAktHj->datasetModel();
        const int spalte = m ? m->columnForField(QStringLiteral("NotenKrz")) : -1;
        if (spalte >= 0)
            for (const auto &eintrag : seite->grdAktHj->valueList(spalte))
                krz << eintrag.first;
        return krz;
    };
    // The plain "2" is checked first because an empty list would also contain no "2-"; only both
    // results together show a list without tendencies.
    erweitert = false;
    QStringList liste = noten(sekI);
    EXPECT_TRUE(liste.contains(QStringLiteral("2"))) << liste.join(u' ').toStdString();
    EXPECT_FALSE(liste.contains(QStringLiteral("2-"))) << liste.join(u' ').toStdString();
    // Extended grades are still off here, so the "2-" comes from the year alone. The calls
    // alternate between the two students, which makes each one a real change of student.
    liste = noten(q1);
    EXPECT_TRUE(liste.contains(QStringLiteral("2-"))) << liste.join(u' ').toStdString();
    erweitert = true;
    liste = noten(sekI);
    EXPECT_TRUE(liste.contains(QStringLiteral("2-"))) << liste.join(u' ').toStdString();
}

// The ZP10 grid of a school without vocational exams draws a final grade "5" red, a "3" not, and
// Enter moves one row down until the last.
TEST(KartenFeldBefehle, ZP10GitterFarbenUndEnter)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 150;
    options.schoolForm = SchoolForm::GE;
    options.section = 2; // the ZP10 page shows in the last section of grade 10
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet rs;
    // Takes students with at least two subjects in their current term, since Enter needs a second
    // row to move to. Each row holds the student, his lowest and highest row ID and the number of
    // rows.
    ASSERT_TRUE(c.select(QStringLiteral("SELECT Z.Schueler_ID, MIN(Z.ID), MAX(Z.ID), COUNT(*) FROM SchuelerZP10 Z, "
                                        "Schueler S WHERE S.ID=Z.Schueler_ID AND S.Status=2 AND S.Geloescht='-' AND "
                                        "Z.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID GROUP BY Z.Schueler_ID "
                                        "HAVING COUNT(*)>1 ORDER BY Z.Schueler_ID"),
                         rs));
    ASSERT_FALSE(rs.rows.isEmpty()) << "no student with ZP10 subjects";
    const QVariantList fall = rs.rows.first();
    // Written before the sign-in, so the grid already loads these grades. Both stand in the same
    // row, so the colour has to depend on the cell and not on the row.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerZP10 SET NoteAbschluss='5', Vornote='3' WHERE ID=?"),
                          {fall.at(1)}));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei());
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), fall.at(0)));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsZP10"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *gitter = tab->findChild<DataGrid *>(QStringLiteral("grdZP10"));
    // The colour function is called directly further down, so it has to be set; calling an empty
    // one would throw.
    ASSERT_TRUE(gitter && gitter->dataset() && gitter->OnGetCellParams);
    db::Dataset *d = gitter->dataset();
    // The grid must hold exactly this student's subjects, or the row numbers checked at the end
    // would mean something else.
    ASSERT_EQ(d->recordCount(), fall.at(3).toInt());
    // The row number comes from the dataset, because the grid's order need not follow the IDs.
    ASSERT_TRUE(d->locate(QStringLiteral("ID"), fall.at(1)));
    const int zeile = d->currentRow();
    auto *m = gitter->datasetModel();
    // Asks for the colour as painting would, starting from the grid's normal palette. A cell the
    // function leaves alone keeps the normal text colour, which is how the "3" is told from the
    // red "5".
    const auto schrift = [&](const char *feld) {
        QStyleOptionViewItem o;
        o.palette = gitter->palette();
        gitter->OnGetCellParams(zeile, m->columnForField(QString::fromLatin1(feld)), o);
        return o.palette.color(QPalette::Text);
    };
    EXPECT_EQ(schrift("NoteAbschluss"), QColor(Qt::red));
    EXPECT_NE(schrift("Vornote"), QColor(Qt::red));

    // The key event is handled before sendEvent() returns, so the row read next is already the new
    // one.
    const auto enter = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(gitter, &e);
        return d->currentRow();
    };
    // From row 0 Enter leads to row 1. On the last row it stays put: with three rows, row 2
    // remains row 2 and neither wraps to the top nor adds a row.
    d->first();
    EXPECT_EQ(enter(), 1);
    d->last();
    EXPECT_EQ(enter(), d->recordCount() - 1);
}

// The first active Q2 student of the demo with an Abitur row (0: none).
qint64 qZweiSchueler(db::Connection &c)
{
    return c
        .scalar(QStringLiteral(
            "SELECT MIN(S.ID) FROM Schueler S, SchuelerAbitur A, SchuelerLernabschnittsdaten L, "
            "EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=S.ID AND S.Status=2 AND "
            "S.Geloescht='-' AND L.Schueler_ID=S.ID AND "
            "L.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND L.WechselNr=0 AND "
            "J.ID=L.Jahrgang_ID AND J.ASDJahrgang='Q2'"))
        .toLongLong();
}

// Another kind of special learning achievement resets the Abitur results and shows its points and
// topic only when it is one; choosing the same kind again changes nothing. In a main window of
// 1366x768 the kind shows its whole text beside its points and topic.
TEST(KartenFeldBefehle, BesondereLernleistungSetztZurueck)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 id = qZweiSchueler(c);
    ASSERT_GT(id, 0);
    const auto ergebnis = [&] {
        // Gives the student a complete known result, so that a reset is recognisable in all three
        // fields and a choice without effect leaves them as they are.
        ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerAbitur SET BLL_Art='K', Zugelassen='+', "
                                             "GesamtPunktzahl=600, Note='2,3' WHERE Schueler_ID=?"),
                              {id}));
    };
    // Reads the row from the database and not from the form, so a choice must have been saved to
    // count. NULL is written as "~" to tell it from an empty text: the starting state reads
    // "K|+|600|2,3", a reset one "K|~|~|~".
    const auto stand = [&] {
        db::ResultSet rs;
        c.select(QStringLiteral("SELECT BLL_Art, Zugelassen, GesamtPunktzahl, Note FROM SchuelerAbitur WHERE "
                                "Schueler_ID=?"),
                 rs, {id});
        QStringList w;
        for (const QVariant &v : rs.rows.value(0))
            w << (v.isNull() ? QStringLiteral("~") : v.toString());
        return w.join(u'|');
    };
    ergebnis();
    // Opens the grade lock of all classes, so the kind can be changed whichever class the student
    // is in.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Klassen SET NotenGesperrt='-'")));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    fenster.resize(1366, 768);
    ASSERT_TRUE(fenster.Kartei());
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsAbitur"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *art = tab->findChild<QComboBox *>(QStringLiteral("cbxBLL_Art"));
    auto *punkte = tab->findChild<QWidget *>(QStringLiteral("edBLL_Punkte"));
    ASSERT_TRUE(art && punkte);
    ASSERT_TRUE(art->isEnabled());
    // Setting the index alone does not emit activated(), which Qt sends for a choice made by the
    // user, so it is emitted by hand. The entry is found by its stored key and not by its text.
    const auto waehle = [&](const char *schluessel) {
        const int i = art->findData(QString::fromLatin1(schluessel));
        ASSERT_GE(i, 0) << schluessel;
        art->setCurrentIndex(i);
        emit art->activated(i);
        QApplication::processEvents();
    };

    // The kind "K" was stored before the sign-in, so this checks the state on loading, before
    // anything is chosen.
    EXPECT_TRUE(punkte->isHidden());
    waehle("K"); // the same kind: nothing is reset
    EXPECT_EQ(stand(), QStringLiteral("K|+|600|2,3"));
    waehle("P");
    // Changing from "K" to "P" empties admission, total and grade together, while the new kind
    // itself is kept.
    EXPECT_EQ(stand(), QStringLiteral("P|~|~|~")) << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_FALSE(punkte->isHidden());
    // The style works out the box's inner text field, without frame and arrow. The whole text must
    // fit in there, so comparing with the full width of the box would be too generous.
    QStyleOptionComboBox o;
    o.initFrom(art);
    const QRect feld =
        art->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, art);
    EXPECT_GE(feld.width(), art->fontMetrics().horizontalAdvance(art->currentText()))
        << art->currentText().toStdString();
    // The way back does not restore the old result: the three fields stay empty and only the kind
    // changes, while the points disappear again.
    waehle("K");
    EXPECT_EQ(stand(), QStringLiteral("K|~|~|~")) << anmeldung.meldungen.join(u'|').toStdString();
    EXPECT_TRUE(punkte->isHidden());
}

// The Abitur page in the signed-in main window follows the student list: each switch shows the next
// student's Abitur row in its fields, without a cleared form in between, and a value typed there
// is stored for that student.
TEST(KartenFeldBefehle, AbiturSeiteFolgtDemSchuelerwechsel)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("SELECT S.ID FROM Schueler S, SchuelerAbitur A, SchuelerLernabschnittsdaten L, "
                                        "EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=S.ID AND S.Status=2 AND "
                                        "S.Geloescht='-' AND L.Schueler_ID=S.ID AND "
                                        "L.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND L.WechselNr=0 AND "
                                        "J.ID=L.Jahrgang_ID AND J.ASDJahrgang='Q2' ORDER BY S.ID"),
                         rs));
    // Two different students are needed for a switch; the loop-free checks below go from the first
    // to the second and back.
    ASSERT_GE(rs.rows.size(), 2);
    const qint64 erster = rs.rows.at(0).value(0).toLongLong(), zweiter = rs.rows.at(1).value(0).toLongLong();
    // Both students get the same kind, so the topic field is in use for each, but different
    // topics, so a value left over from the other student is noticed.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerAbitur SET BLL_Art='E', Thema_BLL='Wasserkraft' "
                                         "WHERE Schueler_ID=?"),
                          {erster}));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerAbitur SET BLL_Art='E', Thema_BLL='Windmühlen' "
                                         "WHERE Schueler_ID=?"),
                          {zweiter}));
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Klassen SET NotenGesperrt='-'")));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei());
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), erster));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsAbitur"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *thema = tab->findChild<QLineEdit *>(QStringLiteral("edThema_BLL"));
    ASSERT_TRUE(thema);
    EXPECT_EQ(thema->text(), QStringLiteral("Wasserkraft"));
    QStringList gezeigt;
    // Connected after the first topic is already shown, so the list records only what the two
    // switches put into the field.
    QObject::connect(thema, &QLineEdit::textChanged, thema, [&gezeigt](const QString &t) { gezeigt << t; });

    // the card shows the page after the switch, within the same call
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), zweiter));
    EXPECT_EQ(thema->text(), QStringLiteral("Windmühlen"));
    EXPECT_TRUE(thema->isEnabled() && !thema->isReadOnly());
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), erster));
    QApplication::processEvents();
    EXPECT_EQ(thema->text(), QStringLiteral("Wasserkraft"));
    // Exactly two changes are expected. A form emptied in between would add an empty text before
    // each topic, even though the final text would still be right.
    EXPECT_EQ(gezeigt, (QStringList{QStringLiteral("Windmühlen"), QStringLiteral("Wasserkraft")}));

    thema->setFocus();
    // With everything selected, the first key replaces the old topic; otherwise the new word would
    // be added to "Wasserkraft".
    thema->selectAll();
    QTest::keyClicks(thema, QStringLiteral("Gezeiten"));
    QTest::keyClick(thema, Qt::Key_Return);
    // Moving on to the other student ends the edit. His own topic must appear unchanged, and the
    // typed one must be stored in the first student's row, which is read from the database by his
    // ID.
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), zweiter));
    QApplication::processEvents();
    EXPECT_EQ(thema->text(), QStringLiteral("Windmühlen"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Thema_BLL FROM SchuelerAbitur WHERE Schueler_ID=?"), {erster}).toString(),
              QStringLiteral("Gezeiten"))
        << anmeldung.meldungen.join(u'|').toStdString();
}

// "Mahndatum eingeben" follows the right to change the grade row's structure: a class teacher has it
// in the current term of his own class, not in an earlier term.
TEST(KartenFeldBefehle, MahndatumNurMitStrukturrecht)
{
    DemoSitzung demo;
    demo.login = QStringLiteral("Klassenlehrer");
    demo.istAdmin = false;
    QString error;
    bool skipped = false;
    if (!demoAufbauen(demo, SchoolForm::GY, &skipped, &error)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // a student of the teacher's class with an earlier term that has grade rows
    db::ResultSet rs;
    // A is the student's current term in a class the signed-in teacher leads, V another term of
    // the same student. Both must have grade rows, so that the action cannot be disabled merely
    // because the grid is empty. The columns are student, class and the row of the other term.
    ASSERT_TRUE(c.select(QStringLiteral("SELECT S.ID, K.ID, V.ID FROM Schueler S, SchuelerLernabschnittsdaten A, "
                                        "SchuelerLernabschnittsdaten V, Klassen K, KlassenLehrer KL, Benutzer B, "
                                        "Credentials C, EigeneSchule E WHERE A.Schueler_ID=S.ID AND "
                                        "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 AND "
                                        "A.Klassen_ID=K.ID AND V.Schueler_ID=S.ID AND "
                                        "V.Schuljahresabschnitts_ID<>A.Schuljahresabschnitts_ID AND EXISTS (SELECT 1 "
                                        "FROM SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=V.ID) AND EXISTS (SELECT 1 "
                                        "FROM SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=A.ID) AND S.Status=2 AND "
                                        "S.Geloescht='-' AND KL.Klassen_ID=K.ID AND KL.Lehrer_ID=B.Lehrer_ID AND "
                                        "B.CredentialID=C.ID AND C.Benutzername=? AND "
                                        "K.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID ORDER BY S.ID"),
                         rs, {demo.login}));
    ASSERT_FALSE(rs.rows.isEmpty()) << "no student of the class teacher with an earlier term";
    const QVariantList fall = rs.rows.first();
    // Opens the grade lock of this class, so the first check does not depend on how the demo
    // school left it.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE Klassen SET NotenGesperrt='-' WHERE ID=?"), {fall.at(1)}));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_TRUE(fenster.Kartei());
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), fall.at(0)));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsLD_Faecher"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *mahnung = fenster.Kartei()->findChild<QAction *>(QStringLiteral("mniMahnDatum"));
    ASSERT_TRUE(mahnung);
    // The enabled state is checked first, in the current term: without it, the later disabled
    // state would prove nothing about the term.
    EXPECT_TRUE(mahnung->isEnabled());

    // Moving in the list of terms changes the shown term while the student stays the same, so the
    // term is the only difference between the two checks.
    db::Dataset *abschnitte = DM2->qrySchuelerLernabschnitte;
    ASSERT_TRUE(abschnitte->locate(QStringLiteral("ID"), fall.at(2)));
    QApplication::processEvents();
    EXPECT_FALSE(mahnung->isEnabled());
}

} // namespace
