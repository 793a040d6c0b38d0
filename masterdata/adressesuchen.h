#pragma once

// "Allgemeine Adresse suchen": picks one general address by letter tab, grouping and typed
// parts; and "Schüler zu Adresse/Betrieb": the students linked to an address, whose links move
// to another address.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "masterdata/allgadressenregeln.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class DataGrid;

namespace db {
class Connection;
class Query;
} // namespace db

class TFrm_AdresseSuchen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AdresseSuchen(db::Connection *c, QWidget *parent = nullptr);
    ~TFrm_AdresseSuchen() override;

    // Of the current row; 0 and empty texts when there is none.
    qint64 Adresse_ID() const;
    QString AdressE1() const;
    QString AdressE2() const;
    bool NeueingabeErlaubt() const { return m_neueingabe; }
    void setNeueingabeErlaubt(bool on);
    // "Neueintrag": the address editor for a new address, answering its key (empty: none).
    std::function<QString()> NeueAdresseEingeben;

    // The list for the tab, grouping and typed parts; false when the statement failed.
    bool Suchen();
    TAdressSuche Suche() const;
    void NeuEintrag();

    QTabBar *tabBuchstaben;
    QComboBox *cbGruppierung;
    QLineEdit *edName, *edPLZ, *edStrasse, *edBranche, *edZusatz1, *edZusatz2;
    QCheckBox *cbAusbildung, *cbPraktika, *cbMassnahme, *cbBelehrung, *cbFuehrung;
    QPushButton *btnSuchen, *btnUebernehmen, *btnAbbrechen, *btnNeueintrag;
    QTableWidget *grdAdressen;

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::Connection *m_c;
    bool m_neueingabe = true;
    bool m_gezeigt = false;
};

class TFrm_AllgAdrSchueler : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AllgAdrSchueler(db::Connection *c, QWidget *parent = nullptr);
    ~TFrm_AllgAdrSchueler() override;

    qint64 Adress_ID() const { return m_adresse; }
    void setAdress_ID(qint64 id);
    bool Lesen();
    // The marked rows' links (the current row's when none is marked) to an address the search
    // dialog picks; true when moved.
    bool MarkierteZuweisen();
    void ExcelExport();
    // The address search without "Neueintrag"; answers the chosen address (0: none).
    std::function<qint64()> AdresseWaehlen;
    // Whether the user may change the students' links (unset: yes).
    std::function<bool()> DarfAendern;

    QCheckBox *cbAlle, *cbOffen;
    DataGrid *grdSchueler;
    QPushButton *btnZuweisen, *btnExport, *btnSchliessen;

private:
    db::Connection *m_c;
    qint64 m_adresse = 0;
    std::unique_ptr<db::Query> m_q;
};
