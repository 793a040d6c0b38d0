#pragma once

// The courses (table Kurse): a compact list of the courses of recent terms in memory, a filter
// evaluated on it (courses may belong to several grade levels, which one SQL condition handles
// badly), course changes passed on to the students' grade rows and course deletion.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

#include "core/tableobjects/basisobjekt.h"

namespace masterdata {
class TLoeschTransaktion;
}

namespace db {
class Dataset;
class Query;
} // namespace db

struct TKursRec
{
    int ID = 0;
    int SJA_ID = 0;
    QString Jahrgaenge; // ",5,6," or "-1" without grade level
    int Fach_ID = 0;
    QString Kursart; // the general course kind
};

struct TKursFilterDef
{
    int SJA_ID = 0;
    QString JG_IDS;
    QString Fach_IDs;
    QString KursArt;
    bool gesetzt = false;
};

class TKurs : public TBasisObjekt
{
public:
    // Deletion bits of AusgewaehlTeloeschen.
    static constexpr int LoeschKurs = 1;
    static constexpr int LoeschZuordnung = 2;
    static constexpr int LoeschLeistungsdaten = 4;

    explicit TKurs(db::Query *query = nullptr);
    ~TKurs() override;

    // The courses of a term (all terms below 1); "$" before the grade levels adds the courses
    // without grade level, "-1" shows only those.
    void SetzeFilter(int SJA_ID, const QString &Jahrgang_IDs, const QString &Faecher_IDs,
                     const QString &Kursart);
    void FilterAus();
    void EinlesenNeuErzwingen() { FAltFilterSJA_ID = 0; }
    // The next SetzeFilter selects again even with the same arguments (a new sort order, rows
    // changed by statements).
    void FilterNeuAnwenden() { FKursFilterDef.gesetzt = false; }
    db::Query *LookupDatenquelle() const { return FLookupDatenquelle; }
    void setLookupDatenquelle(db::Query *query);
    void ResetCalcFields();
    void NeuSortieren(int SJA_ID);
    // Removes the listed courses by the deletion bits, one transaction per course; false when
    // one of them failed (reported, the others still ran).
    bool AusgewaehlTeloeschen(const QString &idList, int loeschArt, bool kursLoeschen);

    int Anzahl() const { return FAnzahl; }
    const QStringList &IDs() const { return slIDs; }
    // How often the course list was read from the database.
    int Ladevorgaenge() const { return FLadevorgaenge; }

    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

private:
    void kursDatenLaden();
    void felderBerechnen(db::Dataset &ds);
    QString alleJahrgaenge(const QVariant &jahrgangID, const QString &jahrgaenge);

    std::vector<TKursRec> FKursDaten;
    int FAltFilterSJA_ID = 0;
    TKursFilterDef FKursFilterDef;
    int FFilterSJA_ID = 0;
    QString FFilterJahrgang_IDs;
    QString FFilterFaecher_IDs;
    QString FFilterKursart;
    bool FZeigeOhneJahrgang = false;
    QStringList slIDs;
    int FAnzahl = 0;
    QStringList slJahrgang_IDs;
    QStringList slJahrgaenge;
    bool FJahrgaengeGeladen = false;
    QPointer<db::Query> FLookupDatenquelle;
    std::vector<std::pair<QString, QVariant>> FModFlds; // column of the grade rows, new value
    QString FModKursart;                                // "NULL" for an emptied kind
    bool FNeu = false;
    int FLadevorgaenge = 0;
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
};

TKurs *KursObjekt();
