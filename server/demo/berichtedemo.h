#pragma once

// The report side of the demo school: the standard school certificate assigned in the
// administration row, the report quick access switched on with the buttons "Klassenliste" and
// "Zeugnis" for every program user, and the shipped templates copied into a group folder's report
// folders, where the quick access and the standard forms find them by name.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the program users exist. Throws std::runtime_error on a failed statement.
void writeReportData(db::Connection &connection);

// Copies the templates (*.rtm of templateFolder) into "Tessil-Reports/Standard" and
// "Tessil-Reports/Standard/Schnellzugriff" below groupFolder; files already there stay. Returns the
// files written; false in *ok when a folder or file could not be written.
QStringList copyReportTemplates(const QString &templateFolder, const QString &groupFolder,
                                bool *ok = nullptr);

} // namespace ovrak::demo
