/*
 * Drives the statistics export from a small progress window, with an options dialog on the way and
 * a help dialog that describes the local setup. Constructing the run window connects the
 * statistics module; Aufrufen then exports through DatenBereitstellen, gets back module modes
 * joined by semicolons and calls the module once for each. The exporter reports through the
 * progress methods the window implements and asks for options through a callback. While it runs,
 * m_exp points to it so that the cancel button can reach it. Destroying the window disconnects the
 * database and frees the module.
 */
#include "exports/statistics/sdbexportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "exports/statistics/statistikmodul.h"
#include "masterdata/dmsdb.h"
#include "ui/modalhook.h"

namespace {

// Held in a function-local static, so one hook serves the whole process. It is empty until
// setOptionenHaken fills it and stays set until replaced; passing an empty function removes it.
std::function<void(TFrm_SchuelerZahlenStatistik *)> &optionenHaken()
{
    static std::function<void(TFrm_SchuelerZahlenStatistik *)> h;
    return h;
}

} // namespace

// --- options

TFrm_SchuelerZahlenStatistik::TFrm_SchuelerZahlenStatistik(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_SchuelerZahlenStatistik"));
    setWindowTitle(QStringLiteral("Optionen für Statistik"));
    auto *layout = new QVBoxLayout(this);
    auto *zahlen = new QGroupBox(QStringLiteral("Schülerzahlen"), this);
    auto *zl = new QVBoxLayout(zahlen);
    memo = new QPlainTextEdit(zahlen);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    QFont f = memo->font();
    f.setBold(true);
    memo->setFont(f);
    memo->setMinimumSize(620, 170);
    zl->addWidget(memo);
    layout->addWidget(zahlen, 1);

    auto *optionen = new QGroupBox(QStringLiteral("Exportoptionen"), this);
    auto *ol = new QHBoxLayout(optionen);
    lblDateien = new QLabel(QStringLiteral("Zu erzeugende Dateien"), optionen);
    ol->addWidget(lblDateien);
    // The boxes start unticked. The object name set here lets findChild locate a box from outside.
    const auto box = [&](const char *text, const char *name) {
        auto *b = new QCheckBox(QString::fromLatin1(text), optionen);
        b->setObjectName(QString::fromLatin1(name));
        ol->addWidget(b);
        return b;
    };
    cbSIM = box("SIM.TXT", "cbSIM");
    cbUVD = box("UVD.TXT", "cbUVD");
    cbLID = box("LID.TXT", "cbLID");
    cbABI = box("ABI.TXT", "cbABI");
    ol->addStretch(1);
    layout->addWidget(optionen);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    layout->addLayout(knoepfe);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_SchuelerZahlenStatistik::setZeilen(const QStringList &zeilen)
{
    memo->setPlainText(zeilen.join(QLatin1Char('\n')));
}

// Disabling a box leaves its tick in place, and Export_Modi looks at ticks, not at the enabled
// state. A box ticked before being disabled would therefore still add its mode.
void TFrm_SchuelerZahlenStatistik::setDateienAuswaehlen(bool an)
{
    for (QWidget *w :
         {static_cast<QWidget *>(lblDateien), static_cast<QWidget *>(cbSIM), static_cast<QWidget *>(cbUVD),
          static_cast<QWidget *>(cbLID), static_cast<QWidget *>(cbABI)})
        w->setEnabled(an);
}

void TFrm_SchuelerZahlenStatistik::setAbiturSichtbar(bool sichtbar)
{
    cbABI->setVisible(sichtbar);
    // The tick goes together with the box, so that a choice the user can no longer see does not
    // stay behind. Showing the box again later does not bring the tick back.
    if (!sichtbar)
        cbABI->setChecked(false);
}

QString TFrm_SchuelerZahlenStatistik::Export_Modi() const
{
    // The test is isHidden, not isVisible: the result is read after the dialog has closed, when
    // isVisible is false for every child, while isHidden still tells whether the box itself was
    // hidden.
    return TSDB_ExpOrt::ModiAusDateien(cbSIM->isChecked(), cbUVD->isChecked(), cbLID->isChecked(),
                                       cbABI->isChecked() && !cbABI->isHidden());
}

// --- run

void TFrm_SDB_ExpOrt::setOptionenHaken(std::function<void(TFrm_SchuelerZahlenStatistik *)> haken)
{
    optionenHaken() = std::move(haken);
}

TFrm_SDB_ExpOrt::TFrm_SDB_ExpOrt(QWidget *parent) : QDialog(parent)
{
    // The order matters at the end of this constructor: connecting the module can open message
    // boxes and questions, so the window is fully built before that call.
    setObjectName(QStringLiteral("Frm_SDB_ExpOrt"));
    setWindowTitle(QStringLiteral("Daten für Statistik erzeugen, prüfen und bereitstellen"));
    // Set before the first show, because changing window flags hides a widget that is already
    // visible.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    auto *zeile = new QHBoxLayout;
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    zeile->addWidget(lblMsg, 1);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancelling has a target only while an export object exists, so DatenBereitstellen enables
    // the button for that stretch and disables it again.
    btnCancel->setEnabled(false);
    zeile->addWidget(btnCancel);
    layout->addLayout(zeile);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(10);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    resize(430, sizeHint().height());
    connect(btnCancel, &QPushButton::clicked, this, &TFrm_SDB_ExpOrt::btnCancelClick);
    lblMsg->clear();
    // The result decides whether Aufrufen does anything. It is false when the folder, the template
    // copy, the school number or one of the module's connection steps failed, or when the user
    // cancelled the number prompt.
    FCanStArt = StatistikModulVerbinden(StatistikNachfragen());
}

// Also covers a window that was built but never run: the constructor has already connected the
// module, so it has to be released here. After a full run the second release finds nothing left
// and does no harm.
TFrm_SDB_ExpOrt::~TFrm_SDB_ExpOrt()
{
    if (DM_SDB)
        DM_SDB->Trennen();
    StatistikModulFreigeben();
}

void TFrm_SDB_ExpOrt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FCanStArt &&
        !QFile::exists(StatistikDBPfad(PrivatesStatistikVerzeichnis())))
        util::MessageDialog(QStringLiteral("Die Statistik-Datenbank %1 wurde nicht gefunden.")
                                .arg(StatistikDBPfad(PrivatesStatistikVerzeichnis())),
                            util::mtError, util::mbOK);
}

