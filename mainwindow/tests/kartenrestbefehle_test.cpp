// Small points of the student card after the program's own start and sign-in on a demo school:
// the subject colour of the ZP10 grid, the main window's progress bar while the Abitur rows are
// fetched, the message of the document folder without the right, and the buttons without effect.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/rest/dmrest.h"
#include "core/db/datasetmodel.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/card/dokumentablage.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "server/testsupport/demotemplate.h"
#include "students/dm2.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/datagrid.h"

using namespace sessiontest;

namespace {

using ovrak::demo::SchoolForm;

// Brings the page to the front through every tab level above it; false when a level hides it.
bool seiteZeigen(QWidget *seite)
{
    for (QWidget *w = seite; w && w->parentWidget(); w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0) {
            if (!tabs->isTabVisible(tabs->indexOf(w)))
                return false;
            tabs->setCurrentWidget(w);
        }
    QApplication::processEvents();
    return true;
}

qint64 ersterSchueler(db::Connection &c, const char *bedingung)
{
    return c
        .scalar(QStringLiteral("SELECT MIN(S.ID) FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON "
                               "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                               "A.WechselNr=0 JOIN EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID WHERE "
                               "S.Status=2 AND S.Geloescht='-' AND ") +
                QString::fromLatin1(bedingung))
        .toLongLong();
}

ovrak::DemoOptions optionen(SchoolForm form, int abschnitt)
{
    ovrak::DemoOptions options;
    options.students = 150;
    options.schoolForm = form;
    if (abschnitt > 0)
        options.section = abschnitt;
    return options;
}

// The ZP10 grid shows each subject on its subject group's colour, as the vocational grid does.
TEST(KartenRestbefehle, ZP10GridColoursTheSubject)
{
    DemoSitzung demo;
    DEMO_AUFBAUEN(demo, optionen(SchoolForm::GE, 2));
    QString error;
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 id = ersterSchueler(c, "J.ASDJahrgang='10'");
    ASSERT_GT(id, 0);
    // rows for the subjects that belong to a subject group
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM SchuelerZP10 WHERE Schueler_ID=?"), {id}));
    db::ResultSet faecher;
    ASSERT_TRUE(c.select(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE Zeugnisdatenquelle_ID IS NOT "
                                        "NULL ORDER BY ID"),
                         faecher));
    ASSERT_FALSE(faecher.rows.isEmpty());
    qint64 neu = c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM SchuelerZP10")).toLongLong();
    for (const QVariantList &f : std::as_const(faecher.rows))
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO SchuelerZP10 (ID, Schueler_ID, Fach_ID, Vornote) VALUES "
                                             "(?, ?, ?, '3')"),
                              {++neu, id, f.value(0)}));

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    // the subjects belong to the first subject group, which has a colour as the options give it
    db::MemTable *gruppen = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
    ASSERT_TRUE(gruppen && gruppen->isActive() && gruppen->first());
    ASSERT_TRUE(gruppen->edit());
    gruppen->fieldByName(QStringLiteral("fg_farbe"))->setValue(0x102030);
    ASSERT_TRUE(gruppen->post());
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE EigeneSchule_Faecher SET Zeugnisdatenquelle_ID=? WHERE "
                                         "Zeugnisdatenquelle_ID IS NOT NULL"),
                          {gruppen->fieldByName(QStringLiteral("schluessel"))->value().toLongLong()}));
    // the subject catalogue takes them up when read again
    DM2->qryEigeneSchule_Faecher->close();
    ASSERT_TRUE(DM2->qryEigeneSchule_Faecher->open());
    DM2->qryEigeneSchule_Faecher->refreshLookupLists(gruppen);
    QTabWidget *kartei = anmeldung.fenster().Kartei()->Kartei;
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    QWidget *tab = kartei->findChild<QWidget *>(QStringLiteral("tsZP10"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *grid = tab->findChild<DataGrid *>(QStringLiteral("grdZP10"));
    ASSERT_TRUE(grid && grid->datasetModel() && grid->OnGetCellParams);
    const db::DatasetModel *m = grid->datasetModel();
    ASSERT_EQ(m->rowCount(), faecher.rows.size());
    const int farbSpalte = m->columnForField(QStringLiteral("FaecherFarbe"));
    ASSERT_GE(farbSpalte, 0);
    const int fachSpalte = m->columnForField(QStringLiteral("Fach_ID"));
    ASSERT_GE(fachSpalte, 0);
    ASSERT_FALSE(grid->isColumnHidden(fachSpalte));
    // the colour is looked up in the catalogue of visible subjects: a hidden subject stays plain
    int gefaerbt = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        const qint64 farbe = m->index(r, farbSpalte).data(Qt::EditRole).toLongLong();
        const QVariant fach = m->index(r, fachSpalte).data(Qt::EditRole);
        const bool sichtbar = c.scalar(QStringLiteral("SELECT Sichtbar FROM EigeneSchule_Faecher WHERE ID=?"), {fach})
                                  .toString() == u'+';
        EXPECT_EQ(farbe > 0, sichtbar) << "row " << r << ", subject " << fach.toLongLong();
        QStyleOptionViewItem o;
        grid->OnGetCellParams(r, fachSpalte, o);
        if (farbe > 0) {
            ++gefaerbt;
            EXPECT_EQ(farbe, 0x102030) << "row " << r;
            EXPECT_EQ(o.backgroundBrush.color(), mainwindow::FarbeAusBGR(0x102030)) << "row " << r;
        } else {
            EXPECT_EQ(o.backgroundBrush.style(), Qt::NoBrush) << "row " << r;
        }
    }
    EXPECT_GT(gefaerbt, m->rowCount() / 2);
}

