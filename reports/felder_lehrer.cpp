// The teacher scroll of the report data module and the teacher's class and course lessons.

#include <QVariant>
#include <cmath>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/dmreports.h"
#include "signin/mtnuser.h"

namespace {

// Returns 0 for a missing dataset, a missing column and a null value alike. Callers can therefore
// read a key without checking first, but cannot tell these cases apart.
int lehrerZahl(db::Dataset *d, const char *name)
{
    const db::Field *f = d ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asInteger() : 0;
}

void zeigeFehler(const QString &text)
{
    util::MessageDialog(text, util::mtError, util::mbOK);
}

// Whole hours: fractional weekly hours go to the nearest hour.
int ganzeStunden(const QVariant &v)
{
    // std::lround rounds halves away from zero, so 2.5 becomes 3 and 2.4 becomes 2. A null or
    // non-numeric value converts to 0.0 and gives 0 hours.
    return int(std::lround(v.toDouble()));
}

} // namespace

// Passes the teacher under the cursor, and where needed the current term, on to the dependent
// queries and the two lesson tables. Everything not registered is skipped, except
// qryLehrerAktuelleAbschnittsDaten, which gets its parameters without that check.
void TdmReports::LehrerWechsel()
{
    const int t = lehrerZahl(QueryByName(QStringLiteral("qryLehrer")), "ID");
    const int s = FSJA_ID_Aktuell;
    if (registriert("qryLehrerAbschnitte"))
        setParams("qryLehrerAbschnitte", {t});
    setParams("qryLehrerAktuelleAbschnittsDaten", {t, s});
    if (registriert("qryLehrerFotos"))
        setParams("qryLehrerFotos", {t});
    if (registriert("mdKursunterricht"))
        KursunterrichtLaden(t, s);
    if (registriert("mdKlassenunterricht"))
        KlassenunterrichtLaden(t, s);
    for (const char *name : {"qryLALehramt", "qryLALehramtFachr", "qryLALehramtLehrbef"}) {
        if (registriert(name))
            setParams(name, {t});
    }
    if (registriert("qryLehrerLernplattform"))
        setParams("qryLehrerLernplattform", {t, LernplattformID});
    // These two calls read the ID from the term queries whose parameters were set above, so they
    // have to come after them. Both write to the same four detail queries. If both term queries
    // are registered, the second call decides which term record the details belong to.
    LehrerAktuelleAbschnittsdatenWechsel();
    LehrerAlleAbschnittsdatenWechsel();
}

void TdmReports::LehrerAktuelleAbschnittsdatenWechsel()
{
    if (!registriert("qryLehrerAktuelleAbschnittsDaten"))
        return;
    // This is the ID of the term record, not of the teacher. It becomes 0 if there is no such
    // record.
    const int id = lehrerZahl(QueryByName(QStringLiteral("qryLehrerAktuelleAbschnittsDaten")), "ID");
    for (const char *name : {"qryLAANrechnung", "qryLAEntlastung", "qryLAFunktionen", "qryLAMehrleistung"}) {
        if (registriert(name))
            setParams(name, {id});
    }
}

void TdmReports::LehrerAlleAbschnittsdatenWechsel()
{
    if (!registriert("qryLehrerAbschnitte"))
        return;
    const int id = lehrerZahl(QueryByName(QStringLiteral("qryLehrerAbschnitte")), "ID");
    for (const char *name : {"qryLAANrechnung", "qryLAEntlastung", "qryLAFunktionen", "qryLAMehrleistung"}) {
        if (registriert(name))
            setParams(name, {id});
    }
}

// Loads both lesson tables for the current teacher and term. There is no registration check here
// because the loaders make it themselves, after emptying: an unregistered table that has columns
// and can be opened ends up empty rather than keeping old rows.
void TdmReports::LehrerUnterrichtLaden()
{
    const int t = lehrerZahl(QueryByName(QStringLiteral("qryLehrer")), "ID");
    KlassenunterrichtLaden(t, FSJA_ID_Aktuell);
    KursunterrichtLaden(t, FSJA_ID_Aktuell);
}

