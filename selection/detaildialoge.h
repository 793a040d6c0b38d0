#pragma once

// Two small detail dialogs of the student card: one subject-related absence and the section's
// certificates. The checks and the list rules are plain functions a test drives without a window.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace db {
class Connection;
}

// --- absence
struct TFehlzeitEingabe
{
    QString Datum; // "dd.MM.yyyy"
    QString VonStd, BisStd, FehlStd;
    bool Entschuldigt = false;
};
struct TFehlzeitWerte
{
    bool Ok = false;
    QString Meldung; // why it was refused
    QDate Datum;
    int VonStd = 0, BisStd = 0, FehlStd = 0; // 0: empty
    QString Entschuldigt;                    // "+" or "-"
};
// Checks the input and completes the count from the lesson numbers.
TFehlzeitWerte FehlzeitPruefen(const TFehlzeitEingabe &e);

class TFrmFachFehlStunden : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFachFehlStunden(QWidget *parent = nullptr);

    void setFach(const QString &fach);
    // The values after OK.
    const TFehlzeitWerte &Werte() const { return m_werte; }

    QLineEdit *DatumEdit() const { return edtDatum; }
    QLineEdit *VonEdit() const { return edtVon; }
    QLineEdit *BisEdit() const { return edtBis; }
    QLineEdit *FehlStdEdit() const { return edtFehlStd; }
    QCheckBox *EntschuldigtBox() const { return chkEntschuldigt; }

    void accept() override;

private:
    QLineEdit *edtDatum = nullptr, *edtVon = nullptr, *edtBis = nullptr, *edtFehlStd = nullptr,
              *edtFach = nullptr;
    QCheckBox *chkEntschuldigt = nullptr;
    TFehlzeitWerte m_werte;
};

// --- certificates
struct TZertifikat
{
    QString Kuerzel, Bezeichnung;
};
// The certificate catalogue ("select * from K_Zertifikate"), in its order.
QList<TZertifikat> ZertifikateLesen(db::Connection &c, QString *fehler = nullptr);
// Which catalogue entries the ";"-list ticks (pieces not in the catalogue are ignored).
QList<bool> ZertifikateAnkreuzen(const QList<TZertifikat> &katalog, const QString &zertifikate);
// The ticked abbreviations joined with ";" in catalogue order.
QString ZertifikateText(const QList<TZertifikat> &katalog, const QList<bool> &angekreuzt);

class TFrm_ZertifikateZuweisen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_ZertifikateZuweisen(const QList<TZertifikat> &katalog, QWidget *parent = nullptr);

    QString Zertifikate() const;
    void setZertifikate(const QString &zertifikate);

    QListWidget *Liste() const { return lstZertifikate; }

private:
    QList<TZertifikat> m_katalog;
    QListWidget *lstZertifikate = nullptr;
};
