/*
 * Builds the four export dialogs in code and runs their writers directly in the click handlers. A
 * constructor creates the widgets and then calls FormCreate, which sets the start values; the
 * caller fills public members such as Schulnr afterwards, and they are read when the run starts. A
 * click first tests the right, then the folder, then what else the dialog asks for, and only then
 * calls ExportSchreiben. After a success the dialog shows a message and closes with accept. The
 * helpers at the top hold the shared rows and buttons and the one replaceable check of the right.
 */
#include "exports/programmes/programmdialoge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "core/util/schoolfunctions.h"
#include "exports/programmes/abiturexport.h"
#include "exports/programmes/toviexport.h"
#include "exports/programmes/vantrelexport.h"
#include "exports/programmes/zp10export.h"
#include "ui/folderdialogs.h"

namespace programme {

namespace {
// Holds the replacement for the check of the right. It is returned by reference, so
// SetRechtPruefung stores into the same object that RechtGeprueft reads, and being a local static
// it is ready at the first call, whatever the start order of other globals.
std::function<bool()> &rechtPruefung()
{
    static std::function<bool()> p;
    return p;
}

// The start folder of a folder edit: the group folder, else the program's folder.
QString startOrdner()
{
    // The group folder can be unset, which shows as an empty text; the program's folder then steps
    // in, so the edit does not start blank for that reason.
    const QString g = util::GetGroupDir();
    return g.isEmpty() ? util::GetExeDir() : g;
}

// A folder edit with a browse button, in one row.
QLineEdit *ordnerZeile(QWidget *eltern, QLayout *layout, const QString &name, QPushButton **knopf,
                       std::function<void()> waehlen)
{
    auto *zeile = new QHBoxLayout;
    auto *edit = new QLineEdit(eltern);
    edit->setObjectName(name);
    edit->setMinimumWidth(360);
    auto *b = new QPushButton(QStringLiteral("..."), eltern);
    b->setObjectName(name + QStringLiteral("Button"));
    b->setFixedWidth(32);
    // Push buttons in a dialog are auto-default, so without this Enter would open the folder
    // choice instead of starting the export while this button has the focus.
    b->setAutoDefault(false);
    // With eltern as context the connection ends together with that widget, so waehlen cannot run
    // on a dialog that is gone.
    QObject::connect(b, &QPushButton::clicked, eltern, std::move(waehlen));
    zeile->addWidget(edit, 1);
    zeile->addWidget(b);
    // QLayout itself cannot take a nested layout, so the row is added only to a box layout. With
    // another kind of layout the widgets would exist but have no place in it.
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addLayout(zeile);
    // Callers that do not need the button pass nullptr.
    if (knopf)
        *knopf = b;
    return edit;
}

void ordnerWaehlen(QLineEdit *edit, const QString &titel, const QString &ok)
{
    // The current text goes in as the start value. The edit is changed only when the choice
    // returns true, so a cancelled choice keeps what was typed.
    QString ordner = edit->text();
    if (ui::BrowseForFolder(titel, ok, ordner))
        edit->setText(QDir::toNativeSeparators(ordner));
}

QHBoxLayout *knopfZeile(QPushButton *a, QPushButton *b)
{
    auto *z = new QHBoxLayout;
    z->addStretch(1);
    z->addWidget(a);
    z->addWidget(b);
    return z;
}

// "Ausgabeverzeichnis" with its folder edit.
QLineEdit *ausgabeOrdner(QWidget *dlg, QVBoxLayout *l, const QString &label)
{
    l->addWidget(new QLabel(label, dlg));
    // The edit does not exist yet when the lambda is made, as ordnerZeile creates it. The lambda
    // therefore captures only the dialog and finds the edit by its object name at the click; the
    // name here and in findChild must stay the same.
    return ordnerZeile(dlg, l, QStringLiteral("JvDirectoryEdit1"), nullptr, [dlg] {
        if (auto *e = dlg->findChild<QLineEdit *>(QStringLiteral("JvDirectoryEdit1")))
            ordnerWaehlen(e, QStringLiteral("Ausgabeverzeichnis"), QStringLiteral("Öffnen"));
    });
}

// A labelled combo box in a row of the grid.
QComboBox *auswahlZeile(QWidget *dlg, QGridLayout *g, int zeile, const QString &label, const QString &name)
{
    g->addWidget(new QLabel(label, dlg), zeile, 0);
    auto *c = new QComboBox(dlg);
    c->setObjectName(name);
    g->addWidget(c, zeile, 1);
    return c;
}

// The progress bar and the buttons "Daten exportieren" (default) and "Abbrechen".
void laufFuss(QWidget *dlg, QVBoxLayout *l, QProgressBar *&bar, QPushButton *&ok, QPushButton *&abbruch)
{
    // The three pointers are references to the dialog's own members, so they are valid for the
    // caller as soon as this returns. The dialog must connect the buttons afterwards, as nothing
    // is connected here.
    bar = new QProgressBar(dlg);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setValue(0);
    l->addWidget(bar);
    ok = new QPushButton(QStringLiteral("Daten exportieren"), dlg);
    ok->setObjectName(QStringLiteral("btnOk"));
    // Enter in the folder edit starts the export through this button.
    ok->setDefault(true);
    abbruch = new QPushButton(QStringLiteral("Abbrechen"), dlg);
    abbruch->setObjectName(QStringLiteral("btnAbort"));
    l->addLayout(knopfZeile(ok, abbruch));
}

// The right, tested again where each run starts.
bool rechtVorhanden()
{
    // Shows the refusal itself, so a click handler only has to return on false.
    if (RechtGeprueft())
        return true;
    util::MessageDialog(KeinRechtText(), util::mtError, util::mbOK);
    return false;
}

void fortschritt(QProgressBar *bar, int fertig, int gesamt)
{
    // The maximum comes first because a progress bar ignores a value outside its range. With the
    // default maximum of 100, a value of 150 out of 250 would be lost if it were set before the
    // maximum.
    bar->setMaximum(gesamt);
    bar->setValue(fertig);
}
} // namespace

void SetRechtPruefung(std::function<bool()> pruefung)
{
    // An empty function brings back the default check, see RechtGeprueft.
    rechtPruefung() = std::move(pruefung);
}

bool RechtGeprueft()
{
    // The first call only fetches the stored function and tests whether it is set; the second pair
    // of brackets runs it. Without one, right 42 of the signed-in user decides.
    return rechtPruefung() ? rechtPruefung()() : DarfExportieren();
}

} // namespace programme

