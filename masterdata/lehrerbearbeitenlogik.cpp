/*
 * Works out which rights a user has in the teacher editor and carries out its actions on the
 * teacher query of the list object and the detail queries of TDML. The detail queries do not
 * follow the teacher by themselves: each reload closes them, sets the teacher's ID as parameter
 * and opens them again. Actions that need a right ask it through darf first, then look for missing
 * objects and rows, and write last. The hour sums are computed from stored values, so rows being
 * edited are posted before. The error filter swaps the SQL of the teacher query and keeps the
 * former text in FSQL, which also marks the filter as active.
 */
#include "masterdata/lehrerbearbeitenlogik.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "masterdata/lehrer.h"
#include "masterdata/masterdatahooks.h"
#include "platform/statistics/statistik.h"
#include "ui/modalhook.h"

namespace {

// Numbers handed to the darf callback. berechnen turns them into the flags for pages and buttons,
// while the actions below ask some of them again directly, so a changed number affects both.
constexpr int kLbRechtFoto = 92;
constexpr int kLbRechtLoeschen = 93;
constexpr int kLbRechtSchule = 94;
constexpr int kLbRechtStunden = 95;
constexpr int kLbRechtPersonengruppe = 75;
constexpr int kLbRechtEinwilligungen = 16;

// Goes to PlausiFehlerIDsHolen as well as PlausiIgnorierDatei, so the faulty records and the
// ignored codes belong to the same record type.
const QString kLbSatzart = QStringLiteral("Lehrkraft");

// A null or closed data set and an unknown field all give an invalid QVariant. Callers can
// therefore test isNull() or take toString() as empty without checking the query first.
QVariant lbFeldWert(db::Dataset *d, const char *name)
{
    db::Field *f = d && d->isActive() ? d->findField(QLatin1String(name)) : nullptr;
    return f ? f->value() : QVariant();
}

void lbKeinRecht(const QString &was)
{
    util::MessageDialog(QStringLiteral("Sie haben nicht das Recht, %1.").arg(was), util::mtError, util::mbOK);
}

// When the transaction handler works on this very connection, the statement goes through it.
// Otherwise it runs directly and a failure is shown here; in the handler's case this function adds
// no message of its own.
bool lbAusfuehren(db::Connection *c, const QString &sql, const QVariantList &params)
{
    if (TransactionHandler && TransactionHandler->Connection() == c)
        return TransactionHandler->DoExecute(sql, params);
    if (c->execute(sql, params))
        return true;
    util::MessageDialog(c->lastErrorText(), util::mtError, util::mbOK);
    return false;
}

} // namespace

// An empty darf denies everything. With right 95 alone, funktionenKatalog, schulSeiten and stunden
// become true; with 75 alone, just personengruppe. The consents need the display setting as well
// as right 16.
TLehrerRechte TLehrerRechte::berechnen(const std::function<bool(int)> &darf, bool dsgvoZeigen)
{
    const auto d = [&darf](int r) { return darf && darf(r); };
    TLehrerRechte r;
    r.funktionenKatalog = d(kLbRechtSchule) || d(kLbRechtStunden) || d(kLbRechtFoto);
    r.schulSeiten = d(kLbRechtSchule) || d(kLbRechtStunden);
    r.stunden = d(kLbRechtStunden);
    r.foto = d(kLbRechtFoto);
    r.personengruppe = d(kLbRechtFoto) || d(kLbRechtPersonengruppe);
    r.loeschen = d(kLbRechtLoeschen);
    r.einwilligungen = dsgvoZeigen && d(kLbRechtEinwilligungen);
    return r;
}

// darf starts with the program's own check but is a public member, so a caller can put another one
// in its place. The list is held as a plain pointer and must outlive this object; m_dml turns null
// when the TDML object is destroyed.
TLehrerBearbeitenLogik::TLehrerBearbeitenLogik(TLehrer *liste, TDML *dml)
    : darf([](int r) { return MasterdataDarf(r); }), m_liste(liste), m_dml(dml)
{
}

TLehrerBearbeitenLogik::~TLehrerBearbeitenLogik() = default;

db::Query *TLehrerBearbeitenLogik::lehrer() const
{
    return m_liste ? m_liste->Datenquelle() : nullptr;
}

