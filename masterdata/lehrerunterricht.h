#pragma once

// A teacher's teaching in one term: the teaching dialog over the three in-memory tables of the
// teacher data module (class teaching, class teaching as extra teacher, course teaching) and
// the list of the students a teaching row reaches. The writing back lives in
// TLehrerUnterrichtSpeicher and TSchuelerUnterrichtListe, which tests drive without a window.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/db/connection.h"

class DataGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class TDML;

namespace db {
class Dataset;
class DataSource;
class MemTable;
} // namespace db

// Writes the marked rows of mdKU, mdKZU and mdZU of one teacher and term back into the grade
// rows, courses and course teachers, in one transaction.
class TLehrerUnterrichtSpeicher
{
public:
    TLehrerUnterrichtSpeicher(TDML *dml, db::Connection *connection);

    // Lesson length of the school in minutes (0 or 45: the hours are stored as they are).
    int Dauer = 45;
    // The current term of the school: only there a new class teaching needs active students.
    qint64 AktuellerAbschnitt = 0;
    // The text of the term in messages ("2026/27, 1. Halbjahr").
    QString AbschnittText;
    // The extra-teacher rows are written only when their grid is shown.
    bool MitZusatzkraft = false;
    // Key source of new grade rows (GetNextID when unset).
    std::function<qint64()> NaechsteID;
    // Right 95 of the signed-in user (fail closed when unset).
    std::function<bool(int right)> hatRecht;

    // Saves the teacher's changes of term S. False when nothing could be written (no right, the
    // transaction failed); Fehler then holds the reason. Lines about skipped rows are collected
    // in Fehler as well, the other rows are written all the same.
    bool Speichern(qint64 lehrerId, qint64 abschnittId);
    QStringList Fehler;

    // Stored lessons of hours in 45-minute units, rounded once.
    int Einheiten(double wstd) const;

private:
    void fehler(const QString &zeile);
    double eigeneStunden(double anteil) const;
    // Runs one statement; a failure is shown (unless quiet) and the save goes on.
    bool ausfuehren(const QString &sql, const QVariantList &params);
    bool klassenUnterricht(db::MemTable *t, bool zusatzkraft, qint64 lehrer, qint64 sja);
    bool neuerKlassenUnterricht(const db::Dataset &zeile, qint64 lehrer, qint64 sja, int h,
                                const QVariant &k);
    int fachSortierung(qint64 fach);
    bool kursUnterricht(qint64 lehrer);

    TDML *m_dml;
    db::Connection *m_con;
    bool m_meldungen = true;
    db::DbError m_letzterFehler;
};

// The students of one class-teaching or course row with their stored weekly lessons and course
// kind; class rows can be changed per student.
class TSchuelerUnterrichtListe
{
public:
    explicit TSchuelerUnterrichtListe(db::Connection *connection);
    ~TSchuelerUnterrichtListe();

    qint64 FKlassen_ID = 0, FLehrer_ID = 0, FZusatzkraft_ID = 0, FKurs_ID = 0, FFach_ID = 0, FAbschnittID = 0;
    // Include rows marked as concluded in an earlier section.
    bool FMitEpochU = false;
    bool FModified = false;
    // Right 95 of the signed-in user (fail closed when unset).
    std::function<bool(int right)> hatRecht;

    db::MemTable *mdS;

    void Laden();
    // Copies the current row's value of the column (WStd or Kursart) into every row.
    void AufAlleUebertragen(const QString &feld);
    // Writes every changed row in one transaction; false (with Fehler) when that failed.
    bool Speichern();
    QString Fehler;
    bool NurLesen() const { return FKurs_ID != 0; }
    db::Connection *connection() const { return m_con; }

private:
    db::Connection *m_con;
    bool m_laden = false;
};

class TFrm_SchuelerLehrerUnterricht : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SchuelerLehrerUnterricht(db::Connection *connection, QWidget *parent = nullptr);
    ~TFrm_SchuelerLehrerUnterricht() override;

    TSchuelerUnterrichtListe &Liste() { return m_liste; }
    void setTitel(const QString &text);
    // Loads the list for the fields set in Liste() and adapts grid and label.
    void Laden();

    QLabel *lblTitel, *lblHinweis;
    DataGrid *grdSchueler;
    QPushButton *btnSchliessen;
    QMenu *popup;

    void WertUebertragenClick();
    void done(int result) override;

private:
    TSchuelerUnterrichtListe m_liste;
    db::DataSource *m_ds;
};

class TFrm_LehrerUnterricht : public QDialog
{
    Q_OBJECT
public:
    // Works on DML's tables for DML's current teacher.
    explicit TFrm_LehrerUnterricht(TDML *dml, QWidget *parent = nullptr);
    ~TFrm_LehrerUnterricht() override;

    // Term to show, set before Zeigen().
    qint64 FAbschnittID = 0;
    // Saved at least once.
    bool FGespeichert = false;
    // The extra-teacher grid is shown and saved (the school option "TeamTeaching" unless set).
    bool FMitZusatzkraft = false;

    // Sets caption and term selector and loads the teaching of FAbschnittID.
    void Zeigen();
    // The save question: false when the user cancelled.
    bool SpeichernFragen();
    // Saves the changes for the selected term; errors go into the list "Fehler". False when
    // nothing was written.
    bool Speichern();
    qint64 AusgewaehlterAbschnitt() const;

    void AnzeigeAktualisierenClick();
    // Marks the current row of the table "D" after the question.
    void ZeileLoeschen(db::MemTable *t);
    // "Schüler zeigen, die diesen Unterricht haben" on the current row of the table.
    void SchuelerZeigen(db::MemTable *t);

    QComboBox *cbAbschnitt;
    QPushButton *btnAktualisieren, *btnSchliessen;
    QGroupBox *gbZusatzkraft;
    DataGrid *grdKU, *grdKZU, *grdZU;
    // The navigators: insert (class grids only), delete, edit, post, cancel.
    QToolBar *navKU, *navKZU, *navZU;

    void done(int result) override;

private:
    void zeilenPosten();
    void laden(qint64 sja);
    void abschnitteFuellen();
    void gitterEinrichten();
    bool mitZusatzkraft() const;

    TDML *m_dml;
};

// "Unterricht zeigen" of the teacher editor: the teaching dialog of DML's current teacher in
// the term. True when it ended with OK (something was saved), so the caller recalculates the
// teacher's hours.
bool LehrerUnterrichtZeigen(qint64 abschnittId, QWidget *parent = nullptr);
