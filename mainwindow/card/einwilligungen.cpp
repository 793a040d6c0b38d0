/*
 * Shows a student's consents and learning platforms in two grids and changes the platform
 * credentials. The page takes both data sets from DM1 and binds them in Einrichten(); Zeigen()
 * then sets the rights-dependent state of the two actions and the consent grid. A credential
 * change starts in the context menu of the platform grid: the slot checks right 12, reads the keys
 * of the current row with zeile() and asks for the text. TLernplattformZugaenge then writes it in
 * a transaction. After a successful write neuLaden() reopens the data set, otherwise the slot
 * shows the message it got back, if there is one.
 */
#include "mainwindow/card/einwilligungen.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "mainwindow/card/spaltenwahl.h"
#include "mainwindow/schuelerkartei.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Both write methods report this text; the two slots of the page carry the same wording as
// literals of their own, so a change of wording has to be made there as well.
const QString kZugangKeinRecht = QStringLiteral("Sie haben keine Berechtigung, Zugangsdaten zu ändern.");

} // namespace

qint64 TLernplattformZugaenge::CredentialID(qint64 schuelerID, qint64 lernplattformID)
{
    // The key sits in the link row of student and platform, not in the credentials table. An
    // invalid result and a NULL column both become 0, so callers test for a key greater than 0 and
    // cannot tell a missing link row from a link row without a credential.
    const QVariant v =
        m_c.scalar(QStringLiteral("SELECT CredentialID FROM SchuelerLernplattform WHERE SchuelerID=? AND "
                                  "LernplattformID=?"),
                   {schuelerID, lernplattformID});
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

TLernplattformZugaenge::Ergebnis TLernplattformZugaenge::BenutzernameAendern(qint64 schuelerID,
                                                                             qint64 lernplattformID,
                                                                             const QString &name,
                                                                             bool recht12, QString *meldung)
{
    // The right is handed in by the caller, nothing is looked up here. It is tested before the
    // name, so a caller without the right gets Verweigert even for an empty name.
    if (!recht12) {
        if (meldung)
            *meldung = kZugangKeinRecht;
        return Verweigert;
    }
    // No message is set, so the page stays silent for this result.
    if (name.isEmpty())
        return Unveraendert;
    // Reads the connection's last error at the moment of the failure; call it directly after the
    // failed step, before another statement runs on the connection.
    auto fehler = [&] {
        if (meldung)
            *meldung = m_c.lastErrorText();
        return Fehler;
    };
    // Covers the lookup as well as the writes. In the insert branch two tables change, credential
    // and link, and they must be committed together: the returns above commit() leave both
    // uncommitted.
    db::Transaction t(m_c);
    const qint64 cred = CredentialID(schuelerID, lernplattformID);
    if (cred > 0) {
        if (!m_c.execute(QStringLiteral("UPDATE CredentialsLernplattformen SET Benutzername=? WHERE ID=?"),
                         {name, cred}))
            return fehler();
    } else {
        // the key the database gave this row, not the highest one (another client may insert too)
        std::unique_ptr<db::Statement> ins = m_c.prepare(QStringLiteral(
            "INSERT INTO CredentialsLernplattformen (LernplattformID, Benutzername) VALUES (?, ?)"));
        if (!ins)
            return fehler();
        // The order follows the two placeholders: platform first, then name. The password column
        // is not mentioned; InitialkennwortAendern() fills it later.
        ins->bindAll({lernplattformID, name});
        // This failure is reported from the statement's own error, not through fehler(), which
        // asks the connection.
        if (!ins->exec()) {
            if (meldung)
                *meldung = ins->error().message;
            return Fehler;
        }
        // The key is asked of the statement, so it has to be read before reset() releases it. A
        // key of 0 or less counts as a failure, because CredentialID() uses 0 for "none".
        const qint64 neu = ins->lastInsertId();
        ins.reset();
        qint64 geaendert = 0;
        if (neu <= 0 ||
            !m_c.execute(
                QStringLiteral("UPDATE SchuelerLernplattform SET CredentialID=? WHERE SchuelerID=? AND "
                               "LernplattformID=?"),
                {neu, schuelerID, lernplattformID}, &geaendert))
            return fehler();
        // Exactly one link row must have taken the new key. If student 17 has no row for platform
        // 3, the UPDATE succeeds but touches 0 rows; leaving here, before commit(), keeps the
        // credential just inserted from staying behind without a student.
        if (geaendert != 1) {
            if (meldung)
                *meldung = QStringLiteral("Die Lernplattform ist dem Schüler nicht zugeordnet.");
            return Fehler;
        }
    }
    // Geaendert is returned only after the commit has succeeded, so the page reloads data that is
    // really stored.
    return t.commit() ? Geaendert : fehler();
}

TLernplattformZugaenge::Ergebnis
TLernplattformZugaenge::InitialkennwortAendern(qint64 schuelerID, qint64 lernplattformID,
                                               const QString &kennwort, bool recht12, QString *meldung)
{
    if (!recht12) {
        if (meldung)
            *meldung = kZugangKeinRecht;
        return Verweigert;
    }
    // The credential is tested before the password: without one, an empty password also gives
    // OhneBenutzername and its message, not Unveraendert. A row is never inserted here, that is
    // left to BenutzernameAendern().
    const qint64 cred = CredentialID(schuelerID, lernplattformID);
    if (cred <= 0) {
        if (meldung)
            *meldung = QStringLiteral("Bitte tragen Sie zuerst einen Benutzernamen ein");
        return OhneBenutzername;
    }
    if (kennwort.isEmpty())
        return Unveraendert;
    db::Transaction t(m_c);
    // The || chain stops at the first failure: commit() runs only when the UPDATE went through,
    // and both failures end in the same message branch.
    if (!m_c.execute(QStringLiteral("UPDATE CredentialsLernplattformen SET Initialkennwort=? WHERE ID=?"),
                     {kennwort, cred}) ||
        !t.commit()) {
        // the driver's text names no values
        if (meldung)
            *meldung = m_c.lastErrorText();
        return Fehler;
    }
    return Geaendert;
}

// ---------------------------------------------------------------- page

TEinwilligungenSeite::TEinwilligungenSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlEinwilligungen"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *gbDatenschutz = new QGroupBox(QStringLiteral("Einwilligungen"), this);
    auto *l1 = new QVBoxLayout(gbDatenschutz);
    grdDatenschutz = new DataGrid(gbDatenschutz);
    grdDatenschutz->setObjectName(QStringLiteral("grdDatenschutz"));
    l1->addWidget(grdDatenschutz);
    auto *gbLernplattformen = new QGroupBox(QStringLiteral("Lernplattformen"), this);
    auto *l2 = new QVBoxLayout(gbLernplattformen);
    grdLernplattformen = new DataGrid(gbLernplattformen);
    grdLernplattformen->setObjectName(QStringLiteral("grdLernplattformen"));
    // Nothing is typed into this grid; user name and initial password change through the two
    // actions below, which go through the rights check and the transaction.
    grdLernplattformen->setReadOnly(true);
    l2->addWidget(grdLernplattformen);
    lay->addWidget(gbDatenschutz, 1);
    lay->addWidget(gbLernplattformen, 1);

    Act_Credentials_BenutzernamenAendern = new QAction(QStringLiteral("Benutzername ändern"), this);
    Act_Credentials_BenutzernamenAendern->setObjectName(
        QStringLiteral("Act_Credentials_BenutzernamenAendern"));
    Act_Credentials_InitialkennwortAendern = new QAction(QStringLiteral("Initialkennwort ändern"), this);
    Act_Credentials_InitialkennwortAendern->setObjectName(
        QStringLiteral("Act_Credentials_InitialkennwortAendern"));
    // With this policy Qt builds the pop-up from the actions added to the grid, in the order of
    // the addAction() calls; no menu object is needed.
    grdLernplattformen->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdLernplattformen->addAction(Act_Credentials_BenutzernamenAendern);
    grdLernplattformen->addAction(Act_Credentials_InitialkennwortAendern);
    connect(Act_Credentials_BenutzernamenAendern, &QAction::triggered, this,
            &TEinwilligungenSeite::Act_Credentials_BenutzernamenAendernExecute);
    connect(Act_Credentials_InitialkennwortAendern, &QAction::triggered, this,
            &TEinwilligungenSeite::Act_Credentials_InitialkennwortAendernExecute);
}

void TEinwilligungenSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    // Without DM1 both grids get a null data set, and the value lists further down are left out.
    grdDatenschutz->setDataset(DM1 ? DM1->qrySchuelerDatenschutzDaten : nullptr);
    grdLernplattformen->setDataset(DM1 ? DM1->qrySchuelerLernplattformDaten : nullptr);
    SpaltenWaehlen(grdDatenschutz, {{QStringLiteral("Datenschutz_ID"), QStringLiteral("Einwilligung")},
                                    {QStringLiteral("Status"), QStringLiteral("Erteilt")},
                                    {QStringLiteral("Abgefragt"), QStringLiteral("Abgefragt")}});
    grdDatenschutz->setCheckBoxColumn(QStringLiteral("Status"));
    grdDatenschutz->setCheckBoxColumn(QStringLiteral("Abgefragt"),
                                      {QStringLiteral("1"), QStringLiteral("0")});
    SpaltenWaehlen(grdLernplattformen,
                   {{QStringLiteral("LernplattformID"), QStringLiteral("Lernplattform")},
                    {QStringLiteral("Benutzername"), QStringLiteral("Benutzername")},
                    {QStringLiteral("Initialkennwort"), QStringLiteral("Initialkennwort")},
                    {QStringLiteral("EinwilligungAbgefragt"), QStringLiteral("Abgefragt")},
                    {QStringLiteral("EinwilligungNutzung"), QStringLiteral("Nutzung")},
                    {QStringLiteral("EinwilligungAudiokonferenz"), QStringLiteral("Audiokonferenz")},
                    {QStringLiteral("EinwilligungVideokonferenz"), QStringLiteral("Videokonferenz")}});
    // These four columns name their checked and unchecked values explicitly, "1" and "0", as
    // Abgefragt does in the consent grid; Status above is set up without such a pair.
    for (const char *f : {"EinwilligungAbgefragt", "EinwilligungNutzung", "EinwilligungAudiokonferenz",
                          "EinwilligungVideokonferenz"})
        grdLernplattformen->setCheckBoxColumn(QString::fromLatin1(f),
                                              {QStringLiteral("1"), QStringLiteral("0")});
    // the names of the catalogue entries in place of their keys
    const auto namen = [](db::Query *katalog) {
        // The catalogue is opened on demand. If it is missing or does not open, the list stays
        // empty. A missing column does the same, because both indexes are tested in the loop
        // condition, so rowValue() never sees an index of -1.
        DataGrid::ValueList l;
        if (!katalog || (!katalog->isActive() && !katalog->open()))
            return l;
        const int id = katalog->fieldIndex(QStringLiteral("ID"));
        const int bez = katalog->fieldIndex(QStringLiteral("Bezeichnung"));
        for (int r = 0; id >= 0 && bez >= 0 && r < katalog->recordCount(); ++r)
            l.append({katalog->rowValue(r, id).toString(), katalog->rowValue(r, bez).toString()});
        return l;
    };
    if (DM1) {
        grdDatenschutz->setValueList(QStringLiteral("Datenschutz_ID"), namen(DM1->qryDatenschutzKat));
        grdLernplattformen->setValueList(QStringLiteral("LernplattformID"), namen(DM1->qryLernplattformen));
        NamenspaltenAnpassenLassen(grdDatenschutz);
        NamenspaltenAnpassenLassen(grdLernplattformen);
    }
}

