#pragma once

// The partial-performance kinds of one subject (EigeneSchule_FachTeilleistungen): the list dialog
// "Teilleistungsarten zum Fach" that deletes them and copies them for pasting into other subjects,
// and the dialog that adds kinds for one course kind. The database refuses a kind twice per subject
// and course kind; such refusals are collected and shown once.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>

class DataGrid;
class QComboBox;
class QPushButton;
class QToolButton;

namespace db {
class Connection;
class Query;
} // namespace db

// The statements of both dialogs.
class TFachTeilleistungLogik
{
public:
    explicit TFachTeilleistungLogik(db::Connection &connection) : m_con(connection) {}

    // The copy-list entry of an assignment.
    static QString VorlageEintrag(const QString &kursart, qint64 teilleistungId);
    // Deletes one assignment (only that course kind's).
    bool Loeschen(qint64 fachId, qint64 teilleistungId, const QString &kursart, QString *fehler);
    // The copy list into this subject; the refusals, one line each.
    QStringList AusKopiervorlageEinfuegen(qint64 fachId, const QStringList &vorlage);
    // Adds kinds for a course kind in one transaction; "" or the database's message.
    QString Hinzufuegen(qint64 fachId, const QString &kursart, const QList<qint64> &teilleistungIds);

private:
    db::Connection &m_con;
};

class TFrmFachTeilleistungen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFachTeilleistungen(db::Connection &connection, QWidget *parent = nullptr);
    ~TFrmFachTeilleistungen() override;

    qint64 Fach_ID() const { return m_fachId; }
    // Stores the subject and opens its list.
    void setFach_ID(qint64 id);
    QString FFach;
    // The copy list, the caller's (may be absent).
    QStringList *FTL_Auswahl = nullptr;

    void FormShow();
    void NavigatorEinfuegen();
    void NavigatorLoeschen();
    void btnAuswahlInVorlageClick();
    void btnAusVorlageEinfuegenClick();
    void ListeOeffnen();

    DataGrid *grdTL;
    QToolButton *btnEinfuegen, *btnLoeschen;
    QPushButton *btnAuswahlInVorlage, *btnAusVorlageEinfuegen;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &m_con;
    std::unique_ptr<db::Query> m_liste;
    qint64 m_fachId = 0;
};

class TFrm_FachTeilleistungNeu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FachTeilleistungNeu(db::Connection &connection, QWidget *parent = nullptr);
    ~TFrm_FachTeilleistungNeu() override;

    qint64 Fach_ID() const { return m_fachId; }
    void setFach_ID(qint64 id);

    // The course-kind drop-down closed (or Enter in it).
    void lcbxKursartCloseUp();
    void btnUebernehmenClick();
    void btnAlleClick();
    void btnKeineClick();
    // The kinds offered now (ID, name).
    QList<QPair<qint64, QString>> Angeboten() const;
    void markieren(const QList<qint64> &ids);

    QComboBox *lcbxKursart;
    DataGrid *grdTL;
    QPushButton *btnUebernehmen, *btnAlle, *btnKeine;

private:
    QList<qint64> markierte() const;

    db::Connection &m_con;
    std::unique_ptr<db::Query> m_offen;
    qint64 m_fachId = 0;
};
