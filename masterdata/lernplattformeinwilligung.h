#pragma once

// The consent dialogs on a list of persons: "DSVGO-Einwilligung zuweisen" picks one consent kind
// and the new values of its two flags; "Einwilligungen für Lernplattformen" writes the consent
// flags of one learning platform for teachers or students. TLernplattformEinwilligungen writes
// the rows without a window.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QProgressBar;
class QPushButton;

namespace db {
class Connection;
class DataSource;
class Dataset;
} // namespace db

// A choice of "Nicht ändern" (-1), "Ja" (1) or "Nein" (0).
constexpr int kNichtAendern = -1;

struct TLernplattformWahl
{
    int Abgefragt = kNichtAendern;
    int Nutzung = kNichtAendern;
    int Videokonferenz = kNichtAendern;
    int Audiokonferenz = kNichtAendern;
};

class TLernplattformEinwilligungen
{
public:
    explicit TLernplattformEinwilligungen(db::Connection &c) : m_c(c) {}

    // The persons of "Alle": active students (status 2, not deleted) and visible teachers.
    QList<qint64> AlleSchueler();
    QList<qint64> AlleLehrer();

    // Updates the chosen flags of an existing row or inserts a row (flags "Ja" 1, otherwise 0);
    // art 'L' teachers, 'S' students. Every statement commits on its own; a failure is reported
    // through the message box and the walk goes on. Fortschritt gets the number done.
    int Schreiben(QChar art, const QList<qint64> &ids, qint64 plattform, const TLernplattformWahl &wahl,
                  const std::function<void(int)> &fortschritt = {});

private:
    db::Connection &m_c;
};

class TFrm_GruppenLernplattform : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GruppenLernplattform(QWidget *parent = nullptr);
    ~TFrm_GruppenLernplattform() override;

    QChar FGruppenart = QLatin1Char('S');
    bool FAlle = false;
    db::Connection *FConnection = nullptr;
    QStringList FPersonenIDs;
    qint64 FLernplattformID = 0;
    // The consent right (16) where the write runs (unset: refused).
    std::function<bool()> DarfSchreiben;

    QComboBox *cbxLernplattform, *cbxAbgefragt, *cbxNutzung, *cbxVideo, *cbxAudio;
    QPushButton *btnOK, *btnSchliessen;
    QProgressBar *ProgressBar;

    // Reads the platforms and sets the choices (done when shown).
    void Vorbereiten();
    void btnOKClick();
    TLernplattformWahl Wahl() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_vorbereitet = false;
};

class TFrm_AuswahlLehrerEinwilligung : public QDialog
{
    Q_OBJECT
public:
    // The consent kinds come from the data set (the shared consent catalogue, filtered to teacher
    // consents while the teacher editor is open) with its fields ID and Bezeichnung.
    explicit TFrm_AuswahlLehrerEinwilligung(db::Dataset *einwilligungen, QWidget *parent = nullptr);
    ~TFrm_AuswahlLehrerEinwilligung() override;

    QComboBox *cbxEinwilligung, *cbxAbgefragt, *cbxZustimmung;
    QPushButton *btnOK, *btnAbbrechen;

    qint64 DatenschutzID() const;
    int Abgefragt() const;
    int Zustimmung() const;

    void Vorbereiten();

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Dataset *m_daten;
};

// The consent update for the teachers: the chosen flags of their rows of the kind; teachers
// without a row of the kind stay without one. False when nothing was to do or a statement failed.
bool LehrerEinwilligungenSetzen(db::Connection &c, const QList<qint64> &lehrer, qint64 datenschutzId,
                                int abgefragt, int zustimmung);