// Shows the window, exports and works through the returned modes. If the module was not connected
// it returns before showing anything, since the connect step has already reported its failure or
// the user cancelled it.
void TFrm_SDB_ExpOrt::Aufrufen(bool exportieren, int modus)
{
    if (!FCanStArt)
        return;
    show();
    const QString modi = exportieren ? DatenBereitstellen(modus) : QString();
    // With "21;7" the loop runs twice, first for SIM.TXT and then for LID.TXT. An empty string, as
    // after a cancelled or failed export, gives no pass at all, and the clean-up below still runs.
    for (const QString &m : modi.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int n = m.toInt();
        util::ShowWaitWindow(StatistikModusWartetext(n) + QStringLiteral(" ...Bitte warten"));
        // A failing mode is reported and the loop goes on with the next one, so one file that
        // cannot be made does not hold up the others.
        if (!StatistikModulAufrufen(n))
            util::MessageDialog(
                QStringLiteral("Das Statistik-Modul von IT.Kelv Modul konnte nicht aufgerufen werden"),
                util::mtError, util::mbOK);
    }
    util::CloseWaitWindow();
    StatistikModulFreigeben();
    close();
}

// Runs one export and returns its modes, or an empty string when exporting is switched off, a
// connection is missing, the user cancelled or the export failed. Each outcome except the
// switched-off one shows a message.
QString TFrm_SDB_ExpOrt::DatenBereitstellen(int modus)
{
    // Connecting the module clears this setting when a school number other than the own one was
    // entered, so the own school's data is not exported into that database.
    if (!StatistikExportieren())
        return QString();
    db::Connection *schule = DM1 ? DM1->connection() : nullptr;
    if (!DM_SDB || !schule) {
        util::MessageDialog(
            QStringLiteral("Die Daten konnten nicht für die Statistik-Prüfung bereitgestellt werden, "
                           "Aufruf des Statistk-Moduls von IT.Kelv nicht möglich"),
            util::mtError, util::mbOK);
        return QString();
    }
    const QString schulNr = EigeneSchuleObj ? EigeneSchuleObj->SchulNr() : QString();
    auto exp = std::make_unique<TSDB_ExpOrt>(
        schule, EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(),
        EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0, schulNr.toInt(), DM_SDB->conSDB);
    // m_exp merely observes; the local unique_ptr owns the exporter. The pointer is set before the
    // button is enabled, so a click finds a target.
    m_exp = exp.get();
    btnCancel->setEnabled(true);
    exp->Fortschritt = this;
    exp->HatSII = EigeneSchuleObj && EigeneSchuleObj->HatSII();
    exp->HatAbitur = EigeneSchuleObj && EigeneSchuleObj->HatAbitur();
    exp->ModulVersion = StatistikModulVersion();
    // Capturing this is sound because the exporter lives no longer than this method. The callback
    // returns nullopt for a cancelled dialog, which keeps that apart from an accepted dialog with
    // no file ticked, whose result is an empty string.
    exp->ZahlenFrage = [this](const QStringList &zeilen, bool dateiwahl,
                              bool abitur) -> std::optional<QString> {
        TFrm_SchuelerZahlenStatistik dlg(this);
        dlg.setZeilen(zeilen);
        dlg.setDateienAuswaehlen(dateiwahl);
        dlg.setAbiturSichtbar(abitur);
        // Runs after the rows and switches are set, so the hook sees the dialog in its final state
        // and can tick boxes or press buttons before it is executed.
        if (optionenHaken())
            optionenHaken()(&dlg);
        if (ui::execModal(&dlg) != QDialog::Accepted)
            return std::nullopt;
        return dlg.Export_Modi();
    };
    const QString ergebnis = exp->ExpOrtieren(modus);
    // The cancel state and the reason are copied out now because the exporter is destroyed a few
    // lines below, before the messages are shown.
    const bool abgebrochen = exp->AbOrted();
    const QString grund = exp->Abbruchgrund;
    // Cleared before the object goes, so that btnCancelClick can never follow a dangling pointer
    // while a later message box handles events.
    m_exp = nullptr;
    exp.reset();
    btnCancel->setEnabled(false);
    // A non-empty result counts as success, whatever the cancel flag says. Otherwise a cancel gets
    // a plain notice, and a real failure puts its reason, if there is one, in front of the general
    // text.
    if (!ergebnis.isEmpty())
        util::MessageDialog(
            QStringLiteral("Daten erfolgreich für die Statistik-Prüfung bereitgestellt, es wird jetzt "
                           "das Statistik-Modul von IT.Kelv aufgerufen"),
            util::mtInformation, util::mbOK);
    else if (abgebrochen)
        util::MessageDialog(QStringLiteral("Abbruch durch Benutzer"), util::mtInformation, util::mbOK);
    else
        util::MessageDialog(
            (grund.isEmpty() ? QString() : grund + QStringLiteral("\n\n")) +
                QStringLiteral("Die Daten konnten nicht für die Statistik-Prüfung bereitgestellt "
                               "werden, Aufruf des Statistk-Moduls von IT.Kelv nicht möglich"),
            util::mtError, util::mbOK);
    return ergebnis;
}

