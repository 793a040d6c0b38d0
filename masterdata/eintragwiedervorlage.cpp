/*
 * Creates follow-up entries through the REST handler, for no particular person or for one or more
 * people. The dialog gathers remark, date, user group and the deletion choice, and Button1Click
 * packs them with the caller's type and ids into a TWiedervorlageAuftrag. Its Ausfuehren checks
 * the input and permissions, sends one request per person and returns errors, messages and whether
 * to close, without showing anything itself. Button1Click then displays that result. The database
 * connection serves only to list user groups and to find a pupil's class.
 */
#include "masterdata/eintragwiedervorlage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"

namespace {

// The static text outlives the call, which makes returning a reference valid.
const QString &wvKeineBerechtigung()
{
    static const QString t = QStringLiteral("Sie haben keine Berechtigung für den Vorgang");
    return t;
}

} // namespace

// Parts that are not whole numbers are dropped silently, while order and duplicates are kept: "12,
// x,,15,12" gives 12, 15, 12. A duplicate id therefore leads to two entries.
QList<qint64> TWiedervorlageAuftrag::IDsAusText(const QString &text)
{
    QList<qint64> ids;
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = teil.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

TWiedervorlageErgebnis TWiedervorlageAuftrag::Ausfuehren(rest::TTessilRESTHandler &rest,
                                                         const TWiedervorlageAngaben &a,
                                                         const QDate &heute) const
{
    TWiedervorlageErgebnis e;
    // Today is still allowed, only earlier days are refused. Returning here leaves Beenden unset
    // and sends nothing, so the user can correct the input.
    if (a.Bemerkung.trimmed().isEmpty() || !a.Datum.isValid() || a.Datum < heute) {
        e.Fehler = QStringLiteral("Falsche oder fehlende Angaben");
        return e;
    }
    // The form knows only a day, so the entry is due at its first minute, 00:00 local time.
    const QDateTime zeitpunkt(a.Datum, QTime(0, 0));
    // One entry; the server's collected messages when it refuses.
    auto eintrag = [&](qint64 person, QString *fehler) {
        // The remark is cut to 255 characters here as well, the limit of the input field, for
        // callers that do not come through the dialog. The last argument is negated because the
        // box asks to keep the entry, while the call takes whether it may be deleted
        // automatically.
        if (rest.WiedervorlageNeuerEintrag(Typ, person, a.Benutzergruppe, a.Bemerkung.left(255), zeitpunkt,
                                           !a.NichtAutomatischLoeschen)) {
            ++e.Eintraege;
            return true;
        }
        *fehler = rest.FFehlerMeldungen.join(QStringLiteral("\r\n"));
        // A refusal without any server message still needs a text, otherwise the caller would take
        // the empty string for success.
        if (fehler->isEmpty())
            *fehler = QStringLiteral("Der Eintrag in die Wiedervorlage ist fehlgeschlagen.");
        return false;
    };
    auto erlaubt = [&](qint64 schueler, int klasse) {
        // Refuses when no callback is set, so a caller that forgets StammdatenErlaubt gets no
        // pupil entries at all.
        return StammdatenErlaubt && StammdatenErlaubt(schueler, klasse);
    };

    switch (Typ) {
    case wvAllgemein:
        // Person 0 stands for no person, and Personen is ignored. A server refusal lands in
        // Fehler, yet Beenden is still set, so the dialog shows the message and closes.
        eintrag(0, &e.Fehler);
        e.Beenden = true;
        return e;
    case wvSchueler:
        // A single pupil is checked against the Klassen_ID given by the caller, and a missing
        // permission ends the job with Fehler. With several pupils the class is looked up for each
        // one.
        if (Personen.size() == 1) {
            if (!erlaubt(Personen.first(), Klassen_ID)) {
                e.Fehler = QStringLiteral("Sie haben für diesen Vorgang keine Berechtigung");
                return e; // the dialog stays open
            }
            eintrag(Personen.first(), &e.Fehler);
            e.Beenden = true;
            return e;
        }
        // One failure does not stop the rest: with three pupils, one of them not permitted, two
        // requests are sent and one message is collected. Entries already made stay. An empty list
        // sends nothing and still ends the dialog without a message.
        for (qint64 id : Personen) {
            if (!erlaubt(id, KlasseVon ? KlasseVon(id) : 0)) {
                e.Meldungen << wvKeineBerechtigung();
                continue;
            }
            QString fehler;
            if (!eintrag(id, &fehler))
                e.Meldungen << fehler;
        }
        e.Beenden = true;
        return e;
    // No permission callback is asked on this path; refusals can come only from the server and are
    // collected per person.
    default: // teachers and guardians
        for (qint64 id : Personen) {
            QString fehler;
            if (!eintrag(id, &fehler))
                e.Meldungen << fehler;
        }
        e.Beenden = true;
        return e;
    }
}

// Finds the class in the pupil's current term: the join ties the term record to the one named in
// the pupil row. Records with a WechselNr other than 0 and those with a positive Hochrechnung are
// left out. A null class becomes 0, the same value Button1Click uses when there is no open
// connection.
int SchuelerKlasse(db::Connection &c, qint64 schuelerId)
{
    return c
        .scalar(
            QStringLiteral("SELECT L.Klassen_ID FROM Schueler S JOIN SchuelerLernabschnittsdaten L ON "
                           "L.Schueler_ID = S.ID AND L.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID "
                           "WHERE S.ID = ? AND (L.WechselNr = 0 OR L.WechselNr IS NULL) AND "
                           "COALESCE(L.Hochrechnung, 0) <= 0"),
            {schuelerId})
        .toInt();
}

TFrm_EintragWiedervorlage::TFrm_EintragWiedervorlage(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("Frm_EintragWiedervorlage"));
    setWindowTitle(QStringLiteral("Eintrag zur Wiedervorlage"));
    auto *haupt = new QVBoxLayout(this);
    auto *kopf = new QLabel(QStringLiteral("Eintrag in Wiedervorlage machen"), this);
    QFont f = kopf->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    kopf->setFont(f);
    haupt->addWidget(kopf);

    auto *form = new QFormLayout;
    edtBemerkung = new QLineEdit(this);
    edtBemerkung->setObjectName(QStringLiteral("edtBemerkung"));
    // Keeps typing within the 255 characters that Ausfuehren sends, so nothing is cut off
    // unnoticed.
    edtBemerkung->setMaxLength(255);
    edtBemerkung->setMinimumWidth(360);
    form->addRow(QStringLiteral("Bemerkung"), edtBemerkung);
    dtpDatum = new QDateEdit(this);
    dtpDatum->setObjectName(QStringLiteral("dtpDatum"));
    dtpDatum->setCalendarPopup(true);
    dtpDatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(QStringLiteral("Wiedervorlage am"), dtpDatum);
    chbxNichtLoeschen = new QCheckBox(QStringLiteral("Eintrag nicht automatisch löschen"), this);
    chbxNichtLoeschen->setObjectName(QStringLiteral("chbxNichtLoeschen"));
    form->addRow(QString(), chbxNichtLoeschen);
    cbxBenutzergruppe = new QComboBox(this);
    cbxBenutzergruppe->setObjectName(QStringLiteral("cbxBenutzergruppe"));
    cbxBenutzergruppe->setEditable(false);
    form->addRow(QStringLiteral("Sichtbar für folgende Benutzergruppe"), cbxBenutzergruppe);
    haupt->addLayout(form);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    haupt->addLayout(knoepfe);
    // OK does not accept the dialog directly; Button1Click decides that from the result, so wrong
    // input can keep it open.
    connect(btnOK, &QPushButton::clicked, this, &TFrm_EintragWiedervorlage::Button1Click);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // Must come last, because it fills the date field and the group list created above.
    Vorbereiten();
}

