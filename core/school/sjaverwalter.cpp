/*
 * Translates between term IDs and year and section numbers, inserts terms into the linked chain,
 * and fills one term with the classes, class teachers, departments and teacher data of another.
 * Lookups share the query m_list and move its cursor, so a field must be read before the next
 * lookup. Each copy operation opens a Vorgang, which begins or joins a transaction and records the
 * first error; its steps report through it and commit comes last. RowCopier duplicates whole rows
 * and returns the new IDs, to which dependent rows are then attached. setConnection has to come
 * first.
 */
#include "core/school/sjaverwalter.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <vector>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/startmodules.h"

TSJA_Verwalter *SJA_Verwalter = nullptr;

// Repeated calls return the manager that already exists, so calling this more than once neither
// leaks nor resets it.
TSJA_Verwalter *createSJA_Verwalter()
{
    if (!SJA_Verwalter)
        SJA_Verwalter = new TSJA_Verwalter();
    return SJA_Verwalter;
}

// Setting the pointer back to null lets a second call do nothing and a later createSJA_Verwalter
// build a new manager.
void destroySJA_Verwalter()
{
    delete SJA_Verwalter;
    SJA_Verwalter = nullptr;
}

TESSIL_START_MODULE(
    "uSchuljahresabschnitte", [] { createSJA_Verwalter(); }, destroySJA_Verwalter);

namespace {

// NachbarSJA_IDOhneAnlegen depends on this order: one step of the cursor is one step in time.
const QString kListSql = QStringLiteral("select * from Schuljahresabschnitte order by Jahr, Abschnitt");

int fieldInt(db::Query &q, const char *name)
{
    return q.fieldByName(QString::fromLatin1(name))->asInteger();
}

} // namespace

TSJA_Verwalter::TSJA_Verwalter() = default;
TSJA_Verwalter::~TSJA_Verwalter() = default;

// Replaces the section list, so a pointer taken from Datenquelle() earlier is no longer valid.
// With a null or closed connection the query is created but stays closed; the lookups then give 0
// until a later reopen() succeeds.
void TSJA_Verwalter::setConnection(db::Connection *connection)
{
    m_connection = connection;
    m_list = std::make_unique<db::Query>(connection);
    m_list->setSql(kListSql);
    if (connection && connection->isOpen() && !m_list->open())
        m_message = m_list->lastError();
}

// Closing and opening again is what makes newly written rows visible. The cursor position is lost,
// so a caller that needs a certain row must locate it afterwards.
bool TSJA_Verwalter::reopen()
{
    if (!m_list)
        return false;
    m_list->close();
    if (!m_list->open()) {
        m_message = m_list->lastError();
        return false;
    }
    return true;
}

// Every lookup by ID passes through here. ID 0 is refused without a search, and on success the
// shared cursor stays on the row found, where the callers read their fields.
bool TSJA_Verwalter::locate(int sjaId)
{
    return m_list && m_list->isActive() && sjaId != 0 && m_list->locate(QStringLiteral("ID"), sjaId);
}

int TSJA_Verwalter::JahrAusSJA_ID(int sjaId)
{
    return locate(sjaId) ? fieldInt(*m_list, "Jahr") : 0;
}

int TSJA_Verwalter::AbschnittAusSJA_ID(int sjaId)
{
    return locate(sjaId) ? fieldInt(*m_list, "Abschnitt") : 0;
}

// Both outputs are zeroed before the search, so a caller that ignores the result, as
// J10A_AusSJA_ID does, still works with defined values.
bool TSJA_Verwalter::JahrUndAbschnittAusSJA_ID(int sjaId, int &jahr, int &abschnitt)
{
    jahr = 0;
    abschnitt = 0;
    if (!locate(sjaId))
        return false;
    jahr = fieldInt(*m_list, "Jahr");
    abschnitt = fieldInt(*m_list, "Abschnitt");
    return true;
}

// Section 2 of 2023 gives 2023 * 10 + 2 = 20232. Values compare in time order as long as the
// section number has one digit.
int TSJA_Verwalter::J10A_AusSJA_ID(int sjaId)
{
    int jahr = 0, abschnitt = 0;
    JahrUndAbschnittAusSJA_ID(sjaId, jahr, abschnitt);
    return jahr * 10 + abschnitt;
}

int TSJA_Verwalter::SJA_IDausJahrUndAbschnitt(int jahr, int abschnitt)
{
    // A closed list cannot show that a section is missing, so nothing is created in that case;
    // otherwise an existing section could be inserted a second time.
    if (!m_list || !m_list->isActive())
        return 0;
    if (m_list->locate(QStringLiteral("Jahr;Abschnitt"), QVariantList{jahr, abschnitt}))
        return fieldInt(*m_list, "ID");
    return SchuljahresabschnittAnlegen(jahr, abschnitt);
}