void TEinwilligungenSeite::Zeigen()
{
    // Asked anew whenever the page is shown. Before Einrichten() there is no card, which counts as
    // not having the right.
    const bool r12 = m_kartei && m_kartei->Eingabe().darf(12);
    Act_Credentials_BenutzernamenAendern->setEnabled(r12);
    Act_Credentials_InitialkennwortAendern->setEnabled(r12);
    // consents are the page's data: changed only with its edit right
    grdDatenschutz->setReadOnly(!r12);
}

bool TEinwilligungenSeite::zeile(qint64 &schuelerID, qint64 &plattformID) const
{
    // The keys come from the row the data set currently stands on, which is the row the action is
    // meant for. The out parameters may already be written when false is returned, for instance
    // with a platform key of 0, so use them only after true.
    db::Query *q = DM1 ? DM1->qrySchuelerLernplattformDaten : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    schuelerID = q->fieldByName(QStringLiteral("SchuelerID"))->asLargeInt();
    plattformID = q->fieldByName(QStringLiteral("LernplattformID"))->asLargeInt();
    return schuelerID > 0 && plattformID > 0;
}

void TEinwilligungenSeite::neuLaden()
{
    db::Query *q = DM1->qrySchuelerLernplattformDaten;
    // The platform key is taken before close(), since the row is gone afterwards; locate() uses it
    // to put the cursor back on the same platform. DM1 and an open data set are taken for granted:
    // both callers have passed zeile() before they get here.
    const QVariant plattform = q->fieldByName(QStringLiteral("LernplattformID"))->value();
    q->close();
    q->open();
    q->locate(QStringLiteral("LernplattformID"), plattform);
}

