/*
 * Switches the main window between modes by docking a component into the left and the right pane,
 * creating the form a mode needs and showing the ribbon actions that fit it. setMode drives a
 * change in a fixed order: open forms are asked to close, the old mode is cleared up and its forms
 * freed, then the new form comes from its registered factory and the panes are filled. ModusZeile
 * supplies the row of settings for a mode. Docking only borrows a widget: a pane remembers its
 * former parent and returns the widget before the owning form is freed.
 */
#include "mainwindow/modeswitcher.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "core/tableobjects/basisobjekt.h"
#include "core/util/startmodules.h"
#include "mainwindow/aktionstabelle.h"
#include "masterdata/datenschutz.h"
#include "masterdata/schule.h"
#include "ui/gridcolwidths.h"
#include "ui/msgdialog.h"

// While forms stand closed for a change that has not come yet, notes whether the user typed or
// clicked in the window again: a form may hold new edits then and is asked anew. Dialogs of the
// change itself (a password, a chooser) are windows of their own and do not count.
class TEingabeWaechter : public QObject
{
public:
    // The filter sits on the application, so it sees events for widgets of every window; Qt drops
    // it when this object is destroyed. With a null window no event matches and eingabe stays
    // false.
    explicit TEingabeWaechter(QWidget *fenster) : m_fenster(fenster) { qApp->installEventFilter(this); }
    bool eingabe = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Comparing top-level windows also catches input in a panel docked from a form,
            // because its window() is then the main window. Objects that are not widgets fail the
            // cast and are ignored.
            if (auto *w = qobject_cast<QWidget *>(o); w && m_fenster && w->window() == m_fenster->window())
                eingabe = true;
            break;
        default:
            break;
        }
        // Only watches: returning true here would swallow the key or click.
        return false;
    }

private:
    // Guarded pointer, since the window may be destroyed while the watcher still filters events.
    QPointer<QWidget> m_fenster;
};

namespace {

// A local static exists from its first use on, so a registration that runs during static
// initialisation of another source file finds a ready table.
QHash<QString, TModusFormularFabrik> &modeSwitcherFabriken()
{
    static QHash<QString, TModusFormularFabrik> fabriken;
    return fabriken;
}

std::unique_ptr<TModeSwitcher> &modeSwitcherInstanz()
{
    static std::unique_ptr<TModeSwitcher> instanz;
    return instanz;
}

// Both bounds belong to the range. Callers pass bare numbers, so renumbering TMainFormMode shifts
// every such range without a compile error.
bool modeSwitcherIn(TMainFormMode m, int von, int bis)
{
    return int(m) >= von && int(m) <= bis;
}

bool modeSwitcherEinesVon(TMainFormMode m, std::initializer_list<int> modes)
{
    for (int x : modes)
        if (int(m) == x)
            return true;
    return false;
}

// The forms a mode change frees, in their order; the own-school form survives the modes 4 to 6.
// The report explorer is kept for the program run.
const char *const kModeSwitcherFreigabe[] = {"Tfrm_BasisListe_Bearbeiten",
                                             "TFrm_EigeneSchule",
                                             "Tfrm_AllgAdressen_Bearbeiten",
                                             "TFrm_DatenLoeschen",
                                             "TFrm_GruppenInhalt",
                                             "TFrm_FilterI",
                                             "TFrm_Kurse",
                                             "TFrm_LehrerBearbeiten",
                                             "TFrm_JahrgaengeBearbeiten",
                                             "Tfrm_Fachklassen_Bearbeiten",
                                             "TFrm_FaecherBearbeiten",
                                             "TFrm_AbiFachEinstellungen",
                                             "TFrm_KlassenBearbeiten",
                                             "TFrm_Stundentafel",
                                             "TFrm_ZeugnisvorlagenZuweisen",
                                             "TFrm_PersonenGruppen",
                                             "TFrm_SchuelerListen_Bearbeiten",
                                             "TFrm_FloskelnVerwalten",
                                             "TFrm_AnkreuzFloskeln",
                                             "TFrm_AbteilungenBearbeiten",
                                             "Tfrm_TessilOptionen",
                                             "TFrmUserAdmin",
                                             "TFrm_SQLCommand",
                                             "TFrm_NotenExpOrt",
                                             "TFrm_TessilExport",
                                             "TFrm_Pellago_Export",
                                             "TFrmWeitereExporte",
                                             "TFrm_TextExpOrt",
                                             "TFrm_SchultraegerExport",
                                             "TFrm_TessilImport",
                                             "TFrm_ExcelUnterrichtsImport",
                                             "TFrmDuplikate"};

// Shown together, once, by RibbonAktionenEinblenden; RibbonAktionenAnpassen then sets each of them
// again by mode and rights. A name added here needs a line there too, or it stays visible in every
// mode after that.
const char *const kModeSwitcherEinmalAktionen[] = {"Act_Katalog_Reorganise",
                                                   "Act_KatalogExt_Floskeln_ImpOrt",
                                                   "Act_KatalogExt_Floskeln_ExpOrt",
                                                   "Act_KatalogExt_Floskeln_DeleteAll",
                                                   "Act_KatalogExt_Floskeln_Groups",
                                                   "Act_KatalogExt_PersGroups_DatenABGleich",
                                                   "Act_KatalogExt_AnkrFloskeln_ImpOrt",
                                                   "Act_Katalog_Faecher_Delete",
                                                   "Act_Katalog_Faecher_Eigenschaften",
                                                   "Act_Katalog_Faecher_GymOS",
                                                   "Act_Katalog_Faecher_Load"};

// Walks up the parents, and a widget counts as part of itself. A null widget or a null ancestor
// gives false.
bool modeSwitcherIstTeilVon(const QWidget *w, const QWidget *vorfahr)
{
    for (; w; w = w->parentWidget())
        if (w == vorfahr)
            return true;
    return false;
}

const QString kModeSwitcherStandardTitel = QStringLiteral("Tessil 3.0");

} // namespace

