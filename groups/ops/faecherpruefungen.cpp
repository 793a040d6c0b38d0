/*
 * Checks and changes the subject rows (SchuelerLeistungsdaten) of students within one term. The
 * three checks clear the findings of the TGruppenLauf, run read-only queries and write report
 * lines back into it, with a title only when something was found. StundentafelAnwenden,
 * TeilleistungenEintragen and PSFachBemAnlegen pass the run object a callback that returns an
 * error text, empty on success. Checking and applying a timetable template share one parser for
 * its entries. The Kurs_Schueler deletions find memberships through the subject rows, so they have
 * to run while those rows still exist. Adapters at the end read the call's options.
 */
#include "groups/ops/faecherpruefungen.h"

#include "core/db/connection.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/faecherkopieren.h"

namespace groups {

namespace {

// A database NULL becomes an empty string, so comparisons treat both alike. StundentafelAnwenden
// depends on this when it matches a row without a course type.
QString pruefText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Takes the connection's last error text at the moment of the call, so call it straight after the
// failing statement, before another one uses the same connection.
TLaufErgebnis pruefFehler(TGruppenLauf &lauf)
{
    TLaufErgebnis e;
    e.fehler.append({0, QStringLiteral("Datenbank"), lauf.connection().lastErrorText()});
    return e;
}

struct TafelZeile
{
    int fach = 0;
    QString kursart;
    int stunden = 0;
    QString epoche;
    int sortierung = 0;
};

// The fields are subject ID, course type, weekly hours, epoch and sort value: "12;GK;3;;5" gives
// fach 12, kursart GK, stunden 3, an empty epoche and sortierung 5. Missing trailing fields read
// as empty or 0, because value() tolerates an index past the end.
QList<TafelZeile> tafelZeilen(const QStringList &datenListe)
{
    QList<TafelZeile> zeilen;
    for (const QString &z : datenListe) {
        const QStringList t = z.split(QLatin1Char(';'));
        bool ok = false;
        TafelZeile zeile;
        zeile.fach = t.value(0).trimmed().toInt(&ok);
        // An entry without a positive numeric subject ID is dropped without a message. An
        // unreadable hours or sort field, by contrast, keeps the entry and counts as 0.
        if (!ok || zeile.fach <= 0)
            continue;
        zeile.kursart = t.value(1).trimmed();
        zeile.stunden = t.value(2).trimmed().toInt();
        zeile.epoche = t.value(3).trimmed();
        zeile.sortierung = t.value(4).trimmed().toInt();
        zeilen << zeile;
    }
    return zeilen;
}

} // namespace

// Lists rows without a grade, grouped by teacher. The joins are inner ones, so a row without a
// teacher or a section without a class does not appear here; LehrkraftPruefen reports the rows
// without a teacher.
TLaufErgebnis NotenPruefen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId,
                           bool nurZeugnisRelevant)
{
    lauf.befunde().clear();
    lauf.befundTitel().clear();
    QString sql =
        QStringLiteral(
            "SELECT S.ID, S.Name, S.Vorname, K.Klasse, F.FachKrz, P.Kuerzel FROM Schueler S, "
            "SchuelerLernabschnittsdaten "
            "A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F, K_Lehrer P, Klassen K WHERE S.ID IN (%1) "
            "AND "
            "A.Schuljahresabschnitts_ID=? AND A.Schueler_ID=S.ID AND A.WechselNr=0 and (A.Hochrechnung=0 or "
            "A.Hochrechnung is null) AND L.Abschnitt_ID=A.ID AND (L.NotenKrz IS NULL OR L.NotenKrz=?) AND "
            "L.Fach_ID=F.ID AND P.ID=L.Fachlehrer_ID AND K.ID=A.Klassen_ID")
            .arg(IdListe(schueler));
    // The values follow the question marks in the text. The optional condition adds its mark and
    // its value together at the end, which keeps both in step, and ORDER BY has to come after it.
    QVariantList params{sjaId, QString()};
    if (nurZeugnisRelevant) {
        sql += QStringLiteral(" AND L.AufZeugnis=?");
        params << QStringLiteral("+");
    }
    sql += QStringLiteral(" ORDER BY P.Kuerzel, K.Klasse, S.Name, S.Vorname, F.FachKrz");
    db::ResultSet rs;
    if (!lauf.connection().select(sql, rs, params))
        return pruefFehler(lauf);
    QStringList &z = lauf.befunde();
    QString letzter;
    bool erster = true;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const QString kuerzel = pruefText(r.at(5));
        // Grouping relies on the query sorting by Kuerzel first. The flag is needed for a first
        // teacher with an empty Kuerzel: it equals the initial letzter, and without erster that
        // group would get no heading.
        if (erster || kuerzel != letzter) {
            if (z.isEmpty())
                z << QStringLiteral("Fehlende Noten") << QString(61, QLatin1Char('=')) << QString();
            else
                z << QString();
            z << QStringLiteral("Lehrkraft: ") + kuerzel << QString(61, QLatin1Char('-'));
            letzter = kuerzel;
            erster = false;
        }
        // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
        // name is not taken for a placeholder.
        z << QStringLiteral("Klasse %1: %2, %3; %4")
                 .arg(pruefText(r.at(3)), pruefText(r.at(1)), pruefText(r.at(2)), pruefText(r.at(4)));
    }
    if (z.isEmpty())
        z << QStringLiteral("Keine Fächer ohne Noten gefunden");
    else
        lauf.befundTitel() = QStringLiteral("Prüfung auf fehlende Noten");
    TLaufErgebnis e;
    // Counts the students handed in, whether or not a grade was missing.
    e.bearbeitet = int(schueler.size());
    return e;
}

