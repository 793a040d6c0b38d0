#pragma once

// The classes of the school: TSchulKlasse keeps the classes of every term (table Klassen) and is
// the program's filtered list of one term's classes; TFachKlasse keeps the vocational classes.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/tableobjects/basisobjekt.h"

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace masterdata {
class TLoeschTransaktion;
}

class TSchulKlasse : public TBasisObjekt
{
public:
    explicit TSchulKlasse(db::Query *query = nullptr);

    // Client-side filter to one term, optionally one grade level and only visible classes.
    void Filtern(int SJA_ID, int JG_ID, bool NurSichtbar);
    void FilterAufheben();
    // "Nachname, Vorname" of the first class teacher; empty when none is known.
    QString KlassenLeitung(int Klassen_ID) const;
    void KlassenleitungenErmitteln();
    // Starts a new class row prefilled from class Copy_ID; the row is left unposted.
    bool DatenKopieren(int Copy_ID);

    void DoNewRecord() override;
    void DoBeforeEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    bool Reorganisieren(const QString &column) override;
    void OnBeforeEdit() override;
    void OnAfterEdit() override;

    // What still points at the class: "25 Lernabschnitte" and the like; empty when nothing does.
    static QStringList Verwendung(db::Connection &c, qint64 klassenID);

    int SJA_ID() const { return FSJA_ID; }
    QPointer<db::Dataset> LookupDataset;
    QPointer<db::Dataset> AllDataset;
    bool AEnderungBestaetigen = false;

private:
    int FSJA_ID = 0;
    QStringList FKlassenIDs;
    QStringList FKlassenLeitung;
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
};

class TFachKlasse : public TBasisObjekt
{
public:
    explicit TFachKlasse(db::Query *query = nullptr);

    // Only the vocational classes of the students of one class; 0 shows all again.
    void NachKlasseFiltern(int Klasse_ID);

    void OnBeforeEdit() override;
    void OnAfterEdit() override;

private:
    QString FSelectSQL;
};

// The objects of the signed-in school (nullptr when the school has none).
TSchulKlasse *KlassenObjekt();
TFachKlasse *FachklasseObjekt();
