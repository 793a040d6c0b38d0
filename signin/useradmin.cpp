/*
 * Manages a school's accounts and user groups: accounts are changed through REST calls to the
 * server, groups and their rights directly in the database. An account method clears the error
 * list, sends its requests, collects the server's error texts and, after changes, reopens the
 * account query so that the list shows what is stored. The group editor keeps the rights in a
 * memory table with an old and a new status for each right. Oeffnen() fills it and hooks the group
 * query, so that leaving a group saves its rights and reaching another loads them, until
 * Schliessen() saves once more and removes the hooks. Both classes share the datasets of the data
 * module, including their current rows.
 */
#include "signin/useradmin.h"

#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/resthandler.h"
#include "core/util/startkennwort.h"
#include "signin/dmuseradmin.h"

namespace {

// Reads comma-separated ids and drops empty parts, parts that are no number and repeated ids: "2,
// 5,,x,2" gives 2 and 5.
QList<int> idsAusText(const QString &text)
{
    QList<int> ids;
    for (const QString &t : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = t.trimmed().toInt(&ok);
        if (ok && !ids.contains(id))
            ids << id;
    }
    return ids;
}

} // namespace

// ---------------------------------------------------------------- accounts

TBenutzerVerwaltung::TBenutzerVerwaltung(TDMUserAdmin &dm, rest::TTessilRESTHandler *rest)
    : m_dm(dm), m_rest(rest)
{
}

// A handler given to the constructor goes before the global one. Both may be null, so callers
// check the result.
rest::TTessilRESTHandler *TBenutzerVerwaltung::handler() const
{
    return m_rest ? m_rest : rest::RESTHandler;
}

// Has to follow the failed call directly, since it reads the messages the handler holds at this
// moment. If there is no handler or it left no text, the server counts as unreachable, so an error
// entry is never empty.
void TBenutzerVerwaltung::fehlerMerken(const QString &vorspann)
{
    rest::TTessilRESTHandler *h = handler();
    QString text = h ? h->FFehlerMeldungen.join(QStringLiteral("\r\n")) : QString();
    if (text.isEmpty())
        text = QStringLiteral("Der Ovrak-Server ist nicht erreichbar.");
    m_fehler << (vorspann.isEmpty() ? text : vorspann + text);
}

// The login name goes along to the generator. Callers treat an empty result as a failure and send
// nothing.
QString TBenutzerVerwaltung::neuesKennwort(const QString &login)
{
    return StartkennwortErzeugen(MinLaenge, MinQualitaet, login);
}

// Leaves the query as it was: opened here only if it was closed, and then closed again. If it
// cannot be opened, the list is empty.
TGruppenListe TBenutzerVerwaltung::Gruppen()
{
    TGruppenListe out;
    db::Query *q = m_dm.qryBenutzergruppen;
    const bool warOffen = q->isActive();
    if (!warOffen && !q->open())
        return out;
    // Read without moving the group editor's current row.
    for (int row = 0; row < q->recordCount(); ++row)
        out << qMakePair(q->rowValue(row, q->fieldIndex(QStringLiteral("ID"))).toInt(),
                         q->rowValue(row, q->fieldIndex(QStringLiteral("Bezeichnung"))).toString());
    if (!warOffen)
        q->close();
    return out;
}

// The query is closed first so that it runs again with the new user id. Unlike Gruppen() this
// walks the cursor, and the query stays open afterwards.
QList<int> TBenutzerVerwaltung::GruppenDesBenutzers(int userId)
{
    QList<int> ids;
    db::Query *q = m_dm.qryBenutzergruppenDesBenutzers;
    q->close();
    q->setParam(QStringLiteral("BID"), userId);
    if (!q->open())
        return ids;
    for (q->first(); !q->eof(); q->next())
        ids << q->fieldByName(QStringLiteral("Gruppe_ID"))->asInteger();
    return ids;
}