// Arrives from inside the running export, by way of Ereignisse. It passes the request on and
// returns; the exporter itself ends the run, and DatenBereitstellen then reads AbOrted.
void TFrm_SDB_ExpOrt::btnCancelClick()
{
    if (m_exp)
        m_exp->AbOrt();
}

void TFrm_SDB_ExpOrt::Meldung(const QString &text)
{
    lblMsg->setText(text);
}

// Starts a new stretch of progress. Negative totals are raised to 0, and the value goes back to 0
// so that the steps count from the beginning.
void TFrm_SDB_ExpOrt::Maximum(int maximum)
{
    ProgressBar1->setMaximum(std::max(maximum, 0));
    ProgressBar1->setValue(0);
}

void TFrm_SDB_ExpOrt::Schritt()
{
    // After Maximum(3), three calls fill the bar; a fourth changes nothing, because QProgressBar
    // ignores values outside its range.
    ProgressBar1->setValue(ProgressBar1->value() + 1);
}

void TFrm_SDB_ExpOrt::Ereignisse()
{
    // The export runs on the GUI thread, so without this call the label and bar would not repaint
    // and a click on the cancel button would wait until the export was over. Other pending events
    // are handled here too, so code called from them can run in the middle of an export.
    QCoreApplication::processEvents();
}

