#pragma once

// The data module of the user administration: the accounts of the user view with their logins
// and groups, the user groups with their rights, and the memory table of one group's rights grid.
// Accounts are only read here; they change through the administration server.

#include <QObject>
#include <QString>

namespace db {
class Connection;
class DataSource;
class MemTable;
class Query;
} // namespace db

class TDMUserAdmin : public QObject
{
    Q_OBJECT
public:
    explicit TDMUserAdmin(db::Connection *connection, QObject *parent = nullptr);
    ~TDMUserAdmin() override;

    db::Connection *Connection() const { return m_connection; }

    db::Query *qryBenutzer;
    db::Query *qryLogins;
    db::Query *qryBenutzergruppen;
    db::Query *qryBenutzergruppenKompetenzen;
    db::Query *qryBenutzergruppenDesBenutzers;
    db::MemTable *mtKompGrid;

    db::DataSource *dsBenutzer;
    db::DataSource *dsLogins;
    db::DataSource *dsBenutzergruppen;
    db::DataSource *dsKompGrid;

    // Closes the group query and the user query.
    bool CloseTables();
    // Opens nothing: the windows open what they show.
    bool OpenTables();

    // The rights of the current group into qryBenutzergruppenKompetenzen (the module's own
    // after-scroll step of the group query; the group editor calls it from its own).
    void KompetenzenDerGruppeLaden();
    // The sign-in history of one account.
    bool LoginsLaden(int userId);
    // Puts the module's own scroll and post handlers on the group query (again).
    void GruppenEreignisseSetzen();

private:
    db::Connection *m_connection;
};

// The administrator group named "Administrator" (any capitals).
bool IstGeschuetzteGruppe(const QString &bezeichnung, int istAdmin);

// The one instance of the program, made on the first entry into the user administration.
extern TDMUserAdmin *DMUserAdmin;
TDMUserAdmin *createDMUserAdmin(db::Connection *connection);
void destroyDMUserAdmin();
