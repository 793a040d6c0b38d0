#include "groups/grids/kursmatrix.h"

#include "core/db/connection.h"
#include "exchange/fachpruefer.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

QVariant AbiFachVonKursart(const QString &kursart)
{
    const QString k = kursart.toUpper();
    if (k == QLatin1String("LK1"))
        return QStringLiteral("1");
    if (k == QLatin1String("LK2"))
        return QStringLiteral("2");
    if (k == QLatin1String("AB3") || k == QLatin1String("AK3"))
        return QStringLiteral("3");
    if (k == QLatin1String("AB4") || k == QLatin1String("AK4"))
        return QStringLiteral("4");
    return QVariant();
}

TKursMatrix::TKursMatrix(TGruppenKontext kontext) : m_k(std::move(kontext)) {}

QList<TAllgKursart> TKursMatrix::AllgKursarten() const
{
    // As the student detail module derives them from the school's course kinds.
    QList<TAllgKursart> liste;
    QSet<QString> vorhanden;
    for (const TSchulKursart &k : m_kursarten) {
        QString allg = k.Kursart;
        QString intern = k.InternBez;
        if (k.Kursart == QLatin1String("LK1") || k.Kursart == QLatin1String("LK2"))
            allg = intern = QStringLiteral("LK");
        else if (QStringList{"AB3", "AB4", "AK3", "AK4", "GKM", "GKS", "EFSP"}.contains(k.Kursart))
            allg = intern = QStringLiteral("GK");
        if (vorhanden.contains(allg))
            continue;
        vorhanden.insert(allg);
        liste << TAllgKursart{intern, allg};
    }
    // General kinds that only the school kinds' KursartAllg names ("DK" of "E" and "G").
    for (const TSchulKursart &k : m_kursarten)
        if (!k.KursartAllg.isEmpty() && !vorhanden.contains(k.KursartAllg)) {
            vorhanden.insert(k.KursartAllg);
            liste << TAllgKursart{k.KursartAllg, k.KursartAllg};
        }
    return liste;
}

QString TKursMatrix::Zelle(int zeile, int spalte) const
{
    if (zeile < 0 || zeile >= m_zellen.size() || spalte < 0 || spalte >= m_zellen.at(zeile).size())
        return QString();
    return m_zellen.at(zeile).at(spalte);
}

void TKursMatrix::SetzeZelle(int zeile, int spalte, const QString &wert)
{
    if (zeile < 0 || zeile >= m_zellen.size() || spalte < 0 || spalte >= m_zellen.at(zeile).size())
        return;
    m_zellen[zeile][spalte] = wert;
    m_modified = true;
}

int TKursMatrix::Anzahl(int spalte) const
{
    int n = 0;
    for (const QStringList &z : m_zellen)
        if (spalte < z.size() && !z.at(spalte).isEmpty())
            ++n;
    return n;
}

QString TKursMatrix::Kopf(int spalte) const
{
    if (spalte < 0 || spalte >= m_kurse.size())
        return QString();
    return m_kurse.at(spalte).KurzBez + QStringLiteral(" (%1)").arg(Anzahl(spalte));
}

