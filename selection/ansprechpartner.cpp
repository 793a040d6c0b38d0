/*
 * Edits one contact person of an address in a small dialog and stores it in
 * AllgAdrAnsprechpartner. The caller first chooses the row with setAP_ID or starts an empty one
 * with setAdr_ID; both fill m_ap and the fields. OK copies the fields back into m_ap and hands it
 * to Speichern, which updates or inserts depending on the ID. The TApErgebnis it returns decides
 * whether the window closes or stays open with a message.
 */
#include "selection/ansprechpartner.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/school/schooldbfunctions.h"
#include "ui/msgdialog.h"

namespace {

const QString kTabelle = QStringLiteral("AllgAdrAnsprechpartner");

// Blank text is stored as NULL. Other text is passed on as typed, outer spaces included.
QVariant textOderNull(const QString &t)
{
    return t.trimmed().isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

// Reads by column position into the fields of TAnsprechpartner in their declared order, so select
// list and struct must stay in step. On failure ap is left as it was.
bool TAnsprechpartnerDaten::Lesen(qint64 id, TAnsprechpartner &ap, QString *fehler)
{
    db::ResultSet rs;
    if (!m_c.select(
            QStringLiteral("select ID, Adresse_ID, Anrede, Titel, Name, Vorname, Abteilung, Telefon, EMail "
                           "from AllgAdrAnsprechpartner where ID=?"),
            rs, {id}) ||
        rs.rows.isEmpty()) {
        // The fixed text is for a query that ran but found nothing; otherwise the connection's own
        // error text is reported.
        if (fehler)
            *fehler = rs.rows.isEmpty() && m_c.lastErrorText().isEmpty()
                          ? QStringLiteral("Der Ansprechpartner ist nicht mehr vorhanden.")
                          : m_c.lastErrorText();
        return false;
    }
    const QVariantList &r = rs.rows.first();
    ap = {r[0].toLongLong(), r[1].toLongLong(), r[2].toString(), r[3].toString(), r[4].toString(),
          r[5].toString(),   r[6].toString(),   r[7].toString(), r[8].toString()};
    return true;
}

// The order of checks matters: right, then name, then transaction, so a refused or nameless row
// never touches the database. OhneName sets no message, because the caller treats it as a quiet
// cancel.
TApErgebnis TAnsprechpartnerDaten::Speichern(TAnsprechpartner &ap, bool darf82, QString *fehler)
{
    if (!darf82) {
        if (fehler)
            *fehler = QStringLiteral("Sie haben nicht das Recht, Ansprechpartner zu bearbeiten.");
        return TApErgebnis::KeinRecht;
    }
    if (ap.Name.trimmed().isEmpty())
        return TApErgebnis::OhneName;
    // UPDATE and INSERT share these seven values, so both statements must list the columns in this
    // order. Name is bound directly, as a blank one was turned away above.
    const QVariantList werte{textOderNull(ap.Anrede),  textOderNull(ap.Titel),     ap.Name,
                             textOderNull(ap.Vorname), textOderNull(ap.Abteilung), textOderNull(ap.Telefon),
                             textOderNull(ap.EMail)};
    // Appends the connection's current error text, so it has to be called before another statement
    // replaces that text.
    const auto schlagFehl = [&](const QString &was) {
        if (fehler)
            *fehler = was + QStringLiteral(": ") + m_c.lastErrorText();
        return TApErgebnis::Fehler;
    };
    db::Transaction t(m_c);
    if (!t.isActive())
        return schlagFehl(QStringLiteral("Die Transaktion konnte nicht begonnen werden"));
    // An ID above 0 marks an existing row. The address is not part of the update, so a contact
    // stays with the address it was created for.
    if (ap.ID > 0) {
        QVariantList p = werte;
        p << ap.ID;
        if (!m_c.execute(
                QStringLiteral("UPDATE AllgAdrAnsprechpartner SET Anrede=?, Titel=?, Name=?, Vorname=?, "
                               "Abteilung=?, Telefon=?, EMail=? WHERE ID=?"),
                p))
            return schlagFehl(QStringLiteral("Der Ansprechpartner konnte nicht gespeichert werden"));
    } else {
        // Sources in order: the function set from outside, the shared key manager if it works on
        // this same connection, else a temporary one. A manager on another connection could count
        // keys in a different database.
        const auto naechste = [this]() -> qint64 {
            if (NeueID)
                return NeueID();
            if (PrimaryKeyManager && PrimaryKeyManager->Connection() == &m_c)
                return PrimaryKeyManager->GetNewID(kTabelle, QStringLiteral("ID"));
            TPrimaryKeyManager eigener;
            eigener.setConnection(&m_c);
            return eigener.GetNewID(kTabelle, QStringLiteral("ID"));
        };
        bool ok = false;
        qint64 id = 0;
        // another client may take the key between lookup and insert: one more try
        for (int versuch = 0; versuch < 2 && !ok; ++versuch) {
            id = naechste();
            // A key of 0 or less means the lookup failed; trying again is pointless, and 0 is the
            // mark for a new row.
            if (id <= 0)
                return schlagFehl(QStringLiteral("Es konnte keine neue ID vergeben werden"));
            // ID and address come first, then the shared values, matching the nine columns of the
            // INSERT.
            QVariantList p{id, ap.Adresse_ID};
            p << werte;
            // a savepoint keeps the transaction usable on databases that abort it on an error
            m_c.execute(QStringLiteral("SAVEPOINT ap_neu"));
            ok = m_c.execute(
                QStringLiteral("INSERT INTO AllgAdrAnsprechpartner (ID, Adresse_ID, Anrede, Titel, "
                               "Name, Vorname, Abteilung, Telefon, EMail) VALUES (?,?,?,?,?,?,?,?,?)"),
                p);
            if (!ok)
                m_c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ap_neu"));
        }
        if (!ok)
            return schlagFehl(QStringLiteral("Der Ansprechpartner konnte nicht angelegt werden"));
        ap.ID = id;
    }
    // Runs before the commit, so if it fails the method returns without committing the contact.
    if (!GUIDsFuellen(m_c, kTabelle))
        return schlagFehl(QStringLiteral("Die GUIDs der Ansprechpartner konnten nicht vergeben werden"));
    if (!t.commit())
        return schlagFehl(QStringLiteral("Der Ansprechpartner konnte nicht gespeichert werden"));
    return TApErgebnis::Gespeichert;
}

TFrm_AnsprechpArtner::TFrm_AnsprechpArtner(TAnsprechpartnerDaten &daten, bool darf82, QWidget *parent)
    : QDialog(parent), m_daten(daten), m_darf82(darf82)
{
    setObjectName(QStringLiteral("Frm_AnsprechpArtner"));
    setWindowTitle(QStringLiteral("Informationen zum AnsprechpArtner"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Creates one field with its label. The object name is what Feld() searches for, and a length
    // of 0 sets no limit of its own. Without right 82 the fields are read-only, so their text can
    // still be selected and copied.
    const auto feld = [&](const char *objekt, const char *beschriftung, int laenge) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(objekt));
        if (laenge > 0)
            e->setMaxLength(laenge);
        e->setReadOnly(!m_darf82);
        form->addRow(QString::fromUtf8(beschriftung), e);
        return e;
    };
    edtAnrede = feld("Anrede", "Anrede", 10);
    edtTitel = feld("Titel", "Titel", 15);
    edtName = feld("Name", "Name", 30);
    edtVorname = feld("Vorname", "Vorname", 0);
    edtAbteilung = feld("Abteilung", "Abteilung", 30);
    edtTelefon = feld("Telefon", "Telefon-Nr.", 0);
    edtEMail = feld("EMail", "E-Mail", 100);
    // Without this, double clicks on the e-mail field would not reach eventFilter() below.
    edtEMail->installEventFilter(this);
    lay->addLayout(form);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    resize(420, 300);
}

// If the row cannot be read, the message is shown here, and record and fields keep their previous
// content.
bool TFrm_AnsprechpArtner::setAP_ID(qint64 id)
{
    QString fehler;
    if (!m_daten.Lesen(id, m_ap, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    zeigen();
    return true;
}

// Starting from a fresh record resets the ID to 0, which makes Speichern insert, and clears the
// fields of a contact shown before.
void TFrm_AnsprechpArtner::setAdr_ID(qint64 adresse)
{
    m_ap = TAnsprechpartner{};
    m_ap.Adresse_ID = adresse;
    zeigen();
}

// Takes the object name given in the constructor, such as "EMail", and returns a null pointer if
// no field has it.
QLineEdit *TFrm_AnsprechpArtner::Feld(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

void TFrm_AnsprechpArtner::zeigen()
{
    edtAnrede->setText(m_ap.Anrede);
    edtTitel->setText(m_ap.Titel);
    edtName->setText(m_ap.Name);
    edtVorname->setText(m_ap.Vorname);
    edtAbteilung->setText(m_ap.Abteilung);
    edtTelefon->setText(m_ap.Telefon);
    edtEMail->setText(m_ap.EMail);
}

// The ID and address in m_ap are not touched; they have no field on the screen and still come from
// setAP_ID or setAdr_ID.
void TFrm_AnsprechpArtner::uebernehmen()
{
    m_ap.Anrede = edtAnrede->text();
    m_ap.Titel = edtTitel->text();
    m_ap.Name = edtName->text();
    m_ap.Vorname = edtVorname->text();
    m_ap.Abteilung = edtAbteilung->text();
    m_ap.Telefon = edtTelefon->text();
    m_ap.EMail = edtEMail->text();
}

void TFrm_AnsprechpArtner::accept()
{
    if (!m_darf82) {
        QDialog::reject(); // nothing could be edited
        return;
    }
    uebernehmen();
    QString fehler;
    // Speichern writes a new key into m_ap, so AP_ID() names the created row once the dialog has
    // been accepted.
    switch (m_daten.Speichern(m_ap, m_darf82, &fehler)) {
    case TApErgebnis::Gespeichert:
        QDialog::accept();
        return;
    // For an existing contact whose name was cleared, this means the stored row stays as it is.
    case TApErgebnis::OhneName: // a row without a name is dropped
        QDialog::reject();
        return;
    case TApErgebnis::KeinRecht:
    case TApErgebnis::Fehler:
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK); // stays open
        return;
    }
}

// Watches the e-mail field and passes on its trimmed text if there is any and a handler is set.
// The event then goes to the base class rather than being swallowed, so the field still reacts to
// the double click itself.
bool TFrm_AnsprechpArtner::eventFilter(QObject *o, QEvent *e)
{
    if (o == edtEMail && e->type() == QEvent::MouseButtonDblClick && EMailOeffnen &&
        !edtEMail->text().trimmed().isEmpty())
        EMailOeffnen(edtEMail->text().trimmed());
    return QDialog::eventFilter(o, e);
}
