/*
 * Moves the students of a school from the current term into the next: it works out follow-up
 * class, grade and status, writes the new section with its subjects, and repoints students and
 * school. The constructor reads school, grades and current classes; the target term is found or
 * created on demand and forgotten after a rollback. The public writing steps run inside a Vorgang,
 * which opens a transaction or joins the open one, so Ausfuehren can chain them into one unit.
 * schuelerLaden must run before a student is carried on, and in a year change it makes the
 * promotion decision itself.
 */
#include "core/db/sqlutils.h"
#include "masterdata/versetzer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QVariant>

#include "core/db/connection.h"
#include "core/school/sjaverwalter.h"
#include "masterdata/faecherkopieren.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"

namespace {

// One visible grade level. Folge is the ID of the next grade, with 0 for none; SGL groups grades
// into branches, and Restabschnitte 1 marks the last term for a vocational college.
struct JgRec
{
    int ID = 0;
    QString InternKrz;
    QString ASDJahrgang;
    int Folge = 0;
    QString SGL;
    int Restabschnitte = 0;
};

// One visible class of a term. FKlasse holds the name of the follow-up class and not an ID, which
// is why target classes are looked up by name.
struct KlRec
{
    int ID = 0;
    QString Klasse;
    int Jahrgang_ID = 0;
    QString FKlasse;
    QString OrgFormKrz;
    QString ASDSchulformNr;
    int Fachklasse_ID = 0;
    QString PruefOrdnung;
    QString Klassenart;
};

// The student's section in the current term. While valid is false there is no such section and the
// other fields mean nothing.
struct LaRec
{
    bool valid = false;
    int ID = 0;
    QString VersetzungKrz;
    int Klassen_ID = 0;
    int Jahrgang_ID = 0;
    int Folgeklasse_ID = 0;
    QString Wiederholung;
    int Schulbesuchsjahre = 0;
    QString ASDSchulgliederung;
    QString OrgFormKrz;
    QString PruefOrdnung;
    QString Schwerbehinderung;
    // Kept as variants so that null stays apart from 0; the insert leaves out the null ones.
    QVariant Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID, Schwerpunkt_ID;
    int Fachklasse_ID = 0;
    QString RefPaed;
    QString Klassenart;
};

// Null becomes 0, and throughout this code 0 stands for "no such row" in an ID.
int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Compares exactly, upper and lower case included; an empty text matches only if the list contains
// one.
bool oneOf(const QString &s, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (s == QLatin1String(item))
            return true;
    return false;
}

db::Statement *cached(db::Connection *con, QHash<QString, std::shared_ptr<db::Statement>> &cache,
                      const QString &sql);

const QString kPlus = QStringLiteral("+");
const QString kMinus = QStringLiteral("-");

} // namespace

// Data read once and reused for every student, plus the working state of the student being
// handled.
struct TTessilVersetzer::Private
{
    QVector<JgRec> jahrgaenge;
    // True once at least one grade names a successor. While it is false the stored successors are
    // ignored and the grade is worked out from codes or classes.
    bool hatFolgeJG = false;
    QVector<KlRec> klassen;
    QVector<KlRec> zielKlassen;
    // Tells "not read yet" from "read, but the term has no classes"; an empty list alone could
    // mean either.
    bool zielOffen = false;
    LaRec la;
    // The current-term class the year step selected (the student's, or the one its FKlasse names).
    int selKlasse = -1;
    // The year step decided this student (promoted or leaver): the within-year step has nothing to add.
    bool jahrEntschieden = false;
    // Keyed by the SQL text and kept as long as this object, so the statements of the student loop
    // are not prepared again.
    QHash<QString, std::shared_ptr<db::Statement>> statements;
    std::unique_ptr<TFachKopierer> kopierer;
    std::unique_ptr<TSJA_Verwalter> eigenerVerwalter;
    // Nesting depth of the running operations: 1 is the one the caller started, and only that one
    // may report.
    int tiefe = 0;
    QString schritt;

    // The pointer leads into the vector and holds only while the vector is not changed.
    const JgRec *jg(int id) const
    {
        for (const JgRec &r : jahrgaenge)
            if (r.ID == id)
                return &r;
        return nullptr;
    }
    // With several grades of the same code the first by Sortierung wins, since the list was read
    // in that order.
    int jgNachCode(const QString &code) const
    {
        for (const JgRec &r : jahrgaenge)
            if (r.ASDJahrgang == code)
                return r.ID;
        return 0;
    }
    const KlRec *klasse(int id) const
    {
        for (const KlRec &k : klassen)
            if (k.ID == id)
                return &k;
        return nullptr;
    }
    // Gives an index, so -1 means not found; here 0 is a valid result, unlike in the functions
    // that return IDs.
    int klasseNachName(const QString &name) const
    {
        for (int i = 0; i < klassen.size(); ++i)
            if (klassen.at(i).Klasse == name)
                return i;
        return -1;
    }
    const KlRec *zielKlasse(int id) const
    {
        for (const KlRec &k : zielKlassen)
            if (k.ID == id)
                return &k;
        return nullptr;
    }
    // An empty name finds nothing, even if a class without a name exists. For equal names the
    // lowest ID wins, because the classes are read by ID.
    int zielNachName(const QString &name, bool ohneCase = false) const
    {
        if (name.isEmpty())
            return 0;
        for (const KlRec &k : zielKlassen)
            if (ohneCase ? k.Klasse.compare(name, Qt::CaseInsensitive) == 0 : k.Klasse == name)
                return k.ID;
        return 0;
    }
    int zielNachJahrgang(int jgId) const
    {
        for (const KlRec &k : zielKlassen)
            if (k.Jahrgang_ID == jgId)
                return k.ID;
        return 0;
    }
};

// One public operation: a transaction of its own, or a part of the one that is open. The
// outermost one shows a failure.
class TTessilVersetzer::Vorgang
{
public:
    // Only the outermost operation clears the old message and sets the step name, so a nested one
    // cannot wipe out an error or rename the step.
    Vorgang(TTessilVersetzer &v, const QString &schritt) : m_v(v)
    {
        if (m_v.d->tiefe++ == 0) {
            m_v.m_message.clear();
            m_v.d->schritt = schritt;
            // an operation runs the same statements per student: each is prepared once
            if (m_v.m_con && m_v.m_con->isOpen())
                m_kept = std::make_unique<db::StatementCache>(*m_v.m_con);
        }
        // Without an open transaction this operation owns a new one. Inside another it gets none,
        // and then neither commits nor rolls back.
        if (m_v.m_con && m_v.m_con->isOpen() && !m_v.m_con->inTransaction()) {
            m_t = std::make_unique<db::Transaction>(*m_v.m_con);
            if (!m_t->isActive()) {
                m_startFehler = m_v.m_con->lastErrorText();
                m_t.reset();
            }
        }
    }
    // Catches an operation left without ende: its own open transaction is rolled back and the
    // remembered target term dropped.
    ~Vorgang()
    {
        if (m_t && m_t->isActive()) {
            m_t.reset();
            m_v.nachRollback();
        }
        --m_v.d->tiefe;
    }
    // False when the start failed.
    bool ok() const
    {
        // Not a plain query: it also records the error text, so the caller only has to pass false
        // on to ende.
        if (!m_startFehler.isEmpty())
            return m_v.fehler(QString(), m_startFehler);
        if (!m_v.m_con || !m_v.m_con->isOpen())
            return m_v.fehler(QString(), QStringLiteral("Keine Verbindung zur Datenbank"));
        return true;
    }
    // Closes the operation and returns the final result, which may be false although the step
    // succeeded, namely when the commit fails. Each path should leave through it, since it also
    // reports the error.
    bool ende(bool ok)
    {
        // The error text is fetched before the rollback below, which could replace it.
        if (ok && m_t && !m_t->commit())
            ok = m_v.fehler(QString(), m_v.m_con->lastErrorText());
        if (!ok) {
            // Has to be noted before the reset, after which owned and joined operations look the
            // same.
            const bool eigene = m_t != nullptr;
            m_t.reset(); // rolls back
            if (eigene)
                m_v.nachRollback();
            else
                m_v.zielVergessen(); // the caller's rollback may take the term away
            // At depth 1 no caller within this class is left to report, so the message is shown
            // once and after the rollback, not while locks are held.
            if (m_v.d->tiefe == 1 && m_v.Meldung && !m_v.m_message.isEmpty())
                m_v.Meldung(m_v.m_message);
        }
        m_t.reset();
        return ok;
    }

private:
    TTessilVersetzer &m_v;
    std::unique_ptr<db::StatementCache> m_kept;
    std::unique_ptr<db::Transaction> m_t;
    QString m_startFehler;
};

