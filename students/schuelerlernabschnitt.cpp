/*
 * Loads the sections of one student, chooses the one to show and makes grades, remarks and
 * absences follow it. Lese_Daten opens the rows and finds or creates the wanted section;
 * DoAfterScroll then passes its ID on, and also runs as a hook when the row changes. The term last
 * shown is kept in the settings, so the next student opens in the same one. Posting completes
 * derived fields and reads the student list again where it is affected. The bulk operations write
 * SQL directly inside a transaction, so the dataset events do not run for them.
 */
#include "students/schuelerlernabschnitt.h"

#include <QStringList>
#include <memory>
#include <optional>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/util/messagedialog.h"
#include "signin/settings.h"
#include "students/abschnittsfelder.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "students/schuelerleistung.h"
#include "students/schuelerobjekte.h"

namespace {

db::Field *laFeld(db::Dataset *d, const char *name)
{
    return d ? d->findField(QString::fromLatin1(name)) : nullptr;
}

// A missing column looks the same as a field without a value, so optional columns need no test of
// their own.
QVariant laWert(db::Dataset *d, const char *name)
{
    db::Field *f = laFeld(d, name);
    return f ? f->value() : QVariant();
}

QString laText(db::Dataset *d, const char *name)
{
    db::Field *f = laFeld(d, name);
    return f ? f->asString() : QString();
}

// Counts NULL, invalid and empty text as empty, but not a key of 0, since its text is "0".
bool laLeer(const QVariant &v)
{
    return v.isNull() || !v.isValid() || v.toString().isEmpty();
}

// Enables the controls again on every way out.
struct laControlsGuard
{
    db::Dataset *d;
    explicit laControlsGuard(db::Dataset *ds) : d(ds)
    {
        // A null dataset is allowed and makes the guard do nothing.
        if (d)
            d->disableControls();
    }
    ~laControlsGuard()
    {
        if (d)
            d->enableControls();
    }
};

// Uses the caller's transaction when one is open, else its own (rolled back unless committed).
class laArbeitsgang
{
public:
    explicit laArbeitsgang(db::Connection &c)
    {
        // With a transaction of the caller open, m_own stays empty and this object neither commits
        // nor rolls back.
        if (!c.inTransaction())
            m_own.emplace(c);
    }
    bool ok() const { return !m_own || m_own->isActive(); }
    // Inside the caller's transaction this reports success without writing anything for good; the
    // commit that counts is the caller's.
    bool commit() { return !m_own || m_own->commit(); }

private:
    std::optional<db::Transaction> m_own;
};

} // namespace

TAbschnittHost &AbschnittHost()
{
    static TAbschnittHost host;
    return host;
}

