#pragma once

// Brings a school database made by an earlier server up to the columns this server writes:
// run for every registered database at start, before any request.

#include <QString>

#include "server/schema/ddlgenerator.h"

namespace db {
class Connection;
}

namespace ovrak {

class SchemaRegistry;
class SchoolDatabases;

// The tables of a later schema version (the settings and e-mail tables), made empty; the mark of
// a password set by someone else (Credentials.KennwortAendern) and the user view
// that shows it; the keys of the phrase tables (code and group of a phrase, code of a group); the
// staff kind K_Lehrer.PersonTyp widened to twenty characters, the family language
// Schueler.VerkehrsspracheFamilie to three, the previous school's section Schueler.LSSGL to five
// (on SQLite by rebuilding the table, in one transaction).
// True when nothing was missing or everything was added.
bool upgradeSchoolDatabase(db::Connection &connection, SqlDialect dialect, QString *error = nullptr);

// Every registered database that can be opened; failures go to the server's error output.
void upgradeRegisteredDatabases(const SchemaRegistry &registry, const SchoolDatabases &databases);

} // namespace ovrak