// --- forms

TModusFormular::~TModusFormular() = default;
// The defaults let a simple form override only what it needs: it closes without objection, is not
// busy and offers the navigator no data source.
void TModusFormular::Einrichten(const TModusKontext &) {}
void TModusFormular::FormShow() {}
db::Dataset *TModusFormular::NavigatorQuelle()
{
    return nullptr;
}
void TModusFormular::ModalAusfuehren() {}
void TModusFormular::ModusVerlassen(TMainFormMode) {}
bool TModusFormular::Schliessen(QString *)
{
    return true;
}
bool TModusFormular::Beschaeftigt() const
{
    return false;
}

// The form is compared first because findChild looks only at descendants. A panel that is docked
// in the window at the moment is no descendant of its form and is not found here; rechtesControl
// covers that case.
QWidget *TModusFormular::Panel(const QString &name)
{
    QWidget *form = Formular();
    if (!form)
        return nullptr;
    if (form->objectName() == name)
        return form;
    return form->findChild<QWidget *>(name);
}

// A second registration under the same name replaces the first factory. The constant result lets
// the call initialise a static variable.
bool ModusFormularRegistrieren(const QString &formArt, TModusFormularFabrik fabrik)
{
    modeSwitcherFabriken().insert(formArt, std::move(fabrik));
    return true;
}

// Only the factory goes; a form the switcher already holds lives on until a mode change or the
// switcher frees it.
void ModusFormularAbmelden(const QString &formArt)
{
    modeSwitcherFabriken().remove(formArt);
}

bool ModusFormularRegistriert(const QString &formArt)
{
    return modeSwitcherFabriken().contains(formArt);
}

// An unknown name gives an empty function, which must be tested before it is called.
TModusFormularFabrik ModusFormularFabrik(const QString &formArt)
{
    return modeSwitcherFabriken().value(formArt);
}

bool ModusVerfuegbar(TMainFormMode mode)
{
    // No operation switches to these.
    if (modeSwitcherEinesVon(mode, {MODE_CREATING, MODE_KAT_TEXTDATEIEN, MODE_VERSETUNGSVERMERK_SETZEN,
                                    MODE_ABSCHNITTSWECHSEL, MODE_DATEN_LOESCHEN, MODE_RESERVED}))
        return false;
    // A mode without a form needs no registration and counts as available.
    const char *art = ModusZeile(mode).formArt;
    return !art || ModusFormularRegistriert(QString::fromLatin1(art));
}

// --- window side defaults

TModusFensterHost::~TModusFensterHost() = default;

QString TModusFensterHost::FensterName() const
{
    return QStringLiteral("frm_Hauptformular");
}

TGridColWidthHandler *TModusFensterHost::Breitenhalter()
{
    return nullptr;
}

// Without a window or a left panel the width is 0, which SeitenContainerVorbereiten treats as too
// narrow.
int TModusFensterHost::LinkeBreite()
{
    QWidget *links = Fenster() ? Fenster()->findChild<QWidget *>(QStringLiteral("pnlLeftSide")) : nullptr;
    return links ? links->width() : 0;
}

void TModusFensterHost::setLinkeBreite(int breite)
{
    if (QWidget *links = Fenster() ? Fenster()->findChild<QWidget *>(QStringLiteral("pnlLeftSide")) : nullptr)
        links->resize(breite, links->height());
}

// A host that does not override the rights grants none, so the actions and navigator buttons that
// depend on a right stay away.
bool TModusFensterHost::Darf(int) const
{
    return false;
}

bool TModusFensterHost::IstAdmin() const
{
    return false;
}

TSchulForm TModusFensterHost::Schulform() const
{
    return sfG;
}

void TModusFensterHost::HideBackstage() {}
void TModusFensterHost::FilterAnsichtAnpassen() {}
void TModusFensterHost::OnAfterShowSETTINGS() {}
void TModusFensterHost::KatalogNavigatorAnpassen(db::Dataset *, TNavigatorKnoepfe) {}
void TModusFensterHost::ModusAufraeumen(TModusAufraeumen) {}

void TModusFensterHost::Fehlermeldung(const QString &text)
{
    ui::ErrorMessageBox(text);
}

// --- the switcher

TModeSwitcher::TModeSwitcher()
{
    // Kept as a replaceable function; setMode tests it for empty before the call. The data
    // protection object may be null, and then nothing is completed.
    EinwilligungenVervollstaendigen = [] {
        if (TDatenschutz *d = DatenschutzObjekt()) {
            d->SchuelerDatenAktualisieren();
            d->LehrerDatenAktualisieren();
        }
    };
}

// The forms go while the members they are undocked through still exist. abdocken may ask the host
// for its window, so the host must still be alive here or have been cleared with setHost(nullptr).
TModeSwitcher::~TModeSwitcher()
{
    FormulareFreigeben();
}

// Changes only the window: the mode and the forms already created stay with the switcher. Setting
// the same host again does nothing.
void TModeSwitcher::setHost(TModusFensterHost *host)
{
    if (host == m_host)
        return;
    // The window that goes gets its components back; the next one starts with fresh panes.
    abdocken(m_links);
    // Both panes are undocked before m_host changes, because abdocken falls back on the current
    // host's window when a control's former parent is gone.
    abdocken(m_rechts);
    FLeftActiveControl = nullptr;
    FRightActiveControl = nullptr;
    FLeftParentControl = nullptr;
    FRightParentControl = nullptr;
    // Components found so far, and the watcher released next, belong to the old window and must
    // not be used for the new one.
    m_komponenten.vergessen();
    geschlossenVergessen();
    m_host = host;
}

