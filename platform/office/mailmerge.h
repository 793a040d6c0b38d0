#pragma once

// Mail merge into Word documents without a word processor: a .docx template's merge fields (the
// simple <w:fldSimple> form and the complex begin/instr/separate/end form) are filled from a list
// of records, one copy of the body per record, the copies separated by section breaks (new page)
// that repeat the template's own page setup. The result is written in one go to the target path
// and is not opened. Field names are matched without regard to case, as the word processor does;
// a field that no column names stays empty and is listed. Line breaks of a value become line
// breaks in the document.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace office {

struct TSerienbriefDaten
{
    QStringList Felder;             // column names
    QList<QStringList> Datensaetze; // one value per column, in column order
};

class TSerienbriefVorlage
{
public:
    TSerienbriefVorlage();
    ~TSerienbriefVorlage();
    TSerienbriefVorlage(const TSerienbriefVorlage &) = delete;
    TSerienbriefVorlage &operator=(const TSerienbriefVorlage &) = delete;

    // Reads and prepares the template; false with Fehler() for a file that is no .docx document.
    bool Laden(const QString &vorlage);
    // The merge field names of the body, in order of first appearance.
    QStringList Feldnamen() const;
    // Writes the merged document (replacing an existing file only when all went well).
    bool Erzeugen(const TSerienbriefDaten &daten, const QString &ziel);
    // Fields of the template that no column of the last merge named.
    QStringList UnbekannteFelder() const;
    QString Fehler() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One call: template, records, target. False with *fehler on any failure; no file is left then.
bool SerienbriefErzeugen(const QString &vorlage, const TSerienbriefDaten &daten, const QString &ziel,
                         QString *fehler = nullptr);

} // namespace office