// --- Abitur

TfmAbiturExport::TfmAbiturExport(db::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("fmAbiturExport"));
    setWindowTitle(QStringLiteral("Abitur-Export"));
    auto *l = new QVBoxLayout(this);
    JvDirectoryEdit1 = programme::ausgabeOrdner(this, l, QStringLiteral("Ausgabeverzeichnis:"));
    programme::laufFuss(this, l, ProgressBar1, btnOk, btnAbort);
    connect(btnOk, &QPushButton::clicked, this, &TfmAbiturExport::btnOkClick);
    connect(btnAbort, &QPushButton::clicked, this, &QDialog::reject);
    // Must stay last, as it writes into the folder edit created above.
    FormCreate();
}

TfmAbiturExport::~TfmAbiturExport() = default;

void TfmAbiturExport::FormCreate()
{
    JvDirectoryEdit1->setText(QDir::toNativeSeparators(programme::startOrdner()));
}

void TfmAbiturExport::btnOkClick()
{
    // The tests run from the right to the folder to the existing file, and each one returns before
    // anything is written. The dialog stays open, so the user can correct the folder and try
    // again.
    if (!programme::rechtVorhanden())
        return;
    const QString ordner = JvDirectoryEdit1->text();
    if (const QString f = programme::OrdnerFehler(ordner, false); !f.isEmpty()) {
        util::MessageDialog(f, util::mtError, util::mbOK);
        return;
    }
    const QString datei = programme::DateiImOrdner(ordner, QLatin1String(TAbiturExport::DateiName));
    // The question appears only when the file exists. Any answer but yes, closing the message
    // included, counts as no and puts the focus on the folder edit.
    if (QFile::exists(datei) && util::MessageDialog(programme::UeberschreibenFrage(datei), util::mtWarning,
                                                    util::mbYesNo) != util::mrYes) {
        JvDirectoryEdit1->setFocus();
        return;
    }
    // The export object lives for one click, so no count or setting is carried over from an
    // earlier attempt. The school's data is copied now, which lets the caller set it after the
    // constructor.
    TAbiturExport e(m_conn);
    e.Schulnr = Schulnr;
    e.SchulformNr = SchulformNr;
    e.Fortschritt = [this](int a, int b) { programme::fortschritt(ProgressBar1, a, b); };
    QString fehler;
    const bool ok = e.ExportSchreiben(datei, &fehler);
    // Reset before the result is tested, so the bar is back at the start for the error message as
    // well and for a second attempt.
    ProgressBar1->setValue(0);
    if (!ok) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return;
    }
    // The count covers the rows read, skipped ones included, so it can be higher than the number
    // of students with lines in the file. The path is filled in last, so a percent sign in it is
    // not taken for a place marker.
    util::MessageDialog(QStringLiteral("%1 Datensätze in die Datei %2 exportiert").arg(e.Anzahl()).arg(datei),
                        util::mtInformation, util::mbOK);
    accept();
}

