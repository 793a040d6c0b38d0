/*
 * Runs the dialog for the rows of TextExportVorlagen and the functions that open it modally. One
 * query feeds everything: the grid, the button states and AktuellerName all follow its current
 * row. Insert, rename, delete and import write through the connection with the textexport
 * functions, and TabelleNeuLesen then reopens the query and finds the row again by name.
 * OperationMode has to be set before FormShow, because FormShow picks the visible buttons from it.
 * Uebernehmen copies the current name to Vorlage, which gewaehlteVorlage passes on to the save and
 * load functions.
 */
#include "exchange/textexport/textexportvorlagendialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/installpaths.h"
#include "exchange/textexport/textexportvorlagen.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace textexport::vorlagendialog_detail {

// The star also fetches Daten, which VorlageDateiSchreiben reads from the current row;
// spaltenEinrichten hides it in the grid.
const char *const kVorlagenSql = "SELECT * FROM TextExportVorlagen ORDER BY VorlageName";
const char *const kDateiFilter = "Text-Dateien (*.txt);;Alle Dateien (*)";

QPushButton *navKnopf(QWidget *eltern, QHBoxLayout *zeile, const QString &text, const QString &hinweis,
                      const char *name)
{
    // The button belongs to eltern through Qt's parent ownership; zeile only positions it.
    auto *b = new QPushButton(text, eltern);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hinweis);
    b->setFixedWidth(32);
    zeile->addWidget(b);
    return b;
}

void fehlerBox(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

} // namespace textexport::vorlagendialog_detail

// Builds the widgets and settles on a query but reads no data; that waits for FormShow. After the
// constructor m_qry is set, so the other methods use it without a null check.
TFrm_TextExportVorlagen::TFrm_TextExportVorlagen(db::Connection &con, db::Query *qry, QWidget *parent)
    : QDialog(parent), m_con(con), m_qry(qry)
{
    namespace d = textexport::vorlagendialog_detail;
    setObjectName(QStringLiteral("Frm_TextExportVorlagen"));
    setWindowTitle(QStringLiteral("Vorlagen für Text-Export"));
    // The shared query is taken only if the central module works on this very connection object;
    // otherwise the list could come from another database than the one the actions write to.
    if (!m_qry && DM1 && DM1->connection() == &con)
        m_qry = DM1->qryTextExpVorlagen;
    if (!m_qry) {
        // m_eigeneQry holds the ownership in this case alone. m_qry is a plain pointer in every
        // case and must not be deleted.
        m_eigeneQry = std::make_unique<db::Query>(&con);
        m_eigeneQry->setObjectName(QStringLiteral("qryTextExpVorlagen"));
        m_qry = m_eigeneQry.get();
    }

    auto *layout = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    nav->setSpacing(2);
    btnInsert =
        d::navKnopf(this, nav, QStringLiteral("+"), QStringLiteral("Neue Vorlage anlegen"), "btnInsert");
    btnDelete = d::navKnopf(this, nav, QStringLiteral("−"), QStringLiteral("Vorlage löschen"), "btnDelete");
    btnEdit = d::navKnopf(this, nav, QStringLiteral("✎"), QStringLiteral("Vorlage umbenennen"), "btnEdit");
    nav->addStretch(1);
    layout->addLayout(nav);

    grdVorlagen = new DataGrid(this);
    grdVorlagen->setObjectName(QStringLiteral("grdVorlagen"));
    grdVorlagen->setReadOnly(true); // names change through the navigator's input boxes only
    grdVorlagen->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVorlagen->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVorlagen->setColumnTitle(QStringLiteral("VorlageName"), QStringLiteral("Name der Vorlage"));
    layout->addWidget(grdVorlagen, 1);

    auto *unten = new QHBoxLayout;
    btnImpOrt = new QPushButton(QStringLiteral("Import"), this);
    btnImpOrt->setObjectName(QStringLiteral("btnImpOrt"));
    btnExpOrt = new QPushButton(QStringLiteral("Export"), this);
    btnExpOrt->setObjectName(QStringLiteral("btnExpOrt"));
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    btnUebernehmen->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    // Both stay hidden unless FormShow finds the mode "EI".
    btnImpOrt->hide();
    btnExpOrt->hide();
    unten->addWidget(btnImpOrt);
    unten->addStretch(1);
    unten->addWidget(btnExpOrt);
    unten->addWidget(btnUebernehmen);
    unten->addWidget(btnAbbrechen);
    layout->addLayout(unten);
    resize(380, 420);

    connect(btnInsert, &QPushButton::clicked, this, [this] { DBNavigator1BeforeAction(nbInsert); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DBNavigator1BeforeAction(nbDelete); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { DBNavigator1BeforeAction(nbEdit); });
    connect(btnImpOrt, &QPushButton::clicked, this, &TFrm_TextExportVorlagen::btnImpOrtClick);
    connect(btnExpOrt, &QPushButton::clicked, this, &TFrm_TextExportVorlagen::btnExpOrtClick);
    connect(btnUebernehmen, &QPushButton::clicked, this, &TFrm_TextExportVorlagen::Uebernehmen);
    connect(btnAbbrechen, &QPushButton::clicked, this, &TFrm_TextExportVorlagen::Abbrechen);
    // The index check keeps a double click without a valid cell from closing the dialog.
    connect(grdVorlagen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Uebernehmen();
    });
}

