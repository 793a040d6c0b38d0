#pragma once

// "Schulbesuch" beside the leaving data: the last school the student attended, with the school
// chooser, its server catalogues and the vocational class of that school, and the school the
// student changes to. Both schools come from the school catalogue.

#include <QPointer>

#include "mainwindow/card/schuelerforminhalt.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TFeldBinder;
namespace db {
class Dataset;
}

namespace mainwindow {

class TOeffnerCombo;

// The school catalogue's chooser, narrowed by `filter` while open; true with the chosen school.
bool SchuleAusKatalogWaehlen(QWidget *parent, const QString &filter, QString *schulNr, QString *schulform);
// The state's catalogue of vocational classes at the category, for a student of `geschlecht`; true
// with the chosen class.
bool FachklasseAusKatalogWaehlen(QWidget *parent, int bkIndex, int geschlecht, QString *kennung, QString *text);

// Box "Zuletzt besuchte Schule/Einrichtung".
class TLetzteSchuleInhalt : public TSchuelerFormInhalt
{
    Q_OBJECT
public:
    explicit TLetzteSchuleInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The chooser filtered by the previous school's form; true when a school was taken over.
    bool LSSchuleWaehlen();
    bool LSSchulformWaehlen(const QString &krz, bool fokus = true);
    // "+": a school added to the catalogue becomes the previous school.
    bool SchuleHinzu();
    // The school's address from the catalogue, shown (nothing written); false while no address
    // window is registered.
    bool SchulanschriftZeigen();
    // The vocational class of the last school; true when the row took the choice (not yet saved).
    bool LSFachklasseSuchen();
    // "Zurücksetzen" of the promotion's menu.
    bool VersetzungZuruecksetzen();
    // Opens the list as the user would; false when it was refused (with its message).
    bool KatalogOeffnen(TOeffnerCombo *combo);

    QLineEdit *edLSSchulName = nullptr, *edLSFachKlasse = nullptr;
    QPushButton *btnLSSchuleWaehlen = nullptr, *btnLSFachKlasse = nullptr, *btnSchuleHinzu = nullptr,
                *btnLSAdresse = nullptr;
    QComboBox *lcbxLSSchulform = nullptr;
    QLabel *lblLSFachKlasse = nullptr, *lblLSSchulformSIM = nullptr;
    // The pick lists on the server catalogues (grade level, promotion, leaving kind, origin form),
    // narrowed while open.
    TOeffnerCombo *lcbxLSJahrgang = nullptr, *lcbxLSVersetzung = nullptr, *lcbxLSAbschlussEh = nullptr,
                  *lcbxHerkunftsSF = nullptr;
    QMenu *pumVersetzung = nullptr;
    QAction *mniVersetzungZuruecksetzen = nullptr;

private:
    void anzeigen();
    TOeffnerCombo *katalogCombo(const char *name, const QString &feld, db::Dataset *tabelle, int art);
};

// Box "Wechsel zu aufnehmender Schule".
class TAufnehmendeSchuleInhalt : public TSchuelerFormInhalt
{
    Q_OBJECT
public:
    explicit TAufnehmendeSchuleInhalt(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    bool ZukSchuleWaehlen();
    // "+": a school added to the catalogue becomes the receiving school.
    bool SchuleHinzu();
    bool SchulanschriftZeigen();

    QLineEdit *edZSSchulName = nullptr;
    QPushButton *btnZukSchuleWaehlen = nullptr, *btnSchuleNeuHinzu = nullptr, *btnAdresseZS = nullptr,
                *btnSchulwechsel = nullptr, *btnDatenWeitergeben = nullptr;

private:
    void anzeigen();
};

} // namespace mainwindow
