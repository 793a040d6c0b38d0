/*
 * Holds the program's provider object and the query helpers around it. The constructor ties
 * conTessil to a connector, whose callbacks pass proxy data, server and schema on to an optional
 * server client. Statements run through the SafeSQL methods, which return false and add a line to
 * LastSQLError on failure, while CommitType decides where a new transaction begins.
 * AbfrageAnProvIDerAnpassen fits the student and teacher statements to the database kind and uses
 * FeldAnlegen to give the data set the field types the result needs.
 */
#include "core/db/provider.h"

#include <QDateTime>
#include <QLocale>

#include "core/db/connector.h"
#include "core/db/dataset.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/startmodules.h"

TdmProvider *dmProvider = nullptr;

namespace {
TdmProvider::ServerClientFactory &serverClientFactory()
{
    // A static inside the function is constructed at the first call, so a factory can be installed
    // during static initialisation without depending on the order of the source files.
    static TdmProvider::ServerClientFactory f;
    return f;
}
const QString ErrorClass = QStringLiteral("EDatabaseError");
} // namespace

const char *const DatenschutzHinweisText =
    "Die automatische Verarbeitung von personenbezogenen Daten von Schülerinnen und Schülern und "
    "Erziehungsberechtigten muss zur Erfüllung der den Schulen durch Rechtsvorschrift übertragenen Aufgaben "
    "erforderlich sein bzw. die Betroffene bzw. der Betroffene hat im Einzelfall schriftlich in die "
    "Datenverarbeitung eingewilligt. Dies ist bei der Wahl neuer Kategorien zu berücksichtigen. Die Art der "
    "gespeicherten Daten (Kategorien) ist dem zuständigen behördlichen Datenschutzbeauftragten zur Aufnahme "
    "in "
    "das Verfahrensverzeichnis anzuzeigen. Personenbezogene Daten sind zu löschen, wenn ihre Kenntnis für "
    "die "
    "Aufgabenerfüllung nicht mehr erforderlich ist. § 9 Abs. 2 Satz 2 VO-DV I";

TdmProvider *createDmProvider()
{
    if (!dmProvider)
        dmProvider = new TdmProvider;
    return dmProvider;
}

void destroyDmProvider()
{
    delete dmProvider;
    dmProvider = nullptr;
}

TESSIL_START_MODULE("TdmProvider", [] { createDmProvider(); }, destroyDmProvider);

// Has to run before createDmProvider: the constructor asks the factory once, and a factory set
// later has no effect on an existing provider.
void TdmProvider::setServerClientFactory(ServerClientFactory factory)
{
    serverClientFactory() = std::move(factory);
}

TdmProvider::TdmProvider()
{
    // Place of the administration-server client: made here, fed after every connect.
    if (serverClientFactory())
        m_serverClient = serverClientFactory()();
    CommitType = CT_COMMIT;
    conTessil.close();
    m_connector = std::make_unique<TTessilConnector>(&conTessil);
    // Both callbacks capture this and look at m_serverClient when they run, not when they are set,
    // so they also work without a client.
    m_connector->onProxyData = [this](const QString &host, const QString &user, int port,
                                      const QString &password) {
        if (m_serverClient)
            m_serverClient->setProxyData(host, user, port, password);
    };
    m_connector->onConnected = [this] { conTessilAfterConnect(); };
    CurrentConnection = &conTessil;
}

TdmProvider::~TdmProvider()
{
    // The connector was given the address of conTessil and calls back into this object, so it goes
    // before the connections are closed.
    m_serverClient.reset();
    m_connector.reset();
    conTest.close();
    conTessil.close();
}

void TdmProvider::conTessilAfterConnect()
{
    if (!m_serverClient)
        return;
    m_serverClient->setServer(m_connector->OvrakServer);
    m_serverClient->setSchema(m_connector->DBSchema);
}

void TdmProvider::logError(const QString &operation, const QString &message)
{
    // Entries add up, separated by CR LF, until ClearSQLErrors. Each one reads: German short date
    // and time, operation, error class, message.
    if (!LastSQLError.isEmpty())
        LastSQLError += QStringLiteral("\r\n");
    LastSQLError += QLocale(QLocale::German).toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                    u' ' + operation + u' ' + ErrorClass + u' ' + message;
}

namespace {

// Replaces every occurrence (without regard to case).
void replaceAll(QString &text, const QString &what, const QString &with)
{
    text.replace(what, with, Qt::CaseInsensitive);
}

// Replaces the first occurrence (without regard to case).
void replaceFirst(QString &text, const QString &what, const QString &with)
{
    const int i = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (i >= 0)
        text.replace(i, what.size(), with);
}

} // namespace

