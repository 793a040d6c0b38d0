// Move handlers of the pipelines that walk courses, companies, person groups, repeaters and
// students with uncounted terms: each brings the detail data sets of the template to the master's
// current record. Every value is bound; the subject list of the course students is read back into
// codes rather than pasted into the statement.

#include "reports/wechselhandler.h"

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reporthelpers.h"

namespace wechselhandler_detail {

// Keeps detail queries in step with the master record: each move handler reads the master's
// current ID through idVon and binds it into the detail statements, mostly through setParams and
// only where the template has registered the data set. KursHandlerAnmelden ties the handlers to
// their names in the pipelines. Before a course run, KurseFuerVorlageWaehlen calls the registered
// choice function, KurseSetzen opens qryKurse on the result, and KursWechsel then follows its
// first record. The choice function is state shared by the whole process, so it has to be
// registered before a run asks for courses.
const QString ModulDMR = QStringLiteral("DMR");

// A null, closed or empty data set, a missing field and a NULL value all end as 0. Callers bind
// that 0 like any other ID, so a detail is set anew even when the master has no current record.
int idVon(const db::Dataset *d, const char *feld)
{
    if (!d || !d->isActive() || d->isEmpty())
        return 0;
    const db::Field *f = d->findField(QString::fromLatin1(feld));
    return f && !f->isNull() ? f->asInteger() : 0;
}

// The static lives inside the function so that it exists at the first call, even if another unit
// registers during its own static initialisation.
reports::TKursAuswahl &kursAuswahl()
{
    static reports::TKursAuswahl auswahl;
    return auswahl;
}

// One placeholder per value: 3 gives "$,$,$". With 0 the text is empty and would leave "IN ()", so
// callers pass at least 1.
QString marken(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("$");
    return m.join(QLatin1Char(','));
}

// Opens q on the statement unless it is open on it already.
bool oeffnenAuf(db::Query *q, const QString &sql, const QVariantList &werte)
{
    // Same text and same values: the open query is kept with its cursor where it stands, without
    // first(). Both have to match, since a new company changes only the values.
    if (q->isActive() && q->sql() == sql && q->positionalParams() == werte)
        return true;
    q->close();
    q->setParamCheck(false);
    q->setSql(sql);
    q->setPositionalParams(werte);
    if (q->open()) {
        q->first();
        return true;
    }
    util::MessageDialog(q->objectName() + QStringLiteral(": ") + q->lastError(), util::mtCustom, util::mbOK);
    return false;
}

} // namespace wechselhandler_detail

namespace wechselhd = wechselhandler_detail;

