/*
 * Maintains the students' term sections and the values derived from them. Most operations go
 * through ueberSchueler, whose callback handles one student and returns an empty text on success
 * or the error text; a student passed over for a known reason gives an empty text, in some cases
 * with a line in befunde(). The two calculations for date and school years touch no database: the
 * operations read the inputs, call them and write the result back. Rights reach the deleting
 * operations as a flag, which the small adapters at the end work out from the signed-in user.
 */
#include "groups/ops/abschnittsaktionen.h"

#include <cmath>
#include <memory>

#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "groups/ops/gruppenhilfen.h"
#include "signin/mtnuser.h"
#include "students/abschnittsfelder.h"
#include "students/schueler.h"

namespace groups {

using hilfe::TSql;

// Works on numbers alone. With one change a year the remaining sections are turned into years and
// the parity picks the month; with two changes each remaining section counts as half a year and
// the summer mark picks the month. Any other count gives nullopt, which the caller must test
// before storing.
std::optional<QString> AbschlussDatumBerechnen(int jahr, int restabschnitte, int abschnitteProJahr,
                                               int wechselProJahr, bool sommerSem)
{
    if (wechselProJahr == 1 && abschnitteProJahr > 0) {
        // With two sections a year, 2024 and 3 sections left give 2025.5, cut to 2025; 3 is odd,
        // so the result is 31.1.2026. With 2 left the value is 2025 and the result 31.7.2025.
        const double x = jahr + double(restabschnitte) / abschnitteProJahr;
        const int t = int(std::trunc(x));
        if (restabschnitte % 2 != 0)
            return QStringLiteral("31.1.%1").arg(t + 1);
        return QStringLiteral("31.7.%1").arg(t);
    }
    // 2024 with 3 sections left gives 2025.5 and so 31.7.2025 without the summer mark; with it the
    // sum is 2026.5, which gives 31.1.2026.
    if (wechselProJahr == 2) {
        if (!sommerSem)
            return QStringLiteral("31.7.%1").arg(int(std::trunc(jahr + restabschnitte / 2.0)));
        return QStringLiteral("31.1.%1").arg(int(std::trunc(jahr + 1 + restabschnitte / 2.0)));
    }
    return std::nullopt;
}

// The entry year itself counts as a year unless epJahre is 3. A null EPJahre arrives here as 0
// through toInt and so takes the branch with the extra year.
int SchulbesuchsJahre(int jahr, int einschulungsjahr, int epJahre)
{
    return epJahre == 3 ? jahr - einschulungsjahr : jahr - einschulungsjahr + 1;
}

namespace {

// Hochrechnung is tested for null as well because a comparison with 0 alone would drop rows where
// the column was never filled. The parameters are bound in the order student, term.
const QString kHauptabschnitt = QStringLiteral(
    "select * from SchuelerLernabschnittsdaten where Schueler_ID=? and Schuljahresabschnitts_ID=? and "
    "WechselNr=0 and (Hochrechnung=0 or Hochrechnung is null)");

// Text of blanks only counts as empty too, so such a value is not carried into a new section.
bool abLeer(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty();
}

} // namespace

// Calling it again for the same student and term changes nothing: an existing main section ends it
// with true before anything is written. Otherwise it collects columns and values from the old
// section, inserts the row and then its SchuelerLD_PSFachBem row. A missing old section is no
// failure; the new one then gets default marks.
bool LernabschnitteMitStandardangabenAnlegen(db::Connection &c, qint64 sja_id_alt, qint64 sja_id_neu,
                                             qint64 s_id, QString *fehler)
{
    TSql sql(c);
    db::ResultSet neu;
    db::ResultSet alt;
    const auto misslungen = [&] {
        if (fehler)
            *fehler = sql.fehler();
        return false;
    };
    if (!sql.rows(kHauptabschnitt, neu, {s_id, sja_id_neu}))
        return misslungen();
    if (!neu.rows.isEmpty())
        return true;
    if (!sql.rows(kHauptabschnitt, alt, {s_id, sja_id_alt}))
        return misslungen();
    // Gives an invalid QVariant both when there is no old section and when the column is unknown,
    // which is why the callers test isValid() besides isNull().
    const auto altWert = [&](const char *spalte) -> QVariant {
        if (alt.rows.isEmpty())
            return {};
        const int i = alt.indexOf(QString::fromLatin1(spalte));
        return i < 0 ? QVariant() : alt.rows.at(0).at(i);
    };

    // spalten and werte are parallel lists: the value at a position belongs to the column at the
    // same position. Add further columns through setze, which extends both, or the values end up
    // in the wrong columns.
    QStringList spalten{"Schueler_ID", "Schuljahresabschnitts_ID", "Hochrechnung", "WechselNr",
                        "AbschlIstPrognose"};
    QVariantList werte{s_id, sja_id_neu, 0, 0, QStringLiteral("-")};
    const auto setze = [&](const char *spalte, const QVariant &wert) {
        spalten << QString::fromLatin1(spalte);
        werte << wert;
    };
    // Without an old section only these three marks are set; class, grade level and the other
    // copied columns stay out of the insert.
    if (alt.rows.isEmpty()) {
        setze("SemesterWertung", QStringLiteral("+"));
        setze("Wiederholung", QStringLiteral("-"));
        setze("Schwerbehinderung", QStringLiteral("-"));
    } else {
        for (const char *s : {"SemesterWertung", "Wiederholung", "Schwerbehinderung"})
            setze(s, altWert(s));
        const QVariant jahre = altWert("Schulbesuchsjahre");
        // A null count must stay out, since toInt would turn it into 0 and store a made-up number
        // of years.
        if (!jahre.isNull() && jahre.isValid()) {
            const QVariant jahrAlt =
                sql.wert(QStringLiteral("select Jahr from Schuljahresabschnitte where ID=?"), {sja_id_alt});
            const QVariant jahrNeu =
                sql.wert(QStringLiteral("select Jahr from Schuljahresabschnitte where ID=?"), {sja_id_neu});
            // The count rises only when the school year differs: 5 stays 5 from section 1 to
            // section 2 of 2024 and becomes 6 from 2024 to 2025. The step is one even if the terms
            // lie several years apart.
            setze("Schulbesuchsjahre", jahre.toInt() + (jahrAlt.toInt() != jahrNeu.toInt() ? 1 : 0));
        }
        // Blank values are left out of the insert instead of being written as empty text.
        for (const char *s : {"Klassenart", "PruefOrdnung", "ASDSchulgliederung", "OrgFormKrz"})
            if (!abLeer(altWert(s)))
                setze(s, altWert(s));
        for (const char *s : {"Jahrgang_ID", "Fachklasse_ID"})
            if (!altWert(s).isNull() && altWert(s).isValid())
                setze(s, altWert(s));
        // the class of the same name in the new term
        const QVariant klasse =
            sql.wert(QStringLiteral(
                         "select K2.ID from Klassen K1, Klassen K2 where K1.ID=? and K2.Klasse=K1.Klasse and "
                         "K2.Schuljahresabschnitts_ID=?"),
                     {altWert("Klassen_ID"), sja_id_neu});
        // A class belongs to one term, so the old ID can't be reused. If the new term has no class
        // of that name, or the old section had none, Klassen_ID is left out.
        if (!klasse.isNull() && klasse.isValid())
            setze("Klassen_ID", klasse);
    }
    QStringList marken;
    for (int i = 0; i < spalten.size(); ++i)
        marken << QStringLiteral("?");
    // The column names come from the literals in this function, so they can be joined into the
    // statement; the values are bound through one placeholder per column.
    const qint64 id = sql.insert(QStringLiteral("insert into SchuelerLernabschnittsdaten (%1) values (%2)")
                                     .arg(spalten.join(QLatin1Char(',')), marken.join(QLatin1Char(','))),
                                 werte);
    // The SchuelerLD_PSFachBem row needs the ID of the new section, so it can only follow the
    // first insert. An ID of 0 or less counts as a failed insert and skips it.
    if (id <= 0 ||
        !sql.exec(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (?)"), {id}))
        return misslungen();
    return true;
}

// Picks its own students by query, then lets NeuerLernabschnitt create each section. The -1 stands
// for a failed search only; a student that can't be processed leaves a message in the findings and
// the run's count is still returned.
int ErzeugeAbschnitte(TGruppenLauf &lauf, qint64 aktAbschnittId)
{
    db::Connection &c = lauf.connection();
    TSql sql(c);
    db::ResultSet rs;
    if (!sql.rows(
            QStringLiteral(
                "select ID, Status from Schueler where Status in (2,6) and Geloescht=? and Gesperrt=? and "
                "Schuljahresabschnitts_ID=? and not exists (select ID from SchuelerLernabschnittsdaten "
                "where Schueler_ID=Schueler.ID and Schuljahresabschnitts_ID=? and WechselNr=0)"),
            rs, {QStringLiteral("-"), QStringLiteral("-"), aktAbschnittId, aktAbschnittId})) {
        lauf.befunde() << sql.fehler();
        return -1;
    }
    if (rs.rows.isEmpty())
        return 0;
    hilfe::TSchuelerObjekt objekt(c);
    // The callback receives only the student ID, so the status read by the query is kept here for
    // NeuerLernabschnitt.
    QHash<qint64, int> status;
    QList<qint64> ids;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        ids << r.at(0).toLongLong();
        status.insert(ids.last(), r.at(1).toInt());
    }
    // these students come from the whole school, not from a list that knows their names
    lauf.setNamen([&c](qint64 id) {
        db::ResultSet n;
        // A failed lookup gives an empty name and does not disturb the run, as the name serves
        // only the messages.
        if (!c.select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), n, {id}) || n.rows.isEmpty())
            return QString();
        return n.rows.first().at(0).toString() + QStringLiteral(", ") + n.rows.first().at(1).toString();
    });
    const TLaufErgebnis e = lauf.ueberSchueler(ids, [&](qint64 id) -> QString {
        if (objekt.schueler->NeuerLernabschnitt(id, aktAbschnittId, status.value(id)))
            return {};
        // The student object's own message comes first; the connection's error text fills in when
        // that is empty.
        const QString m = objekt.schueler->LastMessage();
        return m.isEmpty() ? c.lastErrorText() : m;
    });
    lauf.befunde() << e.meldungsZeilen({});
    return e.bearbeitet;
}

