#pragma once

// Small windows and choosers of the student card: the next year's plan of a vocational student,
// the grade list, the overview options and a school's address card.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/util/schooltypes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class TUebersichtOptionen;

namespace db {
class Dataset;
}

// --- next school year at vocational schools
struct TFachklasseEintrag
{
    qint64 ID = 0;
    QString FKS_AP, BKIndexTyp, Bezeichnung;
};
struct TNSJWerte
{
    std::optional<int> Status, StatusNSJ;
    std::optional<qint64> Fachklasse_ID, FachklasseNSJ_ID;
};

class TFrm_NSJ_BK : public QDialog
{
    Q_OBJECT
public:
    TFrm_NSJ_BK(const QList<std::pair<int, QString>> &stati, const QList<TFachklasseEintrag> &fachklassen,
                QWidget *parent = nullptr);
    void setWerte(const TNSJWerte &w);
    // The values as they stand (after "Aktuelle Daten übernehmen" or "Löschen").
    TNSJWerte Werte() const;
    QString FachklassenName() const;

    void AktuelleUebernehmen();
    void Loeschen();

private:
    void nameZeigen();
    TNSJWerte m_w;
    QList<TFachklasseEintrag> m_fachklassen;
    QComboBox *cbStatus, *cbFachklasse;
    QLineEdit *edtName;
};

// --- grade list
class TFrm_Notenliste : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Notenliste(QWidget *parent = nullptr);
    // "Note", "Punkte", "Klartext" from kuerzel, punkte, text.
    void Fuellen(db::Dataset *noten);
    QTableWidget *Gitter() const { return grd; }

private:
    QTableWidget *grd;
};

// --- overview options
class TFm_UebersichtOptionen : public QDialog
{
    Q_OBJECT
public:
    TFm_UebersichtOptionen(TUebersichtOptionen &optionen, TSchulForm sf, QWidget *parent = nullptr);
    QCheckBox *Box(const char *name) const;
    // however the window closes, the boxes go back into the options
    void done(int r) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void zurueckschreiben();
    TUebersichtOptionen &m_opt;
    QCheckBox *chkErste, *chkZeugnis, *chkKursart, *chkGliederung;
};

// --- a school's address
struct TSchulAnschrift
{
    QString Name, PLZ, Ort, Strasse, Telefon, Fax, EMail, Schulleiter;
};

class TFrm_SchulanSchrift : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SchulanSchrift(const TSchulAnschrift &a, QWidget *parent = nullptr);
    // Double clicks on the telephone and e-mail fields.
    std::function<void(const QString &)> Waehlen, EMailOeffnen;
    QLineEdit *Feld(const char *name) const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *edtTelefon, *edtEMail;
};
