#pragma once

// "Zuweisungen": the special assignments of one section (course levels, support lessons).
// TZuweisungenDaten reads and writes the rows with bound values, one transaction per action;
// whether grades may be changed is asked where each write runs.

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Connection;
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
    explicit TZuweisungenDaten(db::Connection &c) : m_c(c) {}

    QList<TZuweisung> Lesen(qint64 abschnitt, QString *fehler = nullptr);
    // The section's subjects with an E or G course.
    QList<TZuweisungsFach> Faecher(qint64 abschnitt, QString *fehler = nullptr);

    // Each write needs darf (the grade right for the section, grades not locked).
    bool Setzen(qint64 abschnitt, qint64 fach, const QString &kursart, bool darf, QString *fehler = nullptr);
    bool Loeschen(qint64 abschnitt, qint64 fach, bool darf, QString *fehler = nullptr);
    // Adds a row for every subject of the list that has none yet; -1 on failure (nothing written).
    int VorhandeneFaecherUebernehmen(qint64 abschnitt, bool darf, QString *fehler = nullptr);

private:
    db::Connection &m_c;
};

class TFrm_Zuweisungen : public QDialog
{
    Q_OBJECT
public:
    TFrm_Zuweisungen(TZuweisungenDaten &daten, QWidget *parent = nullptr);

    // The section shown and whether its grades may be changed.
    void Zeigen(qint64 abschnitt, const QString &nachVorname, bool darf);
    QTableWidget *Gitter() const { return grd; }
    QPushButton *UebernehmenKnopf() const { return btnUebernehmen; }
    QPushButton *NeuKnopf() const { return btnNeu; }
    QPushButton *LoeschenKnopf() const { return btnLoeschen; }

    // Stores the row's subject and kind (the grid's editors call it).
    bool ZeileSpeichern(int zeile);

private:
    void neuLaden();
    void neueZeile();
    void zeileLoeschen();
    void uebernehmen();

    TZuweisungenDaten &m_daten;
    qint64 m_abschnitt = 0;
    bool m_darf = false;
    QList<TZuweisungsFach> m_faecher;
    QLabel *lblName;
    QTableWidget *grd;
    QPushButton *btnNeu, *btnLoeschen, *btnUebernehmen;
};
