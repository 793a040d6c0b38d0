/*
 * Builds, loads and edits a student's rows in SchuelerAbiFaecher, which hold points, marks and
 * course data per subject for the half-years 11_1 to 13_2. Lese_Daten settles the regulation and
 * the grade levels, opens the stored rows and, if there are none, has Aktualisiere_Daten rebuild
 * them. The rebuild gathers report grades in mdAF, merges or supplements them by school form,
 * inserts the result and counts deficits. fPrfOrdnung and slAbiJG are shared between these steps:
 * the regulation must be set before the levels are chosen, and the levels before grades are read
 * or captions made. In a group run, TAbiGruppenlauf keeps prepared statements and the grade-level
 * catalogue from one student to the next.
 */
#include "students/schuelerabifaecher.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <optional>
#include <string_view>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/pruefungsregeln.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"

namespace {

// Column name endings by half-year index. Index 0 and 1 exist only for the P and S columns; R, H
// and W start at index 2, so loops over those run from 2 to 5.
const char *const abiFSuffixe[6] = {"11_1", "11_2", "12_1", "12_2", "13_1", "13_2"};

// Columns of the grade query in their order (read by position: the query is the program's own);
// resolved while compiling, so a row costs no name lookups.
consteval int abiFSpalte(std::string_view spalte)
{
    // Must match the SELECT list in Aktualisiere_Daten entry by entry. "NotenKrz" gives 14 because
    // it is the fifteenth column there; a column added in only one place shifts the ones after it
    // without an error.
    constexpr std::string_view namen[] = {
        "Jahr",          "Abschnitt",         "Jahrgang_ID", "FachKrz",      "SortierungS2",
        "StatistikKrz",  "Unterichtssprache", "IstSprache",  "Hochrechnung", "Fach_ID",
        "AbiFach",       "Kursart",           "KursartAllg", "Kurs_ID",      "NotenKrz",
        "Wochenstunden", "Fachlehrer_ID",     "Lernentw"};
    for (int i = 0; i < int(std::size(namen)); ++i)
        if (namen[i] == spalte)
            return i;
    throw "unknown column"; // not a constant expression: the build fails
}

QVariant abiFRoh(const QVariantList &zeile, int spalte)
{
    // value() gives an invalid QVariant for a position outside the row, where at() would assert.
    return zeile.value(spalte);
}

QString abiFWert(const QVariantList &zeile, int spalte)
{
    return abiFRoh(zeile, spalte).toString();
}

bool abiFHatPunkte(const QString &p)
{
    // A grade of 0 points counts as present; blanks alone do not.
    return !p.trimmed().isEmpty();
}

// Half-year index (0 .. 5) of a grade row by its grade level's stage and its section; -1: none.
int abiFHalbjahrIndex(const QString &sekStufe, int abschnitt, bool zweiJeJahr)
{
    // With one grade level per year the stage names the year only, and the section supplies the
    // half.
    static const char *const einfach[3] = {"SII-1", "SII-2", "SII-3"};
    static const char *const doppelt[6] = {"SII-1a", "SII-1b", "SII-2a", "SII-2b", "SII-3a", "SII-3b"};
    // Here the stage name already carries the half-year, so the section is not looked at.
    if (zweiJeJahr) {
        for (int i = 0; i < 6; ++i)
            if (sekStufe == QLatin1String(doppelt[i]))
                return i;
        return -1;
    }
    // Other sections would land on a neighbouring half-year's index, so they are turned away
    // first.
    if (abschnitt != 1 && abschnitt != 2)
        return -1;
    // Stage SII-2 (i = 1) in section 2 gives 1 * 2 + 2 - 1 = 3, the index of 12_2.
    for (int i = 0; i < 3; ++i)
        if (sekStufe == QLatin1String(einfach[i]))
            return i * 2 + abschnitt - 1;
    return -1;
}

// The written/oral kind of a course kind in a half-year column.
QString abiFSchriftlich(const QString &kursart, int halbjahr, bool g8g9)
{
    const bool letztes = halbjahr == 5;
    if (g8g9) {
        static const QHash<QString, QString> art = {
            {QStringLiteral("GKM"), QStringLiteral("M")}, {QStringLiteral("GKS"), QStringLiteral("S")},
            {QStringLiteral("ZK"), QStringLiteral("M")},  {QStringLiteral("LK1"), QStringLiteral("S")},
            {QStringLiteral("LK2"), QStringLiteral("S")}, {QStringLiteral("AB3"), QStringLiteral("S")},
            {QStringLiteral("AT"), QStringLiteral("A")},  {QStringLiteral("PUT"), QStringLiteral("S")},
            {QStringLiteral("EF2"), QStringLiteral("E")}, {QStringLiteral("PJK"), QStringLiteral("M")},
            {QStringLiteral("VTF"), QStringLiteral("M")}};
        // AB4 cannot be in the table because its mark depends on the half-year: S up to 13_1, M in
        // 13_2.
        if (kursart == QLatin1String("AB4"))
            return letztes ? QStringLiteral("M") : QStringLiteral("S");
        // A course kind that is not in the table gets "-", so the result is not empty here.
        return art.value(kursart, QStringLiteral("-"));
    }
    static const QStringList schriftlich = {
        QStringLiteral("LK1"), QStringLiteral("LK2"), QStringLiteral("GKS"), QStringLiteral("AB3"),
        QStringLiteral("AB4"), QStringLiteral("AK3"), QStringLiteral("AK4")};
    // The fourth exam subject counts as written only up to 13_1, which is why this test comes
    // before the list lookup.
    if (letztes && (kursart == QLatin1String("AB4") || kursart == QLatin1String("AK4")))
        return QStringLiteral("-");
    return schriftlich.contains(kursart) ? QStringLiteral("+") : QStringLiteral("-");
}

// Derives the exam subject number for rows that have no AbiFach of their own. Other course kinds
// give an empty string, which the rebuild takes as "leave the value as it is".
QString abiFAusKursart(const QString &kursart)
{
    if (kursart == QLatin1String("LK1"))
        return QStringLiteral("1");
    if (kursart == QLatin1String("LK2"))
        return QStringLiteral("2");
    if (kursart == QLatin1String("AB3") || kursart == QLatin1String("AK3"))
        return QStringLiteral("3");
    if (kursart == QLatin1String("AB4") || kursart == QLatin1String("AK4"))
        return QStringLiteral("4");
    return {};
}

} // namespace

// --- group run

TAbiGruppenlauf::~TAbiGruppenlauf()
{
    // The close hook captures this object, so it has to be taken off the connection before the
    // object goes.
    freigeben();
}

void TAbiGruppenlauf::beginnen()
{
    // Starts from nothing, so a run cannot pick up statements or a catalogue left by an earlier
    // one.
    freigeben();
    m_aktiv = true;
}

void TAbiGruppenlauf::beenden()
{
    freigeben();
    m_aktiv = false;
}