TFrm_TextExportVorlagen::~TFrm_TextExportVorlagen()
{
    // The grid is a child widget and is destroyed in the base class destructor, after m_eigeneQry
    // is gone. Detaching it here keeps it from holding a deleted query.
    grdVorlagen->setDataset(nullptr);
    // This also closes a query that was passed in or taken from DM1, so its owner gets it back
    // closed.
    if (m_qry)
        m_qry->close();
}

// Can be called before the dialog is shown, as the functions at the end do, so that errors from
// opening the table appear first. A further call reads the table again.
void TFrm_TextExportVorlagen::FormShow()
{
    // Set at the start so that the show event does not repeat the work after an explicit call.
    m_gezeigt = true;
    if (m_qry->connection() != &m_con)
        m_qry->setConnection(&m_con);
    m_qry->setSql(QString::fromLatin1(textexport::vorlagendialog_detail::kVorlagenSql));
    TabelleNeuLesen(QString());
    // Only "EI" changes the buttons. "I" and "B" look alike here and differ in what the caller
    // does with the chosen name.
    const bool ei = OperationMode == QLatin1String("EI");
    if (ei) {
        // "Export" takes the place of "Übernehmen"
        btnAbbrechen->setText(QStringLiteral("Schließen"));
        btnUebernehmen->hide();
        btnImpOrt->show();
        btnExpOrt->show();
        // The hidden button gives up the default role, so Enter triggers the export instead.
        btnUebernehmen->setDefault(false);
        btnExpOrt->setDefault(true);
    }
    if (TessilSettings)
        ui::SetGridLines(this, TessilSettings->FPrivateSettings.ColLines,
                         TessilSettings->FPrivateSettings.RowLines);
}

void TFrm_TextExportVorlagen::showEvent(QShowEvent *event)
{
    // Covers a dialog that is shown without a prior FormShow call.
    if (!m_gezeigt)
        FormShow();
    QDialog::showEvent(event);
}

// Runs after each opening of the query, since the grid's columns come from the dataset. Every
// column but VorlageName is hidden, and the field name is compared without regard to case.
void TFrm_TextExportVorlagen::spaltenEinrichten()
{
    grdVorlagen->setDataset(m_qry);
    db::DatasetModel *model = grdVorlagen->datasetModel();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        db::Field *f = model->fieldForColumn(c);
        const bool name = f && f->fieldName().compare(QLatin1String("VorlageName"), Qt::CaseInsensitive) == 0;
        grdVorlagen->setColumnHidden(c, !name);
    }
    grdVorlagen->horizontalHeader()->setStretchLastSection(true);
}