void TdmReports::LehrerUnterrichtStatistikLaden()
{
    // the statement joins the lead and the further teacher's rows: teacher and term twice
    const int t = lehrerZahl(QueryByName(QStringLiteral("qryLehrer")), "ID");
    setParams("qryLehrerUnterrichtStatistik", {t, FSJA_ID_Aktuell, t, FSJA_ID_Aktuell});
}

// Fills mdKlassenunterricht with the lessons given to whole classes, one row per class and
// subject. Two passes run over the same statement, first for the subject teacher, then for the
// additional teacher. Their rows are not merged, so someone entered in both roles for one class
// and subject gets two rows.
void TdmReports::KlassenunterrichtLaden(int lehrerId, int abschnittId)
{
    db::MemTable *m = MemTableByName(QStringLiteral("mdKlassenunterricht"));
    if (!m || m->fieldCount() == 0)
        return;
    if (!m->isActive() && !m->open())
        return;
    // Emptying comes before the remaining checks, so that an early return cannot leave the
    // previous teacher's lessons in the table.
    m->emptyTable();
    if (!registriert("mdKlassenunterricht") || !FqryFW || !FConnection)
        return;
    // students of a past term may have left since: only the current term counts active ones
    db::Query *schule = QueryByName(QStringLiteral("qryEigeneSchule"));
    const bool aktuell = abschnittId == lehrerZahl(schule, "Schuljahresabschnitts_ID");
    // The fragment ends in "and " because it is spliced in directly before the next condition.
    // Left empty for another term, it still gives a valid where clause, but then the statement has
    // no :G parameter, which is why G is set under the same condition below.
    const QString aktiv = aktuell ? QStringLiteral("S.Geloescht=:G and S.Status in (2,6) and ") : QString();
    // Each entry pairs an hours column with the teacher column it belongs to. The two must be
    // changed together, or one role's hours would be listed for the other.
    const struct
    {
        const char *stunden;
        const char *lehrer;
    } arten[] = {{"L.Wochenstunden", "L.Fachlehrer_ID"}, {"L.WochenstdZusatzkraft", "L.Zusatzkraft_ID"}};
    for (const auto &art : arten) {
        FqryFW->close();
        // The hours are stored with each student's subject row, so Max() reduces the group to one
        // figure while count() gives the students. 25 students of a class with 4 weekly hours in a
        // subject yield one row with WoStd 4 and Schuelerzahl 25. Rows with a Kurs_ID are left out
        // here; courses are the business of KursunterrichtLaden.
        FqryFW->setSql(
            QStringLiteral(
                "select F.FachKrz, K.Klasse, Max(%1) as WoStd, count(S.ID) as Schuelerzahl from Schueler "
                "S, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F, "
                "Klassen K where %2A.Schueler_ID=S.ID and A.WechselNr=0 and L.Kurs_ID is null and "
                "L.Abschnitt_ID=A.ID and %3=:T and A.Schuljahresabschnitts_ID=:S and F.ID=L.Fach_ID "
                "and K.ID=A.Klassen_ID group by K.Klasse, F.FachKrz order by K.Klasse, F.FachKrz")
                .arg(QLatin1String(art.stunden), aktiv, QLatin1String(art.lehrer)));
        if (aktuell)
            FqryFW->setParam(QStringLiteral("G"), QStringLiteral("-"));
        FqryFW->setParam(QStringLiteral("T"), lehrerId);
        FqryFW->setParam(QStringLiteral("S"), abschnittId);
        if (!FqryFW->open())
            continue; // the work query reports nothing here; the table stays as far as it got
        for (FqryFW->first(); !FqryFW->eof(); FqryFW->next()) {
            if (!m->append())
                break;
            // The chain stops at the first value that is refused, so the fields after it stay
            // unset. The error is shown, yet the row is still posted with what it has.
            const bool ok =
                m->fieldByName(QStringLiteral("Fach"))->setValue(FqryFW->field(0)->value()) &&
                m->fieldByName(QStringLiteral("Klasse"))->setValue(FqryFW->field(1)->value()) &&
                m->fieldByName(QStringLiteral("WoStd"))->setValue(ganzeStunden(FqryFW->field(2)->value())) &&
                m->fieldByName(QStringLiteral("Schuelerzahl"))->setValue(FqryFW->field(3)->value());
            if (!ok)
                zeigeFehler(QStringLiteral("GetKlassenunterricht: ") + m->lastError());
            // A row that cannot be posted is cancelled, so that no half-edited record is pending
            // when the next append comes.
            if (!m->post())
                m->cancel();
        }
        FqryFW->close();
    }
    m->first();
}

