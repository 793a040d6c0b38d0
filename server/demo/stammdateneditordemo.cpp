/*
 * Assigns report templates to four certificate kinds, so that the editor for these assignments has
 * rows to show. The visible grade levels are read first, and each assignment is then tied to
 * either the first or the last of them by a flag in a fixed table.
 */
#include "server/demo/stammdateneditordemo.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class MasterDataEditorWriter : public DemoWriter
{
public:
    explicit MasterDataEditorWriter(db::Connection &c) : DemoWriter(c) {}

    void write()
    {
        // The first and the last visible grade level carry the term and the leaving certificates.
        const QList<QVariantList> jg = rows(QStringLiteral(
            "SELECT ID FROM EigeneSchule_Jahrgaenge WHERE Sichtbar = '+' ORDER BY Sortierung, ID"));
        // Without a visible level both values stay null and the assignments are stored with no
        // grade level. With a single visible level, first and last are the same.
        const QVariant erster = jg.isEmpty() ? QVariant() : jg.first().at(0);
        const QVariant letzter = jg.isEmpty() ? QVariant() : jg.last().at(0);
        struct Zuordnung
        {
            const char *beschreibung, *gruppe, *zeugnisart, *vorlage;
            int abschlussArt;
            bool letzterJahrgang;
        } const zuordnungen[] = {
            {"Halbjahreszeugnis", "Zeugnisse", "HJ", "Zeugnis.rtm", 0, false},
            {"Jahreszeugnis mit Versetzungsvermerk", "Zeugnisse", "JV", "Zeugnis.rtm", 0, false},
            {"Abgangszeugnis", "Abgang", "AZO", "Zeugnis.rtm", 2, true},
            {"Abschlusszeugnis", "Abgang", "AB", "Zeugnis.rtm", 1, true},
        };
        // The flag letzterJahrgang decides the level: the two term certificates go to the first
        // one, the leaving and final certificates to the last.
        for (const Zuordnung &z : zuordnungen)
            exec(QStringLiteral(
                     "INSERT INTO ZuordnungReportvorlagen (Beschreibung, Gruppe, Jahrgang_ID, AbschlussArt, "
                     "Zeugnisart, ReportVorlage) VALUES (?, ?, ?, ?, ?, ?)"),
                 {QString::fromUtf8(z.beschreibung), QString::fromUtf8(z.gruppe),
                  z.letzterJahrgang ? letzter : erster, z.abschlussArt, QString::fromUtf8(z.zeugnisart),
                  QString::fromUtf8(z.vorlage)});
    }
};

} // namespace

void writeMasterDataEditorData(db::Connection &connection)
{
    MasterDataEditorWriter(connection).write();
}

} // namespace ovrak::demo
