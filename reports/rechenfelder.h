#pragma once

// Helpers of the report data module's calculated fields: the declaration tables (name, type,
// size per query), field pointers resolved once per field list, and one hash index per lookup
// data set and key column, so that a lookup costs one probe and never a scan or a cursor move.

#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <utility>

#include "core/db/connection.h"

namespace db {
class DataSource;
class Dataset;
class Field;
} // namespace db

namespace reports {

struct RechenfeldDekl
{
    const char *name;
    db::FieldType type;
    int size;
};

template <size_t N> using RechenfeldTabelle = RechenfeldDekl[N];

// Adds the calculated fields of the table to the data set (closed); a field of that name that
// exists already is kept.
void RechenfelderDeklarieren(db::Dataset *dataset, const RechenfeldDekl *table, size_t count);
template <size_t N> void RechenfelderDeklarieren(db::Dataset *dataset, const RechenfeldDekl (&table)[N])
{
    RechenfelderDeklarieren(dataset, table, N);
}

// The text a field shows for a value, as Field::asString gives it.
QString FeldText(const db::Field *field, const QVariant &value);

// Field pointers of one data set by name (literal pointers as keys), renewed when the data
// set's field list changes.
class FeldZugriff
{
public:
    db::Field *operator()(db::Dataset &dataset, const char *name);
    QString text(db::Dataset &dataset, const char *name);
    int zahl(db::Dataset &dataset, const char *name);
    bool leer(db::Dataset &dataset, const char *name); // null or empty text
    // Sets a calculated field when the data set has it. The name must be a literal (its address
    // is the key); built names go through setzeName.
    void setze(db::Dataset &dataset, const char *name, QVariant value);
    static void setzeName(db::Dataset &dataset, const QString &name, const QVariant &value);
    static QString textName(db::Dataset &dataset, const QString &name);

private:
    const db::Dataset *m_dataset = nullptr;
    quint64 m_stamp = 0;
    QHash<const char *, db::Field *> m_fields;
    // most probes end here: one slot per literal address
    struct Schnell
    {
        const char *name = nullptr;
        db::Field *field = nullptr;
    };
    std::array<Schnell, 512> m_schnell{};
};

// Hash indexes over lookup data sets. A lookup opens the data set when it is closed; integer
// keys compare as integers, text keys exactly. The index is rebuilt when the rows change.
class Nachschlagen
{
public:
    Nachschlagen();
    ~Nachschlagen();
    Nachschlagen(const Nachschlagen &) = delete;
    Nachschlagen &operator=(const Nachschlagen &) = delete;

    // Row (in the data set's current order) whose key column equals the key; -1 when none.
    int zeile(db::Dataset *dataset, const QString &keyField, const QVariant &key);
    // The result column of that row as text; empty when the key is empty, no row or no column.
    QString text(db::Dataset *dataset, const QString &keyField, const QVariant &key,
                 const QString &resultField);
    QVariant wert(db::Dataset *dataset, const QString &keyField, const QVariant &key,
                  const QString &resultField);
    // Two text keys (exact).
    QString text2(db::Dataset *dataset, const QString &keyField1, const QString &key1,
                  const QString &keyField2, const QString &key2, const QString &resultField);
    // The same with literal names (their addresses are the keys: no text is hashed per probe).
    QString textL(db::Dataset *dataset, const char *keyField, const QVariant &key, const char *resultField);
    // One probe for a row whose several columns are read: the texts come from a cache per row
    // and column, by reference (valid until the next probe of this object).
    struct Index;
    struct Treffer
    {
        Index *index = nullptr;
        int row = -1;
    };
    Treffer trefferL(db::Dataset *dataset, const char *keyField, const QVariant &key);
    const QString &textL(const Treffer &treffer, const char *resultField);
    void vergessen();

private:
    Index *index(db::Dataset *dataset, const QString &keyFields);
    std::map<std::pair<const db::Dataset *, QString>, std::unique_ptr<Index>> m_indexes;
    QHash<QPair<const db::Dataset *, const char *>, Index *> m_literal;
    // the literal probes of a calculation: data set and key column to index
    struct Schnell
    {
        const db::Dataset *dataset = nullptr;
        const char *key = nullptr;
        Index *index = nullptr;
        quint64 generation = 0;
        bool hatLetzten = false; // the last integer key and its row, while the rest stays
        qint64 letzterKey = 0;
        int letzteZeile = -1;
    };
    std::array<Schnell, 512> m_schnell{};
    struct Spalte;
    // index and literal result name to the column's text cache
    struct SpaltenSchnell
    {
        const Index *index = nullptr;
        const char *result = nullptr;
        quint64 generation = 0;
        Spalte *spalte = nullptr;
    };
    std::array<SpaltenSchnell, 512> m_spalten{};
    Spalte *spalte(Index *index, const char *resultField);
};

} // namespace reports

class TdmPipelines;
class TdmReports;

namespace reports {

// The declaration tables of the topics (each file declares its queries' fields).
void SchuelerfelderDeklarieren(db::Dataset *qrySchueler);
void AbschnittfelderDeklarieren(const TdmReports &dm);
void KlassenfelderDeklarieren(const TdmReports &dm);
void SchulfelderDeklarieren(const TdmReports &dm);
void LeistungsfelderDeklarieren(const TdmReports &dm);
QString AbiPunkte(const QString &punkte, const QString &flag);

// The class, grade-level, department, grade-row and certificate-subject scrolls by their names.
void ZeugnisdatenAHandlerAnmelden(TdmPipelines &pipelines, TdmReports &dm);

} // namespace reports
