#pragma once

// Opening the remark editor on a long text of the student card and writing the changed text
// back. The editor window itself registers later; until one has registered, the menu entry and
// the double-clicks that open it stay hidden (EditorVerfuegbar()). The logic runs without a
// window: the caller hands in the rows of the current student and the editor factory does the
// rest.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/util/schooltypes.h"
#include "students/markierteschueler.h"

class QWidget;
class TTessilSettings;

namespace db {
class Dataset;
class Query;
} // namespace db

// One remark field the editor can open.
struct TEditorFeld
{
    QString FeldName;
    QString Tabelle;
    QString Spalte;
    QString FloskelObergruppe;
    QString Titel;          // after the student's name
    QString MaxEinstellung; // settings value of the length limit; empty: none
};

const QList<TEditorFeld> &EditorFelder();
// nullptr for an unknown field name
const TEditorFeld *EditorFeld(const QString &feldName);
// The field a memo of the card opens ("" for any other control).
QString EditorFeldFuerMemo(const QString &memoName);
// The memos of the primary term (and the two support-focus and promotion memos of the others)
// that open no editor while grade input is locked.
bool EditorBeiNotensperreAus(const QString &memoName);

// The length limits from the settings, by FeldName; 0: none.
struct TEditorLaengen
{
    int ASV = 0, LELS = 0, AUE = 0, ESF = 0, ZB = 0;
    static TEditorLaengen AusEinstellungen(const TTessilSettings &s);
    int Fuer(const QString &feldName) const;
};

// What the editor gets before it is shown.
struct TEditorAuftrag
{
    QString FloskelObergruppe;
    QString Titel;
    std::optional<int> MaxZeichen; // unset: the editor's default
    QString Text;
    bool IstGrundschule = false;
    bool Gruppenweise = false; // a template for many students: no placeholder is filled
    bool Gesperrt = false;     // read only
    QString SchuelerName, SchuelerVorName, SchuelerGeschlecht;
    QString Fach, Jahrgang; // subject remarks only
    db::Dataset *DatenquelleFloskeln = nullptr;
    db::Dataset *DatenquelleFloskelGruppe = nullptr;
    db::Dataset *DatenquelleJahrgaenge = nullptr;
    db::Dataset *DatenquelleFaecher = nullptr; // subject remarks only
};

// The phrase-aware remark editor as the launch sees it.
class IBemerkungsEditor
{
public:
    virtual ~IBemerkungsEditor() = default;
    // Shows the editor modally; the lines of the text on OK, nothing when cancelled.
    virtual std::optional<QStringList> Bearbeiten(const TEditorAuftrag &auftrag) = 0;
};

using EditorFabrik = std::function<std::unique_ptr<IBemerkungsEditor>(QWidget *owner)>;

// The name under which the remark editor registers.
inline constexpr const char *REMARK_EDITOR = "TFrm_TessilEditorNeu";

// Registers (or, with an empty factory, removes) the editor of that name.
void EditorRegistrieren(const QString &name, EditorFabrik fabrik);
bool EditorVerfuegbar(const QString &name = QString::fromLatin1(REMARK_EDITOR));
// The registered factory (empty when none), e.g. to put it back after a test replaced it.
EditorFabrik EditorHolen(const QString &name = QString::fromLatin1(REMARK_EDITOR));
// The registered editor of that name, nullptr when none.
std::unique_ptr<IBemerkungsEditor> EditorErzeugen(const QString &name, QWidget *owner);

// The current student as the launch needs him.
struct TEditorKontext
{
    // permission
    TBenutzerRechte Benutzer; // rights 12, 14, 22 and 23 asked
    std::optional<TLeistungsSchuelerZeile> Zeile;
    int AktuellerAbschnitt = 0;
    int Klassen_ID = 0;
    bool NotenGesperrt = false; // grade input locked (school option or the student's class)

    TSchulForm Schulform = sfG;
    QString VorNachname, Name, Vorname, Geschlecht;
    TEditorLaengen Laengen;

    // rows: term, its remark row, the current grade row, the current note row
    db::Dataset *Lernabschnitt = nullptr;
    db::Query *Bemerkungen = nullptr;
    db::Dataset *Leistung = nullptr;
    db::Dataset *Vermerk = nullptr;

    db::Dataset *Floskeln = nullptr, *FloskelGruppen = nullptr, *Jahrgaenge = nullptr, *Faecher = nullptr;

    QWidget *Owner = nullptr;
    // The certificate-remark window reloads its texts when open.
    std::function<void()> ZeugnisBemNeuLaden;
};

enum class TEditorErgebnis {
    NichtErlaubt, // no right, no note kind, unknown field, no row, or the memo's lock
    KeinEditor,   // none registered
    Abgebrochen,
    Unveraendert,
    Gespeichert,
    Fehler // the row could not be stored; the edit was cancelled
};

// Decides whether the remark may be edited, opens the editor and writes a changed text back.
TEditorErgebnis ShowEditor(const QString &feldName, TEditorKontext &kontext);
// The context entry and the memo double-clicks: by the active memo's name.
TEditorErgebnis pmnuEditorClick(const QString &aktiverMemo, TEditorKontext &kontext);

// The value stored for the editor's lines, or nothing when the trimmed text equals the stored
// one; a text of blanks only stores NULL.
std::optional<QVariant> EditorWertZumSpeichern(const QStringList &zeilen, const QVariant &gespeichert);
