#pragma once

// Small writes of the personal-data pages on the student row: the address addition from its
// dialog, a field the user resets from a pop-up menu and a new occupation taken from the catalogue.

#include <QString>

namespace db {
class Dataset;
}

namespace personaldaten {

enum class TZusatzErgebnis {
    Unveraendert, // same text, no right or no row: nothing written
    Gespeichert,
    Fehler, // the post failed; the row is back as it was
};

// The address addition after the dialog: with right 12 and a text other than the stored one the
// row takes it (an empty text clears the field) and is posted.
TZusatzErgebnis HausNrZusatzSetzen(db::Dataset &schueler, const QString &text, bool recht12);

// Puts the row into edit state and sets the field (an empty text clears it); nothing is posted.
// False without right 12, without a row or when the field is unknown.
bool FeldInBearbeitungSetzen(db::Dataset &schueler, const QString &feld, const QString &text, bool recht12);

} // namespace personaldaten
