#pragma once

// Runs the lower-secondary prognosis for one student over the caller's subject rows: maps every
// row onto a prognosis subject (or one of three extra slots), runs the calculation and returns
// the result text, the report as lines and the names of the re-examination subjects for the next
// higher qualification. Reads no database itself.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "rules/prognose.h"

namespace db {
class Dataset;
}

namespace rules {

// One certificate subject of the what-if working table.
struct PrognoseFachZeile
{
    QString fachIntern, fach, fachName, kursart, note, fachgruppe;
};

// The caller's subject rows, read one at a time by column name (columns "Fach", "Note",
// "Kursart", "FachIntern", "Fachgruppe", "FachName").
class PM2Zeilen
{
public:
    virtual ~PM2Zeilen() = default;
    virtual bool ersteZeile() = 0;                          // false when there is no row
    virtual bool naechsteZeile() = 0;                       // false past the last row
    virtual QVariant wert(const QString &spalte) const = 0; // invalid when the column is missing
    // The value as text (empty when null or missing) and whether it is null; rows held as texts
    // answer without a QVariant.
    virtual QString text(const QString &spalte) const;
    virtual bool istNull(const QString &spalte) const;
    virtual void steuerungAus() {}                          // a shown table need not repaint during the walk
    virtual void steuerungEin() {}
    // The rows as texts where they are held so, none of them with a null grade; null otherwise.
    virtual const std::vector<PrognoseFachZeile> *alleZeilen() const = 0;
};

// The rows of a data set, such as the what-if dialog's table.
class DatasetZeilen : public PM2Zeilen
{
public:
    explicit DatasetZeilen(db::Dataset &ds) : m_ds(ds) {}
    bool ersteZeile() override;
    bool naechsteZeile() override;
    QVariant wert(const QString &spalte) const override;
    const std::vector<PrognoseFachZeile> *alleZeilen() const override { return nullptr; }
    void steuerungAus() override;
    void steuerungEin() override;

private:
    db::Dataset &m_ds;
};

class TPM2Wrapper
{
public:
    // The rows are not owned.
    TPM2Wrapper(PM2Zeilen *ds, bool use_html);
    // Over a data set (the wrapper keeps its own adapter; the data set is not owned).
    TPM2Wrapper(db::Dataset *ds, bool use_html);
    ~TPM2Wrapper();

    void Ausfuehren();
    QString PM2Fach(const QString &tessil_fach) const;
    QString PM2Fachgruppe(const QString &tessil_fach) const;

    QString Ergebnis() const { return FErgebnis; }
    QStringList EinzelProtokoll() const { return FEinzelProtokoll; }
    QString NPFaecher() const { return FNPFaecher; }
    tPrognoseBerechnung &PrognoseBerechnung() { return *FPrognoseBerechnung; }

    QString Nachname() const { return FNachname; }
    void setNachname(const QString &v) { FNachname = v; }
    QString Vorname() const { return FVorname; }
    void setVorname(const QString &v) { FVorname = v; }
    QString Jahrgang() const { return FJahrgang; }
    void setJahrgang(const QString &v) { FJahrgang = v; }
    QString Klasse() const { return FKlasse; }
    void setKlasse(const QString &v) { FKlasse = v; }
    QString GesamtnoteGS() const { return FGesamtnoteGS; }
    void setGesamtnoteGS(const QString &v) { FGesamtnoteGS = v; }
    QString GesamtnoteNW() const { return FGesamtnoteNW; }
    void setGesamtnoteNW(const QString &v) { FGesamtnoteNW = v; }
    QString PruefOrdnung() const { return FPruefOrdnung; }
    void setPruefOrdnung(const QString &v) { FPruefOrdnung = v; }
    bool AutoCalcLBN() const { return FAutoCalcLBN; }
    void setAutoCalcLBN(bool v) { FAutoCalcLBN = v; }
    void setFullDokuMode(bool v) { FPrognoseBerechnung->setFullDokuMode(v); }

private:
    void FaecherUebernehmen();
    bool FachNoteSetzen(const QString &fk, const QString &note, const QString &niveau);
    void ZusaetzlicheFSSetzen(const QString &ef);

    std::unique_ptr<tPrognoseBerechnung> FPrognoseBerechnung;
    std::unique_ptr<PM2Zeilen> m_eigeneZeilen;
    QStringList FEinzelProtokoll;
    QString FErgebnis;
    PM2Zeilen *FDataset = nullptr;
    QString FNachname, FVorname, FJahrgang, FKlasse;
    QString FGesamtnoteGS, FGesamtnoteNW;
    QStringList FTessilFaecher, FTessilFachKrz, FPM2Faecher, FStatKrzDoppelt, FStatKrz, FEF;
    QString FNPFaecher;
    QString FPruefOrdnung;
    bool FAutoCalcLBN = true;
};

} // namespace rules