TSchuelerLernAbschnitt::TSchuelerLernAbschnitt(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

TSchuelerLernAbschnitt::~TSchuelerLernAbschnitt()
{
    // The hook holds a pointer to this object and must not outlive it. The comparison with DM2
    // keeps the destructor from touching a module that has been replaced or is gone.
    if (m_dm2 && m_dm2 == DM2)
        m_dm2->hooks.lernabschnittNachScroll = nullptr;
}

void TSchuelerLernAbschnitt::DetailModulAnbinden(TDM2 *dm2)
{
    m_dm2 = dm2;
    if (!dm2)
        return;
    FehlstundenAbfrage = dm2->qryFehlStunden;
    // The lambda captures this object, which is why the destructor takes the hook out again.
    dm2->hooks.lernabschnittNachScroll = [this] { DoAfterScroll(); };
}

// Only "+" in the student's row means locked. Without a student or its dataset the section counts
// as not locked.
bool TSchuelerLernAbschnitt::Gesperrt() const
{
    TSchueler *s = Schueler();
    if (!s || !s->Datenquelle())
        return false;
    return laText(s->Datenquelle(), "Gesperrt") == QLatin1String("+");
}

// With the stored ID at 0, the next Lese_Daten for a real student reads again. The grades have to
// forget their section too, or they would keep the rows they have loaded.
void TSchuelerLernAbschnitt::Reset()
{
    fS_ID = 0;
    if (fLeistung)
        fLeistung->Reset();
}

bool TSchuelerLernAbschnitt::ZustandPruefen()
{
    // The section page reads the next section's absences anew, which would drop a pending one.
    if (!Automatic && FehlstundenAbfrage && FehlstundenAbfrage->isActive() &&
        !FehlstundenAbfrage->checkBrowseMode())
        return false;
    // Reached only once pending absences are settled; an automatic run skips them and comes
    // straight here.
    return TSchuelerAbhaengigeDaten::ZustandPruefen();
}

void TSchuelerLernAbschnitt::setAktiv(bool on)
{
    if (on == fAktiv)
        return;
    fAktiv = on;
    // Switching on brings the details in line with the current row; switching off leaves them as
    // they are.
    if (on)
        DoAfterScroll();
}

// The second argument chooses the section: a positive ID asks for that one, 0 for the main section
// of the wanted term, and a negative number only loads the rows and skips the details.
void TSchuelerLernAbschnitt::Lese_Daten(qint64 S_ID, qint64 abschn_ID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Has to come before the query is opened for another student, while the pending edits still
    // belong to the rows on screen.
    ZustandPruefen();
    TSchueler *schueler = Schueler();
    db::Dataset *sq = schueler ? schueler->Datenquelle() : nullptr;
    const bool neuLesen = !(q->isActive() && fS_ID == S_ID);
    {
        // While the controls are off, DoAfterScroll leaves out its display part, so moving through
        // rows in this block causes no flicker of hints and filters. The guard ends before the
        // closing DoAfterScroll, which then does that part once.
        laControlsGuard guard(q);
        if (neuLesen) {
            // The next student opens in the same term.
            if (q->isActive() && !q->isEmpty() && TessilSettings)
                TessilSettings->FSJA_ID = laWert(q, "Schuljahresabschnitts_ID").toInt();
            fS_ID = S_ID;
            setGeladeneID(S_ID);
            oeffnenMitID(S_ID);
        }
        // A total delete needs the rows but neither a chosen section nor details, and above all no
        // newly created section.
        if (schueler && schueler->LoescheTotal)
            return;
        if (abschn_ID < 0)
            return;

        const qint64 aktSja = laWert(sq, "Schuljahresabschnitts_ID").toLongLong();
        const qint64 gemerkt = TessilSettings ? TessilSettings->FSJA_ID : 0;
        // The remembered term wins over the student's own: with 45 remembered and 47 in the
        // student's row, 45 is wanted; with nothing remembered, 47.
        qint64 gewuenscht = gemerkt >= 1 ? gemerkt : aktSja;
        bool gefunden = false;
        const QString termKey = QStringLiteral("Schuljahresabschnitts_ID;WechselNr");
        if (abschn_ID == 0) {
            if (!q->isEmpty()) {
                // WechselNr 0 marks the main section of a term; sections replaced during the term
                // have higher numbers.
                gefunden = q->locate(termKey, QVariantList{gewuenscht, 0});
                // Falls back to the student's own term. This also changes the wanted term, so a
                // section created further down belongs to the student's own term.
                if (!gefunden && aktSja != gewuenscht) {
                    gewuenscht = aktSja;
                    gefunden = q->locate(termKey, QVariantList{gewuenscht, 0});
                }
            }
        } else {
            gefunden = q->locate(QStringLiteral("ID"), abschn_ID);
        }
        // A missing section is created when a term was asked for, or when the student has no
        // section at all. With 45 remembered and 47 the student's own, a student with sections in
        // neither gets one in 47, a student without any section one in 45.
        if (!gefunden && (abschn_ID == 0 || q->isEmpty())) {
            if (gewuenscht > 0 && schueler &&
                schueler->NeuerLernabschnitt(S_ID, gewuenscht, laWert(sq, "Status").toInt())) {
                // The rows are read again so that locate can find the section just created.
                q->close();
                q->open();
                gefunden = q->locate(termKey, QVariantList{gewuenscht, 0});
            }
        }
        // An ID that is not among the student's sections ends at the first row.
        if (!gefunden)
            q->first();
        klassenlehrerAktualisieren();
    }
    // Runs after the guard has gone, even if no row changed, because the display part was held
    // back until now.
    DoAfterScroll();
    fAktiv = true;
}

void TSchuelerLernAbschnitt::klassenlehrerAktualisieren()
{
    const QVariant klasse = laWert(Datenquelle(), "Klassen_ID");
    if (DM1 && !laLeer(klasse))
        DM1->KlassenlehrerAktualisieren(klasse.toLongLong());
}

// Hands the current section to the details first and updates the display last. It may run often,
// so the grades and absences compare IDs before they read again.
void TSchuelerLernAbschnitt::DoAfterScroll()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive())
        return;
    const QVariant id = laWert(q, "ID");
    TSchueler *schueler = Schueler();
    // Details whose page is hidden are not read, which saves queries. Without a student all count
    // as visible.
    const auto sichtbar = [&](TSchuelerDetail d) {
        return !schueler || schueler->SichtbareDetails().contains(d);
    };
    if (fLeistung && sichtbar(sdLeistung))
        fLeistung->Lese_Daten(id.toLongLong());
    if (fLeistungsBemerkung && sichtbar(sdAbschnittBem))
        fLeistungsBemerkung->Lese_Daten(id.toLongLong());
    if (FehlstundenAbfrage && sichtbar(sdFehlzeiten)) {
        // The name of the section parameter is taken from the query itself; a query without
        // parameters is left alone.
        const QString p = FehlstundenAbfrage->paramNames().value(0);
        // An open query that already has this ID is kept, so a repeated call does not read it
        // again.
        if (!p.isEmpty() && (!FehlstundenAbfrage->isActive() || FehlstundenAbfrage->param(p) != id)) {
            FehlstundenAbfrage->close();
            FehlstundenAbfrage->setParam(p, id);
            FehlstundenAbfrage->open();
        }
    }
    // What follows only serves the display and waits until the controls are on again.
    if (q->controlsDisabled())
        return;
    klassenlehrerAktualisieren();
    // The hook is optional and is tested before the call.
    if (AbschnittHost().kursFilterSetzen)
        AbschnittHost().kursFilterSetzen(laWert(q, "Schuljahresabschnitts_ID").toLongLong(),
                                         laText(q, "Jahrgang_ID"));
    SchuelerHost().folgeklassenHinweise(laWert(q, "Schueler_ID").toLongLong());
}

