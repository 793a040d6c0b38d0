#pragma once

// One student's whole career in one grid: a column per school-year section, a row per subject,
// the grade in each cell, and a grade projection into the remaining sections that a user can
// store as his own projection rows. The lists, the cell texts and looks live here; a grid only
// draws what this class tells it (students/schuelergesamtuebersichtgrid.h).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace db {
class Connection;
class Query;
struct ResultSet;
} // namespace db

class TAbschnittsDaten
{
public:
    int Jahr = 0;
    int Abschnitt = 0;
    int ID = 0;    // negative for a section added by the vocational projection
    int ID_DB = 0; // the row's ID in the database (after storing: the stored projection section)
    QString Jahrgang;
    int Jahrgang_ID = 0;
    QString Klasse;
    QString KlLehrer;
    QString SekStufe;
    bool Wiederholung = false;
    bool Wertung = false;
    bool Hochrechnung = false;
    QString Ort;
    QString ASDJahrgang;
};

class TFachDaten
{
public:
    int ID = 0;
    QString FachKrz;
    double WstdSum = 0;
    int Farbe = 0; // colour of the subject group (0: none)
    QString Kursart;
    QString Fachlehrer;
    QString AbiFach;
    bool IstFS = false;
    QString StatistikKrz;
};

class TLeistungsDaten
{
public:
    int Fach_ID = 0;
    QString FachKrz;
    int Abschnitt_ID = 0; // TAbschnittsDaten::ID
    int ID = 0;           // -1 for a projected grade not stored
    QString Kursart;
    QString Note;
    QString Punkte;
    bool BemVorh = false;
    bool Hochrechnung = false;
    bool Abgeschlossen = false;
    QString Fachlehrer;
    QString AbiFach;
    int Wstd = 0;
    bool Warnung = false;
    bool Gespeichert = false; // a stored projection row of the user
    // A real row without a grade of its own (or with the user's projected one): storing may write
    // the projected grade into it, and its reset takes it away again.
    bool OhneEigeneNote = false;
};

enum TSekStufe { stAlle, stPr, stS1, stS2 };
enum TNotenAnzeige { naNote, nAPunkte };
enum TWeitereAnzeige { waNichts, waKursart, waLehrer };
enum THochrechnungsArt { haAktNote, haNote4 };

class TUebersichtOptionen
{
public:
    bool ErsteSpalteFixieren = true;
    bool OhneQuartalsnoten = true;
    bool NurZeugnisFaecher = true;
    bool NachKursartUnterscheiden = false;
    bool NurAktuelleGliederung = false;
    TSekStufe SekStufe = stAlle;
    TNotenAnzeige NotenAnzeige = naNote;
    TWeitereAnzeige WeitereAnzeige = waKursart;
};

// How one cell is drawn. Colours are names of the look, the grid maps them.
struct TZellenBild
{
    enum Hintergrund { hgWeiss, hgFix, hgFachgruppe, hgLime };
    enum Schrift { sfSchwarz, sfRot, sfFuchsia, sfGrau, sfBlau };
    QString Text;
    bool Fett = false;
    bool Unterstrichen = false;
    Hintergrund Grund = hgWeiss;
    int Farbe = 0; // the subject group's colour for hgFachgruppe ($00BBGGRR)
    Schrift Schriftfarbe = sfSchwarz;
    bool Eingerueckt = false; // left inset of a tenth of the width, 2 pixels from the top
    bool operator==(const TZellenBild &) const = default;
};

class TSchuelerGesamtUebersicht
{
public:
    TSchuelerGesamtUebersicht();
    ~TSchuelerGesamtUebersicht();
    TSchuelerGesamtUebersicht(const TSchuelerGesamtUebersicht &) = delete;
    TSchuelerGesamtUebersicht &operator=(const TSchuelerGesamtUebersicht &) = delete;

    void setConnection(db::Connection *con);
    db::Connection *connection() const { return m_con; }
    // The signed-in user: only his own stored projection rows are shown.
    void setBenutzerID(int id) { m_benutzerID = id; }
    int BenutzerID() const { return m_benutzerID; }

    TUebersichtOptionen &Optionen() { return *m_optionen; }

    int ColWIDth1() const { return FColWIDth1; }
    void setColWIDth1(int width);

