// The student and guardian change of the report data module: every student-dependent data set
// the template uses follows the current student, with the entrance-qualification and vocational
// subject tables.

#include <QVariant>

#include "core/db/dataset.h"
#include "core/db/datasetutils.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "masterdata/facheigenschaften.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/jsonpipelines.h"
#include "reports/zusatzreportdaten.h"

namespace {

// A null data set, a missing field and a null value all come back as empty text, so callers can
// pass the result on without checks of their own.
QString wertText(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// The numeric counterpart of wertText: a missing data set, a missing field or null gives 0, and
// that 0 is then bound as a parameter like any other ID.
int wertZahl(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

// Gives the table the fields of the query (data and calculated ones, as data fields) and the extra
// ones, once; the table is open and empty afterwards.
void tabelleNachAbfrage(db::MemTable *t, db::Dataset *q, const QList<std::pair<const char *, int>> &extra)
{
    // The structure is built once, from the first open query that comes along. While the query is
    // closed the table gets no fields and stays closed, so callers must check isActive before they
    // append.
    if (t->fieldCount() == 0 && q && q->isActive()) {
        for (int i = 0; i < q->fieldCount(); ++i) {
            const db::Field *f = q->field(i);
            // The check by name keeps the first of two query columns with the same name; adding
            // both would give the table a duplicate field.
            if (!t->findField(f->fieldName()))
                t->addField(f->fieldName(), f->dataType(), f->size());
        }
        // The size also picks the type: {"Fachgruppe", 80} becomes a string of 80 characters,
        // {"Fachgruppe_ID", 0} an integer. A field the query already delivers is left as it is.
        for (const auto &[name, size] : extra) {
            if (!t->findField(QString::fromLatin1(name)))
                t->addField(QString::fromLatin1(name),
                            size > 0 ? db::FieldType::String : db::FieldType::Integer, size);
        }
    }
    if (t->fieldCount() > 0 && !t->isActive())
        t->open();
    // Runs on every call, even when the query is closed, so rows of the previous student never
    // remain in the table.
    if (t->isActive())
        t->emptyTable();
}

} // namespace

// Expects qrySchueler to stand on the new student already. Most steps bind the student's ID to a
// query, but only if that data set is registered or a flag such as FAbitur demands it. The order
// matters in places: the terms are loaded before the entrance-qualification subjects, which read
// the trade from the term row, and each subject query gets its parameters before its table is
// filled from it.
void TdmReports::SchuelerWechsel()
{
    db::Query *s = qrySchueler();
    const int id = wertZahl(s, "ID");
    if (ZeitLog)
        ZeitLog(
            QStringLiteral("Beginn Schülerwechsel %1, %2").arg(wertText(s, "Name"), wertText(s, "Vorname")));
    setParams("qrySchKlasse", {wertZahl(s, "Klassen_ID")});
    // When guardians lead the report, ErzieherWechsel takes the student from this very query, so
    // it must not be bound anew from here.
    if (FMainPipeline != mplErzieher && registriert("qrySchErzAdr"))
        setParams("qrySchErzAdr", {id});
    // The JSON pipelines get the complete ID list of the run as master values first and are then
    // moved to the current student. With an empty list, or another main pipeline, they are left
    // alone.
    if (FMainPipeline == mplSchueler && JsonPipelines && JsonPipelines->PipelinesActive() &&
        !SchuelerIDsJson.isEmpty()) {
        JsonPipelines->SetMasterValues(QStringLiteral("Schueler"), SchuelerIDsJson);
        JsonPipelines->DoAfterMasterPipelineScroll(QStringLiteral("Schueler"), id, rtFilter);
    }
    // This query is keyed by the text GU_ID, not by the numeric student ID the others use.
    if (registriert("qrySchuelerAnmeldungen"))
        setParams("qrySchuelerAnmeldungen", {wertText(s, "GU_ID")});
    for (const char *name : {"qrySchuelerKAoADaten", "qryEinzelSchuelerGSDaten"}) {
        if (registriert(name))
            setParams(name, {id});
    }

    // The terms are also loaded unregistered when term data or the subject group table are in use,
    // because Abschnittswechsel below passes the change on to whatever depends on the term.
    if (registriert("qrySchuelerLernabschnitte") || FMitLernAbschnitten || FachgruppenTabelleAktiv()) {
        setParams("qrySchuelerLernabschnitte", {id, FSJA_ID_Aktuell});
        db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
        // Start at the first term, so that the ID handed to Abschnittswechsel comes from a defined
        // row. If the query is closed and has no ID field, the call receives 0.
        if (la->isActive())
            la->first();
        Abschnittswechsel(wertZahl(la, "ID"));
    }
    for (const char *name : {"qrySprachenfolge", "qrySchuelerAbiFaecher", "qrySchuelerAbitur"}) {
        if (FAbitur || registriert(name))
            setParams(name, {id});
    }
    // The template names the memory table, not the query, so the table's registration decides. The
    // query must be bound first, since fhrFaecherFuellen copies its current rows.
    if (FAbitur || registriert("mtSchuelerFHRFaecher")) {
        setParams("qrySchuelerFHRFaecher", {id});
        fhrFaecherFuellen();
    }
    if (FAbitur || registriert("qrySchuelerFHR"))
        setParams("qrySchuelerFHR", {id});
    // Three tables share this one query, so any of them is enough to load it. They are filled only
    // for the school form BK; for others just the query follows the student.
    if (FBKAbschluss || registriert("qrySchuelerBKFaecher") || registriert("mdSchuelerBKFaecher_BB") ||
        registriert("mdSchuelerBKFaecher_BUE") || registriert("mdSchuelerBKFaecher_DIFF")) {
        setParams("qrySchuelerBKFaecher", {id, FSJA_ID_Aktuell});
        if (FSchulform == u"BK")
            bkFaecherFuellen();
    }
    if (FBKAbschluss || registriert("qrySchuelerBKAbschluss"))
        setParams("qrySchuelerBKAbschluss", {id});
    if (registriert("qrySchuelerZP10"))
        setParams("qrySchuelerZP10", {id, FSJA_ID_Aktuell});

    // The steps held in callbacks are optional and skipped when unset. FSchuelerwechselSonderfall
    // decides who serves mdAlleFaecher: if set, AlleFaecherAktuelleNoten here, otherwise
    // HalbjahresSchritt further down.
    if (registriert("mdAlleFaecher") && FSchuelerwechselSonderfall && AlleFaecherAktuelleNoten)
        AlleFaecherAktuelleNoten();
    if ((registriert("mdLeistungsUebersicht") || registriert("qrySchuelerLaufbahn")) && LaufbahnSchritt)
        LaufbahnSchritt();
    if ((registriert("mdHalbJahrUebersicht") ||
         (registriert("mdAlleFaecher") && !FSchuelerwechselSonderfall)) &&
        HalbjahresSchritt)
        HalbjahresSchritt();
    if (registriert("qrySchuelerAdr"))
        setParams("qrySchuelerAdr", {id});
    if (ZusatzDaten && ZusatzDaten->IstRegistriert(QStringLiteral("mtSchuelerJahresuebersicht")))
        ZusatzDaten->SchuelerJahresuebersichtHolen(id, AktuellesSchuljahr(), SchuljahresAbschnittIDs());
    if (registriert("qrySchuelerDatenschutz"))
        setParams("qrySchuelerDatenschutz", {id});
    if (registriert("qrySchuelerLernplattform"))
        setParams("qrySchuelerLernplattform", {id, LernplattformID});
    for (const char *name :
         {"qryFotos", "qryVermerke", "qrySchuelerMerkmale", "qrySchuelerTelefonListe", "qrySchuelerAbgaenge",
          "qryAbiFaecherSchriftl", "qryAbiFehlStdSumme", "qrySchuelerHerkunft"}) {
        if (registriert(name))
            setParams(name, {id});
    }
    if (ZeitLog)
        ZeitLog(
            QStringLiteral("Ende Schülerwechsel %1, %2").arg(wertText(s, "Name"), wertText(s, "Vorname")));
}

// The guardian record leads here: its Schueler_ID selects the student, then the whole student
// change runs. Two guardian records of one student therefore run it twice. With any other main
// pipeline the call does nothing.
void TdmReports::ErzieherWechsel()
{
    if (FMainPipeline != mplErzieher)
        return;
    setParams("qrySchueler", {wertZahl(qrySchErzAdr(), "Schueler_ID")});
    SchuelerWechsel();
}

// Copies the query's subjects into the memory table and adds what the query lacks: subject group,
// sorting, certificate name and Aufgabenfeld.
void TdmReports::fhrFaecherFuellen()
{
    db::MemTable *t = MemTableByName(QStringLiteral("mtSchuelerFHRFaecher"));
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerFHRFaecher"));
    if (!t)
        return;
    tabelleNachAbfrage(t, q,
                       {{"Fachgruppe_ID", 0},
                        {"Fachgruppe", 80},
                        {"SortierungS2", 0},
                        {"ZeugnisBezeichnung", 130},
                        {"Aufgabenfeld", 2}});
    db::Query *faecher = QueryByName(QStringLiteral("qryFaecher"));
    openQuery(faecher);
    if (!t->isActive() || !q->isActive())
        return;
    // Created and opened for the first student that needs it, then kept for the rest of the run;
    // only the division and trade set below change per student.
    if (!m_fachEigenschaften) {
        m_fachEigenschaften = std::make_unique<TFachEigenschaften>();
        m_fachEigenschaften->Open(FConnection);
    }
    // The trade of the term row takes precedence. What decides is whether the term query is open,
    // not whether it holds a row.
    db::Query *la = QueryByName(QStringLiteral("qrySchuelerLernabschnitte"));
    const int fachklasse =
        la->isActive() ? wertZahl(la, "Fachklasse_ID") : wertZahl(qrySchueler(), "Fachklasse_ID");
    m_fachEigenschaften->GliederungFachklasseSetzen(wertText(qrySchueler(), "ASDSchulgliederung"),
                                                    fachklasse);
    // Every way out of the loop must reach enableControls at the end, which is why a failed append
    // breaks instead of returning.
    q->disableControls();
    for (q->first(); !q->eof(); q->next()) {
        if (!t->append())
            break;
        // Copy first, then set the looked-up values, so that they win over a query column of the
        // same name.
        CopyRecord(q, t);
        const int fach = wertZahl(q, "Fach_ID");
        const int gruppe = m_fachEigenschaften->Faechergruppe(fach);
        t->fieldByName(QStringLiteral("Fachgruppe_ID"))->setValue(gruppe);
        t->fieldByName(QStringLiteral("Fachgruppe"))->setValue(m_fachEigenschaften->FachgruppeBez(gruppe));
        t->fieldByName(QStringLiteral("SortierungS2"))->setValue(m_fachEigenschaften->SortierungS2(fach));
        t->fieldByName(QStringLiteral("ZeugnisBezeichnung"))->setValue(m_fachEigenschaften->ZeugnisBez(fach));
        const QString feld =
            LookupFieldByID(fach, faecher, QStringLiteral("ID"), QStringLiteral("Aufgabenfeld"));
        // An empty lookup leaves the field as CopyRecord left it.
        if (!feld.isEmpty())
            t->fieldByName(QStringLiteral("Aufgabenfeld"))->setValue(feld);
        // A row that cannot be posted is dropped, so the next append does not meet a half-entered
        // record.
        if (!t->post())
            t->cancel();
    }
    t->setSortOrder(QStringLiteral("SortierungS2"));
    t->first();
    q->first();
    q->enableControls();
}

// Distributes the vocational subjects over three tables by their Fachgruppe_ID, each with the
// structure of the query.
void TdmReports::bkFaecherFuellen()
{
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerBKFaecher"));
    // A row with Fachgruppe_ID 20 goes to mdSchuelerBKFaecher_BB only; a row with a group not
    // listed here, or with null (read as 0), goes to none of the tables.
    const std::pair<int, const char *> ziele[] = {
        {10, "mdSchuelerBKFaecher_BUE"}, {20, "mdSchuelerBKFaecher_BB"}, {30, "mdSchuelerBKFaecher_DIFF"}};
    // Done before the check for an open query, so the tables are empty even if the query of this
    // student could not be opened.
    for (const auto &[gruppe, name] : ziele)
        tabelleNachAbfrage(MemTableByName(QString::fromLatin1(name)), q, {});
    if (!q->isActive())
        return;
    q->disableControls();
    for (q->first(); !q->eof(); q->next()) {
        const int gruppe = wertZahl(q, "Fachgruppe_ID");
        for (const auto &[g, name] : ziele) {
            db::MemTable *t = MemTableByName(QString::fromLatin1(name));
            if (g != gruppe || !t->isActive() || !t->append())
                continue;
            CopyRecord(q, t);
            if (!t->post())
                t->cancel();
        }
    }
    for (const auto &[g, name] : ziele)
        MemTableByName(QString::fromLatin1(name))->first();
    q->first();
    q->enableControls();
}

// Binds the handler names to the methods of this module. The lambdas hold this, so the module must
// live as long as the pipelines can call them.
void TdmReports::WechselHandlerAnmelden(TdmPipelines &pipelines)
{
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.SchuelerWechsel"),
                             [this](report::Pipeline &) { SchuelerWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.ErzieherWechsel"),
                             [this](report::Pipeline &) { ErzieherWechsel(); });
    // Abschnittswechsel needs an ID, which is read from the term query at the time of the move,
    // not at registration.
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.Abschnittswechsel"), [this](report::Pipeline &) {
        Abschnittswechsel(wertZahl(QueryByName(QStringLiteral("qrySchuelerLernabschnitte")), "ID"));
    });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.LehrerWechsel"),
                             [this](report::Pipeline &) { LehrerWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.LehrerAlleAbschnittsdatenWechsel"),
                             [this](report::Pipeline &) { LehrerAlleAbschnittsdatenWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.SchuelerLaufbahnWechsel"),
                             [this](report::Pipeline &) { SchuelerLaufbahnWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.AlleFaecherWechsel"),
                             [this](report::Pipeline &) { AlleFaecherWechsel(); });
    KursHandlerAnmelden(pipelines);
}

// Makes the module's data sets follow a student pipeline that is not its own. It first finds out
// which of the template's pipelines rest on data of the module; if none does, the pipeline's
// handler and the student query stay untouched.
void TdmReports::StellvertreterFolgen(report::Pipeline &schueler, TdmPipelines &pipelines,
                                      const QStringList &vorlagenPipelines)
{
    FZugangsdatenGemeldet = false;
    // only the module's own data sets need the student change; the stand-ins follow by themselves
    bool eigene = false;
    for (const QString &name : vorlagenPipelines) {
        const report::Pipeline *p = pipelines.PipelineByName(name);
        const db::Dataset *d = pipelines.DatasetOf(p);
        if (!d)
            continue;
        const QString n = d->objectName();
        // the additional report data module's sets follow the student through this module too
        const bool zusatz = pipelines.DataSourceName(p).startsWith(QLatin1String("TdmZ."));
        if (!zusatz && QueryByName(n) != d && MemTableByName(n) != d && FachgruppenTabelle(n) != d &&
            !(JsonPipelines && JsonPipelines->IsJSONPipeline(name)))
            continue;
        eigene = true;
        if (!IsActiveName(n))
            FActiveDatasets.append(n);
    }
    // The stand-in's term row prints the class teacher, trade and total period from the module's
    // term query, which must then follow the student too.
    if (vorlagenPipelines.contains(QStringLiteral("Lernabschnitte"), Qt::CaseInsensitive)) {
        eigene = true;
        if (!IsActiveName(QStringLiteral("qrySchuelerLernabschnitte")))
            FActiveDatasets.append(QStringLiteral("qrySchuelerLernabschnitte"));
    }
    if (!eigene)
        return;
    // the subjects of the overviews belong to all students of the run, not to the current one
    FStellvertreterSchuelerIDs.clear();
    if (const auto *sp = dynamic_cast<const report::DatasetPipeline *>(&schueler); sp && sp->dataset()) {
        const db::Dataset *d = sp->dataset();
        const int spalte = d->fieldIndex(QStringLiteral("ID"));
        // rowValue reads by row number, so the record position of the leading data set is not
        // moved. Without an ID column the index is negative and the list stays empty.
        for (int r = 0; spalte >= 0 && r < d->recordCount(); ++r)
            FStellvertreterSchuelerIDs.append(QString::number(d->rowValue(r, spalte).toLongLong()));
    }
    // The student query is narrowed to one ID. The left join keeps a student without a term row,
    // and its columns supply the class for SchuelerWechsel and the division for fhrFaecherFuellen.
    m_holder->SetSQL(
        QStringLiteral("DMR"), QStringLiteral("qrySchueler"),
        QStringLiteral("SELECT S.*, LA.Klassen_ID, LA.ASDSchulgliederung FROM Schueler S LEFT JOIN "
                       "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                       "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND LA.WechselNr=0 "
                       "WHERE S.ID=$"),
        QStringLiteral("I"));
    m_holder->ConnectToDataset(qrySchueler(), QStringLiteral("DMR"), false);
    // The existing handler is kept and runs first. Each call wraps the handler it finds, so a
    // second call on the same pipeline would run the student change twice per move.
    auto vorher = schueler.onRecordPositionChange;
    schueler.onRecordPositionChange = [this, vorher](report::Pipeline &p) {
        if (vorher)
            vorher(p);
        const int id = p.value(QStringLiteral("ID")).toInt();
        // The change runs only if the ID is positive, the query could be bound and the student was
        // found; otherwise the dependent data sets are not touched.
        if (id > 0 && setParams("qrySchueler", {id}) && !qrySchueler()->isEmpty())
            SchuelerWechsel();
    };
}
