/*
 * Takes one student's Abitur through its stages: reset, admission, intermediate result and final
 * result, all kept in the student's SchuelerAbitur row. A stage fixes the regulation key, loads
 * the student, lets the subject object work on the subject rows, evaluates rule texts and stores
 * the outcome, which later stages read back from the row. The intermediate and final results stop
 * unless the stored admission is "+". Many writes are direct SQL that bypasses the open dataset,
 * so the row is re-read afterwards. The last statement registers the object and connects it to the
 * subject rows.
 */
#include "students/schuelerabitur.h"

#include <QLocale>
#include <QVariant>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "formula/parser.h"
#include "students/pruefungsregeln.h"
#include "students/schueler.h"
#include "students/schuelerabifaecher.h"
#include "students/schuelerobjekte.h"
#include "ui/timedmessage.h"

namespace schuelerabiturdetail {

// Flag columns hold these texts. NULL is a third state, "not decided", as in Zugelassen after a
// reset; the comparisons with kJa treat it like "-".
const QString kNein = QStringLiteral("-");
const QString kJa = QStringLiteral("+");

// A transaction of its own unless the caller runs one already (group runs wrap many students).
class AbiTransaktion
{
public:
    // Ownership is settled once, before begin(): asked afterwards, inTransaction() could no longer
    // tell an own transaction from the caller's. A null connection owns nothing, and ok() is then
    // false.
    explicit AbiTransaktion(db::Connection *c) : m_c(c), m_eigene(c && !c->inTransaction())
    {
        if (m_eigene)
            m_aktiv = c->begin();
    }
    // Leaving the scope without a successful commit undoes an own transaction, so a method can
    // simply return or let its chain of steps fail. A joined transaction is left alone; its owner
    // decides about it.
    ~AbiTransaktion()
    {
        if (m_eigene && m_aktiv)
            m_c->rollback();
    }
    bool ok() const { return m_c && (!m_eigene || m_aktiv); }
    bool commit()
    {
        // In a joined transaction this reports success although nothing is final yet: the changes
        // last only if the caller commits.
        if (!m_eigene)
            return true;
        // A failed commit keeps m_aktiv set, so the destructor still rolls back.
        m_aktiv = !m_c->commit();
        return !m_aktiv;
    }

private:
    db::Connection *m_c;
    bool m_eigene;
    bool m_aktiv = false;
};

// Gives callers one form of null, the invalid QVariant that the UPDATE statements here bind for
// NULL.
QVariant nullWennLeer(const QVariant &v)
{
    return db::isNullValue(v) ? QVariant() : v;
}

} // namespace schuelerabiturdetail

using namespace schuelerabiturdetail;

// Whatever ends a stage, the Abitur row leaves it without a pending edit: a rule error between
// edit and post would otherwise let the next state check post half-computed values.
// A stage loads the student with the key it was given.
class TSchuelerAbitur::StufenSchluessel
{
public:
    // Keeps the earlier flag instead of assuming false, because stages nest:
    // ZwischenstandBerechnen holds one of these while AbiErgebnisBerechnen creates another. The
    // inner one must leave the flag set, or a later Lese_Daten in the outer stage could replace
    // the given key with the stored one.
    explicit StufenSchluessel(TSchuelerAbitur &abitur) : m_abitur(abitur), m_vorher(abitur.m_stufenSchluessel)
    {
        m_abitur.m_stufenSchluessel = true;
    }
    ~StufenSchluessel() { m_abitur.m_stufenSchluessel = m_vorher; }

private:
    TSchuelerAbitur &m_abitur;
    bool m_vorher;
};

// Discards an edit or insert still open when the scope ends and re-reads the row. After a
// successful post the dataset is in neither state, so the guard then does nothing and the normal
// path pays no extra read.
class TSchuelerAbitur::Zeilenschutz
{
public:
    explicit Zeilenschutz(TSchuelerAbitur &abitur) : m_abitur(abitur) {}
    ~Zeilenschutz()
    {
        db::Query *q = m_abitur.Datenquelle();
        if (!q)
            return;
        const db::DatasetState s = q->state();
        if (s == db::DatasetState::Edit || s == db::DatasetState::Insert) {
            q->cancel();
            m_abitur.zeileNeuLesen();
        }
    }

private:
    TSchuelerAbitur &m_abitur;
};