QString ErzeugeAbschnitteMeldung(int angelegt)
{
    return angelegt == 0 ? QStringLiteral("Keine fehlenden Abschnittsdaten gefunden")
                         : QStringLiteral("Fehlende Abschnittsdaten angelegt");
}

// For each student the current term is moved away first, if it is the one to be deleted, and only
// then are the sections removed. A student who has no other section to move to keeps everything
// and is named in the findings.
TLaufErgebnis Execute_AbschnittsDatenLoeschen(TGruppenAufruf &aufruf, qint64 sja_id_d, bool istAdministrator)
{
    if (!istAdministrator) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Das Löschen von Lernabschnittsdaten ist nur für Administratoren "
            "erlaubt.");
        return {};
    }
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(aufruf.schueler, [&](qint64 sid) -> QString {
        TSql sql(c);
        const QVariant akt =
            sql.wert(QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"), {sid});
        // wert() hands back just a value, so the error text has to be checked here; otherwise a
        // failed read would pass for a student in some other term.
        if (!sql.fehler().isEmpty())
            return sql.fehler();
        if (akt.toLongLong() == sja_id_d) {
            db::ResultSet rs;
            // Sorted by year and section, so that the neighbours in the list are also the
            // neighbours in time.
            if (!sql.rows(QStringLiteral(
                              "select A.ID,A.Schuljahresabschnitts_ID from SchuelerLernabschnittsdaten A, "
                              "Schuljahresabschnitte SJA where A.Schueler_ID=? and "
                              "SJA.ID=A.Schuljahresabschnitts_ID order by SJA.Jahr, SJA.Abschnitt"),
                          rs, {sid}))
                return sql.fehler();
            int i = -1;
            // Stops at the first row of the term. A term can hold several rows of one student, and
            // with the first one the row before it belongs to an earlier term.
            for (int k = 0; k < rs.rows.size() && i < 0; ++k)
                if (rs.rows.at(k).at(1).toLongLong() == sja_id_d)
                    i = k;
            if (i < 0)
                return {};
            // With terms 7, 8, 8 and 8 to be deleted, i is 1 and the student moves to 7. With
            // terms 7, 8 and 7 to be deleted, i is 0 and the student moves to 8.
            const int anderer = i > 0 ? i - 1 : i + 1;
            if (anderer >= rs.rows.size() || rs.rows.at(anderer).at(1).toLongLong() == sja_id_d) {
                aufruf.lauf.befunde() << QStringLiteral("%1: kein anderer Lernabschnitt, nichts gelöscht")
                                             .arg(hilfe::SchuelerName(c, sid));
                return {};
            }
            // Must come before the deletion: if this update fails, the callback ends with the
            // sections still in place, and the student does not point at a term whose section is
            // gone.
            if (!sql.exec(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"),
                          {rs.rows.at(anderer).at(1), sid}))
                return sql.fehler();
        }
        db::ResultSet abschnitte;
        // Has no filter on WechselNr or Hochrechnung, so every section row of the student in this
        // term is found, not just the main one.
        if (!sql.rows(
                QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=? "
                               "and Schueler_ID=?"),
                abschnitte, {sja_id_d, sid}))
            return sql.fehler();
        for (const QVariantList &r : std::as_const(abschnitte.rows)) {
            QString fehler;
            if (!AbschnittMitDatenLoeschen(c, r.at(0).toLongLong(), &fehler))
                return fehler;
        }
        return {};
    });
}

