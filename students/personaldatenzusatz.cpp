/*
 * Writes single fields of the student row: both functions need right 12 and a current row and
 * share bearbeiten to enter edit state, but only HausNrZusatzSetzen posts.
 */
#include "students/personaldatenzusatz.h"

#include "core/db/dataset.h"
#include "core/db/field.h"

namespace personaldaten {

namespace {

bool bearbeiten(db::Dataset &d)
{
    // edit() is called from Browse only; a row already in edit or insert keeps its pending values.
    return d.state() != db::DatasetState::Browse || d.edit();
}

} // namespace

TZusatzErgebnis HausNrZusatzSetzen(db::Dataset &schueler, const QString &text, bool recht12)
{
    db::Field *f = schueler.isActive() && !schueler.isEmpty()
                       ? schueler.findField(QStringLiteral("HausNrZusatz"))
                       : nullptr;
    if (!f || !recht12 || f->asString() == text)
        return TZusatzErgebnis::Unveraendert;
    // Read before bearbeiten changes the state: a failed post is cancelled only when this call
    // began the edit, so the user's own pending entries survive.
    const bool warBrowse = schueler.state() == db::DatasetState::Browse;
    if (!bearbeiten(schueler))
        return TZusatzErgebnis::Fehler;
    f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
    if (schueler.post())
        return TZusatzErgebnis::Gespeichert;
    if (warBrowse)
        schueler.cancel();
    return TZusatzErgebnis::Fehler;
}

bool FeldInBearbeitungSetzen(db::Dataset &schueler, const QString &feld, const QString &text, bool recht12)
{
    db::Field *f = schueler.isActive() && !schueler.isEmpty() ? schueler.findField(feld) : nullptr;
    if (!f || !recht12 || !bearbeiten(schueler))
        return false;
    return f->setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

} // namespace personaldaten