TSchuelerAbitur::TSchuelerAbitur(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

TSchuelerAbitur::~TSchuelerAbitur() = default;

// The row on display decides; the loaded ID serves only when the query is closed or empty or its
// Schueler_ID is NULL. The resets take their student from here, so the student must be loaded
// before they are called.
qint64 TSchuelerAbitur::schuelerDerZeile() const
{
    db::Query *q = Datenquelle();
    if (q && q->isActive() && !q->isEmpty())
        if (db::Field *f = q->findField(QStringLiteral("Schueler_ID")); f && !f->isNull())
            return f->value().toLongLong();
    return GeladeneID();
}

// Needed after direct SQL updates: the open dataset would go on showing the values from before
// them.
void TSchuelerAbitur::zeileNeuLesen()
{
    oeffnenMitID(GeladeneID());
}

void TSchuelerAbitur::faecherNeuLesen(qint64 schuelerID)
{
    if (!fAbiFaecher)
        return;
    // Closed first so that the load does not carry on with rows fetched before the SQL changes.
    if (db::Query *q = fAbiFaecher->Datenquelle(); q && q->isActive())
        q->close();
    fAbiFaecher->Lese_Daten(schuelerID);
}

QString TSchuelerAbitur::pruefOrdnungLesen(qint64 s_id) const
{
    // The current student's from the list row; another student's (group runs) from his section
    // of the school's current term.
    TSchueler *schueler = Schueler();
    if (schueler && schueler->ID == s_id)
        if (db::Query *liste = schueler->Datenquelle(); liste && liste->isActive())
            if (db::Field *po = liste->findField(QStringLiteral("PruefOrdnung")))
                return po->asString();
    // Also reached for the current student when the list is closed or lacks the field. Of several
    // sections in the term the first by WechselNr counts; without any section the key comes back
    // empty, which the stages refuse as an argument.
    db::Query *q = Datenquelle();
    const QVariant v =
        q->connection()->scalar(QStringLiteral("SELECT PruefOrdnung FROM SchuelerLernabschnittsdaten "
                                               "WHERE Schueler_ID=? AND Schuljahresabschnitts_ID=? "
                                               "ORDER BY WechselNr"),
                                {s_id, EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0});
    return v.toString();
}

// Loads the student's row and creates it when there is none, then loads the subject rows. For a
// student already shown, the row and the key stay as they are and only the subject rows are loaded
// again.
void TSchuelerAbitur::Lese_Daten(qint64 s_id)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    TSchueler *schueler = Schueler();
    const bool neu = !ZeigtID(s_id);
    // A new student's row, grade levels and subject rows under one lock of the file, up to a write
    // or a message; rows in edit are posted as they close, so then each statement locks on its own.
    const auto bearbeitet = [](const db::Query *d) {
        return d && (d->state() == db::DatasetState::Edit || d->state() == db::DatasetState::Insert);
    };
    // A null connection stands for "no bracket". It is passed when the student is already shown or
    // when either dataset has an edit that closing would post.
    db::ReadBracket lesen(neu && !bearbeitet(q) &&
                                  !bearbeitet(fAbiFaecher ? fAbiFaecher->Datenquelle() : nullptr)
                              ? q->connection()
                              : nullptr);
    if (neu) {
        // Inside a stage the caller's key must survive the load; only outside one is it taken from
        // the student's data.
        if (!m_stufenSchluessel)
            fPrfOrdnung = pruefOrdnungLesen(s_id);
        TSchuelerAbhaengigeDaten::Lese_Daten(s_id);
        // With LoescheTotal set the method ends before the insert below, so no new row is created
        // for the student, and the subject rows are not loaded either.
        if (schueler && schueler->LoescheTotal)
            return;
        if (q->isActive() && q->isEmpty()) {
            // The read lock has to go before the append, which writes.
            lesen.end();
            // Covers a failed post: the half-made row is cancelled and the query reopened instead
            // of staying in insert state.
            Zeilenschutz schutz(*this);
            if (q->append()) {
                q->fieldByName(QStringLiteral("Schueler_ID"))->setValue(s_id);
                // NULL rather than "-", since nothing has been decided about admission or the exam
                // yet; BesondereLernleistung is a plain yes/no flag and starts at "-".
                q->fieldByName(QStringLiteral("Zugelassen"))->setValue(QVariant());
                q->fieldByName(QStringLiteral("PruefungBestanden"))->setValue(QVariant());
                q->fieldByName(QStringLiteral("BesondereLernleistung"))->setValue(kNein);
                q->post();
            }
        }
    } else if (schueler && schueler->LoescheTotal) {
        return;
    }
    if (fAbiFaecher)
        fAbiFaecher->Lese_Daten(s_id);
}

// A closed query, a missing row and an unknown field all give an invalid value. Callers rely on
// that: it reads as an empty text, which is not "+", or as the number 0.
QVariant TSchuelerAbitur::Wert(const QString &feld) const
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return {};
    db::Field *f = q->findField(feld);
    return f ? f->value() : QVariant();
}

bool TSchuelerAbitur::ausfuehren(const QString &sql, const QVariantList &werte)
{
    // A group run's kept statement first; when it fails the ordinary way runs and reports.
    db::Connection *c = Datenquelle() ? Datenquelle()->connection() : nullptr;
    if (c && fAbiFaecher && fAbiFaecher->Gruppenlauf.ausfuehren(*c, sql, werte))
        return true;
    if (execute(sql, werte))
        return true;
    // Kept so that the caller can show the database's text later, as AbiErgebnisBerechnen does
    // through stufeBeenden.
    m_meldung = LastMessage();
    return false;
}

// Returns false in every case so that a stage can record, show and fail in a single return
// statement. With fShowMsg off the text is still kept in m_meldung.
bool TSchuelerAbitur::stufeBeenden(const QString &meldung)
{
    m_meldung = meldung;
    if (fShowMsg && !meldung.isEmpty())
        util::MessageDialog(meldung, util::mtError, util::mbOK);
    return false;
}

void TSchuelerAbitur::fertig()
{
    if (fShowMsg)
        ui::ShowTimedMessage(QStringLiteral("Fertig"), tmtInformation, 3);
}

