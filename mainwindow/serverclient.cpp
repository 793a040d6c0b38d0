/*
 * Gives the provider module a server client backed by one REST handler. The installed factory
 * builds the client, whose constructor reads the CA setting, prepares the handler and publishes it
 * through the global rest::RESTHandler. The setters write later connection data into that same
 * handler. The global only borrows it, so it must not be used after the client is destroyed.
 */
#include "mainwindow/serverclient.h"

#include <QDir>
#include <QFileInfo>

#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"

namespace mainwindow {

QString TrustedCaFileSetting()
{
    const util::IniFile ini(util::AdminIniPath(util::GetExeDir()));
    const QString file = ini.readString(QStringLiteral("OvrakServer"), QStringLiteral("CAFile")).trimmed();
    if (file.isEmpty())
        return QString();
    // Backslashes become slashes before the test, so "certs\ca.pem" resolves to that file below
    // the program folder.
    const QString local = QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(local).isAbsolute() ? local : QDir(util::GetExeDir()).filePath(local);
}

RestServerClient::RestServerClient() : m_handler(std::make_unique<rest::TTessilRESTHandler>())
{
    const QString ca = TrustedCaFileSetting();
    if (!ca.isEmpty())
        m_handler->AddTrustedCaFile(ca);
    m_handler->SetProgramDir(util::GetExeDir());
    rest::RESTHandler = m_handler.get();
}

RestServerClient::~RestServerClient()
{
    // Another client may have put its own handler into the global since; that one must stay.
    if (rest::RESTHandler == m_handler.get())
        rest::RESTHandler = nullptr;
}

void RestServerClient::setServer(const QString &url)
{
    m_handler->FServer = url;
}

void RestServerClient::setSchema(const QString &schema)
{
    m_handler->FSchema = schema;
}

void RestServerClient::setProxyData(const QString &host, const QString &user, int port,
                                    const QString &password)
{
    m_handler->SetProxyData(host, user, port, password);
}

void installServerClientFactory()
{
    TdmProvider::setServerClientFactory([] { return std::make_unique<RestServerClient>(); });
}

} // namespace mainwindow
