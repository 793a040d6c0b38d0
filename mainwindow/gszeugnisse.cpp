// The primary-school certificate dialog of the print page's two actions, and its settings: loaded
// from the administration server at sign-in into the settings' ini store, written back on OK.

#include "mainwindow/gszeugnisse.h"

#include <QApplication>
#include <algorithm>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "exports/certificates/gszeugnisdaten.h"
#include "exports/certificates/gszeugniszuordnung.h"
#include "mainwindow/startprozesse.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace mainwindow {

void GSZeugnisEinstellungenLaden()
{
    if (TessilSettings && rest::RESTHandler)
        gszeugnis::EinstellungenVomServerLaden(*rest::RESTHandler, TessilSettings->memini());
}

TGSZeugnisStand GSZeugnisStand(const util::IniFile &ini)
{
    TGSZeugnisStand stand = ini.sectionValues(QStringLiteral("GS-Zeugnis"));
    std::sort(stand.begin(), stand.end());
    // Two rows may share class and grade level (one per half-year): read as rows, not as keys.
    TGSZeugnisStand zeilen;
    for (const TGSZeugnisZuordnung &z : gszeugnis::ZuordnungenLesen(ini))
        zeilen << qMakePair(z.Klasse + QLatin1Char(';') + z.Jahrgang,
                            QStringList{z.ZeugnisDatei, z.ZeugnisName, QString::number(z.Halbjahr)}.join(
                                QLatin1Char(';')));
    std::sort(zeilen.begin(), zeilen.end());
    return stand << qMakePair(QStringLiteral("[ZUORDNUNGEN]"), QString()) << zeilen;
}

} // namespace mainwindow

namespace gszeugnisse_detail {

QHash<QString, QString> versetzungsvermerke()
{
    QHash<QString, QString> v;
    db::MemTable *t = rest::DM_REST ? rest::DM_REST->mtblVersVermerke : nullptr;
    if (!t || !t->isActive())
        return v;
    const db::Bookmark b = t->bookmark();
    for (t->first(); !t->isEmpty() && !t->eof(); t->next()) {
        const QString nr = t->fieldByName(QStringLiteral("Nr"))->asString();
        if (!v.contains(nr))
            v.insert(nr, t->fieldByName(QStringLiteral("Klartext"))->asString());
    }
    t->gotoBookmark(b);
    return v;
}

[[maybe_unused]] const bool g_gsZeugnisse = [] {
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrm_ZeugnisZuordnung"), [](const QVariantMap &args) {
        db::Connection *c = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        if (!c || !TessilSettings)
            return false;
        TFrm_ZeugnisZuordnung dlg(*c, TessilSettings->memini(), QApplication::activeWindow());
        dlg.Modus = args.value(QStringLiteral("Modus")).toInt() == 'D' ? 'D' : 'Z';
        if (TessilSettings->Schulnr() > 0)
            dlg.SchulNr = QString::number(TessilSettings->Schulnr());
        dlg.VersVermerke = versetzungsvermerke();
        dlg.Darf = [](int recht) { return MtnUser && MtnUser->Darf(recht); };
        // The server keeps these settings for the whole school and takes them from administrators
        // only: what is unchanged is not sent, so producing certificates needs no more than right 31.
        dlg.Speichern = [vorher = mainwindow::GSZeugnisStand(TessilSettings->memini())] {
            if (mainwindow::GSZeugnisStand(TessilSettings->memini()) == vorher)
                return true;
            return rest::RESTHandler &&
                   gszeugnis::EinstellungenZumServerSchreiben(*rest::RESTHandler, TessilSettings->memini());
        };
        dlg.FormShow();
        return ui::execModal(&dlg) == QDialog::Accepted;
    });
    return true;
}();

} // namespace gszeugnisse_detail