// "Leistungsdaten holen" on the Abitur page shows the main window's progress bar, advances it to
// its end and hides it again.
TEST(KartenRestbefehle, AbiturFetchShowsTheProgressBar)
{
    DemoSitzung demo;
    DEMO_AUFBAUEN(demo, optionen(SchoolForm::GY, 0));
    QString error;
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 id = ersterSchueler(c, "J.ASDJahrgang='Q2'");
    ASSERT_GT(id, 0);

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    auto *balken = fenster.findChild<QProgressBar *>(QStringLiteral("MainProgressBar"));
    ASSERT_TRUE(balken);
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
    QApplication::processEvents();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsAbitur"));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(seiteZeigen(tab));
    auto *holen = tab->findChild<QAction *>(QStringLiteral("Act_ABI_LD_Holen"));
    ASSERT_TRUE(holen && holen->isEnabled());

    QList<std::pair<int, bool>> staende;
    QObject::connect(balken, &QProgressBar::valueChanged, balken,
                     [&](int wert) { staende.append({wert, balken->isVisible()}); });
    ASSERT_FALSE(balken->isVisible());
    holen->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(anmeldung.meldungen.contains(QStringLiteral("Vorhandene Daten werden zuvor gelöscht")));
    ASSERT_GE(staende.size(), 2);
    for (const auto &[wert, sichtbar] : std::as_const(staende))
        EXPECT_TRUE(sichtbar) << wert;
    EXPECT_EQ(staende.last().first, balken->maximum());
    EXPECT_FALSE(balken->isVisible());
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE Schueler_ID=?"), {id}).toInt(),
              0);
}

// "Kurse algorithmisch markieren" goes on to the admission on the student as the marking left him;
// the admission button, which reads him anew, must then find nothing to change. Where the marking
// cannot take its marks the action stops before the admission, so the test takes the first Q2
// student whose marking goes through: which one depends on the demo's rows.
TEST(KartenRestbefehle, AdmissionAfterTheMarkingAsAfterReadingTheStudentAgain)
{
    DemoSitzung demo;
    DEMO_AUFBAUEN(demo, optionen(SchoolForm::GY, 0));
    QString error;
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    db::ResultSet q2;
    ASSERT_TRUE(c.select(
        QStringLiteral("SELECT S.ID FROM Schueler S JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID=S.ID AND "
                       "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 JOIN "
                       "EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID WHERE S.Status=2 AND S.Geloescht='-' AND "
                       "J.ASDJahrgang='Q2' ORDER BY S.ID"),
        q2));
    ASSERT_FALSE(q2.rows.isEmpty());
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE SchuelerAbitur SET Zugelassen=NULL")));
    const auto zeilen = [&](qint64 id) {
        QStringList z;
        for (const char *tabelle : {"SchuelerAbitur", "SchuelerAbiFaecher"}) {
            db::ResultSet rs;
            c.select(QStringLiteral("SELECT * FROM %1 WHERE Schueler_ID=? ORDER BY ID").arg(QLatin1String(tabelle)), rs,
                     {id});
            for (const QVariantList &r : std::as_const(rs.rows))
                for (const QVariant &v : r)
                    z << (v.isNull() ? QStringLiteral("~") : v.toString());
        }
        return z.join(u'|');
    };

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    QWidget *tab = fenster.Kartei()->Kartei->findChild<QWidget *>(QStringLiteral("tsAbitur"));
    ASSERT_TRUE(tab);
    auto *ignorieren = tab->findChild<QCheckBox *>(QStringLiteral("chbxAbiFehlerIgnorieren"));
    auto *markieren = tab->findChild<QAction *>(QStringLiteral("Act_ABI_Kurse_Markieren"));
    auto *zulassung = tab->findChild<QAction *>(QStringLiteral("Act_ABI_Zulassung_Berechnen"));
    ASSERT_TRUE(ignorieren && markieren && zulassung);
    int gepruef = 0;
    for (const QVariantList &r : std::as_const(q2.rows)) {
        const qint64 id = r.at(0).toLongLong();
        const QString vorher = zeilen(id);
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), id));
        QApplication::processEvents();
        ASSERT_TRUE(seiteZeigen(tab));
        // The demo's course plans carry course errors: without this the marking stops before it marks.
        ignorieren->setChecked(true);
        ASSERT_TRUE(markieren->isEnabled());
        markieren->trigger();
        QApplication::processEvents();
        // The admission writes "Zugelassen" either way: still empty, the marking stopped first.
        if (c.scalar(QStringLiteral("SELECT Zugelassen FROM SchuelerAbitur WHERE Schueler_ID=?"), {id}).isNull())
            continue;
        const QString markiert = zeilen(id);
        EXPECT_NE(markiert, vorher) << id;
        ASSERT_TRUE(zulassung->isEnabled());
        zulassung->trigger();
        QApplication::processEvents();
        EXPECT_EQ(zeilen(id), markiert) << id;
        if (++gepruef == 2)
            break;
    }
    EXPECT_GT(gepruef, 0) << "no Q2 student's marking went on to the admission";
}

