// The ribbon pages: page to mode, the collapse flag, group processing's question and the
// catalogue sort combo.

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/ribbonseiten.h"
#include "ui/ribbon.h"

namespace ribbonseiten_test {

using namespace mainwindow;

// Takes the main window's place behind TRibbonSeiten. The actions it is asked for go into the log
// in the order of the calls, so comparing the whole list checks what was done, in which order, and
// that no further logged call came. The public flags set the answers it gives and have to be set
// before the page change under test.
class StandInSeitenHost : public TRibbonSeitenHost
{
public:
    bool Verbunden() const override { return verbunden; }
    TListenFilter FilterTyp() const override { return filter; }
    // Grants right 31 alone, and only while darf31 is set; a question for another right is
    // answered with no. In the cases below this decides between MODE_REPORT and MODE_REPORT_EXT.
    bool Darf(int r) const override { return r == 31 && darf31; }
    bool setMode(TMainFormMode m) override
    {
        // A refused change is not logged, so a "mode:" entry always stands for a mode that was
        // accepted.
        if (verweigert)
            return false;
        log << QStringLiteral("mode:%1").arg(int(m));
        return true;
    }
    // Leaves no trace in the log, which is why the expected lists below do not mention it.
    bool ModusVerlassen(TMainFormMode) override { return !verweigert; }
    void ShowBackstage() override { log << QStringLiteral("backstage"); }
    void ShowCatalogs() override { log << QStringLiteral("kataloge"); }
    void LehrerBearbeiten() override { log << QStringLiteral("lehrer"); }
    void StandardFilter() override { log << QStringLiteral("standard"); }
    void GruppenprozessStarten(int k) override { log << QStringLiteral("gruppe:%1").arg(k); }
    void FilterAnsichtAnpassen() override { log << QStringLiteral("filteransicht"); }
    // The flag is written as 0 or 1; in the cases below only the page "Schüler" expects
    // "fenster:1".
    void SeitenfensterZeigen(bool z) override { log << QStringLiteral("fenster:%1").arg(z); }
    void AuswahlPanelVerbergen() override { log << QStringLiteral("panelweg"); }
    // Left out: the log does not tell hiding the panes apart.
    void HideBackstage() override {}
    void HideCatalogs() override {}

