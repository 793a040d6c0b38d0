#pragma once

// Taking over a returned grade-module file: the values the teacher could edit go back onto the
// grade rows the file was made of, all or none.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace db {
class Connection;
}

namespace ovrak {

struct GradeFileOutcome
{
    int status = 204; // 400: not a file of this schema and form; 409: entries refused
    QString message;
};

// The grade abbreviations of the state's grade catalogue document.
QSet<QString> gradeCatalogue(const QByteArray &document);

// Writes the file's grades, warnings, absences and remarks onto its rows in one transaction;
// with the school's grade lock on, only warnings and absences, and so for the rows of a section
// whose class locks its grades.
GradeFileOutcome takeOverGradeFile(db::Connection &c, const QString &schema,
                                   const nlohmann::ordered_json &file, const QSet<QString> &grades);

} // namespace ovrak
