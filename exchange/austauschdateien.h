#pragma once

// The exchange file set: the data kinds in their fixed order, the one table of kinds and their
// files that exporter, importer and dialogs share, the forms of lines and values, and the
// writing of a file (UTF-8 with mark or Windows-1252, CR LF after every line, written under a
// temporary name and renamed so that a failure never leaves half a file).

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

enum TImportExportDatenart : int {
    ieSchuleMerkmale,
    ieFaecher,
    ieJahrgaenge,
    ieLehrer,
    ieLehrerLernplattformen,
    ieKlassen,
    ieKurse,
    ieKursLehrer,
    ieBetriebe,
    ieSchuelerBasisdaten,
    ieSchuelerZusatzdaten,
    ieSchuelerLernabschnittsdaten,
    ieSchuelerLeistungsdaten,
    ieSchuelerFachBem,
    ieSchuelerSprachenfolgen,
    ieSchuelerErzieher,
    ieSchuelerTelefone,
    ieSchuelerBetriebe,
    ieSchuelerMerkmale,
    ieSchuelerFehlzeiten,
    ieSchuelerBisherigeSchulen,
    ieSchuelerVermerke,
    ieSchuelerZeugnisBem,
    ieSchuelerASV,
    ieSchuelerAUE,
    ieSchuelerLELS,
    ieSchuelerGSDaten,
    ieSchuelerAbitur,
    ieSchuelerFoerdermassnahmen,
    ieSchuelerZuweisungen,
    ieSchuelerFHR,
    ieSchuelerTeilleistungen,
    ieSchuelerKAoA,
    ieSchuelerDSGVOEinwilligung,
    ieSchuelerLernplattformen,
    ieSchuelerAnkreuzfloskeln,
    iePersonengruppen,
    iePersonengruppenPersonen,
    ieSchuelerESF,
};
constexpr int kAnzahlDatenarten = 39;

// A set of kinds.
class TImportExportDatenarten
{
public:
    TImportExportDatenarten() = default;
    TImportExportDatenarten(std::initializer_list<TImportExportDatenart> arten)
    {
        for (auto a : arten)
            insert(a);
    }
    static TImportExportDatenarten alle()
    {
        TImportExportDatenarten s;
        s.m_bits = (uint64_t(1) << kAnzahlDatenarten) - 1;
        return s;
    }
    void insert(TImportExportDatenart a) { m_bits |= uint64_t(1) << int(a); }
    void remove(TImportExportDatenart a) { m_bits &= ~(uint64_t(1) << int(a)); }
    bool contains(TImportExportDatenart a) const { return m_bits & (uint64_t(1) << int(a)); }
    bool isEmpty() const { return m_bits == 0; }
    bool operator==(const TImportExportDatenarten &) const = default;

private:
    uint64_t m_bits = 0;
};

enum TExportArt { eaNormal, eaSchulwechsel, eaSchultraeger };

// One file of a kind: its name and the display name (progress label and sheet name).
struct TAustauschDatei
{
    QString datei;
    QString anzeige;
    bool bemerkungen = false; // remark file: blocks tagged "V"
    QString bemerkungsfeld;   // the row column that holds the remark text
    QString schultraegerForm; // "<name>_%d.dat" in the school-authority variant, else empty
};

// One row of the kinds table.
struct TDatenartInfo
{
    TImportExportDatenart art;
    QString name;                   // the kind's name without "ie", for command lines
    QList<TAustauschDatei> dateien; // in write order; empty for the kinds that write no file
    bool schuelerArt = false;       // needs the student list
    bool zugangsdaten = false;      // holds initial passwords
};

// Every kind in ordinal order (index = kind).
const QList<TDatenartInfo> &Datenarten();
const TDatenartInfo &DatenartInfo(TImportExportDatenart art);
// The kinds in the order the exporter writes them.
const QList<TImportExportDatenart> &DatenartenSchreibfolge();
// Every file name of the set (also the school-authority forms as patterns "<name>_*.dat").
bool IstAustauschDateiname(const QString &dateiname);

// Line forms.
// Appends one column: a "|" before every column but the line's first.
void SpalteAnhaengen(const QString &wert, QString &zeile, bool ersteSpalte);
QString TrennzeichenFehlerText(int anzahl, int zeile);
QString GUIDErzeugen();

// The exchange text of one value: NULL empty, CR and LF one blank each, integers decimal,
// fractions, dates and date-times in German form whatever the machine's locale.
QString AustauschWert(const QVariant &wert);

// Windows-1252 cannot hold every character; such lines are written with "?" in their place.
bool Ansi1252Darstellbar(const QString &text);

// Writes the lines of a file, each followed by CR LF, UTF-8 with mark or Windows-1252. The bytes go
// to a temporary file of the same folder that is then renamed; owner-only keeps the file 0600.
// False with a German message; an existing file then stays as it was.
bool AustauschDateiSchreiben(const QString &dateiname, const QStringList &zeilen, bool utf8,
                             bool nurEigentuemer, QString *fehler);
// Reads an existing file's lines, its mark deciding the encoding. False when it cannot be read.
bool AustauschDateiLesen(const QString &dateiname, QStringList &zeilen, QString *fehler);

// A sheet name a workbook accepts: at most 31 characters, ":\/?*[]" replaced by "-", and unique
// among `vergeben` by " (2)", " (3)", ... in order.
QString ArbeitsblattName(const QString &anzeige, const QStringList &vergeben);