// The result tells whether the query opened, not whether name was found. An empty name skips the
// search and leaves the cursor where opening put it.
bool TFrm_TextExportVorlagen::TabelleNeuLesen(const QString &name)
{
    m_qry->close();
    const bool ok = m_qry->open();
    // Done before ok is checked, so the grid is attached to the query after a failed opening too.
    spaltenEinrichten();
    if (!ok) {
        textexport::vorlagendialog_detail::fehlerBox(m_qry->lastError());
        knoepfeAktualisieren();
        return false;
    }
    // The exact search goes first because names may differ only in case: with "Liste" and "LISTE"
    // in the table, asking for "LISTE" must not stop at "Liste".
    if (!name.isEmpty() && !m_qry->locate(QStringLiteral("VorlageName"), name))
        m_qry->locate(QStringLiteral("VorlageName"), name, int(db::LocateOption::CaseInsensitive));
    knoepfeAktualisieren();
    return true;
}

void TFrm_TextExportVorlagen::knoepfeAktualisieren()
{
    const bool zeilen = m_qry->isActive() && !m_qry->isEmpty();
    // Inserting needs only an open query, so the first template can be added to an empty table;
    // the other actions need a current row.
    btnInsert->setEnabled(m_qry->isActive());
    btnDelete->setEnabled(zeilen);
    btnEdit->setEnabled(zeilen);
    btnExpOrt->setEnabled(zeilen);
    btnImpOrt->setEnabled(zeilen);
}

// Gives an empty string if the query is closed, has no rows or lacks the field. The callers that
// wait for a choice treat that as nothing chosen.
QString TFrm_TextExportVorlagen::AktuellerName() const
{
    if (!m_qry->isActive() || m_qry->isEmpty())
        return {};
    db::Field *f = m_qry->findField(QStringLiteral("VorlageName"));
    return f ? f->asString() : QString();
}

// Each case leaves through break on cancel, on error and on success, so the return value says
// nothing about the outcome. The changes bypass m_qry, which is why each success ends with
// TabelleNeuLesen.
bool TFrm_TextExportVorlagen::DBNavigator1BeforeAction(TNavAktion aktion)
{
    namespace d = textexport::vorlagendialog_detail;
    QString fehler;
    switch (aktion) {
    case nbInsert: {
        QString name;
        if (!ui::askText(this, QStringLiteral("Neue Exportvorlage anlegen"),
                         QStringLiteral("Name der Vorlage"), name))
            break;
        // Outer blanks are dropped before the check, so a name of blanks counts as no input.
        name = name.trimmed();
        if (name.isEmpty())
            break;
        if (!textexport::VorlageAnlegen(m_con, name, &fehler)) {
            d::fehlerBox(fehler);
            break;
        }
        TabelleNeuLesen(name);
        break;
    }
    case nbEdit: {
        // The old name identifies the row for VorlageUmbenennen, so it is kept apart from the
        // edited copy.
        const QString alt = AktuellerName();
        if (!m_qry->isActive() || m_qry->isEmpty())
            break;
        QString neu = alt;
        if (!ui::askText(this, QStringLiteral("ExpOrtvorlage ändern"), QStringLiteral("Name der Vorlage"),
                         neu))
            break;
        neu = neu.trimmed();
        // The comparison respects case, so changing "liste" to "Liste" is a real rename, while
        // confirming "Liste" unchanged writes nothing.
        if (neu.isEmpty() || neu == alt)
            break;
        if (!textexport::VorlageUmbenennen(m_con, alt, neu, &fehler)) {
            d::fehlerBox(fehler);
            break;
        }
        TabelleNeuLesen(neu);
        break;
    }
    case nbDelete: {
        if (!m_qry->isActive() || m_qry->isEmpty())
            break;
        // Read before the question is asked, so the deletion is tied to the row that was current
        // when the button was pressed.
        const QString name = AktuellerName();
        if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
            ui::mrYes)
            break;
        if (!textexport::VorlageLoeschen(m_con, name, &fehler)) {
            d::fehlerBox(fehler);
            break;
        }
        // The deleted name cannot be found again, so no name is passed.
        TabelleNeuLesen(QString());
        break;
    }
    }
    return false;
}

