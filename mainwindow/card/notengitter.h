#pragma once

// The grade grid `grdAktHj` of the current term on the page "tsLD_Faecher": its columns, colours,
// keys and menu, the partial-grade panel `grdTL`, the grade/points switch and the grade-row rule
// applied to the row under the cursor.

#include <QList>
#include <QPointer>
#include <QString>

#include "mainwindow/card/notengitterlogik.h"
#include "mainwindow/karteiseiten.h"
#include "students/leistungszeilenregel.h"

class DataGrid;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStyleOptionViewItem;
class QToolBar;
class TSchuelerLeistung;

namespace db {
class Dataset;
}

namespace mainwindow {

class TNotenGitterSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TNotenGitterSeite(QWidget *seite);
    ~TNotenGitterSeite() override;

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The rule for the row under the cursor put onto the grid's fields and the menu.
    void LeistungsDatenAnpassen();
    const TLeistungsZeilenRechte &Rechte() const { return m_rechte; }
    bool Gesperrt() const { return m_gesperrt; }

    void TeilleistungenAnzeigen();
    // Posts a pending partial grade; false (panel stays) when that fails.
    bool TeilleistungenVerbergen();
    bool TeilleistungenNurLesen() const;
    TTLModus TLModus() const { return m_tlModus; }

    void NotenPunkteUmschalten();
    // The marked rows' subjects ("-3-7-"); the marking is cleared.
    QString MarkierteFaecherIDs();
    // Asks, then deletes the marked rows (refused without structure right or under the lock).
    void MarkierteFaecherLoeschenAusfuehren();
    void FachFehlzeitEingeben();
    // The subject navigator: a subject row added; deleted after a question (several marked rows
    // as "Markierte Fächer löschen"); saved or cancelled.
    bool FachEinfuegen();
    bool FachLoeschen();
    bool FachSpeichern();
    void FachAbbrechen();
    void FachFoerdermassnahmeAnlegenAusfuehren();
    void FoerdermassnahmeBearbeiten(bool aendernErlaubt);
    // The course list of the row's subject and the term.
    void FachKurseFiltern();
    void KursUebernahme(qint64 kursId);
    void Doppelklick();
    // 2: all grade levels, 1: "-1", 0: the row's; the window's key state wins where it has one.
    int KurseJGUebergreifend = 2;

    DataGrid *grdAktHj = nullptr;
    DataGrid *grdTL = nullptr;
    QRadioButton *rbNoten = nullptr, *rbPunkte = nullptr;
    QWidget *layPunkteNoten = nullptr, *pnlTL = nullptr, *navTL = nullptr;
    QPushButton *btnTLNeu = nullptr, *btnTLLoeschen = nullptr, *btnTeilleistungen = nullptr;
    QLabel *lblTLModus = nullptr, *lblNoteneingabeGesperrt = nullptr, *lblFooter = nullptr,
           *pnlAktHjMahnung = nullptr;
    QMenu *pumFaecher = nullptr;
    QToolBar *navFachAktHJ = nullptr;
    QAction *actFachEinfuegen = nullptr, *actFachLoeschen = nullptr, *actFachSpeichern = nullptr,
            *actFachAbbrechen = nullptr;
    QAction *mniAlleFaecherMarkieren = nullptr, *mniAuswahlAufheben = nullptr, *mniMarkierteLoeschen = nullptr,
            *mniFachFehlzeit = nullptr, *mniFoerdermassn = nullptr;

private:
    db::Dataset *noten() const;
    TSchuelerLeistung *leistung() const;
    QList<int> markierteZeilen() const;
    void spaltenEinrichten();
    // Columns shown and their order, once the data sets have their fields.
    void spaltenZeigen();
    void notenListenSetzen();
    void fussZeileBerechnen();
    void mahnungZeigen();
    void zellStil(int row, int column, QStyleOptionViewItem &option);
    void feldNurLesen(const char *feld, bool nurLesen);
    // Adding and removing rows: the term's rule for the navigator and the row's structure right.
    bool zeilenAendernErlaubt() const;
    void navigatorSetzen();

    TLeistungsZeilenRechte m_rechte;
    bool m_gesperrt = false;
    TTLModus m_tlModus = TTLModus::NurLesen;
    bool m_eingerichtet = false;
    int m_spalten = -1; // columns of the grade model when they were arranged
    // The term page's reminder-date command, found once in the card (a search walks every page).
    QAction *mahnDatumBefehl();

    QPointer<TSchuelerKartei> m_kartei;
    QPointer<QAction> m_mahnDatum;
};

} // namespace mainwindow