// Puts the rule text into the shared buffer and the parser. Family, regulation key and rule key
// must match exactly; an empty group accepts any AbiFach. Each call replaces the rule loaded
// before, so a rule has to be evaluated before the next one is loaded.
bool TSchuelerAbitur::regelLaden(const QString &familie, const QString &gruppe, const QString &krz)
{
    QStringList &puffer = Regelpuffer();
    // Cleared before the search, so that a miss leaves an empty rule and not the text of the
    // previous one.
    puffer.clear();
    bool gefunden = false;
    db::MemTable *infos = rest::DM_REST ? rest::DM_REST->mtblAbiInfos : nullptr;
    if (infos && infos->isActive()) {
        // Compared row by row: the regulation key comes from the student record.
        db::Field *fB = infos->fieldByName(QStringLiteral("Bedingung"));
        db::Field *fP = infos->fieldByName(QStringLiteral("PrfOrdnung"));
        db::Field *fF = infos->fieldByName(QStringLiteral("AbiFach"));
        db::Field *fK = infos->fieldByName(QStringLiteral("AbiInfoKrz"));
        db::Field *fT = infos->fieldByName(QStringLiteral("AbiInfoText"));
        // The first matching row wins; the loop ends there even if further rows would match, which
        // makes the row order matter when the group is empty.
        for (infos->first(); !infos->eof() && !gefunden; infos->next()) {
            if (fB->asString() == familie && fP->asString() == fPrfOrdnung && fK->asString() == krz &&
                (gruppe.isEmpty() || fF->asString() == gruppe)) {
                gefunden = true;
                puffer = fT->asString().split(QLatin1Char('\n'));
            }
        }
    }
    // Done on a miss as well, so the parser does not keep the lines of an earlier rule.
    if (formula::TExParser *parser = SchuelerParser())
        parser->AssignExpressionLines(puffer);
    return gefunden;
}

// The return value only says whether the stage may go on; the answer of the rule is in wert. False
// means that evaluation failed and the message has already been recorded, so callers just return.
bool TSchuelerAbitur::sqlRegel(const QString &familie, const QString &gruppe, const QString &krz,
                               qint64 schuelerID, double &wert)
{
    wert = 0;
    if (!regelLaden(familie, gruppe, krz))
        return true; // no rule row: 0, read as "no"
    db::Query *q = Datenquelle();
    const TRegelErgebnis e = SQLRegelAuswerten(*q->connection(), Regelpuffer(), schuelerID, krz);
    if (!e.ok)
        return stufeBeenden(e.meldung);
    wert = e.wert;
    return true;
}

// For rules computed from passed arguments instead of the student's records. Unlike in sqlRegel,
// the result of regelLaden is not looked at: without a rule row the evaluation itself decides
// whether there is a value.
bool TSchuelerAbitur::formelRegel(const QString &familie, const QString &gruppe, const QString &krz,
                                  const std::vector<formula::Variant> &argumente, double &wert)
{
    wert = 0;
    regelLaden(familie, gruppe, krz);
    const TRegelErgebnis e = RegelAuswerten(krz, argumente);
    if (!e.ok)
        return stufeBeenden(e.meldung);
    wert = e.wert;
    return true;
}

// Resets all results and rebuilds the subject rows from the grades. Progress is reported as 0, 1,
// 2 and 3 of 3: before loading, before the reset, before the rebuild and at the end. An early
// failure leaves the later steps unreported.
bool TSchuelerAbitur::DatenAktualisieren(qint64 s_id, const QString &PrfOrdnung, bool inGruppe,
                                         const Fortschritt &fortschritt)
{
    m_meldung.clear();
    if (PrfOrdnung.isEmpty() || !Datenquelle())
        return false;
    constexpr int stufen = 3;
    const auto melden = [&fortschritt](int schritt) {
        if (fortschritt)
            fortschritt(schritt, stufen);
    };
    melden(0);
    fPrfOrdnung = PrfOrdnung;
    // Has to stand before Lese_Daten, which would otherwise overwrite the key just set when the
    // student is new.
    StufenSchluessel schluessel(*this);
    // Set before the reset because zuruecksetzen reads this flag to decide whether to reload the
    // datasets. It keeps its value after the method returns.
    if (fAbiFaecher)
        fAbiFaecher->fGruppenProzess = inGruppe;
    if (inGruppe) {
        // Group processing reloads afterwards: the row only has to exist, nothing is shown.
        if (!zeileSicherstellen(s_id))
            return false;
    } else {
        Lese_Daten(s_id);
    }
    melden(1);
    // The project topic is cleared too, since the rebuild below writes it again.
    if (!zuruecksetzen(s_id, true))
        return false;
    melden(2);
    bool ok = true;
    if (fAbiFaecher) {
        if (inGruppe)
            fAbiFaecher->slAbiJG.clear(); // the grade levels depend on the student's branch
        ok = fAbiFaecher->Aktualisiere_Daten(s_id, PrfOrdnung);
        if (!inGruppe)
            zeileNeuLesen(); // the rebuild wrote the project topic and the deficits
    }
    if (ok)
        fertig();
    melden(stufen);
    return ok;
}

// The lifetime of this object is the group run: statements and catalogue are kept from here to the
// destructor, which also ends the run on an early exit. Without a subject object it does nothing.
TSchuelerAbitur::Gruppenlauf::Gruppenlauf(TSchuelerAbitur &abitur) : m_abitur(abitur)
{
    if (m_abitur.fAbiFaecher)
        m_abitur.fAbiFaecher->Gruppenlauf.beginnen();
}

TSchuelerAbitur::Gruppenlauf::~Gruppenlauf()
{
    if (m_abitur.fAbiFaecher)
        m_abitur.fAbiFaecher->Gruppenlauf.beenden();
}

