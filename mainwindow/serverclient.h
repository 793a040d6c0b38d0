#pragma once

// The provider module's place of the administration-server client, filled with the program's
// one REST client: it creates the global RESTHandler, trusts the configured server certificate
// and learns server and schema after every connect.

#include <QString>
#include <memory>

#include "core/db/provider.h"

namespace rest {
class TTessilRESTHandler;
}

namespace mainwindow {

class RestServerClient : public ProviderServerClient
{
public:
    RestServerClient();
    ~RestServerClient() override;
    void setServer(const QString &url) override;
    void setSchema(const QString &schema) override;
    void setProxyData(const QString &host, const QString &user, int port, const QString &password) override;

    rest::TTessilRESTHandler &handler() { return *m_handler; }

private:
    std::unique_ptr<rest::TTessilRESTHandler> m_handler;
};

// The CA file that the client trusts besides the system's store: key "CAFile" of section
// "OvrakServer" in ADMIN.INI beside the program (relative to the program folder); empty when unset.
QString TrustedCaFileSetting();

// Installs the factory, so that the provider module creates the client.
void installServerClientFactory();

} // namespace mainwindow
