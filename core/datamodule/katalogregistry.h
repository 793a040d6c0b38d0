#pragma once

// The catalogue registry: at sign-in it makes one global object for every catalogue the school
// edits, gives it its title, definitions, table and rules and reads it; at the end of the
// session it frees them again (each stores its sort choice). The objects are found by their
// global name (KatalogObjekt("OrtObjekt")); those the school form excludes stay unset.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "core/tableobjects/basisobjekt.h"

class TBasisObjekt;

// What the registry reads of the user's settings.
struct TKatalogEinstellungen
{
    bool TelefonNummernErgaenzen = false;
    // The settings ini text whose section "Farben" holds the subject-group colours.
    QString FachgruppenFarben;
};

// Calls into parts of the program that core cannot include; an unset hook is skipped.
struct TKatalogHooks
{
    // The main window refills its remark choice lists.
    std::function<void()> fuelleBemCombos;
    // The general-address editor; without it the generic catalogue editor serves. Answers the
    // value the editor hands back.
    std::function<QString(TBasisObjekt &objekt, int modus, qint64 adresseId, const QString &caption)>
        allgAdressenBearbeiten;
    // The group-action engine of group processing: made with the catalogue objects, freed with them.
    std::function<void()> gruppenAktionErzeugen;
    std::function<void()> gruppenAktionFreigeben;
};
TKatalogHooks &KatalogHooks();

// One condition of the student filter; the program keeps one list of them.
struct TFilterBedingung
{
    QString Tabelle;
    QString Feld;
    int Feld_ID = 0;
    QString Operator_;
    QString WertAnz;
    QString WertSQL;
    QString Zusatz;
    QString ZusatzTabellen;
    QString SQLAusdruck;
};
QVector<TFilterBedingung> &FilterBedingungen();

// The teacher and class objects. False with the message in KatalogFehler() when a read failed.
bool LehrerKatalogAnlegen();
// The other catalogue objects, in their order, after the subject-group colours.
bool KatalogObjekteAnlegen(const TKatalogEinstellungen &einstellungen = {});
// Frees every object the registry made (each stores its sort choice) and empties the filter list.
void KatalogObjekteFreigeben();
// Global names of the objects made, in their order.
QStringList KatalogObjektNamen();
QString KatalogFehler();

// The three phone kinds of the completed phone numbers, each locked (Aenderbar "-").
void TelefonartSicherstellen(TBasisObjekt &objekt);
// The partial-grade kinds of an empty catalogue, in their order.
void TeilleistungsartSicherstellen(TBasisObjekt &objekt);

// Who may change what. Without a signed-in user every catalogue is read-only.
struct TKatalogRechte
{
    bool angemeldet = false;
    bool admin = false;
    bool hauptsitz = false;
    std::function<bool(int recht)> darf;
};
// Sets the read-only state and the administrator flag of the catalogue objects (and of the own
// school and the grade levels) from the user's rights.
void KatalogRechteAnwenden(const TKatalogRechte &rechte);
// The read-only state the rights give an object of that global name.
bool KatalogNurLesen(const QString &objektName, const TKatalogRechte &rechte);

// --- catalogue classes of the registry

// General addresses: edited in the address editor (the generic editor until it exists).
class TAllgemeinAdresse : public TBasisObjekt
{
public:
    explicit TAllgemeinAdresse(db::Query *query = nullptr);
    void Bearbeiten() override;
    QString NeuerWert() override;
    void AdresseBearbeiten(qint64 adresseId);
    void OnBeforeEdit() override;
    void OnAfterEdit() override;
};

// Reasons for leaving: after editing the main window refills its remark lists.
class TEntlassungsGruend : public TBasisObjekt
{
public:
    explicit TEntlassungsGruend(db::Query *query = nullptr);
    void OnAfterEdit() override;
};

// Text files by their number.
class TTextDateien : public TBasisObjekt
{
public:
    explicit TTextDateien(db::Query *query = nullptr);
    // The text of that number; empty when there is none. Row and display stay as they were.
    QString TextByID(int textId);
    // Stores the text (a new row takes the number as its Bezeichnung); false when anything failed.
    bool TextByID_Save(int textId, const QString &text);
};
