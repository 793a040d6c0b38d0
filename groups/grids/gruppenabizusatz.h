/*
 * Declares the dialog for certificate entry and the function that opens it from the registry; the
 * dialog owns its data object.
 */
#pragma once

// "Latinum, Graecum, Hebraicum eingeben".

#include <QVariantMap>
#include <memory>

#include "groups/grids/kleinegitterfenster.h"

class QComboBox;

namespace groups {

class TGruppenAbiZusatzDaten;

class TFrm_GruppenAbiZusatz : public TKleinesGitterFenster
{
    Q_OBJECT
public:
    explicit TFrm_GruppenAbiZusatz(std::unique_ptr<TGruppenAbiZusatzDaten> daten, QWidget *parent = nullptr);
    // Defined in the source file, where the data class is complete, as unique_ptr needs it for
    // deleting.
    ~TFrm_GruppenAbiZusatz() override;

    TGruppenAbiZusatzDaten &Daten() { return *m_daten; }
    // "Eingabe für": 0 Latein, 1 Griechisch, 2 Hebräisch.
    void SpracheWaehlen(int index);

    QComboBox *cbSprache = nullptr;

private:
    void spaltenZeigen();

    std::unique_ptr<TGruppenAbiZusatzDaten> m_daten;
};

bool GruppenAbiZusatzZeigen(TGruppenAktion &engine, const QVariantMap &args);

} // namespace groups
