/*
 * Lets an administrator run SQL by hand and see the outcome. The window passes the text of its
 * editor to TSqlBefehle, which opens a text beginning with "select" as one query and otherwise
 * runs it statement by statement through TransactionHandler. The result grid is tied to that one
 * query for the life of the window, so a newly opened select appears there without further wiring.
 * Errors and row counts are reported in message boxes along the way.
 */
#include "masterdata/sqlbefehle.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/util/messagedialog.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"

namespace masterdata {

namespace {

QString fehlerText(const QString &meldung)
{
    return QStringLiteral("Fehler bei der Ausführung: ") + meldung;
}

} // namespace

// The right is held as a function, not as a value, so each run asks about the user signed in at
// that moment. Nobody signed in counts as no administrator.
TSqlBefehle::TSqlBefehle(db::Connection *connection)
    : IstAdmin([] { return MtnUser && MtnUser->IsAdmin(); }), m_qry(std::make_unique<db::Query>(connection))
{
    m_qry->setReadOnly(true);
}

TSqlBefehle::~TSqlBefehle() = default;

// Looks at nothing but the first characters, in either case. A text with a blank line or a comment
// before its select therefore counts as statements.
bool TSqlBefehle::IstAbfrage(const QString &text)
{
    return text.toLower().startsWith(QLatin1String("select"));
}

// Blank lines separate the statements; semicolons play no part. "update A …", "where …", a blank
// line and "delete …" give two statements, the first keeping its line break.
QStringList TSqlBefehle::Anweisungen(const QString &text)
{
    QStringList ergebnis;
    QStringList zeilen;
    // Closes the statement collected so far. With no lines collected it adds nothing, so several
    // blank lines in a row or at the start yield no empty statements.
    const auto abschliessen = [&] {
        if (!zeilen.isEmpty())
            ergebnis << zeilen.join(QLatin1Char('\n'));
        zeilen.clear();
    };
    QString normalisiert = text;
    normalisiert.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &zeile : normalisiert.split(QLatin1Char('\n'))) {
        if (zeile.trimmed().isEmpty())
            abschliessen();
        else
            zeilen << zeile;
    }
    // The last statement usually has no blank line after it and would be lost without this call.
    abschliessen();
    return ergebnis;
}

bool TSqlBefehle::Ausfuehren(const QString &text)
{
    // Reset before any check, so that a refused or failed run does not pass for an opened query
    // because of an earlier one.
    m_abfrageGeoeffnet = false;
    if (text.isEmpty())
        return false;
    // The mode is offered to administrators only; the run checks again in case the window
    // outlived a change of user.
    if (!IstAdmin || !IstAdmin()) {
        util::MessageDialog(QStringLiteral("Sie haben keine Berechtigung für diese Funktion."), util::mtError,
                            util::mbOK);
        return false;
    }
    if (IstAbfrage(text)) {
        // A select goes to the database as a whole and is not split at blank lines.
        m_qry->close();
        m_qry->setSql(text);
        if (!m_qry->open()) {
            util::MessageDialog(fehlerText(m_qry->lastError()), util::mtError, util::mbOK);
            return false;
        }
        m_abfrageGeoeffnet = true;
        return true;
    }
    // A failed statement is reported and the next one still runs. A missing TransactionHandler is
    // treated as a failure with an empty message.
    for (const QString &anweisung : Anweisungen(text)) {
        qint64 zeilen = 0;
        if (TransactionHandler && TransactionHandler->DoExecute(anweisung, zeilen))
            util::MessageDialog(
                QStringLiteral("Befehl erfolgreich für %1 Datensätze ausgeführt.").arg(zeilen),
                util::mtInformation, util::mbOK);
        else
            util::MessageDialog(
                fehlerText(TransactionHandler ? TransactionHandler->MessageText() : QString()), util::mtError,
                util::mbOK);
    }
    // True means that the statements were gone through, not that they succeeded; AbfrageGeoeffnet
    // stays false on this path.
    return true;
}

