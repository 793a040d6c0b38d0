#pragma once

// Re-examinations of a student's section: for promotion and, at vocational schools, for the
// general-education and the vocational qualification. Passed ones become grade rows ("4"); a
// passed promotion re-examination promotes the student (mark, dates, follow-up class and, when
// the school already stands in the next section, the rows of the next and previous section).
// Everything of one take-over is written in one transaction or not at all.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TSJA_Verwalter;

namespace db {
class Connection;
}

struct TNachpruefung
{
    QVariant Fach_ID; // NULL when none
    QDate Datum;      // invalid when none
    QString NoteKrz;

    bool Gefuellt() const { return !Fach_ID.isNull() && Fach_ID.isValid() && !NoteKrz.isEmpty(); }
    // plain text order: "1+" to "4-" pass, "5+" and below fail
    bool Bestanden() const { return Gefuellt() && NoteKrz < QLatin1String("5"); }
};

enum class TNachpruefErgebnis {
    Fehlerhaft,      // nothing filled
    KeinRecht,       // grades may not be changed
    Abgebrochen,     // the question answered No
    Fehler,          // a statement failed; nothing written
    Uebernommen,     // grade rows written, the dialog stays
    Versetzt,        // promoted; the dialog closes
};

class TNachpruefungen
{
public:
    TNachpruefungen(db::Connection &c, TSJA_Verwalter &verwalter);

    // The section row; false with the message when it is not there.
    bool Laden(qint64 abschnittId, QString *fehler);
    // Writes the nine re-examination fields of the row (bound); false with the database's message.
    bool Speichern(QString *fehler);

    // The subjects with a grade row in the section (ID, abbreviation), by abbreviation.
    QList<QPair<qint64, QString>> Faecher(QString *fehler = nullptr) const;
    static QStringList Noten();

    // Whether the two lower boxes count (vocational schools).
    bool BerufsbildendeBoxen = false;
    // The school's current section and form abbreviation (for the next grade level).
    int AktAbschnittID = 0;
    QString SchulformKrz;
    // Asked when the take-over runs; false refuses it.
    std::function<bool()> DarfNotenAendern;
    // The question before writing; true for Yes.
    std::function<bool(const QString &)> Frage;

    TNachpruefung V, AA, BQ;
    QString Meldung; // the message after Fehlerhaft, KeinRecht or Fehler

    TNachpruefErgebnis Uebernehmen();

    qint64 AbschnittID() const { return m_abschnittId; }
    qint64 SchuelerID() const { return m_schuelerId; }

private:
    bool ausfuehren(int vorher, int nachher);
    db::Connection &m_con;
    TSJA_Verwalter &m_verwalter;
    qint64 m_abschnittId = 0, m_schuelerId = 0;
    int m_sjaId = 0;
    QVariant m_klassenId, m_jahrgangId;
};

class TFrm_Nachpruefungen : public QDialog
{
    Q_OBJECT
public:
    TFrm_Nachpruefungen(TNachpruefungen &daten, const QString &vorNachname, int dropDownAnzahl,
                        QWidget *parent = nullptr);

    // Moves the boxes into the rules object; false with a message naming the field.
    bool Uebernehmen();
    void InLeistungsdatenUebernehmen();
    void done(int r) override;

    struct Box
    {
        QGroupBox *box = nullptr;
        QComboBox *fach = nullptr, *note = nullptr;
        QLineEdit *datum = nullptr;
    };
    Box boxV, boxAA, boxBQ;
    QPushButton *btnUebernehmen = nullptr, *btnSchliessen = nullptr;

private:
    Box box(const QString &titel, const char *name, const TNachpruefung &n, int dropDown);
    bool lesen(const Box &b, const QString &titel, TNachpruefung &n);
    TNachpruefungen &m_daten;
    QList<QPair<qint64, QString>> m_faecher;
};
