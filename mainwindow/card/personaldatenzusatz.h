#pragma once

// Beside the personal-data pages: the address addition through its dialog ("..." on
// "Individualdaten I") and a new occupation from the catalogue ("+" beside the occupation).

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class QPushButton;

namespace mainwindow {

// The address-addition dialog registers under this name. It receives "Caption", "Text" and
// "Ergebnis" (a TDialogErgebnis to fill with "Text").
inline constexpr const char *DlgWeitereAdressAngabe = "TFrm_WeitereAdressAngabe";

class TPersonaldatenZusatz : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TPersonaldatenZusatz(QWidget *seite);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // True when the row was changed.
    bool AdressZusatzBearbeiten();
    bool BerufHinzu();

    QPointer<QPushButton> btnAdrZusatz, btnBerufHinzu;

private:
    bool darf(int recht) const;
    QPointer<TSchuelerKartei> m_kartei;
};

} // namespace mainwindow
