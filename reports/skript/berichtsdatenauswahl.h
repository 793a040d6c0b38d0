#pragma once

// The choices made before some reports print: courses, a learning platform, teachers, subjects
// with kinds of partial grade, and support measures. Each narrows queries of the report data
// module or hands the choice to its caller. IDs reach statements only as parsed integers or
// bound values; the teacher filter is a text of the data sets' filter language.
//
// The dialogs register with the printer's and the additional report data module's hooks at
// program start (BerichtsdatenDialogeAnmelden, run as a family state of the script functions).

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "reports/dmz.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TdmReports;

namespace db {
class Connection;
class MemTable;
} // namespace db

namespace reports::skript {

// --- courses

// The course statement over the IDs ("SELECT K.*, … WHERE K.ID IN (1,2) ORDER BY …").
QString KursauswahlSQL(const QList<int> &kursIds);
// qryKursSchueler (students of one course, "$") and qryKursUebersicht (the chosen courses) get
// their statements, loaded into the queries without opening them.
bool KursAbfragenSetzen(TdmReports &dm, const QList<int> &kursIds, bool teilnehmerNachKlasse);

class TfrmKursauswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKursauswahl(QWidget *parent = nullptr);
    ~TfrmKursauswahl() override;

    // The visible courses of the module's current term.
    bool Laden(TdmReports &dm, QString *fehler = nullptr);
    QList<int> GewaehlteIDs() const;
    void done(int result) override;

    db::MemTable *mtKurse = nullptr;
    DataGrid *grdKurse = nullptr;
    QCheckBox *cbTeilnehmerNachKlasse = nullptr;
    QPushButton *btnOk = nullptr;
};

// The course dialog; the course statement after OK, empty when cancelled, failed or while the
// data-source information window is open. ids receives the chosen courses.
QString KursauswahlZeigen(TdmReports &dm, QWidget *parent = nullptr, QList<int> *ids = nullptr);

// --- learning platform

class TfrmLernplattformAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLernplattformAuswahl(QWidget *parent = nullptr);
    void Laden(TdmReports &dm);
    int LernplattformID() const;

    QComboBox *cbLernplattform = nullptr;
    QPushButton *btnOk = nullptr;
};

// The platform's ID after OK, -1 otherwise.
int LernplattformAuswaehlen(TdmReports &dm, QWidget *parent = nullptr);

// The printer's load step: a template over the learning-platform data asks for the platform.
using TLernplattformAuswahl = std::function<int(TdmReports &dm)>;
void LernplattformAuswahlRegistrieren(TLernplattformAuswahl auswahl);
bool VorlageBrauchtLernplattform(const QStringList &activeDatasets);
// False when cancelled (error empty) or when no choice is available (error says so); else the
// ID is kept in the report data module.
bool LernplattformFuerVorlageWaehlen(TdmReports &dm, QString *error);

// --- teachers

// The filter of the teacher lookup query: "Statistik" 0 alle, 1 nur relevante, 2 nur andere;
// "Art" 0 <Alle>, 1 Lehrkräfte, 2 Sekretariat, 3 MitarbeitEnde, 4 Sonstige.
QString LehrerFilter(int statistik, int art);
// "Kuerzel", "Nachname", "Geschlecht desc, Nachname", "PersonTyp, Nachname" (others: "Kuerzel").
QString LehrerSortierung(int index);
QString LehrerArtText(const QString &personTyp);
// qryLehrer back to all visible teachers unless its stored text is that already.
void LehrerAbfrageZuruecksetzen(TdmReports &dm);

class TfrmLehrerAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLehrerAuswahl(TdmReports &dm, QWidget *parent = nullptr);
    ~TfrmLehrerAuswahl() override;

    void Abfrage();
    void Reset();
    void AlleKeiner();
    void done(int result) override;
    QList<int> GewaehlteIDs() const;

    QTreeWidget *lvLehrer = nullptr;
    QLabel *lblAnzahl = nullptr;
    QComboBox *cbSortierung = nullptr;
    QComboBox *cbStatistik = nullptr;
    QComboBox *cbArt = nullptr;
    QPushButton *btnAlle = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnAbbrechen = nullptr;
    QPushButton *btnAbfrage = nullptr;
    QPushButton *btnReset = nullptr;

private:
    void fuellen();
    void zaehlen();
    TdmReports &m_dm;
};

bool LehrerAuswahlZeigen(TdmReports &dm, QWidget *parent = nullptr);

// --- subjects and kinds of partial grade, support measures

class TfrmTeilleistungsAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTeilleistungsAuswahl(QWidget *parent = nullptr);
    ~TfrmTeilleistungsAuswahl() override;
    bool Laden(db::Connection &con, const reports::TZusatzAuswahlFrage &frage, QString *fehler = nullptr);
    QString Faecher_IDs() const;
    QString TeilleistungsArten_IDs() const;

    db::MemTable *mtFaecher = nullptr, *mtArten = nullptr;
    DataGrid *grdFaecher = nullptr, *grdArten = nullptr;
};

class TfrmFoerderAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFoerderAuswahl(QWidget *parent = nullptr);
    ~TfrmFoerderAuswahl() override;
    bool Laden(db::Connection &con, const reports::TZusatzAuswahlFrage &frage, QString *fehler = nullptr);
    QString GUIDListe() const;

    QRadioButton *rbAktuell = nullptr, *rbAlle = nullptr;
    db::MemTable *mtFoerder = nullptr;
    DataGrid *grdFoerder = nullptr;

private:
    bool lesen();
    db::Connection *m_con = nullptr;
    reports::TZusatzAuswahlFrage m_frage;
};

// Registers the five dialogs with the printer's and the additional data module's hooks, and
// removes them again.
void BerichtsdatenDialogeAnmelden();
void BerichtsdatenDialogeAbmelden();

} // namespace reports::skript
