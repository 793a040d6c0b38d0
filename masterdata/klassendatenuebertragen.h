#pragma once

// Copying a class's data into the learning sections of its students ("Aktuelle Angaben in
// Schülerdaten übernehmen"): the user ticks what to copy in TFrm_KlassenDatenAuswahl, the
// headless TKlassenDatenUebertragung builds the assignments per section and writes them for the
// whole class in one transaction, with bound values, into the main sections of active students.

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "core/util/schooltypes.h"

class QCheckBox;
class QVBoxLayout;

namespace db {
class Connection;
}

// The options by number, in the order the dialog offers them.
enum TKlassenDatenOption {
    kdoFolgeklasse = 25,
    kdoKlassenart = 30,
    kdoGliederung = 40,
    kdoPruefOrdnung = 50,
    kdoOrgForm = 60,
    kdoFachklasse = 70
};

struct TKlassenDatenAngebot
{
    int nummer;
    QString caption;
    bool vorbelegt;
};
// What is offered: the class kind only where its field is shown, the vocational class at BK and SB.
QList<TKlassenDatenAngebot> KlassenDatenAngebote(TSchulForm sf, bool klassenartGezeigt);

struct TKlassenZuweisung
{
    QString spalte;
    QVariant wert;
};
// The assignments of one section, in their fixed order, from the class row (column name ->
// value) and the chosen options. folgeklasseId: the current term's class named by FKlasse
// (invalid when it names none). Texts only when not empty, numbers only when not NULL.
QList<TKlassenZuweisung> KlassenDatenZuweisungen(const QVariantMap &klasse, const QSet<int> &optionen,
                                                 const QVariant &folgeklasseId);

class TKlassenDatenUebertragung
{
public:
    explicit TKlassenDatenUebertragung(db::Connection &connection) : m_con(connection) {}

    // Writes the chosen data of the class into the main sections (WechselNr 0, no projection) of
    // its active students (status 2), all or nothing. Needs right 12. False with Fehler() set.
    bool Uebertragen(qint64 klassenId, const QSet<int> &optionen);
    const QString &Fehler() const { return m_fehler; }
    int Geaendert() const { return m_geaendert; }

private:
    db::Connection &m_con;
    QString m_fehler;
    int m_geaendert = 0;
};

// The choice of the data to copy: one bold tick box per option at the top of "Allgemeine Angaben".
class TFrm_KlassenDatenAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_KlassenDatenAuswahl(QWidget *parent = nullptr);

    // Adds a tick box "chbx<nummer>" with the number as its tag.
    QCheckBox *AddOption(const QString &caption, int nummer, bool vorbelegt);
    // The numbers of the ticked boxes (filled when the dialog closes with OK).
    QList<int> SelectedOptions;

    void done(int r) override;

private:
    QVBoxLayout *m_optionen;
    QList<QCheckBox *> m_boxen;
};