QWidget *TModeSwitcher::komponente(const char *name) const
{
    return m_komponenten.finden(m_host ? m_host->Fenster() : nullptr, name);
}

// Gives null without a host, a window or an action of that name. aktionZeigen passes over a
// missing action silently, so a misspelt name shows up only as an action that does not react.
QAction *TModeSwitcher::aktion(const char *name) const
{
    QWidget *fenster = m_host ? m_host->Fenster() : nullptr;
    return fenster ? fenster->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

void TModeSwitcher::aktionZeigen(const char *name, bool sichtbar) const
{
    if (QAction *a = aktion(name))
        a->setVisible(sichtbar);
}

TBasisObjekt *TModeSwitcher::GetCurrentTessilObject() const
{
    return ObjektFuerModus(FFormMode);
}

// Looks up a form that already exists and creates none; null means it was not created or has been
// freed.
TModusFormular *TModeSwitcher::Formular(const QString &formArt) const
{
    const auto it = m_formulare.find(formArt);
    return it == m_formulare.end() ? nullptr : it->second.get();
}

// True means the switcher stands in the requested mode, also when it already did. False means the
// mode did not change: a form refused or was busy, or MODE_CREATING was asked for, which is only a
// starting state.
bool TModeSwitcher::setMode(TMainFormMode value)
{
    // The consent rows are completed whenever the mode is written while the consents are shown.
    if (FFormMode == MODE_KAT_DATENSCHUTZ && EinwilligungenVervollstaendigen)
        EinwilligungenVervollstaendigen();
    if (value == MODE_CREATING)
        return false;
    if (value == FFormMode)
        return true;
    // The last point at which the change can be refused. The mode, the panes and the ribbon are
    // still untouched here, so leaving now needs no undoing.
    if (!ModusVerlassen(value))
        return false;
    // Both modes are set before the clearing up: ProcessPreviousMode chooses what to tidy by
    // FPrevMode and what may survive by FFormMode.
    FPrevMode = FFormMode;
    FFormMode = value;

    ProcessPreviousMode();
    // Only now, since formularFreigeben uses the list of closed forms to avoid closing one a
    // second time. Kept any longer, the list could let a form pass unasked at the next change.
    geschlossenVergessen();
    // The pane containers and the form must be there before the two pane calls below, which look
    // up the panels inside them.
    SeitenContainerVorbereiten();
    ModusFormularErzeugen();
    ModusTitelSetzen();
    RibbonAktionenAnpassen();

    const bool linksNeu = setLeftSideMode(value);
    setRightSideMode(value);

    // Only a mode that docks a list on the left replaces the backstage; one that leaves the
    // student list where it was (school view, settings) would otherwise hide the backstage that
    // has just set it.
    if (FLeftActiveControl && m_host) {
        if (linksNeu)
            m_host->HideBackstage();
        // The stored width also returns when the left control stayed the same, as two modes
        // sharing one list can have different widths.
        breiteWiederherstellen(value);
    }
    return true;
}

// Asks the open forms whether the mode may be left, without freeing any. It can be called ahead of
// setMode: the forms closed then are remembered, and the second pass through here does not ask
// them again. After a refusal, forms already closed stay remembered too, so a retry continues with
// the one that refused.
bool TModeSwitcher::ModusVerlassen(TMainFormMode neu)
{
    if (neu == MODE_CREATING)
        return false;
    if (neu == FFormMode)
        return true;
    // What was closed counts only for the mode it was closed in and until the next input. Example:
    // a form is closed, a password dialog fails, the user types in the window again; eingabe is
    // true, the list is dropped and the form is asked once more.
    if (m_geschlossenIn != FFormMode || (m_waechter && m_waechter->eingabe)) {
        geschlossenVergessen();
        m_geschlossenIn = FFormMode;
    }
    // A form in the middle of a run (an export) is freed when its mode is left: stay.
    if (const char *art = ModusZeile(FFormMode).formArt)
        if (const TModusFormular *f = Formular(QString::fromLatin1(art)); f && f->Beschaeftigt())
            return false;
    // The own-school form outlives its three views, but an editing view stores (and asks) when
    // it is left, as the form's close does.
    const bool schuleBleibt = modeSwitcherIn(neu, MODE_Schule_VIEW, MODE_Schule_EDIT_ZUSATZDATEN);
    // From the school view to an editing view the form is neither asked nor freed. From one
    // editing view to the other it is asked to close, so that it stores, yet ProcessPreviousMode
    // keeps it because the new mode is still in the range.
    const bool schuleBearbeitet =
        modeSwitcherIn(FFormMode, MODE_Schule_EDIT_BASISDATEN, MODE_Schule_EDIT_ZUSATZDATEN);
    // Once per call is enough, and only when some form is really about to close; with nothing to
    // close the focused field is left alone.
    bool eingabeUebernommen = false;
    for (const char *art : kModeSwitcherFreigabe) {
        const QString name = QString::fromLatin1(art);
        TModusFormular *form = Formular(name);
        if (!form || std::find(m_geschlossen.begin(), m_geschlossen.end(), form) != m_geschlossen.end())
            continue;
        if (schuleBleibt && !schuleBearbeitet && name == u"TFrm_EigeneSchule")
            continue;
        // Tested before Schliessen, and for every form still to be closed, not only for the one
        // that belongs to the current mode.
        if (form->Beschaeftigt())
            return false;
        // What is typed in the focused field counts, as leaving the field would take it over: a
        // backstage entry takes no focus from it.
        if (!eingabeUebernommen) {
            mainwindow::EingabeAbschliessen();
            eingabeUebernommen = true;
        }
        // The form says itself what it could not save; its refusal keeps the mode.
        QString grund;
        if (!form->Schliessen(&grund))
            return false;
        // A plain pointer, used only for comparison; formularFreigeben removes it before the form
        // is destroyed.
        m_geschlossen.push_back(form);
        // The watch starts with the first closed form; input before that was still covered by the
        // form's own Schliessen.
        if (!m_waechter)
            m_waechter = std::make_unique<TEingabeWaechter>(m_host ? m_host->Fenster() : nullptr);
    }
    return true;
}

// List and watcher go together: a watcher left over with eingabe set would make every later call
// discard its list.
void TModeSwitcher::geschlossenVergessen()
{
    m_geschlossen.clear();
    m_waechter.reset();
}

// Leaves the mode for MODE_UNDEFINED, which empties the right pane. False when a form refuses to
// close; before the first mode there is nothing to end.
bool TModeSwitcher::ModusBeenden()
{
    if (FFormMode == MODE_CREATING || FFormMode == MODE_UNDEFINED)
        return true;
    return setMode(MODE_UNDEFINED);
}

// Takes the width stored for the mode, or the row's standard width when none is stored. A value
// that is no number or not above 0 leaves the pane as it is, so the list cannot vanish through a
// bad setting.
void TModeSwitcher::breiteWiederherstellen(TMainFormMode mode)
{
    const TModusZeile &z = ModusZeile(mode);
    TGridColWidthHandler *halter = m_host ? m_host->Breitenhalter() : nullptr;
    if (!z.breiteLesen || !halter)
        return;
    bool ok = false;
    const int breite =
        halter
            ->GetPropertyValue(m_host->FensterName(), QString::fromLatin1(z.breiteLesen),
                               QString::number(z.breiteStandard), true, TPropertyHolder::ftInteger)
            .toInt(&ok);
    if (ok && breite > 0)
        m_host->setLinkeBreite(breite);
}

// Clears up after FPrevMode while its form still exists, then undocks the panels, frees the forms
// and resets the active controls. That order matters: the form's own ModusVerlassen needs a living
// form, and a docked panel must be back in its form before that is freed.
void TModeSwitcher::ProcessPreviousMode()
{
    if (FPrevMode == MODE_CREATING)
        return;
    aktionZeigen("Act_Katalog_NurSichtbar", false);
    aktionZeigen("Act_Katalog_Faecher_Eigenschaften", false);
    if (QWidget *w = komponente("layKataloge"))
        w->hide();
    // The navigator's source came from a form's NavigatorQuelle, so it is taken away before the
    // forms are freed below.
    if (m_host)
        m_host->KatalogNavigatorAnpassen(nullptr, TNavigatorKnoepfe::Alle);
    if (FPrevMode == FFormMode)
        return;

    const TModusZeile &alt = ModusZeile(FPrevMode);
    switch (alt.aufraeumen) {
    case TModusAufraeumen::Keins:
    // Reloading the students waits until the forms are freed, at the end of this method.
    case TModusAufraeumen::SchuelerNeuLaden:
        break;
    case TModusAufraeumen::Gruppenprozesse:
    case TModusAufraeumen::ReportSpeichern:
        // The form gets the mode it is leaving as argument, since one form can serve several
        // modes.
        if (TModusFormular *f = alt.formArt ? Formular(QString::fromLatin1(alt.formArt)) : nullptr)
            f->ModusVerlassen(FPrevMode);
        break;
    case TModusAufraeumen::Einstellungen:
        // The options form takes its controls over before the window applies them.
        if (TModusFormular *f = alt.formArt ? Formular(QString::fromLatin1(alt.formArt)) : nullptr)
            f->ModusVerlassen(FPrevMode);
        if (m_host)
            m_host->OnAfterShowSETTINGS();
        break;
    // Every other kind of clearing up is the window's business and is passed on unchanged.
    default:
        if (m_host)
            m_host->ModusAufraeumen(alt.aufraeumen);
    }

    // After the modes listed here the panes stay docked for now; setLeftSideMode and
    // setRightSideMode replace them if the new mode wants something else. A panel whose form is
    // freed below is still undocked, by formularFreigeben.
    if (!modeSwitcherEinesVon(FPrevMode, {MODE_Schueler, MODE_Lehrer, MODE_REPORT, MODE_REPORT_EXT,
                                          MODE_SETTINGS, MODE_FILTER_1})) {
        abdocken(m_rechts);
        abdocken(m_links);
    }

    const bool schuleBleibt = modeSwitcherIn(FFormMode, MODE_Schule_VIEW, MODE_Schule_EDIT_ZUSATZDATEN);
    for (const char *art : kModeSwitcherFreigabe) {
        const QString name = QString::fromLatin1(art);
        if (schuleBleibt && name == u"TFrm_EigeneSchule")
            continue;
        formularFreigeben(name);
    }
    if (alt.aufraeumen == TModusAufraeumen::SchuelerNeuLaden && m_host)
        m_host->ModusAufraeumen(TModusAufraeumen::SchuelerNeuLaden);

    // The explorer is not in the release list, so its panel is merely hidden and the form keeps
    // its state for the next visit.
    if (TModusFormular *explorer = Formular(QStringLiteral("TFrm_ReportExplorer")))
        if (QWidget *p = explorer->Panel(QStringLiteral("layMain")))
            p->hide();

    // Forgetting the controls stops setMode from hiding the backstage for a mode that docks
    // nothing on the left. After the four modes listed they are kept, so a following mode with
    // rechtsUnveraendert can go on showing the same right control.
    if (!modeSwitcherEinesVon(FPrevMode, {MODE_Schueler, MODE_REPORT, MODE_REPORT_EXT, MODE_SETTINGS})) {
        FLeftActiveControl = nullptr;
        FRightActiveControl = nullptr;
    }
}

// Frees one form in the order undock, close, destroy; an unknown name does nothing. The local
// pointer owns the form from here on, so it is destroyed on whichever way the method returns.
void TModeSwitcher::formularFreigeben(const QString &formArt)
{
    const auto it = m_formulare.find(formArt);
    if (it == m_formulare.end())
        return;
    std::unique_ptr<TModusFormular> form = std::move(it->second);
    // formArt may refer to the key of this very entry, as FormulareFreigeben passes
    // begin()->first. It must not be read after the erase.
    m_formulare.erase(it);
    if (FPrevForm == form.get())
        FPrevForm = nullptr;
    // A panel still docked goes back to its form first, so that it is freed with it.
    QWidget *top = form->Formular();
    // The former parent is tested and not the present one, because a docked control has the pane's
    // container as parent. Without this step the panel would outlive its form inside the window.
    for (Andockung *seite : {&m_links, &m_rechts})
        if (seite->control && modeSwitcherIstTeilVon(seite->herkunft, top))
            abdocken(*seite);
    // A mode change asked the form before (ModusVerlassen). What goes without that (program
    // end) is closed all the same and a failure ignored, so that one form that cannot close
    // (the teacher form without its session) does not keep the others.
    const auto geschlossen = std::find(m_geschlossen.begin(), m_geschlossen.end(), form.get());
    // Already closed by ModusVerlassen, so it is not closed twice; the pointer leaves the list
    // before the form is destroyed.
    if (geschlossen != m_geschlossen.end()) {
        m_geschlossen.erase(geschlossen);
        return;
    }
    QString grund;
    form->Schliessen(&grund);
}

void TModeSwitcher::SeitenContainerVorbereiten()
{
    if (!m_host || !m_host->Fenster())
        return;
    // Found once per window. The minimum of 250 applies only at that moment: a pane of 180 grows
    // to 250, one of 300 stays, and a width the user chooses later is not corrected here.
    if (!FLeftParentControl) {
        FLeftParentControl = komponente("pnlLeftSide");
        if (FLeftParentControl && m_host->LinkeBreite() < 250)
            m_host->setLinkeBreite(250);
    }
    if (!FRightParentControl)
        FRightParentControl = komponente("pnlRightSIDe");
}

// Creates or reuses the form of the new mode and prepares it in a fixed order: OnBeforeEdit on the
// data object, Einrichten, the navigator, FormShow. A mode without a form or without a factory
// leaves FPrevForm null.
void TModeSwitcher::ModusFormularErzeugen()
{
    TBasisObjekt *objekt = ObjektFuerModus(FFormMode);
    if (QWidget *w = komponente("layCatSort"))
        w->hide();
    const TModusZeile &z = ModusZeile(FFormMode);
    FPrevForm = nullptr;
    if (!z.formArt)
        return;
    const QString art = QString::fromLatin1(z.formArt);
    const auto fabrik = modeSwitcherFabriken().constFind(art);
    if (fabrik == modeSwitcherFabriken().constEnd() || !*fabrik)
        return; // not registered yet: the mode shows nothing

    const TModusKontext kontext{FFormMode, objekt, m_host ? m_host->Fenster() : nullptr};
    // A modal form empties the right pane, runs and is destroyed at the end of the block. It never
    // enters m_formulare, so a later mode change does not ask it to close.
    if (z.modal) {
        abdocken(m_rechts);
        FRightActiveControl = nullptr;
        if (std::unique_ptr<TModusFormular> dialog = (*fabrik)(kontext)) {
            dialog->Einrichten(kontext);
            dialog->ModalAusfuehren();
        }
        return;
    }

    // A form that survived the change, such as the own-school form between its views, is used
    // again. Einrichten and FormShow therefore run repeatedly on one form and must cope with that.
    TModusFormular *form = Formular(art);
    if (!form) {
        std::unique_ptr<TModusFormular> neu = (*fabrik)(kontext);
        if (!neu)
            return;
        form = neu.get();
        m_formulare[art] = std::move(neu);
    }
    // The schools catalogue shows the schools of Kelv or the others.
    if (FFormMode == MODE_SchuleKelv_EDIT || FFormMode == MODE_SchuleANDERE_EDIT)
        if (auto *schule = dynamic_cast<TSchule *>(objekt))
            schule->NichtKelv = FFormMode == MODE_SchuleANDERE_EDIT;
    if (z.onBeforeEdit && objekt)
        objekt->OnBeforeEdit();
    form->Einrichten(kontext);

    // ProcessPreviousMode hid this action, so a mode has to ask for it each time. The tick is only
    // ever set here; a mode without nurSichtbarPruefen keeps the state it finds.
    if (z.nurSichtbarZeigen)
        if (QAction *a = aktion("Act_Katalog_NurSichtbar")) {
            a->setVisible(true);
            if (z.nurSichtbarPruefen)
                a->setChecked(true);
        }
    if (m_host && z.navigator != TNavigatorRegel::Keine) {
        // Starts with the narrowest set and widens it. Under the object rule a read-only object
        // keeps movement only, a writable one that forbids deleting gets OhneLoeschen, and a mode
        // without an object gets all buttons.
        TNavigatorKnoepfe knoepfe = TNavigatorKnoepfe::NurBewegen;
        if (z.navigator == TNavigatorRegel::NachRecht62)
            knoepfe = m_host->Darf(62) ? TNavigatorKnoepfe::Alle : TNavigatorKnoepfe::NurBewegen;
        else if (!objekt)
            knoepfe = TNavigatorKnoepfe::Alle;
        else if (!objekt->NURLesen())
            knoepfe = objekt->DarfLoeschen() ? TNavigatorKnoepfe::Alle : TNavigatorKnoepfe::OhneLoeschen;
        m_host->KatalogNavigatorAnpassen(form->NavigatorQuelle(), knoepfe);
    }
    form->FormShow();
    FPrevForm = form;
}

void TModeSwitcher::ModusTitelSetzen()
{
    // A missing label, or a component of that name that is no label, gives null and the title is
    // left out.
    auto *label = qobject_cast<QLabel *>(komponente("lblKatalog"));
    if (!label)
        return;
    const TModusZeile &z = ModusZeile(FFormMode);
    // A mode whose form is not there shows the default title, like a reserved mode.
    const bool ohneFormular = z.formArt && !ModusFormularRegistriert(QString::fromLatin1(z.formArt));
    QString titel = kModeSwitcherStandardTitel;
    if (!ohneFormular) {
        switch (z.titelArt) {
        case TTitelArt::Standard:
            break;
        case TTitelArt::Text:
            titel = QString::fromUtf8(z.titel);
            break;
        case TTitelArt::KatalogText:
            titel = QStringLiteral("Ausgewählter Katalog: ") + QString::fromUtf8(z.titel);
            break;
        case TTitelArt::KatalogObjekt:
            // Without an object the default title set above stays.
            if (TBasisObjekt *o = ObjektFuerModus(FFormMode))
                titel = QStringLiteral("Ausgewählter Katalog: ") + o->Name;
            break;
        }
    }
    label->setText(titel);
}

// Runs its loop once in the switcher's life, at the first mode of the catalogue kind. Between 9
// and 49 the modes 28, 31 to 35, 41 and 47 do not count and leave the flag unset.
void TModeSwitcher::RibbonAktionenEinblenden()
{
    if (FRibbonBugFixed)
        return;
    const TMainFormMode m = FFormMode;
    const bool katalogArtig =
        (modeSwitcherIn(m, 9, 27) || modeSwitcherIn(m, 29, 30) || modeSwitcherIn(m, 36, 40) ||
         modeSwitcherIn(m, 42, 46) || modeSwitcherEinesVon(m, {48, 49}));
    if (!katalogArtig)
        return;
    for (const char *name : kModeSwitcherEinmalAktionen)
        aktionZeigen(name, true);
    FRibbonBugFixed = true;
}

// Sets the visibility of the catalogue actions from mode, rights, school form and data object. It
// must follow the one-time showing above it, which would otherwise bring back actions this mode
// hides.
void TModeSwitcher::RibbonAktionenAnpassen()
{
    RibbonAktionenEinblenden();
    if (!m_host)
        return;
    const TMainFormMode m = FFormMode;
    TBasisObjekt *o = ObjektFuerModus(m);
    const bool r62 = m_host->Darf(62);
    const TSchulForm sf = m_host->Schulform();
    const bool gs = sf == sfG || sf == sfS;
    // False without an object as well. Act_Katalog_Reorganise therefore has its own condition: it
    // shows when there is no object and hides only for a read-only one.
    const bool objektSchreibbar = o && !o->NURLesen();

    aktionZeigen("Act_Katalog_ExcelExport", m != MODE_KAT_ZERTIFATE && !modeSwitcherIn(m, 44, 49));
    aktionZeigen("Act_Katalog_Reorganise", !o || !o->NURLesen());
    aktionZeigen("Act_KatalogExt_Floskeln_ImpOrt", m == MODE_FLOSKELN && r62);
    aktionZeigen("Act_KatalogExt_Floskeln_ExpOrt", m == MODE_FLOSKELN);
    aktionZeigen("Act_KatalogExt_Floskeln_DeleteAll", m == MODE_FLOSKELN && m_host->IstAdmin());
    aktionZeigen("Act_KatalogExt_Floskeln_Groups", m == MODE_FLOSKELN);
    aktionZeigen("Act_KatalogExt_PersGroups_DatenABGleich", m == MODE_PERSONSGROUPS);
    aktionZeigen("Act_KatalogExt_AnkrFloskeln_ImpOrt", m == MODE_SCHULE_AKZ && r62);
    aktionZeigen("Act_KatalogExt_AnkrFloskeln_Export", m == MODE_SCHULE_AKZ);
    aktionZeigen("Act_Katalog_Faecher_Delete", m == MODE_FAECHER_EDIT && objektSchreibbar);
    aktionZeigen("Act_Katalog_Faecher_Load", m == MODE_FAECHER_EDIT && objektSchreibbar && gs);
    aktionZeigen("Act_Katalog_Faecher_Eigenschaften", m == MODE_FAECHER_EDIT && (sf == sfBK || sf == sfSB));
    aktionZeigen("Act_Katalog_Faecher_GymOS", true);
    aktionZeigen("Act_Katalog_StdTafel_Standard", m == MODE_STUNDENTAFEL && objektSchreibbar && gs);
    aktionZeigen("Act_Extras_Kurse_Load", m == MODE_KURSE_EDIT);
    aktionZeigen("Act_Extras_Kurse_Sort", m == MODE_KURSE_EDIT && objektSchreibbar);
    aktionZeigen("Act_KatalogExt_KlassendatenAufSchuelerUebertragen",
                 m == MODE_KLASSE_EDIT && m_host->Darf(12));

    // The six record actions.
    if (modeSwitcherIn(m, 9, 27) || modeSwitcherIn(m, 29, 30))
        return;
    // Modes outside the ranges below show all six. Example for mode 38 with right 62, without
    // right 61, and a writable object whose number of rows is fixed: add and delete hide, edit,
    // apply and cancel show, refresh hides.
    bool add = true, edit = true, del = true, refresh = true, apply = true, cancel = true;
    if (modeSwitcherIn(m, 36, 40) || modeSwitcherIn(m, 42, 45) || modeSwitcherEinesVon(m, {48, 49})) {
        const bool r61 = m_host->Darf(61);
        if (o) {
            add = del = objektSchreibbar && o->DarfAnzahlAEndern() && r62;
            edit = apply = cancel = objektSchreibbar && r62;
        } else {
            add = edit = del = apply = cancel = r62;
        }
        refresh = r61;
    }
    aktionZeigen("Act_SchuelerEd_Add", add);
    aktionZeigen("Act_SchuelerEd_Edit", edit);
    aktionZeigen("Act_SchuelerEd_Delete", del);
    aktionZeigen("Act_SchuelerEd_Refresh", refresh);
    aktionZeigen("Act_SchuelerEd_APply", apply);
    aktionZeigen("Act_SchuelerEd_Cancel", cancel);
}

// Puts a control into a pane and remembers where it came from. Another control in the pane is
// undocked first, even when there turns out to be nothing to dock.
void TModeSwitcher::andocken(Andockung &seite, QWidget *container, QWidget *control)
{
    if (seite.control && seite.control != control)
        abdocken(seite);
    if (!container || !control)
        return;
    // The origin is noted only at the first docking. On a repeated call the parent is already the
    // container, and noting that would lose the way back to the form.
    if (seite.control != control) {
        seite.control = control;
        seite.herkunft = control->parentWidget();
    }
    if (!container->layout()) {
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // A control undocked earlier may still be the container's child without its place in the layout.
    if (control->parentWidget() != container || container->layout()->indexOf(control) < 0) {
        control->setParent(container);
        container->layout()->addWidget(control);
    }
    // Both need showing: setRightSideMode hides an empty container and abdocken hides the control.
    container->show();
    control->show();
}

// Returns the pane's control to its former parent and leaves the pane empty; calling it on an
// empty pane does nothing. Clearing seite.control does not touch the active control pointers,
// which the callers reset themselves.
void TModeSwitcher::abdocken(Andockung &seite)
{
    QWidget *control = seite.control;
    seite.control = nullptr;
    if (!control)
        return;
    control->hide();
    // Taken out of the layout explicitly, because the control may stay a child of the same
    // container when that is its former parent.
    if (QWidget *container = control->parentWidget(); container && container->layout())
        container->layout()->removeWidget(control);
    // Back where it came from; the window's own components stay in the window.
    control->setParent(seite.herkunft ? seite.herkunft.data() : (m_host ? m_host->Fenster() : nullptr));
    // An explicitly hidden widget does not appear when its parent is shown, so the control stays
    // out of sight until andocken shows it.
    control->hide();
    seite.herkunft = nullptr;
}

// True only when a control was docked by this call. The same mode again, or a mode without a left
// control, returns false and leaves the pane as it stands.
bool TModeSwitcher::setLeftSideMode(TMainFormMode value)
{
    if (value == FLeftSideMode)
        return false;
    FLeftSideMode = value;
    QWidget *control = nullptr;
    bool filterAnpassen = false;
    if (value == MODE_Schueler || value == MODE_FILTER_1) {
        control = komponente("pnlSchuelerAuswahl");
        filterAnpassen = true;
    } else if (value == MODE_Lehrer) {
        // The teacher list is part of the form and not of the window, so this works only after
        // ModusFormularErzeugen has created that form.
        if (TModusFormular *f = Formular(QStringLiteral("TFrm_LehrerBearbeiten")))
            control = f->Panel(QStringLiteral("grdList"));
    } else if (modeSwitcherIn(value, 7, 27) || modeSwitcherIn(value, 29, 30) ||
               modeSwitcherIn(value, 36, 49)) {
        control = komponente("bsmCatalogs");
    } else if (modeSwitcherIn(value, 31, 33)) {
        // These modes show the student list as well, but without adapting the filter view.
        control = komponente("pnlSchuelerAuswahl");
    }
    if (filterAnpassen && m_host)
        m_host->FilterAnsichtAnpassen();
    if (!control)
        return false;
    andocken(m_links, FLeftParentControl, control);
    FLeftActiveControl = control;
    return true;
}

// Finds the panel the mode wants on the right, in the window itself or in the mode's form, and
// docks nothing. Null means the row names none, the form does not exist or the panel is not in it.
QWidget *TModeSwitcher::rechtesControl(TMainFormMode mode)
{
    const TModusZeile &z = ModusZeile(mode);
    if (!z.rechts)
        return nullptr;
    const QString name = QString::fromLatin1(z.rechts);
    if (z.rechtsVomFenster)
        return komponente(z.rechts);
    TModusFormular *f = z.formArt ? Formular(QString::fromLatin1(z.formArt)) : nullptr;
    if (!f)
        return nullptr;
    if (QWidget *p = f->Panel(name))
        return p;
    // Between two modes of one form (the report views) its panel is still docked on the right.
    QWidget *gedockt = m_rechts.control;
    // The name alone is not enough: the former parent must lie in this form, so that a panel of
    // the same name from another form is not taken.
    if (gedockt && gedockt->objectName() == name && modeSwitcherIstTeilVon(m_rechts.herkunft, f->Formular()))
        return gedockt;
    return nullptr;
}

// Fills the right pane, or empties and hides it when there is no control. With rechtsUnveraendert
// the current control is docked again; if there is none, the pane is hidden without a message.
void TModeSwitcher::setRightSideMode(TMainFormMode value)
{
    FRightSideMode = value;
    const TModusZeile &z = ModusZeile(value);
    QWidget *control = FRightActiveControl;
    if (!z.rechtsUnveraendert)
        control = value == MODE_UNDEFINED ? nullptr : rechtesControl(value);
    if (!control) {
        if (value != MODE_UNDEFINED && !z.rechtsUnveraendert && z.rechts && m_host) {
            // The mode has a right panel but its form does not give it.
            const TModusFormular *f = z.formArt ? Formular(QString::fromLatin1(z.formArt)) : nullptr;
            // A message appears only if the form exists but lacks the panel. A mode whose form was
            // never created just shows an empty pane.
            if (f)
                m_host->Fehlermeldung(QStringLiteral("Die Ansicht \"%1\" konnte nicht angezeigt werden: "
                                                     "das Formular %2 enthält kein Element \"%3\".")
                                          .arg(QString::fromLatin1(z.rechts), QString::fromLatin1(z.formArt),
                                               QString::fromLatin1(z.rechts)));
        }
        abdocken(m_rechts);
        FRightActiveControl = nullptr;
        if (FRightParentControl)
            FRightParentControl->hide();
        return;
    }
    // The student card is hidden whenever something else takes the right pane, so that the two do
    // not show together.
    if (QWidget *kartei = komponente("layKartei"); kartei && kartei != control)
        kartei->hide();
    if (!FRightParentControl) {
        if (m_host)
            m_host->Fehlermeldung(
                QStringLiteral("Die Ansicht \"%1\" konnte nicht angezeigt werden: "
                               "das Hauptfenster hat keinen rechten Bereich \"pnlRightSIDe\".")
                    .arg(control->objectName()));
        return;
    }
    andocken(m_rechts, FRightParentControl, control);
    FRightActiveControl = control;
}

// Gives up the current form without changing the mode; only the grade export form is really freed
// here, and its answer to Schliessen is ignored.
void TModeSwitcher::FreeActiveForm()
{
    if (QWidget *btn = komponente("btnZurueck"))
        if (QWidget *holder = komponente("layBackBtn")) {
            // The button goes back to its holder before the form is freed, because Qt destroys a
            // widget's children with it and the button would be lost to the window.
            if (btn->parentWidget() != holder)
                btn->setParent(holder);
            holder->hide();
        }
    if (FFormMode == MODE_EXPORT_NOTEN) {
        abdocken(m_rechts);
        FRightActiveControl = nullptr;
        formularFreigeben(QStringLiteral("TFrm_NotenExpOrt"));
    }
    FPrevForm = nullptr;
}

void TModeSwitcher::FormulareFreigeben()
{
    abdocken(m_links);
    abdocken(m_rechts);
    FLeftActiveControl = nullptr;
    FRightActiveControl = nullptr;
    FPrevForm = nullptr;
    // Starts from the beginning each time, since formularFreigeben erases the entry and an
    // iterator kept across the call would be invalid.
    while (!m_formulare.empty())
        formularFreigeben(m_formulare.begin()->first);
}

// Stores the left pane's width under a key chosen by what is showing: the backstage first, then
// the catalogue list, else the key of the mode. Without a key nothing is stored.
void TModeSwitcher::splitterMainMoved()
{
    TGridColWidthHandler *halter = m_host ? m_host->Breitenhalter() : nullptr;
    if (!halter)
        return;
    const char *schluessel = nullptr;
    const QWidget *backstage = komponente("BackstageMainMenu");
    const QWidget *kataloge = komponente("bsmCatalogs");
    // isHidden asks only whether the widget itself was hidden; isVisible would also be false while
    // the window is not showing.
    if (backstage && !backstage->isHidden())
        schluessel = "TableWidth_Backstage";
    else if (kataloge && !kataloge->isHidden())
        schluessel = "TableWidth_BackstageCat";
    else
        schluessel = ModusZeile(FFormMode).breiteSpeichern;
    if (!schluessel)
        return;
    const int ppi = halter->PixelsPerInch() > 0 ? halter->PixelsPerInch() : 96;
    // Converts to 96 pixels per inch, rounding to the nearest whole number by adding half the
    // divisor. 301 pixels at 144 give (28896 + 72) / 144 = 201; a density of 0 or less counts as
    // 96 and leaves the width unchanged.
    const int breite96 = (m_host->LinkeBreite() * 96 + ppi / 2) / ppi;
    halter->SetPropertyValue(m_host->FensterName(), QString::fromLatin1(schluessel),
                             QString::number(breite96), true, TPropertyHolder::ftInteger);
}

// Null before ModeSwitcherErzeugen and after ModeSwitcherFreigeben, so callers that run at start
// or end must test it.
TModeSwitcher *ModeSwitcher()
{
    return modeSwitcherInstanz().get();
}

void ModeSwitcherErzeugen()
{
    modeSwitcherInstanz() = std::make_unique<TModeSwitcher>();
}

// Destroys the switcher and with it the forms it still holds. Without this call they would go only
// with the static variable, after main has returned.
void ModeSwitcherFreigeben()
{
    modeSwitcherInstanz().reset();
}

TESSIL_START_MODULE("Unit_ModeSwitcher", ModeSwitcherErzeugen, ModeSwitcherFreigeben);