// Makes sure the row exists without moving the dataset to another student. The insert uses the
// same starting values as the append in Lese_Daten; the two must stay alike.
bool TSchuelerAbitur::zeileSicherstellen(qint64 s_id)
{
    db::Connection &c = *Datenquelle()->connection();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM SchuelerAbitur WHERE Schueler_ID=?");
    QVariant n;
    db::ResultSet rs;
    // The kept statement of a group run is tried first; outside a run or on failure the ordinary
    // query answers.
    if (fAbiFaecher && fAbiFaecher->Gruppenlauf.lesen(c, sql, {s_id}, rs) && !rs.rows.isEmpty())
        n = rs.rows.first().value(0);
    else
        n = c.scalar(sql, {s_id});
    // COUNT(*) yields a row even for a student without data, so an invalid value means that the
    // query failed, not that the count is 0. Inserting on it could create a second row.
    if (!n.isValid()) {
        m_meldung = c.lastErrorText();
        return false;
    }
    if (n.toInt() > 0)
        return true;
    return ausfuehren(
        QStringLiteral("INSERT INTO SchuelerAbitur (ID, Schueler_ID, Zugelassen, PruefungBestanden, "
                       "BesondereLernleistung) VALUES (?, ?, NULL, NULL, ?)"),
        {GetNeueID(), s_id, kNein});
}

bool TSchuelerAbitur::DatenZuruecksetzen(bool mit_pjk)
{
    return zuruecksetzen(schuelerDerZeile(), mit_pjk);
}

// Clears the results in both tables but leaves the course marks, Durchschnitt and Zulassung of the
// subject rows alone; BLL_Zuruecksetzen clears those as well. Both updates share one transaction,
// so a failure in the second also takes back the first.
bool TSchuelerAbitur::zuruecksetzen(qint64 sid, bool mit_pjk)
{
    const bool gruppe = fAbiFaecher && fAbiFaecher->fGruppenProzess;
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    AbiTransaktion t(q->connection());
    bool ok = t.ok();
    // Each step runs only if the ones before it succeeded; once ok is false, commit is skipped and
    // the destructor of t rolls back an own transaction.
    ok = ok &&
         ausfuehren(QStringLiteral("UPDATE SchuelerAbitur SET Zugelassen=NULL, SummeGK=NULL, SummeLK=NULL, "
                                   "PruefungBestanden=NULL, Note=NULL, GesamtPunktzahl=NULL, "
                                   "Notensprung=NULL, FehlendePunktzahl=NULL, AnzRelLK=NULL, "
                                   "AnzRelGK=NULL, AnzDefLK=NULL, AnzDefGK=NULL, SummenOK=NULL, "
                                   "Schuljahresabschnitts_ID=NULL, Kurse_I=NULL, Punktsumme_I=NULL, "
                                   "Defizite_I=NULL, LK_Defizite_I=NULL, Punktsumme_II=NULL, "
                                   "Defizite_II=NULL, LK_Defizite_II=NULL, FA_Punkte=NULL, "
                                   "FA_Fach=NULL, Durchschnitt_I=NULL") +
                        (mit_pjk ? QStringLiteral(", Thema_PJK=NULL") : QString()) +
                        QStringLiteral(" WHERE Schueler_ID=?"),
                    {sid});
    ok = ok &&
         ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis=NULL, Zwischenstand=NULL, "
                                   "MdlPflichtPruefung=?, MdlFreiwPruefung=?, MdlBestPruefung=?, "
                                   "MdlPruefErgebnis=NULL, MdlPruefFolge=NULL, AbiErgebnis=NULL "
                                   "WHERE Schueler_ID=?"),
                    {kNein, kNein, kNein, sid});
    ok = ok && t.commit();
    // In a group run the dataset may show a different student and reloading for each one would be
    // wasted; otherwise both views are refreshed.
    if (!gruppe) {
        zeileNeuLesen();
        if (fAbiFaecher)
            if (db::Query *f = fAbiFaecher->Datenquelle(); f && f->isActive())
                faecherNeuLesen(sid);
    }
    // ausfuehren has already set the message when a statement failed; this fills it for a begin or
    // commit that failed.
    if (!ok && m_meldung.isEmpty())
        m_meldung = q->connection()->lastErrorText();
    return ok;
}

// Takes back the exam outcome of the student, but in the subject table only for the row the cursor
// stands on. A valid PrfPkt also becomes that row's written exam result, or clears it when the
// value counts as null.
bool TSchuelerAbitur::ZwischenstandZuruecksetzen(const QVariant &PrfPkt)
{
    const qint64 sid = schuelerDerZeile();
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    // -1 means that there is no current subject row; the subject update and the later
    // repositioning are then skipped.
    qint64 fachZeile = -1;
    db::Query *fq = fAbiFaecher ? fAbiFaecher->Datenquelle() : nullptr;
    if (fq && fq->isActive() && !fq->isEmpty())
        fachZeile = fq->fieldByName(QStringLiteral("ID"))->value().toLongLong();
    AbiTransaktion t(q->connection());
    bool ok = t.ok();
    ok = ok && ausfuehren(QStringLiteral("UPDATE SchuelerAbitur SET PruefungBestanden=NULL, Note=NULL, "
                                         "GesamtPunktzahl=NULL, Notensprung=NULL, FehlendePunktzahl=NULL "
                                         "WHERE Schueler_ID=?"),
                          {sid});
    if (ok && fachZeile >= 0) {
        // Without points the written exam result stays: the stage that follows needs all of them.
        const bool mitPunkten = PrfPkt.isValid();
        // The order must follow the question marks in the statement assembled below: three flags,
        // the points if given, the row ID last. That makes five values with points and four
        // without.
        QVariantList werte{kNein, kNein, kNein};
        if (mitPunkten)
            werte << nullWennLeer(PrfPkt);
        werte << fachZeile;
        ok = ausfuehren(
            QStringLiteral("UPDATE SchuelerAbiFaecher SET Zwischenstand=NULL, MdlPflichtPruefung=?, "
                           "MdlFreiwPruefung=?, MdlBestPruefung=?, MdlPruefErgebnis=NULL, "
                           "MdlPruefFolge=NULL, AbiErgebnis=NULL") +
                (mitPunkten ? QStringLiteral(", AbiPruefErgebnis=?") : QString()) +
                QStringLiteral(" WHERE ID=?"),
            werte);
    }
    ok = ok && t.commit();
    zeileNeuLesen();
    if (fq && fq->isActive()) {
        faecherNeuLesen(sid);
        // The reload loses the position, so the cursor is put back on the row the user was on.
        if (fachZeile >= 0 && fq->isActive())
            fq->locate(QStringLiteral("ID"), fachZeile);
    }
    return ok;
}

