/*
 * Changes, adds, deletes and clears rows of SchuelerLeistungsdaten for a selection of students in
 * one term. FaecherAEndern does this with a single statement, while the other writing operations
 * hand ueberSchueler a callback per student, in which an empty text means success and any other
 * text is the error. The first three work on the permitted students and report the rest as
 * skipped; the two administrator operations take the whole selection. Those two are also
 * registered as group actions at the end, where the answer to the question comes from the options.
 */
#include "groups/ops/faecheraendern.h"

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "core/util/schoolfunctions.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/faecherpruefungen.h"

namespace groups {

namespace {

// Stands inside an IN in FaecherLoeschen. Its two markers take the student and then the term, so
// both are bound in this order after the values before them. Hochrechnung is not tested, so
// projection sections with WechselNr 0 match as well.
const QString kHauptabschnitte =
    QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                   "Schuljahresabschnitts_ID=? and WechselNr=0");

// Names the skipped students before the test, so that the user learns of them even when nobody is
// left. True tells the caller to stop.
bool aendernNichtsErlaubt(TGruppenAufruf &aufruf)
{
    UebersprungeneNennen(aufruf.lauf, aufruf.schueler, aufruf.erlaubteLD);
    return aufruf.erlaubteLD.isEmpty();
}

// Prefers the loaded school object and asks the database only without one. If the term cannot be
// read, its bare ID is used, so that the question still names a term.
QString termText(db::Connection &con, int sja)
{
    if (EigeneSchuleObj)
        return EigeneSchuleObj->SchuljahrAbschnittText(sja);
    db::ResultSet rs;
    if (con.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                   {sja}) &&
        !rs.rows.isEmpty())
        return SchuljahrAbschnittKurz(rs.rows.at(0).at(0).toInt(), rs.rows.at(0).at(1).toInt());
    return QString::number(sja);
}

} // namespace

// Collects the assignments and their values side by side, so that the n-th marker of the SET list
// meets the n-th value. Since one statement covers all students, it succeeds or fails for all of
// them together.
TLaufErgebnis FaecherAEndern(TGruppenAufruf &aufruf, const TFachAenderung &a)
{
    if (aendernNichtsErlaubt(aufruf))
        return {};
    db::Connection &con = aufruf.lauf.connection();
    QStringList teile;
    QVariantList werte;
    // Appends to both lists at once and so keeps them aligned. An assignment without a marker,
    // such as one to null, goes into teile alone.
    auto setze = [&](const char *spalte, const QVariant &wert) {
        teile << QLatin1String(spalte) + QStringLiteral("=?");
        werte << wert;
    };
    if (a.Lehrer_ID != 0)
        setze("Fachlehrer_ID", a.Lehrer_ID);
    if (a.WStd >= 0)
        setze("Wochenstunden", a.WStd);
    if (a.Lehrer2_ID != 0)
        setze("Zusatzkraft_ID", a.Lehrer2_ID);
    if (a.WStd2 >= 0)
        setze("WochenstdZusatzkraft", a.WStd2);
    else if (a.WStd2 == -1)
        teile << QStringLiteral("Zusatzkraft=null,WochenstdZusatzkraft=null");
    if (!a.EpochU.isEmpty())
        setze("VorherAbgeschl", a.EpochU);
    if (a.ExtSchulNr > 0)
        setze("SchulNr", a.ExtSchulNr);
    if (!a.KursartNeu.isEmpty()) {
        setze("Kursart", a.KursartNeu);
        // The general course kind follows the new one; if the lookup gives no valid value,
        // KursartAllg is left out of the statement.
        const QVariant allg = con.scalar(
            QStringLiteral("select KursartAllg from EigeneSchule_Kursart where Kursart=?"), {a.KursartNeu});
        if (allg.isValid())
            setze("KursartAllg", allg);
        static const QStringList abiArten{QStringLiteral("AB3"), QStringLiteral("AB4"), QStringLiteral("LK1"),
                                          QStringLiteral("LK2")};
        // Read with the index found in abiArten, so the two lists must keep the same order: LK1
        // stands at index 2 there, and index 2 here holds "1".
        static const QStringList abiFaecher{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("1"),
                                            QStringLiteral("2")};
        const int i = int(abiArten.indexOf(a.KursartNeu.toUpper()));
        // A course kind outside the list gives -1, and AbiFach is then no part of the change.
        if (i >= 0)
            setze("AbiFach", abiFaecher.at(i));
    }
    if (!a.ZP10.isEmpty())
        setze("Prf10Fach", a.ZP10);
    if (!a.AufZeugnis.isEmpty())
        setze("AufZeugnis", a.AufZeugnis);
    // The WHERE clause still looks for a.Fach_ID: a row is found by its old subject and gets the
    // new one in the same statement.
    if (a.neuFach_ID > 0)
        setze("Fach_ID", a.neuFach_ID);
    if (!a.Fach_bem.isEmpty())
        setze("Lernentw", a.Fach_bem); // bound: the remark text never becomes SQL
    if (!a.Mahnung.isEmpty()) {
        setze("Warnung", a.Mahnung);
        // The minus sign itself is stored as the warning; the date is set to null in the text,
        // because it has no value to bind.
        if (a.Mahnung == QLatin1String("-"))
            teile << QStringLiteral("Warndatum=null");
    }
    // An empty SET list would not be valid SQL, so the action ends here with a message.
    if (teile.isEmpty()) {
        aufruf.lauf.befunde() << QStringLiteral("Sie haben keine Änderungsangaben eingetragen");
        return {};
    }
    // With 3 weekly hours as the only change and the students 5 and 9, the text reads "SET
    // Wochenstunden=?" and "Schueler_ID IN (5,9)", and the bound values are 3, the subject and the
    // term.
    QString sql =
        QStringLiteral("UPDATE SchuelerLeistungsdaten SET %1 WHERE Fach_ID=? AND Abschnitt_ID IN(SELECT ID "
                       "FROM SchuelerLernabschnittsdaten WHERE Schueler_ID IN (%2) AND "
                       "Schuljahresabschnitts_ID=? AND WechselNr=0)")
            .arg(teile.join(QLatin1Char(',')), IdListe(aufruf.erlaubteLD));
    // Subject and term follow the SET values because their markers come later in the text; the
    // optional course kind is appended last for the same reason.
    werte << a.Fach_ID << aufruf.schuljahresabschnittsId;
    if (!a.Kursart.isEmpty()) {
        sql += QStringLiteral(" AND Kursart=?");
        werte << a.Kursart;
    }
    return aufruf.lauf.alsEinheit(
        [&]() -> QString { return con.execute(sql, werte) ? QString() : con.lastErrorText(); });
}