// Drops everything tied to the connection and leaves m_aktiv alone, so it also serves for a change
// of connection within a run. Statement pointers handed out by anweisung are invalid afterwards.
void TAbiGruppenlauf::freigeben()
{
    // Needs m_c and m_hook as they were, so it comes before both are cleared.
    if (m_c && m_hook)
        m_c->removeCloseHook(m_hook);
    m_c = nullptr;
    m_hook = 0;
    m_anweisungen.clear();
    jahrgaenge.clear();
    jahrgaengeGelesen = false;
}

// Returns the prepared statement for this exact SQL text, preparing it on first use. The map owns
// it, so callers must not delete it. nullptr means that no run is active or that preparing failed,
// and callers then go their ordinary way through the connection.
db::Statement *TAbiGruppenlauf::anweisung(db::Connection &c, const QString &sql)
{
    if (!m_aktiv)
        return nullptr;
    // Statements belong to the connection that prepared them, so another connection discards all
    // that were kept.
    if (m_c != &c) {
        const bool aktiv = m_aktiv;
        freigeben();
        m_aktiv = aktiv;
        m_c = &c;
        // The statements must go while the driver still lives.
        m_hook = c.addCloseHook([this] {
            // The hook forgets itself and the connection, so a later freigeben does not try to
            // remove it again. The run stays active and binds to a connection anew at the next
            // request.
            m_hook = 0;
            m_c = nullptr;
            m_anweisungen.clear();
        });
    }
    auto it = m_anweisungen.find(sql);
    if (it == m_anweisungen.end()) {
        // A failed prepare is not stored, so the next call with the same text tries again.
        std::unique_ptr<db::Statement> st = c.prepare(sql);
        if (!st)
            return nullptr;
        it = m_anweisungen.emplace(sql, std::move(st)).first;
    }
    return it->second.get();
}

// False means either that no run is active or that execution failed. Callers chain it with the
// connection's own execute, as in "ausfuehren(...) || c->execute(...)", so the fallback covers
// both cases.
bool TAbiGruppenlauf::ausfuehren(db::Connection &c, const QString &sql, const QVariantList &werte)
{
    db::Statement *st = m_aktiv ? anweisung(c, sql) : nullptr;
    if (!st)
        return false;
    // Reset before binding, as the statement may carry the state of the last student, and again
    // after execution so that it does not stay open between uses.
    st->reset();
    st->bindAll(werte);
    const bool ok = st->exec();
    st->reset();
    if (!ok)
        m_anweisungen.erase(sql); // prepared afresh by the caller, which also reports the error
    return ok;
}

// Fills rs in the way a select on the connection would. When it returns false, rs holds no rows,
// so the caller can run its fallback into the same object.
bool TAbiGruppenlauf::lesen(db::Connection &c, const QString &sql, const QVariantList &werte,
                            db::ResultSet &rs)
{
    db::Statement *st = m_aktiv ? anweisung(c, sql) : nullptr;
    if (!st)
        return false;
    rs.columns.clear();
    rs.rows.clear();
    st->reset();
    st->bindAll(werte);
    bool ok = st->exec();
    const int n = ok ? st->columnCount() : 0;
    while (ok && st->next()) {
        QVariantList zeile;
        zeile.reserve(n);
        for (int i = 0; i < n; ++i)
            zeile.append(st->value(i));
        rs.rows.append(std::move(zeile));
    }
    // next() returns false at the end of the rows as well as on an error; only error() tells the
    // two apart, so a broken read is not taken for a short result.
    ok = ok && st->error().isEmpty();
    // The columns are read before the reset, while the statement still holds its result.
    for (int i = 0; ok && i < n; ++i)
        rs.columns.append(st->column(i));
    st->reset();
    if (!ok) {
        m_anweisungen.erase(sql);
        rs.rows.clear();
    }
    return ok;
}

TSchuelerAbiFaecher::TSchuelerAbiFaecher(db::Query *query) : TSchuelerAbhaengigeDaten(query)
{
    Automatic = true;
    if (query)
        query->setUpdateChangedFieldsOnly(false);
}

TSchuelerAbiFaecher::~TSchuelerAbiFaecher() = default;

// The object has no connection of its own: it follows the query's, and gives null when there is no
// query.
db::Connection *TSchuelerAbiFaecher::verbindung() const
{
    db::Query *q = Datenquelle();
    return q ? q->connection() : nullptr;
}

bool TSchuelerAbiFaecher::meldungenErlaubt() const
{
    // Without a callback messages are allowed.
    return Abitur.meldungenZeigen ? Abitur.meldungenZeigen() : true;
}

QString TSchuelerAbiFaecher::pruefOrdnungErmitteln(qint64 schuelerID) const
{
    // A regulation supplied by the callback wins; an empty answer falls through to the stored
    // section of the current term.
    if (Abitur.pruefOrdnung) {
        const QString po = Abitur.pruefOrdnung();
        if (!po.isEmpty())
            return po;
    }
    db::Connection *c = verbindung();
    if (!c)
        return {};
    const int akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    // Several sections can exist in one term, so the order by WechselNr decides which one supplies
    // the value: the lowest. A NULL in Hochrechnung counts like 0.
    const QVariant v = c->scalar(QStringLiteral("SELECT PruefOrdnung FROM SchuelerLernabschnittsdaten WHERE "
                                                "Schueler_ID=? AND Schuljahresabschnitts_ID=? AND "
                                                "(Hochrechnung=0 OR Hochrechnung IS NULL) ORDER BY "
                                                "WechselNr"),
                                 {schuelerID, akt});
    return v.toString(); // empty when the student has no section in the current term
}

// Reads the rows past the open query, so its position and edit state are not touched. A failed
// read gives an empty list, just like a student without rows.
QList<QVariantMap> TSchuelerAbiFaecher::zeilenLesen() const
{
    QList<QVariantMap> zeilen;
    db::Connection *c = verbindung();
    db::ResultSet rs;
    if (!c || !c->select(QStringLiteral("SELECT * FROM SchuelerAbiFaecher WHERE Schueler_ID=? ORDER BY ID"),
                         rs, {GeladeneID()}))
        return zeilen;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        QVariantMap m;
        // Keys are lower case, so lookups do not depend on how the database spells the column
        // names.
        for (int i = 0; i < rs.columns.size(); ++i)
            m.insert(rs.columns.at(i).name.toLower(), r.value(i));
        zeilen << m;
    }
    return zeilen;
}

// Opens the loaded student's rows again and returns to row aufID; 0 leaves the position that
// opening gives. The access last asked for is then applied once more, through the two remembered
// flags.
void TSchuelerAbiFaecher::zeilenNeuOeffnen(qint64 aufID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    oeffnenMitID(GeladeneID());
    if (aufID != 0 && q->isActive())
        q->locate(QStringLiteral("ID"), aufID);
    ZugriffSetzen(m_autoReadOnly, m_prfReadOnly);
}

bool TSchuelerAbiFaecher::ausfuehren(const QString &sql, const QVariantList &werte)
{
    db::Connection *c = verbindung();
    return c && c->execute(sql, werte);
}

