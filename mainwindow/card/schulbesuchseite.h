#pragma once

// "Schulbesuch": the list of previous schools with the copies of the last school's and the own
// school's leaving data, deleting an entry, and the change into another class of the own school.

#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QPushButton;

namespace mainwindow {

// The class chooser registers under this name. It receives "Titel", "MitCheckboxen" and
// "Ergebnis" (a TDialogErgebnis to fill with "Klassen_ID", "InLS" and "InAbgListe").
inline constexpr const char *DlgKlassenAuswahl = "TFrm_KlassenAuswahl";
using TDialogErgebnis = QSharedPointer<QVariantMap>;

class TSchulbesuchSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TSchulbesuchSeite(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    bool LetzteSchuleUebernehmen();
    bool EntlassungUebernehmen();
    bool EintragLoeschen();
    bool WechselInnerhalbSchule();

    DataGrid *grdABGaenge = nullptr;
    QPushButton *btnLSInAbgangsliste = nullptr, *btnInAbgangsliste = nullptr, *btnZSEigene = nullptr,
                *btnAbschlussLoeschen = nullptr;

private:
    bool darf(int recht) const;
    QPointer<TSchuelerKartei> m_kartei;
};

} // namespace mainwindow

Q_DECLARE_METATYPE(mainwindow::TDialogErgebnis)
