/*
 * Keeps one process-wide host pointer, null until a host is set.
 */
#include "core/tableobjects/cataloghost.h"

namespace {
TCatalogHost *g_host = nullptr;
}

TCatalogHost *CatalogHost()
{
    return g_host;
}

void SetCatalogHost(TCatalogHost *host)
{
    g_host = host;
}