// Limited to the students that Erlaubte returns for erlaubteStamm. Reads entry year and current
// term for each and writes the result of SchulbesuchsJahre to the section.
TLaufErgebnis SchulbesuchsJahreNeuBerechnen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            TSql sql(c);
            db::ResultSet rs;
            if (!sql.rows(QStringLiteral(
                              "select S.Einschulungsjahr, S.EPJahre, S.Schuljahresabschnitts_ID, SJA.Jahr "
                              "from Schueler S, Schuljahresabschnitte SJA where S.ID=? and "
                              "SJA.ID=S.Schuljahresabschnitts_ID"),
                          rs, {sid}))
                return sql.fehler();
            // A null entry year would become 0 through toInt and give a count of about 2000 years,
            // so such students are passed over without a message.
            if (rs.rows.isEmpty() || rs.rows.at(0).at(0).isNull())
                return {};
            const QVariantList &r = rs.rows.at(0);
            const int jahre = SchulbesuchsJahre(r.at(3).toInt(), r.at(0).toInt(), r.at(1).toInt());
            // Filters by student and term only, so all section rows of the current term get the
            // same count.
            return sql.exec(QStringLiteral("update SchuelerLernabschnittsdaten set Schulbesuchsjahre=? where "
                                           "Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                            {jahre, sid, r.at(2)})
                       ? QString()
                       : sql.fehler();
        });
}

