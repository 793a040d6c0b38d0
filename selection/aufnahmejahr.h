#pragma once

// Which section, grade level, class and branch new students get. Choosing a later section
// prepares it: a section without visible classes receives the current section's school data.

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

#include "core/util/schooltypes.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class TSJA_Verwalter;

namespace db {
class Connection;
}

struct TAufnahmeJahrgang
{
    int ID = 0;
    QString InternKrz, ASDJahrgang;
};

struct TAufnahmeKlasse
{
    int ID = 0;
    QString Klasse;
};

struct TAufnahmeGliederung
{
    QString SGL, Schulform, Schulform2;
};

class TAufnahmejahrRegeln
{
public:
    TAufnahmejahrRegeln(db::Connection &c, TSJA_Verwalter &verwalter);

    int AktAbschnittID = 0;
    int AktJahr = 0, AktAbschnitt = 1;
    TSchulForm SF = sfGY;
    // "2025/26, 1. Halbjahr" and the like for (year, section)
    std::function<QString(int, int)> AbschnittText;

    // Texts of the choices: two or three.
    QStringList Auswahltexte() const;
    // The section of a choice (1 to 3); the later ones are created when missing. 0 when none.
    int AbschnittFuer(int art);
    // Prepares the section(s) of the choice: copies the current section's school data into each
    // that has no visible class yet. False with Meldung after a failure; *kopiert tells whether
    // anything was copied (then the class lists are read again).
    bool Vorbereiten(int art, bool *kopiert);
    // "01" at primary schools, "05" elsewhere.
    QString VorgabeASDJahrgang() const { return SF == sfG ? QStringLiteral("01") : QStringLiteral("05"); }

    QList<TAufnahmeJahrgang> Jahrgaenge() const;
    // The visible classes of the section; of the grade level too, when one is chosen (not at
    // primary schools).
    QList<TAufnahmeKlasse> Klassen(int sjaId, int jahrgangId) const;
    QList<TAufnahmeGliederung> Gliederungen() const;

    QString Meldung;

private:
    db::Connection &m_con;
    TSJA_Verwalter &m_verwalter;
};

class TFrm_Aufnahmejahr : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Aufnahmejahr(TAufnahmejahrRegeln &regeln, QWidget *parent = nullptr);

    int AufnahmeArt() const;
    void setAufnahmeArt(int art);
    int AufnahmeJahrgangID() const;
    void setAufnahmeJahrgangID(int id);
    QString AufnahmeJahrgangASD() const;
    int AufnahmeKlasseID() const;
    void setAufnahmeKlasseID(int id);
    QString AufnahmeGliederung() const;
    void setAufnahmeGliederung(const QString &sgl);
    bool AuswahlBeibehalten() const;

    // Reads the class list for the chosen section and grade level.
    void KlassenFuellen();
    // Called when classes were copied (the program reopens its class queries).
    std::function<void()> KlassenNeuGelesen;

    QRadioButton *rb[3] = {nullptr, nullptr, nullptr};
    QComboBox *cbJahrgang = nullptr, *cbKlasse = nullptr, *cbGliederung = nullptr;
    QCheckBox *chbxNichtMehr = nullptr;

private:
    void gewaehlt(int art);
    TAufnahmejahrRegeln &m_regeln;
    QList<TAufnahmeJahrgang> m_jahrgaenge;
};
