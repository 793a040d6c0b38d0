#pragma once

// The demo school's e-mail: the school sends through an SMTP server on loopback over TLS
// (run-demo.sh starts a sink there and sets its port), and every demo account but
// "Fachlehrer" has its sender address, name, signature and SMTP login. The SMTP password of an
// account is its program password, so the sink can take its accounts from the access file; it is
// stored encrypted as the server keeps every SMTP password.

#include <QList>

namespace db {
class Connection;
}

namespace ovrak {
struct DemoAccount;
}

namespace ovrak::demo {

// The account the demo leaves without a sender address, so that the program asks for one.
inline constexpr const char *kDemoAccountOhneAbsender = "Fachlehrer";

// Runs after the program users exist. Throws std::runtime_error on a failed statement.
void writeMailData(db::Connection &connection, const QList<DemoAccount> &accounts);

} // namespace ovrak::demo