QString TdmProvider::AbfrageAnProvIDerAnpassen(const QString &sql, const QString &table, db::Dataset *dataset)
{
    if (dataset && dataset->isActive())
        dataset->close();
    QString result = sql;
    const bool students = table.compare(u"Schueler", Qt::CaseInsensitive) == 0;
    const bool teachers = table.compare(u"K_Lehrer", Qt::CaseInsensitive) == 0;
    int p = -1;
    QString orderBy;
    if (students) {
        p = sql.toLower().indexOf(QLatin1String("order by"));
        if (p >= 0) {
            orderBy = sql.mid(p);
            // An existing collation is taken out first, so adding it further down cannot double
            // it. "order by Schueler.Name COLLATE utf8mb4_general_ci, Schueler.Vorname" becomes
            // "order by Schueler.Name,Schueler.Vorname" here.
            replaceAll(orderBy, QStringLiteral("COLLATE utf8mb4_general_ci"), QString());
            QStringList parts = orderBy.split(u',');
            for (QString &part : parts)
                part = part.trimmed();
            orderBy = parts.join(u',');
        }
    }
    if (m_connector->DBProviderType == TConnectorProviderType::dbpSQLite) {
        if (students) {
            // SQLite has no MONTH or DAY function. strftime returns text such as '04', and the
            // cast turns it into the number 4.
            replaceAll(result, QStringLiteral("MONTH(Schueler.Geburtsdatum)"),
                       QStringLiteral("cast( strftime( '%m', Geburtsdatum) as integer)"));
            replaceAll(result, QStringLiteral("DAY(Schueler.Geburtsdatum)"),
                       QStringLiteral("cast( strftime( '%d', Geburtsdatum) as integer)"));
            // Type probe: with students the birthday columns are numbers, without, texts.
            QString probe = sql;
            // The probe counts the rows of the same statement: "SELECT Schueler.*, MONTH(...) as
            // Geburtsmonat, DAY(...) as Geburtstag FROM ..." loses both birthday columns, and
            // "Schueler.*," with its comma turns into the count, leaving "SELECT count(
            // Schueler.ID) as Anzahl FROM ...".
            replaceAll(probe, QStringLiteral("MONTH(Schueler.Geburtsdatum) as Geburtsmonat,"), QString());
            replaceAll(probe, QStringLiteral("DAY(Schueler.Geburtsdatum) as Geburtstag"), QString());
            replaceAll(probe, QStringLiteral(",,"), QString());
            replaceAll(probe, QStringLiteral("Schueler.*,"), QStringLiteral("count( Schueler.ID) as Anzahl"));
            db::Query q(&conTessil);
            q.setReadOnly(true);
            q.setSql(probe);
            const bool ok = q.open();
            const bool any = ok && q.findField(QStringLiteral("Anzahl")) &&
                             q.findField(QStringLiteral("Anzahl"))->asInteger() != 0;
            if (!ok)
                logError(QStringLiteral("Error in TdmProvider.AbfrageAnProvIDerAnpassen"), q.lastError());
            // A failed probe is logged and then treated like an empty list, so the fields become
            // texts and the adjusted statement is still returned.
            const db::FieldType t = any ? db::FieldType::Integer : db::FieldType::WideMemo;
            FeldAnlegen(QStringLiteral("Geburtstag"), dataset, db::FieldKind::Data, t);
            FeldAnlegen(QStringLiteral("Geburtsmonat"), dataset, db::FieldKind::Data, t);
        } else if (teachers && dataset) {
            // A NachVorname field that is already a wide memo stays as it is, whatever its kind;
            // FeldAnlegen would replace one that is not a data field.
            const db::Field *f = dataset->findField(QStringLiteral("NachVorname"));
            if (!f || f->dataType() != db::FieldType::WideMemo)
                FeldAnlegen(QStringLiteral("NachVorname"), dataset, db::FieldKind::Data,
                            db::FieldType::WideMemo);
        }
        return result;
    }
    if (students && p >= 0) {
        replaceFirst(orderBy, QStringLiteral("Schueler.Name"),
                     QStringLiteral("Schueler.Name COLLATE utf8mb4_general_ci"));
        replaceFirst(orderBy, QStringLiteral("Schueler.Vorname"),
                     QStringLiteral("Schueler.Vorname COLLATE utf8mb4_general_ci"));
        // With the example above, the new ending is "order by Schueler.Name COLLATE
        // utf8mb4_general_ci,Schueler.Vorname COLLATE utf8mb4_general_ci". Without an ORDER BY
        // neither the text nor the fields are touched.
        result = sql.left(p) + orderBy;
        FeldAnlegen(QStringLiteral("Geburtstag"), dataset, db::FieldKind::Data, db::FieldType::Integer);
        FeldAnlegen(QStringLiteral("Geburtsmonat"), dataset, db::FieldKind::Data, db::FieldType::Integer);
    }
    return result;
}

