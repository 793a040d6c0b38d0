#pragma once

// The individual filter "Filter I": criteria over the student record combined into one
// condition for the student list, tested on the list, taken over, stored or written to a file.
// The main window places it (mode MODE_FILTER_1) and lends it the list through TFilterIHost.

#include <QString>
#include <QWidget>
#include <functional>

#include "core/util/schooltypes.h"
#include "selection/filteribauer.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TYesNoPanel;

namespace db {
class Connection;
class Dataset;
} // namespace db

struct TFilterIHost
{
    // Rights fail closed: unset, no right.
    std::function<bool(int recht)> Darf;
    TSchulForm SchulForm = sfG;
    bool ExterneWieAktive = false;
    // The school database (catalogues of religions and guardian kinds) and the status catalogue.
    db::Connection *Verbindung = nullptr;
    db::Dataset *Status = nullptr;
    // Sets the condition and text into the student object (kind ftIndivIDual) and shows the
    // list: the number of students, negative when the list could not be read.
    std::function<int(const selection::SqlBedingung &bedingung, const QString &text)> Testen;
    // "Übernehmen": to the student mode with the tested condition.
    std::function<void()> Uebernehmen;
    // "Speichern": the stored-filter save dialog with the tested condition.
    std::function<void()> Speichern;
    // The list's complete statement for "SQL-Befehl in Datei speichern", and the file name
    // chosen (empty: cancelled).
    std::function<QString()> ListenSQL;
    std::function<QString()> DateiWaehlen;
    // Reset by the user: the list back to the standard filter.
    std::function<void()> StandardFilter;
    // "Abbrechen": the list's condition as it was when the dialog was shown.
    std::function<void()> Wiederherstellen;
};

class TFrm_FilterI : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_FilterI(QWidget *parent = nullptr);
    ~TFrm_FilterI() override;

    void setHost(const TFilterIHost &host) { m_host = host; }
    // What showing the dialog does: pages by rights and school form, catalogues, reset.
    void FormShow();
    // vomBenutzer: the reset button was clicked.
    void Zuruecksetzen(bool vomBenutzer = false);
    // "Testen"; the number of students found (-1: nothing tested).
    int Testen();
    void SQLInDateiSpeichern();
    void Info();

    // The criteria as the controls hold them (the negated ones shown bold italic).
    selection::TFilterIKriterien Kriterien() const;
    // Toggles a control's negation (what a double click does).
    static void NegationUmschalten(QWidget *control);
    static bool Negiert(const QWidget *control);

    QLineEdit *edFilterName = nullptr;
    QPushButton *btnTesten = nullptr, *btnUebernehmen = nullptr, *btnSpeichern = nullptr,
                *btnZuruecksetzen = nullptr, *btnSQLSpeichern = nullptr, *btnInfo = nullptr,
                *btnAbbrechen = nullptr;
    QCheckBox *chbxGanzeAbfrageNegieren = nullptr;
    QTabWidget *pcFilter = nullptr;
    QWidget *tsIndividualdaten1 = nullptr;
    QListWidget *clbStatus = nullptr, *clbKonfession = nullptr;
    QComboBox *cbGeschlecht = nullptr, *cbErzieherArt = nullptr;
    QLineEdit *edGeburtVon = nullptr, *edGeburtBis = nullptr, *edAufnahmeVon = nullptr,
              *edAufnahmeBis = nullptr, *edGeburtsort = nullptr, *edKreis = nullptr;
    TYesNoPanel *ynGeloescht = nullptr, *ynGesperrt = nullptr, *ynVolljaehrig = nullptr,
                *ynKeineAuskunft = nullptr, *ynNeuZugewandert = nullptr;
    QSpinBox *spZuzugVon = nullptr, *spZuzugBis = nullptr, *spEPJahre = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aufbauen();
    void katalogeFuellen();
    void knoepfeFreigeben(bool an);
    bool datumLesen(QLineEdit *edit, const QString &name, QDate &datum) const;
    void negierbar(QWidget *control);

    TFilterIHost m_host;
    bool m_datumFehler = false;
};
