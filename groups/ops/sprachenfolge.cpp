/*
 * Derives from a student's language subjects when each language began and ended, stores the
 * result, and runs the reference-level calculation. SprachenfolgeErmitteln is a pure function on
 * rows in time order; SprachenfolgeAktualisieren supplies those rows, along with the current grade
 * level and SekStufe, and merges the list with the stored rows by language letter. An empty end
 * grade means that the language continues, from the working list through to the choice of SQL
 * statement.
 */
#include "groups/ops/sprachenfolge.h"

#include <algorithm>

#include "core/school/eigeneschule.h"
#include "core/util/schoolfunctions.h"
#include "groups/gercalculator.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

using hilfe::TSql;

// Builds one entry per language letter in a single pass, sorts by start, then settles the ends.
// The rows must come in time order: the first row of a language gives its start and the last one
// its end.
QList<TSprachenfolge> SprachenfolgeErmitteln(const QList<TSprachZeile> &zeilen, const QString &aktJahrgang,
                                             const QString &sekStufe, TSchulForm sf, int abschnitteProJahr)
{
    QList<TSprachenfolge> liste;
    for (const TSprachZeile &z : zeilen) {
        if (z.asdJahrgang.isEmpty() || z.statistikKrz.isEmpty())
            continue;
        // Subjects whose codes share the first letter merge into one language: "E5" and "E7" both
        // count as "E".
        const QString buchstabe = z.statistikKrz.left(1);
        auto it = std::find_if(liste.begin(), liste.end(),
                               [&](const TSprachenfolge &s) { return s.Fach == buchstabe; });
        if (it != liste.end()) {
            // A further row moves only the end; start and Fach_ID stay those of the first row.
            it->BisJgASD = z.asdJahrgang;
            it->BisAbschn = z.abschnitt;
            continue;
        }
        TSprachenfolge s;
        s.Fach_ID = z.fachId;
        s.Fach = buchstabe;
        s.VonJgASD = z.asdJahrgang;
        // The start section is 1 whatever the row says, so SortFeld orders by grade level alone:
        // level 7 gives 7 * 10 + 1 = 71.
        s.VonAbschn = 1;
        s.SortFeld = JahrgangAlsZahl(z.asdJahrgang) * 10 + s.VonAbschn;
        s.BisJgASD = z.asdJahrgang;
        s.BisAbschn = z.abschnitt;
        liste.append(s);
    }
    // Stable, so languages starting at the same level keep the order of the rows, which later
    // becomes ReihenfolgeNr.
    std::stable_sort(liste.begin(), liste.end(), [](const TSprachenfolge &a, const TSprachenfolge &b) {
        return a.SortFeld < b.SortFeld;
    });
    const QString sek = sekStufe == QLatin1String("SII-3b") ? QStringLiteral("SII-3") : sekStufe;
    const bool sekI = sf == sfH || sf == sfR || sf == sfGE || sf == sfSK || sf == sfGM || sf == sfPS;
    for (TSprachenfolge &s : liste) {
        // Last seen in the current grade means still taken. With current grade "08", a language
        // seen from "06" to "08" has its end cleared, while one last seen in "07" keeps "07".
        if (s.BisJgASD == aktJahrgang) {
            s.BisJgASD.clear();
            s.BisAbschn = 0;
        }
        // A continuing language still gets a planned end in two cases: "Q2" in the stages SII-2
        // and SII-3, and "10" for a student in grade 10 at one of the listed school forms.
        // Otherwise it stays open.
        if (s.BisJgASD.isEmpty()) {
            QString ende;
            if (sek == QLatin1String("SII-2") || sek == QLatin1String("SII-3"))
                ende = QStringLiteral("Q2");
            else if (sekI && aktJahrgang == QLatin1String("10"))
                ende = QStringLiteral("10");
            if (!ende.isEmpty()) {
                s.BisJgASD = ende;
                s.BisAbschn = abschnitteProJahr;
            }
        }
        // Drops an end that lies before the start. The comparison is by text, where digits sort
        // before letters: start "Q2" with end "10" loses its end.
        if (!s.BisJgASD.isEmpty() && s.BisJgASD < s.VonJgASD) {
            s.BisJgASD.clear();
            s.BisAbschn = 0;
        }
    }
    return liste;
}

