// The main window's selections ("Auswahl" page and the list's pop-up menu), locking the selected
// rows, the list commands, the report channel after each list rebuild and the editing permissions
// that follow the layout. The logic lives in auswahlen, listenbefehle and bearbeitbarkeit; this
// file lends them the window.

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "mainwindow/auswahlen.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/gruppen/gruppenanbindung.h"
#include "mainwindow/hauptformular_intern.h"
#include "mainwindow/karteiregeln.h"
#include "mainwindow/kategoriefilter.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/schuelermail.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/schuelerlisten.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

// Builds the object that runs the selections, with callbacks into the window, and fills the list's
// pop-up menu with entries whose handlers act on the selected rows. AuswahlEinrichten is the entry
// point and needs AktSchueler and m_liste; it creates the selections, connects the window's
// actions to them, has the menu filled and registers the source of the editing context. The menu
// entries are tied together by their object names: one method creates them, and
// ListenMenueAnpassen finds them again by name whenever the menu is about to open. Handlers look
// up rights, rows and the current student when they run, so nothing read during set-up goes stale.
struct Tfrm_Hauptformular::AuswahlTeile
{
    explicit AuswahlTeile(QWidget *w) : fenster(w), temp(TempSchuelerListe()) {}
    // The body of a destructor runs before the members go, so the actions are disconnected while
    // the selections they call still exist.
    ~AuswahlTeile() { mainwindow::AuswahlAktionenTrennen(fenster); }
    QPointer<QWidget> fenster;
    // The temporary list lives in the program-wide list the grid paints bold.
    TMarkierteSchueler temp;
    // Declared after temp, which is passed to its constructor: members are destroyed in reverse
    // order, so the selections go before the list they were given.
    std::unique_ptr<mainwindow::TAuswahlen> auswahlen;
};

