#pragma once

// The school-leaver file for the state's BAN portal: the active students whose term record of a
// section carries the BAN mark, one ";"-separated line each with the qualification they are
// expected to reach as a one-letter code. Headless: the dialog and tessil-exchange both run it.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace banexport {

// The first line of the file.
QString Kopfzeile();

// The qualification code of one student: "A"; the option's OP_Abgangsart_B for a term record
// with a qualification (its second character when it has two); at BK/SB the leaving kind of the
// previous school when the code is still "A".
using TAbgangsartSuche = std::function<std::optional<QString>(const QString &opKrz)>;

QString Abschlusscode(const QString &abschluss, const TAbgangsartSuche &abgangsartB, bool berufskolleg,
                      const QString &lsEntlassArt);

class TBanExport
{
public:
    explicit TBanExport(db::Connection *con);

    // OP_Abgangsart_B of the regulation option whose OP_Krz is the key; none when no option has it.
    TAbgangsartSuche AbgangsartB;
    // Whether the signed-in user holds a right; without it the export refuses to run.
    std::function<bool(int recht)> Darf;
    // The own school is a vocational college (BK) or a school of both kinds (SB).
    bool Berufskolleg = false;

    // Writes the file (UTF-8 without byte-order mark, CR LF) under a temporary name in the target
    // folder and renames it; false with Fehler() and nothing written.
    bool Exportieren(int abschnittID, const QString &datei);

    int Anzahl() const { return FAnzahl; }
    // The students whose values held a ";" (replaced by a blank), as "Name, Vorname".
    QStringList Bereinigt() const { return FBereinigt; }
    QString Fehler() const { return FFehler; }

private:
    db::Connection *FCon;
    int FAnzahl = 0;
    QStringList FBereinigt;
    QString FFehler;
};

} // namespace banexport