// 0 stands for no teacher: no list, a closed query or a row whose ID is still null. The methods
// that write test for id <= 0 on this account.
qint64 TLehrerBearbeitenLogik::lehrerId() const
{
    const QVariant v = lbFeldWert(lehrer(), "ID");
    return v.isNull() ? 0 : v.toLongLong();
}

TLehrerRechte TLehrerBearbeitenLogik::rechte() const
{
    return TLehrerRechte::berechnen(darf, dsgvoZeigen);
}

bool TLehrerBearbeitenLogik::recht(int r) const
{
    return darf && darf(r);
}

// The order matters: missing term rows and the statistics flag are written first, then the query
// is refreshed so that it shows them, and the filter comes after that. The result of the update is
// not used, so a failure does not stop the showing.
void TLehrerBearbeitenLogik::anzeigen()
{
    if (SJA_Verwalter && EigeneSchuleObj) {
        const int vorher = EigeneSchuleObj->PrevAbschnittIDOhneAnlegen();
        const int aktuell = EigeneSchuleObj->AktAbschnittID();
        // Both terms must exist, since the rows of the one are the source for the other. Without a
        // previous term nothing is created.
        if (vorher > 0 && aktuell > 0)
            SJA_Verwalter->LehrerAbschnittsdatenAnlegen(vorher, aktuell);
    }
    if (db::Query *q = lehrer(); q && q->connection()) {
        lbAusfuehren(q->connection(),
                     QStringLiteral("update K_Lehrer set Statistik=? where Statistik is null"),
                     {QStringLiteral("+")});
        if (q->isActive())
            q->refresh();
    }
    if (m_dml && rechte().funktionenKatalog)
        m_dml->TabellenOeffnen();
    if (m_liste)
        m_liste->Filtern(true, false);
    // The query is fetched again after filtering and put on its first row, so the editor starts at
    // the top of the filtered list.
    if (db::Query *q = lehrer())
        q->first();
}

// Opens the term rows of the current teacher and moves to the wanted term. With sjaId 0, or when
// the teacher has no row for that term, the last row becomes current instead.
void TLehrerBearbeitenLogik::abschnitteOeffnen(qint64 sjaId)
{
    if (!m_dml)
        return;
    db::Query *a = m_dml->qryAbschnitte;
    a->close();
    a->setParam(QStringLiteral("ID"), lehrerId());
    if (!a->open())
        return;
    if (sjaId <= 0 || !a->locate(QStringLiteral("Schuljahresabschnitts_ID"), sjaId))
        a->last();
}

// True means that the teacher has at least one term row, found or newly made. A row of any term
// counts: a teacher with just an older one gets no row for the current term here. A teacher still
// being inserted is refused, because the new row must refer to a stored ID.
bool TLehrerBearbeitenLogik::abschnittSicherstellen()
{
    const qint64 id = lehrerId();
    db::Query *q = lehrer();
    if (!m_dml || !q || id <= 0 || q->state() == db::DatasetState::Insert)
        return false;
    db::Connection *c = m_dml->connection();
    if (c->scalar(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=?"), {id})
            .toInt() > 0)
        return true;
    const int sja = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    if (sja <= 0)
        return false;
    // The key is drawn before the insert; a value of 0 or less means none could be had, and
    // nothing is written.
    const qint64 neu = GetNextID(c, QStringLiteral("LehrerAbschnittsdaten"), QStringLiteral("ID"));
    if (neu <= 0)
        return false;
    if (!lbAusfuehren(
            c,
            QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID) "
                           "values (?, ?, ?)"),
            {neu, id, sja}))
        return false;
    // Reopened with the term just inserted, so the new row is the current one.
    abschnitteOeffnen(sja);
    return true;
}