// Reads the subject's two sort values once and then inserts one row for each matching section. The
// join with the grade levels drops sections that have none; a student without a matching section
// gets no row and no error.
TLaufErgebnis FachNachtragen(TGruppenAufruf &aufruf, int Fach_ID, const QString &Kursart, int Lehrer_ID,
                             int WStd, const QString &auf_zeugnis)
{
    if (aendernNichtsErlaubt(aufruf))
        return {};
    db::Connection &con = aufruf.lauf.connection();
    db::ResultSet fach;
    if (!con.select(QStringLiteral("select Sortierung, SortierungS2 from EigeneSchule_Faecher where ID=?"),
                    fach, {Fach_ID}) ||
        fach.rows.isEmpty())
        return {};
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        db::ResultSet rs;
        if (!con.select(
                QStringLiteral("select A.ID, J.SekStufe from SchuelerLernabschnittsdaten A, "
                               "EigeneSchule_Jahrgaenge J where A.Schueler_ID=? and "
                               "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and (A.Hochrechnung=0 or "
                               "A.Hochrechnung is null) and J.ID=A.Jahrgang_ID"),
                rs, {s, aufruf.schuljahresabschnittsId}))
            return con.lastErrorText();
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const bool sII = r.at(1).toString().startsWith(QLatin1String("SII"), Qt::CaseInsensitive);
            // Index 1 is SortierungS2, taken when SekStufe begins with "SII" in upper or lower
            // case; otherwise index 0, Sortierung, applies.
            const QVariant sortierung = fach.rows.at(0).at(sII ? 1 : 0);
            // Columns and values are parallel lists: what is appended to one must be appended to
            // the other at the same place.
            QStringList spalten{"Wochenstunden",  "Abschnitt_ID", "Fach_ID",   "Hochrechnung",
                                "Warnung",        "FehlStd",      "uFehlStd",  "Sortierung",
                                "VorherAbgeschl", "AufZeugnis",   "Gewichtung"};
            QVariantList werte{
                WStd,        r.at(0), Fach_ID, 0, QStringLiteral("-"), 0, 0, sortierung, QStringLiteral("-"),
                auf_zeugnis, 1};
            if (Lehrer_ID != 0) {
                spalten << QStringLiteral("Fachlehrer_ID");
                werte << Lehrer_ID;
            }
            if (!Kursart.isEmpty()) {
                spalten << QStringLiteral("Kursart") << QStringLiteral("KursartAllg");
                werte << Kursart << LKGKVonKursart(Kursart);
            }
            // One marker for each column: the 11 fixed ones with a teacher and the two course kind
            // columns give 14.
            const QString marken = QStringList(spalten.size(), QStringLiteral("?")).join(QLatin1Char(','));
            if (!con.execute(QStringLiteral("insert into SchuelerLeistungsdaten (%1) values (%2)")
                                 .arg(spalten.join(QLatin1Char(',')), marken),
                             werte))
                return con.lastErrorText();
        }
        return QString();
    });
}

