/*
 * Lets the user pick or type a category in a modal dialog whose list comes from one field of a
 * query. KategorieWaehlen runs the whole path: Laden reads the records into the combo box,
 * SetKategorie preselects an entry, and the text of the box is returned after OK. Loading has to
 * come before preselecting, because SetKategorie searches the list. The query is only borrowed:
 * Laden leaves it open or closed as it found it, but an open one ends up on its first record.
 */
#include "reports/skript/kategoriedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "formula/parsererrors.h"
#include "ui/modalhook.h"

namespace reports::skript {

// All widgets and layouts end up in the dialog's ownership through their Qt parent, so nothing is
// deleted by hand.
TfrmKategorie::TfrmKategorie(QWidget *parent) : QDialog(parent)
{
    lblKategorie = new QLabel(QStringLiteral("Kategorie:"), this);
    cbxKategorie = new QComboBox(this);
    cbxKategorie->setObjectName(QStringLiteral("cbxKategorie"));
    cbxKategorie->setEditable(true);
    // Typed text is not added to the list on Enter, so Eintraege keeps returning just what
    // SetEintraege put in.
    cbxKategorie->setInsertPolicy(QComboBox::NoInsert);
    cbxKategorie->setMinimumWidth(260);
    lblKategorie->setBuddy(cbxKategorie);

    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *zeile = new QHBoxLayout;
    zeile->addWidget(lblKategorie);
    zeile->addWidget(cbxKategorie, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(zeile);
    layout->addStretch();
    layout->addWidget(knoepfe);
    setSizeGripEnabled(false);
}

bool TfrmKategorie::Laden(db::Dataset &abfrage, const QString &feldName, QString *fehler)
{
    FFeldName = feldName;
    // A query the report already reads stays open; one opened here is closed again.
    const bool warOffen = abfrage.isActive();
    if (!warOffen && !abfrage.open()) {
        if (fehler)
            *fehler = abfrage.lastError();
        return false;
    }
    // Looked up once, after the query is open; the same field object then yields the text of
    // whichever record the loop stands on.
    const db::Field *feld = abfrage.fieldByName(feldName);
    if (!feld) {
        if (fehler)
            *fehler = QStringLiteral("Feld \"%1\" nicht gefunden.").arg(feldName);
        if (!warOffen)
            abfrage.close();
        return false;
    }
    // Texts are collected as they come, including empty and repeated ones, and reach the combo box
    // only after the query has been reset or closed.
    QStringList eintraege;
    for (abfrage.first(); !abfrage.eof(); abfrage.next())
        eintraege << feld->asString();
    if (warOffen)
        abfrage.first();
    else
        abfrage.close();
    SetEintraege(eintraege);
    return true;
}

void TfrmKategorie::SetEintraege(const QStringList &eintraege)
{
    cbxKategorie->clear();
    cbxKategorie->addItems(eintraege);
    // Filling an empty combo box makes Qt select the first item. Index -1 and an empty edit text
    // undo that, so nothing looks chosen until SetKategorie runs.
    cbxKategorie->setCurrentIndex(-1);
    cbxKategorie->setEditText(QString());
}

QStringList TfrmKategorie::Eintraege() const
{
    QStringList out;
    for (int i = 0; i < cbxKategorie->count(); ++i)
        out << cbxKategorie->itemText(i);
    return out;
}

void TfrmKategorie::SetKategorie(const QString &kategorie)
{
    // FKategorie keeps the requested category even if the box falls back to another entry. With
    // the list "Eltern", "Firma" and the request "Verein" the box shows "Eltern", while
    // Kategorie() returns "Verein" until accept() stores the text of the box.
    FKategorie = kategorie;
    const int i = cbxKategorie->findText(kategorie, Qt::MatchExactly);
    if (i >= 0)
        cbxKategorie->setCurrentIndex(i);
    else if (cbxKategorie->count() > 0) // an empty list keeps an empty box
        cbxKategorie->setCurrentIndex(0);
    else
        cbxKategorie->setEditText(QString());
}

void TfrmKategorie::accept()
{
    FKategorie = cbxKategorie->currentText();
    QDialog::accept();
}

QString KategorieWaehlen(db::Dataset &abfrage, const QString &feldName, const QString &caption,
                         const QString &vorgabe, const QString &abbruchWert, QWidget *parent)
{
    TfrmKategorie dlg(parent);
    dlg.setWindowTitle(caption);
    QString fehler;
    // A failed load throws before the dialog is shown.
    if (!dlg.Laden(abfrage, feldName, &fehler))
        throw formula::EConvertError(fehler);
    dlg.SetKategorie(vorgabe);
    // The answer of a test may close the dialog without accept(): read the box itself.
    if (ui::execModal(&dlg) == QDialog::Accepted)
        return dlg.cbxKategorie->currentText();
    // vorgabe only preselects an entry; what a cancelled dialog returns is the separate
    // abbruchWert.
    return abbruchWert;
}

} // namespace reports::skript
