#pragma once

// "Schulbesuch": the list of previous schools with the copies of the last school's and the own
// school's leaving data, deleting an entry, and the change into another class of the own school.

#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QGroupBox;
class QPushButton;

namespace mainwindow {

class TKarteiNavigator;

// The class chooser registers under this name. It receives "Titel", "MitCheckboxen" and
// "Ergebnis" (a TDialogErgebnis to fill with "Klassen_ID", "InLS" and "InAbgListe").
inline constexpr const char *DlgKlassenAuswahl = "TFrm_KlassenAuswahl";
using TDialogErgebnis = QSharedPointer<QVariantMap>;
// The details of a previous school's row register under this name. They receive "ID" (the row)
// and "Bearbeitbar" (with right 12) and answer whether they changed it.
inline constexpr const char *DlgAbgangDetails = "TForm_ABGangDetails";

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
    // "Details zeigen/ändern" of the row under the cursor.
    bool AbschlussDetailsZeigen();
    // A resubmission entry for the student, through its dialog.
    bool InWiedervorlage();

    QGroupBox *gbAlleSchulen = nullptr, *gbWechselIntern = nullptr;
    TKarteiNavigator *navAlleSchulen = nullptr;
    DataGrid *grdABGaenge = nullptr;
    QPushButton *btnLSInAbgangsliste = nullptr, *btnInAbgangsliste = nullptr, *btnZSEigene = nullptr,
                *btnAbschlussLoeschen = nullptr, *btnAbschlussDetails = nullptr, *btnInWiedervorlage = nullptr;

private:
    bool darf(int recht) const;
    QPointer<TSchuelerKartei> m_kartei;
};

} // namespace mainwindow

Q_DECLARE_METATYPE(mainwindow::TDialogErgebnis)