// ---------------------------------------------------------------- school level

QString TSchuelerLernAbschnitt::jahrgangWert(const QVariant &jahrgangId, const QString &spalte) const
{
    if (laLeer(jahrgangId))
        return {};
    // The open catalogue answers without a round trip to the database; the select below is used
    // only if it is missing or closed.
    db::Dataset *jg = JahrgangObj ? JahrgangObj->Datenquelle() : nullptr;
    if (jg && jg->isActive()) {
        const QVariant v = jg->lookup(QStringLiteral("ID"), jahrgangId, spalte);
        // An unknown grade level and an empty column both end as empty text. Callers that have to
        // tell them apart ask for the column "ID", which is empty only for an unknown level.
        if (!v.isNull())
            return v.toString();
        return {};
    }
    db::Query *q = Datenquelle();
    db::ResultSet rs;
    // The column comes from the program's fixed list of callers.
    if (q && q->connection() &&
        q->connection()->select(
            QStringLiteral("select %1 from EigeneSchule_Jahrgaenge where ID=?").arg(spalte), rs,
            {jahrgangId}) &&
        !rs.rows.isEmpty() && !rs.rows.at(0).at(0).isNull())
        return rs.rows.at(0).at(0).toString();
    return {};
}

// True means that the row itself settles the level and the catalogue is not asked. With "+" in
// JGChronologisch that holds even for an empty SekStufe.
bool TSchuelerLernAbschnitt::sekStufeAusZeile(QString &out) const
{
    db::Query *q = Datenquelle();
    out = laText(q, "SekStufe");
    return laText(q, "JGChronologisch") == QLatin1String("+") || !out.isEmpty();
}

QString TSchuelerLernAbschnitt::SekStufe() const
{
    QString s;
    if (!sekStufeAusZeile(s)) {
        const QVariant jg = laWert(Datenquelle(), "Jahrgang_ID");
        // A section without a grade level counts as SI.
        if (laLeer(jg))
            return QStringLiteral("SI");
        s = jahrgangWert(jg, QStringLiteral("SekStufe"));
        // A grade level the catalogue does not know counts as SI.
        if (s.isEmpty() && jahrgangWert(jg, QStringLiteral("ID")).isEmpty())
            return QStringLiteral("SI");
    }
    // Any finer value of the upper level is reduced, so "SII-1" gives "SII" and callers can
    // compare with one text. Other values pass unchanged, even an empty one from a known grade
    // level.
    return s.startsWith(QLatin1String("SII")) ? QStringLiteral("SII") : s;
}

