#pragma once

// The properties of one subject at a time as reports, rules and group work need them: the
// subject's own values from EigeneSchule_Faecher, overridden per school branch and vocational
// class by the rows of Fach_Gliederungen. Callers set branch and vocational class first, then
// ask per subject ID; the last subject and the outcome of its searches are remembered.

#include <QHash>
#include <QString>
#include <memory>

namespace db {
class Connection;
class Query;
} // namespace db

class TFachEigenschaften
{
public:
    TFachEigenschaften();
    ~TFachEigenschaften();
    TFachEigenschaften(const TFachEigenschaften &) = delete;
    TFachEigenschaften &operator=(const TFachEigenschaften &) = delete;

    // Binds both queries to the connection and reads the subjects; only the first call counts.
    void Open(db::Connection *connection);
    void GliederungFachklasseSetzen(const QString &gliederung, int fachklasse_ID);
    void Reset();
    void Refresh();

    bool Fremdsprache(int fach_ID);
    int Faechergruppe(int fach_ID);
    int GewichtungAB(int fach_ID);
    int GewichtungBB(int fach_ID);
    bool SchriftlichAB(int fach_ID);
    bool SchriftlichBB(int fach_ID);
    bool GymOSFach(int fach_ID);
    QString ZeugnisBez(int fach_ID);
    QString Lernfelder(int fach_ID);
    int Sortierung(int fach_ID);
    int SortierungS2(int fach_ID);

    // Text and sort position of a subject-group key of the server catalogue.
    QString FachgruppeBez(int fg_ID);
    int FachgruppeSortierung(int fg_ID);

    // State, for callers and tests.
    const QString &Gliederung() const { return FGliederung; }
    int Fachklasse_ID() const { return FFachklasse_ID; }
    bool FachklasseDa() const { return FFachklasseDa; }
    int FachHatFKl() const { return FFach_hat_FKl; }
    int FachHatGl() const { return FFach_hat_Gl; }

private:
    void fachSetzen(int fach_ID);
    bool overrideGefunden();
    bool locateBranchRow();
    // Positions the subject query on the subject; false when the subject is unknown.
    bool fachZeile();
    QString eigenerText(const char *column);
    int eigeneZahl(const char *column);
    QString overrideText(const char *column);
    int overrideZahl(const char *column);
    bool fachgruppeZeile(int fg_ID);
    // Row numbers by subject, found once per opening: the rules ask per subject of every student.
    void zeilenMerken();
    void sitzungVergessen();
    bool aufZeile(db::Query &q, const QHash<qint64, int> &zeilen);

    std::unique_ptr<db::Query> FqryFaecher;
    std::unique_ptr<db::Query> FqryEigenschaften;
    db::Connection *FConn = nullptr;
    int m_schliessHaken = -1; // close hook on FConn
    QString FGliederung;
    int FFachklasse_ID = 0;
    bool FFachklasseDa = false;
    int FFach_ID = 0;
    int FFach_hat_FKl = 0;
    int FFach_hat_Gl = 0;
    QHash<qint64, int> m_faecherZeilen;     // ID -> row of the subject query
    QHash<qint64, int> m_fachklassenZeilen; // Fach_ID -> first row of the vocational class
    QHash<qint64, int> m_gliederungsZeilen; // Fach_ID -> first row of the whole branch
};

// The one instance: made by the program start (or on first use), freed at the end.
TFachEigenschaften *FachEigenschaften();
void FachEigenschaftenFreigeben();
