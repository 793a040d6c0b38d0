#pragma once

// The small dialogs of the course editor: a new course, the extra teachers of a course, the grade
// levels of courses, what deleting removes, and the continuation kind. The writes go through
// TKursOperationen (one transaction each); the dialogs only collect and check.

#include <QDialog>
#include <QList>
#include <QString>

#include "core/util/schooltypes.h"
#include "masterdata/kurseregeln.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace db {
class Connection;
}

class TFrm_NeuerKurs : public QDialog
{
    Q_OBJECT
public:
    TFrm_NeuerKurs(db::Connection *con, TSchulForm sf, QWidget *parent = nullptr);

    // A comma list lists only those grade levels, all ticked; empty lists every visible one unticked.
    void setJahrgang_IDs(const QString &ids);
    QString Jahrgang_IDs() const;
    void setLehrer(const QString &lehrerId);
    void setFach_ID(qint64 fachId);
    void setSchuljahresabschnitts_ID(qint64 id) { m_sjaId = id; }
    qint64 Schuljahresabschnitts_ID() const { return m_sjaId; }
    qint64 NeuerKurs_ID() const { return m_neuId; }

    // The checks in their order, the duplicate question and the insert; closes with OK.
    void btnOKClick();

    QLabel *lblKurzBez;
    QLineEdit *edKurzBez, *edZeugnisBez;
    QComboBox *lucbxFach, *lucbxKursart, *lucbxLehrer, *cbxFortschreibungsart;
    QSpinBox *edWochenStd;
    QList<QCheckBox *> chbJahrgaenge;
    QPushButton *btnOK, *btnCancel;

private:
    void jahrgaengeZeigen(const QList<qint64> &nur);

    db::Connection *m_con;
    QGridLayout *m_jgLayout;
    QWidget *m_jgBox;
    qint64 m_sjaId = 0;
    qint64 m_neuId = 0;
};

class TFrm_KursLehrer : public QDialog
{
    Q_OBJECT
public:
    TFrm_KursLehrer(db::Connection *con, qint64 kursId, QWidget *parent = nullptr);

    void ZeileHinzufuegen(qint64 lehrerId = 0, double anteil = 0);
    // Stores the rows of the course in one transaction; false (shown) keeps the dialog open.
    bool Speichern();
    void btnSchliessenClick();

    QLabel *lblKurs, *lblFach, *lblLeiter, *lblWochenStd;
    QTableWidget *grdLehrer;
    QPushButton *btnNeu, *btnEntfernen, *btnSchliessen;

private:
    db::Connection *m_con;
    qint64 m_kursId;
    QList<QPair<qint64, QString>> m_lehrer;
};

class TFrm_KursJahrgaenge : public QDialog
{
    Q_OBJECT
public:
    TFrm_KursJahrgaenge(db::Connection *con, QWidget *parent = nullptr);
    void setJahrgang_IDs(const QString &ids);
    // The ticked IDs, in list order.
    QString Jahrgang_IDs() const;

    QListWidget *lbJahrgaenge;
    QPushButton *btnOK, *btnCancel;
};

class TFrm_KurseLoeschen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_KurseLoeschen(QWidget *parent = nullptr);
    int LoeschArt() const { return m_wahl.LoeschArt(); }

    QCheckBox *chbKurs, *chbZuordnung, *chbFach;
    QPushButton *btnOK, *btnCancel;

private:
    void zeigen();
    TKurseLoeschWahl m_wahl;
};

class TFrm_Fortschreibungsart : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Fortschreibungsart(QWidget *parent = nullptr);
    // K, D, B or N; QChar(0) while nothing is chosen.
    QChar Fortschreibungsart() const;

    QList<QRadioButton *> rbArten;
    QPushButton *btnOK, *btnCancel;

private:
    QButtonGroup *m_gruppe;
};
