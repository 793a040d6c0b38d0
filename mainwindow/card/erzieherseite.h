#pragma once

// "Erziehungsberechtigte/Telefonnummern": the guardians grid with the fields of the current
// guardian, and the phone grid with its detail panel. Both sit on the detail objects of the
// current student; a change goes into the row, the student's save posts it.

#include <QComboBox>
#include <QPointer>
#include <functional>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QLineEdit;
class QPushButton;
class TFeldBinder;
class TBasisObjekt;

namespace db {
class Dataset;
}

namespace mainwindow {

class TKarteiNavigator;

// An editable combo that asks for its items just before its list opens; a refusal keeps it shut.
class TOeffnerCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool(TOeffnerCombo &)> vorOeffnen;
    std::function<void(TOeffnerCombo &)> nachSchliessen;
    void showPopup() override;
    void hidePopup() override;
    // The street list of the place `ort` gives (an empty place keeps it shut); a street chosen or
    // typed goes to `setzen`.
    void AlsStrassenliste(std::function<QString()> ort, std::function<void(const QString &)> setzen);
};

// The name under which the mail module registers its compose window.
inline constexpr const char *DlgEMailAnSchueler = "EMailAnSchuelerZeigen";

class TErzieherSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TErzieherSeite(QWidget *parent);
    ~TErzieherSeite() override;

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The handlers, callable without clicks.
    bool AdresseUebernehmen();
    bool OrtWaehlen(const QVariant &ortID);
    // The street typed or chosen into the guardian row.
    bool StrasseSetzen(const QString &strasse);
    void TelDetailUmschalten();
    // "Zu allgemeiner Personengruppe hinzufügen" from the field with that name (person 1 or 2).
    bool ErzZuGruppe(const QString &controlName);
    // "Eintrag in Wiedervorlage machen" for the guardian row shown.
    bool ErzWiedervorlage();
    // Double-click on an e-mail field: the mail module's compose window once it is there.
    static bool MailDoppelklick(const QString &adresse, qint64 schuelerID, const QString &praefix);

    DataGrid *grdErz = nullptr, *grdTelNr = nullptr;
    TKarteiNavigator *navErzAdr = nullptr, *navTelNr = nullptr;
    QAction *mniErzZuPersGruppeHinzu = nullptr, *mniErzWiedervorlage = nullptr;
    QWidget *pnlErzDetail = nullptr, *pnlTelNrDetail = nullptr;
    QComboBox *edOrtErz = nullptr, *lcbxErzOrtsteil = nullptr;
    TOeffnerCombo *cbxErzStatkueStrasse = nullptr;
    QPushButton *btnAdressUebernahme = nullptr, *btnErzOrtHinzu = nullptr, *btnErzOrtsteilHinzu = nullptr,
                *btnErzHoch = nullptr, *btnErzRunter = nullptr, *btnTelHoch = nullptr,
                *btnTelRunter = nullptr, *btnTelNrZeigen = nullptr;

private:
    QAction *feldEintrag(QAction *vorlage, const char *name, QWidget *feld, std::function<void()> ausfuehren);
    void erzDetailAufbauen();
    void telDetailAufbauen();
    void erzZeigen();
    bool darf(int recht) const;
    bool eventFilter(QObject *objekt, QEvent *event) override;
    void ortsteileFuellen(bool gefiltert);

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_erz = nullptr, *m_tel = nullptr;
    QPointer<db::Dataset> m_erzDaten, m_telDaten;
};

} // namespace mainwindow