// Compares the whole name without regard to case: "ADMIN" is the protected account, "admin2" is
// not.
bool TBenutzerVerwaltung::IstAdminKonto(const QString &loginName)
{
    return loginName.compare(QLatin1String("Admin"), Qt::CaseInsensitive) == 0;
}

// The first match in list order wins, and -1 means there is none. "Lehrkräfte" needs its own
// comparison because it does not begin with "Lehrer", and it is no QLatin1String because of the
// umlaut.
int TBenutzerVerwaltung::LehrerGruppe(const TGruppenListe &gruppen)
{
    for (const auto &g : gruppen)
        if (g.second.startsWith(QLatin1String("Lehrer"), Qt::CaseInsensitive) ||
            g.second.startsWith(QStringLiteral("Lehrkräfte"), Qt::CaseInsensitive))
            return g.first;
    return -1;
}

// Reopening loses the current row, so callers pass the id of the account to return to. With a
// negative id no row is searched.
void TBenutzerVerwaltung::Aktualisieren(int userId)
{
    db::Query *q = m_dm.qryBenutzer;
    q->close();
    q->open();
    if (userId >= 0)
        q->locate(QStringLiteral("ID"), userId);
}

// `konto` is filled only on success. It carries the plain password to the caller for display, as
// the database holds just a hash.
bool TBenutzerVerwaltung::Anlegen(const TBenutzerAngaben &angaben, TNeuesKonto &konto)
{
    m_fehler.clear();
    rest::TTessilRESTHandler *h = handler();
    // Never the login name or the abbreviation: a random password that the holder must change.
    const QString kennwort = neuesKennwort(angaben.Benutzername);
    if (kennwort.isEmpty()) {
        m_fehler << QStringLiteral("Es konnte kein Kennwort erzeugt werden.");
        return false;
    }
    // A general account, kind 0, has no teacher, so -1 is sent whatever `Lehrer_ID` contains.
    if (!h ||
        !h->BenutzerAnlegen(angaben.BenutzerTyp, angaben.BenutzerTyp == 0 ? -1 : angaben.Lehrer_ID,
                            angaben.Benutzername, angaben.Anzeigename, angaben.Benutzergruppen, kennwort)) {
        fehlerMerken();
        // The account may exist although a group failed: the list shows it either way.
        Aktualisieren();
        return false;
    }
    konto = {angaben.Benutzername, angaben.Anzeigename, kennwort};
    Aktualisieren();
    // The id of the new account is not known here, so the row is found again by its login name.
    m_dm.qryBenutzer->locate(QStringLiteral("Benutzername"), angaben.Benutzername,
                             db::LocateOptions(int(db::LocateOption::CaseInsensitive)));
    return true;
}

// Sends only what differs from the old values, each as its own request. A failure does not stop
// the others, so part of the changes may be stored when this returns false; m_fehler then has one
// entry for each failed request.
bool TBenutzerVerwaltung::Bearbeiten(int userId, int typ, const QString &altLogin, const QString &altAnzeige,
                                     const QList<int> &altGruppen, const TBenutzerAngaben &neu)
{
    m_fehler.clear();
    rest::TTessilRESTHandler *h = handler();
    // Checked once up front, because the steps below use the handler without asking again.
    if (!h) {
        m_fehler << QStringLiteral("Der Ovrak-Server ist nicht erreichbar.");
        return false;
    }
    if (neu.Benutzername != altLogin && !h->BenutzerAnmeldenamenAendern(userId, neu.Benutzername))
        fehlerMerken();
    // Only kind 0 has a display name of its own; for a teacher a differing name is ignored.
    if (typ == 0 && neu.Anzeigename != altAnzeige && !h->BenutzerAnzeigenamenAendern(userId, neu.Anzeigename))
        fehlerMerken();

    // Sorted copies make the comparison independent of order, so 5,2 and "2,5" count as equal.
    // With old groups 2 and 3 and new groups 3 and 5, the loops remove 2, add 5 and leave 3 alone.
    QList<int> alt = altGruppen;
    QList<int> neuIds = idsAusText(neu.Benutzergruppen);
    std::sort(alt.begin(), alt.end());
    std::sort(neuIds.begin(), neuIds.end());
    if (alt != neuIds) {
        const QString user = QString::number(userId);
        for (int g : std::as_const(alt))
            if (!neuIds.contains(g) && !h->BenutzerAusGruppenEntfernen(QString::number(g), user))
                fehlerMerken();
        for (int g : std::as_const(neuIds))
            if (!alt.contains(g) && !h->BenutzerZuGruppenHinzu(QString::number(g), user))
                fehlerMerken();
    }
    // Reloaded after failures too, because some of the requests may have succeeded.
    Aktualisieren(userId);
    return m_fehler.isEmpty();
}