// A failed read does not throw. The reason is kept in m_bereitFehler because the next operation
// clears m_message.
TTessilVersetzer::TTessilVersetzer(db::Connection *connection)
    : m_con(connection), d(std::make_unique<Private>())
{
    m_bereit = lesen();
    if (!m_bereit)
        m_bereitFehler = m_message;
}

TTessilVersetzer::~TTessilVersetzer() = default;

namespace {

bool klassenLesen(db::Connection *con, int sjaId, QVector<KlRec> &out, QString &fehler);

// Uses the shared terms manager if it works on the same connection, and gives it this connection
// if it has none. If it belongs to another connection, a private one is created once and kept.
TSJA_Verwalter *verwalterFuer(db::Connection *con, std::unique_ptr<TSJA_Verwalter> &eigener)
{
    if (SJA_Verwalter && SJA_Verwalter->Connection() == con)
        return SJA_Verwalter;
    if (SJA_Verwalter && !SJA_Verwalter->Connection()) {
        SJA_Verwalter->setConnection(con);
        return SJA_Verwalter;
    }
    if (!eigener) {
        eigener = std::make_unique<TSJA_Verwalter>();
        eigener->setConnection(con);
    }
    return eigener.get();
}

} // namespace

// Fixes the current and the next term and loads grades and classes. It needs the terms manager,
// because the school row holds only the ID of its term.
bool TTessilVersetzer::lesen()
{
    if (!m_con || !m_con->isOpen()) {
        m_message = QStringLiteral("Keine Verbindung zur Datenbank");
        return false;
    }
    db::ResultSet rs;
    if (!m_con->select(
            QStringLiteral("select SchulformKrz, Schuljahresabschnitts_ID,AnzJGS_Jahr from EigeneSchule"),
            rs) ||
        rs.rows.isEmpty()) {
        m_message = rs.rows.isEmpty() && m_con->lastErrorText().isEmpty()
                        ? QStringLiteral("Die Daten der eigenen Schule fehlen.")
                        : m_con->lastErrorText();
        return false;
    }
    const QVariantList &row = rs.rows.first();
    m_schulform = text(row.at(0)).trimmed();
    // Three school forms are handled like their counterpart, so the decisions below have to ask
    // only for BK, GY and R.
    if (m_schulform == QLatin1String("SB"))
        m_schulform = QStringLiteral("BK");
    else if (m_schulform == QLatin1String("SG"))
        m_schulform = QStringLiteral("GY");
    else if (m_schulform == QLatin1String("SR"))
        m_schulform = QStringLiteral("R");
    m_sjaId = toInt(row.at(1));
    m_anzJgsJahr = toInt(row.at(2));

    TSJA_Verwalter *sja = verwalterFuer(m_con, d->eigenerVerwalter);
    if (!sja->JahrUndAbschnittAusSJA_ID(m_sjaId, m_jahrAkt, m_abschnittAkt)) {
        // Without it the target would be a term of year 0.
        m_message =
            QStringLiteral("Der aktuelle Abschnitt der Schule ist nicht in der Liste der Abschnitte.");
        return false;
    }
    // From term 2 the way leads into term 1 of the next year: 2023/2 gives 2024/1. Otherwise the
    // year stays, 2023/1 gives 2023/2, and this counts as a grade change only if the school has
    // two grade steps a year.
    if (m_abschnittAkt == 2) {
        m_jahrNeu = m_jahrAkt + 1;
        m_abschnittNeu = 1;
        m_jahrgangswechsel = true;
    } else {
        m_jahrNeu = m_jahrAkt;
        m_abschnittNeu = m_abschnittAkt + 1;
        m_jahrgangswechsel = m_anzJgsJahr == 2;
    }
    sja->Jahrgangswechsel = m_jahrgangswechsel;
    // In a year change the caller gets proposals first and nothing is saved while looking at
    // students; NeueAbschnitteAnlegen switches saving on.
    AutoSpeichern = !m_jahrgangswechsel;
    m_sjaIdNeu = 0;

    rs = {};
    d->hatFolgeJG = false;
    // If this query fails, the simpler one below is tried, which does without the successor,
    // branch and remaining terms. Those then stay 0 or empty and hatFolgeJG stays false.
    if (m_con->select(
            QStringLiteral("select ID, InternKrz, ASDJahrgang, FolgeJahrgang_ID, SGL, Restabschnitte from "
                           "EigeneSchule_Jahrgaenge where Sichtbar=? order by Sortierung"),
            rs, {kPlus})) {
        for (const QVariantList &r : std::as_const(rs.rows)) {
            d->jahrgaenge.append({toInt(r.at(0)), text(r.at(1)), text(r.at(2)), toInt(r.at(3)), text(r.at(4)),
                                  toInt(r.at(5))});
            if (!r.at(3).isNull())
                d->hatFolgeJG = true;
        }
    } else if (m_con->select(QStringLiteral("select ID, InternKrz, ASDJahrgang, Jahrgang_ID from "
                                            "EigeneSchule_Jahrgaenge where Sichtbar=? order by Sortierung"),
                             rs, {kPlus})) {
        for (const QVariantList &r : std::as_const(rs.rows))
            d->jahrgaenge.append({toInt(r.at(0)), text(r.at(1)), text(r.at(2)), 0, QString(), 0});
    } else {
        m_message = m_con->lastErrorText();
        return false;
    }
    return klassenLesen(m_con, m_sjaId, d->klassen, m_message);
}

namespace {

// Reads only visible classes, so a hidden one counts as missing in all later lookups. On failure
// the list is left empty and the error text is set.
bool klassenLesen(db::Connection *con, int sjaId, QVector<KlRec> &out, QString &fehler)
{
    out.clear();
    db::ResultSet rs;
    if (!con->select(
            QStringLiteral("select ID, Klasse, Jahrgang_ID, FKlasse, OrgFormKrz, ASDSchulformNr, "
                           "Fachklasse_ID, PruefOrdnung, Klassenart  from Klassen where Sichtbar=? and "
                           "Schuljahresabschnitts_ID=? order by ID"),
            rs, {kPlus, sjaId})) {
        fehler = con->lastErrorText();
        return false;
    }
    for (const QVariantList &r : std::as_const(rs.rows))
        out.append({toInt(r.at(0)), text(r.at(1)), toInt(r.at(2)), text(r.at(3)), text(r.at(4)),
                    text(r.at(5)), toInt(r.at(6)), text(r.at(7)), text(r.at(8))});
    return true;
}

} // namespace

