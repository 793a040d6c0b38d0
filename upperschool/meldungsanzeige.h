#pragma once

// Shows the Abitur driver's messages in the shared message-list window. Installed and removed
// with the program's other modules at start and shut-down.

namespace upperschool {

void AbiturMeldungsanzeigeEinrichten();
void AbiturMeldungsanzeigeEntfernen();

} // namespace upperschool
