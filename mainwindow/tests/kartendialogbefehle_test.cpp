// The card's commands whose dialog comes with a later module, on the demo school as administrator:
// each stays hidden while its dialog is missing, shows once a stand-in registers under the dialog's
// name and, where the command needs nothing else, reaches the stand-in when it runs.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <tuple>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/card/allgadrbefehle.h"
#include "mainwindow/card/foerderung.h"
#include "mainwindow/card/individualdaten.h"
#include "mainwindow/card/kaoa.h"
#include "mainwindow/card/personaldatenzusatz.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/uebersichtbefehle.h"
#include "mainwindow/card/vorherigeschulen.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "students/schueler.h"
#include "students/schuelergesamtuebersichtgrid.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/basislistebearbeiten.h"

using namespace sessiontest;

namespace {

// Answers for both kinds of command in the table below: an action by its own flag, a button by its
// tool-bar action or its own hidden state. Anything that is neither, null included, counts as not
// visible, so a failed cast shows up as a failed EXPECT_TRUE and not as a crash.
bool sichtbar(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o))
        return a->isVisible();
    auto *w = qobject_cast<QWidget *>(o);
    // a button placed in a tool bar shows through its action there
    if (auto *leiste = w ? qobject_cast<QToolBar *>(w->parentWidget()) : nullptr)
        for (QAction *a : leiste->actions())
            if (leiste->widgetForAction(a) == w)
                return a->isVisible();
    // isHidden() tells only whether the button itself was hidden. isVisible() would also be false
    // whenever some page above it is not shown, which says nothing about the command.
    return w && !w->isHidden();
}

void ausfuehren(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o))
        a->trigger();
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->click();
}

