/*
 * Writes warnings and absence sums into the subject rows and sections of the permitted students.
 * The warning date goes out as one statement for all students, while the other two operations work
 * student by student through ueberSchueler, where an empty text means success. The main section of
 * a term, the row with WechselNr 0 and Hochrechnung 0 or NULL, is the common anchor: warnings are
 * read from one and written to another, and absence sums of all sections end up in it.
 */
#include "groups/ops/mahnungfehlstunden.h"

#include <cmath>

#include "core/school/eigeneschule.h"
#include "core/util/schoolfunctions.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

using hilfe::TSql;

TLaufErgebnis MahnDatumSetzen(TGruppenAufruf &aufruf, bool fNurWennLeer, const QDate &datum)
{
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteLD);
    // Without this exit the statement would contain "IN ()", which is not valid SQL on common
    // databases.
    if (ids.isEmpty())
        return {};
    db::Connection &c = aufruf.lauf.connection();
    QStringList marken;
    // The values must follow the placeholders in the text: date, "+", the student IDs, then the
    // term. For students 11 and 12 the list is date, "+", 11, 12, term, and the marks become
    // "?,?".
    QVariantList werte{datum, QStringLiteral("+")};
    for (const qint64 id : ids) {
        marken << QStringLiteral("?");
        werte << id;
    }
    werte << aufruf.schuljahresabschnittsId;
    QString sql =
        QStringLiteral("UPDATE SchuelerLeistungsdaten SET Warndatum=? WHERE Warnung=? AND Abschnitt_ID IN "
                       "(SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE A.Schueler_ID IN (%1) AND "
                       "A.Schuljahresabschnitts_ID=? AND (A.Hochrechnung=0 OR A.Hochrechnung IS NULL) AND "
                       "A.WechselNr=0)")
            .arg(marken.join(QLatin1Char(',')));
    // Can be appended because the statement ends with the closed subquery, so the condition
    // applies to the subject rows. Dates already set then stay as they are.
    if (fNurWennLeer)
        sql += QStringLiteral(" AND Warndatum IS NULL");
    TLaufErgebnis e = aufruf.lauf.alsEinheit([&]() -> QString {
        TSql s(c);
        return s.exec(sql, werte) ? QString() : s.fehler();
    });
    // Errors are moved into the findings and the error list is emptied, so a caller learns of a
    // failure from the "Fehler:" lines and not from the result.
    for (const TLaufFehler &f : std::as_const(e.fehler))
        aufruf.lauf.befunde() << QStringLiteral("Fehler: ") + f.meldung;
    e.fehler.clear();
    return e;
}

namespace {

const QString kMahnHauptabschnitt =
    QStringLiteral("SELECT ID, ZeugnisDatum FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                   "Schuljahresabschnitts_ID=? and "
                   "(Hochrechnung=0 OR Hochrechnung IS NULL) AND WechselNr=0");

qint64 abschnittsId(TSql &sql, int jahr, int abschnitt)
{
    // Gives 0 when the term does not exist; the search for its main section then finds no row and
    // the student is left unchanged.
    return sql
        .wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
              {jahr, abschnitt})
        .toLongLong();
}

} // namespace

// Finds the earlier term, reads the deficient grades of its main section and marks the same
// subjects in the main section of `sja_id`. Having nothing to do counts as success and gives an
// empty text.
QString MahnungAutomatischSetzen(db::Connection &c, qint64 s_ID, qint64 sja_id)
{
    TSql sql(c);
    const int wechsel = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
    const int anzahl = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
    db::ResultSet term;
    if (!sql.rows(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), term,
                  {sja_id}))
        return sql.fehler();
    // Section 1 has no earlier certificate within its school year, and schools with more than one
    // AnzJGS_Jahr are left out altogether.
    if (wechsel > 1 || term.rows.isEmpty() || term.rows.at(0).at(1).toInt() <= 1)
        return {};
    const int jahr = term.rows.at(0).at(0).toInt();
    // With two sections a year, section 2 looks back to section 1. With any other number the
    // answer is section 2 of the same year, so section 4 of four reads section 2.
    const int abschnitt = term.rows.at(0).at(1).toInt();
    // the previous certificate's term
    const qint64 vorher = anzahl == 2 ? abschnittsId(sql, jahr, abschnitt - 1) : abschnittsId(sql, jahr, 2);
    db::ResultSet ziel, alt;
    if (!sql.rows(kMahnHauptabschnitt, ziel, {s_ID, sja_id}) ||
        !sql.rows(kMahnHauptabschnitt, alt, {s_ID, vorher}))
        return sql.fehler();
    if (ziel.rows.isEmpty() || alt.rows.isEmpty())
        return {};
    const qint64 zielId = ziel.rows.at(0).at(0).toLongLong();
    QDate zeugnis = alt.rows.at(0).at(1).toDate();
    // Without a certificate date the warning is dated 31 January of the year after the current
    // school year begins: 2023 gives 31 January 2024.
    if (!zeugnis.isValid()) {
        const int aktJahr = EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : jahr;
        zeugnis = QDate(aktJahr + 1, 1, 31);
    }
    db::ResultSet zeilen;
    // The grades are compared as exact texts, so "4-" or an empty grade brings no warning.
    if (!sql.rows(QStringLiteral("select Fach_ID, VorherAbgeschl, Warnung, Warndatum, Kursart from "
                                 "SchuelerLeistungsdaten where Abschnitt_ID=? and NotenKrz in (?,?,?,?)"),
                  zeilen,
                  {alt.rows.at(0).at(0), QStringLiteral("5+"), QStringLiteral("5"), QStringLiteral("5-"),
                   QStringLiteral("6")}))
        return sql.fehler();
    for (const QVariantList &z : std::as_const(zeilen.rows)) {
        // Only main course kinds count; rows of other kinds are skipped even with a deficient
        // grade.
        if (!IstHauptkursart(z.at(4).toString()))
            continue;
        QDate datum = zeugnis;
        if (z.at(1).toString() == QLatin1String("+")) {
            // an epoch subject concluded earlier counts only with its own stored warning
            if (z.at(2).toString() != QLatin1String("+") || !z.at(3).toDate().isValid())
                continue;
            datum = z.at(3).toDate();
        }
        // Matches by subject, so a subject the student no longer takes updates no row, which is
        // not an error. A warning already stored for the subject gets the new date.
        if (!sql.exec(QStringLiteral(
                          "update SchuelerLeistungsdaten set Warnung=?, Warndatum=? where Abschnitt_ID=? and "
                          "Fach_ID=?"),
                      {QStringLiteral("+"), datum, zielId, z.at(0)}))
            return sql.fehler();
    }
    return {};
}

