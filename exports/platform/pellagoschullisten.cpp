// The server's lists of schools and school authorities for the sync document's top groups.

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "exports/platform/pellagoinhalt.h"

namespace pellagoschullisten_detail {

// A column the list does not have reads as empty text, just like an empty field.
QString feld(db::Dataset &t, const char *name)
{
    db::Field *f = t.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

} // namespace pellagoschullisten_detail

// Without client or tables neither lookup is set. Otherwise both keep the bare pointers, so the
// two objects must outlive the returned structure.
TPellagoSchullisten PellagoSchullistenVomServer(rest::TTessilRESTHandler *client, rest::TDM_REST *tabellen)
{
    using pellagoschullisten_detail::feld;
    TPellagoSchullisten l;
    if (!client || !tabellen)
        return l;
    l.Schule = [client, tabellen](const QString &schulnr, QString &traegerNr, QString &kurzBez) {
        db::MemTable *t = tabellen->mtblKelvSchulen;
        // Each call fetches the list again and then searches it; on failure the output parameters
        // stay untouched.
        const bool ok = client->KelvSchulenHolen(*t) && t->locate(QStringLiteral("SchulNr"), schulnr);
        if (ok) {
            traegerNr = feld(*t, "SchultraegerNr");
            kurzBez = feld(*t, "KurzBez");
        }
        // Closed on success and failure alike, but only after the fields have been copied out.
        t->close();
        return ok;
    };
    l.Schultraeger = [client, tabellen](const QString &traegerNr, QString &abez1, QString &kurzBez,
                                        QString &art, QString &regSchl) {
        db::MemTable *t = tabellen->mtblSchultraeger;
        // The authority's number is looked up in the column SchulNr, as this list is keyed by that
        // name too.
        const bool ok = client->SchultraegerHolen(*t) && t->locate(QStringLiteral("SchulNr"), traegerNr);
        if (ok) {
            abez1 = feld(*t, "ABez1");
            kurzBez = feld(*t, "KurzBez");
            art = feld(*t, "ArtDerTraegerschaft");
            regSchl = feld(*t, "RegSchl");
        }
        t->close();
        return ok;
    };
    return l;
}
