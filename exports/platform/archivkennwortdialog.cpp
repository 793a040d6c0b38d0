/*
 * Asks for the password of an encrypted archive, entered twice with hidden characters. Abfragen is
 * the entry point: it runs the dialog modally and hands the password to the caller only if it was
 * accepted. The OK button accepts only when Pruefen finds the entries filled and equal; otherwise
 * the dialog stays open for correction.
 */
#include "exports/platform/archivkennwortdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/util/messagedialog.h"
#include "ui/modalhook.h"

TFrmArchivKennwort::TFrmArchivKennwort(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmArchivKennwort"));
    setWindowTitle(QStringLiteral("Kennwort für das Archiv"));
    auto *l = new QVBoxLayout(this);
    auto *hinweis =
        new QLabel(QStringLiteral("Die Exportdateien enthalten Initialkennworte und werden deshalb in "
                                  "ein mit AES-256 verschlüsseltes ZIP-Archiv geschrieben.\nDas "
                                  "Kennwort wird nicht gespeichert."),
                   this);
    hinweis->setWordWrap(true);
    l->addWidget(hinweis);
    auto *f = new QFormLayout;
    edPW1 = new QLineEdit(this);
    edPW1->setObjectName(QStringLiteral("edPW1"));
    edPW1->setEchoMode(QLineEdit::Password);
    edPW2 = new QLineEdit(this);
    edPW2->setObjectName(QStringLiteral("edPW2"));
    edPW2->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Kennwort für Verschlüsselung"), edPW1);
    f->addRow(QStringLiteral("Kennwort wiederholen"), edPW2);
    l->addLayout(f);
    auto *k = new QHBoxLayout;
    k->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Makes the Enter key trigger OK, and with it the check.
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    k->addWidget(btnOK);
    k->addWidget(btnAbbrechen);
    l->addLayout(k);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Pruefen())
            accept();
    });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, sizeHint().height());
}

TFrmArchivKennwort::~TFrmArchivKennwort()
{
    // The entries do not outlive the dialog in its fields.
    edPW1->clear();
    edPW2->clear();
}

// Shows the message itself and puts the focus on the field to correct.
bool TFrmArchivKennwort::Pruefen()
{
    // Has to come before the comparison, because two empty fields are equal and would pass it.
    if (edPW1->text().isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie ein Kennwort für die Verschlüsselung ein"),
                            util::mtInformation, util::mbOK);
        edPW1->setFocus();
        return false;
    }
    if (edPW1->text() != edPW2->text()) {
        util::MessageDialog(QStringLiteral("Die beiden Kennworte sind nicht identisch"), util::mtError,
                            util::mbOK);
        // Only the repetition is cleared; the first entry stays, so the user retypes one field.
        edPW2->clear();
        edPW2->setFocus();
        return false;
    }
    return true;
}

QString TFrmArchivKennwort::Kennwort() const
{
    return edPW1->text();
}

// On false, kennwort keeps the value the caller gave it, so the return value has to be tested
// before it is used.
bool TFrmArchivKennwort::Abfragen(QWidget *parent, QString &kennwort)
{
    TFrmArchivKennwort dlg(parent);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    // Accepted only through the checked OK button; checked again for a dialog closed otherwise.
    if (dlg.Kennwort().isEmpty() || dlg.edPW1->text() != dlg.edPW2->text())
        return false;
    // Copied out while dlg still exists, as its destructor clears both fields.
    kennwort = dlg.Kennwort();
    return true;
}
