// The school-authority export docked in its mode: the dialog gets the main student list, the
// own school's number, the signed-in user's rights, the main window's progress bar and the mail.

#include "core/db/connection.h"
#include "exchange/schultraegerexportdialog.h"
#include "mainwindow/modusumgebung.h"
#include "students/schueler.h"

namespace schultraegermodus {

TSchultraegerUmgebung umgebung(QWidget *fenster)
{
    TSchultraegerUmgebung u;
    u.schuelerAbfrage = [] { return modusumgebung::SchuelerListenAbfrage(); };
    u.schuelerIDs = [] {
        QList<qint64> ids;
        db::ResultSet rs;
        db::Connection *c = modusumgebung::Verbindung();
        const TSQLMitWerten a = modusumgebung::SchuelerListenAbfrage();
        if (c && !a.sql.isEmpty() && c->select(a.sql, rs, a.werte))
            for (const QVariantList &r : rs.rows)
                ids << r.value(rs.indexOf(QStringLiteral("ID"))).toLongLong();
        return ids;
    };
    u.schuelerZeilen = [] { return modusumgebung::SchuelerZeilen(modusumgebung::SchuelerListenAbfrage()); };
    u.schulnr = modusumgebung::SchulnrDerDatenbank;
    u.darf = modusumgebung::Darf;
    u.mailVorbereiten = SchultraegerMailVorbereiten;
    u.progress = modusumgebung::Fortschrittsbalken(fenster);
    return u;
}

class ModusFormular : public TAngedocktesFormular<TFrm_SchultraegerExport>
{
public:
    explicit ModusFormular(const TModusKontext &k)
        : TAngedocktesFormular(
              std::make_unique<TFrm_SchultraegerExport>(modusumgebung::Verbindung(), umgebung(k.fenster)))
    {
    }
};

} // namespace schultraegermodus

TESSIL_MODUS_FORMULAR(TFrm_SchultraegerExport, schultraegermodus::ModusFormular);