// The wider reset: besides the results it empties Durchschnitt and Zulassung and sets the four
// half-year marks to "-", so the choice of courses has to be made anew.
bool TSchuelerAbitur::BLL_Zuruecksetzen(qint64 s_ID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    AbiTransaktion t(q->connection());
    bool ok = t.ok();
    ok = ok &&
         ausfuehren(QStringLiteral("UPDATE SchuelerAbitur SET Zugelassen=NULL, SummeGK=NULL, SummeLK=NULL, "
                                   "PruefungBestanden=NULL, Note=NULL, GesamtPunktzahl=NULL, "
                                   "Notensprung=NULL, FehlendePunktzahl=NULL, AnzRelLK=NULL, "
                                   "AnzRelGK=NULL, AnzDefLK=NULL, AnzDefGK=NULL, SummenOK=NULL, "
                                   "Jahr=NULL, Abschnitt=NULL, Kurse_I=NULL, Punktsumme_I=NULL, "
                                   "Defizite_I=NULL, LK_Defizite_I=NULL, Punktsumme_II=NULL, "
                                   "Defizite_II=NULL, LK_Defizite_II=NULL WHERE Schueler_ID=?"),
                    {s_ID});
    // This also removes every course mark.
    ok = ok &&
         ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET AbiPruefErgebnis=NULL, Zwischenstand=NULL, "
                                   "Durchschnitt=NULL, Zulassung=NULL, MdlPflichtPruefung=?, "
                                   "MdlFreiwPruefung=?, MdlBestPruefung=?, MdlPruefErgebnis=NULL, "
                                   "MdlPruefFolge=NULL, AbiErgebnis=NULL, R12_1=?, R12_2=?, R13_1=?, "
                                   "R13_2=? WHERE Schueler_ID=?"),
                    {kNein, kNein, kNein, kNein, kNein, kNein, kNein, s_ID});
    ok = ok && t.commit();
    // The student may be a different one from the one on display, whose row need not be read
    // again.
    if (ZeigtID(s_ID))
        zeileNeuLesen();
    return ok;
}

// Adds up the missed hours of the sections in the final upper-school level that carry
// SemesterWertung "+", and stores the total and the unexcused part. Schools with more than one
// level per year split that level into SII-3a and SII-3b, and both count.
bool TSchuelerAbitur::FehlStundenBerechnen(qint64 s_ID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    db::Connection &c = *q->connection();
    const bool zweiJeJahr = EigeneSchuleObj && EigeneSchuleObj->AnzJGS_Jahr() > 1;
    const QString sql =
        QStringLiteral(
            "SELECT SUM(A.SumFehlStd) AS SFehlStd, SUM(A.SumFehlStdU) AS SFehlStdU FROM "
            "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=? AND ") +
        (zweiJeJahr ? QStringLiteral("J.SekStufe IN (?, ?)") : QStringLiteral("J.SekStufe=?")) +
        QStringLiteral(" AND A.Jahrgang_ID=J.ID AND A.SemesterWertung=?");
    // Same order as the question marks: student, one or two levels, then the "+" for
    // SemesterWertung.
    QVariantList werte{s_ID};
    if (zweiJeJahr)
        werte << QStringLiteral("SII-3a") << QStringLiteral("SII-3b");
    else
        werte << QStringLiteral("SII-3");
    werte << kJa;
    db::ResultSet rs;
    if (!c.select(sql, rs, werte)) {
        m_meldung = c.lastErrorText();
        return false;
    }
    // SUM over no sections gives NULL, which toInt turns into 0, so a student without matching
    // sections gets 0 and 0 written.
    const QVariantList zeile = rs.rows.isEmpty() ? QVariantList() : rs.rows.first();
    const int fehl = zeile.value(0).toInt();
    const int unent = zeile.value(1).toInt();
    const bool ok =
        ausfuehren(QStringLiteral("UPDATE SchuelerAbitur SET FehlStd=?, uFehlStd=? WHERE Schueler_ID=?"),
                   {fehl, unent, s_ID});
    if (ZeigtID(s_ID))
        zeileNeuLesen();
    return ok;
}

// Removes the subject rows first and the Abitur row second, under one transaction. If the first
// deletion fails, the second is not tried.
bool TSchuelerAbitur::AlleZeilenLoeschen(qint64 schuelerID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    AbiTransaktion t(q->connection());
    bool ok = t.ok();
    ok = ok && (fAbiFaecher ? fAbiFaecher->AlleZeilenLoeschen(schuelerID)
                            : ausfuehren(QStringLiteral("DELETE FROM SchuelerAbiFaecher WHERE Schueler_ID=?"),
                                         {schuelerID}));
    ok = ok && ausfuehren(QStringLiteral("DELETE FROM SchuelerAbitur WHERE Schueler_ID=?"), {schuelerID});
    return ok && t.commit();
}