// --- rows

void TSchuelerAbiFaecher::Lese_Daten(qint64 s_id)
{
    db::Query *q = Datenquelle();
    if (!q || (ZeigtID(s_id) && q->isActive()))
        return;
    // The grade levels and the rows under one lock of the file (joining the Abitur row's), up to a
    // message or the rebuild; rows in edit are posted as they close, so then each locks on its own.
    const db::DatasetState stand = q->state();
    db::ReadBracket lesen(
        stand == db::DatasetState::Edit || stand == db::DatasetState::Insert ? nullptr : verbindung());
    // Comes before the choice of levels, which reads fPrfOrdnung to tell the regulations apart.
    fPrfOrdnung = pruefOrdnungErmitteln(s_id);
    setGeladeneID(s_id);
    slAbiJG.clear();
    TSchueler *schueler = Schueler() ? Schueler() : AktSchueler;
    // With LoescheTotal set the level check is skipped, and with it the message it can raise;
    // slAbiJG then stays empty. In the other case a failed check closes the query, so no rows of
    // the previous student stay on show.
    if (!(schueler && schueler->LoescheTotal) && !AbiJahrgaengeErmitteln(s_id, &lesen)) {
        lesen.end();
        if (q->isActive())
            q->close();
        return;
    }
    oeffnenMitID(s_id);
    // The read lock ends here because the rebuild below writes.
    lesen.end();
    // No rows means they were not built yet, or were deleted. The callback then lets the Abitur
    // data be read again, since the rebuild also updates SchuelerAbitur.
    if (q->isActive() && q->isEmpty()) {
        Aktualisiere_Daten(s_id, fPrfOrdnung);
        if (Abitur.abiturNeuLesen)
            Abitur.abiturNeuLesen(s_id);
        // The rebuild does not reopen the query in a group process, so this makes sure it ends up
        // open.
        if (!q->isActive())
            oeffnenMitID(s_id);
    }
    ZugriffSetzen(m_autoReadOnly, m_prfReadOnly);
    // Captions are set on the fields of the query, so this follows the opening.
    SpaltenTitelSetzen();
}

// Deletes the current row by its ID with separate SQL, not through the query. The query is closed
// afterwards because Lese_Daten returns at once for a student whose rows are still open.
void TSchuelerAbiFaecher::Loeschen()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    const QVariant id = q->fieldByName(QStringLiteral("ID"))->value();
    if (!ausfuehren(QStringLiteral("DELETE FROM SchuelerAbiFaecher WHERE ID=?"), {id}))
        util::MessageDialog(verbindung()->lastErrorText(), util::mtError, util::mbOK);
    // The rows load again on the next Lese_Daten.
    q->close();
}

// Works on the table alone and neither closes nor reopens the query; a caller that shows these
// rows has to load them again.
bool TSchuelerAbiFaecher::AlleZeilenLoeschen(qint64 schuelerID)
{
    return ausfuehren(QStringLiteral("DELETE FROM SchuelerAbiFaecher WHERE Schueler_ID=?"), {schuelerID});
}

// --- Abitur grade levels and captions

bool TSchuelerAbiFaecher::AbiJahrgaengeErmitteln(qint64 schuelerID, db::ReadBracket *lesen)
{
    slAbiJG.clear();
    db::Connection *c = verbindung();
    if (!c)
        return false;
    // Without a school object the code assumes school form sfGY and one grade level per year.
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
    const int proJahr = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
    const bool bk = sf == sfBK || sf == sfSB;
    QString gliederung;
    // For sfBK and sfSB the student's own ASDSchulgliederung in the current term narrows the
    // catalogue; other school forms leave it empty and do not filter by it.
    if (bk) {
        const int akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
        const QString sql =
            QStringLiteral("SELECT ASDSchulgliederung FROM SchuelerLernabschnittsdaten WHERE "
                           "Schueler_ID=? AND Schuljahresabschnitts_ID=? AND (Hochrechnung=0 OR "
                           "Hochrechnung IS NULL) ORDER BY WechselNr");
        const QVariantList werte{schuelerID, akt};
        db::ResultSet rs;
        if (Gruppenlauf.lesen(*c, sql, werte, rs))
            gliederung = rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString().trimmed();
        else
            gliederung = c->scalar(sql, werte).toString().trimmed();
    }
    const bool g8 = IstG8Pruefungsordnung(fPrfOrdnung);
    const bool g9 = IstG9Pruefungsordnung(fPrfOrdnung);
    QStringList gewaehlt;
    // One level per year: sfBK and sfSB go by stage, the others by the ASDJahrgang code. EF is
    // included under G8 and G9 so that its grades reach the 11_1 and 11_2 columns.
    if (proJahr == 1) {
        if (bk)
            gewaehlt = {QStringLiteral("SII-2"), QStringLiteral("SII-3")};
        else if (g8 || g9)
            gewaehlt = {QStringLiteral("EF"), QStringLiteral("Q1"), QStringLiteral("Q2")};
        else
            gewaehlt = {QStringLiteral("12"), QStringLiteral("13")};
    } else if (g8 || g9) {
        gewaehlt = {QStringLiteral("SII-1a"), QStringLiteral("SII-1b"), QStringLiteral("SII-2a"),
                    QStringLiteral("SII-2b"), QStringLiteral("SII-3a"), QStringLiteral("SII-3b")};
    } else {
        gewaehlt = {QStringLiteral("SII-2a"), QStringLiteral("SII-2b"), QStringLiteral("SII-3a"),
                    QStringLiteral("SII-3b")};
    }
    // Decides which catalogue column the chosen names are compared with: SekStufe if true,
    // ASDJahrgang if false.
    const bool nachSekStufe = proJahr != 1 || bk;
    // A group run reads the catalogue once; a student change reads it only after a change.
    QList<QVariantList> jahrgaenge;
    if (Gruppenlauf.aktiv() && Gruppenlauf.jahrgaengeGelesen) {
        jahrgaenge = Gruppenlauf.jahrgaenge;
    } else {
        db::ResultSet rs;
        if (!c->selectCatalogue(QStringLiteral("SELECT ID, SekStufe, Spaltentitel, ASDJahrgang, SGL FROM "
                                               "EigeneSchule_Jahrgaenge ORDER BY Sortierung, ID"),
                                rs))
            return false;
        jahrgaenge = rs.rows;
        if (Gruppenlauf.aktiv()) {
            Gruppenlauf.jahrgaenge = jahrgaenge;
            Gruppenlauf.jahrgaengeGelesen = true;
        }
    }
    // The same catalogue rows (shared with the connection's kept copy, so compared at once) and
    // the same choice give the same levels: a student change does not pick them out again.
    const TJahrgangsWahl wahl{jahrgaenge, gewaehlt, g9, nachSekStufe, bk, gliederung};
    // g9 and the Gliederung are part of the key because jahrgaengeWaehlen decides by them too;
    // leaving one out would hand one student the levels of another.
    const auto gemerkt = std::find_if(m_jahrgangsWahlen.cbegin(), m_jahrgangsWahlen.cend(),
                                      [&wahl](const auto &w) { return w.first == wahl; });
    if (gemerkt != m_jahrgangsWahlen.cend()) {
        slAbiJG = gemerkt->second;
    } else {
        jahrgaengeWaehlen(wahl);
        // Keeps the list at no more than kJahrgangsWahlen entries. New choices go to the front, so
        // the one dropped is the one made longest ago.
        if (m_jahrgangsWahlen.size() >= kJahrgangsWahlen)
            m_jahrgangsWahlen.removeLast();
        m_jahrgangsWahlen.prepend({wahl, slAbiJG});
    }
    // Two levels (or four half-year levels) are the minimum that covers 12_1 to 13_2. A missing EF
    // level is therefore accepted, while a single matching level is not.
    if (slAbiJG.size() < (proJahr == 1 ? 2 : 4)) {
        if (lesen)
            lesen->end();
        util::MessageDialog(QStringLiteral("Zu wenig Abitur-Jahrgänge definiert"), util::mtError, util::mbOK);
        return false;
    }
    return true;
}