// Looks for subject rows whose Fachlehrer_ID is NULL. With no teacher to group by, the lines are
// simply sorted by class, name and subject. A section without a class yields no line, because the
// class is joined with an inner join.
TLaufErgebnis LehrkraftPruefen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId)
{
    lauf.befunde().clear();
    lauf.befundTitel().clear();
    db::ResultSet rs;
    if (!lauf.connection().select(
            QStringLiteral(
                "SELECT S.ID, S.Name, S.Vorname, K.Klasse, F.FachKrz FROM Schueler S, "
                "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F, Klassen K "
                "WHERE S.ID IN (%1) AND A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=? AND "
                "L.Abschnitt_ID=A.ID AND L.Fachlehrer_ID IS NULL AND L.Fach_ID=F.ID AND K.ID=A.Klassen_ID "
                "ORDER BY K.Klasse, S.Name, S.Vorname, F.FachKrz")
                .arg(IdListe(schueler)),
            rs, {sjaId}))
        return pruefFehler(lauf);
    QStringList &z = lauf.befunde();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // The heading is written with the first hit, so a list that is still empty after the loop
        // means that nothing was found.
        if (z.isEmpty())
            z << QStringLiteral("Fehlende Lehrkräfte") << QString(61, QLatin1Char('=')) << QString();
        z << QStringLiteral("Klasse %1: %2, %3; Fach: %4")
                 .arg(pruefText(r.at(3)), pruefText(r.at(1)), pruefText(r.at(2)), pruefText(r.at(4)));
    }
    if (z.isEmpty())
        z << QStringLiteral("Keine Fächer ohne Lehrkräfte gefunden");
    else
        lauf.befundTitel() = QStringLiteral("Prüfung auf fehlende Lehrkräfte");
    TLaufErgebnis e;
    e.bearbeitet = int(schueler.size());
    return e;
}