TLaufErgebnis MahnungenAutomatischSetzen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    const qint64 sja = aufruf.schuljahresabschnittsId;
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD),
                                     [&](qint64 sid) { return MahnungAutomatischSetzen(c, sid, sja); });
}

// Adds up the absences over all sections the student has in the term and stores total and
// unexcused hours in the main section. A student without any section in the term is passed over
// silently.
TLaufErgebnis FehlStundenAktualisieren(TGruppenAufruf &aufruf, qint64 sja_id, bool auSFehlzeiten)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        db::ResultSet abschnitte;
        if (!sql.rows(
                QStringLiteral("SELECT ID, WechselNr, Hochrechnung FROM SchuelerLernabschnittsdaten A WHERE "
                               "A.Schuljahresabschnitts_ID=? AND A.Schueler_ID=?"),
                abschnitte, {sja_id, sid}))
            return sql.fehler();
        if (abschnitte.rows.isEmpty())
            return {};
        double summe = 0, unentschuldigt = 0;
        qint64 haupt = 0;
        for (const QVariantList &a : std::as_const(abschnitte.rows)) {
            const QVariant aid = a.at(0);
            // A NULL Hochrechnung converts to 0, so this test agrees with the "0 OR NULL"
            // condition of the SQL statements above.
            if (a.at(1).toInt() == 0 && a.at(2).toInt() == 0)
                haupt = aid.toLongLong();
            db::ResultSet s;
            if (!auSFehlzeiten) {
                if (!sql.rows(QStringLiteral("SELECT SUM(FehlStd) AS SUMFS, SUM(uFehlStd) as SUMFSU FROM "
                                             "SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=?"),
                              s, {aid}))
                    return sql.fehler();
                // SUM over no rows gives NULL, which converts to 0, so a section without subject
                // rows adds nothing.
                summe += s.rows.value(0).value(0).toDouble();
                unentschuldigt += s.rows.value(0).value(1).toDouble();
            } else {
                summe +=
                    sql.wert(QStringLiteral("SELECT SUM(FehlStd) AS SUMFS FROM SchuelerFehlstunden F WHERE "
                                            "F.Abschnitt_ID=?"),
                             {aid})
                        .toDouble();
                // The unexcused hours are a subset of the total: only records with Entschuldigt
                // "-" count here, but every record counts above.
                unentschuldigt +=
                    sql.wert(QStringLiteral("SELECT SUM(FehlStd) AS SUMFSU FROM SchuelerFehlstunden F "
                                            "WHERE F.Abschnitt_ID=? and Entschuldigt=?"),
                             {aid, QStringLiteral("-")})
                        .toDouble();
                // One check covers both sums, because TSql keeps the first message.
                if (!sql.fehler().isEmpty())
                    return sql.fehler();
            }
        }
        // The sums have no place to go without a main section; this is reported as a finding, not
        // as an error of the student.
        if (haupt == 0) {
            aufruf.lauf.befunde() << QStringLiteral("%1: kein Hauptabschnitt im Abschnitt, Fehlstunden nicht "
                                                    "eingetragen")
                                         .arg(hilfe::SchuelerName(c, sid));
            return {};
        }
        // Rounding happens once, on the finished sums: 1.4 and 1.4 hours give 2.8 and are stored
        // as 3, where rounding per section would give 2.
        return sql.exec(QStringLiteral(
                            "UPDATE SchuelerLernabschnittsdaten SET SumFehlStd=?, SumFehlStdU=? WHERE ID=?"),
                        {qRound(summe), qRound(unentschuldigt), haupt})
                   ? QString()
                   : sql.fehler();
    });
}

} // namespace groups
