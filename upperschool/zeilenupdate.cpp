#include "upperschool/zeilenupdate.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/db/connection.h"
#include "upperschool/kurztexte.h"

namespace upperschool {

namespace {

// Well below the 999 parameters an older SQLite takes in one statement.
constexpr int kHoechstensWerte = 800;
// The cases of a column are filled up to a multiple of this with cases that never match (an ID is
// never equal to NULL): a few statement texts then serve every student and stay prepared, where
// each new text costs a prepare (on MariaDB a round trip).
constexpr int kFaelleRaster = 8;
// Room for a student's subject rows in a column's changes at once, rather than growing row by row.
constexpr int kZeilenVorrat = 16;

template <typename T> T *spalteIn(std::vector<std::pair<QString, T>> &spalten, const QString &name)
{
    // The callers name their columns by the same few texts: their buffers mostly answer at once.
    for (auto &[spalte, wert] : spalten)
        if (gleicherText(spalte, name))
            return &wert;
    return nullptr;
}

// Bound alike: the same type and value. QVariant's own comparison converts (1 equals 1.0), and
// -0.0 equals 0.0 as a double.
bool gleichGebunden(const QVariant &a, const QVariant &b)
{
    const bool leer = a.isNull() || !a.isValid();
    if (leer || b.isNull() || !b.isValid())
        return leer && (b.isNull() || !b.isValid());
    if (a.metaType() != b.metaType())
        return false;
    switch (a.typeId()) {
    case QMetaType::QString: {
        const QString &x = *static_cast<const QString *>(a.constData());
        const QString &y = *static_cast<const QString *>(b.constData());
        return x.isNull() == y.isNull() && x == y; // a null text may bind otherwise than an empty one
    }
    case QMetaType::Int:
        return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
    case QMetaType::Double:
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    default:
        return false;
    }
}

} // namespace

void TZeilenUpdate::setzeAlle(const QString &spalte, const QVariant &wert)
{
    Q_ASSERT(!m_auswahl.isEmpty()); // without a selection there are no common rows
    if (m_auswahl.isEmpty())
        return;
    if (QVariant *w = spalteIn(m_alle, spalte))
        *w = wert;
    else
        m_alle.emplace_back(spalte, wert);
    // Set after the rows' own values of the column, it replaces them (as two statements in turn would).
    const auto eigene = std::find_if(m_spalten.begin(), m_spalten.end(),
                                     [&spalte](const auto &s) { return gleicherText(s.first, spalte); });
    if (eigene == m_spalten.end())
        return;
    m_spalten.erase(eigene);
    m_ids.removeIf([this](qint64 id) {
        return std::none_of(m_spalten.begin(), m_spalten.end(), [id](const auto &s) {
            return std::any_of(s.second.begin(), s.second.end(), [id](const Aenderung &a) { return a.id == id; });
        });
    });
}

void TZeilenUpdate::setzeAlle(const QStringList &spalten, const QVariant &wert)
{
    // Without own values of the rows a common value replaces nothing but its column's common value.
    if (m_auswahl.isEmpty() || !m_spalten.empty()) {
        for (const QString &spalte : spalten)
            setzeAlle(spalte, wert);
        return;
    }
    if (m_alle.empty()) {
        m_alle.reserve(size_t(spalten.size()));
        for (const QString &spalte : spalten)
            m_alle.emplace_back(spalte, wert);
        return;
    }
    size_t naechste = 0; // where the column after the last one found would stand
    for (const QString &spalte : spalten) {
        if (naechste < m_alle.size() && gleicherText(m_alle[naechste].first, spalte)) {
            m_alle[naechste++].second = wert;
            continue;
        }
        const auto it = std::find_if(m_alle.begin(), m_alle.end(),
                                     [&spalte](const auto &e) { return gleicherText(e.first, spalte); });
        if (it != m_alle.end()) {
            it->second = wert;
            naechste = size_t(it - m_alle.begin()) + 1;
        } else {
            m_alle.emplace_back(spalte, wert);
            naechste = m_alle.size();
        }
    }
}

void TZeilenUpdate::setze(qint64 id, const QString &spalte, const QVariant &wert)
{
    // A row not among m_ids has no own value in any column yet.
    const bool neu = !m_ids.contains(id);
    if (neu)
        m_ids << id;
    QList<Aenderung> *gefunden = spalteIn(m_spalten, spalte);
    if (!gefunden) {
        gefunden = &m_spalten.emplace_back(spalte, QList<Aenderung>()).second;
        gefunden->reserve(kZeilenVorrat);
    }
    QList<Aenderung> &liste = *gefunden;
    if (!neu)
        for (Aenderung &a : liste)
            if (a.id == id) {
                a.wert = wert;
                return;
            }
    liste.append({id, wert});
}

void TZeilenUpdate::auswaehlen(const QString &auswahl, const QVariant &wert)
{
    verwerfen();
    m_auswahl = auswahl;
    m_auswahlWert = wert;
}

void TZeilenUpdate::verwerfen()
{
    m_ids.clear();
    m_spalten.clear();
    m_alle.clear();
}

void TZeilenUpdate::Anweisung::zahl(int n)
{
    QChar ziffern[12];
    int i = 0;
    do {
        ziffern[i++] = QChar(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (i > 0)
        m_schluessel.append(ziffern[--i]);
}

void TZeilenUpdate::Anweisung::teil(const QString &spalte, int faelle, bool sonstWert)
{
    m_teile.append({&spalte, faelle, sonstWert});
    m_schluessel.append(QLatin1Char(' '));
    m_schluessel.append(spalte.constData(), spalte.size());
    if (faelle > 0) {
        m_schluessel.append(QLatin1Char('#'));
        zahl(faelle);
        m_schluessel.append(sonstWert ? QLatin1Char('?') : QLatin1Char('='));
    }
}

QString TZeilenUpdate::Anweisung::text() const
{
    QString sql;
    sql.reserve(64 + (40 + 24 * m_nummeriert) * m_teile.size() + 16 * m_ids);
    sql += QLatin1String("UPDATE ");
    sql += *m_tabelle;
    sql += QLatin1String(" SET ");
    // Numbered: the IDs are ?1 .. ?n, the values follow in the order of the text.
    int nr = m_nummeriert;
    const auto wert = [&sql, &nr, this] {
        sql += QLatin1Char('?');
        if (m_nummeriert > 0)
            sql += QString::number(++nr);
    };
    bool erste = true;
    for (const Teil &t : m_teile) {
        if (!erste)
            sql += QLatin1String(", ");
        erste = false;
        sql += *t.spalte;
        sql += QLatin1Char('=');
        if (t.faelle == 0) {
            wert();
            continue;
        }
        sql += QLatin1String("CASE ID");
        if (m_nummeriert > 0) {
            for (int i = 1; i <= m_nummeriert; ++i) {
                sql += QLatin1String(" WHEN ?");
                sql += QString::number(i);
                sql += QLatin1String(" THEN ");
                wert();
            }
        } else {
            int faelle = 0;
            for (; faelle < t.faelle; ++faelle)
                sql += QLatin1String(" WHEN ? THEN ?");
            for (; faelle % kFaelleRaster != 0; ++faelle)
                sql += QLatin1String(" WHEN NULL THEN NULL");
        }
        sql += QLatin1String(" ELSE ");
        if (t.sonstWert)
            wert();
        else
            sql += *t.spalte;
        sql += QLatin1String(" END");
    }
    if (m_auswahl) {
        sql += QLatin1String(" WHERE ");
        sql += *m_auswahl;
        sql += QLatin1Char('=');
        wert();
        return sql;
    }
    sql += QLatin1String(" WHERE ID IN (");
    for (int i = 0; i < m_ids; ++i)
        sql += i == 0 ? QLatin1String("?") : QLatin1String(",?");
    sql += QLatin1Char(')');
    return sql;
}

void TZeilenUpdate::fall(Anweisung &a, const QString &spalte, const QList<Aenderung> &liste,
                         const QList<qint64> *ids, bool sonstWert, QVariantList &params)
{
    int faelle = 0;
    for (const Aenderung &z : liste)
        if (!ids || ids->contains(z.id)) {
            params << z.id << z.wert;
            ++faelle;
        }
    if (faelle > 0)
        a.teil(spalte, faelle, sonstWert);
}

bool TZeilenUpdate::schreiben(
    const std::function<bool(const QString &sql, const QVariantList &werte)> &ausfuehren)
{
    return schreiben([&ausfuehren](const Anweisung &a, const QVariantList &werte) {
        return ausfuehren(a.text(), werte);
    });
}

bool TZeilenUpdate::nummeriertSchreiben(
    const std::function<bool(const Anweisung &anweisung, const QVariantList &werte)> &ausfuehren, bool &ok)
{
    if (!m_nummeriert || m_alle.empty() || m_ids.isEmpty())
        return false;
    for (const auto &[spalte, liste] : m_spalten)
        if (!spalteIn(m_alle, spalte))
            return false; // rows without a value of their own keep theirs there
    const int zeilen = int(m_ids.size());
    const int ids = (zeilen + kFaelleRaster - 1) / kFaelleRaster * kFaelleRaster;
    int werte = ids + 1;
    for (const auto &[spalte, wert] : m_alle)
        werte += spalteIn(m_spalten, spalte) ? ids + 1 : 1;
    if (werte > kHoechstensWerte)
        return false;
    Anweisung a;
    a.m_tabelle = &m_tabelle;
    a.m_auswahl = &m_auswahl;
    a.m_nummeriert = ids;
    a.m_schluessel.append(m_tabelle.constData(), m_tabelle.size());
    a.m_schluessel.append(QLatin1Char('%'));
    a.m_schluessel.append(m_auswahl.constData(), m_auswahl.size());
    a.m_schluessel.append(QLatin1Char('#'));
    a.zahl(ids);
    QVariantList params;
    params.reserve(werte);
    for (const qint64 id : std::as_const(m_ids))
        params << id;
    for (int i = zeilen; i < ids; ++i)
        params << QVariant(); // never equal to an ID
    for (const auto &[spalte, wert] : m_alle) {
        const QList<Aenderung> *eigene = spalteIn(m_spalten, spalte);
        if (!eigene) {
            a.teil(spalte, 0, false);
            params << wert;
            continue;
        }
        a.teil(spalte, ids, true);
        // The changes mostly stand in the order of the rows: the next one is looked at first.
        qsizetype naechste = 0;
        for (const qint64 id : std::as_const(m_ids)) {
            const QVariant *eigener = nullptr;
            if (naechste < eigene->size() && eigene->at(naechste).id == id) {
                eigener = &eigene->at(naechste++).wert;
            } else {
                for (qsizetype j = 0; j < eigene->size(); ++j)
                    if (eigene->at(j).id == id) {
                        eigener = &eigene->at(j).wert;
                        naechste = j + 1;
                        break;
                    }
            }
            params << (eigener ? *eigener : wert);
        }
        for (int i = zeilen; i < ids; ++i)
            params << QVariant();
        params << wert;
    }
    params << m_auswahlWert;
    ok = ausfuehren(a, params);
    verwerfen();
    return true;
}

bool TZeilenUpdate::schreiben(
    const std::function<bool(const Anweisung &anweisung, const QVariantList &werte)> &ausfuehren)
{
    bool ok = true;
    if (nummeriertSchreiben(ausfuehren, ok))
        return ok;
    if (!m_alle.empty()) {
        int werte = int(m_alle.size()) + 1;
        for (const auto &[spalte, liste] : m_spalten)
            werte += 2 * int(liste.size());
        // Within the limit the rows' own values go along; beyond it they follow by ID below.
        const bool zusammen = werte <= kHoechstensWerte;
        Anweisung a;
        a.m_tabelle = &m_tabelle;
        a.m_auswahl = &m_auswahl;
        a.m_schluessel.append(m_tabelle.constData(), m_tabelle.size());
        a.m_schluessel.append(QLatin1Char('@'));
        a.m_schluessel.append(m_auswahl.constData(), m_auswahl.size());
        QVariantList params;
        params.reserve(werte);
        for (const auto &[spalte, wert] : m_alle) {
            const QList<Aenderung> *eigene = zusammen ? spalteIn(m_spalten, spalte) : nullptr;
            const qsizetype vorher = a.m_teile.size();
            if (eigene)
                fall(a, spalte, *eigene, nullptr, true, params);
            if (qsizetype(a.m_teile.size()) == vorher)
                a.teil(spalte, 0, false);
            params << wert;
        }
        if (zusammen)
            for (const auto &[spalte, liste] : m_spalten)
                if (!spalteIn(m_alle, spalte))
                    fall(a, spalte, liste, nullptr, false, params);
        params << m_auswahlWert;
        ok = ausfuehren(a, params);
        m_alle.clear();
        if (zusammen) {
            m_ids.clear();
            m_spalten.clear();
        }
    }
    while (ok && !m_ids.isEmpty()) {
        // The rows of one statement: as many as keep the values under the limit.
        QList<qint64> ids;
        int werte = 0;
        for (const qint64 id : std::as_const(m_ids)) {
            int zeile = 1;
            for (const auto &[spalte, liste] : m_spalten)
                for (const Aenderung &a : liste)
                    zeile += a.id == id ? 2 : 0;
            if (!ids.isEmpty() && werte + zeile > kHoechstensWerte)
                break;
            ids << id;
            werte += zeile;
        }
        Anweisung a;
        a.m_tabelle = &m_tabelle;
        a.m_ids = int(ids.size());
        a.m_schluessel.append(m_tabelle.constData(), m_tabelle.size());
        a.m_schluessel.append(QLatin1Char('('));
        a.zahl(int(ids.size()));
        QVariantList params;
        for (const auto &[spalte, liste] : m_spalten)
            fall(a, spalte, liste, &ids, false, params);
        for (const qint64 id : std::as_const(ids))
            params << id;
        ok = ausfuehren(a, params);
        for (const qint64 id : std::as_const(ids))
            m_ids.removeOne(id);
    }
    verwerfen();
    return ok;
}

TZeilenAnweisungen::TZeilenAnweisungen(db::Connection &connection) : m_connection(connection) {}

std::shared_ptr<TZeilenAnweisungen> TZeilenAnweisungen::derVerbindung(db::Connection &connection)
{
    struct Ablage
    {
        std::mutex sperre; // connections of other threads
        std::unordered_map<const db::Connection *, std::shared_ptr<TZeilenAnweisungen>> je;
    };
    // Never freed: a connection may close after the statics have gone at the program's end.
    static Ablage *const ablage = new Ablage;
    std::lock_guard<std::mutex> gesperrt(ablage->sperre);
    std::shared_ptr<TZeilenAnweisungen> &eintrag = ablage->je[&connection];
    if (!eintrag) {
        eintrag = std::make_shared<TZeilenAnweisungen>(connection);
        connection.addCloseHook([&connection] {
            std::shared_ptr<TZeilenAnweisungen> gehen; // its statements go once the lock is free
            std::lock_guard<std::mutex> gesperrt(ablage->sperre);
            if (const auto it = ablage->je.find(&connection); it != ablage->je.end()) {
                gehen = std::move(it->second);
                ablage->je.erase(it);
            }
        });
    }
    return eintrag;
}

TZeilenAnweisungen::~TZeilenAnweisungen()
{
    if (m_haken)
        m_connection.removeCloseHook(m_haken);
}

bool TZeilenAnweisungen::ausfuehren(const TZeilenUpdate::Anweisung &anweisung, const QVariantList &werte,
                                    QString &fehler)
{
    const db::DriverKind art = m_connection.kind();
    if (art != db::DriverKind::SQLite && art != db::DriverKind::MariaDB) {
        if (m_connection.execute(anweisung.text(), werte))
            return true;
        fehler = m_connection.lastErrorText();
        return false;
    }
    // Statements must go before the session that prepared them.
    if (!m_haken)
        m_haken = m_connection.addCloseHook([this] {
            m_anweisungen.clear();
            m_haken = 0;
        });
    const QStringView schluessel = anweisung.schluessel();
    auto it = m_anweisungen.find(QString::fromRawData(schluessel.data(), schluessel.size()));
    if (it == m_anweisungen.end()) {
        std::unique_ptr<db::Statement> st = m_connection.prepare(anweisung.text());
        if (!st) {
            fehler = m_connection.lastErrorText();
            return false;
        }
        it = m_anweisungen.emplace(schluessel.toString(), Gehalten{std::move(st), {}}).first;
    }
    Gehalten &g = it->second;
    db::Statement &st = *g.anweisung;
    const bool sqlite = art == db::DriverKind::SQLite;
    if (sqlite && g.gebunden.size() == werte.size()) {
        for (qsizetype i = 0; i < werte.size(); ++i)
            if (!gleichGebunden(g.gebunden.at(i), werte.at(i)))
                st.bind(int(i), werte.at(i));
    } else {
        if (!sqlite)
            st.reset();
        st.bindAll(werte);
    }
    if (st.exec()) {
        if (sqlite)
            g.gebunden = werte;
        return true;
    }
    fehler = st.error().message;
    m_anweisungen.erase(it); // prepared afresh next time
    return false;
}

} // namespace upperschool
