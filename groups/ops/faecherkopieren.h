#pragma once

// The full subject copy between two learning sections: rows of courses go with the course that
// continues it in the target term, found by the course matcher or created with its teachers.
// Installed at program start as the copy of the term-change engine.

#include <QString>
#include <functional>
#include <memory>

#include "masterdata/faecherkopieren.h"

namespace db {
class Connection;
}

namespace groups {

struct TGruppenAufruf;
struct TLaufErgebnis;

// The engine's switch: courses of continuation kind "N" continue as "K".
void setKursFortschreibungsartIgnorieren(bool an);
bool KursFortschreibungsartIgnorieren();

// The automatic warnings for a student in a term after a copy: the warnings operation unless
// replaced. Returns the error text, empty on success.
using TMahnungAutomatischSetzen = std::function<QString(db::Connection &, qint64 schuelerId, int sjaId)>;
void setMahnungAutomatischSetzen(TMahnungAutomatischSetzen fn);
// Runs the warnings step; empty when it succeeded.
QString MahnungAutomatischSetzenAusfuehren(db::Connection &con, qint64 schuelerId, int sjaId);

class TGruppenFachKopierer : public TFachKopierer
{
public:
    explicit TGruppenFachKopierer(db::Connection *connection);
    ~TGruppenFachKopierer() override;

    // The number of rows inserted; 0 when nothing was copied (Fehler says why where it matters);
    // below 0 after a failed statement, with the database's message in Fehler.
    int FaecherKopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool KopiereBem,
                        bool PruefeFaecher, bool ForceCopyK, bool ForceCopyF, bool FNurWennLeer) override;
    // Registers the courses of a term with the course matcher, once per term.
    bool KurseHolen(int sja_id, bool do_clear = false);
    // The course continuing kursId in the target term; created when missing. 0 when there is none.
    int FolgekursErmitteln(int kursId, int quellSJA, int zielSJA);

    // Whether a course was created since the copier was made.
    bool KursAngelegt() const;

private:
    int kopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool PruefeFaecher, bool ForceCopyK,
                 bool ForceCopyF, bool FNurWennLeer);

    struct Private;
    std::unique_ptr<Private> d;
};

// "Fächer aus vergangenem Abschnitt übernehmen" over the students with grade-data right: each
// student's main section of the source term (option "quelle", default the previous term) into
// his main section of the current term. Options as the dialog hands them over: "FaecherKopieren"
// (rows without course), "KurseKopieren" (rows with course), "FaecherPruefen",
// "NurWennLeer" and "KursFortschreibungsartIgnorieren".
TLaufErgebnis FaecherAusAbschnittHolen(TGruppenAufruf &aufruf);

// The two sections of one student that subjects, warnings and assigned course kinds are taken
// from and into: the target only for an active or external student whose current term is the
// target term; in the first section of a year with one grade level per year the target must not
// be a repeated year and the source must be a counted section.
class TFaecherHolenAbschnitte
{
public:
    TFaecherHolenAbschnitte(db::Connection &con, int quelleSja, int zielSja);
    // false on a database error; a missing section leaves its value invalid.
    bool Suchen(qint64 schueler, QVariant &quelle, QVariant &ziel);

private:
    db::Connection &m_con;
    int m_quelle, m_ziel;
    QString m_zielSql, m_quellSql;
};

} // namespace groups
