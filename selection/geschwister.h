#pragma once

// Siblings: students with the same surname at the same address (street, house number, place),
// not deleted and, unless asked otherwise, active. The search and the status chooser of the
// selection "Schüler mit Geschwistern".

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace db {
class Connection;
class Dataset;
} // namespace db

// The current student as far as the rule compares.
struct TGeschwisterVorlage
{
    qint64 ID = 0;
    QString Name;
    QString Strassenname;
    QVariant HausNr; // NULL when not stored
    qint64 Ort_ID = 0;
};

struct TGeschwister
{
    qint64 ID = 0;
    int Status = 0;
    QString StatusText, Name, Vorname, Klasse;
    QDate Geburtsdatum;
    QString Strasse, PLZ, Ort;
};

// Text of a status; unknown ones from the catalogue (key "schluessel", text "text"), else empty.
QString GeschwisterStatusText(int status, db::Dataset *statusKatalog);

// The siblings by name; false with the database's message.
bool GeschwisterSuchen(db::Connection &c, const TGeschwisterVorlage &v, bool auchNichtAktive,
                       db::Dataset *statusKatalog, QList<TGeschwister> &out, QString *fehler);

// The current student's values read from the database (false when not found).
bool GeschwisterVorlageLesen(db::Connection &c, qint64 schuelerId, TGeschwisterVorlage &v);

class TFrm_GeschwisterSuchen : public QDialog
{
    Q_OBJECT
public:
    TFrm_GeschwisterSuchen(db::Connection &c, const TGeschwisterVorlage &v, db::Dataset *statusKatalog,
                           QWidget *parent = nullptr);

    QCheckBox *chbxNichtAktive = nullptr;
    QTableWidget *grdGeschwister = nullptr;
    QLabel *lblKeine = nullptr;

    const QList<TGeschwister> &Ergebnis() const { return m_ergebnis; }
    void Aktualisieren();

private:
    db::Connection &m_con;
    TGeschwisterVorlage m_vorlage;
    db::Dataset *m_katalog;
    QList<TGeschwister> m_ergebnis;
};

class TFrm_GeschwisterStatus : public QDialog
{
    Q_OBJECT
public:
    // Entries (key, text) in the catalogue's order; key 2 is ticked.
    explicit TFrm_GeschwisterStatus(const QList<QPair<int, QString>> &stati, QWidget *parent = nullptr);
    // Keys of the ticked entries in list order, joined by ",".
    QString GeschwisterStatus() const;

    QListWidget *lstStatus = nullptr;
};

// The status catalogue's entries in its order.
QList<QPair<int, QString>> StatusEintraege(db::Dataset *statusKatalog);