    bool verbunden = true;
    bool verweigert = false; // the form shown refuses to close
    TListenFilter filter = TListenFilter::Standard;
    bool darf31 = true;
    QStringList log;
};

// Each case gets a new host and a new TRibbonSeiten, so its log starts empty and nothing carries
// over from the page before.
TEST(RibbonSeiten, PageChangeSetsTheMode)
{
    struct Case
    {
        const char *seite;
        TListenFilter filter;
        bool darf31;
        QStringList log;
    };
    const auto m = [](TMainFormMode mode) { return QStringLiteral("mode:%1").arg(int(mode)); };
    const QString aus = QStringLiteral("fenster:0");
    // Pages listed twice differ in one input only. On "Auswahl" the simple filter brings
    // "standard" ahead of the mode; on "Gruppenprozesse" the step "filteransicht" comes with the
    // standard filter and is missing with the individual one.
    const Case cases[] = {
        {"Verwaltung", TListenFilter::Standard, true, {QStringLiteral("backstage"), aus}},
        {"Lehrkräfte", TListenFilter::Standard, true, {QStringLiteral("lehrer"), m(MODE_Lehrer), aus}},
        {"Schüler",
         TListenFilter::Standard,
         true,
         {m(MODE_Schueler), QStringLiteral("panelweg"), QStringLiteral("fenster:1")}},
        {"Auswahl", TListenFilter::Standard, true, {m(MODE_FILTER_1), aus}},
        {"Auswahl", TListenFilter::Einfach, true, {QStringLiteral("standard"), m(MODE_FILTER_1), aus}},
        {"Gruppenprozesse",
         TListenFilter::Standard,
         true,
         {QStringLiteral("gruppe:1"), m(MODE_GRUPPENPROZESSE_AUFRUFEN), QStringLiteral("filteransicht"),
          aus}},
        {"Gruppenprozesse",
         TListenFilter::Individuell,
         true,
         {QStringLiteral("gruppe:1"), m(MODE_GRUPPENPROZESSE_AUFRUFEN), aus}},
        {"Kataloge",
         TListenFilter::Standard,
         true,
         {QStringLiteral("kataloge"), m(MODE_KAT_KONFESSIONSART), aus}},
        {"Reportverwaltung", TListenFilter::Standard, true, {m(MODE_REPORT), aus}},
        {"Reportverwaltung", TListenFilter::Standard, false, {m(MODE_REPORT_EXT), aus}},
    };
    for (const Case &c : cases) {
        StandInSeitenHost host;
        host.filter = c.filter;
        host.darf31 = c.darf31;
        TRibbonSeiten seiten(host);
        // The captions contain umlauts and are matched as text, so they must be read as UTF-8.
        seiten.tbpgrMainTabChanged(QString::fromUtf8(c.seite));
        EXPECT_EQ(host.log, c.log) << c.seite;
    }
    // No connection: nothing at all.
    StandInSeitenHost host;
    // Uses "Schüler", which logs three entries when connected, so an empty log shows that the
    // missing connection stopped the work.
    host.verbunden = false;
    TRibbonSeiten seiten(host);
    seiten.tbpgrMainTabChanged(QStringLiteral("Schüler"));
    EXPECT_TRUE(host.log.isEmpty());
}

// A form that refuses to close: nothing of the page's work runs, and the ribbon shows the page
// it was on again; the backstage page changes no mode and is not held.
TEST(RibbonSeiten, ARefusedModeChangeGoesBackToThePageBefore)
{
    QWidget fenster;
    TRibbon ribbon(&fenster);
    ribbon.addPage(QStringLiteral("Lehrkräfte"), QStringLiteral("tbpgLehrer"));
    ribbon.addPage(QStringLiteral("Kataloge"), QStringLiteral("tbpgKataloge"));
    ribbon.addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"));
    // Chosen before the ribbon is connected, so this change does not reach the handler and the log
    // is still empty when the refusal is tested.
    ribbon.setActivePage(QStringLiteral("Lehrkräfte"));
    StandInSeitenHost host;
    TRibbonSeiten seiten(host);
    seiten.Verbinden(&ribbon);
    host.verweigert = true;
    // The call returns true although the ribbon then goes back, so only activePage() tells how the
    // change ended.
    ASSERT_TRUE(ribbon.setActivePage(QStringLiteral("Kataloge")));
    EXPECT_TRUE(host.log.isEmpty()) << host.log.join(u',').toStdString();
    ASSERT_TRUE(ribbon.activePage());
    EXPECT_EQ(ribbon.activePage()->caption(), QStringLiteral("Lehrkräfte"));
    // The host still refuses at this point; the page is kept because the backstage needs no mode
    // change.
    ASSERT_TRUE(ribbon.setActivePage(QStringLiteral("Verwaltung")));
    EXPECT_EQ(ribbon.activePage()->caption(), QStringLiteral("Verwaltung"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("backstage")));
    // accepted: the page's work runs as always
    host.verweigert = false;
    // Drops the "backstage" entry so that the log holds only what the accepted change adds.
    host.log.clear();
    ASSERT_TRUE(ribbon.setActivePage(QStringLiteral("Kataloge")));
    EXPECT_EQ(ribbon.activePage()->caption(), QStringLiteral("Kataloge"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("mode:%1").arg(int(MODE_KAT_KONFESSIONSART))));
}

// The flag has to follow the ribbon in both directions first; then the ribbon is collapsed once
// more so that the page change has something to clear.
TEST(RibbonSeiten, CollapseFlagFollowsTheRibbonAndIsClearedByAPageChange)
{
    QWidget fenster;
    TRibbon ribbon(&fenster);
    ribbon.addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"));
    ribbon.addPage(QStringLiteral("Auswahl"), QStringLiteral("tbpgAuswahl"));
    StandInSeitenHost host;
    TRibbonSeiten seiten(host);
    seiten.Verbinden(&ribbon);
    // Reaches the flag only through the connection made by Verbinden; the test never sets it
    // directly.
    ribbon.setMinimized(true);
    EXPECT_TRUE(seiten.RibbonCollapsed());
    ribbon.setMinimized(false);
    EXPECT_FALSE(seiten.RibbonCollapsed());
    ribbon.setMinimized(true);
    host.log.clear();
    ASSERT_TRUE(ribbon.setActivePage(QStringLiteral("Auswahl")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("mode:%1").arg(int(MODE_FILTER_1))));
    // Flag and ribbon are checked one after the other because they are separate states: clearing
    // the flag alone would leave the ribbon collapsed.
    EXPECT_FALSE(seiten.RibbonCollapsed());
    EXPECT_FALSE(ribbon.isMinimized());
}

// Plays the main window for GruppenprozessStarten. Steps and questions to the user are logged in
// order, while plain queries such as the condition and the counts are answered without an entry,
// so the log shows the course of the run and not how often a value was read.
class StandInGruppenHost : public TGruppenprozessHost
{
public:
    QString Bedingung() const override { return bedingung; }
    // Written with other capitals than the condition in the cases below, which makes them prove
    // that the comparison ignores case.
    QString StandardBedingung() const override { return QStringLiteral("Schueler.Status IN (2)"); }
    int MarkierteAnzahl() const override { return markiert; }
    int SchuelerAnzahl() const override { return anzahl; }
    bool Frage(const QString &text) override
    {
        log << QStringLiteral("frage");
        EXPECT_EQ(text, QString::fromUtf8(GruppenprozessFrage));
        return ja;
    }
    bool ZustandPruefen() override
    {
        log << QStringLiteral("zustand");
        return zustandOk;
    }
    void LernabschnittZuruecksetzen() override { log << QStringLiteral("abschnitt"); }
    bool SchnellauswahlOffen() const override { return offen; }
    void SchnellauswahlAnwenden() override { log << QStringLiteral("schnell"); }
    void ResetStandardPage() override { log << QStringLiteral("reset"); }
    void GruppenAktionStarten(int k) override { log << QStringLiteral("start:%1").arg(k); }
    void OnSchuelerChecked() override { log << QStringLiteral("checked"); }