// Reports the template subjects for which a student has no row in the term. Only Fach_ID is
// matched, not course type or hours, so a missing subject that stands in the template twice is
// listed twice.
TLaufErgebnis StdTafelPruefen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId,
                              const QStringList &datenListe)
{
    lauf.befunde().clear();
    lauf.befundTitel().clear();
    db::Connection &con = lauf.connection();
    const QList<TafelZeile> tafel = tafelZeilen(datenListe);
    QStringList &z = lauf.befunde();
    TLaufErgebnis e;
    for (qint64 s : schueler) {
        // Compared in the term the user chose, for every student alike.
        db::ResultSet kopf;
        // The term conditions stand in the join and not in the where clause, so a student without
        // a section in the term still yields a row. The class is then empty and every template
        // subject counts as missing.
        if (!con.select(
                QStringLiteral("select S.Name, S.Vorname, K.Klasse from Schueler S left join "
                               "SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                               "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 left join Klassen K on "
                               "K.ID=A.Klassen_ID where S.ID=?"),
                kopf, {sjaId, s}))
            return pruefFehler(lauf);
        // An ID without a Schueler row is passed over and, unlike in the other two checks, not
        // counted.
        if (kopf.rows.isEmpty())
            continue;
        bool ersterFehlt = true;
        for (const TafelZeile &t : tafel) {
            const QVariant da = con.scalar(
                QStringLiteral(
                    "select L.ID from SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L where "
                    "A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and (A.Hochrechnung=0 or "
                    "A.Hochrechnung is null) and A.WechselNr=0 and L.Abschnitt_ID=A.ID and L.Fach_ID=?"),
                {s, sjaId, t.fach});
            if (da.isValid())
                continue;
            // The student's heading waits for the first missing subject, so a student with a
            // complete set leaves no trace in the report.
            if (ersterFehlt) {
                if (!z.isEmpty())
                    z << QString();
                const QVariantList &k = kopf.rows.at(0);
                z << QStringLiteral("%1, %2, Klasse %3")
                         .arg(pruefText(k.at(0)), pruefText(k.at(1)), pruefText(k.at(2)))
                  << QString(56, QLatin1Char('-'));
                ersterFehlt = false;
            }
            db::ResultSet f;
            con.select(QStringLiteral("select FachKrz, Bezeichnung from EigeneSchule_Faecher where ID=?"), f,
                       {t.fach});
            z << QStringLiteral("%1 (%2)").arg(f.rows.isEmpty() ? QString() : pruefText(f.rows.at(0).at(0)),
                                               f.rows.isEmpty() ? QString() : pruefText(f.rows.at(0).at(1)));
        }
        ++e.bearbeitet;
    }
    if (z.isEmpty())
        z << QStringLiteral("Keine fehlenden Fächer gefunden");
    else
        lauf.befundTitel() = QStringLiteral("Fehlende Fächer");
    return e;
}

