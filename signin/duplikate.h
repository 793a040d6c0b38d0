#pragma once

// Students that exist twice: a record marked as duplicate beside its target record (same name,
// first name and birth date). The chosen values of the duplicate go into the target; the target's
// former state becomes a previous-school entry; addresses and grades move; the duplicate gets the
// deletion mark. One merge is one transaction.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Connection;
class Dataset;
} // namespace db

struct TDuplikatKandidat
{
    qint64 ID_Dupl = 0;
    QString Name, Vorname;
    QDate Geburtsdatum;
    QString Klasse_Dupl;
    qint64 Abschnitt_ID_Dupl = 0, SJA_ID_Dupl = 0;
    bool Gefunden = false;
    qint64 ID_Orig = 0;
    QString Klasse_Orig;
    qint64 Abschnitt_ID_Orig = 0, SJA_ID_Orig = 0;
    QString Status;
};

struct TAbweichung
{
    QString Feldname;
    QString Feldart; // "S" student column, "A" section column, "L" grades row
    QString Feldbeschreibung;
    QString FeldTyp; // "I", "F", "D", "S"
    QVariant Inhalt_Dupl, Inhalt_Orig;
    QString InhaltText_Dupl, InhaltText_Orig;
    bool Abgleichen = true;
};

// What the merge needs to know of the program around it.
struct TDuplikatUmgebung
{
    QString Schulnr;                     // the own school's number (settings)
    QString SchulformKrz;                // the own school's school form
    db::Dataset *OrgFormen = nullptr;    // server catalogue of organisation forms (schluessel, text)
    db::Dataset *Abgangsarten = nullptr; // server catalogue of leaving types (kuerzel, bezeichnung)
    QString HierarchieDatei;             // "BKAbschlussHierarchie.txt" of the program folder
};

class TDuplikatAbgleich
{
public:
    TDuplikatAbgleich(db::Connection *connection, TDuplikatUmgebung umgebung);

    // Candidates and their target records; false on a database error (see Fehler).
    bool DuplikateLaden();
    // The differences of a candidate (the list's row); AutoAbgleich is the default of "Abgleichen".
    bool AbweichungenErmitteln(int kandidat);
    // Merges the current difference list into the target; false with the message in Fehler, and
    // then nothing is changed and the candidate stays listed.
    bool AbgleichDurchfuehren(int kandidat);
    // Removes the duplicate mark of every candidate without target record, then reloads.
    bool DuplikatEigenschaftEntfernen();

    // Whether the new leaving qualification ranks above the existing one.
    bool AbschlussHoeher(const QString &neu, const QString &bisher) const;
    static QString StatusText(int status);

    QList<TDuplikatKandidat> mtDupl;
    QList<TAbweichung> mtAbw;
    bool AutoAbgleich = true;
    QString Fehler() const { return m_fehler; }

private:
    struct Zuweisung
    {
        QString spalte;
        QVariant wert;
    };
    bool vorigeSchuleSichern(qint64 origId);
    bool abschnittAbgleichen(const TDuplikatKandidat &k, const QList<Zuweisung> &abschnitt, bool noten);
    bool abschnittSetzen(qint64 abschnittId, const QList<Zuweisung> &abschnitt);
    bool notenUebernehmen(qint64 zielAbschnitt, qint64 duplAbschnitt, bool zielLoeschen);
    bool verbunden();
    bool ausfuehren(const QString &sql, const QVariantList &werte);
    QString lesbar(const QString &feld, const QVariant &wert) const;
    QString schuljahrText(qint64 sjaId) const;
    int terminIndex(qint64 sjaId) const;
    QVariant wert(const QString &sql, const QVariantList &werte) const;

    db::Connection *m_c;
    TDuplikatUmgebung m_u;
    QHash<QString, QString> m_hierarchie; // upper-case name -> "-A-B-"
    QString m_fehler;
};

// The window "Duplikate abgleichen", docked into the main window in its mode.
class TFrmDuplikate : public QWidget
{
    Q_OBJECT
public:
    TFrmDuplikate(db::Connection *connection, TDuplikatUmgebung umgebung, QWidget *parent = nullptr);
    ~TFrmDuplikate() override;

    // Loads the candidates (each time the window is shown).
    void FormShow();
    // The detail panel of the current candidate: its differences.
    void ZeileGewaehlt();
    // "Angaben aus Duplikatsdatensatz in Originaldatensatz übertragen".
    void btnAbgleichClick();
    // 'Eigenschaft "Duplikat" entfernen'.
    void btnDuplikatEntfernenClick();

    TDuplikatAbgleich &Logik() { return m_logik; }
    // "Zurück" leaves the mode; the main window sets this.
    std::function<void()> Zurueck;

    QTableWidget *grdSuS = nullptr;
    QLabel *lblAbw = nullptr;
    QTableWidget *grdAbw = nullptr;
    QCheckBox *chbxAutoAbgleichAktivieren = nullptr;
    QPushButton *btnDuplikatEntfernen = nullptr;
    QPushButton *btnAbgleich = nullptr;
    QPushButton *Button1 = nullptr;

private:
    void kandidatenZeigen();
    void abweichungenZeigen();
    void haekchenUebernehmen();

    TDuplikatAbgleich m_logik;
    int m_detail = -1; // the candidate whose differences are listed
};