    QString bedingung = QStringLiteral("schueler.status in (2)");
    int markiert = 0;
    int anzahl = 0;
    bool ja = true;
    bool zustandOk = true;
    bool offen = false;
    QStringList log;
};

// The question comes only when three things meet: more than 200 students, no marked rows, and the
// standard condition still in force. Taking away any one of them starts the run without asking.
TEST(Gruppenprozess, QuestionAbove200Students)
{
    struct Case
    {
        int anzahl;
        int markiert;
        const char *bedingung;
        bool ja;
        bool zustandOk;
        bool offen;
        QStringList log;
    };
    // The complete run without question or quick selection; the 3 is the number handed to
    // GruppenprozessStarten below and must arrive unchanged.
    const QStringList lauf{QStringLiteral("zustand"), QStringLiteral("abschnitt"), QStringLiteral("reset"),
                           QStringLiteral("start:3"), QStringLiteral("checked")};
    // The limit is tested at 200 and 201. Where no question is expected, ja is false, so a
    // question asked by mistake would also stop the run. A no ends the log after "frage", a failed
    // state check after "zustand", and an open quick selection adds "schnell" before "reset".
    const Case cases[] = {
        {200, 0, "schueler.status in (2)", false, true, false, lauf},
        {201, 0, "schueler.status in (2)", true, true, false, QStringList{QStringLiteral("frage")} + lauf},
        {201, 0, "SCHUELER.STATUS IN (2)", false, true, false, {QStringLiteral("frage")}},
        {201, 1, "schueler.status in (2)", false, true, false, lauf},      // marked rows
        {5000, 0, "Schueler.Klassen_ID IN (4)", false, true, false, lauf}, // own selection
        {10, 0, "schueler.status in (2)", true, false, false, {QStringLiteral("zustand")}},
        {10,
         0,
         "schueler.status in (2)",
         true,
         true,
         true,
         {QStringLiteral("zustand"), QStringLiteral("abschnitt"), QStringLiteral("schnell"),
          QStringLiteral("reset"), QStringLiteral("start:3"), QStringLiteral("checked")}},
    };
    for (const Case &c : cases) {
        StandInGruppenHost host;
        host.anzahl = c.anzahl;
        host.markiert = c.markiert;
        host.bedingung = QString::fromLatin1(c.bedingung);
        host.ja = c.ja;
        host.zustandOk = c.zustandOk;
        host.offen = c.offen;
        const bool gestartet = GruppenprozessStarten(host, 3);
        EXPECT_EQ(host.log, c.log) << c.anzahl << " " << c.bedingung;
        // The return value must be true exactly when the group action was started, not merely when
        // the question was answered with yes.
        EXPECT_EQ(gestartet, c.log.contains(QStringLiteral("start:3")));
    }
}

TEST(KatalogSortierung, FillCatalogsSorting)
{
    // Each entry is the field name and the title joined by a semicolon; only the second part
    // appears in the combo.
    const QStringList zwei{QStringLiteral("Bezeichnung;nach Bezeichnung"),
                           QStringLiteral("Kuerzel;nach Kürzel")};
    const QStringList eins{QStringLiteral("Bezeichnung;nach Bezeichnung")};
    struct Case
    {
        TMainFormMode mode;
        QStringList felder;
        // The sort order in force, which becomes the combo's index: with two fields, 1 is the
        // second title and 2 the added "Benutzerdefiniert".
        int art;
        // False means that the mode has no such combo to fill. That differs from a catalogue
        // without sort fields, where filling is still wanted and gives an empty list.
        bool fuellen;
        QStringList titel;
        bool sichtbar;
        int index;
    };
    // A single field still yields its title and "Benutzerdefiniert", but the combo is hidden and
    // the index is -1, as there is nothing to choose. MODE_FAECHER_EDIT is the case with two
    // fields and no "Benutzerdefiniert" entry.
    const Case cases[] = {
        {MODE_KAT_ORT,
         zwei,
         1,
         true,
         {QStringLiteral("nach Bezeichnung"), QStringLiteral("nach Kürzel"),
          QStringLiteral("Benutzerdefiniert")},
         true,
         1},
        {MODE_KAT_ORT,
         zwei,
         2,
         true,
         {QStringLiteral("nach Bezeichnung"), QStringLiteral("nach Kürzel"),
          QStringLiteral("Benutzerdefiniert")},
         true,
         2},
        {MODE_FAECHER_EDIT,
         zwei,
         0,
         true,
         {QStringLiteral("nach Bezeichnung"), QStringLiteral("nach Kürzel")},
         true,
         0},
        {MODE_KAT_ORT,
         eins,
         0,
         true,
         {QStringLiteral("nach Bezeichnung"), QStringLiteral("Benutzerdefiniert")},
         false,
         -1},
        {MODE_KAT_ORT, {}, 0, true, {}, false, -1},
        // Tokens after the title are no part of it (the person groups' "Gruppenname;Name der Gruppe;+;+").
        {MODE_PERSONSGROUPS,
         {QStringLiteral("Gruppenname;Name der Gruppe;+;+"), QStringLiteral("GruppenArt;Gruppenart;+;+")},
         0,
         true,
         {QStringLiteral("Name der Gruppe"), QStringLiteral("Gruppenart"),
          QStringLiteral("Benutzerdefiniert")},
         true,
         0},
        {MODE_Schueler, zwei, 0, false, {}, false, -1},
        {MODE_KAT_ZERTIFATE, zwei, 0, false, {}, false, -1},
        {MODE_REPORT, zwei, 0, false, {}, false, -1},
        {MODE_SCHUELERGROUPS_EDIT, zwei, 0, false, {}, false, -1},
        {MODE_EDIT_USERS, zwei, 0, false, {}, false, -1},
        {MODE_ABGLEICH_DUPLIKATE, zwei, 0, false, {}, false, -1},
        {MODE_KURSE_EDIT,
         zwei,
         0,
         true,
         {QStringLiteral("nach Bezeichnung"), QStringLiteral("nach Kürzel"),
          QStringLiteral("Benutzerdefiniert")},
         true,
         0},
    };
    for (const Case &c : cases) {
        const TKatalogSortierung s = KatalogSortierungFuer(c.mode, c.felder, c.art);
        EXPECT_EQ(s.fuellen, c.fuellen) << int(c.mode);
        EXPECT_EQ(s.titel, c.titel) << int(c.mode);
        EXPECT_EQ(s.sichtbar, c.sichtbar) << int(c.mode);
        EXPECT_EQ(s.index, c.index) << int(c.mode);
    }
}

// Records which rows it was asked to read.
class StandInObjekt : public TBasisObjekt
{
public:
    bool Lese_Sichtbare_Daten() override
    {
        gelesen << QStringLiteral("sichtbar");
        return true;
    }
    bool Lese_Alle_Daten() override
    {
        gelesen << QStringLiteral("alle");
        return true;
    }
    QStringList gelesen;
};

// Calls the sort action with different modes and senders and checks all its outlets together: the
// result, the rows read, the stored order, the message and the course callback. Thus a mode that
// takes one path is also shown not to touch the others.
TEST(KatalogSortierung, SortOrderChosen)
{
    QComboBox combo;
    // A sender other than the sort combo; the action must then do nothing, even in a mode that can
    // be sorted.
    QComboBox andere;
    StandInObjekt objekt;
    objekt.SortierFelder() = {QStringLiteral("Bezeichnung;nach Bezeichnung"),
                              QStringLiteral("Kuerzel;nach Kürzel")};
    // Called without a layout, so only the combo is filled: two titles plus "Benutzerdefiniert"
    // make the three entries asserted next.
    FillCatalogsSorting(&combo, nullptr, MODE_KAT_ORT, &objekt);
    ASSERT_EQ(combo.count(), 3);
    // Index 1 is the choice used in the cases below; it comes back as the object's sort order or
    // as the number given to the course callback.
    combo.setCurrentIndex(1);
    QStringList meldungen;
    QList<int> kurse;
    struct Case
    {
        TMainFormMode mode;
        const QObject *sender;
        bool nurSichtbar;
        TSortierErgebnis ergebnis;
        QStringList gelesen;
    };
    const Case cases[] = {
        {MODE_KAT_ORT, &combo, false, TSortierErgebnis::ObjektSortiert, {QStringLiteral("alle")}},
        {MODE_KAT_ORT, &combo, true, TSortierErgebnis::ObjektSortiert, {QStringLiteral("sichtbar")}},
        {MODE_KAT_ORT, &andere, false, TSortierErgebnis::Nichts, {}},
        {MODE_FLOSKELN, &combo, false, TSortierErgebnis::InArbeit, {}},
        {MODE_KAT_ZERTIFATE, &combo, false, TSortierErgebnis::InArbeit, {}},
        {MODE_KURSE_EDIT, &combo, false, TSortierErgebnis::KurseSortiert, {}},
    };
    for (const Case &c : cases) {
        objekt.gelesen.clear();
        // Set back to 0 so that a 1 afterwards can only come from this call and not from the case
        // before.
        objekt.setSortierArt(0);
        meldungen.clear();
        kurse.clear();
        TSortierWahl wahl;
        wahl.mode = c.mode;
        wahl.objekt = &objekt;
        wahl.nurSichtbar = c.nurSichtbar;
        wahl.kurseSortieren = [&kurse](int k) { kurse << k; };
        wahl.meldung = [&meldungen](const QString &m) { meldungen << m; };
        EXPECT_EQ(Act_Katalog_SortingExecute(c.sender, &combo, wahl), c.ergebnis) << int(c.mode);
        EXPECT_EQ(objekt.gelesen, c.gelesen) << int(c.mode);
        // The order is stored on the object only when the object itself is sorted; for courses and
        // for modes still in progress it stays 0.
        EXPECT_EQ(objekt.SortierArt(), c.ergebnis == TSortierErgebnis::ObjektSortiert ? 1 : 0) << int(c.mode);
        EXPECT_EQ(meldungen.size(), c.ergebnis == TSortierErgebnis::InArbeit ? 1 : 0) << int(c.mode);
        // Courses are sorted through the callback with the chosen index, and the object's rows are
        // not read for them.
        EXPECT_EQ(kurse, c.ergebnis == TSortierErgebnis::KurseSortiert ? QList<int>{1} : QList<int>{})
            << int(c.mode);
    }

    // One sort field: the layout with the combo is hidden; two: shown with the current order.
    QWidget layCatSort;
    // A widget that was never shown is not visible anyway, so it is shown first to make the hiding
    // below a real change.
    layCatSort.show();
    objekt.SortierFelder() = {QStringLiteral("Bezeichnung;nach Bezeichnung")};
    FillCatalogsSorting(&combo, &layCatSort, MODE_KAT_ORT, &objekt);
    EXPECT_FALSE(layCatSort.isVisible());
    objekt.SortierFelder() << QStringLiteral("Kuerzel;nach Kürzel");
    // With two fields, order 2 is the entry after both titles, so the combo must end on
    // "Benutzerdefiniert".
    objekt.setSortierArt(2);
    FillCatalogsSorting(&combo, &layCatSort, MODE_KAT_ORT, &objekt);
    EXPECT_TRUE(layCatSort.isVisible());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Benutzerdefiniert"));
}

} // namespace ribbonseiten_test