// Called on a change of teacher. It first posts open edits, then either closes the details, leaves
// them standing or loads them for the new row, depending on the state of the teacher query.
void TLehrerBearbeitenLogik::detailsNeuLaden()
{
    db::Query *q = lehrer();
    if (!m_dml || !q)
        return;
    // Pending edits of the side tables are kept before they follow the new teacher.
    for (db::Query *d : {static_cast<db::Query *>(m_dml->qryAbschnitte),
                         static_cast<db::Query *>(m_dml->qryLehrerMehrleistung),
                         static_cast<db::Query *>(m_dml->qryLehrerEntlastung),
                         static_cast<db::Query *>(m_dml->qryLehrerAnrechnung),
                         static_cast<db::Query *>(m_dml->qryLehrerLehramt),
                         static_cast<db::Query *>(m_dml->qryLehrerLehramtLehrbef),
                         static_cast<db::Query *>(m_dml->qryLehrerLehramtFachr),
                         static_cast<db::Query *>(m_dml->qryLehrerDatenschutzDaten)})
        if (d->isActive() && d->state() != db::DatasetState::Browse)
            d->post();
    // A new teacher or an empty list has no ID to load details for. Closing the queries keeps the
    // rows of the teacher shown before from standing next to the new record.
    if (q->state() == db::DatasetState::Insert || !q->isActive() || q->isEmpty()) {
        for (db::Query *d :
             {static_cast<db::Query *>(m_dml->qryAbschnitte), static_cast<db::Query *>(m_dml->qryLehrerFotos),
              static_cast<db::Query *>(m_dml->qryLehrerLehramt),
              static_cast<db::Query *>(m_dml->qryLehrerLehramtLehrbef),
              static_cast<db::Query *>(m_dml->qryLehrerLehramtFachr)})
            d->close();
        return;
    }
    // While the teacher's own row is being edited the record has not changed, so the details stay
    // as they are.
    if (q->state() != db::DatasetState::Browse)
        return;
    abschnitteOeffnen(EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0);
    m_dml->qryLehrerFotos->close();
    m_dml->qryLehrerFotos->setParam(QStringLiteral("ID"), lehrerId());
    m_dml->qryLehrerFotos->open();
    // Called directly with the teacher query, after the term rows and the photo have been loaded
    // for the same teacher.
    m_dml->LehrerAfterScroll(*q);
}

// Both queries take the teacher under the parameter LID, not ID as the term rows and the photo do.
// Without a current teacher they are opened with 0.
void TLehrerBearbeitenLogik::einwilligungenNeuLaden()
{
    if (!m_dml)
        return;
    for (db::Query *d : {static_cast<db::Query *>(m_dml->qryLehrerLernplattformDaten),
                         static_cast<db::Query *>(m_dml->qryLehrerDatenschutzDaten)}) {
        d->close();
        d->setParam(QStringLiteral("LID"), lehrerId());
        d->open();
    }
}

// Actions other than deleting pass unchecked. No marked row or a single one is accepted; from two
// on the deletion is refused, before the right is even asked.
bool TLehrerBearbeitenLogik::navigatorBeforeAction(TLehrerNavAktion aktion, int markierte)
{
    if (aktion != TLehrerNavAktion::Loeschen)
        return true;
    if (markierte > 1) {
        util::MessageDialog(QStringLiteral("Sie können nicht mehrere Lehrkräfte gleichzeitig löschen"),
                            util::mtError, util::mbOK);
        return false;
    }
    if (!recht(kLbRechtLoeschen)) {
        lbKeinRecht(QStringLiteral("Lehrkräfte zu löschen"));
        return false;
    }
    return true;
}

// SuchFeld holds entries split by semicolons, each a field and an optional title after "#". From
// "Nachname#Name;Kuerzel", position 0 gives Nachname titled Name, and position 1 gives Kuerzel as
// both field and title. Empty entries are dropped before counting, so they take up no position.
bool TLehrerBearbeitenLogik::suchFeld(int sortPos, QString &feld, QString &titel) const
{
    if (!m_liste || sortPos < 0)
        return false;
    const QStringList eintraege = m_liste->SuchFeld.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (sortPos >= eintraege.size())
        return false;
    const QStringList teile = eintraege.at(sortPos).split(QLatin1Char('#'));
    feld = teile.value(0).trimmed();
    titel = teile.value(1, feld).trimmed();
    // The field name comes from the program's definition but is checked all the same.
    return !feld.isEmpty() && IsSqlIdentifier(feld);
}

