// Every name that the layout adaptation, the card rules and the editing permissions address is
// carried by a widget, action, page, grid column or named child of the signed-in main window of
// each demo school form: a rule whose name nobody carries changes nothing without a word. Beside
// it, what the layout does beyond names: the kindergartens and the primary school's grade kind.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/karteiregeln.h"
#include "mainwindow/layoutregeln.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "server/demo/schoolforms.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"
#include "ui/reiterseiten.h"

using namespace sessiontest;
using namespace mainwindow;

namespace {

struct Form
{
    const char *name;
    ovrak::demo::SchoolForm demo;
    TSchulForm sf;
    const char *krz;
};

const Form kFormen[] = {
    {"G", ovrak::demo::SchoolForm::G, sfG, "G"},     {"R", ovrak::demo::SchoolForm::R, sfR, "R"},
    {"GE", ovrak::demo::SchoolForm::GE, sfGE, "GE"}, {"GY", ovrak::demo::SchoolForm::GY, sfGY, "GY"},
    {"BK", ovrak::demo::SchoolForm::BK, sfBK, "BK"}, {"WB", ovrak::demo::SchoolForm::WB, sfWB, "WB"},
    {"BA", ovrak::demo::SchoolForm::BA, sfBA, "BA"}};

void dazu(std::set<QString> &namen, const TLayoutZustand &z)
{
    for (const auto &[name, s] : z)
        namen.insert(name);
}

// The names of every rule for the school form, with and without rights and with each switch
// of the settings both ways.
std::set<QString> RegelNamen(TSchulForm sf, const QString &krz)
{
    std::set<QString> namen;
    for (const bool an : {false, true}) {
        TLayoutEingabe e;
        e.SF = sf;
        e.SchulformKrz = krz;
        e.Schulformen = QStringLiteral("'R','GY'");
        e.SchulformPraeFixListe = QStringLiteral("'R'");
        e.IsAdmin = an;
        e.AutoEditDisabled = e.KurslehrerZeigen = e.ZeigeGewichtung = e.StaatAdjektiv = e.ZentralExtended =
            e.IstZentral = e.SchulwechselErlaubt = e.TeamTeaching = e.DokumentenVerwaltung =
                e.KlassenartenVorhanden = e.TeilleistungsartenVorhanden = e.VorschulentwicklungSichtbar = an;
        e.Merkmale = an ? QStringList{QStringLiteral("JVA"), QStringLiteral("RefPäd")} : QStringList{};
        e.FehlzeitenBerechnungsmodus = an ? 1 : 0;
        dazu(namen, LayoutAnpassen(e).controls);

        TKarteiEingabe k;
        k.SF = sf;
        k.IsAdmin = an;
        k.Geloescht = k.KeineAuskunft = k.FotoVorhanden = k.HausNrZusatz = k.LetzterAbschnitt =
            k.SchuleHatAbiturJahrgaenge = k.HatBKAbschluss = k.HatZP10 = k.KAoAZeigen =
                k.DokumentenVerwaltung = k.IstKlassenlehrer = an;
        for (const char *stufe : {"Pr", "SI", "SII"}) {
            k.SekStufe = QString::fromLatin1(stufe);
            dazu(namen, KarteiTabsAnpassen(k));
            for (const TKarteiSeite &seite : KarteiSeiten()) {
                dazu(namen, SchuelerKopfAnpassen(k, seite.name));
                dazu(namen, KarteiChangeAktionen(seite.name, sf));
            }
        }

        TBearbeitOptionen o;
        o.AutoEditDisabled = o.Recht82 = o.Recht13 = an;
        for (const TBearbeitSeite seite :
             {TBearbeitSeite::Erzieher, TBearbeitSeite::Telefon, TBearbeitSeite::Laufbahn,
              TBearbeitSeite::Vermerke, TBearbeitSeite::Sprachenfolge, TBearbeitSeite::AllgAdressen,
              TBearbeitSeite::Leistungen})
            for (const bool erlaubt : {false, true})
                dazu(namen, SeiteBearbeitbarSetzen(seite, erlaubt, o).controls);
        TAbschnittEingabe a;
        a.SF = sf;
        a.IstAdmin = a.Recht23 = a.LeistungsdatenAendern = an;
        a.NotenGesperrt = a.BKAbschlussSichtbar = a.PrimarBemerkungen = a.SekBemerkungen =
            a.HatFoerderschwerpunkt = an;
        a.ZeileAbschnitt = a.AktuellerAbschnitt = 1;
        dazu(namen, AbschnittBearbeitbarSetzen(a).controls);
        if (istBerufsbildend(sf)) {
            TBKAbschlussEingabe b;
            b.SF = sf;
            b.IstAdmin = an;
            dazu(namen, BKAbschlussBearbeitbarSetzen(b, an, QStringLiteral("A01")).controls);
        }
    }
    return namen;
}

// Names whose control the window does not build yet (fields, group boxes, navigators and menu
// entries of the card still to come). The list only shrinks: a name on it that a control carries
// fails the test as well, so that it is taken off.
const std::set<QString> &NochNichtGebaut()
{
    static const std::set<QString> namen{
        "lblAbschlussZusatz",
    };
    return namen;
}

// Grid columns that exist once a student's Abitur subjects are read; a school without such a
// student has nobody to read them for.
const std::set<QString> &NurMitAbiturDaten()
{
    static const std::set<QString> namen{
        "grdAbitur.P_FA",
    };
    return namen;
}

// Names a rule gives to something that is no control of the window, each with the reason.
const std::set<QString> &KeineSteuerelemente()
{
    static const std::set<QString> namen{
        // The edit mask of the grade-level object's statistics key: the grade-level editor offers
        // the keys of the statistics catalogue as a pick list, and a two-digit mask would refuse
        // the keys "EF", "Q1" and "Q2" that the same rule's school forms use.
        "Jahrgaenge.ASDJahrgang",
    };
    return namen;
}

class LayoutNamen : public ::testing::TestWithParam<Form>
{
};

TEST_P(LayoutNamen, EveryNameARuleAddressesIsCarriedByTheSignedInWindow)
{
    const Form &form = GetParam();
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    options.schoolForm = form.demo;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    // The catalogue of kindergartens where the pre-school box shows; a primary school grades with
    // the kind "N" only.
    QAction *kindergaerten =
        anmeldung.fenster().Aktionen()->Aktion(QStringLiteral("Act_Katalog_Kindergaerten"));
    ASSERT_TRUE(kindergaerten);
    const bool vorschule = form.sf == sfG || form.sf == sfBA;
    EXPECT_EQ(kindergaerten->isVisible(), vorschule);
    EXPECT_EQ(kindergaerten->isEnabled(), vorschule);
    if (form.sf == sfG) {
        EXPECT_TRUE(rest::DM_REST->mtblNoten->isFiltered());
        EXPECT_EQ(rest::DM_REST->mtblNoten->filter(), QStringLiteral("art='N'"));
    }

    // The user's option against automatic editing shows on the card.
    auto *autoEdit = anmeldung.fenster().findChild<QWidget *>(QStringLiteral("lblAutoEditDisabled"));
    ASSERT_TRUE(autoEdit && TessilSettings);
    EXPECT_TRUE(autoEdit->isHidden());
    TessilSettings->FPrivateSettings.AutoEditDisabled = true;
    anmeldung.fenster().LayoutAnpassen();
    EXPECT_FALSE(autoEdit->isHidden());
    TessilSettings->FPrivateSettings.AutoEditDisabled = false;
    anmeldung.fenster().LayoutAnpassen();
    EXPECT_TRUE(autoEdit->isHidden());

    // Every page once, hidden ones too, so that its grids have their columns; a page the school
    // form hides is out of the tab bar and is still found.
    mainwindow::TSchuelerKartei *kartei = anmeldung.fenster().Kartei();
    ASSERT_TRUE(kartei);
    for (const TKarteiSeite &seite : KarteiSeiten())
        EXPECT_TRUE(kartei->Seite(seite.name)) << "no page " << seite.name.toStdString();
    for (QTabWidget *tabs : kartei->findChildren<QTabWidget *>()) {
        TReiterSeiten *reiter = TReiterSeiten::von(tabs);
        for (QWidget *seite : reiter->seiten()) {
            const bool versteckt = !reiter->sichtbar(seite);
            reiter->setSichtbar(seite, true);
            tabs->setCurrentWidget(seite);
            QApplication::processEvents();
            if (versteckt)
                reiter->setSichtbar(seite, false);
        }
    }
    // The Abitur grid has the columns of its data, read for an upper-school student only: the
    // school's first student with Abitur subjects, on the Abitur page, where the school has one.
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 abiturient =
        c.scalar(QStringLiteral("SELECT MIN(S.ID) FROM Schueler S WHERE S.Status=2 AND S.Geloescht='-' AND "
                                "EXISTS (SELECT 1 FROM SchuelerAbiFaecher F WHERE F.Schueler_ID=S.ID)"))
            .toLongLong();
    if (form.sf == sfGY || form.sf == sfGE || form.sf == sfBK)
        EXPECT_GT(abiturient, 0) << "the demo school has its Abitur cohort";
    if (abiturient > 0) {
        ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), abiturient));
        QApplication::processEvents();
        QWidget *abitur = kartei->Seite(QStringLiteral("tsAbitur"));
        ASSERT_TRUE(abitur);
        auto *tabs = qobject_cast<QTabWidget *>(abitur->parentWidget()->parentWidget());
        ASSERT_TRUE(tabs);
        TReiterSeiten *reiter = TReiterSeiten::von(tabs);
        const bool versteckt = !reiter->sichtbar(abitur);
        reiter->setSichtbar(abitur, true);
        tabs->setCurrentWidget(abitur);
        QApplication::processEvents();
        // the technical paper's column is the vocational college's alone
        auto *grid = abitur->findChild<QTableView *>(QStringLiteral("grdAbitur"));
        auto *daten = grid ? qobject_cast<db::DatasetModel *>(grid->model()) : nullptr;
        ASSERT_TRUE(daten);
        const int pfa = daten->columnForField(QStringLiteral("P_FA"));
        ASSERT_GE(pfa, 0);
        EXPECT_EQ(grid->isColumnHidden(pfa), form.sf != sfBK);
        if (versteckt)
            reiter->setSichtbar(abitur, false);
    }
    TLayoutZustand alle;
    for (const QString &name : RegelNamen(form.sf, QString::fromLatin1(form.krz)))
        alle[name];
    TLayoutZustand erwartet;
    for (const auto &[name, s] : alle)
        if (!NochNichtGebaut().count(name) && !KeineSteuerelemente().count(name) &&
            (abiturient > 0 || !NurMitAbiturDaten().count(name)))
            erwartet[name];
    const QStringList fehlend = LayoutNamenOhneZiel(&anmeldung.fenster(), erwartet);
    TLayoutZustand ausstehend;
    for (const QString &name : NochNichtGebaut())
        ausstehend[name];
    const QStringList nochFehlend = LayoutNamenOhneZiel(&anmeldung.fenster(), ausstehend);
    QStringList gebaut;
    for (const QString &name : NochNichtGebaut())
        if (!nochFehlend.contains(name))
            gebaut << name;
    EXPECT_TRUE(gebaut.isEmpty()) << "built now, to be taken off the list: "
                                  << gebaut.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(fehlend.isEmpty()) << fehlend.size() << " of " << erwartet.size() << ": "
                                   << fehlend.join(QStringLiteral(", ")).toStdString();
}

