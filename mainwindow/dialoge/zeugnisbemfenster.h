#pragma once

// The certificate-remark window of the student card, one for the program's run.

namespace mainwindow {

// Shows the window (created on the first call) on the current student's section list.
bool ZeugnisBemZeigen();
// Re-reads an open window, e.g. after the remark editor wrote a text.
void ZeugnisBemAktualisieren();

} // namespace mainwindow