namespace reports {

// Only one choice is held; a second call replaces the first.
void KursAuswahlRegistrieren(TKursAuswahl auswahl)
{
    wechselhd::kursAuswahl() = std::move(auswahl);
}

bool KursAuswahlRegistriert()
{
    return bool(wechselhd::kursAuswahl());
}

bool VorlageBrauchtKurswahl(const QString &mainPipeline, const QStringList &activeDatasets)
{
    // Names are compared whole, in any case. The active qryKursUebersicht counts as well, because
    // a template can use it under a different main pipeline.
    for (const char *p : {"Kurse", "KursUebersicht", "ppKursUebersicht", "KursSchueler_mit_Fotos",
                          "ppKursSchueler_mit_Fotos"}) {
        if (mainPipeline.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return true;
    }
    return activeDatasets.contains(QStringLiteral("qryKursUebersicht"), Qt::CaseInsensitive);
}

bool KurseSetzen(TdmReports &dm, const QList<int> &kursIds)
{
    // Refused before the stored statement changes: an empty list would end as "IN ()", which is
    // not valid SQL.
    if (kursIds.isEmpty())
        return false;
    QStringList ids;
    for (int id : kursIds)
        ids << QString::number(id);
    TTessilSQLHolder &holder = dm.ReportSQLHolder();
    // The statement has a single placeholder for the whole list: IDs 3, 7 and 12 arrive as the one
    // value "3,7,12".
    holder.SetSQL(
        wechselhd::ModulDMR, QStringLiteral("qryKurse"),
        // subject, term and leader come from the course fields of the module
        QStringLiteral("SELECT K.*, J.InternKrz FROM Kurse K LEFT JOIN EigeneSchule_Jahrgaenge J ON "
                       "K.Jahrgang_ID=J.ID LEFT JOIN EigeneSchule_Faecher F ON K.Fach_ID=F.ID WHERE K.ID IN "
                       "($) ORDER BY J.InternKrz, F.FachKrz,K.KurzBez"),
        QStringLiteral("I"));
    // the list goes through the store's integer-list check
    return holder.SetParamValues(dm.QueryByName(QStringLiteral("qryKurse")), wechselhd::ModulDMR,
                                 {ids.join(QLatin1Char(','))}, true);
}

bool KurseFuerVorlageWaehlen(TdmReports &dm, QString *error)
{
    // Switched off for both the choice and the first KursWechsel. Every return below has to put
    // the old value back, otherwise the setting leaks into later work.
    const bool mitLernabschnitten = dm.MitLernAbschnitten();
    dm.SetMitLernAbschnitten(false);
    // listing the data sources asks nothing: no courses
    QList<int> ids;
    // Stays false while the data sources are merely listed, so the function then returns false
    // with qryKurse and *error untouched.
    bool gewaehlt = false;
    if (!dm.PipeInfoAktiv) {
        if (!wechselhd::kursAuswahl()) {
            if (error)
                *error = QStringLiteral("Die Auswahl der Kurse ist nicht verfügbar.");
            dm.SetMitLernAbschnitten(mitLernabschnitten);
            return false;
        }
        // Cancelling and confirming without a course are treated alike: false, with *error left as
        // it was.
        gewaehlt = wechselhd::kursAuswahl()(dm, ids) && !ids.isEmpty();
    }
    // The order matters: KursWechsel reads the course ID from the current record of qryKurse, so
    // it may run only after KurseSetzen has succeeded.
    bool ok = gewaehlt && KurseSetzen(dm, ids);
    if (ok)
        dm.KursWechsel();
    dm.SetMitLernAbschnitten(mitLernabschnitten);
    return ok;
}

// Reads character by character, one quoted code per round: 'D', 'O''K' gives D and O'K. Empty
// text, a missing quote or a trailing comma gives false; codes may then hold the entries read so
// far, so callers must not use it after a failure.
bool KursSchuelerFaecherLesen(const QString &liste, QStringList &codes)
{
    codes.clear();
    qsizetype i = 0;
    const qsizetype n = liste.size();
    auto leer = [&] {
        while (i < n && liste.at(i).isSpace())
            ++i;
    };
    while (true) {
        leer();
        if (i >= n || liste.at(i) != QLatin1Char('\''))
            return false;
        ++i;
        QString code;
        bool geschlossen = false;
        while (i < n) {
            const QChar c = liste.at(i++);
            if (c != QLatin1Char('\'')) {
                code += c;
                continue;
            }
            // A quote directly followed by another is one quote inside the code, and both
            // characters are consumed. Any other quote closes the code.
            if (i < n && liste.at(i) == QLatin1Char('\'')) {
                code += c;
                ++i;
                continue;
            }
            geschlossen = true;
            break;
        }
        if (!geschlossen)
            return false;
        codes << code;
        leer();
        if (i >= n)
            return true;
        if (liste.at(i) != QLatin1Char(','))
            return false;
        // After a comma the loop starts again and demands an opening quote, which is why a list
        // ending in a comma is rejected.
        ++i;
    }
}

} // namespace reports

void TdmReports::KursWechsel()
{
    const int kursId = wechselhd::idVon(QueryByName(QStringLiteral("qryKurse")), "ID");
    if (registriert("qryKursSchueler"))
        setParams("qryKursSchueler", {kursId});
    if (FMainPipeline == mplKurse && registriert("qrySchueler")) {
        // the run's students, narrowed to the course's members and ordered by name
        QString auswahl = reports::SplitUserStatement(FUsersQLText).selectPart;
        // With no select part from the main window, all students are the base that the course
        // condition narrows.
        if (auswahl.isEmpty())
            auswahl = QStringLiteral("select * from Schueler");
        // The condition is appended with its own WHERE, so the select part has to end before any
        // WHERE of the user's statement.
        const QString sql = adjustStudents(
            auswahl +
            QStringLiteral(" WHERE Schueler.ID in (select KS.Schueler_ID from Kurs_Schueler KS where "
                           "KS.Kurs_ID=$) order by Schueler.Name, Schueler.Vorname"));
        m_holder->SetSQL(wechselhd::ModulDMR, QStringLiteral("qrySchueler"), sql, QStringLiteral("I"));
        db::Query *q = qrySchueler();
        // Opened here only if the values were accepted and the query is still closed, because the
        // leading values below must be in place before open().
        if (m_holder->SetParamValues(q, wechselhd::ModulDMR, {kursId}, false) && !q->isActive()) {
            // values of the main window's condition that stand before the WHERE come first
            const int vorne = reports::PlaceholderCount(auswahl);
            // Positional values follow the order of the placeholders in the text. With two
            // placeholders in the select part, user values 2020, 1, 5 and course 7, the query gets
            // 2020, 1, 7; the 5 belonged to the dropped condition.
            if (vorne > 0 && vorne <= FUserSQLValues.size())
                q->setPositionalParams(FUserSQLValues.mid(0, vorne) + q->positionalParams());
            if (!q->open())
                util::MessageDialog(sql + QStringLiteral(": ") + q->lastError(), util::mtCustom, util::mbOK);
            else
                q->first();
        }
        // Only after qrySchueler has been set to the new course, since the student's own details
        // hang on its current record.
        SchuelerWechsel();
    }
    if (registriert("qryKursSchueler_mit_Foto"))
        setParams("qryKursSchueler_mit_Foto", {kursId});
    if (registriert("qryKursLehrer"))
        setParams("qryKursLehrer", {kursId});
}

void TdmReports::KursSchuelerWechsel()
{
    if (!registriert("qryKursSchuelerFaecher"))
        return;
    db::Query *q = QueryByName(QStringLiteral("qryKursSchuelerFaecher"));
    if (!q)
        return;
    // The term comes from the current course student; without one, 0 is bound.
    const int abschnitt = wechselhd::idVon(QueryByName(QStringLiteral("qryKursSchueler")), "AbschnittID");
    // the teacher's code also under the name the design statement gives it
    QString sql = QStringLiteral("SELECT EF.FachKrz,SL.Kursart, SL.NotenKrz, SL.NotenKrzQuartal, L.Kuerzel, "
                                 "L.Kuerzel AS Fachlehrer FROM "
                                 "SchuelerLeistungsdaten SL, EigeneSchule_Faecher EF, K_Lehrer L WHERE "
                                 "SL.Abschnitt_ID=$ AND SL.Fach_ID = "
                                 "EF.ID ");
    // One type letter per value, in placeholder order: two subjects give "ISS" with the values
    // term, D, M. Text, types and values must grow together.
    QString typen = QStringLiteral("I");
    QVariantList werte{abschnitt};
    const QString liste = FKursSchuelerFaecherListe.trimmed();
    if (!liste.isEmpty()) {
        QStringList faecher;
        if (!reports::KursSchuelerFaecherLesen(liste, faecher)) {
            // Closed so that the previous student's grades are not printed under this one.
            q->close();
            // This handler runs on every move, so an unreadable list is reported once and again
            // only when its text changes.
            if (m_gemeldeteFaecherListe != liste) {
                m_gemeldeteFaecherListe = liste;
                util::MessageDialog(QStringLiteral("Die Fächerliste der Kursschüler \"%1\" ist nicht lesbar; "
                                                   "ihre Fächer werden nicht gedruckt.")
                                        .arg(liste),
                                    util::mtError, util::mbOK);
            }
            return;
        }
        sql += QStringLiteral("AND EF.FachKrz IN (%1) ").arg(wechselhd::marken(faecher.size()));
        typen += QString(faecher.size(), QLatin1Char('S'));
        for (const QString &f : std::as_const(faecher))
            werte << f;
    }
    sql += QStringLiteral("AND L.ID=SL.Fachlehrer_ID ORDER BY SL.Sortierung");
    // The number of placeholders depends on the subject list, so the text is stored first and the
    // values are set against it.
    m_holder->SetSQL(wechselhd::ModulDMR, QStringLiteral("qryKursSchuelerFaecher"), sql, typen);
    m_holder->SetParamValues(q, wechselhd::ModulDMR, werte, true);
}

void TdmReports::BetriebsWechsel(db::Dataset *adressen)
{
    // A null argument means the companies of the selection.
    const int adresse =
        wechselhd::idVon(adressen ? adressen : QueryByName(QStringLiteral("qryBetriebeDerAuswahl")), "ID");
    if (registriert("qrySchuelerZurAdresse"))
        setParams("qrySchuelerZurAdresse", {adresse});
    if (!registriert("qrySchuelerZuAktBetrieb"))
        return;
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerZuAktBetrieb"));
    const QString text = m_holder->SQLText(wechselhd::ModulDMR, QStringLiteral("qrySchuelerZuAktBetrieb"));
    if (!q || text.isEmpty())
        return;
    // A placeholder in the stored text means the address is an ordinary parameter; only texts
    // without one go through the replacement below.
    if (text.contains(QLatin1Char('$'))) {
        setParams("qrySchuelerZuAktBetrieb", {adresse});
        return;
    }
    // The statement carries the run's students with the main window's values; the company
    // takes the place of its fixed address.
    static const QString fest = QStringLiteral("SA.Adresse_ID=1 ");
    // The blank at the end of the search text keeps it from matching the start of a longer number
    // such as "SA.Adresse_ID=12 ".
    const qsizetype stelle = text.indexOf(fest, 0, Qt::CaseInsensitive);
    if (stelle < 0)
        return;
    const QString sql = QString(text).replace(stelle, fest.size(), QStringLiteral("SA.Adresse_ID=? "));
    // The address is bound first, so its ? has to be the first placeholder in the text. With two
    // user values the count must be 3 for them to follow; at any other count the address is bound
    // alone.
    QVariantList werte{adresse};
    if (reports::PlaceholderCount(sql) == 1 + FUserSQLValues.size())
        werte += FUserSQLValues;
    wechselhd::oeffnenAuf(q, sql, werte);
}

void TdmReports::Schueler_mngAWechsel()
{
    if (registriert("qryNichtGewAbschnitte"))
        setParams("qryNichtGewAbschnitte",
                  {wechselhd::idVon(QueryByName(QStringLiteral("qrySchueler_mngA")), "ID")});
}

void TdmReports::WiederholerWechsel()
{
    if (registriert("qryWiederholteAbschnitte"))
        setParams("qryWiederholteAbschnitte",
                  {wechselhd::idVon(QueryByName(QStringLiteral("qryWiederholer")), "ID")});
}

void TdmReports::PersonengruppenWechsel()
{
    // also when no data set of the template shows the members: scripts read them
    setParams("qryPersonengruppen_Personen",
              {wechselhd::idVon(QueryByName(QStringLiteral("qryPersonengruppen")), "ID")});
}

// The handlers hold this and the pipelines module as plain pointers, so both have to live as long
// as a handler can still be called.
void TdmReports::KursHandlerAnmelden(TdmPipelines &pipelines)
{
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.KursWechsel"),
                             [this](report::Pipeline &) { KursWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.KursSchuelerWechsel"),
                             [this](report::Pipeline &) { KursSchuelerWechsel(); });
    // the general-address pipeline walks its own addresses
    TdmPipelines *pl = &pipelines;
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.BetriebsWechsel"), [this, pl](report::Pipeline &p) {
        // If DatasetOf yields null for the general addresses, BetriebsWechsel falls back to the
        // companies of the selection.
        const bool allgemein =
            p.userName().compare(QLatin1String("AllgemeineAdressen"), Qt::CaseInsensitive) == 0;
        BetriebsWechsel(allgemein ? pl->DatasetOf(&p) : nullptr);
    });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.Schueler_mngAWechsel"),
                             [this](report::Pipeline &) { Schueler_mngAWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.WiederholerWechsel"),
                             [this](report::Pipeline &) { WiederholerWechsel(); });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.PersonengruppenWechsel"),
                             [this](report::Pipeline &) { PersonengruppenWechsel(); });
}
