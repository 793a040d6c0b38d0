#pragma once

#include <QFormLayout>
#include <QLabel>
#include <QString>

namespace mainwindow {

// A form row whose label carries a name too: the layout rules address some labels by name.
template <class W>
W *BenannteZeile(QFormLayout *form, const char *label, const char *caption, W *feld, const char *name)
{
    feld->setObjectName(QString::fromLatin1(name));
    auto *l = new QLabel(QString::fromUtf8(caption), form->parentWidget());
    l->setObjectName(QString::fromLatin1(label));
    l->setBuddy(feld);
    form->addRow(l, feld);
    return feld;
}

} // namespace mainwindow
