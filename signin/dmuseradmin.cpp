/*
 * Sets up the queries, the memory table and the data sources of the user administration on one
 * connection. The constructor opens nothing, so callers open what they show. The group query
 * drives the rest: its scroll handler reloads the rights of the current group, and its post and
 * delete handlers assign new IDs and refuse changes by throwing db::DatasetError. One global
 * instance is made on demand and lives until destroyDMUserAdmin.
 */
#include "signin/dmuseradmin.h"

#include <QApplication>
#include <QCursor>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"

TDMUserAdmin *DMUserAdmin = nullptr;

// The connection counts only while no instance exists; a later call returns the existing module
// and ignores its argument. Changing to another connection therefore needs destroyDMUserAdmin
// first.
TDMUserAdmin *createDMUserAdmin(db::Connection *connection)
{
    if (!DMUserAdmin)
        DMUserAdmin = new TDMUserAdmin(connection);
    return DMUserAdmin;
}

// Resetting the pointer lets the next createDMUserAdmin build a new module instead of returning a
// deleted one. Calling this without an instance does nothing.
void destroyDMUserAdmin()
{
    delete DMUserAdmin;
    DMUserAdmin = nullptr;
}

namespace {

db::Query *query(TDMUserAdmin *owner, db::Connection *c, const char *name, const QString &sql)
{
    auto *q = new db::Query(c, owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setSql(sql);
    return q;
}

const QString kGeschuetztText = QStringLiteral(
    "Die Gruppe \"Administrator\" kann weder umbenannt noch gelöscht werden und bleibt Admin-Gruppe.");

} // namespace

// Both conditions must hold: "ADMINISTRATOR" with mark 1 is protected, the same name with mark 0
// is not, nor is a marked group of another name.
bool IstGeschuetzteGruppe(const QString &bezeichnung, int istAdmin)
{
    return istAdmin == 1 && bezeichnung.compare(QLatin1String("Administrator"), Qt::CaseInsensitive) == 0;
}

TDMUserAdmin::TDMUserAdmin(db::Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DMUserAdmin"));
    qryBenutzer = query(this, connection, "qryBenutzer",
                        QStringLiteral("select * from V_BenutzerDetails order by Benutzername"));
    // The accounts change only through the server.
    qryBenutzer->setReadOnly(true);
    // LoginsLaden binds ID; the newest login comes first.
    qryLogins = query(
        this, connection, "qryLogins",
        QStringLiteral("select * from Logins where LI_UserID=:ID order by LI_UserID,LI_LoginTime desc"));
    qryLogins->setReadOnly(true);
    // The one query here that is not read-only. The update table and key field tell it where
    // edited group rows are written.
    qryBenutzergruppen = query(this, connection, "qryBenutzergruppen",
                               QStringLiteral("select * from Benutzergruppen order by Bezeichnung"));
    qryBenutzergruppen->setUpdateTable(QStringLiteral("Benutzergruppen"));
    qryBenutzergruppen->setKeyFields(QStringLiteral("ID"));
    qryBenutzergruppenKompetenzen =
        query(this, connection, "qryBenutzergruppenKompetenzen",
              QStringLiteral(
                  "select * from BenutzergruppenKompetenzen\nwhere Gruppe_ID=:GID order by Kompetenz_ID"));
    qryBenutzergruppenKompetenzen->setReadOnly(true);
    // BID has to be set before the query is opened. The join adds the group's name to the
    // membership row.
    qryBenutzergruppenDesBenutzers = query(
        this, connection, "qryBenutzergruppenDesBenutzers",
        QStringLiteral("select BM.*, BG.Bezeichnung \nfrom BenutzergruppenMitglieder BM, Benutzergruppen BG\n"
                       "where BG.ID=BM.Gruppe_ID and BM.Benutzer_ID=:BID\norder by BG.Bezeichnung"));
    qryBenutzergruppenDesBenutzers->setReadOnly(true);

    mtKompGrid = new db::MemTable(this);
    mtKompGrid->setObjectName(QStringLiteral("mtKompGrid"));
    mtKompGrid->addField(QStringLiteral("KG_ID"), db::FieldType::Integer);
    mtKompGrid->addField(QStringLiteral("KG_Bezeichnung"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Kompetenzgruppe"));
    mtKompGrid->addField(QStringLiteral("KO_ID"), db::FieldType::Integer);
    mtKompGrid->addField(QStringLiteral("KO_Bezeichnung"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Kompetenz"));
    mtKompGrid->addField(QStringLiteral("StatusAlt"), db::FieldType::Boolean);
    mtKompGrid->addField(QStringLiteral("StatusNeu"), db::FieldType::Boolean)
        ->setDisplayLabel(QStringLiteral("Erteilt"));

    dsBenutzer = new db::DataSource(qryBenutzer, this);
    dsLogins = new db::DataSource(qryLogins, this);
    dsBenutzergruppen = new db::DataSource(qryBenutzergruppen, this);
    dsKompGrid = new db::DataSource(mtKompGrid, this);

    // Has to come after the queries are created, because the handlers are stored in
    // qryBenutzergruppen.
    GruppenEreignisseSetzen();
}

TDMUserAdmin::~TDMUserAdmin() = default;

// Assigning replaces whatever handlers the group query had, so a second call restores the module's
// own steps after others were put in their place.
void TDMUserAdmin::GruppenEreignisseSetzen()
{
    qryBenutzergruppen->afterScroll = [this](db::Dataset &) { KompetenzenDerGruppeLaden(); };
    qryBenutzergruppen->beforePost = [this](db::Dataset &ds) {
        // The name is required: the lists of groups show nothing else of it.
        if (ds.fieldByName(QStringLiteral("Bezeichnung"))->asString().trimmed().isEmpty())
            throw db::DatasetError(QStringLiteral("Die Benutzergruppe braucht einen Namen."));
        // The old values decide whether the group is protected, the new ones whether the edit may
        // pass. Changing "Administrator" to "ADMINISTRATOR" still counts as protected by name, so
        // the exact text comparison is what rejects it.
        if (ds.state() == db::DatasetState::Edit) {
            db::Field *name = ds.fieldByName(QStringLiteral("Bezeichnung"));
            db::Field *admin = ds.fieldByName(QStringLiteral("IstAdmin"));
            if (IstGeschuetzteGruppe(name->oldValue().toString(), admin->oldValue().toInt()) &&
                (!IstGeschuetzteGruppe(name->asString(), admin->asInteger()) ||
                 name->asString() != name->oldValue().toString()))
                throw db::DatasetError(kGeschuetztText);
        }
        if (ds.state() != db::DatasetState::Insert)
            return;
        // The ID is requested only at posting, after the name test, so a row rejected for its
        // empty name never asks for a number.
        QString error;
        const qint64 id =
            GetNextID(m_connection, QStringLiteral("Benutzergruppen"), QStringLiteral("ID"), &error);
        if (id <= 0)
            throw db::DatasetError(error.isEmpty() ? QStringLiteral("Keine neue Gruppennummer") : error);
        ds.fieldByName(QStringLiteral("ID"))->setValue(id);
    };
    // The administrator group "Administrator" keeps its name and mark, whatever edits the grid.
    qryBenutzergruppen->beforeDelete = [](db::Dataset &ds) {
        if (IstGeschuetzteGruppe(ds.fieldByName(QStringLiteral("Bezeichnung"))->asString(),
                                 ds.fieldByName(QStringLiteral("IstAdmin"))->asInteger()))
            throw db::DatasetError(kGeschuetztText);
    };
}

// Closing first means an early return leaves no rights of the previous group on show. A row being
// inserted has no ID before beforePost, so there is nothing to load for it.
void TDMUserAdmin::KompetenzenDerGruppeLaden()
{
    qryBenutzergruppenKompetenzen->close();
    if (!qryBenutzergruppen->isActive() || qryBenutzergruppen->isEmpty() ||
        qryBenutzergruppen->state() == db::DatasetState::Insert)
        return;
    qryBenutzergruppenKompetenzen->setParam(
        QStringLiteral("GID"), qryBenutzergruppen->fieldByName(QStringLiteral("ID"))->asInteger());
    qryBenutzergruppenKompetenzen->open();
}

// Closed before the parameter changes, so the rows are fetched anew for this account. The result
// tells whether opening worked.
bool TDMUserAdmin::LoginsLaden(int userId)
{
    qryLogins->close();
    qryLogins->setParam(QStringLiteral("ID"), userId);
    return qryLogins->open();
}

bool TDMUserAdmin::CloseTables()
{
    qryBenutzergruppen->close();
    qryBenutzer->close();
    return false;
}

bool TDMUserAdmin::OpenTables()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    return false;
}