// Moves the shared cursor: after a successful call it stands on the neighbour, no longer on sjaId.
// Only the sign of step counts, and a step of 0 moves forward.
int TSJA_Verwalter::NachbarSJA_IDOhneAnlegen(int sjaId, int step)
{
    if (!locate(sjaId))
        return 0;
    // Reaching the edge of the list counts as not moved, whether the query reports it through the
    // return value or through bof and eof.
    const bool moved = step < 0 ? m_list->prior() && !m_list->bof() : m_list->next() && !m_list->eof();
    if (!moved)
        return 0;
    const int id = fieldInt(*m_list, "ID");
    // A cursor that is still on the starting row has found no neighbour, so a section is never
    // reported as its own neighbour.
    return id == sjaId ? 0 : id;
}

int TSJA_Verwalter::NachbarSJA_ID(int sjaId, int step)
{
    // An unknown ID ends here. Without this check the 0 from the search below would look like a
    // missing neighbour, and a section would be created from year 0.
    if (!locate(sjaId))
        return 0;
    const int found = NachbarSJA_IDOhneAnlegen(sjaId, step);
    if (found != 0)
        return found;
    // The search above may have moved the cursor, so year and section are read through a fresh
    // lookup of sjaId.
    int jahr = 0, abschnitt = 0;
    JahrUndAbschnittAusSJA_ID(sjaId, jahr, abschnitt);
    // Two sections per year, whatever the school's own setting says.
    if (step < 0) {
        // Going back, 2023/1 leads to 2022/2 and 2023/2 to 2023/1. Going forward, 2023/1 leads to
        // 2023/2 and 2023/2 to 2024/1.
        if (abschnitt == 1) {
            --jahr;
            abschnitt = 2;
        } else {
            abschnitt = 1;
        }
    } else if (abschnitt == 1) {
        abschnitt = 2;
    } else {
        ++jahr;
        abschnitt = 1;
    }
    return SchuljahresabschnittAnlegen(jahr, abschnitt);
}

