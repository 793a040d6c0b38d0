/*
 * Asks for the recipient, subject and text of an e-mail and remembers the recipients used; it
 * sends nothing itself. The caller sets the mail type, series mode and student before showing the
 * dialog, because showEvent settles the "send at once" box from them and loads the remembered
 * recipients. The address buttons read the database and append to the recipient field. Senden
 * checks the recipient, writes the list back to its file and accepts, after which the caller reads
 * the fields.
 */
#include "reports/maildlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "ui/msgdialog.h"

namespace reports {

namespace {

const QString kSofort = QStringLiteral("E-Mail sofort senden (E-Mail-Programm nicht aufrufen). Die erste E-Mail "
                                       "wird zu Kontrollzwecken aber immer angezeigt.");

} // namespace

TfrmMailDlg::TfrmMailDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMailDlg"));
    setWindowTitle(QStringLiteral("Absender:"));
    auto *layout = new QVBoxLayout(this);

    pnlEmpfaenger = new QWidget(this);
    auto *pl = new QVBoxLayout(pnlEmpfaenger);
    pl->setContentsMargins(0, 0, 0, 0);
    lblEmpfaenger = new QLabel(QStringLiteral("Empfänger:"), pnlEmpfaenger);
    cbxEmpfaenger = new QComboBox(pnlEmpfaenger);
    cbxEmpfaenger->setObjectName(QStringLiteral("cbxEmpfaenger"));
    cbxEmpfaenger->setEditable(true);
    // Pressing Return in the field adds no entry; an address joins the list only in
    // btnSendenClick.
    cbxEmpfaenger->setInsertPolicy(QComboBox::NoInsert);
    lblEmpfaenger->setBuddy(cbxEmpfaenger);
    auto *knoepfe = new QHBoxLayout;
    btnSchuelerAdresse = new QPushButton(QStringLiteral("Schüler-Adresse  übernehmen"), pnlEmpfaenger);
    btnSchuelerAdresse->setObjectName(QStringLiteral("btnSchuelerAdresse"));
    btnErzieherAdresse = new QPushButton(QStringLiteral("Erzieher-Adresse  übernehmen"), pnlEmpfaenger);
    btnErzieherAdresse->setObjectName(QStringLiteral("btnErzieherAdresse"));
    knoepfe->addWidget(btnSchuelerAdresse);
    knoepfe->addWidget(btnErzieherAdresse);
    knoepfe->addStretch();
    pl->addWidget(lblEmpfaenger);
    pl->addWidget(cbxEmpfaenger);
    pl->addLayout(knoepfe);
    // Until a student is set, the address buttons are not offered.
    btnSchuelerAdresse->hide();
    btnErzieherAdresse->hide();
    layout->addWidget(pnlEmpfaenger);

    layout->addWidget(new QLabel(QStringLiteral("Betreff:"), this));
    edBetreff = new QLineEdit(this);
    edBetreff->setObjectName(QStringLiteral("edBetreff"));
    layout->addWidget(edBetreff);
    layout->addWidget(new QLabel(QStringLiteral("Nachricht:"), this));
    mmoNachricht = new QPlainTextEdit(this);
    mmoNachricht->setObjectName(QStringLiteral("mmoNachricht"));
    layout->addWidget(mmoNachricht, 1);
    chbxSofortSenden = new QCheckBox(kSofort, this);
    chbxSofortSenden->setObjectName(QStringLiteral("chbxSofortSenden"));
    layout->addWidget(chbxSofortSenden);

    auto *unten = new QHBoxLayout;
    unten->addStretch();
    btnSenden = new QPushButton(QStringLiteral("Senden"), this);
    btnSenden->setObjectName(QStringLiteral("btnSenden"));
    btnSenden->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    unten->addWidget(btnSenden);
    unten->addWidget(btnAbbrechen);
    layout->addLayout(unten);
    resize(560, 420);