bool TKursMatrix::TabelleAufbauen(int sjaId, const TMatrixFilter &filter)
{
    m_sja = sjaId;
    m_filter = filter;
    m_kurse.clear();
    m_schueler.clear();
    m_zellen.clear();
    m_bestand.clear();
    m_kursarten.clear();
    m_modified = false;
    if (!m_k.con)
        return false;
    db::Connection &con = *m_k.con;
    db::ResultSet rs;
    if (!con.select(
            QStringLiteral("select Kursart, InternBez, KursartAllg, Bezeichnung from EigeneSchule_Kursart "
                           "order by Sortierung, Kursart"),
            rs))
        return false;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // A kind without internal name shows (and is found by) its code.
        const QString intern = r.at(1).toString().isEmpty() ? r.at(0).toString() : r.at(1).toString();
        m_kursarten << TSchulKursart{r.at(0).toString(), intern, r.at(2).toString(), r.at(3).toString()};
    }

    if (!con.select(QStringLiteral(
                        "select S.ID, S.Name, S.Vorname, A.Jahrgang_ID, A.Klassen_ID, A.ID, JG.InternKrz, "
                        "JG.SekStufe, K.Klasse from Schueler S, EigeneSchule_Jahrgaenge JG, "
                        "SchuelerLernabschnittsdaten A, Klassen K where S.ID in (%1) and A.Schueler_ID=S.ID "
                        "and A.WechselNr=0 and A.Schuljahresabschnitts_ID=? and (A.Hochrechnung=0 or "
                        "A.Hochrechnung is null) and JG.ID=A.Jahrgang_ID and K.ID=A.Klassen_ID order by "
                        "JG.Sortierung, S.Name, S.Vorname, K.Klasse")
                        .arg(IdListe(m_k.schueler)),
                    rs, {sjaId}))
        return false;
    QSet<int> jahrgaenge;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const qint64 id = r.at(0).toLongLong();
        if (!m_k.LeistungsdatenAendernErlaubt(id, r.at(4).toInt()))
            continue;
        TMatrixSchueler s;
        s.ID = id;
        s.Name = r.at(1).toString() + QStringLiteral(", ") + r.at(2).toString();
        s.Jahrgang_ID = r.at(3).toInt();
        s.Abschnitt_ID = r.at(5).toInt();
        s.Jahrgang = r.at(6).toString();
        s.SekStufe = r.at(7).toString();
        s.Klasse = r.at(8).toString();
        m_schueler << s;
        jahrgaenge.insert(s.Jahrgang_ID);
    }

    m_fachFilter.clear();
    if (filter.fachId > 0) {
        m_fachFilter << filter.fachId;
    } else if (filter.fachgruppe > 0) {
        if (con.select(QStringLiteral("select ID from EigeneSchule_Faecher where Zeugnisdatenquelle_ID=?"),
                       rs, {filter.fachgruppe}))
            for (const QVariantList &r : std::as_const(rs.rows))
                m_fachFilter << r.at(0).toInt();
        if (m_fachFilter.isEmpty())
            m_fachFilter << -1;
    }
    m_allgFilter.clear();
    const QList<TAllgKursart> allgemein = AllgKursarten();
    for (const TAllgKursart &a : allgemein)
        if (!filter.allgKrz.isEmpty() && a.InternKrz == filter.allgKrz)
            m_allgFilter = a.KursartAllg;

    QHash<int, QString> jgNamen;
    if (con.select(QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge"), rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            jgNamen.insert(r.at(0).toInt(), r.at(1).toString());
    QString sql =
        QStringLiteral("select K.ID, K.KurzBez, K.Fach_ID, F.FachKrz, K.KursartAllg, K.Jahrgaenge, "
                       "K.Jahrgang_ID, K.Lehrer_ID, K.WochenStd, K.SchulNr from Kurse K left join "
                       "EigeneSchule_Faecher F on F.ID=K.Fach_ID where K.Schuljahresabschnitts_ID=?");
    QVariantList werte{sjaId};
    if (!m_allgFilter.isEmpty()) {
        sql += QStringLiteral(" and K.KursartAllg=?");
        werte << m_allgFilter;
    }
    if (!m_fachFilter.isEmpty()) {
        QList<qint64> ids;
        for (int id : std::as_const(m_fachFilter))
            ids << id;
        sql += QStringLiteral(" and K.Fach_ID in (%1)").arg(IdListe(ids));
    }
    sql += filter.nachSortierung ? QStringLiteral(" order by K.Sortierung, K.KurzBez")
                                 : QStringLiteral(" order by K.KurzBez, K.ID");
    if (!con.select(sql, rs, werte))
        return false;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        QList<int> jg;
        for (const QString &t : r.at(5).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (t.trimmed().toInt() > 0)
                jg << t.trimmed().toInt();
        if (jg.isEmpty() && r.at(6).toInt() > 0)
            jg << r.at(6).toInt();
        bool passt = jg.isEmpty(); // courses without grade level always
        QStringList namen;
        for (int j : std::as_const(jg)) {
            passt = passt || jahrgaenge.contains(j);
            namen << jgNamen.value(j);
        }
        if (!passt)
            continue;
        TMatrixKurs k;
        k.ID = r.at(0).toInt();
        k.KurzBez = r.at(1).toString();
        k.Fach_ID = r.at(2).toInt();
        k.FachKrz = r.at(3).toString();
        k.KursartAllg = r.at(4).toString();
        k.Jahrgaenge = namen.isEmpty() ? QStringLiteral("Jg.-übergreifend") : namen.join(QLatin1Char(','));
        k.AllgKrz = QStringLiteral("?");
        for (const TAllgKursart &a : allgemein)
            if (!k.KursartAllg.isEmpty() && a.KursartAllg == k.KursartAllg)
                k.AllgKrz = a.InternKrz;
        k.Lehrer_ID = r.at(7);
        k.WochenStd = r.at(8);
        k.SchulNr = r.at(9);
        m_kurse << k;
    }
    for (int i = 0; i < m_schueler.size(); ++i)
        m_zellen << QStringList(m_kurse.size(), QString());
    const bool ok = zuweisungenLesen();
    m_modified = false;
    return ok;
}

bool TKursMatrix::zuweisungenLesen()
{
    m_bestand.clear();
    db::Connection &con = *m_k.con;
    QString sql =
        QStringLiteral("select A.ID, L.Kurs_ID, L.Kursart from Schueler S, SchuelerLernabschnittsdaten A, "
                       "SchuelerLeistungsdaten L, EigeneSchule_Faecher F where S.ID in (%1) and "
                       "A.Schueler_ID=S.ID and A.WechselNr=0 and A.Schuljahresabschnitts_ID=? and "
                       "L.Abschnitt_ID=A.ID and L.Kurs_ID is not null and F.ID=L.Fach_ID")
            .arg(IdListe(m_k.schueler));
    QVariantList werte{m_sja};
    if (m_filter.fachId > 0) {
        sql += QStringLiteral(" and L.Fach_ID=?");
        werte << m_filter.fachId;
    }
    if (m_filter.fachgruppe > 0) {
        sql += QStringLiteral(" and F.Zeugnisdatenquelle_ID=?");
        werte << m_filter.fachgruppe;
    }
    if (!m_allgFilter.isEmpty()) {
        sql += QStringLiteral(" and L.KursartAllg=?");
        werte << m_allgFilter;
    }
    db::ResultSet rs;
    if (!con.select(sql, rs, werte))
        return false;
    QHash<int, int> zeileVon;
    for (int i = 0; i < m_schueler.size(); ++i)
        zeileVon.insert(m_schueler.at(i).Abschnitt_ID, i);
    QHash<int, int> spalteVon;
    for (int i = 0; i < m_kurse.size(); ++i)
        spalteVon.insert(m_kurse.at(i).ID, i);
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const QString code = r.at(2).toString();
        QString name = QStringLiteral("?");
        if (!code.isEmpty())
            for (const TSchulKursart &k : std::as_const(m_kursarten))
                if (k.Kursart == code)
                    name = k.InternBez;
        const int abschnitt = r.at(0).toInt();
        const int kurs = r.at(1).toInt();
        m_bestand.insert({abschnitt, kurs}, name);
        if (zeileVon.contains(abschnitt) && spalteVon.contains(kurs))
            m_zellen[zeileVon.value(abschnitt)][spalteVon.value(kurs)] = name;
    }
    return true;
}