// The Admin account is refused here before any request is sent, so the rule holds for every caller
// and not just for the disabled action in the window.
bool TBenutzerVerwaltung::Loeschen(int userId, const QString &loginName)
{
    m_fehler.clear();
    if (IstAdminKonto(loginName)) {
        m_fehler << QStringLiteral("Der Benutzer \"Admin\" kann nicht gelöscht werden!");
        return false;
    }
    rest::TTessilRESTHandler *h = handler();
    if (!h || !h->BenutzerLoeschen(QString::number(userId))) {
        fehlerMerken();
        return false;
    }
    Aktualisieren();
    return true;
}

// Creates an account for each teacher who has none and puts it into the given group. One teacher's
// failure is noted and the run goes on; the result separates created accounts, failures and the
// number of teachers who already had one.
TLehrerUebernahme TBenutzerVerwaltung::AlleLehrkraefteUebernehmen(db::Dataset &lehrer, int gruppeId,
                                                                  const std::function<void()> &zwischendurch)
{
    m_fehler.clear();
    TLehrerUebernahme ergebnis;
    db::Query *benutzer = m_dm.qryBenutzer;
    // The account to return to after the reopening at the end, or -1 if there was no current row.
    const int vorher = benutzer->isActive() && !benutzer->isEmpty()
                           ? benutzer->fieldByName(QStringLiteral("ID"))->asInteger()
                           : -1;
    if (!benutzer->isActive())
        benutzer->open();
    // The teachers that have an account, read once; the list is reopened only at the end.
    QSet<qint64> mitKonto;
    // Login names of all accounts in lower case, not just those of teachers: an abbreviation may
    // collide with a general account too.
    QSet<QString> logins;
    const int fTyp = benutzer->fieldIndex(QStringLiteral("Typ"));
    const int fTypId = benutzer->fieldIndex(QStringLiteral("TypID"));
    const int fName = benutzer->fieldIndex(QStringLiteral("Benutzername"));
    for (int row = 0; row < benutzer->recordCount(); ++row) {
        // For kind 1 the TypID is the teacher's ID. For other kinds it could equal a teacher's ID
        // by chance, so those rows are left out.
        if (benutzer->rowValue(row, fTyp).toInt() == 1)
            mitKonto.insert(benutzer->rowValue(row, fTypId).toLongLong());
        logins.insert(benutzer->rowValue(row, fName).toString().toLower());
    }
    rest::TTessilRESTHandler *h = handler();
    if (!lehrer.isActive())
        lehrer.open();
    // The caller's dataset is walked row by row; attached controls stay quiet meanwhile and the
    // bookmark brings the old row back.
    lehrer.disableControls();
    const db::Bookmark merke = lehrer.bookmark();
    for (lehrer.first(); !lehrer.eof(); lehrer.next()) {
        const qint64 id = lehrer.fieldByName(QStringLiteral("ID"))->asLargeInt();
        // Recognised by ID, not by name, so a teacher whose login name was changed later gets no
        // second account.
        if (mitKonto.contains(id)) {
            ++ergebnis.Vorhanden;
            continue;
        }
        // Trimmed before the check, so an abbreviation of blanks counts as missing.
        const QString kuerzel = lehrer.fieldByName(QStringLiteral("Kuerzel"))->asString().trimmed();
        const QString name = (lehrer.fieldByName(QStringLiteral("Vorname"))->asString() + QLatin1Char(' ') +
                              lehrer.fieldByName(QStringLiteral("Nachname"))->asString())
                                 .trimmed();
        const QString wer = QStringLiteral("%1 (%2)").arg(name, kuerzel);
        if (kuerzel.isEmpty()) {
            ergebnis.Fehler << QStringLiteral("%1: kein Kürzel, daher kein Benutzername").arg(wer);
        } else if (logins.contains(kuerzel.toLower())) {
            ergebnis.Fehler
                << QStringLiteral("%1: der Benutzername \"%2\" ist schon vergeben").arg(wer, kuerzel);
        } else {
            const QString kennwort = neuesKennwort(kuerzel);
            if (kennwort.isEmpty()) {
                ergebnis.Fehler << QStringLiteral("%1: es konnte kein Kennwort erzeugt werden").arg(wer);
            } else if (!h ||
                       !h->BenutzerAnlegen(1, id, kuerzel, QString(), QString::number(gruppeId), kennwort)) {
                ergebnis.Fehler << QStringLiteral("%1: %2").arg(
                    wer,
                    h ? h->FFehlerMeldungen.join(QStringLiteral(" ")) : QStringLiteral("kein Ovrak-Server"));
            } else {
                ergebnis.Angelegt << TNeuesKonto{kuerzel, name, kennwort};
                // Keeps later teachers of the same run in step, since the account list is not
                // reloaded in between: after "MUE" was created, another teacher with "mue" is
                // reported as taken without a request.
                logins.insert(kuerzel.toLower());
                mitKonto.insert(id);
            }
        }
        // Gives the caller a turn after each teacher that was tried. Teachers who already had an
        // account are skipped above and do not reach this.
        if (zwischendurch)
            zwischendurch();
    }
    // The row is restored while the controls are still off, so they do not show the jump.
    lehrer.gotoBookmark(merke);
    lehrer.enableControls();
    Aktualisieren(vorher);
    m_fehler = ergebnis.Fehler;
    return ergebnis;
}

