/*
 * Checks the lifetime of the global REST client: with the factory installed, creating a
 * TdmProvider publishes it and destroying the provider clears the pointer again.
 */
#include <gtest/gtest.h>

#include "core/db/provider.h"
#include "core/rest/resthandler.h"
#include "core/rest/restprovider.h"

TEST(RestProvider, ProviderModuleOwnsThePublishedClient)
{
    rest::installProviderServerClient();
    {
        TdmProvider provider;
        ASSERT_NE(rest::RESTHandler, nullptr);
        provider.ServerClient()->setServer(QStringLiteral("https://ovrak.schule:8443/"));
        provider.ServerClient()->setSchema(QStringLiteral("schule1"));
        EXPECT_EQ(rest::RESTHandler->url(QStringLiteral("/status/alive")),
                  QStringLiteral("https://ovrak.schule:8443/status/alive"));
        EXPECT_EQ(rest::RESTHandler->FSchema, QStringLiteral("schule1"));
    }
    EXPECT_EQ(rest::RESTHandler, nullptr);
    // The factory is static and would otherwise carry over into later tests.
    TdmProvider::setServerClientFactory({});
}