// Appends to slAbiJG without clearing it, so the caller must have emptied the list first.
void TSchuelerAbiFaecher::jahrgaengeWaehlen(const TJahrgangsWahl &wahl)
{
    const QList<QVariantList> &jahrgaenge = wahl.zeilen;
    QStringList gewaehlt = wahl.gewaehlt;
    const bool g9 = wahl.g9, nachSekStufe = wahl.nachSekStufe, bk = wahl.bk;
    const QString &gliederung = wahl.gliederung;
    // G9 upper schools have EF/Q1/Q2 in the grade-level catalogue; only some school forms
    // number them 11 to 13, and those keep working.
    if (g9 && !nachSekStufe &&
        std::none_of(jahrgaenge.cbegin(), jahrgaenge.cend(), [&gewaehlt](const QVariantList &r) {
            return gewaehlt.contains(r.value(3).toString().trimmed());
        }))
        gewaehlt = {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
    for (const QVariantList &r : std::as_const(jahrgaenge)) {
        const QString sek = r.value(1).toString().trimmed();
        if (bk && r.value(4).toString().trimmed() != gliederung)
            continue;
        // Only the comparison changes with nachSekStufe. The stage goes into the entry in either
        // case, as the rebuild derives the half-year from it.
        const QString wert = nachSekStufe ? sek : r.value(3).toString().trimmed();
        if (!gewaehlt.contains(wert))
            continue;
        // A level with ID 7, stage SII-2 and title 12 becomes "7;SII-2;12". The title comes last
        // and is read to the end of the string, so a semicolon inside it does no harm.
        slAbiJG << QStringLiteral("%1;%2;%3").arg(r.value(0).toLongLong()).arg(sek, r.value(2).toString());
    }
}

// Returns captions keyed by the point columns P12_1 to P13_2, or an empty hash if slAbiJG has too
// few entries, in which case existing captions stay.
QHash<QString, QString> TSchuelerAbiFaecher::SpaltenTitel() const
{
    QHash<QString, QString> t;
    const char *const q[4] = {"12_1", "12_2", "13_1", "13_2"};
    auto titel = [this](int i) { return slAbiJG.value(i).section(QLatin1Char(';'), 2); };
    QStringList texte;
    // Fixed texts are used here because slAbiJG can also hold a level for the year before, so its
    // first entries need not be the last two years.
    if (IstG8G9Pruefungsordnung(fPrfOrdnung)) {
        texte = {QStringLiteral("Q1.1"), QStringLiteral("Q1.2"), QStringLiteral("Q2.1"),
                 QStringLiteral("Q2.2")};
    } else if ((EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1) == 1) {
        if (slAbiJG.size() < 2)
            return t;
        // Levels titled 12 and 13 give 12/1, 12/2, 13/1 and 13/2.
        texte = {titel(0) + QStringLiteral("/1"), titel(0) + QStringLiteral("/2"),
                 titel(1) + QStringLiteral("/1"), titel(1) + QStringLiteral("/2")};
    } else {
        if (slAbiJG.size() < 4)
            return t;
        texte = {titel(0), titel(1), titel(2), titel(3)};
    }
    for (int i = 0; i < 4; ++i)
        t.insert(QStringLiteral("P") + QLatin1String(q[i]), texte.at(i));
    return t;
}

void TSchuelerAbiFaecher::SpaltenTitelSetzen()
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // made again only when what they are made of changes, not for every student
    const std::tuple<QStringList, bool, int> grund{slAbiJG, IstG8G9Pruefungsordnung(fPrfOrdnung),
                                                   EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1};
    // The tuple must hold everything SpaltenTitel reads; a new input that is not added here would
    // leave old captions standing.
    if (m_spaltenTitelGrund != grund) {
        m_spaltenTitel.clear();
        const QHash<QString, QString> t = SpaltenTitel();
        for (auto it = t.cbegin(); it != t.cend(); ++it) {
            // The grid shows the points with their mark (PS..), the editor the plain points.
            m_spaltenTitel.append({it.key(), it.value()});
            // "P12_1" without its first letter gives "PS12_1".
            m_spaltenTitel.append({QStringLiteral("PS") + it.key().mid(1), it.value()});
        }
        m_spaltenTitelGrund = grund;
    }
    // Runs on every call even if the texts are unchanged, and touches just the fields that exist
    // and carry another caption.
    for (const auto &[name, titel] : std::as_const(m_spaltenTitel))
        if (db::Field *f = q->findField(name); f && f->displayLabel() != titel)
            f->setDisplayLabel(titel);
}

// --- rebuild

