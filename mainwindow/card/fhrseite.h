#pragma once

// The page "FHR" of the student card: the subject grid `grdFHR` of the school part of the
// technical-college entrance qualification with its half-year columns in chronological order, the
// FHR figures, and the page's commands (fetch the grades, run and rerun the computation, bring a
// course in or out, show a half-year on the certificate, choose the counted half-years by a title
// click). Every command that changes marks tests the grade-change rule and the lock itself.

#include <QList>
#include <QMap>
#include <QString>

#include "mainwindow/card/fhrseitelogik.h"
#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QGroupBox;
class QLineEdit;
class QStyleOptionViewItem;
class QToolBar;
class TSchuelerFHR;
class TSchuelerFHRFaecher;

namespace mainwindow {

class TFHRSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TFHRSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    void FHRSeiteAnpassen();
    void FHRAnzeigeAktualisieren();

    // The selected column's half-year is a chosen one; otherwise the message and false.
    bool FHRAbschnittAktiv();
    // mark "+" or "-"; empty toggles (double click).
    void FHRKursMarkieren(const QString &mark);
    void InZeugnisZeigen(bool zeigen);
    // A click on the title of the half-year (key "SII_2_1" ...).
    void TitelKlick(const QString &schluessel);

    void LeistungsdatenHolen();
    void AlgorithmusStarten();
    void NeuBerechnen();

    // The key of the grid's selected column ("SII_2_1" ...), empty for other columns.
    QString AuswahlSchluessel() const;
    // Selects the subject row and half-year column (tests, screenshots).
    bool ZelleWaehlen(qint64 fachID, const QString &schluessel);
    // The half-year shown at each visible grid place, left to right.
    QList<QString> SichtbareHalbjahre() const;
    QString SpaltenTitel(const QString &schluessel) const;

    DataGrid *grdFHR = nullptr;
    QToolBar *tbFHR = nullptr;
    QAction *Act_FHR_LD_Holen = nullptr, *Act_FHR_Algo_StArt = nullptr, *Act_FHR_Algo_NewRecalc = nullptr;
    QAction *actKursEinbringen = nullptr, *actKursHerausnehmen = nullptr, *actInZeugnis = nullptr,
            *actNichtInZeugnis = nullptr;
    QGroupBox *gbGrundkurse = nullptr, *gbLeistungskurse = nullptr, *gbGesamt = nullptr;
    QMap<QString, QLineEdit *> Felder; // FHR row field -> its box

private:
    TSchuelerFHR *fhr() const;
    TSchuelerFHRFaecher *faecher() const;
    int fhrWert(const QString &feld) const;
    QString fhrText(const QString &feld) const;
    bool darfAendern() const;
    void spaltenAnwenden();
    void zellStil(int row, int column, QStyleOptionViewItem &o);
    void faecherNeuLesen();
    void befehleFreigeben(bool an);

    TSchuelerKartei *m_kartei = nullptr;
    QList<TFHRSpaltenPlatz> m_plaetze;
    QMap<QString, QString> m_titel;
    bool m_laeuft = false;
};

} // namespace mainwindow
