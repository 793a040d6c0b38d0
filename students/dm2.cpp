#include "students/dm2.h"

#include "core/datamodule/datenmodulabfragen.h"
#include "core/datamodule/dm1.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/util/startmodules.h"

TDM2 *DM2 = nullptr;

namespace {

using QueryMember = TDMQuery *TDM2::*;

struct QueryDef
{
    QueryMember member;
    const char *name;
    const char *sql;
    const char *table;
    const char *keyFields; // nullptr: the table's key
};

const QueryDef kQueries[] = {
    {&TDM2::qrySchweRPunkt, "qrySchweRPunkt", "SELECT * FROM K_Schwerpunkt", "K_Schwerpunkt", nullptr},
    {&TDM2::qryZertifikate, "qryZertifikate", "select * from K_Zertifikate", "K_Zertifikate", nullptr},
    {&TDM2::qryEigeneSchule_Faecher, "qryEigeneSchule_Faecher", "select * from EigeneSchule_Faecher",
     "EigeneSchule_Faecher", nullptr},
    // Its users set their own text; this one serves until they do.
    {&TDM2::qryAlleFaecher, "qryAlleFaecher",
     "select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher order by FachKrz", "EigeneSchule_Faecher",
     nullptr},
    {&TDM2::qryEigeneSchule_Kursart, "qryEigeneSchule_Kursart", "SELECT * FROM EigeneSchule_Kursart",
     "EigeneSchule_Kursart", nullptr},
    {&TDM2::qryKurse, "qryKurse", "select * from Kurse", "Kurse", nullptr},
    {&TDM2::qryLookupKurse, "qryLookupKurse", "select ID, KurzBez from Kurse", "Kurse", nullptr},
    {&TDM2::qryStdTafel_Fach, "qryStdTafel_Fach", "SELECT * FROM Stundentafel_Faecher",
     "Stundentafel_Faecher", nullptr},
    {&TDM2::qryStundentafel, "qryStundentafel", "SELECT * FROM Stundentafel", "Stundentafel", nullptr},
    // The text files have no ID column: a row is known by its text number. (The table is
    // K_Textdateien; the shorter spelling names no table of the school database.)
    {&TDM2::qryTextDateien, "qryTextDateien", "SELECT * FROM K_Textdateien", "K_Textdateien", "Text_ID"},
};

} // namespace

TDM2::TDM2(db::Connection *connection, QObject *parent) : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DM2"));
    for (const QueryDef &def : kQueries) {
        auto *q = new TDMQuery(m_connection, this);
        q->setObjectName(QString::fromLatin1(def.name));
        q->setSql(QString::fromLatin1(def.sql));
        q->setUpdateTable(QString::fromLatin1(def.table));
        if (def.keyFields)
            q->setKeyFields(QString::fromLatin1(def.keyFields));
        q->setEmptyAsNull(true);
        this->*def.member = q;
        m_queries.append(q);
        DatenmodulObjektSetzen(q->objectName(), q);
    }
    mdKursartAllg = new db::MemTable(this);
    mdKursartAllg->setObjectName(QStringLiteral("mdKursartAllg"));
    mdKursartAllg->addField(QStringLiteral("InternKrz"), db::FieldType::String, 20);
    mdKursartAllg->addField(QStringLiteral("Bezeichnung"), db::FieldType::String, 120);
    mdKursartAllg->addField(QStringLiteral("KursartAllg"), db::FieldType::String, 5);
    mdKursartAllg->addField(QStringLiteral("KursartNum"), db::FieldType::String, 2);
    DatenmodulObjektSetzen(mdKursartAllg->objectName(), mdKursartAllg);
}

TDM2::~TDM2()
{
    for (TDMQuery *q : std::as_const(m_queries))
        DatenmodulObjektEntfernen(q->objectName(), q);
    DatenmodulObjektEntfernen(mdKursartAllg->objectName(), mdKursartAllg);
}

TDM2 *createDM2(db::Connection *connection)
{
    if (DM2)
        return DM2;
    if (!connection && DM1)
        connection = DM1->connection();
    if (!connection && dmProvider)
        connection = &dmProvider->conTessil;
    DM2 = new TDM2(connection);
    return DM2;
}

void freeDM2()
{
    delete DM2;
    DM2 = nullptr;
}

TESSIL_START_MODULE(
    "TDM2", [] { createDM2(); }, freeDM2);
