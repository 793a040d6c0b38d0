// Handlers of the student list and the student detail queries.

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/datamodule/studentlist.h"

void TDM1::bindStudentHandlers()
{
    qrySchueler->beforeOpen = [this](db::Dataset &) {
        // SQLite has no MONTH/DAY; the provider's adjustment does the same for the list it opens.
        if (m_connection && m_connection->kind() == db::DriverKind::SQLite) {
            const QString adjusted = SchuelerListeSQLiteAnpassen(qrySchueler->sql());
            if (adjusted != qrySchueler->sql())
                qrySchueler->setSql(adjusted);
        }
        if (hooks.sendMessage) {
            QVariantMap values;
            for (const QString &name : qrySchueler->paramNames())
                values.insert(name, qrySchueler->param(name));
            hooks.sendMessage(3, QStringLiteral("3$") + qrySchueler->sql(), values);
            hooks.sendMessage(21, QStringLiteral("21$") + SchoolSettings().SchuelerListe, {});
        }
        SchoolSettings().SchuelerListe.clear();
    };
}
