/*
 * Connects the provider module with the REST client: the factory installed here builds a wrapper
 * that owns one handler, publishes it globally and passes connection settings on to it.
 */
#include "core/rest/restprovider.h"

#include "core/db/provider.h"
#include "core/rest/resthandler.h"

namespace rest {

namespace {

class RestServerClient : public ProviderServerClient
{
public:
    RestServerClient() { RESTHandler = &m_handler; }
    ~RestServerClient() override
    {
        // Another client may have published its handler since; only this object's own pointer is
        // withdrawn.
        if (RESTHandler == &m_handler)
            RESTHandler = nullptr;
    }
    void setServer(const QString &url) override { m_handler.FServer = url; }
    void setSchema(const QString &schema) override { m_handler.FSchema = schema; }
    void setProxyData(const QString &host, const QString &user, int port, const QString &password) override
    {
        m_handler.SetProxyData(host, user, port, password);
    }

private:
    TTessilRESTHandler m_handler;
};

} // namespace

void installProviderServerClient()
{
    TdmProvider::setServerClientFactory([] { return std::make_unique<RestServerClient>(); });
}

} // namespace rest
