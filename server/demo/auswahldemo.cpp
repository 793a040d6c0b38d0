/*
 * Adds two sites to the demo school, assigns the current term's classes to them and clones three
 * students under new names, marks and keys. writeSelectionData builds a SelectionWriter for a
 * single run, which does the sites first and the students second; the two steps share just the
 * connection and the term id. The student step reads its source sections, takes new keys and
 * passes both rows of a clone to copyRow. That helper asks the database for the column list, so
 * columns it is not told about are carried over unchanged.
 */
#include "server/demo/auswahldemo.h"

#include <QStringList>
#include <QVariantMap>

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class SelectionWriter : public DemoWriter
{
public:
    SelectionWriter(db::Connection &c, int term) : DemoWriter(c), m_term(term) {}

    void run()
    {
        sites();
        students();
    }

private:
    qint64 nextId(const char *table)
    {
        // COALESCE turns the NULL of an empty table into 0, so the first key is 1. The table name
        // is pasted into the statement because a placeholder cannot stand for a name; pass fixed
        // names here, not input.
        return m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM %1").arg(QLatin1String(table)))
            .toLongLong();
    }

    // Two sites; the current term's classes alternate between them in their order.
    void sites()
    {
        exec(QStringLiteral(
            "INSERT INTO EigeneSchule_Teilstandorte (AdrMerkmal, PLZ, Ort, Strassenname, HausNr, "
            "Bemerkung, Kuerzel) VALUES ('A', '52062', 'Kelvstadt', 'Schulstraße', '1', "
            "'Hauptgebäude', 'Haupt'), ('B', '52064', 'Kelvstadt', 'Am Anger', '12', "
            "'Nebenstelle', 'Anger')"));
        // The sort order decides the site, with Klasse breaking ties: the classes at positions 0,
        // 2 and 4 go to 'A', those at 1 and 3 to 'B'. The letters must match the AdrMerkmal values
        // inserted above.
        const QList<QVariantList> klassen = rows(
            QStringLiteral("SELECT ID FROM Klassen WHERE Schuljahresabschnitts_ID = ? ORDER BY Sortierung, "
                           "Klasse"),
            {m_term});
        for (int i = 0; i < klassen.size(); ++i)
            exec(QStringLiteral("UPDATE Klassen SET AdrMerkmal = ? WHERE ID = ?"),
                 {i % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B"), klassen[i][0]});
    }

    // Copies of active students of the current term with their current section: three with the
    // deletion mark, two of them without a birthplace.
    void students()
    {
        // From the last class of the term and with late names: they sort at the end of any list
        // that shows them.
        const QList<QVariantList> sections =
            rows(QStringLiteral(
                     "SELECT A.ID, A.Schueler_ID FROM SchuelerLernabschnittsdaten A JOIN Schueler S ON "
                     "S.ID = A.Schueler_ID JOIN Klassen K ON K.ID = A.Klassen_ID WHERE "
                     "A.Schuljahresabschnitts_ID = ? AND A.WechselNr = 0 AND S.Status = 2 AND S.Geloescht = "
                     "'-' ORDER BY K.Klasse DESC, A.ID"),
                 {m_term});
        // With fewer than eight matching sections no student is copied, while the site rows
        // written before stay. Past this check the three copies take the sections 0, 1 and 2, so
        // the modulo below does not wrap.
        if (sections.size() < 8)
            return;
        struct Copy
        {
            int status;
            const char *geloescht, *name;
            bool ohneGeburtsort;
        };
        const Copy copies[] = {
            {6, "+", "Weggang", true}, {8, "+", "Altmann", false}, {0, "+", "Irrtum", true}};
        // Both keys are read once and then counted up in the loop. With 500 as the highest student
        // id, the copies get 501, 502 and 503.
        qint64 studentId = nextId("Schueler");
        qint64 sectionId = nextId("SchuelerLernabschnittsdaten");
        const int n = int(sizeof(copies) / sizeof(copies[0]));
        for (int i = 0; i < n; ++i) {
            const Copy &c = copies[i];
            const QVariantList &source = sections[i % int(sections.size())];
            const qint64 id = studentId++;
            // Only what must differ from the source is listed. The GU_ID and the school e-mail
            // address are built from the new id, so the copies do not share them with their source
            // or with one another.
            QVariantMap changes{
                {QStringLiteral("ID"), id},
                {QStringLiteral("GU_ID"), QStringLiteral("DEMO-AUSWAHL-%1").arg(id)},
                {QStringLiteral("Name"), QString::fromUtf8(c.name)},
                {QStringLiteral("Status"), c.status},
                {QStringLiteral("Geloescht"), QString::fromLatin1(c.geloescht)},
                {QStringLiteral("SchulEmail"), QStringLiteral("schueler%1@example.de").arg(id)}};
            // The invalid QVariant is bound as NULL. Without an entry in the map the copy would
            // keep the birthplace of its source.
            if (c.ohneGeburtsort)
                changes.insert(QStringLiteral("Geburtsort"), QVariant());
            // The student row goes in first, because the section row below refers to its id.
            copyRow("Schueler", source[1].toLongLong(), changes);
            copyRow("SchuelerLernabschnittsdaten", source[0].toLongLong(),
                    {{QStringLiteral("ID"), sectionId++},
                     {QStringLiteral("Schueler_ID"), id},
                     {QStringLiteral("SumFehlStd"), 0},
                     {QStringLiteral("SumFehlStdU"), 0}});
        }
    }

    // A row copied with some columns set anew; the names come from the database's description.
    void copyRow(const char *table, qint64 sourceId, const QVariantMap &changes)
    {
        const QString t = QLatin1String(table);
        QStringList names, selects;
        QVariantList params;
        for (const db::ColumnInfo &c : m_c.columns(t)) {
            names << c.name;
            // A changed column becomes a placeholder and its value joins the parameters in the
            // same pass, which keeps both in column order. The other columns select themselves
            // from the source row.
            const auto it = changes.constFind(c.name);
            if (it != changes.constEnd()) {
                selects << QStringLiteral("?");
                params << *it;
            } else {
                selects << c.name;
            }
        }
        // The id is added last because the WHERE placeholder follows those of the select list.
        params << sourceId;
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE ID = ?")
                 .arg(t, names.join(QStringLiteral(", ")), selects.join(QStringLiteral(", "))),
             params);
    }

    int m_term;
};

} // namespace

void writeSelectionData(db::Connection &connection, int currentTermId, quint32 seed)
{
    Q_UNUSED(seed); // the rows are fixed
    SelectionWriter(connection, currentTermId).run();
}

} // namespace ovrak::demo
