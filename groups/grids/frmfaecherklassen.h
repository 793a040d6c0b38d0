#pragma once

// "Nicht-kursgebundene Fächer bearbeiten": the distinct combinations of class, subject, teacher,
// hours and course kind in the selection's subject rows without course; corrections are written
// into every row a combination stands for, all of one save in one transaction.

#include <QDialog>
#include <QList>

#include "groups/grids/gruppenkontext.h"
#include "groups/ops/faecherklassen.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace groups {

// The rows and their save, without a window.
class TFaecherKlassenDaten
{
public:
    explicit TFaecherKlassenDaten(TGruppenKontext kontext) : m_k(std::move(kontext)) {}

    bool DatenHolen(int sjaId);
    const QList<TKlassenFach> &Zeilen() const { return m_zeilen; }
    // Posts an edit of a row: "?" becomes "E" when something differs from what it shows.
    void Setzen(int zeile, int lehrerId, int wstd, const QString &kursart);
    bool Modified() const { return FModified; }
    int Abschnitt() const { return m_sja; }
    // Writes every edited row in one transaction; on failure nothing stays, the edits stay in the
    // rows and the message (student, subject, the database's error) is returned.
    bool AenderungenSpeichern(QString &fehler);
    TGruppenKontext &Kontext() { return m_k; }

private:
    TGruppenKontext m_k;
    QList<TKlassenFach> m_zeilen;
    int m_sja = 0;
    bool FModified = false;
};

class TFrm_FaecherKlassen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FaecherKlassen(TGruppenKontext kontext, QWidget *parent = nullptr);
    TFaecherKlassenDaten &Daten() { return m_daten; }

    QComboBox *edJahr;
    QTableWidget *grdFaecher;
    QPushButton *btnAct, *btnSchliessen;

public slots:
    // Reloads, asking first to save pending changes; false when cancelled.
    bool btnActClick();
    void FormShow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    void anzeigen();
    void zeileGeaendert(int zeile);
    // Asks "Änderungen speichern?"; false when cancelled or the save failed.
    bool speichernFragen();

    TFaecherKlassenDaten m_daten;
    bool m_fuellen = false;
    int m_sjaAngezeigt = 0;
};

} // namespace groups
