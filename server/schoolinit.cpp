/*
 * Fills a school database whose tables already exist with the rows it starts with. One function
 * writes the administration rows and the catalogues, the other makes the first administrator with
 * a generated password. Both leave existing content alone, so a repeated call adds only what is
 * absent, and both put their inserts in a single transaction that is committed last. Failures come
 * back as false with a text in the optional error argument.
 */
#include "server/schoolinit.h"

#include <QRegularExpression>
#include <QUuid>
#include <QVariantList>

#include "core/db/connection.h"
#include "core/util/startkennwort.h"
#include "server/password.h"
#include "server/passwordmark.h"

namespace ovrak {

namespace {

struct Catalogue
{
    // Goes into the SQL text as an identifier, which a placeholder cannot carry, so it must stay a
    // fixed literal.
    const char *table;
    // The order matters: the position, counted from 1, becomes the ID and, where the table has
    // one, the Sortierung.
    QStringList entries;
};

// Starting catalogues of a new school; the school edits them afterwards.
const QList<Catalogue> &startingCatalogues()
{
    static const QList<Catalogue> list = {
        {"K_TelefonArt",
         {"Eltern", "Mutter", "Vater", "Mobil Mutter", "Mobil Vater", "Notfall", "Großeltern", "Arbeit"}},
        {"K_ErzieherArt",
         {"Mutter", "Vater", "Eltern", "Vormund", "Pflegeeltern", "Großeltern", "Schüler ist volljährig"}},
        {"K_Religion",
         {"evangelisch", "katholisch", "islamisch", "orthodox", "jüdisch", "ohne Bekenntnis", "sonstige"}},
        {"K_Vermerkart", {"Allgemein", "Elterngespräch", "Ordnungsmaßnahme", "Attest", "Beratung"}},
        {"K_EntlassGrund", {"Umzug", "Schulwechsel", "Ende der Schulpflicht", "Abschluss", "Ausbildung"}},
        {"K_Adressart", {"Betrieb", "Praktikumsstelle", "Maßnahmeträger", "Behörde"}},
        {"K_EinschulungsArt", {"regulär", "vorzeitig", "verspätet", "zurückgestellt"}},
        {"K_Sportbefreiung", {"ganzjährig", "erstes Halbjahr", "zweites Halbjahr", "vorübergehend"}},
        {"K_FahrschuelerArt", {"Bus", "Bahn", "Schülerspezialverkehr", "kein Fahrschüler"}},
        {"K_BeschaeftigungsArt",
         {"angestellt", "selbständig", "Beamter/Beamtin", "arbeitsuchend", "in Ausbildung"}},
    };
    return list;
}

} // namespace

bool isValidSchulNr(const QString &text, int *number)
{
    // Anchoring makes the whole text count: "123456" passes, while "012345" and "1234567" fail.
    // Six digits also keep toInt() below within the range of int.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{5}")));
    if (!re.match(text).hasMatch())
        return false;
    if (number)
        *number = text.toInt();
    return true;
}

bool initialiseSchool(db::Connection &c, int schulNr, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString nr = QString::number(schulNr);
    // The number is compared as text and only checked here, not stored. A database without a
    // number passes; one that holds 123456 refuses 654321 before anything is written.
    const QVariant existing = c.scalar(QStringLiteral("SELECT SchulNr FROM EigeneSchule ORDER BY ID"));
    if (existing.isValid() && !existing.toString().isEmpty() && existing.toString() != nr)
        return fail(QStringLiteral("Die Datenbank gehört bereits zur Schule %1.").arg(existing.toString()));

    db::Transaction tx(c);
    if (!tx.isActive())
        return fail(c.lastErrorText());
    auto isEmpty = [&](const QString &table) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt() == 0;
    };
    // The GUID is drawn only while the table is empty, so another run keeps the one the database
    // already has.
    if (isEmpty(QStringLiteral("Tessil_Verwaltung")) &&
        !c.execute(QStringLiteral("INSERT INTO Tessil_Verwaltung (DatenGeprueft, GU_ID) VALUES (?, ?)"),
                   {QStringLiteral("-"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper()}))
        return fail(c.lastErrorText());
    if (isEmpty(QStringLiteral("administration")) &&
        !c.execute(QStringLiteral("INSERT INTO administration (AdminIni) VALUES (?)"), {QString()}))
        return fail(c.lastErrorText());
    for (const Catalogue &cat : startingCatalogues()) {
        const QString table = QString::fromLatin1(cat.table); // fixed names from the list above
        // A single existing row skips the whole catalogue. This preserves the school's edits and
        // keeps the IDs counted from 1 from colliding with present ones.
        if (!isEmpty(table))
            continue;
        // These two tables are filled without Sichtbar and Sortierung. A new catalogue lacking
        // those columns has to be named here too, or its insert would fail to prepare.
        const bool hasFlags =
            table != QLatin1String("K_FahrschuelerArt") && table != QLatin1String("K_Adressart");
        auto insert = c.prepare(
            hasFlags ? QStringLiteral(
                           "INSERT INTO %1 (ID, Bezeichnung, Sichtbar, Sortierung) VALUES (?, ?, '+', ?)")
                           .arg(table)
                     : QStringLiteral("INSERT INTO %1 (ID, Bezeichnung) VALUES (?, ?)").arg(table));
        if (!insert)
            return fail(c.lastErrorText());
        // One prepared statement serves all entries. For K_Religion, "evangelisch" gets ID and
        // Sortierung 1, "sonstige" 7. The '+' is part of the SQL, so bind index 2 is Sortierung.
        for (int i = 0; i < cat.entries.size(); ++i) {
            insert->reset();
            insert->bind(0, i + 1);
            insert->bind(1, cat.entries[i]);
            if (hasFlags)
                insert->bind(2, i + 1);
            if (!insert->exec())
                return fail(QStringLiteral("%1: %2").arg(table, insert->error().message));
        }
    }
    if (!tx.commit())
        return fail(c.lastErrorText());
    return true;
}

// On success, password holds the plain text the caller has to pass on, since the database gets
// only its hash. True with an empty password means users existed and nothing was done; on failure
// it is empty as well.
bool createFirstAdministrator(db::Connection &c, QString &password, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        password.clear();
        return false;
    };
    password.clear();
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzer")).toInt() > 0)
        return true;
    // Default rules: at least eight characters of two classes; the generator gives more.
    const QString candidate = StartkennwortErzeugen(8, 2, QStringLiteral("Admin"));
    // An empty candidate is never hashed, so a failed generator and a failed hash end in the same
    // check, before the transaction starts.
    const QString hash = candidate.isEmpty() ? QString() : hashPassword(candidate);
    if (hash.isEmpty())
        return fail(QStringLiteral("Das Kennwort des ersten Administrators kann nicht erzeugt werden."));
    db::Transaction tx(c);
    if (!tx.isActive())
        return fail(c.lastErrorText());
    // Gives the ID of the new row, or 0 when preparing or executing fails; the chain below relies
    // on that 0.
    auto insert = [&](const QString &sql, const QVariantList &values) -> qint64 {
        auto st = c.prepare(sql);
        if (!st)
            return 0;
        st->bindAll(values);
        return st->exec() ? st->lastInsertId() : 0;
    };
    // Benutzer refers to the other two rows, so they come first. Each step runs only if the one
    // before gave an ID, which lets the single check of user cover all three.
    const qint64 credential =
        insert(QStringLiteral("INSERT INTO Credentials (Benutzername, PasswordHash, KennwortAendern) "
                              "VALUES (?, ?, ?)"),
               {QStringLiteral("Admin"), hash, passwordMark(true)});
    const qint64 person = credential > 0 ? insert(QStringLiteral("INSERT INTO BenutzerAllgemein (AnzeigeName) "
                                                                 "VALUES (?)"),
                                                  {QStringLiteral("Administrator")})
                                         : 0;
    const qint64 user =
        person > 0 ? insert(QStringLiteral("INSERT INTO Benutzer (Typ, Allgemein_ID, CredentialID, IstAdmin) "
                                           "VALUES (0, ?, ?, 1)"),
                            {person, credential})
                   : 0;
    if (user <= 0)
        return fail(c.lastErrorText());
    // MIN over no matching rows still yields one row holding NULL, hence the isNull() test. With
    // several administrator groups the lowest ID is taken.
    QVariant group = c.scalar(QStringLiteral("SELECT MIN(ID) FROM Benutzergruppen WHERE IstAdmin = 1"));
    if (group.isNull() || !group.isValid()) {
        // COALESCE makes the first ID 1 in an empty table; with groups 1 and 4 present, the new
        // one gets 5.
        const qint64 next = c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM Benutzergruppen"))
                                .toLongLong();
        if (!c.execute(QStringLiteral("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (?, ?, 1)"),
                       {next, QStringLiteral("Administrator")}))
            return fail(c.lastErrorText());
        group = next;
    }
    // The commit is reached only if the membership was inserted.
    if (!c.execute(QStringLiteral("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (?, ?)"),
                   {group, user}) ||
        !tx.commit())
        return fail(c.lastErrorText());
    // Handed out only after the commit, so the caller never gets a password for an account that
    // was not stored.
    password = candidate;
    return true;
}

} // namespace ovrak