// Applies a template to the permitted students' sections. With loeschen, matching rows are removed
// and no template values are written. Otherwise existing rows are updated, and missing ones are
// inserted if ueberSchreiben is set. A student without a section in the term is no error but is
// listed in the findings.
TLaufErgebnis StundentafelAnwenden(TGruppenAufruf &aufruf, const QStringList &datenListe, bool ueberSchreiben,
                                   bool loeschen)
{
    TGruppenLauf &lauf = aufruf.lauf;
    db::Connection &con = lauf.connection();
    const int sja = aufruf.schuljahresabschnittsId;
    const QList<TafelZeile> tafel = tafelZeilen(datenListe);
    UebersprungeneNennen(lauf, aufruf.schueler, aufruf.erlaubteLD);
    // Filled inside the callback through the reference capture and read after the run.
    QList<qint64> ohneAbschnitt;
    TLaufErgebnis e = lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        const QVariant a =
            con.scalar(QStringLiteral("SELECT ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? "
                                      "AND Schuljahresabschnitts_ID=? AND WechselNr=0 order by ID"),
                       {s, sja});
        // An invalid value can mean no row or a failed query; the error text tells the two apart.
        if (!a.isValid()) {
            if (!con.lastErrorText().isEmpty())
                return con.lastErrorText();
            ohneAbschnitt << s;
            return QString();
        }
        const int abschnitt = a.toInt();
        QList<qint64> zuLoeschen;
        for (const TafelZeile &t : tafel) {
            db::ResultSet rs;
            if (!con.select(
                    QStringLiteral("SELECT ID, KursartAllg FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=? "
                                   "and Fach_ID=? order by ID"),
                    rs, {abschnitt, t.fach}))
                return con.lastErrorText();
            // A single row of the subject is taken whatever its course type, so the update may
            // change that type. With several rows the course type decides: rows 10 (GK) and 11
            // (LK) against a template entry LK give 11. If none matches, the value stays 0; among
            // equal ones the lowest ID wins through the sort order.
            qint64 vorhanden = 0;
            if (rs.rows.size() == 1)
                vorhanden = rs.rows.at(0).at(0).toLongLong();
            else
                for (const QVariantList &r : std::as_const(rs.rows))
                    if (pruefText(r.at(1)) == t.kursart) {
                        vorhanden = r.at(0).toLongLong();
                        break;
                    }
            // ueberSchreiben governs only the insertion. With a row found, the update runs for
            // either value of the flag; with vorhanden 0, true inserts a row and false leaves the
            // subject out.
            if ((vorhanden > 0 || ueberSchreiben) && !loeschen) {
                // The report flag comes from the subject, not from the template. If the lookup
                // yields nothing, an update leaves the column alone and an insert writes "-".
                const QVariant aufZeugnis = con.scalar(
                    QStringLiteral("select AufZeugnis from EigeneSchule_Faecher where ID=?"), {t.fach});
                const QVariant kursart = t.kursart.isEmpty() ? QVariant() : QVariant(t.kursart);
                const QVariant epoche = t.epoche.isEmpty() ? QVariant() : QVariant(t.epoche);
                bool ok;
                // Statement text and value list have to vary together: six values with AufZeugnis,
                // five without, the row ID last in both. Sortierung, FehlStd and uFehlStd are set
                // only on insertion, so an update keeps what the row holds.
                if (vorhanden > 0)
                    ok = con.execute(
                        QStringLiteral(
                            "update SchuelerLeistungsdaten set KursartAllg=?, Kursart=?, Wochenstunden=?, "
                            "VorherAbgeschl=?, Warnung='-', Hochrechnung=0%1 where ID=?")
                            .arg(aufZeugnis.isValid() ? QStringLiteral(", AufZeugnis=?") : QString()),
                        aufZeugnis.isValid()
                            ? QVariantList{kursart, kursart, t.stunden, epoche, aufZeugnis, vorhanden}
                            : QVariantList{kursart, kursart, t.stunden, epoche, vorhanden});
                else
                    ok = con.execute(
                        QStringLiteral(
                            "insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, FehlStd, uFehlStd, "
                            "Sortierung, KursartAllg, Kursart, Wochenstunden, VorherAbgeschl, Warnung, "
                            "Hochrechnung, AufZeugnis) values (?, ?, 0, 0, ?, ?, ?, ?, ?, '-', 0, ?)"),
                        {abschnitt, t.fach, t.sortierung, kursart, kursart, t.stunden, epoche,
                         aufZeugnis.isValid() ? aufZeugnis : QVariant(QStringLiteral("-"))});
                if (!ok)
                    return con.lastErrorText();
            }
            // Rows are collected here and deleted after the loop, so that each lookup sees the
            // full set. With rows 10 (GK) and 11 (LK), deleting 10 at once would leave 11 as the
            // single row, and a later entry of another course type would then hit it.
            if (vorhanden > 0 && loeschen)
                zuLoeschen << vorhanden;
        }
        if (loeschen && !zuLoeschen.isEmpty()) {
            // Dependent data goes first. If that step fails, the short-circuit skips the deletion
            // of the subject rows themselves.
            if (!AnhaengendeDatenLoeschen(con, zuLoeschen) ||
                !con.execute(QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE ID IN (%1)")
                                 .arg(IdListe(zuLoeschen))))
                return con.lastErrorText();
        } else if (!loeschen) {
            // Runs once per student after the template rows are written, and not in delete mode. A
            // non-empty return is an error text and is passed on.
            const QString f = MahnungAutomatischSetzenAusfuehren(con, s, sja);
            if (!f.isEmpty())
                return f;
        }
        return QString();
    });
    // The names are appended without clearing, so findings already in the run stay in front of
    // them.
    if (!ohneAbschnitt.isEmpty()) {
        db::ResultSet rs;
        con.select(
            QStringLiteral("SELECT Name, Vorname FROM Schueler WHERE ID IN (%1)").arg(IdListe(ohneAbschnitt)),
            rs);
        for (const QVariantList &r : std::as_const(rs.rows))
            lauf.befunde() << pruefText(r.at(0)) + QStringLiteral(", ") + pruefText(r.at(1));
        db::ResultSet term;
        con.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), term,
                   {sja});
        // Gives year and section number of the term, such as 2024/1, or 0/0 if the term row was
        // not found.
        lauf.befundTitel() = QStringLiteral("Fehlende Lernabschnitte %1/%2 bei folgenden Schülern")
                                 .arg(term.rows.isEmpty() ? 0 : term.rows.at(0).at(0).toInt())
                                 .arg(term.rows.isEmpty() ? 0 : term.rows.at(0).at(1).toInt());
    }
    return e;
}