// --- ZP10

TfrmZP10Export::TfrmZP10Export(db::Connection &conn, const QString &schulform, QWidget *parent)
    : QDialog(parent), Schulform(schulform), m_conn(conn)
{
    setObjectName(QStringLiteral("frmZP10Export"));
    setWindowTitle(QStringLiteral("ZP10/ZK-Export"));
    auto *l = new QVBoxLayout(this);
    JvDirectoryEdit1 = programme::ausgabeOrdner(this, l, QStringLiteral("Ausgabeverzeichnis"));
    auto *g = new QGridLayout;
    lcbxSchuljahr =
        programme::auswahlZeile(this, g, 0, QStringLiteral("Schuljahr, aus dem exportiert werden soll"),
                                QStringLiteral("lcbxSchuljahr"));
    cbxJahrgang = programme::auswahlZeile(this, g, 1, QStringLiteral("Aktueller Jahrgang der Schüler"),
                                          QStringLiteral("cbxJahrgang"));
    ComboBox3 = programme::auswahlZeile(this, g, 2, QStringLiteral("Aktueller Status der Schüler"),
                                        QStringLiteral("ComboBox3"));
    g->setColumnStretch(1, 1);
    l->addLayout(g);
    auto *hinweis =
        new QLabel(QStringLiteral("Es können die Daten mehrerer Jahrgänge (z.B. 11 und EF für die zentralen "
                                  "Klausuren) exportiert werden. Markieren Sie dazu in der Combobox die "
                                  "gewünschten Jahrgänge."),
                   this);
    hinweis->setWordWrap(true);
    l->addWidget(hinweis);
    programme::laufFuss(this, l, ProgressBar1, btnOk, btnAbort);
    connect(btnOk, &QPushButton::clicked, this, &TfrmZP10Export::btnOkClick);
    connect(btnAbort, &QPushButton::clicked, this, &TfrmZP10Export::btnAbortClick);
    // Needs the combo boxes from above and Schulform, which the initializer list has already set.
    FormCreate();
}

TfrmZP10Export::~TfrmZP10Export() = default;