// The fallback to CurrentConnection is taken at the time of the call; a later switch does not move
// the query. The caller owns the result.
std::unique_ptr<db::Query> TdmProvider::GetDataset(db::Connection *connection)
{
    return std::make_unique<db::Query>(connection ? connection : CurrentConnection);
}

// Returns the query even when opening failed, so the caller has to check isActive() or
// LastSQLError before reading rows.
std::unique_ptr<db::Query> TdmProvider::GetDataset(const QString &sql, db::Connection *connection)
{
    auto q = GetDataset(connection);
    SafeSQL_Open(q.get(), sql);
    return q;
}

bool TdmProvider::SafeSQL_Open(db::Query *query)
{
    if (!query)
        return false;
    if (query->isActive())
        query->close();
    if (query->open())
        return true;
    logError(QStringLiteral("Error in SafeSQL_Open"), query->lastError());
    return false;
}

bool TdmProvider::SafeSQL_Open(db::Query *query, const QString &sql)
{
    if (!query)
        return false;
    query->setSql(sql);
    return SafeSQL_Open(query);
}

// Ends a transaction that is still open, by commit or rollback as commitFirst says, because the
// new one must not take in older work. A new one is begun here under CT_COMMIT; under
// CT_COMMITRETAINING the begin follows directly after each commit or rollback instead. Without a
// connection argument this acts on conTessil, not on CurrentConnection.
bool TdmProvider::StArtTransaction(bool commitFirst, db::Connection *connection)
{
    db::Connection *c = connection ? connection : &conTessil;
    // acts on the connection it is given
    if (c->inTransaction()) {
        if (!(commitFirst ? c->commit() : c->rollback())) {
            logError(QStringLiteral("Error in TdmProvider.StArtTransaction"), c->lastErrorText());
            return false;
        }
    }
    if (CommitType == CT_COMMIT && !c->begin()) {
        logError(QStringLiteral("Error in TdmProvider.StArtTransaction"), c->lastErrorText());
        return false;
    }
    return true;
}

bool TdmProvider::CommitTransaction(db::Connection *connection)
{
    db::Connection *c = connection ? connection : &conTessil;
    if (!c->commit()) {
        logError(QStringLiteral("Error in TdmProvider.CommitTransaction"), c->lastErrorText());
        return false;
    }
    // In this mode the connection goes straight into its next transaction. If that begin fails the
    // result is false although the commit itself has gone through.
    if (CommitType == CT_COMMITRETAINING && !c->begin()) {
        logError(QStringLiteral("Error in TdmProvider.CommitTransaction"), c->lastErrorText());
        return false;
    }
    return true;
}

bool TdmProvider::RollbackTransaction(db::Connection *connection)
{
    db::Connection *c = connection ? connection : &conTessil;
    if (!c->rollback()) {
        logError(QStringLiteral("Error in TdmProvider.RollbackTransaction"), c->lastErrorText());
        return false;
    }
    if (CommitType == CT_COMMITRETAINING && !c->begin()) {
        logError(QStringLiteral("Error in TdmProvider.RollbackTransaction"), c->lastErrorText());
        return false;
    }
    return true;
}

// With startTransaction, work still pending on the connection is committed first, so it is outside
// the reach of a later rollback. With commit, the commit happens when a transaction is open,
// whether it was begun here or by the caller.
bool TdmProvider::SafeSQL_Execute(db::Query *query, bool startTransaction, bool commit)
{
    if (!query)
        return false;
    db::Connection *c = query->connection() ? query->connection() : CurrentConnection;
    bool started = false;
    if (startTransaction) {
        if (!StArtTransaction(true, c))
            return false;
        started = true;
    }
    if (!query->execSql()) {
        // Only a transaction begun by this call is rolled back; one the caller opened earlier
        // stays open for the caller to decide.
        if (started && c->inTransaction())
            c->rollback();
        logError(QStringLiteral("Error in TdmProvider.SafeSQL_Execute"), query->lastError());
        return false;
    }
    if (commit && c->inTransaction())
        return CommitTransaction(c);
    return true;
}

bool TdmProvider::SafeSQL_Execute(const QString &sql, bool startTransaction, bool commit)
{
    db::Query q(CurrentConnection);
    q.setSql(sql);
    return SafeSQL_Execute(&q, startTransaction, commit);
}

