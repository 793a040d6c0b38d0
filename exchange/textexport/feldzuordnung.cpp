#include "exchange/textexport/feldzuordnung.h"

// Placeholder until the mapping file is read.
TFeldzuordnung::TFeldzuordnung(const QString &) {}

QString TFeldzuordnung::SpaltenTitel(const QString &anzeigeText) const
{
    return m_titel.value(anzeigeText.toLower(), anzeigeText);
}

QString FeldzuordnungHilfeText()
{
    return {};
}