void TFrm_SDB_ExpOrt::Fehlerliste(const QStringList &zeilen)
{
    util::ShowMessageList(zeilen, QStringLiteral("Export-Fehler"));
}

// --- help

TFrm_StatistikDLLsRegistrieren::TFrm_StatistikDLLsRegistrieren(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_StatistikDLLsRegistrieren"));
    setWindowTitle(QStringLiteral("Information zum Statistk-Export"));
    auto *layout = new QVBoxLayout(this);
    lblHilfe = new QLabel(this);
    lblHilfe->setObjectName(QStringLiteral("lblHilfe"));
    lblHilfe->setWordWrap(true);
    lblHilfe->setText(QStringLiteral(
        "Wenn bei der Gesamtprüfung oder beim Export für die Statistik Fehlermeldungen auftreten "
        "(\"Klasse nicht registriert\") oder Dialogfenster (z.B. Pfadauswahl für SIM.TXT) nicht "
        "erscheinen, so liegt das in der Regel daran, dass bestimmte Dateien auf Ihrem Computer nicht "
        "\"registriert\" sind. Sie können dies durch Aktivierung des Schalters \"Dateien registrieren\" "
        "nachholen.\n\n"
        "WICHTIG: Sie benötigen dazu für Ihren Computer lokale Administrator-Rechte. Starten Sie dazu "
        "Tessil-Kelv mit der Option \"Als Administrator ausführen\" (Klick mit rechter Maustaste auf "
        "Tessil-Kelv-Icon). Falls der Schalter \"Dateien registrieren\" nicht aktiv ist, verfügen Sie "
        "derzeit nicht über die notwendigen Berechtigungen."));
    layout->addWidget(lblHilfe);

    // What this system can tell instead of registering anything.
    const QString datei = StatistikDBPfad(PrivatesStatistikVerzeichnis());
    lblDiagnose = new QLabel(this);
    lblDiagnose->setObjectName(QStringLiteral("lblDiagnose"));
    lblDiagnose->setWordWrap(true);
    // Plain text is forced because the label would otherwise guess the format, and a path
    // containing markup-like characters could be read as rich text.
    lblDiagnose->setTextFormat(Qt::PlainText);
    lblDiagnose->setText(
        QStringLiteral(
            "Auf diesem System:\n"
            "Statistik-Verzeichnis: %1\n"
            "Statistik-Datenbank: %2\n"
            "Vorlage: %3\n"
            "Das Statistik-Modul von IT.Kelv ist nur als Platzhalter vorhanden: es prüft keine Daten und "
            "erzeugt keine Lieferdateien. Zu registrieren gibt es nichts.")
            .arg(StatistikOrdner(),
                 QFile::exists(datei) ? QStringLiteral("vorhanden") : QStringLiteral("nicht vorhanden"),
                 QFile::exists(StatistikVorlage())
                     ? QStringLiteral("vorhanden")
                     : QStringLiteral("nicht gefunden (%1)").arg(StatistikVorlage())));
    layout->addWidget(lblDiagnose);

    auto *unten = new QHBoxLayout;
    chbxMeldungen = new QCheckBox(QStringLiteral("Meldungen anzeigen"), this);
    chbxMeldungen->setObjectName(QStringLiteral("chbxMeldungen"));
    chbxMeldungen->setChecked(true);
    unten->addWidget(chbxMeldungen);
    unten->addStretch(1);
    btNreg = new QPushButton(QStringLiteral("Dateien registrieren"), this);
    btNreg->setObjectName(QStringLiteral("btNreg"));
    // Stays disabled, in line with the diagnosis above that there is nothing to register.
    btNreg->setEnabled(false);
    unten->addWidget(btNreg);
    auto *schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("btnSchliessen"));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    unten->addWidget(schliessen);
    layout->addLayout(unten);
    resize(637, sizeHint().height());
}
