#pragma once

// The small group grids: one or two values per student of the selection, edited in memory and
// written back with one statement per changed row, all in one transaction. Latin, Greek and
// Hebrew certificates, the learning-area grades and the absence totals.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/db/memtable.h"

namespace db {
class Connection;
}

namespace groups {

class TKleinesGitterDaten
{
public:
    TKleinesGitterDaten(db::Connection &c, const QString &tabelle);
    virtual ~TKleinesGitterDaten();

    db::MemTable &Tabelle() { return *m_tbl; }

    QList<qint64> Schueler_IDs;
    int Schuljahresabschnitts_ID = 0; // the school's current term
    // The rights test per row (student, class); unset: nothing is listed.
    std::function<bool(qint64 schuelerId, int klassenId)> erlaubt;
    std::function<void()> geaendert;
    bool FAllowModify = false;
    bool FModified = false;

    bool Laden();
    // Every changed row in one transaction; on failure nothing is written.
    bool Speichern(QString *fehler = nullptr);

protected:
    struct TAnweisung
    {
        QString sql;
        QVariantList werte;
    };
    // The rows as (student, class, values in field order without Modified).
    virtual bool lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen) = 0;
    virtual TAnweisung anweisung(int row) = 0;
    // Before a changed record is posted; throw to refuse.
    virtual void pruefen(db::Dataset &) {}
    QVariant wert(int row, const char *feld) const;

    db::Connection &m_c;
    std::unique_ptr<db::MemTable> m_tbl;
};

// "Latinum, Graecum, Hebraicum eingeben": the language-sequence rows of "L", "G" or "H".
class TGruppenAbiZusatzDaten : public TKleinesGitterDaten
{
public:
    explicit TGruppenAbiZusatzDaten(db::Connection &c);
    // "L", "G" or "H"; empty: nothing chosen yet.
    QString Sprache;
    // The language whose rows are loaded (saving writes to its rows).
    QString GeladeneSprache() const { return m_geladen; }
    // The flag columns of a language.
    static QStringList Spalten(const QString &sprache);

protected:
    bool lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen) override;
    TAnweisung anweisung(int row) override;

private:
    QString m_geladen;
};

// "Lernbereichsnoten eingeben".
class TGruppenLernbereichsNotenDaten : public TKleinesGitterDaten
{
public:
    explicit TGruppenLernbereichsNotenDaten(db::Connection &c);
    // "Note Arbeits- Lehre" for H, GE, SK, GM, PS; else the social-sciences title.
    static QString TitelErsteNote(const QString &schulform);

protected:
    bool lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen) override;
    TAnweisung anweisung(int row) override;
    void pruefen(db::Dataset &ds) override;
};

// "Fehlstunden-Summen manuell eingeben".
class TGruppenFehlStdEnterDaten : public TKleinesGitterDaten
{
public:
    explicit TGruppenFehlStdEnterDaten(db::Connection &c);

protected:
    bool lesen(QList<std::tuple<qint64, int, QVariantList>> &zeilen) override;
    TAnweisung anweisung(int row) override;
    void pruefen(db::Dataset &ds) override;
};

} // namespace groups
