#pragma once

// "Schulbesuch": the list of previous schools with the copies of the last school's and the own
// school's leaving data, deleting an entry, and the change into another class of the own school;
// the student's resubmission entry, here and on the hidden page "BW-Daten".

#include <QPointer>
#include <QSharedPointer>
#include <QVariantMap>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QMenu;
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

// A resubmission entry for the shown student through its dialog (right 12 or 22); false while
// no student is shown or the dialog is not registered.
bool SchuelerInWiedervorlage(const TSchuelerKartei &kartei);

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
                *btnAbschlussLoeschen = nullptr, *btnAbschlussDetails = nullptr, *btnInWiedervorlage = nullptr,
                *btnZuruecksTellungGS = nullptr;
    QMenu *pumAbschluesse = nullptr;
    QAction *pmnuAbschlWeg = nullptr, *pmnuAbschlDetails = nullptr;

private:
    bool darf(int recht) const;
    QPointer<TSchuelerKartei> m_kartei;
};

// "BW-Daten", a page the card keeps hidden: the resubmission entry of the student.
class TBWDatenSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TBWDatenSeite(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;
    bool InWiedervorlage();

    QPushButton *btnWiedervorlageBW = nullptr;
    QPushButton *btnBerufsQualiSuchen = nullptr; // no effect

private:
    QPointer<TSchuelerKartei> m_kartei;
};

} // namespace mainwindow

Q_DECLARE_METATYPE(mainwindow::TDialogErgebnis)
