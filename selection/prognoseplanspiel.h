#pragma once

// The qualification prognosis on a working copy of one section's certificate grades: other
// grades, other course levels (G or E) and other learning-area grades can be tried; nothing is
// written to the database.

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace db {
class Connection;
}
namespace rules {
class TPM2Wrapper;
}

struct TPlanspielZeile
{
    QString FachIntern, Fach, FachName;
    int FachFarbe = 0;
    QString Kursart, KursartOrig, Note, NoteOrig, Fachgruppe, PM2Fach, PM2Fachgruppe;
    int Sortierung = 0, SortierungF = 0;
};

class TPrognosePlanspiel
{
public:
    TPrognosePlanspiel();
    ~TPrognosePlanspiel();

    // The colour of a subject group key (0 when none).
    std::function<int(const QString &)> FachFarbe;

    // Reads the student and the section's certificate grades; false with Meldung.
    bool Laden(db::Connection &c, qint64 schuelerId, qint64 abschnittId);

    // Runs the prognosis on the table as it stands; the first run maps the subjects and orders them.
    QString Berechnen();
    void setFullDokuMode(bool an);
    void setUhr(std::function<QDateTime()> uhr);

    // A grade "1" to "6" or empty; false (nothing changed) otherwise.
    bool NoteSetzen(int zeile, const QString &note);
    // Only rows read as "E" or "G" switch, and only to "E" or "G".
    bool KursartSetzen(int zeile, const QString &kursart);
    static bool NiveauAenderbar(const TPlanspielZeile &z);
    // The learning-area grades as shown ("1" to "6" or empty).
    QString LernbereichGS, LernbereichNW;
    QString LernbereichGSOrig, LernbereichNWOrig;
    // Back to the values read; the result then equals the first one.
    QString Rueckgaengig();

    const std::vector<TPlanspielZeile> &Zeilen() const { return m_zeilen; }
    QString Nachname, Vorname, Klasse, Jahrgang;
    QString Meldung;

private:
    class Adapter;
    std::vector<TPlanspielZeile> m_zeilen;
    std::unique_ptr<Adapter> m_adapter;
    std::unique_ptr<rules::TPM2Wrapper> m_wrapper;
    bool m_ersterLauf = true;
};

// The report as a text browser shows it: the report's colour names and symbols made plain HTML.
QString PrognoseAlsHtml(const QString &bericht);

class TFrmPrognosePlanspiel : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPrognosePlanspiel(TPrognosePlanspiel &p, QWidget *parent = nullptr);

    void PrognoseBerechnen();
    void Rueckgaengig();
    void TabelleZeigen();

    QComboBox *cbNW = nullptr, *cbGS = nullptr;
    QPushButton *btnBerechnen = nullptr, *btnRueckgaengig = nullptr;
    QTableWidget *grdFaecher = nullptr;
    QTextBrowser *txtErgebnis = nullptr;
    QCheckBox *chbxDoku = nullptr;

private:
    void zelleGeaendert(int zeile, int spalte);
    TPrognosePlanspiel &m_p;
    bool m_fuellen = false;
};
