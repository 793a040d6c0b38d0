#pragma once

// The examination results of the selection: the Abitur results of the admitted students'
// examination subjects (points or notation), and the year-10 examination grades or, at a
// vocational college, the written examination grades and the practical examination. Rows appear
// only for students whose grade data the user may change; each save runs in one transaction.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

#include "core/db/memtable.h"

namespace db {
class Connection;
}

namespace groups {

class TGruppenAbiNotenDaten
{
public:
    explicit TGruppenAbiNotenDaten(db::Connection &c);
    ~TGruppenAbiNotenDaten();

    db::MemTable &mdErg() { return *m_tbl; }

    QList<qint64> Schueler_IDs;
    std::function<bool(qint64 schuelerId)> leistungsdatenErlaubt;
    std::function<void()> geaendert;
    // "Filter auf Abitur-Fächer": 1st and 2nd, 3rd, 4th subject.
    bool Fach12 = true, Fach3 = true, Fach4 = true;
    // "Eingabe": points (default) or notations.
    bool NotenEingabe = false;
    bool FAllowModify = false;
    bool FModified = false;
    QList<int> FKurs_IDs;
    QList<QPair<int, QString>> KursListe; // ID, KurzBez by KurzBez

    bool Laden();
    // "Fach, Kursart, Name" (false) or "Name, Kursart, Fach" (true).
    void Sortieren(bool nachName);
    void KursFilter(int kursId);
    bool Speichern(QString *fehler = nullptr);

private:
    void vorPost(db::Dataset &ds);

    db::Connection &m_c;
    std::unique_ptr<db::MemTable> m_tbl;
    int m_kurs = 0;
};

class TGruppenZP10NotenDaten
{
public:
    TGruppenZP10NotenDaten(db::Connection &c, bool berufskolleg);
    ~TGruppenZP10NotenDaten();

    db::MemTable &mdErg() { return *m_erg; }
    db::MemTable &mdPP() { return *m_pp; }
    bool Berufskolleg() const { return m_bk; }

    QList<qint64> Schueler_IDs;
    std::function<bool(qint64 schuelerId, int klassenId)> leistungsdatenErlaubt;
    std::function<void()> geaendert;
    // After the practical examination was saved: the student list reads its rows again.
    std::function<void()> schuelerNeuLesen;
    bool FAllowModify = false;
    bool FModified = false, FModifiedPP = false;
    bool PraktischePruefung = false; // the page "Praktische Prüfung" applies

    bool Laden();
    void Sortieren(bool nachName);
    bool Speichern(QString *fehler = nullptr);

private:
    db::Connection &m_c;
    bool m_bk = false;
    std::unique_ptr<db::MemTable> m_erg, m_pp;
};

} // namespace groups
