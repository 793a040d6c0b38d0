#pragma once

namespace mainwindow {

// The certificate settings and assignment rows of the administration server into the settings'
// ini store (sections "GS-Zeugnis" and "ZUORDNUNGEN"); called at sign-in.
void GSZeugnisEinstellungenLaden();

} // namespace mainwindow
