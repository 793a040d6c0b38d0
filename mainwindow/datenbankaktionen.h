#pragma once

// The handlers of the backstage "Datenbank" entries (registered when the program starts).

namespace mainwindow {

// Registers (again) the six database-administration handlers.
void DatenbankAktionenRegistrieren();

} // namespace mainwindow