// Gives the subject rows marked "+" for the report one SchuelerEinzelleistungen row per requested
// kind. Existing pairs are skipped, so five subject rows and two kinds lead to at most ten
// inserts, and a repeated run adds nothing.
TLaufErgebnis TeilleistungenEintragen(TGruppenAufruf &aufruf, const QString &tl_IDs)
{
    TGruppenLauf &lauf = aufruf.lauf;
    db::Connection &con = lauf.connection();
    QList<int> arten;
    // Unreadable and negative parts are dropped while 0 is accepted: "3, x,7" gives 3 and 7.
    for (const QString &t : tl_IDs.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = t.trimmed().toInt(&ok);
        if (ok && id >= 0)
            arten << id;
    }
    // Without a positive term ID the call ends with an empty result before any student is
    // processed.
    if (aufruf.schuljahresabschnittsId <= 0)
        return {};
    UebersprungeneNennen(lauf, aufruf.schueler, aufruf.erlaubteLD);
    return lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        db::ResultSet rs;
        if (!con.select(QStringLiteral(
                            "select L.ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where "
                            "A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and "
                            "(A.Hochrechnung=0 or A.Hochrechnung is null) and L.Abschnitt_ID=A.ID and "
                            "L.AufZeugnis=? order by L.ID"),
                        rs, {s, aufruf.schuljahresabschnittsId, QStringLiteral("+")}))
            return con.lastErrorText();
        for (const QVariantList &r : std::as_const(rs.rows))
            for (int art : std::as_const(arten)) {
                const QVariant da = con.scalar(
                    QStringLiteral(
                        "select ID from SchuelerEinzelleistungen where Art_ID=? and Leistung_ID=?"),
                    {art, r.at(0)});
                if (da.isValid())
                    continue;
                if (!con.execute(
                        QStringLiteral(
                            "insert into SchuelerEinzelleistungen (Art_ID, Leistung_ID) values (?, ?)"),
                        {art, r.at(0)}))
                    return con.lastErrorText();
            }
        return QString();
    });
}

// Returns one entry per student in the given order, with "-1" where the term has no section, so
// positions in both lists correspond. Callers have to filter out the "-1" before using the entries
// as keys.
QStringList AbschnittIDsErmitteln(db::Connection &con, const QList<qint64> &schueler, int sjaId)
{
    QStringList ids;
    for (qint64 s : schueler) {
        const QVariant a =
            con.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                      "Schuljahresabschnitts_ID=? and WechselNr=0 order by ID"),
                       {s, sjaId});
        ids << (a.isValid() ? QString::number(a.toLongLong()) : QStringLiteral("-1"));
    }
    return ids;
}

