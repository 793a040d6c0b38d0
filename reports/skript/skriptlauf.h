#pragma once

// One report run with the program's script functions: the registry copied into the renderer's
// functions, and the report ("Report"), its subreports, every pipeline (by user name) and every
// component (by name) as read-only script names holding handles. Made before the renderer runs
// and kept until the run has ended; its handles and the lists handed to scripts go with it.

#include <QHash>
#include <QString>

#include "reports/skript/skriptfunktionen.h"

namespace reports::skript {

class BerichtsLauf : public Lauf
{
public:
    explicit BerichtsLauf(report::Renderer &renderer);
    ~BerichtsLauf();

    // The handle a script name stands for; false for a name that is no object of the run.
    bool name(const QString &name, formula::Variant &wert);

private:
    QHash<QString, qint32> m_namen; // lower-case name -> handle
};

} // namespace reports::skript