// Reads the row IDs first, because the partial grades and memberships have to be found by them
// before the rows are gone. The checkbox phrases hang on section and subject, so their deletion
// needs no row IDs and also runs when no row was found.
TLaufErgebnis FaecherLoeschen(TGruppenAufruf &aufruf, int Fach_ID, const QString &Kursart, bool nur_ohne_Kurs)
{
    if (aendernNichtsErlaubt(aufruf))
        return {};
    db::Connection &con = aufruf.lauf.connection();
    const int sja = aufruf.schuljahresabschnittsId;
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        QString sql = QStringLiteral("SELECT ID FROM SchuelerLeistungsdaten WHERE Fach_ID=?");
        QVariantList werte{Fach_ID};
        // Each condition adds its text and its value together. For subject 7 and course kind LK1
        // the values end up as 7, LK1, student, term, in the order of the markers.
        if (!Kursart.isEmpty()) {
            sql += QStringLiteral(" AND Kursart=?");
            werte << Kursart;
        }
        if (nur_ohne_Kurs)
            sql += QStringLiteral(" AND Kurs_ID IS NULL");
        sql += QStringLiteral(" AND Abschnitt_ID IN (%1)").arg(kHauptabschnitte);
        werte << s << sja;
        db::ResultSet rs;
        if (!con.select(sql, rs, werte))
            return con.lastErrorText();
        QList<qint64> ids;
        for (const QVariantList &r : std::as_const(rs.rows))
            ids << r.at(0).toLongLong();
        if (!ids.isEmpty()) {
            // Partial grades and memberships do not outlive their rows.
            if (!AnhaengendeDatenLoeschen(con, ids) ||
                !con.execute(
                    QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE ID IN (%1)").arg(IdListe(ids))))
                return con.lastErrorText();
        }
        // Takes all the student's sections of the term, whatever their WechselNr, unlike the row
        // search above.
        if (!con.execute(
                QStringLiteral("delete from SchuelerAnkreuzfloskeln where Abschnitt_ID in (select A.ID from "
                               "SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                               "A.Schuljahresabschnitts_ID=?) and Floskel_ID in (select AF.ID from "
                               "K_Ankreuzfloskeln AF where AF.Fach_ID=?)"),
                {s, sja, Fach_ID}))
            return con.lastErrorText();
        return QString();
    });
}

// Tests the term, then the administrator, then asks, so that nobody is questioned about an action
// that could not run. For each student the partial grades go before the subject rows, because they
// are found through those rows.
TLaufErgebnis Execute_FaecherInAbschnittLoeschen(TGruppenAufruf &aufruf, bool administrator,
                                                 const TFrage &frage)
{
    const int sja = aufruf.schuljahresabschnittsId;
    if (sja <= 0)
        return {};
    if (!administrator) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Nur Administratoren dürfen alle Fächer eines Abschnitts löschen.");
        return {};
    }
    db::Connection &con = aufruf.lauf.connection();
    const QString text =
        QStringLiteral("Wollen Sie wirklich bei den ausgewählten Schülern alle Fächer in \"%1\" löschen?")
            .arg(termText(con, sja));
    // An empty function counts as a no.
    if (!frage || !frage(text))
        return {};
    // Its markers take the term first and then the student. The conditions must stay the same as
    // in the deletion of the rows below; otherwise partial grades would go without their rows, or
    // rows without their partial grades.
    const QString zeilen = QStringLiteral("select ID from SchuelerLeistungsdaten where Abschnitt_ID in "
                                          "(select ID from SchuelerLernabschnittsdaten where "
                                          "Schuljahresabschnitts_ID=? and WechselNr=0 and (Hochrechnung=0 or "
                                          "Hochrechnung is null) and Schueler_ID=?)");
    // The whole selection is used, not the permitted list, since only an administrator gets this
    // far.
    return aufruf.lauf.ueberSchueler(aufruf.schueler, [&](qint64 s) -> QString {
        if (!KursSchuelerLoeschenMitSchuelerID(con, s, sja))
            return con.lastErrorText();
        if (!con.execute(
                QStringLiteral("delete from SchuelerEinzelleistungen where Leistung_ID in (%1)").arg(zeilen),
                {sja, s}) ||
            !con.execute(
                QStringLiteral("delete from SchuelerLeistungsdaten where Abschnitt_ID in (select ID from "
                               "SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=? and WechselNr=0 "
                               "and (Hochrechnung=0 or Hochrechnung is null) and Schueler_ID=?)"),
                {sja, s}))
            return con.lastErrorText();
        return QString();
    });
}