// Brings the extra subject row into line with its flag: inserted when the flag is "+", deleted
// otherwise. Typ is the statistics code of the subject, and its second character becomes the
// AbiFach, so "*B" gives "B"; this is why shorter codes are refused.
bool TSchuelerAbitur::BLL_FAB_AEndern(const QString &Typ)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || Typ.size() < 2)
        return false;
    db::Connection &c = *q->connection();
    db::ResultSet fach;
    if (!c.select(
            QStringLiteral("SELECT ID, FachKrz FROM EigeneSchule_Faecher WHERE StatistikKrz=? ORDER BY ID"),
            fach, {Typ}) ||
        fach.rows.isEmpty())
        return false;
    // Several subjects can share the code; the one with the lowest ID is used, for inserting and
    // deleting alike.
    const qint64 fachID = fach.rows.first().value(0).toLongLong();
    const QString fachKrz = fach.rows.first().value(1).toString();
    // Only the special learning achievement has its flag in the table; a Facharbeit flag the
    // schema lacks counts as not set and changes nothing.
    db::Field *flag = q->findField(Typ == QLatin1String("*B") ? QStringLiteral("BesondereLernleistung")
                                                              : QStringLiteral("Facharbeit"));
    if (!flag)
        return false;
    const qint64 sid = schuelerDerZeile();
    bool ok = true;
    if (flag->asString() == kJa) {
        // One row per subject: a second call adds nothing.
        const bool vorhanden = c.scalar(QStringLiteral("SELECT COUNT(*) FROM SchuelerAbiFaecher WHERE "
                                                       "Schueler_ID=? AND Fach_ID=?"),
                                        {sid, fachID})
                                   .toInt() > 0;
        if (!vorhanden) {
            const qint64 neu = fAbiFaecher ? fAbiFaecher->GetNeueID() : GetNeueID();
            ok = ausfuehren(
                QStringLiteral("INSERT INTO SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, FachKrz, "
                               "AbiFach, R12_1, R12_2, R13_1, R13_2, Durchschnitt) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
                {neu, sid, fachID, fachKrz, Typ.mid(1, 1), kNein, kNein, kNein, kNein});
        }
    } else if (q->state() != db::DatasetState::Insert) {
        ok = ausfuehren(QStringLiteral("DELETE FROM SchuelerAbiFaecher WHERE Schueler_ID=? AND Fach_ID=?"),
                        {sid, fachID});
    }
    faecherNeuLesen(sid);
    return ok;
}

// Decides on admission. A rule that cannot be evaluated ends the stage with false and the row
// stays reset. A rule that answers "no" is a normal outcome: the sums and counts are stored with
// Zugelassen "-" and the method returns true.
bool TSchuelerAbitur::ZulassungBerechnen(qint64 s_id, const QString &PrfOrdnung)
{
    m_meldung.clear();
    if (PrfOrdnung.isEmpty())
        return false;
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    AbiInfosHolen();
    fPrfOrdnung = PrfOrdnung;
    StufenSchluessel schluessel(*this);
    Lese_Daten(s_id);
    Zeilenschutz schutz(*this);
    struct Aufraeumen
    {
        TSchuelerAbitur &a;
        ~Aufraeumen()
        {
            if (a.fAbiFaecher)
                a.fAbiFaecher->Automatic = false;
            Regelpuffer().clear();
        }
    };
    // Has to follow Lese_Daten, because the reset takes its student from the loaded row.
    if (!DatenZuruecksetzen(true))
        return false;
    if (!fAbiFaecher || !fAbiFaecher->ZulassungswerteBerechnen(s_id, PrfOrdnung)) {
        m_meldung = fAbiFaecher ? fAbiFaecher->RegelFehler() : QString();
        return false; // the reset stays
    }
    // Created only now, so the earlier returns do not run it. From here on, each exit switches
    // Automatic off and empties the shared rule buffer.
    Aufraeumen aufraeumen{*this};
    const QString abi = QStringLiteral("ABI");

    // Every rule is evaluated before the row goes into edit.
    double vL = 0, vG = 0;
    if (!sqlRegel(abi, QStringLiteral("L"), QStringLiteral("ZulBerSumme"), s_id, vL) ||
        !sqlRegel(abi, QStringLiteral("G"), QStringLiteral("ZulBerSumme"), s_id, vG))
        return false;
    const double zulGK = fAbiFaecher->fAnzZulGK, zulLK = fAbiFaecher->fAnzZulLK;
    const double defGK = fAbiFaecher->fAnzDefGK, defLK = fAbiFaecher->fAnzDefLK;

    bool weiter = true;
    double wert = 0;
    // The third and fourth Abitur subjects are checked in turn. The first negative answer ends the
    // loop and, through weiter, skips the three formula rules.
    for (const char *gruppe : {"3", "4"}) {
        if (!sqlRegel(abi, QString::fromLatin1(gruppe), QStringLiteral("AnzahlMarkiertOK"), s_id, wert))
            return false;
        if (!RegelPositiv(wert)) {
            weiter = false;
            // The chain stops here; the row is still written, not admitted.
            m_meldung = QStringLiteral("Falsche Anzahl Markierter Kurse im 3. oder 4. AbiturFach");
            if (fShowMsg)
                util::MessageDialog(m_meldung, util::mtError, util::mbOK);
            break;
        }
    }
    // Invalid stands for "rule not reached", and the column is then not written. Example:
    // AnzRelKurse says yes and AnzDefKurse says no; AnzRelOK is stored, SummenOK is left out and
    // Zugelassen becomes "-".
    QVariant anzRelOK, summenOK;
    QString zugelassen = kNein;
    if (weiter) {
        if (!formelRegel(abi, QStringLiteral("A"), QStringLiteral("AnzRelKurse"), {zulGK, zulLK}, wert))
            return false;
        anzRelOK = RegelGerundet(wert);
        weiter = RegelPositiv(wert);
    }
    if (weiter) {
        if (!formelRegel(abi, QStringLiteral("A"), QStringLiteral("AnzDefKurse"), {defGK, defLK}, wert))
            return false;
        weiter = RegelPositiv(wert);
    }
    if (weiter) {
        if (!formelRegel(abi, QStringLiteral("A"), QStringLiteral("ZulEntscheIDung"), {vG, vL}, wert))
            return false;
        // One rule value serves twice: as the yes/no decision and, rounded, as the content of
        // SummenOK.
        zugelassen = RegelPositiv(wert) ? kJa : kNein;
        summenOK = RegelGerundet(wert);
    }

    // The reset and the subject calculation worked on the tables, so the edit has to start from
    // freshly read values. A missing row or a refused edit ends the stage with a message.
    zeileNeuLesen();
    if (!q->isActive() || q->isEmpty() || !q->edit())
        return stufeBeenden(QStringLiteral("Die Abiturdaten des Schülers konnten nicht bearbeitet werden."));
    const auto setze = [q](const char *feld, const QVariant &v) {
        q->fieldByName(QString::fromLatin1(feld))->setValue(v);
    };
    setze("SummeGK", RegelGerundet(vG));
    setze("SummeLK", RegelGerundet(vL));
    setze("AnzRelLK", fAbiFaecher->fAnzZulLK);
    setze("AnzRelGK", fAbiFaecher->fAnzZulGK);
    setze("AnzDefLK", fAbiFaecher->fAnzDefLK);
    setze("AnzDefGK", fAbiFaecher->fAnzDefGK);
    if (anzRelOK.isValid())
        setze("AnzRelOK", anzRelOK);
    if (summenOK.isValid())
        setze("SummenOK", summenOK);
    setze("Zugelassen", zugelassen);
    // If the post fails and the row is still in edit, Zeilenschutz cancels it on return.
    if (!q->post())
        return stufeBeenden(
            QStringLiteral("Die Zulassung konnte nicht gespeichert werden: %1").arg(q->lastError()));
    zeileNeuLesen();
    fertig();
    return true;
}

