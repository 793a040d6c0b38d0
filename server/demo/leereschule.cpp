/*
 * Fills a new database with its basic rows and one administrator, in two stages: initialiseSchool
 * first, then the account in a transaction of its own. If credentials already exist, the call
 * succeeds and leaves them unchanged.
 */
#include "server/demo/leereschule.h"

#include "core/db/connection.h"
#include "server/password.h"
#include "server/schoolinit.h"

namespace ovrak::demo {

bool writeEmptySchool(db::Connection &c, const QString &login, const QString &displayName,
                      const QString &password, QString *error)
{
    // Returns false so that a caller can report and leave in one statement; error may be null.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // No school number yet: the wizard writes it with the own-school row.
    if (!initialiseSchool(c, 0, error))
        return false;
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Credentials")).toInt() > 0)
        return true;
    // Hashed before the transaction opens, so a failure here leaves no account row behind.
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return fail(QStringLiteral("Das Kennwort konnte nicht verschlüsselt werden."));
    // The user row comes last because it points to the other two by their fixed ID 1. The chain
    // stops at the first failed step.
    db::Transaction tx(c);
    if (!tx.isActive() ||
        !c.execute(
            QStringLiteral("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, ?, ?)"),
            {login, hash}) ||
        !c.execute(QStringLiteral("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, ?)"),
                   {displayName}) ||
        !c.execute(
            QStringLiteral("INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES "
                           "(1, 0, 1, 1, 1)")) ||
        !tx.commit())
        return fail(c.lastErrorText());
    return true;
}

} // namespace ovrak::demo
