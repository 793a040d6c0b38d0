/*
 * Declares the window for learning-area grades, its unsaved-changes query and the function that
 * opens it.
 */
#pragma once

// "Lernbereichsnoten eingeben".

#include <QVariantMap>
#include <memory>

#include "groups/grids/kleinegitterfenster.h"

namespace groups {

class TGruppenLernbereichsNotenDaten;

class TFrm_GruppenLernbereichsNoten : public TKleinesGitterFenster
{
    Q_OBJECT
public:
    // schulform sets a column heading and isn't stored.
    TFrm_GruppenLernbereichsNoten(std::unique_ptr<TGruppenLernbereichsNotenDaten> daten,
                                  const QString &schulform, QWidget *parent = nullptr);
    ~TFrm_GruppenLernbereichsNoten() override;

    // The reference is valid while the window lives, as m_daten is destroyed with it.
    TGruppenLernbereichsNotenDaten &Daten() { return *m_daten; }
    // Unsaved changes.
    bool FNeedStore() const;

private:
    std::unique_ptr<TGruppenLernbereichsNotenDaten> m_daten;
};

bool GruppenLernbereichsNotenZeigen(TGruppenAktion &engine, const QVariantMap &args);

} // namespace groups
