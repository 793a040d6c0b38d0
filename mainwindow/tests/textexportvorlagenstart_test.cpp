// The action "Vorlage im- und exportieren" finds the template dialog in the registry and opens it
// on the shared connection with the mode and caption of its arguments.

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "exchange/textexport/textexportvorlagendialog.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/startprozesse.h"
#include "server/testsupport/testsupport.h"
#include "ui/modalhook.h"

namespace {

// Goes from lookup to opened dialog: a call without a connection must fail, then the dialog opens
// on a small SQLite school. The modal answerer runs while StartDialogAufrufen is still busy,
// collects in gesehen what the dialog shows and closes it; the values are compared after the call
// has returned.
TEST(TextExportVorlagenStart, ActionOpensTheDialogInImportExportMode)
{
    const QString name = QStringLiteral("TFrm_TextExportVorlagen");
    ASSERT_TRUE(mainwindow::StartDialogRegistriert(name));
    const mainwindow::TAktionsZeile *z =
        mainwindow::AktionsZeile(QStringLiteral("Act_DatenAust_ExportInTextExcel_Vorlage_ImpExp"));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z));

    // no connection: nothing opens
    EXPECT_FALSE(mainwindow::StartDialogAufrufen(name, {}));

    QTemporaryDir dir;
    db::Connection conn;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(conn, dir.filePath(QStringLiteral("schule.sqlite")), &fehler))
        << fehler.toStdString();
    // This one template is the record the dialog's query has to count, hence the "1" that ends the
    // expected list.
    ASSERT_TRUE(
        conn.execute(QStringLiteral("INSERT INTO TextExportVorlagen (VorlageName) VALUES ('Liste')")));
    // The handler gets the address of conn, so it is destroyed further down while conn still
    // exists.
    createTransactionHandler()->setConnection(&conn);
    QStringList gesehen;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *v = qobject_cast<TFrm_TextExportVorlagen *>(r.dialog)) {
            gesehen << v->windowTitle() << v->OperationMode << v->btnAbbrechen->text()
                    << QString::number(v->qryTextExpVorlagen()->recordCount());
            v->btnAbbrechen->click();
            return QVariant();
        }
        return int(QDialog::Rejected);
    });
    // False here too, because the dialog is left through btnAbbrechen; gesehen tells this case
    // from a dialog that did not open.
    EXPECT_FALSE(mainwindow::StartDialogAufrufen(
        name, {{QStringLiteral("Art"), QStringLiteral("EI")},
               {QStringLiteral("Caption"), QStringLiteral("Vorhanden Vorlagen f. Text-Export")}}));
    // The answerer holds references to locals of this test and must be gone before they are.
    ui::setModalAnswerer({});
    destroyTransactionHandler();
    EXPECT_EQ(gesehen, (QStringList{QStringLiteral("Vorhanden Vorlagen f. Text-Export"), QStringLiteral("EI"),
                                    QStringLiteral("Schließen"), QStringLiteral("1")}));
}

} // namespace