// Fills mdKursunterricht with one row per course of the teacher, together with the course size and
// the number of students per course type. FQryRO walks through the courses while FQryZ does the
// counting, because the outer result has to stay open during the counts.
void TdmReports::KursunterrichtLaden(int lehrerId, int abschnittId)
{
    db::MemTable *m = MemTableByName(QStringLiteral("mdKursunterricht"));
    if (!m || m->fieldCount() == 0)
        return;
    if (!m->isActive() && !m->open())
        return;
    m->emptyTable();
    if (!registriert("mdKursunterricht") || !FQryRO || !FQryZ)
        return;
    // The first statement finds courses through the teacher entered in the course itself, the
    // second through KursLehrer. The teacher's own share comes from WochenstdKL in one and from
    // Anteil in the other. The column names the loop reads must be the same in both, since one
    // loop handles both results.
    const QString statements[] = {
        QStringLiteral(
            "SELECT K.ID, K.KurzBez AS Kurs, K.ASDJahrgang AS Jahrgang, K.WochenStd AS WoStd, L.Kuerzel AS "
            "Kursleiter, K.WochenstdKL AS Eigenanteil, K.KursartAllg as Kursart, F.FachKrz FROM Kurse K, "
            "K_Lehrer L, EigeneSchule_Faecher F WHERE L.ID=:T AND K.Lehrer_ID=L.ID and "
            "K.Schuljahresabschnitts_ID=:S and F.ID=K.Fach_ID ORDER by KurzBez"),
        QStringLiteral(
            "Select K.ID, K.KurzBez AS Kurs, K.ASDJahrgang AS Jahrgang, K.WochenStd AS WoStd, L.Kuerzel AS "
            "Kursleiter, KL.Anteil AS Eigenanteil, K.KursartAllg AS Kursart, F.FachKrz FROM KursLehrer KL, "
            "Kurse K, K_Lehrer L, EigeneSchule_Faecher F WHERE L.ID=:T AND KL.Lehrer_ID=L.ID AND "
            "K.ID=KL.Kurs_ID AND K.Schuljahresabschnitts_ID=:S and F.ID=K.Fach_ID ORDER BY K.KurzBez"),
    };
    // Runs one counting statement for a course. An empty kursart means the statement has no :A
    // parameter. The grouped statement returns no row at all when nothing matches, hence the
    // isEmpty() test that turns this into 0.
    auto zaehlen = [this](const QString &sql, int kursId, const QString &kursart, QString *fehler) {
        FQryZ->close();
        FQryZ->setSql(sql);
        FQryZ->setParam(QStringLiteral("K"), kursId);
        if (!kursart.isEmpty())
            FQryZ->setParam(QStringLiteral("A"), kursart);
        if (!FQryZ->open()) {
            *fehler = FQryZ->lastError();
            return 0;
        }
        const int n = FQryZ->isEmpty() ? 0 : FQryZ->fieldByName(QStringLiteral("Zahl"))->asInteger();
        FQryZ->close();
        return n;
    };
    for (const QString &sql : statements) {
        FQryRO->close();
        FQryRO->setSql(sql);
        FQryRO->setParam(QStringLiteral("T"), lehrerId);
        FQryRO->setParam(QStringLiteral("S"), abschnittId);
        if (!FQryRO->open()) {
            zeigeFehler(QStringLiteral("Error: ") + FQryRO->lastError());
            // A failed statement is reported and skipped; the other one still contributes its
            // courses.
            continue;
        }
        for (FQryRO->first(); !FQryRO->eof(); FQryRO->next()) {
            if (!m->append())
                break;
            auto von = [this](const char *name) {
                return FQryRO->fieldByName(QString::fromLatin1(name))->value();
            };
            m->fieldByName(QStringLiteral("Kurs"))->setValue(von("Kurs"));
            m->fieldByName(QStringLiteral("Jahrgang"))->setValue(von("Jahrgang"));
            m->fieldByName(QStringLiteral("WochenStd"))->setValue(ganzeStunden(von("WoStd")));
            m->fieldByName(QStringLiteral("Eigenanteil"))->setValue(von("Eigenanteil"));
            m->fieldByName(QStringLiteral("Kursleiter"))->setValue(von("Kursleiter"));
            m->fieldByName(QStringLiteral("Kursart"))->setValue(von("Kursart"));
            const int kursId = von("ID").toInt();
            QString fehler;
            // Counts all performance rows of the course, whatever their type, so the size may
            // exceed the sum of the typed counts below.
            m->fieldByName(QStringLiteral("KursGroesse"))
                ->setValue(
                    zaehlen(QStringLiteral("SELECT Count(LD.ID) AS Zahl FROM SchuelerLeistungsdaten LD WHERE "
                                           "LD.Kurs_ID=:K"),
                            kursId, QString(), &fehler));
            // Each string serves both as a field name of the table and as the Kursart value
            // searched for, so the two must stay identical. With 12 GKS and 8 GKM rows the fields
            // read 12 and 8, and the other four 0.
            for (const char *art : {"LK1", "LK2", "AB3", "AB4", "GKS", "GKM"})
                m->fieldByName(QString::fromLatin1(art))
                    ->setValue(zaehlen(
                        QStringLiteral("SELECT LD.Kursart, Count(LD.ID) AS Zahl FROM "
                                       "SchuelerLeistungsdaten LD WHERE LD.Kurs_ID=:K AND LD.Kursart = "
                                       ":A GROUP BY LD.Kursart"),
                        kursId, QString::fromLatin1(art), &fehler));
            // The seven counts share one error text in which a later failure replaces an earlier
            // one. The user thus sees at most one message per course for them.
            if (!fehler.isEmpty())
                zeigeFehler(QStringLiteral("Error: \n") + fehler);
            if (!m->post())
                m->cancel();
        }
        FQryRO->close();
    }
    m->first();
}

