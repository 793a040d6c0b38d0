#pragma once

// Lets the provider module create the administration-server client: after this call every
// TdmProvider makes one TTessilRESTHandler, published as the global RESTHandler for as long
// as the provider module lives, and hands it server URL, schema and proxy after each connect.

namespace rest {

void installProviderServerClient();

} // namespace rest
