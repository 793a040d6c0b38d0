#pragma once

// The kinds of data-protection consent (table K_Datenschutz), each asked of students ("S") or of
// teachers ("L"); every student and every teacher keeps one consent row per kind of his group.

#include <QString>
#include <memory>

#include "core/tableobjects/basisobjekt.h"

namespace db {
class Connection;
}

namespace masterdata {
class TLoeschTransaktion;
}

// The missing consent rows of one person (students "-", teachers 0); the number added, -1 on failure.
int DatenschutzSchuelerZeilenAnlegen(db::Connection *connection, qint64 Schueler_ID);
int DatenschutzLehrerZeilenAnlegen(db::Connection *connection, qint64 Lehrer_ID);

class TDatenschutz : public TBasisObjekt
{
public:
    explicit TDatenschutz(db::Query *query = nullptr);
    ~TDatenschutz() override;

    void PopulateEinzelSchuelerRecords(qint64 Schueler_ID);
    void PopulateEinzelLehrerRecords(qint64 Lehrer_ID);
    // The missing rows of all students or all teachers, under the wait window.
    void SchuelerDatenAktualisieren();
    void LehrerDatenAktualisieren();

    void DoNewRecord() override;
    void DoBeforePost() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    void aktualisieren(bool schueler);
    std::shared_ptr<masterdata::TLoeschTransaktion> m_loeschTransaktion;
};

TDatenschutz *DatenschutzObjekt();