// Three parts share one signed-in window: the table of commands, the overview's concluded-subject
// commands and the contact person's "+". The later parts take the student from the list's current
// row, so nothing in between may move the list. The registrations are reached through free
// functions and outlast a single check, hence the guards that put the program's own ones back.
TEST(KartenDialogBefehle, HiddenUntilTheirDialogRegistersThenRunIt)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    db::Connection c;
    ASSERT_TRUE(demo.oeffnen(c, &error)) << error.toStdString();

    DemoAnmeldung anmeldung(demo, QSize(1280, 860));
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    mainwindow::TSchuelerKartei *kartei = anmeldung.fenster().Kartei();
    ASSERT_TRUE(kartei);

    // a student with a row of the current term
    const int aktSJA = EigeneSchuleObj->AktAbschnittID();
    // The search moves the list the card itself follows, not a copy. When it succeeds, the card
    // already stands on the student whose current term the commands need.
    db::Query *liste = DM1->qrySchueler;
    bool gefunden = false;
    for (liste->first(); !liste->eof(); liste->next()) {
        gefunden = c.scalar(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                           "Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                            {liste->fieldByName(QStringLiteral("ID"))->value(), aktSJA})
                       .toInt() == 1;
        // Leaving before the loop's next() keeps the cursor on the match. One step further and the
        // card would show a student who may have no row for the current term.
        if (gefunden)
            break;
    }
    ASSERT_TRUE(gefunden);
    QApplication::processEvents();

    // the first content of a kind registered under a page
    const auto inhalt = [&]<class T>(const char *seite, T *) -> T * {
        // The cast filters by class, since several contents can sit under one page: "tsAktHJ"
        // gives both TAktAbschnittFelder and TAbschnittZusatz below. The first match wins, and a
        // page without a match gives null.
        for (mainwindow::TKarteiSeitenInhalt *i : kartei->Inhalte(QString::fromLatin1(seite)))
            if (auto *t = qobject_cast<T *>(i))
                return t;
        return nullptr;
    };
    using namespace mainwindow;
    // The null pointers carry no value, only the class to look for: they let the lambda deduce T
    // from an ordinary argument. The name is the key the content was registered under, which can
    // be a panel such as "pnlIndiv2" and not a tab.
    auto *felder = inhalt("tsAktHJ", static_cast<TAktAbschnittFelder *>(nullptr));
    auto *zusatz = inhalt("tsAktHJ", static_cast<TAbschnittZusatz *>(nullptr));
    auto *schulbesuch = inhalt("tsSchulbesuch", static_cast<TSchulbesuchSeite *>(nullptr));
    auto *allgAdr = inhalt("tsWeitereAdressen", static_cast<TAllgAdrBefehle *>(nullptr));
    auto *adressen = inhalt("tsWeitereAdressen", static_cast<TWeitereAdressenSeite *>(nullptr));
    auto *personal = inhalt("pnlIndiv2", static_cast<TPersonaldatenZusatz *>(nullptr));
    auto *kaoa = inhalt("tsKAoA", static_cast<TKAoASeite *>(nullptr));
    auto *laufbahn = inhalt("tsLaufbahnInfo", static_cast<TLaufbahnSeite *>(nullptr));
    auto *foerderung = inhalt("tSFoerderung", static_cast<TFoerderSeite *>(nullptr));
    auto *uebersichtBefehle = inhalt("tsGesamtUebersicht", static_cast<TUebersichtBefehle *>(nullptr));
    auto *schulen = inhalt("pnlSchulbesuchLinks", static_cast<TLetzteSchuleInhalt *>(nullptr));
    auto *zukuenftige = inhalt("pnlSchulbesuchRechts", static_cast<TAufnehmendeSchuleInhalt *>(nullptr));
    // The table below reads members of these contents while it is being built, so a null among
    // them has to end the test here.
    ASSERT_TRUE(felder && zusatz && schulbesuch && allgAdr && adressen && personal && kaoa && laufbahn &&
                foerderung && uebersichtBefehle && schulen && zukuenftige);

    // One row stands for one command, not for one dialog: "TFrm_KlassenAuswahl" serves three
    // commands and "TFrm_SchulanSchrift" two. The tab can differ from the key used in the lookup
    // above, as with the contents of "pnlSchulbesuchLinks", which are seen on "tsSchulbesuch".
    struct Fall
    {
        const char *dialog;
        const char *seite;           // the card's tab that holds the command
        TKarteiSeitenInhalt *inhalt; // the content that shows it
        QObject *befehl;             // action or button
        // With false the row checks visibility alone and the command is not run.
        bool ausfuehrbar;            // runs without further data or an earlier dialog
    };
    const Fall faelle[] = {
        {"TFrm_AbschnittNeuIndiv", "tsAktHJ", felder, felder->actEinfuegen, true},
        {"TFrm_KlassenAuswahl", "tsAktHJ", felder, felder->actSprungNachOben, true},
        {"TFrm_KlassenAuswahl", "tsAktHJ", zusatz, zusatz->btNruecktrittAktHJSISII, true},
        {"TFrm_KlassenAuswahl", "tsSchulbesuch", schulbesuch, schulbesuch->btnZSEigene, true},
        {"TForm_ABGangDetails", "tsSchulbesuch", schulbesuch, schulbesuch->btnAbschlussDetails, false},
        {"TFrm_ZeugnisBem", "tsAktHJ", felder, felder->Act_ZeugnisAbs_Bemerkungen, true},
        {"TFrm_AdresseSuchen", "tsWeitereAdressen", allgAdr, allgAdr->actEinfuegen, true},
        {"TFrm_WeitereAdressAngabe", "tsIndivIDual", personal, personal->btnAdrZusatz.data(), true},
        {"TFrm_KAoAMerkmaleEingeben", "tsKAoA", kaoa, kaoa->navEinfuegen, true},
        {"TGERCalculator", "tsLaufbahnInfo", laufbahn, laufbahn->btnReferenzniveau, true},
        // these need a linked address or ask for a section first
        {"TFrm_AnsprechpArtner", "tsWeitereAdressen", adressen, adressen->btnAnsprechpartnerHinzu, false},
        {"TFrm_SchuelerFoerdermassnahme", "tSFoerderung", foerderung, foerderung->btnAllgFE, false},
        {"TFm_UebersichtOptionen", "tsGesamtUebersicht", uebersichtBefehle, uebersichtBefehle->btnUebersichtOptionen,
         true},
        {"TFrm_SchulanSchrift", "tsSchulbesuch", schulen, schulen->btnLSAdresse, false},
        {"TFrm_SchulanSchrift", "tsSchulbesuch", zukuenftige, zukuenftige->btnAdresseZS, false},
    };
    for (const Fall &f : faelle) {
        // Checked before the trace text, which already reads the object's name.
        ASSERT_TRUE(f.befehl);
        SCOPED_TRACE(std::string(f.dialog) + " on " + f.seite + ": " + f.befehl->objectName().toStdString());
        const QString dialog = QString::fromLatin1(f.dialog);
        // A dialog that registers itself in the program is taken out for the test and put back.
        const TStartDialog programm = StartDialogHolen(dialog);
        // Runs at the end of each pass and also when an ASSERT leaves the test early. Rows that
        // share a dialog name therefore find the program's own registration again. An empty
        // function means there was none, and nothing is put back.
        auto zurueck = qScopeGuard([&] {
            if (programm)
                StartDialogRegistrieren(dialog, programm);
        });
        StartDialogEntfernen(dialog);
        ASSERT_FALSE(StartDialogRegistriert(dialog));
        QWidget *seite = kartei->Seite(QString::fromLatin1(f.seite));
        ASSERT_TRUE(seite);
        kartei->Kartei->setCurrentWidget(seite);
        QApplication::processEvents();

        // Zeigen() is called again after each change to the registrations, and the visibility
        // check that follows reads the state it leaves behind.
        f.inhalt->Zeigen();
        EXPECT_FALSE(sichtbar(f.befehl));
        QList<QVariantMap> aufrufe;
        StartDialogRegistrieren(dialog, [&aufrufe](const QVariantMap &args) {
            aufrufe << args;
            return false; // cancelled: the command changes nothing
        });
        f.inhalt->Zeigen();
        EXPECT_TRUE(sichtbar(f.befehl));
        if (f.ausfuehrbar) {
            ausfuehren(f.befehl);
            // Exactly one call: none would mean the command stopped before its dialog, two that it
            // is connected twice.
            EXPECT_EQ(aufrufe.size(), 1);
        }
        StartDialogEntfernen(dialog);
        f.inhalt->Zeigen();
        EXPECT_FALSE(sichtbar(f.befehl));
    }

    // the overview's concluded-subject commands follow the group engine's registrations
    auto *uebersicht = inhalt("tsGesamtUebersicht", static_cast<TUebersichtBefehle *>(nullptr));
    ASSERT_TRUE(uebersicht);
    QAction *fachHolen = uebersicht->findChild<QAction *>(QStringLiteral("mniAbgeschlFachHolen"));
    ASSERT_TRUE(fachHolen);
    // the program's own registrations are set aside for this part and put back afterwards
    const QString holen = QStringLiteral("TGruppenAktion.AbgeschlosseneFaecherHolen");
    const QString loeschenName = QString::fromLatin1(GruppeAbgeschlFaecherLoeschen);
    const TStartDialog programmHolen = StartDialogHolen(holen), programmLoeschen = StartDialogHolen(loeschenName);
    // Unlike the guard in the loop, this one waits for the end of the test. The removals below
    // therefore leave the names empty and do not bring the program's own functions back between
    // two checks.
    auto zurueck = qScopeGuard([&] {
        if (programmHolen)
            StartDialogRegistrieren(holen, programmHolen);
        if (programmLoeschen)
            StartDialogRegistrieren(loeschenName, programmLoeschen);
    });
    StartDialogEntfernen(holen);
    StartDialogEntfernen(loeschenName);
    uebersicht->Zeigen();
    EXPECT_FALSE(fachHolen->isVisible());
    int geholt = 0;
    StartDialogRegistrieren(holen, [&geholt](const QVariantMap &) {
        ++geholt;
        return false;
    });
    uebersicht->Zeigen();
    EXPECT_TRUE(fachHolen->isVisible());
    // a single subject needs a section column and a subject row; the header rows and the subject
    // column are refused with their reason, and nothing is fetched
    kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsGesamtUebersicht")));
    QApplication::processEvents();
    QAbstractItemView *gitter = kartei->grdGesamtUebersicht;
    ASSERT_TRUE(gitter && gitter->model());
    // The cases below use the cells (0,1), (1,1) and (2,0), so two columns and three rows are the
    // least the grid must have for their indexes to be valid.
    ASSERT_GE(gitter->model()->columnCount(), 2);
    ASSERT_GE(gitter->model()->rowCount(), 3);
    for (const auto &[zeile, spalte, meldung] :
         {std::tuple{0, 1, "Bitte wählen Sie eine Fach-Zeile aus"}, std::tuple{1, 1, "Bitte wählen Sie eine Fach-Zeile aus"},
          std::tuple{2, 0, "Bitte wählen Sie eine Abschnitts-Spalte aus"}}) {
        // Rows 0 and 1 are the header rows and column 0 names the subject. The first two cases
        // thus fail on the row although their column is right, and the third fails on the column
        // although its row is right.
        gitter->setCurrentIndex(gitter->model()->index(zeile, spalte));
        // Cleared after the cell is selected, so that the comparison sees only what the command
        // itself reports. Comparing the whole list also rules out a second message.
        anmeldung.meldungen.clear();
        fachHolen->trigger();
        EXPECT_EQ(anmeldung.meldungen, QStringList{QString::fromUtf8(meldung)}) << zeile << "/" << spalte;
    }
    EXPECT_EQ(geholt, 0);
    StartDialogEntfernen(holen);

    // deleting the concluded subjects hands the current student to the engine after the question
    QList<QVariantMap> geloescht;
    StartDialogRegistrieren(QString::fromLatin1(GruppeAbgeschlFaecherLoeschen), [&](const QVariantMap &a) {
        geloescht << a;
        return true;
    });
    uebersicht->Zeigen();
    QAction *loeschen = uebersicht->findChild<QAction *>(QStringLiteral("mniAbgeschlFaecherLoeschen"));
    ASSERT_TRUE(loeschen);
    EXPECT_TRUE(loeschen->isVisible());
    anmeldung.meldungen.clear();
    loeschen->trigger();
    EXPECT_EQ(anmeldung.meldungen,
              QStringList{QStringLiteral("Sollen die abgeschlossenen Fächer wirklich gelöscht werden?")});
    ASSERT_EQ(geloescht.size(), 1);
    // The engine takes a list even for a single student. It must hold the current one and nobody
    // else.
    EXPECT_EQ(geloescht[0].value(QStringLiteral("Schueler_IDs")).toList(),
              QVariantList{liste->fieldByName(QStringLiteral("ID"))->asLargeInt()});
    StartDialogEntfernen(QString::fromLatin1(GruppeAbgeschlFaecherLoeschen));

    // The contact person's "+": the contact the window stored becomes the address row's contact.
    {
        const qint64 schueler = liste->fieldByName(QStringLiteral("ID"))->asLargeInt();
        // The ID is given by hand as the highest one plus one: 38 after 37, and 1 for an empty
        // table, where coalesce turns the missing maximum into 0.
        const qint64 adresse =
            c.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from K_AllgAdresse")).toLongLong();
        ASSERT_TRUE(c.execute(QStringLiteral("insert into K_AllgAdresse (ID, AllgAdrName1) values (?, ?)"),
                              {adresse, QStringLiteral("Tischlerei Lenz")}));
        const qint64 zeile =
            c.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from Schueler_AllgAdr")).toLongLong();
        // The link is stored without a contact, so an Ansprechpartner_ID found in this row later
        // can only have come from the command.
        ASSERT_TRUE(c.execute(QStringLiteral("insert into Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, "
                                             "Sortierung) values (?, ?, ?, 0)"),
                              {zeile, schueler, adresse}));
        kartei->Kartei->setCurrentWidget(kartei->Seite(QStringLiteral("tsWeitereAdressen")));
        QApplication::processEvents();
        ASSERT_TRUE(AktSchueler->AllgemeinAdresse);
        // The row was written over the test's own connection, so the card's dataset has to read
        // its data again before locate can find it.
        AktSchueler->AllgemeinAdresse->RefreshDatenQuelle();
        ASSERT_TRUE(DM1->qrySchueler_AllgAdr->locate(QStringLiteral("ID"), zeile));
        const QString dialog = QString::fromLatin1(DlgAnsprechpartner);
        const TStartDialog programm = StartDialogHolen(dialog);
        auto zurueck = qScopeGuard([&] {
            if (programm)
                StartDialogRegistrieren(dialog, programm);
        });
        qint64 neu = 0;
        StartDialogRegistrieren(dialog, [&](const QVariantMap &args) {
            // as the contact window: the new row of the address, its ID in the answer
            neu = c.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1 from AllgAdrAnsprechpartner"))
                      .toLongLong();
            EXPECT_TRUE(c.execute(QStringLiteral("insert into AllgAdrAnsprechpartner (ID, Adresse_ID, Name) "
                                                 "values (?, ?, ?)"),
                                  {neu, args.value(QStringLiteral("Adresse_ID")), QStringLiteral("Lenz")}));
            // The answer travels back through the object passed in under "Ergebnis", because the
            // return value says only whether something was stored. The command takes the new
            // contact's ID from "AP_ID".
            if (const auto e = args.value(QStringLiteral("Ergebnis")).value<TDialogErgebnis>())
                e->insert(QStringLiteral("AP_ID"), neu);
            return true;
        });
        adressen->Zeigen();
        // The linked address now exists, which is the further data this command lacked in the
        // table above.
        ASSERT_TRUE(adressen->btnAnsprechpartnerHinzu->isEnabled());
        adressen->btnAnsprechpartnerHinzu->click();
        ASSERT_GT(neu, 0);
        EXPECT_EQ(
            c.scalar(QStringLiteral("select Ansprechpartner_ID from Schueler_AllgAdr where ID=?"), {zeile})
                .toLongLong(),
            neu);
        // The stored row and the pick list are checked separately, since the database could be
        // right while the list still lacks the new contact.
        EXPECT_EQ(adressen->lcbxAnsprechpartner->currentData().toLongLong(), neu) << "the list shows it";
    }
}

} // namespace