// Finds the level as SekStufe does but keeps up to five characters, so "SII-1" stays whole.
QString TSchuelerLernAbschnitt::SekStufeDetail() const
{
    QString s;
    if (!sekStufeAusZeile(s)) {
        const QVariant jg = laWert(Datenquelle(), "Jahrgang_ID");
        if (laLeer(jg) || jahrgangWert(jg, QStringLiteral("ID")).isEmpty())
            return QStringLiteral("SI");
        s = jahrgangWert(jg, QStringLiteral("SekStufe"));
    }
    return s.left(5);
}

// Gives the row's own value, uncut, and only if JGChronologisch is "+". Otherwise the result is
// empty and the catalogue is not asked.
QString TSchuelerLernAbschnitt::SekStufeKomplett() const
{
    db::Query *q = Datenquelle();
    if (laText(q, "JGChronologisch") == QLatin1String("+"))
        return laText(q, "SekStufe");
    return {};
}

// ---------------------------------------------------------------- post

void TSchuelerLernAbschnitt::VorSpeichern()
{
    TSchuelerAbhaengigeDaten::VorSpeichern();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // The insert state is gone after the post, so it is noted here for NachSpeichern.
    if (q->state() == db::DatasetState::Insert)
        fNeuerDatensatz = true;
    if (db::Field *asd = laFeld(q, "ASDJahrgang")) {
        const QVariant jg = laWert(q, "Jahrgang_ID");
        // An unknown grade level leaves ASDJahrgang as it is; a known one without a value sets it
        // to NULL.
        if (!laLeer(jg) && !jahrgangWert(jg, QStringLiteral("ID")).isEmpty()) {
            const QString a = jahrgangWert(jg, QStringLiteral("ASDJahrgang"));
            asd->setValue(a.isEmpty() ? QVariant() : QVariant(a));
        }
    }
    db::Field *fs = laFeld(q, "SumFehlStd");
    db::Field *fsu = laFeld(q, "SumFehlStdU");
    // The total is raised to the unexcused hours, never lowered: 4 and 6 give 6, while 9 and 6
    // stay 9.
    if (fs && fsu && !fsu->isNull() && (fs->isNull() || fs->asInteger() < fsu->asInteger()))
        fs->setValue(fsu->asInteger());
    // Empty text is stored as NULL, so "no entry" has one form in the table.
    for (const char *name : {"Abschluss", "ZeugnisBem"})
        if (db::Field *f = laFeld(q, name); f && !f->isNull() && f->asString().isEmpty())
            f->setValue(QVariant());
    if (EigeneSchuleObj && (EigeneSchuleObj->SF() == sfBK || EigeneSchuleObj->SF() == sfSB)) {
        static const QStringList gl{"B08", "B09", "B10"};
        // Only an empty field gets the "+"; a value already entered stays.
        if (gl.contains(laText(q, "ASDSchulgliederung")))
            if (db::Field *f = laFeld(q, "FachPraktAnteilAusr"); f && f->asString().isEmpty())
                f->setValue(QStringLiteral("+"));
    }
}

void TSchuelerLernAbschnitt::NachSpeichern()
{
    TSchuelerAbhaengigeDaten::NachSpeichern();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    if (fNeuerDatensatz) {
        fNeuerDatensatz = false;
        // The key is read before the query is closed, because reopening loses the position.
        const QVariant id = laWert(q, "ID");
        q->close();
        q->open();
        q->locate(QStringLiteral("ID"), id);
    }
    // The student list shows columns of the current term's section: read it again.
    TSchueler *schueler = Schueler();
    db::Dataset *sq = schueler ? schueler->Datenquelle() : nullptr;
    if (!sq || !sq->isActive())
        return;
    const QVariant sja = laWert(q, "Schuljahresabschnitts_ID");
    // Only a section of the student's current term shows in the student list, so for other terms
    // the costly second read is left out.
    if (laLeer(sja) || sja.toInt() != laWert(sq, "Schuljahresabschnitts_ID").toInt())
        return;
    // Both keys have to be read while the section query is still open; the locate calls below
    // depend on them.
    const QVariant id = laWert(q, "ID");
    const QVariant schuelerId = laWert(q, "Schueler_ID");
    q->close();
    {
        // Lasts for this block only, so the student list is shown again before the section rows
        // are reopened.
        laControlsGuard guard(sq);
        sq->close();
        sq->open();
        sq->locate(QStringLiteral("ID"), schuelerId);
    }
    laControlsGuard guard(q);
    q->open();
    // Puts the user back on the section that was just stored.
    q->locate(QStringLiteral("ID"), id);
}

