#pragma once

// The contents of "Individualdaten I" and "II" beyond the header: the student's address with
// place, postcode, district and street lists, the further-functions menu with the photo and the
// side windows, and the vocational data below; on the second page the previous and the future
// school with the school chooser and the vocational-class searches.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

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

class TIndividual2Inhalt : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TIndividual2Inhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The school chooser on the catalogue (filtered by the previous school's form); true when a
    // school was taken over.
    bool LSSchuleWaehlen();
    bool ZukSchuleWaehlen();
    bool LSSchulformWaehlen(const QString &krz, bool fokus = true);
    // A school added to the catalogue ("+"): as previous school, or as future school.
    bool SchuleHinzu(bool alsZukuenftige);
    // The previous or the future school's address from the catalogue, shown (nothing written);
    // false while no address window is registered.
    bool SchulanschriftZeigen(bool zukuenftige);
    // The vocational class of the last school, and the occupation qualification, from the state's
    // catalogue of vocational classes; true when the row took the choice (not yet saved).
    bool LSFachklasseSuchen();
    bool BerufsqualifikationSuchen();

    QLineEdit *edLSSchulName = nullptr, *edZSSchulName = nullptr, *edLSFachKlasse = nullptr,
              *edBerufsqualifikation = nullptr;
    QPushButton *btnLSSchuleWaehlen = nullptr, *btnZukSchuleWaehlen = nullptr, *btnLSFachKlasse = nullptr,
                *btnSchuleHinzu = nullptr, *btnSchuleNeuHinzu = nullptr, *btnLSAdresse = nullptr,
                *btnAdresseZS = nullptr, *btnBerufsQuali = nullptr, *btnSchulwechsel = nullptr,
                *btnDatenWeitergeben = nullptr;
    QComboBox *lcbxLSSchulform = nullptr;
    QLabel *lblLSFachKlasse = nullptr, *lblLSSchulformSIM = nullptr;

    // The previous school's pick lists on the server catalogues (grade level, promotion, leaving
    // kind, origin form), narrowed while open.
    TOeffnerCombo *lcbxLSJahrgang = nullptr, *lcbxLSVersetzung = nullptr, *lcbxLSAbschlussEh = nullptr,
                  *lcbxHerkunftsSF = nullptr;
    // Opens the list as the user would; false when it was refused (with its message).
    bool KatalogOeffnen(TOeffnerCombo *combo);

private:
    void anzeigen();
    bool darf(int recht) const;
    TOeffnerCombo *katalogCombo(const char *name, const QString &feld, db::Dataset *tabelle, int art);
    bool schuleAuswaehlen(const QString &filter, QString *schulNr, QString *schulform);
    bool fachklasseWaehlen(int bkIndex, QString *kennung, QString *text);

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr;
    QWidget *m_form = nullptr;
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