// ---------------------------------------------------------------- groups

TBenutzergruppenEditor::TBenutzergruppenEditor(TDMUserAdmin &dm, db::Dataset *kompetenzgruppen,
                                               db::Dataset *kompetenzen)
    : m_dm(dm), m_kompetenzgruppen(kompetenzgruppen), m_kompetenzen(kompetenzen)
{
}

// The query's handlers capture this object and the query outlives it, so an editor still open has
// to be closed here. That also saves pending changes.
TBenutzergruppenEditor::~TBenutzergruppenEditor()
{
    if (m_offen)
        Schliessen();
}

bool TBenutzergruppenEditor::geschuetzt(const QString &bezeichnung, int istAdmin)
{
    return IstGeschuetzteGruppe(bezeichnung, istAdmin);
}

// Reads the value as it stands in the row, including an unsaved tick, so the grid can react before
// the group is posted. IstGeschuetzt() looks at the stored value instead.
bool TBenutzergruppenEditor::IstAdminGruppe() const
{
    db::Query *q = m_dm.qryBenutzergruppen;
    return q->isActive() && !q->isEmpty() && q->fieldByName(QStringLiteral("IstAdmin"))->asInteger() == 1;
}

// Tells whether the current group may not be changed or deleted. A row being inserted is not
// protected. During an edit the old values decide, or renaming the protected group or clearing its
// tick would lift the protection before anything was saved.
bool TBenutzergruppenEditor::IstGeschuetzt() const
{
    db::Query *q = m_dm.qryBenutzergruppen;
    if (!q->isActive() || q->isEmpty() || q->state() == db::DatasetState::Insert)
        return false;
    db::Field *name = q->fieldByName(QStringLiteral("Bezeichnung"));
    db::Field *admin = q->fieldByName(QStringLiteral("IstAdmin"));
    // While edited, the stored values count.
    if (q->state() == db::DatasetState::Edit)
        return geschuetzt(name->oldValue().toString(), admin->oldValue().toInt());
    return geschuetzt(name->asString(), admin->asInteger());
}