namespace {

// The "+" beside a catalogue pick list opens the catalogue editor as in the running program:
// the signed-in window has the program's catalogue host.
TEST(KartenDialogBefehle, QuickAddOpensTheCatalogueEditor)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 10;
    DEMO_AUFBAUEN(demo, options);
    DemoAnmeldung anmeldung(demo);
    int editoren = 0;
    // Answering nullopt leaves any other dialog to the sign-in helper. Only the catalogue editor
    // is counted, and it is closed as cancelled, so no catalogue entry is made.
    anmeldung.weitere = [&editoren](const ui::ModalRequest &r) -> std::optional<QVariant> {
        if (!qobject_cast<Tfrm_BasisListe_Bearbeiten *>(r.dialog))
            return std::nullopt;
        ++editoren;
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    for (const char *name : {"btnOrtHinzu", "btnOrtsteilHinzu"}) {
        SCOPED_TRACE(name);
        auto *knopf = anmeldung.fenster().findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(knopf);
        ASSERT_TRUE(knopf->isEnabled());
        // Both buttons report to the same counter, so it starts again for each.
        editoren = 0;
        knopf->click();
        QApplication::processEvents();
        EXPECT_EQ(editoren, 1);
    }
    // Drops any edit of the student that the clicks may have started, before the window is torn
    // down.
    DM1->qrySchueler->cancel();
}

} // namespace
