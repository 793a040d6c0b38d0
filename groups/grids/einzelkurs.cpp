/*
 * Puts one chosen course into the subject rows of ticked students. Choosing the course fills
 * `m_kurs` and presets `KursartInd`; loading the students fills `m_zeilen`, whose rows the caller
 * ticks; saving combines the three. The course therefore has to be chosen before the students are
 * loaded with the subject filter, which takes its subject from `m_kurs`, and before saving.
 * Choosing another course later does not reload the student rows.
 */
#include "groups/grids/einzelkurs.h"

#include "core/db/connection.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

namespace {

// Reads by position, so the indexes must follow the column order of `kKursSpalten`. Teacher,
// weekly hours and school number stay QVariant so that a NULL is still recognisable when saving.
TEinzelkurs kursAus(const QVariantList &r)
{
    TEinzelkurs k;
    k.ID = r.at(0).toInt();
    k.KurzBez = r.at(1).toString();
    k.Fach_ID = r.at(2).toInt();
    k.FachKrz = r.at(3).toString();
    k.KursartAllg = r.at(4).toString();
    k.Jahrgaenge = r.at(5).toString();
    k.Lehrer_ID = r.at(6);
    k.WochenStd = r.at(7);
    k.SchulNr = r.at(8);
    k.LehrerKrz = r.at(9).toString();
    return k;
}

// The left joins keep courses that have no matching subject or teacher. The last column,
// Jahrgang_ID, is used by `kursJahrgaenge` and not by `kursAus`.
const QString kKursSpalten = QStringLiteral(
    "select K.ID, K.KurzBez, K.Fach_ID, F.FachKrz, K.KursartAllg, K.Jahrgaenge, K.Lehrer_ID, "
    "K.WochenStd, K.SchulNr, L.Kuerzel, K.Jahrgang_ID from Kurse K left join EigeneSchule_Faecher F "
    "on F.ID=K.Fach_ID left join K_Lehrer L on L.ID=K.Lehrer_ID");

// The course's grade levels: the ID list, or its one grade level; empty for none ("-1").
QStringList kursJahrgaenge(const QVariantList &r)
{
    // "5, 7,-1" gives 5 and 7. "-1" with Jahrgang_ID 8 gives 8, and with a NULL Jahrgang_ID it
    // gives an empty list.
    QStringList ids;
    for (const QString &t : r.at(5).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (t.trimmed() != QLatin1String("-1"))
            ids << t.trimmed();
    if (ids.isEmpty() && !r.at(10).isNull() && r.at(10).toInt() > 0)
        ids << r.at(10).toString();
    return ids;
}

} // namespace

QList<TEinzelkurs> TEinzelkursZuweisung::Kursliste(int sjaId, TKursListenModus modus) const
{
    QList<TEinzelkurs> kurse;
    if (!m_k.con)
        return kurse;
    db::ResultSet rs;
    if (!m_k.con->select(kKursSpalten +
                             QStringLiteral(" where K.Schuljahresabschnitts_ID=? order by K.KurzBez"),
                         rs, {sjaId}))
        return kurse;
    // The grade level limits the list when the selection has exactly one. With none or several,
    // `einJahrgang` stays empty and the Jahrgang mode lists all courses of the term, like Alle.
    const QStringList &jgs = m_k.eigenschaften.Jahrgang_IDs;
    const QString einJahrgang =
        modus == TKursListenModus::Jahrgang && jgs.size() == 1 ? jgs.first() : QString();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const QStringList jg = kursJahrgaenge(r);
        if (modus == TKursListenModus::OhneJahrgang && !jg.isEmpty())
            continue;
        // Courses without a grade level pass this filter. For level 7, a course for "5,7" stays
        // and one for "5,6" drops out.
        if (!einJahrgang.isEmpty() && !jg.isEmpty() && !jg.contains(einJahrgang))
            continue;
        kurse << kursAus(r);
    }
    return kurse;
}

