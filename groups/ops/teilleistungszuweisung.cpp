/*
 * Adds chosen partial-grade kinds to the rows of one subject, or sets the course kind of a subject
 * in SchuelerZuweisungen. Both functions filter the students first and return an empty result when
 * there is nothing to do. They then write inside a single alsEinheit call, whose lambda answers
 * with an empty text or with an error that names the student. The adapters at the end turn the
 * options of the run into parameters.
 */
#include "groups/ops/teilleistungszuweisung.h"

#include <QStringList>

#include "core/db/connection.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

namespace {

// Refused students are left out without a finding.
QList<qint64> erlaubte(const TGruppenAufruf &a)
{
    QList<qint64> ids;
    // Walks the selection and not the permitted set, so the students keep the order of the
    // selection.
    for (qint64 id : a.schueler)
        if (a.erlaubteLD.contains(id))
            ids << id;
    return ids;
}

// The database text alone would not tell at which student the run stopped, so the errors inside
// the loops go through here.
QString mitName(db::Connection &c, qint64 schueler, const QString &fehler)
{
    return QStringLiteral("%1: %2").arg(hilfe::SchuelerName(c, schueler), fehler);
}

} // namespace

// Goes from student to subject rows to kinds and looks before each insert. Two matching rows and
// three kinds make at most six inserts for a student. A kind listed twice in arten is inserted
// once, because the second lookup already finds the first row.
TLaufErgebnis TeilleistungsartenZuweisen(TGruppenAufruf &aufruf, qint64 fachId, const QString &kursart,
                                         const QList<qint64> &arten)
{
    const QList<qint64> ids = erlaubte(aufruf);
    // A missing Fach_ID option arrives as 0 and ends here, before any statement.
    if (ids.isEmpty() || arten.isEmpty() || fachId <= 0)
        return {};
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.alsEinheit([&]() -> QString {
        hilfe::TSql sql(c);
        int n = 0;
        for (qint64 sid : ids) {
            // The count passed on is that of the students already done, so the first one reports
            // 0. A cancel leaves with an empty text, which means it is not reported as an error.
            if (!aufruf.lauf.fortschritt(n++, int(ids.size())))
                return {};
            db::ResultSet zeilen;
            if (!sql.rows(
                    QStringLiteral("select L.ID, L.Kursart from SchuelerLeistungsdaten L, "
                                   "SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                                   "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and (A.Hochrechnung=0 or "
                                   "A.Hochrechnung is null) and L.Abschnitt_ID=A.ID and L.Fach_ID=? "
                                   "order by L.ID"),
                    zeilen, {sid, aufruf.schuljahresabschnittsId, fachId}))
                return mitName(c, sid, sql.fehler());
            for (const QVariantList &z : std::as_const(zeilen.rows)) {
                // Compared here and not in the statement: a null course kind becomes an empty text
                // and so matches an empty kursart, which "=" in SQL would not do.
                if (z.at(1).toString() != kursart)
                    continue;
                for (qint64 art : arten) {
                    bool ok = true;
                    // The flag tells a failed lookup, not the value: an invalid value means that
                    // the kind is not there yet and leads to the insert.
                    const QVariant da =
                        sql.wert(QStringLiteral("select TL.ID from SchuelerEinzelleistungen TL "
                                                "where TL.Leistung_ID=? and TL.Art_ID=?"),
                                 {z.at(0), art}, &ok);
                    if (!ok)
                        return mitName(c, sid, sql.fehler());
                    if (da.isValid())
                        continue;
                    if (!sql.exec(
                            QStringLiteral(
                                "insert into SchuelerEinzelleistungen (Art_ID,Leistung_ID) values (?,?)"),
                            {art, z.at(0)}))
                        return mitName(c, sid, sql.fehler());
                }
            }
        }
        return {};
    });
}

// The sections are read before the unit starts, so the progress counts sections and not students.
// Each section is then looked up by its ID and the subject to choose between update and insert.
TLaufErgebnis KursartZuweisen(TGruppenAufruf &aufruf, qint64 fachId, const QVariant &kursart)
{
    const QList<qint64> ids = erlaubte(aufruf);
    if (ids.isEmpty() || fachId <= 0)
        return {};
    db::Connection &c = aufruf.lauf.connection();
    hilfe::TSql sql(c);
    db::ResultSet abschnitte;
    // The IDs are put into the text because their number varies. The list must not be empty, as
    // "IN ()" is no valid condition; the check above sees to that.
    if (!sql.rows(
            QStringLiteral("SELECT ID, Schueler_ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID IN "
                           "(%1) AND Schuljahresabschnitts_ID=? AND (Hochrechnung=0 OR Hochrechnung IS "
                           "NULL) AND WechselNr=0 ORDER BY ID")
                .arg(IdListe(ids)),
            abschnitte, {aufruf.schuljahresabschnittsId})) {
        // This failure comes before alsEinheit, so no lambda can hand its text on and the result
        // is put together by hand.
        TLaufErgebnis e;
        e.fehler.append({0, QStringLiteral("Datenbank"), sql.fehler()});
        return e;
    }
    // Null, an empty text and a missing option all become null, so a course kind is cleared and
    // never stored as an empty text.
    const QVariant wert = kursart.toString().isEmpty() ? QVariant() : QVariant(kursart.toString());
    return aufruf.lauf.alsEinheit([&]() -> QString {
        int n = 0;
        for (const QVariantList &a : std::as_const(abschnitte.rows)) {
            if (!aufruf.lauf.fortschritt(n++, int(abschnitte.rows.size())))
                return {};
            bool ok = true;
            // Asks for Abschnitt_ID because it is filled in any row found, while Kursart may be
            // null from an earlier run that cleared it.
            const QVariant da = sql.wert(
                QStringLiteral("select Abschnitt_ID from SchuelerZuweisungen where Abschnitt_ID=? and "
                               "Fach_ID=?"),
                {a.at(0), fachId}, &ok);
            if (!ok)
                return mitName(c, a.at(1).toLongLong(), sql.fehler());
            const bool geschrieben =
                da.isValid()
                    ? sql.exec(
                          QStringLiteral("update SchuelerZuweisungen set Kursart=? where Abschnitt_ID=? and "
                                         "Fach_ID=?"),
                          {wert, a.at(0), fachId})
                    : sql.exec(
                          QStringLiteral("insert into SchuelerZuweisungen (Abschnitt_ID,Fach_ID,Kursart) "
                                         "values (?,?,?)"),
                          {a.at(0), fachId, wert});
            if (!geschrieben)
                return mitName(c, a.at(1).toLongLong(), sql.fehler());
        }
        return {};
    });
}

namespace {

// Reads a comma-separated list and drops whatever is not a positive number: "3, x,,7,0" gives 3
// and 7.
QList<qint64> artenAus(const QVariant &v)
{
    QList<qint64> arten;
    for (const QString &t : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = t.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            arten << id;
    }
    return arten;
}

// Without a window the dialogs' choices come as options.
TLaufErgebnis teilleistungsartenArt(TGruppenAufruf &a)
{
    // A missing Fach_ID or an empty list of kinds ends the run without work, but a missing Kursart
    // does not: it selects the rows without a course kind.
    return TeilleistungsartenZuweisen(a, a.optionen.value(QStringLiteral("Fach_ID")).toLongLong(),
                                      a.optionen.value(QStringLiteral("Kursart")).toString(),
                                      artenAus(a.optionen.value(QStringLiteral("Arten"))));
}
// A missing Kursart is no reason to stop here either; it sets the course kind to null.
TLaufErgebnis zuweisungArt(TGruppenAufruf &a)
{
    return KursartZuweisen(a, a.optionen.value(QStringLiteral("Fach_ID")).toLongLong(),
                           a.optionen.value(QStringLiteral("Kursart")));
}

} // namespace

TESSIL_GRUPPEN_OPERATION(gaTeilleistungsArtenIndivZuw, teilleistungsartenArt);
TESSIL_GRUPPEN_OPERATION(gaZuweisung, zuweisungArt);

} // namespace groups