bool TSchuelerAbiFaecher::Aktualisiere_Daten(qint64 s_id, const QString &PrfOrdnung)
{
    // Turned away before anything is deleted, so a student without a regulation keeps the existing
    // rows.
    if (PrfOrdnung.isEmpty())
        return false;
    db::Connection *c = verbindung();
    db::Query *q = Datenquelle();
    if (!c || !q)
        return false;
    fPrfOrdnung = PrfOrdnung;
    setGeladeneID(s_id);
    fSIIFaecher.clear();
    fAnzRelGrdKurse = 0;
    fDefizite = fLKDefizite = 0;
    // Lifts the write protection for the rebuild; the exits below set both groups to read-only
    // again.
    ZugriffSetzen(false, false);
    mdAF.clear();
    // Built again for this key: a caller may rebuild under another regulation than it loaded with.
    if (!AbiJahrgaengeErmitteln(s_id)) {
        ZugriffSetzen(true, true);
        return false;
    }
    const QVariant merkeID =
        q->isActive() && !q->isEmpty() ? q->fieldByName(QStringLiteral("ID"))->value() : QVariant();
    // The cast fails for a console application or a missing one, so the cursor is set only where
    // there is a user interface. The flag is kept so that restoring matches setting exactly.
    const bool sanduhr = !fGruppenProzess && qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (sanduhr)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (q->isActive())
        q->close();

    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
    const bool bk = sf == sfBK || sf == sfSB;
    const bool wb = sf == sfWB;
    const bool g8g9 = IstG8G9Pruefungsordnung(PrfOrdnung);
    const bool zweiJeJahr = (EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1) != 1;
    QStringList fehler;
    bool ok = true;
    QString thema;
    bool themaGefunden = false;

    std::optional<db::Transaction> t;
    // If the caller already has a transaction open, the rebuild joins it and leaves the commit to
    // the caller.
    if (!c->inTransaction())
        t.emplace(*c);

    const QString loeschen = QStringLiteral("DELETE FROM SchuelerAbiFaecher WHERE Schueler_ID=?");
    // The delete is the first step in the transaction, ahead of reading the grades, and a failure
    // here skips the later database steps through ok.
    ok = Gruppenlauf.ausfuehren(*c, loeschen, {s_id}) || c->execute(loeschen, {s_id});
    if (!ok)
        fehler << c->lastErrorText();

    // Grade levels and their stages; the IDs are bound one by one.
    QHash<qint64, QString> stufen;
    QStringList marken;
    // The values follow the placeholders: the student, one ID per level, then the two "+" flags.
    // With two levels the query has IN (?,?) and five values are bound.
    QVariantList werte{s_id};
    for (const QString &e : std::as_const(slAbiJG)) {
        const qint64 id = e.section(QLatin1Char(';'), 0, 0).toLongLong();
        stufen.insert(id, e.section(QLatin1Char(';'), 1, 1));
        marken << QStringLiteral("?");
        werte << id;
    }
    werte << QStringLiteral("+") << QStringLiteral("+");
    db::ResultSet rs;
    if (ok) {
        // The descending order by year and section carries meaning: the first row of all marks the
        // newest section, and the first row of a subject supplies its name, language and course
        // type. Only sections with SemesterWertung "+" and grades with AufZeugnis "+" are read.
        const QString sql =
            QStringLiteral(
                "SELECT SJA.Jahr, SJA.Abschnitt, A.Jahrgang_ID, F.FachKrz, F.SortierungS2, "
                "F.StatistikKrz, F.Unterichtssprache, F.IstSprache, L.Hochrechnung, L.Fach_ID, L.AbiFach, "
                "L.Kursart, L.KursartAllg, L.Kurs_ID, L.NotenKrz, L.Wochenstunden, L.Fachlehrer_ID, "
                "L.Lernentw FROM SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, "
                "EigeneSchule_Faecher F, Schuljahresabschnitte SJA WHERE A.Schueler_ID=? AND "
                "L.Abschnitt_ID=A.ID AND A.Jahrgang_ID IN (%1) AND A.SemesterWertung=? AND "
                "L.AufZeugnis=? AND F.ID=L.Fach_ID AND (L.Hochrechnung>=0 OR L.Hochrechnung IS NULL) "
                "AND SJA.ID=A.Schuljahresabschnitts_ID ORDER BY SJA.Jahr DESC, SJA.Abschnitt DESC, "
                "F.SortierungS2")
                .arg(marken.join(QLatin1Char(',')));
        ok = Gruppenlauf.lesen(*c, sql, werte, rs) || c->select(sql, rs, werte);
        if (!ok)
            fehler << c->lastErrorText();
    }

    qint64 pjkFachID = 0;
    int neuesteSektion = -1;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        auto text = [&](int spalte) { return abiFWert(r, spalte); };
        // Year and section as one comparable number: 2023 with section 2 gives 20232.
        const int sektion =
            abiFRoh(r, abiFSpalte("Jahr")).toInt() * 10 + abiFRoh(r, abiFSpalte("Abschnitt")).toInt();
        // Taken from the first row even if that row is skipped below, so it is the newest section
        // of all grades read and not of each subject.
        if (neuesteSektion < 0)
            neuesteSektion = sektion;
        const QString kursart = text(abiFSpalte("Kursart")).trimmed();
        // A row without a course kind is let through at this point; the grade test below then
        // decides.
        bool genommen =
            kursart.isEmpty() || IstAbiturkursart(kursart) || (wb && kursart == QLatin1String("EF2"));
        QString statistik = text(abiFSpalte("StatistikKrz"));
        // Replacement codes that later steps test for: VX and PX rows are kept out of the merging
        // of equal subjects, and PX also marks the project course.
        if (kursart == QLatin1String("VTF"))
            statistik = QStringLiteral("VX");
        else if (kursart == QLatin1String("PJK"))
            statistik = QStringLiteral("PX");
        const QString noten = text(abiFSpalte("NotenKrz")).trimmed();
        const qint64 fachID = abiFRoh(r, abiFSpalte("Fach_ID")).toLongLong();
        // An ordinary row needs a grade or an exam subject number. A project course is taken
        // without either, and its subject is remembered for the special handling at insertion.
        if (genommen && statistik != QLatin1String("PX"))
            genommen = !noten.isEmpty() || !text(abiFSpalte("AbiFach")).trimmed().isEmpty();
        else if (genommen)
            pjkFachID = fachID;
        // Overrides the tests above, so at sfWB a PUT course is taken even without a grade.
        if (wb && kursart == QLatin1String("PUT"))
            genommen = true;
        if (!genommen)
            continue;

        // One work row per subject: grades from further sections are added to the row already
        // there.
        auto it = std::find_if(mdAF.begin(), mdAF.end(),
                               [&](const TAbiArbeitsZeile &z) { return z.Fach_ID == fachID; });
        if (it == mdAF.end()) {
            TAbiArbeitsZeile z;
            z.LfdNr = int(mdAF.size()) + 1;
            z.Fach_ID = fachID;
            z.FachKrz = text(abiFSpalte("FachKrz"));
            z.FSortierung = abiFRoh(r, abiFSpalte("SortierungS2")).toInt();
            if (!kursart.isEmpty())
                z.KursartAllg = LKGKVonKursart(kursart);
            z.Unterrichtssprache = text(abiFSpalte("Unterichtssprache"));
            z.StatistikKrz = statistik;
            z.IstSprache = text(abiFSpalte("IstSprache"));
            mdAF.push_back(z);
            fSIIFaecher.push_back({fachID, z.FachKrz});
            // push_back can move the vector's storage, so the iterator is taken afresh.
            it = mdAF.end() - 1;
        }
        TAbiArbeitsZeile &z = *it;
        // Course, teacher and exam subject come from the newest section only. Empty values do not
        // overwrite, so a second row of the same section cannot wipe out what the first one gave.
        if (sektion == neuesteSektion) {
            const QVariant kurs = abiFRoh(r, abiFSpalte("Kurs_ID"));
            if (!db::isNullValue(kurs))
                z.Kurs_ID = kurs;
            const QVariant lehrer = abiFRoh(r, abiFSpalte("Fachlehrer_ID"));
            if (!db::isNullValue(lehrer))
                z.Fachlehrer_ID = lehrer;
            QString abiFach = text(abiFSpalte("AbiFach")).trimmed();
            // A stored AbiFach has priority; if it is missing, LK1 for example gives "1".
            if (abiFach.isEmpty())
                abiFach = abiFAusKursart(kursart);
            if (!abiFach.isEmpty())
                z.AbiFach = abiFach;
        }
        // Rows come newest first, so the first topic that is not blank is the latest. Blank ones
        // are passed over in favour of older texts.
        if (!themaGefunden && statistik == QLatin1String("PX")) {
            QString lernentw = text(abiFSpalte("Lernentw"));
            // The pair is replaced before the single characters, so a line break becomes one space
            // and not two.
            lernentw.replace(QLatin1String("\r\n"), QLatin1String(" "));
            lernentw.replace(QLatin1Char('\r'), QLatin1Char(' '));
            lernentw.replace(QLatin1Char('\n'), QLatin1Char(' '));
            lernentw = lernentw.trimmed();
            if (!lernentw.isEmpty()) {
                thema = lernentw;
                themaGefunden = true;
            }
        }
        const int h = abiFHalbjahrIndex(stufen.value(abiFRoh(r, abiFSpalte("Jahrgang_ID")).toLongLong()),
                                        abiFRoh(r, abiFSpalte("Abschnitt")).toInt(), zweiJeJahr);
        // Without a matching half-year the row fills no half-year column, but the subject data
        // taken above stays.
        if (h < 0)
            continue;
        QString punkte;
        if (!noten.isEmpty()) {
            punkte = NoteZuPunkte(noten);
            z.P[h] = punkte;
        }
        if (h >= 2) {
            z.H[h] = abiFRoh(r, abiFSpalte("Hochrechnung"));
            z.W[h] = abiFRoh(r, abiFSpalte("Wochenstunden"));
        }
        if (g8g9) {
            z.S[h] = abiFSchriftlich(kursart, h, true);
            // For sfBK and sfSB under G8 or G9, a half-year without points carries no written or
            // oral mark.
            if (bk && punkte.isEmpty())
                z.S[h].clear();
        } else {
            z.S[h] = abiFSchriftlich(kursart, h, false);
        }
    }

    // Both steps change mdAF itself, so they must run before the insert and before the deficits
    // are counted.
    if (sf == sfGE || sf == sfGY)
        DoppelteFaecherZusammenfassen();
    else if (wb)
        WBJahrgang11Ergaenzen();

    // One prepared insert for all rows; the database gives the keys.
    QStringList spalten{QStringLiteral("Schueler_ID"),      QStringLiteral("Fach_ID"),
                        QStringLiteral("FachKrz"),          QStringLiteral("KursartAllg"),
                        QStringLiteral("AbiFach"),          QStringLiteral("MdlPflichtPruefung"),
                        QStringLiteral("MdlFreiwPruefung"), QStringLiteral("MdlBestPruefung"),
                        QStringLiteral("Kurs_ID"),          QStringLiteral("Fachlehrer_ID")};
    // Adds R, P, S, H and W in that order: 4 + 6 + 6 + 4 + 4 = 24 columns after the 10 above. The
    // values in the insert loop have to be appended in the same order.
    for (const char *art : {"R", "P", "S", "H", "W"})
        for (int i = (*art == 'P' || *art == 'S') ? 0 : 2; i < 6; ++i)
            spalten << QLatin1String(art) + QLatin1String(abiFSuffixe[i]);
    const QString insertSql =
        QStringLiteral("INSERT INTO SchuelerAbiFaecher (%1) VALUES (%2)")
            .arg(spalten.join(QLatin1Char(',')),
                 QStringList(spalten.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    // A group run keeps it for the next student.
    std::unique_ptr<db::Statement> eigenes;
    // Either the group run owns the statement or eigenes does; ins merely points to it. eigenes is
    // therefore declared outside the block, so that it lasts through the loop.
    db::Statement *ins = ok ? Gruppenlauf.anweisung(*c, insertSql) : nullptr;
    if (ok && !ins) {
        eigenes = c->prepare(insertSql);
        ins = eigenes.get();
    }
    if (ok && !ins) {
        ok = false;
        fehler << c->lastErrorText() + QStringLiteral(": ") + insertSql;
    }
    // Empty text is stored as NULL.
    auto wert = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    for (TAbiArbeitsZeile &z : mdAF) {
        if (!ok)
            break;
        // Points in 11_1 and 11_2 alone are not enough: a subject without any points from 12_1 on
        // gets no row.
        if (!abiFHatPunkte(z.P[2]) && !abiFHatPunkte(z.P[3]) && !abiFHatPunkte(z.P[4]) &&
            !abiFHatPunkte(z.P[5]))
            continue;
        const bool projekt =
            (pjkFachID != 0 && z.Fach_ID == pjkFachID) || z.KursartAllg == QLatin1String("PJK");
        if (!projekt) {
            bool hatE = false;
            for (const QString &s : z.S)
                hatE = hatE || s == QLatin1String("E");
            // The mark E is temporary and is not stored: it becomes S in 11_1 and 11_2 and is
            // emptied from 12_1 on.
            if (hatE) {
                for (int i = 0; i < 6; ++i)
                    if (z.S[i] == QLatin1String("E"))
                        z.S[i] = i < 2 ? QStringLiteral("S") : QString();
            }
        } else {
            // The grade of the last graded half-year also counts for the one before, both oral.
            for (int i = 5; i >= 3; --i) {
                // If 13_1 is the last graded half-year (i = 4), its points are copied to 13_2's
                // predecessor pair, that is to 12_2's neighbour index 3, and both are marked M.
                // The loop stops there, so earlier half-years stay as they are.
                if (abiFHatPunkte(z.P[i])) {
                    z.P[i - 1] = z.P[i];
                    z.S[i - 1] = z.S[i] = QStringLiteral("M");
                    break;
                }
            }
        }
        QVariantList v{s_id, z.Fach_ID, wert(z.FachKrz), wert(z.KursartAllg), wert(z.AbiFach)};
        // The three oral exam flags start at "-", followed by course and teacher in column order.
        v << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("-") << z.Kurs_ID
          << z.Fachlehrer_ID;
        for (int i = 2; i < 6; ++i)
            v << QStringLiteral("-");
        for (int i = 0; i < 6; ++i)
            v << wert(z.P[i]);
        for (int i = 0; i < 6; ++i)
            v << wert(z.S[i]);
        for (int i = 2; i < 6; ++i)
            v << z.H[i];
        for (int i = 2; i < 6; ++i)
            v << z.W[i];
        // The same statement serves every row, so it is reset before new values are bound.
        ins->reset();
        ins->bindAll(v);
        if (!ins->exec())
            fehler << ins->error().message + QStringLiteral(": ") + insertSql;
        // Counts on the finished row, after merging and after the project grade was copied, so a
        // copied deficit counts in both half-years. Text that is not a number is passed over, and
        // an LK deficit raises both counters.
        for (int i = 2; i < 6; ++i) {
            const QString p = z.P[i].trimmed();
            bool zahl = false;
            const int n = p.toInt(&zahl);
            if (zahl && IstDefizit(n) && IstPunktwert(p)) {
                ++fDefizite;
                if (z.KursartAllg == QLatin1String("LK"))
                    ++fLKDefizite;
            }
        }
    }
    // A statement kept by the group run must not stay open across the commit.
    if (ins)
        ins->reset();
    const auto schreiben = [&](const QString &sql, const QVariantList &w) {
        return Gruppenlauf.ausfuehren(*c, sql, w) || c->execute(sql, w);
    };
    // Without a topic in the grades the stored Thema_PJK is left alone.
    if (ok && themaGefunden)
        ok = schreiben(QStringLiteral("UPDATE SchuelerAbitur SET Thema_PJK=? WHERE Schueler_ID=?"),
                       {thema, s_id});
    if (ok)
        ok = schreiben(
            QStringLiteral("UPDATE SchuelerAbitur SET Defizite_I=?, LK_Defizite_I=? WHERE Schueler_ID=?"),
            {fDefizite, fLKDefizite, s_id});
    if (!ok && fehler.isEmpty())
        fehler << c->lastErrorText();
    if (ok && t && !t->commit()) {
        ok = false;
        fehler << c->lastErrorText();
    }
    // Ends the rebuild's own transaction before the query is opened again below.
    t.reset();

    mdAF.clear();
    ZugriffSetzen(true, true);
    // A group process leaves the query closed, which spares a reload per student.
    if (!fGruppenProzess) {
        zeilenNeuOeffnen(merkeID.toLongLong());
    }
    if (sanduhr)
        QGuiApplication::restoreOverrideCursor();
    // Shown last, when the transaction has ended and the normal cursor is back, since the dialog
    // waits for the user.
    if (!fehler.isEmpty())
        util::ShowMessageList(fehler, QStringLiteral("Fehlermeldungen"));
    return ok;
}

// Merges work rows with the same StatistikKrz into one, comparing each pair once. VX and PX rows
// stay separate, because those codes stand for a course kind and not for one subject.
void TSchuelerAbiFaecher::DoppelteFaecherZusammenfassen()
{
    for (size_t i = 0; i < mdAF.size(); ++i) {
        for (size_t j = i + 1; j < mdAF.size(); ++j) {
            TAbiArbeitsZeile &a = mdAF[i];
            TAbiArbeitsZeile &b = mdAF[j];
            // Rows already merged away are skipped, so their points are not carried over a second
            // time.
            if (a.Del || b.Del || a.StatistikKrz != b.StatistikKrz || a.StatistikKrz == QLatin1String("VX") ||
                a.StatistikKrz == QLatin1String("PX"))
                continue;
            // The earlier row stays if it is taught in "D" or is an exam subject; otherwise the
            // later one stays, whatever its own values are.
            const bool ersteBleibt = a.Unterrichtssprache == QLatin1String("D") || !a.AbiFach.isEmpty();
            TAbiArbeitsZeile &bleibt = ersteBleibt ? a : b;
            TAbiArbeitsZeile &weg = ersteBleibt ? b : a;
            // Half-years with points in the dropped row replace those of the kept one. With 10 and
            // 11 in 12_1 and 12_2 of one row and 12 in 13_1 of the other, the result is 10, 11,
            // 12.
            for (int h = 0; h < 6; ++h) {
                if (!abiFHatPunkte(weg.P[h]))
                    continue;
                bleibt.P[h] = weg.P[h];
                bleibt.S[h] = weg.S[h];
                if (h >= 2) {
                    if (weg.W[h].toInt() > 0)
                        bleibt.W[h] = weg.W[h];
                    if (weg.H[h].toInt() > 0)
                        bleibt.H[h] = weg.H[h];
                }
            }
            // Only marked here; erasing inside the loops would shift the indexes and invalidate
            // the references. The marked rows go in one pass afterwards.
            weg.Del = 1;
        }
    }
    mdAF.erase(std::remove_if(mdAF.begin(), mdAF.end(), [](const TAbiArbeitsZeile &z) { return z.Del == 1; }),
               mdAF.end());
}

// Works in two passes: the first notes which half-years of 11 were graded in GW or PA when that
// subject was not continued, the second uses the note to fill 11 in a related exam subject.
void TSchuelerAbiFaecher::WBJahrgang11Ergaenzen()
{
    QHash<QString, QString> merker; // statistics code (upper case) -> "+-" marker
    for (const TAbiArbeitsZeile &z : std::as_const(mdAF)) {
        const QString code = z.StatistikKrz.toUpper();
        if (code != QLatin1String("GW") && code != QLatin1String("PA"))
            continue;
        const bool elf = abiFHatPunkte(z.P[0]) || abiFHatPunkte(z.P[1]);
        const bool spaeter =
            abiFHatPunkte(z.P[2]) || abiFHatPunkte(z.P[3]) || abiFHatPunkte(z.P[4]) || abiFHatPunkte(z.P[5]);
        // Points in 11_1 but not in 11_2 give the marker "+-".
        if (elf && !spaeter)
            merker.insert(code, QString(abiFHatPunkte(z.P[0]) ? QLatin1Char('+') : QLatin1Char('-')) +
                                    QString(abiFHatPunkte(z.P[1]) ? QLatin1Char('+') : QLatin1Char('-')));
    }
    for (TAbiArbeitsZeile &z : mdAF) {
        const QString code = z.StatistikKrz.toUpper();
        QString quelle;
        if (code == QLatin1String("SL") || code == QLatin1String("VW"))
            quelle = QStringLiteral("GW");
        else if (code == QLatin1String("PS"))
            quelle = QStringLiteral("PA");
        else
            continue;
        // Only an exam subject with a gap in 11 is filled, and only if the first pass left a
        // marker for its source.
        if (z.AbiFach.isEmpty() || (abiFHatPunkte(z.P[0]) && abiFHatPunkte(z.P[1])) ||
            !merker.contains(quelle))
            continue;
        // take() removes the marker, so each source serves one subject: if both SL and VW qualify,
        // the one that comes first in mdAF gets it.
        const QString m = merker.take(quelle);
        if (m == QLatin1String("--"))
            continue;
        // The marker is applied half by half, so "+-" sets 11_1 and leaves 11_2 alone.
        if (m.at(0) == QLatin1Char('+')) {
            z.P[0] = QStringLiteral("8");
            z.S[0] = QStringLiteral("M");
        }
        if (m.at(1) == QLatin1Char('+')) {
            z.P[1] = QStringLiteral("8");
            z.S[1] = QStringLiteral("M");
        }
    }
}

// --- sums, marks and access

void TSchuelerAbiFaecher::PunktSummeFuerFachBerechnen(qint64 id, int &punktsumme, double &Durchschnitt)
{
    punktsumme = 0;
    Durchschnitt = 0;
    QVariantMap zeile;
    db::Query *q = Datenquelle();
    if (q && q->isActive() && !q->isEmpty() &&
        (q->fieldByName(QStringLiteral("ID"))->value().toLongLong() == id ||
         q->locate(QStringLiteral("ID"), id))) {
        // Prefers the open query, whose fields can hold values not yet posted; names are lower
        // case as in the database branch, so the code below reads both alike.
        for (int i = 0; i < q->fieldCount(); ++i)
            zeile.insert(q->field(i)->fieldName().toLower(), q->field(i)->value());
    } else if (db::Connection *c = verbindung()) {
        db::ResultSet rs;
        if (c->select(QStringLiteral("SELECT * FROM SchuelerAbiFaecher WHERE ID=?"), rs, {id}) &&
            !rs.rows.isEmpty())
            for (int i = 0; i < rs.columns.size(); ++i)
                zeile.insert(rs.columns.at(i).name.toLower(), rs.rows.first().value(i));
    }
    if (zeile.isEmpty())
        return;
    int summe = 0;
    for (int i = 2; i < 6; ++i) {
        const QString s = QLatin1String(abiFSuffixe[i]);
        // A half-year marked "-" is left out of the sum. Points that are empty or not a number add
        // 0.
        if (zeile.value(QStringLiteral("r") + s).toString() == QLatin1String("-"))
            continue;
        summe += zeile.value(QStringLiteral("p") + s).toString().trimmed().toInt();
    }
    const QString abiFach = zeile.value(QStringLiteral("abifach")).toString();
    const bool lk = abiFach == QLatin1String("1") || abiFach == QLatin1String("2");
    // Points 10, 11, 12 and 9 sum to 42. Exam subjects 1 and 2 get 84, the others 42; the average
    // uses the single sum, 42 / 4 = 10.5, and is given for exam subjects 1 to 3 only.
    punktsumme = lk ? summe * 2 : summe;
    if (lk || abiFach == QLatin1String("3"))
        Durchschnitt = summe / 4.0;
}

bool TSchuelerAbiFaecher::PunktSummeFuerFachSpeichern(qint64 id, int punktsumme, double Durchschnitt)
{
    // A sum or average of 0 is stored as NULL.
    const bool ok =
        ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET Zulassung=?, Durchschnitt=? WHERE ID=?"),
                   {punktsumme != 0 ? QVariant(punktsumme) : QVariant(),
                    Durchschnitt != 0 ? QVariant(Durchschnitt) : QVariant(), id});
    // The update bypasses the query, so the rows are opened again to show it, and the position
    // returns to id.
    if (Datenquelle() && Datenquelle()->isActive())
        zeilenNeuOeffnen(id);
    return ok;
}