bool TEinzelkursZuweisung::KursWaehlen(int kursId)
{
    // Both are reset before the lookup, so a failed choice leaves course ID 0, for which
    // `Speichern` does nothing.
    KursartInd.clear();
    m_kurs = TEinzelkurs{};
    if (!m_k.con)
        return false;
    db::ResultSet rs;
    if (!m_k.con->select(kKursSpalten + QStringLiteral(" where K.ID=?"), rs, {kursId}) || rs.rows.isEmpty())
        return false;
    m_kurs = kursAus(rs.rows.first());
    // The preset is taken if the general kind also exists as a school kind. Otherwise `KursartInd`
    // stays empty, and saving then looks for subject rows without a kind.
    if (!m_kurs.KursartAllg.isEmpty() &&
        m_k.con
            ->scalar(QStringLiteral("select Kursart from EigeneSchule_Kursart where Kursart=?"),
                     {m_kurs.KursartAllg})
            .isValid())
        KursartInd = m_kurs.KursartAllg;
    return true;
}

bool TEinzelkursZuweisung::SchuelerHolen(int sjaId, bool nurMitFach, bool nurOhneKurs)
{
    m_zeilen.clear();
    if (!m_k.con)
        return false;
    // `distinct` matters once the grade rows are joined: a student with two rows of the subject in
    // one section would otherwise appear twice.
    QString sql = QStringLiteral(
        "SELECT distinct S.ID, S.Name, S.Vorname, S.Klasse, A.ID AS Abschnitt_ID, A.Jahrgang_ID, "
        "A.Klassen_ID, JG.InternKrz, JG.Sortierung FROM Schueler S, EigeneSchule_Jahrgaenge JG, "
        "SchuelerLernabschnittsdaten A");
    if (nurMitFach)
        sql += QStringLiteral(", SchuelerLeistungsdaten L");
    sql += QStringLiteral(" WHERE S.ID IN (%1) AND A.Schueler_ID=S.ID AND A.WechselNr=0 AND "
                          "A.Schuljahresabschnitts_ID=? AND JG.ID=A.Jahrgang_ID")
               .arg(IdListe(m_k.schueler));
    // The bound values follow the order of the placeholders: the term first, then the subject.
    QVariantList werte{sjaId};
    if (nurMitFach) {
        sql += QStringLiteral(" AND L.Abschnitt_ID=A.ID AND L.Fach_ID=?");
        werte << m_kurs.Fach_ID;
        // Takes effect together with `nurMitFach`, because the table it tests is joined in that
        // case alone.
        if (nurOhneKurs)
            sql += QStringLiteral(" AND L.Kurs_ID IS NULL");
    }
    sql += QStringLiteral(" ORDER BY JG.Sortierung, S.Name");
    db::ResultSet rs;
    if (!m_k.con->select(sql, rs, werte))
        return false;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const qint64 id = r.at(0).toLongLong();
        // Students whose grade data may not be changed are left out of the list, and the result is
        // still true. An empty list is thus no sign of a failed query.
        if (!m_k.LeistungsdatenAendernErlaubt(id, r.at(6).toInt()))
            continue;
        TEinzelkursZeile z;
        z.ID = id;
        z.Name = r.at(1).toString() + QStringLiteral(", ") + r.at(2).toString();
        z.Klasse = r.at(3).toString();
        z.Abschnitt_ID = r.at(4).toInt();
        z.Jahrgang_ID = r.at(5).toInt();
        z.JGIntern = r.at(7).toString();
        m_zeilen << z;
    }
    return true;
}

void TEinzelkursZuweisung::AlleAktivieren(bool an)
{
    for (TEinzelkursZeile &z : m_zeilen)
        z.aktiviert = an;
}

void TEinzelkursZuweisung::Komplement()
{
    for (TEinzelkursZeile &z : m_zeilen)
        z.aktiviert = !z.aktiviert;
}

