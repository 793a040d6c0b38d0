/*
 * Keeps the list of marked student IDs, converts ID lists from and to comma-separated text, and
 * answers who may change student data. Adding lets in only positive IDs, each once, in the order
 * of marking; the bulk methods use hash lookups to hold to the same rule on long lists.
 * BenutzerRechteVon copies a user's rights into a plain structure, on which the two permission
 * tests then work without the user object.
 */
#include "core/db/sqlutils.h"
#include "students/markierteschueler.h"

#include <QHash>
#include <QStringList>
#include <limits>

#include "signin/mtnuser.h"

namespace {

// A plain positive whole number of at most 32 bits: digits only, no sign, no hex, no blanks inside.
bool markierteSchuelerID(const QString &text, qint32 &id)
{
    // Ten digits are enough for 2147483647, and a text of that length fits into 64 bits, so the
    // range test below works on the true value. 2147483648 fails there; "007" passes as 7.
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const qint64 wert = text.toLongLong();
    if (wert < 1 || wert > std::numeric_limits<qint32>::max())
        return false;
    id = qint32(wert);
    return true;
}

} // namespace

bool IDListeLesen(const QString &text, QList<qint32> &ids)
{
    // Reads into a list of its own, so a bad part leaves ids untouched. Empty parts are skipped:
    // "5,,7" gives 5 and 7, and an empty text succeeds with an empty list.
    QList<qint32> gelesen;
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = teil.trimmed();
        if (t.isEmpty())
            continue;
        qint32 id = 0;
        if (!markierteSchuelerID(t, id))
            return false;
        gelesen << id;
    }
    ids = gelesen;
    return true;
}

QString IDListePlatzhalter(const QString &praefix, const QList<qint32> &ids, QVariantMap &werte)
{
    return IdListeSql(praefix, QList<qint64>(ids.cbegin(), ids.cend()), werte);
}

QString AusgewaehlteSchuelerText(const QList<qint32> &markiertInListenReihenfolge, qint32 aktuelleID)
{
    // an empty list has no current student: no ID rather than "0"
    if (markiertInListenReihenfolge.isEmpty())
        return aktuelleID > 0 ? QString::number(aktuelleID) : QString();
    QStringList teile;
    teile.reserve(markiertInListenReihenfolge.size());
    for (qint32 id : markiertInListenReihenfolge)
        teile << QString::number(id);
    return teile.join(QLatin1Char(','));
}

void TMarkierteSchueler::Hinzufuegen(qint32 id)
{
    if (id > 0 && !m_ids.Contains(id))
        m_ids.Add(id);
}

bool TMarkierteSchueler::Loeschen(qint32 id)
{
    return m_ids.Remove(id) >= 0;
}

void TMarkierteSchueler::HinzufuegenAlle(const QList<qint32> &ids)
{
    // A search of the marks per ID makes marking a large list quadratic.
    QSet<qint32> markiert;
    markiert.reserve(m_ids.Count() + ids.size());
    for (int i = 0; i < m_ids.Count(); ++i)
        markiert.insert(m_ids[i]);
    for (qint32 id : ids)
        if (id > 0 && !markiert.contains(id)) {
            // The set grows along with the list, so an ID that comes twice in ids is added once.
            markiert.insert(id);
            m_ids.Add(id);
        }
}

void TMarkierteSchueler::ListeMarkieren(const QList<qint32> &ids, bool umkehren)
{
    if (!umkehren) {
        HinzufuegenAlle(ids);
        return;
    }
    // A student twice in the list is turned over twice: in turn, as always.
    if (QSet<qint32>(ids.cbegin(), ids.cend()).size() != ids.size()) {
        for (qint32 id : ids)
            if (!IstMarkiert(id))
                Hinzufuegen(id);
            else
                Loeschen(id);
        return;
    }
    QSet<qint32> markiert;
    markiert.reserve(m_ids.Count());
    for (int i = 0; i < m_ids.Count(); ++i)
        markiert.insert(m_ids[i]);
    QList<qint32> dazu, weg;
    // The list is split before the marks change. With 1 and 2 marked and 2 and 3 listed, 2 goes
    // and 3 comes, leaving 1 and 3.
    for (qint32 id : ids)
        (markiert.contains(id) ? weg : dazu) << id;
    Entfernen(weg);
    HinzufuegenAlle(dazu);
}

