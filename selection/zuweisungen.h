#pragma once

// "Zuweisungen": the special assignments of one section (course levels, support lessons).
// TZuweisungenDaten works on the student module's assignment rows of the selected section, so
// their post and delete handlers are the one writer; whether grades may be changed is asked
// where each write runs.

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Connection;
class Dataset;
}

struct TZuweisung
{
    qint64 Fach_ID = 0;
    QString FachKrz, Kursart;
};
struct TZuweisungsFach
{
    qint64 Fach_ID = 0;
    QString FachKrz, Bezeichnung, Kursart;
};

// The course kinds: key and text.
const QList<std::pair<QString, QString>> &ZuweisungsKursarten();

class TZuweisungenDaten
{
public:
    // zeilen: the assignment rows of the selected section (detail of the section list).
    TZuweisungenDaten(db::Connection &c, db::Dataset &zeilen) : m_c(c), m_zeilen(zeilen) {}

    // The section the rows belong to; 0 when none is selected.
    qint64 Abschnitt() const;
    db::Dataset &Zeilen() const { return m_zeilen; }
    QList<TZuweisung> Lesen(QString *fehler = nullptr);
    // The section's subjects with an E or G course.
    QList<TZuweisungsFach> Faecher(QString *fehler = nullptr);

    // Each write needs darf (the grade right for the section, grades not locked).
    bool Setzen(qint64 fach, const QString &kursart, bool darf, QString *fehler = nullptr);
    bool Loeschen(qint64 fach, bool darf, QString *fehler = nullptr);
    // Adds a row for every subject of the list that has none yet; -1 on failure (nothing written).
    int VorhandeneFaecherUebernehmen(bool darf, QString *fehler = nullptr);

private:
    bool zeilenOffen(QString *fehler);
    // Posts the edit buffer through the rows' handler and checks that the row arrived.
    bool speichern(qint64 fach, const QString &kursart);

    db::Connection &m_c;
    db::Dataset &m_zeilen;
};

class TFrm_Zuweisungen : public QDialog
{
    Q_OBJECT
public:
    TFrm_Zuweisungen(TZuweisungenDaten &daten, QWidget *parent = nullptr);

    // The selected section's rows and whether its grades may be changed.
    void Zeigen(const QString &nachVorname, bool darf);
    QTableWidget *Gitter() const { return grd; }
    QPushButton *UebernehmenKnopf() const { return btnUebernehmen; }
    QPushButton *NeuKnopf() const { return btnNeu; }
    QPushButton *LoeschenKnopf() const { return btnLoeschen; }

    // Stores the row's subject and kind (the grid's editors call it).
    bool ZeileSpeichern(int zeile);

private:
    void neuLaden();
    // Follows the rows (another section chosen on the card) once the current event is done.
    void spaeterLaden();
    void neueZeile();
    void zeileLoeschen();
    void uebernehmen();

    TZuweisungenDaten &m_daten;
    bool m_darf = false;
    qint64 m_abschnitt = 0; // the section the right was given for
    bool m_ladenGeplant = false;
    QList<TZuweisungsFach> m_faecher;
    QLabel *lblName;
    QTableWidget *grd;
    QPushButton *btnNeu, *btnLoeschen, *btnUebernehmen;
};
