/*
 * Decides from the connection parameters whether a MariaDB connection must use TLS, then carries
 * that decision over to a client handle. A socket, a loopback host or the option for plain traffic
 * leads to no TLS. The settings must be on the handle before it connects. Applying them does not
 * look at the refusal text, so the caller has to check it before connecting.
 */
#include "core/db/drivers/mariadbtransport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mysql.h>

namespace db {

bool isLoopbackHost(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty() || h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression loopback(QRegularExpression::anchoredPattern(QStringLiteral(
        "(::ffff:)?127\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}|\\[?(::1|0:0:0:0:0:0:0:1)\\]?")));
    return loopback.match(h).hasMatch();
}

MariaDbTransport mariaDbTransport(const ConnectionParams &params)
{
    MariaDbTransport t;
    t.local = !params.socket.isEmpty() || isLoopbackHost(params.server);
    if (t.local)
        return t;
    if (params.options.value(QLatin1String(kAllowUnencryptedOption)).toBool())
        return t;
    t.useTls = true;
    t.caFile = params.options.value(QLatin1String(kTlsCaFileOption)).toString();
    if (!t.caFile.isEmpty() && !QFileInfo(t.caFile).isReadable())
        t.refusal =
            QStringLiteral("Die CA-Datei \"%1\" für die verschlüsselte Verbindung zum Datenbankserver "
                           "kann nicht gelesen werden.")
                .arg(t.caFile);
    return t;
}

void applyMariaDbTransport(MYSQL *mysql, const MariaDbTransport &transport)
{
    if (!transport.useTls)
        return;
    // Enforced: a server that offers no TLS is refused instead of answered in the clear.
    my_bool on = 1;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    if (!transport.caFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(transport.caFile);
        mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    }
}

} // namespace db