TLaufErgebnis SprachenfolgeAktualisieren(TGruppenAufruf &aufruf, bool DelEx)
{
    db::Connection &c = aufruf.lauf.connection();
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteLD);
    if (ids.isEmpty())
        return {};
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    const int abschnitte = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
    return aufruf.lauf.ueberSchueler(ids, [&](qint64 sid) -> QString {
        TSql sql(c);
        // the stored rows go in the student's own transaction
        if (DelEx &&
            !sql.exec(QStringLiteral("DELETE FROM SchuelerSprachenfolge WHERE Schueler_ID=?"), {sid}))
            return sql.fehler();
        db::ResultSet akt;
        if (!sql.rows(
                QStringLiteral(
                    "SELECT J.ASDJahrgang as AktJG, J.SekStufe FROM EigeneSchule_Jahrgaenge J, Schueler "
                    "S, SchuelerLernabschnittsdaten A WHERE S.ID=? AND A.Schueler_ID=S.ID AND "
                    "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.SemesterWertung=? AND "
                    "A.WechselNr=0 AND (A.Hochrechnung=0 OR A.Hochrechnung IS NULL) AND "
                    "J.ID=A.Jahrgang_ID"),
                akt, {sid, QStringLiteral("+")}))
            return sql.fehler();
        // If the student has no such current section, both texts are empty; no language then
        // counts as continuing, and the last grade seen serves as its end.
        const QString aktJg = akt.rows.value(0).value(0).toString();
        const QString sek = akt.rows.value(0).value(1).toString();
        db::ResultSet rs;
        if (!sql.rows(
                QStringLiteral(
                    "SELECT J.ASDJahrgang, J.SekStufe, SJA.Jahr, SJA.Abschnitt, L.Fach_ID, F.StatistikKrz "
                    "FROM "
                    "SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, EigeneSchule_Faecher F, "
                    "EigeneSchule_Jahrgaenge J, Schuljahresabschnitte SJA WHERE A.Schueler_ID=? AND "
                    "(A.Hochrechnung=0 OR A.Hochrechnung IS NULL) AND A.WechselNr=0 AND A.SemesterWertung=? "
                    "AND "
                    "(L.Hochrechnung=0 OR L.Hochrechnung IS NULL) AND L.Abschnitt_ID=A.ID AND F.ID=L.Fach_ID "
                    "AND "
                    "F.IstSprache=? AND J.ID=A.Jahrgang_ID AND SJA.ID=A.Schuljahresabschnitts_ID ORDER BY "
                    "SJA.Jahr, SJA.Abschnitt"),
                rs, {sid, QStringLiteral("+"), QStringLiteral("+")}))
            return sql.fehler();
        QList<TSprachZeile> zeilen;
        // The row order comes from the query's ORDER BY on year and section, which
        // SprachenfolgeErmitteln relies on. Columns 1 and 2 are not needed in the working row.
        for (const QVariantList &r : std::as_const(rs.rows))
            zeilen.append({r.at(0).toString(), r.at(3).toInt(), r.at(4).toLongLong(), r.at(5).toString()});
        const QList<TSprachenfolge> liste = SprachenfolgeErmitteln(zeilen, aktJg, sek, sf, abschnitte);

        // Read after the optional delete, so with DelEx the list is empty and every language is
        // inserted anew.
        db::ResultSet vorhanden;
        if (!sql.rows(QStringLiteral(
                          "select SF.ID, SF.Sprache from SchuelerSprachenfolge SF where SF.Schueler_ID=?"),
                      vorhanden, {sid}))
            return sql.fehler();
        for (int i = 0; i < liste.size(); ++i) {
            const TSprachenfolge &s = liste.at(i);
            qint64 id = 0;
            // Stays 0 when the language is not stored; if it is stored more than once, the last
            // row read is the one updated.
            for (const QVariantList &v : std::as_const(vorhanden.rows))
                if (v.at(1).toString() == s.Fach)
                    id = v.at(0).toLongLong();
            const bool mitEnde = !s.BisJgASD.isEmpty();
            if (id > 0) {
                // A continuing language leaves its stored row untouched, including an end already
                // entered there.
                if (mitEnde &&
                    !sql.exec(QStringLiteral(
                                  "UPDATE SchuelerSprachenfolge SET ASDJahrgangBis=?, AbschnittBis=? WHERE "
                                  "ID=?"),
                              {s.BisJgASD, s.BisAbschn, id}))
                    return sql.fehler();
                continue;
            }
            // The end columns are left out for a continuing language, so the database fills in
            // their defaults. The order number is the place in the sorted list, counted from 1 and
            // including languages already stored.
            const qint64 neu =
                mitEnde
                    ? sql.insert(QStringLiteral("INSERT INTO SchuelerSprachenfolge (Schueler_ID, Sprache, "
                                                "ASDJahrgangVon, AbschnittVon, ASDJahrgangBis, AbschnittBis, "
                                                "ReihenfolgeNr ) VALUES (?,?,?,?,?,?,?)"),
                                 {sid, s.Fach, s.VonJgASD, s.VonAbschn, s.BisJgASD, s.BisAbschn, i + 1})
                    : sql.insert(
                          QStringLiteral("INSERT INTO SchuelerSprachenfolge (Schueler_ID, Sprache, "
                                         "ASDJahrgangVon, AbschnittVon, ReihenfolgeNr ) VALUES (?,?,?,?,?)"),
                          {sid, s.Fach, s.VonJgASD, s.VonAbschn, i + 1});
            if (neu <= 0)
                return sql.fehler();
        }
        return {};
    });
}

namespace {

TLaufErgebnis sprachenfolgeArt(TGruppenAufruf &a)
{
    // A missing "DelEx" option reads as false, so stored rows are kept by default.
    return SprachenfolgeAktualisieren(a, a.optionen.value(QStringLiteral("DelEx")).toBool());
}

} // namespace

TLaufErgebnis SprachReferenzniveausErmitTeln(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    // Created once and used by reference for each student; it lives until ueberSchueler has
    // returned.
    TGERCalculator rechner(c, EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(),
                           EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2);
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD),
                                     [&](qint64 sid) { return rechner.Berechnen(sid); });
}

TESSIL_GRUPPEN_OPERATION(gaSprachenfolgeAusLeistungsDaten, sprachenfolgeArt);
TESSIL_GRUPPEN_OPERATION(gaSprachReferenzniveausErmitTeln, SprachReferenzniveausErmitTeln);

} // namespace groups