    connect(btnSchuelerAdresse, &QPushButton::clicked, this, &TfrmMailDlg::btnSchuelerAdresseClick);
    connect(btnErzieherAdresse, &QPushButton::clicked, this, &TfrmMailDlg::btnErzieherAdresseClick);
    connect(btnSenden, &QPushButton::clicked, this, &TfrmMailDlg::btnSendenClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmMailDlg::Betreff() const
{
    return edBetreff->text();
}

void TfrmMailDlg::SetBetreff(const QString &v)
{
    edBetreff->setText(v);
}

QString TfrmMailDlg::Empfaenger() const
{
    return cbxEmpfaenger->currentText().trimmed();
}

void TfrmMailDlg::SetEmpfaenger(const QString &v)
{
    cbxEmpfaenger->setEditText(v);
}

QString TfrmMailDlg::Nachricht() const
{
    return mmoNachricht->toPlainText();
}

void TfrmMailDlg::SetNachricht(const QString &v)
{
    mmoNachricht->setPlainText(v);
}

// Appends to the title that is there, so a second call would add a second address or notice.
void TfrmMailDlg::SetAbsEnder(const QString &address)
{
    if (address.trimmed().isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" Achtung! Bitte Absenderadresse bei Programmeinstellungen "
                                                      "(\"E-Mail-Kontodaten\") eintragen!"));
    else
        setWindowTitle(windowTitle() + QLatin1Char(' ') + address.trimmed());
}

// An ID of 0 or less means no student and hides both buttons. showEvent takes the hidden student
// button as a sign to suggest a remembered recipient.
void TfrmMailDlg::SetSchueler_ID(int id)
{
    FSchuelerID = id;
    btnSchuelerAdresse->setVisible(id > 0);
    btnErzieherAdresse->setVisible(id > 0);
}

// Only the exact text "MAPI" offers the box. showEvent decides again, as it also takes the series
// mode into account.
void TfrmMailDlg::SetMailTyp(const QString &typ)
{
    FMailTyp = typ;
    FSofortSichtbar = typ == QLatin1String("MAPI");
    chbxSofortSenden->setVisible(FSofortSichtbar);
}

// A box that is not offered counts as no, even though showEvent checks it for the other mail
// types.
bool TfrmMailDlg::SofOrtSEnden() const
{
    return FSofortSichtbar && chbxSofortSenden->isChecked();
}

void TfrmMailDlg::SetSofOrtSEnden(bool v)
{
    chbxSofortSenden->setChecked(v);
}

// A series mail has no single recipient here. Hiding the panel also switches off the recipient
// check in btnSendenClick.
void TfrmMailDlg::SetSerienMail(bool v)
{
    FSerienMail = v;
    lblEmpfaenger->setEnabled(!v);
    cbxEmpfaenger->setEnabled(!v);
    btnSchuelerAdresse->setEnabled(!v);
    btnErzieherAdresse->setEnabled(!v);
    pnlEmpfaenger->setVisible(!v);
}

// A path set in FHistorie wins; otherwise the file is looked for in the user's documents folder.
// The loop matters where file names are case-sensitive.
QString TfrmMailDlg::historie() const
{
    if (!FHistorie.isEmpty())
        return FHistorie;
    const QDir docs(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // an existing file in another spelling is used as it is
    for (const QString &name : docs.entryList(QDir::Files)) {
        if (name.compare(QLatin1String("ReportEMail.txt"), Qt::CaseInsensitive) == 0)
            return docs.filePath(name);
    }
    return docs.filePath(QStringLiteral("RepOrtEMail.txt"));
}

void TfrmMailDlg::showEvent(QShowEvent *event)
{
    // The file is read only while the list is empty, so showing the dialog again does not add the
    // entries twice.
    if (cbxEmpfaenger->isEnabled() && cbxEmpfaenger->count() == 0) {
        QFile f(historie());
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // Kept because the first item added to an empty combo box becomes current and replaces
            // the text in the field.
            const QString text = Empfaenger();
            QTextStream in(&f);
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (!line.isEmpty())
                    cbxEmpfaenger->addItem(line);
            }
            // The first remembered recipient is suggested only if no student is set and the caller
            // gave no recipient. isHidden is asked because it tells whether the button itself was
            // hidden, whatever the state of its parents.
            if (btnSchuelerAdresse->isHidden() && cbxEmpfaenger->count() > 0 && text.isEmpty())
                cbxEmpfaenger->setCurrentIndex(0);
            else
                cbxEmpfaenger->setEditText(text);
        }
    }
    if (FMailTyp != QLatin1String("MAPI")) {
        chbxSofortSenden->setChecked(true);
        chbxSofortSenden->hide();
    } else if (!FSerienMail) {
        chbxSofortSenden->hide();
        chbxSofortSenden->setChecked(false);
        chbxSofortSenden->setText(QStringLiteral("E-Mail sofort senden (E-Mail-Programm nicht aufrufen)."));
    }
    // Brings the flag in line with the box after the cases above, since SofOrtSEnden relies on it.
    FSofortSichtbar = !chbxSofortSenden->isHidden();
    QDialog::showEvent(event);
}

