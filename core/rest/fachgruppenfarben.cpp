/*
 * Copies colours from ini text into the subject group table of DM_REST, finding each row by number
 * with the table's own cursor.
 */
#include "core/rest/fachgruppenfarben.h"

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/inifile.h"

namespace rest {

int FachgruppenFarbenSetzen(const QString &iniText)
{
    if (!DM_REST || !DM_REST->mtblFachgruppen->isActive())
        return 0;
    util::IniFile ini;
    ini.setText(iniText);
    const QString section = QStringLiteral("Farben");
    if (!ini.sectionExists(section))
        return 0;
    db::MemTable *groups = DM_REST->mtblFachgruppen;
    db::Field *kuerzel = groups->findField(QStringLiteral("kuerzel"));
    db::Field *farbe = groups->findField(QStringLiteral("fg_farbe"));
    if (!kuerzel || !farbe)
        return 0;
    int coloured = 0;
    for (const auto &[key, value] : ini.sectionValues(section)) {
        bool keyOk = false;
        const int group = key.trimmed().toInt(&keyOk);
        bool valueOk = false;
        const int colour = value.trimmed().toInt(&valueOk);
        if (!keyOk || !valueOk || colour <= 0)
            continue;
        for (groups->first(); !groups->eof(); groups->next()) {
            bool ok = false;
            // Both sides compare as numbers, so key "07" finds kuerzel "7"; text that is no number
            // converts to 0 and would match key 0 without the ok test.
            if (kuerzel->asString().trimmed().toInt(&ok) != group || !ok)
                continue;
            // The first failing step ends the chain, and the row is then cancelled and not
            // counted.
            if (groups->edit() && farbe->setValue(colour) && groups->post())
                ++coloured;
            else
                groups->cancel();
            break;
        }
    }
    // The caller's row position is not restored.
    groups->first();
    return coloured;
}

} // namespace rest