// Does not check whether the section exists already; SJA_IDausJahrUndAbschnitt and NachbarSJA_ID
// search first and call this only when they find nothing.
int TSJA_Verwalter::SchuljahresabschnittAnlegen(int jahr, int abschnitt)
{
    m_message.clear();
    if (!m_connection || !m_connection->isOpen()) {
        m_message = QStringLiteral("Keine Verbindung zur Datenbank");
        return 0;
    }
    // The insert and the relinking belong together: a failure leaves the chain as it was.
    const bool own = !m_connection->inTransaction();
    // Stays null when the caller already has a transaction open; the caller then decides about
    // commit and rollback. An own transaction that is left through one of the early returns is
    // rolled back when this pointer goes out of scope.
    std::unique_ptr<db::Transaction> transaction;
    if (own) {
        transaction = std::make_unique<db::Transaction>(*m_connection);
        if (!transaction->isActive()) {
            m_message = m_connection->lastErrorText();
            return 0;
        }
    }
    // Returns 0 so that each error exit can store its text and leave with the failure value in one
    // statement.
    auto fail = [this](const QString &message) {
        m_message = message;
        return 0;
    };

    // The inner block ends the insert statement's life before the chain is read and updated.
    int newId = 0;
    {
        auto insert = m_connection->prepare(
            QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (?, ?)"));
        if (!insert)
            return fail(m_connection->lastErrorText());
        insert->bindAll({jahr, abschnitt});
        if (!insert->exec())
            return fail(insert->error().message);
        newId = int(insert->lastInsertId());
    }
    // The whole chain is read after the insert, so the new row already stands in its place. ID as
    // the last sort key keeps the order definite even if a year and section occur twice.
    db::ResultSet rows;
    if (!m_connection->select(QStringLiteral("select ID, VorigerAbschnitt_ID, FolgeAbschnitt_ID from "
                                             "Schuljahresabschnitte order by Jahr, Abschnitt, ID"),
                              rows))
        return fail(m_connection->lastErrorText());
    const int n = int(rows.rows.size());
    // With IDs 5, 6 and 9 in list order and 9 just added, row 5 already links to 6 and is skipped,
    // row 6 gets 5 and 9, and row 9 gets 6 and null. A section inserted in the middle changes
    // itself and its two neighbours in the same way.
    for (int i = 0; i < n; ++i) {
        const QVariantList &row = rows.rows.at(i);
        const QVariant prev = i > 0 ? rows.rows.at(i - 1).at(0) : QVariant();
        const QVariant next = i + 1 < n ? rows.rows.at(i + 1).at(0) : QVariant();
        // A null link and the end of the chain both become an invalid QVariant, and IDs on both
        // sides become 64-bit integers, so the comparison does not depend on the type in which the
        // database delivered them.
        const bool samePrev =
            db::sameValue(row.at(1).isNull() ? QVariant() : QVariant(row.at(1).toLongLong()),
                          prev.isValid() ? QVariant(prev.toLongLong()) : QVariant());
        const bool sameNext =
            db::sameValue(row.at(2).isNull() ? QVariant() : QVariant(row.at(2).toLongLong()),
                          next.isValid() ? QVariant(next.toLongLong()) : QVariant());
        if (samePrev && sameNext)
            continue;
        // Only rows whose links differ are written. An invalid prev or next stands for no
        // neighbour at that end of the chain.
        if (!m_connection->execute(QStringLiteral("update Schuljahresabschnitte set VorigerAbschnitt_ID=?, "
                                                  "FolgeAbschnitt_ID=? where ID=?"),
                                   {prev, next, row.at(0)}))
            return fail(m_connection->lastErrorText());
    }
    if (own && !transaction->commit())
        return fail(m_connection->lastErrorText());
    // The own transaction object is released before the list is read again; in a joined
    // transaction the pointer is null and this does nothing.
    transaction.reset();
    reopen();
    // Reopening lost the cursor position, so it is put on the new section for callers that read on
    // from Datenquelle().
    if (m_list && m_list->isActive())
        m_list->locate(QStringLiteral("ID"), newId);
    return newId;
}

// Also 0 without an open connection, so 0 alone does not prove that the section has no visible
// classes.
int TSJA_Verwalter::SichtbareKlassen(int sjaId)
{
    if (!m_connection || !m_connection->isOpen())
        return 0;
    return m_connection
        ->scalar(QStringLiteral("select count(ID) as Anzahl from Klassen where Sichtbar=? and "
                                "Schuljahresabschnitts_ID=?"),
                 {QStringLiteral("+"), sjaId})
        .toInt();
}

namespace {

QString plus()
{
    return QStringLiteral("+");
}

// Copies rows of one table field by field by column name: every column the row and the table
// share, except the key and the columns set anew; the database gives the key.
class RowCopier
{
public:
    // Builds one insert statement for the table from the columns of source. Only the column layout
    // of source is used here, so rows passed to copy() later must come from a result with the same
    // column order.
    RowCopier(db::Connection &c, const QString &table, const db::ResultSet &source,
              const QStringList &setColumns)
        : m_c(c), m_table(table)
    {
        // Names are compared in lower case throughout, because the spelling in the result and in
        // the table may differ.
        QSet<QString> stored;
        for (const db::ColumnInfo &col : c.columns(table))
            stored.insert(col.name.toLower());
        // The key and the columns set anew must not be taken from the source row, or they would
        // appear twice in the insert or carry the old ID along.
        QSet<QString> skip{QStringLiteral("id")};
        for (const QString &col : setColumns)
            skip.insert(col.toLower());
        QStringList names;
        for (int i = 0; i < source.columns.size(); ++i) {
            const QString name = source.columns.at(i).name;
            if (skip.contains(name.toLower()) || !stored.contains(name.toLower()))
                continue;
            skip.insert(name.toLower()); // a column named twice in the result is copied once
            names << name;
            m_sourceIndex << i;
        }
        // Columns the table does not have are dropped, so one list can serve several tables: the
        // side tables of the teachers are all given Abschnitt_ID, Jahr and Abschnitt, and each
        // takes those it has.
        for (const QString &col : setColumns) {
            if (stored.contains(col.toLower())) {
                names << col;
                m_setColumns << col;
            }
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        m_sql = QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }

    // Inserts a copy of the row with the columns set anew (by name); the new ID, 0 after a
    // failure (message()).
    int copy(const QVariantList &row, const QVariantMap &set)
    {
        // Prepared at the first copy and then reused, so a copier that never gets a row prepares
        // nothing.
        if (!m_statement) {
            m_statement = m_c.prepare(m_sql);
            if (!m_statement) {
                m_message = m_c.lastErrorText();
                return 0;
            }
        }
        m_statement->reset();
        // The order of binding must match the column list built in the constructor: first the
        // copied columns, then those set anew.
        int index = 0;
        for (int i : m_sourceIndex)
            m_statement->bind(index++, row.at(i));
        // Keys of set must be spelled exactly as in setColumns, since the map lookup is
        // case-sensitive; a missing key yields an invalid QVariant instead of a value.
        for (const QString &col : m_setColumns)
            m_statement->bind(index++, set.value(col));
        if (!m_statement->exec()) {
            m_message = m_statement->error().message;
            return 0;
        }
        return int(m_statement->lastInsertId());
    }

    const QString &message() const { return m_message; }

private:
    db::Connection &m_c;
    QString m_table;
    QString m_sql;
    // Positions in the source row, in the order of the first placeholders of m_sql.
    QList<int> m_sourceIndex;
    QStringList m_setColumns;
    std::unique_ptr<db::Statement> m_statement;
    QString m_message;
};

// An unknown column gives an invalid QVariant, which callers then read as 0 or as empty text. The
// row number must be in range.
QVariant cell(const db::ResultSet &rs, int row, const QString &column)
{
    const int i = rs.indexOf(column);
    return i < 0 ? QVariant() : rs.rows.at(row).at(i);
}

} // namespace

// One operation's transaction: begun when none is open, otherwise the operation joins the open
// one and leaves commit and rollback to its owner.
class TSJA_Verwalter::Vorgang
{
public:
    // The constructor cannot return a failure, so callers must ask ok() before the first step.
    // Clearing the message here matters too, because fail() keeps only the first text recorded.
    Vorgang(TSJA_Verwalter &owner, const QString &schritt) : m_owner(owner), m_schritt(schritt)
    {
        m_owner.m_message.clear();
        db::Connection *c = owner.m_connection;
        if (!c || !c->isOpen()) {
            m_owner.m_message = QStringLiteral("Keine Verbindung zur Datenbank");
            return;
        }
        if (!c->inTransaction()) {
            m_transaction = std::make_unique<db::Transaction>(*c);
            if (!m_transaction->isActive()) {
                fail(c->lastErrorText());
                return;
            }
        }
        // the copies run the same statements per class and teacher: each is prepared once
        m_kept = std::make_unique<db::StatementCache>(*c);
        m_ok = true;
    }
    ~Vorgang()
    {
        // An own transaction not committed rolls back here.
        if (m_transaction && m_transaction->isActive()) {
            // The rollback has to happen before the list is read again; left to the member's own
            // destruction, it would come after reopen() and the list could still show rows that
            // are about to vanish.
            m_transaction.reset();
            m_owner.reopen();
        }
    }
    bool ok() const { return m_ok; }
    // Names the step in a failure's message.
    void schritt(const QString &text) { m_schritt = text; }
    db::Connection &conn() { return *m_owner.m_connection; }
    // Records the database's message with the step; always false.
    bool fail(const QString &message, const QString &detail = QString())
    {
        m_ok = false;
        // The first failure is the cause, so later ones do not overwrite it. With step
        // "Klassenlehrer kopieren" and detail "Klasse 5A" the text becomes "Klassenlehrer kopieren
        // (Klasse 5A): " followed by the database's message.
        if (m_owner.m_message.isEmpty()) {
            QString text = m_schritt;
            if (!detail.isEmpty())
                text += QStringLiteral(" (%1)").arg(detail);
            m_owner.m_message = text + QStringLiteral(": ") + message;
        }
        return false;
    }
    bool select(const QString &sql, db::ResultSet &rs, const QVariantList &params)
    {
        if (conn().select(sql, rs, params))
            return true;
        return fail(conn().lastErrorText());
    }
    bool execute(const QString &sql, const QVariantList &params, const QString &detail = QString())
    {
        if (conn().execute(sql, params))
            return true;
        return fail(conn().lastErrorText(), detail);
    }
    // Refuses after any recorded failure. In a joined transaction it returns true without
    // committing, so the rows become permanent only when the owner commits.
    bool commit()
    {
        if (!m_ok)
            return false;
        if (m_transaction && !m_transaction->commit())
            return fail(conn().lastErrorText());
        return true;
    }

private:
    TSJA_Verwalter &m_owner;
    QString m_schritt;
    // Members are destroyed in reverse order, so the transaction ends before this cache is
    // released.
    std::unique_ptr<db::StatementCache> m_kept;
    std::unique_ptr<db::Transaction> m_transaction;
    bool m_ok = false;
};

bool TSJA_Verwalter::AbschnittsdatenVorhanden(int sjaId)
{
    return SichtbareKlassen(sjaId) > 0;
}

void TSJA_Verwalter::ListeNeuLesen()
{
    reopen();
}

// Prefers the loaded school object and otherwise reads the school's table, with sfG when that
// fails or is empty. The second way needs m_connection to be set; klassenKopieren gets here only
// after Vorgang has checked it.
TSchulForm TSJA_Verwalter::schulform()
{
    if (EigeneSchuleObj)
        return EigeneSchuleObj->SF();
    db::ResultSet rs;
    if (!m_connection->select(QStringLiteral("select SchulformKrz, SchulformNr from EigeneSchule"), rs) ||
        rs.rows.isEmpty())
        return sfG;
    return TEigeneSchule::SchulformAusKrz(rs.rows.at(0).at(0).toString(), rs.rows.at(0).at(1).toString());
}

bool TSJA_Verwalter::KlassenAnlegen(int quellSJA_ID, int zielSJA_ID)
{
    Vorgang v(*this, QStringLiteral("Klassen kopieren"));
    if (!v.ok() || !klassenKopieren(v, quellSJA_ID, zielSJA_ID))
        return false;
    return v.commit();
}

// Shared by KlassenAnlegen and SchuljahresabschnittsdatenAnlegen; the commit is left to them so
// that all steps of an operation succeed or fail together.
bool TSJA_Verwalter::klassenKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID)
{
    const QString sql =
        QStringLiteral("select * from Klassen where Schuljahresabschnitts_ID=? order by Klasse");
    db::ResultSet ziel;
    if (!v.select(sql, ziel, {zielSJA_ID}))
        return false;
    // One class of any kind in the target, visible or not, makes the whole step count as done;
    // missing classes are not filled in singly. AbschnittsdatenVorhanden, in contrast, looks at
    // visible classes only.
    if (!ziel.rows.isEmpty())
        return true;
    db::ResultSet quelle;
    if (!v.select(sql, quelle, {quellSJA_ID}))
        return false;
    const bool wb = schulform() == sfWB;
    RowCopier copier(v.conn(), QStringLiteral("Klassen"), quelle, {"Schuljahresabschnitts_ID", "SommerSem"});
    QSet<QString> names;
    for (int r = 0; r < quelle.rows.size(); ++r) {
        const QString klasse = cell(quelle, r, QStringLiteral("Klasse")).toString();
        // Only the first of several classes with the same name.
        if (names.contains(klasse))
            continue;
        names.insert(klasse);
        // For a Weiterbildungskolleg "+" turns into "-" and anything else, an empty value
        // included, into "+". Other school forms keep the source's value.
        QVariant sommerSem = cell(quelle, r, QStringLiteral("SommerSem"));
        // Each term of a Weiterbildungskolleg alternates between winter and summer term.
        if (wb)
            sommerSem = sommerSem.toString() == plus() ? QStringLiteral("-") : plus();
        if (copier.copy(quelle.rows.at(r),
                        {{"Schuljahresabschnitts_ID", zielSJA_ID}, {"SommerSem", sommerSem}}) == 0)
            return v.fail(copier.message(), QStringLiteral("Klasse %1").arg(klasse));
    }
    return true;
}

// The classes of a term by name (the first of a name counts) and by ID.
struct TSJA_Verwalter::Klassen
{
    // Holds the lowest ID for each name, because klassenLesen reads by name and then ID and keeps
    // the first; nameAusId holds all classes, duplicates included.
    QHash<QString, int> idAusName;
    QHash<int, QString> nameAusId;
    db::ResultSet rows; // ID, Klasse, FKlasse ordered by Klasse
};

bool TSJA_Verwalter::klassenLesen(Vorgang &v, int sjaId, Klassen &out)
{
    if (!v.select(QStringLiteral("select ID, Klasse, FKlasse from Klassen where Schuljahresabschnitts_ID=? "
                                 "order by Klasse, ID"),
                  out.rows, {sjaId}))
        return false;
    for (const QVariantList &row : out.rows.rows) {
        const QString name = row.at(1).toString();
        if (!out.idAusName.contains(name))
            out.idAusName.insert(name, row.at(0).toInt());
        out.nameAusId.insert(row.at(0).toInt(), name);
    }
    return true;
}

// The order of the steps matters: teachers and department links need the target's classes, and the
// links also need the target's departments. The classes are read again after copying because that
// is how the IDs of the new ones become known.
bool TSJA_Verwalter::SchuljahresabschnittsdatenAnlegen(int quellSJA_ID, int zielSJA_ID)
{
    Vorgang v(*this, QStringLiteral("Klassen kopieren"));
    if (!v.ok() || !klassenKopieren(v, quellSJA_ID, zielSJA_ID))
        return false;
    Klassen quelle, ziel;
    if (!klassenLesen(v, quellSJA_ID, quelle) || !klassenLesen(v, zielSJA_ID, ziel))
        return false;
    v.schritt(QStringLiteral("Klassenlehrer kopieren"));
    if (!klassenlehrerKopieren(v, quelle, ziel))
        return false;
    v.schritt(QStringLiteral("Abteilungen kopieren"));
    QHash<int, QString> quellAbteilungen;
    QHash<QString, int> zielAbteilungen;
    if (!abteilungenKopieren(v, quellSJA_ID, zielSJA_ID, quellAbteilungen, zielAbteilungen))
        return false;
    v.schritt(QStringLiteral("Klassen der Abteilungen kopieren"));
    if (!abteilungsKlassenKopieren(v, quellSJA_ID, zielSJA_ID, quelle, ziel, quellAbteilungen,
                                   zielAbteilungen))
        return false;
    v.schritt(QStringLiteral("Lehrerabschnittsdaten kopieren"));
    if (!lehrerKopieren(v, quellSJA_ID, zielSJA_ID))
        return false;
    return v.commit();
}

// Adds teachers to classes of the target without removing or reordering those already there. The
// result depends on Jahrgangswechsel, which must be set before the operation starts.
bool TSJA_Verwalter::klassenlehrerKopieren(Vorgang &v, const Klassen &quelle, const Klassen &ziel)
{
    for (const QVariantList &klasse : quelle.rows.rows) {
        const int quellId = klasse.at(0).toInt();
        const QString name = klasse.at(1).toString();
        const QString fklasse = klasse.at(2).toString();
        // In a year change the teachers go with their class into its follow-up class; a missing
        // follow-up class gets none (the class of the same name is not taken instead).
        const QString zielName = Jahrgangswechsel && !fklasse.isEmpty() && fklasse != name ? fklasse : name;
        // An unknown name gives 0, which no stored class is expected to have as its ID.
        const int zielId = ziel.idAusName.value(zielName);
        if (zielId == 0)
            continue;
        // The target's teachers are read anew for each source class. If 5A and 5B both lead into
        // 6A, the second pass sees the teachers the first one added and does not insert them
        // twice.
        db::ResultSet lehrer, vorhanden;
        if (!v.select(QStringLiteral("select Lehrer_ID, Reihenfolge from KlassenLehrer where Klassen_ID=? "
                                     "order by Reihenfolge, Lehrer_ID"),
                      lehrer, {quellId}) ||
            !v.select(QStringLiteral("select Lehrer_ID from KlassenLehrer where Klassen_ID=?"), vorhanden,
                      {zielId}))
            return false;
        QSet<int> da;
        for (const QVariantList &row : vorhanden.rows)
            da.insert(row.at(0).toInt());
        for (const QVariantList &row : lehrer.rows) {
            if (da.contains(row.at(0).toInt()))
                continue;
            da.insert(row.at(0).toInt());
            if (!v.execute(
                    QStringLiteral("insert into KlassenLehrer (Klassen_ID,Lehrer_ID,Reihenfolge) values "
                                   "(?,?,?)"),
                    {zielId, row.at(0), row.at(1)}, QStringLiteral("Klasse %1").arg(zielName)))
                return false;
        }
    }
    return true;
}

// Besides copying, fills the two maps abteilungsKlassenKopieren needs: quellNamen from source ID
// to name, and zielIds from name to target ID.
bool TSJA_Verwalter::abteilungenKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID,
                                         QHash<int, QString> &quellNamen, QHash<QString, int> &zielIds)
{
    const QString sql = QStringLiteral(
        "select * from EigeneSchule_Abteilungen where Schuljahresabschnitts_ID=? order by Bezeichnung, ID");
    db::ResultSet quelle, ziel;
    if (!v.select(sql, quelle, {quellSJA_ID}) || !v.select(sql, ziel, {zielSJA_ID}))
        return false;
    for (int r = 0; r < ziel.rows.size(); ++r) {
        const QString name = cell(ziel, r, QStringLiteral("Bezeichnung")).toString();
        if (!zielIds.contains(name))
            zielIds.insert(name, cell(ziel, r, QStringLiteral("ID")).toInt());
    }
    RowCopier copier(v.conn(), QStringLiteral("EigeneSchule_Abteilungen"), quelle,
                     {"Schuljahresabschnitts_ID"});
    for (int r = 0; r < quelle.rows.size(); ++r) {
        const QString name = cell(quelle, r, QStringLiteral("Bezeichnung")).toString();
        // Recorded before the check below, so departments that already exist in the target can be
        // translated as well. Two source departments of the same name end up in one target
        // department.
        quellNamen.insert(cell(quelle, r, QStringLiteral("ID")).toInt(), name);
        if (zielIds.contains(name))
            continue;
        const int id = copier.copy(quelle.rows.at(r), {{"Schuljahresabschnitts_ID", zielSJA_ID}});
        if (id == 0)
            return v.fail(copier.message(), QStringLiteral("Abteilung %1").arg(name));
        zielIds.insert(name, id);
    }
    return true;
}