namespace {

// Any answer other than mrYes counts as no.
bool hfaFrage(const QString &text)
{
    return ui::MessageDialog(text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

void hfaFehler(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

void hfaInfo(const QString &text)
{
    ui::MessageDialog(text, ui::mtInformation, ui::mbOK);
}

// The pending edits of student, term and grades, in this order; the first refusal ends.
bool hfaZustandPruefen()
{
    // Without a current student there is nothing to refuse, and the check goes on to the dependent
    // data.
    if (AktSchueler && !AktSchueler->ZustandPruefen())
        return false;
    // The names are keys into SchuelerObjekte(); a kind that has no object there is skipped and
    // does not block.
    for (const char *art : {"LernAbschnitt", "Leistungen"})
        if (TSchuelerAbhaengigeDaten *o = SchuelerObjekte().value(QString::fromLatin1(art)))
            if (!o->ZustandPruefen())
                return false;
    return true;
}

// The menu is made the parent because QMenu::addAction does not take ownership of an existing
// action, and because findChild on the menu must reach it. The object name is therefore a key:
// renaming it here without its lookups leaves the entry out of ListenMenueAnpassen.
QAction *hfaAktion(QMenu *menu, const char *name, const QString &text)
{
    auto *a = new QAction(text, menu);
    a->setObjectName(QString::fromLatin1(name));
    menu->addAction(a);
    return a;
}

} // namespace

// Null until AuswahlEinrichten has stored a set, and again while it builds a new one; callbacks
// that can run at such a time have to test the result.
mainwindow::TAuswahlen *Tfrm_Hauptformular::Auswahlen() const
{
    return m_auswahl ? m_auswahl->auswahlen.get() : nullptr;
}

// The callbacks ask Auswahlen() at the time of the call and keep no pointer to it. The host can
// thus be completed before the selections exist, and it follows a later rebuild without being
// filled again.
void Tfrm_Hauptformular::ListenHostErgaenzen(TSchuelerListeHost &host)
{
    host.FilterMarkiertFreigeben = [this](bool) {
        if (mainwindow::TAuswahlen *a = Auswahlen())
            a->MarkierungGeaendert();
    };
    host.ListeNeuGelesen = [this] { SchuelerAbfrageMelden(); };
    host.SchuelerNameZeigen = [this] { SchuelerNameZeigen(); };
    host.MarksChanged = [] { mainwindow::gruppen::MarkierungGeaendert(); };
    host.PapierkorbZeigen = [this] {
        if (mainwindow::TAuswahlen *a = Auswahlen())
            a->Act_Auswahl_PAPierkorbExecute();
    };
}

// May be called repeatedly: the selections are built anew, while the menu entries are created
// once. Without a student object or a list it does nothing, and Auswahlen() keeps its earlier
// state.
void Tfrm_Hauptformular::AuswahlEinrichten()
{
    if (!AktSchueler || !m_liste)
        return;
    // The old set has to go before the new connections are made. Its destructor disconnects the
    // actions of this same window, so releasing it after AuswahlAktionenVerbinden would act on the
    // new connections.
    m_auswahl.reset();
    auto teile = std::make_shared<AuswahlTeile>(this);

    mainwindow::TAuswahlHost host;
    host.ZustandPruefen = [] { return hfaZustandPruefen(); };
    host.ZeigeSchuelerListe = [this] { ZeigeSchuelerListe(); };
    host.ZeigeSchuelerSeite = [this] { ZeigeSchuelerSeite(false); };
    host.GridNeuZeichnen = [this] { m_liste->grdSchueler->viewport()->update(); };
    // The quick filter counts as active exactly when the list has no category filter panel.
    host.SchnellfilterAktiv = [this] { return !m_liste->KategorieFilter(); };
    // Resetting alone is not enough, the filter is applied afterwards too. Without a panel or its
    // filter there is nothing to do.
    host.KategorieFilterZuruecksetzen = [this] {
        if (TKategorieFilterPanel *k = m_liste->KategorieFilter(); k && k->Filter()) {
            k->Filter()->Reset();
            k->Filter()->APply();
        }
    };
    host.SchnellfilterSucheSperren = [this] { m_liste->btnStArtSearch->setEnabled(false); };
    // A missing panel or filter yields an empty string of status IDs.
    host.KategorieFilterStatusIDs = [this] {
        TKategorieFilterPanel *k = m_liste->KategorieFilter();
        return k && k->Filter() ? k->Filter()->Get_Status_IDs() : QString();
    };
    host.SchnellfilterStati = [this] { return m_liste->SchnellfilterAuswahl().Stati; };
    host.Frage = hfaFrage;
    host.Fehler = hfaFehler;
    host.Info = hfaInfo;
    host.ModusSetzen = [](TMainFormMode modus) {
        if (ModeSwitcher())
            ModeSwitcher()->setMode(modus);
    };
    // Has to come before the next statement, which moves host away; from then on host must not be
    // used here.
    mainwindow::AuswahlDialogeStandard(host);
    teile->auswahlen = std::make_unique<mainwindow::TAuswahlen>(*AktSchueler, m_liste->Markierte(),
                                                                teile->temp, std::move(host));
    // Stored before the actions are connected, because Auswahlen() reads m_auswahl and would
    // otherwise pass null.
    m_auswahl = teile;
    mainwindow::AuswahlAktionenVerbinden(
        this, Auswahlen(), [this] { return m_liste->AusgewaehlteZeilen(); },
        [this] { return qint32(m_liste->AktuelleID()); });
    // The marks that came with the sign-in count from the start.
    Auswahlen()->MarkierungGeaendert();
    if (m_aktionen)
        m_aktionen->Aktualisieren();

    ListenBefehleEinrichten();

    // The page switches of the card follow every layout run; a closed window applies nothing.
    QPointer<Tfrm_Hauptformular> fenster(this);
    // The context is put together afresh on each call, so rights and school form are those of that
    // moment. The QPointer turns null when the window is destroyed; the caller then gets a default
    // context.
    mainwindow::BearbeitbarkeitRegistrieren([fenster] {
        mainwindow::TBearbeitKontext k;
        if (!fenster)
            return k;
        k.Wurzel = fenster;
        k.Optionen.AutoEditDisabled = TessilSettings && TessilSettings->FPrivateSettings.AutoEditDisabled;
        k.Optionen.Recht82 = fenster->Darf(82);
        k.Optionen.Recht13 = fenster->Darf(13);
        k.SF = fenster->Schulform();
        k.StatistikFelderMarkieren = [fenster] {
            if (fenster)
                fenster->StatistikFelderMarkieren();
        };
        return k;
    });
}

// Relies on the caller having tested m_liste. The entry mniEntloeschen stands for the whole set:
// if the menu already has it, a second run would double the entries and their connections, so the
// method ends at once.
void Tfrm_Hauptformular::ListenBefehleEinrichten()
{
    QMenu *menu = m_liste->mnuSchueler;
    if (!menu || menu->findChild<QAction *>(QStringLiteral("mniEntloeschen")))
        return;
    if (!menu->isEmpty())
        menu->addSeparator();
    // The ribbon's short caption would say little in the menu; the entry runs the same action.
    if (QAction *temp =
            m_aktionen ? m_aktionen->Aktion(QStringLiteral("Act_Auswahl_TempListAdd")) : nullptr) {
        // Created only if the ribbon action exists at this point; later code must expect the entry
        // to be absent.
        QAction *eintrag = hfaAktion(menu, "mniSuSTempListAdd",
                                     QStringLiteral("Markierte Datensätze zu temporärer Liste hinzufügen"));
        connect(eintrag, &QAction::triggered, temp, &QAction::trigger);
    }

    ListenMarkierungEinrichten(menu);

    QAction *undelete =
        hfaAktion(menu, "mniEntloeschen", QStringLiteral("Löschmarkierung aufheben"));
    connect(undelete, &QAction::triggered, this, [this] {
        if (!DM1)
            return;
        QString fehler;
        // the right is tested again here, whatever the menu showed
        if (!mainwindow::LoeschmarkierungAufheben(*DM1->connection(), AusgewaehlteSchueler(), Darf(12),
                                                  &fehler))
            hfaFehler(fehler);
        // Runs after a refusal as well as after a success.
        ZeigeSchuelerListe();
    });

    QAction *gruppe =
        hfaAktion(menu, "mniZuPerGruppeHinzu",
                  QStringLiteral("Markierte Datensätze zu allgemeiner Personengruppe hinzufügen"));
    connect(gruppe, &QAction::triggered, this, [this] {
        if (!DM1 || !EigeneSchuleObj)
            return;
        // The rule which right the command needs lies in ListenBefehlErlaubt; Darf is lent to it
        // as the test for a single right number.
        if (!mainwindow::ListenBefehlErlaubt(mainwindow::TListenBefehl::Personengruppe,
                                             [this](int r) { return Darf(r); })) {
            hfaFehler(QStringLiteral("Sie haben nicht das Recht, Personengruppen zu bearbeiten."));
            return;
        }
        QStringList fehler;
        // Problems are collected and shown afterwards in one message, one per line, so several of
        // them do not open several dialogs.
        mainwindow::MarkierteZuPersonengruppe(*DM1->connection(), *EigeneSchuleObj,
                                              m_liste->AusgewaehlteZeilen(), qint32(m_liste->AktuelleID()),
                                              &fehler);
        if (!fehler.isEmpty())
            hfaFehler(fehler.join(QLatin1Char('\n')));
    });

    // What leaves the program is an export: right 42, checked again when it runs.
    const auto exportErlaubt = [this] {
        if (mainwindow::ListenBefehlErlaubt(mainwindow::TListenBefehl::Export, [this](int r) { return Darf(r); }))
            return true;
        hfaFehler(QStringLiteral("Sie haben nicht das Recht, Daten zu exportieren."));
        return false;
    };
    QAction *kopieren = hfaAktion(menu, "mniCopyNamesToClip",
                                  QStringLiteral("Markierte Datensätze in Zwischenablage kopieren"));
    // exportErlaubt is captured by value: it is a local of this method, which has long returned
    // when the entry is triggered.
    connect(kopieren, &QAction::triggered, this, [this, exportErlaubt] {
        if (AktSchueler && exportErlaubt())
            AktSchueler->CopyNamesToClipboard(m_liste->grdSchueler);
    });

    QAction *excel = hfaAktion(menu, "mniExpOrtToExcel",
                               QStringLiteral("Markierte Datensätze in Excel-Datei exportieren"));
    connect(excel, &QAction::triggered, this, [this, exportErlaubt] {
        if (!exportErlaubt())
            return;
        // The grid export clears the grid's selection, which here are the user's marks: keep them.
        const QList<qint32> marken = m_liste->Markierte().IDs();
        mainwindow::MarkierteInExcelExportieren(
            m_liste->grdSchueler, TessilSettings && TessilSettings->FAutoStartExcel,
            [](const QString &datei) { QDesktopServices::openUrl(QUrl::fromLocalFile(datei)); });
        // Emptied first, so that marks left over from the export do not mix with the saved ones.
        // The saved IDs are a copy and survive the clearing; the grid is brought up to date once,
        // after the last one is back.
        m_liste->Markierte().Leeren();
        for (qint32 id : marken)
            m_liste->Markierte().Hinzufuegen(id);
        m_liste->MarkierungenZeigen();
    });

    menu->addSeparator();
    QAction *fehlend = hfaAktion(menu, "Act_Auswahl_FilterFehlEndeEintraege",
                                 QStringLiteral("Filter auf fehlende Einträge"));
    connect(fehlend, &QAction::triggered, this,
            [this] { mainwindow::FilterFehlendeEintraege([this] { ZeigeSchuelerSeite(false); }); });

    // Shared by the two entries below. Condition, bound values, text and filter type belong
    // together and are set before the list is shown. AktSchueler is not tested in here, both
    // handlers do that before calling.
    auto ohneAbschnitt = [this](const mainwindow::TAuswahlBedingung &b) {
        AktSchueler->Bedingung = b.Bedingung;
        AktSchueler->BedingungWerte = b.Werte;
        AktSchueler->setBedingungText(b.Text);
        AktSchueler->setFilterTyp(ftIndivIDual);
        ZeigeSchuelerListe();
        ZeigeSchuelerSeite(false);
    };
    QAction *aktive =
        hfaAktion(menu, "Act_Auswahl_FehlAbschnittAktivExtern", QStringLiteral("Abschnitt (Aktiv, Extern)"));
    connect(aktive, &QAction::triggered, this, [this, ohneAbschnitt] {
        if (!AktSchueler || !EigeneSchuleObj || !m_aktionsHost)
            return;
        // Read once, so that the number and its caption refer to the same term. Term 1 takes
        // BezAbschnitt1, any other number BezAbschnitt2.
        const int abschnitt = EigeneSchuleObj->AktAbschnitt();
        ohneAbschnitt(mainwindow::AktiveOhneLernabschnitt(
            m_aktionsHost->ProgrammOrdner(), EigeneSchuleObj->AktSchuljahr(), abschnitt,
            abschnitt == 1 ? EigeneSchuleObj->BezAbschnitt1() : EigeneSchuleObj->BezAbschnitt2()));
    });
    QAction *abgang = hfaAktion(menu, "Act_Auswahl_FehlAbschnittABGangAbschluss",
                                QStringLiteral("Abschnitt (Abgang, Abschluss)"));
    connect(abgang, &QAction::triggered, this, [this, ohneAbschnitt] {
        if (!AktSchueler || !EigeneSchuleObj || !m_aktionsHost)
            return;
        ohneAbschnitt(mainwindow::AbschlussOhneLernabschnitt(m_aktionsHost->ProgrammOrdner(),
                                                             EigeneSchuleObj->AktSchuljahr()));
    });

    // Three functions are handed over instead of values: the selected IDs, widened from qint32 to
    // qint64, the current ID and the connection. They are evaluated on use, and the connection is
    // null while DM1 is missing.
    SchuelerMailMenueEinrichten(menu, {[this] {
                                           QList<qint64> ids;
                                           for (qint32 id : m_liste->AusgewaehlteZeilen())
                                               ids << id;
                                           return ids;
                                       },
                                       [this] { return qint64(m_liste->AktuelleID()); },
                                       [] { return DM1 ? DM1->connection() : nullptr; }});
    connect(menu, &QMenu::aboutToShow, this, [this] { ListenMenueAnpassen(); });
    // One run right away gives the entries a proper state before the menu opens for the first
    // time.
    ListenMenueAnpassen();
}

void Tfrm_Hauptformular::ListenMarkierungEinrichten(QMenu *menu)
{
    connect(hfaAktion(menu, "mnuAuswahlAlle", QStringLiteral("Alle markieren")), &QAction::triggered, this,
            [this] { m_liste->SchuelerMarkieren(true); });
    // The argument selects the operation: true marks all, false turns the marking into its
    // complement and does not clear it.
    connect(hfaAktion(menu, "mnuAuswahlKomplement", QStringLiteral("Komplement zur Markierung")),
            &QAction::triggered, this, [this] { m_liste->SchuelerMarkieren(false); });
    connect(hfaAktion(menu, "mnuAuswahlAufheben", QStringLiteral("Markierung aufheben")), &QAction::triggered,
            this, [this] {
                // The list drops its marks first; the selections are told afterwards, so they meet
                // the cleared state.
                m_liste->MarkierungAufheben();
                if (mainwindow::TAuswahlen *a = Auswahlen())
                    a->MarkierungAufgehoben();
            });
    QAction *gruppe =
        hfaAktion(menu, "mniSuSSchuelerGruppe",
                  QStringLiteral("Markierte Datensätze zu individueller Schülergruppe hinzufügen"));
    connect(gruppe, &QAction::triggered, this, [this] {
        masterdata::TSchuelerListe *listen = masterdata::SchuelerListeObjekt();
        if (!listen)
            return;
        // Zero or a negative number means that no group is chosen; the command then ends without a
        // message.
        const int liste = listen->Ausgewaehlt();
        if (liste <= 0)
            return;
        QList<qint64> ids;
        for (qint32 id : mainwindow::PersonengruppenSchueler(m_liste->AusgewaehlteZeilen(),
                                                             qint32(m_liste->AktuelleID())))
            ids << id;
        // All or none, in one transaction.
        if (!ids.isEmpty() && !listen->Hinzufuegen(liste, ids))
            hfaFehler(QStringLiteral("Die Schüler konnten der Schülergruppe nicht hinzugefügt werden."));
    });
    menu->addSeparator();

    // The current student's base data as the presets of the next new students.
    connect(hfaAktion(menu, "mniBasisdatenUebernehmen", QStringLiteral("Basisdaten in Vorlage übernehmen")),
            &QAction::triggered, this, [] {
                // Pending edits are checked first, and a refusal leaves the presets as they were.
                if (!AktSchueler || !AktSchueler->ZustandPruefen())
                    return;
                AktSchueler->BasisDatenSetzen(true);
                // The confirmation depends on the flag, so it does not claim a success when no
                // presets were set.
                if (AktSchueler->BasisDaten.Gesetzt)
                    hfaInfo(QStringLiteral("Grunddaten der aktuellen Person in Vorlage übernommen"));
            });
    connect(hfaAktion(menu, "mniBasisdatenLoeschen", QStringLiteral("Basisdaten aus Vorlage löschen")),
            &QAction::triggered, this, [] {
                if (!AktSchueler)
                    return;
                AktSchueler->BasisDatenSetzen(false);
                hfaInfo(QStringLiteral("Grunddaten aus Vorlage gelöscht"));
            });
    menu->addSeparator();
}

// Expects entries to be missing: each lookup is tested, and what is not in the menu is skipped.
// Enabling is for guidance, as the handlers that need a right test it again when they run.
void Tfrm_Hauptformular::ListenMenueAnpassen()
{
    QMenu *menu = m_liste ? m_liste->mnuSchueler : nullptr;
    if (!menu)
        return;
    auto aktion = [menu](const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); };
    // Decided by the current row and not by the number of marks: with a current ID of 0 the row
    // commands are grey.
    const bool zeilen = m_liste->AktuelleID() > 0;
    if (QAction *a = aktion("mniEntloeschen")) {
        // shown as the card header says for the current student, with the right that runs it
        if (mainwindow::TSchuelerKartei *k = Kartei()) {
            const mainwindow::TLayoutZustand kopf = mainwindow::SchuelerKopfAnpassen(k->Eingabe(), QString());
            // Two things may be missing, the entry in the layout result and a visibility inside
            // it. In either case the menu entry keeps the visibility it had.
            if (const auto s = kopf.find(QStringLiteral("mniEntloeschen")); s != kopf.end() && s->second.visible)
                a->setVisible(*s->second.visible);
        }
        a->setEnabled(zeilen && Darf(12));
    }
    // mnuAuswahlAufheben is deliberately absent from this loop's effect: it stays usable without a
    // current row.
    for (const char *name : {"mniZuPerGruppeHinzu", "mniCopyNamesToClip", "mniExpOrtToExcel", "mnuAuswahlAlle",
                             "mnuAuswahlKomplement", "mniSuSSchuelerGruppe"})
        if (QAction *a = aktion(name))
            a->setEnabled(zeilen);
    if (QAction *a = aktion("mniSuSSchuelerGruppe"))
        a->setVisible(masterdata::SchuelerListeObjekt() != nullptr);
    if (QAction *a = aktion("mniBasisdatenUebernehmen"))
        a->setEnabled(zeilen && AktSchueler);
    if (QAction *a = aktion("mniBasisdatenLoeschen"))
        a->setEnabled(AktSchueler && AktSchueler->BasisDaten.Gesetzt);
    if (QAction *a = aktion("mniSuSTempListAdd"))
        if (QAction *temp =
                m_aktionen ? m_aktionen->Aktion(QStringLiteral("Act_Auswahl_TempListAdd")) : nullptr) {
            // Visibility is copied from the ribbon action, but enabling also needs a row: an
            // enabled ribbon action with no current row still gives a grey entry.
            a->setVisible(temp->isVisible());
            a->setEnabled(temp->isEnabled() && zeilen);
        }
    // shown once the missing-entries dialog is there
    if (QAction *a = aktion("Act_Auswahl_FilterFehlEndeEintraege"))
        a->setVisible(
            mainwindow::StartDialogRegistriert(QString::fromLatin1(mainwindow::DlgFilterFehlendeEintraege)));
}

void Tfrm_Hauptformular::SchuelerAbfrageMelden()
{
    // nobody listens before the report module registers (the "SHOWMESSAGES" switch still shows)
    db::Query *q = DM1 ? DM1->qrySchueler : nullptr;
    if (!q)
        return;
    QVariantMap werte;
    // The map is keyed by parameter name, so a name that occurs twice in the query ends up as one
    // entry.
    for (const QString &name : q->paramNames())
        werte.insert(name, q->param(name));
    mainwindow::SchuelerAbfrageMelden(q->sql(), werte, SchoolSettings().SchuelerListe,
                                      QCoreApplication::arguments(), hfaInfo);
}

int Tfrm_Hauptformular::AusgewaehlteZeilenAnzahl() const
{
    return m_liste ? int(m_liste->AusgewaehlteZeilen().size()) : 0;
}

// Locks or unlocks the current student, or with markierte the selected rows. Sperren and
// EntSperren act on the current record, so for several rows the query itself is moved from one to
// the next.
void Tfrm_Hauptformular::SchuelerSperren(bool sperren, bool markierte)
{
    if (!AktSchueler || !m_liste)
        return;
    auto eins = [sperren] { return sperren ? AktSchueler->Sperren() : AktSchueler->EntSperren(); };
    const QList<qint32> ids = markierte ? m_liste->AusgewaehlteZeilen() : QList<qint32>{};
    db::Query *q = AktSchueler->Datenquelle();
    // With markierte false the ID list is empty and leads here too. An inactive query cannot be
    // moved through, so that case is also limited to the current student.
    if (ids.size() <= 1 || !q || !q->isActive()) {
        eins();
        return;
    }
    // Each selected row in grid order, then back to the student the user stood on.
    const qint64 vorher = m_liste->AktuelleID();
    // Remembered so that the earlier value returns at the end, which need not be false.
    const bool automatic = AktSchueler->Automatic;
    AktSchueler->Automatic = true;
    // Must be matched by enableControls below; a return added between the two would leave the
    // controls disabled and Automatic set.
    q->disableControls();
    QStringList fehler;
    // The order of the two tests matters: eins() runs only after locate has found the row,
    // otherwise it would change whichever student the query stands on. With IDs 5, 9 and 12 and no
    // row for 9, students 5 and 12 are still processed and the message names ID 9.
    for (qint32 id : ids)
        if (!q->locate(QStringLiteral("ID"), id) || !eins())
            fehler << QString::number(id);
    // Done while the controls are still disabled, so they are enabled again on the user's own
    // student.
    q->locate(QStringLiteral("ID"), vorher);
    q->enableControls();
    AktSchueler->Automatic = automatic;
    if (!fehler.isEmpty())
        hfaFehler(QStringLiteral("Nicht alle Schüler konnten geändert werden (ID %1).")
                      .arg(fehler.join(QStringLiteral(", "))));
}

// Collects the school-wide option and the student's own field; the decision falls in the function
// of the same name in namespace mainwindow, so the qualified call is no recursion.
bool Tfrm_Hauptformular::SchuelerNotenGesperrt() const
{
    const bool option = TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    // The field is looked up only in an open query with rows. A null field, whatever the reason,
    // is passed on as an empty string.
    db::Field *f =
        q && q->isActive() && !q->isEmpty() ? q->findField(QStringLiteral("NotenGesperrt")) : nullptr;
    return mainwindow::SchuelerNotenGesperrt(option, f ? f->asString() : QString());
}