// Builds the rights grid first, then sets the handlers, then opens the groups, so that a scroll
// during opening already finds a filled grid.
bool TBenutzergruppenEditor::Oeffnen()
{
    db::MemTable *grid = m_dm.mtKompGrid;
    grid->close();
    grid->open();
    grid->emptyTable();
    QList<QVariantList> zeilen;
    // Without both catalogues the grid stays empty; the groups can still be edited.
    if (m_kompetenzgruppen && m_kompetenzen && m_kompetenzgruppen->isActive() && m_kompetenzen->isActive()) {
        const int gId = m_kompetenzgruppen->fieldIndex(QStringLiteral("id"));
        const int gName = m_kompetenzgruppen->fieldIndex(QStringLiteral("bezeichnung"));
        const int kId = m_kompetenzen->fieldIndex(QStringLiteral("id"));
        const int kGruppe = m_kompetenzen->fieldIndex(QStringLiteral("gruppe_id"));
        const int kName = m_kompetenzen->fieldIndex(QStringLiteral("bezeichnung"));
        // Joins the two catalogues so that the rights of one competence group stand together, in
        // the order of the group list. A right whose group is missing there does not appear.
        for (int g = 0; g < m_kompetenzgruppen->recordCount(); ++g) {
            const int gruppe = m_kompetenzgruppen->rowValue(g, gId).toInt();
            for (int k = 0; k < m_kompetenzen->recordCount(); ++k) {
                if (m_kompetenzen->rowValue(k, kGruppe).toInt() != gruppe)
                    continue;
                // Names are cut to 50 characters. The two false values at the end are only a
                // start; Laden() sets the status for the current group.
                zeilen << QVariantList{gruppe,
                                       m_kompetenzgruppen->rowValue(g, gName).toString().left(50),
                                       m_kompetenzen->rowValue(k, kId).toInt(),
                                       m_kompetenzen->rowValue(k, kName).toString().left(50),
                                       false,
                                       false};
            }
        }
    }
    grid->loadRows(zeilen);
    grid->first();

    db::Query *q = m_dm.qryBenutzergruppen;
    q->beforeScroll = [this](db::Dataset &) {
        // A failed save keeps the user on the group.
        if (!Speichern())
            db::Dataset::abort();
    };
    // Has to come before the wrapping below, which picks up whatever beforePost is set at that
    // moment.
    m_dm.GruppenEreignisseSetzen();
    // Moving to another group posts the group row before any handler of the move runs: a
    // refusal (no name, the protected group) is told here, or the move would fail unexplained.
    q->beforePost = [this, pruefen = q->beforePost](db::Dataset &ds) {
        try {
            if (pruefen)
                pruefen(ds);
        } catch (const db::DatasetError &e) {
            // While Speichern() or NeueGruppe() post by themselves, they pass on the error. The
            // flag keeps the same refusal from being told twice.
            if (!m_selbstSpeichern && FehlerMelden)
                FehlerMelden(e.message());
            // Thrown on so that the post still fails; the message alone would not stop it.
            throw;
        }
    };
    // The order matters: Laden() reads the rights query, so that has to be on the new group first.
    q->afterScroll = [this](db::Dataset &) {
        m_dm.KompetenzenDerGruppeLaden();
        Laden();
    };
    // Set before the query is opened. Even if opening fails, the handlers are in place and
    // Schliessen() must remove them.
    m_offen = true;
    q->close();
    const bool ok = q->open();
    // Called once more here, so that the grid is right even if opening triggered no scroll.
    m_dm.KompetenzenDerGruppeLaden();
    Laden();
    return ok;
}

