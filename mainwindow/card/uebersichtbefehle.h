#pragma once

// The commands of the overview page: the legend, refresh, the two grade projections with their
// temporary storing and deleting, the concluded subjects, and the grid's keys and cell choice.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class QAction;
class QMenu;
class QPushButton;

namespace mainwindow {

// The group engine's two commands and the options dialog register under these names. The engine
// gets "Schueler_IDs" (the current student), "Jahr", "Abschnitt", "Fach_ID" (null: all subjects),
// "Notengrenze" (empty or a grade followed by "-"), "NurFachklasse", "NachKursart",
// "NurGliederung", "Bemerkungen"; deleting gets "Schueler_IDs". The options dialog gets "Text" and
// "Ergebnis" (a shared map to fill with "Bemerkungen", "NurGliederung", "NurFachklasse" and
// "Notengrenze").
inline constexpr const char *DlgAbgeschlFaecherOptionen = "TFrm_ABGeschlFaecherOptionen";
inline constexpr const char *GruppeAbgeschlFaecherHolen = "TGruppenAktion.AbgeschlosseneFaecherHolen";
inline constexpr const char *GruppeAbgeschlFaecherLoeschen = "TGruppenAktion.AbgeschlosseneFaecherLoeschen";

class TUebersichtBefehle : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TUebersichtBefehle(QWidget *seite);

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    static QString LegendeText();
    void LegendeZeigen();
    // The overview grid as a spreadsheet, opened in the spreadsheet program when the settings say so.
    void ExcelExportieren();
    void Hochrechnen(int art); // THochrechnungsArt
    bool HochrechnungTemporaerSpeichern();
    bool TemporaereHochrechnungLoeschen();
    // The concluded subject in the grid's current cell, after the question; with the grade right.
    bool EinzelnesAbgeschlossenesFachLoeschen();
    // Concluded subjects through the group engine, for the current student alone: all of them
    // after the options dialog, the one of the current row after a question, or deleting them.
    bool AbgeschlosseneFaecherHolenDialog(bool nachKursart);
    bool AbgeschlossenesFachHolen(bool nachKursart);
    bool AbgeschlosseneFaecherLoeschen();
    // The menu the grid shows for the student's level (nullptr: none).
    QMenu *Kontextmenue() const;

    QPushButton *btnUebersichtInfo = nullptr, *btnUebersichtOptionen = nullptr, *btnExcelExpOrtUebersichtLD = nullptr;
    QAction *ACT_LDUebersicht_Aktualisieren = nullptr;
    QAction *Act_LDUebersicht_Optionen = nullptr;
    QMenu *pumUebersichtSII = nullptr, *pumUebersichtSI = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void befehleDerGruppenverarbeitung();
    void zelleGewaehlt();
    bool notenRecht() const;

    QPointer<TSchuelerKartei> m_kartei;
};

} // namespace mainwindow