// Sets only NotenKrz to null; the rows stay with their subject, teacher and course.
TLaufErgebnis NotenLoeschen(TGruppenAufruf &aufruf, bool administrator)
{
    if (!administrator) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Nur Administratoren dürfen die Noten eines Abschnitts löschen.");
        return {};
    }
    db::Connection &con = aufruf.lauf.connection();
    const int sja = aufruf.schuljahresabschnittsId;
    // IN over the main real sections: a second section of the term does not make it fail.
    return aufruf.lauf.ueberSchueler(aufruf.schueler, [&](qint64 s) -> QString {
        return con.execute(
                   QStringLiteral(
                       "update SchuelerLeistungsdaten set NotenKrz=NULL where Abschnitt_ID in (select "
                       "ID from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=? and "
                       "Schueler_ID=? and WechselNr=0 and (Hochrechnung=0 or Hochrechnung is null))"),
                   {sja, s})
                   ? QString()
                   : con.lastErrorText();
    });
}

// The exists test lists a subject once, however many of the students hold it. An empty selection
// becomes IN (-1), which keeps the statement valid.
bool FaecherSuchen(db::Connection &con, int SJA_ID, const QList<qint64> &schueler, bool Abgeschlossen,
                   db::ResultSet &qry)
{
    // A negative Hochrechnung selects the concluded sections; 0 and null both count as real ones.
    const QString abschnitt = Abgeschlossen
                                  ? QStringLiteral("A.Hochrechnung<0 and A.WechselNr=0")
                                  : QStringLiteral("(A.Hochrechnung=0 or A.Hochrechnung is null) and "
                                                   "A.WechselNr=0");
    // Drops the rows of an earlier search, so that a failed select does not leave them to the
    // caller.
    qry = db::ResultSet();
    return con.select(
        QStringLiteral("select ID, FachKrz from EigeneSchule_Faecher where exists (select A.ID from "
                       "SchuelerLernabschnittsdaten A,SchuelerLeistungsdaten L where "
                       "A.Schuljahresabschnitts_ID=? and %1 and A.Schueler_ID in (%2) and "
                       "L.Abschnitt_ID=A.ID and L.Fach_ID=EigeneSchule_Faecher.ID) order by FachKrz")
            .arg(abschnitt, IdListe(schueler)),
        qry, {SJA_ID});
}

namespace {

// The question is answered by the caller's option "ja" (the dialog asked, or --ja was given).
TFrage antwortAusOptionen(const TGruppenAufruf &a)
{
    // Read once and captured by value, so the function no longer depends on the call it came from.
    // A missing option is an invalid value and gives false, so without "ja" nothing is deleted.
    const bool ja = a.optionen.value(QStringLiteral("ja")).toBool();
    return [ja](const QString &) { return ja; };
}
TLaufErgebnis faecherInAbschnittLoeschenArt(TGruppenAufruf &a)
{
    return Execute_FaecherInAbschnittLoeschen(a, IstAdministrator(), antwortAusOptionen(a));
}
TLaufErgebnis notenLoeschenArt(TGruppenAufruf &a)
{
    return NotenLoeschen(a, IstAdministrator());
}

} // namespace

// The registered functions take the call alone, so the small adapters above supply the
// administrator test and the answer.
TESSIL_GRUPPEN_OPERATION(gaFaecherInAbschnittLoeschen, faecherInAbschnittLoeschenArt);
TESSIL_GRUPPEN_OPERATION(gaNotenLoeschen, notenLoeschenArt);

} // namespace groups