bool TTessilVersetzer::zielKlassenLesen()
{
    QString fehlerText;
    // Cleared first, so that a failed read is tried again and not taken for an empty term.
    d->zielOffen = false;
    if (!klassenLesen(m_con, m_sjaIdNeu, d->zielKlassen, fehlerText))
        return fehler(QString(), fehlerText);
    d->zielOffen = true;
    return true;
}

// Returns false in every case, so callers can write "return fehler(...)". A failure for student 17
// reads: Fehler bei „Abschnittswechsel“ (Schüler-ID 17): and then the database text on a new line.
bool TTessilVersetzer::fehler(const QString &schritt, const QString &datenbank)
{
    if (!m_message.isEmpty())
        return false; // the first failure is the one to tell
    const QString s = schritt.isEmpty() ? d->schritt : schritt;
    QString text = s.isEmpty() ? QString() : QStringLiteral("Fehler bei „%1“").arg(s);
    if (m_schuelerId > 0 && d->tiefe > 0)
        text += QStringLiteral(" (Schüler-ID %1)").arg(m_schuelerId);
    if (!text.isEmpty())
        text += QStringLiteral(":\n");
    m_message = text + datenbank;
    return false;
}

// The ID may name a term that no longer exists after a rollback; with 0 the next use looks it up
// or creates it again.
void TTessilVersetzer::zielVergessen()
{
    m_sjaIdNeu = 0;
    d->zielOffen = false;
    d->zielKlassen.clear();
}

void TTessilVersetzer::nachRollback()
{
    zielVergessen();
    // The terms manager may know a term that the rollback took away.
    verwalterFuer(m_con, d->eigenerVerwalter)->ListeNeuLesen();
}

// The event loop runs at every 20th step and at the last one: for 45 students at 0, 20, 40 and 45.
void TTessilVersetzer::fortschritt(int position, int maximum)
{
    if (ProgressBar)
        ProgressBar(position, maximum);
    // Keep the window painted without letting the user start anything meanwhile.
    if (QCoreApplication::instance() && (position % 20 == 0 || position == maximum))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Created at the first use and then shared by all students of this object.
TFachKopierer *TTessilVersetzer::FachKopierer()
{
    if (!d->kopierer)
        d->kopierer = FachKopiererErzeugen(m_con);
    return d->kopierer.get();
}

// Takes the new selection only if every part is a positive number. "12, 15" gives two IDs, while
// "12,,15" is refused because of the empty part, and the previous selection stays. An empty text
// lifts the restriction.
bool TTessilVersetzer::setSchuelerAuswahl_IDs(const QString &ids)
{
    QVector<int> parsed;
    const QString trimmed = ids.trimmed();
    if (!trimmed.isEmpty()) {
        for (const QString &part : trimmed.split(QLatin1Char(','))) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (!ok || id <= 0) {
                m_message = QStringLiteral("Die Schülerauswahl enthält den ungültigen Eintrag „%1“; es wurde "
                                           "nichts geändert.")
                                .arg(part.trimmed());
                if (Meldung)
                    Meldung(m_message);
                return false;
            }
            parsed << id;
        }
    }
    m_auswahl = parsed;
    m_auswahlText = trimmed;
    return true;
}

// Asks for m_sjaIdNeu a second time because the call also returns false for a term without
// classes. That is no failure here: the ID is set then, whereas a real failure has reset it to 0.
bool TTessilVersetzer::zielSicherstellen()
{
    if (m_sjaIdNeu == 0 && !NaechsteSchuljahresabschnittsID_Vorhanden() && m_sjaIdNeu == 0)
        return false;
    if (!d->zielOffen)
        return zielKlassenLesen();
    return true;
}

// Finds or creates the target term and fills its base data. False means either a failure, with a
// message, or a term without classes, without one; callers have to tell them apart by the message.
bool TTessilVersetzer::NaechsteSchuljahresabschnittsID_Vorhanden()
{
    if (m_sjaIdNeu > 0)
        return true;
    Vorgang v(*this, QStringLiteral("Neuen Abschnitt anlegen"));
    if (!m_bereit)
        return v.ende(fehler(QString(), m_bereitFehler.isEmpty() ? QStringLiteral("Die Schuldaten fehlen.")
                                                                 : m_bereitFehler));
    if (!v.ok())
        return v.ende(false);
    TSJA_Verwalter *sja = verwalterFuer(m_con, d->eigenerVerwalter);
    sja->Jahrgangswechsel = m_jahrgangswechsel;
    const int id = sja->SJA_IDausJahrUndAbschnitt(m_jahrNeu, m_abschnittNeu);
    if (id < 1)
        return v.ende(fehler(QString(), sja->MessageText()));
    // Set before the base data is created, since that step and the reading of the classes both
    // need it; a failure resets it through ende.
    m_sjaIdNeu = id;
    if (!sja->SchuljahresabschnittsdatenAnlegen(m_sjaId, m_sjaIdNeu))
        return v.ende(fehler(QString(), sja->MessageText()));
    if (!zielKlassenLesen())
        return v.ende(false);
    const bool hatKlassen = !d->zielKlassen.isEmpty();
    return v.ende(true) && hatKlassen;
}

namespace {

// " and S.ID in (...)" with the selection's IDs appended to the parameters.
QString auswahlBedingung(const QVector<int> &ids, QVariantList &params)
{
    // No selection means all students, so no condition is added. Otherwise the IDs go to the end
    // of the parameters, so the text must also be placed after all other question marks.
    if (ids.isEmpty())
        return QString();
    return QStringLiteral(" and S.ID in (%1)").arg(IdListeSql(QList<qint64>(ids.cbegin(), ids.cend()), params));
}

} // namespace