// Subject and course-kind values are read once, then the run calls the lambda with a student ID.
// The lambda returns an error text, or an empty string when nothing failed. Without a chosen
// course or a readable subject the result is a default one and no run starts.
TLaufErgebnis TEinzelkursZuweisung::Speichern(TGruppenAufruf &aufruf)
{
    if (m_kurs.ID <= 0)
        return {};
    db::Connection &con = aufruf.lauf.connection();
    db::ResultSet fach;
    if (!con.select(QStringLiteral(
                        "select AufZeugnis, Sortierung, SortierungS2 from EigeneSchule_Faecher where ID=?"),
                    fach, {m_kurs.Fach_ID}) ||
        fach.rows.isEmpty())
        return {};
    const TSchulForm sf = m_k.rahmen.sf;
    // The school forms WB, BK and SB sort by SortierungS2, the others by Sortierung.
    const QVariant sortierung = fach.rows.first().at(sf == sfWB || sf == sfBK || sf == sfSB ? 2 : 1);
    const QVariant aufZeugnis = fach.rows.first().at(0);
    // The two kinds are kept as a pair. A set `KursartInd` determines its general kind by lookup;
    // if it is empty, the course's general kind is written to both columns.
    QString kursart = KursartInd, allg = m_kurs.KursartAllg;
    if (!KursartInd.isEmpty())
        allg = con.scalar(QStringLiteral("select KursartAllg from EigeneSchule_Kursart where Kursart=?"),
                          {KursartInd})
                   .toString();
    else
        kursart = m_kurs.KursartAllg;
    // The run hands over just the student ID, so this map leads back to the section. The ID list
    // keeps the order of the rows.
    QHash<qint64, int> abschnitte;
    QList<qint64> ids;
    for (const TEinzelkursZeile &z : std::as_const(m_zeilen))
        if (z.aktiviert) {
            abschnitte.insert(z.ID, z.Abschnitt_ID);
            ids << z.ID;
        }
    return aufruf.lauf.ueberSchueler(ids, [&](qint64 s) -> QString {
        const int abschnitt = abschnitte.value(s);
        // Without an individual kind the rows without kind (NULL or empty) are meant.
        QString sql = QStringLiteral(
            "select ID, Kurs_ID from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?");
        QVariantList werte{abschnitt, m_kurs.Fach_ID};
        if (KursartInd.isEmpty())
            sql += QStringLiteral(" and (Kursart is null or Kursart=?)");
        else
            sql += QStringLiteral(" and Kursart=?");
        werte << KursartInd;
        db::ResultSet rs;
        if (!con.select(sql, rs, werte))
            return con.lastErrorText();
        // A student without a matching subject row is left unchanged and counts as no error.
        if (rs.rows.isEmpty())
            return QString();
        QVariant zeilenId;
        // If several rows already hold this course, the last one read is updated.
        for (const QVariantList &r : std::as_const(rs.rows))
            if (!r.at(1).isNull() && r.at(1).toInt() == m_kurs.ID)
                zeilenId = r.at(0);
        // No row found holds this course, so a new one is added beside them. It starts with
        // section and subject alone; the update below fills in the rest for new and existing rows
        // alike.
        if (!zeilenId.isValid()) {
            hilfe::TSql sql(con);
            const qint64 neu = sql.insert(
                QStringLiteral("insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID) values (?,?)"),
                {abschnitt, m_kurs.Fach_ID});
            if (neu <= 0)
                return sql.fehler().isEmpty() ? con.lastErrorText() : sql.fehler();
            zeilenId = neu;
        }
        // `teile` and `w` must grow in step, one value per placeholder and in the same order, with
        // the row ID last for the where clause. With a teacher set but no school number or hours,
        // that makes seven parts and eight values.
        QStringList teile{QStringLiteral("Hochrechnung=?"), QStringLiteral("Kurs_ID=?"),
                          QStringLiteral("Kursart=?"),      QStringLiteral("KursartAllg=?"),
                          QStringLiteral("AufZeugnis=?"),   QStringLiteral("Sortierung=?")};
        QVariantList w{0,
                       m_kurs.ID,
                       kursart.isEmpty() ? QVariant() : QVariant(kursart),
                       allg.isEmpty() ? QVariant() : QVariant(allg),
                       aufZeugnis,
                       sortierung};
        // Zero counts as not set, like NULL. The column is then left out of the update, so a
        // teacher already stored in the row stays when the course has none.
        auto gesetzt = [](const QVariant &v) { return v.isValid() && !v.isNull() && v.toInt() != 0; };
        if (gesetzt(m_kurs.SchulNr)) {
            teile << QStringLiteral("SchulNr=?");
            w << m_kurs.SchulNr;
        }
        if (gesetzt(m_kurs.Lehrer_ID)) {
            teile << QStringLiteral("Fachlehrer_ID=?");
            w << m_kurs.Lehrer_ID;
        }
        if (gesetzt(m_kurs.WochenStd)) {
            teile << QStringLiteral("Wochenstunden=?");
            w << m_kurs.WochenStd;
        }
        w << zeilenId;
        if (!con.execute(QStringLiteral("update SchuelerLeistungsdaten set %1 where ID=?")
                             .arg(teile.join(QLatin1Char(','))),
                         w))
            return con.lastErrorText();
        return QString();
    });
}

} // namespace groups
