#pragma once

// The certificate columns of the text export: for one school-year section, the header and per
// student the section values and, for every active subject, the chosen subject details.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "exchange/textexport/textexporteinstellungen.h"

namespace db {
class Connection;
}

enum TFachDetail {
    fdFachKrz,
    fdZeugnisBez,
    fdKursart,
    fdEpochenU,
    fdNote,
    fdVorherAbgeschlossenIn,
    fdKurs,
    fdFachBemerkung,
    fdMahnung
};
enum TAbschnittDetail {
    adVersetzung,
    adZeugnisDatum,
    adKonferenzdatum,
    adFolgeklasse,
    adAbschluss,
    adAbschlussBeruf,
    adZeugnisBemerkung,
    adKopfNoten,
    adFehlStd,
    adASV,
    adAUE
};
using TFachDetails = QList<TFachDetail>;         // a set: order has no meaning
using TAbschnittDetails = QList<TAbschnittDetail>;

struct TFachRec
{
    int Fach_ID = 0;
    QString FachKrz, ZeugnisBez;
    bool Aktiv = true;
    QString Kursart, Kurs, KursZeugnisBez, Note, FachBemerkung, VorherAbgeschlossenIn, EpochenUnterricht;
    bool Belegt = false;
    QString Mahnung;
};
using TFachRecArray = QList<TFachRec>;

class TZeugnisExpOrt
{
public:
    // The queries run on `con`; reads only.
    explicit TZeugnisExpOrt(db::Connection *con);
    ~TZeugnisExpOrt();
    TZeugnisExpOrt(const TZeugnisExpOrt &) = delete;
    TZeugnisExpOrt &operator=(const TZeugnisExpOrt &) = delete;

    int SJA_ID = 0;
    QString Schueler_IDs; // comma-separated student IDs
    QString TextQuote = QStringLiteral("\"");
    QString Separator = QStringLiteral(";");
    TFachDetails FachDetails;
    TAbschnittDetails AbschnittDetails;
    bool AlsPunkte = false;
    bool NoteAlsText = false;
    bool NurZeugnisRelevant = true;
    bool MitTEndenz = false;
    QString ValueTrue = QStringLiteral("Ja"), ValueFalse = QStringLiteral("Nein");
    QString Schulform;
    bool DateInQuota = false;
    QString DateFormat = QStringLiteral("DD.MM.YYYY");
    TFachRecArray Faecher;
    QStringList *SelectList = nullptr; // receives the subjects' abbreviations, when set

    int Anzahl() const;
    int AnzahlAktiv() const;

    // Every option above from export settings (separator, delimiter, date format and words from
    // the general part, the rest from the certificate part; details by their display names).
    void Einstellen(const TTextExportEinstellungen &einstellungen, const QString &schulform);
    // Fills Faecher (and SelectList); false with Fehler() when the subjects cannot be read, e.g.
    // for an empty student list.
    bool FaecherListeHolen();
    // Prepares the per-student reads of SJA_ID; false with Fehler().
    bool Initialisieren();
    QString Header() const;
    QString ZeugnisDaten(int schuelerId);
    QString Fehler() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