// May be called twice; the second call does nothing. The result of saving is not looked at: the
// handlers are removed in any case, and an error has been told through FehlerMelden if that is
// set.
void TBenutzergruppenEditor::Schliessen()
{
    if (!m_offen)
        return;
    // Comes before the grid is closed, because Speichern() reads the changed rights from it.
    Speichern();
    db::Query *q = m_dm.qryBenutzergruppen;
    q->beforeScroll = nullptr;
    q->afterScroll = nullptr;
    m_dm.GruppenEreignisseSetzen();
    m_dm.mtKompGrid->close();
    m_offen = false;
}

// Writes the current group's rights into the grid. Old and new status start out equal, so an
// untouched ordinary group gives no changes to save.
void TBenutzergruppenEditor::Laden()
{
    db::MemTable *grid = m_dm.mtKompGrid;
    if (!grid->isActive())
        return;
    grid->checkBrowseMode();
    grid->disableControls();
    // An administrator group has no single rights to read: the flag grants everything.
    const bool admin = IstAdminGruppe();
    QSet<int> erteilt;
    if (!admin && m_dm.qryBenutzergruppenKompetenzen->isActive()) {
        db::Query *k = m_dm.qryBenutzergruppenKompetenzen;
        const int f = k->fieldIndex(QStringLiteral("Kompetenz_ID"));
        for (int row = 0; row < k->recordCount(); ++row)
            erteilt.insert(k->rowValue(row, f).toInt());
    }
    db::Field *ko = grid->fieldByName(QStringLiteral("KO_ID"));
    db::Field *alt = grid->fieldByName(QStringLiteral("StatusAlt"));
    db::Field *neu = grid->fieldByName(QStringLiteral("StatusNeu"));
    for (grid->first(); !grid->eof(); grid->next()) {
        const bool hat = erteilt.contains(ko->asInteger());
        grid->edit();
        // For an administrator group the old status is false and the new one true in every row. If
        // the tick is removed later, AdminGruppeGeklickt() goes back to the old status, and the
        // group starts without rights.
        alt->setValue(admin ? false : hat);
        neu->setValue(admin ? true : hat);
        grid->post();
    }
    grid->first();
    grid->enableControls();
    m_rechteNurLesen = admin;
    // Called last, when the grid and the read-only state already fit the new group.
    if (Geladen)
        Geladen();
}