// Keeps what is entered: "a" followed by "b" gives "a;b", while an empty field takes the address
// alone.
void TfrmMailDlg::anhaengen(const QString &adresse)
{
    const QString alt = Empfaenger();
    SetEmpfaenger(alt.isEmpty() ? adresse : alt + QLatin1Char(';') + adresse);
}

void TfrmMailDlg::btnSchuelerAdresseClick()
{
    db::ResultSet rs;
    QString adresse;
    if (FConn && FConn->select(QStringLiteral("SELECT EMail, SchulEmail FROM Schueler WHERE ID=?"), rs, {FSchuelerID}) &&
        !rs.rows.isEmpty()) {
        const QString privat = rs.rows[0].value(0).toString().trimmed();
        const QString schule = rs.rows[0].value(1).toString().trimmed();
        // The school address is taken only if SchulMailAdresse is set and one is stored; otherwise
        // the private one is used, which may be empty. A failed query ends in the same message as
        // a missing address.
        adresse = SchulMailAdresse && !schule.isEmpty() ? schule : privat;
    }
    if (adresse.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Keine E-Mail-Adresse vorhanden"), ui::mtInformation, ui::mbOK);
        return;
    }
    anhaengen(adresse);
}

// Collects up to two addresses from each guardian record marked "+" for letters, in their sort
// order. Empty ones are left out and the rest are appended as one text joined by semicolons.
void TfrmMailDlg::btnErzieherAdresseClick()
{
    db::ResultSet rs;
    QStringList adressen;
    if (FConn && FConn->select(QStringLiteral("SELECT ErzEMail, ErzEmail2 FROM SchuelerErzAdr WHERE Schueler_ID=? "
                                              "AND ErzAnschreiben=? ORDER BY Sortierung, ID"),
                               rs, {FSchuelerID, QStringLiteral("+")})) {
        for (const QVariantList &row : rs.rows) {
            for (const QVariant &v : row) {
                if (!v.toString().trimmed().isEmpty())
                    adressen << v.toString().trimmed();
            }
        }
    }
    if (adressen.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Keine E-Mail-Adresse vorhanden"), ui::mtInformation, ui::mbOK);
        return;
    }
    anhaengen(adressen.join(QLatin1Char(';')));
}

void TfrmMailDlg::btnSendenClick()
{
    // Returning without accept keeps the dialog open, so the user can enter a recipient.
    if (!pnlEmpfaenger->isHidden() && Empfaenger().isEmpty()) {
        ui::ErrorMessageBox(QStringLiteral("Kein Empfänger eingetragen"));
        return;
    }
    const QString text = Empfaenger();
    if (!text.isEmpty()) {
        // The search is for the exact text, so a joined list such as "a;b" is remembered as one
        // entry of its own.
        if (cbxEmpfaenger->findText(text) < 0)
            cbxEmpfaenger->addItem(text);
        // The new list goes to a temporary file that replaces the old one only on commit, so a
        // failed write keeps the old list. Failing to save does not stop the mail.
        QSaveFile f(historie());
        if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
            QTextStream out(&f);
            for (int i = 0; i < cbxEmpfaenger->count(); ++i)
                out << cbxEmpfaenger->itemText(i) << '\n';
            // The stream buffers its text, which must reach the file before commit closes it.
            out.flush();
            f.commit();
        }
    }
    accept();
}

} // namespace reports
