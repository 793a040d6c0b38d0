/*
 * Builds two modal-style input dialogs that share one pair of OK and cancel buttons. The class
 * chooser is filled through setKlassen, keeps the key of each class in its list item and refuses
 * to close with OK until one is selected. The address dialog is a single line of limited length.
 * Callers set title and contents first, run the dialog and then read the getters.
 */
#include "selection/klassenauswahl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/msgdialog.h"

namespace {

constexpr int kZusatzLaenge = 30; // HausNrZusatz

QDialogButtonBox *knoepfe(QDialog *dlg)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // accept is virtual, so the connection reaches the override in TFrm_KlassenAuswahl and its
    // check for a selected class.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

} // namespace

TFrm_KlassenAuswahl::TFrm_KlassenAuswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_KlassenAuswahl"));
    setWindowTitle(QStringLiteral("Klasse auswählen"));
    auto *lay = new QVBoxLayout(this);
    lblTitel =
        new QLabel(QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler zurücktritt"), this);
    lblTitel->setWordWrap(true);
    lay->addWidget(lblTitel);
    lstKlassen = new QListWidget(this);
    lay->addWidget(lstKlassen, 1);
    pnlCheckboxen = new QWidget(this);
    auto *pl = new QVBoxLayout(pnlCheckboxen);
    pl->setContentsMargins(0, 0, 0, 0);
    chkInLS = new QCheckBox(
        QStringLiteral("Die Einträge bei \"Entlassung von eigener Schule\" in \"Zuletzt besuchte "
                       "Schule/Einrichtung\" übernehmen"),
        pnlCheckboxen);
    chkInAbgListe =
        new QCheckBox(QStringLiteral("Angaben zur Entlassung in die Liste \"Alle Abschlüsse an bisher "
                                     "besuchten Schulen\" übernehmen"),
                      pnlCheckboxen);
    pl->addWidget(chkInLS);
    pl->addWidget(chkInAbgListe);
    lay->addWidget(pnlCheckboxen);
    lay->addWidget(knoepfe(this));
    // Set before the connection below, so the handler does not run for it; the second box starts
    // enabled and unticked.
    chkInLS->setChecked(true);
    // The second box depends on the first: unticking the first also clears the second, so ticking
    // it again does not bring back an old choice.
    connect(chkInLS, &QCheckBox::toggled, this, [this](bool an) {
        chkInAbgListe->setEnabled(an);
        if (!an)
            chkInAbgListe->setChecked(false);
    });
    // A double click takes the same way as OK, including the check in accept.
    connect(lstKlassen, &QListWidget::itemDoubleClicked, this, &TFrm_KlassenAuswahl::accept);
    resize(420, 460);
}

void TFrm_KlassenAuswahl::setTitel(const QString &titel)
{
    if (!titel.isEmpty())
        lblTitel->setText(titel);
}

void TFrm_KlassenAuswahl::setKlassen(const QList<TKlassenEintrag> &klassen)
{
    // Clearing drops the selection too, so DieKlassen_ID gives 0 until a class is picked again.
    lstKlassen->clear();
    for (const TKlassenEintrag &k : klassen) {
        auto *item = new QListWidgetItem(k.Klasse, lstKlassen);
        item->setData(Qt::UserRole, k.ID);
    }
}

void TFrm_KlassenAuswahl::setMitCheckboxen(bool mit)
{
    // Hiding the panel leaves the ticks as they are: InLS still returns true if the box was not
    // unticked. Showing it again does not restore the former height.
    pnlCheckboxen->setVisible(mit);
    if (!mit)
        resize(width(), 380); // only the class box
}

qint64 TFrm_KlassenAuswahl::DieKlassen_ID() const
{
    // An item can be current without being selected, so both are asked. 0 stands for no choice,
    // which is why a class with the key 0 could not be chosen.
    const QListWidgetItem *item = lstKlassen->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool TFrm_KlassenAuswahl::InLS() const
{
    return chkInLS->isChecked();
}

bool TFrm_KlassenAuswahl::InAbgListe() const
{
    return chkInAbgListe->isEnabled() && chkInAbgListe->isChecked();
}

void TFrm_KlassenAuswahl::accept()
{
    // Returning without QDialog::accept keeps the dialog open for another try.
    if (DieKlassen_ID() == 0) {
        ui::MessageDialog(QStringLiteral("Keine Klasse ausgewählt"), ui::mtWarning, ui::mbOK);
        return;
    }
    QDialog::accept();
}

TFrm_WeitereAdressAngabe::TFrm_WeitereAdressAngabe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_WeitereAdressAngabe"));
    auto *lay = new QVBoxLayout(this);
    lblZusatz = new QLabel(QStringLiteral("Weitere Adressangabe"), this);
    edtZusatz = new QLineEdit(this);
    edtZusatz->setMaxLength(kZusatzLaenge);
    lblZusatz->setBuddy(edtZusatz);
    lay->addWidget(lblZusatz);
    lay->addWidget(edtZusatz);
    lay->addStretch();
    lay->addWidget(knoepfe(this));
    resize(380, 130);
}

QString TFrm_WeitereAdressAngabe::ZusatzAngabe() const
{
    return edtZusatz->text();
}

void TFrm_WeitereAdressAngabe::setZusatzAngabe(const QString &text)
{
    // A text of 34 characters keeps its first 30, the same limit that applies to typing.
    edtZusatz->setText(text.left(kZusatzLaenge));
}

void TFrm_WeitereAdressAngabe::setZusatzAngabeText(const QString &label)
{
    if (!label.isEmpty())
        lblZusatz->setText(label);
}