// Posts the group row first and then writes the changed rights. False means that something was not
// stored; in beforeScroll this keeps the user on the group.
bool TBenutzergruppenEditor::Speichern()
{
    m_fehler.clear();
    db::MemTable *grid = m_dm.mtKompGrid;
    db::Query *q = m_dm.qryBenutzergruppen;
    // Ends an edit still open in the grid, so that a tick set last counts too.
    if (grid->isActive())
        grid->checkBrowseMode();
    bool gespeichert = true;
    {
        // Marks the post as the editor's own. The flag falls back at the end of the block, also if
        // an exception leaves it.
        const QScopedValueRollback selbst(m_selbstSpeichern, true);
        gespeichert = !q->isActive() || q->checkBrowseMode();
    }
    if (!gespeichert) {
        m_fehler = q->lastError();
        if (FehlerMelden && !m_fehler.isEmpty())
            FehlerMelden(m_fehler);
        return false;
    }
    // Without a current group or an open grid there are no rights to write, which counts as
    // success.
    if (!q->isActive() || q->isEmpty() || !grid->isActive())
        return true;
    // Read after the post, when a newly inserted group has its stored row.
    const int gruppe = q->fieldByName(QStringLiteral("ID"))->asInteger();
    const bool admin = IstAdminGruppe();
    db::Connection *c = m_dm.Connection();

    struct Aenderung
    {
        int kompetenz;
        bool neu;
    };
    QList<Aenderung> aenderungen;
    db::Field *ko = grid->fieldByName(QStringLiteral("KO_ID"));
    db::Field *alt = grid->fieldByName(QStringLiteral("StatusAlt"));
    db::Field *neu = grid->fieldByName(QStringLiteral("StatusNeu"));
    for (int row = 0; row < grid->recordCount(); ++row) {
        // Read by row number, so the grid's cursor stays where the user has it. Old true and new
        // false becomes a delete, old false and new true an insert, equal values nothing.
        const bool a = grid->rowValue(row, alt->index()).toBool();
        const bool n = grid->rowValue(row, neu->index()).toBool();
        if (a != n)
            aenderungen << Aenderung{grid->rowValue(row, ko->index()).toInt(), n};
    }
    // An administrator group goes on even without changes, because rights rows from before it
    // became one may have to be removed.
    if (!admin && aenderungen.isEmpty())
        return true;

    // All rights rows of the group or none.
    bool ok = false;
    {
        db::Transaction t(*c);
        ok = t.isActive();
        if (admin) {
            ok = ok && c->execute(QStringLiteral("delete from BenutzergruppenKompetenzen where Gruppe_ID=?"),
                                  {gruppe});
        } else {
            for (const Aenderung &a : std::as_const(aenderungen)) {
                // After the first failure `ok` stays false and no further statement is run.
                ok = ok && (a.neu ? c->execute(QStringLiteral("insert into BenutzergruppenKompetenzen "
                                                              "(Gruppe_ID,Kompetenz_ID) values (?,?)"),
                                               {gruppe, a.kompetenz})
                                  : c->execute(QStringLiteral("delete from BenutzergruppenKompetenzen where "
                                                              "Gruppe_ID=? and Kompetenz_ID=?"),
                                               {gruppe, a.kompetenz}));
            }
        }
        // Fetched before the transaction ends, as later work on the connection could replace the
        // text. A failed commit is covered by the second query below.
        if (!ok)
            m_fehler = c->lastErrorText();
        ok = ok && t.commit();
        if (!ok && m_fehler.isEmpty())
            m_fehler = c->lastErrorText();
    }
    if (!ok) {
        m_fehler = QStringLiteral("Die Rechte der Gruppe konnten nicht gespeichert werden: %1").arg(m_fehler);
        if (FehlerMelden)
            FehlerMelden(m_fehler);
        return false;
    }
    // The new status becomes the old one. Otherwise the next save would find the same differences
    // and insert the same rows again.
    if (!admin) {
        grid->disableControls();
        const db::Bookmark b = grid->bookmark();
        for (grid->first(); !grid->eof(); grid->next()) {
            if (alt->asBoolean() != neu->asBoolean()) {
                grid->edit();
                alt->setValue(neu->asBoolean());
                grid->post();
            }
        }
        grid->gotoBookmark(b);
        grid->enableControls();
    }
    m_dm.KompetenzenDerGruppeLaden();
    return true;
}

// Switches the group to or from administrator and shows the effect in the grid at once. Nothing is
// written to the database here; that happens in Speichern().
void TBenutzergruppenEditor::AdminGruppeGeklickt(bool an)
{
    db::Query *q = m_dm.qryBenutzergruppen;
    if (!q->isActive() || q->isEmpty() || IstGeschuetzt())
        return;
    // A row already being edited or inserted stays in that state, so its other unsaved entries are
    // kept.
    if (q->state() == db::DatasetState::Browse)
        q->edit();
    q->fieldByName(QStringLiteral("IstAdmin"))->setValue(an ? 1 : 0);
    db::MemTable *grid = m_dm.mtKompGrid;
    grid->checkBrowseMode();
    grid->disableControls();
    const db::Bookmark b = grid->bookmark();
    db::Field *alt = grid->fieldByName(QStringLiteral("StatusAlt"));
    db::Field *neu = grid->fieldByName(QStringLiteral("StatusNeu"));
    for (grid->first(); !grid->eof(); grid->next()) {
        grid->edit();
        // Switching on ticks every right. Switching off returns to the old status: a right stored
        // as granted stays ticked, and ticks changed since loading are dropped.
        neu->setValue(an ? true : alt->asBoolean());
        grid->post();
    }
    grid->gotoBookmark(b);
    grid->enableControls();
    m_rechteNurLesen = an;
}