// ---------------------------------------------------------------- deleting one section

void TSchuelerLernAbschnitt::DoBeforeDelete()
{
    // The section's dependent data goes before the row itself, within the operation that Oeffnen
    // starts and NachLoeschen closes. If a part fails, the operation is given up and the row is
    // kept.
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
    QVariant id;
    db::Connection *c = m_loeschung.Oeffnen(Datenquelle(), id);
    // Without a connection there is no operation to carry the dependent deletes, so none is tried.
    if (!c)
        return;
    QString fehler;
    if (!AbschnittsdatenLoeschen(*c, id.toLongLong(), &fehler)) {
        // Given up before the message opens, so that nothing is held open while the user reads it.
        m_loeschung.Verwerfen();
        util::MessageDialog(QStringLiteral("Der Lernabschnitt konnte nicht gelöscht werden: %1").arg(fehler),
                            util::mtError, util::mbOK);
        silentStop();
    }
}

void TSchuelerLernAbschnitt::NachLoeschen()
{
    // Ends the operation begun in DoBeforeDelete. The row's own delete has already run by now, so
    // a failure can only be reported, with the connection's error text.
    if (!m_loeschung.Schliessen())
        util::MessageDialog(QStringLiteral("Der Lernabschnitt konnte nicht gelöscht werden: %1")
                                .arg(Datenquelle() && Datenquelle()->connection()
                                         ? Datenquelle()->connection()->lastErrorText()
                                         : QString()),
                            util::mtError, util::mbOK);
    TSchuelerAbhaengigeDaten::NachLoeschen();
}

// ---------------------------------------------------------------- bulk operations

bool TSchuelerLernAbschnitt::AlleAbschnitteLoeschen(qint64 S_ID)
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c)
        return false;
    q->close();
    // The rows on screen are about to vanish; with the ID at 0 the next Lese_Daten reads anew,
    // even if the delete fails.
    fS_ID = 0;
    db::ResultSet rs;
    if (!c->select(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), rs,
                   {S_ID})) {
        setLastMessage(c->lastErrorText());
        return false;
    }
    // From here on each early return undoes this method's own transaction. Inside a transaction of
    // the caller, the caller has to roll back when it gets false.
    laArbeitsgang arbeit(*c);
    if (!arbeit.ok()) {
        setLastMessage(c->lastErrorText());
        return false;
    }
    // Everything hanging on a section goes with it.
    static const char *const abhaengige[] = {
        "DELETE FROM SchuelerZuweisungen WHERE Abschnitt_ID=?",
        "DELETE FROM SchuelerFehlstunden WHERE Abschnitt_ID=?",
        "DELETE FROM SchuelerAnkreuzfloskeln WHERE Abschnitt_ID=?",
        "DELETE FROM SchuelerFoerderempfehlungen WHERE Abschnitt_ID=?",
    };
    for (const QVariantList &row : std::as_const(rs.rows)) {
        const qint64 id = row.at(0).toLongLong();
        bool ok = true;
        // The linked object does the delete where there is one; otherwise the same rows go by
        // plain SQL, so the result does not depend on which objects are linked.
        if (fLeistungsBemerkung)
            ok = fLeistungsBemerkung->AbschnittsBemerkungLoeschen(id);
        else
            ok = execute(QStringLiteral("DELETE FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=?"), {id});
        // Both branches remove partial grades before grade rows, because the partial grades are
        // found through them.
        if (ok && fLeistung)
            ok = fLeistung->AbschnittsLeistungenLoeschen(id);
        else if (ok)
            ok = execute(
                     QStringLiteral("delete from SchuelerEinzelleistungen where Leistung_ID in (select L.ID "
                                    "from SchuelerLeistungsdaten L where L.Abschnitt_ID=?)"),
                     {id}) &&
                 execute(QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=?"), {id});
        // The first failure, here or in the steps above, keeps the remaining statements from
        // running.
        for (const char *sql : abhaengige) {
            if (!ok)
                break;
            ok = execute(QString::fromLatin1(sql), {id});
        }
        if (!ok) {
            // Keeps the most exact message: this object's own, else that of the grade object, else
            // a general text.
            if (LastMessage().isEmpty())
                setLastMessage(fLeistung && !fLeistung->LastMessage().isEmpty()
                                   ? fLeistung->LastMessage()
                                   : QStringLiteral("Fehler beim Löschen"));
            return false;
        }
    }
    // The section rows go last, since the deletes above are tied to their IDs. One statement takes
    // them all by student.
    if (!execute(QStringLiteral("DELETE FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=?"), {S_ID}))
        return false;
    if (!arbeit.commit()) {
        setLastMessage(c->lastErrorText());
        return false;
    }
    return true;
}