// Common gate for reading credentials. An inactive dataset yields an empty text silently, a
// missing right yields an empty text and a notice, and lesen runs after both checks have passed.
// It is called before this method returns, so the callback may capture the caller's local
// variables by reference.
QString TdmReports::ZugangsdatenLesen(const QString &datenmenge, int recht,
                                      const std::function<QString()> &lesen)
{
    if (!IsActiveName(datenmenge))
        return {};
    if (!zugangsdatenErlaubt(recht)) {
        zugangsdatenVerweigertMelden();
        return {};
    }
    return lesen();
}

QString TdmReports::LehrerInitialkennwortZVQ(int lehrerId)
{
    return ZugangsdatenLesen(QStringLiteral("qryLehrer"), 92, [this, lehrerId]() {
        if (!FQryZ)
            return QString();
        // FQryZ is shared with the course counts, so it is closed before the statement is replaced
        // and again after reading. Without a row, or if opening fails, the result stays empty.
        FQryZ->close();
        FQryZ->setSql(
            QStringLiteral("select Initialkennwort from LehrerNotenmodulCredentials where Lehrer_ID=:LID"));
        FQryZ->setParam(QStringLiteral("LID"), lehrerId);
        QString kennwort;
        if (FQryZ->open() && !FQryZ->isEmpty())
            kennwort = FQryZ->field(0)->asString();
        FQryZ->close();
        return kennwort;
    });
}