// Creates the SchuelerLD_PSFachBem row for sections that have none. The IDs are appended to the
// caller's list if one is given, and entries already in it are processed too. The list is filled
// before the insert block starts, so the caller has the IDs even if an insert fails.
TLaufErgebnis PSFachBemAnlegen(TGruppenLauf &lauf, const QList<qint64> &schueler, int sjaId,
                               QStringList *abschnittIds)
{
    db::Connection &con = lauf.connection();
    QStringList eigene;
    QStringList &ids = abschnittIds ? *abschnittIds : eigene;
    ids << AbschnittIDsErmitteln(con, schueler, sjaId);
    return lauf.alsEinheit([&]() -> QString {
        for (const QString &t : std::as_const(ids)) {
            const qint64 a = t.toLongLong();
            // Skips the "-1" entries as well as text that is not a number, which toLongLong()
            // turns into 0.
            if (a <= 0)
                continue;
            // Keeps it at one row per section, also when an ID occurs twice in the list: the
            // second pass finds the row just inserted.
            if (con.scalar(QStringLiteral("select ID from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {a})
                    .isValid())
                continue;
            // The database gives the key.
            if (!con.execute(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (?)"),
                             {a}))
                return con.lastErrorText();
        }
        return QString();
    });
}

// Removes the course memberships behind the given subject rows. Course and student are read from
// those rows and their sections, so call this before the rows are deleted. Parts of the list that
// are not numbers are ignored.
bool KursSchuelerLoeschenMitLeistungsIDs(db::Connection &con, const QString &leistungs_ids)
{
    QList<qint64> ids;
    for (const QString &t : leistungs_ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = t.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    // Nothing to delete counts as success, and the statement is not built with an empty IN list.
    if (ids.isEmpty())
        return true;
    // The subquery ties each membership to both the course and the student of a listed row, so
    // other students of the same course keep theirs.
    return con.execute(
        QStringLiteral("delete from Kurs_Schueler where exists (select L.ID from SchuelerLeistungsdaten "
                       "L, SchuelerLernabschnittsdaten A where L.ID in (%1) and L.Kurs_ID is not null "
                       "and A.ID=L.Abschnitt_ID and Kurs_Schueler.Kurs_ID=L.Kurs_ID and "
                       "Kurs_Schueler.Schueler_ID=A.Schueler_ID)")
            .arg(IdListe(ids)));
}

// Removes one student's memberships in the courses of the term's subject rows. It reads those
// rows, so it has to run before they are deleted. The student ID is bound twice: once for the
// membership, once for the sections.
bool KursSchuelerLoeschenMitSchuelerID(db::Connection &con, qint64 schueler_id, int sja_id)
{
    // IN over every section whose rows go: a student with two sections in the term keeps no
    // membership behind.
    return con.execute(
        QStringLiteral("DELETE FROM Kurs_Schueler WHERE Schueler_ID=? AND Kurs_ID IN (SELECT LD.Kurs_ID "
                       "FROM SchuelerLeistungsdaten LD WHERE LD.Kurs_ID is not null and LD.Abschnitt_ID "
                       "IN (SELECT LA.ID FROM SchuelerLernabschnittsdaten LA WHERE LA.Schueler_ID=? AND "
                       "LA.Schuljahresabschnitts_ID=? and LA.WechselNr=0 and (LA.Hochrechnung=0 or "
                       "LA.Hochrechnung is null)))"),
        {schueler_id, schueler_id, sja_id});
}

namespace {

// Kinds started directly; a dialog's choices arrive as options.
TLaufErgebnis notenPruefenArt(TGruppenAufruf &a)
{
    // A missing option reads as false, so the check then covers all subject rows and not just
    // those marked for the report.
    return NotenPruefen(a.lauf, a.schueler, a.schuljahresabschnittsId,
                        a.optionen.value(QStringLiteral("NurZeugnisrelevant")).toBool());
}
TLaufErgebnis lehrkraftPruefenArt(TGruppenAufruf &a)
{
    return LehrkraftPruefen(a.lauf, a.schueler, a.schuljahresabschnittsId);
}
TLaufErgebnis stdTafelPruefenArt(TGruppenAufruf &a)
{
    const QStringList liste = a.optionen.value(QStringLiteral("DatenListe")).toStringList();
    // Without a template or a term there is nothing to compare. The early return also leaves
    // existing findings untouched, since StdTafelPruefen would clear them first.
    if (liste.isEmpty() || a.schuljahresabschnittsId <= 0)
        return {};
    return StdTafelPruefen(a.lauf, a.schueler, a.schuljahresabschnittsId, liste);
}
TLaufErgebnis teilleistungenEintragenArt(TGruppenAufruf &a)
{
    const QString arten = a.optionen.value(QStringLiteral("TeilleistungsArten")).toString();
    // A missing option reads as empty text and ends the call here with an empty result.
    if (arten.trimmed().isEmpty())
        return {};
    return TeilleistungenEintragen(a, arten);
}

} // namespace

// Pairs each operation kind with its adapter; an adapter takes only the TGruppenAufruf, so further
// parameters have to come from its options.
TESSIL_GRUPPEN_OPERATION(gaNotenPruefen, notenPruefenArt);
TESSIL_GRUPPEN_OPERATION(gaLehrkraftPruefen, lehrkraftPruefenArt);
TESSIL_GRUPPEN_OPERATION(gaStdTafelPruefen, stdTafelPruefenArt);
TESSIL_GRUPPEN_OPERATION(gaTeilleistungsArtenGlobalZuw, teilleistungenEintragenArt);

} // namespace groups
