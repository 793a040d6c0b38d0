/*
 * Shows a fixed login name and a password in a small dialog and hands them on to the clipboard, a
 * printer or a text file. The caller fills in the password through setKennwort; from then on the
 * two read-only edits hold the data, with no copy in a member. text() builds its lines from those
 * edits, so printout and saved file carry what is on screen, while copying takes the password
 * alone.
 */
#include "signin/erstesadminkennwort.h"

#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/modalhook.h"
#include "ui/msgdialog.h"

TFrm_ErsterAdministrator::TFrm_ErsterAdministrator(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_ErsterAdministrator"));
    setWindowTitle(QStringLiteral("Kennwort des ersten Administrators"));
    auto *haupt = new QVBoxLayout(this);
    lblInfo = new QLabel(
        QStringLiteral("Die neue Datenbank hat einen ersten Administrator erhalten. Sein Kennwort wird nur "
                       "dieses eine Mal angezeigt. Bitte notieren oder drucken Sie es; bei der ersten "
                       "Anmeldung muss ein eigenes Kennwort festgelegt werden."),
        this);
    lblInfo->setWordWrap(true);
    haupt->addWidget(lblInfo);
    auto *form = new QFormLayout;
    edBenutzer = new QLineEdit(QStringLiteral("Admin"), this);
    edBenutzer->setReadOnly(true);
    edKennwort = new QLineEdit(this);
    edKennwort->setReadOnly(true);
    edKennwort->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(QStringLiteral("Benutzername:"), edBenutzer);
    form->addRow(QStringLiteral("Kennwort:"), edKennwort);
    haupt->addLayout(form);
    auto *knoepfe = new QHBoxLayout;
    btnKopieren = new QPushButton(QStringLiteral("Kopieren"), this);
    btnDrucken = new QPushButton(QStringLiteral("Drucken..."), this);
    btnSpeichern = new QPushButton(QStringLiteral("Speichern..."), this);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setDefault(true);
    knoepfe->addWidget(btnKopieren);
    knoepfe->addWidget(btnDrucken);
    knoepfe->addWidget(btnSpeichern);
    knoepfe->addStretch();
    knoepfe->addWidget(btnSchliessen);
    haupt->addLayout(knoepfe);
    connect(btnKopieren, &QPushButton::clicked, this, &TFrm_ErsterAdministrator::kopieren);
    connect(btnDrucken, &QPushButton::clicked, this, &TFrm_ErsterAdministrator::drucken);
    connect(btnSpeichern, &QPushButton::clicked, this, &TFrm_ErsterAdministrator::speichern);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    resize(460, sizeHint().height());
}

void TFrm_ErsterAdministrator::setKennwort(const QString &kennwort)
{
    edKennwort->setText(kennwort);
}

QString TFrm_ErsterAdministrator::text() const
{
    return QStringLiteral("Benutzername: %1\nKennwort: %2\n").arg(edBenutzer->text(), edKennwort->text());
}

void TFrm_ErsterAdministrator::kopieren()
{
    QGuiApplication::clipboard()->setText(edKennwort->text());
}

void TFrm_ErsterAdministrator::drucken()
{
    QPrinter printer;
    // Leaves before the painter exists, because a QPainter opened on the printer starts the print
    // job. The painter is declared after the printer and so ends the job before the printer is
    // destroyed.
    if (!ui::askPrint(this, &printer))
        return;
    QPainter painter(&printer);
    painter.drawText(printer.pageLayout().paintRectPixels(printer.resolution()).adjusted(0, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop,
                     windowTitle() + QStringLiteral("\n\n") + text());
}

bool TFrm_ErsterAdministrator::speichernIn(const QString &datei)
{
    // Created readable by its owner only, before the password goes in.
    if (QFile::exists(datei) && !QFile::remove(datei))
        return false;
    QFile f(datei);
    // Permissions passed to open apply only when the file is created; an existing file would keep
    // its old ones. NewOnly therefore makes the open fail if a file of that name has appeared
    // again since the removal.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = text().toUtf8();
    // The length is compared in bytes, since an umlaut takes two bytes in UTF-8. Without the
    // flush, a write error such as a full disk could surface only in the destructor, where nobody
    // would see it.
    return f.write(bytes) == bytes.size() && f.flush();
}

void TFrm_ErsterAdministrator::speichern()
{
    const QString datei = ui::askSaveFileName(this, QStringLiteral("Kennwort speichern"), QString(),
                                              QStringLiteral("Textdateien (*.txt)"), QStringLiteral("txt"));
    // An empty name ends the save without any message.
    if (datei.isEmpty())
        return;
    if (!speichernIn(datei))
        ui::MessageDialog(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(datei), ui::mtError,
                          ui::mbOK);
}
