#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace util {
class IniFile;
}

namespace mainwindow {

// The certificate settings and assignment rows of the administration server into the settings'
// ini store (sections "GS-Zeugnis" and "ZUORDNUNGEN"); called at sign-in.
void GSZeugnisEinstellungenLaden();

// What the certificate dialog stores, in an order that does not depend on the grid's.
using TGSZeugnisStand = QList<QPair<QString, QString>>;
TGSZeugnisStand GSZeugnisStand(const util::IniFile &ini);

} // namespace mainwindow