// Cancelling the question or leaving the text empty ends the search without a message; the false
// result alone does not tell this from a failed search.
bool TLehrerBearbeitenLogik::suchen(int sortPos, const QString &sortText)
{
    QString feld, titel;
    if (!suchFeld(sortPos, feld, titel)) {
        util::MessageDialog(QStringLiteral("Nach ") + sortText + QStringLiteral(" kann nicht gesucht werden"),
                            util::mtError, util::mbOK);
        return false;
    }
    QString begriff;
    if (!ui::askText(nullptr, titel + QStringLiteral(" suchen"), QStringLiteral("Bitte Suchbegriff eingeben"),
                     begriff) ||
        begriff.isEmpty())
        return false;
    db::Query *q = lehrer();
    // The field is looked up before locating, so a query that lacks it leads to the same "not
    // found" message as a text without a match.
    if (q && q->isActive() && q->findField(feld) &&
        q->locate(
            feld, begriff,
            db::LocateOptions(int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey))))
        return true;
    util::MessageDialog(QStringLiteral("Suchbegriff nicht gefunden"), util::mtInformation, util::mbOK);
    return false;
}

// Works on the term of the selected term row, which need not be the current one. The term and the
// teacher's ID are read before anything is saved or reopened, because both depend on the current
// rows.
bool TLehrerBearbeitenLogik::stundenNeuBerechnen()
{
    if (!recht(kLbRechtStunden)) {
        lbKeinRecht(QStringLiteral("die Stunden der Lehrkräfte zu berechnen"));
        return false;
    }
    db::Query *q = lehrer();
    if (!m_dml || !q || !m_liste)
        return false;
    const QVariant sjaWert = lbFeldWert(m_dml->qryAbschnitte, "Schuljahresabschnitts_ID");
    const qint64 id = lehrerId();
    if (sjaWert.isNull() || id <= 0)
        return false;
    const int sja = sjaWert.toInt();
    if (!stundenZeilenSpeichern())
        return false;
    // Bound controls stay quiet while the sums are worked out. Afterwards the term rows are
    // reopened on the same term, so that the new sums appear; this also happens when the
    // calculation failed.
    q->disableControls();
    const double u = m_liste->UnterrichtsStunden(sja);
    const bool ok = m_dml->StundenSummenBerechnen(id, sja, u);
    q->enableControls();
    abschnitteOeffnen(sja);
    return ok;
}

// Returns 0 when there is nothing to work on: no open teacher query or no current term. That
// differs from -1, which stands for a missing right or a row that could not be saved.
int TLehrerBearbeitenLogik::alleStundenBerechnen(const std::function<void(int, int)> &fortschritt)
{
    if (!recht(kLbRechtStunden)) {
        lbKeinRecht(QStringLiteral("die Stunden der Lehrkräfte zu berechnen"));
        return -1;
    }
    db::Query *q = lehrer();
    const int sja = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    if (!m_dml || !q || !m_liste || !q->isActive() || sja <= 0)
        return 0;
    if (!stundenZeilenSpeichern())
        return -1;
    const int anzahl = q->recordCount();
    int schritt = 0, fertig = 0;
    // One user action: the school's lesson length is read once, not for every teacher.
    const int dauer = EigeneSchuleObj->DauerUnterrichtseinheit();
    q->disableControls();
    // The query itself is walked, since lehrerId() reads the current row. Of three teachers, one
    // without an abbreviation, the progress still runs to 3 of 3 while the result is 2.
    for (q->first(); !q->eof(); q->next()) {
        ++schritt;
        if (!lbFeldWert(q, "Kuerzel").toString().trimmed().isEmpty() &&
            !lbFeldWert(q, "Nachname").toString().trimmed().isEmpty()) {
            const double u = m_liste->UnterrichtsStunden(sja, dauer);
            if (m_dml->StundenSummenBerechnen(lehrerId(), sja, u))
                ++fertig;
        }
        if (fortschritt)
            fortschritt(schritt, anzahl);
    }
    // The loop ends behind the last row, so the query is put back on the first before the controls
    // follow it again.
    q->first();
    q->enableControls();
    return fertig;
}

