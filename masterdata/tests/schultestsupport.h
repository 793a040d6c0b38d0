#pragma once

// The school catalogue, the subject object and the school choice under test: a school database
// on a real SQLite file or the MariaDB test server, the objects set up with the catalogue
// registry's definitions, a message box that answers from a script, a private registry store,
// and the in-process ovrak-server whose lists travel over HTTPS into the server module's tables.

#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/primarykeymanager.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "core/util/schooltypes.h"
#include "masterdata/schule.h"
#include "masterdata/schulfach.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"

namespace schultest {

// The definitions the catalogue registry gives the school catalogue.
inline void schuleEinrichten(TSchule &o)
{
    o.Name = QStringLiteral("Schulen");
    o.setTabellenname(QStringLiteral("K_Schule"));
    o.FrozenCols = 2;
    o.Felder() = QStringList{"SchulNr_SIM;Schul-Nr.;+;+",
                             "KurzBez;Kurz-Bezeichnung;-;+",
                             "Name;Offizielle Bezeichnung;+;+",
                             "Kuerzel;Kürzel;-;+",
                             "SchulformKrz;Schulform;-;+;+;$G$H$R$V$GM$GE$SK$GY$BK$S$WB$SR$SG$SB$FW",
                             "Strassenname;Straße;-;+",
                             "HausNr;Hausnr.;-;+",
                             "PLZ;PLZ;-;+",
                             "Ort;Ort;-;+",
                             "Telefon;Telefon;-;+",
                             "Fax;Fax;-;+",
                             "EMail;E-Mail;-;+",
                             "Schulleiter;Schulleitung;-;+"};
    o.SortierFelder() = QStringList{"Name;Bezeichnung", "PLZ;PLZ", "Ort;Ort", "SchulNr;Schulnr."};
    o.RequiredFields = QStringLiteral("Name");
    o.IDFeld = QStringLiteral("SchulNr");
}

// The definitions the catalogue registry gives the subject object at a school form.
inline void fachEinrichten(TSchulFach &o, TSchulForm sf)
{
    o.Schulform = sf;
    o.Name = QStringLiteral("Unterrichtsfächer");
    o.setTabellenname(QStringLiteral("EigeneSchule_Faecher"));
    o.Felder() = QStringList{"StatistikKrz;ASD-Bezeichnung;-;+"};
    QStringList sorts{"FachKrz;Kürzel", "Bezeichnung;Bezeichnung"};
    if (sf != sfBK && sf != sfSB)
        sorts << "Sortierung;Benutzerdefiniert";
    if (sf == sfGE || sf == sfGY || sf == sfWB || sf == sfBK || sf == sfSB)
        sorts << "SortierungS2;Benutzerdefiniert SII";
    o.SortierFelder() = sorts;
    o.SuchFeld = QStringLiteral("FachKrz#Kürzel;Bezeichnung#Bezeichnung");
    o.RequiredFields = QStringLiteral("FachKrz");
    o.UniqueField = QStringLiteral("FachKrz");
    o.UniqueFieldDescr = QStringLiteral("internes Kürzel");
}

struct Meldung
{
    QString text;
    int buttons;
};

// A school database of either kind with the program-wide executor and key manager on it.
class SchulDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_settings.filePath("system"));
        util::RegDone();
        util::SetMessageDialogHandler([this](const QString &text, int, int buttons, int) {
            meldungen.push_back({text, buttons});
            if (antworten.empty())
                return util::DefaultMessageDialogResult(buttons);
            const int a = antworten.front();
            antworten.pop_front();
            return a;
        });
        util::SetMessageListHandler([this](const QStringList &lines, const QString &) {
            for (const QString &l : lines)
                meldungen.push_back({l, 0});
        });
    }

    void TearDown() override
    {
        ui::setModalAnswerer({});
        destroyPrimaryKeyManager();
        destroyTransactionHandler();
        util::SetMessageDialogHandler({});
        util::SetMessageListHandler({});
        util::RegDone();
    }

    // Opens the school database; false when the kind is not available here (the test skips).
    bool oeffnen(bool mariaDb)
    {
        QString error;
        if (mariaDb) {
            if (!m_maria.available())
                return false;
            EXPECT_TRUE(m_maria.createSchool(conn)) << m_maria.error().toStdString();
        } else {
            EXPECT_TRUE(test::createSqliteSchool(conn, m_dir.filePath("schule.sqlite"), &error))
                << error.toStdString();
        }
        createTransactionHandler()->setConnection(&conn);
        createPrimaryKeyManager()->setConnection(&conn);
        return conn.isOpen();
    }

    // A second client on the same MariaDB database.
    bool zweiterClient(db::Connection &other)
    {
        db::ConnectionParams p = conn.params();
        return other.open(p);
    }

    qint64 anzahl(const QString &sql, const QVariantList &params = {})
    {
        return conn.scalar(sql, params).toLongLong();
    }

    QVariant wert(const QString &sql, const QVariantList &params = {}) { return conn.scalar(sql, params); }

    bool meldungEnthaelt(const QString &teil) const
    {
        for (const Meldung &m : meldungen)
            if (m.text.contains(teil))
                return true;
        return false;
    }

    db::Connection conn;
    std::deque<int> antworten;
    std::vector<Meldung> meldungen;

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_dir;
    test::MariaDbTestSchema m_maria;
};

// An ovrak-server for one test suite; the client of the program points at it meanwhile.
class ServerListen
{
public:
    bool bereit() const { return m_bereit; }
    QString fehler() const { return m_fehler; }
    rest::TTessilRESTHandler &client() { return m_client; }
    rest::TDM_REST &tabellen() { return m_tabellen; }

    // The school list and the school forms as a sign-in loads them.
    bool schulenLaden()
    {
        m_client.FFehlerMeldungen.clear();
        return m_client.KatalogdatenHolen(QStringLiteral("Schulform"), *m_tabellen.mtblSchulformen) &&
               m_client.KelvSchulenHolen(*m_tabellen.mtblKelvSchulen);
    }

    ServerListen()
    {
        if (!m_server.start(&m_fehler))
            return;
        auto res = m_server.rootClient()->Post("/api/schema/root/create/schulwahl",
                                               R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                               "application/json");
        if (!res || res->status != 200) {
            m_fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        m_client.AddTrustedCaFile(m_server.server().certificateFile());
        m_client.FServer = QStringLiteral("127.0.0.1:%1").arg(m_server.server().port());
        m_client.FSchema = QStringLiteral("schulwahl");
        m_client.SetUserData(QStringLiteral("root"), m_server.rootPassword());
        m_client.FEigeneSchulform = QStringLiteral("GY");
        m_client.FAktSchuljahr = 2024;
        m_tabellen.FEigeneSchulform = QStringLiteral("GY");
        m_tabellen.FAktSchuljahr = 2024;
        rest::RESTHandler = &m_client;
        m_bereit = true;
    }
    ~ServerListen()
    {
        if (rest::RESTHandler == &m_client)
            rest::RESTHandler = nullptr;
    }
    ServerListen(const ServerListen &) = delete;
    ServerListen &operator=(const ServerListen &) = delete;

private:
    test::TestServer m_server;
    rest::TTessilRESTHandler m_client;
    rest::TDM_REST m_tabellen;
    QString m_fehler;
    bool m_bereit = false;
};

} // namespace schultest