// "+0" on the target term of the correlated subqueries, as for the per-student statements.
bool TTessilVersetzer::Schueler_IDs_Ermitteln(TSchuelerSuchModus modus, bool NurPruefen)
{
    // Fills m_schuelerIds with students of status 2 or 6 who are still in the current term and not
    // deleted. The mode decides whether they must lack a section in the target term or already
    // have one.
    Vorgang v(*this, QStringLiteral("Schüler ermitteln"));
    if (!v.ok())
        return v.ende(false);
    m_schuelerIds.clear();
    if (!zielSicherstellen())
        return v.ende(false);
    const QString was = NurPruefen ? QStringLiteral("Count(S.ID) as Anzahl") : QStringLiteral("S.ID");
    QString sql;
    QVariantList params;
    // In a year change a student counts only if a follow-up class is known, either on the section
    // itself or through the class. The other mode branch within the year needs no such condition.
    if (modus == smOhneLernabschnitt && m_jahrgangswechsel) {
        sql = QStringLiteral(
                  "select %1 from Schueler S, SchuelerLernabschnittsdaten LA, Klassen K where S.Status in "
                  "(2,6) and S.Geloescht=? and S.Schuljahresabschnitts_ID=? and LA.Schueler_ID=S.ID and "
                  "LA.WechselNr=0 and LA.Schuljahresabschnitts_ID=? and K.ID=LA.Klassen_ID and ( ( "
                  "LA.Folgeklasse_ID is not null ) or ( K.FKlasse is not null) ) and not exists( select "
                  "LAN.ID from SchuelerLernabschnittsdaten LAN where LAN.Schueler_ID=S.ID and "
                  "LAN.WechselNr=0 and LAN.Schuljahresabschnitts_ID+0=?)")
                  .arg(was);
        params = {kMinus, m_sjaId, m_sjaId, m_sjaIdNeu};
    } else if (modus == smOhneLernabschnitt) {
        sql = QStringLiteral(
                  "select %1 from Schueler S, SchuelerLernabschnittsdaten LA where S.Status in (2,6) and "
                  "S.Geloescht=? and S.Schuljahresabschnitts_ID=? and LA.Schueler_ID=S.ID and "
                  "LA.WechselNr=0 and LA.Schuljahresabschnitts_ID=? and not exists( select LAN.ID from "
                  "SchuelerLernabschnittsdaten LAN where LAN.Schueler_ID=S.ID and LAN.WechselNr=0 and "
                  "LAN.Schuljahresabschnitts_ID+0=?)")
                  .arg(was);
        params = {kMinus, m_sjaId, m_sjaId, m_sjaIdNeu};
    } else {
        sql = QStringLiteral(
                  "select %1 from Schueler S where S.Status in (2,6) and S.Geloescht=? and "
                  "S.Schuljahresabschnitts_ID=? and exists( select LAN.ID from SchuelerLernabschnittsdaten "
                  "LAN where LAN.Schueler_ID=S.ID and LAN.WechselNr=0 and LAN.Schuljahresabschnitts_ID+0=?)")
                  .arg(was);
        params = {kMinus, m_sjaId, m_sjaIdNeu};
    }
    sql += auswahlBedingung(m_auswahl, params);
    db::ResultSet rs;
    if (!m_con->select(sql, rs, params))
        return v.ende(fehler(QString(), m_con->lastErrorText()));
    // For a mere check the list holds the single entry -1 if there is anyone, and is empty
    // otherwise; -1 is a marker and no student ID.
    if (NurPruefen) {
        if (!rs.rows.isEmpty() && toInt(rs.rows.first().at(0)) > 0)
            m_schuelerIds << QStringLiteral("-1");
    } else {
        for (const QVariantList &r : std::as_const(rs.rows))
            m_schuelerIds << QString::number(toInt(r.at(0)));
    }
    return v.ende(true);
}

// Sets the follow-up class where it is empty or does not belong to the target term, using the
// class named by FKlasse. A section whose class or follow-up class cannot be found keeps its
// value.
bool TTessilVersetzer::AktuelleFolgeklassePruefen()
{
    Vorgang v(*this, QStringLiteral("Folgeklassen prüfen"));
    if (!v.ok() || !zielSicherstellen())
        return v.ende(false);
    // The order follows the question marks. The selection is appended inside the subquery on the
    // students, so its IDs come last.
    QVariantList params{m_sjaId, m_sjaIdNeu, m_sjaId, kMinus};
    QString sql =
        QStringLiteral("select LA.ID, LA.Klassen_ID from SchuelerLernabschnittsdaten LA where "
                       "LA.WechselNr=0 and LA.Schuljahresabschnitts_ID=? and (LA.Folgeklasse_ID is null or "
                       "LA.Folgeklasse_ID not in (select K.ID from Klassen K where "
                       "K.Schuljahresabschnitts_ID=?) )and LA.Schueler_ID in (select S.ID from Schueler S "
                       "where S.Status in (2,6) and S.Schuljahresabschnitts_ID=? and S.Geloescht=?");
    sql += auswahlBedingung(m_auswahl, params);
    sql += QStringLiteral(") order by LA.ID");
    db::ResultSet rs;
    if (!m_con->select(sql, rs, params))
        return v.ende(fehler(QString(), m_con->lastErrorText()));
    auto upd =
        m_con->prepare(QStringLiteral("update SchuelerLernabschnittsdaten set Folgeklasse_ID=? where ID=?"));
    if (!upd)
        return v.ende(fehler(QString(), m_con->lastErrorText()));
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const int klasseId = toInt(r.at(1));
        if (klasseId <= 0)
            continue;
        const KlRec *k = d->klasse(klasseId);
        if (!k)
            continue;
        // Compared without regard to case: FKlasse 6a finds the class 6A.
        const int ziel = d->zielNachName(k->FKlasse, true);
        if (ziel == 0)
            continue;
        upd->reset();
        upd->bindAll({ziel, r.at(0)});
        if (!upd->exec())
            return v.ende(fehler(QString(), upd->error().message));
    }
    return v.ende(true);
}

// FolgeStatus and SchulBesuchsJahre are not touched here; schuelerLaden sets both for each
// student.
void TTessilVersetzer::folgewerteLeeren()
{
    FolgeJahrgang_ID = 0;
    FolgeFachklasse_ID = 0;
    FolgeJahrgang.clear();
    FolgeASDJahrgang.clear();
    FolgeKlasse_ID = 0;
    FolgeOrgForm.clear();
    FolgeKlassenart.clear();
    FolgePrfOrdnung.clear();
    FolgeGliederung.clear();
    VersetzungKrz.clear();
}

// A leaver has status 8 and mark A, and no follow-up class or grade.
void TTessilVersetzer::abgaenger()
{
    folgewerteLeeren();
    FolgeStatus = 8;
    VersetzungKrz = QStringLiteral("A");
}

// Works out what another promotion mark would lead to without saving anything. The given mark
// replaces the stored one inside schuelerLaden, and the previous AutoSpeichern is put back also
// after a failure.
bool TTessilVersetzer::VorschlagFuerVermerk(int schuelerId, const QString &vermerk)
{
    const bool speichern = AutoSpeichern;
    AutoSpeichern = false;
    m_mitVorgabe = true;
    m_vermerkVorgabe = vermerk;
    const bool ok = setSchueler_ID(schuelerId);
    m_mitVorgabe = false;
    m_vermerkVorgabe.clear();
    AutoSpeichern = speichern;
    return ok;
}

// Only looks for the target term and never creates one, so it suits a display. It reports nothing
// and opens no transaction.
bool TTessilVersetzer::NaechsteSchuljahresabschnittsID_Suchen()
{
    if (m_sjaIdNeu > 0 && d->zielOffen)
        return !d->zielKlassen.isEmpty();
    if (!m_bereit || !m_con || !m_con->isOpen())
        return false;
    const QVariant id =
        m_con->scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                      {m_jahrNeu, m_abschnittNeu});
    if (id.isNull() || id.toInt() <= 0)
        return false;
    QVector<KlRec> klassen;
    QString fehlerText;
    if (!klassenLesen(m_con, id.toInt(), klassen, fehlerText) || klassen.isEmpty())
        return false;
    // Without classes the term stays unset, so that the base-data step still fills it.
    m_sjaIdNeu = id.toInt();
    d->zielKlassen = klassen;
    d->zielOffen = true;
    return true;
}

