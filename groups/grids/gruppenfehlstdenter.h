/*
 * Declares the grid window for absence totals and its opener, which the registry calls by name.
 */
#pragma once

// "Fehlstunden-Summen manuell eingeben".

#include <QVariantMap>
#include <memory>

#include "groups/grids/kleinegitterfenster.h"

namespace groups {

class TGruppenFehlStdEnterDaten;

class TFrm_GruppenFehlStdEnter : public TKleinesGitterFenster
{
    Q_OBJECT
public:
    explicit TFrm_GruppenFehlStdEnter(std::unique_ptr<TGruppenFehlStdEnterDaten> daten,
                                      QWidget *parent = nullptr);
    ~TFrm_GruppenFehlStdEnter() override;

    TGruppenFehlStdEnterDaten &Daten() { return *m_daten; }

private:
    // Owned here; the base class is given a reference to the same object at construction.
    std::unique_ptr<TGruppenFehlStdEnterDaten> m_daten;
};

bool GruppenFehlStdEnterZeigen(TGruppenAktion &engine, const QVariantMap &args);

} // namespace groups
