#pragma once

// The optional plug-in libraries of the program folder: course planning, prognosis, conference
// dialog, the examination-result exports, Ardune, Vantrel and the accident-insurance report. Each
// role has one fixed file name; a library is loaded on the first call of one of its operations and
// only by its absolute path in the program folder, and only when it is a regular file that group
// and others cannot write. A library that cannot be used is named once in the log and its
// operations do nothing. Connection texts handed to a plug-in are never logged.
//
// The entry points are extern "C" with UTF-8 zero-terminated texts (16-bit for "StArteGUV"):
//   void KursPlanOeffnen(const char *jahrgang, int abschnitt, const char *blockungsverzeichnis,
//                        int schuelerID, bool forceShow);
//   void KursPlanSchliessen(void);
//   void Prognos_Init(void);
//   void Prognos_FachNote(const char *statKrz, const char *kursart, const char *note);
//   void Prognos_LernbereichsNote(const char *lernbereich, const char *note);
//   const char *Prognos_Ergebnis(void);
//   void KonferenzDialog(const char *dbConnStr, const char *internConnStr, const char *groupDir,
//                        int schulnummer);
//   void ExpOrtAbiturErgebnisse / ExpOrtZP10 / ExpOrtArdune(const char *dbConnStr,
//                        const char *groupDir, int schulnummer);
//   void ExpOrtVantrel(const char *dbConnStr, const char *groupDir, const char *sqlText, int schulnummer);
//   void StArteGUV(const char16_t *dbConnStr, const char16_t *groupDir, int schuelerID);

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

class QLibrary;

enum class TPlugin { Kurs, Prognos, Konferenz, AbiturExpOrt, ZP10ExpOrt, ArduneExpOrt, VantrelExpOrt, GUV };

class TTessilDLLHandler
{
public:
    // programmOrdner empty: the program's folder.
    explicit TTessilDLLHandler(const QString &programmOrdner = QString());
    // Free: "KursPlanSchliessen" first, then every loaded library unloaded in role order.
    ~TTessilDLLHandler();
    TTessilDLLHandler(const TTessilDLLHandler &) = delete;
    TTessilDLLHandler &operator=(const TTessilDLLHandler &) = delete;

    // The fixed file name of a role, e.g. "libtessil-kursplan.so".
    static QString Dateiname(TPlugin rolle);

    QString Blockungsverzeichnis() const { return FBlockungsverzeichnis; }
    void setBlockungsverzeichnis(const QString &v) { FBlockungsverzeichnis = v; }

    bool KursAktiv() const { return aktiv(TPlugin::Kurs); }
    bool PrognosAktiv() const { return aktiv(TPlugin::Prognos); }
    bool KonferenzDialogAktiv() const { return aktiv(TPlugin::Konferenz); }
    bool AbiturExpOrtAktiv() const { return aktiv(TPlugin::AbiturExpOrt); }
    bool ZP10ExpOrtAktiv() const { return aktiv(TPlugin::ZP10ExpOrt); }
    bool ArduneExpOrtAktiv() const { return aktiv(TPlugin::ArduneExpOrt); }
    bool VantrelExpOrtAktiv() const { return aktiv(TPlugin::VantrelExpOrt); }
    // Never set: the report has no caller.
    bool GUVAktiv() const { return aktiv(TPlugin::GUV); }

    void KursplanOeffnen(const QString &jahrgang, int abschnitt, qint64 schuelerID, bool forceShow);
    void PrognosInit();
    void PrognoSFachNote(const QByteArray &statKrz, const QByteArray &kursart, const QByteArray &note);
    void PrognosLernbereichsNote(const QByteArray &lernbereich, const QByteArray &note);
    QByteArray Prognosergebnis();
    void KonferenzdialogZeigen(const QString &dbConnStr, const QString &internConnStr, const QString &groupDir,
                               int schulnummer);
    void AbiturErgebnisseExpOrtieren(const QString &dbConnStr, const QString &groupDir, int schulnummer);
    void ZP10ErgebnisseExpOrtieren(const QString &dbConnStr, const QString &groupDir, int schulnummer);
    void ArduneExpOrtieren(const QString &dbConnStr, const QString &groupDir, int schulnummer);
    void VantrelExpOrtieren(const QString &dbConnStr, const QString &groupDir, const QString &sqlText,
                            int schulnummer);
    void GUVStArten(const QString &dbConnStr, const QString &groupDir, int schuelerID);

    // Whether the role's library is loaded now (tests).
    bool Geladen(TPlugin rolle) const;

private:
    static constexpr int kRollen = 8;
    bool aktiv(TPlugin r) const { return FAktiv[size_t(r)]; }
    // The entry point of the role's library, loading it first; nullptr when unusable.
    void *eintrag(TPlugin rolle, const char *name);
    void fehler(TPlugin rolle, const QString &text);

    QString FTessilPfad;
    QString FBlockungsverzeichnis;
    std::array<bool, kRollen> FAktiv{};
    std::array<std::unique_ptr<QLibrary>, kRollen> FHandles;
    std::array<bool, kRollen> FGemeldet{};
};

// The handler of the program run (nullptr until first used).
TTessilDLLHandler *TessilDLLHandler();
// Creates it on first use.
TTessilDLLHandler &TessilDLLHandlerErzeugen();
void TessilDLLHandlerFreigeben();