TFrm_EintragWiedervorlage::~TFrm_EintragWiedervorlage() = default;

void TFrm_EintragWiedervorlage::Vorbereiten()
{
    // Runs once only, although both the constructor and showEvent call it. Without the flag,
    // showing the dialog again would overwrite the date and group already chosen.
    if (m_vorbereitet)
        return;
    m_vorbereitet = true;
    dtpDatum->setDate((Heute.isValid() ? Heute : QDate::currentDate()).addDays(7));
    cbxBenutzergruppe->clear();
    // Added before the query, so the list has a valid choice with the value 0 even when there is
    // no connection or the select fails.
    cbxBenutzergruppe->addItem(QStringLiteral("<keine>"), qint64(0));
    db::ResultSet gruppen;
    if (m_connection && m_connection->isOpen() &&
        m_connection->select(
            QStringLiteral("SELECT ID, Bezeichnung FROM Benutzergruppen ORDER BY Bezeichnung"), gruppen))
        for (const QVariantList &z : gruppen.rows)
            cbxBenutzergruppe->addItem(z.value(1).toString(), z.value(0).toLongLong());
    cbxBenutzergruppe->setCurrentIndex(0);
}

void TFrm_EintragWiedervorlage::showEvent(QShowEvent *event)
{
    Vorbereiten();
    QDialog::showEvent(event);
}

void TFrm_EintragWiedervorlage::Button1Click()
{
    // A handler set on the dialog takes precedence over the global one; both may be null, which is
    // tested before use.
    rest::TTessilRESTHandler *client = RESTHandler ? RESTHandler : rest::RESTHandler;
    TWiedervorlageAuftrag auftrag;
    auftrag.Typ = FTyp;
    auftrag.Personen = TWiedervorlageAuftrag::IDsAusText(FPersonen_IDs);
    auftrag.Klassen_ID = FKlassen_ID;
    auftrag.StammdatenErlaubt = StammdatenErlaubt;
    db::Connection *c = m_connection;
    // Captures the connection pointer by value and checks it at each call. Without an open
    // connection the class is 0, and StammdatenErlaubt decides with that.
    auftrag.KlasseVon = [c](qint64 id) { return c && c->isOpen() ? SchuelerKlasse(*c, id) : 0; };
    TWiedervorlageAngaben angaben;
    angaben.Bemerkung = edtBemerkung->text();
    angaben.Datum = dtpDatum->date();
    angaben.NichtAutomatischLoeschen = chbxNichtLoeschen->isChecked();
    angaben.Benutzergruppe = cbxBenutzergruppe->currentData().toLongLong();
    // Returns without closing, so the remark and the other input are still there for another try.
    if (!client) {
        util::MessageDialog(QStringLiteral("Keine Verbindung zum Verwaltungsserver."), util::mtError,
                            util::mbOK);
        return;
    }
    const TWiedervorlageErgebnis e =
        auftrag.Ausfuehren(*client, angaben, Heute.isValid() ? Heute : QDate::currentDate());
    // Fehler holds the one error of the whole job, Meldungen the messages for single people. Both
    // are shown before accept, so the user sees them even when the dialog closes.
    if (!e.Fehler.isEmpty())
        util::MessageDialog(e.Fehler, util::mtError, util::mbOK);
    if (!e.Meldungen.isEmpty())
        util::ShowMessageList(e.Meldungen, QStringLiteral("Fehlermeldungen"));
    // Accepted means the job was carried through, not that every entry was made; a caller cannot
    // read success from the dialog result.
    if (e.Beenden)
        accept();
}
