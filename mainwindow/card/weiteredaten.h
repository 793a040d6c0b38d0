#pragma once

// The personal data of "Individualdaten I" beyond name and address (box "Weitere Daten"): birth,
// sex, nationalities, confession and its registration dates, admission, the transport and sport
// catalogues and the yes/no marks; and the origin data of "Individualdaten II" (box
// "Migrationshintergrund" and the school-entry and lower-secondary years). Each input is bound to
// its column of the student row.

#include <QPointer>
#include <functional>

#include "mainwindow/card/schuelerforminhalt.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TFeldBinder;

namespace mainwindow {

// The caption of the state catalogue by the setting (adjective or country name).
QString StaatAnzeigeFeld(bool staatAdjektiv);

// A reason for leaving: free text with the reasons catalogue as its pick list (FuelleBemCombos fills
// "cbxLSBem" and "cbxEntlassBem"); what is typed or chosen goes to the student's field while
// `schreibbar` allows it.
QComboBox *GrundAuswahl(const QString &feld, std::function<bool()> schreibbar, QWidget *parent);

class TWeitereDatenInhalt : public TSchuelerFormInhalt
{
    Q_OBJECT
public:
    explicit TWeitereDatenInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    // "+" beside the stop: a new stop from its catalogue becomes the student's (not yet saved).
    bool HaltestelleHinzu();

    QLineEdit *edGeburtsdatum = nullptr;
    QComboBox *lcbxGeschlecht = nullptr, *lcbxStaat = nullptr, *lcbxStaat2 = nullptr, *lcbxReligion = nullptr,
              *lcbxHaltestelle = nullptr;
    QPushButton *btnHaltesTelleHinzu = nullptr;
};

class THerkunftInhalt : public TSchuelerFormInhalt
{
    Q_OBJECT
public:
    explicit THerkunftInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;
};

class TOeffnerCombo;

// "Schulbesuch": the student's leaving of the own school (date, grade level, reason, qualification)
// and the date of the change to the receiving school.
class TEntlassungInhalt : public TSchuelerFormInhalt
{
    Q_OBJECT
public:
    explicit TEntlassungInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // The qualifications of the leaving grade level, as the list offers them; false (with its
    // message) while no leaving grade level is entered.
    bool AbschlussListeFuellen();
    // The leaving grade levels while the list is open: at BK and SB those of the student's branch.
    void EntlassjahrgaengeEingrenzen(bool offen);

    TOeffnerCombo *lcbxAbschluss = nullptr;
    QComboBox *cbxEntlassBem = nullptr, *lcbxEntlassjahrgang = nullptr;

private:
    void anzeigen();
};

} // namespace mainwindow
