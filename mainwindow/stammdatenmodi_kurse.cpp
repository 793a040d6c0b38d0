// The course editor as the mode switcher docks it, the same editor modally through the course
// object's edit operation, and the new-course dialog for the callers outside the editor (class
// teaching, group processing).

#include <QDialog>
#include <QSharedPointer>
#include <QVBoxLayout>
#include <QVariantMap>

#include "core/db/transactionhandler.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/stammdatenmodi.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/kursdialoge.h"
#include "masterdata/kursebearbeiten.h"
#include "masterdata/kurseregeln.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"

namespace {

[[maybe_unused]] const bool kurseRegistriert = mainwindow::StammdatenModusRegistrieren(
    QStringLiteral("TFrm_Kurse"), [](const TModusKontext &) { return std::make_unique<TFrm_Kurse>(); });

// "Bearbeiten" of the course object opens the editor in a window of its own.
[[maybe_unused]] const bool kurseModalRegistriert = [] {
    KatalogEditorRegistrieren(QStringLiteral("Kurse"),
                              [](TBasisObjekt &objekt, TKatalogEditorModus, const QString &) {
                                  QDialog dlg;
                                  dlg.resize(1200, 650);
                                  auto *lay = new QVBoxLayout(&dlg);
                                  auto *e = new TFrm_Kurse(&dlg);
                                  lay->addWidget(e);
                                  e->setListe(&objekt);
                                  e->FormShow();
                                  dlg.setWindowTitle(e->windowTitle());
                                  ui::execModal(&dlg);
                                  // A pending row is saved; what cannot be saved is shown and dropped.
                                  if (!e->FormCloseQuery() && objekt.Datenquelle())
                                      objekt.Datenquelle()->cancel();
                                  e->FormClose();
                                  return true;
                              });
    return true;
}();

// Schuljahresabschnitts_ID, Jahrgang_IDs (comma list), Fach_ID, Lehrer (ID as text); accepted when
// a course was made.
[[maybe_unused]] const bool neuerKursRegistriert = [] {
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrm_NeuerKurs"), [](const QVariantMap &a) {
        db::Connection *con = TransactionHandler ? TransactionHandler->Connection() : nullptr;
        if (!con)
            return false;
        TFrm_NeuerKurs dlg(con, EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY);
        dlg.setJahrgang_IDs(a.value(QStringLiteral("Jahrgang_IDs")).toString());
        dlg.setFach_ID(a.value(QStringLiteral("Fach_ID")).toLongLong());
        dlg.setLehrer(a.value(QStringLiteral("Lehrer")).toString());
        dlg.setSchuljahresabschnitts_ID(a.value(QStringLiteral("Schuljahresabschnitts_ID")).toLongLong());
        if (ui::execModal(&dlg) != QDialog::Accepted || dlg.NeuerKurs_ID() <= 0)
            return false;
        if (const auto ergebnis = a.value(QStringLiteral("Ergebnis")).value<QSharedPointer<QVariantMap>>())
            ergebnis->insert(QStringLiteral("Kurs_ID"), dlg.NeuerKurs_ID());
        return true;
    });
    return true;
}();

} // namespace