// The guardians' navigator as each user meets it on the card: the office (rights 12 and 13) deletes
// a guardian row, the head (12 without 13) edits but sees no delete button, and a class teacher
// (without 12) cannot use the navigator nor file a resubmission for a guardian.
struct NavigatorFall
{
    const char *login;
    bool bedienbar;
    bool loeschenSichtbar;
};

class ErzieherNavigator : public ::testing::TestWithParam<NavigatorFall>
{
};

TEST_P(ErzieherNavigator, FollowsTheUsersRightsAndDeletesAGuardianRow)
{
    const NavigatorFall &fall = GetParam();
    DemoSitzung demo;
    demo.login = QString::fromLatin1(fall.login);
    demo.istAdmin = false;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();
    const qint64 schuelerID =
        c.scalar(QStringLiteral("select min(e.Schueler_ID) from SchuelerErzAdr e join Schueler s on "
                                "s.ID=e.Schueler_ID where s.Status=2 and s.Geloescht='-'"))
            .toLongLong();
    ASSERT_GT(schuelerID, 0);
    const auto zeilen = [&] {
        return c.scalar(QStringLiteral("select count(*) from SchuelerErzAdr where Schueler_ID=?"), {schuelerID})
            .toInt();
    };
    const int vorher = zeilen();
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    ASSERT_TRUE(DM1->qrySchueler->locate(QStringLiteral("ID"), schuelerID));
    auto *kartei = anmeldung.fenster().findChild<QTabWidget *>(QStringLiteral("Kartei"));
    ASSERT_TRUE(kartei);
    kartei->setCurrentWidget(kartei->findChild<QWidget *>(QStringLiteral("tsErzieher")));
    QApplication::processEvents();
    auto *nav = anmeldung.fenster().findChild<TKarteiNavigator *>(QStringLiteral("navErzAdr"));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->isEnabled(), fall.bedienbar);
    EXPECT_EQ(nav->actLoeschen->isVisible(), fall.loeschenSichtbar);
    // the person fields' pop-up follows the same right
    auto *name1 = anmeldung.fenster().findChild<QWidget *>(QStringLiteral("edName1"));
    ASSERT_TRUE(name1);
    QAction *wiedervorlage = name1->findChild<QAction *>(QStringLiteral("pmnuErzWiedervorlage"));
    ASSERT_TRUE(wiedervorlage);
    EXPECT_EQ(wiedervorlage->isEnabled(), fall.bedienbar);

    // the office picks the first guardian's nationality and saves it with the navigator
    if (fall.loeschenSichtbar) {
        auto *staat = anmeldung.fenster().findChild<QComboBox *>(QStringLiteral("lcbxErz1StaatKrz"));
        ASSERT_TRUE(staat);
        ASSERT_GT(staat->count(), 1);
        const QString code = staat->itemData(1).toString();
        staat->setCurrentIndex(1);
        emit staat->activated(1);
        ASSERT_TRUE(nav->Speichern()) << anmeldung.meldungen.join(u'|').toStdString();
        EXPECT_EQ(c.scalar(QStringLiteral("select Erz1StaatKrz from SchuelerErzAdr where Schueler_ID=? "
                                          "order by Sortierung, ID"),
                           {schuelerID})
                      .toString(),
                  code);
    }

    // the button as the user clicks it; a hidden or disabled one deletes nothing either
    anmeldung.meldungen.clear();
    nav->actLoeschen->trigger();
    QApplication::processEvents();
    EXPECT_EQ(zeilen(), fall.loeschenSichtbar ? vorher - 1 : vorher);
    if (fall.loeschenSichtbar)
        EXPECT_TRUE(anmeldung.meldungen.contains(QStringLiteral("Datensatz löschen?")));
}

INSTANTIATE_TEST_SUITE_P(Benutzer, ErzieherNavigator,
                         ::testing::Values(NavigatorFall{"Sekretariat", true, true},
                                           NavigatorFall{"Schulleitung", true, false},
                                           NavigatorFall{"Klassenlehrer", false, false}),
                         [](const ::testing::TestParamInfo<NavigatorFall> &i) {
                             return std::string(i.param.login);
                         });

INSTANTIATE_TEST_SUITE_P(Schulformen, LayoutNamen, ::testing::ValuesIn(kFormen),
                         [](const ::testing::TestParamInfo<Form> &i) { return std::string(i.param.name); });

} // namespace
