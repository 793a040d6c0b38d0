/*
 * Builds the row and hands the edit and the button back through reference parameters, leaving the
 * button's signal to the caller.
 */
#include "ui/pfadzeile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace ui {

QHBoxLayout *PfadZeile(const QString &beschriftung, QLineEdit *&edit, const QString &editName, QToolButton *&knopf,
                       const QString &knopfName)
{
    auto *zeile = new QHBoxLayout;
    if (!beschriftung.isEmpty())
        zeile->addWidget(new QLabel(beschriftung));
    // The widgets start without a parent; Qt gives them one when the row joins a widget's layout.
    edit = new QLineEdit;
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    zeile->addWidget(edit, 1);
    knopf = new QToolButton;
    if (!knopfName.isEmpty())
        knopf->setObjectName(knopfName);
    knopf->setText(QStringLiteral("…"));
    zeile->addWidget(knopf);
    return zeile;
}

} // namespace ui