// Entry point for a single student; with AutoSpeichern on, a year change is also written here.
bool TTessilVersetzer::setSchueler_ID(int schuelerId)
{
    Vorgang v(*this, QStringLiteral("Folgewerte ermitteln"));
    if (!v.ok())
        return v.ende(false);
    m_schuelerId = schuelerId;
    return v.ende(schuelerLaden(schuelerId));
}

// "+0" in the per-student statements keeps the term's index out: without statistics SQLite
// would walk every section of the term instead of the few of the student.
bool TTessilVersetzer::schuelerLaden(int schuelerId)
{
    m_schuelerId = schuelerId;
    folgewerteLeeren();
    FolgeStatus = 0; // per student, else every later student would show the leaver's 8
    d->la = LaRec{};
    d->selKlasse = -1;
    d->jahrEntschieden = false;

    // Prepared once: it runs for every student.
    db::Statement *st =
        cached(m_con, d->statements,
               QStringLiteral(
                   "select ID,VersetzungKrz, Klassen_ID, Jahrgang_ID, Folgeklasse_ID, Wiederholung, "
                   "Schulbesuchsjahre, ASDSchulgliederung, OrgFormKrz, PruefOrdnung, Schwerbehinderung, "
                   "Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID, Schwerpunkt_ID, Fachklasse_ID, RefPaed, "
                   "Klassenart from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID+0=? and "
                   "(Hochrechnung=0 or Hochrechnung is null) and WechselNr=0 and Schueler_ID=?"));
    if (!st)
        return fehler(QString(), m_con->lastErrorText());
    st->bindAll({m_sjaId, schuelerId});
    if (!st->exec())
        return fehler(QString(), st->error().message);
    // No row can mean two things, so the error is asked for first; only without one does the
    // student really have no current section.
    if (!st->next()) {
        if (!st->error().isEmpty())
            return fehler(QString(), st->error().message);
        SchulBesuchsJahre = 1;
        return true; // no current section: nothing to continue
    }
    // Copies all 17 columns first; the indices below follow the order of the select list, so a
    // column added there must be added at the end or shift them.
    QVariantList r;
    for (int i = 0; i < 17; ++i)
        r << st->value(i);
    LaRec &la = d->la;
    la.valid = true;
    la.ID = toInt(r.at(0));
    la.VersetzungKrz = text(r.at(1)).trimmed();
    la.Klassen_ID = toInt(r.at(2));
    la.Jahrgang_ID = toInt(r.at(3));
    la.Folgeklasse_ID = toInt(r.at(4));
    la.Wiederholung = text(r.at(5));
    la.Schulbesuchsjahre = toInt(r.at(6));
    la.ASDSchulgliederung = text(r.at(7));
    la.OrgFormKrz = text(r.at(8));
    la.PruefOrdnung = text(r.at(9));
    la.Schwerbehinderung = text(r.at(10));
    la.Foerderschwerpunkt_ID = r.at(11);
    la.Foerderschwerpunkt2_ID = r.at(12);
    la.Schwerpunkt_ID = r.at(13);
    la.Fachklasse_ID = toInt(r.at(14));
    la.RefPaed = text(r.at(15));
    la.Klassenart = text(r.at(16));
    // The mark to try out goes only into memory; the stored section keeps its own.
    if (m_mitVorgabe)
        la.VersetzungKrz = m_vermerkVorgabe.trimmed();
    // A missing or zero count starts at 1, so a promotion then leads to 2.
    SchulBesuchsJahre = la.Schulbesuchsjahre == 0 ? 1 : la.Schulbesuchsjahre;
    if (m_jahrgangswechsel)
        return jahrgangswechselErmitteln();
    return true;
}

