/*
 * Turns a group's subject rows into an editable table and writes the differences back.
 * AnzeigeAktualisieren() must run first: it fills the name lookups, the subject columns and one
 * row per student, with each cell's old and new state equal. ZelleSetzen() and SpalteSetzen() then
 * change just the new state in memory and raise FModified. Speichern() wraps the private
 * speichern() in a transaction, which compares both states of each cell to choose between insert,
 * update and delete, and afterwards makes the new states the old ones.
 */
#include "groups/grids/klassenunterricht.h"

#include "core/db/connection.h"
#include "core/util/schoolfunctions.h"
#include "groups/grids/kursmatrix.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

// Doubles as the comparison key, since operator== compares these strings. Subject 5, kind "GK", no
// course, teacher 12, 3 hours and "-" give "5;GK;0;12;3;-". A filled state has its semicolons and
// so can't equal an empty one, whose key is the empty string.
QString TKUZustand::Text() const
{
    if (leer)
        return QString();
    return QStringLiteral("%1;%2;%3;%4;%5;%6")
        .arg(Fach_ID)
        .arg(Kursart)
        .arg(Kurs_ID)
        .arg(Lehrer_ID)
        .arg(WStd)
        .arg(Epochen);
}

QString TKlassenUnterricht::Anzeige(const TKUZustand &z) const
{
    if (z.leer)
        return QString();
    // A kind or teacher that the lookups don't know shows as "?", so a filled cell is not mistaken
    // for an empty one. With kind name "GK", teacher "ABC", 3 hours, no course and "+" the text
    // becomes "GK | ABC | 3 | E".
    const QString kind = m_kursartNamen.value(z.Kursart);
    const QString lehrer = m_lehrer.value(z.Lehrer_ID);
    QString t = (kind.isEmpty() ? QStringLiteral("?") : kind) + QStringLiteral(" | ") +
                (lehrer.isEmpty() ? QStringLiteral("?") : lehrer) + QStringLiteral(" | ") +
                QString::number(z.WStd);
    if (z.Kurs_ID > 0)
        t += QStringLiteral(" | ") + m_kurse.value(z.Kurs_ID);
    if (z.Epochen == QLatin1String("+"))
        t += QStringLiteral(" | E");
    return t;
}

