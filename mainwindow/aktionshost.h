#pragma once

// The main window as the action table and the ribbon pages see it: mode, panes, the student
// list and card. The window creates one and hands it to TAktionsTabelle and TRibbonSeiten.

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/ribbonseiten.h"

class Tfrm_Hauptformular;

namespace mainwindow {

class THauptformularAktionsHost : public TAktionsHost, public TRibbonSeitenHost
{
public:
    explicit THauptformularAktionsHost(Tfrm_Hauptformular &fenster);

    // --- TAktionsHost
    TMainFormMode Mode() const override;
    bool setMode(TMainFormMode mode) override;
    bool ModusVerlassen(TMainFormMode mode) override;
    void HideRightSide() override;
    void ResetStandardPage() override;
    bool Darf(int recht) const override { return TAktionsHost::Darf(recht); }
    TSchulForm Schulform() const override;
    void RibbonSeiteAktivieren(const QString &seitenName) override;
    void SchuelerListeNeuLaden() override;
    void AbschnittGewechselt() override;
    void SchuelerNameZeigen() override;
    bool NeuaufnahmeInAuswahl() const override;
    bool KeineNeueingabe() const override;
    TDatensatzZiel DatensatzZiel(TMainFormMode mode) override;
    void WerkzeugeVerbergen() override;
    // The grid's selected rows (markierte) or the current student.
    void SchuelerSperren(bool sperren, bool markierte) override;
    int MarkierteAnzahl() const override;
    void SchuelerDuplizieren(bool alsDuplikat) override;
    bool ReportQuickAccess() const override;
    void PrintButtonsZeigen() override;
    // The report menu's commands go through the message channel.
    void ReportNachricht(int code, const QString &text) override;
    void ReportVerwaltungSetzen(QChar art) override;
    // The tools of the backstage (hauptformular_backstage.cpp).
    void AutomatischeProzesseAusfuehren() override;
    void WerkzeugMenueFuellen() override;
    // Group processing with the tab's class, then the mode and the tab's buttons.
    void GruppenprozessStarten(int aktionsKlasse, const QString &knopfSatz) override;
    // The registered dialogs read the session themselves: nothing to pass.
    QVariantMap DialogArgumente(const QString &aktion) override;
    void SchulpflichtSetzen() override;
    void AufnahmejahrZuruecksetzen() override;
    bool KarteZeigtIndividualdaten() const override;
    bool SchuelerIstBK() const override;
    QVariantMap ErzieherZeile() const override;
    void FensterDrucken() override;
    void ZustandPruefen() override;

    // --- TRibbonSeitenHost
    bool Verbunden() const override;
    TListenFilter FilterTyp() const override;
    void ShowBackstage() override;
    void HideBackstage() override;
    void ShowCatalogs() override;
    void HideCatalogs() override;
    void LehrerBearbeiten() override;
    void FilterAnsichtAnpassen() override;
    void GruppenprozessStarten(int aktionsKlasse) override;
    void AuswahlPanelVerbergen() override;
    void StandardFilter() override;
    void SeitenfensterZeigen(bool zeigen) override;

private:
    Tfrm_Hauptformular &m_fenster;
};

} // namespace mainwindow
