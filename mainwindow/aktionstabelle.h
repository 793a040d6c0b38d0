#pragma once

// The actions of the main window as one table: name, caption, ribbon page and group, shortcut,
// what the action does (set a mode, run a modal dialog, forward to a form, logic of its own) and
// what it needs (a mode with a registered form, a registered dialog, form kind or handler).
// TAktionsTabelle creates the QActions under the window, fills the ribbon from the table and
// keeps every action hidden whose module is not registered; an action appears when its module
// registers and the table is refreshed, with no other change.
//
// The actions reach the window through TAktionsHost, so that tests run them with a stand-in.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "core/util/schooltypes.h"
#include "mainwindow/modeswitcher.h"

class QAction;
class QWidget;
class TRibbon;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace mainwindow {

class TAktionsTabelle;

enum class TAktionsArt {
    Modus,    // sets the mode
    Dialog,   // a modal dialog of the dialog registry
    Formular, // forwarded to a form (the current mode's when the row names none)
    Eigen     // logic of its own (built in, or a handler registered by name)
};

// Before a modal dialog: the mode becomes MODE_UNDEFINED and HideRightSide runs, in this order or the other.
enum class TDialogVorlauf { ModusZuerst, HideRightSideZuerst };

struct TAktionsZeile
{
    const char *name = nullptr;
    const char *caption = nullptr;
    const char *seite = nullptr;  // ribbon page caption; nullptr: no ribbon button (menus only)
    const char *gruppe = nullptr; // ribbon group caption
    TAktionsArt art = TAktionsArt::Eigen;
    // Modus: the mode set. Otherwise a mode the action needs (MODE_UNDEFINED: none).
    TMainFormMode mode = MODE_UNDEFINED;
    const char *dialog = nullptr;   // dialog name the action runs or needs
    const char *formArt = nullptr;  // form kind it forwards to or needs
    const char *handler = nullptr;  // handler name registered by a later module
    const char *shortcut = nullptr; // e.g. "Ctrl+N"
    const char *knopf = nullptr;    // shorter label of the ribbon button; nullptr: the caption
    bool resetStandardPage = false; // the card's first page before the mode is set
    bool hideRightSide = false;     // HideRightSide before the mode is set
    TDialogVorlauf vorlauf = TDialogVorlauf::ModusZuerst;
    bool checkbar = false;
    // The right the handler tests again (0: none, RechtAdmin: administrators only).
    int recht = 0;
};
inline constexpr int RechtAdmin = -1;

// The whole table, in ribbon order.
const std::vector<TAktionsZeile> &AktionsTabelle();
const TAktionsZeile *AktionsZeile(const QString &name);

// Handlers of later modules, by name (the row's handler). Replaces an earlier registration.
using TAktionsHandler = std::function<void(QAction *aktion)>;
bool AktionsHandlerRegistrieren(const QString &name, TAktionsHandler handler);
void AktionsHandlerAbmelden(const QString &name);
bool AktionsHandlerRegistriert(const QString &name);
// Runs a registered handler; false when none is registered.
bool AktionsHandlerAufrufen(const QString &name, QAction *aktion);

// The user holds the row's right (tested again when the action runs).
bool AktionErlaubt(const TAktionsZeile &zeile, const class TAktionsHost &host);
inline QString KeineBerechtigung()
{
    return QStringLiteral("Sie haben keine Berechtigung für diese Funktion.");
}
// What an action answers while a group run walks its students.
QString GruppenprozessLaeuft();
// The input that still has the focus is taken over first, as leaving it would: a cleared or
// typed value is saved with the row.
void EingabeAbschliessen();
// Everything the row needs is registered.
bool AktionVerfuegbar(const TAktionsZeile &zeile);

// The target of the record actions in a mode: a data set and the navigator handler called first
// (false stops the action).
enum class TNavKnopf { Einfuegen, Bearbeiten, Loeschen, Uebernehmen, Abbrechen };
struct TDatensatzZiel
{
    db::Dataset *dataset = nullptr;
    std::function<bool(TNavKnopf)> navigator;
};

// A form that carries out actions forwarded to it by name (true when it knew the action).
class TAktionsEmpfaenger
{
public:
    virtual ~TAktionsEmpfaenger();
    virtual bool AktionAusfuehren(const QString &aktion) = 0;
    // The form's navigator handler before a record action; false stops it.
    virtual bool NavigatorBeforeAction(int knopf)
    {
        Q_UNUSED(knopf);
        return true;
    }
};

// What the actions need of the main window. The defaults are those of the running program
// (message box, dialog registry, browser, QProcess); a stand-in overrides what a test watches.
// The window's own hooks have no default: a host says for each what it does.
class TAktionsHost
{
public:
    virtual ~TAktionsHost();
    virtual TMainFormMode Mode() const = 0;
    // The mode change; false when the form shown refuses to close (the window stays as it was).
    virtual bool setMode(TMainFormMode mode) = 0;
    // The close step of a change to `mode` alone, before the window is prepared for it; false:
    // refused, nothing may change.
    virtual bool ModusVerlassen(TMainFormMode mode) = 0;
    virtual void HideRightSide() = 0;
    virtual void ResetStandardPage() = 0;
    virtual bool Darf(int recht) const;
    virtual bool IstAdmin() const;
    virtual TSchulForm Schulform() const = 0;
    // A modal dialog of the registry; false when cancelled or not registered.
    virtual bool DialogAufrufen(const QString &name, const QVariantMap &args);
    // What a dialog action passes (student IDs, school number ...).
    virtual QVariantMap DialogArgumente(const QString &aktion) = 0;
    // Forwards an action to a form that exists; false when it does not.
    virtual bool FormularAktion(const QString &formArt, const QString &aktion);
    // The program-wide message box; answers the modal result.
    virtual int Nachricht(const QString &text, int typ, int knoepfe);
    // -1 cancelled, 0 correct, 1 wrong.
    virtual int KennwortBestaetigen();
    virtual void KennwortAendern();
    virtual void UrlOeffnen(const QUrl &url);
    // Starts a program without waiting, with an argument list and no shell.
    virtual bool ProgrammStarten(const QString &programm, const QStringList &argumente);
    virtual QString ProgrammOrdner() const;
    // An installation setting (help addresses).
    virtual QString Einstellung(const QString &name) const;
    virtual QString DatenbankName() const;
    virtual bool KeineNeueingabe() const = 0;
    virtual void RibbonSeiteAktivieren(const QString &seitenName) = 0;