QList<TSchulKursart> TKursMatrix::KursartenFuer(const QString &allgKrz) const
{
    QString allg;
    bool gefunden = false;
    for (const TAllgKursart &a : AllgKursarten())
        if (a.InternKrz == allgKrz) {
            allg = a.KursartAllg;
            gefunden = true;
        }
    if (!gefunden)
        return m_kursarten;
    QList<TSchulKursart> liste;
    for (const TSchulKursart &k : m_kursarten) {
        const bool passt = allg == QLatin1String("DK")
                               ? (k.Kursart == QLatin1String("E") || k.Kursart == QLatin1String("G"))
                               : k.KursartAllg == allg;
        if (passt)
            liste << k;
    }
    return liste.isEmpty() ? m_kursarten : liste;
}

QString TKursMatrix::KursartErmitteln(const QString &allgKrz)
{
    const QList<TSchulKursart> liste = KursartenFuer(allgKrz);
    if (liste.size() == 1)
        return liste.first().InternBez;
    if (liste.isEmpty() || !kursartWaehlen)
        return QString();
    return kursartWaehlen(liste);
}

bool TKursMatrix::ZelleUmschalten(int zeile, int spalte)
{
    if (zeile < 0 || zeile >= m_schueler.size() || spalte < 0 || spalte >= m_kurse.size())
        return false;
    const QString v = Zelle(zeile, spalte);
    m_modified = true;
    if (!v.isEmpty() && v != QLatin1String("?")) {
        m_zellen[zeile][spalte].clear();
        return true;
    }
    const QString allg = m_kurse.at(spalte).AllgKrz;
    if (allg != m_letzteAllg || m_letzteKursart.isEmpty()) {
        m_letzteAllg = allg;
        m_letzteKursart = KursartErmitteln(allg);
    }
    if (m_letzteKursart.isEmpty())
        return false;
    m_zellen[zeile][spalte] = m_letzteKursart;
    return true;
}

