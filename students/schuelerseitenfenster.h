#pragma once

// The small stay-on-top windows beside the student card: saved-list and person-group
// memberships, notes, phone numbers. Each keeps its place per user and remembers in Tag whether
// it is in use (1) or was closed by the user (2); a closed window is reopened only on request.

#include <QString>
#include <QWidget>
#include <memory>

class DataGrid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace db {
class Connection;
class Query;
} // namespace db

class TSeitenfenster : public QWidget
{
    Q_OBJECT
public:
    // placementKey: the window's key below the program's registry root ("Frm_SchuelerGruppen\").
    TSeitenfenster(const QString &placementKey, QWidget *parent = nullptr);

    int Tag = 1;
    QString PlacementKey() const { return m_placementKey; }
    void savePlacement();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The stored place and size, else the standard size; called by the windows once built.
    void platzierungLaden(const QSize &standard);

private:
    QString m_placementKey;
};

class TFrm_SchuelerGruppen : public TSeitenfenster
{
    Q_OBJECT
public:
    // login: the signed-in user, whose private lists are shown beside the public ones.
    TFrm_SchuelerGruppen(db::Connection *connection, const QString &login, QWidget *parent = nullptr);
    ~TFrm_SchuelerGruppen() override;

    void setSchueler_ID(qint64 id);

    QLabel *lblSG;
    QLabel *lblPG;
    DataGrid *grdSG;
    DataGrid *grdPG;
    QStatusBar *StatusBar;
    db::Query *qrySG() const { return m_qrySG.get(); }
    db::Query *qryPG() const { return m_qryPG.get(); }

private:
    std::unique_ptr<db::Query> m_qrySG, m_qryPG;
};

class TFrm_SchuelerVermerke : public TSeitenfenster
{
    Q_OBJECT
public:
    // Shows the central module's notes query (not owned).
    explicit TFrm_SchuelerVermerke(db::Query *vermerke, QWidget *parent = nullptr);

    void setSchueler_ID(qint64 id);
    // The whole text of the current note.
    void detailAktualisieren();

    DataGrid *grdVermerke;
    QPlainTextEdit *memVermerk;
    QPushButton *btnSchliessen;

private:
    db::Query *m_query;
};

class TFrmSchuelerTelefon : public TSeitenfenster
{
    Q_OBJECT
public:
    // Shows the central module's phone query (not owned); kinds are read from K_TelefonArt.
    explicit TFrmSchuelerTelefon(db::Query *telefone, QWidget *parent = nullptr);

    void setSchueler_ID(qint64 id);
    // The student row's own numbers.
    void setFestnetzMobil(const QString &telefon, const QString &fax);

    QLineEdit *edFestnetz;
    QLineEdit *edMobil;
    DataGrid *grdTelefon;

private:
    db::Query *m_query;
};

// The query's ID parameter as a number (0 when unset).
qint64 SeitenfensterSchuelerID(const db::Query *query);
