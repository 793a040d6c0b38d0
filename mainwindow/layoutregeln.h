#pragma once

// How the main window adapts to the school form, the school's features, the user's rights and the
// settings. The rules are pure functions from an input struct to a state per control and action
// name; LayoutAnwenden puts a state onto whatever widgets and actions exist, so pages that arrive
// later get their state as soon as they are built.

#include <QColor>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/util/schooltypes.h"
#include "students/schueler.h"

class QAction;
class QWidget;

namespace mainwindow {

// What a rule says about one control, action, tab or grid column. Unset members are left alone.
struct TControlZustand
{
    std::optional<bool> visible;
    std::optional<bool> enabled;
    std::optional<bool> readOnly;
    std::optional<QString> caption;
    std::optional<QStringList> items; // pick-list entries (shown texts)
    std::optional<QStringList> keys;  // stored keys of the entries, same order
    std::optional<QString> dataField; // field a lookup edits
    std::optional<QString> listField; // field a lookup lists
    std::optional<QString> mask;      // edit mask of a field
    std::optional<int> tag;
    std::optional<QColor> textColor; // invalid: the normal text colour
    std::optional<QColor> baseColor; // background of an edit; invalid: the window colour
    std::optional<bool> bold;
    std::optional<QString> newParent; // moved into this container

    bool operator==(const TControlZustand &) const = default;
};

// The property that marks a ribbon page hidden by the user's rights.
inline constexpr const char *kRibbonSeiteGesperrt = "tessilRechtVerborgen";

// Keys are object names ("tsIndivIDual", "Act_SchuelerEd_Add"); "grid.Field" names a column of a
// grid by its field (or "grid.#n" by its position) or a named child of a container
// ("navErzAdr.Loeschen"). Ribbon pages go by their object names ("tbpgLehrer").
using TLayoutZustand = std::map<QString, TControlZustand>;

// Inputs of LayoutAnpassen: the own school, the user and the settings.
struct TLayoutEingabe
{
    bool Verbunden = true; // shared database connection open

    // own school
    TSchulForm SF = sfG;
    QString SchulformKrz;
    QString Schulformen;           // section forms, e.g. "'R','GY'"
    QString SchulformPraeFixListe; // quoted first letters, e.g. "'R','H'"
    int AnzJGS_Jahr = 1;
    int AktAbschnitt = 1;
    int AnzahlAbschnitte = 2;
    QString AbschnittBez = QStringLiteral("Halbjahr");
    bool IstHauptsitz = true;
    QStringList Merkmale;               // Kurztext of the school's features
    bool KlassenartenVorhanden = false; // server's class-kind catalogue has rows
    bool TeilleistungsartenVorhanden = false;
    bool VorschulentwicklungSichtbar = false;            // gbVorSchuleentwicklung shown
    QList<std::pair<QString, int>> EinschulungsartenAlt; // Bezeichnung, ID (WB/BK/SB)

    // user: no check function means no rights (fail closed)
    bool IsAdmin = false;
    std::function<bool(int)> Darf;

    // settings
    bool AutoEditDisabled = false;
    bool KurslehrerZeigen = false;
    bool ZeigeGewichtung = false;
    bool StaatAdjektiv = false;
    bool ZentralExtended = false;
    bool IstZentral = false;
    bool SchulwechselErlaubt = false;
    int FehlzeitenBerechnungsmodus = 0;
    bool WeitereAdressen = true;
    bool Vermerke = true;
    bool Foerdermassnahmen = true;
    bool Fehlzeiten = true;
    bool TeamTeaching = false;
    bool DokumentenVerwaltung = false;

    bool darf(int recht) const { return IsAdmin || (Darf && Darf(recht)); }
};

// Everything LayoutAnpassen decides, beyond the controls.
struct TLayoutErgebnis
{
    TLayoutZustand controls;
    bool AutoEditSchueler = false; // student and feature data sources edit automatically
    bool Master = false;           // administrator flag of the catalogue objects
    // editability of the card's control groups ("Erzieher", "Telefon", "Schulbesuch",
    // "Sprachenfolge", "Beschaeftigung", "Vermerke"): carried out by the card's edit switches
    std::map<QString, bool> Bearbeitbar;
    // read-only state of the master-data and key-catalogue objects by class name
    std::map<QString, bool> NurLesen;
    QString NotenFilter;              // grade catalogue filter ("N" at a primary school)
    QString LernfortschrittFachTitel; // label of the learning-progress subject column
    bool AbiFaecherPFASichtbar = false;
    bool AktHjDetailzeile = false; // row detail panel of the current-term grid
    // Operations of the actions layer to run afterwards, in order (hook until they exist):
    // "BilingualeSprachenHolen", "StatistikFelderMarkieren", "ReferenzNiveausSetzen:ALLE".
    QStringList Folgeaufrufe;
};

bool istBerufsbildend(TSchulForm sf); // sfBK, sfSB
bool istWBBKSB(TSchulForm sf);

TLayoutErgebnis LayoutAnpassen(const TLayoutEingabe &e);
TLayoutZustand LayoutSchulformBAAnpassen(TSchulForm sf);
std::pair<QString, TControlZustand> JahrgangEingabemaskeSetzen();
TLayoutZustand AbiturHalbjahresTitelSetzen(TSchulForm sf, TAbiturArt abiturArt);
std::pair<QString, TControlZustand> AbiturSpaltentitelSetzen(const QString &Feldname, const QString &Titel);

// Later keys win member by member.
void zustandMischen(TLayoutZustand &ziel, const TLayoutZustand &dazu);

// Applies a state by object name to what exists below root; missing names are skipped. An action
// found by its caption takes the key as object name, so a renamed action is still found next time.
// Returns the number of keys applied.
int LayoutAnwenden(QWidget *root, const TLayoutZustand &zustand);

// The widgets below a root by object name: the same widget as root->findChild<QWidget *>(name)
// (the root itself for its own name), at the cost of a hash look-up. The names are read in one
// walk of the tree and kept with the root until a child is added, removed or renamed anywhere
// below it, so that a student change does not walk the whole card again.
class TWidgetVerzeichnis;

class TWidgetNamen
{
public:
    explicit TWidgetNamen(QWidget *root);
    QWidget *Suchen(const QString &name);
    // What root->findChildren<QAction *>() returns, from the same walk.
    const QList<QAction *> &Aktionen();

private:
    QWidget *m_root;
    TWidgetVerzeichnis *m_verzeichnis = nullptr;
};

// The same with the names already read under root (they must belong to root).
int LayoutAnwenden(QWidget *root, const TLayoutZustand &zustand, TWidgetNamen &namen);

// The keys of a state that nothing below root carries (no widget, action, grid column or named
// child): a rule that addresses such a name changes nothing.
QStringList LayoutNamenOhneZiel(QWidget *root, const TLayoutZustand &zustand);

} // namespace mainwindow
