#pragma once

// The individual filter "Filter I": criteria over the student record combined into one
// condition for the student list, tested on the list, taken over, stored or written to a file.
// The main window places it (mode MODE_FILTER_1) and lends it the list through TFilterIHost.

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/util/schooltypes.h"
#include "selection/filteribauer.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;
class QTableWidget;
class TCheckComboBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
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
    // The school's current section, the grade codes of the server's grade catalogue in its
    // order, entries of server catalogues by criterion key (nationalities, school forms, ...).
    QVariant AktAbschnitt;
    std::function<QStringList()> Notenskala;
    std::function<QList<selection::TFilterIEintrag>(const QString &schluessel)> Katalog;
    bool KAoAZeigen = false;   // display option KAoA
    bool Zentral = false;      // central installation
    bool HatOberstufe = false; // the group "Abitur"
    bool JVAZeigen = false;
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

    // The other pages.
    QWidget *tsIndividualdaten2 = nullptr, *tsBesondereMerkmale = nullptr, *tsBerufskolleg = nullptr,
            *tsWeitereDaten = nullptr, *tsLernabschnitt = nullptr, *tsKAoA = nullptr,
            *tsEinwilligungen = nullptr, *tsFilterBedingungen = nullptr;
    // The controls of the plain criteria by key; a range's second edit under key + "|bis".
    QHash<QString, QWidget *> Kriterium;
    TCheckComboBox *ccOrt = nullptr;
    QComboBox *cbTeilstandort = nullptr, *cbFoerderschwerpunkt = nullptr, *cbFoerderschwerpunkt2 = nullptr,
              *cbLSVersetzung = nullptr;
    QCheckBox *chbxFoerderIgnorieren = nullptr;
    // Remarks, language sequence, further addresses
    QComboBox *cbVermerkart = nullptr;
    QPushButton *btnVermerkUebernehmen = nullptr;
    QListWidget *lbVermerkarten = nullptr;
    QLineEdit *edVermerkText = nullptr, *edVermerkVon = nullptr, *edVermerkBis = nullptr;
    QGroupBox *gbVermerkBeziehung = nullptr;
    QRadioButton *rbVermerkUnd = nullptr, *rbVermerkOder = nullptr;
    QComboBox *cbSprache = nullptr, *cbReihenfolge = nullptr, *cbSprVon = nullptr, *cbSprBis = nullptr;
    QComboBox *cbAdresse = nullptr, *cbVertragsart = nullptr, *cbBetreuungslehrer = nullptr;
    // Section data, grades, Abitur
    QComboBox *cbAbschnitt = nullptr;
    QToolButton *btnAktAbschnitt = nullptr; // "akt. Abschnitt" of the current-section criteria
    TCheckComboBox *ccLADJahrgang = nullptr, *ccLADKlasse = nullptr, *ccVersetzungsvermerk = nullptr;
    QComboBox *cbLADFachklasse = nullptr, *cbZuweisungFach = nullptr, *cbZuweisungKursart = nullptr,
              *cbAbschlussart = nullptr, *cbAbschluss = nullptr, *cbZeugnisart = nullptr,
              *cbLADSchwerpunkt = nullptr;
    QWidget *pnlZuweisung = nullptr;
    QSpinBox *spFehlVon = nullptr, *spFehlBis = nullptr, *spFehlUVon = nullptr, *spFehlUBis = nullptr,
             *spAbwVon = nullptr, *spAbwBis = nullptr;
    TYesNoPanel *ynMahnung = nullptr, *ynNachpruefung = nullptr, *ynOhneLeistungsdaten = nullptr,
                *ynWiederholung = nullptr, *ynRuecktritt = nullptr, *ynZeugnisBem = nullptr, *ynAUE = nullptr,
                *ynASV = nullptr, *ynPrognose = nullptr, *ynMeldungBAN = nullptr,
                *ynFoerdermassnahme = nullptr;
    QComboBox *cbNoteFach = nullptr, *cbNoteKursart = nullptr, *cbNoteKurs = nullptr, *cbNoteLehrer = nullptr,
              *cbNoteVon = nullptr, *cbNoteBis = nullptr;
    QPushButton *btnNoteUebernehmen = nullptr, *btnNoteLoeschen = nullptr;
    QTableWidget *grdFaecher = nullptr;
    QRadioButton *rbNotenUnd = nullptr, *rbNotenOder = nullptr;
    QCheckBox *chbxNotenNegieren = nullptr;
    QGroupBox *gbAbitur = nullptr;
    QComboBox *cbAbiZulassung = nullptr, *cbAbiBestanden = nullptr;
    TYesNoPanel *ynAbiMuendlich = nullptr;
    // Career orientation
    QComboBox *cbKAoASchuljahr = nullptr, *cbKAoAJahrgang = nullptr, *cbKAoAKategorie = nullptr,
              *cbKAoAMerkmal = nullptr, *cbKAoAZusatzmerkmal = nullptr, *cbKAoAAnschlussoption = nullptr,
              *cbKAoABerufsfeld = nullptr, *cbKAoASBO = nullptr;
    QLineEdit *edKAoAFreitext = nullptr;
    QCheckBox *chbxKAoANegieren = nullptr;
    // Consents: one row per item, columns "Abgefragt" and "Zustimmung" (-1, 1, 0)
    QTableWidget *grdDatenschutz = nullptr, *grdLernplattformen = nullptr;
    // Special features (they add no condition)
    QComboBox *cbMerkmal = nullptr;
    QLineEdit *edMerkmalVon = nullptr, *edMerkmalBis = nullptr;
    QPushButton *btnMerkmalUebernehmen = nullptr;
    QListWidget *lbMerkmaleTraeger = nullptr;

    // Entries still waiting in a take-over chooser join their lists.
    void TakeOverPending();
    // Appends the grade chooser's row.
    void NotenZeileUebernehmen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aufbauen();
    void katalogeFuellen();
    void knoepfeFreigeben(bool an);
    bool datumLesen(QLineEdit *edit, const QString &name, QDate &datum) const;
    void negierbar(QWidget *control);
    void seitenAufbauen();
    QGridLayout *seite(QWidget *&tab, const char *name, const QString &titel);
    void weitereKriterienLesen(selection::TFilterIKriterien &k, bool &ok) const;
    void weitereZuruecksetzen();
    void weitereKatalogeFuellen();
    void abschnittKlassenFuellen();
    void einwilligungenFuellen(QTableWidget *grid, const QString &quelle);

    TFilterIHost m_host;
    bool m_datumFehler = false;
};