// Computes the intermediate result of each subject, lets the subject object test the oral exams,
// and then calls AbiErgebnisBerechnen with mitbest false, which stores points and grade but no
// pass decision. Returns false without a message for a student who is not admitted.
bool TSchuelerAbitur::ZwischenstandBerechnen(qint64 s_id, const QString &PrfOrdnung)
{
    m_meldung.clear();
    if (PrfOrdnung.isEmpty() || !Datenquelle())
        return false;
    fPrfOrdnung = PrfOrdnung;
    StufenSchluessel schluessel(*this);
    Lese_Daten(s_id);
    Zeilenschutz schutz(*this);
    ZwischenstandZuruecksetzen();
    if (Wert(QStringLiteral("Zugelassen")).toString() != kJa || !fAbiFaecher)
        return false;
    bool ok = fAbiFaecher->ZwischenstandFaecherBerechnen(s_id, PrfOrdnung);
    if (ok) {
        fAbiFaecher->Automatic = true;
        fAbiFaecher->MdlPruefungenAuswirkungenTesten(true);
        ok = AbiErgebnisBerechnen(s_id, PrfOrdnung, false);
        if (ok)
            fertig();
    } else {
        m_meldung = fAbiFaecher->RegelFehler();
    }
    // Reached on success and on failure, so that column access and Automatic end up the same
    // either way.
    fAbiFaecher->ZugriffSetzen(true, false);
    fAbiFaecher->Automatic = false;
    return ok;
}