// Discards unsaved edits, because rows and columns are rebuilt from the database. On false the
// lists can be empty or partly filled. The lookups must be read before the cells, since Anzeige()
// takes its names from them.
bool TKlassenUnterricht::AnzeigeAktualisieren()
{
    m_faecher.clear();
    m_zeilen.clear();
    m_jahrgaenge.clear();
    FModified = false;
    if (!m_k.con)
        return false;
    db::Connection &con = *m_k.con;
    db::ResultSet rs;
    if (con.select(
            QStringLiteral(
                "select Kursart, KursartAllg, InternBez from EigeneSchule_Kursart order by Sortierung desc"),
            rs))
        for (const QVariantList &r : std::as_const(rs.rows)) {
            // InternBez is preferred, with the code as fallback. Rows arrive in descending
            // Sortierung and insert() overwrites, so among several codes sharing a general kind
            // the one with the lowest Sortierung names it.
            const QString name = r.at(2).toString().isEmpty() ? r.at(0).toString() : r.at(2).toString();
            if (!r.at(1).toString().isEmpty())
                m_kursartNamen.insert(r.at(1).toString(), name);
        }
    for (const QVariantList &r : std::as_const(rs.rows)) // the codes win over the general kinds
        m_kursartNamen.insert(r.at(0).toString(),
                              r.at(2).toString().isEmpty() ? r.at(0).toString() : r.at(2).toString());
    if (con.select(QStringLiteral("select ID, Kuerzel from K_Lehrer"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            m_lehrer.insert(r.at(0).toInt(), r.at(1).toString());
    if (con.select(QStringLiteral("select ID, KurzBez from Kurse"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            m_kurse.insert(r.at(0).toInt(), r.at(1).toString());

    // Both queries deliver the same six columns in the same order, so one loop reads either.
    // Without a template, hours come as 0 and kind and block teaching as NULL.
    const bool mitTafel = Stundentafel_ID > 0;
    if (mitTafel
            ? !con.select(QStringLiteral(
                              "select T.Fach_ID, F.FachKrz, T.KursartAllg, T.WochenStd, T.EpochenUnterricht, "
                              "F.Sortierung from Stundentafel_Faecher T, EigeneSchule_Faecher F where "
                              "T.Stundentafel_ID=? and F.ID=T.Fach_ID order by T.Sortierung, T.ID"),
                          rs, {Stundentafel_ID})
            : !con.select(
                  QStringLiteral("select ID, FachKrz, null, 0, null, Sortierung from EigeneSchule_Faecher "
                                 "where ID>0 and Sichtbar=? order by Sortierung, FachKrz"),
                  rs, {QStringLiteral("+")}))
        return false;
    QList<qint64> fachIds;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // A template may list a subject twice; the first entry in its sorting supplies the column
        // and the later ones are dropped.
        if (r.at(0).toInt() <= 0 || fachIds.contains(r.at(0).toLongLong()))
            continue;
        fachIds << r.at(0).toLongLong();
        m_faecher << TKUFach{r.at(0).toInt(),    r.at(1).toString(), r.at(2).toString(),
                             r.at(4).toString(), r.at(3).toInt(),    r.at(5)};
    }
    for (qint64 s : std::as_const(m_k.schueler)) {
        if (!con.select(
                QStringLiteral(
                    "select S.Name, S.Vorname, A.Jahrgang_ID, A.ID, A.Klassen_ID, K.Klasse from Schueler "
                    "S, SchuelerLernabschnittsdaten A, Klassen K where S.ID=? and A.Schueler_ID=S.ID "
                    "and A.Schuljahresabschnitts_ID=? and (A.Hochrechnung=0 or A.Hochrechnung is null) "
                    "and A.WechselNr=0 and K.ID=A.Klassen_ID"),
                rs, {s, m_k.rahmen.aktAbschnittID}))
            return false;
        // Students without a matching section in the current term, or whose data may not be
        // edited, get no row at all. The fifth column passed here is the class ID.
        if (rs.rows.isEmpty() || !m_k.LeistungsdatenAendernErlaubt(s, rs.rows.first().at(4).toInt()))
            continue;
        const QVariantList &r = rs.rows.first();
        TKUZeile z;
        z.Schueler_ID = s;
        z.SchuelerName = r.at(0).toString() + QStringLiteral(", ") + r.at(1).toString();
        z.Abschnitt_ID = r.at(3).toInt();
        z.Klasse = r.at(5).toString();
        if (!m_jahrgaenge.contains(r.at(2).toString()))
            m_jahrgaenge << r.at(2).toString();
        db::ResultSet ld;
        QString sql =
            QStringLiteral("select L.ID, L.Fach_ID, L.Fachlehrer_ID, L.Kursart, L.Kurs_ID, L.Wochenstunden, "
                           "L.VorherAbgeschl from SchuelerLeistungsdaten L where L.Abschnitt_ID=? and "
                           "L.Fach_ID in (%1)")
                .arg(IdListe(fachIds));
        if (KurseIgnorieren)
            sql += QStringLiteral(" and L.Kurs_ID is null");
        if (!con.select(sql, ld, {z.Abschnitt_ID}))
            return false;
        for (const QVariantList &l : std::as_const(ld.rows)) {
            // Rows without a kind are kept; those with a kind that IstHauptkursart() rejects stay
            // out of the table, so saving doesn't touch them.
            const QString kursart = l.at(3).toString();
            if (!kursart.isEmpty() && !IstHauptkursart(kursart))
                continue;
            TKUZelle zelle;
            zelle.zeilenId = l.at(0).toLongLong();
            TKUZustand &st = zelle.alt;
            st.leer = false;
            st.Fach_ID = l.at(1).toInt();
            st.Lehrer_ID = l.at(2).toInt();
            st.Kursart = kursart;
            st.Kurs_ID = l.at(4).toInt();
            st.WStd = l.at(5).toInt();
            st.Epochen = l.at(6).toString();
            zelle.neu = st;
            zelle.anzeige = Anzeige(st);
            z.zellen.insert(st.Fach_ID, zelle);
        }
        m_zeilen << z;
    }
    return true;
}

// The subject has to be one of Faecher(), because speichern() visits just those columns. The
// bracket access creates an empty cell where the student has none; if it stays empty, both states
// match and nothing is written. Deleting a cell that was filled but not yet saved also ends in two
// empty states, so no statement runs for it.
bool TKlassenUnterricht::ZelleSetzen(int zeile, int fachId, const TKUEinstellung &e)
{
    if (zeile < 0 || zeile >= m_zeilen.size())
        return false;
    TKUZelle &zelle = m_zeilen[zeile].zellen[fachId];
    if (e.Loeschen && zelle.neu.leer)
        return false;
    TKUZustand neu;
    if (!e.Loeschen) {
        neu.leer = false;
        neu.Fach_ID = fachId;
        neu.Kursart = e.Kursart;
        neu.Kurs_ID = e.Kurs_ID;
        neu.Lehrer_ID = e.Lehrer_ID;
        neu.WStd = e.WStd;
        neu.Epochen = e.Epochen ? QStringLiteral("+") : QStringLiteral("-");
    }
    const QString anzeige = Anzeige(neu);
    if (neu == zelle.neu && anzeige == zelle.anzeige)
        return false;
    zelle.neu = neu;
    zelle.anzeige = anzeige;
    FModified = true;
    return true;
}

void TKlassenUnterricht::SpalteSetzen(int fachId, const TKUEinstellung &e)
{
    for (int i = 0; i < m_zeilen.size(); ++i)
        ZelleSetzen(i, fachId, e);
}

// Needs an open connection, which Speichern() checks, and its caller's transaction, as it returns
// at the first failing cell with earlier ones already written. An empty result means success.
QString TKlassenUnterricht::speichern()
{
    db::Connection &con = *m_k.con;
    hilfe::TSql sql(con);
    // The state uses 0 and the empty string for "none"; the database gets NULL instead. Loading
    // turns NULL back into 0, so the round trip is stable.
    auto wert = [](int n) { return n > 0 ? QVariant(n) : QVariant(); };
    auto text = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    for (TKUZeile &z : m_zeilen) {
        for (const TKUFach &f : std::as_const(m_faecher)) {
            auto it = z.zellen.find(f.Fach_ID);
            if (it == z.zellen.end() || it->alt == it->neu)
                continue;
            TKUZelle &c = *it;
            // The three-argument form of arg() substitutes in one pass, so a percent sign in a
            // name or in the database's text can't be taken for a placeholder.
            auto fehler = [&](const QString &db) {
                return QStringLiteral("%1, %2: %3")
                    .arg(z.SchuelerName, f.FachKrz, db.isEmpty() ? con.lastErrorText() : db);
            };
            const TKUZustand &n = c.neu;
            // The old state alone decides the case: filled to empty deletes, filled to filled
            // updates, empty to filled inserts.
            if (!c.alt.leer && n.leer) {
                // Partial grades and memberships go with the row.
                if (!AnhaengendeDatenLoeschen(con, {c.zeilenId}) ||
                    !con.execute(QStringLiteral("delete from SchuelerLeistungsdaten where ID=?"),
                                 {c.zeilenId}))
                    return fehler(QString());
            } else if (!c.alt.leer) {
                // Sortierung and AbiFach are left as they are; an insert sets them from the column
                // and the kind.
                if (!con.execute(
                        QStringLiteral(
                            "update SchuelerLeistungsdaten set Fach_ID=?, Fachlehrer_ID=?, Kursart=?, "
                            "KursartAllg=?, Kurs_ID=?, Wochenstunden=?, VorherAbgeschl=? where ID=?"),
                        {n.Fach_ID, wert(n.Lehrer_ID), text(n.Kursart), text(n.Kursart), wert(n.Kurs_ID),
                         wert(n.WStd), n.Epochen.isEmpty() ? QStringLiteral("+") : n.Epochen, c.zeilenId}))
                    return fehler(QString());
            } else {
                const qint64 id = sql.insert(
                    QStringLiteral(
                        "insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Fachlehrer_ID, Kursart, "
                        "KursartAllg, Kurs_ID, Wochenstunden, VorherAbgeschl, Sortierung, Hochrechnung, "
                        "FehlStd, "
                        "uFehlStd, AbiFach) values (?,?,?,?,?,?,?,?,?,0,0,0,?)"),
                    {z.Abschnitt_ID, n.Fach_ID, wert(n.Lehrer_ID), text(n.Kursart), text(n.Kursart),
                     wert(n.Kurs_ID), wert(n.WStd), n.Epochen.isEmpty() ? QStringLiteral("+") : n.Epochen,
                     f.Sortierung, AbiFachVonKursart(n.Kursart)});
                if (id <= 0)
                    return fehler(sql.fehler());
                // Kept so that a later change of this cell updates or deletes the row just
                // inserted.
                c.zeilenId = id;
            }
        }
    }
    return QString();
}

bool TKlassenUnterricht::Speichern(QString &fehler)
{
    fehler.clear();
    if (!FModified || !m_k.con)
        return true;
    QList<TKUZeile> vorher = m_zeilen; // the row IDs of inserts come back on failure
    {
        db::Transaction t(*m_k.con);
        fehler = speichern();
        if (fehler.isEmpty() && !t.commit())
            fehler = m_k.con->lastErrorText();
    }
    if (!fehler.isEmpty()) {
        m_zeilen = vorher;
        return false;
    }
    // What is stored is the state the next save compares with.
    for (TKUZeile &z : m_zeilen)
        for (TKUZelle &c : z.zellen) {
            // A deleted row's ID must not linger. With the old state now empty, filling the cell
            // again leads to an insert.
            if (c.neu.leer)
                c.zeilenId = 0;
            c.alt = c.neu;
        }
    FModified = false;
    return true;
}

} // namespace groups
