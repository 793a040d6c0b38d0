#pragma once

// Choosing schools from the state's list of all schools: the list's sort choice, a record
// filter by text and school form, the chosen school numbers and the details of one school.
// TSchulAuswahlListe holds the rules (a test drives it without a window); Tfrm_SchulAuswahl
// shows them.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QToolButton;

namespace db {
class Dataset;
}

// One school of the list as the catalogue needs it (each value trimmed).
struct TSchulAuswahlDaten
{
    QString fSchulNr, fBez1, fBez2, fBez3, fPLZ, fOrt, fStrasse, fTelNr, fFaxNr, fKurzBez, fGanztags,
        fSchulformNr, fTraegerArt, fTraegerNr;
};

class TSchulAuswahlListe
{
public:
    enum TSortierung { nachSchulNr = 0, nachName = 1, nachOrt = 2, nachPLZ = 3 };

    // Works on the state's school list (mtblKelvSchulen) and installs its record filter.
    explicit TSchulAuswahlListe(db::Dataset *liste);
    // Closes the list and removes its filter again.
    ~TSchulAuswahlListe();
    TSchulAuswahlListe(const TSchulAuswahlListe &) = delete;
    TSchulAuswahlListe &operator=(const TSchulAuswahlListe &) = delete;

    db::Dataset *Liste() const { return m_liste; }

    // The school forms of the choice box: shown text and key compared with "SF".
    static const QList<QPair<QString, QString>> &Schulformen();

    void Sortieren(int sortierung);
    int Sortierung() const { return m_sortierung; }

    // Filter input; a change makes "Filter Aktivieren" possible.
    void setFilterText(const QString &text);
    const QString &FilterText() const { return m_filterText; }
    // Index into Schulformen(), -1: no school form chosen.
    void setSchulformIndex(int index);
    int SchulformIndex() const { return m_schulform; }
    bool AktivierenMoeglich() const { return m_aktivierenMoeglich; }
    bool ZuruecksetzenMoeglich() const { return m_zuruecksetzenMoeglich; }
    void FilterAktivieren();
    void FilterZuruecksetzen();
    // The record filter on the current row of the list.
    bool Akzeptiert(const db::Dataset &liste) const;

    // The chosen numbers: the marked schools in the order they were marked, or the current one.
    void Uebernehmen(const QStringList &markierteSchulNr);
    QStringList FSchulNrListe;

    // Positions on the school and fills Ergebnis from the row the list then stands on (the
    // previous row when the number is not in the list). False when it is not.
    bool SucheSchulNr(const QString &schulNr);
    TSchulAuswahlDaten Ergebnis;

    // The dialog closes: filter text emptied, filter off.
    void Schliessen();

private:
    QString text(const char *field) const;

    db::Dataset *m_liste;
    int m_sortierung = nachSchulNr;
    QString m_filterText;
    int m_schulform = -1;
    bool m_aktivierenMoeglich = false;
    bool m_zuruecksetzenMoeglich = false;
};

class Tfrm_SchulAuswahl : public QDialog
{
    Q_OBJECT
public:
    // nichtKelv: the catalogue shows the schools outside the state; the list is then not fetched.
    explicit Tfrm_SchulAuswahl(db::Dataset *liste, bool nichtKelv, QWidget *parent = nullptr);
    ~Tfrm_SchulAuswahl() override;

    // Fetches the state's list (unless outside the state), then shows the dialog modally.
    int Ausfuehren();
    // Fetches the list from the administration server into the table; false when that failed.
    bool ListeHolen();

    TSchulAuswahlListe &Auswahl() { return m_auswahl; }
    const QStringList &FSchulNrListe() const { return m_auswahl.FSchulNrListe; }
    bool SucheSchulNr(const QString &schulNr) { return m_auswahl.SucheSchulNr(schulNr); }
    const TSchulAuswahlDaten &Ergebnis() const { return m_auswahl.Ergebnis; }

    // The marks of the grid in the order they were set (school numbers).
    QStringList Markierte() const { return m_markiert; }
    // Marks or unmarks the row with the number (as a click on its row would).
    bool Markieren(const QString &schulNr, bool an = true);

    QButtonGroup *rgSortierung;
    QLineEdit *edtFilter;
    QComboBox *cbSchulform;
    QPushButton *btnFilterAktivieren;
    QPushButton *btnFilterZuruecksetzen;
    DataGrid *Grid;
    QToolButton *btnErster, *btnVoriger, *btnNaechster, *btnLetzter;
    QPushButton *btnUebernehmen;
    QPushButton *btnAbbrechen;

    void btnUebernehmenClick();
    void GridDblClick();

    void done(int result) override;

private:
    void knoepfeAktualisieren();
    void markierungGeaendert();

    TSchulAuswahlListe m_auswahl;
    bool m_nichtKelv;
    QStringList m_markiert;
    bool m_markierungLaeuft = false;
};