// Translates each link by name: if department 3 and class 41 have the names of target department 8
// and target class 77, the link (3, 41) becomes (8, 77). Class names are matched unchanged, even
// in a year change.
bool TSJA_Verwalter::abteilungsKlassenKopieren(Vorgang &v, int quellSJA, int zielSJA, const Klassen &quelle,
                                               const Klassen &ziel,
                                               const QHash<int, QString> &quellAbteilungen,
                                               const QHash<QString, int> &zielAbteilungen)
{
    const QString sql = QStringLiteral(
        "select Abteilung_ID, Klassen_ID, Sichtbar from EigeneSchule_Abt_Kl where Klassen_ID in "
        "(select K.ID from Klassen K where K.Schuljahresabschnitts_ID=?) order by ID");
    db::ResultSet links, vorhanden;
    if (!v.select(sql, links, {quellSJA}) || !v.select(sql, vorhanden, {zielSJA}))
        return false;
    QSet<QPair<int, int>> da;
    for (const QVariantList &row : vorhanden.rows)
        da.insert({row.at(0).toInt(), row.at(1).toInt()});
    for (const QVariantList &row : links.rows) {
        // An ID missing from the map yields a null string, which the next lines turn into 0 so
        // that the link is skipped. Links to departments outside the source term drop out this
        // way.
        const QString abteilung = quellAbteilungen.value(row.at(0).toInt());
        const QString klasse = quelle.nameAusId.value(row.at(1).toInt());
        const int zielAbteilung = abteilung.isNull() ? 0 : zielAbteilungen.value(abteilung);
        const int zielKlasse = klasse.isNull() ? 0 : ziel.idAusName.value(klasse);
        if (zielAbteilung == 0 || zielKlasse == 0 || da.contains({zielAbteilung, zielKlasse}))
            continue;
        // Remembering the new pair keeps several source links that translate to the same pair from
        // being inserted more than once.
        da.insert({zielAbteilung, zielKlasse});
        if (!v.execute(
                QStringLiteral("insert into EigeneSchule_Abt_Kl (Abteilung_ID,Sichtbar,Klassen_ID) values "
                               "(?,?,?)"),
                {zielAbteilung, row.at(2), zielKlasse},
                QStringLiteral("Abteilung %1, Klasse %2").arg(abteilung, klasse)))
            return false;
    }
    return true;
}