// Both callers have checked m_dml before, as it is used here without a test. Rows posted before a
// refused one stay saved.
bool TLehrerBearbeitenLogik::stundenZeilenSpeichern()
{
    // The sums are read from the database: a term row or hour row still being typed goes there
    // first, or the rest hours would be those of the old values.
    for (db::Query *d : {static_cast<db::Query *>(m_dml->qryAbschnitte),
                         static_cast<db::Query *>(m_dml->qryLehrerMehrleistung),
                         static_cast<db::Query *>(m_dml->qryLehrerEntlastung),
                         static_cast<db::Query *>(m_dml->qryLehrerAnrechnung)}) {
        // checkBrowseMode() is reached just for an open query with an edit pending; when it
        // succeeds, the next query follows.
        if (!d->isActive() || d->state() == db::DatasetState::Browse || d->checkBrowseMode())
            continue;
        // An operation that was aborted gets no message here; any other failure shows its error
        // text if there is one. The caller stops in both cases.
        if (!d->lastOperationAborted() && !d->lastError().isEmpty())
            util::MessageDialog(d->lastError(), util::mtError, util::mbOK);
        return false;
    }
    return true;
}

// Sets the value in the row without posting it, so the change can still be cancelled. A row
// already being edited or inserted is used as it is.
bool TLehrerBearbeitenLogik::eigeneSchuleSetzen()
{
    if (!recht(kLbRechtStunden)) {
        lbKeinRecht(QStringLiteral("die Abschnittsdaten der Lehrkräfte zu ändern"));
        return false;
    }
    db::Query *a = m_dml ? m_dml->qryAbschnitte : nullptr;
    if (!a || !a->isActive() || a->isEmpty() || !EigeneSchuleObj)
        return false;
    if (a->state() == db::DatasetState::Browse && !a->edit())
        return false;
    a->fieldByName(QStringLiteral("StammschulNr"))->setValue(EigeneSchuleObj->SchulNr());
    return true;
}

// The ID is taken before the question is asked, so the deletion and the reloading concern the same
// teacher. The photo query is reopened even after a failed deletion and then shows what is stored.
bool TLehrerBearbeitenLogik::fotoLoeschen()
{
    if (!recht(kLbRechtFoto)) {
        lbKeinRecht(QStringLiteral("Fotos zu ändern"));
        return false;
    }
    const qint64 id = lehrerId();
    if (!m_dml || id <= 0)
        return false;
    if (util::MessageDialog(QStringLiteral("Foto löschen?"), util::mtConfirmation, util::mbYesNo) !=
        util::mrYes)
        return false;
    const bool ok =
        lbAusfuehren(m_dml->connection(), QStringLiteral("DELETE FROM LehrerFotos WHERE Lehrer_ID=?"), {id});
    m_dml->qryLehrerFotos->close();
    m_dml->qryLehrerFotos->setParam(QStringLiteral("ID"), id);
    m_dml->qryLehrerFotos->open();
    return ok;
}

bool TLehrerBearbeitenLogik::fotoDekodieren(const QString &base64, QImage &bild)
{
    bild = QImage();
    QString text = base64;
    // Stored text may be broken into lines; the strict decoding below would fail at the first line
    // break.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (text.isEmpty())
        return false;
    // Anything but Base64 makes the photo unreadable rather than a picture of garbage.
    for (const QChar ch : std::as_const(text))
        if (ch.unicode() > 127)
            return false;
    const auto dekodiert =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!dekodiert || dekodiert.decoded.isEmpty())
        return false;
    // The image format is recognised from the data itself. Valid Base64 that holds no readable
    // image leaves a null image and gives false.
    bild = QImage::fromData(dekodiert.decoded);
    return !bild.isNull();
}

// The image is emptied first, so after a failure the caller does not go on showing the photo of
// another teacher.
bool TLehrerBearbeitenLogik::fotoHolen(QImage &bild) const
{
    bild = QImage();
    db::Query *f = m_dml ? m_dml->qryLehrerFotos : nullptr;
    if (!f || !f->isActive() || f->isEmpty())
        return false;
    return fotoDekodieren(lbFeldWert(f, "FotoBase64").toString(), bild);
}