// Decides on grade FJ and class C. Only if both are found and the mark is not A is the student
// promoted, otherwise he becomes a leaver. M is the mark that is stored, E the one that steers the
// decision.
bool TTessilVersetzer::jahrgangswechselErmitteln()
{
    if (!zielSicherstellen())
        return false;
    const LaRec &la = d->la;
    const KlRec *zk = d->zielKlasse(la.Folgeklasse_ID);
    // A follow-up class counts only if it belongs to the target term; an ID from another term is
    // treated as none.
    const int FK = zk ? zk->ID : 0;
    const KlRec *akt = d->klasse(la.Klassen_ID);
    const QString aktName = akt ? akt->Klasse : QString();
    const QString aktFKlasse = akt ? akt->FKlasse : QString();
    d->selKlasse = akt ? int(akt - d->klassen.constData()) : -1;
    const JgRec *jg = d->jg(la.Jahrgang_ID);
    const QString code = jg ? jg->ASDJahrgang : QString();
    const int aktJg = jg ? jg->ID : 0;

    QString M = la.VersetzungKrz;
    // Without a mark the student is promoted (V), but in grade E1 he gets BE.
    if (M.isEmpty())
        M = code == QLatin1String("E1") ? QStringLiteral("BE") : QStringLiteral("V");
    // In E1 and E2 repeating does not hold the student in his grade: with N in E1 the decision
    // runs as for BE. M stays N, so the new section is still marked as a repetition.
    const QString E = oneOf(code, {"E1", "E2"}) && oneOf(M, {"FR", "N"}) ? QStringLiteral("BE") : M;
    int FJ = d->hatFolgeJG && jg ? jg->Folge : 0;
    int C = 0;
    // "Target class named by FKlasse, else the student leaves."
    auto nachFKlasse = [&] {
        C = FK ? FK : d->zielNachName(aktFKlasse);
        if (C == 0)
            M = QStringLiteral("A");
    };

    // E2 leads on to E3 if the school has that grade, else to the stored successor, else the
    // student stays in his grade. The class keeps its name, unless a follow-up class is set.
    if (E == QLatin1String("BE") && code == QLatin1String("E2")) {
        const int e3 = d->jgNachCode(QStringLiteral("E3"));
        FJ = e3 ? e3 : (FJ ? FJ : aktJg);
        C = FK ? FK : d->zielNachName(aktName);
    } else if (oneOf(E, {"FR", "N", "NP"})) {
        FJ = aktJg;
        // A repeater keeps his grade. A follow-up class is accepted only if it belongs to this
        // grade; otherwise the class with his present class name is taken.
        if (FK)
            C = zk->Jahrgang_ID == aktJg ? FK : d->zielNachName(aktName, true);
        else
            C = d->zielNachName(aktName);
    } else if (!oneOf(E, {"V", "VP", "BE", "VN"})) {
        // Marks that neither promote nor repeat end up here. Apart from VV they leave C at 0, so
        // the student becomes a leaver.
        if (E == QLatin1String("VV")) {
            C = FK;
            if (!C) {
                // Goes two steps along the class names: if 05A names 06A and 06A names 07A, the
                // target is 07A. An explicit follow-up class comes first.
                const int sel = d->klasseNachName(aktFKlasse);
                if (sel >= 0)
                    d->selKlasse = sel;
                const QString weiter = d->selKlasse >= 0 ? d->klassen.at(d->selKlasse).FKlasse : QString();
                C = d->zielNachName(weiter);
                if (!C)
                    M = QStringLiteral("A");
            }
            if (C) {
                FJ = d->hatFolgeJG && jg ? jg->Folge : 0;
                if (FJ == 0 && d->selKlasse >= 0)
                    FJ = d->klassen.at(d->selKlasse).Jahrgang_ID;
            }
        }
    } else if (m_schulform == QLatin1String("G")) {
        if (oneOf(code, {"01", "02"})) {
            nachFKlasse();
            if (FJ == 0) {
                const int next =
                    d->jgNachCode(code == QLatin1String("01") ? QStringLiteral("02") : QStringLiteral("03"));
                FJ = next ? next : aktJg;
            }
        } else if (code == QLatin1String("E3")) {
            // E3 leads to grade 03. The class is searched by that grade first and only then by its
            // present name.
            if (FJ == 0) {
                const int j03 = d->jgNachCode(QStringLiteral("03"));
                FJ = j03 ? j03 : aktJg;
            }
            C = d->zielNachJahrgang(FJ);
            if (!C)
                C = d->zielNachName(aktName);
        } else if (oneOf(code, {"E1", "E2", "03"})) {
            // The primary school's own steps (E1 -> E2, E2 -> 03, 03 -> 04); without them these
            // students would all leave.
            if (FJ == 0) {
                const int next = JahrgangTesterErzeugen(m_con, m_schulform)->NaechsterJahrgangID(aktJg);
                FJ = next > 0 ? next : 0;
            }
            nachFKlasse();
        }
        // "04" and any other code: no class, the student leaves.
    } else if (m_schulform == QLatin1String("S")) {
        // The order of the codes is the path itself: the entry after the current one is the next
        // grade, so 04 leads to 05. Code 10 is excluded below because nothing follows it.
        static const QStringList folge = {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("03"),
                                          QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
                                          QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
                                          QStringLiteral("10")};
        // Grades whose code starts with 8 have no next step here, so the student stays in the
        // grade and only the class is looked up.
        if (code.startsWith(QLatin1Char('8')))
            FJ = aktJg;
        else if (code == QLatin1String("E3")) {
            if (FJ == 0) {
                const int j03 = d->jgNachCode(QStringLiteral("03"));
                FJ = j03 ? j03 : aktJg;
            }
        } else if (folge.indexOf(code) >= 0 && code != QLatin1String("10")) {
            if (FJ == 0)
                FJ = d->jgNachCode(folge.at(folge.indexOf(code) + 1));
        }
        nachFKlasse();
    } else {
        // For the other school forms a valid follow-up class decides. Without one the class is
        // searched by name, and the grade must come from the stored successor.
        if (FK) {
            C = FK;
            if (FJ == 0) {
                // If the class changes its name, the grade of the new class is taken. If the name
                // stays the same, the next grade is searched within the student's branch.
                if (aktFKlasse != aktName) {
                    FJ = zk->Jahrgang_ID;
                } else {
                    // Lists the grades of the student's branch in sort order and takes the one
                    // after his own. With 05, 06 and 07 a student in 06 gets 07; from 07 there is
                    // no next one, so 0 makes him a leaver.
                    int pos = -1;
                    QVector<const JgRec *> zweig;
                    for (const JgRec &r : d->jahrgaenge)
                        if (r.SGL == la.ASDSchulgliederung) {
                            if (r.ID == aktJg)
                                pos = int(zweig.size());
                            zweig << &r;
                        }
                    FJ = pos >= 0 && pos + 1 < zweig.size() ? zweig.at(pos + 1)->ID : 0;
                }
            }
        } else {
            nachFKlasse();
        }
    }

    // Holds for promotion and leaving alike, so the student loop does not carry him on a second
    // time.
    d->jahrEntschieden = true;
    if (C != 0 && FJ != 0 && E != QLatin1String("A") && M != QLatin1String("A")) {
        // BE is the one mark here that adds no school year; repeaters count one more as well.
        if (M != QLatin1String("BE"))
            ++SchulBesuchsJahre;
        FolgeKlasse_ID = C;
        FolgeJahrgang_ID = FJ;
        if (const JgRec *f = d->jg(FJ)) {
            FolgeASDJahrgang = f->ASDJahrgang;
            FolgeJahrgang = f->InternKrz;
            FolgeGliederung = f->SGL;
        }
        FolgeOrgForm = la.OrgFormKrz;
        const KlRec *ck = d->zielKlasse(C);
        FolgeKlassenart =
            la.Klassenart == QLatin1String("SG") ? la.Klassenart : (ck ? ck->Klassenart : QString());
        // Outside the vocational college the examination rules come from the new class. There they
        // stay with the student, together with the vocational class, unless he changes branch;
        // then both come from the selected current-term class.
        if (m_schulform != QLatin1String("BK")) {
            FolgePrfOrdnung = ck ? ck->PruefOrdnung : QString();
        } else if (la.ASDSchulgliederung != FolgeGliederung && d->selKlasse >= 0) {
            FolgeFachklasse_ID = d->klassen.at(d->selKlasse).Fachklasse_ID;
            FolgePrfOrdnung = d->klassen.at(d->selKlasse).PruefOrdnung;
        } else {
            FolgePrfOrdnung = la.PruefOrdnung;
            FolgeFachklasse_ID = la.Fachklasse_ID;
        }
        VersetzungKrz = M;
        // The proposal is complete; below this line the database is changed.
        if (!AutoSpeichern)
            return true;
        if (!ausfuehren(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"),
                        {m_sjaIdNeu, m_schuelerId}))
            return false;
        // For a repeater the term just finished no longer counts, so its SemesterWertung is set to
        // minus before the new section is written.
        const bool wiederholung = oneOf(M, {"FR", "N", "NP"});
        if (wiederholung &&
            !ausfuehren(QStringLiteral("update SchuelerLernabschnittsdaten set SemesterWertung=? where "
                                       "Schueler_ID=? and Schuljahresabschnitts_ID+0=?"),
                        {kMinus, m_schuelerId, m_sjaId}))
            return false;
        return neuenLernabschnittSpeichern(wiederholung);
    }
    abgaenger();
    if (AutoSpeichern)
        return abgaengerSpeichern();
    return true;
}

// Works on the student loaded last, so setSchueler_ID has to come first.
bool TTessilVersetzer::AbschnittFortschreiben()
{
    Vorgang v(*this, QStringLiteral("Abschnitt fortschreiben"));
    if (!v.ok() || !zielSicherstellen())
        return v.ende(false);
    return v.ende(abschnittFortschreiben());
}

// Carries a student into the next term with the same class name and grade. Without a current
// section it does nothing and still succeeds.
bool TTessilVersetzer::abschnittFortschreiben()
{
    const LaRec &la = d->la;
    if (!la.valid)
        return true;
    const JgRec *jg = d->jg(la.Jahrgang_ID);
    // Vocational students leave within the year too, if marked A or if their grade has one term
    // left.
    if (m_schulform == QLatin1String("BK") &&
        (la.VersetzungKrz == QLatin1String("A") || (jg && jg->Restabschnitte == 1))) {
        abgaenger();
        return AutoSpeichern ? abgaengerSpeichern() : true;
    }
    const KlRec *akt = d->klasse(la.Klassen_ID);
    folgewerteLeeren();
    // Class IDs are new in each term, so the class is found again by its name; 0 leaves the class
    // open in the new section.
    FolgeKlasse_ID = akt ? d->zielNachName(akt->Klasse) : 0;
    FolgeJahrgang_ID = la.Jahrgang_ID;
    if (jg) {
        FolgeASDJahrgang = jg->ASDJahrgang;
        FolgeJahrgang = jg->InternKrz;
    }
    FolgeOrgForm = la.OrgFormKrz;
    FolgeKlassenart = la.Klassenart;
    FolgePrfOrdnung = la.PruefOrdnung;
    FolgeGliederung = la.ASDSchulgliederung;
    // The student keeps his class, so the vocational class goes along.
    FolgeFachklasse_ID = la.Fachklasse_ID;
    VersetzungKrz = la.VersetzungKrz;
    if (!AutoSpeichern)
        return true;
    return neuenLernabschnittSpeichern(la.Wiederholung == kPlus);
}

