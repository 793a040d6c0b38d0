#pragma once

// The contents of "Individualdaten I" and "II" beyond the header: the student's address with
// place, postcode, district and street lists, the further-functions menu with the photo and the
// side windows, and the vocational data below; on the second page the occupation qualification.

#include <QPointer>

#include "mainwindow/card/schuelerforminhalt.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TFeldBinder;
namespace db {
class Dataset;
}

namespace mainwindow {

class TOeffnerCombo;

class TAdressInhalt : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TAdressInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The handlers, callable without clicks. fokus: the look-up had the focus.
    bool OrtWaehlen(const QVariant &ortID, bool fokus = true);
    bool PLZWaehlen(const QVariant &ortID, bool fokus = true);
    bool StrasseSetzen(const QString &strasse);
    // A status chosen: outside the list's status selection the old one comes back.
    bool StatusWaehlen(const QVariant &status);
    // "Foto löschen" after its question; true when removed.
    bool FotoLoeschen();

    QComboBox *lcbxStatus = nullptr, *lcbxOrt = nullptr, *lcbxPLZ = nullptr, *lcbxOrtsteil = nullptr;
    TOeffnerCombo *cbxStatkueStrasse = nullptr;
    QPushButton *btnOrtHinzu = nullptr, *btnOrtsteilHinzu = nullptr, *btnWeitereFunktionen = nullptr;
    QMenu *pumWeitereFunktionen = nullptr;
    QAction *actFotoLaden = nullptr, *actFotoLoeschen = nullptr;

private:
    void felderAufbauen();
    void anzeigen();
    bool darf(int recht) const;

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr;
    QWidget *m_form = nullptr;
    bool m_lesend = false;
};

// "Individualdaten II" beyond the origin data: the occupation qualification from the state's catalogue
// of vocational classes.
class TIndividual2Inhalt : public TSchuelerFormInhalt
{
    Q_OBJECT
public:
    explicit TIndividual2Inhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // True when the row took the choice (not yet saved).
    bool BerufsqualifikationSuchen();

    QLineEdit *edBerufsqualifikation = nullptr;
    QPushButton *btnBerufsQuali = nullptr;

private:
    void anzeigen();
};

// Right column of "Individualdaten I" below the address: the vocational data that the layout
// rules show at WB, BK and SB (training, the occupation from its catalogue with "+").
class TBerufsdatenInhalt : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TBerufsdatenInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // An occupation picked from the list; true when the row took it (not yet saved).
    bool BerufWaehlen(const QString &beruf);

    QWidget *pnlIndivR2 = nullptr, *pnlIndivR4a = nullptr;
    QLabel *lblBeruf = nullptr;
    QComboBox *lcbxBeruf = nullptr;
    QPushButton *btnBerufHinzu = nullptr;

private:
    void anzeigen();
    bool darf(int recht) const;

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr;
    QWidget *m_ausbildung = nullptr;
    QList<QMetaObject::Connection> m_verbindungen;
};

// The statistics key of a vocational class from its catalogue key ("10-201-00" gives "20100").
QString FachklSIMAusKennung(const QString &kennung);

} // namespace mainwindow
