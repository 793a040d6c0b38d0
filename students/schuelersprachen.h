#pragma once

// Language sequence (SchuelerSprachenfolge) and language assessment exams (SchuelerSprachpruefungen
// with IstFeststellungspruefung 1) of the current student. The grid edits a memory-table mirror
// in which several flag columns of a row appear as one value (the certificate as reference level,
// the replaced compulsory language as "Ersetzt"); the objects fill the mirror and write its
// changes back to the table.

#include <QPointer>
#include <QString>

#include "core/db/memtable.h"
#include "students/schuelerabhaengigedaten.h"

// The mirror's tag while it is being filled: its posts do not reach the table then.
constexpr int kSpiegelFuellen = 100;
int SpiegelTag(const db::Dataset *mirror);
void setSpiegelTag(db::Dataset *mirror, int tag);

class TSchuelerSpiegelDaten : public TSchuelerAbhaengigeDaten
{
public:
    explicit TSchuelerSpiegelDaten(db::Query *query);
    ~TSchuelerSpiegelDaten() override;

    // The detail module owns the mirror; it may go first at program end.
    QPointer<db::MemTable> FMemTable;
    void setMemTable(db::MemTable *mirror) { FMemTable = mirror; }

    // Loads the student's rows and fills the mirror when one is attached.
    void Lese_Daten(qint64 S_ID) override;
    // Writes the mirror row in edit or insert state back to the table.
    void DatenSpeichern() { speichern(); }
    void DoBeforeClose() override;

protected:
    // The compound value of the current query row into the current mirror row.
    virtual void zusammenfassen(db::Dataset &query, db::Dataset &mirror) = 0;
    // The flag columns of the query row from the mirror row's compound value.
    virtual void aufteilen(db::Dataset &mirror, db::Dataset &query) = 0;
    // After writing back a row: refill the mirror and abort its post silently (true).
    virtual bool nachSchreiben(bool eingefuegt, const QVariant &id) = 0;
    virtual void nachBlaettern() {}
    void fuellen();

private:
    // True when the mirror's post is to end without storing its row.
    bool speichern();
    void spiegelLoeschen();
    void hooksSetzen();
    bool m_hookPost = false, m_hookDelete = false, m_hookScroll = false;
};

class TSchuelerSprachenfolge : public TSchuelerSpiegelDaten
{
public:
    using TSchuelerSpiegelDaten::TSchuelerSpiegelDaten;

protected:
    void zusammenfassen(db::Dataset &query, db::Dataset &mirror) override;
    void aufteilen(db::Dataset &mirror, db::Dataset &query) override;
    bool nachSchreiben(bool eingefuegt, const QVariant &id) override;
    void nachBlaettern() override;
};

class TSchuelerSprachpruefungenFSP : public TSchuelerSpiegelDaten
{
public:
    using TSchuelerSpiegelDaten::TSchuelerSpiegelDaten;

protected:
    void zusammenfassen(db::Dataset &query, db::Dataset &mirror) override;
    void aufteilen(db::Dataset &mirror, db::Dataset &query) override;
    bool nachSchreiben(bool eingefuegt, const QVariant &id) override;
};