// Leaves the list untouched unless faulty teachers were found. Applied again while active, it
// builds the new filter from the SQL kept in FSQL.
TFehlerFilterErgebnis TLehrerBearbeitenLogik::fehlerFilterSetzen(TDM_SDB *sdb, const QString &schulNr,
                                                                 const QString &ignorierDatei)
{
    const QString ids = sdb && sdb->Verbinden()
                            ? PlausiFehlerIDsHolen(sdb->conSDB, schulNr, kLbSatzart, nullptr, ignorierDatei)
                            : QStringLiteral("ERROR");
    // The same marker covers a missing or failed connection and the answer of
    // PlausiFehlerIDsHolen, so past this point sdb is not null.
    if (ids == QLatin1String("ERROR")) {
        util::MessageDialog(QStringLiteral("Es wurde noch keine Gesamtprüfung durchgeführt!"), util::mtError,
                            util::mbOK);
        return TFehlerFilterErgebnis::KeinePruefung;
    }
    const QList<qint64> liste = PlausiFehlerIDListe(ids);
    if (liste.isEmpty()) {
        // Where only the stand-in took the hand-over, nothing has checked the data.
        util::MessageDialog(
            QStringLiteral("Keine Fehlerhaften Datensätze gefunden") +
                (platform::NurStatistikPlatzhalter()
                     ? QStringLiteral("\n\n") + platform::TStatistikStandIn::NichtGeprueftText()
                     : QString()),
            util::mtError, util::mbOK);
        return TFehlerFilterErgebnis::KeineFehler;
    }
    // The error query leaves out the ignored codes, each bound.
    const TPlausiIgnorierliste ignoriert =
        PlausiIgnorierlisteLesen(ignorierDatei.isEmpty() ? PlausiIgnorierDatei(kLbSatzart) : ignorierDatei);
    sdb->FehlerAbfrageSetzen(false, ignoriert.codes);
    db::Query *q = lehrer();
    if (!q)
        return TFehlerFilterErgebnis::KeineFehler;
    // Kept at the first call alone: on a second one the query already holds the filtered text, and
    // saving that would lose the list's own SQL.
    if (FSQL.isEmpty())
        FSQL = q->sql();
    // Only parsed integers enter the statement.
    QStringList idTexte;
    for (qint64 id : liste)
        idTexte << QString::number(id);
    static const QRegularExpression rest(QStringLiteral("\\s(where|order\\s+by)\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString basis = FSQL;
    const QRegularExpressionMatch m = rest.match(basis);
    // Everything from the first "where" or "order by" is cut off, including the list's own
    // conditions. "select * from K_Lehrer where Sichtbar='+' order by Nachname" with the IDs 3 and
    // 7 becomes "select * from K_Lehrer where ID in (3,7) order by Kuerzel".
    if (m.hasMatch())
        basis.truncate(m.capturedStart());
    q->close();
    q->setSql(basis +
              QStringLiteral(" where ID in (%1) order by Kuerzel").arg(idTexte.join(QLatin1Char(','))));
    q->open();
    return TFehlerFilterErgebnis::Gefiltert;
}

// Does nothing when no filter is set. FSQL is cleared before the query opens, so code reacting to
// the opening already finds fehlerFilterAktiv() false.
void TLehrerBearbeitenLogik::fehlerFilterAufheben()
{
    db::Query *q = lehrer();
    if (FSQL.isEmpty() || !q)
        return;
    q->close();
    q->setSql(FSQL);
    FSQL.clear();
    q->open();
}

// Accepts one address with a single @ and text on both sides. Characters such as "?" and "&" are
// refused because they would add header fields to a mailto link; a list of several addresses fails
// at the second @.
QUrl TLehrerBearbeitenLogik::mailUrl(const QString &adresse)
{
    const QString a = adresse.trimmed();
    static const QRegularExpression gueltig(QStringLiteral("^[^\\s@?&#/\\\\:]+@[^\\s@?&#/\\\\:]+$"));
    if (!gueltig.match(a).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(a);
    return url;
}

// Keeps digits, "+", "*" and "#" and drops everything else: prefix "012/" and number "34-5" give
// 012345. With the number "-" the result is an empty URL, although the prefix has digits.
QUrl TLehrerBearbeitenLogik::telefonUrl(const QString &vorwahl, const QString &nummer)
{
    QString kurz;
    for (const QChar ch : vorwahl + nummer)
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('+') ||
            ch == QLatin1Char('*') || ch == QLatin1Char('#'))
            kurz.append(ch);
    // A prefix alone dials nobody.
    bool ziffernDerNummer = false;
    for (const QChar ch : nummer)
        ziffernDerNummer = ziffernDerNummer || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    if (!ziffernDerNummer)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // DecodedMode takes the text as plain characters, so a "#" stays part of the number instead of
    // starting a fragment.
    url.setPath(kurz, QUrl::DecodedMode);
    return url;
}
