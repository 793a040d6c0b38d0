#pragma once

// The sort fields of the student list: the 21 columns a user may order by, the choice read from
// and written to the stored ORDER BY list, and the dialog "Sortierung" with its dual list.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QListWidget;
class QListWidgetItem;
class QGroupBox;
class QRadioButton;
class QPushButton;

namespace selection {

// (display name, column) in the dialog's order.
const QList<std::pair<QString, QString>> &SortFelder();

// The descending marker behind a chosen display name.
inline constexpr const char *AbsteigendMarke = " (abst.)";

struct TSortAuswahl
{
    QStringList Links;  // available display names
    QStringList Rechts; // chosen, in order, with the marker when descending
};

// The lists for a stored ORDER BY list (empty: class, name, first name); columns not among the
// 21 are dropped.
TSortAuswahl SortAuswahlLesen(const QString &gespeichert);
// Column list ("Klassen.Klasse,Schueler.Name desc") and text ("Klasse, Name (abst.)").
QString SortFelderAus(const QStringList &rechts);
QString SortTextAus(const QStringList &rechts);
// "Standard-Sortierung wählen": Klasse, Name, Vorname on the right, everything else left.
TSortAuswahl StandardSortAuswahl(const TSortAuswahl &a);

} // namespace selection

class Tfrm_SelectSortFields : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_SelectSortFields(QWidget *parent = nullptr);

    // The stored list; set before Anzeigen.
    QString FSelectedSortFields;
    void Anzeigen();
    QString SelectedSortFields() const;
    QString SelectedSortText() const;

    // Moving the selected entry between the lists (what double click, drag and the buttons do).
    void NachRechts();
    void NachLinks();
    void Hoch();
    void Runter();
    void StandardWaehlen();
    void Absteigend(bool ab);

    QListWidget *lbLinks = nullptr, *lbRechts = nullptr;
    QGroupBox *rgSortierung = nullptr;
    QRadioButton *rbAufsteigend = nullptr, *rbAbsteigend = nullptr;
    QPushButton *btnUebernehmen = nullptr, *btnAbbrechen = nullptr, *btnStandard = nullptr,
                *btnHoch = nullptr, *btnRunter = nullptr, *btnRechts = nullptr, *btnLinks = nullptr;

private:
    void setzen(const selection::TSortAuswahl &a);
    QStringList rechts() const;
    void markenLinksEntfernen();
    void gruppeAnpassen();
};