TFrm_SQLCommand::TFrm_SQLCommand(db::Connection *connection, QWidget *parent)
    : QWidget(parent), m_befehle(connection)
{
    setObjectName(QStringLiteral("Frm_SQLCommand"));
    setWindowTitle(QStringLiteral("SQL-Befehle eingeben"));
    auto *lay = new QVBoxLayout(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl);

    auto *seite1 = new QWidget;
    auto *lay1 = new QVBoxLayout(seite1);
    mmoSQL = new QPlainTextEdit(seite1);
    mmoSQL->setObjectName(QStringLiteral("mmoSQL"));
    QFont mono(QStringLiteral("Monospace"));
    // Where no font of that name is installed, the hint makes Qt look for another typewriter font.
    mono.setStyleHint(QFont::TypeWriter);
    mmoSQL->setFont(mono);
    lay1->addWidget(mmoSQL);
    auto *knoepfe1 = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("Aus Datei laden"), seite1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1 = new QPushButton(QStringLiteral("Ausführen"), seite1);
    Button1->setObjectName(QStringLiteral("Button1"));
    knoepfe1->addWidget(Button3);
    knoepfe1->addStretch();
    knoepfe1->addWidget(Button1);
    lay1->addLayout(knoepfe1);
    PageControl->addTab(seite1, QStringLiteral("SQL-Befehle"));

    auto *seite2 = new QWidget;
    auto *lay2 = new QVBoxLayout(seite2);
    grd = new DataGrid(seite2);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setDataset(m_befehle.Abfrage());
    lay2->addWidget(grd);
    auto *knoepfe2 = new QHBoxLayout;
    Button4 = new QPushButton(QStringLiteral("Export in Excel-Datei"), seite2);
    Button4->setObjectName(QStringLiteral("Button4"));
    knoepfe2->addStretch();
    knoepfe2->addWidget(Button4);
    lay2->addLayout(knoepfe2);
    PageControl->addTab(seite2, QStringLiteral("Ergebnisansicht"));

    auto *unten = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Schließen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    unten->addStretch();
    unten->addWidget(Button2);
    lay->addLayout(unten);

    connect(Button1, &QPushButton::clicked, this, &TFrm_SQLCommand::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFrm_SQLCommand::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFrm_SQLCommand::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    PageControl->setCurrentIndex(0);
}

TFrm_SQLCommand::~TFrm_SQLCommand()
{
    // The members, and with them the query, are destroyed before QWidget deletes its child
    // widgets. Without this line the grid would outlive the dataset it points to.
    grd->setDataset(nullptr);
}

void TFrm_SQLCommand::FormShow()
{
    mmoSQL->clear();
}

void TFrm_SQLCommand::Button1Click()
{
    const QString text = mmoSQL->toPlainText();
    if (text.isEmpty())
        return;
    // Switches to the result page just for an opened select. After other statements or an error
    // the editor stays in front, ready for corrections.
    if (m_befehle.Ausfuehren(text) && m_befehle.AbfrageGeoeffnet())
        PageControl->setCurrentIndex(1);
}

void TFrm_SQLCommand::Button3Click()
{
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("SQL-Datei laden"), QString(),
                            QStringLiteral("SQL-Dateien (*.sql);;Text-Dateien (*.txt);;Alle Dateien (*.*)"));
    if (datei.isEmpty())
        return;
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        util::MessageDialog(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(datei),
                            util::mtError, util::mbOK);
        return;
    }
    PageControl->setCurrentIndex(0);
    // The file is read as UTF-8 and replaces the text in the editor. Nothing is run until the user
    // presses the button.
    mmoSQL->setPlainText(QString::fromUtf8(f.readAll()));
}

void TFrm_SQLCommand::Button4Click()
{
    const QString datei = ui::ExportQueryToExcelViewer(grd, QStringLiteral("0.000"), QString(), false, false);
    // An empty path means there is no file to show. Otherwise the file is opened if the user's
    // settings ask for it.
    if (!datei.isEmpty() && TessilSettings && TessilSettings->FAutoStartExcel)
        ui::ShellOpenFile(datei);
}

} // namespace masterdata