void TKursMatrix::KursartWaehlen(int zeile, int spalte)
{
    if (spalte < 0 || spalte >= m_kurse.size())
        return;
    m_letzteAllg = m_kurse.at(spalte).AllgKrz;
    m_letzteKursart = KursartErmitteln(m_letzteAllg);
    if (!m_letzteKursart.isEmpty())
        SetzeZelle(zeile, spalte, m_letzteKursart);
}

void TKursMatrix::KursBeiAllenEintragen(int spalte)
{
    for (int z = 0; z < m_schueler.size(); ++z)
        if (!ZelleUmschalten(z, spalte))
            break;
}

QString TKursMatrix::kursartCode(const QString &internBez, bool *gefunden) const
{
    for (const TSchulKursart &k : m_kursarten)
        if (k.InternBez == internBez) {
            *gefunden = true;
            return k.Kursart;
        }
    *gefunden = false;
    return QString();
}

QString TKursMatrix::speichern(TFachVorhanden vorhanden, bool delFach, bool doppelEintragVermeiden)
{
    db::Connection &con = *m_k.con;
    TFachPruefer pruefer;
    pruefer.Connection(&con);
    pruefer.DoppelEintragVermeiden = doppelEintragVermeiden;
    hilfe::TSql sql(con);
    auto fehlerText = [&](const TMatrixSchueler &s, const TMatrixKurs &k, const QString &db) {
        return QStringLiteral("%1, %2: %3").arg(s.Name, k.FachKrz, db.isEmpty() ? con.lastErrorText() : db);
    };
    for (int c = 0; c < m_kurse.size(); ++c) {
        const TMatrixKurs &k = m_kurse.at(c);
        db::ResultSet fach;
        if (!con.select(
                QStringLiteral(
                    "select Sortierung, SortierungS2, AufZeugnis from EigeneSchule_Faecher where ID=?"),
                fach, {k.Fach_ID}))
            return con.lastErrorText();
        const QVariantList f =
            fach.rows.isEmpty() ? QVariantList{QVariant(), QVariant(), QVariant()} : fach.rows.first();
        // Pass 1: courses taken away.
        for (int z = 0; z < m_schueler.size(); ++z) {
            const TMatrixSchueler &s = m_schueler.at(z);
            if (!m_bestand.contains({s.Abschnitt_ID, k.ID}) || !Zelle(z, c).isEmpty())
                continue;
            if (delFach) {
                db::ResultSet ids;
                if (!con.select(
                        QStringLiteral(
                            "select ID from SchuelerLeistungsdaten where Abschnitt_ID=? and Kurs_ID=?"),
                        ids, {s.Abschnitt_ID, k.ID}))
                    return fehlerText(s, k, QString());
                QList<qint64> weg;
                for (const QVariantList &r : std::as_const(ids.rows))
                    weg << r.at(0).toLongLong();
                // Partial grades and memberships go with their rows.
                if (!weg.isEmpty() &&
                    (!AnhaengendeDatenLoeschen(con, weg) ||
                     !con.execute(QStringLiteral("delete from SchuelerLeistungsdaten where ID in (%1)")
                                      .arg(IdListe(weg)))))
                    return fehlerText(s, k, QString());
            } else if (!con.execute(
                           QStringLiteral("update SchuelerLeistungsdaten set Kurs_ID=null, Kursart=null, "
                                          "KursartAllg=null where Abschnitt_ID=? and Kurs_ID=?"),
                           {s.Abschnitt_ID, k.ID})) {
                return fehlerText(s, k, QString());
            }
        }
        // Pass 2: changed kinds and new assignments.
        for (int z = 0; z < m_schueler.size(); ++z) {
            const TMatrixSchueler &s = m_schueler.at(z);
            const QString name = Zelle(z, c);
            if (name.isEmpty() || name == QLatin1String("?"))
                continue;
            const auto alt = m_bestand.constFind({s.Abschnitt_ID, k.ID});
            if (alt != m_bestand.constEnd() && alt.value() == name)
                continue;
            bool gefunden = false;
            const QString code = kursartCode(name, &gefunden);
            if (!gefunden) {
                m_uebersprungen
                    << QStringLiteral("%1, %2: Kursart \"%3\" unbekannt").arg(s.Name, k.KurzBez, name);
                continue;
            }
            if (alt != m_bestand.constEnd()) {
                if (!con.execute(
                        QStringLiteral(
                            "update SchuelerLeistungsdaten set KursartAllg=?, Kursart=?, AbiFach=? "
                            "where Abschnitt_ID=? and Fach_ID=? and Kurs_ID=?"),
                        {k.KursartAllg, code, AbiFachVonKursart(code), s.Abschnitt_ID, k.Fach_ID, k.ID}))
                    return fehlerText(s, k, QString());
                continue;
            }
            qint64 zeile = pruefer.Vorhanden(s.Abschnitt_ID, k.Fach_ID, k.ID, code);
            if (zeile > 0 && vorhanden == TFachVorhanden::KeineAenderung)
                continue;
            if (zeile <= 0 || vorhanden == TFachVorhanden::NeuerEintrag) {
                const bool sII = s.SekStufe.contains(QLatin1String("SII"));
                // The school database has no column "Gekoppelt".
                zeile = sql.insert(
                    QStringLiteral("insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Warnung, "
                                   "Hochrechnung, VorherAbgeschl, Sortierung) values (?,?,?,?,?,?)"),
                    {s.Abschnitt_ID, k.Fach_ID, QStringLiteral("-"), 0, QStringLiteral("-"),
                     f.at(sII ? 1 : 0)});
                if (zeile <= 0)
                    return fehlerText(s, k, sql.fehler());
            }
            QStringList teile{QStringLiteral("Kurs_ID=?"), QStringLiteral("AufZeugnis=?")};
            QVariantList w{k.ID, f.at(2)};
            auto gesetzt = [](const QVariant &v) { return v.isValid() && !v.isNull() && v.toInt() != 0; };
            if (gesetzt(k.SchulNr)) {
                teile << QStringLiteral("SchulNr=?");
                w << k.SchulNr;
            }
            if (!k.KursartAllg.isEmpty()) {
                teile << QStringLiteral("KursartAllg=?");
                w << k.KursartAllg;
            }
            if (!code.isEmpty()) {
                teile << QStringLiteral("Kursart=?") << QStringLiteral("AbiFach=?");
                w << code << AbiFachVonKursart(code);
            }
            if (gesetzt(k.WochenStd)) {
                teile << QStringLiteral("Wochenstunden=?");
                w << k.WochenStd;
            }
            if (gesetzt(k.Lehrer_ID)) {
                teile << QStringLiteral("Fachlehrer_ID=?");
                w << k.Lehrer_ID;
            }
            w << zeile;
            if (!con.execute(QStringLiteral("update SchuelerLeistungsdaten set %1 where ID=?")
                                 .arg(teile.join(QLatin1Char(','))),
                             w))
                return fehlerText(s, k, QString());
        }
    }
    return QString();
}

bool TKursMatrix::ZuweisungenSpeichern(TFachVorhanden vorhanden, bool delFach, bool doppelEintragVermeiden,
                                       QString &fehler)
{
    fehler.clear();
    m_uebersprungen.clear();
    if (!m_k.con)
        return false;
    {
        db::Transaction t(*m_k.con);
        fehler = speichern(vorhanden, delFach, doppelEintragVermeiden);
        if (!fehler.isEmpty())
            return false; // rolled back: the marks stay for another try
        if (!t.commit()) {
            fehler = m_k.con->lastErrorText();
            return false;
        }
    }
    // What this save stored is the state the next one starts from.
    zuweisungenLesen();
    m_modified = false;
    return true;
}

} // namespace groups
