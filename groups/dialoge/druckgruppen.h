#pragma once

// The group window's print preparations: leaving data written before certificates are printed,
// the certificate jobs queued per template assignment for the signed-in user, and the student
// list narrowed to the students with warnings. The rules are plain functions the tests call;
// the dialogs only gather the choices.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "groups/gruppenoperationen.h"
#include "signin/settings.h"

class QCheckBox;
class QComboBox;
class TDatumFeld;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TSchueler;

namespace db {
class Connection;
}

namespace groups {

class TGruppenAktion;

// --- leaving data
struct TAusschulung
{
    int status = -1;   // 8 "Abschluss", 9 "Abgänger", -1 unchanged
    QDate datum;       // invalid: unchanged
    QString bemerkung; // empty: unchanged
    QString abschluss; // the leaving kind's key; empty: unchanged
};
// Writes the leaving data of the permitted students in one transaction; the others are named.
TLaufErgebnis AusschulungSchreiben(TGruppenAufruf &aufruf, const TAusschulung &angaben);

// --- certificate templates
struct TZeugnisZuordnung
{
    qint64 ID = 0;
    QString Beschreibung, Gruppe, ReportVorlage;
    QVariant Jahrgang_ID, Fachklasse_ID, AbschlussArt; // null: any
    QString Abschluss, AbschlussBB, Zeugnisart;        // empty: any
    bool Active = true;
};
struct TZeugnisAbschnitt
{
    qint64 Schueler_ID = 0;
    int Klassen_ID = 0;
    QString Klasse;
    QVariant Jahrgang_ID, Fachklasse_ID, AbschlussArt;
    QString Abschluss, Abschluss_B, Zeugnisart;
};
// Every assignment in description order.
QList<TZeugnisZuordnung> ZeugnisZuordnungenLesen(db::Connection &c, QString *fehler = nullptr);
// The student's main section in the term, nothing without one.
std::optional<TZeugnisAbschnitt> ZeugnisAbschnittLesen(db::Connection &c, qint64 schuelerId, int sja);
// The assignments offered for these sections: grade level (and at vocational schools the
// vocational class) open or among the sections'.
QList<TZeugnisZuordnung> ZuordnungenFuerAbschnitte(const QList<TZeugnisZuordnung> &alle,
                                                   const QList<TZeugnisAbschnitt> &abschnitte, bool bk);
// Every criterion set on both sides agrees; a negative leaving kind wants a section without one.
bool ZeugnisZuordnungPasst(const TZeugnisZuordnung &z, const TZeugnisAbschnitt &a);

struct TZeugnisAuftraege
{
    int angehaengt = 0;        // queue rows written
    QStringList nichtGefunden; // ticked assignments no longer in the table
    QString fehler;            // the failed statement's message; nothing written then
};
// Clears the user's queue and appends one row per ticked assignment with its matching permitted
// students, all in one transaction. `erlaubt(schuelerId, klassenId)` is the grade-data right.
TZeugnisAuftraege ZeugnisAuftraegeEinreihen(db::Connection &c, int userId, const QList<qint64> &aktiveIDs,
                                            const QList<TZeugnisAbschnitt> &abschnitte,
                                            const std::function<bool(qint64, int)> &erlaubt);

// --- warnings
struct TMahnBedingung
{
    QString bedingung;
    QVariantMap werte;
};
// The list condition narrowed to students with warnings in the term: the remembered condition
// and its values, the options, the current term, its section in the year (1 or 2) and the school
// year's first calendar year. `nurSchueler` (not empty) limits it to those students.
TMahnBedingung MahnBedingung(const QString &bedingung, const QVariantMap &werte,
                             const TMahnOptionen &optionen, int sja, int aktAbschnitt, int schuljahr,
                             const QList<qint64> &nurSchueler = {});

class TFrm_AngabenAusschulung : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_AngabenAusschulung(TGruppenAktion *engine, QWidget *parent = nullptr);

    QRadioButton *rbAbschluss, *rbAbgaenger;
    QCheckBox *chbxDatum;
    TDatumFeld *edEntlassdatum;
    QComboBox *cbAbschlussart, *cbBemerkung;

    int AusschulungStatus() const;
    QDate AusschulungDatum() const;
    QString AusschulungBemerkung() const;
    QString AusschulungAbschluss() const;
    void btnDruckenClick();

private:
    TGruppenAktion *m_engine;
};

class TFrm_GruppenZeugnisAusgabe : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GruppenZeugnisAusgabe(TGruppenAktion *engine, QWidget *parent = nullptr);

    int SJA = 0;
    QComboBox *cbGruppe;
    QTableWidget *grid;
    QProgressBar *ProgressBar;
    // The report message of the main window (code, text); unset: nothing is sent.
    std::function<void(int, const QString &)> nachricht;

    // First activation: the assignments for the selection.
    void ListeFuellen();
    const QList<TZeugnisZuordnung> &Zuordnungen() const { return m_zeilen; }
    void GruppeFiltern(const QString &gruppe);
    void AlleSetzen(bool aktiv);
    void btnStartClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void gridZeigen();
    TGruppenAktion *m_engine;
    QList<TZeugnisZuordnung> m_zeilen;
    QList<TZeugnisAbschnitt> m_abschnitte;
    bool m_gefuellt = false;
};

class TFrm_MahnungOptionen : public QDialog
{
    Q_OBJECT
public:
    TFrm_MahnungOptionen(TGruppenAktion *engine, TSchueler *schueler, QWidget *parent = nullptr);

    QRadioButton *rbBriefe, *rbListen;
    QCheckBox *chbxNurOhneDatum, *chbxDatumSetzen;
    QLabel *lblHinweis, *lblNichtGefunden;
    int GemahnteSchueler = 0;

    void btnDruckenClick();
    void reject() override;

private:
    TGruppenAktion *m_engine;
    TSchueler *m_schueler;
    QString m_bedingung;
    QVariantMap m_werte;
};

} // namespace groups
