#pragma once

// The foreign languages of the student that the Abitur driver loaded: from the language-sequence
// rows and the language subjects of the Abitur subject rows, with start and end grades.

#include <QString>
#include <memory>
#include <vector>

namespace db {
class Connection;
class Statement;
} // namespace db

namespace upperschool {

struct TSprachenfolgeRec
{
    int Fach_ID = -1;
    QString FachKrz;
    QString StatKrz;
    QString Reihenfolge;
    int BeginnJg = 0;
    int EndJg = 0;
};

class TAbiSprachenfolge
{
public:
    TAbiSprachenfolge();
    ~TAbiSprachenfolge();

    void setConnection(db::Connection *connection);
    void setSchulform(const QString &schulform) { FSchulform = schulform; }
    const QString &Schulform() const { return FSchulform; }

    void Leeren() { FSPrachenfolgeDaten.clear(); }
    // False with the database message when the rows cannot be read.
    bool Laden(int schuelerId, QString *fehler = nullptr);
    void Hinzu(int f_ID, const QString &s_Krz, const QString &f_Krz, const QString &Rf,
               const QString &ASDJGvon, const QString &ASDJGBis);

    static int JahrgangAusText(const QString &text);
    QString ReihenfolgeVon(const QString &krz) const;
    int BeginnJGVon(const QString &krz) const;
    static bool Sek1LangGenug(const TSprachenfolgeRec &r);
    QString Sek1Sprachen() const;
    QString Sek1Sprachen5bis7() const;
    QString Sek1Sprachen8und9() const;
    QString Sek1SprachFaecher5bis7() const;
    QString Sek1SprachFaecher8und9() const;
    QString LateinBeginnJG() const;
    bool SprachnachweisVorhanden() const;

    const std::vector<TSprachenfolgeRec> &Daten() const { return FSPrachenfolgeDaten; }

private:
    const TSprachenfolgeRec *eintrag(const QString &krz) const;
    QString liste(int von, int bis, bool faecher) const;

    std::vector<TSprachenfolgeRec> FSPrachenfolgeDaten;
    db::Connection *FCon = nullptr;
    std::unique_ptr<db::Statement> FQry;
    QString FSchulform;
};

} // namespace upperschool