void TFrm_TextExportVorlagen::btnExpOrtClick()
{
    if (!m_qry->isActive() || m_qry->isEmpty())
        return;
    QString datei = ui::askSaveFileName(this, QStringLiteral("Vorlage exportieren"),
                                        StartOrdner.isEmpty() ? util::GetGroupDir() : StartOrdner,
                                        QString::fromLatin1(textexport::vorlagendialog_detail::kDateiFilter),
                                        QStringLiteral("txt"));
    if (datei.isEmpty())
        return;
    // Only a name without any suffix is completed: "liste" becomes "liste.txt", while "liste.csv"
    // stays as entered.
    if (QFileInfo(datei).suffix().isEmpty())
        datei += QStringLiteral(".txt");
    VorlageDateiSchreiben(datei);
}

void TFrm_TextExportVorlagen::btnImpOrtClick()
{
    // An import fills an existing row and never creates one, so it needs a current row to write
    // to.
    if (!m_qry->isActive() || m_qry->isEmpty()) {
        textexport::vorlagendialog_detail::fehlerBox(
            QStringLiteral("Bitte legen Sie zuerst die Vorlage an, in die importiert werden soll, und wählen "
                           "Sie sie aus."));
        return;
    }
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("Vorlage importieren"),
                            StartOrdner.isEmpty() ? util::GetGroupDir() : StartOrdner,
                            QString::fromLatin1(textexport::vorlagendialog_detail::kDateiFilter));
    if (!datei.isEmpty())
        VorlageDateiLesen(datei);
}

bool TFrm_TextExportVorlagen::VorlageDateiSchreiben(const QString &datei)
{
    if (!m_qry->isActive() || m_qry->isEmpty())
        return false;
    db::Field *daten = m_qry->findField(QStringLiteral("Daten"));
    // A missing Daten field gives an empty list. The list stays in the member after the export and
    // is turned back into text for the file.
    FTextExpVorlageDaten = textexport::VorlageListe(daten ? daten->asString() : QString());
    QString fehler;
    // The namespace is needed here: inside the class the bare name finds the member function with
    // its single parameter.
    if (!textexport::VorlageDateiSchreiben(datei, AktuellerName(),
                                           textexport::VorlageText(FTextExpVorlageDaten), &fehler)) {
        textexport::vorlagendialog_detail::fehlerBox(fehler);
        return false;
    }
    ui::MessageDialog(QStringLiteral("Vorlage exportiert"), ui::mtInformation, ui::mbOK);
    return true;
}

bool TFrm_TextExportVorlagen::VorlageDateiLesen(const QString &datei)
{
    namespace d = textexport::vorlagendialog_detail;
    if (!m_qry->isActive() || m_qry->isEmpty())
        return false;
    // The name is taken first because it is both the key for saving and the row to return to after
    // rereading.
    const QString name = AktuellerName();
    QString daten, fehler;
    // The file is read completely before anything is saved, so an unreadable file leaves the row
    // as it was.
    if (!textexport::VorlageDateiLesen(datei, daten, &fehler)) {
        d::fehlerBox(fehler);
        return false;
    }
    // The file replaces the row's settings; the row keeps its own name.
    if (!textexport::VorlageDatenSpeichern(m_con, name, daten, &fehler)) {
        d::fehlerBox(fehler);
        return false;
    }
    // Rereading is needed although the name is the same: the query still holds the old Daten, and
    // an export right after the import would write those.
    TabelleNeuLesen(name);
    ui::MessageDialog(QStringLiteral("Vorlage importiert"), ui::mtInformation, ui::mbOK);
    return true;
}

void TFrm_TextExportVorlagen::Abbrechen()
{
    // The base class must be named, because this class's own reject() accepts the dialog.
    QDialog::reject();
}