void TEinwilligungenSeite::Act_Credentials_BenutzernamenAendernExecute()
{
    qint64 sid = 0, pid = 0;
    // The right is tested here although Zeigen() disables the action without it, since the slot is
    // public and can be called directly. The same value is handed on to the write.
    const bool r12 = m_kartei && m_kartei->Eingabe().darf(12);
    if (!r12) {
        ui::MessageDialog(QStringLiteral("Sie haben keine Berechtigung, Zugangsdaten zu ändern."),
                          ui::mtError, ui::mbOK);
        return;
    }
    if (!zeile(sid, pid))
        return;
    QString name;
    // Cancelling and confirming an empty name both end without a message and without a database
    // call.
    if (!ui::askText(this, QStringLiteral("Benutzername ändern"), QStringLiteral("Benutzername"), name) ||
        name.isEmpty())
        return;
    QString meldung;
    TLernplattformZugaenge z(*DM1->connection());
    const auto e = z.BenutzernameAendern(sid, pid, name, r12, &meldung);
    if (e == TLernplattformZugaenge::Geaendert)
        neuLaden();
    else if (!meldung.isEmpty())
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
}

void TEinwilligungenSeite::Act_Credentials_InitialkennwortAendernExecute()
{
    qint64 sid = 0, pid = 0;
    const bool r12 = m_kartei && m_kartei->Eingabe().darf(12);
    if (!r12) {
        ui::MessageDialog(QStringLiteral("Sie haben keine Berechtigung, Zugangsdaten zu ändern."),
                          ui::mtError, ui::mbOK);
        return;
    }
    if (!zeile(sid, pid))
        return;
    TLernplattformZugaenge z(*DM1->connection());
    // Asked before the dialog opens, so nobody types a password that could not be stored.
    // InitialkennwortAendern() makes the same test again for itself.
    if (z.CredentialID(sid, pid) <= 0) {
        ui::MessageDialog(QStringLiteral("Bitte tragen Sie zuerst einen Benutzernamen ein"),
                          ui::mtInformation, ui::mbOK);
        return;
    }
    // the password is typed hidden and never shown again
    QInputDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Initialkennwort ändern"));
    dlg.setLabelText(QStringLiteral("Initialkennwort"));
    dlg.setTextEchoMode(QLineEdit::Password);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    const QString kennwort = dlg.textValue();
    // The dialog's field is emptied as soon as the text has been taken over; dlg itself lives
    // until the slot ends, thus through the write and a possible message.
    dlg.setTextValue(QString());
    QString meldung;
    // An empty password comes back as Unveraendert with an empty message, so neither branch below
    // does anything.
    const auto e = z.InitialkennwortAendern(sid, pid, kennwort, r12, &meldung);
    if (e == TLernplattformZugaenge::Geaendert)
        neuLaden();
    else if (!meldung.isEmpty())
        ui::MessageDialog(meldung, ui::mtError, ui::mbOK);
}

TESSIL_KARTEI_SEITE("tsDatenschutz", 0, TEinwilligungenSeite);

} // namespace mainwindow