TLaufErgebnis Execute_AbschlussDatumBerechnen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    // Without the own school's object the calculation assumes two sections and one grade-level
    // change a year.
    const int n = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
    const int wechsel = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            TSql sql(c);
            db::ResultSet rs;
            if (!sql.rows(
                    QStringLiteral(
                        "SELECT S.ID, SJA.Jahr, SJA.Abschnitt,K.SommerSem, J.Restabschnitte FROM Schueler S, "
                        "SchuelerLernabschnittsdaten LA, Schuljahresabschnitte SJA, Klassen K, "
                        "EigeneSchule_Jahrgaenge J WHERE S.ID=? AND LA.Schueler_ID=S.ID AND "
                        "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                        "SJA.ID=S.Schuljahresabschnitts_ID "
                        "AND K.ID=LA.Klassen_ID AND J.ID=LA.Jahrgang_ID ORDER BY S.ID"),
                    rs, {sid}))
                return sql.fehler();
            // The query joins class and grade level strictly, so a student whose current section
            // lacks one of them yields no row and keeps the stored date.
            if (rs.rows.isEmpty())
                return {};
            const QVariantList &r = rs.rows.at(0);
            const auto datum = AbschlussDatumBerechnen(r.at(1).toInt(), r.at(4).toInt(), n, wechsel,
                                                       r.at(3).toString() == QLatin1String("+"));
            if (!datum) {
                // no empty date is stored
                aufruf.lauf.befunde()
                    << QStringLiteral("%1: Abschlussdatum nicht berechnet (%2 Jahrgangswechsel pro "
                                      "Schuljahr)")
                           .arg(hilfe::SchuelerName(c, sid))
                           .arg(wechsel);
                return {};
            }
            return sql.exec(QStringLiteral("UPDATE Schueler SET AbschlussDatum=? WHERE ID=?"), {*datum, sid})
                       ? QString()
                       : sql.fehler();
        });
}