void TfrmZP10Export::FormCreate()
{
    JvDirectoryEdit1->setText(QDir::toNativeSeparators(programme::startOrdner()));
    db::ResultSet rs;
    // The ID of the term travels as item data behind the visible text. If the query fails, the
    // list stays empty and btnOkClick falls back to SJA_ID.
    if (m_conn.select(
            QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr, Abschnitt"),
            rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            lcbxSchuljahr->addItem(SchuljahrAbschnittKurz(r.value(1).toInt(), r.value(2).toInt()),
                                   r.value(0));
    // The combo box is the parent of the model and deletes it.
    auto *modell = new QStandardItemModel(cbxJahrgang);
    if (m_conn.select(QStringLiteral("select ID, InternKrz from EigeneSchule_Jahrgaenge order by InternKrz"),
                      rs))
        for (const QVariantList &r : std::as_const(rs.rows)) {
            auto *item = new QStandardItem(r.value(1).toString());
            item->setData(r.value(0), Qt::UserRole);
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            // An item without a value for this role is drawn without a check box, so even the
            // unticked state has to be set.
            item->setData(Qt::Unchecked, Qt::CheckStateRole);
            modell->appendRow(item);
        }
    cbxJahrgang->setModel(modell);
    // The closed list shows every ticked grade level.
    cbxJahrgang->setEditable(true);
    cbxJahrgang->lineEdit()->setReadOnly(true);
    // Builds the text anew from the ticks on each call: with 11 and EF ticked it shows "11, EF",
    // with none it is empty.
    const auto anzeigen = [this, modell] {
        QStringList t;
        for (int i = 0; i < modell->rowCount(); ++i)
            if (modell->item(i)->checkState() == Qt::Checked)
                t << modell->item(i)->text();
        cbxJahrgang->lineEdit()->setText(t.join(QStringLiteral(", ")));
    };
    // Two signals are needed. A tick changes an item, while a change of the current index makes
    // the combo box put that single item's text into the line edit, which would hide the other
    // ticked grade levels.
    connect(modell, &QStandardItemModel::itemChanged, this, anzeigen);
    connect(cbxJahrgang, qOverload<int>(&QComboBox::currentIndexChanged), this, anzeigen);
    // Runs after the two connections, so that the first tick already appears in the closed list.
    JahrgaengeAnkreuzen({Schulform == QLatin1String("WB") ? QStringLiteral("04") : QStringLiteral("10")});
    // A click ticks or unticks the grade level and keeps the list open.
    connect(cbxJahrgang, qOverload<int>(&QComboBox::activated), this, [this, modell](int i) {
        if (QStandardItem *it = modell->item(i))
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The order of the entries matters: btnOkClick hands only the index to TZP10Export::StatusVon.
    // A new or moved entry needs a matching change there.
    ComboBox3->addItems({QStringLiteral("Aktiv"), QStringLiteral("Abgänger"), QStringLiteral("Abschlüsse")});
    ComboBox3->setCurrentIndex(0);
    setWindowTitle(windowTitle() + QStringLiteral(" (") + QLatin1String(TZP10Export::Version) +
                   QStringLiteral(")"));
}

void TfrmZP10Export::FormShow()
{
    // SJA_ID is still 0 while the constructor runs, so the term is selected here, once the caller
    // has set it. An ID that is not in the list leaves the selection as it is.
    const int i = lcbxSchuljahr->findData(SJA_ID);
    if (i >= 0)
        lcbxSchuljahr->setCurrentIndex(i);
}

QList<qint64> TfrmZP10Export::Jahrgaenge() const
{
    // The IDs come in the order of the list, by internal abbreviation. No tick gives an empty
    // list, which btnOkClick refuses.
    QList<qint64> ids;
    auto *modell = qobject_cast<QStandardItemModel *>(cbxJahrgang->model());
    for (int i = 0; modell && i < modell->rowCount(); ++i)
        if (modell->item(i)->checkState() == Qt::Checked)
            ids << modell->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

void TfrmZP10Export::JahrgaengeAnkreuzen(const QStringList &internKrz)
{
    auto *modell = qobject_cast<QStandardItemModel *>(cbxJahrgang->model());
    for (int i = 0; modell && i < modell->rowCount(); ++i) {
        QStandardItem *it = modell->item(i);
        // The whole abbreviation must match: "1" does not tick "10". Grade levels that are not
        // named lose their tick.
        it->setCheckState(internKrz.contains(it->text()) ? Qt::Checked : Qt::Unchecked);
        // The current index follows each match, so it ends on the last one; without a match it
        // stays where it was.
        if (it->checkState() == Qt::Checked)
            cbxJahrgang->setCurrentIndex(i);
    }
}

void TfrmZP10Export::btnOkClick()
{
    if (!programme::rechtVorhanden())
        return;
    const QString ordner = JvDirectoryEdit1->text();
    if (const QString f = programme::OrdnerFehler(ordner, true); !f.isEmpty()) {
        util::MessageDialog(f, util::mtError, util::mbOK);
        return;
    }
    TZP10Export e(m_conn);
    // Read before the question about overwriting, so that nobody confirms it for a run that cannot
    // start without a grade level.
    e.Jahrgang_IDs = Jahrgaenge();
    if (e.Jahrgang_IDs.isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie mindestens einen Jahrgang aus."),
                            util::mtWarning, util::mbOK);
        return;
    }
    const QString datei = programme::DateiImOrdner(ordner, QLatin1String(TZP10Export::DateiName));
    if (QFile::exists(datei) && util::MessageDialog(programme::UeberschreibenFrage(datei), util::mtWarning,
                                                    util::mbYesNo) != util::mrYes) {
        JvDirectoryEdit1->setFocus();
        return;
    }
    e.Schulnr = Schulnr;
    e.Schulform = Schulform;
    // With no entry selected, as after a failed query, currentData is invalid and the term set by
    // the caller is used.
    e.SJA_ID = lcbxSchuljahr->currentData().isValid() ? lcbxSchuljahr->currentData().toInt() : SJA_ID;
    e.Status = TZP10Export::StatusVon(ComboBox3->currentIndex());
    e.Fortschritt = [this](int a, int b) { programme::fortschritt(ProgressBar1, a, b); };
    QString fehler;
    const bool ok = e.ExportSchreiben(datei, &fehler);
    ProgressBar1->setValue(0);
    if (!ok) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return;
    }
    util::MessageDialog(QStringLiteral("%1 Datensätze in die Datei %2 exportiert").arg(e.Anzahl()).arg(datei),
                        util::mtInformation, util::mbOK);
    accept();
}

// --- Vantrel

TfrmVantrelExport::TfrmVantrelExport(db::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("frmVantrelExport"));
    setWindowTitle(QStringLiteral("Export für Vantrel"));
    auto *l = new QVBoxLayout(this);
    JvDirectoryEdit1 = programme::ausgabeOrdner(this, l, QStringLiteral("Ausgabeverzeichnis"));
    auto *g = new QGridLayout;
    ComboBox1 = programme::auswahlZeile(this, g, 0, QStringLiteral("Aktuelles Schuljahr der Schueler"),
                                        QStringLiteral("ComboBox1"));
    ComboBox2 = programme::auswahlZeile(this, g, 1, QStringLiteral("Aktueller Status der Schüler"),
                                        QStringLiteral("ComboBox2"));
    g->setColumnStretch(1, 1);
    l->addLayout(g);
    Label5 = new QLabel(QStringLiteral("Exportiere"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    l->addWidget(Label5);
    programme::laufFuss(this, l, ProgressBar1, btnOk, btnAbort);
    connect(btnOk, &QPushButton::clicked, this, &TfrmVantrelExport::btnOkClick);
    connect(btnAbort, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfrmVantrelExport::~TfrmVantrelExport()
{
    // The child widgets are deleted only after this body, in the destructor of the base class, so
    // the folder edit can still be read here. The folder is kept after a cancelled dialog too.
    FormDestroy();
}

QString TfrmVantrelExport::RegistrySchluessel()
{
    return QStringLiteral("software\\tessil3000\\Plugins\\Vantrel-Export");
}

void TfrmVantrelExport::FormCreate()
{
    // Three sources in order: the folder stored by FormDestroy, the group folder, the program's
    // folder. The first one that is not empty wins.
    QString ordner = util::RegReadString(util::RegRoot::CurrentUser, RegistrySchluessel(),
                                         QStringLiteral("Exportverzeichnis"));
    if (ordner.isEmpty())
        ordner = util::GetGroupDir();
    if (ordner.isEmpty())
        ordner = util::GetExeDir();
    JvDirectoryEdit1->setText(QDir::toNativeSeparators(ordner));
    setWindowTitle(windowTitle() + QStringLiteral(" (") + QLatin1String(TVantrelExport::Version) +
                   QStringLiteral(")"));
}

void TfrmVantrelExport::FormDestroy()
{
    util::RegWriteString(util::RegRoot::CurrentUser, RegistrySchluessel(),
                         QStringLiteral("Exportverzeichnis"), JvDirectoryEdit1->text());
}

void TfrmVantrelExport::btnOkClick()
{
    if (!programme::rechtVorhanden())
        return;
    const QString ordner = JvDirectoryEdit1->text();
    if (const QString f = programme::OrdnerFehler(ordner, true); !f.isEmpty()) {
        util::MessageDialog(f, util::mtError, util::mbOK);
        return;
    }
    TVantrelExport e(m_conn);
    e.Schulnr = Schulnr;
    // Empty parts and parts that are no number are passed over: "12, 7,,x" gives the IDs 12 and 7.
    // Only when none is left does the run stop with the message below.
    for (const QString &t : Schueler_IDs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = t.trimmed().toLongLong(&ok);
        if (ok)
            e.Schueler_IDs << id;
    }
    if (e.Schueler_IDs.isEmpty()) {
        util::MessageDialog(QStringLiteral("Die Schülerliste ist leer."), util::mtWarning, util::mbOK);
        return;
    }
    // Asked before every run, whether or not a file exists, unlike the question in the two dialogs
    // above.
    if (util::MessageDialog(
            QStringLiteral("Achtung: Vorhandene Dateien werden überschrieben!\nExport jetzt starten?"),
            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    e.Fortschritt = [this](int a, int b) { programme::fortschritt(ProgressBar1, a, b); };
    // The export runs in the thread of the window, so the label would not be redrawn until the end
    // without processing events. User input is held back, as a second click on the button could
    // otherwise start another run inside this one.
    e.Status = [this](const QString &name) {
        Label5->setText(QStringLiteral("Exportiere: ") + name);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString fehler;
    const bool ok = e.ExportSchreiben(programme::DateiImOrdner(ordner, e.DateiName()), &fehler);
    // Override cursors are stacked, so the one set above needs exactly one restore. It comes
    // before the result is tested, so both outcomes pass it and no message appears under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    Label5->clear();
    ProgressBar1->setValue(0);
    if (!ok) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return;
    }
    util::MessageDialog(QStringLiteral("%1 Datensätze für \"Vantrel\" exportiert").arg(e.Anzahl()),
                        util::mtInformation, util::mbOK);
    accept();
}

// --- Tovi

TfrmToviExpOrt::TfrmToviExpOrt(db::Connection &conn, QWidget *parent) : QDialog(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("frmToviExpOrt"));
    setWindowTitle(QStringLiteral("Tovi-Export (Jahrgang und Nationalität)"));
    auto *l = new QVBoxLayout(this);
    auto *gruppe = new QGroupBox(QStringLiteral("Datenexport nach"), this);
    auto *gl = new QVBoxLayout(gruppe);
    edOutDir = programme::ordnerZeile(gruppe, gl, QStringLiteral("edOutDir"), &edOutDirButton,
                                      [this] { edOutDirButtonClick(); });
    l->addWidget(gruppe);
    chbxOpenURL = new QCheckBox(QStringLiteral("Nach dem Export Browser öffnen "), this);
    chbxOpenURL->setObjectName(QStringLiteral("chbxOpenURL"));
    l->addWidget(chbxOpenURL);
    Button1 = new QPushButton(QStringLiteral("Export starten"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    l->addLayout(programme::knopfZeile(Button1, Button2));
    connect(Button1, &QPushButton::clicked, this, &TfrmToviExpOrt::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Kept as a function member so that a caller can put another one in its place; this is the
    // default.
    UrlOeffnen = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    FormCreate();
}

TfrmToviExpOrt::~TfrmToviExpOrt() = default;

void TfrmToviExpOrt::FormCreate()
{
    // Without a known school SchulForm keeps its 0, unless the caller sets it later.
    if (EigeneSchuleObj)
        SchulForm = EigeneSchuleObj->SF();
    // Only the folder edit as target: the height fits it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmToviExpOrt::WebseiteEinstellung()
{
    // The text stays empty when there is no handler. An address of blanks only is trimmed to empty
    // too, so Button1Click treats both as not set.
    QString url;
    if (rest::RESTHandler)
        rest::RESTHandler->AppKonfigurationLaden(QStringLiteral("ToviWebseite"), url);
    return url.trimmed();
}

void TfrmToviExpOrt::edOutDirButtonClick()
{
    programme::ordnerWaehlen(edOutDir, QStringLiteral("Export-Verzeichnis auswählen"),
                             QStringLiteral("Öffnen"));
}

void TfrmToviExpOrt::Button1Click()
{
    if (!programme::rechtVorhanden())
        return;
    // FormCreate puts no folder into this edit, so a run without a choice or typed text ends here
    // with the folder message.
    const QString ordner = edOutDir->text();
    if (const QString f = programme::OrdnerFehler(ordner, true); !f.isEmpty()) {
        util::MessageDialog(f, util::mtError, util::mbOK);
        return;
    }
    TToviExport e(m_conn);
    e.SchulForm = TSchulForm(SchulForm);
    const QString datei = programme::DateiImOrdner(ordner, QLatin1String(TToviExport::DateiName));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString fehler;
    const bool ok = e.ExportSchreiben(datei, &fehler);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        // A failed run closes this dialog with reject, while the other three stay open for another
        // try.
        reject();
        return;
    }
    util::MessageDialog(QStringLiteral("Die Daten wurden in der Datei \"%1\" gespeichert").arg(datei),
                        util::mtInformation, util::mbOK);
    if (chbxOpenURL->isChecked()) {
        // The address is read only now, after the file is written. A missing one leads to a notice
        // and not to a failure, and the dialog still closes with accept.
        const QString url = WebseiteLesen ? WebseiteLesen() : QString();
        if (url.isEmpty())
            util::MessageDialog(
                QStringLiteral("Für die Webseite nach dem Export ist keine Adresse eingestellt."),
                util::mtInformation, util::mbOK);
        else if (UrlOeffnen)
            UrlOeffnen(QUrl(url));
    }
    accept();
}