// Sets read-only for two groups of fields: those filled by calculation and those of the exam
// results. The flags are remembered even without a query, so zeilenNeuOeffnen can apply them again
// after a reload.
void TSchuelerAbiFaecher::ZugriffSetzen(bool fAutoReadOnly, bool fPrfReadOnly)
{
    m_autoReadOnly = fAutoReadOnly;
    m_prfReadOnly = fPrfReadOnly;
    // names made once: the page sets the access for every student
    static const QStringList automatisch = {QStringLiteral("FachKrz"),
                                            QStringLiteral("KursartAllgAnz"),
                                            QStringLiteral("AbiFach"),
                                            QStringLiteral("Zulassung"),
                                            QStringLiteral("Durchschnitt"),
                                            QStringLiteral("Zwischenstand"),
                                            QStringLiteral("MdlPflichtPruefung"),
                                            QStringLiteral("P12_1"),
                                            QStringLiteral("P12_2"),
                                            QStringLiteral("P13_1"),
                                            QStringLiteral("P13_2")};
    static const QStringList pruefung = {
        QStringLiteral("MdlBestPruefung"),  QStringLiteral("AbiErgebnis"),
        QStringLiteral("AbiPruefErgebnis"), QStringLiteral("MdlFreiwPruefung"),
        QStringLiteral("MdlPruefFolge"),    QStringLiteral("MdlPruefErgebnis")};
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Null if the query is of another type; then only the fields themselves are switched.
    auto *dq = qobject_cast<TDMQuery *>(q);
    auto setzen = [&](const QString &n, bool nurLesen) {
        // the list changes only where it differs
        if (dq && dq->readOnlyFields.contains(n) != nurLesen) {
            // The list and the field's own flag are kept in step, so both have to change together.
            dq->readOnlyFields.removeAll(n);
            if (nurLesen)
                dq->readOnlyFields << n;
        }
        if (db::Field *f = q->findField(n); f && f->isReadOnly() != nurLesen)
            f->setReadOnly(nurLesen);
    };
    for (const QString &n : automatisch)
        setzen(n, fAutoReadOnly);
    for (const QString &n : pruefung)
        setzen(n, fPrfReadOnly);
}

