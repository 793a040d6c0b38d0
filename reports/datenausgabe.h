#pragma once

// The rows of one data set of the report data module, calculated fields included, per student
// and term, as tab-separated text (the "daten" command of tessil-report).

#include <QList>
#include <QString>

class QTextStream;
class TdmPipelines;
class TdmReports;

namespace reports {

// name: a query, memory table or data source of the module (any case). ids: the students
// (empty: all students of the current term); abschnittId: the term (0: the school's current one).
// False with a German message in *error for an unknown name or a failing query.
bool DatenAusgeben(TdmReports &dm, TdmPipelines &pipelines, const QString &name, const QList<int> &ids,
                   int abschnittId, QTextStream &out, QString *error);

} // namespace reports
