#pragma once

// "Schüler suchen": one student in the whole school database by his own data, a guardian's name
// or a telephone number. The statements are built with bound values (typed "%" and "_" stay
// wildcards, "!" is the escape character); the dialog shows the results and hands back the
// chosen student.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariantMap>
#include <optional>

class QCheckBox;
class TDatumFeld;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace db {
class Connection;
class Dataset;
} // namespace db

namespace selection {

// The pattern of a typed name: nothing for "*" alone (or "_" alone with the underscore rule:
// the previous pattern stays), empty for an empty text, a leading "_" becomes "%", otherwise
// every "*" becomes "%" and "%" is appended.
std::optional<QString> SuchMuster(const QString &text, bool unterstrichRegel);

struct TSuchOptionen
{
    bool NurAktive = false;
    bool AuchGeloeschte = false;
    bool GrossKleinIgnorieren = true;
};

struct TSuchAnweisung
{
    QString sql; // empty: nothing to search
    QVariantMap werte;
};

// The student page: patterns of name, first name and street, the birth date, the ID digits.
TSuchAnweisung SchuelerSuchSQL(const QString &nn, const QString &vn, const QString &sn, const QDate &gd,
                               const QString &id, const TSuchOptionen &o);
TSuchAnweisung ErzieherSuchSQL(const QString &name, const QString &vorname, const TSuchOptionen &o);
TSuchAnweisung TelefonSuchSQL(const QString &nummer, const TSuchOptionen &o);
// The numbers that contain the searched text (case ignored), ", " joined.
QString TelNrText(const QStringList &nummern, const QString &suchtext);

} // namespace selection

class TFrm_SchuelerSuchen : public QDialog
{
    Q_OBJECT
public:
    TFrm_SchuelerSuchen(db::Connection &connection, db::Dataset *statusKatalog, QWidget *parent = nullptr);
    ~TFrm_SchuelerSuchen() override;

    // Results after OK.
    int fSchueler_ID = 0;
    int FStatus = 0;
    QString FGeloescht;

    // Runs the search of the active page; the number of rows (-1: nothing searched).
    int Suchen();
    // Takes the current row of the active page's result (OK, double click, Enter, right click).
    bool Uebernehmen();
    // Writes the two per-user values back (also done when the dialog closes).
    void WerteSpeichern();

    QCheckBox *chbxNurAktive = nullptr, *chbxGeloeschte = nullptr, *chbxGrossKlein = nullptr,
              *chbxErstBeiEnter = nullptr;
    QTabWidget *pcSuche = nullptr;
    QLineEdit *edName = nullptr, *edVorname = nullptr, *edStrasse = nullptr, *edID = nullptr,
              *edErzName = nullptr, *edErzVorname = nullptr, *edTelefon = nullptr;
    TDatumFeld *dtGeburtsdatum = nullptr;
    QPushButton *btnSuchen[3] = {}, *btnZuruecksetzen[3] = {};
    QTableWidget *grd[3] = {};
    QPushButton *btnOK = nullptr, *btnAbbrechen = nullptr;

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aufbauen();
    void musterAendern(QLineEdit *feld, QString &muster, bool unterstrichRegel);
    void freigeben();
    QDate geburtsdatum() const;
    int zeigen(int seite, const selection::TSuchAnweisung &a, const QString &telSuche = {});
    void zuruecksetzen(int seite);
    selection::TSuchOptionen optionen() const;

    db::Connection &m_con;
    db::Dataset *m_status;
    QString FNN, FVN, FSN;
    bool FResetting = false;
    struct Zeile
    {
        int ID = 0, Status = 0;
        QString Geloescht;
    };
    QList<Zeile> m_zeilen[3];
};