// For changes that run once per student: the statement comes from the cache, and the SQL text must
// therefore stay constant, with values passed only as parameters.
bool TTessilVersetzer::ausfuehren(const QString &sql, const QVariantList &params)
{
    db::Statement *st = cached(m_con, d->statements, sql);
    if (!st)
        return fehler(QString(), m_con->lastErrorText());
    st->bindAll(params);
    if (!st->exec())
        return fehler(QString(), st->error().message);
    return true;
}

// Writes the status to the student and the mark to his current section. No section is created in
// the target term.
bool TTessilVersetzer::abgaengerSpeichern()
{
    if (!ausfuehren(QStringLiteral("update Schueler set Status=? where ID=?"), {8, m_schuelerId}))
        return false;
    if (d->la.valid &&
        !ausfuehren(QStringLiteral("update SchuelerLernabschnittsdaten set VersetzungKrz=? where "
                                   "ID=?"),
                    {QStringLiteral("A"), d->la.ID}))
        return false;
    return true;
}

namespace {

// Prepares a statement at its first use and hands out the same one afterwards. The pointer belongs
// to the cache; null means that preparing failed, and nothing is stored then.
db::Statement *cached(db::Connection *con, QHash<QString, std::shared_ptr<db::Statement>> &cache,
                      const QString &sql)
{
    auto it = cache.find(sql);
    if (it == cache.end()) {
        std::shared_ptr<db::Statement> st(con->prepare(sql).release());
        if (!st)
            return nullptr;
        it = cache.insert(sql, st);
    }
    // Ends the previous run, so that a result not read to its end does not disturb the next
    // binding.
    it.value()->reset();
    return it.value().get();
}

} // namespace

