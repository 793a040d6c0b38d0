#pragma once

// The signed-in user's resubmissions from the administration server: loading into the memory
// table, the date filter, the housekeeping on opening (old entries done, expired automatic ones
// deleted), marking done and deleting; and the window over them.

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class TGridColWidthHandler;

namespace db {
class Connection;
class Dataset;
class MemTable;
} // namespace db
namespace rest {
class TTessilRESTHandler;
}

class TWiedervorlageListe
{
public:
    TWiedervorlageListe(db::MemTable &tabelle, rest::TTessilRESTHandler &server);

    // Empties the table and fills it from the server; failures stay in the handler's messages.
    // With Namen set, the names come from one read per person kind instead of one per row.
    bool Laden();
    db::Connection *Namen = nullptr;
    // Once per opening: open entries due more than erledigtTage ago are marked done (done ones
    // are left as they are, so who closed them and when stays); automatic ones due more than
    // ueberfaelligTage ago are deleted. Reloads when a call was made; true then.
    bool Aufraeumen(const QDate &heute, int erledigtTage, int ueberfaelligTage);
    // The row filter: due on or before the chosen day, and still open when asked for.
    static bool Sichtbar(const QDateTime &wiedervorlage, const QVariant &erledigt, const QDate &bis,
                         bool nurUnerledigte);
    // Attaches (an) or detaches the filter to the table.
    void FilterSetzen(bool an, const QDate &bis, bool nurUnerledigte);
    // Marks done and reloads; false with the handler's messages.
    bool Erledigen(qint64 id, QString *meldung);
    // Deletes in the given order, stopping at the first failure (its messages in meldung).
    bool Loeschen(const QList<qint64> &ids, QString *meldung);

    static QString HinweisText(int ueberfaelligTage);

    db::MemTable &Tabelle() { return m_tabelle; }

private:
    db::MemTable &m_tabelle;
    rest::TTessilRESTHandler &m_server;
};

class TFrm_Wiedervorlage : public QDialog
{
    Q_OBJECT
public:
    // filterAn: whether the filter was switched on by an earlier opening in this run.
    TFrm_Wiedervorlage(TWiedervorlageListe &liste, int erledigtTage, int ueberfaelligTage, bool filterAn,
                       QWidget *parent = nullptr);
    ~TFrm_Wiedervorlage() override;

    // The display name of a user ID (for "Angelegt von" and "Erledigt von").
    std::function<QString(qint64)> BenutzerName;
    // Opens the entry dialog for a general entry.
    std::function<void()> AllgemeinenEintragAnlegen;
    // Whether the filter is on now (for the next opening).
    bool FilterAn() const { return m_filterAn; }
    // The main window's width keeper: the grid's widths come from it on opening and go back on
    // closing (none: the grid keeps its default layout).
    TGridColWidthHandler *Breiten = nullptr;
    QDate Heute = QDate::currentDate();

    void Oeffnen();
    void AnsichtAktualisieren();
    void EintragLoeschen();
    void ErledigtSetzen(int zeile);
    void Exportieren();
    // IDs of the rows shown, in grid order.
    QList<qint64> ZeilenIds() const;

    QLabel *lblHinweis = nullptr;
    QDateEdit *dtpBis = nullptr;
    QCheckBox *chbxNurUnerledigte = nullptr;
    QPushButton *btnAktualisieren = nullptr, *btnLoeschen = nullptr, *btnExport = nullptr,
                *btnAllgemein = nullptr;
    QTableWidget *grdWiedervorlage = nullptr;
    QLabel *lblLeer = nullptr;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void tabelleZeigen();
    void zelleGeaendert(int zeile, int spalte);
    TWiedervorlageListe &m_liste;
    int m_erledigtTage, m_ueberfaelligTage;
    bool m_filterAn;
    bool m_fuellen = false;
};