db::Field *FeldAnlegen(const QString &fieldName, db::Dataset *dataset, db::FieldKind kind, db::FieldType type)
{
    if (!dataset)
        return nullptr;
    // Every type other than Integer ends up as a wide memo, so the comparison with an existing
    // field has to use this mapped type, not the requested one.
    const db::FieldType t = type == db::FieldType::Integer ? db::FieldType::Integer : db::FieldType::WideMemo;
    if (db::Field *existing = dataset->findField(fieldName)) {
        if (existing->dataType() == t && existing->kind() == kind)
            return existing;
        // The data set cannot drop one field: rebuild its list with the new field in place.
        if (dataset->isActive())
            dataset->close();
        struct Def
        {
            QString name;
            db::FieldType type;
            int size;
            db::FieldKind kind;
            bool required, readOnly, visible;
            QString label;
            QString keyFields, lookupKeyFields, lookupResultField;
            db::Dataset *lookupDataset;
            db::Field::Handler onChange, onValidate;
        };
        // The definitions are copied by value because clearFields() takes away the Field objects
        // they come from. Pointers to fields fetched before this call must be fetched again
        // afterwards.
        QList<Def> defs;
        for (int i = 0; i < dataset->fieldCount(); ++i) {
            const db::Field *f = dataset->field(i);
            defs.append({f->fieldName(), f->dataType(), f->size(), f->kind(), f->isRequired(),
                         f->isReadOnly(), f->isVisible(), f->displayLabel(), f->keyFields(),
                         f->lookupKeyFields(), f->lookupResultField(), f->lookupDataset(), f->onChange,
                         f->onValidate});
        }
        dataset->clearFields();
        db::Field *created = nullptr;
        for (const Def &d : defs) {
            const bool replaced = d.name.compare(fieldName, Qt::CaseInsensitive) == 0;
            db::Field *f = nullptr;
            if (replaced) {
                // The new field takes the old one's place in the order but starts with default
                // settings: label, flags and handlers of the replaced field are not carried over.
                f = created = dataset->addField(fieldName, t, 0, kind);
                continue;
            }
            if (d.kind == db::FieldKind::Lookup)
                f = dataset->addLookupField(d.name, d.type, d.size, d.keyFields, d.lookupDataset,
                                            d.lookupKeyFields, d.lookupResultField);
            else
                f = dataset->addField(d.name, d.type, d.size, d.kind);
            f->setRequired(d.required);
            f->setReadOnly(d.readOnly);
            f->setVisible(d.visible);
            // A label equal to the field name is not set explicitly.
            if (d.label != d.name)
                f->setDisplayLabel(d.label);
            f->onChange = d.onChange;
            f->onValidate = d.onValidate;
        }
        return created;
    }
    return dataset->addField(fieldName, t, 0, kind);
}

void QueryNeuOeffnen(db::Query *query)
{
    if (!query)
        return;
    if (query->isActive())
        query->close();
    // Unlike SafeSQL_Open, a failure is not written to LastSQLError; it has to be read from the
    // query itself.
    query->open();
}

void QueryNeuLaden(db::Query *query)
{
    QueryNeuOeffnen(query);
}

void QuerySQLSetzen(db::Query *query, const QString &sql)
{
    if (query)
        query->setSql(sql);
}

QString QuerySQLHolen(const db::Query *query)
{
    return query ? query->sql() : QString();
}

QVariant TQueryParam::Value() const
{
    return m_query ? m_query->param(m_name) : QVariant();
}

void TQueryParam::setValue(const QVariant &value)
{
    if (m_query)
        m_query->setParam(m_name, value);
}

// The index counts distinct names, not placeholders: in "a=:x or b=:x or c=:y" index 0 is x and
// index 1 is y. The returned object keeps a plain pointer, so the query must outlive it.
TQueryParam QueryParam(db::Query *query, int index)
{
    if (!query)
        return {};
    const QStringList names = query->paramNames();
    if (index < 0 || index >= names.size())
        return {};
    return TQueryParam(query, names.at(index));
}

void PostWennBearbeitet(db::Dataset *dataset)
{
    if (dataset &&
        (dataset->state() == db::DatasetState::Edit || dataset->state() == db::DatasetState::Insert))
        dataset->post();
}

void AppendWithSeparator(QString &list, QChar character, const QString &text)
{
    // "a" with ';' and "b" gives "a;b". The separator depends on the list alone, so an empty text
    // added to "a" gives "a;".
    if (!list.isEmpty())
        list += character;
    list += text;
}

bool DatenschutzHinweisStartflag = false;

bool DatenschutzHinweisZeigen()
{
    util::MessageDialog(QString::fromUtf8(DatenschutzHinweisText),
                        DatenschutzHinweisStartflag ? util::mtCustom : util::mtInformation, util::mbOK);
    return true;
}
