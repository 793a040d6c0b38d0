/*
 * Lets the user set options, output folder and password and drives one run of TPellagoExport,
 * whose callbacks feed the step label, progress bar and protocol. The constructor only builds and
 * wires the widgets. FormShow hands the main window's values to the exporter, reads the school
 * data and fills the fields, so it has to come before an export. btnExportClick checks the input,
 * passes the options on, has the document built and, after a question if problems turned up, has
 * it saved. FormClose stores the folder and takes the layout back.
 */
#include "exports/platform/pellagoexportdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/programmes/programmdatei.h"
#include "exports/programmes/programmdialoge.h"
#include "ui/folderdialogs.h"

namespace pellagodialog_detail {

// The texts arrive as UTF-8 bytes because they may hold umlauts, hence fromUtf8; object names are
// plain ASCII. Each call appends to the layout, so the order of the calls is the order on screen.
QCheckBox *haken(QWidget *eltern, QVBoxLayout *l, const char *name, const char *text, bool an)
{
    auto *c = new QCheckBox(QString::fromUtf8(text), eltern);
    c->setObjectName(QLatin1String(name));
    c->setChecked(an);
    l->addWidget(c);
    return c;
}

} // namespace pellagodialog_detail

// The dialog owns the exporter, so the lambdas handed to it below can capture this without
// outliving the widgets they touch. No query runs here: public fields such as Schulnr and
// SQLString are set after construction and are picked up in FormShow.
TFrm_Pellago_Export::TFrm_Pellago_Export(db::Connection &connection, QWidget *parent)
    : QWidget(parent), m_conn(connection), m_export(std::make_unique<TPellagoExport>(connection))
{
    using pellagodialog_detail::haken;
    setObjectName(QStringLiteral("TFrm_Pellago_Export"));
    setWindowTitle(QStringLiteral("Export für Pellago"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    // The controls sit in this one child rather than in the form itself, so the whole content can
    // be moved under another parent. FormClose checks for that and takes it back.
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *haupt = new QHBoxLayout(layMain);

    gbSchueler = new QGroupBox(QStringLiteral("Zu exportierende Schüler"), layMain);
    gbSchueler->setObjectName(QStringLiteral("gbSchueler"));
    auto *ls = new QVBoxLayout(gbSchueler);
    // For display only: a run does not read this table but gets SQLString, the same condition
    // schuelerLaden fills the table from.
    grdSchueler = new QTableWidget(0, 2, gbSchueler);
    grdSchueler->setObjectName(QStringLiteral("grdSchueler"));
    grdSchueler->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Klasse")});
    grdSchueler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSchueler->verticalHeader()->hide();
    grdSchueler->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ls->addWidget(grdSchueler);
    haupt->addWidget(gbSchueler, 1);

    auto *rechts = new QVBoxLayout;
    haupt->addLayout(rechts, 1);
    auto *optionen = new QGroupBox(QStringLiteral("Optionen"), layMain);
    auto *ol = new QVBoxLayout(optionen);
    chbxAktAuswahl = haken(optionen, ol, "chbxAktAuswahl", "Aktuelle Auswahl für Export verwenden", true);
    chbxExterne =
        haken(optionen, ol, "chbxExterne", "Schüler mit Status \"Extern\" in Export einbeziehen", true);
    chbxSLDaten = haken(optionen, ol, "chbxSLDaten", "Nur Daten für Schüler und Lehrer ausgeben", true);
    chbxPersonenGruppen = haken(optionen, ol, "chbxPersonenGruppen",
                                "Nur Personengruppen mit E-Mail-Verteiler exportieren", false);
    chbxBeurlaubt =
        haken(optionen, ol, "chbxBeurlaubt", "Schüler mit Status \"Beurlaubt\" in Export einbeziehen", true);
    rechts->addWidget(optionen);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Schuljahr und Abschnitt für Export"), layMain), 0, 0, 1, 2);
    cbSchuljahr = new QComboBox(layMain);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    // Both boxes stay disabled and show the term that FormShow puts there. btnExportClick still
    // reads them, so their make-up matters: the year is the item's data, the term number is the
    // index plus one.
    cbSchuljahr->setEnabled(false);
    cbAbschnitt = new QComboBox(layMain);
    cbAbschnitt->setObjectName(QStringLiteral("cbAbschnitt"));
    cbAbschnitt->setEnabled(false);
    g->addWidget(cbSchuljahr, 1, 0);
    g->addWidget(cbAbschnitt, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Ausgabeverzeichnis"), layMain), 2, 0, 1, 2);
    auto *ordner = new QHBoxLayout;
    edOutDir = new QLineEdit(layMain);
    edOutDir->setObjectName(QStringLiteral("edOutDir"));
    btnOutDir = new QToolButton(layMain);
    btnOutDir->setObjectName(QStringLiteral("btnOutDir"));
    btnOutDir->setText(QStringLiteral("..."));
    ordner->addWidget(edOutDir, 1);
    ordner->addWidget(btnOutDir);
    g->addLayout(ordner, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Kennwort für Verschlüsselung"), layMain), 4, 0);
    g->addWidget(new QLabel(QStringLiteral("Kennwort wiederholen"), layMain), 4, 1);
    edPW1 = new QLineEdit(layMain);
    edPW1->setObjectName(QStringLiteral("edPW1"));
    edPW1->setEchoMode(QLineEdit::Password);
    edPW2 = new QLineEdit(layMain);
    edPW2->setObjectName(QStringLiteral("edPW2"));
    edPW2->setEchoMode(QLineEdit::Password);
    g->addWidget(edPW1, 5, 0);
    g->addWidget(edPW2, 5, 1);
    rechts->addLayout(g);

    gbProtokoll = new QGroupBox(QStringLiteral("Protokoll"), layMain);
    gbProtokoll->setObjectName(QStringLiteral("gbProtokoll"));
    auto *pl = new QVBoxLayout(gbProtokoll);
    lblSchritt = new QLabel(gbProtokoll);
    lblSchritt->setObjectName(QStringLiteral("lblSchritt"));
    // Visible only during a run; btnExportClick shows it at the start and hides it again at the
    // end.
    lblSchritt->hide();
    memProtokoll = new QPlainTextEdit(gbProtokoll);
    memProtokoll->setObjectName(QStringLiteral("memProtokoll"));
    memProtokoll->setReadOnly(true);
    memProtokoll->setLineWrapMode(QPlainTextEdit::NoWrap);
    memProtokoll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memProtokoll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ProgressBar = new QProgressBar(gbProtokoll);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    pl->addWidget(lblSchritt);
    pl->addWidget(memProtokoll, 1);
    pl->addWidget(ProgressBar);
    rechts->addWidget(gbProtokoll, 1);

    btnExport = new QPushButton(QStringLiteral("Exportieren"), layMain);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    auto *kz = new QHBoxLayout;
    kz->addStretch(1);
    kz->addWidget(btnExport);
    rechts->addLayout(kz);

    // clicked fires on a user's click but not on setChecked(), so code that changes this box
    // itself has to call chbxAktAuswahlClick() as well, or the dependent boxes and the student
    // list keep their old state.
    connect(chbxAktAuswahl, &QCheckBox::clicked, this, [this] { chbxAktAuswahlClick(); });
    connect(btnOutDir, &QToolButton::clicked, this, [this] { edOutDirBeforeDialog(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    // Ticked as they come, but only changeable without the current selection.
    chbxExterne->setEnabled(false);
    chbxBeurlaubt->setEnabled(false);

    TPellagoExport &ex = *m_export;
    ex.SchrittAnzeige = [this](const QString &s) { lblSchritt->setText(s); };
    // A step without rows, and the end of each step, report 0. A maximum of 0 would turn a
    // QProgressBar into a busy indicator, so at least 1 is set: n = 0 gives an idle bar at 0 of 1.
    ex.FortschrittMaximum = [this](int n) {
        QProgressBar *b = balken();
        b->setMaximum(qMax(n, 1));
        b->setValue(0);
    };
    // Events are handled once per counted item, so the window repaints during a run although
    // everything happens in this one thread. A count beyond the maximum does no harm, as
    // QProgressBar ignores values outside its range.
    ex.FortschrittWeiter = [this] {
        QProgressBar *b = balken();
        b->setValue(b->value() + 1);
        // The export button is disabled and the mode cannot be left meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ex.ProtokollZeile = [this](const QString &z) { memProtokoll->appendPlainText(z); };
}

TFrm_Pellago_Export::~TFrm_Pellago_Export() = default;

QString TFrm_Pellago_Export::RegistrySchluessel()
{
    return QStringLiteral("Software\\Tessil2000\\Pellago_Export");
}

// Asked anew at each use instead of being kept, because MainProgressBar is set only after
// construction and its QPointer turns null when the main window's bar is destroyed; the dialog's
// own bar then takes over.
QProgressBar *TFrm_Pellago_Export::balken() const
{
    return MainProgressBar ? MainProgressBar.data() : ProgressBar;
}

void TFrm_Pellago_Export::schuelerLaden()
{
    // Emptied before the query, so a failed select leaves an empty list and not the students of an
    // earlier selection.
    grdSchueler->setRowCount(0);
    db::ResultSet rs;
    // The driver kind goes into AuswahlSQL because the statement depends on whether the database
    // is SQLite. The column order here is what the loop below reads by index: 0 and 1 form "Name,
    // Vorname", 2 is the class.
    if (!m_conn.select(
            TPellagoExport::AuswahlSQL(QStringLiteral("Schueler.Name, Schueler.Vorname, Klassen.Klasse"),
                                       SQLString.Bedingung, m_conn.kind() == db::DriverKind::SQLite),
            rs, SQLString.Werte))
        return;
    grdSchueler->setRowCount(int(rs.rows.size()));
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QVariantList &r = rs.rows.at(i);
        grdSchueler->setItem(
            i, 0, new QTableWidgetItem(r.value(0).toString() + QStringLiteral(", ") + r.value(1).toString()));
        grdSchueler->setItem(i, 1, new QTableWidgetItem(r.value(2).toString()));
    }
}

void TFrm_Pellago_Export::FormShow()
{
    // Schulnr has to be set before SchulDatenLesen, which binds it in its query; the year and term
    // boxes below are then filled from the Schule it loads.
    TPellagoExport &ex = *m_export;
    ex.Schulnr = Schulnr;
    ex.TessilVersion = TessilVersion;
    ex.Namespace = Namespace;
    ex.Auswahl = SQLString;
    QString fehler;
    // A failure is reported but the form still opens, with Schule holding its default values,
    // since SchulDatenLesen resets it before reading.
    if (!ex.SchulDatenLesen(Schullisten, &fehler))
        util::MessageDialog(QStringLiteral("Die Schuldaten konnten nicht gelesen werden:\n%1").arg(fehler),
                            util::mtError, util::mbOK);
    cbSchuljahr->clear();
    cbSchuljahr->addItem(ex.JahrText(), ex.Schule.Schuljahr);
    cbSchuljahr->setCurrentIndex(0);
    cbAbschnitt->clear();
    cbAbschnitt->addItems({ex.Schule.BezAbschnitt1, ex.Schule.BezAbschnitt2});
    // Turns the 1-based term into an index and keeps it within the two items: term 1 gives 0, term
    // 2 gives 1, and a term of 0 gives 0 instead of -1, which would leave nothing selected.
    cbAbschnitt->setCurrentIndex(qBound(0, ex.Schule.Abschnitt - 1, 1));
    if (!ex.PersonengruppenBereinigen(&fehler))
        util::MessageDialog(fehler, util::mtError, util::mbOK);

    // Order of preference for the folder: the stored one if it still exists as a directory, then
    // PrivateDir, then GroupDir. The check on the stored one matters because a drive or folder may
    // have gone since the last use.
    QString ordner = PrivateDir.isEmpty() ? GroupDir : PrivateDir;
    const QString gespeichert =
        util::RegReadString(util::RegRoot::CurrentUser, RegistrySchluessel(), QStringLiteral("Verzeichnis"));
    if (!gespeichert.isEmpty() && QFileInfo(gespeichert).isDir())
        ordner = gespeichert;
    edOutDir->setText(QDir::toNativeSeparators(ordner));
    memProtokoll->clear();
    lblSchritt->clear();
    setWindowTitle(QStringLiteral("Export für Pellago"));
    schuelerLaden();
}

void TFrm_Pellago_Export::chbxAktAuswahlClick()
{
    const bool auswahl = chbxAktAuswahl->isChecked();
    for (QCheckBox *c : {chbxExterne, chbxBeurlaubt}) {
        // Externe and Beurlaubt can be changed only while the current selection is off. Turning
        // the selection on again clears both ticks, so an earlier choice is not remembered.
        c->setEnabled(!auswahl);
        if (auswahl)
            c->setChecked(false);
    }
    gbSchueler->setVisible(auswahl);
}

void TFrm_Pellago_Export::edOutDirBeforeDialog()
{
    // The dialog starts from the typed folder and writes its choice into the same variable; on
    // cancel the field keeps its text.
    QString ordner = edOutDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Export-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edOutDir->setText(QDir::toNativeSeparators(ordner));
}

void TFrm_Pellago_Export::FormClose()
{
    // An emptied field is not stored, so the folder saved earlier survives and is offered next
    // time.
    if (!edOutDir->text().trimmed().isEmpty())
        util::RegWriteString(util::RegRoot::CurrentUser, RegistrySchluessel(), QStringLiteral("Verzeichnis"),
                             edOutDir->text().trimmed());
    // Under the form again, the layout is destroyed together with the form and not with the window
    // that hosted it; the member pointers to its controls stay valid as long as the form lives.
    if (layMain->parent() != this)
        layMain->setParent(this);
}

void TFrm_Pellago_Export::btnExportClick()
{
    // A run handles events through FortschrittWeiter, and this method is public, so a second call
    // could arrive in the middle of the first; both would write into the same exporter.
    if (m_laeuft)
        return;
    if (!programme::RechtGeprueft()) {
        util::MessageDialog(programme::KeinRechtText(), util::mtError, util::mbOK);
        return;
    }
    // Teachers to export need both parts of their identity number.
    db::ResultSet rs;
    m_conn.select(
        QStringLiteral("select Nachname, Vorname, SerNr, IdentNr1 from K_Lehrer where FuerExport=? and "
                       "Sichtbar=? and PersonTyp=? and Nachname is not null order by Nachname, Vorname"),
        rs, {QStringLiteral("+"), QStringLiteral("+"), QStringLiteral("LEHRKRAFT")});
    QStringList lehrer;
    // One missing part is enough to be listed: SerNr filled but IdentNr1 empty blocks the export
    // just as both empty do. The checks run before m_laeuft is set, so each can simply return.
    for (const QVariantList &r : std::as_const(rs.rows))
        if (r.value(2).toString().isEmpty() || r.value(3).toString().isEmpty())
            lehrer << QStringLiteral("%1, %2").arg(r.value(0).toString(), r.value(1).toString());
    if (!lehrer.isEmpty()) {
        util::ShowMessageList(
            lehrer,
            QStringLiteral("Pellago-Export: Lehrkräfte mit fehlender oder unvollständiger Ident-Nr."));
        return;
    }
    // Only two empty fields get this message; if one is filled and the other empty, the comparison
    // below reports them as different.
    if (edPW1->text().isEmpty() && edPW2->text().isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie ein Kennwort für die Verschlüsselung ein"),
                            util::mtInformation, util::mbOK);
        return;
    }
    if (edPW1->text() != edPW2->text()) {
        util::MessageDialog(QStringLiteral("Die beiden Kennworte sind nicht identisch"), util::mtError,
                            util::mbOK);
        return;
    }
    const QString ordner = edOutDir->text().trimmed();
    // Normalised by the same function Speichern uses, so both judge the same path: a stored folder
    // with backslashes passes or fails in both places alike.
    if (ordner.isEmpty() || !QFileInfo(TPellagoExport::OrdnerNormal(ordner)).isDir()) {
        util::MessageDialog(QStringLiteral("Das Ausgabeverzeichnis \"%1\" existiert nicht.").arg(ordner),
                            util::mtError, util::mbOK);
        return;
    }

    m_laeuft = true;
    btnExport->setEnabled(false);
    TPellagoExport &ex = *m_export;
    // The exporter is reused for every run of this dialog, so each option is set again here and
    // not just the changed ones.
    ex.AktAuswahl = chbxAktAuswahl->isChecked();
    ex.Auswahl = SQLString;
    ex.Externe = chbxExterne->isChecked();
    ex.Beurlaubt = chbxBeurlaubt->isChecked();
    ex.SLDaten = chbxSLDaten->isChecked();
    ex.PersonenGruppen = chbxPersonenGruppen->isChecked();
    ex.Schule.Schuljahr = cbSchuljahr->currentData().toInt();
    // Reverses the index made in FormShow: index 0 becomes term 1, index 1 becomes term 2. The
    // term ends up in the identifiers of the document.
    ex.Schule.Abschnitt = cbAbschnitt->currentIndex() + 1;
    lblSchritt->show();
    // Called before DokumentSchreiben because it empties the exporter's protocol. The text field
    // is not emptied here, so the lines of several runs follow one another until FormShow clears
    // it.
    ex.ProtokollStart();

    QString fehler;
    if (!ex.DokumentSchreiben(&fehler)) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
    } else {
        bool weiter = true;
        // A successful document can still carry problems, such as queries that failed without
        // ending the run. The user sees the list first and decides; any answer other than 6
        // cancels.
        if (!ex.Probleme().isEmpty()) {
            util::ShowMessageList(ex.Probleme(),
                                  QStringLiteral("Pellago-Export: Falsche oder fehlende E-Mail-Adressen"));
            weiter = util::MessageDialog(
                         QStringLiteral(
                             "Pellago-Export trotz der falschen oder fehlenden E-Mail-Adressen fortführen?"),
                         util::mtConfirmation, util::mbYes | util::mbNo) == 6;
        }
        if (!weiter) {
            ex.ProtokollAbbruch();
            // Speichern calls Init() on the writer itself, and so does DokumentSchreiben when it
            // fails; on a cancel neither does, so it is done here and the document is not kept.
            ex.Writer().Init();
        } else {
            QString archiv;
            if (ex.Speichern(ordner, edPW1->text(), &archiv, &fehler))
                LetztesArchiv = archiv;
            else
                util::MessageDialog(fehler, util::mtError, util::mbOK);
        }
    }
    // Reached after success, error and cancel alike, so each START line in the protocol gets its
    // ENDE line and the button and m_laeuft are restored.
    ex.ProtokollEnde();
    lblSchritt->clear();
    lblSchritt->hide();
    balken()->setValue(0);
    btnExport->setEnabled(true);
    m_laeuft = false;
}
