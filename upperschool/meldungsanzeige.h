#pragma once

// Shows the Abitur driver's messages in the shared message-list window and asks its questions in
// the program's message box. Installed and removed with the program's other modules.

namespace upperschool {

void AbiturMeldungsanzeigeEinrichten();
void AbiturMeldungsanzeigeEntfernen();

} // namespace upperschool