void TFrm_TextExportVorlagen::Uebernehmen()
{
    // An open cell editor has to hand over its text first, otherwise the state check below would
    // miss it.
    grdVorlagen->commitPendingEditor();
    if (m_qry->state() == db::DatasetState::Edit || m_qry->state() == db::DatasetState::Insert) {
        if (!m_qry->post()) {
            // The failed change is undone and Vorlage is left untouched; the caller sees a
            // rejected dialog.
            m_qry->cancel();
            QDialog::reject();
            return;
        }
    }
    // Set before accept(), since callers read it as soon as the modal loop returns. With an empty
    // table the dialog is accepted with an empty name.
    Vorlage = AktuellerName();
    QDialog::accept();
}

// QDialog calls reject() when its window is closed. Uebernehmen ends in the base class versions of
// accept and reject, so this does not call itself again.
void TFrm_TextExportVorlagen::reject()
{
    Uebernehmen();
}

void TFrm_TextExportVorlagen::keyPressEvent(QKeyEvent *event)
{
    // Escape is the cancel button's key, unlike the close box
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Abbrechen();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the callers

namespace textexport {

namespace vorlagendialog_detail {

// The name the user chose in the dialog, empty on cancel.
QString gewaehlteVorlage(db::Connection &con, const QString &art, const QString &caption, QWidget *parent)
{
    // The dialog lives on the stack, so the name is returned by value. An accepted dialog without
    // a row gives an empty string, just like cancel.
    TFrm_TextExportVorlagen dlg(con, nullptr, parent);
    dlg.OperationMode = art;
    dlg.setWindowTitle(caption);
    dlg.FormShow();
    return ui::execModal(&dlg) == QDialog::Accepted ? dlg.Vorlage : QString();
}

} // namespace vorlagendialog_detail

bool VorlagenDialogZeigen(db::Connection &con, const QString &art, const QString &caption, QWidget *parent)
{
    TFrm_TextExportVorlagen dlg(con, nullptr, parent);
    dlg.OperationMode = art.isEmpty() ? QStringLiteral("EI") : art;
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    dlg.FormShow();
    // The result reflects how the dialog was closed, not whether a file was imported or exported:
    // "Schließen" gives false, the close box true.
    return ui::execModal(&dlg) == QDialog::Accepted;
}

bool VorlageSpeichernDialog(db::Connection &con, const TTextExportEinstellungen &einstellungen,
                            QWidget *parent)
{
    const QString vorlage =
        vorlagendialog_detail::gewaehlteVorlage(con, QStringLiteral("I"),
                                                QStringLiteral("Vorlage für Text-Export speichern"), parent);
    if (vorlage.isEmpty())
        return false;
    // An existing template is overwritten without a question.
    QString fehler;
    // Runs after the dialog is gone, directly on the connection, with the chosen name as the key.
    if (!VorlageDatenSpeichern(con, vorlage, VorlageDatenSchreiben(einstellungen), &fehler)) {
        vorlagendialog_detail::fehlerBox(fehler);
        return false;
    }
    return true;
}

bool VorlageLadenDialog(db::Connection &con, int aktAbschnitt, TTextExportEinstellungen &einstellungen,
                        QWidget *parent)
{
    const QString vorlage = vorlagendialog_detail::gewaehlteVorlage(
        con, QStringLiteral("B"), QStringLiteral("Vorlage für Text-ExpOrt laden"), parent);
    if (vorlage.isEmpty())
        return false;
    QString fehler;
    const std::optional<QString> daten = VorlageDatenHolen(con, vorlage, &fehler);
    // Only a missing value is an error; an empty text is still applied. Up to here einstellungen
    // is unchanged, so cancel and errors leave the caller's settings alone.
    if (!daten) {
        vorlagendialog_detail::fehlerBox(fehler);
        return false;
    }
    VorlageDatenAnwenden(*daten, aktAbschnitt, einstellungen);
    return true;
}

std::optional<TTextExportEinstellungen> VorlageLadenDialog(db::Connection &con, int aktAbschnitt,
                                                           QWidget *parent)
{
    // Starts from default settings and lets the other overload fill them. Cancel and error both
    // end in nullopt.
    TTextExportEinstellungen e;
    if (!VorlageLadenDialog(con, aktAbschnitt, e, parent))
        return std::nullopt;
    return e;
}

} // namespace textexport
