// Data-source functions of the report scripts: sort, filter, locate, count and move the records of
// a template's pipelines, skip a record, collect a field's values, read the stored statement and
// show the errors of the server-fed data sources.
//
// Sort lists come from templates in shared folders: every item must pass the report engine's
// ORDER BY rule before it reaches a statement; the statements run on the read-only report session.

#include "reports/skript/datenquellen.h"

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "formula/parsererrors.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/jsonpipelines.h"
#include "reports/reporthelpers.h"
#include "reports/skript/skriptfunktionen.h"
#include "ui/msgdialog.h"

namespace reports::skript::datenquellen {

// Lets report scripts sort, filter, walk and query the data behind a template's pipelines. A
// handler resolves its pipeline argument first: the JSON handler serves the pipelines it knows by
// user name, and the others lead through datenmengeVon to a data set. For a query, a new sort list
// is checked against the FROM list of its stored statement, then written to the SQL store, if that
// holds the query, and to the query itself. The tokenizer and the statement helpers at the top do
// the text work for this.
QString TStringTokenizer::GetToken()
{
    if (m_pos < 1)
        m_pos = 1;
    if (m_pos > m_text.size())
        return QString();
    const qsizetype start = m_pos - 1;
    const qsizetype sep = m_text.indexOf(m_sep, start);
    if (sep < 0) {
        // One past the end marks the text as used up, so the next call returns an empty string. An
        // empty item in the middle looks the same to the caller.
        m_pos = int(m_text.size()) + 1;
        return m_text.mid(start);
    }
    // sep counts from 0 and m_pos from 1, so adding 2 lands on the character behind the separator.
    // In "ab,cd" the separator is at 2 and m_pos becomes 4, the "c".
    m_pos = int(sep) + 2;
    return m_text.mid(start, sep - start);
}

QString TStringTokenizer::FirstToken()
{
    m_pos = 1;
    return GetToken();
}

QString TStringTokenizer::NextToken()
{
    ++m_pos;
    return GetToken();
}

// position is a character position counted from 1, not the number of a token: in "ab,cd" 4 yields
// "cd" and 2 yields "b". The walk's own position is restored afterwards.
QString TStringTokenizer::TokenByIndex(int position)
{
    const int saved = m_pos;
    m_pos = position;
    const QString token = GetToken();
    m_pos = saved;
    return token;
}

// Searches with a tokenizer of its own, so this one's position stays untouched. The result is the
// position behind the item found, 4 for "ab" in "ab,cd", and 0 when there is none. The comparison
// is exact, including case and spaces.
int TStringTokenizer::Pos(const QString &item) const
{
    TStringTokenizer walk(m_text, m_sep);
    while (walk.m_pos <= m_text.size()) {
        if (walk.GetToken() == item)
            return walk.m_pos;
    }
    return 0;
}

// Cuts out the text between FROM and WHERE, with the keywords matched in any case but the text
// returned as written. For "select a from t x where b=1" FROM is at 9, the list starts at 14 and
// WHERE is at 18, giving "t x ". The space left at the end matters to PraefixInFromListe, which
// looks for a prefix followed by a delimiter. Without WHERE the rest of the statement is returned.
QString FromListe(const QString &sql)
{
    const QString gross = sql.toUpper();
    const qsizetype from = gross.indexOf(QLatin1String("FROM"));
    if (from < 0)
        return QString();
    const qsizetype where = gross.indexOf(QLatin1String("WHERE"));
    const qsizetype start = from + 5;
    if (where < 0)
        return sql.mid(start);
    return where > start ? sql.mid(start, where - start) : QString();
}

// Tells whether a table name or alias occurs in the FROM list. Case counts, so "K" does not match
// an alias "k".
bool PraefixInFromListe(const QString &praefix, const QString &fromListe)
{
    if (praefix.isEmpty())
        return false;
    for (const char *folge : {" ", ",", "\r\n", "\n"}) {
        if (fromListe.contains(praefix + QLatin1String(folge)))
            return true;
    }
    // A statement without WHERE and ORDER BY ends with the alias.
    return fromListe.trimmed().endsWith(praefix) &&
           (fromListe.trimmed().size() == praefix.size() ||
            !fromListe.trimmed().at(fromListe.trimmed().size() - praefix.size() - 1).isLetterOrNumber());
}

// Replaces everything from the first ORDER BY to the end of the statement, or appends the clause
// when there is none. "select * from t order by a" with the list "b" ends in "ORDER BY b". An
// empty list leaves the statement as it is.
QString MitSortierung(const QString &sql, const QString &sortListe)
{
    if (sortListe.isEmpty())
        return sql;
    const qsizetype order = sql.indexOf(QLatin1String("ORDER BY"), 0, Qt::CaseInsensitive);
    return (order < 0 ? sql : sql.left(order)) + QStringLiteral(" ORDER BY ") + sortListe;
}

QString SortierungAus(const QString &sql)
{
    const qsizetype order = sql.indexOf(QLatin1String("ORDER BY "), 0, Qt::CaseInsensitive);
    if (order < 0)
        return QString();
    // Skips the nine characters of "ORDER BY ". The limit of 255 applies before the line breaks
    // are removed, so the result can be shorter even for a long clause.
    QString text = sql.mid(order + 9).left(255);
    text.remove(QStringLiteral("\r\n"));
    return text;
}

namespace datenquellen_detail {

const QString kModulDMR = QStringLiteral("DMR");

// The data set behind a pipeline argument; null when it has none (no error).
db::Dataset *datenmengeVon(Aufruf &a, report::Pipeline *p)
{
    if (!p)
        return nullptr;
    // A pipeline that carries its data set answers directly; only for other kinds is the run's
    // pipeline list asked.
    if (auto *d = dynamic_cast<report::DatasetPipeline *>(p))
        return d->dataset();
    if (a.lauf().pipelines)
        return a.lauf().pipelines->DatasetOf(p);
    return nullptr;
}

// The handler of the run's data module takes precedence over the global one. The result can be
// null, which istJson checks for its callers: once it returns true, both the pipeline and the
// handler exist.
TJsonPipelineHandler *jsonHandler(Aufruf &a)
{
    if (a.lauf().daten && a.lauf().daten->JsonPipelines)
        return a.lauf().daten->JsonPipelines;
    return JsonPipelineHandler();
}

bool istJson(Aufruf &a, report::Pipeline *p)
{
    TJsonPipelineHandler *h = jsonHandler(a);
    return p && h && h->IsJSONPipeline(p->userName());
}

// For handlers that cannot work without the data module: a run without one ends the call with an
// EConvertError instead of a null access.
TdmReports &datenmodul(Aufruf &a)
{
    if (!a.lauf().daten)
        throw formula::EConvertError(
            QStringLiteral("Das Berichtsdatenmodul steht in diesem Lauf nicht zur Verfügung."));
    return *a.lauf().daten;
}

// The statement the named SQL store holds for the query; the query's own when the store has none.
QString gespeicherteAbfrage(Aufruf &a, db::Query *q, bool *imSpeicher = nullptr)
{
    if (a.lauf().daten) {
        TTessilSQLHolder &h = a.lauf().daten->ReportSQLHolder();
        if (h.IndexOf(kModulDMR, q->objectName()) >= 0) {
            if (imSpeicher)
                *imSpeicher = true;
            return h.SQLText(kModulDMR, q->objectName());
        }
    }
    if (imSpeicher)
        *imSpeicher = false;
    return q->sql();
}

bool sortListeGueltig(const QString &liste)
{
    // An empty list is valid and means that no sort is requested. Any other list must pass
    // IsValidOrderBy as a whole, since it is later put into the statement as text and cannot be
    // bound as a value.
    if (liste.isEmpty() || IsValidOrderBy(liste))
        return true;
    ui::ErrorMessageBox(QStringLiteral("Sortierkriterium ungültig: ") + liste);
    return false;
}

// The sort check of a query; true when the statement took the list.
bool sortierungPruefen(Aufruf &a, db::Query *q, const QString &sortierfelder, bool feldpruefung)
{
    bool imSpeicher = false;
    const QString gespeichert = gespeicherteAbfrage(a, q, &imSpeicher);
    const QString fromListe = FromListe(gespeichert);
    // Scripts may separate the fields with semicolons: "a;b" becomes "a,b", the form that both the
    // ORDER BY check and the statement need.
    const QString liste = QString(sortierfelder).replace(QLatin1Char(';'), QLatin1Char(',')).trimmed();
    if (!sortListeGueltig(liste))
        return false;
    if (feldpruefung && !q->isActive() && q->fieldCount() == 0)
        q->open(); // the fields are known only once it ran
    TStringTokenizer items(liste, QLatin1Char(','));
    // Past the last item the tokenizer returns an empty string, which ends the loop; an empty list
    // never enters it.
    for (QString item = items.GetToken().trimmed(); !item.isEmpty(); item = items.GetToken().trimmed()) {
        // The last dot separates the prefix from the field: "s.Name" must have "s" in the FROM
        // list, and the field check then sees only "Name".
        const qsizetype punkt = item.lastIndexOf(QLatin1Char('.'));
        if (punkt >= 0) {
            const QString praefix = item.left(punkt);
            if (!PraefixInFromListe(praefix, fromListe)) {
                ui::MessageDialog(QStringLiteral("Sortierkriterium: ") + liste + QLatin1Char('\n') +
                                      QStringLiteral("Zulässige Tabellen bzw. Tabellenaliase: ") + QLatin1Char('\n') +
                                      fromListe + QLatin1Char('\n') +
                                      QStringLiteral("Wenn Aliase angegeben sind, müssen diese verwendet  werden!"),
                                  ui::mtWarning, ui::mbOK);
                return false;
            }
            item = item.mid(punkt + 1).left(255);
        }
        if (feldpruefung) {
            QString feld = item;
            // The collation is part of the sort expression but not of the field name, so "Name
            // COLLATE utf8mb4_general_ci" is looked up as "Name". The list written to the
            // statement keeps it.
            feld.remove(QStringLiteral("COLLATE utf8mb4_general_ci"), Qt::CaseInsensitive);
            feld = feld.trimmed();
            if (!q->findField(feld)) {
                ui::ErrorMessageBox(QStringLiteral("Das Feld ") + feld + QStringLiteral(" gibt es nicht!"));
                return false;
            }
        }
    }
    // Leaves before anything is rewritten, so an empty list keeps the statement's existing order.
    if (liste.isEmpty())
        return true;
    if (imSpeicher) {
        TTessilSQLHolder &h = a.lauf().daten->ReportSQLHolder();
        // SetSQL takes the parameter types along with the text. They are read from the entry first
        // and handed back unchanged, because sorting adds no parameter.
        const QString typen = h.Info(h.IndexOf(kModulDMR, q->objectName())).FParamTypes;
        h.SetSQL(kModulDMR, q->objectName(), MitSortierung(gespeichert, liste), typen);
    }
    // The query keeps the values bound to its statement; the store builds the next one from the
    // sorted text.
    const QVariantList werte = q->positionalParams();
    // The query's current text is sorted separately from the stored one, as the two can differ.
    // Writing the stored text here could leave the bound values without matching placeholders.
    const QString aktuell = q->sql();
    q->close();
    q->setSql(MitSortierung(aktuell, liste));
    q->setPositionalParams(werte);
    return true;
}

void oeffnenMitMeldung(db::Dataset *d)
{
    // An open data set is left alone, so its current record stays where it is.
    if (!d->isActive() && !d->open())
        ui::ErrorMessageBox(d->lastError());
}

// Three routes: JSON pipelines hand the list to their handler, queries get a changed statement,
// and other data sets sort through setSortOrder. feldpruefung, which separates SetzeSortierung
// from SetzeSortierungEx, matters only to queries. A pipeline without a data set is ignored
// silently.
formula::Variant sortierungSetzen(Aufruf &a, bool feldpruefung)
{
    report::Pipeline *p = a.pipeline(0);
    const QString sortierfelder = a.text(1);
    if (istJson(a, p)) {
        // Only the checked copy has its semicolons replaced; the handler receives the list as the
        // script wrote it.
        if (sortListeGueltig(QString(sortierfelder).replace(QLatin1Char(';'), QLatin1Char(',')).trimmed()))
            jsonHandler(a)->SetSortOrder(p->userName(), sortierfelder);
        return formula::Variant();
    }
    db::Dataset *d = datenmengeVon(a, p);
    if (!d)
        return formula::Variant();
    if (auto *q = qobject_cast<db::Query *>(d)) {
        // The result is not needed here: a rejected list has already shown its message, and the
        // query is opened in either case so that the report prints with the order it had.
        sortierungPruefen(a, q, sortierfelder, feldpruefung);
        oeffnenMitMeldung(q);
        return formula::Variant();
    }
    const QString liste = QString(sortierfelder).replace(QLatin1Char(';'), QLatin1Char(','));
    if (sortListeGueltig(liste.trimmed()) && !d->setSortOrder(liste))
        ui::ErrorMessageBox(d->lastError());
    return formula::Variant();
}

// Reads the order back from where sortierungSetzen put it: the JSON handler, the stored statement
// of a query, or the data set's own sort order. Without a data set the result is empty.
formula::Variant sortierungVon(Aufruf &a)
{
    report::Pipeline *p = a.pipeline(0);
    if (istJson(a, p))
        return formula::Variant(jsonHandler(a)->GetSortOrder(p->userName()));
    db::Dataset *d = datenmengeVon(a, p);
    if (auto *q = qobject_cast<db::Query *>(d))
        return formula::Variant(SortierungAus(gespeicherteAbfrage(a, q)));
    return formula::Variant(d ? d->sortOrder() : QString());
}

// Decides by text alone whether a filter is a full expression. A quote is enough, and otherwise
// one of the words with a space on both sides: "Note is null" and "Stufe in (5)" qualify, while
// "Stufe=5" and "Stufe in(5)" do not and go to SetFilterCondition.
bool istFilterAusdruck(const QString &filter)
{
    if (filter.contains(QLatin1Char('\'')))
        return true;
    for (const char *wort : {" is ", " like ", " in "}) {
        if (filter.contains(QLatin1String(wort), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

formula::Variant filterSetzen(Aufruf &a)
{
    report::Pipeline *p = a.pipeline(0);
    const QString filter = a.text(1);
    if (istJson(a, p)) {
        jsonHandler(a)->SetUserFilter(p->userName(), filter);
        return formula::Variant();
    }
    db::Dataset *d = datenmengeVon(a, p);
    if (!d)
        return formula::Variant();
    if (istFilterAusdruck(filter)) {
        // The data set's own filter language: never SQL.
        if (!d->setFilter(filter) || !d->setFiltered(true))
            ui::ErrorMessageBox(d->lastError());
        return formula::Variant();
    }
    // Only this route needs the data module, so expressions and JSON filters also work in a run
    // without one.
    datenmodul(a).SetFilterCondition(d, filter);
    return formula::Variant();
}

// True also when there is nothing to read: no data set, an unknown field, a closed or an empty
// data set. Otherwise the current record decides. p needs no check of its own, because
// datenmengeVon returns null for a null pipeline.
formula::Variant istLeer(Aufruf &a)
{
    report::Pipeline *p = a.pipeline(0);
    const QString alias = a.text(1);
    db::Dataset *d = datenmengeVon(a, p);
    if (!d || !p->hasField(alias))
        return formula::Variant(true);
    const db::Field *f = d->findField(alias);
    return formula::Variant(!f || !d->isActive() || d->isEmpty() || f->isNull());
}

// Reads the SQL store only and, unlike gespeicherteAbfrage, does not fall back to the query's own
// text.
formula::Variant sqlText(Aufruf &a)
{
    db::Dataset *d = datenmengeVon(a, a.pipeline(0));
    if (!d || !a.lauf().daten)
        return formula::Variant(QString());
    return formula::Variant(a.lauf().daten->ReportSQLHolder().SQLText(kModulDMR, d->objectName()));
}

// Joins the values of one field over all records that the data set currently delivers. A closed
// data set is not opened and gives an empty string.
formula::Variant datenListe(Aufruf &a)
{
    db::Dataset *d = datenmengeVon(a, a.pipeline(0));
    const QString feld = a.text(1);
    const QString sep = a.text(2);
    const bool duplikate = a.wahr(3);
    if (!d || !d->isActive())
        return formula::Variant(QString());
    const db::Field *f = d->findField(feld);
    if (!f)
        return formula::Variant(QString());
    QString ergebnis;
    // An empty result cannot stand for "no value yet", as the first value may itself be empty: ""
    // and "a" joined with "," must give ",a".
    bool erster = true;
    d->disableControls();
    for (d->first(); !d->eof(); d->next()) {
        const QString wert = f->asString();
        // The separators around both texts make whole values match: "5" is not found in ";5a;6b;",
        // whereas "5A" is, since case is ignored, and gets dropped.
        if (!duplikate && !erster && (sep + ergebnis + sep).contains(sep + wert + sep, Qt::CaseInsensitive))
            continue;
        if (!erster)
            ergebnis += sep;
        ergebnis += wert;
        erster = false;
    }
    // The walk ends behind the last record, so the data set is put on the first one. A script that
    // calls this in mid-report loses its earlier position.
    d->first();
    d->enableControls();
    return formula::Variant(ergebnis);
}

} // namespace datenquellen_detail

namespace dq = datenquellen_detail;

// Filled during static initialisation. The argument numbers used in a handler must follow the
// parameter order of the signature beside it, so changing one means changing the other.
const bool registriert = FunktionenRegistrieren({
    {"TIsNullFunction", "IstLeer", Kategorie::Hilfsfunktionen,
     "function IstLeer(aDatAPipeline: TppDatAPipeline; const aFieldName: String): Boolean;", dq::istLeer},
    {"TDatenListeFunction", "DatenListe", Kategorie::Hilfsfunktionen,
     "function DatenListe(aDatAPipeline: TppDBPipeline; aFeld, aSep: string; Duplikate: boolean ): string;",
     dq::datenListe},
    {"TSkipRecordFunction", "UeberspringeRecord", Kategorie::Datenquellen,
     "Procedure UeberspringeRecord(aDatAPipeline: TppDatAPipeline);",
     [](Aufruf &a) {
         if (report::Pipeline *p = a.pipeline(0))
             p->skipRecord();
         return formula::Variant();
     }},
    {"TPipelineOeffnenFunction", "PipelineOeffnen", Kategorie::Datenquellen,
     "Procedure PipelineOeffnen(aDatAPipeline: TppDBPipeline);",
     [](Aufruf &a) {
         if (db::Dataset *d = dq::datenmengeVon(a, a.pipeline(0)))
             dq::datenmodul(a).DatasetOeffnen(d);
         return formula::Variant();
     }},
    {"TDatensatzzeigerBewegenFunction", "DatensatzzeigerBewegen", Kategorie::Datenquellen,
     "function DatensatzzeigerBewegen(aDatAPipeline: TppDBPipeline; aSchritte: integer ): boolean;",
     [](Aufruf &a) {
         db::Dataset *d = dq::datenmengeVon(a, a.pipeline(0));
         // Without a data set the right side is not evaluated, so the result is false even in a
         // run that has no data module.
         return formula::Variant(d && dq::datenmodul(a).GeheZuDatensatz(d, a.zahl(1)));
     }},
    {"TGetSQLTextFunction", "GetSQLText", Kategorie::Datenquellen,
     "function GetSQLText(APipeline: TppDatAPipeline): String;", dq::sqlText},
    {"TSetOrderFunction", "SetzeSortierung", Kategorie::Datenquellen,
     "procedure SetzeSortierung(Pipeline: TppDbPipeline; const Sortierfelder: String);",
     [](Aufruf &a) { return dq::sortierungSetzen(a, true); }},
    {"TSetOrderFunctionEx", "SetzeSortierungEx", Kategorie::Datenquellen,
     "procedure SetzeSortierungEx(Pipeline: TppDbPipeline; const Sortierfelder: String);",
     [](Aufruf &a) { return dq::sortierungSetzen(a, false); }},
    {"TGetOrderFunction", "SortierungVon", Kategorie::Datenquellen,
     "function SortierungVon(Pipeline: TppDbPipeline): String;", dq::sortierungVon},
    {"TSetFilterFunction", "SetzeFilter", Kategorie::Datenquellen,
     "procedure SetzeFilter(Pipeline: TppDbPipeline; const Filter: String);", dq::filterSetzen},
    {"TLocateRecordFunction", "LocateRecord", Kategorie::Datenquellen,
     "function LocateRecord(Pipeline: TppDbPipeline; const Feld, Wert: String):boolean;",
     [](Aufruf &a) {
         db::Dataset *d = dq::datenmengeVon(a, a.pipeline(0));
         return formula::Variant(d && dq::datenmodul(a).LocateRecord(d, a.text(1), a.text(2)));
     }},
    {"TRecordCountFunction", "RecordCount", Kategorie::Datenquellen,
     "function RecordCount(Pipeline: TppDbPipeline ):integer;",
     [](Aufruf &a) {
         db::Dataset *d = dq::datenmengeVon(a, a.pipeline(0));
         return formula::Variant(qint32(d ? dq::datenmodul(a).RecordsInDataset(d) : 0));
     }},
    {"TJsonFehlerZeigen", "JsonFehlerZeigen", Kategorie::Datenquellen, "procedure JsonFehlerZeigen;",
     [](Aufruf &a) {
         if (TJsonPipelineHandler *h = dq::jsonHandler(a))
             h->JsonFehlerZeigen(a.lauf().dialogParent);
         return formula::Variant();
     }},
    {"TLocateFachInLeistungsDatenFunction", "LocateFachInLeistungsDaten", Kategorie::Datenquellen,
     "function LocateFachInLeistungsDaten( const FachKrz, KursartKrz: string ): Boolean;",
     [](Aufruf &a) {
         // Works on the fixed query qrySchuelerLeistungen and therefore takes no pipeline; the two
         // arguments are matched against the fields FachKrz and KursartAllg.
         TdmReports &dm = dq::datenmodul(a);
         return formula::Variant(dm.LocateFach(dm.QueryByName(QStringLiteral("qrySchuelerLeistungen")),
                                               QStringLiteral("FachKrz"), QStringLiteral("KursartAllg"), a.text(0),
                                               a.text(1)));
     }},
});

} // namespace reports::skript::datenquellen
