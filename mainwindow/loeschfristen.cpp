// The retention deletion in the main window: the notice that the sign-in step shows once per
// school year and the deletion dialog of the administration tools.

#include <QApplication>
#include <QSet>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "mainwindow/startprozesse.h"
#include "signin/loeschchecker.h"
#include "signin/loeschdialoge.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/modalhook.h"

namespace {

TLoeschKontext sitzungsKontext()
{
    TLoeschKontext k;
    k.Connection = TransactionHandler ? TransactionHandler->Connection() : nullptr;
    k.UserID = MtnUser ? MtnUser->ID() : 0;
    k.Schuljahr = EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : 0;
    if (TessilSettings) {
        k.DBFormat = TessilSettings->FDBFormat;
        k.DokumentenVerwaltung = TessilSettings->FReportOptionen.DokumentenVerwaltung;
        k.DokumentenHauptverzeichnis = TessilSettings->FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis;
    }
    return k;
}

// The marks of students the run removed go: kept, they would pass to a student given the ID anew.
void markierungenBereinigen(db::Connection &c)
{
    TIntegerList &marken = MarkierteSchueler();
    QList<qint64> ids;
    for (int i = 0; i < marken.Count(); ++i)
        ids << marken.Get(i);
    if (ids.isEmpty())
        return;
    QVariantList werte;
    const QString in = IdListeSql(ids, werte);
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select ID from Schueler where ID in (%1)").arg(in), rs, werte))
        return;
    QSet<qint64> vorhanden;
    for (const QVariantList &r : rs.rows)
        vorhanden << r.value(0).toLongLong();
    for (qint64 id : std::as_const(ids))
        if (!vorhanden.contains(id))
            marken.Remove(qint32(id));
}

// The student list read again under its condition, on the student it stood on while he is there.
void listeNeuLesen()
{
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    if (!q || !q->isActive())
        return;
    if (q->connection())
        markierungenBereinigen(*q->connection());
    const qint64 aktuell = AktSchueler->ID;
    if (AktSchueler->Lese_Daten() >= 0 && aktuell > 0)
        q->locate(QStringLiteral("ID"), aktuell);
}

// Frees the shared checker when the step ends, also on an early return.
struct CheckerFreigeben
{
    ~CheckerFreigeben() { LoeschCheckerFreigeben(); }
};

[[maybe_unused]] const bool loeschfristenRegistriert = [] {
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgLoeschHinweis), [](const QVariantMap &args) {
            TLoeschKontext k = sitzungsKontext();
            k.UserID = args.value(QStringLiteral("UserID"), k.UserID).toInt();
            k.Schuljahr = args.value(QStringLiteral("Schuljahr"), k.Schuljahr).toInt();
            if (!k.Connection || k.Schuljahr <= 0)
                return false;
            CheckerFreigeben freigeben;
            LoeschCheckerSicherstellen(k);
            if (!LoeschChecker->PruefeObLoeschHinweisZeigen())
                return false;
            TFrmLoeschHinweis w(k, QApplication::activeWindow());
            w.IsAdmin = args.value(QStringLiteral("IstAdmin")).toBool();
            w.DeAktivierenMoeglich = true;
            return ui::execModal(&w) == QDialog::Accepted;
        });
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrmDatenLoeschen"), [](const QVariantMap &) {
        const TLoeschKontext k = sitzungsKontext();
        if (!k.Connection || k.Schuljahr <= 0)
            return false;
        // Opened from the menu: no deletion of document folders.
        TFrmDatenLoeschen dlg(k, false, QApplication::activeWindow());
        const bool geloescht = ui::execModal(&dlg) == QDialog::Accepted;
        // The student list must not go on showing students the run removed.
        if (geloescht)
            listeNeuLesen();
        return geloescht;
    });
    return true;
}();

} // namespace
