#include "server/demo/notenmoduldemo.h"

#include <stdexcept>

#include "core/db/connection.h"

namespace ovrak::demo {

namespace {

void notenmodulExec(db::Connection &c, const QString &sql, const QVariantList &params = {})
{
    if (!c.execute(sql, params))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(sql, c.lastErrorText()).toStdString());
}

} // namespace

void writeGradeModuleData(db::Connection &c)
{
    db::ResultSet rs;
    if (!c.select(QStringLiteral("SELECT ID, Kuerzel FROM K_Lehrer WHERE Sichtbar = ? ORDER BY ID"), rs,
                  {QStringLiteral("+")}))
        throw std::runtime_error(c.lastErrorText().toStdString());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QVariantList &r = rs.rows[i];
        if (i + 1 == rs.rows.size()) {
            notenmodulExec(
                c, QStringLiteral("UPDATE K_Lehrer SET Email = NULL, EMailDienstlich = NULL WHERE ID = ?"),
                {r.value(0)});
        } else if (i % 5 != 4) {
            notenmodulExec(c, QStringLiteral("UPDATE K_Lehrer SET Email = ? WHERE ID = ?"),
                           {r.value(1).toString().toLower() + QStringLiteral("@privat.tessil-demo.example"),
                            r.value(0)});
        }
    }
    const QString app = QStringLiteral("Tessil3000");
    const QString key = QString::fromLatin1(kNotenmodulDownloadSchluessel);
    notenmodulExec(
        c, QStringLiteral("DELETE FROM Client_Konfiguration_Global WHERE AppName = ? AND Schluessel = ?"),
        {app, key});
    notenmodulExec(
        c,
        QStringLiteral(
            "INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) VALUES (?, ?, ?)"),
        {app, key, QStringLiteral("https://www.tessil-demo.example/notenmodul")});
}

} // namespace ovrak::demo
