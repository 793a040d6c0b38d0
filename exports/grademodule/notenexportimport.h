#pragma once

// The grade-module file of one teacher at a time, for schools of the form BA: a keyed (SQLCipher)
// copy of the template "Vorlagen/ZVQ.sqlite" filled with the catalogues, the teacher's students
// of the exported section with their grades, the class-teacher data of the teacher's classes,
// the final-examination subject rows and the language sequences. The file is filled under a
// temporary name in the target folder and renamed into place only when every step went through;
// on an error nothing of it is left and Fehler names the teacher and the cause. Only reads the
// school database.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QProgressBar;
class QStatusBar;

namespace db {
class Connection;
class Query;
} // namespace db

class TNotenExportImport
{
public:
    TNotenExportImport(db::Connection *conTessil, const QString &schulform, int schulnr, int jahr,
                       int abschnitt, int anz_abschnitte, int anzJGS_jahr, const QString &dir,
                       const QString &suffix);
    ~TNotenExportImport();
    TNotenExportImport(const TNotenExportImport &) = delete;
    TNotenExportImport &operator=(const TNotenExportImport &) = delete;

    static void Free(TNotenExportImport *&obj);

    // Writes the file of teacher l_id (K_Lehrer.ID); pw is the password hash for the module
    // (empty for none). The outcome is read from the properties and from Fehler.
    void SetzeLehrer_ID(int l_id, const QString &pw);

    // Options; all false or 0 after construction.
    bool FachlehrerExport = false;
    bool KlassenlehrerExport = false;
    bool StvKlassenlehrerExport = false;
    bool ZuweisungExport = false;
    QString Klassen;      // class names, each quoted, comma-separated
    QString Jahrgang_IDs; // EigeneSchule_Jahrgaenge IDs, comma-separated
    QProgressBar *ProgressBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    int FehlstundenModus = 0;
    bool ErweiterteNotenSI = false;
    bool ZeigefachMemo = false;
    bool MahnungenSperren = false;
    int MaxZB = 0, MaxLELS = 0, MaxASV = 0, MaxESF = 0;
    bool ZP10_BKA_Export = false;
    bool Teilleistungen_Export = false;
    bool Foerdermassnahmen_Export = false;
    int FehlzeitenBerechnungsmodusS1 = 0;
    int FehlzeitenBerechnungsmodusS2 = 0;
    // Certificate templates are no part of the file; kept for the callers that set it.
    bool ZeugnisVorlagenExportieren = false;
    // The template; empty: "Vorlagen/ZVQ.sqlite" in the program's folder.
    QString Vorlage;
    // The key of the files; empty: the installation's grade-file password.
    QString Kennwort;

    QString Filename() const { return FFilename; }
    QString LehrerKuerzel() const { return FLehrerKuerzel; }
    bool DatenExportiert() const { return !slS.isEmpty(); }
    int AnzahlSchueler() const { return int(slS_Total.size()); }
    int AnzahlLeistungsdaten() const { return FCntRec; }
    // Why the last SetzeLehrer_ID wrote no file; empty when it did. Never holds the key.
    QString Fehler() const { return FFehler; }

private:
    struct Abbruch;
    db::Query *tabelle(const QString &name);
    void status(const QString &text);
    void fortschrittStart(int max);
    void fortschritt();
    void fortschrittEnde();
    QString filterSuffix(QVariantList &params) const;
    QString klassenlehrerBedingung(QVariantList &params, bool mitAbschnitt) const;
    bool oeffneQuelle(const QString &sql, const QVariantList &params);

    void dateiFuellen();
    void jahrgaenge();
    void floskeln();
    void floskelgruppen();
    void faecher();
    void teilleistungsarten();
    void users();
    void leistungsdaten(bool klassenlehrer);
    void teilleistungen(qint64 leistungId);
    void bemerkungen();
    void gesamtnoten();
    void foerdermassnahmen();
    void bkFaecher(bool nurFachlehrer);
    void sprachenfolgen();

    db::Connection *FConTessil;
    std::unique_ptr<db::Query> qryS, qryS_L, qryS_ZW, qryS_Kurse, qryS_TL;
    std::unique_ptr<db::Connection> FConZVQ;
    std::unique_ptr<db::Query> qryExp, qryLEx, qryBKFEx;
    QString FSchulform;
    int FSchulnr = 0;
    int FLehrer_ID = 0;
    QString FLehrerKuerzel;
    int FJahr = 0, FAbschnitt = 0, FAnzJGS_Jahr = 0, FAnzahlAbschnitte = 0;
    QString FDir, FSuffix, FFilename, FPassword, FFehler;
    int FCntRec = 0;
    QStringList slS, slS_Total;
};
