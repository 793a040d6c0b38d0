/*
 * Creates an administrator group holding the administrator accounts and a teachers' group with
 * three rights but no members. Everything happens in one call of write(), and the memberships are
 * taken from the accounts present at that moment, so later accounts are not added.
 */
#include "server/demo/benutzerdemo.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class UserAdminGroups : public DemoWriter
{
public:
    explicit UserAdminGroups(db::Connection &c) : DemoWriter(c) {}

    void write()
    {
        const int admin = nextGroupId();
        exec(QStringLiteral("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (?, ?, 1)"),
             {admin, QStringLiteral("Administrator")});
        exec(QStringLiteral("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) "
                            "SELECT ?, ID FROM Benutzer WHERE IstAdmin = 1"),
             {admin});
        // The key must be read after the first group is inserted; read earlier, it would equal the
        // administrator group's key.
        const int lehrkraefte = nextGroupId();
        exec(QStringLiteral("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (?, ?, 0)"),
             {lehrkraefte, QStringLiteral("Lehrkräfte")});
        // Reading students, grades and courses, as the subject teachers of the demo.
        for (int right : {11, 21, 31})
            exec(QStringLiteral(
                     "INSERT INTO BenutzergruppenKompetenzen (Gruppe_ID, Kompetenz_ID) VALUES (?, ?)"),
                 {lehrkraefte, right});
    }

private:
    int nextGroupId()
    {
        const QList<QVariantList> r = rows(QStringLiteral("SELECT MAX(ID) FROM Benutzergruppen"));
        // MAX over an empty table gives one row with NULL, which toInt turns into 0, so numbering
        // starts at 1.
        return (r.isEmpty() ? 0 : r.first().value(0).toInt()) + 1;
    }
};

} // namespace

void writeUserAdminGroups(db::Connection &c)
{
    UserAdminGroups(c).write();
}

} // namespace ovrak::demo