// Sorts out the students without a delete mark, then deletes the dependent rows and the student
// row of the others.
TLaufErgebnis Execute_SchuelerDatenSaetzeLoeschen(TGruppenAufruf &aufruf, bool darfLoeschen)
{
    if (!darfLoeschen) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Keine Berechtigung zum endgültigen Löschen von Schülerdaten.");
        return {};
    }
    db::Connection &c = aufruf.lauf.connection();
    hilfe::TSchuelerObjekt objekt(c);
    objekt.schueler->LoescheTotal = true;
    QList<qint64> markiert;
    for (const qint64 sid : std::as_const(aufruf.schueler)) {
        // The mark is read from the database for every selected student. Anything but "+", a null
        // included, counts as unmarked and leads to a finding instead of a deletion.
        if (c.scalar(QStringLiteral("select Geloescht from Schueler where ID=?"), {sid}).toString() ==
            QLatin1String("+"))
            markiert << sid;
        else
            aufruf.lauf.befunde()
                << QStringLiteral("%1: ohne Löschvermerk, nicht gelöscht").arg(hilfe::SchuelerName(c, sid));
    }
    // Names are fetched before the run because a student's row can no longer be asked for its name
    // once it is deleted. The lambda below holds its own copy of the map.
    QHash<qint64, QString> namen;
    for (const qint64 sid : std::as_const(markiert))
        namen.insert(sid, hilfe::SchuelerName(c, sid));
    aufruf.lauf.setNamen([namen](qint64 sid) { return namen.value(sid); });
    const TLaufErgebnis e = aufruf.lauf.ueberSchueler(markiert, [&](qint64 sid) -> QString {
        // Dependent rows go first; if that fails, the Schueler row is left standing, so the
        // student can still be found and the deletion tried again.
        if (!objekt.schueler->AbhaengigeTabellenLoeschen(sid, true)) {
            const QString m = objekt.schueler->LastMessage();
            return m.isEmpty() ? c.lastErrorText() : m;
        }
        TSql sql(c);
        return sql.exec(QStringLiteral("DELETE FROM Schueler WHERE ID=?"), {sid}) ? QString() : sql.fehler();
    });
    aufruf.lauf.befunde() << QStringLiteral("Löschaktion beendet");
    return e;
}

namespace {

TLaufErgebnis abschlussDatumArt(TGruppenAufruf &a)
{
    return Execute_AbschlussDatumBerechnen(a);
}
TLaufErgebnis schulbesuchsJahreArt(TGruppenAufruf &a)
{
    return SchulbesuchsJahreNeuBerechnen(a);
}
TLaufErgebnis datensaetzeLoeschenArt(TGruppenAufruf &a)
{
    // With nobody signed in MtnUser is null and the flag becomes false, so the operation refuses.
    return Execute_SchuelerDatenSaetzeLoeschen(a, MtnUser && MtnUser->Darf(13));
}
TLaufErgebnis abschnittsDatenLoeschenArt(TGruppenAufruf &a)
{
    // The term comes from the option "sja_id"; when it is not set, the term of the call itself is
    // used.
    const qint64 sja = a.optionen.value(QStringLiteral("sja_id"), a.schuljahresabschnittsId).toLongLong();
    return Execute_AbschnittsDatenLoeschen(a, sja, MtnUser && MtnUser->IsAdmin());
}

} // namespace

// The registered functions take the call alone, so the adapters above supply the further
// arguments.
TESSIL_GRUPPEN_OPERATION(gaAbschlussDatumNeueBerechnen, abschlussDatumArt);
TESSIL_GRUPPEN_OPERATION(gaSchulbesuchsJahreNeuBerechnen, schulbesuchsJahreArt);
TESSIL_GRUPPEN_OPERATION(gaSchuelerDatenSaetzeLoeschen, datensaetzeLoeschenArt);
TESSIL_GRUPPEN_OPERATION(gaAbschnittsDatenLoeschen, abschnittsDatenLoeschenArt);

} // namespace groups