// Appends a group without administrator rights and posts it at once, because rights can only be
// stored for a group that has an ID. A name of blanks is refused before the query is touched.
bool TBenutzergruppenEditor::NeueGruppe(const QString &bezeichnung)
{
    m_fehler.clear();
    const QString name = bezeichnung.trimmed();
    if (name.isEmpty()) {
        m_fehler = QStringLiteral("Die Gruppe braucht einen Namen.");
        return false;
    }
    db::Query *q = m_dm.qryBenutzergruppen;
    if (!q->isActive() && !q->open())
        return false;
    if (!q->append()) {
        m_fehler = q->lastError();
        return false;
    }
    q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(name.left(255));
    q->fieldByName(QStringLiteral("IstAdmin"))->setValue(0);
    bool gespeichert = false;
    {
        // With the flag set, a refusal goes to the caller through m_fehler instead of being told
        // by the beforePost handler.
        const QScopedValueRollback selbst(m_selbstSpeichern, true);
        gespeichert = q->post();
    }
    if (!gespeichert) {
        m_fehler = q->lastError();
        // Takes the refused row out again, so the query does not stay in insert state and try to
        // post it at the next move.
        q->cancel();
        return false;
    }
    // Brings the grid from the previous group to the new one, which has no rights yet.
    m_dm.KompetenzenDerGruppeLaden();
    Laden();
    return true;
}

// Deletes the current group together with its rights and memberships in one transaction. On
// failure the query is not reopened and m_fehler holds the reason.
bool TBenutzergruppenEditor::GruppeLoeschen()
{
    m_fehler.clear();
    db::Query *q = m_dm.qryBenutzergruppen;
    if (!q->isActive() || q->isEmpty())
        return false;
    if (IstGeschuetzt()) {
        m_fehler = QStringLiteral("Die Gruppe \"Administrator\" kann nicht gelöscht werden.");
        return false;
    }
    // Drops unsaved changes to the row, which would be pointless to post now. The ID is read
    // afterwards, from the row that is current then.
    q->cancel();
    const int gruppe = q->fieldByName(QStringLiteral("ID"))->asInteger();
    db::Connection *c = m_dm.Connection();
    // The schema deletes nothing by itself: rights and memberships of the group go with it, or
    // its members would keep the rights of a group that no longer exists.
    bool ok = false;
    {
        db::Transaction t(*c);
        // The dependent rows go first and the group last. The chain stops at the first failure,
        // and without the commit below none of the deletions remain.
        ok =
            t.isActive() &&
            c->execute(QStringLiteral("delete from BenutzergruppenKompetenzen where Gruppe_ID=?"),
                       {gruppe}) &&
            c->execute(QStringLiteral("delete from BenutzergruppenMitglieder where Gruppe_ID=?"), {gruppe}) &&
            c->execute(QStringLiteral("delete from Benutzergruppen where ID=?"), {gruppe});
        if (!ok)
            m_fehler = c->lastErrorText();
        ok = ok && t.commit();
    }
    if (!ok) {
        if (m_fehler.isEmpty())
            m_fehler = c->lastErrorText();
        return false;
    }
    // Reopen without saving the rows of a group that is gone.
    q->beforeScroll = nullptr;
    q->close();
    // Set again before opening, so that later moves save as they did after Oeffnen(). The other
    // handlers were not touched.
    q->beforeScroll = [this](db::Dataset &) {
        if (!Speichern())
            db::Dataset::abort();
    };
    q->open();
    // After the reopening another group is current, or none, and the grid has to follow it.
    m_dm.KompetenzenDerGruppeLaden();
    Laden();
    return true;
}