bool TSJA_Verwalter::LehrerAbschnittsdatenAnlegen(int quellSJA_ID, int zielSJA_ID)
{
    Vorgang v(*this, QStringLiteral("Lehrerabschnittsdaten kopieren"));
    if (!v.ok() || !lehrerKopieren(v, quellSJA_ID, zielSJA_ID))
        return false;
    return v.commit();
}

// Used alone by LehrerAbschnittsdatenAnlegen and as the last step of the full copy. All source
// data is read before the loop, so the number of queries does not grow with the number of
// teachers; only inserts do.
bool TSJA_Verwalter::lehrerKopieren(Vorgang &v, int quellSJA_ID, int zielSJA_ID)
{
    int zielJahr = 0, zielAbschnitt = 0;
    {
        db::ResultSet rs;
        if (!v.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                      {zielSJA_ID}))
            return false;
        if (!rs.rows.isEmpty()) {
            zielJahr = rs.rows.at(0).at(0).toInt();
            zielAbschnitt = rs.rows.at(0).at(1).toInt();
        }
    }
    db::ResultSet lehrer, quelle, ziel;
    if (!v.select(QStringLiteral("select ID, Kuerzel from K_Lehrer where Sichtbar=? order by ID"), lehrer,
                  {plus()}))
        return false;
    const QString sql =
        QStringLiteral("select * from LehrerAbschnittsdaten where Schuljahresabschnitts_ID=? order by ID");
    if (!v.select(sql, quelle, {quellSJA_ID}) || !v.select(sql, ziel, {zielSJA_ID}))
        return false;
    // Teachers who already have a row in the target are left out entirely, so neither that row nor
    // its side rows are changed or completed.
    QSet<int> da;
    for (int r = 0; r < ziel.rows.size(); ++r)
        da.insert(cell(ziel, r, QStringLiteral("Lehrer_ID")).toInt());
    QHash<int, int> quellZeile; // teacher -> row in quelle (the first)
    // Runs backwards because insert replaces an earlier entry: if rows 2 and 5 belong to one
    // teacher, 5 is stored first and 2 then overwrites it, leaving the row with the lowest ID.
    for (int r = quelle.rows.size() - 1; r >= 0; --r)
        quellZeile.insert(cell(quelle, r, QStringLiteral("Lehrer_ID")).toInt(), r);

    // The copied rows belong to the target term: its Jahr and Abschnitt replace the source's.
    const QVariantMap zielTerm{{"Jahr", zielJahr}, {"Abschnitt", zielAbschnitt}};
    RowCopier copier(v.conn(), QStringLiteral("LehrerAbschnittsdaten"), quelle,
                     {"Schuljahresabschnitts_ID", "Jahr", "Abschnitt"});
    const QStringList nebenTabellen{"LehrerAnrechnung", "LehrerEntlastung", "LehrerMehrleistung",
                                    "LehrerFunktionen"};
    // Each side table's rows of the source term at once, by teacher section in their order.
    struct Neben
    {
        db::ResultSet zeilen;
        QHash<int, QList<int>> jeAbschnitt;
        std::unique_ptr<RowCopier> copier;
    };
    std::vector<Neben> neben(nebenTabellen.size());
    for (qsizetype t = 0; t < nebenTabellen.size(); ++t) {
        Neben &n = neben[size_t(t)];
        if (!v.select(QStringLiteral("select N.* from %1 N, LehrerAbschnittsdaten L where "
                                     "L.ID=N.Abschnitt_ID and L.Schuljahresabschnitts_ID=? order by N.ID")
                          .arg(nebenTabellen.at(t)),
                      n.zeilen, {quellSJA_ID}))
            return false;
        // Abschnitt_ID refers to a teacher's row in LehrerAbschnittsdaten, as the join above
        // shows, not to the term itself.
        const int abschnitt = n.zeilen.indexOf(QStringLiteral("Abschnitt_ID"));
        for (int r = 0; r < n.zeilen.rows.size(); ++r)
            n.jeAbschnitt[n.zeilen.rows.at(r).at(abschnitt).toInt()] << r;
        // Without rows the copier stays null. That is sound because jeAbschnitt is then empty too
        // and the copy loop below never reaches it.
        if (!n.zeilen.rows.isEmpty())
            n.copier = std::make_unique<RowCopier>(v.conn(), nebenTabellen.at(t), n.zeilen,
                                                   QStringList{"Abschnitt_ID", "Jahr", "Abschnitt"});
    }
    for (const QVariantList &l : lehrer.rows) {
        const int lehrerId = l.at(0).toInt();
        const QString kuerzel = l.at(1).toString();
        if (da.contains(lehrerId))
            continue;
        da.insert(lehrerId);
        const auto it = quellZeile.constFind(lehrerId);
        // A teacher without source data gets a row with only the teacher and the term, and there
        // are no side rows to bring along.
        if (it == quellZeile.constEnd()) {
            if (!v.execute(
                    QStringLiteral("insert into LehrerAbschnittsdaten (Lehrer_ID,Schuljahresabschnitts_ID) "
                                   "values (?,?)"),
                    {lehrerId, zielSJA_ID}, QStringLiteral("Lehrer %1").arg(kuerzel)))
                return false;
            continue;
        }
        QVariantMap set = zielTerm;
        set.insert(QStringLiteral("Schuljahresabschnitts_ID"), zielSJA_ID);
        const int neu = copier.copy(quelle.rows.at(*it), set);
        if (neu == 0)
            return v.fail(copier.message(), QStringLiteral("Lehrer %1").arg(kuerzel));
        // The side rows hang on the old row's ID: alt finds them and neu replaces it in the
        // copies. This is why the main row has to be inserted first.
        const int alt = cell(quelle, *it, QStringLiteral("ID")).toInt();
        QVariantMap nebenSet = zielTerm;
        nebenSet.insert(QStringLiteral("Abschnitt_ID"), neu);
        for (qsizetype t = 0; t < nebenTabellen.size(); ++t) {
            Neben &n = neben[size_t(t)];
            for (int r : n.jeAbschnitt.value(alt))
                if (n.copier->copy(n.zeilen.rows.at(r), nebenSet) == 0)
                    return v.fail(n.copier->message(),
                                  QStringLiteral("Lehrer %1, %2").arg(kuerzel, nebenTabellen.at(t)));
        }
    }
    return true;
}
