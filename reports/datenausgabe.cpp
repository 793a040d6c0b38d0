/*
 * Writes a data set as tab-separated text, one block per student. The name is resolved first, then
 * the term and the student query are set up, and the loop over the students fires the record-move
 * event of the "Schueler" pipeline, so that details are filled as in a report run. A data set that
 * this leaves closed is opened here with the student or the student's term row as its key. Term,
 * user SQL and query parameters are set on the shared data module and are not put back afterwards.
 */
#include "reports/datenausgabe.h"

#include <QTextStream>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"

namespace reports {

namespace {

// The main student statement of the report: the student with the columns of the current term row.
const char *const Schuelerliste =
    "SELECT Schueler.*, SchuelerLernabschnittsdaten.ASDSchulgliederung, "
    "SchuelerLernabschnittsdaten.Klassen_ID "
    "FROM Schueler LEFT JOIN SchuelerLernabschnittsdaten ON "
    "SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID AND "
    "SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND "
    "SchuelerLernabschnittsdaten.WechselNr=0 WHERE Schueler.Status in (2,6) AND Schueler.Geloescht='-' "
    "ORDER BY Schueler.Name, Schueler.Vorname";

// Keeps a value on one line and in one column: tabs become blanks, line ends the two characters
// \n. The pair CR LF is replaced before the single LF, because the other order would leave a CR
// behind each break.
QString zelle(const db::Field *f)
{
    QString t = f->asString();
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return t;
}

// Walks the whole data set and leaves it at its end, so it must not be given the query that the
// caller is looping over. Without records the heading line still appears.
void zeilenAusgeben(db::Dataset *d, QTextStream &out)
{
    QStringList kopf;
    for (int i = 0; i < d->fieldCount(); ++i)
        kopf << d->field(i)->fieldName();
    out << kopf.join(QLatin1Char('\t')) << '\n';
    for (d->first(); !d->eof(); d->next()) {
        QStringList zeile;
        for (int i = 0; i < d->fieldCount(); ++i)
            zeile << zelle(d->field(i));
        out << zeile.join(QLatin1Char('\t')) << '\n';
    }
}

} // namespace

bool DatenAusgeben(TdmReports &dm, TdmPipelines &pipelines, const QString &name, const QList<int> &ids,
                   int abschnittId, QTextStream &out, QString *error)
{
    // The name is tried as a query, then as a memory table, a subject-group table and a data
    // source; the first hit wins. A data source without a data set ends in the same error as an
    // unknown name.
    db::Dataset *d = dm.QueryByName(name);
    if (!d)
        d = dm.MemTableByName(name);
    if (!d)
        d = dm.FachgruppenTabelle(name); // "mdDeutsch" and the other subject-group tables
    if (!d) {
        if (db::DataSource *s = dm.DataSourceByName(name))
            d = s->dataset();
    }
    if (!d) {
        *error = QStringLiteral("Die Datenmenge \"%1\" gibt es nicht.").arg(name);
        return false;
    }
    // The term is set before the student query is defined; 0 or less leaves the module's current
    // term as it is.
    if (abschnittId > 0)
        dm.SetSJA_ID_Aktuell(abschnittId);
    dm.SetUserSQLText(QString::fromLatin1(Schuelerliste));
    QStringList idTexte;
    for (int id : ids)
        idTexte << QString::number(id);
    // Without IDs the group selection runs on the user SQL set above; with IDs they are passed as
    // one list, for example "12,15,20".
    const bool ok = ids.isEmpty() ? dm.SchuelerAbfrageDefinieren(::smGruppe)
                                  : dm.AbfrageAufMarkierteSchueler(idTexte.join(QLatin1Char(',')));
    db::Query *schueler = dm.qrySchueler();
    if (!ok || !schueler->isActive()) {
        *error = QStringLiteral("Die Schüler können nicht gelesen werden: %1").arg(schueler->lastError());
        return false;
    }
    dm.DatasetOeffnen(d);
    report::Pipeline *sp = pipelines.PipelineByName(QStringLiteral("Schueler"));
    for (schueler->first(); !schueler->eof(); schueler->next()) {
        const int sid = schueler->fieldByName(QStringLiteral("ID"))->asInteger();
        out << "# Schüler " << sid << ", Abschnitt " << dm.SJA_ID_Aktuell() << '\n';
        // the student scroll fills the details it knows
        if (sp && sp->onRecordPositionChange)
            sp->onRecordPositionChange(*sp);
        // The student query itself drives this loop. Printing it with zeilenAusgeben would run it
        // to its end and finish the loop after the first student, so just the current row is
        // written, with its own heading.
        if (d == schueler) {
            db::Query *eins = dm.QueryByName(QStringLiteral("qrySchueler"));
            QStringList kopf, zeile;
            for (int i = 0; i < eins->fieldCount(); ++i) {
                kopf << eins->field(i)->fieldName();
                zeile << zelle(eins->field(i));
            }
            out << kopf.join(QLatin1Char('\t')) << '\n' << zeile.join(QLatin1Char('\t')) << '\n';
            continue;
        }
        if (!d->isActive()) {
            // a detail of the student or of the student's current term row
            auto *q = qobject_cast<db::Query *>(d);
            const QString sql =
                q ? dm.ReportSQLHolder().SQLText(QStringLiteral("DMR"), q->objectName()) : QString();
            if (q && !sql.isEmpty()) {
                QVariantList werte;
                // A statement with this text hangs on the term row rather than on the student. The
                // row is therefore read first with student and term, and its ID becomes the
                // parameter; 0 is bound when the student has no row for the term.
                if (sql.contains(QLatin1String("Abschnitt_ID=$"), Qt::CaseInsensitive)) {
                    db::Query *la = dm.QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
                    dm.ReportSQLHolder().SetParamValues(la, QStringLiteral("DMR"), {sid, dm.SJA_ID_Aktuell()},
                                                        true);
                    werte << (la->isActive() && !la->isEmpty()
                                  ? la->fieldByName(QStringLiteral("ID"))->asInteger()
                                  : 0);
                } else {
                    werte << sid;
                    // A single $ takes the student ID alone; a statement with two gets the student
                    // ID first and the term ID second, so the order of its parameters matters.
                    if (sql.count(QLatin1Char('$')) > 1)
                        werte << dm.SJA_ID_Aktuell();
                }
                dm.ReportSQLHolder().SetParamValues(q, QStringLiteral("DMR"), werte, true);
            } else if (!d->open()) {
                *error = QStringLiteral("%1: %2").arg(name, d->lastError());
                return false;
            }
        }
        if (d->isActive())
            zeilenAusgeben(d, out);
    }
    return true;
}

} // namespace reports