    // --- tools
    virtual void AutomatischeProzesseAusfuehren() = 0;
    // The default scales through the current-student object on the transaction handler's connection.
    virtual void FotosSkalieren();
    virtual void WerkzeugeVerbergen() = 0; // layTools
    // Compulsory schooling of all students as of the end of the current school year.
    virtual void SchulpflichtSetzen() = 0;
    // The defaults work through the program's transaction handler.
    virtual bool AusweisnummernLoeschen();
    // The next new student asks for admission term and grade level again.
    virtual void AufnahmejahrZuruecksetzen() = 0;
    virtual void TransaktionsLogSetzen(bool an);
    virtual bool TransaktionsFehlerZeigen(); // false: nothing logged
    virtual void WerkzeugMenueFuellen() = 0;
    virtual void SchuelerListeNeuLaden() = 0;
    // The current term changed (the term change): selections follow the new term's classes.
    virtual void AbschnittGewechselt() = 0;
    virtual void GruppenprozessStarten(int aktionsKlasse, const QString &knopfSatz) = 0;

    // --- student records
    virtual TDatensatzZiel DatensatzZiel(TMainFormMode mode) = 0;
    virtual void SchuelerNameZeigen() = 0;
    // The card shows "Individualdaten I" (tsIndivIDual).
    virtual bool KarteZeigtIndividualdaten() const = 0;
    virtual bool SchuelerIstBK() const = 0;
    virtual int MarkierteAnzahl() const = 0;
    // Locks or unlocks the selected rows' students (markierte) or the current one.
    virtual void SchuelerSperren(bool sperren, bool markierte) = 0;
    virtual bool NeuaufnahmeInAuswahl() const = 0;
    virtual void SchuelerDuplizieren(bool alsDuplikat) = 0;
    // The guardian grid's current row (Name1, Vorname1, Titel1, ... OrtsName); empty: none.
    virtual QVariantMap ErzieherZeile() const = 0;
    virtual void InZwischenablage(const QString &text);
    // An image of the main window on the printer ("Drucken").
    virtual void FensterDrucken() = 0;
    virtual bool ReportQuickAccess() const = 0;
    virtual void PrintButtonsZeigen() = 0;
    virtual void ReportVerwaltungSetzen(QChar art) = 0;
    // The pending edits of the student are checked (posted) first.
    virtual void ZustandPruefen() = 0;
    virtual void ReportNachricht(int code, const QString &text) = 0;
};

// --- rules of the actions with logic of their own

// The colour legend for a school form.
QString FarbLegende(TSchulForm sf);
// The guardian's postal address as the clipboard gets it (each line ended by a line break).
QString ErzieherAdresseText(const QVariantMap &zeile);
// Grade entry locked for the current student: the school option or the student's "+".
bool SchuelerNotenGesperrt(bool schulOptionGesperrt, const QString &notenGesperrt);
// The lock question for the number of selected rows.
QString SperrFrage(int markierte);
// The caption of the transaction-log action switched on or off.
QString TransaktionsLogCaption(const QString &caption, bool an);
// An outside program in the program folder, found without regard to case (relative path with
// "/" between the parts); empty when it is not there.
QString ProgrammImOrdner(const QString &ordner, const QString &relativ);
// A help address from a setting: only https with a host; invalid otherwise.
QUrl HilfeAdresse(const QString &text);
// The forum page on the product's site whose host (https only) is a setting; invalid otherwise.
QUrl ForumAdresse(const QString &host);
// The settings of the help addresses and what an installation starts with.
struct THilfeAdresse
{
    const char *schluessel;
    const char *vorgabe;
};
const std::vector<THilfeAdresse> &HilfeAdressen();
// Writes the default of each help address the program's settings do not hold yet; a set one stays.
void HilfeAdressenVorgeben();
// Photo scaling over the students with a photo, one progress step each, until the end or until
// the user aborts; Ende runs in every case once Start ran. Answers how many were scaled.
struct TFotoSkalierung
{
    std::function<bool(qint64 schuelerID)> skalieren;
    std::function<void(int schritte)> start; // the wait window "Fotos neu skalieren" with abort
    std::function<void()> schritt;
    std::function<bool()> abgebrochen;
    std::function<void()> ende;
};
int FotosNeuSkalieren(db::Connection &c, const TFotoSkalierung &s);
// The record dispatcher on a target: false when the navigator handler stopped it.
bool DatensatzAktion(TMainFormMode mode, TNavKnopf knopf, const TDatensatzZiel &ziel, TAktionsHost &host);

// Dynamic property set on every action the table made.
inline constexpr const char *TabellenAktionEigenschaft = "tessilAktionsTabelle";

class TAktionsTabelle : public QObject
{
    Q_OBJECT
public:
    TAktionsTabelle(QWidget *fenster, TAktionsHost &host);
    ~TAktionsTabelle() override;

