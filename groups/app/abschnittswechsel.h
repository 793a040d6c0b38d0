#pragma once

class QApplication;

// "tessil-groups abschnittswechsel ...": the term change wizard's steps without a window.
int AbschnittswechselBefehl(QApplication &app);