    void setLaengeUnterrichtsstunde(int minuten) { FLaengeUStd = minuten; }
    int LaengeUnterrichtsstunde() const { return FLaengeUStd; }
    void setAbschnitteProJahr(int n) { FAnzAbschnitte = n; }
    void setIstBK(bool bk) { FIstBK = bk; }
    bool IstBK() const { return FIstBK; }
    void setNurQuartal2und4(bool on) { FNurQuArtal2und4 = on; }
    void setNurAufZeugnis(bool on) { FNurAufZeugnis = on; }
    void setAbiFachSichtbar(bool on) { FAbiFachSichtbar = on; }
    // The optional progress of storing (maximum, position; maximum 0 hides).
    std::function<void(int maximum, int position)> Progress;
    // Called after DatenZeigen filled the cells.
    std::function<void()> OnGezeigt;

    bool DatenHolen(int s_ID, const QString &SGL, bool ForceReload);
    void DatenZeigen();
    void HochrechnungDurchfuehren(THochrechnungsArt hra);
    bool HochrechnungSpeichern(int User_ID);

    bool JahrAbschnittAusSpalte(int acol, int &Jahr, int &Abschnitt, QString &Jahrg) const;
    bool FachAusZeile(int arow, int &Fach_ID, QString &Fach) const;
    const TLeistungsDaten *LeistungInfoAusZelle(int acol, int arow) const;

    // The grid as filled by DatenZeigen.
    int ColCount() const { return m_spalten; }
    int RowCount() const { return m_zeilen; }
    int FixedRows() const { return 2; }
    int FixedCols() const;
    QString Cells(int acol, int arow) const;
    TZellenBild ZellenBild(int acol, int arow) const;
    // Row height for a text height: 5/2 with a second line in the cells, else 3/2.
    int ZeilenHoehe(int textHoehe) const;

    // The learning-development text behind a cell (double-click); false when the cell has none.
    bool Lernentwicklung(int acol, int arow, QString &text, QString &caption) const;
    // Shows it read-only in the message list.
    void LernentwicklungZeigen(int acol, int arow) const;

    int FS_ID() const { return m_sID; }
    const QList<TAbschnittsDaten> &Abschnitte() const { return m_abschnitte; }
    const QList<TFachDaten> &Faecher() const { return m_faecher; }
    const QList<TLeistungsDaten> &Leistungen() const { return m_leistungen; }
    const QStringList &AbiFaecher() const { return m_abiFaecher; }
    QString LastMessage() const { return m_message; }

private:
    int fachZeile(const TLeistungsDaten &l) const;
    int abschnittIndex(int abschnittID) const;
    TLeistungsDaten *leistungIn(int abschnittID, const TFachDaten &f);
    void bkAbschnitteErgaenzen();
    bool zusatzSpalte() const;
    QString jahresstunden(double wstdSum) const;

    // Reads the kept query with the values into rows; false with the message set.
    bool lesen(db::Query &q, const QString &sql, const QVariantMap &werte, db::ResultSet &rs);

    db::Connection *m_con = nullptr;
    // Sections and grades, kept open to open again: each student's change prepares nothing.
    std::unique_ptr<db::Query> m_qryAbschnitte, m_qryLeistungen;
    std::unique_ptr<TUebersichtOptionen> m_optionen;
    int FColWIDth1 = 60;
    int FLaengeUStd = 45;
    int FAnzAbschnitte = 2;
    bool FIstBK = false;
    bool FNurQuArtal2und4 = false;
    bool FNurAufZeugnis = false;
    bool FAbiFachSichtbar = false;
    QString FSGL;
    int m_sID = -1;
    int m_benutzerID = 0;
    bool m_schuleGelesen = false;
    QString m_message;

    QList<TAbschnittsDaten> m_abschnitte;
    QList<TFachDaten> m_faecher;
    QList<TLeistungsDaten> m_leistungen;
    QStringList m_abiFaecher;

    // The shown grid: texts, and the grade behind each grade cell (-1: none).
    int m_spalten = 1, m_zeilen = 1;
    QList<QStringList> m_cells; // [row][col]
    QHash<qint64, int> m_zellLeistung;
    QHash<int, int> m_farben; // subject group key -> colour
};

// The program's one overview, made at start and freed at its end.
extern TSchuelerGesamtUebersicht *SchuelerGesamtUebersicht;
void createSchuelerGesamtUebersicht();
void freeSchuelerGesamtUebersicht();