    QAction *Aktion(const QString &name) const;
    QList<QAction *> Aktionen() const;
    // The actions of a group in table order (the backstage and catalogue menus take theirs from
    // here: "Datenaustausch", "Datenbank", "Werkzeuge", "Kataloge", ...), hidden ones included.
    QList<QAction *> AktionenDerGruppe(const QString &gruppe) const;
    // Pages and groups from the table; pages get the object names of the window's pages.
    void RibbonFuellen(TRibbon *ribbon);
    // The registries are checked again: an action shows when its module registered.
    void Aktualisieren();
    // Without a signed-in user no page shows: every page needs a right or the open school.
    void SeitenFreigeben(bool frei);
    // The shared handler (also used by tests to run an action as if clicked).
    void Ausfuehren(QAction *aktion);

    // Object name of a ribbon page by its caption.
    static QString SeitenObjektName(const QString &caption);

private:
    void eigeneLogik(const TAktionsZeile &z, QAction *a);
    void recordAktion(const QString &name);
    void reportsHaupt();
    void standardFormulare();
    void transaktionsLog(bool an);
    void lehrerFilter(const QString &name);
    void dialogAusfuehren(const TAktionsZeile &z);

    QWidget *m_fenster;
    TAktionsHost &m_host;
    QHash<QString, QAction *> m_aktionen;
    QList<QAction *> m_reihenfolge;
    QPointer<TRibbon> m_ribbon;
    bool m_seitenFrei = true;
};

} // namespace mainwindow
