/*
 * Tests the window that offers the group processes as buttons, from its rules up to full runs. The
 * first tests feed a situation built by lage() into KnopfStatus and check visibility, caption and
 * enabling without a window. The next ones drive a real window that fetches the same kind of
 * situation through its lageQuelle callback, so a changed fixture field counts at the next
 * refresh. The database tests run whole steps on SQLite and MariaDB and check stored rows,
 * questions asked and progress reported. Hooks that outlive a single test are reset by the test
 * that sets them.
 */
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppeninhalt.h"
#include "groups/gruppenknoepfe.h"
#include "groups/gruppenlauf.h"
#include "students/tests/schuelertestsupport.h"
#include "upperschool/abitur.h"
#include "upperschool/farelmessenger.h"

using groups::TFrm_GruppenInhalt;
using groups::TGruppenAktion;
using groups::TKnopfLage;
using A = groups::TGruppenAktionsArt;

namespace {

// Builds a logged-in user from an administrator flag, a set of right numbers and the ids of the
// classes the user teaches. With no classes given the user is nobody's class teacher.
TBenutzerRechte rechteMit(bool admin, QSet<int> rechte, QSet<int> klassen = {})
{
    TBenutzerRechte r;
    r.Angemeldet = true;
    r.IstAdmin = admin;
    r.Rechte = std::move(rechte);
    r.KlassenlehrerVon = std::move(klassen);
    return r;
}

// Everything registered, the administrator, one grade level of the first section.
TKnopfLage lage(TSchulForm sf, TBenutzerRechte rechte = rechteMit(true, {}))
{
    TKnopfLage l;
    l.sf = sf;
    l.rahmen.sf = sf;
    l.rahmen.aktAbschnitt = 1;
    // Section 1 of 2 is the default, so a test for something offered only in the second half-year
    // must set aktAbschnitt to 2 itself.
    l.rahmen.anzahlAbschnitte = 2;
    // True for "08" alone, which is also the one grade level entered in ASDJahrgaenge below. A
    // test that changes the grade level therefore changes this answer too.
    l.rahmen.kaoaJahrgang = [](const QString &jg) { return jg == QLatin1String("08"); };
    l.rechte = std::move(rechte);
    l.eigenschaften.SekStufen = {"SI"};
    l.eigenschaften.SekStufenFehlstd = {"SI"};
    l.eigenschaften.ASDJahrgaenge = {"08"};
    l.eigenschaften.Jahrgang_IDs = {"1"};
    // No student carries the delete mark by default, so a test of the hard delete has to replace
    // this set.
    l.eigenschaften.DelStati = {"-"};
    // One kind is left out on purpose of the default: gaAufnahmeBestaetigungSetzen counts as
    // unavailable, and the table below expects btnAufnahmeBestaetigung to be hidden.
    l.artVerfuegbar = [](A art) { return art != A::gaAufnahmeBestaetigungSetzen; };
    l.dialogVerfuegbar = [](const QString &) { return true; };
    l.funktionVerfuegbar = [](const QString &) { return true; };
    l.optionenVerfuegbar = [](const QString &) { return true; };
    return l;
}

// Keeps the order in which KnopfStatus() delivers the buttons, so comparing the result with a list
// checks order as well as content.
QStringList sichtbareIm(const TKnopfLage &l, const char *tab)
{
    QStringList captions;
    for (const groups::TKnopfStatus &s : groups::KnopfStatus(l))
        if (s.tab == QLatin1String(tab) && s.sichtbar)
            captions << s.caption;
    return captions;
}

// Visible by school form, with the captions that depend on it.
TEST(GruppenKnoepfe, VisibleAndCaptionBySchoolForm)
{
    struct Fall
    {
        TSchulForm sf;
        const char *knopf;
        bool sichtbar;
        const char *caption;
    };
    // Many rows come in pairs that differ in the school form alone: btnKurseTabelle reads
    // "Lerngruppen/Kurse zuweisen" for sfG but "Kurse zuweisen" for sfGY. Hidden buttons have
    // their caption checked too.
    const Fall faelle[] = {
        {sfG, "btnKurseTabelle", true, "Lerngruppen/Kurse zuweisen"},
        {sfGY, "btnKurseTabelle", true, "Kurse zuweisen"},
        {sfG, "btnVersetzung", true, "Versetzung/Übertragung ins neue Halbjahr"},
        {sfGE, "btnVersetzung", true, "Versetzung/Übertragung ins neue Halbjahr oder in Abschluss"},
        {sfBK, "btnBKAbschlDatenHolen", true, "Leistungsdaten holen"},
        {sfGY, "btnBKAbschlDatenHolen", true, "Fächer/Leistungsdaten holen"},
        {sfG, "btnSprachenfolge", false, "Sprachenfolge zuweisen"},
        {sfWB, "btnReferenzniveaus", false, "Sprach-Referenzniveaus ermitteln"},
        {sfBF, "btnReferenzniveaus", false, "Sprach-Referenzniveaus ermitteln"},
        {sfGY, "btnReferenzniveaus", true, "Sprach-Referenzniveaus ermitteln"},
        {sfBK, "btnStdTafelAbgleich", true, "Abgleich Unterricht <> Stundentafel"},
        {sfGE, "btnStdTafelAbgleich", false, "Abgleich Unterricht <> Stundentafel"},
        {sfBA, "btnMigration", false, "Migrationshintergrund automatisch setzen"},
        {sfWB, "btnMigration", true, "Migrationshintergrund automatisch setzen"},
        {sfGY, "btnAufnahmeBestaetigung", false, "Aufnahmebestätigung übertragen"},
        {sfG, "btnEpochal", false, "Noten von Epochal-Fächern ergänzen"},
        {sfGY, "btnEinzelkurs", false, "Kurse zuweisen (Einzelkurs)"},
        {sfGE, "btnEinzelkurs", false, "Kurse zuweisen (Einzelkurs)"},
    };
    for (const Fall &f : faelle) {
        // Each row gets a fresh situation with the administrator's rights, so a hidden button
        // can't be blamed on a missing right.
        const groups::TKnopfStatus s = groups::KnopfStatusVon(lage(f.sf), QString::fromLatin1(f.knopf));
        EXPECT_EQ(s.sichtbar, f.sichtbar) << f.knopf << " " << int(f.sf);
        // The captions contain umlauts and need fromUtf8; the button names are plain ASCII, for
        // which fromLatin1 is enough.
        EXPECT_EQ(s.caption, QString::fromUtf8(f.caption)) << f.knopf << " " << int(f.sf);
    }
    // At a primary school the partial-grade tab offers only these two.
    EXPECT_EQ(sichtbareIm(lage(sfG), "tsTeilleistungen"),
              (QStringList{QStringLiteral("Teilleistungsarten global zuweisen"),
                           QStringLiteral("Teilleistungen eingeben")}));
    EXPECT_EQ(groups::BKTabCaption(sfGE), QStringLiteral("Zentrale Prüfung Jahrgang 10"));
    EXPECT_EQ(groups::BKTabCaption(sfSB), QStringLiteral("BK-Abschluss"));
}

// Enabled by rights and by what the list holds.
TEST(GruppenKnoepfe, EnabledByRightsAndTests)
{
    struct Fall
    {
        const char *name;
        TKnopfLage l;
        const char *knopf;
        bool aktiv;
    };
    // The variants change as little as possible from lage(), so that a differing result points to
    // the changed value. Here it is the section alone: the same user with right 22 gets
    // btnMahnungenAuto in section 2 but not in section 1.
    TKnopfLage zweiterAbschnitt = lage(sfGY, rechteMit(false, {22}));
    zweiterAbschnitt.rahmen.aktAbschnitt = 2;
    TKnopfLage geloescht = lage(sfGY, rechteMit(false, {13}));
    geloescht.eigenschaften.DelStati = {"+"};
    // One unmarked student is enough to block the hard delete: {"+"} enables btnSchuelerLoeschen,
    // {"+", "-"} doesn't.
    TKnopfLage gemischt = geloescht;
    gemischt.eigenschaften.DelStati = {"+", "-"};
    // The list spans both stages, and each stage has its own setting. With 1 for the lower and 0
    // for the upper stage the button stays disabled; fehl11 raises the second value to 1 and
    // enables it.
    TKnopfLage fehl10 = lage(sfGE, rechteMit(false, {22}));
    fehl10.eigenschaften.SekStufenFehlstd = {"SI", "SII"};
    fehl10.fehlzeitenModus = 1;
    fehl10.fehlzeitenModusS2 = 0;
    TKnopfLage fehl11 = fehl10;
    fehl11.fehlzeitenModusS2 = 1;
    // Only the upper stage is in the list here, so fehlzeitenModusS2 = 2 alone has to disable the
    // button.
    TKnopfLage fehlSII2 = lage(sfGY, rechteMit(false, {22}));
    fehlSII2.eigenschaften.SekStufenFehlstd = {"SII"};
    fehlSII2.fehlzeitenModusS2 = 2;
    TKnopfLage ge09 = lage(sfGE, rechteMit(false, {22}));
    ge09.eigenschaften.ASDJahrgaenge = {"09"};
    // With tlModus 1 and the same rights, btnTeilleistungen is expected to be enabled and
    // btnTLVorbereitet disabled.
    TKnopfLage tl1 = lage(sfGY, rechteMit(false, {22, 23}));
    tl1.tlModus = 1;
    TKnopfLage dok = lage(sfGY, rechteMit(false, {12}));
    dok.dokumentenVerwaltung = true;
    // The first three rows give a class teacher all four rights used in this table's neighbours,
    // yet the buttons stay disabled: no combination of those rights replaces the administrator
    // flag.
    const Fall faelle[] = {
        {"class teacher: administrator-only buttons", lage(sfGY, rechteMit(false, {12, 13, 22, 23}, {1})),
         "btnAlleFaecherLoeschen", false},
        {"", lage(sfGY, rechteMit(false, {12, 13, 22, 23}, {1})), "btnNotenLoeschen", false},
        {"", lage(sfGY, rechteMit(false, {12, 13, 22, 23}, {1})), "btnAbschnittsdatenLoeschen", false},
        {"administrator", lage(sfGY), "btnAbschnittsdatenLoeschen", true},
        {"hard delete needs the delete mark", lage(sfGY, rechteMit(false, {13})), "btnSchuelerLoeschen",
         false},
        {"", geloescht, "btnSchuelerLoeschen", true},
        {"mixed delete marks", gemischt, "btnSchuelerLoeschen", false},
        {"warnings in the first half-year", lage(sfGY, rechteMit(false, {22})), "btnMahnungenAuto", false},
        {"warnings in the second half-year", zweiterAbschnitt, "btnMahnungenAuto", true},
        {"absence sums, two stage classes, settings 1 and 0", fehl10, "btnFehlstdAuto", false},
        {"absence sums, two stage classes, both 1", fehl11, "btnFehlstdAuto", true},
        {"absence sums, upper stage switched off", fehlSII2, "btnFehlstdAuto", false},
        {"promotion at GE only in 09, 10 or SII-1", lage(sfGE, rechteMit(false, {22})),
         "btnVersetzungsberechnung", false},
        {"", ge09, "btnVersetzungsberechnung", true},
        {"KAoA with right 15", lage(sfGY, rechteMit(false, {15})), "btnKAoA", true},
        {"partial grades: new ones only in mode 1", tl1, "btnTLVorbereitet", false},
        {"", tl1, "btnTeilleistungen", true},
        {"document folders need the option", lage(sfGY, rechteMit(false, {12})), "btnDokVerzAktualisieren",
         false},
        {"", dok, "btnDokVerzAktualisieren", true},
        {"tidying the folders needs the administrator", dok, "btnDokVerwAufraeumen", false},
        {"learning-area grades not at BK", lage(sfBK, rechteMit(false, {22})), "btnLernbereichsnoten", false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(groups::KnopfStatusVon(f.l, QString::fromLatin1(f.knopf)).aktiv, f.aktiv)
            << f.name << " " << f.knopf;
}

// The final-examination and Abitur tabs need right 22 like their neighbour; without it nothing of
// them is offered.
TEST(GruppenKnoepfe, ExaminationAndAbiturTabsNeedRight22)
{
    for (const TSchulForm sf : {sfBK, sfGY}) {
        // This user has a wide set of other rights but lacks 22, while the next one has nothing
        // except 22. Together they show that right 22 is both needed and sufficient.
        const TKnopfLage ohne = lage(sf, rechteMit(false, {12, 21, 23, 31}));
        const TKnopfLage mit = lage(sf, rechteMit(false, {22}));
        for (const groups::TKnopfStatus &s : groups::KnopfStatus(ohne))
            if (s.tab == QLatin1String("tsBKAbschluss") || s.tab == QLatin1String("tsAbiAktionen")) {
                EXPECT_FALSE(s.aktiv) << s.name.toStdString();
                // The counter-check matters: without it, a button disabled for some unrelated
                // reason would pass the test above. It also means that a new button on these tabs
                // must work with right 22 alone, at both school forms.
                EXPECT_TRUE(groups::KnopfStatusVon(mit, s.name).aktiv) << s.name.toStdString();
            }
    }
}

// A button whose kind, dialog or function nobody registered is hidden; a run locks every button.
TEST(GruppenKnoepfe, UnregisteredHiddenAndLockedDuringARun)
{
    TKnopfLage l = lage(sfGY);
    // Three separate lookups are each made to miss one entry: the action kind, the function name
    // and the dialog name. Each has a button that depends on it.
    l.artVerfuegbar = [](A art) { return art != A::gaDoppelteFaecherLoeschen; };
    l.funktionVerfuegbar = [](const QString &n) { return n != QLatin1String("FehlStundenAktualisieren"); };
    l.dialogVerfuegbar = [](const QString &n) { return n != QLatin1String("TFrm_GruppenNMF"); };
    EXPECT_FALSE(groups::KnopfStatusVon(l, QStringLiteral("btnDoppelteFaecher")).sichtbar);
    EXPECT_FALSE(groups::KnopfStatusVon(l, QStringLiteral("btnFehlstdAuto")).sichtbar);
    EXPECT_FALSE(groups::KnopfStatusVon(l, QStringLiteral("btnNMF")).sichtbar);
    // A button that needs none of the three missing entries stays visible, so the checks above
    // don't pass merely because everything is hidden.
    EXPECT_TRUE(groups::KnopfStatusVon(l, QStringLiteral("btnFaecherSortieren")).sichtbar);
    // The situation still belongs to the administrator, so it is laeuft that disables the buttons
    // and not a missing right.
    l.laeuft = true;
    for (const groups::TKnopfStatus &s : groups::KnopfStatus(l))
        EXPECT_FALSE(s.aktiv) << s.name.toStdString();
}

// ---------------------------------------------------------------- the window

class GruppenFenster : public testing::Test
{
protected:
    void SetUp() override
    {
        // The marked students are held in a global object, so marks left by an earlier test would
        // otherwise change the selection here.
        MarkierteSchueler().Clear();
        engine = std::make_unique<TGruppenAktion>();
        fenster = std::make_unique<TFrm_GruppenInhalt>(*engine);
        // The callbacks are set before FormCreate() so that it already finds them. They capture
        // this and read the fields at each call, so a test just assigns to l or zahlen and
        // triggers a refresh.
        fenster->lageQuelle = [this] { return l; };
        fenster->markierungsZahlen = [this] { return zahlen; };
        fenster->FormCreate();
    }
    void TearDown() override
    {
        // The window was built with a reference to the engine and therefore has to go first.
        fenster.reset();
        engine.reset();
    }
    QStringList imKasten() const
    {
        QStringList namen;
        for (QPushButton *b : fenster->SichtbareKnoepfe())
            namen << b->objectName();
        return namen;
    }
    TKnopfLage l = lage(sfGY);
    // Number of marked students, then number of students in the list.
    std::pair<int, int> zahlen{0, 5};
    std::unique_ptr<TGruppenAktion> engine;
    std::unique_ptr<TFrm_GruppenInhalt> fenster;
};

TEST_F(GruppenFenster, RadioGroupFollowsTheMarks)
{
    struct Fall
    {
        int m, n;
        bool sichtbar;
        groups::TAuswahlArt art;
    };
    // The choice is shown only when a real part of the list is marked. With 0 of 5 or 5 of 5 there
    // is nothing to choose and the selection is everyone; with 2 of 5 the radio group appears and
    // the marked ones are preselected.
    const Fall faelle[] = {{0, 5, false, groups::TAuswahlArt::aaAlle},
                           {5, 5, false, groups::TAuswahlArt::aaAlle},
                           {2, 5, true, groups::TAuswahlArt::aaMarkiert}};
    for (const Fall &f : faelle) {
        zahlen = {f.m, f.n};
        fenster->OnSchuelerChecked();
        // isHidden() is used because the window is never shown in this test: isVisible() would be
        // false for its children whatever their own state.
        EXPECT_EQ(!fenster->rgrpSel->isHidden(), f.sichtbar) << f.m;
        EXPECT_EQ(engine->AuswahlArt, f.art) << f.m;
    }
    // The last row left the selection at aaMarkiert, so this click has to cause a real change.
    fenster->rbAlle->click();
    EXPECT_EQ(engine->AuswahlArt, groups::TAuswahlArt::aaAlle);
}

// A tab's buttons go into the scroll box in tab order and back; a button disabled while shown
// stays in the box until its tab is shown again.
TEST_F(GruppenFenster, ButtonSetsMoveBetweenTabsAndScrollBox)
{
    fenster->ActivateButtonSet(QStringLiteral("tsFaecher"));
    EXPECT_EQ(fenster->lblGroupActionType->text(), QStringLiteral("Verfügbare Gruppenprozesse \"Fächer\""));
    const QStringList faecher = imKasten();
    // A fatal check, since first() and last() below must not be called on an empty list.
    ASSERT_GE(faecher.size(), 10);
    EXPECT_EQ(faecher.first(), QStringLiteral("btnStundentafeln"));
    EXPECT_EQ(faecher.last(), QStringLiteral("btnFaecherSortieren"))
        << "the comparison button is for BK and SB";

    // Only the fixture's field changes; SchaltflaechenFreigeben() fetches it again through
    // lageQuelle. Taking away the administrator flag disables btnAlleFaecherLoeschen while it lies
    // in the scroll box.
    l.rechte = rechteMit(false, {22});
    fenster->SchaltflaechenFreigeben();
    EXPECT_FALSE(fenster->Knopf(QStringLiteral("btnAlleFaecherLoeschen"))->isEnabled());
    fenster->ActivateButtonSet(QStringLiteral("tsNoten"));
    // The box now holds the leftover disabled button from "tsFaecher" followed by the buttons of
    // "tsNoten". btnStundentafeln stands for those that did go back to their tab.
    const QStringList noten = imKasten();
    EXPECT_EQ(noten.first(), QStringLiteral("btnAlleFaecherLoeschen")) << "disabled: stayed in the box";
    EXPECT_FALSE(noten.contains(QStringLiteral("btnStundentafeln")));
    EXPECT_TRUE(noten.contains(QStringLiteral("btnOhneNoten")) || noten.contains(QStringLiteral("btnNMF")));
    // A hidden button never shows.
    EXPECT_FALSE(noten.contains(QStringLiteral("btnNotenLoeschen"))) << "disabled for a class teacher";
}

// Every tab's buttons show their whole caption: the left side is as wide as the widest of them.
TEST_F(GruppenFenster, ButtonCaptionsAreNotCutOff)
{
    fenster->resize(1100, 600);
    // The window has to be shown here, because widths are meaningful only once the layouts have
    // been applied.
    fenster->show();
    for (const char *tab : {"tsAllgemein", "tsFaecher", "tsTeilleistungen", "tsNoten", "tsVersetzung",
                            "tsBKAbschluss", "tsAbiAktionen"}) {
        SCOPED_TRACE(tab);
        fenster->ActivateButtonSet(QLatin1String(tab));
        // Lets the pending layout events run; measured straight after the switch, the buttons
        // could still have their old geometry.
        QApplication::processEvents();
        const QWidget *sicht = fenster->ScrollBoxMain->viewport();
        for (QPushButton *b : fenster->SichtbareKnoepfe()) {
            // Two ways to lose text are checked: a button squeezed below the width it asks for,
            // and a button wide enough but reaching beyond the visible area. At x = 10 and 300
            // wide, its right edge is 310 and fails in a viewport of 305.
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            EXPECT_LE(b->mapTo(sicht, QPoint(b->width(), 0)).x(), sicht->width()) << b->text().toStdString();
        }
    }
}

// While a run walks its students the buttons do nothing.
TEST_F(GruppenFenster, ButtonsDoNothingWhileARunIsInProgress)
{
    // Counts questions from either source, the engine's or the window's, so the test needn't know
    // which one the button uses. Both answer no, so the process goes no further than its question.
    int gestartet = 0;
    engine->frage = [&](const QString &) {
        ++gestartet;
        return false;
    };
    fenster->frageQuelle = [&](const QString &, int, int) {
        ++gestartet;
        return int(ui::mrNo);
    };
    QPushButton *b = fenster->Knopf(QStringLiteral("btnSchulbesuchsjahre"));
    ASSERT_NE(b, nullptr);
    {
        // The connection is never opened; the run object exists only so that a run counts as in
        // progress. It ends with this block.
        db::Connection verbindung;
        groups::TGruppenLauf lauf(verbindung);
        b->click();
        EXPECT_EQ(gestartet, 0);
    }
    // The same click now asks its question, which shows that the silence before came from the run
    // and not from a dead button.
    b->click();
    EXPECT_EQ(gestartet, 1);
}

// ---------------------------------------------------------------- sequences on a real database

// The own school of one form for one test, with the server's catalogues when none are there;
// both go when the test ends, also at a failed assertion.
class EigeneSchuleFuer
{
public:
    // The school object receives the address of m_query, so m_query must stay declared before
    // m_schule: members are initialised in the order of their declaration.
    EigeneSchuleFuer(db::Connection &c, const char *schulform) : m_query(&c), m_schule(&m_query)
    {
        // The new row uses ID 1, so an existing row has to make way first.
        c.execute(QStringLiteral("DELETE FROM EigeneSchule"));
        c.execute(QStringLiteral("INSERT INTO EigeneSchule (ID, SchulformKrz, Schuljahresabschnitts_ID, "
                                 "DauerUnterrichtseinheit, AnzahlAbschnitte) VALUES (1, ?, 1, 45, 2)"),
                  {QString::fromLatin1(schulform)});
        m_schule.Lese_Daten(true);
        // The global pointer is switched only after the data have been read, and the former one is
        // kept for the destructor.
        m_vorher = EigeneSchuleObj;
        EigeneSchuleObj = &m_schule;
        if (m_eigenerKatalog)
            rest::CreateDM_REST();
    }
    ~EigeneSchuleFuer()
    {
        // Members are destroyed after the destructor's body, so the global pointer is put back
        // while m_schule still exists and never points to a dead object.
        EigeneSchuleObj = m_vorher;
        if (m_eigenerKatalog)
            rest::FreeDM_REST();
    }

private:
    db::Query m_query;
    TEigeneSchule m_schule;
    TEigeneSchule *m_vorher = nullptr;
    // Evaluated before the constructor's body runs, so it records whether the catalogues were
    // missing beforehand. Only then does this object create them and later free them; catalogues
    // made by someone else stay untouched.
    const bool m_eigenerKatalog = !rest::DM_REST;
};

class GruppenFolgen : public schuelertest::SchuelerTest
{
protected:
    void SetUp() override
    {
        SchuelerTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function. Without
        // this check the code below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        MarkierteSchueler().Clear();
        engine = std::make_unique<TGruppenAktion>();
        engine->schulRahmen = [] {
            groups::TSchulRahmen r;
            r.sf = sfGY;
            r.aktAbschnittID = 1;
            return r;
        };
        engine->benutzerRechte = [this] { return rechte; };
        engine->information = [this](const QString &t) { infos << t; };
        // Swallows the list of messages, so that no dialog opens; only the texts sent to
        // information are kept, in infos.
        engine->meldungenZeigen = [](const QString &, const QStringList &) {};
        fenster = std::make_unique<TFrm_GruppenInhalt>(*engine);
        // Loads the students with status 2 as the list the steps will work on. A negative result
        // stops the setup, whereas an empty list would pass.
        AktSchueler->Bedingung = QStringLiteral("Schueler.Status=:St");
        AktSchueler->BedingungWerte = {{QStringLiteral("St"), 2}};
        ASSERT_GE(AktSchueler->Lese_Daten(), 0);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp returned early; resetting the still empty pointers then
        // does nothing.
        fenster.reset();
        engine.reset();
        SchuelerTest::TearDown();
    }
    // Not an administrator: right 22 and class teacher of class 2. A student outside that class is
    // therefore the case in which a change must not happen.
    TBenutzerRechte rechte = rechteMit(false, {22}, {2});
    QStringList infos;
    std::unique_ptr<TGruppenAktion> engine;
    std::unique_ptr<TFrm_GruppenInhalt> fenster;
};

// "Abitur-Jahr setzen" changes only students whose grade data the user may change: the class
// teacher of 5b writes Anna's row, Ben's (5a) stays.
TEST_P(GruppenFolgen, AbiturYearOnlyForPermittedStudents)
{
    // Both Abitur rows start at term 1 and term 7 is the new target, so a row's value shows
    // directly whether it was written.
    exec("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (7, 2027, 2)");
    exec(
        "INSERT INTO SchuelerAbitur (ID, Schueler_ID, Schuljahresabschnitts_ID) VALUES (1, 1, 1), (2, 2, 1)");
    // Stands in for the user's choice of a term and returns the id inserted above.
    engine->abschnittWaehlen = [] { return 7; };
    engine->AuswahlArt = groups::TAuswahlArt::aaAlle;
    fenster->AbiturJahrSetzen();
    EXPECT_EQ(
        conn()
            .scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM SchuelerAbitur WHERE Schueler_ID=1"))
            .toInt(),
        7);
    EXPECT_EQ(
        conn()
            .scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM SchuelerAbitur WHERE Schueler_ID=2"))
            .toInt(),
        1);
    // Exactly one information is expected, although one of the two students was passed over.
    EXPECT_EQ(infos, QStringList{QStringLiteral("Fertig")});
}

// The Abitur steps over a selection ask once whether entered examination results are to go, in
// the selection's words, and keep them all when the answer is no.
TEST_P(GruppenFolgen, AbiturStepAsksOnceForTheWholeSelection)
{
    // Puts every section into class 2, the class this user teaches, so both students are permitted
    // and the selection really has more than one member.
    exec("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung='APO-GOSt(C)10/G9', Klassen_ID=2");
    exec("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung) VALUES (1, 'D', 'D', "
         "'Deutsch')");
    exec("INSERT INTO SchuelerAbitur (ID, Schueler_ID) VALUES (1, 1), (2, 2)");
    exec("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, AbiPruefErgebnis) VALUES (1, 1, 1, 11), "
         "(2, 2, 1, 12)");
    // Stays alive until the end of the test, since the steps read the school through the global
    // pointer this object sets.
    const EigeneSchuleFuer schule(conn(), "GY");
    upperschool::createFarelMessenger();
    QStringList fragen;
    // The hook is static and captures the local list by reference, so it is removed right after
    // the step. It answers no each time.
    upperschool::TAbitur::setStandardRueckfrage([&fragen](const QString &f) {
        fragen << f;
        return false;
    });
    engine->AuswahlArt = groups::TAuswahlArt::aaAlle;
    fenster->AbiturSchleife(TFrm_GruppenInhalt::TAbiSchritt::Zulassung);
    upperschool::TAbitur::setStandardRueckfrage({});
    upperschool::destroyFarelMessenger();
    // Two students have results, so asking per student would give 2 here. The check is fatal
    // because first() below needs an entry.
    ASSERT_EQ(fragen.size(), 1) << fragen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fragen.first().startsWith(QStringLiteral("Für einige der gewählten Schülerinnen und Schüler")));
    // The answer was no, so both results must still hold the values inserted above, 11 and 12.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT AbiPruefErgebnis FROM SchuelerAbiFaecher WHERE ID=1")).toInt(), 11);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT AbiPruefErgebnis FROM SchuelerAbiFaecher WHERE ID=2")).toInt(), 12);
}

// The vocational examination steps over a class end with the run's bar finished, so that the
// main window's bar and its cancel button go away with the run instead of standing at 0 %.
TEST_P(GruppenFolgen, VocationalStepsFinishTheRunsBar)
{
    exec("UPDATE SchuelerLernabschnittsdaten SET PruefOrdnung='APO-BK-15/A-FK', Klassen_ID=2");
    const EigeneSchuleFuer schule(conn(), "BK");
    // Replaces the sfGY frame from SetUp, so that the engine and the school row agree on the
    // school form.
    engine->schulRahmen = [] {
        groups::TSchulRahmen r;
        r.sf = sfBK;
        r.aktAbschnittID = 1;
        return r;
    };
    engine->AuswahlArt = groups::TAuswahlArt::aaAlle;
    QList<std::pair<int, int>> stand;
    groups::TGruppenLauf::setStandardFortschritt([&stand](int erledigt, int gesamt) {
        stand << std::pair{erledigt, gesamt};
        return true;
    });
    // Removes the static hook at every exit, including the early return of a failed ASSERT. It is
    // declared after stand and so destroyed before it, which keeps the hook from writing to a list
    // that is gone.
    const struct Zuruecksetzen
    {
        ~Zuruecksetzen() { groups::TGruppenLauf::setStandardFortschritt({}); }
    } zuruecksetzen;
    for (const char modus : {'Z', 'M', 'A', 'U'}) {
        // Emptied for each mode, so that the last entry belongs to the step just run and not to
        // the one before.
        stand.clear();
        fenster->PruefungsSchrittAusfuehren(QLatin1Char(modus));
        ASSERT_FALSE(stand.isEmpty()) << modus;
        // Two students are in the run, so the final report must be 2 of 2. A step that ended with
        // {1, 2} or {0, 2} would leave the bar standing.
        EXPECT_EQ(stand.last(), (std::pair{2, 2})) << modus;
    }
}

// The window as the user sees it, for a lower-school and an upper-school list, every tab.
TEST_P(GruppenFolgen, Screenshots)
{
    if (GetParam() != dm1test::Kind::SQLite)
        GTEST_SKIP() << "one kind is enough for pictures";
    const QString ordner = QStringLiteral(TESSIL_BINARY_DIR "/screenshots/groups");
    QDir().mkpath(ordner);
    for (const TSchulForm sf : {sfG, sfGY, sfBK}) {
        // An ordinary user with many rights rather than the administrator, so the pictures contain
        // disabled buttons next to enabled ones.
        TKnopfLage l = lage(sf, rechteMit(false, {12, 21, 22, 23, 31}, {2}));
        l.rahmen.aktAbschnitt = 2;
        if (sf == sfBK) {
            // The lists are adapted to the school form, because the enabling rules look at the
            // stages and grade levels in the list as well as at the form.
            l.eigenschaften.SekStufen = {"SII-2"};
            l.eigenschaften.Gliederungen = {"C06", "C08"};
        }
        if (sf == sfGY) {
            l.eigenschaften.SekStufen = {"SII-3"};
            l.eigenschaften.ASDJahrgaenge = {"Q2"};
        }
        // Copies the situation, since l ends with this pass of the loop while the window and its
        // callback live on.
        fenster->lageQuelle = [l] { return l; };
        fenster->markierungsZahlen = [] { return std::pair<int, int>{2, 4}; };
        // The same window is set up anew for each school form.
        fenster->FormCreate();
        fenster->resize(900, 640);
        for (const QString &tab :
             {QStringLiteral("tsAllgemein"), QStringLiteral("tsFaecher"), QStringLiteral("tsTeilleistungen"),
              QStringLiteral("tsNoten"), QStringLiteral("tsVersetzung"), QStringLiteral("tsBKAbschluss"),
              QStringLiteral("tsAbiAktionen")}) {
            fenster->ActivateButtonSet(tab);
            // Gives names such as gruppeninhalt_GY_tsFaecher.png, one for each pair of form and
            // tab; a later run overwrites them.
            const QString datei = QStringLiteral("%1/gruppeninhalt_%2_%3.png")
                                      .arg(ordner,
                                           sf == sfG    ? "G"
                                           : sf == sfGY ? "GY"
                                                        : "BK",
                                           tab);
            // grab() renders the widget into a pixmap without the window being on the screen. Only
            // the saving is checked; the look of the picture is left to the reader.
            EXPECT_TRUE(fenster->layGroupProcessMain->grab().save(datei)) << datei.toStdString();
        }
    }
}

// Runs every TEST_P of GruppenFolgen once per database kind, with kindName supplying the suffix of
// the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GruppenFolgen,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace

namespace {

// The main window borrows layGroupProcessMain: the buttons are still found, and an embedded
// dialog's panel lands beside them, where the placeholder steps aside.
TEST(GruppenFensterGeliehen, ButtonsAndEmbeddedPanelWhileThePanelIsBorrowed)
{
    MarkierteSchueler().Clear();
    TGruppenAktion engine;
    // Here the engine makes the window itself, instead of the test building one as the fixtures
    // above do.
    ASSERT_TRUE(engine.AuSFuehren(A::gaUnknown));
    auto *fenster = qobject_cast<TFrm_GruppenInhalt *>(engine.Gruppenfenster());
    ASSERT_NE(fenster, nullptr);
    fenster->lageQuelle = [] { return lage(sfGY); };
    fenster->FormCreate();
    QWidget hauptfenster;
    // From here on the panel and its buttons are children of the other widget, so a lookup that
    // searched only the window's own children would no longer find them.
    fenster->layGroupProcessMain->setParent(&hauptfenster);
    fenster->ActivateButtonSet(QStringLiteral("tsFaecher"));
    ASSERT_NE(fenster->Knopf(QStringLiteral("btnDoppelteFaecher")), nullptr);
    EXPECT_TRUE(fenster->SichtbareKnoepfe().contains(fenster->Knopf(QStringLiteral("btnDoppelteFaecher"))));

    const groups::TGruppenDialog *vorher = groups::GruppenDialog(A::gaFaechernDetailsAEndern);
    // Copies the entry rather than keeping the pointer, because the registration below replaces
    // what is stored for this kind.
    const std::optional<groups::TGruppenDialog> alt = vorher ? std::optional(*vorher) : std::nullopt;
    // A minimal dialog: a plain widget whose child is named "layMain", the panel that is to be
    // embedded.
    groups::GruppenDialogRegistrieren(A::gaFaechernDetailsAEndern,
                                      {QStringLiteral("TFrm_FaecherAendern"),
                                       [](TGruppenAktion &) {
                                           auto w = std::make_unique<QWidget>();
                                           auto *p = new QWidget(w.get());
                                           p->setObjectName(QStringLiteral("layMain"));
                                           return w;
                                       },
                                       {}});
    ASSERT_TRUE(engine.AuSFuehren(A::gaFaechernDetailsAEndern));
    QApplication::processEvents();
    ASSERT_NE(engine.ActiveLayout(), nullptr);
    EXPECT_EQ(engine.ActiveLayout()->parentWidget(), fenster->Splitter1);
    // The placeholder is searched from hauptfenster, because it moved there together with the
    // borrowed panel.
    EXPECT_TRUE(hauptfenster.findChild<QWidget *>(QStringLiteral("pnlDialogPlatz"))->isHidden());
    // Closes the embedded dialog, after which the placeholder has to come back.
    engine.FreeObjects(engine.CurrentAction());
    QApplication::processEvents();
    EXPECT_FALSE(hauptfenster.findChild<QWidget *>(QStringLiteral("pnlDialogPlatz"))->isHidden());
    // The registry is shared by the whole test program, so the former entry is restored, or the
    // test's own removed if there was none.
    if (alt)
        groups::GruppenDialogRegistrieren(A::gaFaechernDetailsAEndern, *alt);
    else
        groups::GruppenDialogAbmelden(A::gaFaechernDetailsAEndern);
    // The panel goes back before hauptfenster is destroyed: a QWidget deletes its children, and
    // the panel would otherwise be destroyed along with it.
    fenster->layGroupProcessMain->setParent(fenster);
}

} // namespace

// The main window's bar stays hidden when the window is made: it shows only while a run goes, not
// as an idle "0%" on every page. A bar inside the window shows from the start.
TEST(GruppenFensterBalken, OnlyTheWindowsOwnBarShowsAtTheStart)
{
    QWidget hauptfenster;
    for (const bool eigener : {false, true}) {
        SCOPED_TRACE(eigener ? "own bar" : "main window's bar");
        TGruppenAktion engine;
        TFrm_GruppenInhalt fenster(engine);
        // The parent makes the difference between the two passes: the bar lies inside the group
        // window or in a foreign one.
        auto *balken = new QProgressBar(eigener ? static_cast<QWidget *>(&fenster) : &hauptfenster);
        // Hidden explicitly in both passes, so a bar that shows afterwards was made visible by
        // FormCreate().
        balken->hide();
        engine.Progress = balken;
        fenster.FormCreate();
        // Neither window is ever shown, so isVisibleTo() asks whether the bar would appear if its
        // parent did.
        EXPECT_EQ(balken->isVisibleTo(balken->parentWidget()), eigener);
        // The own bar is deleted with the window as its child. The other belongs to hauptfenster,
        // which outlives the loop, so it is removed here.
        if (!eigener)
            delete balken;
    }
}
