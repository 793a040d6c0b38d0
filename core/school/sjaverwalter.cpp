#include "core/school/sjaverwalter.h"

#include <QVariantList>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/startmodules.h"

TSJA_Verwalter *SJA_Verwalter = nullptr;

TSJA_Verwalter *createSJA_Verwalter()
{
    if (!SJA_Verwalter)
        SJA_Verwalter = new TSJA_Verwalter();
    return SJA_Verwalter;
}

void destroySJA_Verwalter()
{
    delete SJA_Verwalter;
    SJA_Verwalter = nullptr;
}

TESSIL_START_MODULE(
    "uSchuljahresabschnitte", [] { createSJA_Verwalter(); }, destroySJA_Verwalter);

namespace {

const QString kListSql = QStringLiteral("select * from Schuljahresabschnitte order by Jahr, Abschnitt");

int fieldInt(db::Query &q, const char *name)
{
    return q.fieldByName(QString::fromLatin1(name))->asInteger();
}

} // namespace

TSJA_Verwalter::TSJA_Verwalter() = default;
TSJA_Verwalter::~TSJA_Verwalter() = default;

void TSJA_Verwalter::setConnection(db::Connection *connection)
{
    m_connection = connection;
    m_list = std::make_unique<db::Query>(connection);
    m_list->setSql(kListSql);
    if (connection && connection->isOpen() && !m_list->open())
        m_message = m_list->lastError();
}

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

int TSJA_Verwalter::J10A_AusSJA_ID(int sjaId)
{
    int jahr = 0, abschnitt = 0;
    JahrUndAbschnittAusSJA_ID(sjaId, jahr, abschnitt);
    return jahr * 10 + abschnitt;
}

int TSJA_Verwalter::SJA_IDausJahrUndAbschnitt(int jahr, int abschnitt)
{
    if (!m_list || !m_list->isActive())
        return 0;
    if (m_list->locate(QStringLiteral("Jahr;Abschnitt"), QVariantList{jahr, abschnitt}))
        return fieldInt(*m_list, "ID");
    return SchuljahresabschnittAnlegen(jahr, abschnitt);
}

int TSJA_Verwalter::NachbarSJA_IDOhneAnlegen(int sjaId, int step)
{
    if (!locate(sjaId))
        return 0;
    const bool moved = step < 0 ? m_list->prior() && !m_list->bof() : m_list->next() && !m_list->eof();
    if (!moved)
        return 0;
    const int id = fieldInt(*m_list, "ID");
    return id == sjaId ? 0 : id;
}

int TSJA_Verwalter::NachbarSJA_ID(int sjaId, int step)
{
    if (!locate(sjaId))
        return 0;
    const int found = NachbarSJA_IDOhneAnlegen(sjaId, step);
    if (found != 0)
        return found;
    int jahr = 0, abschnitt = 0;
    JahrUndAbschnittAusSJA_ID(sjaId, jahr, abschnitt);
    // Two sections per year, whatever the school's own setting says.
    if (step < 0) {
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

int TSJA_Verwalter::SchuljahresabschnittAnlegen(int jahr, int abschnitt)
{
    m_message.clear();
    if (!m_connection || !m_connection->isOpen()) {
        m_message = QStringLiteral("Keine Verbindung zur Datenbank");
        return 0;
    }
    // The insert and the relinking belong together: a failure leaves the chain as it was.
    const bool own = !m_connection->inTransaction();
    std::unique_ptr<db::Transaction> transaction;
    if (own) {
        transaction = std::make_unique<db::Transaction>(*m_connection);
        if (!transaction->isActive()) {
            m_message = m_connection->lastErrorText();
            return 0;
        }
    }
    auto fail = [this](const QString &message) {
        m_message = message;
        return 0;
    };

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
    db::ResultSet rows;
    if (!m_connection->select(QStringLiteral("select ID, VorigerAbschnitt_ID, FolgeAbschnitt_ID from "
                                             "Schuljahresabschnitte order by Jahr, Abschnitt, ID"),
                              rows))
        return fail(m_connection->lastErrorText());
    const int n = int(rows.rows.size());
    for (int i = 0; i < n; ++i) {
        const QVariantList &row = rows.rows.at(i);
        const QVariant prev = i > 0 ? rows.rows.at(i - 1).at(0) : QVariant();
        const QVariant next = i + 1 < n ? rows.rows.at(i + 1).at(0) : QVariant();
        const bool samePrev =
            db::sameValue(row.at(1).isNull() ? QVariant() : QVariant(row.at(1).toLongLong()),
                          prev.isValid() ? QVariant(prev.toLongLong()) : QVariant());
        const bool sameNext =
            db::sameValue(row.at(2).isNull() ? QVariant() : QVariant(row.at(2).toLongLong()),
                          next.isValid() ? QVariant(next.toLongLong()) : QVariant());
        if (samePrev && sameNext)
            continue;
        if (!m_connection->execute(QStringLiteral("update Schuljahresabschnitte set VorigerAbschnitt_ID=?, "
                                                  "FolgeAbschnitt_ID=? where ID=?"),
                                   {prev, next, row.at(0)}))
            return fail(m_connection->lastErrorText());
    }
    if (own && !transaction->commit())
        return fail(m_connection->lastErrorText());
    transaction.reset();
    reopen();
    if (m_list && m_list->isActive())
        m_list->locate(QStringLiteral("ID"), newId);
    return newId;
}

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

bool TSJA_Verwalter::KlassenAnlegen(int, int)
{
    return true;
}

bool TSJA_Verwalter::SchuljahresabschnittsdatenAnlegen(int, int)
{
    return true;
}

bool TSJA_Verwalter::LehrerAbschnittsdatenAnlegen(int, int)
{
    return true;
}

bool TSJA_Verwalter::AbschnittsdatenVorhanden(int sjaId)
{
    return SichtbareKlassen(sjaId) > 0;
}

void TSJA_Verwalter::ListeNeuLesen()
{
    reopen();
}
