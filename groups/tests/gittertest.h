#pragma once

// For the group grids: a trigger that refuses updates of one row, and the grade catalogue of the
// in-process ovrak-server over HTTPS in the program's TDM_REST (read once per test program).

#include <QString>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"

namespace gittertest {

// Refuses every UPDATE of one row of a table while it lives.
class TUpdateVerweigerung
{
public:
    TUpdateVerweigerung(db::Connection &c, const QString &tabelle, qint64 id) : m_c(c)
    {
        const QString sql =
            c.kind() == db::DriverKind::SQLite
                ? QStringLiteral("CREATE TRIGGER tessil_test_upd BEFORE UPDATE ON %1 WHEN OLD.ID=%2 BEGIN "
                                 "SELECT RAISE(ABORT, 'Test: Ändern verweigert'); END")
                : QStringLiteral(
                      "CREATE TRIGGER tessil_test_upd BEFORE UPDATE ON %1 FOR EACH ROW IF OLD.ID=%2 "
                      "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='Test: Ändern verweigert'; END IF");
        EXPECT_TRUE(c.execute(sql.arg(tabelle).arg(id))) << c.lastErrorText().toStdString();
    }
    ~TUpdateVerweigerung() { m_c.execute(QStringLiteral("DROP TRIGGER tessil_test_upd")); }

private:
    db::Connection &m_c;
};

// The grade and points tables as the program fills them after sign-in, from the server's
// catalogue "Note" over HTTPS; kept for the whole test program.
inline rest::TDM_REST *NotenKatalog()
{
    static std::unique_ptr<test::TestServer> server;
    if (!rest::DM_REST)
        rest::CreateDM_REST();
    if (rest::DM_REST->mtblNoten->isActive() && rest::DM_REST->mtblNoten->recordCount() > 0)
        return rest::DM_REST;
    if (!server) {
        server = std::make_unique<test::TestServer>();
        QString error;
        if (!server->start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        auto res = server->rootClient()->Post(
            "/api/schema/root/create/gitterkatalog",
            nlohmann::json{{"user", "gitterkatalog"}, {"password", "Db-Kennwort 1"}}.dump(),
            "application/json");
        if (!res || res->status != 200) {
            ADD_FAILURE() << "schema not created";
            return nullptr;
        }
    }
    rest::TTessilRESTHandler handler;
    handler.FServer = QStringLiteral("127.0.0.1:%1").arg(server->server().port());
    handler.FSchema = QStringLiteral("gitterkatalog");
    EXPECT_TRUE(handler.AddTrustedCaFile(server->server().certificateFile()));
    handler.SetUserData(QStringLiteral("root"), server->rootPassword());
    rest::TDM_REST *dm = rest::DM_REST;
    if (!handler.KatalogdatenHolen(QStringLiteral("Note"), *dm->mtblAlleNoten, rest::hoNoten)) {
        ADD_FAILURE() << handler.FFehlerMeldungen.join(QLatin1Char('|')).toStdString();
        return nullptr;
    }
    dm->NotenFuellen();
    return dm;
}

} // namespace gittertest
