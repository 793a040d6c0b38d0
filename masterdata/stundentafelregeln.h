#pragma once

// The rules of the timetable editor that need no window: which columns a school sees, the sort
// order of the subject list and the field "Neu sortieren" takes, copying the subjects of one
// timetable into another, and the standard timetables of a primary school.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/util/schooltypes.h"

namespace db {
class Connection;
}

struct TStundentafelSpalten
{
    bool gliederung = false;
    bool jahrgang = false;
    bool fachklasse = false;
    bool bezeichnung = true;
    QString gliederungTitel; // "Gliederung", at BF "Lehrgang"
};
TStundentafelSpalten StundentafelSpalten(TSchulForm sf, int anzahlGliederungen);

// The lookup fields of the timetable query that show for a school form.
struct TStundentafelLookups
{
    bool jahrgang = false, gliederung = false, fachklasse = false;
};
TStundentafelLookups StundentafelLookups(TSchulForm sf);

// The subject object's sort order before the subject drop-down opens: 3 (upper school) or 2;
// -1 leaves it as it is (no grade level outside the vocational forms).
int StundentafelFachSortierung(TSchulForm sf, bool hatJahrgang, const QString &sekStufe);
// The subjects' field that "Neu sortieren" copies: "SortierungS2" or "Sortierung".
QString StundentafelSortierFeld(TSchulForm sf, const QString &sekStufe);
// The vocational-class filter of a branch (the code quoted); "" without a branch.
QString StundentafelFachklassenFilter(const QString &sgl);
// The timetable's name from a chosen vocational class: its first 50 characters.
QString StundentafelBezeichnungAusFachklasse(const QString &bezeichnung);

// Sets the order of the timetable's subject rows to that of the subjects; false with the message.
bool StundentafelNeuSortieren(db::Connection &con, int tafelId, const QString &sortierFeld, QString &fehler);

// Copies the subject rows (subject, course kind, hours) of the template into the target; subjects
// the target holds already are left out. All rows or none; keys from the key manager.
struct TStundentafelKopie
{
    bool ok = false;
    int eingefuegt = 0;
    int uebersprungen = 0;
    QString fehler;
};
TStundentafelKopie StundentafelFaecherEinfuegen(db::Connection &con, int vorlageId, int zielId);

// The standard timetables of a primary school: the missing base subjects and one timetable per
// grade level "01" to "04" that has none, in one transaction.
struct TStandardStundentafelErgebnis
{
    enum Art { Angelegt, AlleVorhanden, Fehler } art = Fehler;
    QStringList neueTafeln;  // the names of the timetables created
    QStringList neueFaecher; // the abbreviations of the subjects added
    QString fehler;
};
class TStandardStundentafeln
{
public:
    explicit TStandardStundentafeln(db::Connection &con) : m_con(con) {}
    TStandardStundentafelErgebnis Anlegen();

    // The standard table as data: grade level, code, sort position, hours per subject in the
    // order of Faecher().
    struct Tafel
    {
        const char *asdJahrgang;
        const char *code;
        int sortierung;
        QList<int> stunden;
    };
    static const QList<Tafel> &Tafeln();
    // The subjects in the order they go into each timetable.
    static const QStringList &Faecher();

private:
    db::Connection &m_con;
};