// "Verzeichnis aktualisieren" without right 11 leaves the folder and says why.
TEST(KartenRestbefehle, DocumentFolderWithoutTheRightSaysSo)
{
    DemoSitzung demo;
    demo.konten = ::test::demoAccounts();
    DEMO_AUFBAUEN(demo, optionen(SchoolForm::GY, 0));
    QString error;
    for (const ovrak::DemoAccount &k : std::as_const(demo.konten))
        if (k.login == QLatin1String("Fachlehrer")) {
            demo.login = k.login;
            demo.password = k.password;
        }
    ASSERT_EQ(demo.login, QStringLiteral("Fachlehrer"));
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    // the subject teachers' group without right 11
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM BenutzergruppenKompetenzen WHERE Kompetenz_ID=11 AND "
                                         "Gruppe_ID IN (SELECT Gruppe_ID FROM BenutzergruppenMitglieder M JOIN "
                                         "Benutzer B ON B.ID=M.Benutzer_ID JOIN Credentials C ON C.ID=B.CredentialID "
                                         "WHERE C.Benutzername='Fachlehrer')")));
    const QVariant vorher = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE Dokumentenverzeichnis IS NULL"));

    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    ASSERT_TRUE(MtnUser && !MtnUser->Darf(11));
    auto *seite = anmeldung.fenster().Kartei()->findChild<mainwindow::TDokumentenSeite *>();
    ASSERT_TRUE(seite && seite->Act_DokVerwAktualisieren);
    anmeldung.meldungen.clear();
    seite->Act_DokVerwAktualisieren->trigger();
    EXPECT_EQ(anmeldung.meldungen, QStringList{mainwindow::KeineBerechtigung()});
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE Dokumentenverzeichnis IS NULL")), vorher);
}

// The two buttons without effect: "Suchen" on the hidden page "BW-Daten", and the deferral on
// "Schulbesuch" (a primary school with the central settings extended), not on the current term.
TEST(KartenRestbefehle, ButtonsWithoutEffectSitWhereTheyBelong)
{
    DemoSitzung demo;
    DEMO_AUFBAUEN(demo, optionen(SchoolForm::G, 0));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    QTabWidget *kartei = fenster.Kartei()->Kartei;
    const bool vorher = TessilSettings->FZentralExtended;
    TessilSettings->FZentralExtended = true;
    fenster.LayoutAnpassen();

    struct Knopf
    {
        const char *seite, *name, *text;
    };
    for (const Knopf &k : {Knopf{"tsBWDaten", "btnBerufsQualiSuchen", "Suchen"},
                           Knopf{"tsSchulbesuch", "btnZuruecksTellungGS", "Zurückstsellung durchführen"}}) {
        SCOPED_TRACE(k.name);
        QWidget *tab = kartei->findChild<QWidget *>(QString::fromLatin1(k.seite));
        ASSERT_TRUE(tab);
        auto *knopf = tab->findChild<QPushButton *>(QString::fromLatin1(k.name));
        ASSERT_TRUE(knopf);
        EXPECT_EQ(kartei->findChildren<QPushButton *>(QString::fromLatin1(k.name)).size(), 1);
        EXPECT_EQ(knopf->text(), QString::fromUtf8(k.text));
        EXPECT_TRUE(knopf->isVisibleTo(tab));
        anmeldung.meldungen.clear();
        const QString zustand = DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asString();
        knopf->click();
        QApplication::processEvents();
        EXPECT_TRUE(anmeldung.meldungen.isEmpty()) << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_EQ(DM1->qrySchueler->state(), db::DatasetState::Browse);
        EXPECT_EQ(DM1->qrySchueler->fieldByName(QStringLiteral("ID"))->asString(), zustand);
    }
    // the page itself stays hidden
    QWidget *bw = kartei->findChild<QWidget *>(QStringLiteral("tsBWDaten"));
    const int bwReiter = kartei->indexOf(bw);
    EXPECT_FALSE(bwReiter >= 0 && kartei->isTabVisible(bwReiter));
    TessilSettings->FZentralExtended = vorher;
    fenster.LayoutAnpassen();
}

} // namespace