// Switches the R mark of one half-year of the current row: "-" if fShow is true, "/" if not.
// Columns other than the four listed, and half-years without points, are ignored.
void TSchuelerAbiFaecher::InZeugnisZeigen(const QString &pn, bool fShow)
{
    static const QStringList erlaubt = {QStringLiteral("P12_1"), QStringLiteral("P12_2"),
                                        QStringLiteral("P13_1"), QStringLiteral("P13_2")};
    db::Query *q = Datenquelle();
    if (!erlaubt.contains(pn) || !q || !q->isActive() || q->isEmpty())
        return;
    if (q->fieldByName(pn)->asString().trimmed().isEmpty())
        return;
    // "P12_1" becomes "R12_1", the mark that belongs to these points.
    const QString rn = QLatin1Char('R') + pn.mid(1);
    db::Field *r = q->fieldByName(rn);
    const QString mark = r->asString();
    // The marks "+" and "R" are not overwritten here; only the others can be switched.
    if (mark == QLatin1String("+") || mark == QLatin1String("R"))
        return;
    QString neu = QStringLiteral("-");
    if (!fShow) {
        const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
        // Outside sfWB a subject with the statistics code SP cannot be set to "/", so its mark
        // stays as it is.
        if (sf != sfWB && verbindung()) {
            const QString asdFach =
                verbindung()
                    ->scalar(QStringLiteral("SELECT StatistikKrz FROM EigeneSchule_Faecher WHERE ID=?"),
                             {q->fieldByName(QStringLiteral("Fach_ID"))->value()})
                    .toString();
            if (asdFach == QLatin1String("SP"))
                return;
        }
        neu = QStringLiteral("/");
    }
    // An unchanged mark causes no edit and no write.
    if (mark == neu)
        return;
    if (!q->edit())
        return;
    r->setValue(neu);
    // If posting fails the change is cancelled, so the query does not stay in edit state.
    if (!q->post())
        q->cancel();
}

TESSIL_SCHUELER_OBJEKT(AbiFaecher, TSchuelerAbiFaecher);
