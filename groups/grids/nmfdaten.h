#pragma once

// Grades, warnings and absences of the selection's subject rows in one term, edited in memory
// (mtblNMF) and written back in one transaction. The window only shows this table.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/db/memtable.h"

class TKurs;

namespace db {
class Connection;
}

namespace groups {

struct TNMFFach
{
    int ID = 0;
    QString FachKrz, Bezeichnung;
};

class TGruppenNMFDaten
{
public:
    enum TSortierung { soFachSchueler = 0, soSchuelerFach = 1, soKursSchueler = 2 };

    explicit TGruppenNMFDaten(db::Connection &c);
    ~TGruppenNMFDaten();

    db::MemTable &mtblNMF() { return *m_tbl; }
    db::Connection &Verbindung() { return m_c; }

    // --- what the load reads
    QList<qint64> Schueler_IDs;
    int Schuljahresabschnitts_ID = 0;
    QStringList Jahrgang_IDs; // of the selection; one entry narrows the course list
    bool NoteneingabeAlle = false;
    bool NoteneingabeGesperrt = false;
    bool ErwNotenSI = false;
    QString EigeneSchulform;
    // The course object the course list comes from (the program's when not set).
    TKurs *Kurse = nullptr;
    // The engine's rights test; unset: nothing is allowed.
    std::function<bool(qint64 schuelerId, int klassenId)> leistungsdatenErlaubt;
    // Whether the signed-in user teaches the course (the data module's test when unset).
    std::function<bool(qint64 kursId)> inKursLehrerListe;
    // The stage of a grade level ("SI", "SII-2", ...); the school objects' answer when unset.
    std::function<QString(int jahrgangId, const QString &asdJahrgang, const QString &gliederung)> stufeVon;
    // Progress over the rows; false stops the load ("Abbrechen").
    std::function<bool(int erledigt, int gesamt)> fortschritt;
    // Called when the first unsaved edit appears.
    std::function<void()> geaendert;

    // --- state
    bool fAuto = false;
    bool FAbOrt = false;
    bool fModified = false;
    bool f12_13 = false;
    QList<TNMFFach> Faecher;              // met while loading, by abbreviation
    QList<QPair<int, QString>> KursListe; // ID and KurzBez of the term's courses

    // Loads; false when the user stopped it (the rows read so far stay). The warning column
    // ("Mahnung") is hidden in the upper stage and shown below it.
    bool DatenLaden();
    void LfdNrSetzen();
    void Sortieren(TSortierung art);
    TSortierung Sortierung() const { return m_sortierung; }
    // Record filter on subject and course (0: no choice).
    void FilterSetzen(int fachId, int kursId);
    int FilterFach() const { return m_filterFach; }
    int FilterKurs() const { return m_filterKurs; }
    // The grade catalogue's kind for a stage: "N" for the lower stages unless extended grades
    // are on, else empty (no filter).
    QString NotenArt(const QString &stufe) const;
    // The stage of the current record.
    QString StufeAktuell() const;
    QString Stufe(int jahrgangId, const QString &asdJahrgang, const QString &gliederung) const;
    // Writes every modified record in one transaction. On failure everything is rolled back,
    // the records keep their edits and the message is in `fehler`.
    bool DatenSpeichern(QString *fehler = nullptr);

private:
    void felderAnlegen();
    void vorPost(db::Dataset &ds);
    void nachScroll(db::Dataset &ds);
    void kursListeLesen();
    void neuSchreiben(const std::function<void(QList<QVariantList> &)> &aendern);
    void zeilenSortieren(QList<QVariantList> &zeilen) const;

    db::Connection &m_c;
    std::unique_ptr<db::MemTable> m_tbl;
    struct
    {
        db::Field *fehlStd, *uFehlStd, *modified, *note, *locked, *fachId, *kursId, *mahnung;
    } m_felder{};
    TSortierung m_sortierung = soFachSchueler;
    int m_filterFach = 0, m_filterKurs = 0;
};

} // namespace groups