// Turns the student's main section of the term into a numbered earlier one and inserts a new main
// section for the new class. Returns the new ID, or 0 if anything fails or there is no main
// section to replace.
qint64 TSchuelerLernAbschnitt::WechselAbschnittAnlegen(qint64 S_ID, qint64 SJA_ID, qint64 Klassen_ID,
                                                       const QString &Wiederholung)
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c)
        return 0;
    db::ResultSet alt;
    if (!c->select(QStringLiteral("select * from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                  "Schuljahresabschnitts_ID=? and WechselNr=0"),
                   alt, {S_ID, SJA_ID}) ||
        alt.rows.isEmpty())
        return 0;
    const QVariantList &altZeile = alt.rows.at(0);
    const auto altWert = [&](const char *name) {
        // A column that is not in the result gives an invalid value, which laLeer treats as empty.
        const int i = alt.indexOf(QString::fromLatin1(name));
        return i < 0 ? QVariant() : altZeile.at(i);
    };
    const QVariant altId = altWert("ID");

    laArbeitsgang arbeit(*c);
    if (!arbeit.ok()) {
        setLastMessage(c->lastErrorText());
        return 0;
    }
    db::ResultSet nr;
    if (!c->select(
            QStringLiteral("select max(WechselNr) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                           "Schuljahresabschnitts_ID=? and WechselNr>0"),
            nr, {S_ID, SJA_ID}))
        return 0;
    // The first change in a term gives the old section number 1; if the highest number so far is
    // 2, it gets 3.
    const int n = (nr.rows.isEmpty() || nr.rows.at(0).at(0).isNull()) ? 1 : nr.rows.at(0).at(0).toInt() + 1;

    // Has to run before the insert, so that the term does not hold two sections with WechselNr 0.
    // Only the main section keeps "+" in SemesterWertung.
    if (!execute(QStringLiteral(
                     "UPDATE SchuelerLernabschnittsdaten SET SemesterWertung=?, WechselNr=? WHERE ID=?"),
                 {QStringLiteral("-"), n, altId}))
        return 0;
    // The memberships of the old section's courses get the same number, so they stay tied to it
    // and not to the new main section.
    if (!execute(QStringLiteral(
                     "update Kurs_Schueler set LernabschnittWechselNr=? where Schueler_ID=? and Kurs_ID in "
                     "(select Kurs_ID from SchuelerLeistungsdaten where Abschnitt_ID=?)"),
                 {n, S_ID, altId}))
        return 0;

    QStringList spalten{
        "Schueler_ID", "Schuljahresabschnitts_ID", "Klassen_ID", "Wiederholung", "Hochrechnung",
        "WechselNr",   "SemesterWertung"};
    // Columns and values are matched by position, so both lists have to grow together. The lambda
    // below adds to both at once.
    QVariantList werte{S_ID, SJA_ID, Klassen_ID, Wiederholung, 0, 0, QStringLiteral("+")};
    const auto dazu = [&](const char *spalte, const QVariant &v) {
        spalten << QString::fromLatin1(spalte);
        werte << v;
    };
    // Empty values are left out of the statement, so the column keeps the default of the table.
    for (const char *s : {"Foerderschwerpunkt_ID", "Foerderschwerpunkt2_ID", "Schulbesuchsjahre"})
        if (!laLeer(altWert(s)))
            dazu(s, altWert(s));
    dazu("Schwerbehinderung", altWert("Schwerbehinderung"));
    dazu("RefPaed", altWert("RefPaed"));

    db::ResultSet kl;
    if (!c->select(QStringLiteral("select Jahrgang_ID, Klassenart, OrgFormKrz, Fachklasse_ID, PruefOrdnung, "
                                  "ASDSchulformNr from Klassen where ID=?"),
                   kl, {Klassen_ID}))
        return 0;
    // For a class that is not in the table the section is still created, only without the fields
    // taken from it.
    if (!kl.rows.isEmpty()) {
        const QVariantList &k = kl.rows.at(0);
        if (!laLeer(k.at(0))) {
            dazu("Jahrgang_ID", k.at(0));
            // Derived here because the insert is plain SQL and VorSpeichern does not run for it.
            const QString asd = jahrgangWert(k.at(0), QStringLiteral("ASDJahrgang"));
            if (!asd.isEmpty())
                dazu("ASDJahrgang", asd);
        }
        dazu("Klassenart", k.at(1));
        dazu("OrgFormKrz", k.at(2));
        if (!laLeer(k.at(3)))
            dazu("Fachklasse_ID", k.at(3));
        if (!laLeer(k.at(4)))
            dazu("PruefOrdnung", k.at(4));
        // The class keeps this value in a column of another name, ASDSchulformNr.
        if (!laLeer(k.at(5)))
            dazu("ASDSchulgliederung", k.at(5));
    }
    QStringList marken;
    // One placeholder for each column, so the statement always fits the optional columns chosen
    // above.
    for (int i = 0; i < spalten.size(); ++i)
        marken << QStringLiteral("?");
    auto st = c->prepare(QStringLiteral("insert into SchuelerLernabschnittsdaten (%1) values (%2)")
                             .arg(spalten.join(QLatin1Char(',')), marken.join(QLatin1Char(','))));
    if (!st) {
        setLastMessage(c->lastErrorText());
        return 0;
    }
    st->bindAll(werte);
    if (!st->exec()) {
        setLastMessage(st->error().message);
        return 0;
    }
    // The key the insert generated, not the highest one: other users insert too.
    const qint64 neu = st->lastInsertId();
    // Frees the finished statement before the connection is used for the next queries.
    st.reset();
    db::ResultSet bem;
    if (!c->select(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"), bem,
                   {neu}))
        return 0;
    // The remark row is added only if the new section has none yet, so it cannot be doubled.
    if ((bem.rows.isEmpty() || bem.rows.at(0).at(0).toInt() == 0) &&
        !execute(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (?)"), {neu}))
        return 0;
    // Without a commit the old section would get its main role back, as all changes are in one
    // transaction.
    if (!arbeit.commit()) {
        setLastMessage(c->lastErrorText());
        return 0;
    }
    return neu;
}

// The section object owns the grades and the section remarks; absences follow its row.
[[maybe_unused]] static const bool kLernAbschnittRegistriert = SchuelerObjektRegistrieren(
    QStringLiteral("LernAbschnitt"),
    {[](db::Query *query) -> std::unique_ptr<TSchuelerAbhaengigeDaten> {
         return std::make_unique<TSchuelerLernAbschnitt>(query);
     },
     [](TSchuelerAbhaengigeDaten &objekt, const TSchuelerObjektGraph &graph) {
         // The cast holds because the factory in this same entry created the object.
         auto &abschnitt = static_cast<TSchuelerLernAbschnitt &>(objekt);
         // A missing or differently typed entry in the graph becomes nullptr, and the methods
         // above test for that.
         abschnitt.setLeistung(dynamic_cast<TSchuelerLeistung *>(graph.value(QStringLiteral("Leistungen"))));
         abschnitt.setLeistungsBemerkung(dynamic_cast<TSchuelerLeistungsBemerkung *>(
             graph.value(QStringLiteral("LeistungsBemerkungen"))));
         abschnitt.DetailModulAnbinden(DM2);
     },
     [](TSchuelerAbhaengigeDaten &objekt, qint64 schuelerID, qint64 abschnittID) {
         static_cast<TSchuelerLernAbschnitt &>(objekt).Lese_Daten(schuelerID, abschnittID);
     }});