// Computes total points, grade and the points to the next grade from the subject results and the
// sums stored at admission. With mitbest the pass decision is stored too and, on a pass, the
// leaving qualification is set. The student must already be admitted.
bool TSchuelerAbitur::AbiErgebnisBerechnen(qint64 s_id, const QString &PrfOrdnung, bool mitbest)
{
    if (PrfOrdnung.isEmpty() || !Datenquelle() || !fAbiFaecher)
        return false;
    fPrfOrdnung = PrfOrdnung;
    StufenSchluessel schluessel(*this);
    Lese_Daten(s_id);
    AbiInfosHolen();
    if (Wert(QStringLiteral("Zugelassen")).toString() != kJa)
        return false;
    Zeilenschutz schutz(*this);
    // Runs on each exit below, including a failed rule, so Automatic does not stay on after the
    // stage.
    struct Aufraeumen
    {
        TSchuelerAbiFaecher &f;
        ~Aufraeumen()
        {
            f.ZugriffSetzen(true, false);
            f.Automatic = false;
        }
    } aufraeumen{*fAbiFaecher};

    // Without the pass decision the oral results need not be complete.
    fAbiFaecher->Automatic = !mitbest;
    const bool endstand = fAbiFaecher->EndstandBerechnen(s_id, PrfOrdnung);
    fAbiFaecher->Automatic = true;
    if (!endstand) {
        m_meldung = fAbiFaecher->RegelFehler();
        return false;
    }
    const QString abi = QStringLiteral("ABI");
    // Only the two rules counting courses differ for a student with a special learning
    // achievement; the other rules come from the ABI family.
    const QString familie = fAbiFaecher->HatBesondereLernleistung(s_id) ? QStringLiteral("BLL") : abi;
    double a = 0, b = 0, c = 0;
    if (!sqlRegel(familie, {}, QStringLiteral("AnzKurseMinPKt"), s_id, a) ||
        !sqlRegel(familie, {}, QStringLiteral("AnzLKurseMinPKt"), s_id, b) ||
        !sqlRegel(abi, {}, QStringLiteral("SummeGesErg"), s_id, c))
        return false;
    // The formulas get whole numbers. Mind the order in PruefBest: the result of AnzLKurseMinPKt
    // comes first, then AnzKurseMinPKt, then the point sum.
    const int ai = RegelGerundet(a), bi = RegelGerundet(b), ci = RegelGerundet(c);

    double wert = 0;
    if (!formelRegel(abi, {}, QStringLiteral("PruefBest"), {bi, ai, ci}, wert))
        return false;
    const bool bestanden = RegelPositiv(wert);
    // These sums were stored by ZulassungBerechnen; a NULL counts as 0.
    const int summeGK = Wert(QStringLiteral("SummeGK")).toInt();
    const int summeLK = Wert(QStringLiteral("SummeLK")).toInt();
    if (!formelRegel(abi, {}, QStringLiteral("GesPunktZahl"), {summeGK, summeLK, ci}, wert))
        return false;
    const int gesamt = RegelGerundet(wert);
    if (!formelRegel(abi, {}, QStringLiteral("GesNote"), {gesamt}, wert))
        return false;
    const QString note = RegelErsteDreiZeichen(wert);
    // The grade text is written with a decimal comma whatever the process locale; read it so.
    bool gelesen = false;
    // A grade text of "2,3" becomes 2.3 here, whereas a locale with a decimal point would reject
    // it. Unreadable text enters the next rule as 0.
    double noteZahl = QLocale(QLocale::German, QLocale::Germany).toDouble(note, &gelesen);
    if (!gelesen)
        noteZahl = 0;
    if (!formelRegel(abi, {}, QStringLiteral("Notensprung"), {noteZahl}, wert))
        return false;
    const int sprung = RegelGerundet(wert);

    QString sql = QStringLiteral("UPDATE SchuelerAbitur SET PruefungBestanden=?, GesamtPunktzahl=?, Note=?, "
                                 "Notensprung=?, FehlendePunktzahl=? WHERE Schueler_ID=?");
    // Without mitbest the column is set to NULL, so an earlier pass decision does not outlive a
    // new intermediate result.
    const QVariant pruefung = mitbest ? QVariant(bestanden ? kJa : kNein) : QVariant();
    const QVariant sprungWert = sprung < 1 ? QVariant() : QVariant(sprung);
    // The rule gives the point total at which the next grade starts. With 700 from the rule and
    // 690 reached, 700 and 10 are stored; a value below 1 means there is no such step, and both
    // columns become NULL.
    const QVariant fehlend = sprung < 1 ? QVariant() : QVariant(sprung - gesamt);
    const bool ok = ausfuehren(sql, {pruefung, gesamt, note, sprungWert, fehlend, s_id});
    zeileNeuLesen();
    if (!ok)
        return stufeBeenden(m_meldung);

    if (mitbest) {
        if (bestanden && rest::DM_REST) {
            db::ResultSet rs;
            db::Connection &con = *Datenquelle()->connection();
            con.select(QStringLiteral("SELECT S.Jahrgang_ID, J.ASDJahrgang FROM Schueler S LEFT JOIN "
                                      "EigeneSchule_Jahrgaenge J ON J.ID=S.Jahrgang_ID WHERE S.ID=?"),
                       rs, {s_id});
            // If the read yields no row, the values default to an empty grade level and ID 0.
            const QVariantList zeile = rs.rows.isEmpty() ? QVariantList() : rs.rows.first();
            AbschlussAusOptionenSetzen(con, *rest::DM_REST->mtblPruefOrd_Optionen, PrfOrdnung, abi,
                                       zeile.value(1).toString(), s_id, zeile.value(0).toLongLong(),
                                       EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0);
        }
        // Shown only with mitbest; otherwise ZwischenstandBerechnen reports completion itself, and
        // the user would see the notice twice.
        fertig();
    }
    return true;
}

// The initialiser runs before main and enters two functions under the name "Abitur": one creates
// the object, the other connects it once the graph of student objects is there.
[[maybe_unused]] static const bool kSchuelerAbiturRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("Abitur"),
    {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
         return std::make_unique<TSchuelerAbitur>(query);
     },
     [](TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &graph) {
         auto &abitur = static_cast<TSchuelerAbitur &>(objekt);
         // Null when the graph has no such entry or it is of another type. The object then stays
         // without subject rows, which is why its methods test fAbiFaecher before using it.
         abitur.fAbiFaecher = dynamic_cast<TSchuelerAbiFaecher *>(graph.value(QStringLiteral("AbiFaecher")));
         if (!abitur.fAbiFaecher)
             return;
         // The callbacks hold a plain pointer, so the subject object must not call them once this
         // object is gone. They read key and message flag at the time of the call and thus follow
         // later changes.
         TSchuelerAbitur *a = &abitur;
         abitur.fAbiFaecher->Abitur.pruefOrdnung = [a] { return a->fPrfOrdnung; };
         abitur.fAbiFaecher->Abitur.meldungenZeigen = [a] { return a->fShowMsg; };
         abitur.fAbiFaecher->Abitur.abiturNeuLesen = [a](qint64 schuelerID) {
             // Reopens only for the student on display and only in Browse state, so that a pending
             // edit is not closed underneath the user.
             if (a->ZeigtID(schuelerID))
                 if (db::Query *q = a->Datenquelle(); q && q->state() == db::DatasetState::Browse) {
                     q->close();
                     q->open();
                 }
         };
     },
     {}});