// Makes sure that the student has a section in the target term, with a remark row and, if wanted,
// copied subjects. An existing section is reused and not inserted again, so a second run creates
// no duplicate.
bool TTessilVersetzer::neuenLernabschnittSpeichern(bool wiederholung)
{
    const LaRec &la = d->la;
    auto stmtFehler = [this](db::Statement *st) {
        return fehler(QString(), st ? st->error().message : m_con->lastErrorText());
    };
    db::Statement *st =
        cached(m_con, d->statements,
               QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                              "Schuljahresabschnitts_ID+0=? and (WechselNr=0 or WechselNr is null) and "
                              "COALESCE(Hochrechnung,0)<=0"));
    if (!st)
        return stmtFehler(st);
    st->bindAll({m_schuelerId, m_sjaIdNeu});
    if (!st->exec())
        return stmtFehler(st);
    // Tells "no section yet" from a failed read: in both cases next gives false, and only the
    // error shows the difference.
    int neuId = st->next() ? toInt(st->value(0)) : 0;
    if (!st->error().isEmpty())
        return stmtFehler(st);
    const bool neuEingefuegt = neuId == 0;
    if (neuEingefuegt) {
        QStringList spalten{QStringLiteral("Schueler_ID"),  QStringLiteral("Schuljahresabschnitts_ID"),
                            QStringLiteral("Wiederholung"), QStringLiteral("SemesterWertung"),
                            QStringLiteral("WechselNr"),    QStringLiteral("Hochrechnung")};
        QVariantList werte{m_schuelerId, m_sjaIdNeu, wiederholung ? kPlus : kMinus, kPlus, 0, 0};
        // Adds column and value together, so both lists keep the same length and order. Values
        // that are empty or 0 are left out and the database default applies.
        auto add = [&](const char *spalte, const QVariant &wert) {
            spalten << QString::fromLatin1(spalte);
            werte << wert;
        };
        if (FolgeKlasse_ID != 0)
            add("Klassen_ID", FolgeKlasse_ID);
        if (FolgeJahrgang_ID > 0)
            add("Jahrgang_ID", FolgeJahrgang_ID);
        if (!FolgeASDJahrgang.isEmpty())
            add("ASDJahrgang", FolgeASDJahrgang);
        if (SchulBesuchsJahre != 0)
            add("Schulbesuchsjahre", SchulBesuchsJahre);
        if (!FolgePrfOrdnung.isEmpty())
            add("PruefOrdnung", FolgePrfOrdnung);
        if (!FolgeGliederung.isEmpty())
            add("ASDSchulgliederung", FolgeGliederung);
        if (m_schulform == QLatin1String("BK") && FolgeFachklasse_ID > 0)
            add("Fachklasse_ID", FolgeFachklasse_ID);
        if (!la.Schwerbehinderung.isEmpty())
            add("Schwerbehinderung", la.Schwerbehinderung);
        if (!la.Foerderschwerpunkt_ID.isNull())
            add("Foerderschwerpunkt_ID", la.Foerderschwerpunkt_ID);
        if (!la.Foerderschwerpunkt2_ID.isNull())
            add("Foerderschwerpunkt2_ID", la.Foerderschwerpunkt2_ID);
        if (!la.Schwerpunkt_ID.isNull())
            add("Schwerpunkt_ID", la.Schwerpunkt_ID);
        if (!la.RefPaed.isEmpty())
            add("RefPaed", la.RefPaed);
        if (!la.OrgFormKrz.isEmpty())
            add("OrgFormKrz", la.OrgFormKrz);
        if (!la.Klassenart.isEmpty())
            add("Klassenart", la.Klassenart);
        QStringList marks;
        for (int i = 0; i < spalten.size(); ++i)
            marks << QStringLiteral("?");
        // The text depends on the columns that are filled, so the cache holds one insert for each
        // combination that occurs.
        db::Statement *ins = cached(m_con, d->statements,
                                    QStringLiteral("INSERT INTO SchuelerLernabschnittsdaten (%1) VALUES (%2)")
                                        .arg(spalten.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        if (!ins)
            return stmtFehler(ins);
        ins->bindAll(werte);
        if (!ins->exec())
            return stmtFehler(ins);
        // The key this insert was given, never the table's highest one.
        neuId = int(ins->lastInsertId());
        if (neuId <= 0)
            return fehler(QString(),
                          QStringLiteral("Die Datenbank hat dem neuen Lernabschnitt keine ID gegeben."));
    }

    // A section inserted just now has no remark row yet.
    bool bemVorhanden = false;
    if (!neuEingefuegt) {
        st = cached(m_con, d->statements,
                    QStringLiteral("SELECT Abschnitt_ID FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"));
        if (!st)
            return stmtFehler(st);
        st->bind(0, neuId);
        if (!st->exec())
            return stmtFehler(st);
        bemVorhanden = st->next();
        if (!st->error().isEmpty())
            return stmtFehler(st);
    }
    if (!bemVorhanden) {
        st = cached(m_con, d->statements,
                    QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (?)"));
        if (!st)
            return stmtFehler(st);
        st->bind(0, neuId);
        if (!st->exec())
            return stmtFehler(st);
    }

    // A repeater coming from term 2 starts the grade again, so the subjects of the finished term
    // are not copied. Without a current section there is nothing to copy from.
    if (!(FaecherKopieren || KurseKopieren) || (wiederholung && m_abschnittAkt == 2) || !la.valid)
        return true;
    TFachKopierInfo alt{m_schuelerId, la.ID, m_sjaId, QString(), la.ASDSchulgliederung};
    TFachKopierInfo neu{m_schuelerId, neuId, m_sjaIdNeu, QString(), FolgeGliederung};
    TFachKopierer *kopierer = FachKopierer();
    const int kopiert =
        kopierer->FaecherKopieren(alt, neu, false, false, KurseKopieren, FaecherKopieren, true);
    // A negative result is a failure, 0 means that nothing was copied and the course kinds below
    // need no adjusting.
    if (kopiert < 0)
        return fehler(QString(), kopierer->Fehler);
    if (kopiert == 0 || !oneOf(m_schulform, {"GE", "SK", "GM", "H", "PS"}))
        return true;

    // Course kinds follow the student's assignments.
    st = cached(
        m_con, d->statements,
        QStringLiteral("select Z.Fach_ID, Z.Kursart from SchuelerZuweisungen Z, EigeneSchule_Faecher F WHERE "
                       "Z.Abschnitt_ID=? AND F.ID=Z.Fach_ID ORDER BY F.Sortierung"));
    if (!st)
        return stmtFehler(st);
    st->bind(0, la.ID);
    if (!st->exec())
        return stmtFehler(st);
    // The assignments are read completely before the updates start; blank course kinds are
    // dropped, as they would erase the copied one.
    QList<QPair<QVariant, QString>> zuweisungen;
    while (st->next())
        if (!text(st->value(1)).trimmed().isEmpty())
            zuweisungen << qMakePair(st->value(0), text(st->value(1)).trimmed());
    if (!st->error().isEmpty())
        return stmtFehler(st);
    // The course's teachers go with the course: the old text columns and their IDs.
    const QString sql =
        KurseNichtUebernehmenBeiZuweisungswechsel
            ? QStringLiteral(
                  "update SchuelerLeistungsdaten set Kursart=?, Kurs_ID=null, Fachlehrer=Null, "
                  "Zusatzkraft=Null, WochenstdZusatzkraft=Null, Fachlehrer_ID=Null, Zusatzkraft_ID=Null "
                  "where Abschnitt_ID=? and Fach_ID=? and Kursart<>?")
            : QStringLiteral(
                  "update SchuelerLeistungsdaten set Kursart=? where Abschnitt_ID=? and Fach_ID=? and "
                  "Kursart<>?");
    // The kind is passed twice, as the new value and as the test for a difference. A row that
    // already has it is not touched and so keeps its course even when courses are dropped on a
    // change.
    for (const auto &z : std::as_const(zuweisungen))
        if (!ausfuehren(sql, {z.second, neuId, z.first, z.second}))
            return false;
    return true;
}

// Creates the missing sections in the target term. All students share one transaction, so a
// failure at one of them undoes those before him.
bool TTessilVersetzer::NeueAbschnitteAnlegen()
{
    Vorgang v(*this, QStringLiteral("Neue Lernabschnitte anlegen"));
    if (!v.ok() || !zielSicherstellen())
        return v.ende(false);
    // The copy continues courses afresh for this change.
    if ((FaecherKopieren || KurseKopieren) && KursPruefer())
        KursPruefer()->Reset();
    if (!Schueler_IDs_Ermitteln(smOhneLernabschnitt, false))
        return v.ende(false);
    // Needed before the loop, because loading and carrying on a student write only with this
    // switch on.
    AutoSpeichern = true;
    // A copy, since the member is filled anew by each search.
    const QStringList ids = m_schuelerIds;
    fortschritt(0, int(ids.size()));
    for (int i = 0; i < ids.size(); ++i) {
        fortschritt(i + 1, int(ids.size()));
        if (!schuelerLaden(ids.at(i).toInt()))
            return v.ende(false);
        // In a year change the year step has decided: the promoted student has his section, and
        // one made a leaver must get none.
        if (!d->jahrEntschieden && !abschnittFortschreiben())
            return v.ende(false);
    }
    return v.ende(true);
}

// Repoints students who already have a section in the target term but still stand in the old one.
// It therefore has to run after the sections were created.
bool TTessilVersetzer::SchuelerInNeuenAbschnittUebertragen()
{
    Vorgang v(*this, QStringLiteral("Schüler in den neuen Abschnitt übertragen"));
    if (!v.ok() || !zielSicherstellen())
        return v.ende(false);
    if (!Schueler_IDs_Ermitteln(smNochNichtVersetzt, false))
        return v.ende(false);
    const QStringList ids = m_schuelerIds;
    fortschritt(0, int(ids.size()));
    for (int i = 0; i < ids.size(); ++i) {
        fortschritt(i + 1, int(ids.size()));
        if (!schuelerLaden(ids.at(i).toInt()))
            return v.ende(false);
        if (!ausfuehren(QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"),
                        {m_sjaIdNeu, m_schuelerId}))
            return v.ende(false);
    }
    return v.ende(true);
}

// Calls NeueAbschnitteAnlegen first, so no student without a section is left behind when the
// school itself moves on. Students who already have one are not found by that search.
bool TTessilVersetzer::SchuleInNeuenAbschnittUebertragen()
{
    Vorgang v(*this, QStringLiteral("Schule in den neuen Abschnitt übertragen"));
    if (!v.ok() || !zielSicherstellen())
        return v.ende(false);
    if (!NeueAbschnitteAnlegen())
        return v.ende(false);
    // Without this an error in the school's update would name the last student handled.
    m_schuelerId = 0;
    if (!m_con->execute(QStringLiteral("update EigeneSchule set Schuljahresabschnitts_ID=?"), {m_sjaIdNeu}))
        return v.ende(fehler(QString(), m_con->lastErrorText()));
    return v.ende(true);
}

// Runs the chosen steps in one transaction: their own operations join it, so either all of them
// take effect or none. The order matters, as each step builds on the rows written by the one
// before.
bool TTessilVersetzer::Ausfuehren(const Schritte &schritte)
{
    Vorgang v(*this, QStringLiteral("Abschnittswechsel"));
    m_schuelerId = 0;
    if (!v.ok())
        return v.ende(false);
    if (schritte.folgeklassenPruefen && !AktuelleFolgeklassePruefen())
        return v.ende(false);
    if (schritte.zielabschnitt) {
        // The result is not used, because false may just mean "no classes". The message and the
        // class list below separate a failure from an empty term, which gets a clear text of its
        // own.
        NaechsteSchuljahresabschnittsID_Vorhanden();
        if (!m_message.isEmpty() || !zielSicherstellen())
            return v.ende(false);
        if (d->zielKlassen.isEmpty())
            return v.ende(
                fehler(QStringLiteral("Neuen Abschnitt anlegen"),
                       QStringLiteral("Der neue Abschnitt hat keine Klassen; der Wechsel wurde nicht "
                                      "durchgeführt.")));
    }
    if (schritte.neueAbschnitte && !NeueAbschnitteAnlegen())
        return v.ende(false);
    if (schritte.schuelerUebertragen && !SchuelerInNeuenAbschnittUebertragen())
        return v.ende(false);
    if (schritte.schuleUebertragen && !SchuleInNeuenAbschnittUebertragen())
        return v.ende(false);
    return v.ende(true);
}