int TMarkierteSchueler::Entfernen(const QList<qint32> &ids)
{
    // How often each ID is to go: Loeschen takes one occurrence per call, the first one.
    QHash<qint32, int> offen;
    for (qint32 id : ids)
        ++offen[id];
    int behalten = 0;
    // Closes the gaps in place and keeps the order: behalten never passes i, so no unread entry is
    // overwritten. Removing 5 from 4, 5, 6 moves 6 to the second place, and SetCount cuts off the
    // rest.
    for (int i = 0; i < m_ids.Count(); ++i) {
        const qint32 id = m_ids[i];
        if (auto o = offen.find(id); o != offen.end() && o.value() > 0)
            --o.value();
        else
            m_ids.Put(behalten++, id);
    }
    const int anzahl = m_ids.Count() - behalten;
    m_ids.SetCount(behalten);
    return anzahl;
}

QList<qint32> TMarkierteSchueler::IDs() const
{
    QList<qint32> ids;
    ids.reserve(m_ids.Count());
    for (int i = 0; i < m_ids.Count(); ++i)
        ids << m_ids[i];
    return ids;
}

bool TMarkierteSchueler::AusText(const QString &text)
{
    QList<qint32> ids;
    if (!IDListeLesen(text, ids))
        return false;
    // Cleared only after the whole text was read, so a bad text keeps the old marks.
    m_ids.Clear();
    for (qint32 id : ids)
        Hinzufuegen(id);
    return true;
}

// Returns row positions counted from 0, not IDs: with 4 and 7 marked, the list 9, 4, 7 gives 1 and
// 2.
QList<int> TMarkierteSchueler::MarkierungenAktualisieren(const QList<qint32> &listenIDs) const
{
    QList<int> zeilen;
    if (m_ids.Count() == 0)
        return zeilen;
    const QList<qint32> markiert = IDs();
    const QSet<qint32> menge(markiert.cbegin(), markiert.cend());
    for (qsizetype i = 0; i < listenIDs.size(); ++i)
        if (menge.contains(listenIDs[i]))
            zeilen << int(i);
    return zeilen;
}

TBenutzerRechte BenutzerRechteVon(const TMtnUser *user, const QList<int> &rechte)
{
    TBenutzerRechte r;
    if (!user || !user->LoggedIn())
        return r;
    r.Angemeldet = true;
    r.IstAdmin = user->IsAdmin();
    // Only the rights named in rechte are asked and copied; one left out is missing from the set
    // even if the user holds it.
    for (int recht : rechte)
        if (user->Darf(recht))
            r.Rechte.insert(recht);
    for (const QString &klasse : user->KlassenIDs()) {
        bool ok = false;
        const int id = klasse.trimmed().toInt(&ok);
        if (ok && id > 0)
            r.KlassenlehrerVon.insert(id);
    }
    return r;
}

bool StammdatenAendernErlaubt(const TBenutzerRechte &benutzer, int klassen_id)
{
    if (!benutzer.Angemeldet)
        return false;
    if (benutzer.Darf(12))
        return true;
    return klassen_id > 0 && benutzer.KlassenlehrerVon.contains(klassen_id);
}

bool LeistungsdatenAendernErlaubt(const TBenutzerRechte &benutzer,
                                  const std::optional<TLeistungsSchuelerZeile> &zeile, int aktuellerAbschnitt,
                                  int klassen_id)
{
    if (!benutzer.Angemeldet)
        return false;
    if (benutzer.IstAdmin || benutzer.Darf(23))
        return true;
    if (!zeile)
        return false;
    // An unknown current term never matches: the row's term would compare equal to nothing set.
    if (aktuellerAbschnitt <= 0 || zeile->Schuljahresabschnitts_ID != aktuellerAbschnitt)
        return false;
    if (!benutzer.Darf(22))
        return false;
    // A negative klassen_id means none was given, and the row's class is used. 0 is taken as given
    // and fails the test below.
    const int klasse = klassen_id >= 0 ? klassen_id : zeile->Klassen_ID;
    return klasse > 0 && benutzer.KlassenlehrerVon.contains(klasse);
}
