#pragma once

// The primary-school certificates of the demo Grundschule: promotion codes and follow-up classes on
// the current terms of the grade levels E1 to 04, support focuses, remarks, recommendations for the
// secondary school, class teachers with their form of address, the religions' certificate names,
// a certificate template (.docx, made here) with the merge fields of both control-file routes, and
// assignment rows for two classes in the application settings.

#include <QByteArray>
#include <QString>

namespace db {
class Connection;
}

namespace ovrak::demo {

// The template's bytes: a Word document whose body holds simple and complex merge fields.
QByteArray gsZeugnisVorlage();

// The folder of the demo's certificate template: beside a SQLite school file, else in the
// temporary folder, one per school number.
QString gsZeugnisOrdner(db::Connection &connection, const QString &schulNr);

// Only for the Grundschule; throws std::runtime_error on a failed statement.
void writePrimaryCertificateData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
